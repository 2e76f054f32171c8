#include "common/LineMerge.h"

#include "common/Error.h"

#include <git2.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace veltrik {
namespace {

// libgit2's global state, set up once and kept for the program's life.
void InitLibgit2() {
    static const int once = [] { return git_libgit2_init(); }();
    if (once < 0) throw VeltrikError("Die Zeilen k\xF6nnen nicht zusammengef\xFChrt werden: libgit2 startet nicht.");
}

// The merge works on lines ended by LF. A line of the file never holds a CR
// (it ends one), so its end is written as CRs before the LF: none for LF,
// one for CR LF, two for a lone CR, three for no end at all.
char CrsOf(LineEnd end) {
    switch (end) {
    case LineEnd::Lf: return 0;
    case LineEnd::CrLf: return 1;
    case LineEnd::Cr: return 2;
    case LineEnd::None: break;
    }
    return 3;
}

LineEnd EndOfCrs(std::size_t crs) {
    switch (crs) {
    case 0: return LineEnd::Lf;
    case 1: return LineEnd::CrLf;
    case 2: return LineEnd::Cr;
    default: return LineEnd::None;
    }
}

TMergeLines Split(std::string_view text) {
    TMergeLines out;
    SplitLinesKeepingEnds(text, out.Lines, out.Ends);
    return out;
}

std::string Encode(const TMergeLines& text) {
    std::size_t size = 0;
    for (const std::string& line : text.Lines) size += line.size() + 4;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        out += text.Lines[i];
        out.append(static_cast<std::size_t>(CrsOf(text.Ends[i])), '\r');
        out += '\n';
    }
    return out;
}

std::size_t CrsAtEnd(std::string_view line) {
    std::size_t crs = 0;
    while (crs < 3 && crs < line.size() && line[line.size() - 1 - crs] == '\r') ++crs;
    return crs;
}

void AddDecoded(std::string_view line, TMergeLines& to) {
    const std::size_t crs = CrsAtEnd(line);
    to.Lines.emplace_back(line.substr(0, line.size() - crs));
    to.Ends.push_back(EndOfCrs(crs));
}

void AddDecoded(std::string_view line, std::string& to) {
    const std::size_t crs = CrsAtEnd(line);
    to.append(line.substr(0, line.size() - crs));
    to.append(LineEndText(EndOfCrs(crs)));
}

// Whether a line starts at `at` (the end counts as one, and so does the
// start).
bool LineStartIn(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return true;
    const char before = text[at - 1];
    return before == '\n' || (before == '\r' && text[at] != '\n');
}

// A cut of both texts between the same lines: an end of text counts, as
// the other text's check fails when its line goes on past it.
bool LineStartInBoth(std::string_view a, std::size_t atA, std::string_view b, std::size_t atB) {
    return LineStartIn(a, atA) && LineStartIn(b, atB);
}

// The bytes two texts share at their start and at their end, both cut at a
// line start; together never more than the shorter text.
struct TCommonEnds {
    std::size_t Head = 0, Tail = 0;
};

TCommonEnds CommonEnds(std::string_view a, std::string_view b) {
    constexpr std::size_t kBlock = 4096;
    const std::size_t n = std::min(a.size(), b.size());
    TCommonEnds ends;
    std::size_t& head = ends.Head;
    while (head + kBlock <= n && std::memcmp(a.data() + head, b.data() + head, kBlock) == 0) head += kBlock;
    while (head < n && a[head] == b[head]) ++head;
    while (head > 0 && !LineStartInBoth(a, head, b, head)) --head;
    const std::size_t most = n - head;
    std::size_t& tail = ends.Tail;
    while (tail + kBlock <= most &&
           std::memcmp(a.data() + a.size() - tail - kBlock, b.data() + b.size() - tail - kBlock, kBlock) == 0)
        tail += kBlock;
    while (tail < most && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    while (tail > 0 && !LineStartInBoth(a, a.size() - tail, b, b.size() - tail)) --tail;
    return ends;
}

void AddMerged(std::vector<TMergePart>& parts, std::string_view bytes) {
    if (bytes.empty()) return;
    if (parts.empty() || parts.back().Conflict) parts.emplace_back();
    parts.back().Merged.append(bytes);
}

void AddMerged(std::vector<TMergePart>& parts, std::string&& bytes) {
    if (!parts.empty() && !parts.back().Conflict) return AddMerged(parts, std::string_view(bytes));
    if (bytes.empty()) return;
    parts.emplace_back().Merged = std::move(bytes);
}

// The conflict markers are longer than any run of marker characters a line
// starts with, so no line of the texts is taken for one.
unsigned short MarkerSize(const std::vector<const TMergeLines*>& texts) {
    std::size_t longest = 0;
    for (const TMergeLines* text : texts)
        for (const std::string& line : text->Lines) {
            if (line.empty() || !std::strchr("<|=>", line[0])) continue;
            const std::size_t run = line.find_first_not_of(line[0]);
            longest = std::max(longest, run == std::string::npos ? line.size() : run);
        }
    const std::size_t size = std::max<std::size_t>(7, longest + 1);
    if (size > std::numeric_limits<unsigned short>::max())
        throw VeltrikError("Die Zeilen k\xF6nnen nicht zusammengef\xFChrt werden: eine Zeile beginnt mit zu vielen "
                           "gleichen Zeichen.");
    return static_cast<unsigned short>(size);
}

bool IsMarker(std::string_view line, char c, std::size_t size) {
    if (line.size() < size) return false;
    for (std::size_t i = 0; i < size; ++i)
        if (line[i] != c) return false;
    return line.size() == size || line[size] == ' ' || line[size] == '\r';
}

git_merge_file_input Input(const std::string& text) {
    git_merge_file_input in;
    git_merge_file_input_init(&in, GIT_MERGE_FILE_INPUT_VERSION);
    in.ptr = text.data();
    in.size = text.size();
    return in;
}

struct ResultFree {
    void operator()(git_merge_file_result* r) const {
        git_merge_file_result_free(r);
        delete r;
    }
};

} // namespace

