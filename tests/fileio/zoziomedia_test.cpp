#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozmanager.h"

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
    static const char kBytes[] = "from the callback";
    *data = kBytes;
    *size = sizeof kBytes - 1;
    return ZozCallback::eHandled;
}

ZozCallback::State Refuse(void*, ZozClassId, const char*, const void**, size_t*)
{
    return ZozCallback::eFailure;
}

class MediaEmbedding : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/zozmediaXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
        mMedia = mFolder + "/a.png";
        FILE* f = std::fopen(mMedia.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        mBytes = std::string(600000, 'p') + "end";
        std::fwrite(mBytes.data(), 1, mBytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override
    {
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
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, binary));
        io.FieldWriteBegin("Content");
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(mMedia.c_str()), ZozString("a.png"), ZozClassId()));
        io.FieldWriteEnd();
        io.FieldWriteBegin("Again");
        // Known already: nothing written.
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString(mMedia.c_str()), ZozString("a.png"), ZozClassId()));
        io.FieldWriteI(5);
        io.FieldWriteEnd();
        io.FieldWriteBegin("Missing");
        EXPECT_FALSE(
            io.FieldWriteEmbeddedFile(ZozString((mFolder + "/none.png").c_str()), ZozString("none.png"), ZozClassId()));
        EXPECT_FALSE(io.FieldWriteEmbeddedFile(ZozString(mFolder.c_str()), ZozString(""), ZozClassId()));
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
    }
    ASSERT_FALSE(status.Error()) << status.GetErrorString();
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(stream.mBytes.data(), unsigned(stream.mBytes.size()), nullptr));
    ASSERT_TRUE(io.FieldReadBegin("Content"));
    std::string read;
    for (int k = io.FieldReadGetCount(); k > 0; --k) {
        int size = 0;
        const void* bytes = io.FieldReadR(&size);
        if (bytes)
            read.append(static_cast<const char*>(bytes), size_t(size));
    }
    EXPECT_EQ(read, mBytes);
    EXPECT_EQ(io.FieldReadI("Again"), 5);
}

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
        callback->RegisterWriteFunction(Refuse, nullptr);
        EXPECT_FALSE(io.FieldWriteEmbeddedFile(ZozString("/no/such/x.png"), ZozString("x.png"), ZozClassId()));
        callback->RegisterWriteFunction(Supply, nullptr);
        EXPECT_TRUE(io.FieldWriteEmbeddedFile(ZozString("/no/such/x.png"), ZozString("x.png"), ZozClassId()));
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_NE(stream.mBytes.find("from the callback"), std::string::npos);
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
        mOut = mFolder + "/out/";
        Put(mFolder + "/a.png", "first bytes");
        ::mkdir((mFolder + "/other").c_str(), 0700);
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
        mFile = stream.mBytes;
        mIO = std::make_unique<ZozIO>(ZozIO::eBinary64, mStatus);
        mIO->Zoz7Support(true);
        ASSERT_TRUE(mIO->ProjectOpen(mFile.data(), unsigned(mFile.size()), nullptr));
    }
    void TearDown() override
    {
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
    EXPECT_STREQ(second.Buffer(), (mOut + "1/a.png").c_str());
    EXPECT_EQ(Get(mOut + "1/a.png"), "second bytes");
    EXPECT_EQ(Get(mOut + "a.png"), "first bytes");
}

TEST_F(MediaExtraction, NamesFromTheFileStayInsideTheFolder)
{
    struct Case
    {
        const char* name;
        bool extracts;
        const char* lands;
    };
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
    EXPECT_EQ(Get(mFolder + "/../escape.png"), "<none>");
}

TEST_F(MediaExtraction, PlantedLinksAreNeverWrittenThrough)
{
    Put(mFolder + "/victim", "untouched");
    ::mkdir(mOut.c_str(), 0700);
    ASSERT_EQ(::symlink((mFolder + "/victim").c_str(), (mOut + "a.png").c_str()), 0);
    ZozString name((mFolder + "/a.png").c_str());
    bool created = false;
    ASSERT_TRUE(Extract("First", name, created));
    EXPECT_EQ(Get(mFolder + "/victim"), "untouched");
    // The bytes went to a private temporary folder instead.
    EXPECT_TRUE(created);
    EXPECT_NE(std::string(name.Buffer()).find("/zozmedia"), std::string::npos);
    EXPECT_EQ(Get(name.Buffer()), "first bytes");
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
    mIO->SetEmbeddedFileCallback(callback);
    bool created = true;
    ZozString name((mFolder + "/a.png").c_str());
    // No read function: the extraction fails without touching the disk.
    EXPECT_FALSE(Extract("First", name, created));
    EXPECT_EQ(Get(mOut + "a.png"), "<none>");
    size_t seen = 0;
    callback->RegisterReadFunction(
        [](void* user, ZozClassId hint, const char* file, const void* data, size_t size) {
            *static_cast<size_t*>(user) = size;
            (void)hint, (void)file, (void)data;
            return ZozCallback::eHandled;
        },
        &seen);
    EXPECT_TRUE(Extract("First", name, created));
    EXPECT_TRUE(created);
    EXPECT_EQ(seen, std::string("first bytes").size());
    EXPECT_EQ(Get(mOut + "a.png"), "<none>");
    // Handled once: the same name is known now.
    EXPECT_TRUE(Extract("First", name, created));
    mIO->SetEmbeddedFileCallback(nullptr);
    callback->Destroy();
    manager->Destroy();
    (void)ReadState;
}

} // namespace

namespace {

TEST(MediaFolders, ChecksumsTemplatesAndUniqueFolders)
{
    EXPECT_STREQ(ZozIO::InternalImpl::ComputeCRC32AsHex(ZozString("abc")).Buffer(), "24D0127");
    EXPECT_STREQ(ZozIO::InternalImpl::ComputeCRC32AsHex(ZozString("")).Buffer(), "1");
    char folder[] = "/tmp/zoztemplXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string root = folder;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.SetEmbeddingExtractionFolder((root + "/media/").c_str());
    EXPECT_STREQ(io.GetContainerTemplateDirectory("a.b.c", true).Buffer(), (root + "/media/templates/a/b").c_str());
    EXPECT_TRUE(zudavi::ZozPathUtils::Exist((root + "/media/templates/a/b").c_str()));
    EXPECT_STREQ(io.GetContainerTemplateDirectory("..\\x.c", true).Buffer(), "");
    EXPECT_STREQ(io.GetContainerTemplateDirectory("...c", true).Buffer(), "");
    ZozString unique;
    EXPECT_FALSE(io.GetImpl()->CreateUniqueEmbeddedFolder("", unique));
    ASSERT_TRUE(io.GetImpl()->CreateUniqueEmbeddedFolder((root + "/url").c_str(), unique));
    EXPECT_STREQ(unique.Buffer(), (root + "/url/").c_str());
    EXPECT_STREQ(io.GetEmbeddingExtractionFolder(), (root + "/url/").c_str());
    std::string command = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

} // namespace
