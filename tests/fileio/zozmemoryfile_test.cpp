/*
 * Checks the file classes that work on a block of memory instead of a disk file. The read-only one
 * is walked through line and word reads, seeks past both ends and refused changes. The writable
 * one starts on a block from the engine's allocator, grows it as text is written, and hands it
 * back to the caller, who frees it after closing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozmemoryfile.h"

using zudavi::ZozFile;
using zudavi::ZozMemoryFile;
using zudavi::ZozReadOnlyMemoryFile;

namespace {

TEST(ZozReadOnlyMemoryFile, ReadsSeeksAndRefusesWrites)
{
    // The terminating zero is left out, so the file is 18 bytes and "end" stops at the end of the
    // data, with no newline.
    const char text[] = "one\r\ntwo words\nend";
    ZozReadOnlyMemoryFile file(text, sizeof text - 1);
    ASSERT_TRUE(file.IsOpen());
    char line[32];
    ASSERT_NE(file.ReadString(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "one\r\n");
    ASSERT_NE(file.ReadString(line, sizeof line, true), nullptr);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(file.Tell(), 8); // the blank is neither stored nor consumed
    // Steps over the blank at offset 8, so the next read starts at "words".
    file.Seek(1, ZozFile::eCurrent);
    ASSERT_NE(file.ReadString(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "words\n");
    ASSERT_NE(file.ReadString(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "end");
    EXPECT_EQ(file.ReadString(line, sizeof line), nullptr);

    file.Seek(100);
    EXPECT_EQ(file.Tell(), file.GetSize());
    EXPECT_TRUE(file.EndOfFile());
    file.Seek(-1000, ZozFile::eCurrent);
    EXPECT_EQ(file.Tell(), file.GetSize()); // a negative position wraps and is held at the size
    file.Seek(-3, ZozFile::eEnd);
    EXPECT_EQ(file.Read(line, 10), 3u);

    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_FALSE(file.WriteFormat("%d", 1));
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_FALSE(file.Open("/tmp/x", ZozFile::eReadOnly));
    // A null block does not open, even with a nonzero size.
    ZozReadOnlyMemoryFile null(nullptr, 4);
    EXPECT_FALSE(null.IsOpen());
}

TEST(ZozMemoryFile, GrowsTheBlockToTheBytesWritten)
{
    // The block comes from ZozMalloc because the file enlarges it and ZozFree releases it below.
    void* block = zudavi::ZozMalloc(4);
    std::memcpy(block, "abcd", 4);
    ZozMemoryFile file(block, 4);
    EXPECT_EQ(file.GetFileMode(), ZozFile::eCreateReadWrite);
    // Four bytes written from offset 2 end at 6, past the original 4; "42" then brings the size to
    // 8.
    file.Seek(2);
    EXPECT_EQ(file.Write("XYZW", 4), 4u);
    EXPECT_TRUE(file.WriteFormat("%d", 42));
    void* data = nullptr;
    size_t size = 0;
    // Growing may move the block, so its address is asked for again instead of reusing the old
    // pointer.
    file.GetMemoryFileInfo(&data, size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "abXYZW42");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    zudavi::ZozFree(data);

    EXPECT_FALSE(file.Open(static_cast<const void*>("x"), 1));
}

// Formatted text longer than any scratch buffer is written whole, never cut.
TEST(ZozMemoryFile, LongFormattedTextIsWrittenWhole)
{
    // Starts with size 0, so the text's 40002 characters have to come from growth.
    void* block = zudavi::ZozMalloc(1);
    ZozMemoryFile file(block, 0);
    std::string longText(40000, 'x');
    EXPECT_TRUE(file.WriteFormat("<%s>", longText.c_str()));
    void* data = nullptr;
    size_t size = 0;
    file.GetMemoryFileInfo(&data, size);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "<" + longText + ">");
    EXPECT_TRUE(file.Close());
    zudavi::ZozFree(data);
}

} // namespace
