/*
 * Exercises a file layer that either opens a source itself or passes its calls to the layer below.
 * The sources are a path, buffered or not, a caller's stream, a caller's file and a read-only
 * memory block. The tests open one, then check the mode, the position, the length and whether the
 * bytes can be seen in place. Where two layers are stacked, the calls are made on the top one and
 * the root does the work.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozchainedfile.h"

using zudavi::ZozChainedFile;
using zudavi::ZozFile;

namespace {

class ZozChainedFileTest : public zudavi_test::TempFolderTest
{
};

TEST_F(ZozChainedFileTest, ModesFollowTheOpenForm)
{
    std::string path = At("a.bin");
    WriteFile(path, "abc");
    ZozChainedFile plain(0, nullptr, ZozFile::EMode(0), true);
    // The last argument is the buffer size, and 0 opens the file unbuffered. GetSize then gives
    // the real length, which the buffered form does not.
    ASSERT_TRUE(plain.Open(path.c_str(), ZozFile::eReadOnly, true, 0));
    EXPECT_EQ(plain.GetMode(), ZozChainedFile::eModeReading);
    EXPECT_EQ(plain.GetSize(), 3);
    EXPECT_STREQ(plain.GetFilePathName(), path.c_str());
    EXPECT_TRUE(plain.Close());
    EXPECT_EQ(plain.GetMode(), ZozChainedFile::eModeClosed);

    ZozChainedFile missing(0, nullptr, ZozFile::EMode(0), true);
    EXPECT_FALSE(missing.Open(At("none").c_str(), ZozFile::eReadOnly, true, 8));
    EXPECT_EQ(missing.GetMode(), ZozChainedFile::eModeClosed);

    zudavi_test::MemoryStream stream("xyz");
    ZozChainedFile overStream(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(overStream.Open(&stream, nullptr, "w+b"));
    EXPECT_EQ(overStream.GetMode(), ZozChainedFile::eModeStream);

    // A caller's read-write file is taken but leaves the layer closed.
    ZozFile callers;
    ASSERT_TRUE(callers.Open(path.c_str(), ZozFile::eReadWrite));
    ZozChainedFile overFile(0, nullptr, ZozFile::EMode(0), true);
    // Success here does not mean that the layer is usable: the mode has to be asked as well.
    EXPECT_TRUE(overFile.Open(&callers));
    EXPECT_EQ(overFile.GetMode(), ZozChainedFile::eModeClosed);
}

TEST_F(ZozChainedFileTest, ALayerForwardsToTheOneBelow)
{
    const char bytes[] = "0123456789";
    // The root comes from ZozNew and is not deleted here, since top is built with true as its last
    // argument. The CRC tests pass false and keep the root in their own hands.
    ZozChainedFile* root = zudavi::ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
    ZozChainedFile top(0, root, ZozFile::eReadOnly, true);
    // The array has an eleventh byte, the terminator, so the size is given as 10 to leave it out.
    ASSERT_TRUE(top.OpenReadOnly(bytes, 10));
    EXPECT_TRUE(top.IsOpen());
    top.Seek(4);
    char out[4] = {};
    EXPECT_EQ(top.Read(out, 3), 3u);
    // Three bytes from offset 4 are "456", leaving the position at 7. The fourth byte of out stays
    // zero and ends the string.
    EXPECT_EQ(std::string(out), "456");
    EXPECT_EQ(top.Tell(), 7);
    EXPECT_EQ(top.GetSize(), 10);
    EXPECT_FALSE(top.WriteFormat("%s", "x"));
}

// Every leaf tells its length, the buffered file by path (whose GetSize is 0) too, and the position stays.
TEST_F(ZozChainedFileTest, EveryLeafTellsItsLength)
{
    const std::string bytes = "0123456789";
    std::string path = At("l.bin");
    WriteFile(path, bytes);
    zudavi_test::MemoryStream stream(bytes);
    // The four roads are the buffered path, the unbuffered path, the stream and the memory block.
    // Each gets a new pair of layers, so no position carries over from the road before.
    for (int road = 0; road < 4; ++road) {
        ZozChainedFile* root = zudavi::ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
        ZozChainedFile top(0, root, ZozFile::eReadOnly, true);
        bool opened = road == 0   ? top.Open(path.c_str(), ZozFile::eReadOnly, true, 8)
                      : road == 1 ? top.Open(path.c_str(), ZozFile::eReadOnly, true, 0)
                      : road == 2 ? top.Open(&stream, nullptr, "rb")
                                  : top.OpenReadOnly(bytes.data(), bytes.size());
        ASSERT_TRUE(opened) << road;
        char out[4] = {};
        ASSERT_EQ(top.Read(out, 3), 3u) << road;
        // Asked between two reads of three bytes. If finding the length moved the position, the
        // second read would not return "345".
        EXPECT_EQ(top.GetLength(), 10) << road;
        EXPECT_EQ(top.Read(out, 3), 3u) << road;
        EXPECT_EQ(std::string(out), "345") << road;
    }
    ZozChainedFile closed(0, nullptr, ZozFile::EMode(0), true);
    EXPECT_EQ(closed.GetLength(), 0);
}

// Only the plain root over a read-only block, or over a stream showing its content, offers the bytes in place.
TEST_F(ZozChainedFileTest, OnlyAPlainRootShowsItsBytesInPlace)
{
    const char bytes[] = "0123456789";
    // Starts at a value no call should return, so the 10 below must have been set by GetReadView.
    long long size = -1;
    ZozChainedFile block(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(block.OpenReadOnly(bytes, 10));
    // The very address that was passed in: the view is the caller's block, not a copy. After Close
    // the view is gone and the size is set to 0.
    EXPECT_EQ(block.GetReadView(size), reinterpret_cast<const unsigned char*>(bytes));
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(block.Close());
    EXPECT_EQ(block.GetReadView(size), nullptr);
    EXPECT_EQ(size, 0);

    ZozChainedFile* root = zudavi::ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
    ZozChainedFile top(0, root, ZozFile::eReadOnly, true);
    ASSERT_TRUE(top.OpenReadOnly(bytes, 10));
    // The same block that the root alone would show is not offered through a layer above it.
    EXPECT_EQ(top.GetReadView(size), nullptr);

    std::string path = At("a.bin");
    WriteFile(path, "abc");
    ZozChainedFile byPath(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(byPath.Open(path.c_str(), ZozFile::eReadOnly, true, 8));
    EXPECT_EQ(byPath.GetReadView(size), nullptr);

    // A stream that shows no block is read through its reads.
    zudavi_test::MemoryStream stream("xyz");
    ZozChainedFile overStream(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(overStream.Open(&stream, nullptr, "rb"));
    EXPECT_EQ(overStream.GetReadView(size), nullptr);
    EXPECT_EQ(size, 0);
}

} // namespace
