#include "database/ItemDatabase.h"

#include "common/Backups.h"
#include "common/Counted.h"
#include "common/Encoding.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/ColumnIndex.h"

#include <mysql.h>
#include <errmsg.h>
#include <mysql/plugin_auth.h>
#include <mysqld_error.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

namespace veltrik {
namespace {

// The character set number of binary columns and numbers in a result.
constexpr unsigned kBinaryCharset = 63;

bool ConnectionGone(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR ||
           code == CR_CONN_HOST_ERROR || code == CR_UNKNOWN_HOST || code == CR_SERVER_LOST_EXTENDED ||
           code == ER_CONNECTION_KILLED;
}

// IDs as short ranges: "501-503, 510".
std::string IdRanges(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    std::string out;
    for (std::size_t i = 0; i < ids.size();) {
        std::size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(ids[i]);
        if (j > i) out += "-" + std::to_string(ids[j]);
        i = j + 1;
    }
    return out;
}

// One prepared statement, closed at the end of its scope.
[[noreturn]] void Throw(unsigned code, const std::string& message, const std::string& context) {
    const auto kind = ConnectionGone(code) ? DatabaseError::Kind::Connection : DatabaseError::Kind::Refused;
    throw DatabaseError(kind, context + message);
}

class Statement {
public:
    Statement(MYSQL* mysql, const std::string& sql) : stmt_(mysql_stmt_init(mysql)) {
        if (stmt_ && mysql_stmt_prepare(stmt_, sql.data(), sql.size()) == 0) return;
        code_ = stmt_ ? mysql_stmt_errno(stmt_) : mysql_errno(mysql);
        error_ = stmt_ ? mysql_stmt_error(stmt_) : mysql_error(mysql);
    }
    ~Statement() {
        if (stmt_) mysql_stmt_close(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return error_.empty(); }
    // Executes and, for a query, takes its whole result, so that the
    // connection is free for the next statement.
    bool Execute() {
        if (mysql_stmt_execute(stmt_) != 0) return false;
        if (mysql_stmt_field_count(stmt_) > 0 && mysql_stmt_store_result(stmt_) != 0) return false;
        return true;
    }
    MYSQL_STMT* Get() const { return stmt_; }
    void Note() {
        code_ = mysql_stmt_errno(stmt_);
        error_ = mysql_stmt_error(stmt_);
    }
    unsigned Code() const { return code_; }
    const std::string& Error() const { return error_; }
    // Throws the preparation's error when it failed, else the last call's.
    [[noreturn]] void Fail() {
        if (Ok()) Note();
        Throw(code_, error_, "");
    }
    // Fetches the next row: false after the last; a failure throws. A value
    // cut to its buffer (MYSQL_DATA_TRUNCATED) still makes a row.
    bool Fetch() {
        const int fetched = mysql_stmt_fetch(stmt_);
        if (fetched == MYSQL_NO_DATA) return false;
        if (fetched == 1) Fail();
        return true;
    }

private:
    MYSQL_STMT* stmt_;
    unsigned code_ = 0;
    std::string error_;
};

// Binds the values of `count` rows from `first` on.
void BindRows(const std::vector<TItemRow>& rows, std::size_t first, std::size_t count, std::size_t columns,
              std::vector<MYSQL_BIND>& binds, std::vector<unsigned long>& lengths) {
    binds.assign(count * columns, MYSQL_BIND{});
    lengths.assign(count * columns, 0);
    for (std::size_t r = 0; r < count; ++r) {
        const TItemRow& row = rows[first + r];
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t k = r * columns + c;
            const TSqlValue& v = row.Values[c];
            MYSQL_BIND& b = binds[k];
            switch (v.Is) {
            case TSqlValue::Kind::Null: b.buffer_type = MYSQL_TYPE_NULL; break;
            case TSqlValue::Kind::Integer:
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                // The connector only reads the input buffers.
                b.buffer = const_cast<std::int64_t*>(&v.Integer);
                break;
            case TSqlValue::Kind::Text:
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = const_cast<char*>(v.Text.data());
                b.buffer_length = v.Text.size();
                lengths[k] = v.Text.size();
                b.length = &lengths[k];
                break;
            }
        }
    }
}

// The values of `count` rows from `first` on, column by column, for one
// execution of a one-row statement over all of them (MariaDB's bulk
// execution): a column of integers as numbers, one that holds a text in
// any row as texts (its integers written out), NULL by its indicator.
struct TColumnBinds {
    std::vector<MYSQL_BIND> Binds;
    std::vector<std::vector<std::int64_t>> Integers;
    std::vector<std::vector<const char*>> Texts;
    std::vector<std::vector<unsigned long>> Lengths;
    std::vector<std::vector<char>> Indicators;
    std::vector<std::string> Written; // integers of a text column, as text
};

void BindColumns(const std::vector<TItemRow>& rows, std::size_t first, std::size_t count, std::size_t columns,
                 TColumnBinds& out) {
    out.Binds.assign(columns, MYSQL_BIND{});
    out.Integers.resize(columns);
    out.Texts.resize(columns);
    out.Lengths.resize(columns);
    out.Indicators.resize(columns);
    out.Written.resize(count * columns);
    for (std::size_t c = 0; c < columns; ++c) {
        bool text = false;
        for (std::size_t r = 0; r < count && !text; ++r) text = rows[first + r].Values[c].Is == TSqlValue::Kind::Text;
        std::vector<char>& indicators = out.Indicators[c];
        indicators.assign(count, STMT_INDICATOR_NONE);
        MYSQL_BIND& b = out.Binds[c];
        b.u.indicator = indicators.data();
        if (!text) {
            std::vector<std::int64_t>& values = out.Integers[c];
            values.assign(count, 0);
            for (std::size_t r = 0; r < count; ++r) {
                const TSqlValue& v = rows[first + r].Values[c];
                if (v.Is == TSqlValue::Kind::Null)
                    indicators[r] = STMT_INDICATOR_NULL;
                else
                    values[r] = v.Integer;
            }
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = values.data();
            continue;
        }
        std::vector<const char*>& texts = out.Texts[c];
        std::vector<unsigned long>& lengths = out.Lengths[c];
        texts.assign(count, "");
        lengths.assign(count, 0);
        for (std::size_t r = 0; r < count; ++r) {
            const TSqlValue& v = rows[first + r].Values[c];
            const std::string* bytes = &v.Text;
            if (v.Is == TSqlValue::Kind::Null) {
                indicators[r] = STMT_INDICATOR_NULL;
                continue;
            }
            if (v.Is == TSqlValue::Kind::Integer) {
                out.Written[r * columns + c] = std::to_string(v.Integer);
                bytes = &out.Written[r * columns + c];
            }
            texts[r] = bytes->data();
            lengths[r] = bytes->size();
        }
        b.buffer_type = MYSQL_TYPE_STRING;
        // Column by column, a text's buffer is the array of its pointers.
        b.buffer = texts.data();
        b.length = lengths.data();
    }
}

// The row of a statement a warning names ("... at row 2"), from 1; 0 for none.
std::size_t WarnedRow(std::string_view message) {
    constexpr std::string_view kAtRow = " at row ";
    const std::size_t at = message.rfind(kAtRow);
    if (at == std::string_view::npos) return 0;
    return ReadDecimal<std::size_t>(message.substr(at + kAtRow.size()), Sign::None).value_or(0);
}

struct TWarning {
    unsigned Code = 0;
    std::string Message;
};

// The warnings of a value stored otherwise than sent. Others are about the
// statement, not the values: an empty field sent as NULL to a NOT NULL
// column takes its type's implicit default (1048, 1263), as does a column
// the statement does not name (1364).
bool ChangesAValue(unsigned code) {
    switch (code) {
    case ER_WARN_DATA_OUT_OF_RANGE:
    case WARN_DATA_TRUNCATED:
    case ER_TRUNCATED_WRONG_VALUE:
    case ER_INVALID_CHARACTER_STRING:
    case ER_TRUNCATED_WRONG_VALUE_FOR_FIELD:
    case ER_ILLEGAL_VALUE_FOR_TYPE:
    case ER_DATA_TOO_LONG:
    case ER_CANNOT_CONVERT_CHARACTER: return true;
    default: return false;
    }
}

// After a statement that left warnings: every one that says the table
// holds a value other than the one sent (cut to fit, out of range, a
// character its character set lacks), each as "ID 602: <the server's
// message>" where it names the statement's row, in one message that names
// the IDs of all those rows first; none when no warning says so (an empty
// field's default, a column the statement does not name, a deprecated
// syntax). Such a value is stored without an error on a non-transactional
// table, or when the session's sql_mode is not strict.
std::optional<TWarning> ValueNotStored(MYSQL* m, unsigned count, const std::vector<TItemRow>& rows, std::size_t first,
                                       std::size_t batchCount) {
    if (mysql_real_query(m, "SHOW WARNINGS", 13) != 0) return TWarning{mysql_errno(m), mysql_error(m)};
    MYSQL_RES* res = mysql_store_result(m);
    if (!res) return TWarning{mysql_errno(m), mysql_error(m)};
    // The messages told in full; the IDs are all named.
    constexpr std::size_t kToldInFull = 20;
    unsigned firstCode = 0;
    std::size_t changed = 0;
    std::vector<std::int64_t> ids;
    std::string told;
    unsigned listed = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        ++listed;
        if (!row[0] || !row[1] || !row[2] || std::string_view(row[0]) == "Note") continue;
        const auto code = static_cast<unsigned>(ReadAsStrtoul(row[1], CBase::Decimal));
        if (!ChangesAValue(code)) continue;
        if (changed++ == 0) firstCode = code;
        const std::size_t at = WarnedRow(row[2]);
        std::string about;
        if (at > 0 && at <= batchCount) {
            const std::int64_t id = rows[first + at - 1].Id;
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            about = "ID " + std::to_string(id) + ": ";
        }
        if (changed <= kToldInFull) told += (changed > 1 ? "; " : "") + about + row[2];
    }
    mysql_free_result(res);
    std::optional<TWarning> found;
    if (changed == 1) {
        found = TWarning{firstCode, "Der Server hat einen Wert anders gespeichert als gesendet: " + told};
    } else if (changed > 1) {
        std::string message =
            "Der Server hat " + Counted(changed, "Wert", "Werte") + " anders gespeichert als gesendet";
        if (!ids.empty())
            message +=
                std::string(ids.size() == 1 ? ", in der Zeile der ID " : ", in den Zeilen der IDs ") + IdRanges(ids);
        message += ": " + told;
        if (changed > kToldInFull) message += "; und " + std::to_string(changed - kToldInFull) + " weitere";
        found = TWarning{firstCode, message};
    }
    // Warnings beyond those listed (max_error_count) may be any.
    if (listed < count) {
        const std::string unread =
            Counted(count, "Warnung", "Warnungen") + ", nur " + std::to_string(listed) + " lesbar";
        if (found)
            found->Message += " (" + unread + ")";
        else
            found = TWarning{0, "Der Server hat vielleicht Werte anders gespeichert als gesendet: " + unread};
    }
    return found;
}

// The IDs of a push for a message of its own length: as ranges, or when
// there are many of them, the lowest and the highest.
std::string IdsInShort(const std::vector<std::int64_t>& ids) {
    const std::string ranges = IdRanges(ids);
    constexpr std::size_t kMaxRanges = 10;
    if (std::count(ranges.begin(), ranges.end(), ',') < static_cast<std::ptrdiff_t>(kMaxRanges))
        return (ids.size() == 1 ? "ID " : "IDs ") + ranges;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    return "IDs " + std::to_string(*low) + " bis " + std::to_string(*high);
}

} // namespace

