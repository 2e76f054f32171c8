#pragma once
// Runs the built veltrik-cli on a given input and collects what it did.
#include "support/TempDir.h"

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
using TTempDir = testing_support::TempDir;

// args is appended to the command line as it stands (already quoted);
// stdinText, when given, is the process's standard input.
inline TCliRun RunCli(const std::string& args, const std::string* stdinText = nullptr) {
    TTempDir dir;
    std::string command = ShellQuote(VELTRIK_CLI_PATH) + " " + args;
    if (stdinText) {
        std::ofstream(std::filesystem::path(dir.Path()) / "in", std::ios::binary) << *stdinText;
        command += " < " + ShellQuote((std::filesystem::path(dir.Path()) / "in").string());
    } else {
        command += " < /dev/null";
    }
    command += " > " + ShellQuote((std::filesystem::path(dir.Path()) / "out").string()) + " 2> " + ShellQuote((std::filesystem::path(dir.Path()) / "err").string());
    TCliRun run;
    const int raw = std::system(command.c_str());
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = SlurpFile(std::filesystem::path(dir.Path()) / "out");
    run.Err = SlurpFile(std::filesystem::path(dir.Path()) / "err");
    return run;
}

} // namespace veltrik::testing
