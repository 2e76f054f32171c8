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
        {"501", "Die Zeile hat 1 Feld statt 22."},
        {"501,Red_Potion", "Die Zeile hat 2 Felder statt 22."},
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
