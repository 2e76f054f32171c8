#pragma once
// The entries of the client's seven item tables.
#include "common/Encoding.h"
#include "model/ItemDefinition.h"

#include <string>
#include <string_view>

namespace veltrik {

// The server's texts that the client's tables carry too, in the client's
// code page: the ID, the weight and the display name (ClientDisplayName
// when set, else DisplayName converted). A character the client's code page
// lacks throws VeltrikError naming the field and the character.
struct TClientFields {
    std::string Id;
    std::string Weight;
    std::string DisplayName;
};
TClientFields ClientFieldsOf(const TItemDefinition& item, CodePage client);

// The display name as a client of page `client` takes it, and the page of
// those bytes: the client's own copy when it is kept for that page, else
// the server's Windows-1252 bytes.
struct TDisplayNameBytes {
    const std::string& Bytes;
    CodePage Page;
};
TDisplayNameBytes DisplayNameFor(const TItemDefinition& item, CodePage client);

// The display name typed (as UTF-8) for a client of page `client`: the
// server's Windows-1252 bytes and, for a client of another page, the
// client's own copy, the server's bytes then holding '?' for what
// Windows-1252 lacks. A character the client's page lacks throws
// UnwritableCharacter and changes nothing.
void SetDisplayName(TItemDefinition& item, std::string_view utf8, CodePage client);

// The code page of a generated text's bytes: the item line and the SQL
// statement are Windows-1252, the two resource-name tables CP949, the other
// client tables bytes of the client's page.
CodePage PageOfText(std::string TItemTexts::*text, CodePage client);

// The client's code page changes from `from` to `to`: the item's client
// texts (descriptions, unidentified name, detail texts, the display name's
// client copy) become bytes of the new page. A character the new page lacks
// throws VeltrikError naming the field and changes nothing.
void RecodeClientTexts(TItemDefinition& item, CodePage from, CodePage to);

// The client's code page changes from `from` to `to` once texts were
// generated: the item's client texts (RecodeClientTexts) and the generated
// client tables held in the client's page become bytes of the new page, so
// that a write after the change appends what the new client reads. A
// character the new page lacks throws VeltrikError naming the field or the
// table, and changes nothing.
void ChangeClientCodePage(TItemDefinition& item, TItemTexts& texts, CodePage from, CodePage to);

// The seven entries. The client's own texts (descriptions, unidentified
// name, detail lines, resource name) are taken as they stand: they are
// held in the client's code pages already.
void BuildClientTables(const TItemDefinition& item, const TClientFields& fields, const TGeneratorState& state,
                       TItemTexts& texts);

// label + value + "^000000"
std::string DescriptionLine(std::string_view label, std::string_view value);

} // namespace veltrik
