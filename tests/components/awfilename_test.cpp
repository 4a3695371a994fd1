/*
 * Checks how paths are normalised, split and joined, and how the temporary folder and the names
 * inside it are chosen, created and cleaned up. The first tests are pure text work driven by
 * tables, where each row pairs an input with its expected parts. The AwTemp tests touch the disk
 * and process-wide state: the TMPDIR variable, the override set by setTempDirectory and the
 * working folder. The override takes precedence over TMPDIR, which takes precedence over "/tmp".
 */
#include "components/aw/awOS/filename.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

using awOS::Filename;
using awString::IString;

namespace {

std::wstring wide(const char* s)
{
    return IString(s, awString::kUTF8, nullptr).str();
}

} // namespace

TEST(AwFilename, Canonical)
{
    // A ".." cancels the ordinary name before it. In "a/../../b" the first one removes a and the
    // second has nothing left to cancel, so it stays and gives "../b". In an absolute path the
    // surplus is dropped instead, as the root has no parent. A final "a/.." and an inner "." are
    // kept as written.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"a//b///c/", "a/b/c"},
        {"/", "/"},
        {"//", "/"},
        {"/x/y/../z", "/x/z"},
        {"a/../b", "b"},
        {"a/../../b", "../b"},
        {"./../x", "../x"},
        {"../../x", "../../x"},
        {"/../x", "/x"},
        {"/../../x", "/x"},
        {"a/..", "a/.."},
        {"a/./b", "a/./b"},
        {"", ""},
        {"x/a/../../b", "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Filename(IString(c.in, awString::kUTF8, nullptr)).asIString().str(), wide(c.out)) << c.in;
    // The second argument makes the backslash the separator: the doubled one collapses, b is
    // cancelled and the trailing one goes.
    EXPECT_EQ(Filename(IString(L"a\\\\b\\..\\c\\"), L'\\').asIString().str(), L"a\\c");
    // Long runs of parent steps resolve in one pass.
    std::wstring runs;
    for (int i = 0; i < 20000; ++i)
        runs += L"/d/..";
    // Each "/d/.." pair cancels itself, leaving "/../../x", which stops at the root. With the
    // leading "a" on the next line, one ".." removes a and the other survives as "../x".
    EXPECT_EQ(Filename(IString((runs + L"/../../x").c_str())).asIString().str(), L"/x");
    EXPECT_EQ(Filename(IString((L"a" + runs + L"/../../x").c_str())).asIString().str(), L"../x");
}

TEST(AwFilename, Split)
{
    // The suffix is what follows the last dot, so "libz.so.1" splits into "libz.so" and "1". A
    // leading dot counts too: ".profile" has an empty trunk and the suffix "profile".
    const struct
    {
        const char* path;
        const char* dir;
        const char* base;
        const char* trunk;
        const char* suffix;
    } cases[] = {
        {"/usr/lib/libz.so.1", "/usr/lib", "libz.so.1", "libz.so", "1"},
        {"/x", "/", "x", "x", ""},
        {"x", "", "x", "x", ""},
        {".profile", "", ".profile", "", "profile"},
        {"a.", "", "a.", "a", ""},
        {"/", "/", "", "", ""},
        {"", "", "", "", ""},
        {"d/.", "d", ".", "", ""},
    };
    for (const auto& c : cases) {
        Filename f(IString(c.path, awString::kUTF8, nullptr));
        EXPECT_EQ(f.dirname().str(), wide(c.dir)) << c.path;
        EXPECT_EQ(f.basename().str(), wide(c.base)) << c.path;
        EXPECT_EQ(f.baseTrunk().str(), wide(c.trunk)) << c.path;
        EXPECT_EQ(f.baseSuffix().str(), wide(c.suffix)) << c.path;
        EXPECT_EQ(f.prefix().length(), 0u);
    }
    Filename f(IString(L"/a/b.c"));
    std::vector<IString> parts = f.components();
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[3].str(), L"b");
    f.assign(IString(L"/q/r"));
    EXPECT_EQ(f.basename().str(), L"r"); // the parts follow the new path
}

