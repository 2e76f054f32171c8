#pragma once
// The connection settings in MariaDB option files, read as the `mariadb`
// client reads them: the groups [client], [client-server], [client-mariadb]
// and [veltrik], the files named by !include and !includedir (each file once,
// so that include loops end), a world-writable file ignored with a warning,
// and a warning for a file that holds a password and that others may read.
// The connector gets the options from here and reads no file itself.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrik {

// The group of Veltrik's own options; the connector reads it after
// [client], [client-server] and [client-mariadb].
inline constexpr std::string_view kOptionGroup = "veltrik";
// The wait for the server when the option files set none (seconds).
inline constexpr unsigned kDefaultDatabaseTimeout = 10;

struct TDatabaseSettings {
    std::string File; // the option file in use
    bool Exists = false;
    std::string Table = "item_db2";
    // A password is given ("password=...", an empty one too) or not wanted
    // ("skip-password"). Without either the connection goes without one; when
    // the server refuses that, Veltrik asks once.
    bool HasPassword = false;
    // A bare "password" line: ask before connecting.
    bool AskPassword = false;
    std::string Host, Port, Socket, User, Database;
    bool Tls = false; // an ssl option is set
    // ssl-verify-server-cert, also given bare (as the mariadb client takes
    // it; the connector reads a bare one as off).
    bool VerifyServerCert = false;
    unsigned Timeout = kDefaultDatabaseTimeout; // connect-timeout
    // The options of the groups in the order read, keys as the connector
    // names them ("ssl_ca" and "loose-ssl-ca" as "ssl-ca"), without a value
    // when bare. The password's value is among them: kept in memory for the
    // connector, never shown.
    std::vector<std::pair<std::string, std::optional<std::string>>> Options;
    // What the user should know about the files (German, naming the file):
    // one ignored as world-writable, one with a password that others may read.
    std::vector<std::string> Warnings;
};

// Whom the password is for: "user@host" ("?" for no user, "localhost" for
// no host).
std::string AccountText(const TDatabaseSettings& settings);

// "~/.my.cnf" of the user ($HOME); empty without HOME.
std::string DefaultOptionFile();

// Reads the groups [client], [client-server], [client-mariadb] and
// [veltrik] of `file` and of the files it includes (!include, !includedir);
// a later value wins. Each file (by device and inode) is read once; one that
// anybody may write is skipped, with a warning. A missing file gives Exists
// false and the defaults. Throws VeltrikError naming a file that exists but
// cannot be read.
TDatabaseSettings ReadDatabaseSettings(const std::string& file);

} // namespace veltrik
