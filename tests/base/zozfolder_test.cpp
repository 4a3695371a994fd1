/*
 * Lists real folders through ZozFolder and compares the entries with what was put there. Open
 * already stands on the first entry, so the walks read before they call Next, and Next answers
 * false once the entries run out. After Close or a failed Open the entry name is empty.
 */
#include "zudavi/base/zozfolder.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

using namespace zudavi;

namespace {

class ZozFolderTest : public zudavi_test::TempFolderTest
{
};

TEST_F(ZozFolderTest, ListsEveryEntryWithTypeAndExtension)
{
    ASSERT_EQ(mkdir(At("sub").c_str(), 0755), 0);
    WriteFile(At("b.c.d"), "");
    WriteFile(At("noext"), "");
    ASSERT_EQ(symlink(At("sub").c_str(), At("link").c_str()), 0);

    struct Seen
    {
        int type;
        std::string extension;
    };
    // Keyed by name, since the system hands out folder entries in no fixed order.
    std::map<std::string, Seen> seen;
    ZozFolder folder;
    ASSERT_TRUE(folder.Open(mRoot.c_str()));
    EXPECT_TRUE(folder.IsOpen());
    do
        seen[folder.GetEntryName().Buffer()] = {folder.GetEntryType(), folder.GetEntryExtension()};
    while (folder.Next());
    EXPECT_FALSE(folder.Next());

    // The four entries made above plus "." and "..".
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen["."].type, 1);
    EXPECT_EQ(seen["."].extension, "");
    EXPECT_EQ(seen[".."].extension, "");
    EXPECT_EQ(seen["sub"].type, 1);
    EXPECT_EQ(seen["link"].type, 1); // examined through the link
    EXPECT_EQ(seen["b.c.d"].type, 0);
    EXPECT_EQ(seen["b.c.d"].extension, "d");
    EXPECT_EQ(seen["noext"].extension, "");
}

TEST_F(ZozFolderTest, OpenSkipsADrive)
{
    ZozFolder folder;
    // With the drive prefix dropped nothing is left of the path, and that has to mean the root
    // folder.
    ASSERT_TRUE(folder.Open("C:")); // the root
    folder.Close();
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_STREQ(folder.GetEntryName(), "");

    WriteFile(At("only"), "");
    ASSERT_TRUE(folder.Open(("C:" + mRoot).c_str())); // open again after Close
    bool found = false;
    do
        found = found || folder.GetEntryName() == "only";
    while (folder.Next());
    EXPECT_TRUE(found);
}

TEST_F(ZozFolderTest, MissingFolder)
{
    ZozFolder folder;
    EXPECT_FALSE(folder.Open(At("missing").c_str()));
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_FALSE(folder.Next());
    EXPECT_STREQ(folder.GetEntryName(), "");
    EXPECT_EQ(folder.GetEntryType(), 0);
    EXPECT_STREQ(folder.GetEntryExtension(), "");
    EXPECT_FALSE(folder.Open(nullptr));
    folder.Close();
}

} // namespace
