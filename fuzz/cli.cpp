// The subcommands of veltrik-cli as the shell runs them. Input: one byte
// choosing the run, then the input text:
//   0  generate FILE and generate on standard input: the same status and
//      output; the output holds one result per item, "Error" set exactly
//      when the status is 1;
//   1  read on standard input;
//   2  read --each-line on standard input, then generate on what read
//      printed: every line comes back byte for byte;
//   3  as 2 with --item FILE: the text before the first separator line "@@"
//      is the item file, the rest the lines.
// Bad input (status 2) prints nothing. Standard output is caught in a file
// and standard error discarded (-close_fd_mask=3 unless given).
#include "FuzzSupport.h"

#include "cli/Commands.h"
#include "common/Encoding.h"
#include "common/LineFile.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using veltrik::fuzz::GetFile;
using veltrik::fuzz::PutFile;

struct TRun {
    int Status = 0;
    std::string Output;
};

// Runs a subcommand with the arguments given, `stdinFile` as standard input
// and standard output going into a file.
TRun Run(int (*command)(int, char**), std::vector<std::string> args, const fs::path& stdinFile) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    VELTRIK_FUZZ_CHECK(std::freopen(stdinFile.c_str(), "rb", stdin) != nullptr);
    std::cin.clear();

    const fs::path outFile = veltrik::fuzz::ScratchDir() / "stdout";
    std::cout.flush();
    std::fflush(stdout);
    const int savedOut = ::dup(1);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    VELTRIK_FUZZ_CHECK(savedOut >= 0 && out >= 0);
    ::dup2(out, 1);
    ::close(out);

    TRun run;
    try {
        run.Status = command(static_cast<int>(args.size()), argv.data());
    } catch (const std::exception&) {
        run.Status = 1; // as veltrik-cli's main reports it
    }
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(savedOut, 1);
    ::close(savedOut);
    std::cout.clear();
    VELTRIK_FUZZ_CHECK(run.Status == 0 || run.Status == 1 || run.Status == 2);
    run.Output = GetFile(outFile);
    if (run.Status == 2) VELTRIK_FUZZ_CHECK(run.Output.empty());
    return run;
}

int Generate(int argc, char** argv) { return veltrik::cli::RunGenerate(argc, argv); }
int Read(int argc, char** argv) { return veltrik::cli::RunRead(argc, argv); }

nlohmann::json Parsed(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    VELTRIK_FUZZ_CHECK(!j.is_discarded());
    return j;
}

void GenerateBothWays(const fs::path& inputFile, const std::string& input) {
    const fs::path empty = veltrik::fuzz::ScratchDir() / "empty";
    PutFile(empty, "");
    const TRun fromFile = Run(Generate, {"generate", inputFile.string()}, empty);
    const TRun fromStdin = Run(Generate, {"generate"}, inputFile);
    VELTRIK_FUZZ_CHECK(fromFile.Status == fromStdin.Status);
    VELTRIK_FUZZ_CHECK(fromFile.Output == fromStdin.Output);
    if (fromFile.Status == 2) return;

    const nlohmann::json items = Parsed(input);
    const nlohmann::json results = Parsed(fromFile.Output);
    VELTRIK_FUZZ_CHECK(items.is_array() && results.is_array() && results.size() == items.size());
    bool anyError = false;
    for (const auto& result : results) {
        VELTRIK_FUZZ_CHECK(result.is_object() && result.contains("Error") && result.contains("ItemLine"));
        anyError = anyError || !result["Error"].is_null();
    }
    VELTRIK_FUZZ_CHECK(fromFile.Status == (anyError ? 1 : 0));
}

// Lines beyond this are cut off, so that one input stays well within the
// fuzzer's time limit (each line is read, printed, parsed and generated).
constexpr std::size_t kMaxLines = 100;

std::string FirstLines(std::string text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '\r' || text[i] == '\n') && ++breaks == kMaxLines) {
            text.resize(i + 1);
            break;
        }
    }
    return text;
}

// Whether the generation refuses the item of an item file alone. Lines read
// into it keep its texts that no line carries (descriptions, resource name,
// details), so their generation may fail for the same reason.
bool ItemFileRefused(const fs::path& itemFile) {
    const fs::path items = veltrik::fuzz::ScratchDir() / "item-alone.json";
    PutFile(items, "[" + GetFile(itemFile) + "]");
    const fs::path empty = veltrik::fuzz::ScratchDir() / "empty";
    PutFile(empty, "");
    return Run(Generate, {"generate", items.string()}, empty).Status != 0;
}

