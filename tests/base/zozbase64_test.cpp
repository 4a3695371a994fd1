/*
 * Checks Base64 encoding and decoding against the RFC 4648 vectors, then against the capacity,
 * length, null and bad-character rules. Encode is called in two forms, one filling a raw buffer
 * under a capacity limit and one replacing a string; Decode takes its text with or without a
 * length. Both return the number of characters or bytes produced, or -1 on refusal. Output buffers
 * are pre-filled with '#', so a test can see which bytes a call left alone.
 */
#include "zudavi/base/zozbase64.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "zudavi/base/zozstring.h"

using namespace zudavi;

namespace {

struct Vector
{
    const char* bytes;
    const char* text;
};
// RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

int Capacity(int count)
{
    // The smallest capacity the raw Encode accepts, which can exceed the text length: 2 bytes give
    // 16 / 3 = 5 although the text has 4 characters, while 1 byte gives exactly 4.
    return std::max(4, (4 * count + 8) / 3);
}

} // namespace

TEST(ZozBase64, RfcVectorsRoundTrip)
{
    for (const Vector& v : kRfcVectors) {
        int count = int(std::strlen(v.bytes));
        int length = int(std::strlen(v.text));
        // The extra element lies past the capacity handed to Encode, so the terminator check below
        // has a valid index even when text and capacity are equal, as with 1 byte (4 and 4).
        std::vector<char> text(size_t(Capacity(count)) + 1, '#');
        EXPECT_EQ(ZozBase64Encoder().Encode(v.bytes, count, text.data(), Capacity(count)), length) << v.bytes;
        EXPECT_EQ(std::string(text.data(), size_t(length)), v.text);
        if (count > 0) {
            EXPECT_EQ(text[size_t(length)], '#'); // no terminator written
        }

        ZozString encoded("old");
        EXPECT_EQ(ZozBase64Encoder().Encode(v.bytes, count, encoded), length);
        EXPECT_STREQ(encoded, v.text);
        EXPECT_EQ(encoded.GetLen(), length);

        // Decode asks for three bytes per four characters, padding included. The added element
        // keeps the vector non-empty for the empty text and is not offered as capacity.
        std::vector<char> bytes(size_t(3 * length / 4 + 1), '#');
        EXPECT_EQ(ZozBase64Decoder().Decode(v.text, length, bytes.data(), int(bytes.size()) - 1), count) << v.text;
        EXPECT_EQ(std::string(bytes.data(), size_t(count)), v.bytes);
        EXPECT_EQ(ZozBase64Decoder().Decode(v.text, bytes.data(), int(bytes.size()) - 1), count);
    }
}

TEST(ZozBase64, AllByteValuesRoundTrip)
{
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(255 - i);
    ZozString text;
    ASSERT_EQ(ZozBase64Encoder().Encode(bytes, 256, text), 344);
    // The values run downwards from 255, so the text starts with FF FE FD, whose sextets 63, 63,
    // 59, 61 are "//79"; this covers both non-alphanumeric characters or their neighbours early.
    EXPECT_EQ(text.Left(8), "//79/Pv6");
    // 344 characters need 344 / 4 * 3 = 258 bytes of room, though the last group is padded and
    // only 256 bytes come back.
    unsigned char back[258];
    ASSERT_EQ(ZozBase64Decoder().Decode(text.Buffer(), back, int(sizeof back)), 256);
    EXPECT_EQ(std::memcmp(bytes, back, 256), 0);
}

TEST(ZozBase64, EncoderCapacityRules)
{
    struct Case
    {
        int count;
        int capacity;
        int expected;
    };
    const Case kCases[] = {
        {1, 3, -1},             // below 4
        {1, 4, 4},  {2, 4, -1}, // the text would fit, the rule asks for 5
        {2, 5, 4},  {3, 5, -1}, {3, 6, 4}, {6, 9, -1}, {6, 10, 8}, {0, 0, 0}, {-3, 0, 0},
    };
    const char input[8] = "abcdefg";
    for (const Case& c : kCases) {
        char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(ZozBase64Encoder().Encode(input, c.count, out, c.capacity), c.expected)
            << c.count << " into " << c.capacity;
        if (c.expected <= 0) {
            EXPECT_EQ(out[0], '#'); // nothing written
        }
    }
    // 4 * count + 8 must not overflow: the required capacity exceeds every 32-bit capacity.
    EXPECT_EQ(ZozBase64Encoder().Encode(input, INT_MAX, nullptr, INT_MAX), -1);
    // This count needs (4 * 1610612735 + 8) / 3 = 2147483649, just two above INT_MAX. The refusal
    // has to come before any output, since the buffer is null.
    EXPECT_EQ(ZozBase64Encoder().Encode(input, 1610612735, nullptr, INT_MAX), -1);
}

