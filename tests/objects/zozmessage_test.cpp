/*
 * Checks ZozMessage as a store of named values, from class matching through typed reads to
 * serialization and allocation. Values enter through the constructor or Add and come back through
 * the Get overloads, whose result says whether the output was written. A message made by Create is
 * ended with Destroy, while one on the stack ends with its scope. Byte blocks handed out by Get
 * belong to the caller, who releases them with ZozFree.
 */
#include "zudavi/objects/zozmessage.h"

#include <cstring>
#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozalloc.h"

using namespace zudavi;

namespace {
struct ClassCase
{
    const char* name;
    bool expected;
};
const ClassCase kClassCases[] = {
    {"ZozLogMsg:Error", true}, // the whole class value
    {"ZozLogMsg", true},       // its first part
    {"Error", true},           // its last part
    {"Warning", false},        // another level
    {"Err", false},            // only the beginning of a part
    {"error", false},          // case-sensitive
    {"", false},               // empty parts are skipped
};
} // namespace

TEST(ZozMessage, IsClassMatchesTheValueOrOneOfItsParts)
{
    ZozMessage* message = ZozMessage::Create("ZozLogMsg:Error");
    for (const ClassCase& c : kClassCases)
        EXPECT_EQ(message->IsClass(c.name), c.expected) << c.name;
    message->Destroy();

    // Runs of ':' count as one separator.
    ZozMessage odd("::A::B:");
    // Leading, doubled and trailing separators leave just the parts A and B, so an empty name
    // finds nothing to match.
    EXPECT_TRUE(odd.IsClass("A"));
    EXPECT_TRUE(odd.IsClass("B"));
    EXPECT_FALSE(odd.IsClass(""));
    // A default message has no class value, and the type name that GetClassName returns does not
    // stand in for one.
    EXPECT_FALSE(ZozMessage().IsClass("ZozMessage"));
}

TEST(ZozMessage, ClassValueAndTextsAreStoredAsBase64WithTheirZero)
{
    ZozMessage message("ZozLogMsg:Info");
    EXPECT_STREQ(message.GetClassName(), "ZozMessage");
    ZozString klass;
    // The class value given to the constructor is an entry under this key, readable like an added
    // text.
    ASSERT_TRUE(message.Get("ZozMessageClass", klass));
    EXPECT_STREQ(klass, "ZozLogMsg:Info");

    message.Add("text", "abc");
    void* bytes = nullptr;
    int count = 0;
    ASSERT_TRUE(message.Get("text", bytes, count));
    // Three characters and the terminating zero make four bytes, so the block can be used directly
    // as a C string.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(bytes, "abc", 4), 0);
    ZozFree(bytes);
    // The bytes 61 62 63 fill one Base64 group, YWJj; the zero byte left over becomes AA and two
    // padding signs. A null text gives the zero byte alone.
    EXPECT_STREQ(ZozMessage::Serialize("abc"), "YWJjAA==");
    EXPECT_STREQ(ZozMessage::Serialize(nullptr), "AA==");
}

TEST(ZozMessage, AddKeepsTheFirstValueAndChains)
{
    ZozMessage message;
    // Add returns its own message even when the key is taken and the new value is dropped, so a
    // chain does not reveal which values were stored.
    EXPECT_EQ(message.Add("name", "first")->Add("name", "second"), &message);
    ZozString text;
    ASSERT_TRUE(message.Get("name", text));
    EXPECT_STREQ(text, "first");
}

TEST(ZozMessage, EmbeddedZeroEndsTheTextButNotTheBytes)
{
    ZozMessage message;
    // The explicit length carries the text past its inner zero and adds no terminator: five bytes
    // are stored, not six.
    message.Add("raw", "ab\0cd", 5);
    ZozString text;
    ASSERT_TRUE(message.Get("raw", text));
    EXPECT_STREQ(text, "ab");
    void* bytes = nullptr;
    int count = 0;
    ASSERT_TRUE(message.Get("raw", bytes, count));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::memcmp(bytes, "ab\0cd", 5), 0);
    ZozFree(bytes);
}

