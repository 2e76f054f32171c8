#include "lists/ItemCheck.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/ItemColumns.h"
#include "generate/LineFields.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cctype>

namespace veltrik {
namespace {

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An optional sign and decimal digits, nothing around them.
bool IsInteger(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return IsDigits(s);
}

bool IsMask(std::string_view s) {
    if (s.starts_with("0x") || s.starts_with("0X")) {
        s.remove_prefix(2);
        return !s.empty() && s.size() <= 8 &&
               std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }
    return IsInteger(s);
}

long long Value(std::string_view s) {
    long long v = 0;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    for (char c : s) {
        v = v * 10 + (c - '0');
        if (v > 1'000'000'000'000LL) break; // far past any code or price
    }
    return negative ? -v : v;
}

// The numeric columns, by index of the line, with the codes they allow
// (empty: any integer).
struct TNumberColumn {
    std::size_t Index;
    const char* Name;
};
constexpr std::array<TNumberColumn, 15> kNumbers{{
    {0, "ID"},
    {3, "Type"},
    {4, "Buy"},
    {5, "Sell"},
    {6, "Weight"},
    {7, "ATK"},
    {8, "DEF"},
    {9, "Range"},
    {10, "Slots"},
    {12, "Upper"},
    {13, "Gender"},
    {15, "wLV"},
    {16, "eLV"},
    {17, "Refineable"},
    {18, "View"},
}};

struct TCodeRange {
    std::size_t Index;
    const char* Name;
    bool (*Allowed)(long long);
};
constexpr std::array<TCodeRange, 5> kCodes{{
    {3, "Type", [](long long v) { return (v >= 0 && v <= 8) || v == 10 || v == 11 || v == 18; }},
    {10, "Slots", [](long long v) { return v >= 0 && v <= 4; }},
    {13, "Gender", [](long long v) { return v >= 0 && v <= 2; }},
    {15, "wLV", [](long long v) { return v >= 0 && v <= 4; }},
    {17, "Refineable", [](long long v) { return v >= 0 && v <= 1; }},
}};

// The fields of a line and how many there are, blocks with nested braces
// counted as one; `balanced` when every block's braces and strings close.
struct TCounted {
    TLineFields Fields;
    std::size_t Count = 0;
    bool Balanced = true;
};

TCounted CountFields(std::string_view line) {
    TCounted c;
    c.Fields = SplitLineFields(line);
    c.Count = c.Fields.Count;
    if (c.Fields.Count < kLineFieldCount) {
        // A block left open swallows the fields after it.
        for (std::size_t i = kFirstBlockField; i < c.Fields.Count; ++i)
            if (BlockEnd(c.Fields.Raw[i]) == std::string_view::npos &&
                c.Fields.Raw[i].find('{') != std::string_view::npos)
                c.Balanced = false;
        return c;
    }
    for (std::size_t i = kFirstBlockField; i < kLineFieldCount; ++i) {
        std::string_view raw = c.Fields.Raw[i];
        const std::size_t open = raw.find('{');
        const std::size_t close = BlockEnd(raw);
        if (open == std::string_view::npos) continue;
        // BlockEnd finds the brace that closes the first one outside strings,
        // so what lies between balances.
        if (close == std::string_view::npos) {
            c.Balanced = false;
            continue;
        }
        if (i + 1 < kLineFieldCount) {
            if (raw.substr(close + 1).find_first_of("{}") != std::string_view::npos) c.Balanced = false;
            continue;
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
    }
    return c;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::uint64_t HashOf(std::string_view key) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h | 1; // never 0
}

// Open addressing with linear probing: room for `keys` at half load, the
// slots moved to where `home` puts them in the larger table.
template <typename Slot, typename Home>
void GrowSlots(std::vector<Slot>& slots, std::size_t keys, Home home) {
    std::size_t size = 16;
    while (size < keys * 2) size *= 2;
    if (size <= slots.size()) return;
    std::vector<Slot> old = std::move(slots);
    slots.assign(size, Slot{});
    for (const Slot& slot : old) {
        if (!slot.Used) continue;
        std::size_t i = home(slot);
        while (slots[i].Used) i = (i + 1) & (slots.size() - 1);
        slots[i] = slot;
    }
}

} // namespace

void ItemChecker::KeyTable::Reserve(std::size_t keys) {
    GrowSlots(slots_, keys, [this](const TSlot& slot) { return slot.Hash & (slots_.size() - 1); });
}

void ItemChecker::KeyTable::Grow() { Reserve(slots_.empty() ? 8 : slots_.size()); }

std::optional<ItemChecker::TPlace> ItemChecker::KeyTable::Exchange(std::string_view key, TPlace here) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t hash = HashOf(key);
    std::size_t i = hash & (slots_.size() - 1);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        TSlot& slot = slots_[i];
        if (!slot.Used) break;
        if (slot.Hash == hash && std::string_view(keys_).substr(slot.Offset, slot.Length) == key) {
            const TPlace before = slot.Place;
            slot.Place = here;
            return before;
        }
    }
    slots_[i] = {hash, static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()), here, true};
    keys_ += key;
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
    if ((count_ + 1) * 2 > slots_.size()) Reserve(slots_.empty() ? 8 : slots_.size());
    std::size_t i = Slot(id);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
        TSlot& slot = slots_[i];
        if (!slot.Used) break;
        if (slot.Id == id) {
            const TPlace before = slot.Place;
            slot.Place = here;
            return before;
        }
    }
    slots_[i] = {id, here, true};
    ++count_;
    return std::nullopt;
}

