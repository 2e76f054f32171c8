// A count and its noun, and the messages that put a count before a noun.
#include "common/Counted.h"
#include "lists/ItemCheck.h"

#include <gtest/gtest.h>

namespace veltrik {
namespace {

TEST(Counted, OneTakesTheSingular) {
    const struct {
        std::uint64_t Count;
        const char* Expected;
    } cases[] = {{0, "0 Zeilen"}, {1, "1 Zeile"}, {2, "2 Zeilen"}, {11, "11 Zeilen"}, {21, "21 Zeilen"}};
    for (const auto& c : cases) EXPECT_EQ(Counted(c.Count, "Zeile", "Zeilen"), c.Expected);
}

// The check's messages about a line's fields, for one field and more.
TEST(Counted, TheCheckCountsFieldsInTheRightNumber) {
    const struct {
        const char* Line;
        const char* Message;
    } cases[] = {
        // The server reads the line; a field after the blocks is left over.
        {"501,a,b,0,1,,1,,,,,0xFFFFFFFF,7,2,,,,,,{},{},{},x", "Die Zeile hat 23 Felder statt 22."},
        // Too few fields: the server skips the line, counting its fields.
        {"501", "Der Server \xFC" "berspringt die Zeile: sie hat nur 1 der 19 durch Kommas getrennten Felder vor den "
                "Scripts."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const TCheckReport report = CheckItemLines("item_db", {c.Line});
        bool found = false;
        for (const TCheckProblem& p : report.Problems) found = found || report.Message(p) == c.Message;
        EXPECT_TRUE(found);
    }
}

} // namespace
} // namespace veltrik
