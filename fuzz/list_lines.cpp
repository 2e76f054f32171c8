// The lines of a list file: any bytes split into views (ListLines) give the
// lines and ends a byte-by-byte reading gives, the string splits agree, and
// joined again they are the file byte for byte. Changes made beside the
// file's bytes leave a copy made before as it was.
#include "FuzzSupport.h"

#include "common/LineFile.h"
#include "lists/ListLines.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace veltrik;

// One byte at a time: CR LF, LF and CR each end a line.
void Reference(std::string_view text, std::vector<std::string>& lines, std::vector<LineEnd>& ends) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        LineEnd end = c == '\n' ? LineEnd::Lf : LineEnd::Cr;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            end = LineEnd::CrLf;
            ++i;
        }
        lines.push_back(std::move(line));
        ends.push_back(end);
        line.clear();
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
        ends.push_back(LineEnd::None);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
    Reference(text, lines, ends);

    std::vector<std::string> split;
    std::vector<LineEnd> splitEnds;
    SplitLinesKeepingEnds(text, split, splitEnds);
    VELTRIK_FUZZ_CHECK(split == lines);
    VELTRIK_FUZZ_CHECK(splitEnds == ends);
    VELTRIK_FUZZ_CHECK(SplitLines(text) == lines);

    ListLines list;
    list.AssignBytes(std::make_shared<const std::string>(text));
    VELTRIK_FUZZ_CHECK(list == lines);
    for (std::size_t i = 0; i < ends.size(); ++i) VELTRIK_FUZZ_CHECK(list.End(i) == ends[i]);
    VELTRIK_FUZZ_CHECK(list.Join(FirstLineEnd(text)) == text);

    const ListLines before = list;
    list.Append(text, LineEnd::CrLf);
    if (!lines.empty()) {
        list.Set(0, "replaced");
        list.Erase(list.size() - 2);
    }
    list.AssignBytes(std::make_shared<const std::string>("other"));
    VELTRIK_FUZZ_CHECK(before == lines);
    VELTRIK_FUZZ_CHECK(before.Join(FirstLineEnd(text)) == text);
    return 0;
}
