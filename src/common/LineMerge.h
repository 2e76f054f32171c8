#pragma once
// Three-way merge of the lines of a text file (libgit2's git_merge_file):
// what two sides made of one base. A line's end is part of the line, so a
// line whose end changed is a changed line.
#include "common/LineFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

struct TMergeLines {
    std::vector<std::string> Lines;
    std::vector<LineEnd> Ends; // one per line
};

// A stretch of the merged text: lines that follow from the sides (a change
// made by one side only, or the same change made by both), or a conflict,
// where both sides changed the same lines of the base differently.
struct TMergePart {
    bool Conflict = false;
    TMergeLines Merged;              // when no conflict
    TMergeLines Base, Mine, Theirs;  // when a conflict: the base's lines and each side's
};

// The merge of `mine` and `theirs`, both made from `base`, in the order of
// the text; consecutive parts never are both free of conflict. Texts are
// split as SplitLinesKeepingEnds splits them. A text the merge takes for
// binary (a NUL byte) gives one conflict over the whole text. Throws
// VeltrikError when the merge fails.
std::vector<TMergePart> MergeLineTexts(std::string_view base, std::string_view mine, std::string_view theirs);

} // namespace veltrik