TEST(AwFilename, Join)
{
    // An existing trailing slash is not doubled, and an empty side adds no separator. An absolute
    // second part does not replace the first: "/x" and "/y" give "/x/y".
    EXPECT_EQ(Filename::join(IString(L"dir/"), IString(L"file")).str(), L"dir/file");
    EXPECT_EQ(Filename::join(IString(), IString(L"file")).str(), L"file");
    EXPECT_EQ(Filename::join(IString(L"dir"), IString()).str(), L"dir");
    EXPECT_EQ(Filename::join(IString(L"/x"), IString(L"/y")).str(), L"/x/y");
    EXPECT_EQ(Filename::join(IString(L"a"), IString(L"b"), IString(L"c"), IString(L"d")).str(), L"a/b/c/d");
    // The two-part constructor normalises after joining: "a/../b" becomes "b".
    EXPECT_EQ(Filename(IString(L"a"), IString(L"../b")).asIString().str(), L"b");
}

TEST(AwFilename, ReservedDeviceNames)
{
    // Case and folder are ignored, and one suffix is taken off before comparing: "con.txt" leaves
    // "con", but "aux.x.y" leaves "aux.x", which is not reserved. COM and LPT need a number after
    // them, and 0 does not count.
    const struct
    {
        const wchar_t* name;
        bool reserved;
    } cases[] = {
        {L"con.txt", true}, {L"Com1.log", true}, {L"lpt9", true},     {L"/d/NUL", true}, {L"aux.x.y", false},
        {L"COM0", false},   {L"LPT", false},     {L"console", false}, {L"COMA", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(awOS::isWindowsReservedDeviceName(Filename(IString(c.name))), c.reserved) << c.name;
}

class AwTemp : public zudavi_test::TempFolderTest
{
protected:
    void TearDown() override
    {
        // The override outlives a single test, so it is cleared here; otherwise later tests would
        // be sent to a folder that belonged to this one.
        awOS::setTempDirectory(IString());
        TempFolderTest::TearDown();
    }
};

TEST_F(AwTemp, TemporaryFolder)
{
    unsetenv("TMPDIR");
    EXPECT_EQ(awOS::getTempDirectory().asIString().str(), L"/tmp");
    setenv("TMPDIR", (mRoot + "/").c_str(), 1);
    EXPECT_EQ(awOS::getTempDirectory().asIString().str(), wide(mRoot.c_str()));
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(awOS::getTempDirectory().asIString().str(), L"/tmp"); // an empty value names no folder
    awOS::setTempDirectory(IString(L"/override/"));
    EXPECT_EQ(awOS::getTempDirectory().asIString().str(), L"/override");
    char* dir = awOS_GetTemporaryDirectory();
    EXPECT_STREQ(dir, "/override");
    // The C form hands out a string that the caller must release with free.
    std::free(dir);
}

TEST_F(AwTemp, TemporaryNamesAreCreatedPrivate)
{
    awOS::setTempDirectory(IString(mRoot.c_str(), awString::kUTF8, nullptr));
    Filename a = awOS::createTmpFilename(IString(L"mc"), nullptr);
    Filename b = awOS::createTmpFilename(IString(L"mc"), nullptr);
    ASSERT_GT(a.asIString().length(), 0u);
    // Equal arguments still have to give different names, as both files exist side by side.
    EXPECT_FALSE(awString::equal(a.asIString(), b.asIString()));
    std::string prefix = mRoot + "/ASTMP." + std::to_string(getpid());
    for (const Filename* f : {&a, &b}) {
        std::string name = f->asIString().asUTF8();
        EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
        EXPECT_EQ(name.substr(name.size() - 3), ".mc");
        struct stat st;
        // A successful stat shows that the file was created along with its name, so the name is
        // already taken when the caller receives it.
        ASSERT_EQ(stat(name.c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    Filename v =
        awOS::createNewFilenameVariant(Filename(IString(mRoot.c_str(), awString::kUTF8, nullptr)), nullptr, IString());
    EXPECT_NE(std::string(v.asIString().asUTF8()).find("/recover."), std::string::npos);
    // A suffix or prefix that would leave the folder is refused.
    EXPECT_EQ(awOS::createTmpFilename(IString(L"/../../x"), nullptr).asIString().length(), 0u);
    EXPECT_EQ(awOS::createTmpFilename(IString(), L"../up").asIString().length(), 0u);
    char* c = awOS_CreateTemporaryFileName("tmp");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(access(c, F_OK), 0);
    std::free(c);
    wchar_t* w = awOS_CreateTemporaryFileNameW(nullptr);
    ASSERT_NE(w, nullptr);
    std::free(w);
}

TEST_F(AwTemp, CleanupRemovesOnlyStaleOwnedRegularFiles)
{
    // 604800 seconds are seven days; the additional 3600 put these files an hour beyond that,
    // clear of the boundary.
    const time_t old = time(nullptr) - 604800 - 3600;
    auto age = [&](const std::string& name, time_t when) {
        struct timeval tv[2] = {{when, 0}, {when, 0}};
        // lutimes dates the link itself. utimes would follow "link.ac$" and change keep.txt
        // instead, leaving the link looking new.
        ASSERT_EQ(lutimes(At(name).c_str(), tv), 0) << name;
    };
    for (const char* name : {"aruXY1.unload", "arubaTempWire.12", "file.ac$", "jamABCout7", "jamXYZcmd3.bat",
                             "young.ac$", "keep.txt", "jamout"}) {
        WriteFile(At(name), "x");
        // Ageing has to come after the write, which sets the modification time to now.
        age(name, std::string(name) == "young.ac$" ? time(nullptr) : old);
    }
    // A link with a matching name, to an old file outside the pattern: neither followed nor removed.
    ASSERT_EQ(symlink(At("keep.txt").c_str(), At("link.ac$").c_str()), 0);
    age("link.ac$", old);
    ASSERT_EQ(mkdir(At("dir.ac$").c_str(), 0700), 0);
    age("dir.ac$", old);
    // Five of the eight files qualify: young.ac$ is too recent, while keep.txt and jamout match no
    // pattern. The old directory and the link have matching names but are not regular files.
    EXPECT_EQ(awOS::cleanupTempDirectory(IString(mRoot.c_str(), awString::kUTF8, nullptr)), 5);
    for (const char* gone : {"aruXY1.unload", "arubaTempWire.12", "file.ac$", "jamABCout7", "jamXYZcmd3.bat"})
        EXPECT_NE(access(At(gone).c_str(), F_OK), 0) << gone;
    for (const char* kept : {"young.ac$", "keep.txt", "jamout", "dir.ac$"})
        EXPECT_EQ(access(At(kept).c_str(), F_OK), 0) << kept;
    struct stat st;
    // lstat looks at the link's own entry rather than at the file it points to.
    EXPECT_EQ(lstat(At("link.ac$").c_str(), &st), 0);
    EXPECT_EQ(awOS::cleanupTempDirectory(IString(L"/no/such/folder")), 0);
}

TEST_F(AwTemp, WorkingFolder)
{
    Filename here;
    here.getCwd();
    EXPECT_TRUE(here.isAbsolute());
    Filename root(IString(mRoot.c_str(), awString::kUTF8, nullptr));
    // The relative name "made" lands inside the test's folder because of this change of working
    // folder, so it has to come before makeDir.
    EXPECT_TRUE(root.setCwd());
    Filename sub(IString(L"made"));
    EXPECT_TRUE(sub.makeDir());
    // The folder now exists, and makeDir answers false for that rather than treating it as done.
    EXPECT_FALSE(sub.makeDir());
}
