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
        const nlohmann::json input = ParseJsonInput(file, source);
        if (!input.is_array()) throw InputError(source + ": expected a JSON array of item objects, got " + input.type_name());
        for (std::size_t i = 0; i < input.size(); ++i)
            items.push_back(ElementItem(input[i], source + ": items[" + std::to_string(i) + "]"));
    } catch (const InputError& e) {
        std::fprintf(stderr, "veltrik-cli generate: %s\n", e.what());
        return 2;
    }

    // One state and one set of texts for the whole run, as on the form.
    TGeneratorState state;
    TItemTexts texts;
    nlohmann::json results = nlohmann::json::array();
    bool failed = false;
    for (const TItemDefinition& item : items) {
        nlohmann::json error = nullptr;
        try {
            GenerateItemTexts(item, state, texts);
        } catch (const VeltrikError& e) {
            error = Cp1252ToUtf8(e.what());
            failed = true;
        }
        nlohmann::json result = TextsToJson(texts);
        result["State"] = StateToJson(state);
        result["Error"] = std::move(error);
        results.push_back(std::move(result));
    }
    std::cout << results.dump(2) << '\n';
    std::cout.flush();
    if (!std::cout) {
        std::fputs("veltrik-cli generate: cannot write standard output\n", stderr);
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace veltrik::cli
