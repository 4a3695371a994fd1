/*
 * Runs file operations against a real temporary folder and checks both the returned codes and what
 * is left on disk. It covers three layers: the File class, the free functions that copy, move,
 * rename and delete by path, and the C entry points that mostly answer true or false. File and the
 * free functions number their errors separately: 3 means end of file from File::read but an
 * existing destination from fileCopy. Each folder test builds its own files under mRoot, and later
 * steps in a test often rely on files made by earlier ones.
 */
#include "components/aw/awOS/file.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/aw/awOS/fileops.h"
#include "tests/support/temp_folder.h"

using awOS::File;
using awOS::Filename;
using awOS::FileStatus;
using awString::IString;

namespace {

// Turns a UTF-8 path from the fixture into the wide string that File and Filename take. The null
// last argument means that a failed conversion is not reported here.
IString u8(const std::string& s)
{
    return IString(s.c_str(), awString::kUTF8, nullptr);
}

} // namespace

TEST(AwFile, ErrorTexts)
{
    // A text's position in this array is its error code, so inserting or reordering an entry
    // shifts every code after it.
    const char* const expected[20] = {"",
                                      "Not Implemented",
                                      "File Exists",
                                      "End Of File",
                                      "An I/O problem has occurred",
                                      "No write permission",
                                      "No read permission",
                                      "No Overwrite permission",
                                      "File is not open",
                                      "File is open",
                                      "Resource is not a directory",
                                      "Resource is not a file",
                                      "The path is too long",
                                      "The directory is not empty",
                                      "ErrSyscall",
                                      "The URL is invalid",
                                      "Permission Denied",
                                      "Authentication Failed",
                                      "File does not exist",
                                      "Cannot become the parent of a root directory"};
    for (int code = 0; code < 20; ++code) {
        EXPECT_EQ(File::getError(code).code(), code);
        EXPECT_STREQ(File::getError(code).message(), expected[code]);
    }
    EXPECT_EQ(File::getError(0), awUtil::Error());
}

TEST(AwFile, TransportNames)
{
    File f(IString(L"file:tmp/x"));
    EXPECT_EQ(f.getFullName().str(), L"/tmp/x");
    EXPECT_EQ(File(IString(L"file:///a/b")).getFullName().str(), L"/a/b");
    EXPECT_EQ(File(IString(L"ftp:x")).getFullName().str(), L"ftp:x");
    EXPECT_EQ(f.transportId().str(), L"LocalFileTransport");
    // The title keeps its trailing slash, so title and base joined directly give the full name
    // again: "/tmp/" plus "x".
    EXPECT_EQ(f.getNameTitle().str(), L"/tmp/");
    EXPECT_EQ(f.getNameBase().str(), L"x");
}

class AwFiles : public zudavi_test::TempFolderTest
{
};

TEST_F(AwFiles, ReadWriteAndListing)
{
    File w(u8(At("data.bin")));
    ASSERT_EQ(w.open(0x28).code(), 0);
    // State is tracked per object: opening it twice gives 9, and closing it twice gives 8. The
    // failed second open leaves the file usable, as the write that follows shows.
    EXPECT_EQ(w.open(0x28).code(), 9);
    size_t n = 0;
    EXPECT_EQ(w.write("hello", 5, &n).code(), 0);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(w.close().code(), 0);
    EXPECT_EQ(w.close().code(), 8);

    File r(u8(At("data.bin")));
    ASSERT_EQ(r.open(0x06).code(), 0);
    char buf[16];
    awUtil::Error e = r.read(buf, sizeof buf, &n);
    EXPECT_EQ(e.code(), 3); // a short read reports the end with the count
    EXPECT_EQ(n, 5u);
    r.close();

    // Mode 0x04 does not create a missing file and reports 18, whereas 0x28 above succeeded on a
    // name that did not exist yet.
    EXPECT_EQ(File(u8(At("missing"))).open(0x04).code(), 18);
    // The stale entry proves that readDir empties the caller's list even when it fails, here with
    // 10 because the path is a regular file.
    std::vector<IString> list{IString(L"stale")};
    EXPECT_EQ(File(u8(At("data.bin"))).readDir(list, false).code(), 10);
    EXPECT_TRUE(list.empty());
    File dir(u8(mRoot));
    ASSERT_EQ(dir.readDir(list, false).code(), 0);
    bool dot = false, dotdot = false, data = false;
    for (const IString& s : list) {
        dot |= s.str() == L".";
        dotdot |= s.str() == L"..";
        data |= s.str() == L"data.bin";
    }
    EXPECT_TRUE(dot && dotdot && data);
    ASSERT_EQ(dir.readDir(list, true).code(), 0);
    // With true the entries carry the folder's path. Comparing size() + 1 characters covers the
    // root and the slash after it, whichever entry comes first.
    EXPECT_EQ(std::string(list[0].asUTF8()).compare(0, mRoot.size() + 1, mRoot + "/"), 0);

    FileStatus st;
    ASSERT_EQ(File::query(u8(At("data.bin")), st).code(), 0);
    EXPECT_TRUE(st.exists && st.isFile && !st.isDirectory);
    EXPECT_EQ(st.size, 5);
    // Querying a missing path is a success with code 0; callers must look at st.exists rather than
    // at the error.
    ASSERT_EQ(File::query(u8(At("none")), st).code(), 0);
    EXPECT_FALSE(st.exists);
    EXPECT_EQ(File(u8(At("data.bin"))).query(st, true).code(), 0);
    EXPECT_STREQ(st.owner.asChar(), "Unknown");
}

