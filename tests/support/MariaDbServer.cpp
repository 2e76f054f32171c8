/*
 * Sets up, runs and stops a private MariaDB server, and runs the command-line client against it.
 * Start finds the programs, makes a temporary folder, installs a data directory, spawns the server
 * and polls it until a query succeeds; a failure comes back as text. The client calls build a
 * shell command and hand it to Run, which collects exit code and output through files in the same
 * folder. They use the paths that Start sets, so Start comes first.
 */
#include "support/MariaDbServer.h"

#include "support/Files.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace veltrik::test {
namespace {

namespace fs = std::filesystem;

// The order of names outranks the order of folders: with {"mariadbd", "mysqld"}, a mariadbd in the
// last folder wins over a mysqld in the first.
std::optional<fs::path> FindProgram(std::initializer_list<const char*> names) {
    std::vector<fs::path> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream ss(path);
        for (std::string dir; std::getline(ss, dir, ':');)
            if (!dir.empty()) folders.emplace_back(dir);
    }
    // Searched after PATH, which for an ordinary user may lack the sbin folders where servers are
    // installed.
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin"})
        folders.emplace_back(dir);
    for (const char* name : names)
        for (const fs::path& dir : folders)
            if (::access((dir / name).c_str(), X_OK) == 0) return dir / name;
    return std::nullopt;
}

// A log the server may not have written yet reads as empty.
std::string Log(const fs::path& path) {
    std::string text = GetFile(path.string());
    return text == "<missing>" ? std::string() : text;
}

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Stays 0 when bind or getsockname fails, which Start reports as no free port.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A certificate authority, a server certificate signed by it for the name
// kTlsServerName (not for the address the server listens on), and a second
// authority that signed nothing.
std::string MakeCertificates(const fs::path& folder) {
    fs::create_directories(folder);
    // Each step runs in its own shell, so each needs the cd for its bare file names to land in the
    // folder.
    const std::string at = "cd " + ShellQuote(folder.string()) + " && ";
    const std::string quiet = " >>openssl.log 2>&1";
    PutFile((folder / "san.cnf").string(), "subjectAltName=DNS:" + std::string(kTlsServerName) + "\n");
    // The order matters: the last step signs server.csr with ca.pem and ca-key.pem, which earlier
    // steps wrote. The first step that fails ends the loop.
    for (const std::string& step : {
             std::string("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Veltrik Test CA' "
                         "-keyout ca-key.pem -out ca.pem"),
             std::string("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Other CA' "
                         "-keyout other-ca-key.pem -out other-ca.pem"),
             "openssl req -newkey rsa:2048 -nodes -subj '/CN=" + std::string(kTlsServerName) +
                 "' -keyout server-key.pem -out server.csr",
             std::string("openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 "
                         "-extfile san.cnf -out server.pem"),
         })
        if (std::system((at + step + quiet).c_str()) != 0) return "openssl failed: " + Log(folder / "openssl.log");
    return "";
}

} // namespace