struct ItemDatabase::Handle {
    MYSQL* Mysql = nullptr;
    // The connection may not run in latin1 (a pull switched it and could
    // not switch it back).
    bool NotLatin1 = false;
    ~Handle() {
        if (Mysql) mysql_close(Mysql);
    }
};

namespace {

// The table's name as the latin1 connection sends it, in Windows-1252 as
// the rest of the texts: an option file written on Linux gives it in UTF-8;
// one that is no UTF-8 gives it in Windows-1252 already.
std::string TableText(const std::string& table) {
    if (!IsValidUtf8(table)) return table;
    try {
        return Utf8ToCp1252(table);
    } catch (const UnwritableCharacter& e) {
        throw DatabaseError(DatabaseError::Kind::Connection, "Der Tabellenname " + table +
                                                                 " geht nicht \xFC"
                                                                 "ber die latin1-Verbindung: " +
                                                                 LacksCharacterText(e.Character(), e.Page()) + ".");
    }
}

// The connection's password in the clear: only over TLS. The connector's
// own plugins for it (mysql_clear_password, and "dialog", which answers the
// first password question with it) would send it over any connection a
// server asks; these take their place in the process and refuse without
// TLS, telling the thread's connection set-up why.
thread_local bool tClearTextRefused = false;

// An authentication plugin as the connector takes it: the layout of
// st_mysql_client_plugin_AUTHENTICATION (mysql/client_plugin.h, which cannot
// be included: it needs a header the -dev package lacks).
struct TAuthPlugin {
    int Type;
    unsigned InterfaceVersion;
    const char* Name;
    const char* Author;
    const char* Description;
    unsigned Version[3];
    const char* License;
    void* MysqlApi;
    int (*Init)(char*, size_t, int, va_list);
    int (*Deinit)();
    int (*Options)(const char*, const void*);
    int (*Authenticate)(MYSQL_PLUGIN_VIO*, MYSQL*);
};
constexpr int kAuthPluginType = 2;              // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned kAuthPluginVersion = 0x0100; // its interface version

int SendPassword(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
    const char* password = mysql->passwd ? mysql->passwd : "";
    return vio->write_packet(vio, reinterpret_cast<const unsigned char*>(password),
                             static_cast<int>(std::strlen(password) + 1)) == 0
               ? CR_OK
               : CR_ERROR;
}

int ClearPasswordOverTls(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
    if (!mysql_get_ssl_cipher(mysql)) {
        tClearTextRefused = true;
        return CR_ERROR;
    }
    return SendPassword(vio, mysql);
}

// "dialog": each question is a packet of its kind (2 text, 4 password; +1 on
// the last one) and the text. Only the password is known: a text question
// ends the login.
int DialogOverTls(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
    if (!mysql_get_ssl_cipher(mysql)) {
        tClearTextRefused = true;
        return CR_ERROR;
    }
    for (;;) {
        unsigned char* packet = nullptr;
        const int length = vio->read_packet(vio, &packet);
        if (length < 0) return CR_ERROR;
        if (length == 0 || packet[0] == 254) return CR_OK_HANDSHAKE_COMPLETE;
        const unsigned char kind = packet[0];
        if ((kind >> 1) != 2) return CR_ERROR;
        if (SendPassword(vio, mysql) != CR_OK) return CR_ERROR;
        if (kind & 1) return CR_OK;
    }
}

// One of Veltrik's password plugins, by its name in the protocol.
constexpr TAuthPlugin OwnAuthPlugin(const char* name, const char* description,
                                    int (*authenticate)(MYSQL_PLUGIN_VIO*, MYSQL*)) {
    return {kAuthPluginType, kAuthPluginVersion, name, "Veltrik", description, {1, 0, 0}, "GPL",
            nullptr,         nullptr,            nullptr, nullptr, authenticate};
}

TAuthPlugin gClearPassword =
    OwnAuthPlugin("mysql_clear_password", "The password in the clear, over TLS only", ClearPasswordOverTls);
TAuthPlugin gDialog = OwnAuthPlugin("dialog", "Password questions, over TLS only", DialogOverTls);

// Puts the plugins in place once; throws when another one of the name is
// in place already.
void GuardClearText(MYSQL* m) {
    static std::once_flag once;
    std::call_once(once, [m] {
        for (auto* plugin : {&gClearPassword, &gDialog})
            mysql_client_register_plugin(m, reinterpret_cast<st_mysql_client_plugin*>(plugin));
    });
    for (auto* plugin : {&gClearPassword, &gDialog})
        if (mysql_client_find_plugin(m, plugin->Name, kAuthPluginType) !=
            reinterpret_cast<st_mysql_client_plugin*>(plugin))
            throw DatabaseError(DatabaseError::Kind::Connection,
                                std::string("Der Datenbank-Client w\xFCrde das Passwort ohne TLS senden (") +
                                    plugin->Name + "): keine Verbindung.");
}

// The connector's options of the option files, by the files' names.
enum class OptionType { Bool, Int, Size, Text, Protocol };
struct TConnectorOption {
    std::string_view Key;
    mysql_option Option;
    OptionType Type;
};
// Left out on purpose: password (given to mysql_real_connect), the ssl
// switches (TLS is a must whenever an ssl option is set), the character set
// (the connection runs in latin1), "connection" (a string of more options),
// reconnect (a push must know a lost connection), local-infile (never
// wanted) and multi-statements.
constexpr TConnectorOption kConnectorOptions[] = {
    {"port", MARIADB_OPT_PORT, OptionType::Int},
    {"socket", MARIADB_OPT_UNIXSOCKET, OptionType::Text},
    {"unix-socket", MARIADB_OPT_UNIXSOCKET, OptionType::Text},
    {"host", MARIADB_OPT_HOST, OptionType::Text},
    {"servername", MARIADB_OPT_HOST, OptionType::Text},
    {"user", MARIADB_OPT_USER, OptionType::Text},
    {"database", MARIADB_OPT_SCHEMA, OptionType::Text},
    {"db", MARIADB_OPT_SCHEMA, OptionType::Text},
    {"compress", MYSQL_OPT_COMPRESS, OptionType::Bool},
    {"timeout", MYSQL_OPT_CONNECT_TIMEOUT, OptionType::Int},
    {"connect-timeout", MYSQL_OPT_CONNECT_TIMEOUT, OptionType::Int},
    {"init-command", MYSQL_INIT_COMMAND, OptionType::Text},
    {"protocol", MYSQL_OPT_PROTOCOL, OptionType::Protocol},
    {"max-allowed-packet", MYSQL_OPT_MAX_ALLOWED_PACKET, OptionType::Size},
    {"net-buffer-length", MYSQL_OPT_NET_BUFFER_LENGTH, OptionType::Size},
    {"plugin-dir", MYSQL_PLUGIN_DIR, OptionType::Text},
    {"default-auth", MYSQL_DEFAULT_AUTH, OptionType::Text},
    {"restricted-auth", MARIADB_OPT_RESTRICTED_AUTH, OptionType::Text},
    {"server-public-key", MYSQL_SERVER_PUBLIC_KEY, OptionType::Text},
    {"bind-address", MYSQL_OPT_BIND, OptionType::Text},
    {"ssl-key", MYSQL_OPT_SSL_KEY, OptionType::Text},
    {"tls-key", MYSQL_OPT_SSL_KEY, OptionType::Text},
    {"ssl-cert", MYSQL_OPT_SSL_CERT, OptionType::Text},
    {"tls-cert", MYSQL_OPT_SSL_CERT, OptionType::Text},
    {"ssl-ca", MYSQL_OPT_SSL_CA, OptionType::Text},
    {"tls-ca", MYSQL_OPT_SSL_CA, OptionType::Text},
    {"ssl-capath", MYSQL_OPT_SSL_CAPATH, OptionType::Text},
    {"tls-capath", MYSQL_OPT_SSL_CAPATH, OptionType::Text},
    {"ssl-crl", MYSQL_OPT_SSL_CRL, OptionType::Text},
    {"tls-crl", MYSQL_OPT_SSL_CRL, OptionType::Text},
    {"ssl-crlpath", MYSQL_OPT_SSL_CRLPATH, OptionType::Text},
    {"tls-crlpath", MYSQL_OPT_SSL_CRLPATH, OptionType::Text},
    {"ssl-cipher", MYSQL_OPT_SSL_CIPHER, OptionType::Text},
    {"tls-cipher", MYSQL_OPT_SSL_CIPHER, OptionType::Text},
    {"ssl-passphrase", MARIADB_OPT_TLS_PASSPHRASE, OptionType::Text},
    {"tls-passphrase", MARIADB_OPT_TLS_PASSPHRASE, OptionType::Text},
    {"tls-version", MARIADB_OPT_TLS_VERSION, OptionType::Text},
    {"ssl-fp", MARIADB_OPT_SSL_FP, OptionType::Text},
    {"tls-fp", MARIADB_OPT_SSL_FP, OptionType::Text},
    {"ssl-fp-list", MARIADB_OPT_SSL_FP_LIST, OptionType::Text},
    {"ssl-fplist", MARIADB_OPT_SSL_FP_LIST, OptionType::Text},
    {"tls-fplist", MARIADB_OPT_SSL_FP_LIST, OptionType::Text},
};

bool IsOffText(std::string v) {
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return v == "0" || v == "off" || v == "false" || v == "no";
}

// Hands the option files' options to the connector, in their order (a later
// one wins, init-command adds); returns the password the files give, if any.
std::optional<std::string> ApplyOptions(MYSQL* m, const TDatabaseSettings& settings) {
    std::optional<std::string> password;
    for (const auto& entry : settings.Options) {
        // Named, not bound: a lambda below takes the key.
        const std::string& key = entry.first;
        const auto& value = entry.second;
        if (key == "password" || key == "passwd") {
            password = value;
            continue;
        }
        if (key == "skip-password") {
            password.reset();
            continue;
        }
        const auto* option = std::find_if(std::begin(kConnectorOptions), std::end(kConnectorOptions),
                                          [&](const TConnectorOption& o) { return o.Key == key; });
        if (option == std::end(kConnectorOptions)) continue;
        const std::string text = value.value_or("");
        switch (option->Type) {
        case OptionType::Bool: {
            const my_bool on = !value || !IsOffText(text);
            mysql_optionsv(m, option->Option, &on);
            break;
        }
        case OptionType::Int: {
            const auto number = static_cast<unsigned>(ReadAsStrtoul(text, CBase::Decimal));
            mysql_optionsv(m, option->Option, &number);
            break;
        }
        case OptionType::Size: {
            const std::size_t number = ReadAsStrtoul(text, CBase::Decimal);
            mysql_optionsv(m, option->Option, &number);
            break;
        }
        case OptionType::Protocol: {
            std::string lower = text;
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            auto protocol = static_cast<unsigned>(ReadAsStrtoul(text, CBase::Decimal));
            if (lower == "tcp") protocol = MYSQL_PROTOCOL_TCP;
            if (lower == "socket") protocol = MYSQL_PROTOCOL_SOCKET;
            mysql_optionsv(m, option->Option, &protocol);
            break;
        }
        case OptionType::Text: mysql_optionsv(m, option->Option, text.empty() ? nullptr : text.c_str()); break;
        }
    }
    return password;
}

constexpr const char* kNoTls = "Der Server bietet kein TLS an, die Optionsdatei verlangt es.";

} // namespace

