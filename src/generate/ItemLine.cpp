#include "generate/ItemLine.h"

#include "common/Error.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "generate/ClientTables.h"
#include "generate/ColumnIndex.h"
#include "generate/ItemColumns.h"
#include "generate/ScriptScan.h"
#include "generate/SqlStatement.h"
#include "lists/ServerReading.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace veltrik {
namespace {

[[noreturn]] void RejectInteger(std::string_view text) {
    throw VeltrikError("'" + std::string(text) + "' ist kein g\xFCltiger Ganzzahlwert.");
}

[[noreturn]] void RejectField(std::string_view caption, std::string_view key, std::string_view why) {
    throw VeltrikError(FieldMessage(caption, key, why));
}

constexpr std::string_view kNoLineBreak = "Zeilenumbr\xFC"
                                          "che sind hier nicht erlaubt.";
constexpr std::string_view kNoHash = "\"#\" trennt die Eintr\xE4ge der Client-Tabellen.";

constexpr std::string_view kNoNul = "NUL-Zeichen beenden die Zeile f\xFCr den Server und sind nicht erlaubt.";

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void RejectNul(std::string_view text, std::string_view caption, std::string_view key) {
    if (text.find('\0') != std::string_view::npos) RejectField(caption, key, kNoNul);
}

// Keeps the code of a choice whose index lies outside its table.
void UpdateCode(std::string& code, CodeTable table, int index) {
    if (auto found = LookupCode(table, index)) code = std::move(*found);
}

std::string UpperHex(std::int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buf;
}

} // namespace

std::optional<std::int32_t> TryParseInteger(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::string_view unsignedText = text;
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) unsignedText.remove_prefix(1);
    const std::size_t prefix = HexPrefixLength(unsignedText, HexPrefix::Typed);
    if (prefix == 0) return ReadDecimal<std::int32_t>(text);
    // A bit pattern of at most eight digits; a sign before it negates it
    // modulo 2^32.
    if (unsignedText.size() - prefix > 8) return std::nullopt;
    const std::optional<std::uint32_t> pattern = ReadHexMask<std::uint32_t>(unsignedText, HexPrefix::Typed);
    if (!pattern) return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - *pattern : *pattern);
}

std::int32_t ParseInteger(std::string_view text) {
    if (auto value = TryParseInteger(text)) return *value;
    RejectInteger(text);
}

std::string JobFieldText(const TItemDefinition& item, const TGeneratorState& state) {
    if (item.UseJobMaskFromFile) return item.JobMaskFromFile;
    if (item.JobsAsHex) return "0x" + state.JobMaskHex;
    return std::to_string(state.JobMask);
}