std::string MariaDbServer::Start(bool grants, bool tls) {
    const auto server = FindProgram({"mariadbd", "mysqld"});
    const auto install = FindProgram({"mariadb-install-db", "mysql_install_db"});
    const auto client = FindProgram({"mariadb", "mysql"});
    if (!server || !install || !client) return "mariadbd, mariadb-install-db or mariadb not found";
    client_ = *client;

    // A socket path must stay short, so the folder goes below /tmp when TMPDIR is long.
    fs::path base = fs::temp_directory_path();
    // With a base of 60 characters, the folder name adds 19 and "/mysqld.sock" 12, so the path has
    // 91, within the 108 bytes Linux allows for a socket address.
    if (base.string().size() > 60) base = "/tmp";
    std::string pattern = (base / "veltrik-sql-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the real folder name.
    if (!::mkdtemp(pattern.data())) return "cannot create a temporary folder";
    dir_ = pattern;
    socket_ = dir_ / "mysqld.sock";

    // The server refuses to run as root unless --user=root says so, as in a container.
    const bool root = ::geteuid() == 0;
    const std::string user = root ? " --user=root" : "";
    // A temporary folder of its own: servers set up side by side (tests run
    // in parallel) would clash over the names of their temporary tables.
    const std::string installCommand = "TMPDIR=" + ShellQuote(dir_.string()) + " " + ShellQuote(install->string()) +
                                       " --no-defaults --datadir=" + ShellQuote((dir_ / "data").string()) + user +
                                       " --auth-root-authentication-method=normal --skip-test-db > " +
                                       ShellQuote((dir_ / "install.log").string()) + " 2>&1";
    if (std::system(installCommand.c_str()) != 0) return "mariadb-install-db failed: " + Log(dir_ / "install.log");

    // --no-defaults has to be the first option; it keeps the machine's own option files from
    // changing the test server.
    std::vector<std::string> args = {server->string(),
                                     "--no-defaults",
                                     "--datadir=" + (dir_ / "data").string(),
                                     "--socket=" + socket_.string(),
                                     "--pid-file=" + (dir_ / "mysqld.pid").string(),
                                     "--log-error=" + (dir_ / "error.log").string(),
                                     "--tmpdir=" + dir_.string(),
                                     "--skip-log-bin",
                                     "--innodb-use-native-aio=0"};
    if (tls) {
        // Made before the server starts, because its options name these files.
        if (std::string error = MakeCertificates(dir_ / "tls"); !error.empty()) return error;
        port_ = FreePort();
        if (port_ == 0) return "no free port on 127.0.0.1";
        for (const std::string& a :
             {std::string("--bind-address=127.0.0.1"), "--port=" + std::to_string(port_),
              "--ssl-ca=" + TlsCa().string(), "--ssl-cert=" + (dir_ / "tls" / "server.pem").string(),
              "--ssl-key=" + (dir_ / "tls" / "server-key.pem").string()})
            args.push_back(a);
    } else {
        args.emplace_back("--skip-networking");
    }
    if (!grants) args.emplace_back("--skip-grant-tables");
    if (root) args.emplace_back("--user=root");
    // The pointers refer to the strings in args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "server.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Runs after descriptor 1 has been opened, so standard error joins standard output in
    // server.out.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Keeps Stop from signalling or waiting for a process that was not started.
        pid_ = -1;
        return "cannot start mariadbd";
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG, waitpid gives 0 while the server runs and its pid once it has ended. The
        // process is then reaped, so the pid must not be used again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "mariadbd ended at start: " + Log(dir_ / "error.log");
        }
        // The socket file alone does not show that the server answers, so a query has to succeed
        // too.
        if (fs::exists(socket_) && Sql("SELECT 1").Status == 0) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The process may still run here; pid_ stays set so that Stop can end it.
    return "mariadbd did not answer within 20 s: " + Log(dir_ / "error.log");
}

MariaDbServer::~MariaDbServer() {
    // The server has to end before its data folder is removed.
    Stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

void MariaDbServer::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            // After 15 s without an orderly end the server is killed; the blocking waitpid then
            // reaps it, so no zombie stays behind.
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Makes a second call do nothing, such as the destructor's after an explicit Stop.
        pid_ = -1;
    }
}

// The options go into the shell command as they are, so the caller quotes what needs it, as Sql
// does.
ShellResult MariaDbServer::Client(const std::string& options, const std::optional<fs::path>& input) {
    return Run(ShellQuote(client_.string()) + " --no-defaults --socket=" + ShellQuote(socket_.string()) +
                   " -u root --default-character-set=latin1 " + options,
               input);
}

ShellResult MariaDbServer::ClientInItsOwnCharset(const std::string& options, const fs::path& input,
                                                 const std::string& locale) {
    return Run("env LC_ALL=" + ShellQuote(locale) + " LANG=" + ShellQuote(locale) + " " + ShellQuote(client_.string()) +
                   " --no-defaults --socket=" + ShellQuote(socket_.string()) + " -u root " + options,
               input);
}

// Each call overwrites the same two output files, so calls on one server must not overlap.
ShellResult MariaDbServer::Run(const std::string& client, const std::optional<fs::path>& input) {
    const fs::path out = dir_ / "client.out";
    const fs::path err = dir_ / "client.err";
    std::string command = client;
    // Without input the client reads end of file at once instead of waiting on the terminal.
    command += " < " + ShellQuote(input ? input->string() : std::string("/dev/null"));
    command += " > " + ShellQuote(out.string()) + " 2> " + ShellQuote(err.string());
    ShellResult r;
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code: exit code 1 arrives as 256 on Linux. A
    // client ended by a signal gives -1.
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = GetFile(out.string());
    r.Err = GetFile(err.string());
    return r;
}

ShellResult MariaDbServer::Sql(const std::string& sql, const std::string& database) {
    return Client("--batch --raw -N " + (database.empty() ? "" : ShellQuote(database) + " ") + "-e " + ShellQuote(sql));
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        // Where char is signed, byte 0xFC is -4 and would index before the digits; as unsigned it
        // is 252, giving digits 15 and 12, "FC".
        const auto b = static_cast<unsigned char>(ch);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace veltrik::test