ItemDatabase::ItemDatabase(const TDatabaseSettings& settings, const std::optional<std::string>& password)
    : handle_(std::make_unique<Handle>()), settings_(settings) {
    if (!settings.Exists)
        throw DatabaseError(DatabaseError::Kind::Connection, "Keine Optionsdatei: " + PathText(settings.File));
    settings_.Table = TableText(settings.Table);
    handle_->Mysql = mysql_init(nullptr);
    if (!handle_->Mysql) throw DatabaseError(DatabaseError::Kind::Connection, "Der Datenbank-Client startet nicht.");
    MYSQL* m = handle_->Mysql;
    GuardClearText(m);
    // The timeouts first: the option files may set their own.
    const unsigned timeout = settings.Timeout;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    const std::optional<std::string> filePassword = ApplyOptions(m, settings);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
    const my_bool off = 0, on = 1;
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &off);
    if (settings.Tls) mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &on);
    if (settings.VerifyServerCert) mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    const std::optional<std::string>& given = settings.HasPassword ? filePassword : password;
    const char* secret = given ? given->c_str() : nullptr;
    const std::string where = "Keine Verbindung zur Datenbank (" + PathText(settings.File) + "): ";
    tClearTextRefused = false;
    if (!mysql_real_connect(m, nullptr, nullptr, secret, nullptr, 0, nullptr, 0)) {
        const unsigned code = mysql_errno(m);
        const std::string error = mysql_error(m);
        if (tClearTextRefused) {
            tClearTextRefused = false;
            throw DatabaseError(DatabaseError::Kind::Connection,
                                where + (settings.Tls ? std::string(kNoTls)
                                                      : "Der Server verlangt das Passwort im Klartext; das sendet "
                                                        "Veltrik nur \xFC"
                                                        "ber TLS (ssl in der Optionsdatei)."));
        }
        // The connector refuses a server without TLS itself only when it
        // checks the server's certificate.
        if (settings.Tls && code == CR_SSL_CONNECTION_ERROR && error.find("does not support") != std::string::npos)
            throw DatabaseError(DatabaseError::Kind::Connection, where + kNoTls + " (" + error + ")");
        if (code == ER_ACCESS_DENIED_ERROR && (!secret || !*secret) && !settings.HasPassword)
            throw PasswordWanted(where + error);
        throw DatabaseError(DatabaseError::Kind::Connection, where + error);
    }
    // Otherwise the connector goes on without TLS when the server offers
    // none; the password went out hashed at most.
    if (settings.Tls && !mysql_get_ssl_cipher(m)) throw DatabaseError(DatabaseError::Kind::Connection, where + kNoTls);
    // The option files may name another character set; the bytes of the
    // files are latin1 (Windows-1252) whatever they say.
    if (mysql_set_character_set(m, "latin1") != 0) Fail("latin1: ");
    ReadShape();
}