std::string ScriptAsWritten(std::string_view script) {
    std::string out;
    out.reserve(script.size());
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\r' || c == '\n') {
            out += ' ';
            if (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool LineCommentHidesTheRest(std::string_view script) {
    ScriptIn in = ScriptIn::Code;
    // Past a line comment's line break everything would be that comment on
    // the line: only comments and blanks may follow.
    bool hidden = false;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        const char next = i + 1 < script.size() ? script[i + 1] : '\0';
        if (in == ScriptIn::Code && hidden && c != ' ' && c != '\t' && c != '\r' && c != '\n' &&
            !(c == '/' && (next == '/' || next == '*')))
            return true;
        const bool inLineComment = in == ScriptIn::LineComment;
        i = ScriptStep(script, i, in, LineCommentEnd::CrOrLf);
        hidden = hidden || (inLineComment && in == ScriptIn::Code);
    }
    return false;
}

bool LineCommentHidesTheBrace(std::string_view script) {
    return BlockLoss("{" + ScriptAsWritten(script) + "}") == ScriptLoss::CommentHidesBrace;
}

bool EndsBlockEarly(std::string_view script) { return ScriptAsWritten(script).find("},") != std::string::npos; }

bool ColumnAsRead(const TItemDefinition& item, const TLineFields& fields, std::size_t index) {
    if (!item.FromFile) return false;
    const TItemColumn& column = ItemColumnTable[index];
    switch (column.Kind) {
    case ColumnKind::Choice: return item.*column.Choice == (*item.FromFile).*column.ChoiceAsRead;
    case ColumnKind::JobMask:
        if (!item.UseJobMaskFromFile) return false;
        break;
    case ColumnKind::LocationMask:
        if (!item.UseLocationMaskFromFile) return false;
        break;
    case ColumnKind::Text:
    case ColumnKind::Script: break;
    }
    return item.*column.Text == FieldValue(fields, index);
}

TLineFields FieldsAsRead(const TItemDefinition& item) {
    return item.FromFile ? SplitLineFields(item.FromFile->Line) : TLineFields{};
}

// The client's tables end their fields and entries with '#', so no text of
// theirs may hold one: the client would read the rest as another entry. The
// byte is '#' in each of the client's code pages (no character of theirs has
// it as its second byte), and a display name's client copy holds it where
// the server's does.
void RejectHash(std::string_view text, std::string_view caption, std::string_view key) {
    if (text.find('#') != std::string_view::npos) RejectField(caption, key, kNoHash);
}

void CheckTypedValues(const TItemDefinition& item, const TLineFields& fields) {
    for (std::size_t index = 0; index < ItemColumnTable.size(); ++index) {
        const TItemColumn& column = ItemColumnTable[index];
        if (ColumnAsRead(item, fields, index)) continue;
        switch (column.Kind) {
        case ColumnKind::Choice:
        case ColumnKind::LocationMask: // ParseInteger refuses anything but a number
            break;
        case ColumnKind::JobMask:
            if (!item.UseJobMaskFromFile) break;
            [[fallthrough]];
        case ColumnKind::Text: {
            const std::string& value = item.*column.Text;
            RejectNul(value, column.Caption, column.Key);
            if (HasLineBreak(value)) RejectField(column.Caption, column.Key, kNoLineBreak);
            if (value.find(',') != std::string::npos) RejectField(column.Caption, column.Key, kNoComma);
            break;
        }
        case ColumnKind::Script:
            RejectNul(item.*column.Text, column.Caption, column.Key);
            if (!ScriptBalanced(item.*column.Text)) RejectField(column.Caption, column.Key, kUnbalanced);
            if (LineCommentHidesTheRest(item.*column.Text)) RejectField(column.Caption, column.Key, kCommentHides);
            if (LineCommentHidesTheBrace(item.*column.Text))
                RejectField(column.Caption, column.Key, kCommentHidesBrace);
            // The OnUnequip block takes the rest of the line, whatever it holds.
            if (index + 1 < kLineFieldCount && EndsBlockEarly(item.*column.Text))
                RejectField(column.Caption, column.Key, kEndsBlockEarly);
            break;
        }
    }
    for (const TOneLineField& field : kOtherOneLineFields) {
        RejectNul(item.*field.Text, field.Caption, field.Key);
        if (HasLineBreak(item.*field.Text)) RejectField(field.Caption, field.Key, kNoLineBreak);
    }
    for (const TDetailRow& row : DetailTable) {
        const TDetailLine& detail = item.Detail(row.Kind);
        RejectNul(detail.Text, row.Caption, row.Name);
        if (HasLineBreak(detail.Text)) RejectField(row.Caption, row.Name, kNoLineBreak);
    }
}

void CheckClientTableValues(const TItemDefinition& item) {
    // The texts the tables share with the line, typed or kept from a line
    // read back: a "#" there splits the client's entry all the same.
    for (std::string TItemDefinition::*text :
         {&TItemDefinition::Id, &TItemDefinition::DisplayName, &TItemDefinition::Weight}) {
        const TItemColumn& column = ColumnOf(text);
        RejectHash(item.*text, column.Caption, column.Key);
    }
    RejectHash(item.ClientDisplayName, ColumnOf(&TItemDefinition::DisplayName).Caption,
               ColumnOf(&TItemDefinition::DisplayName).Key);
    for (const TOneLineField& field : kOtherOneLineFields) RejectHash(item.*field.Text, field.Caption, field.Key);
    for (const TDetailRow& row : DetailTable) {
        const TDetailLine& detail = item.Detail(row.Kind);
        if (detail.Enabled) RejectHash(detail.Text, row.Caption, row.Name);
    }
}

TLineTexts BuildLineTexts(const TItemDefinition& item, const TGeneratorState& state) {
    return BuildLineTexts(item, state, FieldsAsRead(item));
}

TLineTexts BuildLineTexts(const TItemDefinition& item, const TGeneratorState& state, const TLineFields& fields) {
    TLineTexts out;
    out.AllAsRead = item.FromFile.has_value();
    for (std::size_t index = 0; index < ItemColumnTable.size(); ++index) {
        std::string& text = out.Fields[index];
        const bool asRead = ColumnAsRead(item, fields, index);
        if (asRead && index < fields.Count) {
            text = fields.Raw[index];
            continue;
        }
        out.AllAsRead = out.AllAsRead && asRead;
        const TItemColumn& column = ItemColumnTable[index];
        switch (column.Kind) {
        case ColumnKind::Text: text = item.*column.Text; break;
        case ColumnKind::Choice: text = state.*column.Code; break;
        case ColumnKind::JobMask: text = JobFieldText(item, state); break;
        case ColumnKind::LocationMask: text = std::to_string(state.LocationMask); break;
        case ColumnKind::Script: text = "{" + ScriptAsWritten(item.*column.Text) + "}"; break;
        }
    }
    return out;
}

std::string BuildItemLine(const TItemDefinition& item, const TGeneratorState& state) {
    return JoinLineTexts(item, BuildLineTexts(item, state));
}

std::string JoinLineTexts(const TItemDefinition& item, const TLineTexts& texts) {
    if (texts.AllAsRead) return item.FromFile->Line;
    std::string line;
    for (std::size_t index = 0; index < texts.Fields.size(); ++index) {
        if (index > 0) line += ',';
        line += texts.Fields[index];
    }
    return line;
}

namespace {

// Steps 4 to 7 of a generation: the codes and the masks.
void SetCodesAndMasks(const TItemDefinition& item, const TLineFields& fields, TGeneratorState& state) {
    // 4. codes
    UpdateCode(state.SlotsCode, CodeTable::Slots, item.Slots);
    UpdateCode(state.GenderCode, CodeTable::Gender, item.Gender);
    UpdateCode(state.RefineCode, CodeTable::Refine, item.Refineable);
    UpdateCode(state.WeaponLevelCode, CodeTable::WeaponLevel, item.WeaponLevel);
    UpdateCode(state.TypeCode, CodeTable::ItemType, item.ItemType);
    // 5. masks: distinct powers of two, so the sums cannot carry
    std::uint32_t jobs = 0;
    for (std::size_t row = 0; row < JobMaskTable.size(); ++row)
        if (item.Jobs.test(row)) jobs += static_cast<std::uint32_t>(JobMaskTable[row].Bit);
    std::uint32_t locations = 0;
    for (std::size_t row = 0; row < EquipLocationTable.size(); ++row)
        if (item.Locations.test(row)) locations += static_cast<std::uint32_t>(EquipLocationTable[row].Bit);
    state.JobMask = static_cast<std::int32_t>(jobs);
    state.LocationMask = static_cast<std::int32_t>(locations);
    // 6.
    state.JobMaskHex = UpperHex(state.JobMask);
    // 7. a typed text that is no integer ends the generation here; the text
    // of a line read back is written back as it stood, whatever it holds
    if (item.UseLocationMaskFromFile) {
        const bool asRead = ColumnAsRead(item, fields, ColumnPositions().Location);
        if (item.LocationMaskFromFile.empty())
            state.LocationMask = 0;
        else if (!asRead)
            state.LocationMask = ParseInteger(item.LocationMaskFromFile);
        else if (auto value = TryParseInteger(item.LocationMaskFromFile))
            state.LocationMask = *value;
    }
}

// The field a refusal of the whole line names: the longest one not kept
// from the line read back.
std::size_t LongestTypedField(const TItemDefinition& item, const TLineFields& fields, const TLineTexts& texts) {
    std::size_t longest = kLineFieldCount;
    for (std::size_t i = 0; i < kLineFieldCount; ++i)
        if (!ColumnAsRead(item, fields, i) &&
            (longest == kLineFieldCount || texts.Fields[i].size() > texts.Fields[longest].size()))
            longest = i;
    return longest;
}

[[noreturn]] void RejectLine(std::size_t index, std::string_view why) {
    if (index < kLineFieldCount) RejectField(ItemColumnTable[index].Caption, ItemColumnTable[index].Key, why);
    std::string message(why);
    if (!message.empty() && message[0] >= 'a' && message[0] <= 'z')
        message[0] = static_cast<char>(message[0] - 'a' + 'A');
    throw VeltrikError(message);
}

} // namespace

void CheckServerReadsLine(const TItemDefinition& item, const TLineFields& fields, const TLineTexts& texts,
                          std::string_view line) {
    // The line read back goes back as it was, whatever the server makes of it.
    if (texts.AllAsRead) return;
    if (line.size() > kMaxServerLine)
        RejectLine(LongestTypedField(item, fields, texts),
                   "die Itemzeile h\xE4tte " + std::to_string(line.size()) + " Bytes; der Server liest nur " +
                       std::to_string(kMaxServerLine) + " und den Rest als weitere Zeile.");
    const TServerReading server = ReadAsServer(line);
    if (server.Verdict == ServerVerdict::Read) return;
    // A skip is refused for what was typed; what a line read back held
    // stays as it was.
    const std::size_t idColumn = ColumnPositions().Id;
    std::size_t field = SkipColumn(server.Reason);
    if (server.Verdict == ServerVerdict::Comment || server.Verdict == ServerVerdict::Blank) field = idColumn;
    if (field >= kLineFieldCount || ColumnAsRead(item, fields, field)) return;
    // An item without its ID yet is the form's start.
    if (field == idColumn && server.Verdict == ServerVerdict::Skipped && TrimBlanks(texts.Fields[idColumn]).empty())
        return;
    if (server.Verdict == ServerVerdict::Comment) RejectLine(field, "der Server l\xE4se die Itemzeile als Kommentar.");
    RejectLine(field, "der Server \xFC"
                      "berspr\xE4nge die Itemzeile: " +
                          SkipReasonText(server, line) + ".");
}

namespace {

// The generation, with the client's tables or without them.
void Generate(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts, CodePage client,
              bool clientTables) {
    // The line read back, split once for the whole generation.
    const TLineFields fields = FieldsAsRead(item);
    // A typed value that would break a file's line, or that the client's
    // code page cannot hold, changes nothing.
    CheckTypedValues(item, fields);
    TClientFields clientFields;
    if (clientTables) {
        CheckClientTableValues(item);
        clientFields = ClientFieldsOf(item, client);
    }
    // Nor does a line the server would read otherwise: it is built once on
    // a copy of the state. (A location mask that is no integer fails below
    // as before, halfway.)
    {
        TGeneratorState trial = state;
        bool located = true;
        try {
            SetCodesAndMasks(item, fields, trial);
        } catch (const VeltrikError&) {
            located = false;
        }
        if (located) {
            const TLineTexts trialTexts = BuildLineTexts(item, trial, fields);
            CheckServerReadsLine(item, fields, trialTexts, JoinLineTexts(item, trialTexts));
        }
    }
    // 1. masks
    state.JobMask = 0;
    state.LocationMask = 0;
    // 2. client table texts; the line and the statement keep their old texts for now
    texts.IdNum2ItemDescTable.clear();
    texts.IdNum2ItemDisplayNameTable.clear();
    texts.IdNum2ItemResNameTable.clear();
    texts.Num2ItemDescTable.clear();
    texts.Num2ItemDisplayNameTable.clear();
    texts.Num2ItemResNameTable.clear();
    texts.ItemSlotCountTable.clear();
    // 3. detail proposals
    state.ClassText.clear();
    state.PositionText.clear();
    // 4. - 7.
    SetCodesAndMasks(item, fields, state);
    // 8. - 10.
    const TLineTexts lineTexts = BuildLineTexts(item, state, fields);
    texts.ItemLine = JoinLineTexts(item, lineTexts);
    texts.SqlStatement = BuildSqlStatement(item, state, lineTexts);
    if (!clientTables) return;
    BuildClientTables(item, clientFields, state, texts);
    // The slot count the line keeps as read is the one the slot table gets
    // too, also where the slot list does not hold it ("5", "02"), which
    // would leave the code of the generation before.
    if (ColumnAsRead(item, fields, ColumnPositions().Slots)) {
        const std::string& slots = lineTexts.Fields[ColumnPositions().Slots];
        if (slots.find('#') == std::string::npos) texts.ItemSlotCountTable = clientFields.Id + "#" + slots + "#";
    }
}

} // namespace

void GenerateItemTexts(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts, CodePage client) {
    Generate(item, state, texts, client, true);
}

void GenerateItemLine(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts) {
    Generate(item, state, texts, kServerCodePage, false);
}

} // namespace veltrik
