#pragma once
// Shared by the fuzz harnesses: checks that stop the run, a scratch folder,
// inputs split into parts, and libFuzzer flags set by default.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace veltrik::fuzz {

// Standard error as the process started with it, taken before libFuzzer may
// close it for the harness (-close_fd_mask).
inline const int kReportFd = ::dup(2);

// A property that does not hold: the message goes to standard error and the
// process aborts, which libFuzzer reports as a crash and saves the input.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    const std::string message = std::string(file) + ":" + std::to_string(line) + ": check failed: " + what + "\n";
    [[maybe_unused]] const auto written = ::write(kReportFd >= 0 ? kReportFd : 2, message.data(), message.size());
    std::abort();
}

#define VELTRIK_FUZZ_CHECK(cond) ((cond) ? void(0) : ::veltrik::fuzz::Fail(__FILE__, __LINE__, #cond))

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts of an input between separator lines "@@" ("\n@@\n"), so that
// the seeds stay readable. There is always at least one part.
inline constexpr std::string_view kPartSeparator = "\n@@\n";
inline std::vector<std::string_view> SplitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + kPartSeparator.size());
    }
    parts.push_back(text);
    return parts;
}

namespace detail {
inline std::filesystem::path& ScratchPath() {
    static std::filesystem::path path;
    return path;
}
inline void RemoveScratch() {
    std::error_code ec;
    if (!ScratchPath().empty()) std::filesystem::remove_all(ScratchPath(), ec);
}
} // namespace detail

// A folder of this process's own below $TMPDIR, removed when the process
// exits normally (a crashed run leaves it for the caller's temporary folder).
inline const std::filesystem::path& ScratchDir() {
    std::filesystem::path& path = detail::ScratchPath();
    if (path.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "veltrik-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = std::filesystem::canonical(tmpl);
        std::atexit(detail::RemoveScratch);
    }
    return path;
}

inline void PutFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    VELTRIK_FUZZ_CHECK(out.good());
}

inline std::string GetFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds the libFuzzer flag "-name=value" unless the command line gives
// "-name=" itself. Called from LLVMFuzzerInitialize, which libFuzzer runs
// before it reads its flags.
inline void DefaultFlag(int* argc, char*** argv, const char* flag) {
    const char* eq = std::strchr(flag, '=');
    const std::size_t nameLength = eq ? static_cast<std::size_t>(eq - flag) + 1 : std::strlen(flag);
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], flag, nameLength) == 0) return;
    // Never freed: libFuzzer keeps using the arguments until the process ends.
    static auto* const flags = new std::deque<std::string>;
    static auto* const arrays = new std::deque<std::vector<char*>>;
    flags->emplace_back(flag);
    std::vector<char*> args((*argv), (*argv) + *argc);
    args.push_back(flags->back().data());
    args.push_back(nullptr);
    arrays->push_back(std::move(args));
    *argv = arrays->back().data();
    ++*argc;
}

} // namespace veltrik::fuzz