ItemDatabase::~ItemDatabase() = default;

void ItemDatabase::Fail(const std::string& what) const {
    Throw(mysql_errno(handle_->Mysql), mysql_error(handle_->Mysql), what);
}

unsigned long ItemDatabase::ConnectionId() const { return mysql_thread_id(handle_->Mysql); }

void ItemDatabase::SwitchToUtf8() {
    // A failed switch leaves the character set unknown.
    handle_->NotLatin1 = true;
    if (mysql_set_character_set(handle_->Mysql, "utf8mb4") != 0) Fail("utf8mb4: ");
}

void ItemDatabase::BackToLatin1() {
    if (!handle_->NotLatin1) return;
    if (mysql_set_character_set(handle_->Mysql, "latin1") != 0) Fail("latin1: ");
    handle_->NotLatin1 = false;
}

void ItemDatabase::ReadShape() {
    MYSQL* m = handle_->Mysql;
    const std::string table = settings_.Table;
    // The table's engine.
    Statement tableStmt(m, "SELECT t.ENGINE, IFNULL(e.TRANSACTIONS, 'NO') FROM information_schema.TABLES t "
                           "LEFT JOIN information_schema.ENGINES e ON e.ENGINE = t.ENGINE "
                           "WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = ?");
    if (!tableStmt.Ok()) tableStmt.Fail();
    MYSQL_BIND param{};
    unsigned long tableLength = table.size();
    param.buffer_type = MYSQL_TYPE_STRING;
    param.buffer = const_cast<char*>(table.data());
    param.buffer_length = table.size();
    param.length = &tableLength;
    mysql_stmt_bind_param(tableStmt.Get(), &param);

    // Result buffers of text columns, with their lengths and null flags.
    struct TField {
        char Buffer[256]{};
        unsigned long Length = 0;
        my_bool Null = 0;
    };
    auto bindResult = [](MYSQL_STMT* stmt, std::vector<TField>& fields, std::vector<MYSQL_BIND>& binds) {
        binds.assign(fields.size(), MYSQL_BIND{});
        for (std::size_t i = 0; i < fields.size(); ++i) {
            binds[i].buffer_type = MYSQL_TYPE_STRING;
            binds[i].buffer = fields[i].Buffer;
            binds[i].buffer_length = sizeof fields[i].Buffer - 1;
            binds[i].length = &fields[i].Length;
            binds[i].is_null = &fields[i].Null;
        }
        return mysql_stmt_bind_result(stmt, binds.data()) == 0;
    };
    auto text = [](const TField& f) {
        return std::string(f.Buffer, std::min<unsigned long>(f.Length, sizeof f.Buffer - 1));
    };

    std::vector<TField> tf(2);
    std::vector<MYSQL_BIND> tb;
    if (!tableStmt.Execute() || !bindResult(tableStmt.Get(), tf, tb)) tableStmt.Fail();
    if (!tableStmt.Fetch()) {
        // No row: no database chosen, or no such table in it.
        Statement dbStmt(m, "SELECT DATABASE()");
        std::vector<TField> df(1);
        std::vector<MYSQL_BIND> db;
        std::string database;
        if (dbStmt.Ok() && dbStmt.Execute() && bindResult(dbStmt.Get(), df, db) &&
            mysql_stmt_fetch(dbStmt.Get()) != MYSQL_NO_DATA && !df[0].Null)
            database = text(df[0]);
        if (database.empty())
            throw DatabaseError(DatabaseError::Kind::Connection,
                                "Keine Datenbank gew\xE4hlt (database= in " + PathText(settings_.File) + ").");
        throw DatabaseError(DatabaseError::Kind::Connection,
                            "Die Datenbank " + database + " hat keine Tabelle " + table + ".");
    }
    const std::string engine = text(tf[0]);
    const bool transactional = text(tf[1]) == "YES";

    Statement columnStmt(m, "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH, "
                            "COLUMN_DEFAULT, CHARACTER_OCTET_LENGTH, CHARACTER_SET_NAME "
                            "FROM information_schema.COLUMNS "
                            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION");
    if (!columnStmt.Ok()) columnStmt.Fail();
    mysql_stmt_bind_param(columnStmt.Get(), &param);
    std::vector<TField> cf(8);
    std::vector<MYSQL_BIND> cb;
    if (!columnStmt.Execute() || !bindResult(columnStmt.Get(), cf, cb)) columnStmt.Fail();
    std::vector<TTableColumn> columns;
    const auto number = [&](const TField& f) {
        return f.Null ? std::nullopt : std::optional<std::uint64_t>(ReadAsStrtoul(text(f), CBase::Decimal));
    };
    while (columnStmt.Fetch()) {
        const std::string deflt = text(cf[5]);
        columns.push_back(DescribeColumn(text(cf[0]), text(cf[1]), text(cf[2]), text(cf[3]), number(cf[4]),
                                         cf[5].Null ? std::nullopt : std::optional<std::string_view>(deflt),
                                         number(cf[6]), cf[7].Null ? std::string() : text(cf[7])));
    }
    shape_ = MatchTableShape(table, engine, transactional, columns);
}

std::string ItemDatabase::Summary() const {
    MYSQL* m = handle_->Mysql;
    const char* cipher = mysql_get_ssl_cipher(m);
    std::string s = std::string("Server: ") + mysql_get_server_info(m) + "\n";
    s += std::string("Verbindung: ") + mysql_get_host_info(m) + "\n";
    s += std::string("TLS: ") + (cipher ? cipher : "nein") + "\n";
    s += "Tabelle: " + shape_.Table + " (" + shape_.Engine + (shape_.Transactional ? ", mit Transaktionen" : "") +
         (shape_.Comment ? ", mit comment" : ", ohne comment") + ")";
    return s;
}

std::vector<std::pair<std::int64_t, std::string>> ItemDatabase::ExistingIds(const std::vector<std::int64_t>& ids) {
    BackToLatin1();
    std::vector<std::pair<std::int64_t, std::string>> found;
    constexpr std::size_t kChunk = 1000;
    const std::string idColumn = QuoteIdentifier(shape_.Item[ColumnPositions().Id].Name);
    const std::string nameColumn = QuoteIdentifier(shape_.Item[ColumnPositions().DisplayName].Name);
    const std::string head = "SELECT " + idColumn + ", " + nameColumn + " FROM " + QuoteIdentifier(shape_.Table) +
                             " WHERE " + idColumn + " IN (";
    if (ids.empty()) return found;
    // One question first: does the table hold any ID of the push's range?
    // (A push into a table without them, the common case, asks no more.)
    {
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        // The IDs are numbers of the program's own, written out here.
        const std::string any = "SELECT 1 FROM " + QuoteIdentifier(shape_.Table) + " WHERE " + idColumn +
                                " BETWEEN " + std::to_string(*low) + " AND " + std::to_string(*high) + " LIMIT 1";
        MYSQL* m = handle_->Mysql;
        if (mysql_real_query(m, any.data(), any.size()) != 0) Fail("");
        MYSQL_RES* res = mysql_store_result(m);
        if (!res) Fail("");
        const bool none = mysql_num_rows(res) == 0;
        mysql_free_result(res);
        if (none) return found;
    }
    for (std::size_t first = 0; first < ids.size(); first += kChunk) {
        const std::size_t count = std::min(kChunk, ids.size() - first);
        std::string sql = head;
        for (std::size_t i = 0; i < count; ++i) sql += i ? ",?" : "?";
        sql += ")";
        Statement stmt(handle_->Mysql, sql);
        if (!stmt.Ok()) stmt.Fail();
        std::vector<MYSQL_BIND> params(count, MYSQL_BIND{});
        for (std::size_t i = 0; i < count; ++i) {
            params[i].buffer_type = MYSQL_TYPE_LONGLONG;
            params[i].buffer = const_cast<std::int64_t*>(&ids[first + i]);
        }
        std::int64_t id = 0;
        char name[1024];
        unsigned long nameLength = 0;
        my_bool nameNull = 0;
        MYSQL_BIND result[2]{};
        result[0].buffer_type = MYSQL_TYPE_LONGLONG;
        result[0].buffer = &id;
        result[1].buffer_type = MYSQL_TYPE_STRING;
        result[1].buffer = name;
        result[1].buffer_length = sizeof name;
        result[1].length = &nameLength;
        result[1].is_null = &nameNull;
        if (mysql_stmt_bind_param(stmt.Get(), params.data()) != 0 || !stmt.Execute() ||
            mysql_stmt_bind_result(stmt.Get(), result) != 0)
            stmt.Fail();
        std::vector<std::pair<std::int64_t, std::string>> chunk;
        while (stmt.Fetch()) {
            // A truncated name is still a name for the message.
            chunk.emplace_back(id, nameNull ? std::string()
                                            : std::string(name, std::min<unsigned long>(nameLength, sizeof name)));
        }
        // In the order of `ids`.
        for (std::size_t i = 0; i < count; ++i)
            for (const auto& row : chunk)
                if (row.first == ids[first + i]) found.push_back(row);
    }
    return found;
}

std::size_t ItemDatabase::BatchRows() const {
    // A prepared statement holds at most 65,535 placeholders.
    return std::max<std::size_t>(1, std::min(kPushBatchRows, 65535 / shape_.WrittenCount()));
}

void ItemDatabase::WriteRows(const std::vector<TItemRow>& rows, bool replace,
                             const std::function<void(std::size_t)>& afterBatch,
                             const std::function<void()>& beforeWriting) {
    const std::size_t most = BatchRows();
    WriteRows(
        [&](const RowBatchSink& sink) {
            for (std::size_t first = 0; first < rows.size(); first += most)
                sink(rows, first, std::min(most, rows.size() - first));
        },
        replace, afterBatch, beforeWriting);
}

void ItemDatabase::WriteRows(const std::function<void(const RowBatchSink&)>& produce, bool replace,
                             const std::function<void(std::size_t)>& afterBatch,
                             const std::function<void()>& beforeWriting) {
    MYSQL* m = handle_->Mysql;
    const std::size_t columns = shape_.WrittenCount();
    const bool transaction = shape_.Transactional;
    // The IDs of the rows written so far, in their order.
    std::vector<std::int64_t> writtenIds;
    bool started = false;
    // A failure whose message is made already.
    bool told = false;
    BackToLatin1();
    // What the message says about the rows when a batch fails; `maybe` are
    // the IDs of the batch that failed.
    auto failed = [&](unsigned code, const std::string& message, const std::vector<std::int64_t>& maybe) {
        told = true;
        std::string about;
        if (transaction) {
            if (!ConnectionGone(code)) mysql_real_query(m, "ROLLBACK", 8);
            about = " Nichts geschrieben: die Transaktion ist zur\xFC"
                    "ckgenommen.";
        } else if (writtenIds.empty() && !maybe.empty()) {
            about = " Vielleicht zum Teil geschrieben: IDs " + IdRanges(maybe) + ".";
        } else if (!writtenIds.empty()) {
            about = " Schon geschrieben (" + Counted(writtenIds.size(), "Zeile", "Zeilen") +
                    "): " + (writtenIds.size() == 1 ? "ID " : "IDs ") + IdRanges(writtenIds) + ".";
            if (!maybe.empty()) about += " Vielleicht zum Teil geschrieben: IDs " + IdRanges(maybe) + ".";
        }
        Throw(code, message + "." + about, "Schreiben in " + shape_.Table + ": ");
    };
    // Whether the server executes one statement over many rows.
    bool bulkRows = false;
    {
        unsigned long capabilities = 0, extended = 0;
        if (mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities) == 0 &&
            mariadb_get_infov(m, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended) == 0)
            bulkRows = !(capabilities & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32));
    }
    // The packet a statement may fill: half of what the server takes,
    // leaving room for the statement's own bytes.
    std::size_t packetBytes = 8u << 20;
    // Before the first row: the session's settings, the transaction and
    // `beforeWriting`, all only when there is a row to write.
    auto start = [&] {
        started = true;
        // Every warning of a batch listed (250 rows of 23 columns give fewer).
        constexpr std::string_view kAllWarnings = "SET SESSION max_error_count = 65535";
        if (mysql_real_query(m, kAllWarnings.data(), kAllWarnings.size()) != 0)
            failed(mysql_errno(m), mysql_error(m), {});
        if (mysql_real_query(m, "SELECT @@max_allowed_packet", 27) == 0) {
            if (MYSQL_RES* res = mysql_store_result(m)) {
                if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0])
                    packetBytes = std::max<std::size_t>(64u << 10, ReadAsStrtoul(row[0], CBase::Decimal) / 2);
                mysql_free_result(res);
            }
        }
        if (transaction && mysql_real_query(m, "START TRANSACTION", 17) != 0)
            failed(mysql_errno(m), mysql_error(m), {});
        if (beforeWriting) {
            try {
                beforeWriting();
            } catch (...) {
                // Nothing is written yet; the transaction only holds locks.
                if (transaction) mysql_real_query(m, "ROLLBACK", 8);
                told = true;
                throw;
            }
            BackToLatin1();
        }
    };

    // The statement of a full batch stays prepared; one of another size is
    // prepared for it.
    // On MariaDB a batch is one execution of a one-row statement over all
    // its rows (bulk execution), which the server carries out much as it
    // loads a file; elsewhere a statement of as many rows as the batch.
    std::unique_ptr<Statement> full, other;
    const std::size_t fullRows = BatchRows();
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    TColumnBinds columnBinds;
    std::vector<std::int64_t> batchIds;
    auto execute = [&](const std::vector<TItemRow>& rows, std::size_t first, std::size_t count) {
        batchIds.clear();
        for (std::size_t i = 0; i < count; ++i) batchIds.push_back(rows[first + i].Id);
        const bool bulk = bulkRows;
        std::unique_ptr<Statement>* stmt = bulk || count == fullRows ? &full : &other;
        if (!*stmt || stmt == &other) {
            *stmt = std::make_unique<Statement>(m, InsertStatement(shape_, bulk ? 1 : count, replace));
            if (!(*stmt)->Ok()) failed((*stmt)->Code(), (*stmt)->Error(), {});
        }
        Statement& s = **stmt;
        bool bound = false;
        if (bulk) {
            BindColumns(rows, first, count, columns, columnBinds);
            auto size = static_cast<unsigned int>(count);
            bound = mysql_stmt_attr_set(s.Get(), STMT_ATTR_ARRAY_SIZE, &size) == 0 &&
                    mysql_stmt_bind_param(s.Get(), columnBinds.Binds.data()) == 0;
        } else {
            BindRows(rows, first, count, columns, binds, lengths);
            bound = mysql_stmt_bind_param(s.Get(), binds.data()) == 0;
        }
        if (!bound || mysql_stmt_execute(s.Get()) != 0) {
            s.Note();
            failed(s.Code(), s.Error(), batchIds);
        }
        // A value the table holds otherwise than sent fails the push as a
        // refused statement would: checking the values beforehand
        // (ItemLineToRow) covers the limits it knows.
        if (const unsigned warnings = mysql_stmt_warning_count(s.Get()); warnings > 0)
            if (const auto changed = ValueNotStored(m, warnings, rows, first, count)) {
                writtenIds.insert(writtenIds.end(), batchIds.begin(), batchIds.end());
                failed(changed->Code, changed->Message, {});
            }
        writtenIds.insert(writtenIds.end(), batchIds.begin(), batchIds.end());
        if (afterBatch) afterBatch(writtenIds.size());
    };
    const RowBatchSink sink = [&](const std::vector<TItemRow>& rows, std::size_t first, std::size_t count) {
        if (count == 0) return;
        if (!started) start();
        // Cut where the batch's values would not fit into one packet.
        while (count > 0) {
            std::size_t take = 0, bytes = 0;
            while (take < count) {
                std::size_t rowBytes = 16;
                for (const TSqlValue& v : rows[first + take].Values) rowBytes += v.Text.size() + 9;
                if (take > 0 && bytes + rowBytes > packetBytes) break;
                bytes += rowBytes;
                ++take;
            }
            execute(rows, first, take);
            first += take;
            count -= take;
        }
    };
    try {
        produce(sink);
    } catch (const VeltrikError& e) {
        if (told || !started) throw;
        // The rows' own failure (the input changed since it was checked).
        std::string message = e.what();
        if (message.ends_with('.')) message.pop_back();
        failed(0, message, {});
    }
    if (!started) return;
    if (transaction && mysql_real_query(m, "COMMIT", 6) != 0) {
        const unsigned code = mysql_errno(m);
        const std::string message = mysql_error(m);
        // The COMMIT may have reached the server and been carried out before
        // the connection went: whether the rows are written is unknown.
        if (ConnectionGone(code))
            throw DatabaseError(DatabaseError::Kind::Unknown,
                                "Ergebnis unbekannt: Schreiben in " + shape_.Table + ": " + message +
                                    ". Die Verbindung brach beim COMMIT ab: der Server hat " +
                                    (writtenIds.size() == 1 ? std::string("die Zeile")
                                                            : "die " + std::to_string(writtenIds.size()) + " Zeilen") +
                                    " (" + IdsInShort(writtenIds) + ") vielleicht geschrieben, vielleicht nicht. In " +
                                    shape_.Table +
                                    " nachsehen, ob sie dort stehen (die Zeilen dieser IDs z\xE4hlen, oder "
                                    "die Tabelle lesen und vergleichen); dieselben Zeilen noch einmal "
                                    "\xFC"
                                    "berschreibend zu schreiben ist in beiden F\xE4llen richtig.");
        writtenIds.clear();
        failed(code, message, {});
    }
}