TCheckProblem& ItemChecker::Add(std::size_t line, CheckSeverity severity, std::string_view code) {
    TCheckProblem& p = problems_.emplace_back();
    p.File = files_.back();
    p.Line = line;
    p.Severity = severity;
    p.Code = code;
    return p;
}

bool ItemChecker::HasErrors() const {
    return std::any_of(problems_.begin(), problems_.end(),
                       [](const TCheckProblem& p) { return p.Severity == CheckSeverity::Error; });
}

std::string TCheckProblem::Message() const {
    const std::string before = OtherFile ? *OtherFile + ", Zeile " + std::to_string(OtherLine) : std::string();
    if (Code == "line-too-long")
        return "Die Zeile hat " + std::to_string(Count) + " Bytes; der Server liest nur " +
               std::to_string(kMaxServerLine) + " und den Rest als weitere Zeile.";
    if (Code == "unbalanced-braces") return "Die geschweiften Klammern eines Scripts sind nicht ausgeglichen.";
    if (Code == "field-count")
        return "Die Zeile hat " + std::to_string(Count) + " Felder statt " + std::to_string(kLineFieldCount) + ".";
    if (Code == "not-a-number")
        return std::string("Das Feld ") + Field + " " + Quoted(Value) + " ist keine ganze Zahl.";
    if (Code == "bad-mask")
        return std::string("Das Feld ") + Field + " " + Quoted(Value) +
               " ist keine Zahl (dezimal oder 0x hexadezimal).";
    if (Code == "unknown-code") return "Der Wert " + Value + " im Feld " + Field + " ist kein bekannter Code.";
    if (Code == "sell-price")
        return "Verkaufspreis " + (Value.empty() ? std::string("(halber Kaufpreis)") : Value) + " zu Kaufpreis " +
               Other + ": billig kaufen und teuer verkaufen bringt Geld.";
    if (Code == "duplicate-id") return "ID " + Value + " steht schon in " + before + "; diese Zeile gilt.";
    if (Code == "duplicate-name") return "Der Name " + Value + " steht schon in " + before + ".";
    if (Code == "missing-client-entry")
        return "ID " + Value + " fehlt in idnum2itemdisplaynametable.txt oder num2itemdisplaynametable.txt.";
    return std::string(Code);
}