namespace {

// libgit2's merge of the three texts, added to parts.
void MergeStretch(std::string_view base, std::string_view mine, std::string_view theirs,
                  std::vector<TMergePart>& parts) {
    InitLibgit2();
    TMergeLines baseLines = Split(base), mineLines = Split(mine), theirLines = Split(theirs);
    const unsigned short markerSize = MarkerSize({&baseLines, &mineLines, &theirLines});
    const std::string baseText = Encode(baseLines), mineText = Encode(mineLines), theirText = Encode(theirLines);
    const git_merge_file_input baseIn = Input(baseText), mineIn = Input(mineText), theirIn = Input(theirText);

    git_merge_file_options options;
    git_merge_file_options_init(&options, GIT_MERGE_FILE_OPTIONS_VERSION);
    options.ancestor_label = "base";
    options.our_label = "mine";
    options.their_label = "theirs";
    options.flags = GIT_MERGE_FILE_STYLE_DIFF3;
    options.marker_size = markerSize;

    std::unique_ptr<git_merge_file_result, ResultFree> result(new git_merge_file_result{});
    if (git_merge_file(result.get(), &baseIn, &mineIn, &theirIn, &options) < 0) {
        const git_error* error = git_error_last();
        throw VeltrikError(std::string("Die Zeilen k\xF6nnen nicht zusammengef\xFChrt werden: ") +
                           (error && error->message ? error->message : "unbekannter Fehler"));
    }
    if (!result->ptr) {
        // Taken for binary: the whole text is one conflict.
        TMergePart whole;
        whole.Conflict = true;
        whole.Base = std::move(baseLines);
        whole.Mine = std::move(mineLines);
        whole.Theirs = std::move(theirLines);
        parts.push_back(std::move(whole));
        return;
    }

    enum class In { Merged, Mine, Base, Theirs } in = In::Merged;
    const std::string_view out(result->ptr, result->len);
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t lf = out.find('\n', start);
        if (lf == std::string_view::npos) lf = out.size();
        const std::string_view line = out.substr(start, lf - start);
        start = lf + 1;
        switch (in) {
        case In::Merged:
            if (IsMarker(line, '<', markerSize)) {
                parts.emplace_back().Conflict = true;
                in = In::Mine;
            } else {
                if (parts.empty() || parts.back().Conflict) parts.emplace_back();
                AddDecoded(line, parts.back().Merged);
            }
            break;
        case In::Mine:
            if (IsMarker(line, '|', markerSize))
                in = In::Base;
            else if (IsMarker(line, '=', markerSize))
                in = In::Theirs;
            else
                AddDecoded(line, parts.back().Mine);
            break;
        case In::Base:
            if (IsMarker(line, '=', markerSize))
                in = In::Theirs;
            else
                AddDecoded(line, parts.back().Base);
            break;
        case In::Theirs:
            if (IsMarker(line, '>', markerSize))
                in = In::Merged;
            else
                AddDecoded(line, parts.back().Theirs);
            break;
        }
    }
}

} // namespace

std::vector<TMergePart> MergeLineTexts(std::string_view base, std::string_view mine, std::string_view theirs) {
    std::vector<TMergePart> parts;
    const TCommonEnds m = CommonEnds(base, mine), t = CommonEnds(base, theirs);
    // The stretch of the base each side replaced, and by what.
    const std::size_t m0 = m.Head, m1 = base.size() - m.Tail, t0 = t.Head, t1 = base.size() - t.Tail;
    const std::string_view mineNew = mine.substr(m.Head, mine.size() - m.Tail - m.Head);
    const std::string_view theirNew = theirs.substr(t.Head, theirs.size() - t.Tail - t.Head);
    if (m1 < t0 || t1 < m0) {
        // Apart by a line at least: both replacements.
        const bool mineFirst = m1 < t0;
        const std::size_t a0 = mineFirst ? m0 : t0, a1 = mineFirst ? m1 : t1;
        const std::size_t b0 = mineFirst ? t0 : m0, b1 = mineFirst ? t1 : m1;
        std::string merged;
        merged.reserve(base.size() + mineNew.size() + theirNew.size());
        merged.append(base.substr(0, a0));
        merged.append(mineFirst ? mineNew : theirNew);
        merged.append(base.substr(a1, b0 - a1));
        merged.append(mineFirst ? theirNew : mineNew);
        merged.append(base.substr(b1));
        AddMerged(parts, std::move(merged));
        return parts;
    }
    // What all three share at the ends is no part of the merge.
    const std::size_t head = std::min(m.Head, t.Head), tail = std::min(m.Tail, t.Tail);
    AddMerged(parts, base.substr(0, head));
    MergeStretch(base.substr(head, base.size() - head - tail), mine.substr(head, mine.size() - head - tail),
                 theirs.substr(head, theirs.size() - head - tail), parts);
    AddMerged(parts, base.substr(base.size() - tail));
    return parts;
}

} // namespace veltrik
