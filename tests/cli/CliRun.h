#pragma once
// Runs the built veltrik-cli on a given input and collects what it did.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace veltrik::testing {

struct TCliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline std::string SlurpFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// A private folder for one test, removed at the end.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrik-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        Path = pattern;
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    std::filesystem::path Path;
};

// args is appended to the command line as it stands (already quoted);
// stdinText, when given, is the process's standard input.
inline TCliRun RunCli(const std::string& args, const std::string* stdinText = nullptr) {
    TTempDir dir;
    std::string command = ShellQuote(VELTRIK_CLI_PATH) + " " + args;
    if (stdinText) {
        std::ofstream(dir.Path / "in", std::ios::binary) << *stdinText;
        command += " < " + ShellQuote((dir.Path / "in").string());
    } else {
        command += " < /dev/null";
    }
    command += " > " + ShellQuote((dir.Path / "out").string()) + " 2> " + ShellQuote((dir.Path / "err").string());
    TCliRun run;
    const int raw = std::system(command.c_str());
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = SlurpFile(dir.Path / "out");
    run.Err = SlurpFile(dir.Path / "err");
    return run;
}

} // namespace veltrik::testing