void ItemChecker::CheckLine(const std::string& file, std::size_t line, std::string_view text) {
    if (text.starts_with("//")) return;
    if (text.find_first_not_of(" \t") == std::string_view::npos) return;
    if (files_.empty() || *files_.back() != file) files_.push_back(std::make_shared<const std::string>(file));
    const auto error = [&](std::string_view code) -> TCheckProblem& { return Add(line, CheckSeverity::Error, code); };
    const auto warning = [&](std::string_view code) -> TCheckProblem& {
        return Add(line, CheckSeverity::Warning, code);
    };

    if (text.size() > kMaxServerLine) error("line-too-long").Count = text.size();
    const TCounted counted = CountFields(text);
    if (!counted.Balanced) {
        // The fields cannot be counted: an open block swallows the rest.
        error("unbalanced-braces");
        return;
    }
    if (counted.Count != kLineFieldCount) {
        error("field-count").Count = counted.Count;
        return; // the fields are not where they belong
    }
    const auto field = [&](std::size_t i) { return counted.Fields.Raw[i]; };

    bool numbersOk = true;
    for (const TNumberColumn& n : kNumbers) {
        const std::string_view v = field(n.Index);
        if (!v.empty() && !IsInteger(v)) {
            TCheckProblem& p = error("not-a-number");
            p.Field = n.Name;
            p.Value = v;
            if (n.Index == 0) numbersOk = false;
        }
    }
    for (std::size_t i : {std::size_t{11}, std::size_t{14}}) {
        const std::string_view v = field(i);
        if (!v.empty() && !IsMask(v)) {
            TCheckProblem& p = error("bad-mask");
            p.Field = i == 11 ? "Job" : "Loc";
            p.Value = v;
        }
    }
    for (const TCodeRange& c : kCodes) {
        const std::string_view v = field(c.Index);
        if (IsInteger(v) && !c.Allowed(Value(v))) {
            TCheckProblem& p = warning("unknown-code");
            p.Field = c.Name;
            p.Value = v;
        }
    }
    const std::string_view buyText = field(4), sellText = field(5);
    if ((buyText.empty() || IsInteger(buyText)) && (sellText.empty() || IsInteger(sellText)) &&
        !(buyText.empty() && sellText.empty())) {
        const double sell =
            sellText.empty() ? static_cast<double>(Value(buyText)) / 2 : static_cast<double>(Value(sellText));
        const double buy = buyText.empty() ? sell * 2 : static_cast<double>(Value(buyText));
        if (sell / 75 > buy / 124) {
            TCheckProblem& p = warning("sell-price");
            p.Value = sellText;
            p.Other = buyText;
        }
    }

    const TPlace here{static_cast<std::uint32_t>(files_.size() - 1), static_cast<std::uint32_t>(line)};
    const std::string_view id = field(0);
    if (numbersOk && !id.empty()) {
        if (const auto before = ids_.Exchange(Value(id), here)) {
            TCheckProblem& p = warning("duplicate-id");
            p.Value = id;
            p.OtherFile = files_[before->File];
            p.OtherLine = before->Line;
        }
        if (clientIds_ && !clientIds_->count(std::string(id))) warning("missing-client-entry").Value = id;
    }
    const std::string_view name = field(1);
    if (!name.empty())
        if (const auto before = names_.Exchange(name, here)) {
            TCheckProblem& p = warning("duplicate-name");
            p.Value = name;
            p.OtherFile = files_[before->File];
            p.OtherLine = before->Line;
        }
}

std::unordered_set<std::string> ReadClientIds(const std::string& dataFolder) {
    std::unordered_set<std::string> ids;
    std::vector<std::unordered_set<std::string>> perFile;
    for (const char* name : {"\\idnum2itemdisplaynametable.txt", "\\num2itemdisplaynametable.txt"}) {
        std::unordered_set<std::string> inFile;
        ForEachLineOfFile(BuildPath(dataFolder, name), [&](std::size_t, std::string_view line) {
            const std::size_t hash = line.find('#');
            if (hash != std::string_view::npos && hash > 0 && IsDigits(line.substr(0, hash)))
                inFile.emplace(line.substr(0, hash));
        });
        perFile.push_back(std::move(inFile));
    }
    // An entry is complete when both tables hold the ID.
    for (const std::string& id : perFile[0])
        if (perFile[1].count(id)) ids.insert(id);
    return ids;
}

std::vector<TCheckProblem> CheckItemFiles(const std::vector<std::string>& files,
                                          const std::optional<std::string>& dataFolder) {
    ItemChecker checker;
    if (dataFolder) checker.SetClientIds(ReadClientIds(*dataFolder));
    for (const std::string& file : files)
        ForEachLineOfFile(file,
                          [&](std::size_t number, std::string_view line) { checker.CheckLine(file, number, line); });
    return checker.Problems();
}

std::vector<TCheckProblem> CheckItemLines(const std::string& name, const std::vector<std::string>& lines) {
    ItemChecker checker;
    for (std::size_t i = 0; i < lines.size(); ++i) checker.CheckLine(name, i + 1, lines[i]);
    return checker.Problems();
}

std::string FormatProblem(const TCheckProblem& p) {
    return p.FileName() + ":" + std::to_string(p.Line) + ": " +
           (p.Severity == CheckSeverity::Error ? "error" : "warning") + ": " + p.Message() + " [" +
           std::string(p.Code) + "]";
}

} // namespace veltrik
