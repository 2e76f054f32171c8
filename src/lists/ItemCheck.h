#pragma once
// Checks item database files the way the server reads them: every line on
// its own (fields, numbers, masks, braces, length) and across lines and files
// (an ID or AegisName given again, an ID the client's tables lack). Works on
// the bytes, never stops at a bad line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace veltrik {

enum class CheckSeverity { Error, Warning };

// One problem. Its message is composed when asked for, since a large file
// of repeated items holds hundreds of thousands of them.
struct TCheckProblem {
    std::shared_ptr<const std::string> File;
    std::size_t Line = 0; // from 1
    CheckSeverity Severity = CheckSeverity::Error;
    std::string_view Code; // "field-count", "duplicate-id", ...
    // What the message names.
    const char* Field = nullptr;                  // the field
    std::string Value;                            // its text, the ID or the name
    std::string Other;                            // a second text (the buy price)
    std::shared_ptr<const std::string> OtherFile; // where it stood before
    std::size_t OtherLine = 0;
    std::size_t Count = 0; // fields or bytes

    // The message, in Windows-1252 as the rest of the program's texts.
    std::string Message() const;
    const std::string& FileName() const { return *File; }
};

// The longest line the server reads whole; the rest becomes another line.
inline constexpr std::size_t kMaxServerLine = 1023;

class ItemChecker {
public:
    // IDs the client's display-name tables hold; once set, an ID without an
    // entry is a "missing-client-entry" warning.
    void SetClientIds(std::unordered_set<std::string> ids) { clientIds_ = std::move(ids); }

    // Checks one line; lines must come in file and line order. Comment lines
    // ("//") and blank lines are skipped.
    void CheckLine(const std::string& file, std::size_t line, std::string_view text);

    const std::vector<TCheckProblem>& Problems() const { return problems_; }
    bool HasErrors() const;

private:
    TCheckProblem& Add(std::size_t line, CheckSeverity severity, std::string_view code);

    struct TPlace {
        std::uint32_t File; // index into files_
        std::uint32_t Line;
    };
    // Keys (IDs, names) and where each was seen last: open addressing over
    // one buffer of key bytes, as a file of 200,000 lines makes a plain map
    // of strings the slowest part of a check.
    class KeyTable {
    public:
        void Reserve(std::size_t keys);
        // The place the key was seen before (then it becomes `here`), or
        // none when it is new.
        std::optional<TPlace> Exchange(std::string_view key, TPlace here);

    private:
        struct TSlot {
            std::uint64_t Hash = 0;
            std::uint32_t Offset = 0;
            std::uint32_t Length = 0;
            TPlace Place{};
            bool Used = false;
        };
        void Grow();
        std::vector<TSlot> slots_;
        std::string keys_;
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
            TPlace Place{};
            bool Used = false;
        };
        std::vector<TSlot> slots_;
        std::size_t count_ = 0;
    };
    std::vector<std::shared_ptr<const std::string>> files_;
    IdTable ids_;
    KeyTable names_;
    std::optional<std::unordered_set<std::string>> clientIds_;
    std::vector<TCheckProblem> problems_;
};

// The IDs of "idnum2itemdisplaynametable.txt" and
// "num2itemdisplaynametable.txt" in the folder (entries "ID#Name#"). Throws
// VeltrikError naming a file that cannot be read.
std::unordered_set<std::string> ReadClientIds(const std::string& dataFolder);

// Checks the files in the order given (a later file overrides an earlier
// one). Throws VeltrikError naming a file that cannot be read.
std::vector<TCheckProblem> CheckItemFiles(const std::vector<std::string>& files,
                                          const std::optional<std::string>& dataFolder);

// The lines of a list in memory, named `name`.
std::vector<TCheckProblem> CheckItemLines(const std::string& name, const std::vector<std::string>& lines);

// "FILE:LINE: error|warning: message [code]".
std::string FormatProblem(const TCheckProblem& problem);

} // namespace veltrik