std::vector<std::string> ItemDatabase::LinesOfIds(std::vector<std::int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::string> lines;
    constexpr std::size_t kChunk = 1000;
    InUtf8([&] {
        for (std::size_t first = 0; first < ids.size(); first += kChunk) {
            // The IDs are numbers of the program's own, written out here.
            std::string where = " WHERE " + QuoteIdentifier(shape_.Item[ColumnPositions().Id].Name) + " IN (";
            for (std::size_t i = first; i < std::min(ids.size(), first + kChunk); ++i)
                where += (i > first ? "," : "") + std::to_string(ids[i]);
            where += ")";
            std::vector<std::string> chunk = ReadLines(where);
            lines.insert(lines.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
        }
    });
    return lines;
}

// In latin1 the server would send a character Windows-1252 lacks as '?'
// (and a push of the pulled lines would write that '?' back); in utf8mb4
// every character arrives, and RowFieldsToCp1252 refuses the ones the lines
// cannot hold. MariaDB's latin1 is Windows-1252 with the five undefined
// bytes as the C1 controls, which EncodeText turns back into those bytes, so
// latin1 columns come back byte for byte.
std::vector<std::string> ItemDatabase::PullLines() {
    std::vector<std::string> lines;
    InUtf8([&] { lines = ReadLines(); });
    return lines;
}

void ItemDatabase::InUtf8(const std::function<void()>& work) {
    SwitchToUtf8();
    try {
        work();
    } catch (...) {
        // The work's failure is the one told; should the switch back fail
        // too, the next statement tries again.
        try {
            BackToLatin1();
        } catch (const VeltrikError&) {}
        throw;
    }
    BackToLatin1();
}

std::vector<std::string> ItemDatabase::ReadLines(const std::string& where) {
    MYSQL* m = handle_->Mysql;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < shape_.Item.size(); ++i) sql += (i ? "," : "") + QuoteIdentifier(shape_.Item[i].Name);
    sql += " FROM " + QuoteIdentifier(shape_.Table) + where + " ORDER BY " +
           QuoteIdentifier(shape_.Item[ColumnPositions().Id].Name);
    // Picked rows are locked until the end of a transaction around them
    // (none on engines without).
    if (!where.empty()) sql += " FOR UPDATE";
    // The names are latin1 text; the connection is in utf8mb4 here.
    sql = Cp1252ToUtf8(sql);
    if (mysql_real_query(m, sql.data(), sql.size()) != 0) Fail("Lesen aus " + shape_.Table + ": ");
    MYSQL_RES* res = mysql_use_result(m);
    if (!res) Fail("Lesen aus " + shape_.Table + ": ");
    std::vector<std::string> lines;
    std::vector<std::optional<std::string>> fields(shape_.Item.size());
    // Binary columns (and numbers) come as stored, the texts in utf8mb4.
    const MYSQL_FIELD* described = mysql_fetch_fields(res);
    std::vector<bool> stored(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) stored[i] = described[i].charsetnr == kBinaryCharset;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = row[i] ? std::optional<std::string>(std::string(row[i], lengths[i])) : std::nullopt;
        try {
            RowFieldsToCp1252(fields, stored);
            lines.push_back(RowToItemLine(fields));
        } catch (const VeltrikError& e) {
            // Freeing the result reads the rows left, so the connection
            // stays usable.
            mysql_free_result(res);
            throw DatabaseError(DatabaseError::Kind::BadRow,
                                "Lesen aus " + shape_.Table + ": " + e.what() + " Nichts gelesen.");
        }
    }
    const unsigned code = mysql_errno(m);
    const std::string message = code ? mysql_error(m) : "";
    mysql_free_result(res);
    if (code) Throw(code, message, "Lesen aus " + shape_.Table + ": ");
    return lines;
}