void ReadEachLineAndBack(const std::string& allLines, const std::vector<std::string>& itemArgs,
                         const fs::path& itemFile = {}) {
    const std::string lines = FirstLines(allLines);
    const fs::path linesFile = veltrik::fuzz::ScratchDir() / "lines";
    PutFile(linesFile, lines);
    std::vector<std::string> args{"read", "--each-line"};
    args.insert(args.end(), itemArgs.begin(), itemArgs.end());
    const TRun read = Run(Read, args, linesFile);
    if (read.Status != 0) {
        VELTRIK_FUZZ_CHECK(!itemArgs.empty()); // only a bad item file can fail
        return;
    }
    const std::vector<std::string> expected = veltrik::SplitLines(lines);
    const nlohmann::json readBack = Parsed(read.Output);
    VELTRIK_FUZZ_CHECK(readBack.is_array() && readBack.size() == expected.size());

    // What read prints is input for generate, and gives every line back.
    const fs::path readFile = veltrik::fuzz::ScratchDir() / "read.json";
    PutFile(readFile, read.Output);
    const fs::path empty = veltrik::fuzz::ScratchDir() / "empty";
    PutFile(empty, "");
    const TRun generated = Run(Generate, {"generate", readFile.string()}, empty);
    const bool itemRefused = !itemFile.empty() && ItemFileRefused(itemFile);
    const nlohmann::json results = Parsed(generated.Output);
    VELTRIK_FUZZ_CHECK(results.is_array() && results.size() == expected.size());
    bool anyError = false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!results[i]["Error"].is_null()) {
            anyError = true;
            // Refused for the item file's own texts, or for a "#" the line
            // holds where the client's tables take it (ID, display name,
            // weight): it would end their entries.
            if (itemRefused) continue;
            std::vector<std::string_view> fields;
            std::string_view rest = expected[i];
            for (std::size_t comma; fields.size() < 7 && (comma = rest.find(',')) != std::string_view::npos;
                 rest.remove_prefix(comma + 1))
                fields.push_back(rest.substr(0, comma));
            const auto hash = [&](std::size_t f) { return f < fields.size() && fields[f].find('#') != std::string_view::npos; };
            VELTRIK_FUZZ_CHECK(hash(0) || hash(2) || hash(6));
            continue;
        }
        VELTRIK_FUZZ_CHECK(veltrik::Utf8ToCp1252(results[i]["ItemLine"].get<std::string>()) == expected[i]);
    }
    VELTRIK_FUZZ_CHECK(generated.Status == (anyError ? 1 : 0));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    veltrik::fuzz::DefaultFlag(argc, argv, "-close_fd_mask=3");
    // Each item costs two runs of generate and the parsing of their output;
    // inputs up to this size stay well within the time limit.
    veltrik::fuzz::DefaultFlag(argc, argv, "-max_len=2048");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string input(veltrik::fuzz::AsText(data + 1, size - 1));
    const fs::path& scratch = veltrik::fuzz::ScratchDir();
    switch (data[0] % 4) {
    case 0: {
        const fs::path inputFile = scratch / "items.json";
        PutFile(inputFile, input);
        GenerateBothWays(inputFile, input);
        break;
    }
    case 1: {
        const fs::path inputFile = scratch / "line";
        PutFile(inputFile, input);
        const TRun read = Run(Read, {"read"}, inputFile);
        VELTRIK_FUZZ_CHECK(read.Status == 0);
        const nlohmann::json j = Parsed(read.Output);
        VELTRIK_FUZZ_CHECK(j.is_object() && j.contains("Item") && j.contains("PickBuffer") &&
                           j.contains("CodeScratch"));
        break;
    }
    case 2: ReadEachLineAndBack(input, {}); break;
    case 3: {
        const std::vector<std::string_view> parts = veltrik::fuzz::SplitParts(input);
        const fs::path itemFile = scratch / "item.json";
        PutFile(itemFile, parts[0]);
        const std::string lines =
            parts.size() > 1 ? input.substr(parts[0].size() + veltrik::fuzz::kPartSeparator.size()) : std::string();
        ReadEachLineAndBack(lines, {"--item", itemFile.string()}, itemFile);
        break;
    }
    }
    return 0;
}
