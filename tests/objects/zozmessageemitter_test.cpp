/*
 * Checks how ZozMessageEmitter delivers messages and who ends their life. DispatchLogMessage calls
 * the listeners in the order they were added and leaves the message to the caller, while
 * LogMessage dispatches and then destroys it. Recording listeners share one journal, so a single
 * list shows who was called, in what order and with which class value. The last test covers the
 * time stamp helper of the listener class.
 */
#include "zudavi/objects/zozmessageemitter.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozmessage.h"

using namespace zudavi;

namespace {

// Records which listener saw which message, and the message's class value while it was alive.
struct Journal
{
    std::vector<std::string> entries;
};

class RecordingListener : public ZozMessageListener
{
public:
    RecordingListener(Journal& journal, const char* name) : mJournal(journal), mName(name) {}
    void ReceiveLogMessage(ZozMessage* message) override
    {
        // Stays "null" when there is no message, which keeps a null delivery visible in the
        // journal.
        ZozString klass("null");
        if (message)
            message->Get(ZozMessage::sClassName, klass);
        mJournal.entries.push_back(mName + ":" + klass.Buffer());
    }

private:
    // Held by reference, so the journal must outlive its listeners.
    Journal& mJournal;
    std::string mName;
};

class RedirectingEmitter : public ZozMessageEmitter
{
public:
    // Does not call the base method, so registered listeners would hear nothing from this emitter.
    void DispatchLogMessage(ZozMessage*) override { ++mDispatched; }
    int mDispatched = 0;
};

} // namespace

TEST(ZozMessageEmitter, DispatchesInRegistrationOrderAndRemovesTheFirstOccurrence)
{
    Journal journal;
    RecordingListener a(journal, "a"), b(journal, "b");
    ZozMessageEmitter emitter;
    emitter.AddListener(&a);
    emitter.AddListener(&b);
    emitter.AddListener(&a);
    ASSERT_EQ(emitter.GetListenerCount(), 3);

    ZozMessage message("M");
    emitter.DispatchLogMessage(&message); // stays with the caller
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"a:M", "b:M", "a:M"}));

    // The list a, b, a loses its first a and becomes b, a; the second registration stays in force.
    emitter.RemoveListener(&a);
    ASSERT_EQ(emitter.GetListenerCount(), 2);
    EXPECT_EQ(emitter.GetListener(0), &b);
    EXPECT_EQ(emitter.GetListener(1), &a);
    RecordingListener absent(journal, "x");
    // Removing a listener that was not added leaves the list as it was.
    emitter.RemoveListener(&absent);
    EXPECT_EQ(emitter.GetListenerCount(), 2);
}

TEST(ZozMessageEmitter, LogMessageDestroysTheMessageAfterEveryListener)
{
    zudavi_test::ScopedCountingAllocator counting;
    Journal journal;
    {
        // The inner scope ends the emitter before the counts are compared, so that storage it
        // still holds is not taken for a leak.
        RecordingListener a(journal, "a"), b(journal, "b");
        ZozMessageEmitter emitter;
        emitter.LogMessage(ZozMessage::Create("Lonely")); // no listeners: still destroyed
        emitter.AddListener(&a);
        emitter.AddListener(&b);
        emitter.LogMessage(ZozMessage::Create("Shared"));
        // A null message is still dispatched, so listeners have to test for it before use.
        emitter.LogMessage(nullptr);
    }
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"a:Shared", "b:Shared", "a:null", "b:null"}));
    EXPECT_EQ(zudavi_test::AllocCounters::sMallocs, zudavi_test::AllocCounters::sFrees);
}

TEST(ZozMessageEmitter, LogMessageDispatchesThroughTheVirtualSlot)
{
    RedirectingEmitter emitter;
    // The count of one shows that LogMessage reached the override, so a subclass can replace
    // delivery by overriding that method alone.
    emitter.LogMessage(ZozMessage::Create("M")); // leaks unless LogMessage still destroys it
    EXPECT_EQ(emitter.mDispatched, 1);
}

TEST(ZozMessageListener, TimeStampFitsItsBuffer)
{
    // Room for the 19 characters of the stamp and its terminating zero.
    char stamp[20];
    std::memset(stamp, 'x', sizeof stamp);
    ASSERT_EQ(ZozMessageListener::GetTimeStamp(stamp, sizeof stamp), stamp);
    ASSERT_EQ(std::strlen(stamp), 19u);
    // A 'd' stands for a digit; the other characters must appear in the stamp as they are.
    const char* shape = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] == shape[i])
            << stamp;

    char small[12];
    std::memset(small, 'x', sizeof small);
    // Ten bytes cannot hold the stamp, so the result is an empty string, not a cut one. The array
    // is larger than the stated size so that a write past it would change small[10].
    ZozMessageListener::GetTimeStamp(small, 10);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(small[10], 'x');
}