void EndDatabaseThread() {
    mysql_thread_end();
    OPENSSL_thread_stop();
}

std::string ReplacedRowsKeptText(const TPushOutcome& outcome) {
    if (outcome.Backup.empty()) return {};
    return std::string(outcome.Replaced == 1 ? " Die ersetzte Zeile der Tabelle steht in \""
                                             : " Die ersetzten Zeilen der Tabelle stehen in \"") +
           PathText(outcome.Backup) + "\".";
}

std::string PushDoneText(const TPushOutcome& outcome) {
    return Counted(outcome.Written, "Zeile", "Zeilen") + " in die Datenbank geschrieben." +
           ReplacedRowsKeptText(outcome);
}

std::string PushProblemsText(const TPushOutcome& outcome) {
    std::string message = "Nichts geschrieben:";
    for (const TPushProblem& p : outcome.Problems) message += "\nZeile " + std::to_string(p.Line) + ": " + p.Message;
    return message;
}

std::string PushClashQuestion(const TPushOutcome& outcome) {
    std::string question = "\xDC"
                           "berschreiben?";
    for (const std::string& clash : outcome.Clashes) question += "\n" + clash;
    return question;
}

std::string WriteReplaceBackup(const std::string& folder, const std::vector<std::string>& lines) {
    TBackupNaming naming;
    naming.Folder = BuildPath(folder, kBackupFolder);
    naming.Name = "item_db2-table";
    naming.NumberMark = '_';
    naming.Extension = ".txt";
    return BackupStore(std::move(naming)).Keep(JoinLines(lines));
}

