#include "generate/LineFields.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

// Eight bytes at a time: a line is scanned for a few kinds of character,
// and most of its bytes are none of them.
constexpr bool kWordScan = std::endian::native == std::endian::little;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

std::uint64_t Word(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of each byte of `word` that is `c`, and no other bit.
std::uint64_t BytesOf(std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ (kEveryByte * c);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

std::size_t FirstByte(std::uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)) / 8; }

// The characters a scan reacts to in its state: in a string its end and
// escapes; inside braces the braces and quotes (commas there are script
// text); at the top level braces and the commas that end fields.
bool Marks(unsigned char c, const TBraceScan& scan) {
    if (scan.InString) return c == '"' || c == '\\';
    if (scan.Depth > 0) return c == '{' || c == '}' || c == '"';
    return c == '{' || c == '}' || c == ',';
}

std::uint64_t MarksIn(std::uint64_t word, const TBraceScan& scan) {
    if (scan.InString) return BytesOf(word, '"') | BytesOf(word, '\\');
    const std::uint64_t braces = BytesOf(word, '{') | BytesOf(word, '}');
    return braces | BytesOf(word, scan.Depth > 0 ? '"' : ',');
}

// The first character from `i` on that the scan has to see: scripts are
// mostly plain text. After a backslash the next character counts whatever
// it is.
[[gnu::always_inline]] inline std::size_t NextMark(std::string_view s, std::size_t i, const TBraceScan& scan) {
    if (scan.Escaped) return i;
    if constexpr (kWordScan) {
        for (; i + 8 <= s.size(); i += 8)
            if (const std::uint64_t marks = MarksIn(Word(s.data() + i), scan)) return i + FirstByte(marks);
    }
    while (i < s.size() && !Marks(static_cast<unsigned char>(s[i]), scan)) ++i;
    return i;
}

} // namespace

TLineFields SplitLineFields(std::string_view line, TBlockCloses* closes) {
    TLineFields f;
    if (closes) *closes = {};
    std::size_t pos = 0;
    // The simple fields end at plain commas. They are short: a word scan
    // beats a search call per field.
    std::size_t field = 0, from = 0;
    const auto take = [&](std::size_t comma) {
        f.Raw[field] = std::string_view(line.data() + from, comma - from);
        from = comma + 1;
        return ++field == kFirstBlockField;
    };
    bool done = false;
    if constexpr (kWordScan) {
        for (; !done && pos + 8 <= line.size(); pos += 8)
            for (std::uint64_t commas = BytesOf(Word(line.data() + pos), ','); commas && !done; commas &= commas - 1)
                done = take(pos + FirstByte(commas));
        pos = done ? from : pos;
    }
    for (; !done && pos < line.size(); ++pos)
        if (line[pos] == ',') done = take(pos);
    if (field < kFirstBlockField) {
        f.Raw[field] = line.substr(from);
        f.Closed = field;
        f.Count = field + 1;
        return f;
    }
    f.Closed = kFirstBlockField;
    pos = from;
    // The blocks end at commas outside braces and strings.
    TBraceScan scan;
    std::size_t index = kFirstBlockField;
    std::size_t start = pos;
    for (std::size_t i = pos; index + 1 < kLineFieldCount; ++i) {
        i = NextMark(line, i, scan);
        if (i >= line.size()) break;
        const char c = line[i];
        if (c == ',' && scan.AtTop()) {
            f.Raw[index++] = line.substr(start, i - start);
            start = i + 1;
            continue;
        }
        if (closes && (c == '{' || c == '}')) {
            // As BlockEnd finds it: a block starts at the top level, so
            // the first "{" opens it and the "}" that brings the depth back
            // to 0 outside strings closes it.
            TBlockCloses::TBlock& block = closes->Blocks[index - kFirstBlockField];
            if (block.Close != std::string_view::npos)
                block.BraceAfter = true;
            else if (!scan.InString && c == '{' && scan.Depth == 0)
                block.Open = true;
            else if (!scan.InString && c == '}' && scan.Depth == 1)
                block.Close = i - start;
        }
        scan.Step(c);
    }
    f.Raw[index] = line.substr(start);
    f.Count = index + 1;
    return f;
}

bool IsSkippedLine(std::string_view line) {
    return line.starts_with("//") || line.find_first_not_of(" \t") == std::string_view::npos;
}

std::size_t BlockEnd(std::string_view rawBlock) {
    const std::size_t open = rawBlock.find('{');
    if (open == std::string_view::npos) return std::string_view::npos;
    TBraceScan scan;
    for (std::size_t i = open; (i = NextMark(rawBlock, i, scan)) < rawBlock.size(); ++i) {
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
