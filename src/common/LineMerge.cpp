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

void AddDecoded(std::string_view line, TMergeLines& to) {
    std::size_t crs = 0;
    while (crs < 3 && crs < line.size() && line[line.size() - 1 - crs] == '\r') ++crs;
    to.Lines.emplace_back(line.substr(0, line.size() - crs));
    to.Ends.push_back(EndOfCrs(crs));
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

std::vector<TMergePart> MergeLineTexts(std::string_view base, std::string_view mine, std::string_view theirs) {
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
    std::vector<TMergePart> parts;
    if (!result->ptr) {
        // Taken for binary: the whole text is one conflict.
        TMergePart whole;
        whole.Conflict = true;
        whole.Base = std::move(baseLines);
        whole.Mine = std::move(mineLines);
        whole.Theirs = std::move(theirLines);
        parts.push_back(std::move(whole));
        return parts;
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
    return parts;
}

} // namespace veltrik
