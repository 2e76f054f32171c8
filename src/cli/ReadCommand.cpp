// veltrik-cli read [--item FILE] [--each-line]: reads item database lines
// from standard input back into an item, as "Einfügen" of a list window does.
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/LineFile.h"
#include "lists/LineReader.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik::cli {
namespace {

constexpr const char* kReadUsage = "usage: veltrik-cli read [--item FILE] [--each-line]";

struct ReadOptions {
    std::optional<std::string> ItemFile;
    bool EachLine = false;
};

// Throws InputError naming the argument at fault.
ReadOptions ParseReadArguments(int argc, char** argv) {
    ReadOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--each-line") {
            if (options.EachLine) throw InputError("--each-line given twice");
            options.EachLine = true;
        } else if (arg == "--item") {
            if (options.ItemFile) throw InputError("--item given twice");
            if (i + 1 >= argc) throw InputError("--item needs a FILE");
            options.ItemFile = argv[++i];
        } else {
            throw InputError("unknown argument \"" + std::string(arg) + "\" (" + kReadUsage + ")");
        }
    }
    return options;
}

// The item every line is read into: the form as it starts, or the item
// object of FILE.
TItemDefinition BaseItem(const ReadOptions& options) {
    if (!options.ItemFile) return TItemDefinition{};
    const std::string& file = *options.ItemFile;
    const std::string source = file == "-" ? std::string("--item standard input") : file;
    if (file == "-") throw InputError("--item cannot read standard input, which holds the lines");
    const nlohmann::json j = ParseJsonInput(file, source);
    if (!j.is_object()) throw InputError(source + ": expected a JSON item object, got " + j.type_name());
    return ItemFromJson(j, TItemDefinition{}, source);
}

// One line end at the very end of the input is not part of the buffer.
void DropTrailingLineEnd(std::string& text) {
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r')) text.pop_back();
}

// {"Item": ..., "PickBuffer": ..., "CodeScratch": ...} in that order, pretty
// or on one line.
std::string ReadOne(const TItemDefinition& base, std::string pickBuffer, bool pretty) {
    TItemDefinition item = base;
    std::string codeScratch;
    ReadItemLine(item, pickBuffer, codeScratch);
    const nlohmann::json itemJson = ItemToJson(item);
    if (pretty) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["Item"] = nlohmann::ordered_json::parse(itemJson.dump());
        out["PickBuffer"] = TextToJson(pickBuffer).get<std::string>();
        out["CodeScratch"] = TextToJson(codeScratch).get<std::string>();
        return out.dump(2);
    }
    return "{\"Item\":" + itemJson.dump() + ",\"PickBuffer\":" + TextToJson(pickBuffer).dump() +
           ",\"CodeScratch\":" + TextToJson(codeScratch).dump() + "}";
}

// Hands every line of standard input to `each` as it is read, split as a
// list window splits a file: CR LF, LF and CR each end a line, and a break
// at the very end adds no empty line.
void ForEachInputLine(const std::function<void(std::string)>& each) {
    std::string line;
    bool afterCr = false;
    char buffer[1 << 16];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        const std::streamsize got = std::cin.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\n' || c == '\r') {
                each(std::move(line));
                line.clear();
            } else {
                line += c;
            }
        }
    }
    if (std::cin.bad()) throw InputError("standard input: cannot be read");
    if (!line.empty()) each(std::move(line));
}

} // namespace
} // namespace veltrik::cli

int RunRead(int argc, char** argv) {
    using namespace veltrik;
    using namespace veltrik::cli;

    TItemDefinition base;
    ReadOptions options;
    try {
        options = ParseReadArguments(argc, argv);
        base = BaseItem(options);
        if (!options.EachLine) {
            std::string input = ReadInput("-");
            DropTrailingLineEnd(input);
            std::cout << ReadOne(base, std::move(input), true) << '\n';
        } else {
            // Each line is printed as soon as it is read, so memory does not
            // grow with the number of lines.
            std::size_t count = 0;
            std::cout << '[';
            ForEachInputLine([&](std::string line) {
                std::cout << (count++ ? ",\n" : "\n") << ReadOne(base, std::move(line), false);
            });
            std::cout << (count == 0 ? "]\n" : "\n]\n");
        }
    } catch (const InputError& e) {
        std::cout.flush();
        std::fprintf(stderr, "veltrik-cli read: %s\n", e.what());
        return 2;
    }
    std::cout.flush();
    if (!std::cout) {
        std::fputs("veltrik-cli read: cannot write standard output\n", stderr);
        return 1;
    }
    return 0;
}
