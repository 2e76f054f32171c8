#pragma once
// How much of a text from outside (a server, a file, a database, the user)
// a window shows at once. The cut text ends with "…"; whoever shows it keeps
// the whole text where the user can still read it (a message box's details).
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrik {

struct TDisplayLimits {
    std::size_t Characters; // of the whole text
    std::size_t Lines;      // line breaks ('\n') count
    std::size_t Word;       // characters of a run without blanks
};

// Message boxes, labels, tooltips: a few lines of normal words. A word
// longer than a line of the box (a URL, a run of markup) is cut on its
// own, so the words after it, the reason of a failure, still show.
inline constexpr TDisplayLimits kMessageLimits{300, 12, 80};
// A list cell holds one line of a file, read by scrolling sideways: real
// item lines reach several hundred characters and are shown whole.
inline constexpr TDisplayLimits kCellLimits{4096, 1, 4096};
// The whole text, where it is read on purpose (a message box's details),
// still within a bound.
inline constexpr TDisplayLimits kDetailLimits{262144, 262144, 262144};

struct TDisplayCut {
    std::string Text; // UTF-8
    bool Cut = false; // something was left out
};

// The UTF-8 text within the limits: counted in characters (code points),
// never split inside one. Each cut, of a word, of the last line or of the
// whole text, is marked by "…"; blanks before a cut are dropped.
TDisplayCut CutForDisplay(std::string_view utf8, const TDisplayLimits& limits = kMessageLimits);

} // namespace veltrik
