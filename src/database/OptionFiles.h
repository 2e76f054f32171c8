#pragma once
// The connection settings in MariaDB option files, as far as Veltrik reads
// them itself. The connector reads the same file for the connection (host,
// port, socket, user, password, database, ssl-..., timeouts); Veltrik reads
// it for what the connector does not hand back: its own key `table=`, whether
// a password is given (else it asks), the timeout and what the settings
// dialog shows. The password's value is never kept.
#include <string>
#include <string_view>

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
    // ("skip-password"); otherwise Veltrik asks for one.
    bool HasPassword = false;
    std::string Host, Port, Socket, User, Database;
    bool Tls = false; // an ssl option is set
    // ssl-verify-server-cert, also given bare (as the mariadb client takes
    // it; the connector reads a bare one as off).
    bool VerifyServerCert = false;
    unsigned Timeout = kDefaultDatabaseTimeout; // connect-timeout
};

// Whom the password is for: "user@host" ("?" for no user, "localhost" for
// no host).
std::string AccountText(const TDatabaseSettings& settings);

// "~/.my.cnf" of the user ($HOME); empty without HOME.
std::string DefaultOptionFile();

// Reads the groups [client], [client-server], [client-mariadb] and
// [veltrik] of `file` and of the files it includes (!include, !includedir);
// a later value wins. A missing file gives Exists false and the defaults.
// Throws VeltrikError naming a file that exists but cannot be read.
TDatabaseSettings ReadDatabaseSettings(const std::string& file);

} // namespace veltrik
