#include "common/LineList.h"
#include "common/Error.h"
#include "common/Path.h"

#include <gtest/gtest.h>

using namespace veltrik;

TEST(Path, FolderTextThenNameWithBackslashesTurned) {
    struct Case {
        std::string folder, name, posix;
    };
    const Case cases[] = {
        {"/srv/db", "\\item_db.txt", "/srv/db/item_db.txt"},
        {"", "\\item_db.txt", "/item_db.txt"},
        {"", "cur\\cursor.anis", "cur/cursor.anis"},
        {"/srv/db/", "\\item_db.txt", "/srv/db//item_db.txt"},
        {"rel", "created.txt", "relcreated.txt"},
        {"", "conf.ini", "conf.ini"},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(BuildPath(c.folder, c.name), c.folder + c.name);
#else
        EXPECT_EQ(BuildPath(c.folder, c.name), c.posix);
#endif
    }
}

TEST(LineList, IndexRules) {
    LineList list;
    EXPECT_THROW(list.At(0), VeltrikError);
    EXPECT_THROW(list.Set(1, "x"), VeltrikError);
    EXPECT_EQ(list.Count(), 0u);
    list.Set(0, "a");
    list.Set(1, "b");
    list.Set(0, "A");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"A", "b"}));
    try {
        list.At(2);
        FAIL();
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find("2"), std::string::npos);
    }
    EXPECT_THROW(list.Set(3, "d"), VeltrikError);
    EXPECT_EQ(list.Count(), 2u);
}