TEST(ZozBase64, EncoderNullInputAndStringForm)
{
    char out[8] = "#######";
    EXPECT_EQ(ZozBase64Encoder().Encode(nullptr, 0, out, 8), 0);
    EXPECT_EQ(ZozBase64Encoder().Encode(nullptr, 5, out, 8), -1);
    EXPECT_EQ(out[0], '#');

    ZozString target("keep");
    // A refusal leaves the target string as it was, while an empty input succeeds and empties it.
    EXPECT_EQ(ZozBase64Encoder().Encode(nullptr, 5, target), -1);
    EXPECT_STREQ(target, "keep");
    EXPECT_EQ(ZozBase64Encoder().Encode(nullptr, 0, target), 0);
    // EXPECT_EQ on character pointers compares addresses, so an empty result must use the shared
    // null string itself.
    EXPECT_EQ(target.Buffer(), gNullString);
    target = "keep";
    EXPECT_EQ(ZozBase64Encoder().Encode("abc", 0, target), 0);
    EXPECT_TRUE(target.IsEmpty());
    // Two bytes need a capacity of 5 but the string holds exactly the four characters.
    EXPECT_EQ(ZozBase64Encoder().Encode("ab", 2, target), 4);
    EXPECT_STREQ(target, "YWI=");
}

TEST(ZozBase64, DecoderCapacityAndLength)
{
    struct Case
    {
        const char* text;
        int length;
        int capacity;
        int expected;
    };
    // The room needed is 3 * length / 4 whatever the padding, and the length must be a multiple of
    // 4. A zero or negative length gives 0 without looking at the text.
    const Case kCases[] = {
        {"Zg==", 4, 2, -1},                               // "==" still needs 3
        {"Zg==", 4, 3, 1},          {"Zm9vYm", 6, 6, -1}, // not a multiple of 4
        {"Zm9", 3, 6, -1},                                // truncated
        {"Zm9vYmFy", 8, 5, -1},     {"Zm9vYmFy", 0, 0, 0},
        {"Zm9vYmFy", -4, 0, 0},     {"Zm9v=mFy", 8, 6, 3}, // stops at the first '=' of the second group
        {"Z=9v", 4, 3, 0},                                 // '=' second: nothing decoded
        {"Zm9vZg==xxxx", 12, 9, 4},                        // nothing after '=' is examined
        {"Zh==", 4, 3, 1},                                 // spare bits are dropped unchecked
    };
    for (const Case& c : kCases) {
        unsigned char out[16];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(ZozBase64Decoder().Decode(c.text, c.length, out, c.capacity), c.expected)
            << c.text << " length " << c.length << " capacity " << c.capacity;
        if (c.expected <= 0) {
            EXPECT_EQ(out[0], '#');
        }
    }
    unsigned char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(ZozBase64Decoder().Decode("", out, 4), 0);
    EXPECT_EQ(out[0], '#');
    // Huge lengths do not overflow the capacity test.
    EXPECT_EQ(ZozBase64Decoder().Decode("", INT_MAX - 3, out, INT_MAX), -1);
}

TEST(ZozBase64, DecoderRejectsCharactersOutsideTheAlphabet)
{
    struct Case
    {
        const char* text;
        int length;
        int partial; // bytes decoded before the bad character
    };
    // The 0xff character is negative where char is signed, so a lookup by character has to treat
    // it as unsigned.
    const Case kCases[] = {
        {"Zm9v\nYmE", 8, 3},
        {"Zm 9", 4, 1},
        {"Zm9\0YmFy", 8, 2},
        {"Zm-_", 4, 1}, // the URL-safe alphabet is not accepted
        {"\xff"
         "m9v",
         4, 0},
    };
    for (const Case& c : kCases) {
        unsigned char out[6];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(ZozBase64Decoder().Decode(c.text, c.length, out, int(sizeof out)), -1) << c.text;
        if (c.partial > 0) {
            EXPECT_EQ(out[0], 'f');
        }
        // A byte is stored as soon as its characters are accepted, so -1 can still leave output
        // behind: "Zm 9" stores 'f' from "Zm" and stops at the space, leaving out[1] untouched.
        EXPECT_EQ(out[c.partial], '#');
    }
}

TEST(ZozBase64, ConcurrentFirstUseSeesAFullTable)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never reallocates and each thread writes only
    // its own element, without a lock.
    std::vector<int> results(8, 0);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] {
            unsigned char out[6];
            results[i] = ZozBase64Decoder().Decode("Zm9vYmFy", out, 6);
        });
    // All threads must be joined before the results are read.
    for (std::thread& t : threads)
        t.join();
    for (int result : results)
        EXPECT_EQ(result, 6);
}