namespace {

// Rows read into batches on a thread of its own, two batches taking
// turns: one is filled while the other is written.
class BatchReader {
public:
    // `read` calls its argument for each row to fill, in order.
    using Read = std::function<void(const std::function<TItemRow&()>& nextRow)>;

    BatchReader(std::size_t batchRows, Read read) : batchRows_(std::max<std::size_t>(1, batchRows)) {
        for (auto& batch : batches_) batch.resize(batchRows_);
        thread_ = std::thread([this, read = std::move(read)] { Run(read); });
    }
    ~BatchReader() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BatchReader(const BatchReader&) = delete;
    BatchReader& operator=(const BatchReader&) = delete;

    // Hands every batch to `sink` in order, on the calling thread; a
    // failure of the reading is thrown here.
    void Drain(const RowBatchSink& sink) {
        for (std::size_t b = 0;; b ^= 1) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return filled_[b] || done_; });
            if (!filled_[b]) {
                if (error_) std::rethrow_exception(error_);
                return;
            }
            const std::size_t count = counts_[b];
            lock.unlock();
            sink(batches_[b], 0, count);
            lock.lock();
            filled_[b] = false;
            lock.unlock();
            changed_.notify_all();
        }
    }

private:
    struct Stopped {};

    void Run(const Read& read) {
        std::size_t b = 0, count = 0;
        // Waits until batch b is written (free to fill again).
        const auto take = [&] {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !filled_[b] || stop_; });
            if (stop_) throw Stopped{};
        };
        const auto hand = [&] {
            {
                std::lock_guard lock(mutex_);
                counts_[b] = count;
                filled_[b] = true;
            }
            changed_.notify_all();
            b ^= 1;
            count = 0;
        };
        try {
            take();
            read([&]() -> TItemRow& {
                if (count == batchRows_) {
                    hand();
                    take();
                }
                return batches_[b][count++];
            });
            if (count > 0) hand();
        } catch (const Stopped&) {
        } catch (...) {
            std::lock_guard lock(mutex_);
            error_ = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }

    const std::size_t batchRows_;
    std::vector<TItemRow> batches_[2];
    std::size_t counts_[2] = {0, 0};
    bool filled_[2] = {false, false};
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