TEST(ZozMessage, AbsentValuesLeaveTheOutputs)
{
    ZozMessage message;
    message.Add("count", 7)->Add("ratio", 0.5)->Add("flag", true); // numbers are not kept
    // Each output starts with a value that a successful read would change, such as false where
    // true was added, so a write on failure would show.
    ZozString text("kept");
    int number = 3;
    double real = 1.5;
    bool flag = false;
    void* bytes = &number;
    int count = 9;
    EXPECT_FALSE(message.Get("missing", text));
    EXPECT_FALSE(message.Get("count", number));
    EXPECT_FALSE(message.Get("ratio", real));
    EXPECT_FALSE(message.Get("flag", flag));
    EXPECT_FALSE(message.Get("missing", bytes, count));
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(number, 3);
    EXPECT_EQ(real, 1.5);
    EXPECT_FALSE(flag);
    EXPECT_EQ(bytes, &number);
    EXPECT_EQ(count, 9);
}

TEST(ZozMessage, NumericGetsConvertTheText)
{
    ZozMessage message;
    // Conversion stops at the first character that does not fit and skips leading space. Only the
    // exact text "true" reads as true; "True" still succeeds but gives false.
    message.Add("n", "42abc")->Add("d", " 2.5")->Add("yes", "true")->Add("no", "True");
    int number = 0;
    double real = 0;
    bool yes = false, no = true;
    ASSERT_TRUE(message.Get("n", number));
    ASSERT_TRUE(message.Get("d", real));
    ASSERT_TRUE(message.Get("yes", yes));
    ASSERT_TRUE(message.Get("no", no));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(real, 2.5);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
}

TEST(ZozMessage, SerializeRoundTrips)
{
    int number = 0;
    double real = 0;
    bool flag = false;
    ZozString text;
    ASSERT_TRUE(ZozMessage::Unserialize(ZozMessage::Serialize(-123456), number));
    ASSERT_TRUE(ZozMessage::Unserialize(ZozMessage::Serialize(-0.25), real));
    ASSERT_TRUE(ZozMessage::Unserialize(ZozMessage::Serialize(true), flag));
    ASSERT_TRUE(ZozMessage::Unserialize(ZozMessage::Serialize("a text"), text));
    EXPECT_EQ(number, -123456);
    EXPECT_EQ(real, -0.25);
    EXPECT_TRUE(flag);
    EXPECT_STREQ(text, "a text");
    // Base64 writes four characters for each started group of three bytes: 4 bytes of int give 8,
    // 8 bytes of double give 12, and one byte of bool gives 4.
    EXPECT_EQ(ZozMessage::Serialize(1).GetLen(), 8);
    EXPECT_EQ(ZozMessage::Serialize(1.0).GetLen(), 12);
    EXPECT_EQ(ZozMessage::Serialize(false).GetLen(), 4);

    // Too few bytes for the number, or text that is not Base64.
    EXPECT_FALSE(ZozMessage::Unserialize(ZozMessage::Serialize(true), number));
    // The length of four would be valid, so it is the space that makes decoding fail.
    EXPECT_FALSE(ZozMessage::Unserialize("ab c", text));
    EXPECT_STREQ(text, "a text");
}

TEST(ZozMessage, CreateAndDestroyUseTheHooks)
{
    zudavi_test::ScopedCountingAllocator counting;
    ZozMessage* message = ZozMessage::Create("A:B");
    message->Add("x", "y");
    // Without this check the final comparison would also pass as zero against zero if the hooks
    // were not reached.
    EXPECT_GT(zudavi_test::AllocCounters::sMallocs, 0);
    message->Destroy();
    EXPECT_EQ(zudavi_test::AllocCounters::sMallocs, zudavi_test::AllocCounters::sFrees);
}
