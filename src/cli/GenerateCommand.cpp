#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "generate/ItemLine.h"
#include "lists/ServerReading.h"

#include <functional>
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

// Runs `each` on every element of the input's top array as soon as it is
// parsed, and drops it; throws InputError when the input is no array.
void ForEachElement(InputStream& input, const std::function<void(const nlohmann::json&, const std::string&)>& each) {
    using Event = nlohmann::json::parse_event_t;
    bool topIsArray = false;
    std::size_t index = 0;
    const nlohmann::json top = ParseJsonStream(input, [&](int depth, Event event, nlohmann::json& parsed) {
        if (depth == 0 && event == Event::array_start) topIsArray = true;
        const bool elementDone = event == Event::object_end || event == Event::array_end || event == Event::value;
        if (!topIsArray || depth != 1 || !elementDone) return true;
        each(parsed, input.Source() + ": items[" + std::to_string(index++) + "]");
        return false;
    });
    if (!top.is_array())
        throw InputError(input.Source() + ": expected a JSON array of item objects, got " + top.type_name());
}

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

    // Two passes over the input, so that memory does not grow with the
    // number of items: the first checks every item, so that bad input leaves
    // standard output empty; the second generates each item and writes its
    // result as soon as it is parsed.
    std::optional<InputStream> input;
    try {
        input.emplace(file, in);
        ForEachElement(*input, [client](const nlohmann::json& element, const std::string& where) {
            if (ElementLine(element, where)) return;
            try {
                ElementItem(element, where, client);
            } catch (const UnwritableText&) {
                // That item fails in its turn; the others are generated.
            }
        });
    } catch (const InputError& e) {
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 2;
    }

    // One state and one set of texts for the whole run, as on the form.
    TGeneratorState state;
    TItemTexts texts;
    bool failed = false;
    std::size_t count = 0;
    out << '[';
    try {
        ForEachElement(*input, [&](const nlohmann::json& element, const std::string& where) {
            if (const std::optional<std::string> line = ElementLine(element, where)) {
                // The line as it came, also where item results hold theirs;
                // the generation's state and texts stay for the next item.
                nlohmann::json result = {{"Line", TextToJson(*line)}, {"ItemLine", TextToJson(*line)}};
                result["Error"] = nullptr;
                out << (count++ ? ",\n" : "\n") << result.dump();
                return;
            }
            nlohmann::json error = nullptr;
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
            nlohmann::json result = TextsToJson(texts, client);
            result["State"] = StateToJson(state);
            result["Error"] = std::move(error);
            out << (count++ ? ",\n" : "\n") << result.dump();
        });
    } catch (const InputError& e) {
        // The input changed between the two passes.
        out.flush();
        err << "veltrik-cli generate: " << e.what() << '\n';
        return 1;
    }
    out << (count == 0 ? "]\n" : "\n]\n");
    out.flush();
    if (!out) {
        err << "veltrik-cli generate: cannot write standard output\n";
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace veltrik::cli
