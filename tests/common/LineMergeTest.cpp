// The three-way line merge: what it puts together, what it calls a
// conflict, and the line ends and bytes it keeps.
#include "common/LineMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrik {
namespace {

// The merged text with each conflict written as [mine|theirs] (its lines
// joined by "/").
std::string Shown(const std::vector<TMergePart>& parts) {
    std::string out;
    const auto lines = [](const TMergeLines& side) {
        std::string text;
        for (std::size_t i = 0; i < side.Lines.size(); ++i) text += (i ? "/" : "") + side.Lines[i];
        return text;
    };
    for (const TMergePart& part : parts)
        out += part.Conflict ? "[" + lines(part.Mine) + "|" + lines(part.Theirs) + "]" : part.Merged;
    return out;
}

TEST(MergeLineTexts, PutsTogetherOrNamesTheConflict) {
    const std::string base = "1\n2\n3\n4\n5\n6\n7\n";
    const struct {
        const char* Name;
        std::string Base, Mine, Theirs, Expected;
    } cases[] = {
        {"apart", base, "1\nA\n3\n4\n5\n6\n7\n", "1\n2\n3\n4\n5\nF\n7\n", "1\nA\n3\n4\n5\nF\n7\n"},
        {"apart, the file's first", base, "1\n2\n3\n4\n5\nA\n7\n", "F\n2\n3\n4\n5\n6\n7\n", "F\n2\n3\n4\n5\nA\n7\n"},
        {"each changed twice, interleaved", base, "A\n2\n3\n4\nA\n6\n7\n", "1\n2\nF\n4\n5\n6\nF\n",
         "A\n2\nF\n4\nA\n6\nF\n"},
        {"the same line", base, "1\n2\nA\n4\n5\n6\n7\n", "1\n2\nF\n4\n5\n6\n7\n", "1\n2\n[A|F]4\n5\n6\n7\n"},
        {"next to each other", base, "1\n2\nA\n4\n5\n6\n7\n", "1\n2\n3\nF\n5\n6\n7\n", "1\n2\n[A/4|3/F]5\n6\n7\n"},
        {"the same change on both sides", base, "1\nX\n3\n4\n5\n6\n7\n", "1\nX\n3\n4\n5\n6\n7\n",
         "1\nX\n3\n4\n5\n6\n7\n"},
        {"a line deleted, another changed", base, "1\n2\n3\n4\n5\n6\nA\n", "1\n3\n4\n5\n6\n7\n",
         "1\n3\n4\n5\n6\nA\n"},
        {"appended and changed", base, base + "8\n", "1\nF\n3\n4\n5\n6\n7\n", "1\nF\n3\n4\n5\n6\n7\n8\n"},
        // Each line keeps its own end; a line whose end changed is a changed line.
        {"line ends kept", "1\r\n2\r\n3\r\n4\r\n5\r\n", "1\r\nA\r\n3\r\n4\r\n5\r\n", "1\r\n2\r\n3\r\n4\n5\r\n",
         "1\r\nA\r\n3\r\n4\n5\r\n"},
        {"lone CR", "1\r2\r3\r4\r5\r", "A\r2\r3\r4\r5\r", "1\r2\r3\r4\rF\r", "A\r2\r3\r4\rF\r"},
        {"a line end changed where the other changed the line", "1\n2\n3\n", "1\nA\n3\n", "1\n2\r\n3\n",
         "1\n[A|2]3\n"},
        {"no final break", "1\n2\n3\n4\n5", "1\nA\n3\n4\n5", "1\n2\n3\n4\nF", "1\nA\n3\n4\nF"},
        // Lines that look like conflict markers are lines like any other.
        {"marker-like lines", "<<<<<<< a\n=======\n|||||||\n>>>>>>> b\nx\n", "<<<<<<< a\n=======\nM\n>>>>>>> b\nx\n",
         "<<<<<<< a\n=======\nT\n>>>>>>> b\nx\n", "<<<<<<< a\n=======\n[M|T]>>>>>>> b\nx\n"},
        {"bytes as they are", "\xE4\x81\n2\n3\n\xFF\n", "\xE4\x81\nA\n3\n\xFF\n", "\xE4\x81\n2\n3\n\xFE\n",
         "\xE4\x81\nA\n3\n\xFE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Shown(MergeLineTexts(c.Base, c.Mine, c.Theirs)), c.Expected);
    }
}

TEST(MergeLineTexts, AConflictCarriesTheBaseAndTheLineEnds) {
    const std::vector<TMergePart> parts = MergeLineTexts("1\n2\r\n3\n4\n5\n", "1\nA\r\n3\n4\n5\n", "1\nF\n3\n4\n5\n");
    ASSERT_EQ(parts.size(), 3u);
    ASSERT_TRUE(parts[1].Conflict);
    EXPECT_EQ(parts[1].Base.Lines, std::vector<std::string>{"2"});
    EXPECT_EQ(parts[1].Base.Ends, std::vector<LineEnd>{LineEnd::CrLf});
    EXPECT_EQ(parts[1].Mine.Ends, std::vector<LineEnd>{LineEnd::CrLf});
    EXPECT_EQ(parts[1].Theirs.Ends, std::vector<LineEnd>{LineEnd::Lf});
}

// A NUL byte makes the merge take the text for binary: one conflict over
// the stretch that differs, none of it put together by guessing.
TEST(MergeLineTexts, ABinaryStretchIsOneConflict) {
    using namespace std::string_literals;
    const std::string base = "1\n2\0x\n3\n4\n5\n"s;
    const std::vector<TMergePart> parts =
        MergeLineTexts(base, "1\nA\n3\n4\n5\n", "1\n2\0x\nF\n4\n5\n"s);
    const std::string shown = Shown(parts);
    EXPECT_NE(shown.find('['), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("1\n", 0), 0u) << shown;
}

} // namespace
} // namespace veltrik
