/*
 * Exercises log messages: the makers that build them, the table that gives them a prefix, and the
 * formatting of their text into a fixed buffer. A message holds its class, text and id as named
 * values, and values put in with Add fill the {name} placeholders of the text. When a localization
 * is passed, the text is first exchanged for its translation and the placeholders are filled after
 * that. The prefix table is shared by all messages, so the test that fills it also empties it.
 * Messages from the makers are released with Destroy.
 */
#include "zudavi/objects/zozlog.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/alloc_hooks.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozlocalization.h"

using namespace zudavi;

namespace {

// The pairs that the first manager registers.
const char* const kPrefixes[][2] = {
    {"ZozLogMsg", "LOG"},
    {"ZozLogMsg:Debug", "DEBUG"},
    {"ZozLogMsg:Info", "INFO"},
    {"ZozLogMsg:Warning", "WARNING"},
    {"ZozLogMsg:Fatal", "FATAL"},
    {"ZozLogMsg:Error", "ERROR"},
    {"ZozLogMsg:Progress", "PROGRESS"},
    {"ZozLogMsg:BeginOp", "BEGIN-OP"},
    {"ZozLogMsg:EndOp", "END-OP"},
    {"ZozLogMsg:Journal", "JOURNAL"},
};

// Formats into a buffer with eight extra '#' characters behind the size it reports, so a write
// past the end is caught on each call. The result is then cut at the terminator, which drops the
// unused filling.
std::string Formatted(const ZozLogMsg& message, int size = 1024, const ZozLocalization* localization = nullptr,
                      bool* fitted = nullptr)
{
    std::string buffer(size_t(size) + 8, '#');
    bool ok = message.Format(&buffer[0], size, localization);
    if (fitted)
        *fitted = ok;
    EXPECT_EQ(buffer.substr(size_t(size)), std::string(8, '#')) << "wrote past the buffer";
    return buffer.c_str();
}

} // namespace

TEST(ZozLogMsg, MakersSetTheClassTextAndId)
{
    struct Case
    {
        ZozLogMsg* message;
        const char* className;
    };
    ZozStatus status;
    status.SetCode(ZozStatus::eInvalidFile);
    // Each maker is paired with the class name it must store; the numbers that some of them also
    // take do not change the text or the id.
    const Case kCases[] = {
        {ZozLogMsg::CreateDebugLogMsg("t", "i"), "ZozLogMsg:Debug"},
        {ZozLogMsg::CreateInfoLogMsg("t", "i"), "ZozLogMsg:Info"},
        {ZozLogMsg::CreateWarningLogMsg("t", "i"), "ZozLogMsg:Warning"},
        {ZozLogMsg::CreateFatalLogMsg("t", "i"), "ZozLogMsg:Fatal"},
        {ZozLogMsg::CreateErrorLogMsg("t", "i"), "ZozLogMsg:Error"},
        {ZozLogMsg::CreateZozOOPCrashErrorLogMsg("t", "i"), "ZozLogMsg:ZozOOPRendererCrash"},
        {ZozLogMsg::CreateInsufficientDiskErrorLogMsg("t", "i"), "ZozLogMsg:InsufficientDisk"},
        {ZozLogMsg::CreateInsufficientMemoryErrorLogMsg("t", "i"), "ZozLogMsg:InsufficientMemory"},
        {ZozLogMsg::CreateProgressLogMsg("t", 0.5, "i"), "ZozLogMsg:Progress"},
        {ZozLogMsg::CreateBeginOperationLogMsg("t", "i", 1.0, 0.0), "ZozLogMsg:BeginOp"},
        {ZozLogMsg::CreateEndOperationLogMsg("t", "i"), "ZozLogMsg:EndOp"},
        {ZozLogMsg::CreateJournalLogMsg("t", "i"), "ZozLogMsg:Journal"},
        {ZozLogMsg::CreateInvalidImageFilesLogMsg("t", "i"), "ZozLogMsg:InvalidImages"},
        {ZozLogMsg::CreatePluginErrorLogMsg("t", 12, "i"), "ZozLogMsg:PluginError"},
    };
    for (const Case& c : kCases) {
        ZozString klass, text, id;
        EXPECT_TRUE(c.message->Get("ZozMessageClass", klass));
        EXPECT_TRUE(c.message->Get("ZozLogMsgRawMessage", text));
        EXPECT_TRUE(c.message->Get("ZozLogMsgID", id));
        EXPECT_STREQ(klass, c.className);
        EXPECT_STREQ(text, "t") << c.className;
        EXPECT_STREQ(id, "i") << c.className;
        // The kind of a message is only a value it holds under "ZozMessageClass". The object's own
        // class is the same for all of them.
        EXPECT_TRUE(c.message->IsClass("ZozLogMsg"));
        EXPECT_STREQ(c.message->GetClassName(), "ZozLogMsg");
        c.message->Destroy();
    }

    ZozLogMsg* fromStatus = ZozLogMsg::CreateErrorLogMsg(status);
    // The id starts out filled so that an empty result proves Get wrote to it and did not merely
    // leave it alone.
    ZozString text, id("unchanged");
    EXPECT_TRUE(fromStatus->Get(ZozLogMsg::sRawMessageName, text));
    EXPECT_TRUE(fromStatus->Get(ZozLogMsg::sIDName, id));
    EXPECT_STREQ(text, "Invalid file");
    EXPECT_STREQ(id, ""); // a null id is the empty text
    fromStatus->Destroy();
}

