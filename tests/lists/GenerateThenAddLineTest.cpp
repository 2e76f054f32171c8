// "ERSTELLEN2": generation first, and the created-items list takes the line
// only when the generation succeeded.
#include "lists/ItemList.h"

#include "common/Error.h"
#include "generate/ItemLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrik {
namespace {

using Lines = std::vector<std::string>;

struct GenerateThenAddLineTest : ::testing::Test {
    // Adds through the list, as the created-items window does.
    void Run() {
        GenerateThenAddLine(item, state, texts, [this](std::string line) {
            // The texts are complete when the line is handed over.
            addedWithStatement = texts.SqlStatement;
            list.AddLine(std::move(line));
        });
    }

    ItemList list{ListKind::Created};
    TItemDefinition item;
    TGeneratorState state;
    TItemTexts texts;
    std::string addedWithStatement;
};

TEST_F(GenerateThenAddLineTest, AddsTheNewItemLineOnce) {
    list.AddLine("kept");
    item.Id = "30001";
    item.ItemName = "Red_Ribbon";
    Run();
    TGeneratorState expectedState;
    TItemTexts expected;
    GenerateItemTexts(item, expectedState, expected);
    EXPECT_EQ(texts.ItemLine, expected.ItemLine);
    EXPECT_EQ(list.Lines(), (Lines{"kept", expected.ItemLine}));
    EXPECT_EQ(addedWithStatement, expected.SqlStatement);
    EXPECT_TRUE(list.Unsaved());

    // A second run adds the line again.
    Run();
    EXPECT_EQ(list.Lines(), (Lines{"kept", expected.ItemLine, expected.ItemLine}));
}

TEST_F(GenerateThenAddLineTest, AFailedGenerationAddsNothing) {
    const struct {
        const char* Name;
        void (*Spoil)(TItemDefinition&);
        const char* Named; // what the error names
    } cases[] = {
        {"location mask no number",
         [](TItemDefinition& i) {
             i.UseLocationMaskFromFile = true;
             i.LocationMaskFromFile = "abc";
         },
         "'abc'"},
        {"comma in the name", [](TItemDefinition& i) { i.DisplayName = "Red, Ribbon"; }, "(DisplayName)"},
        {"unbalanced script", [](TItemDefinition& i) { i.Script = "bonus bStr,2; {"; }, "(Script)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TItemDefinition spoilt = item;
        c.Spoil(spoilt);
        bool added = false;
        try {
            GenerateThenAddLine(spoilt, state, texts, [&](std::string) { added = true; });
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Named), std::string::npos) << error.what();
        }
        EXPECT_FALSE(added);
    }
}

} // namespace
} // namespace veltrik
