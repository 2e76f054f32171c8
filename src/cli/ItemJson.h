#pragma once
// The item, generator state and texts as JSON for veltrik-cli. JSON strings
// are UTF-8, the human text; the records hold bytes, converted at this edge:
// the server's texts with Windows-1252, the resource name with CP949 and the
// client's other texts with the client's code page `client`. The display
// name gives both DisplayName (Windows-1252; with another client's code page
// a character it lacks is written '?') and ClientDisplayName.
#include "common/Encoding.h"
#include "common/Error.h"
#include "model/ItemDefinition.h"

#include <nlohmann/json.hpp>

namespace simdjson::dom {
class element;
} // namespace simdjson::dom

#include <optional>
#include <string>
#include <vector>

namespace veltrik::cli {

// Bad input for the command-line tool (exit status 2). The message names what
// is wrong and where, e.g. "item 2: key \"Slots\": index 7 is past the list".
class InputError : public VeltrikError {
public:
    using VeltrikError::VeltrikError;
};

// A text of the input that a client's code page (any but the server's
// Windows-1252) cannot hold: the item cannot be written, but the input is
// well formed, so only that item fails.
class UnwritableText : public InputError {
public:
    using InputError::InputError;
};

// Every field of the item under the names ItemFromJson accepts: texts as
// strings, the five choices as list indexes, Jobs and Locations as arrays of
// captions (in table order), flags as booleans, Details as an object keyed by
// DetailKind name with {"Enabled": bool, "Text": string}, FromFile as null or
// {"Line": string, "Choices": {"ItemType", "Slots", "Gender", "Refineable",
// "WeaponLevel": list indexes as the read left them}}.
nlohmann::json ItemToJson(const TItemDefinition& item, CodePage client = CodePage::Cp1252);

// What ItemToJson(item, client).dump() prints, appended to out without
// building the JSON value.
void AppendItemJson(std::string& out, const TItemDefinition& item, CodePage client = CodePage::Cp1252);

// The item described by the object j: keys left out keep the value they have
// in base. Throws InputError naming what is wrong; `where` (e.g. "item 1")
// prefixes the message.
TItemDefinition ItemFromJson(const nlohmann::json& j, TItemDefinition base, const std::string& where,
                             CodePage client = CodePage::Cp1252);

// ItemFromJson's reading of the object j as simdjson parsed it, into `item`
// (keys left out keep their value). False, with `item` changed in any way,
// where ItemFromJson would throw, or the parser that builds its value would
// refuse j (a key given twice), so that they can name the fault.
bool ItemFromDom(const simdjson::dom::element& j, TItemDefinition& item, CodePage client = CodePage::Cp1252);

// The TGeneratorState fields by name, masks as numbers.
nlohmann::json StateToJson(const TGeneratorState& state);

// The nine TItemTexts fields by name; the client's tables decoded with
// `client`, the two resource-name tables with CP949.
nlohmann::json TextsToJson(const TItemTexts& texts, CodePage client = CodePage::Cp1252);

// The result of one generated item on one line, as the dump of TextsToJson
// with "State" (StateToJson) and "Error" (the message, or null) added would
// print it, appended to out without building the JSON value.
void AppendResultJson(std::string& out, const TItemTexts& texts, const TGeneratorState& state,
                      const std::optional<std::string>& error, CodePage client = CodePage::Cp1252);

// Bytes of the page as a JSON string value (UTF-8).
nlohmann::json TextToJson(const std::string& bytes, CodePage page = CodePage::Cp1252);

// A JSON string (UTF-8) as bytes of the page; throws InputError naming
// `where` when it holds a character the page cannot hold (UnwritableText
// for a page other than Windows-1252).
std::string TextFromJson(const std::string& utf8, const std::string& where, CodePage page = CodePage::Cp1252);

} // namespace veltrik::cli
