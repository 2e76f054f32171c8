#pragma once
// The generation ("ERSTELLEN") and its first product, the item database line.
#include "common/Encoding.h"
#include "generate/LineFields.h"
#include "model/ItemDefinition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

// Runs the ten steps of a generation. On success every field of texts is
// replaced. A typed value that would break the line (CheckTypedValues), or a
// line the server would not read as written (CheckServerReadsLine), throws
// VeltrikError naming the field before anything changes; when
// LocationMaskFromFile is no integer it throws VeltrikError naming the text,
// leaving what the earlier steps did. The client's tables are built for a
// client of the code page `client`; a server's text they share (ID, weight,
// display name) that this page cannot hold throws VeltrikError naming the
// field, before anything changes.
void GenerateItemTexts(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                       CodePage client = kServerCodePage);

// The generation without the client's tables: the item line and the SQL
// statement (and the state's codes and masks), refused as GenerateItemTexts
// refuses them; the client's tables are left empty, and nothing of theirs
// (a "#", a character the client's code page lacks) is checked.
void GenerateItemLine(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts);

// The 22 comma-separated fields; for an item read back and not changed since,
// the line it was read from.
std::string BuildItemLine(const TItemDefinition& item, const TGeneratorState& state);

// The texts of the line's fields, blocks with their braces. Each field the
// item still shows as the line read back held it is that line's text.
struct TLineTexts {
    std::array<std::string, kLineFieldCount> Fields;
    bool AllAsRead = false; // nothing changed since the read
};
TLineTexts BuildLineTexts(const TItemDefinition& item, const TGeneratorState& state);
// The same with the read line already split (FieldsAsRead).
TLineTexts BuildLineTexts(const TItemDefinition& item, const TGeneratorState& state, const TLineFields& fields);
// The line of those texts: the line read back when nothing changed since.
std::string JoinLineTexts(const TItemDefinition& item, const TLineTexts& texts);
// The fields of the line the item was read from (none without one).
TLineFields FieldsAsRead(const TItemDefinition& item);

// Whether column `index` of ItemColumnTable still shows what the line read
// back (item.FromFile, split into `fields`) held there.
bool ColumnAsRead(const TItemDefinition& item, const TLineFields& fields, std::size_t index);

// Refuses, with a VeltrikError naming the field, a typed value that would
// break a line of a file: a line break in a one-line field, a comma in a
// field of the item line, a script whose braces or strings do not close or
// that the line would cut. Values kept unchanged from a line read back
// (`fields`, FieldsAsRead) are not checked.
void CheckTypedValues(const TItemDefinition& item, const TLineFields& fields);
// Refuses, naming the field, a "#" in a text of the client's tables (ID,
// display name, weight, the client's own texts), typed or kept from a line
// read back.
void CheckClientTableValues(const TItemDefinition& item);

// A script as the line and the statement write it: each line break (CR LF,
// LF or CR) becomes one blank.
std::string ScriptAsWritten(std::string_view script);
// Whether a "//" comment of the script (outside strings and /* */
// comments) ends at a line break that a command follows: on the line, where
// the breaks become blanks, that comment would run over the rest of the
// script and the block's closing brace. Blanks and more comments may follow.
bool LineCommentHidesTheRest(std::string_view script);

// Whether the script, written into its block on the line ("{" ScriptAsWritten
// "}"), holds a "//" comment (outside strings and /* */ comments) that runs
// over the block's closing brace: the server would lose the script.
bool LineCommentHidesTheBrace(std::string_view script);
// Whether the script as written holds "},": the server ends the script and
// OnEquip blocks at the first one.
bool EndsBlockEarly(std::string_view script);

// Refuses, with a VeltrikError naming the field, a line the server would not
// read as written: over 1,023 bytes, or one it skips (an ID that is not
// empty but reads as 0 or less, a block it cuts elsewhere) or takes for a
// comment, unless it is the line read back unchanged. Typed numbers are
// written as typed. `texts` are the line's fields (of the line read back,
// split into `fields`) and `line` their join.
void CheckServerReadsLine(const TItemDefinition& item, const TLineFields& fields, const TLineTexts& texts,
                          std::string_view line);

// Why a text cannot go into the line, as the refusals say it.
inline constexpr std::string_view kNoComma = "ein Komma w\xFCrde die folgenden Felder der Itemzeile verschieben.";
inline constexpr std::string_view kCommentHides =
    "ein //-Kommentar w\xFCrde auf der Itemzeile den Rest des Scripts verschlucken.";
inline constexpr std::string_view kCommentHidesBrace =
    "ein //-Kommentar w\xFCrde auf der Itemzeile die schlie\xDF"
    "ende Klammer des Blocks verdecken; der Server verl\xF6re das Script.";
inline constexpr std::string_view kEndsBlockEarly =
    "der Server beendet den Block am ersten \"},\" und l\xE4se den Rest als die folgenden Felder.";
inline constexpr std::string_view kUnbalanced =
    "die geschweiften Klammern oder Anf\xFChrungszeichen des Scripts sind nicht ausgeglichen.";

// The job field shared by the line and the statement.
std::string JobFieldText(const TItemDefinition& item, const TGeneratorState& state);

// A 32-bit signed integer: leading blanks, optional sign, decimal digits or a
// hexadecimal prefix ("$", "x", "X", "0x", "0X") and up to eight hex digits.
// Throws VeltrikError naming the text when it is no such integer.
std::int32_t ParseInteger(std::string_view text);
// The same without the error: nullopt when the text is no such integer.
std::optional<std::int32_t> TryParseInteger(std::string_view text);

} // namespace veltrik