TEST(ZozLogMsg, PrefixesFollowTheTable)
{
    ZozLogMsg* error = ZozLogMsg::CreateErrorLogMsg("x");
    ZozLogMsg* plugin = ZozLogMsg::CreatePluginErrorLogMsg("x", 3);
    ZozLogMsg bare;
    EXPECT_STREQ(error->GetMessagePrefix(), "LOG"); // nothing registered yet
    for (const auto& pair : kPrefixes)
        ZozLogMsg::RegisterMessagePrefix(pair[0], pair[1]);
    // The same object answered "LOG" a moment ago, so the prefix is looked up at each call and not
    // fixed when the message is made.
    EXPECT_STREQ(error->GetMessagePrefix(), "ERROR");
    // "ZozLogMsg:PluginError" has no pair in the table, and the bare message has been given no
    // class; both end up with "LOG".
    EXPECT_STREQ(plugin->GetMessagePrefix(), "LOG");
    EXPECT_STREQ(bare.GetMessagePrefix(), "LOG");
    // Registering a class again replaces its prefix.
    ZozLogMsg::RegisterMessagePrefix("ZozLogMsg:Error", "OOPS");
    EXPECT_STREQ(error->GetMessagePrefix(), "OOPS");
    // The table outlives this test, so the pairs are taken out again; otherwise the check above
    // that expects "LOG" before any registration could fail on a repeated run.
    for (const auto& pair : kPrefixes)
        ZozLogMsg::UnregisterMessagePrefix(pair[0]);
    EXPECT_STREQ(error->GetMessagePrefix(), "LOG");
    error->Destroy();
    plugin->Destroy();
}

TEST(ZozLogMsg, FormatFillsPlaceholders)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case kCases[] = {
        {"copy {source} to {dest}", "copy a.txt to b.txt"}, // held values
        {"name {missing}!", "name {missing}!"},             // absent value, braces kept
        {"\\{source} \\x", "{source} \\x"},                 // escaped brace; other backslashes stay
        {"open { brace", "open { brace"},                   // no closing brace
        {"{}", "{}"},                                       // empty name
        {"{a{source}", "{a{source}"},                       // the name runs to the first closing brace
    };
    for (const Case& c : kCases) {
        ZozLogMsg* message = ZozLogMsg::CreateErrorLogMsg(c.text);
        // The values are added after the message is made, since placeholders are looked up only
        // when the text is formatted.
        message->Add("source", "a.txt")->Add("dest", "b.txt");
        bool fitted = false;
        EXPECT_EQ(Formatted(*message, 1024, nullptr, &fitted), c.expected) << c.text;
        EXPECT_TRUE(fitted);
        message->Destroy();
    }
}

