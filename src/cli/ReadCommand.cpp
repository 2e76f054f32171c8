// veltrik-cli read [--item FILE] [--each-line]: reads item database lines
// from standard input back into an item, as "Einfügen" of a list window does.
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/LineFile.h"
#include "lists/LineReader.h"

#include <cstdio>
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

} // namespace
} // namespace veltrik::cli

int RunRead(int argc, char** argv) {
    using namespace veltrik;
    using namespace veltrik::cli;

    TItemDefinition base;
    std::string input;
    ReadOptions options;
    try {
        options = ParseReadArguments(argc, argv);
        base = BaseItem(options);
        input = ReadInput("-");
    } catch (const InputError& e) {
        std::fprintf(stderr, "veltrik-cli read: %s\n", e.what());
        return 2;
    }

    if (!options.EachLine) {
        DropTrailingLineEnd(input);
        std::cout << ReadOne(base, std::move(input), true) << '\n';
    } else {
        // Lines as a list window loads them: CR LF, LF and CR each end a line.
        const std::vector<std::string> lines = SplitLines(input);
        input.clear();
        std::cout << '[';
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::cout << (i ? ",\n" : "\n") << ReadOne(base, lines[i], false);
        }
        std::cout << (lines.empty() ? "]\n" : "\n]\n");
    }
    std::cout.flush();
    if (!std::cout) {
        std::fputs("veltrik-cli read: cannot write standard output\n", stderr);
        return 1;
    }
    return 0;
}
