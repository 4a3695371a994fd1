/*
 * Checks how ReadString splits a stream into lines or words inside a caller's buffer. Each test
 * reads one in-memory stream step by step, so every result also depends on how much the previous
 * call consumed. A null result means that nothing could be delivered, and the buffer must then
 * keep its earlier text.
 */
#include "zudavi/base/zozstream.h"

#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/memory_stream.h"

using zudavi_test::MemoryStream;

namespace {

TEST(ZozStreamReadString, LineModeEndsAtEitherTerminator)
{
    MemoryStream stream("ab\r\ncd\nef");
    char buffer[16];
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, false), "ab\r"); // the pair ends at its carriage return
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, false), "\n");
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, false), "cd\n");
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, false), "ef");

    std::strcpy(buffer, "kept");
    EXPECT_EQ(stream.ReadString(buffer, sizeof buffer, false), nullptr);
    EXPECT_STREQ(buffer, "kept"); // untouched at the end
}

TEST(ZozStreamReadString, WordModeStopsAtWhiteSpace)
{
    MemoryStream stream(" word\tnext");
    char buffer[16];
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, true), ""); // a leading blank: empty, not null
    // The first call must have consumed the blank, or this one would stop at it again; likewise
    // the tab after "word" is consumed but not returned.
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, true), "word");
    EXPECT_STREQ(stream.ReadString(buffer, sizeof buffer, true), "next");
    EXPECT_EQ(stream.ReadString(buffer, sizeof buffer, true), nullptr);
}

TEST(ZozStreamReadString, RespectsTheBufferSize)
{
    MemoryStream stream("abcdef");
    char buffer[8];
    // A size of 4 leaves room for three characters and the terminator.
    EXPECT_STREQ(stream.ReadString(buffer, 4, false), "abc");
    EXPECT_STREQ(stream.ReadString(buffer, 1, false), "");
    EXPECT_EQ(stream.mPosition, 3u); // below 2 nothing is read

    std::strcpy(buffer, "kept");
    EXPECT_EQ(stream.ReadString(buffer, 0, false), nullptr); // no room even for the terminator
    EXPECT_EQ(stream.ReadString(buffer, -5, true), nullptr);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(stream.ReadString(nullptr, 8, false), nullptr);
}

} // namespace
