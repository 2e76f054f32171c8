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
    std::string Merged;             // when no conflict: the bytes, line ends as in the texts
    TMergeLines Base, Mine, Theirs; // when a conflict: the base's lines and each side's
};

// The merge of `mine` and `theirs`, both made from `base`, in the order of
// the text; consecutive parts never are both free of conflict. Lines are
// split as SplitLinesKeepingEnds splits them. Only the stretch between the
// lines all three share at the start and at the end goes to the merge, and
// when each side changed one stretch of its own, at least a line apart from
// the other's, both are taken without it (as it would take them), so one
// change in a long file costs little more than reading it. A text the merge
// takes for binary (a NUL byte) gives one conflict over the stretch. Throws
// VeltrikError when the merge fails.
std::vector<TMergePart> MergeLineTexts(std::string_view base, std::string_view mine, std::string_view theirs);

} // namespace veltrik
