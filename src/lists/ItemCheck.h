#pragma once
// Checks item database files the way the server reads them (ServerReading):
// every line on its own (what the server skips, what it reads as another
// value than the text says, codes it does not know) and across lines and files
// (an ID or AegisName given again, an ID the client's tables lack). Works on
// the bytes, never stops at a bad line.
#include "common/PlainArray.h"
#include "lists/ServerReading.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace veltrik {

// A note (blanks around a number) never changes what the server reads.
enum class CheckSeverity : std::uint8_t { Error, Warning, Note };

enum class CheckCode : std::uint8_t {
    FieldCount,
    NotANumber,
    BadMask,
    UnbalancedBraces,
    LineTooLong,
    UnknownCode,
    SellPrice,
    DuplicateId,
    DuplicateName,
    MissingClientEntry,
    SkippedByServer,
    ReadDifferently,
    BlankAroundNumber,
};

// "error", "warning", "note".
std::string_view SeverityName(CheckSeverity severity);

// "field-count", "duplicate-id", ...
std::string_view CodeName(CheckCode code);

// One problem, small: a large file of repeated items holds hundreds of
// thousands of them. The texts it quotes lie in its report, and its message
// is composed when asked for.
struct TCheckProblem {
    std::uint32_t File = 0;      // index into the report's files
    std::uint32_t Line = 0;      // from 1
    std::uint32_t OtherFile = 0; // where it stood before
    std::uint32_t OtherLine = 0; // 0: nowhere
    // In the report's values: the field's text, the ID or the name, then a
    // second text (the buy price). Problems that quote nothing keep their
    // count (of fields or bytes) here instead.
    std::uint32_t ValueAt = 0;
    std::uint32_t ValueLength = 0;
    std::uint32_t OtherLength = 0;
    CheckSeverity Severity = CheckSeverity::Error;
    CheckCode Code = CheckCode::FieldCount;
    std::uint8_t Field = 0; // the field the message names: its index in the line + 1; 0 none

    std::uint64_t Count() const { return ValueAt | std::uint64_t{ValueLength} << 32; }
    void SetCount(std::uint64_t count) {
        ValueAt = static_cast<std::uint32_t>(count);
        ValueLength = static_cast<std::uint32_t>(count >> 32);
    }
};
static_assert(sizeof(TCheckProblem) == 32);

// The problems of one check, in file and line order.
struct TCheckReport {
    std::vector<std::string> Files; // as text (PathText)
    // CheckItemFiles: the path each of Files was read from, as given.
    std::vector<std::string> Paths;
    std::string Values;
    PlainArray<TCheckProblem> Problems;

    const std::string& FileName(const TCheckProblem& p) const { return Files[p.File]; }
    std::string_view Value(const TCheckProblem& p) const;
    std::string_view Other(const TCheckProblem& p) const;
    // The message, in Windows-1252 as the rest of the program's texts.
    std::string Message(const TCheckProblem& p) const;
    // "FILE:LINE: error|warning: message [code]".
    std::string Format(const TCheckProblem& p) const;
    // The same with each piece of their own text (Windows-1252) passed
    // through `text`, and each file named by `file` (an index into Files)
    // instead: a file name a code page lacks cannot go through the
    // conversion of the rest.
    using TextPiece = std::function<std::string(std::string_view)>;
    using FileNamer = std::function<std::string(std::uint32_t)>;
    std::string Message(const TCheckProblem& p, const TextPiece& text, const FileNamer& file) const;
    std::string Format(const TCheckProblem& p, const TextPiece& text, const FileNamer& file) const;
    bool HasErrors() const;
    bool HasNotes() const;
};

class ItemChecker {
public:
    // IDs the client's display-name tables hold, by their number; once set,
    // an ID without an entry is a "missing-client-entry" warning.
    void SetClientIds(std::unordered_set<std::int64_t> ids) { clientIds_ = std::move(ids); }

