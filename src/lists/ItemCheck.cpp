#include "lists/ItemCheck.h"

#include "common/Counted.h"
#include "common/Error.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/ColumnIndex.h"
#include "generate/LineFields.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <cctype>
#include <cstring>
#include <limits>

namespace veltrik {
namespace {

// The codes of fields the server stores as they are but does not know, and
// the codes known (the type has its own rule in ServerReading).
struct TCodeRange {
    std::size_t Index;
    std::uint64_t Codes; // bit n: code n is known
    bool Allowed(long long v) const { return v >= 0 && v < 64 && ((Codes >> v) & 1) != 0; }
};
constexpr std::uint64_t CodesUpTo(int last) { return (std::uint64_t{2} << last) - 1; }

// The codes of the coded columns known to the server.
const std::array<TCodeRange, 4>& KnownCodes() {
    static const std::array<TCodeRange, 4> codes = [] {
        const TColumnPositions& at = ColumnPositions();
        return std::array<TCodeRange, 4>{{
            {at.Slots, CodesUpTo(4)},
            {at.Gender, CodesUpTo(2)},
            {at.WeaponLevel, CodesUpTo(4)},
            {at.Refineable, CodesUpTo(1)},
        }};
    }();
    return codes;
}

// Quoted texts of the line stay short in messages.
constexpr std::size_t kShownBytes = 80;

std::string Shown(std::string_view s) { return ShownText(s, kShownBytes); }

// What the server makes of a column it reads otherwise than written.
std::string StoredText(const TServerReading& server, std::size_t column, std::string_view written) {
    const TColumnPositions& columns = ColumnPositions();
    if (columns.IsName(column))
        return "\"" + Shown(server.Stored(column)) + "\" (er beh\xE4lt " + std::to_string(kServerNameBytes) + " Bytes)";
    if (column >= kFirstBlockField) {
        switch (server.Lost[column - kFirstBlockField]) {
        case ScriptLoss::CommentHidesBrace:
            return "kein Script: ein //-Kommentar verdeckt die schlie\xDF"
                   "ende Klammer";
        case ScriptLoss::Unbalanced:
            return "kein Script: Klammern, Anf\xFChrungszeichen oder Kommentare schlie\xDF"
                   "en nicht";
        case ScriptLoss::TextAfterBlock:
            return "kein Script: nach der schlie\xDF"
                   "enden Klammer folgt noch Text";
        case ScriptLoss::None: break;
        }
        return "\"" + Shown(server.Columns[column]) + "\"";
    }
    std::string value = std::to_string(server.Values[column]);
    if (column == columns.Type && server.Values[column] == kEtcType) {
        const std::optional<std::int64_t> says = WrittenNumber(written, false);
        value += says && *says >= 0 && *says != kEtcType && (*says == 4 || *says == 5 || *says == 10)
                     ? " (Etc: Ausr\xFCstung ohne Position)"
                     : " (Etc: kein Typ, den der Server kennt)";
    }
    return value;
}

// The fields of a line and how many there are, blocks with nested braces
// counted as one; `balanced` when every block's braces and strings close.
struct TCounted {
    TLineFields Fields;
    std::size_t Count = 0;
    bool Balanced = true;
};

TCounted CountFields(std::string_view line) {
    TBlockCloses closes;
    TCounted c{SplitLineFields(line, &closes)};
    c.Count = c.Fields.Count;
    // The script and equip blocks, as the split saw them: the first brace
    // closes, and no brace follows it.
    for (std::size_t i = kFirstBlockField; i < c.Fields.Count && i + 1 < kLineFieldCount; ++i) {
        const TBlockCloses::TBlock& block = closes.Blocks[i - kFirstBlockField];
        if (!block.Open) continue;
        // A block left open swallows the fields after it.
        if (block.Close == std::string_view::npos || (block.BraceAfter && c.Fields.Count == kLineFieldCount))
            c.Balanced = false;
    }
    if (c.Fields.Count < kLineFieldCount) return c;
    // The unequip block takes the rest of the line.
    const std::string_view raw = c.Fields.Raw[kLineFieldCount - 1];
    if (raw.find('{') == std::string_view::npos) return c;
    const std::size_t close = BlockEnd(raw);
    if (close == std::string_view::npos) {
        c.Balanced = false;
        return c;
    }
    // After the last block: more fields at the top level, or stray braces.
    int depth = 0;
    for (const char ch : raw.substr(close + 1)) {
        if (ch == '{')
            ++depth;
        else if (ch == '}' && --depth < 0)
            c.Balanced = false;
        else if (ch == ',' && depth == 0)
            ++c.Count;
    }
    if (depth > 0) c.Balanced = false;
    return c;
}

std::string Quoted(std::string_view s) { return "\"" + Shown(s) + "\""; }

std::uint32_t HashOf(std::string_view key) {
    const std::size_t h = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Open addressing with linear probing: room for `keys` at half load, the
// slots moved to where `home` puts them in the larger table.
template <typename Slot, typename Home>
void GrowSlots(PlainArray<Slot>& slots, std::size_t keys, Home home) {
    std::size_t size = 16;
    while (size < keys * 2) size *= 2;
    if (size <= slots.size()) return;
    PlainArray<Slot> old = std::move(slots);
    slots = PlainArray<Slot>(size);
    for (const Slot& slot : old) {
        if (slot.Place.Line == 0) continue;
        std::size_t i = home(slot);
        while (slots[i].Place.Line != 0) i = (i + 1) & (slots.size() - 1);
        slots[i] = slot;
    }
}

// Where `length` more bytes go at the end of the report's values, which
// problems address in 32 bits.
std::uint32_t ValuesOffset(const std::string& values, std::size_t length) {
    if (values.size() + length > std::numeric_limits<std::uint32_t>::max())
        throw VeltrikError("Zu viele Probleme: ihre Texte fassen nicht mehr als 4 GiB.");
    return static_cast<std::uint32_t>(values.size());
}

std::uint8_t FieldOf(std::size_t index) { return static_cast<std::uint8_t>(index + 1); }

std::uint32_t LineNumber(std::size_t line) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(line, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

void ItemChecker::KeyTable::Reserve(std::size_t keys) {
    GrowSlots(slots_, keys, [this](const TSlot& slot) { return slot.Hash & (slots_.size() - 1); });
}

std::uint32_t ItemChecker::KeyTable::Prefetch(std::string_view key) const {
    const std::uint32_t hash = HashOf(key);
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    return hash;
}

std::optional<ItemChecker::TPlace> ItemChecker::KeyTable::Exchange(std::string_view key, std::uint32_t hash,
                                                                   TPlace here, std::string& keys,
                                                                   std::uint32_t& keyAt) {
    if ((count_ + 1) * 2 > slots_.size()) Reserve(count_ + 1 < 8 ? 8 : (count_ + 1) * 2);
    std::size_t i = hash & (slots_.size() - 1);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        TSlot& slot = slots_[i];
        if (slot.Place.Line == 0) break;
        if (slot.Hash == hash && slot.Length == key.size() &&
            std::string_view(keys).substr(slot.Offset, slot.Length) == key) {
            keyAt = slot.Offset;
            const TPlace before = slot.Place;
            slot.Place = here;
            return before;
        }
    }
    keyAt = ValuesOffset(keys, key.size());
    slots_[i] = {hash, keyAt, static_cast<std::uint32_t>(key.size()), here};
    keys.append(key);
    ++count_;
    return std::nullopt;
}

void ItemChecker::IdTable::Reserve(std::size_t keys) {
    GrowSlots(slots_, keys, [this](const TSlot& slot) { return Slot(slot.Id); });
}

std::size_t ItemChecker::IdTable::Slot(std::int64_t id) const {
    // IDs of a file mostly rise one by one: kept in order, neighbouring IDs
    // share cache lines; the high bits are folded in for IDs far apart.
    const auto u = static_cast<std::uint64_t>(id);
    return static_cast<std::size_t>(u ^ (u >> 21) ^ (u >> 42)) & (slots_.size() - 1);
}

std::optional<ItemChecker::TPlace> ItemChecker::IdTable::Exchange(std::int64_t id, TPlace here) {
    if ((count_ + 1) * 2 > slots_.size()) Reserve(count_ + 1 < 8 ? 8 : (count_ + 1) * 2);
    std::size_t i = Slot(id);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        TSlot& slot = slots_[i];
        if (slot.Place.Line == 0) break;
        if (slot.Id == id) {
            const TPlace before = slot.Place;
            slot.Place = here;
            return before;
        }
    }
    slots_[i] = {id, here};
    ++count_;
    return std::nullopt;
}

void ItemChecker::Expect(std::size_t items) {
    // IDs keep their order in the table, so room to spare costs no cache
    // misses; the names' table grows as names come, as a file of repeated
    // names would otherwise spread a few over a large table.
    ids_.Reserve(items);
    // The names' bytes lie in the report's values: room for each name once.
    report_.Values.reserve(items * 24);
}

TCheckProblem& ItemChecker::Add(std::size_t line, CheckSeverity severity, CheckCode code) {
    TCheckProblem& p = report_.Problems.emplace_back();
    p.File = static_cast<std::uint32_t>(report_.Files.size() - 1);
    p.Line = LineNumber(line);
    p.Severity = severity;
    p.Code = code;
    return p;
}

void ItemChecker::Quote(TCheckProblem& problem, std::string_view value, std::string_view other) {
    problem.ValueAt = ValuesOffset(report_.Values, value.size() + other.size());
    problem.ValueLength = static_cast<std::uint32_t>(value.size());
    problem.OtherLength = static_cast<std::uint32_t>(other.size());
    report_.Values.append(value).append(other);
}

std::string_view SeverityName(CheckSeverity severity) {
    switch (severity) {
    case CheckSeverity::Error: return "error";
    case CheckSeverity::Warning: return "warning";
    case CheckSeverity::Note: return "note";
    }
    return "?";
}

std::string_view CodeName(CheckCode code) {
    switch (code) {
    case CheckCode::FieldCount: return "field-count";
    case CheckCode::NotANumber: return "not-a-number";
    case CheckCode::BadMask: return "bad-mask";
    case CheckCode::UnbalancedBraces: return "unbalanced-braces";
    case CheckCode::LineTooLong: return "line-too-long";
    case CheckCode::UnknownCode: return "unknown-code";
    case CheckCode::SellPrice: return "sell-price";
    case CheckCode::DuplicateId: return "duplicate-id";
    case CheckCode::DuplicateName: return "duplicate-name";
    case CheckCode::MissingClientEntry: return "missing-client-entry";
    case CheckCode::SkippedByServer: return "skipped-by-server";
    case CheckCode::ReadDifferently: return "read-differently";
    case CheckCode::BlankAroundNumber: return "blank-around-number";
    }
    return "?";
}

namespace {

// Problems that quote no text keep a count where others keep their text.
bool Quotes(const TCheckProblem& p) {
    return p.Code != CheckCode::LineTooLong && p.Code != CheckCode::FieldCount && p.Code != CheckCode::UnbalancedBraces;
}

} // namespace

std::string_view TCheckReport::Value(const TCheckProblem& p) const {
    return Quotes(p) ? std::string_view(Values).substr(p.ValueAt, p.ValueLength) : std::string_view();
}

std::string_view TCheckReport::Other(const TCheckProblem& p) const {
    return Quotes(p) ? std::string_view(Values).substr(std::size_t{p.ValueAt} + p.ValueLength, p.OtherLength)
                     : std::string_view();
}

bool TCheckReport::HasErrors() const {
    return std::any_of(Problems.begin(), Problems.end(),
                       [](const TCheckProblem& p) { return p.Severity == CheckSeverity::Error; });
}

bool TCheckReport::HasNotes() const {
    return std::any_of(Problems.begin(), Problems.end(),
                       [](const TCheckProblem& p) { return p.Severity == CheckSeverity::Note; });
}

std::string TCheckReport::Message(const TCheckProblem& p) const {
    return Message(
        p, [](std::string_view piece) { return std::string(piece); }, [&](std::uint32_t f) { return Files[f]; });
}

std::string TCheckReport::Message(const TCheckProblem& p, const TextPiece& text, const FileNamer& file) const {
    const std::string before =
        p.OtherLine ? file(p.OtherFile) + text(", Zeile " + std::to_string(p.OtherLine)) : std::string();
    const std::string value(Value(p)), other(Other(p));
    const std::string field(p.Field ? ServerColumnName(p.Field - 1u) : "");
    switch (p.Code) {
    case CheckCode::LineTooLong:
        return text("Die Zeile hat " + Counted(p.Count(), "Byte", "Bytes") + "; der Server liest nur " +
                    std::to_string(kMaxServerLine) + " und den Rest als weitere Zeile.");
    case CheckCode::UnbalancedBraces: return text("Die geschweiften Klammern eines Scripts sind nicht ausgeglichen.");
    case CheckCode::FieldCount:
        return text("Die Zeile hat " + Counted(p.Count(), "Feld", "Felder") + " statt " +
                    std::to_string(kLineFieldCount) + ".");
    case CheckCode::NotANumber: return text("Das Feld " + field + " " + Quoted(value) + " ist keine ganze Zahl.");
    case CheckCode::BadMask:
        return text("Das Feld " + field + " " + Quoted(value) + " ist keine Zahl (dezimal oder 0x hexadezimal).");
    case CheckCode::UnknownCode: return text("Der Wert " + value + " im Feld " + field + " ist kein bekannter Code.");
    case CheckCode::SellPrice:
        return text("Verkaufspreis " + (value.empty() ? std::string("(halber Kaufpreis)") : value) + " zu Kaufpreis " +
                    other + ": billig kaufen und teuer verkaufen bringt Geld.");
    case CheckCode::DuplicateId: return text("ID " + value + " steht schon in ") + before + text("; diese Zeile gilt.");
    case CheckCode::DuplicateName: return text("Der Name " + value + " steht schon in ") + before + text(".");
    case CheckCode::MissingClientEntry:
        return text("ID " + value + " fehlt in idnum2itemdisplaynametable.txt oder num2itemdisplaynametable.txt.");
    case CheckCode::SkippedByServer:
        return text("Der Server \xFC"
                    "berspringt die Zeile: " +
                    value + ".");
    case CheckCode::ReadDifferently:
        return text("Das Feld " + field + " " + Quoted(value) + " liest der Server als " + other + ".");
    case CheckCode::BlankAroundNumber:
        return text("Leerzeichen um die Zahl im Feld " + field + " " + Quoted(value) + "; der Server liest " + other +
                    ".");
    }
    return text(CodeName(p.Code));
}

void ItemChecker::CheckLine(const std::string& file, std::size_t line, std::string_view text) {
    // The name's lookup at the end waits on memory: start loading its slot
    // before anything else (the second field, as the reading will cut it).
    const std::size_t afterId = text.find(',');
    const std::size_t afterName = afterId == std::string_view::npos ? afterId : text.find(',', afterId + 1);
    const std::string_view early =
        afterName == std::string_view::npos ? std::string_view() : text.substr(afterId + 1, afterName - afterId - 1);
    const std::uint32_t earlyHash = early.empty() ? 0 : names_.Prefetch(early);
    const TServerReading server = ReadAsServer(text);
    if (server.Verdict == ServerVerdict::Comment || server.Verdict == ServerVerdict::Blank) return;
    if (report_.Files.empty() || newFile_ || report_.Files.back() != file) report_.Files.push_back(file);
    newFile_ = false;
    // The line as written: without its line end.
    if (text.ends_with('\r')) text.remove_suffix(1);
    const auto error = [&](CheckCode code) -> TCheckProblem& { return Add(line, CheckSeverity::Error, code); };
    const auto warning = [&](CheckCode code) -> TCheckProblem& { return Add(line, CheckSeverity::Warning, code); };
    if (server.Verdict == ServerVerdict::Skipped) {
        Quote(error(CheckCode::SkippedByServer), SkipReasonText(server, text));
        return;
    }
    const TColumnPositions& columns = ColumnPositions();
    const auto column = [&](std::size_t i) { return server.Columns[i]; };
    // The name's lookup at the end waits on memory: start loading now.
    const std::string_view name = column(columns.Name);
    const std::uint32_t nameHash = name.empty() ? 0 : name == early ? earlyHash : names_.Prefetch(name);

    // The blocks as written, counted by their braces, against the server's
    // cut at the first "},".
    // (Plain blocks cut alike both ways.)
    std::optional<TCounted> counted; // (not even built for the usual line)
    if (!server.BlocksPlain) {
        counted.emplace(CountFields(text));
        if (!counted->Balanced)
            warning(CheckCode::UnbalancedBraces);
        else if (counted->Count != kLineFieldCount)
            warning(CheckCode::FieldCount).SetCount(counted->Count);
    }
    const bool asWritten = server.BlocksPlain || (counted->Balanced && counted->Count == kLineFieldCount);
    for (std::size_t i = 0; i < kLineFieldCount; ++i) {
        const std::string_view v = column(i);
        ColumnReading reading = server.Readings[i];
        if (i >= kFirstBlockField) {
            // Blocks that do not close as written already have their warning.
            if (!asWritten) continue;
            if (server.BlocksPlain) continue; // the parser takes them as written
            // Blanks after the last block are nothing to the server.
            const std::string_view blanks = " \t\r\n\v\f";
            const std::string_view raw = counted->Fields.Raw[i];
            if (raw != v && TrimBlanks(raw, blanks) != TrimBlanks(v, blanks))
                reading = ColumnReading::Differently;
        }
        if (reading == ColumnReading::Differently) {
            TCheckProblem& p = warning(CheckCode::ReadDifferently);
            p.Field = FieldOf(i);
            Quote(p, i >= kFirstBlockField && !server.BlocksPlain ? counted->Fields.Raw[i] : v, StoredText(server, i, v));
        } else if (reading == ColumnReading::Blanks) {
            TCheckProblem& p = Add(line, CheckSeverity::Note, CheckCode::BlankAroundNumber);
            p.Field = FieldOf(i);
            Quote(p, v, std::to_string(server.Values[i]));
        }
    }
    for (const TCodeRange& c : KnownCodes()) {
        if (column(c.Index).empty() || server.Readings[c.Index] == ColumnReading::Differently ||
            TrimBlanks(column(c.Index)).empty())
            continue;
        if (!c.Allowed(server.Values[c.Index])) {
            TCheckProblem& p = warning(CheckCode::UnknownCode);
            p.Field = FieldOf(c.Index);
            Quote(p, column(c.Index));
        }
    }
    const std::string_view buyText = TrimBlanks(column(columns.Buy)), sellText = TrimBlanks(column(columns.Sell));
    const bool buyRead = server.Readings[columns.Buy] != ColumnReading::Differently;
    const bool sellRead = server.Readings[columns.Sell] != ColumnReading::Differently;
    if (buyRead && sellRead && !(buyText.empty() && sellText.empty())) {
        const double buyValue = static_cast<double>(server.Values[columns.Buy]);
        const double sell = sellText.empty() ? buyValue / 2 : static_cast<double>(server.Values[columns.Sell]);
        const double buy = buyText.empty() ? sell * 2 : buyValue;
        // sell / 75 > buy / 124, without dividing.
        if (sell * 124 > buy * 75) Quote(warning(CheckCode::SellPrice), sellText, buyText);
    }

    const TPlace here{static_cast<std::uint32_t>(report_.Files.size() - 1), LineNumber(line)};
    // IDs by the number the server stores (" 0501" is 501).
    const std::string_view id = TrimBlanks(column(columns.Id));
    const std::int64_t idValue = server.Values[columns.Id];
    if (const auto before = ids_.Exchange(idValue, here)) {
        TCheckProblem& p = warning(CheckCode::DuplicateId);
        Quote(p, id);
        p.OtherFile = before->File;
        p.OtherLine = before->Line;
    }
    if (clientIds_ && !clientIds_->count(idValue)) Quote(warning(CheckCode::MissingClientEntry), id);
    std::uint32_t nameAt = 0;
    if (!name.empty())
        if (const auto before = names_.Exchange(name, nameHash, here, report_.Values, nameAt)) {
            // The name as it was kept when first seen: the same bytes.
            TCheckProblem& p = warning(CheckCode::DuplicateName);
            p.ValueAt = nameAt;
            p.ValueLength = static_cast<std::uint32_t>(name.size());
            p.OtherFile = before->File;
            p.OtherLine = before->Line;
        }
}

// Real item lines average about a hundred bytes.
constexpr std::uintmax_t kTypicalLineBytes = 96;

std::unordered_set<std::int64_t> ReadClientIds(const std::string& dataFolder) {
    std::unordered_set<std::int64_t> ids;
    std::vector<std::unordered_set<std::int64_t>> perFile;
    for (const char* name : {"\\idnum2itemdisplaynametable.txt", "\\num2itemdisplaynametable.txt"}) {
        std::unordered_set<std::int64_t> inFile;
        ForEachLineOfFile(BuildPath(dataFolder, name), [&](std::size_t, std::string_view line) {
            const std::size_t hash = line.find('#');
            // The ID read as the item lines' IDs are, so both compare by
            // their number.
            if (hash == std::string_view::npos) return;
            if (const std::optional<long long> id = ItemIdNumber(line.substr(0, hash))) inFile.insert(*id);
        });
        perFile.push_back(std::move(inFile));
    }
    // An entry is complete when both tables hold the ID.
    for (const std::int64_t id : perFile[0])
        if (perFile[1].count(id)) ids.insert(id);
    return ids;
}

std::optional<long long> ItemIdNumber(std::string_view id) { return ReadDecimal<long long>(id); }

TCheckReport CheckItemFiles(const std::vector<std::string>& files, const std::optional<std::string>& dataFolder) {
    ItemChecker checker;
    if (dataFolder) checker.SetClientIds(ReadClientIds(*dataFolder));
    std::uintmax_t bytes = 0;
    for (const std::string& file : files) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (!ec) bytes += size;
    }
    checker.Expect(static_cast<std::size_t>(bytes / kTypicalLineBytes));
    std::vector<std::string> paths;
    for (const std::string& file : files) {
        // The report names the file as text, as every message does.
        const std::string name = PathText(file);
        checker.BeginFile();
        ForEachLfLineOfFile(file,
                            [&](std::size_t number, std::string_view line) { checker.CheckLine(name, number, line); });
        // A file adds at most one name (none without an item line).
        if (checker.Report().Files.size() > paths.size()) paths.push_back(file);
    }
    TCheckReport report = std::move(checker).TakeReport();
    report.Paths = std::move(paths);
    return report;
}

TCheckReport CheckItemLines(const std::string& name, const std::vector<std::string>& lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return CheckItemLines(name, views);
}

TCheckReport CheckItemLines(const std::string& name, std::span<const std::string_view> lines) {
    ItemChecker checker;
    for (std::size_t i = 0; i < lines.size(); ++i) checker.CheckLine(name, i + 1, lines[i]);
    return std::move(checker).TakeReport();
}

std::string TCheckReport::Format(const TCheckProblem& p) const {
    return Format(
        p, [](std::string_view piece) { return std::string(piece); }, [&](std::uint32_t f) { return Files[f]; });
}

std::string TCheckReport::Format(const TCheckProblem& p, const TextPiece& text, const FileNamer& file) const {
    return file(p.File) + text(":" + std::to_string(p.Line) + ": " + std::string(SeverityName(p.Severity)) + ": ") +
           Message(p, text, file) + text(" [" + std::string(CodeName(p.Code)) + "]");
}

} // namespace veltrik
