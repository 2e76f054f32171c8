#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "generate/ItemLine.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace veltrik::cli {
namespace {

// An element of the input array: an item object, or an object as printed by
// "read" ({"Item": {...}, "PickBuffer": "...", "CodeScratch": "..."}), whose
// "Item" is the item. No item object has a key "Item", so the two cannot be
// confused.
TItemDefinition ElementItem(const nlohmann::json& element, const std::string& where) {
    if (element.is_object() && element.contains("Item")) {
        for (const auto& [key, value] : element.items()) {
            if (key == "Item") continue;
            if (key != "PickBuffer" && key != "CodeScratch")
                throw InputError(where + ": unknown key \"" + key + "\"");
            if (!value.is_string())
                throw InputError(where + "." + key + ": expected a string, got " + value.type_name());
        }
        return ItemFromJson(element["Item"], TItemDefinition{}, where + ".Item");
    }
    return ItemFromJson(element, TItemDefinition{}, where);
}

} // namespace

int RunGenerate(int argc, char** argv) {
    if (argc > 2) {
        std::fputs(UsageText(), stderr);
        return 2;
    }
    const std::string file = argc == 2 ? argv[1] : "-";

    // All input is checked before anything is generated, so bad input leaves
    // standard output empty.
    std::vector<TItemDefinition> items;
    std::string source;
    try {
        source = file == "-" ? std::string("standard input") : file;
        // Each element of the array is taken into an item as soon as it is
        // parsed and then dropped, so a large file is never held twice.
        using Event = nlohmann::json::parse_event_t;
        bool topIsArray = false;
        const nlohmann::json input =
            ParseJsonInput(file, source, [&](int depth, Event event, nlohmann::json& parsed) {
                if (depth == 0 && event == Event::array_start) topIsArray = true;
                const bool elementDone =
                    event == Event::object_end || event == Event::array_end || event == Event::value;
                if (!topIsArray || depth != 1 || !elementDone) return true;
                items.push_back(ElementItem(parsed, source + ": items[" + std::to_string(items.size()) + "]"));
                return false;
            });
        if (!input.is_array()) throw InputError(source + ": expected a JSON array of item objects, got " + input.type_name());
    } catch (const InputError& e) {
        std::fprintf(stderr, "veltrik-cli generate: %s\n", e.what());
        return 2;
    }

    // One state and one set of texts for the whole run, as on the form. Each
    // result is written as soon as it is generated, so a long run holds only
    // its items, not all of their results as well.
    TGeneratorState state;
    TItemTexts texts;
    bool failed = false;
    std::cout << '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        nlohmann::json error = nullptr;
        try {
            GenerateItemTexts(items[i], state, texts);
        } catch (const VeltrikError& e) {
            error = Cp1252ToUtf8(e.what());
            failed = true;
        }
        nlohmann::json result = TextsToJson(texts);
        result["State"] = StateToJson(state);
        result["Error"] = std::move(error);
        std::cout << (i ? ",\n" : "\n") << result.dump();
    }
    std::cout << (items.empty() ? "]\n" : "\n]\n");
    std::cout.flush();
    if (!std::cout) {
        std::fputs("veltrik-cli generate: cannot write standard output\n", stderr);
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace veltrik::cli
