/*
 * Checks path handling in two halves: pure text functions, run through tables of input and
 * expected result, and functions that touch the work folder, the environment or the disk. The disk
 * tests share a fixture on TempFolderTest, which supplies the temporary root mRoot, At() for paths
 * below it and helpers to write and read files. The work folder, TMPDIR and the temporary folder
 * override belong to the process, not to one call, so the order of the steps inside a test
 * matters. Failure shows as an empty string, false, zero or a null file.
 */
#include "zudavi/base/zozpathutils.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

using namespace zudavi;
using zudavi_test::TempFolderTest;

namespace {

// Uses lstat, so a link that points to a folder does not count as one.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPresent(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

struct TextCase
{
    const char* path;
    const char* expected;
};

// Both separators come out as '/', and a '..' takes away the part before it when there is one. In
// 'x/../../y' the first '..' removes x, the second finds nothing left and stays, giving '../y'.
// With a leading '/' there is nothing to climb to, so the result is empty instead.
const TextCase kCleanCases[] = {
    {"a\\b/../c", "a/c"},
    {"/../a", ""}, // climbs above the root
    {"./", ""},
    {"/", "/"},
    {"../../x", "../../x"},
    {"a/./b//c/", "a/b/c"},
    {"C:\\dir\\..\\x", "C:/x"},
    {"\\a\\b", "a/b"}, // a leading '\' is relative
    {"x/../../y", "../y"},
    {"/a/b/../../c", "/c"},
    {"//a//", "/a"},
    {"a/..", ""},
    {"", ""},
};

TEST(ZozPathUtilsClean, Normalises)
{
    for (const TextCase& c : kCleanCases)
        EXPECT_STREQ(ZozPathUtils::Clean(c.path), c.expected) << c.path;
    EXPECT_STREQ(ZozPathUtils::Clean(nullptr), "");
}

TEST(ZozPathUtilsBind, JoinsRootAndName)
{
    struct Case
    {
        const char* root;
        const char* name;
        bool clean;
        const char* expected;
    };
    // An absolute name replaces the root, and an empty or null root still gets a '/', so the
    // result is absolute. Without cleaning, a trailing '\' on the root counts as the separator and
    // is kept; with it, 'dir\x' becomes 'dir/x'.
    const Case kCases[] = {
        {"dir", "x", false, "dir/x"},       {"dir/", "x", false, "dir/x"},  {"dir\\", "x", false, "dir\\x"},
        {"dir\\", "x", true, "dir/x"},      {"", "x", false, "/x"},         {"root", "/abs", false, "/abs"},
        {"root", "a/../b", true, "root/b"}, {"dir", "x/", false, "dir/x/"}, {nullptr, "x", true, "/x"},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(ZozPathUtils::Bind(c.root, c.name, c.clean), c.expected)
            << (c.root ? c.root : "(null)") << " + " << c.name;
}

TEST(ZozPathUtilsNames, FolderFileAndExtension)
{
    // The folder is the text before the last separator, without that separator. A file in the root
    // and a bare name both give an empty string, so a caller cannot tell '/file' from 'file' by
    // it.
    const TextCase kFolders[] = {{"/file", ""}, {"a/b/", "a/b"}, {"a\\b", "a"}, {"name", ""}, {"/a/b", "/a"}};
    for (const TextCase& c : kFolders)
        EXPECT_STREQ(ZozPathUtils::GetFolderName(c.path), c.expected) << c.path;

    EXPECT_STREQ(ZozPathUtils::GetFileName("a/b.c.d", true), "b.c.d");
    // Cuts at the last dot alone: 'b.c.d' leaves 'b.c', and '.hidden', whose one dot comes first,
    // leaves nothing.
    EXPECT_STREQ(ZozPathUtils::GetFileName("a/b.c.d", false), "b.c");
    EXPECT_STREQ(ZozPathUtils::GetFileName("a\\b", true), "b");
    EXPECT_STREQ(ZozPathUtils::GetFileName(".hidden", false), "");
    EXPECT_STREQ(ZozPathUtils::GetFileName("plain", false), "plain");

    const TextCase kExtensions[] = {{"a.b/c", ""}, {".hidden", "hidden"}, {"a/b.c.d", "d"}, {"a.b\\c", ""}, {"x", ""}};
    for (const TextCase& c : kExtensions)
        EXPECT_STREQ(ZozPathUtils::GetExtensionName(c.path), c.expected) << c.path;

    EXPECT_TRUE(ZozPathUtils::IsRelative("a/b"));
    EXPECT_TRUE(ZozPathUtils::IsRelative("\\a"));
    // A drive letter does not make a path absolute here; a leading '/' does. Null is not relative
    // either, so false does not prove an absolute path.
    EXPECT_TRUE(ZozPathUtils::IsRelative("C:/a"));
    EXPECT_FALSE(ZozPathUtils::IsRelative("/a"));
    EXPECT_FALSE(ZozPathUtils::IsRelative(nullptr));
}

TEST(ZozPathUtilsChangeExtension, ChangesTheLastComponentOnly)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // The extension is searched for after the last separator, and the new one is appended when
    // there is none. For 'd/scene.zoz.d/scene.zoz' a plain text replacement of '.zoz' would hit
    // the folder first.
    const Case kCases[] = {
        {"dir/scene.zoz", ".zom", "dir/scene.zom"},
        {"dir/scene", ".zom", "dir/scene.zom"},
        {"d.x/scene", ".zom", "d.x/scene.zom"},     // the folder's dot is no extension
        {"a.zoz.zoz", ".x", "a.zoz.x"},             // the last of two equal extensions
        {"scene/scene", ".zom", "scene/scene.zom"}, // a folder part equal to the name stays
        {"d/scene.zoz.d/scene.zoz", ".zom", "d/scene.zoz.d/scene.zom"},
        {"a.b.", ".zom", "a.b.zom"},  // an empty extension
        {".hidden", ".zom", ".zom"},  // a name that is all extension
        {"dir/", ".zom", "dir/.zom"}, // no file name
        {"", ".zom", ".zom"},
        {"C:\\m\\file.ZOZ", ".zom", "C:\\m\\file.zom"}, // separators are kept as given
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(ZozPathUtils::ChangeExtension(c.path, c.extension), c.expected) << c.path;
}

TEST(ZozPathUtilsDrive, ExtractsDrivesAndShares)
{
    // The drive comes back in upper case. A share runs to the fourth separator:
    // '//server/share/dir' is cut after 'share', and '//server' has too few separators to name
    // one.
    const TextCase kCases[] = {
        {"c:\\x", "C:"},
        {"a:b:c", "A:B:"}, // up to the last ':'
        {"//server/share/dir", "//SERVER/SHARE"},
        {"\\\\srv\\sh\\d\\e", "\\\\SRV\\SH"},
        {"//server/share", "//SERVER/SHARE"}, // exactly three separators: whole
        {"//server", ""},
        {"/\\srv/sh/d", ""}, // the two leading separators differ
        {"/a/b", ""},
        {"", ""},
    };
    for (const TextCase& c : kCases)
        EXPECT_STREQ(ExtractDrive(c.path), c.expected) << c.path;

    std::string longPath = "C:" + std::string(1030, 'a'); // 1,032 characters: over the capacity
    EXPECT_STREQ(ExtractDrive(longPath.c_str()), "");
    // The limit is 1,031 characters of input, although the drive itself has two: 'C:' and 1,029
    // letters pass, one more is refused with an empty string.
    EXPECT_STREQ(ExtractDrive(longPath.substr(0, 1031).c_str()), "C:");

    EXPECT_STREQ(ExtractFilePathNoDrive("C:\\a\\f"), "\\a/");
    EXPECT_STREQ(ExtractFilePathNoDrive("/a/b/f"), "/a/b/");
}

TEST(ZozPathUtilsSplitDirs, CutsInPlace)
{
    ZozString path("/a/b/");
    char* parts[kZozMaxDirParts];
    // The result is the number of separators less one, which is also the index of the last part:
    // '/a/b/' has three, giving 2, with the empty text after the last one as parts[2].
    ASSERT_EQ(SplitDirs(path, parts), 2);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[1], "b");
    EXPECT_STREQ(parts[2], "");

    ZozString head("x/y");
    ASSERT_EQ(SplitDirs(head, parts), 0); // the text before the first separator is not collected
    EXPECT_STREQ(parts[0], "y");

    // Separators beyond the array are counted but not stored.
    ZozString many("/a/b/c/d");
    char* two[2] = {nullptr, nullptr};
    // Four separators give 3 though two slots exist, so a caller must check the result against the
    // array size before using it as an index.
    EXPECT_EQ(SplitDirs(many, two, 2), 3);
    EXPECT_STREQ(two[1], "b");
}

TEST(ZozPathUtilsRelative, PathsBetweenFolders)
{
    struct Case
    {
        const char* from;
        const char* to;
        const char* expected;
    };
    // The last component of the first path is taken as a file name and dropped. From '/a/b/f' to
    // '/a/c/g' the folders share 'a', so 'b' costs one '..' and 'c/g' follows. With no shared
    // folder, three levels below the root cost three.
    const Case kCases[] = {
        {"/a/b/f", "/a/c/g", "../c/g"},
        {"/a/b/f", "/a/b/c/g", "c/g"},
        {"/a/b/f", "/a/b/g", "g"},
        {"/A/B/f", "/a/b/g", "g"}, // folders compare without case
        {"/a/b/c/f", "/x/g", "../../../x/g"},
        {"C:\\a\\f", "D:\\a\\g", "D:\\a\\g"}, // another drive: unchanged
        {"C:/a/b/f", "c:/a/g", "../g"},
        {"/a\\b\\f", "/a/c\\g", "../c/g"},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(ZozPathUtils::GetRelativePath(c.from, c.to), c.expected) << c.from << " -> " << c.to;

    const Case kFileCases[] = {
        {"/a/b/", "/a/b/t.png", "/t.png"},
        {"/a/b/", "/a/c/t.png", "../c/t.png"},
        {"/a/b/scene.zoz", "/a/b/m/t.png", "m/t.png"},
    };
    for (const Case& c : kFileCases)
        EXPECT_STREQ(ZozPathUtils::GetRelativeFilePath(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(ZozPathUtilsRelative, RefusesMorePartsThanItHolds)
{
    std::string deep = "/";
    for (int i = 0; i < 140; ++i)
        deep += "d/";
    EXPECT_STREQ(ZozPathUtils::GetRelativePath((deep + "f").c_str(), "/d/g"), "");
    EXPECT_STREQ(ZozPathUtils::GetRelativePath("/d/f", (deep + "g").c_str()), "");
}

class ZozPathUtilsFolderTest : public TempFolderTest
{
};

TEST_F(ZozPathUtilsFolderTest, ResolvesAgainstTheWorkFolder)
{
    EnterRoot();
    EXPECT_STREQ(ZozGetCurrentWorkPath(), mRoot.c_str());
    EXPECT_STREQ(ZozPathUtils::Resolve("x/../y"), (mRoot + "/y").c_str());
    EXPECT_STREQ(ZozPathUtils::Resolve("/a/./b/"), "/a/b");
    EXPECT_STREQ(ZozPathUtils::Resolve(nullptr), "");

    // A file name without a folder is taken relative to the work folder.
    EXPECT_STREQ(ZozPathUtils::GetRelativeFilePath((mRoot + "/s.zoz").c_str(), "t.png"), "/t.png");

    ZozSetCurrentWorkPath("/");
    EXPECT_STREQ(ZozGetCurrentWorkPath(), "/");
    EXPECT_STREQ(ZozPathUtils::Resolve("a"), "/a");
}

TEST_F(ZozPathUtilsFolderTest, WorkFolderBeyondCapacityIsRefused)
{
    EnterRoot();
    std::string name(200, 'd');
    // Each level adds 201 characters, a '/' and the 200 of the name. The loop stops when one more
    // would pass 1,047, and the single level after it then does. The steps are relative, so no
    // long path is handed to mkdir or chdir.
    while (ZozGetCurrentWorkPath().GetLen() + 201 <= 1047) {
        ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
        ASSERT_EQ(chdir(name.c_str()), 0);
    }
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    ASSERT_EQ(chdir(name.c_str()), 0); // now over 1,047 characters
    EXPECT_STREQ(ZozGetCurrentWorkPath(), "");
    // Not resolved against the temporary folder instead.
    EXPECT_STREQ(ZozPathUtils::Resolve("a"), "");
    EXPECT_STREQ(ZozPathUtils::Resolve("/a"), "/a");
}

TEST(ZozPathUtilsEnvironment, ApplicationDirectoryHoldsTheExecutable)
{
    ZozString folder = ZozGetApplicationDirectory();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLen() - 1], '/');
    EXPECT_TRUE(ZozPathUtils::Exist(folder));
    EXPECT_STREQ(ZozGetEnv(nullptr), "");
    EXPECT_STREQ(ZozGetEnv("ZOZ_SURELY_UNSET_VARIABLE"), "");
}

TEST_F(ZozPathUtilsFolderTest, TemporaryFolderRules)
{
    struct Case
    {
        const char* tmpdir; // null: unset
        const char* expected;
    };
    // A '/' is added unless the value already ends in one. An empty value therefore gives the
    // root, not '/tmp/', and a closing '\' does not count as a separator.
    const Case kCases[] = {
        {"/var/t", "/var/t/"}, {"/var/t/", "/var/t/"}, {"", "/"}, {"a\\", "a\\/"}, {nullptr, "/tmp/"}};
    for (const Case& c : kCases) {
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            unsetenv("TMPDIR");
        EXPECT_STREQ(ZozGetSystemTempPath(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }

    std::string longest(258, 't'); // 259 with the added '/'
    setenv("TMPDIR", longest.c_str(), 1);
    EXPECT_EQ(ZozGetSystemTempPath().GetLen(), 259);
    // With the '/' this would be 260 characters, one over the limit, and the result is empty
    // rather than cut.
    setenv("TMPDIR", (longest + "t").c_str(), 1);
    EXPECT_STREQ(ZozGetSystemTempPath(), "");

    setenv("TMPDIR", "/var/t", 1);
    EXPECT_TRUE(ZozSetSystemTempPath("/over"));
    EXPECT_STREQ(ZozGetSystemTempPath(), "/over"); // used as stored
    // 260 characters are refused and the earlier override stays in force; 259 are accepted.
    EXPECT_FALSE(ZozSetSystemTempPath(std::string(260, 'o').c_str()));
    EXPECT_STREQ(ZozGetSystemTempPath(), "/over");
    EXPECT_TRUE(ZozSetSystemTempPath(std::string(259, 'o').c_str()));
    EXPECT_EQ(ZozGetSystemTempPath().GetLen(), 259);
    EXPECT_TRUE(ZozSetSystemTempPath(nullptr));
    EXPECT_STREQ(ZozGetSystemTempPath(), "/var/t/");
}

TEST_F(ZozPathUtilsFolderTest, GetTempPathWritesOnlyWhatFits)
{
    char buffer[16];
    // GetTempPath reads TMPDIR and passes the override by: with '/ignored' set, the answer is
    // still '/var/t/'.
    ZozSetSystemTempPath("/ignored");
    setenv("TMPDIR", "/var/t", 1);
    std::memset(buffer, 'x', sizeof buffer);
    // The size must cover the closing zero, while the result does not count it. When it is too
    // small nothing is written, which the 'x' in the buffer shows.
    EXPECT_EQ(GetTempPath(7, buffer), 0); // "/var/t/" needs 8 bytes
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetTempPath(8, buffer), 7);
    EXPECT_STREQ(buffer, "/var/t/");

    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPath(5, buffer), 0);
    EXPECT_EQ(GetTempPath(6, buffer), 5);
    EXPECT_STREQ(buffer, "/tmp/");
    EXPECT_EQ(GetTempPath(0, nullptr), 0);
    // Clears the override, which would otherwise outlast this test.
    ZozSetSystemTempPath(nullptr);
}

TEST_F(ZozPathUtilsFolderTest, CreateMakesParents)
{
    EnterRoot();
    EXPECT_TRUE(ZozPathUtils::Create("a/b/c"));
    EXPECT_TRUE(IsFolder(At("a")) && IsFolder(At("a/b")) && IsFolder(At("a/b/c")));
    EXPECT_TRUE(ZozPathUtils::Create(At("a/b").c_str())); // existing
    // Backslashes, the '.' and the closing separator are cleaned away first, so this makes d and
    // d/e.
    EXPECT_TRUE(ZozPathUtils::Create((mRoot + "\\d\\.\\e\\").c_str()));
    EXPECT_TRUE(IsFolder(At("d/e")));

    WriteFile(At("f"), "x");
    EXPECT_FALSE(ZozPathUtils::Create("f/g"));
    EXPECT_FALSE(ZozPathUtils::Create(""));
    EXPECT_FALSE(ZozPathUtils::Create(nullptr));

    std::string tooLong = "long/" + std::string(1019, 'n'); // 1,024 characters
    EXPECT_FALSE(ZozPathUtils::Create(tooLong.c_str()));
    // The length is refused before the first folder is made; otherwise the parent 'long' would be
    // left behind.
    EXPECT_FALSE(IsPresent(At("long")));

    EXPECT_TRUE(ZozPathUtils::Exist(At("a").c_str()));
    EXPECT_FALSE(ZozPathUtils::Exist(At("f").c_str())); // a file is no folder
    EXPECT_FALSE(ZozPathUtils::Exist(At("missing").c_str()));
}

TEST_F(ZozPathUtilsFolderTest, DeleteRemovesLinksWithoutFollowing)
{
    ASSERT_EQ(mkdir(At("keep").c_str(), 0755), 0);
    WriteFile(At("keep/precious"), "data");
    ASSERT_EQ(mkdir(At("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(At("tree/sub").c_str(), 0755), 0);
    WriteFile(At("tree/sub/file"), "x");
    // One link to a folder and one to a file, both leading out of the tree. Following either could
    // destroy 'precious', which the check after the deletion reads back.
    ASSERT_EQ(symlink(At("keep").c_str(), At("tree/link").c_str()), 0);
    ASSERT_EQ(symlink(At("keep/precious").c_str(), At("tree/sub/filelink").c_str()), 0);

    EXPECT_TRUE(ZozPathUtils::Delete(At("tree").c_str()));
    EXPECT_FALSE(IsPresent(At("tree")));
    EXPECT_EQ(ReadFile(At("keep/precious")), "data");

    // A link given as the path is removed itself; its target keeps its contents.
    ASSERT_EQ(symlink(At("keep").c_str(), At("top").c_str()), 0);
    EXPECT_TRUE(ZozPathUtils::Delete(At("top").c_str()));
    EXPECT_FALSE(IsPresent(At("top")));
    EXPECT_EQ(ReadFile(At("keep/precious")), "data");

    WriteFile(At("plain"), "x");
    EXPECT_TRUE(ZozPathUtils::Delete(At("plain").c_str()));
    EXPECT_FALSE(ZozPathUtils::Delete("a"));
    EXPECT_FALSE(ZozPathUtils::Delete(nullptr));
    EXPECT_FALSE(ZozPathUtils::Delete(("/" + std::string(1000, 'x')).c_str()));

    // Children are reached from their folder, not by path: a tree deeper than the path capacity goes too.
    std::string deep = At("deep");
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    for (std::string path = deep; path.size() < 1300;) {
        path += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        WriteFile(path + "/f", "x");
    }
    EXPECT_TRUE(ZozPathUtils::Delete(deep.c_str()));
    EXPECT_FALSE(IsPresent(deep));
}

TEST_F(ZozPathUtilsFolderTest, IsEmptyExaminesEveryEntry)
{
    // A missing folder counts as empty, so true does not prove that it exists.
    EXPECT_TRUE(ZozPathUtils::IsEmpty(At("missing").c_str()));
    ASSERT_EQ(mkdir(At("e").c_str(), 0755), 0);
    EXPECT_TRUE(ZozPathUtils::IsEmpty(At("e").c_str()));
    WriteFile(At("e/one"), "");
    EXPECT_FALSE(ZozPathUtils::IsEmpty(At("e").c_str()));
}

TEST_F(ZozPathUtilsFolderTest, TemporaryNames)
{
    ZozString name = ZozPathUtils::GenerateFileName(mRoot.c_str(), "tolp");
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_FALSE(IsPresent(name.Buffer())); // a name only

    ZozString first, second;
    FILE* a = ZozPathUtils::CreateTemporaryFile(mRoot.c_str(), "tolp", nullptr, first);
    FILE* b = ZozPathUtils::CreateTemporaryFile((mRoot + "/").c_str(), "tolp", "wb+", second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string(first.Buffer()).rfind(mRoot + "/tolp", 0), 0u) << first.Buffer();
    struct stat info;
    ASSERT_EQ(stat(first, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::fputs("abc", a), 1);
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(ReadFile(first.Buffer()), "abc");

    // Without a folder the temporary folder is used.
    setenv("TMPDIR", mRoot.c_str(), 1);
    ZozString third;
    FILE* c = ZozPathUtils::CreateTemporaryFile(nullptr, "p", nullptr, third);
    ASSERT_NE(c, nullptr);
    std::fclose(c);
    EXPECT_EQ(std::string(third.Buffer()).rfind(mRoot + "/p", 0), 0u) << third.Buffer();

    ZozString none;
    EXPECT_EQ(ZozPathUtils::CreateTemporaryFile(At("missing").c_str(), "p", nullptr, none), nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

// A generated name lies in a folder of its own, made fresh for it and closed to others, so no other process can
// take the name or plant a link there between the choice and the use.
TEST_F(ZozPathUtilsFolderTest, GeneratedNamesLieInPrivateFolders)
{
    setenv("TMPDIR", mRoot.c_str(), 1);
    struct Case
    {
        std::string mFolder;
        const char* mPrefix;
    };
    // An empty folder falls back to TMPDIR, which is mRoot here, so the same checks fit the four
    // cases. A null prefix is accepted.
    const Case kCases[] = {{mRoot, "tolp"}, {mRoot + "/", "tolp"}, {"", "x"}, {mRoot, nullptr}};
    std::string previous;
    for (const Case& c : kCases) {
        const std::string name = ZozPathUtils::GenerateFileName(c.mFolder.c_str(), c.mPrefix).Buffer();
        const std::string parent = name.substr(0, name.rfind('/'));
        EXPECT_EQ(parent.rfind(mRoot + "/", 0), 0u) << name;
        // No further '/' after 'mRoot/': the private folder lies directly in mRoot.
        EXPECT_EQ(parent.find('/', mRoot.size() + 1), std::string::npos) << name;
        EXPECT_NE(parent, previous) << name;
        previous = parent;
        struct stat info;
        ASSERT_EQ(lstat(parent.c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << name;
        EXPECT_EQ(info.st_uid, geteuid()) << name;
        EXPECT_FALSE(IsPresent(name)) << name;
    }
    EXPECT_TRUE(ZozPathUtils::GenerateFileName(At("missing").c_str(), "p").IsEmpty());
}

} // namespace