    // Checks one line (its bytes up to the LF; a CR before it may stay);
    // lines must come in file and line order. Comment lines ("//" after
    // blanks) and blank lines are skipped.
    void CheckLine(const std::string& file, std::size_t line, std::string_view text);
    // The lines that follow are another file's, also when its name reads
    // as the one before (a file given twice, or two names that differ only
    // in their bytes).
    void BeginFile() { newFile_ = true; }

    // Makes room for about so many items at once, rather than growing the
    // ID table step by step.
    void Expect(std::size_t items);

    const TCheckReport& Report() const { return report_; }
    TCheckReport TakeReport() && { return std::move(report_); }

private:
    bool newFile_ = false;
    TCheckProblem& Add(std::size_t line, CheckSeverity severity, CheckCode code);
    // Keeps the texts a problem's message quotes.
    void Quote(TCheckProblem& problem, std::string_view value, std::string_view other = {});

    struct TPlace {
        std::uint32_t File; // index into the report's files
        std::uint32_t Line; // from 1
    };
    // Names and where each was seen last: open addressing over one buffer
    // of key bytes, as a file of 200,000 lines makes a plain map of strings
    // the slowest part of a check. Slots are small, so more of the table
    // stays in the cache.
    class KeyTable {
    public:
        void Reserve(std::size_t keys);
        // Starts loading the key's slot, so the line's other checks run
        // while it comes; gives the key's hash for Exchange.
        std::uint32_t Prefetch(std::string_view key) const;
        // The place the key was seen before (then it becomes `here`), or
        // none when it is new. The keys' bytes lie in `keys` (the report's
        // values, so a problem quotes the name where it lies); `keyAt` is
        // where this key's are.
        std::optional<TPlace> Exchange(std::string_view key, std::uint32_t hash, TPlace here, std::string& keys,
                                       std::uint32_t& keyAt);

    private:
        struct TSlot {
            std::uint32_t Hash = 0;
            std::uint32_t Offset = 0; // of the key's bytes in the keys
            std::uint32_t Length = 0;
            TPlace Place{}; // line 0: the slot is free
        };
        PlainArray<TSlot> slots_;
        std::size_t count_ = 0;
    };
    // IDs by their number, as the server reads them ("0501" is 501).
    class IdTable {
    public:
        void Reserve(std::size_t keys);
        std::optional<TPlace> Exchange(std::int64_t id, TPlace here);

    private:
        std::size_t Slot(std::int64_t id) const;
        struct TSlot {
            std::int64_t Id = 0;
            TPlace Place{}; // line 0: the slot is free
        };
        PlainArray<TSlot> slots_;
        std::size_t count_ = 0;
    };
    IdTable ids_;
    KeyTable names_;
    std::optional<std::unordered_set<std::int64_t>> clientIds_;
    TCheckReport report_;
};

// The IDs both "idnum2itemdisplaynametable.txt" and
// "num2itemdisplaynametable.txt" in the folder hold (entries "ID#Name#"), as
// numbers read as an item line's ID is ("0501" is 501); an entry whose ID
// is no number holds none. Throws VeltrikError naming a file that cannot be
// read.
std::unordered_set<std::int64_t> ReadClientIds(const std::string& dataFolder);

// An item's ID as the server compares it: its number when it is one (an
// optional sign and decimal digits, nothing around them, within 64 bits),
// so "0501" is 501.
std::optional<long long> ItemIdNumber(std::string_view id);

// Checks the files (paths of the file system) in the order given (a later
// file overrides an earlier one), split into lines as the server splits
// them (at LF only); the report names them as text (PathText)
// and keeps their paths (Paths).
// `dataFolder` is text, as BuildPath takes it. Throws VeltrikError naming a
// file that cannot be read.
TCheckReport CheckItemFiles(const std::vector<std::string>& files, const std::optional<std::string>& dataFolder);

// The lines of a list in memory, named `name`.
TCheckReport CheckItemLines(const std::string& name, const std::vector<std::string>& lines);
TCheckReport CheckItemLines(const std::string& name, std::span<const std::string_view> lines);

} // namespace veltrik
