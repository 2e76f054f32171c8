// The line splitter scans words at a time and skips what its state does not
// react to; it must split every line exactly as a plain scan of one byte at
// a time does, and the checker must take any line.
#include "FuzzSupport.h"

#include "generate/LineFields.h"
#include "lists/ItemCheck.h"

#include <string>
#include <vector>

namespace {

using namespace veltrik;

// The split, one byte at a time: the nineteen simple fields end at commas,
// the blocks at commas outside braces and strings (quotes count inside
// braces only; a backslash in a string takes the next byte).
struct TPlain {
    std::vector<std::string_view> Raw;
    std::size_t Closed = 0;
    TBlockCloses Closes;
};

TPlain PlainSplit(std::string_view line) {
    TPlain p;
    std::size_t start = 0, i = 0;
    for (; i < line.size() && p.Raw.size() < kFirstBlockField; ++i)
        if (line[i] == ',') {
            p.Raw.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    p.Closed = p.Raw.size();
    if (p.Raw.size() < kFirstBlockField) {
        p.Raw.push_back(line.substr(start));
        return p;
    }
    int depth = 0;
    bool inString = false, escaped = false;
    for (i = start; i < line.size() && p.Raw.size() + 1 < kLineFieldCount; ++i) {
        const char c = line[i];
        TBlockCloses::TBlock& block = p.Closes.Blocks[p.Raw.size() - kFirstBlockField];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            if ((c == '{' || c == '}') && block.Close != std::string_view::npos) block.BraceAfter = true;
            continue;
        }
        if (c == ',' && depth == 0) {
            p.Raw.push_back(line.substr(start, i - start));
            start = i + 1;
            continue;
        }
        if (c == '{' || c == '}') {
            if (block.Close != std::string_view::npos)
                block.BraceAfter = true;
            else if (c == '{' && depth == 0)
                block.Open = true;
            else if (c == '}' && depth == 1)
                block.Close = i - start;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && depth > 0)
            --depth;
        else if (c == '"' && depth > 0)
            inString = true;
    }
    p.Raw.push_back(line.substr(start));
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    TBlockCloses closes;
    const TLineFields f = SplitLineFields(line, &closes);
    const TPlain plain = PlainSplit(line);
    VELTRIK_FUZZ_CHECK(f.Count == plain.Raw.size());
    VELTRIK_FUZZ_CHECK(f.Closed == plain.Closed);
    for (std::size_t i = 0; i < f.Count; ++i) VELTRIK_FUZZ_CHECK(f.Raw[i] == plain.Raw[i]);
    for (std::size_t b = 0; b < 2; ++b) {
        if (kFirstBlockField + b + 1 > f.Count) break;
        VELTRIK_FUZZ_CHECK(closes.Blocks[b].Open == plain.Closes.Blocks[b].Open);
        VELTRIK_FUZZ_CHECK(closes.Blocks[b].Close == plain.Closes.Blocks[b].Close);
        VELTRIK_FUZZ_CHECK(closes.Blocks[b].BraceAfter == plain.Closes.Blocks[b].BraceAfter);
        // The split's close is the one BlockEnd finds.
        VELTRIK_FUZZ_CHECK(closes.Blocks[b].Close == BlockEnd(f.Raw[kFirstBlockField + b]));
    }
    // Every line can be checked, and the problems name lines that exist.
    const TCheckReport report = CheckItemLines("item_db.txt", {line, line});
    for (const TCheckProblem& p : report.Problems) {
        VELTRIK_FUZZ_CHECK(p.Line == 1 || p.Line == 2);
        VELTRIK_FUZZ_CHECK(!report.Message(p).empty());
    }
    return 0;
}
