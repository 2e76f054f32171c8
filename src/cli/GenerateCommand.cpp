#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "generate/ItemLine.h"
#include "lists/ServerReading.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace veltrik::cli {
namespace {

// An element of the input array: an item object, or an object as printed by
// "read" ({"Item": {...}, "PickBuffer": "...", "CodeScratch": "..."}), whose
// "Item" is the item. No item object has a key "Item", so the two cannot be
// confused.
TItemDefinition ElementItem(const nlohmann::json& element, const std::string& where, CodePage client) {
    if (element.is_object() && element.contains("Item")) {
        for (const auto& entry : element.items()) {
            const std::string& key = entry.key();
            const nlohmann::json& value = entry.value();
            if (key == "Item") continue;
            if (key != "PickBuffer" && key != "CodeScratch") throw InputError(where + ": unknown key \"" + key + "\"");
            if (!value.is_string())
                throw InputError(where + "." + key + ": expected a string, got " + value.type_name());
        }
        return ItemFromJson(element["Item"], TItemDefinition{}, where + ".Item", client);
    }
    return ItemFromJson(element, TItemDefinition{}, where, client);
}

// The line of an element {"Line": "..."} as "read --each-line" gives a
// comment or blank line: written back as it is. An "Item" beside it (a bulk
// edit of every element's item adds one) is ignored; another key, or a line
// the server would read as more than a comment or blank line, is refused.
std::optional<std::string> ElementLine(const nlohmann::json& element, const std::string& where) {
    if (!element.is_object() || !element.contains("Line")) return std::nullopt;
    for (const auto& entry : element.items())
        if (entry.key() != "Line" && entry.key() != "Item")
            throw InputError(where + ": unknown key \"" + entry.key() + "\" beside \"Line\"");
    const nlohmann::json& value = element["Line"];
    if (!value.is_string()) throw InputError(where + ".Line: expected a string, got " + value.type_name());
    std::string line = TextFromJson(value.get<std::string>(), where + ".Line");
    const ServerVerdict verdict = ReadAsServer(line).Verdict;
    if (verdict != ServerVerdict::Comment && verdict != ServerVerdict::Blank)
        throw InputError(where + ".Line: no comment or blank line; an item goes in \"Item\"");
    return line;
}

// The results, held back until the whole input is read, so that bad input
// leaves standard output empty: in memory while they are small, then in a
// temporary file, removed from its folder at once, so that memory does not
// grow with the number of items.
class Spool {
public:
    void Write(std::string_view text) {
        if (!file_) {
            memory_ += text;
            if (memory_.size() < kInMemory) return;
            file_ = std::tmpfile();
            if (!file_) throw VeltrikError("cannot create a temporary file for the results");
            std::setvbuf(file_, nullptr, _IOFBF, kInMemory);
            const std::string held = std::exchange(memory_, std::string());
            Put(held);
            return;
        }
        Put(text);
    }

    void Put(std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            throw VeltrikError("cannot write the results into a temporary file");
    }

    // Everything written, onto out.
    void CopyTo(std::ostream& out) {
        if (!file_) {
            out << memory_;
            return;
        }
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
            throw VeltrikError("cannot read the results back from a temporary file");
        std::vector<char> buffer(1 << 16);
        std::size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0)
            out.write(buffer.data(), static_cast<std::streamsize>(got));
        if (std::ferror(file_)) throw VeltrikError("cannot read the results back from a temporary file");
    }

    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() {
        if (file_) std::fclose(file_);
    }

private:
    static constexpr std::size_t kInMemory = 1 << 20;
    std::string memory_;
    std::FILE* file_ = nullptr;
};

struct TGenerateOptions {
    std::string File = "-";
    CodePage Client = CodePage::Cp1252;
};

} // namespace

int RunGenerate(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err) {
    TGenerateOptions options;
    CommandLine line("generate", "Reads a JSON array of item objects from FILE (none or \"-\": standard input), "
                                 "generates them in order and writes a JSON array of results.");
    line.AddClientCodePage(line.App(), options.Client);
    line.AddOption(line.App(), "FILE", options.File, "FILE", "the JSON array (none or \"-\": standard input)");
    if (const std::optional<int> status = line.Parse(args, out, err)) return *status;
    const std::string file = options.File;
    const CodePage client = options.Client;

    // One pass over the input: each item is checked and generated as soon
    // as it is parsed; its result waits in the spool.
    TGeneratorState state;
    TItemTexts texts;
    bool failed = false;
    std::size_t count = 0;
    Spool spool;
    std::string result;
    try {
        std::ifstream opened;
        std::istream* input = &in;
        std::string source = "standard input";
        if (file != "-") {
            source = file;
            std::error_code ec;
            if (std::filesystem::is_directory(file, ec)) throw InputError(file + ": is a folder, not a file");
            opened.open(file, std::ios::binary);
            if (!opened) throw InputError(file + ": cannot open the file");
            input = &opened;
        }
        spool.Write("[");
        ForEachJsonElement(*input, source, [&](const nlohmann::json& element, const std::string& where) {
            result = count++ ? ",\n" : "\n";
            if (const std::optional<std::string> line = ElementLine(element, where)) {
                // The line as it came, also where item results hold theirs;
                // the generation's state and texts stay for the next item.
                const std::string utf8 = Cp1252ToUtf8(*line);
                result += "{\"Error\":null,\"ItemLine\":";
                AppendJsonString(result, utf8);
                result += ",\"Line\":";
                AppendJsonString(result, utf8);
                result += '}';
                spool.Write(result);
                return;
            }
            std::optional<std::string> error;
            try {
                const TItemDefinition item = ElementItem(element, where, client);
                try {
                    GenerateItemTexts(item, state, texts, client);
                } catch (const VeltrikError& e) {
                    error = Cp1252ToUtf8(e.what());
                    failed = true;
                }
            } catch (const UnwritableText& e) {
                // A text the code page cannot hold fails this item alone.
                error = std::string(e.what());
                failed = true;
            }
            AppendResultJson(result, texts, state, error, client);
            spool.Write(result);
        });
        if (input->bad()) throw InputError(source + ": cannot be read");
        spool.Write(count == 0 ? "]\n" : "\n]\n");
    } catch (const InputError& e) {
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 2;
    } catch (const VeltrikError& e) {
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 1;
    }
    try {
        spool.CopyTo(out);
    } catch (const VeltrikError& e) {
        out.flush();
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 1;
    }
    out.flush();
    if (!out) {
        err << "veltrik-cli generate: cannot write standard output\n";
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace veltrik::cli
