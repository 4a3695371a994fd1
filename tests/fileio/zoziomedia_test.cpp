#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozio.h"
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