TEST(ZozLogMsg, FormatStaysWithinTheBuffer)
{
    struct Case
    {
        const char* text;
        int size;
        const char* expected;
        bool fitted;
    };
    // The size includes the terminator, so "abcd" just fits in 5. The placeholder {v} stands for
    // "value" and would need 6; with 4 it yields "val" and false.
    const Case kCases[] = {
        {"abcdef", 5, "abcd", false}, // cut to size - 1 characters
        {"abcde", 5, "abcd", false},  // no room left for the terminator
        {"abcd", 5, "abcd", true},    {"abc", 5, "abc", true}, {"{v}", 4, "val", false}, // a value is cut the same way
        {"x", 1, "", false},
    };
    for (const Case& c : kCases) {
        ZozLogMsg* message = ZozLogMsg::CreateInfoLogMsg(c.text);
        message->Add("v", "value");
        // Starts as the opposite of what is expected, so the check cannot pass on a value that was
        // never set.
        bool fitted = !c.fitted;
        EXPECT_EQ(Formatted(*message, c.size, nullptr, &fitted), c.expected) << c.text << " in " << c.size;
        EXPECT_EQ(fitted, c.fitted) << c.text << " in " << c.size;
        message->Destroy();
    }

    ZozLogMsg* empty = ZozLogMsg::CreateInfoLogMsg("");
    // An empty text, a null buffer and a size of zero are each refused with false, and the buffer
    // keeps "intact", so not even a terminator is written.
    char buffer[8] = "intact";
    EXPECT_FALSE(empty->Format(buffer, sizeof buffer, nullptr));
    EXPECT_STREQ(buffer, "intact");
    EXPECT_FALSE(empty->Format(nullptr, 8, nullptr));
    ZozLogMsg* text = ZozLogMsg::CreateInfoLogMsg("text");
    EXPECT_FALSE(text->Format(buffer, 0, nullptr));
    EXPECT_STREQ(buffer, "intact");
    empty->Destroy();
    text->Destroy();
}

TEST(ZozLogMsg, FormatTranslatesThroughTheLocalization)
{
    ZozLocalization french("fr");
    french.AddLocalizedMessage("E42", "File {name} missing", "Fichier {name} absent");
    french.AddLocalizedMessage("Saved", nullptr, "Enregistré");
    french.AddLocalizedMessage("red", nullptr, "rouge");

    ZozLogMsg* byId = ZozLogMsg::CreateErrorLogMsg("File {name} missing", "E42");
    // "red" has a translation of its own, "rouge", but values go in as they are. Only the message
    // text is looked up.
    byId->Add("name", "red");
    EXPECT_EQ(Formatted(*byId, 1024, &french), "Fichier rouge absent");
    EXPECT_EQ(Formatted(*byId), "File red missing");

    // The id is not in the table, so the text itself serves as the key and finds "Saved". When
    // neither is found, as with "Other" below, the text is used untranslated.
    ZozLogMsg* byText = ZozLogMsg::CreateInfoLogMsg("Saved", "unknown-id");
    EXPECT_EQ(Formatted(*byText, 1024, &french), "Enregistré");
    ZozLogMsg* untranslated = ZozLogMsg::CreateInfoLogMsg("Other");
    EXPECT_EQ(Formatted(*untranslated, 1024, &french), "Other");
    byId->Destroy();
    byText->Destroy();
    untranslated->Destroy();
}

TEST(ZozLogMsg, LineBreakRuleAppliesToTheTextOnly)
{
    ZozLogMsg* message = ZozLogMsg::CreateErrorLogMsg("first\\nsecond {path} {a\\nb}");
    // The value holds a backslash followed by n as two characters and, further on, a real line
    // break. With the rule on, the two characters become a break in the text only, and the real
    // break in the value is written out as a backslash and n. A new line thus starts only where
    // the text asks for one.
    message->Add("path", "evil\\n2000-01-01 00:00:00: ERROR: forged\nline");
    char buffer[256];
    ASSERT_TRUE(ZozLogMsg::FormatMessage(*message, buffer, sizeof buffer, nullptr, true));
    // {a\nb} names no held value, so it is copied as part of the text and its break is converted
    // too.
    EXPECT_STREQ(buffer, "first\nsecond evil\\n2000-01-01 00:00:00: ERROR: forged\\nline {a\nb}");
    // With the rule off, both the text and the value pass through unchanged.
    ASSERT_TRUE(ZozLogMsg::FormatMessage(*message, buffer, sizeof buffer, nullptr, false));
    EXPECT_STREQ(buffer, "first\\nsecond evil\\n2000-01-01 00:00:00: ERROR: forged\nline {a\\nb}");
    message->Destroy();
}

TEST(ZozLogMsg, MakersUseTheHooks)
{
    // In place before the message is made, so that its allocations and their release are both
    // counted.
    zudavi_test::ScopedCountingAllocator counting;
    ZozLogMsg::CreateBeginOperationLogMsg("begin", nullptr, 0.1, 0.0)->Destroy();
    // Without this the comparison below would also hold if the hooks were bypassed and both
    // counters stayed at 0.
    EXPECT_GT(zudavi_test::AllocCounters::sMallocs, 0);
    EXPECT_EQ(zudavi_test::AllocCounters::sMallocs, zudavi_test::AllocCounters::sFrees);
}
