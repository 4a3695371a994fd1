/*
 * Exercises how a ZozListener binds handlers to a ZozEmitter and how those handlers are called,
 * removed and freed. Each tag handler appends one character to a shared log and bumps a shared
 * counter when destroyed, so a string shows who ran and in what order, and a number shows who is
 * gone. The log and counter live in the fixture and the handlers point into it, so emitters and
 * listeners are locals of the test bodies and end before it does.
 */
#include "zudavi/objects/zozemitter.h"
#include "zudavi/objects/zozlistener.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;

namespace {

struct ZozPingEvent : ZozEvent<ZozPingEvent>
{
    static constexpr const char* sEventName = "ZozPingEvent";
};
struct ZozPongEvent : ZozEvent<ZozPongEvent>
{
    static constexpr const char* sEventName = "ZozPongEvent";
};

// Appends its tag to a shared log for each event it receives; counts its destruction.
class TagHandler : public ZozEventHandler
{
public:
    TagHandler(int typeId, char tag, std::string* log, int* destroyed)
        : mTypeId(typeId), mTag(tag), mLog(log), mDestroyed(destroyed)
    {
    }
    ~TagHandler() override { ++*mDestroyed; }

    int GetHandledEventTypeId() const override { return mTypeId; }
    void HandleEvent(const ZozEventBase& event) override
    {
        // Catches dispatch to the wrong type even when the log happens to look right.
        EXPECT_EQ(event.GetTypeId(), mTypeId);
        *mLog += mTag;
    }

private:
    int mTypeId;
    char mTag;
    std::string* mLog;
    int* mDestroyed;
};

class ZozEmitterTest : public ::testing::Test
{
protected:
    TagHandler* Make(int typeId, char tag) { return new TagHandler(typeId, tag, &mLog, &mDestroyed); }

    std::string mLog;
    int mDestroyed = 0;
    // Read at run time, since an id depends on which event types the process used earlier.
    const int mPing = ZozPingEvent::GetClassTypeId();
    const int mPong = ZozPongEvent::GetClassTypeId();
};

} // namespace

TEST_F(ZozEmitterTest, CallsMatchingHandlersInBindingOrder)
{
    ZozEmitter emitter;
    emitter.EmitEvent(ZozPingEvent()); // nothing bound yet: no list, nothing called
    ZozListener listener;
    listener.Bind(emitter, Make(mPing, 'a'));
    listener.Bind(emitter, Make(mPong, 'x'));
    listener.Bind(emitter, Make(mPing, 'b'));

    emitter.EmitEvent(ZozPingEvent());
    emitter.EmitEvent(ZozPongEvent());
    EXPECT_EQ(mLog, "abx");
}

TEST_F(ZozEmitterTest, RemovalOnlyTouchesHandlersOfThatEmitterOrListener)
{
    ZozEmitter first;
    ZozEmitter second;
    ZozListener listener;
    ZozListener stranger;
    TagHandler* onFirst = Make(mPing, '1');
    TagHandler* onSecond = Make(mPing, '2');
    listener.Bind(first, onFirst);
    listener.Bind(second, onSecond);

    // Neither call may have an effect: onFirst is not bound to second, and stranger never bound
    // onSecond.
    second.RemoveListener(onFirst);
    stranger.Unbind(onSecond);
    first.EmitEvent(ZozPingEvent());
    second.EmitEvent(ZozPingEvent());
    EXPECT_EQ(mLog, "12");
    EXPECT_EQ(mDestroyed, 0);

    // One handler goes through its emitter and the other through its listener; both ways destroy
    // it, so the counter reaches 2 and the log stays at "12".
    first.RemoveListener(onFirst);
    listener.Unbind(onSecond);
    first.EmitEvent(ZozPingEvent());
    second.EmitEvent(ZozPingEvent());
    EXPECT_EQ(mLog, "12");
    EXPECT_EQ(mDestroyed, 2);
}

TEST_F(ZozEmitterTest, DestroyingEitherSideFreesItsHandlersFromBothLists)
{
    // Declared first so that it is still counting when the listener and the inner emitter end.
    zudavi_test::ScopedCountingAllocator counting;
    ZozEmitter survivor;
    {
        ZozListener listener;
        {
            // This emitter ends before the listener and takes 'a' and 'b' with it, while 'c' hangs
            // on survivor and lives on.
            ZozEmitter emitter;
            listener.Bind(emitter, Make(mPing, 'a'));
            listener.Bind(emitter, Make(mPong, 'b'));
            listener.Bind(survivor, Make(mPing, 'c'));
        }
        EXPECT_EQ(mDestroyed, 2);
        survivor.EmitEvent(ZozPingEvent());
        EXPECT_EQ(mLog, "c");
    }
    EXPECT_EQ(mDestroyed, 3);
    survivor.EmitEvent(ZozPingEvent());
    EXPECT_EQ(mLog, "c");
    // Handlers and the dead emitter's list head went back through the hooks; survivor keeps its head.
    EXPECT_EQ(zudavi_test::AllocCounters::sMallocs - zudavi_test::AllocCounters::sFrees, 1);
}
