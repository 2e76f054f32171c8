#include "generate/LineFields.h"

namespace veltrik {
namespace {

// Brace depth and quoted strings inside blocks. Quotes count only inside a
// block: outside one there is no script text.
struct TBraceScan {
    int Depth = 0;
    bool InString = false;
    bool Escaped = false;
    bool Stray = false; // a "}" that closes nothing

    void Step(char c) {
        if (InString) {
            if (Escaped)
                Escaped = false;
            else if (c == '\\')
                Escaped = true;
            else if (c == '"')
                InString = false;
            return;
        }
        if (c == '{')
            ++Depth;
        else if (c == '}') {
            if (Depth > 0)
                --Depth;
            else
                Stray = true;
        } else if (c == '"' && Depth > 0)
            InString = true;
    }
    bool AtTop() const { return Depth == 0 && !InString; }
};

} // namespace

TLineFields SplitLineFields(std::string_view line) {
    TLineFields f;
    std::size_t pos = 0;
    // The simple fields end at plain commas.
    for (std::size_t i = 0; i < kFirstBlockField; ++i) {
        const std::size_t comma = line.find(',', pos);
        if (comma == std::string_view::npos) {
            f.Raw[i] = line.substr(pos);
            f.Count = i + 1;
            return f;
        }
        f.Raw[i] = line.substr(pos, comma - pos);
        f.Closed = i + 1;
        pos = comma + 1;
    }
    // The blocks end at commas outside braces and strings.
    TBraceScan scan;
    std::size_t index = kFirstBlockField;
    std::size_t start = pos;
    for (std::size_t i = pos; i < line.size() && index + 1 < kLineFieldCount; ++i) {
        const char c = line[i];
        if (c == ',' && scan.AtTop()) {
            f.Raw[index++] = line.substr(start, i - start);
            start = i + 1;
            continue;
        }
        scan.Step(c);
    }
    f.Raw[index] = line.substr(start);
    f.Count = index + 1;
    return f;
}

std::size_t BlockEnd(std::string_view rawBlock) {
    const std::size_t open = rawBlock.find('{');
    if (open == std::string_view::npos) return std::string_view::npos;
    TBraceScan scan;
    for (std::size_t i = open; i < rawBlock.size(); ++i) {
        scan.Step(rawBlock[i]);
        if (scan.AtTop()) return i;
    }
    return std::string_view::npos;
}

std::string_view BlockScript(std::string_view rawBlock) {
    const std::size_t open = rawBlock.find('{');
    if (open == std::string_view::npos) return {};
    const std::size_t close = BlockEnd(rawBlock);
    if (close == std::string_view::npos) return rawBlock.substr(open + 1);
    return rawBlock.substr(open + 1, close - open - 1);
}

std::string_view FieldValue(const TLineFields& fields, std::size_t index) {
    if (index >= fields.Count) return {};
    if (index >= kFirstBlockField) return BlockScript(fields.Raw[index]);
    return index < fields.Closed ? fields.Raw[index] : std::string_view();
}

bool ScriptBalanced(std::string_view script) {
    TBraceScan scan;
    scan.Depth = 1; // inside the block's own braces
    for (char c : script) {
        scan.Step(c);
        if (scan.Depth == 0) return false; // closes the block early
    }
    return scan.Depth == 1 && !scan.InString;
}

} // namespace veltrik