TEST_F(AwFiles, CopyMoveDeleteAndTemporaries)
{
    WriteFile(At("a"), std::string(10000, 'z'));
    File a(u8(At("a")));
    // A second object on the same path, so copyTo has to recognise the same file by more than the
    // object's address. It refuses with 7.
    File same(u8(At("a")));
    EXPECT_EQ(a.copyTo(same).code(), 7);
    File b(u8(At("b")));
    ASSERT_EQ(a.copyTo(b).code(), 0);
    EXPECT_EQ(ReadFile(At("b")), std::string(10000, 'z'));
    File missing(u8(At("nothing")));
    File target(u8(At("t")));
    EXPECT_EQ(missing.moveTo(target).code(), 18);

    // Folders copy with their contents, and delete recursively.
    ASSERT_EQ(mkdir(At("tree").c_str(), 0700), 0);
    WriteFile(At("tree/leaf"), "leaf");
    File tree(u8(At("tree")));
    File copy(u8(At("copy")));
    ASSERT_EQ(tree.copyTo(copy).code(), 0);
    EXPECT_EQ(ReadFile(At("copy/leaf")), "leaf");
    EXPECT_TRUE(copy.isDirectory());
    EXPECT_EQ(copy.deleteSelf(0).code(), 0);
    EXPECT_NE(access(At("copy").c_str(), F_OK), 0);
    EXPECT_TRUE(copy.isDirectory()); // the first answer is kept

    // A link inside a folder goes as an entry; what it points to stays.
    ASSERT_EQ(mkdir(At("outside").c_str(), 0700), 0);
    WriteFile(At("outside/precious"), "p");
    ASSERT_EQ(mkdir(At("doomed").c_str(), 0700), 0);
    ASSERT_EQ(symlink(At("outside").c_str(), At("doomed/link").c_str()), 0);
    // Deletion has to remove the link itself without descending through it; following it would
    // empty the outside folder.
    EXPECT_EQ(File(u8(At("doomed"))).deleteSelf(0).code(), 0);
    EXPECT_NE(access(At("doomed").c_str(), F_OK), 0);
    EXPECT_EQ(ReadFile(At("outside/precious")), "p");

    // Neither x nor x/y exists yet, so a single call has to create three levels.
    File all(u8(At("x/y/z")));
    EXPECT_EQ(all.makeDirectoryAll().code(), 0);
    EXPECT_TRUE(File(u8(At("x/y/z"))).isDirectory());

    File temp(u8(At("data.mc")));
    ASSERT_EQ(temp.openTemp(0x28).code(), 0);
    std::string made = temp.getFullName().asUTF8();
    // The ten characters after the root are "/data.mcmc": the requested name is kept whole, "mc"
    // follows it, and the rest of the name is left unchecked. getFullName() has to return the name
    // actually created, since stat uses it next.
    EXPECT_EQ(made.compare(0, mRoot.size() + 10, mRoot + "/data.mcmc"), 0) << made;
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    temp.close();
    File tdir(u8(At("anything")));
    ASSERT_EQ(tdir.makeTempDirectory().code(), 0);
    std::string dirName = tdir.getFullName().asUTF8();
    ASSERT_EQ(stat(dirName.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Eleven characters more than the root fits a slash and a ten-character name. The requested
    // "/anything" would have added nine, so the object's name has been changed.
    EXPECT_EQ(dirName.size(), mRoot.size() + 11);
}

TEST_F(AwFiles, WholeFileCopy)
{
    WriteFile(At("src"), "source");
    // A hard link gives the same file a second name, so comparing paths would miss it. Truncating
    // "hard" for writing would also destroy the source, hence the refusal with 5.
    ASSERT_EQ(link(At("src").c_str(), At("hard").c_str()), 0);
    WriteFile(At("dst"), "old");
    ASSERT_EQ(mkdir(At("folder").c_str(), 0700), 0);
    const struct
    {
        const char* dst;
        bool overwrite;
        int code;
        const char* message;
    } cases[] = {
        {"hard", true, 5, "Can't copy %s to itself."},
        {"dst", false, 3, "File %s exists, and 'overwrite' flag is not specified."},
        {"folder", true, 4, "Qualified destination file %s is a directory."},
    };
    for (const auto& c : cases) {
        awUtil::Error e = awOS::fileCopy(Filename(u8(At("src"))), Filename(u8(At(c.dst))), c.overwrite);
        EXPECT_EQ(e.code(), c.code) << c.dst;
        char expected[512];
        // The self-copy message names the source, while the other two name the destination.
        std::snprintf(expected, sizeof expected, c.message, At(c.code == 5 ? "src" : c.dst).c_str());
        EXPECT_STREQ(e.message(), expected);
    }
    // None of the refused copies may have touched the existing destination.
    EXPECT_EQ(ReadFile(At("dst")), "old");
    EXPECT_EQ(awOS::fileCopy(At("src").c_str(), At("dst").c_str(), true).code(), 0);
    EXPECT_EQ(ReadFile(At("dst")), "source");
    awUtil::Error gone = awOS::fileCopy(At("nope").c_str(), At("dst").c_str(), true);
    EXPECT_EQ(gone.code(), 2);
    EXPECT_STREQ(gone.message(), std::strerror(ENOENT));
    // A move onto itself must fail before the source is removed; the access check confirms that
    // the file is still there.
    EXPECT_EQ(awOS::fileMove(At("src").c_str(), At("src").c_str(), true).code(), 5);
    EXPECT_EQ(access(At("src").c_str(), F_OK), 0);

    awUtil::Error r = awOS::fileRename(At("nope").c_str(), At("other").c_str());
    EXPECT_EQ(r.code(), 6);
    EXPECT_EQ(std::string(r.message()), "File or path specified by " + At("other") + " name not found.");
    EXPECT_EQ(awOS::fileRename(At("dst").c_str(), At("folder/dst").c_str()).code(), 0); // across folders: a move
    EXPECT_EQ(ReadFile(At("folder/dst")), "source");
    EXPECT_EQ(awOS::fileDelete(At("folder/dst").c_str()).code(), 0);
    // The first delete removed the file, so the repeat reports 1 instead of passing silently.
    EXPECT_EQ(awOS::fileDelete(At("folder/dst").c_str()).code(), 1);
    EXPECT_TRUE(awOS::doesFileExist(Filename(u8(At("src")))));
    EXPECT_TRUE(awOS::isFileWritable(Filename(u8(At("src")))));
}

TEST_F(AwFiles, CEntryPoints)
{
    WriteFile(At("h"), "12345");
    char buf[8];
    // The file holds five bytes: asking for five returns 5, but asking for six returns -1 rather
    // than a partial count. A request for zero bytes returns 0.
    EXPECT_EQ(awOS_ReadHeaderFromFile(At("h").c_str(), buf, 5), 5);
    EXPECT_EQ(awOS_ReadHeaderFromFile(At("h").c_str(), buf, 6), -1);
    EXPECT_EQ(awOS_ReadHeaderFromFile(At("h").c_str(), nullptr, 5), -1);
    EXPECT_EQ(awOS_ReadHeaderFromFile(At("h").c_str(), buf, 0), 0);
    EXPECT_EQ(awOS_ReadHeaderFromFile(At("none").c_str(), buf, 2), -1);
    EXPECT_TRUE(awOS_DoesDirectoryExist(At("h").c_str())); // a regular file answers true as well
    EXPECT_TRUE(awOS_DoesFileExist(At("h").c_str()));
    EXPECT_FALSE(awOS_DoesFileExist(At("none").c_str()));
    EXPECT_TRUE(awOS_IsFileWriteable(At("h").c_str()));
    EXPECT_TRUE(awOS_CopyFileTo(At("h").c_str(), At("h2").c_str()));
    EXPECT_EQ(ReadFile(At("h2")), "12345");
    EXPECT_FALSE(awOS_CopyFileTo(At("h").c_str(), At("h").c_str()));
    EXPECT_FALSE(awOS_DoesFileExist(nullptr));
}
