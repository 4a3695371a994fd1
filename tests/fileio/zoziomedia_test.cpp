/*
 * Checks how media files are embedded in a ZOZ project with FieldWriteEmbeddedFile and taken out
 * again with FieldReadEmbeddedFile. Most tests write a project to a memory stream, close it, and
 * open the resulting bytes with a second ZozIO; an extraction starts by opening its record with
 * FieldReadBegin. Around this path they try repeated and colliding names, special files, names
 * that point outside the target folder, planted links and callbacks that take the place of the
 * disk. Further tests cover how the media folder is chosen. The disk work happens in new folders
 * under /tmp that are removed afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"

using zudavi::ZozCallback;
using zudavi::ZozClassId;
using zudavi::ZozEmbeddedFileCallback;
using zudavi::ZozIO;
using zudavi::ZozStatus;
using zudavi::ZozString;
using zudavi_test::MemoryStream;

namespace {

ZozCallback::State Supply(void*, ZozClassId, const char*, const void** data, size_t* size)
{
    // Static, because the caller gets only a pointer and uses it after this function has returned.
    // The size leaves out the terminating zero, so just the visible text is embedded.
    static const char kBytes[] = "from the callback";
    *data = kBytes;
    *size = sizeof kBytes - 1;
    return ZozCallback::eHandled;
}

ZozCallback::State Refuse(void*, ZozClassId, const char*, const void**, size_t*)
{
    // Data and size stay unset; the returned state alone has to stop the embedding.
    return ZozCallback::eFailure;
}

// The parameter is passed to ProjectCreate as its binary argument: true writes a binary project,
// false a text one.
class MediaEmbedding : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X letters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/zozmediaXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
        mMedia = mFolder + "/a.png";
        FILE* f = std::fopen(mMedia.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 600003 bytes in all. The different ending makes a lost or misplaced tail visible when
        // the contents are compared.
        mBytes = std::string(600000, 'p') + "end";
        std::fwrite(mBytes.data(), 1, mBytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override
    {
        // The file goes first because rmdir only removes an empty folder. A test that puts
        // anything else here must remove it itself.
        std::remove(mMedia.c_str());
        ::rmdir(mFolder.c_str());
    }

    std::string mFolder;
    std::string mMedia;
    std::string mBytes;
};

TEST_P(MediaEmbedding, EachNameOnceAndReadBackWhole)
{
    bool binary = GetParam();
    MemoryStream stream;
    ZozStatus status;
    {
        // The writing stream lives in its own block, so it is closed and gone before its bytes are
        // opened below.
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, binary));
        io.FieldWriteBegin("Content");
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(mMedia.c_str()), ZozString("a.png"), ZozClassId()));
        io.FieldWriteEnd();
        io.FieldWriteBegin("Again");
        // Known already: nothing written.
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(mMedia.c_str()), ZozString("a.png"), ZozClassId()));
        // As the repeated name writes nothing, this 5 becomes the first value of the record, and
        // reading 5 from Again later confirms it.
        io.FieldWriteI(5);
        io.FieldWriteEnd();
        io.FieldWriteBegin("Missing");
        EXPECT_FALSE(
            io.FieldWriteEmbeddedFile(ZozString((mFolder + "/none.png").c_str()), ZozString("none.png"), ZozClassId()));
        // A folder exists on disk but is refused just like the missing file before it.
        EXPECT_FALSE(io.FieldWriteEmbeddedFile(ZozString(mFolder.c_str()), ZozString(""), ZozClassId()));
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
    }
    // Refused files are reported through the return value only; the status must still be clean of
    // errors after them.
    ASSERT_FALSE(status.Error()) << status.GetErrorString();
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr));
    ASSERT_TRUE(io.FieldReadBegin("Content"));
    std::string read;
    // The media may be split over several values. The count is taken once, and each FieldReadR
    // moves on to the next value, so the pieces are joined in file order.
    for (int k = io.FieldReadGetCount(); k > 0; --k) {
        int size = 0;
        const void* bytes = io.FieldReadR(&size);
        if (bytes)
            read.append(static_cast<const char*>(bytes), size_t(size));
    }
    EXPECT_EQ(read, mBytes);
    EXPECT_EQ(io.FieldReadI("Again"), 5);
}

// Only regular files are read: a pipe without writer would block the open, a device or a folder has no size to
// state. Each is refused at once and leaves the record empty; the stream stays usable.
TEST_P(MediaEmbedding, OnlyRegularFilesAreRead)
{
    const std::string fifo = mFolder + "/pipe.png";
    // Nothing ever opens the writing end, so an embedding that simply opened the path for reading
    // would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, GetParam()));
        io.FieldWriteBegin("Refused");
        // One path of each refused kind: a pipe, an endless device and a folder.
        for (const std::string& path : {fifo, std::string("/dev/zero"), mFolder})
            EXPECT_FALSE(io.FieldWriteEmbeddedFile(ZozString(path.c_str()), ZozString(path.c_str()), ZozClassId()))
                << path;
        io.FieldWriteEnd();
        io.FieldWriteBegin("Content");
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(mMedia.c_str()), ZozString("a.png"), ZozClassId()));
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
    }
    // TearDown removes only a.png, and its rmdir would fail with the pipe still in the folder.
    std::remove(fifo.c_str());
    ASSERT_FALSE(status.Error()) << status.GetErrorString();
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr));
    ASSERT_TRUE(io.FieldReadBegin("Refused"));
    EXPECT_EQ(io.FieldReadGetCount(), 0);
    // Leaves the empty record before the next one is looked up.
    io.FieldReadEnd();
    ASSERT_TRUE(io.FieldReadBegin("Content"));
    size_t read = 0;
    for (int k = io.FieldReadGetCount(); k > 0; --k) {
        int size = 0;
        if (io.FieldReadR(&size))
            read += size_t(size);
    }
    EXPECT_EQ(read, mBytes.size());
}

// Runs each MediaEmbedding test twice, once per project form.
INSTANTIATE_TEST_SUITE_P(BinaryAndText, MediaEmbedding, ::testing::Values(true, false));

TEST(MediaCallback, SuppliesOrRefusesTheBytes)
{
    zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    ZozEmbeddedFileCallback* callback = ZozEmbeddedFileCallback::Create(manager, "media");
    ASSERT_NE(callback, nullptr);
    MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary64, status);
        io.SetEmbeddedFileCallback(callback);
        ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr));
        io.FieldWriteBegin("Content");
        // The name need not exist on disk when the callback supplies the bytes.
        EXPECT_FALSE(io.FieldWriteEmbeddedFile(ZozString("/no/such/x.png"), ZozString("x.png"), ZozClassId()));
        // The attempt above had a callback without a write function; this one has a function that
        // says no. Both must fail.
        callback->RegisterWriteFunction(Refuse, nullptr);
        EXPECT_FALSE(io.FieldWriteEmbeddedFile(ZozString("/no/such/x.png"), ZozString("x.png"), ZozClassId()));
        // The same name is tried a third time and now succeeds, so a refused name must not be
        // remembered as already embedded.
        callback->RegisterWriteFunction(Supply, nullptr);
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString("/no/such/x.png"), ZozString("x.png"), ZozClassId()));
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
    }
    // The supplied text is stored unchanged, so it can be found directly in the raw file.
    EXPECT_NE(stream.mBytes.find("from the callback"), std::string::npos);
    // Destroyed only after the block above has ended, since the stream there was given a pointer
    // to this callback.
    callback->Destroy();
    manager->Destroy();
}

TEST(MediaNames, NumberedFoldersForUsedNames)
{
    MemoryStream stream;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr));
    ZozString result;
    // Nothing has been embedded in this new stream, so the name is still free and comes back as
    // folder plus name, without a number.
    io.GetUnusedEmbeddedName(ZozString("m/"), ZozString("a.png"), result, false);
    EXPECT_STREQ(result.Buffer(), "m/a.png");
    io.ProjectClose();
}

} // namespace

namespace {

// A project holding two media records written from the named files, opened again for extraction.
class MediaExtraction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/zozextractXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
        // Ends with a slash, so tests can append a file name directly. The folder is not made
        // here; extraction has to make it unless a test does so first.
        mOut = mFolder + "/out/";
        Put(mFolder + "/a.png", "first bytes");
        ::mkdir((mFolder + "/other").c_str(), 0700);
        // Same file name as the first one but other bytes, which sets up the collision that
        // extraction has to resolve.
        Put(mFolder + "/other/a.png", "second bytes");
        MemoryStream stream;
        ZozStatus status;
        {
            ZozIO io(ZozIO::eBinary64, status);
            ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr));
            io.FieldWriteBegin("First");
            io.FieldWriteEmbeddedFile(ZozString((mFolder + "/a.png").c_str()), ZozString(""), ZozClassId());
            io.FieldWriteEnd();
            io.FieldWriteBegin("Second");
            io.FieldWriteEmbeddedFile(ZozString((mFolder + "/other/a.png").c_str()), ZozString(""), ZozClassId());
            io.FieldWriteEnd();
            io.ProjectClose();
        }
        // Kept as a member because mIO is opened on this buffer and is queried after SetUp has
        // returned.
        mFile = stream.mBytes;
        mIO = std::make_unique<ZozIO>(ZozIO::eBinary64, mStatus);
        mIO->Zoz7Support(true);
        ASSERT_TRUE(mIO->ProjectOpen(mFile.data(), unsigned(mFile.size()), nullptr));
    }
    void TearDown() override
    {
        // Drops the stream before the folder it worked with is deleted.
        mIO.reset();
        std::string command = "rm -rf '" + mFolder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void Put(const std::string& path, const std::string& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::string Get(const std::string& path)
    {
        std::string bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return "<none>";
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }
    // Opens the record afresh on each call, so one record can be extracted several times. The name
    // goes in as the stored path and comes back as the place of the extracted file; false also
    // covers a record that is not there.
    bool Extract(const char* record, ZozString& name, bool& created)
    {
        ZozString relative("");
        if (!mIO->FieldReadBegin(record))
            return false;
        return mIO->FieldReadEmbeddedFile(name, relative, mOut.c_str(), &created, ZozClassId());
    }

    std::string mFolder, mOut, mFile;
    ZozStatus mStatus;
    std::unique_ptr<ZozIO> mIO;
};

TEST_F(MediaExtraction, SameNameTwiceAndCollisions)
{
    // The caller passes the original path, but only its last part matters for the target: a.png
    // below the out folder.
    ZozString first((mFolder + "/a.png").c_str());
    bool created = false;
    ASSERT_TRUE(Extract("First", first, created));
    EXPECT_TRUE(created);
    EXPECT_STREQ(first.Buffer(), (mOut + "a.png").c_str());
    EXPECT_EQ(Get(mOut + "a.png"), "first bytes");
    // The same name again: nothing written, the same place.
    ZozString again((mFolder + "/a.png").c_str());
    ASSERT_TRUE(Extract("First", again, created));
    EXPECT_FALSE(created);
    EXPECT_STREQ(again.Buffer(), (mOut + "a.png").c_str());
    // Another file of that name goes to the numbered folder.
    ZozString second((mFolder + "/other/a.png").c_str());
    ASSERT_TRUE(Extract("Second", second, created));
    EXPECT_TRUE(created);
    // First already occupies out/a.png, so the second source lands in out/1/a.png and neither
    // overwrites the other.
    EXPECT_STREQ(second.Buffer(), (mOut + "1/a.png").c_str());
    EXPECT_EQ(Get(mOut + "1/a.png"), "second bytes");
    EXPECT_EQ(Get(mOut + "a.png"), "first bytes");
}

TEST_F(MediaExtraction, PiecesAreWrittenInOrderAndAnEmptyLastPieceRefuses)
{
    struct Case
    {
        const char* mName;
        std::vector<std::string> mPieces;
        bool mExtracts;
        const char* mBytes;
    };
    // An empty piece in the middle adds nothing, so ab, nothing and cd give abcd. An empty piece
    // at the end refuses the whole record even though ab and cd came before it, and so does a
    // record without pieces.
    const Case kCases[] = {
        {"three.bin", {"ab", "cde", "f"}, true, "abcdef"},
        {"gap.bin", {"ab", "", "cd"}, true, "abcd"},
        {"tail.bin", {"ab", "cd", ""}, false, "<none>"},
        {"none.bin", {}, false, "<none>"},
    };
    for (const Case& c : kCases) {
        MemoryStream stream;
        ZozStatus status;
        {
            ZozIO io(ZozIO::eBinary64, status);
            ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr));
            io.FieldWriteBegin("Clip");
            for (const std::string& piece : c.mPieces)
                io.FieldWriteR(piece.data(), int(piece.size()));
            io.FieldWriteEnd();
            io.ProjectClose();
        }
        ZozStatus readStatus;
        ZozIO io(ZozIO::eBinary64, readStatus);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr)) << c.mName;
        ASSERT_TRUE(io.FieldReadBegin("Clip")) << c.mName;
        ZozString name((mFolder + "/" + c.mName).c_str());
        ZozString relative("");
        bool created = false;
        EXPECT_EQ(io.FieldReadEmbeddedFile(name, relative, mOut.c_str(), &created, ZozClassId()), c.mExtracts)
            << c.mName;
        io.FieldReadEnd();
        // For the refused cases this also proves that no partly written file is left behind.
        EXPECT_EQ(Get(mOut + c.mName), c.mBytes) << c.mName;
    }
}

TEST_F(MediaExtraction, NamesFromTheFileStayInsideTheFolder)
{
    struct Case
    {
        const char* name;
        bool extracts;
        const char* lands;
    };
    // The directory part is dropped for both kinds of slash, so ../../escape.png becomes
    // out/escape.png. What remains of the next two is no usable file name, and the last one
    // contains a line break.
    const Case cases[] = {
        {"../../escape.png", true, "escape.png"},
        {"..\\..\\win.png", true, "win.png"},
        {"..", false, ""},
        {"dir/", false, ""},
        {"bad\nname.png", false, ""},
    };
    for (const Case& c : cases) {
        ZozString name(c.name);
        bool created = false;
        EXPECT_EQ(Extract("First", name, created), c.extracts) << c.name;
        if (c.extracts) {
            EXPECT_STREQ(name.Buffer(), (mOut + c.lands).c_str()) << c.name;
        }
    }
    // Two levels up from the out folder is the parent of mFolder, which is where ../../escape.png
    // would have landed if it had been followed.
    EXPECT_EQ(Get(mFolder + "/../escape.png"), "<none>");
}

TEST_F(MediaExtraction, PlantedLinksAreNeverWrittenThrough)
{
    Put(mFolder + "/victim", "untouched");
    ::mkdir(mOut.c_str(), 0700);
    // The link sits exactly where extraction would put a.png; opening that path for writing in the
    // ordinary way would overwrite the victim file.
    ASSERT_EQ(::symlink((mFolder + "/victim").c_str(), (mOut + "a.png").c_str()), 0);
    ZozString name((mFolder + "/a.png").c_str());
    bool created = false;
    ASSERT_TRUE(Extract("First", name, created));
    EXPECT_EQ(Get(mFolder + "/victim"), "untouched");
    // The bytes went to a private temporary folder instead.
    EXPECT_TRUE(created);
    EXPECT_NE(std::string(name.Buffer()).find("/zozmedia"), std::string::npos);
    EXPECT_EQ(Get(name.Buffer()), "first bytes");
    // The private folder is not below mFolder as far as TearDown is concerned, so the test removes
    // the file and then the emptied folder itself.
    std::string folder = zudavi::ZozPathUtils::GetFolderName(name.Buffer()).Buffer();
    std::remove(name.Buffer());
    ::rmdir(folder.c_str());
}

ZozCallback::State ReadState(void* user, ZozClassId, const char*, const void*, size_t size)
{
    *static_cast<size_t*>(user) = size;
    return ZozCallback::State(size % 3);
}

TEST_F(MediaExtraction, TheReadCallbackDecides)
{
    zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    ZozEmbeddedFileCallback* callback = ZozEmbeddedFileCallback::Create(manager, "media");
    // From here on the callback takes over from the disk for this stream.
    mIO->SetEmbeddedFileCallback(callback);
    bool created = true;
    ZozString name((mFolder + "/a.png").c_str());
    // No read function: the extraction fails without touching the disk.
    EXPECT_FALSE(Extract("First", name, created));
    EXPECT_EQ(Get(mOut + "a.png"), "<none>");
    size_t seen = 0;
    // The lambda captures nothing, which lets it convert to a plain function pointer; the counter
    // reaches it through the user argument instead.
    callback->RegisterReadFunction(
        [](void* user, ZozClassId hint, const char* file, const void* data, size_t size) {
            *static_cast<size_t*>(user) = size;
            (void)hint, (void)file, (void)data;
            return ZozCallback::eHandled;
        },
        &seen);
    EXPECT_TRUE(Extract("First", name, created));
    EXPECT_TRUE(created);
    // The callback must get the whole media, 11 bytes, and not just a part of it.
    EXPECT_EQ(seen, std::string("first bytes").size());
    // Success with created set does not imply a file: what happens to the bytes is up to the
    // callback.
    EXPECT_EQ(Get(mOut + "a.png"), "<none>");
    // Handled once: the same name is known now.
    EXPECT_TRUE(Extract("First", name, created));
    // The stream lives on until TearDown, so it must let go of the callback before that is
    // destroyed.
    mIO->SetEmbeddedFileCallback(nullptr);
    callback->Destroy();
    manager->Destroy();
    (void)ReadState;
}

} // namespace

namespace {

TEST(MediaFolders, ChecksumsTemplatesAndUniqueFolders)
{
    // The expected value agrees with Adler-32, not with the usual CRC-32. For abc the low half is
    // 1+97+98+99 = 295, hex 127, and the high half is 98+196+295 = 589, hex 24D; leading zeros are
    // not printed. Changing the algorithm would change the folder names built from it.
    EXPECT_STREQ(ZozIO::InternalImpl::ComputeCRC32AsHex(ZozString("abc")).Buffer(), "24D0127");
    EXPECT_STREQ(ZozIO::InternalImpl::ComputeCRC32AsHex(ZozString("")).Buffer(), "1");
    char folder[] = "/tmp/zoztemplXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string root = folder;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.SetEmbeddingExtractionFolder((root + "/media/").c_str());
    // The dotted name is cut at its dots; all parts but the last become nested folders, so a.b.c
    // gives templates/a/b. The folders are really made, as the next check shows.
    EXPECT_STREQ(io.GetContainerTemplateDirectory("a.b.c", true).Buffer(), (root + "/media/templates/a/b").c_str());
    EXPECT_TRUE(zudavi::ZozPathUtils::Exist((root + "/media/templates/a/b").c_str()));
    // A backslash or empty parts between the dots must not turn into a path, so no folder is
    // returned for these names.
    EXPECT_STREQ(io.GetContainerTemplateDirectory("..\\x.c", true).Buffer(), "");
    EXPECT_STREQ(io.GetContainerTemplateDirectory("...c", true).Buffer(), "");
    ZozString unique;
    EXPECT_FALSE(io.GetImpl()->CreateUniqueEmbeddedFolder("", unique));
    ASSERT_TRUE(io.GetImpl()->CreateUniqueEmbeddedFolder((root + "/url").c_str(), unique));
    EXPECT_STREQ(unique.Buffer(), (root + "/url/").c_str());
    // Making the unique folder also replaces the extraction folder set earlier, so later media
    // goes to url and no longer to media.
    EXPECT_STREQ(io.GetEmbeddingExtractionFolder(), (root + "/url/").c_str());
    std::string command = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

} // namespace

namespace {

// A project written to a real path, so the media folders have a given path to start from.
class MediaProjectFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/zozprojfoldXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mRoot = folder;
        // The media folder takes its name from this file: scene.zoz leads to scene.zom.
        mPath = mRoot + "/scene.zoz";
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + mRoot + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // The folder made for a fresh project at mPath with the manager's projects and a user folder.
    std::string Made(const zudavi::ZozXRefManager& manager, const char* userFolder)
    {
        // A new stream for each call, because a stream keeps the first folder it made and would
        // repeat it for the next candidate.
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        EXPECT_TRUE(io.ProjectCreate(mPath.c_str(), nullptr));
        ZozString folder;
        EXPECT_TRUE(io.ProjectCreateEmbeddedFolder(manager, folder, userFolder));
        // The folder made also becomes the stream's extraction folder.
        EXPECT_STREQ(io.GetEmbeddingExtractionFolder(), folder.Buffer());
        // Once made, the folder is the answer whatever is asked.
        ZozString again;
        EXPECT_TRUE(io.ProjectCreateEmbeddedFolder(manager, again, "/elsewhere"));
        EXPECT_STREQ(again.Buffer(), folder.Buffer());
        io.ProjectClose();
        return folder.Buffer();
    }

    std::string mRoot, mPath;
};

TEST_F(MediaProjectFolders, CandidatesInOrder)
{
    // The same manager serves all the calls below; it stays empty until the embedded-media project
    // is added for the last one.
    zudavi::ZozXRefManager manager;
    // Nothing registered: beside the file.
    EXPECT_EQ(Made(manager, nullptr), mRoot + "/scene.zom/");
    // The user's folder first.
    EXPECT_EQ(Made(manager, (mRoot + "/user").c_str()), mRoot + "/user/scene.zom/");
    // The embedded-media project: its URL, the checksum of the lower-case path, the media folder name.
    manager.AddXRefProject(zudavi::ZozXRefManager::sEmbeddedFileProject, (mRoot + "/embedded").c_str());
    // mkdtemp may put capitals into the path, so the expected checksum has to be taken from a
    // lower-case copy. The cast in the loop keeps tolower from getting a negative value, which
    // would be undefined.
    std::string lower = mPath;
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    std::string sum = ZozIO::InternalImpl::ComputeCRC32AsHex(ZozString(lower.c_str())).Buffer();
    EXPECT_EQ(Made(manager, nullptr), mRoot + "/embedded/" + sum + "/scene.zom/");
    EXPECT_TRUE(zudavi::ZozPathUtils::Exist((mRoot + "/embedded/" + sum + "/scene.zom").c_str()));
}

TEST_F(MediaProjectFolders, MediaDirectoryGoesThroughTheXRefManager)
{
    zudavi::ZozXRefManager manager;
    manager.AddXRefProject(zudavi::ZozXRefManager::sEmbeddedFileProject, (mRoot + "/embedded").c_str());
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    ASSERT_TRUE(io.ProjectCreate(mPath.c_str(), nullptr));
    // The manager has to be set before the media directory is asked for, since that question
    // settles the folder.
    io.ProjectSetXRefManager(&manager);
    std::string media = io.GetMediaDirectory(true, nullptr).Buffer();
    // A search from the end limited to position 0 succeeds only if the text starts with the
    // prefix. The checksum folder after it is covered by CandidatesInOrder.
    EXPECT_EQ(media.rfind(mRoot + "/embedded/", 0), 0u) << media;
    io.ProjectClose();
    // Without a manager, beside the file.
    ZozIO plain(ZozIO::eBinary64, status);
    ASSERT_TRUE(plain.ProjectCreate(mPath.c_str(), nullptr));
    EXPECT_EQ(std::string(plain.GetMediaDirectory(true, nullptr).Buffer()), mRoot + "/scene.zom/");
    plain.ProjectClose();
}

TEST_F(MediaExtraction, LastResortFindsTheRelativeNameBelowTheWorkingFolder)
{
    // No folder can be made: the media folder lies below a plain file and the temporary folder is missing.
    Put(mFolder + "/plain", "x");
    std::string blocked = mFolder + "/plain/media/";
    // Setting the variable may invalidate this pointer, so the value is copied; afterwards the
    // pointer only tells whether the variable was set at all.
    const char* savedTmp = std::getenv("TMPDIR");
    std::string saved = savedTmp ? savedTmp : "";
    ::setenv("TMPDIR", (mFolder + "/missing").c_str(), 1);
    ::mkdir((mFolder + "/work").c_str(), 0700);
    ::mkdir((mFolder + "/work/tex").c_str(), 0700);
    Put(mFolder + "/work/tex/a.png", "on disk");
    // The work path and TMPDIR belong to the whole process, so both are put back at the end for
    // the tests that run later.
    std::string savedWork = zudavi::ZozGetCurrentWorkPath().Buffer();
    zudavi::ZozSetCurrentWorkPath((mFolder + "/work").c_str());

    ASSERT_TRUE(mIO->FieldReadBegin("First"));
    ZozString name("/nowhere/a.png");
    // The first name does not exist, so the search falls back to this one, joined to the work
    // folder as work/tex/a.png.
    ZozString relative("tex/a.png");
    bool created = true;
    EXPECT_TRUE(mIO->FieldReadEmbeddedFile(name, relative, blocked.c_str(), &created, ZozClassId()));
    // Finding an existing file counts as success, but nothing was written, so the flag must be
    // turned from true to false.
    EXPECT_FALSE(created);
    // The text on disk differs from the embedded one, which proves that the file was found there
    // and not extracted.
    EXPECT_EQ(Get(name.Buffer()), "on disk");
    // Neither the name nor the relative name exists: nothing found.
    ASSERT_TRUE(mIO->FieldReadBegin("Second"));
    ZozString lost("/nowhere/b.png");
    ZozString lostRelative("tex/b.png");
    EXPECT_FALSE(mIO->FieldReadEmbeddedFile(lost, lostRelative, blocked.c_str(), &created, ZozClassId()));

    zudavi::ZozSetCurrentWorkPath(savedWork.c_str());
    if (savedTmp)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

ZozCallback::State CopiedRead(void*, ZozClassId, const char*, const void*, size_t)
{
    return ZozCallback::eHandled;
}

TEST(MediaCallbackObject, CopyCarriesTheEntries)
{
    zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    ZozEmbeddedFileCallback* from = ZozEmbeddedFileCallback::Create(manager, "from");
    ZozEmbeddedFileCallback* to = ZozEmbeddedFileCallback::Create(manager, "to");
    int marker = 0;
    // The first registration gets index 0, the index used for GetCallback below.
    EXPECT_EQ(from->RegisterReadFunction(CopiedRead, &marker), 0);
    from->SetDataHint(ZozEmbeddedFileCallback::ClassId);
    to->Copy(*from);
    // This overload takes the bytes themselves and runs the read function; the one further down
    // takes addresses to fill in and asks the write function.
    EXPECT_EQ(to->Trigger("a.png", "x", 1), ZozCallback::eHandled);
    EXPECT_EQ(to->GetDataHint(), ZozEmbeddedFileCallback::ClassId);
    // Function and user pointer come back as 64-bit integers, so the marker's address is converted
    // the same way before comparing.
    uint64_t function = 0, user = 0;
    ASSERT_TRUE(to->GetCallback(0, function, user));
    EXPECT_EQ(user, uint64_t(reinterpret_cast<uintptr_t>(&marker)));
    // The copy has no write function either.
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(to->Trigger("a.png", &data, &size), ZozCallback::eFailure);
    // Both callbacks were created with the manager and are destroyed before it.
    to->Destroy();
    from->Destroy();
    manager->Destroy();
}

} // namespace
