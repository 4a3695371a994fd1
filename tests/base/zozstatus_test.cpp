/*
 * Pins down the status object: the text each code carries, how formatted messages are stored and
 * cut, and how a history of messages is kept, merged and copied. A status holds a code and a text,
 * and converts to true only while the code is the success one. The history tests read it through
 * an array of strings that the caller must delete. The last test covers the conversions between
 * UTF-8 and wide text, which hand out buffers that the caller frees.
 */
#include "zudavi/base/zozstatus.h"

#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace zudavi;

namespace {
// Flattens a history into one comma-separated text, so that a single comparison checks content,
// order and count.
std::string Joined(const ZozArray<ZozString*>& items)
{
    std::string out;
    for (int i = 0; i < items.GetCount(); ++i)
        out += std::string(i ? "," : "") + items[i]->Buffer();
    return out;
}
} // namespace

TEST(ZozStatus, DefaultTextsOfEveryCode)
{
    // Indexed by the numeric code, 0 to 8, so the order of the texts must follow the enumeration.
    const char* const expected[] = {"",
                                    "Unknown error",
                                    "Insufficient memory",
                                    "Invalid parameter",
                                    "Index out of range",
                                    "Invalid password",
                                    "Unsupported file version",
                                    "Invalid file",
                                    "Malformed scene"};
    for (int code = 0; code <= 8; ++code) {
        ZozStatus status;
        status.SetCode(ZozStatus::EStatusCode(code));
        EXPECT_EQ(status.GetCode(), code);
        EXPECT_STREQ(status.GetErrorString(), expected[code]) << code;
        EXPECT_EQ(bool(status), code == 0);
        EXPECT_EQ(status.Error(), code != 0);
    }
}

TEST(ZozStatus, SetCodeForms)
{
    ZozStatus fresh;
    EXPECT_TRUE(fresh);
    EXPECT_STREQ(fresh.GetErrorString(), "");

    // An empty or null format falls back to the code's default text.
    ZozStatus emptyFormat, nullFormat;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    emptyFormat.SetCode(ZozStatus::eInvalidParameter, "");
    const char* none = nullptr;
    nullFormat.SetCode(ZozStatus::eInvalidParameter, none);
#pragma GCC diagnostic pop
    EXPECT_STREQ(emptyFormat.GetErrorString(), "Invalid parameter");
    EXPECT_STREQ(nullFormat.GetErrorString(), "Invalid parameter");

    ZozStatus formatted;
    formatted.SetCode(ZozStatus::eInvalidFileVersion, "%d", 8000);
    EXPECT_EQ(formatted.GetCode(), ZozStatus::eInvalidFileVersion);
    EXPECT_STREQ(formatted.GetErrorString(), "8000");

    ZozStatus custom;
    // Code 9 lies past the last default text, yet it is kept when a message comes with it.
    custom.SetCode(ZozStatus::EStatusCode(9), "plain");
    EXPECT_EQ(custom.GetCode(), 9);
    EXPECT_STREQ(custom.GetErrorString(), "plain");
    // Without a message the same code has no text to fall back on, and the status returns to
    // success.
    custom.SetCode(ZozStatus::EStatusCode(9));
    EXPECT_EQ(custom.GetCode(), 0);
    EXPECT_STREQ(custom.GetErrorString(), "");

    // The constructor from a code leaves the default text out.
    ZozStatus coded(ZozStatus::eInvalidFile);
    EXPECT_EQ(coded.GetCode(), ZozStatus::eInvalidFile);
    EXPECT_STREQ(coded.GetErrorString(), "");
}

TEST(ZozStatus, LongMessagesAreCut)
{
    std::string text(5000, 'x');
    ZozStatus status;
    status.SetCode(ZozStatus::eFailure, "%s", text.c_str());
    // The cut leaves 4096 characters of the 5000, not counting the terminator.
    EXPECT_EQ(std::strlen(status.GetErrorString()), 4096u);
}