// Where a line stood and what it gave, for the check of a push.
struct TSeen {
    std::int64_t Id;
    std::size_t Line;
};

// Lines checked together: their bytes one after another.
struct TLineChunk {
    struct TLine {
        std::size_t Number, Offset, Size;
    };
    std::string Text;
    std::vector<TLine> Lines;
};
constexpr std::size_t kCheckChunkLines = 2048;

struct TChecked {
    std::vector<TSeen> Seen;
    std::vector<TPushProblem> Problems;
};

// Every line of the chunk turned into its row, to see whether it can be
// written; the rows are not kept.
TChecked CheckLines(const TTableShape& shape, const TLineChunk& chunk) {
    TChecked checked;
    checked.Seen.reserve(chunk.Lines.size());
    TItemRow row;
    for (const TLineChunk::TLine& line : chunk.Lines) {
        try {
            ItemLineToRow(std::string_view(chunk.Text).substr(line.Offset, line.Size), shape, row);
        } catch (const VeltrikError& e) {
            checked.Problems.push_back({line.Number, e.what()});
            continue;
        }
        checked.Seen.push_back({row.Id, line.Number});
    }
    return checked;
}

class VectorLines : public PushLineSource {
public:
    explicit VectorLines(const std::vector<std::string>& lines) : lines_(lines) {}
    void ForEachLine(const std::function<void(std::size_t, std::string_view)>& each) override {
        for (std::size_t i = 0; i < lines_.size(); ++i) each(i + 1, lines_[i]);
    }

private:
    const std::vector<std::string>& lines_;
};

} // namespace

TPushOutcome PushLines(ItemDatabase& db, const std::vector<std::string>& lines, bool replace,
                       const std::function<void(std::size_t)>& afterBatch, const TReplaceBackup* backup) {
    VectorLines source(lines);
    return PushLines(db, source, replace, afterBatch, backup);
}

TPushOutcome PushLines(ItemDatabase& db, PushLineSource& lines, bool replace,
                       const std::function<void(std::size_t)>& afterBatch, const TReplaceBackup* backup) {
    TPushOutcome outcome;
    const TTableShape& shape = db.Shape();
    // The check: every line turned into its row, none kept; only the ID
    // and where it stood. The lines are checked in chunks on a few threads,
    // at most `running` chunks at a time, their results taken in order.
    std::vector<TSeen> seen;
    {
        const std::size_t running = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
        std::deque<std::future<TChecked>> checking;
        const auto collect = [&] {
            TChecked checked = checking.front().get();
            checking.pop_front();
            seen.insert(seen.end(), checked.Seen.begin(), checked.Seen.end());
            for (TPushProblem& problem : checked.Problems) outcome.Problems.push_back(std::move(problem));
        };
        TLineChunk chunk;
        const auto send = [&] {
            if (checking.size() == running) collect();
            checking.push_back(std::async(std::launch::async, CheckLines, std::cref(shape), std::move(chunk)));
            chunk = TLineChunk{};
        };
        lines.ForEachLine([&](std::size_t number, std::string_view text) {
            if (!IsItemLine(text)) return;
            chunk.Lines.push_back({number, chunk.Text.size(), text.size()});
            chunk.Text.append(text);
            if (chunk.Lines.size() == kCheckChunkLines) send();
        });
        if (!chunk.Lines.empty()) send();
        while (!checking.empty()) collect();
    }
    if (!outcome.Problems.empty()) return outcome;
    // A later line for an ID replaces the earlier one, in the earlier one's
    // place among the IDs (the order of the messages); the rows go out in
    // the order of the lines written.
    std::sort(seen.begin(), seen.end(),
              [](const TSeen& a, const TSeen& b) { return a.Id != b.Id ? a.Id < b.Id : a.Line < b.Line; });
    std::vector<TSeen> firsts, written;
    for (std::size_t i = 0; i < seen.size();) {
        std::size_t j = i;
        while (j + 1 < seen.size() && seen[j + 1].Id == seen[i].Id) ++j;
        firsts.push_back(seen[i]);
        written.push_back(seen[j]);
        i = j + 1;
    }
    std::vector<TSeen>().swap(seen);
    const auto byLine = [](const TSeen& a, const TSeen& b) { return a.Line < b.Line; };
    std::sort(firsts.begin(), firsts.end(), byLine);
    std::sort(written.begin(), written.end(), byLine);
    std::vector<std::int64_t> ids;
    ids.reserve(firsts.size());
    for (const TSeen& first : firsts) ids.push_back(first.Id);
    std::vector<TSeen>().swap(firsts);

    if (!replace) {
        for (const auto& [id, name] : db.ExistingIds(ids))
            outcome.Clashes.push_back(ClashMessage(id, shape.Table, name));
        if (!outcome.Clashes.empty()) return outcome;
    }
    // The rows about to be replaced, read in the push's transaction so that
    // no one changes them between the backup and the push.
    std::function<void()> keepReplaced;
    if (replace && backup)
        keepReplaced = [&] {
            const std::string refused = "Keine Sicherung der zu \xFC"
                                        "berschreibenden Zeilen: ";
            const std::string nothing = " Nichts geschrieben.";
            std::vector<std::string> old;
            try {
                old = db.LinesOfIds(ids);
            } catch (const DatabaseError& e) {
                throw DatabaseError(e.What(), refused + e.what() + nothing);
            }
            outcome.Replaced = old.size();
            if (!old.empty()) {
                try {
                    outcome.Backup = WriteReplaceBackup(backup->Folder, old);
                } catch (const VeltrikError& e) {
                    throw VeltrikError(refused + e.what() + nothing);
                }
            }
            if (backup->Written) backup->Written(outcome.Backup, outcome.Replaced);
        };
    // The writing: the lines read again, a batch of rows at a time, by a
    // reader of their own that fills the next batch while the server
    // writes the last.
    const std::size_t batchRows = std::min(db.BatchRows(), written.size());
    db.WriteRows(
        [&](const RowBatchSink& sink) {
            BatchReader reader(batchRows, [&](const std::function<TItemRow&()>& nextRow) {
                std::size_t next = 0;
                const auto changed = [](std::size_t line) {
                    return VeltrikError("Die Eingabe hat sich seit ihrer Pr\xFC"
                                        "fung ge\xE4ndert (Zeile " +
                                        std::to_string(line) + ").");
                };
                lines.ForEachLine([&](std::size_t number, std::string_view text) {
                    if (next == written.size() || number != written[next].Line) return;
                    TItemRow& row = nextRow();
                    try {
                        ItemLineToRow(text, shape, row);
                    } catch (const VeltrikError&) {
                        throw changed(number);
                    }
                    if (row.Id != written[next].Id) throw changed(number);
                    row.Line = number;
                    ++next;
                });
                if (next != written.size()) throw changed(written[next].Line);
            });
            reader.Drain(sink);
        },
        replace, afterBatch, keepReplaced);
    outcome.Written = written.size();
    return outcome;
}

} // namespace veltrik