TEST(ZozStatus, HistoryKeepsDistinctMessages)
{
    ZozStatus status;
    // The call returns the previous setting, here off for a new status.
    EXPECT_FALSE(status.KeepErrorStringHistory(true));
    status.SetCode(ZozStatus::eFailure, "a");
    status.SetCode(ZozStatus::eFailure, "b");
    status.SetCode(ZozStatus::eInsufficientMemory, "a");
    EXPECT_EQ(status.GetCode(), ZozStatus::eInsufficientMemory);
    // With the history on, setting success does not clear an earlier error: code and text stay as
    // they were.
    status.SetCode(ZozStatus::eSuccess);
    EXPECT_EQ(status.GetCode(), ZozStatus::eInsufficientMemory);
    EXPECT_STREQ(status.GetErrorString(), "a");

    ZozArray<ZozString*> history;
    status.GetErrorStringHistory(history);
    // Messages set as a, b, a come back as two entries: the repeat of "a" is dropped and "b" comes
    // first.
    EXPECT_EQ(Joined(history), "b,a");
    // The strings handed out belong to the caller; the array is used again below.
    ZozArrayDelete(history);

    EXPECT_TRUE(status.KeepErrorStringHistory(false));
    status.GetErrorStringHistory(history);
    // Turning the history off also discards what it had gathered.
    EXPECT_EQ(history.GetCount(), 0);
}

TEST(ZozStatus, MergeAndCopy)
{
    ZozStatus failed;
    failed.SetCode(ZozStatus::eInvalidFile, "mine");
    ZozStatus other;
    other.KeepErrorStringHistory(true);
    other.SetCode(ZozStatus::eFailure, "x");
    other.SetCode(ZozStatus::eFailure, "y");

    // Merging into a status that already failed keeps its own code and text, but switches its
    // history on, as the return value of the next KeepErrorStringHistory call shows.
    failed += other;
    EXPECT_EQ(failed.GetCode(), ZozStatus::eInvalidFile);
    EXPECT_STREQ(failed.GetErrorString(), "mine");
    EXPECT_TRUE(failed.KeepErrorStringHistory(true));

    ZozStatus ok;
    // A status still at success takes over the code of the one merged in.
    ok += failed;
    EXPECT_EQ(ok.GetCode(), ZozStatus::eInvalidFile);
    ok += other; // duplicates are appended, then dropped from the copy handed out
    ZozArray<ZozString*> history;
    ok.GetErrorStringHistory(history);
    // "mine" is absent: it was set while that status kept no history.
    EXPECT_EQ(Joined(history), "y,x");
    ZozArrayDelete(history);

    ZozStatus copy(other);
    copy.GetErrorStringHistory(history);
    EXPECT_EQ(Joined(history), "y,x");
    ZozArrayDelete(history);

    // An empty history assigned over a full one leaves it empty.
    copy = ZozStatus();
    copy.GetErrorStringHistory(history);
    EXPECT_EQ(history.GetCount(), 0);
}

TEST(ZozUTF8, ConversionsAllocateAsDocumented)
{
    wchar_t* wide = nullptr;
    size_t size = 0;
    // The result counts characters without the terminator, 3, while the size includes it, 4.
    EXPECT_EQ(ZozUTF8ToWC("abc", wide, &size), 3u);
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(wide, L"abc");
    ZozFree(wide);
    // The pointer still holds the freed address here, so the null below shows that the call resets
    // it even for null input.
    EXPECT_EQ(ZozUTF8ToWC(nullptr, wide, &size), 0u);
    EXPECT_EQ(wide, nullptr);

    char* narrow = nullptr;
    EXPECT_EQ(ZozWCToUTF8(L"ab", narrow, &size), 2u);
    // In this direction the size is not the length plus one: 24 is reported where "ab" needs 3
    // bytes.
    EXPECT_EQ(size, 24u);
    EXPECT_STREQ(narrow, "ab");
    ZozFree(narrow);
    EXPECT_EQ(ZozWCToUTF8(nullptr, narrow, nullptr), 0u);
    EXPECT_EQ(narrow, nullptr);
}
