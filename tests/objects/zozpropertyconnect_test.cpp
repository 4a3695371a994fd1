// Connections of properties: the four-step protocol, stored connection types, object and property views, and the
// animation calls behind the installable animation services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property_fixture.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi_test {

using namespace zudavi;

namespace {

// The fixture's log stores a connection event as 100 plus its event type, so these constants can
// be compared directly with Notification::kind.
const int kRequest = 100 + ZozConnectEvent::eConnectRequest;
const int kConnecting = 100 + ZozConnectEvent::eConnecting;
const int kConnected = 100 + ZozConnectEvent::eConnected;
const int kDisconnectRequest = 100 + ZozConnectEvent::eDisconnectRequest;
const int kDisconnecting = 100 + ZozConnectEvent::eDisconnecting;
const int kDisconnected = 100 + ZozConnectEvent::eDisconnected;

// Reduces the log to its sequence of kinds, so one comparison checks both the number and the order
// of the notifications. Who was told, and about which ends, has to be checked on the entries
// themselves.
std::vector<int> Kinds(const std::vector<Notification>& log)
{
    std::vector<int> kinds;
    for (const Notification& n : log)
        kinds.push_back(n.kind);
    return kinds;
}

} // namespace

// Gives each test two owners with one double property each: "Out" under S as the usual source and
// "In" under D as the usual destination. Several tests compare the whole log without clearing it
// first, so SetUp must not leave any notification behind.
class PropertyConnectTest : public PropertyTest
{
protected:
    void SetUp() override
    {
        PropertyTest::SetUp();
        mSrcOwner = &MakeOwner("S");
        mDstOwner = &MakeOwner("D");
        mSrc = Add(mSrcOwner->root, "Out", eZozDouble);
        mDst = Add(mDstOwner->root, "In", eZozDouble);
    }

    FakeOwner* mSrcOwner = nullptr;
    FakeOwner* mDstOwner = nullptr;
    ZozProperty mSrc;
    ZozProperty mDst;
};

// The stored type is the requested one with two independent defaults filled in. 0x2 is added when
// neither 0x1 nor 0x2 was asked for, and 0x4 when neither 0x8 nor 0x10 was. So 0x0 becomes 0x6,
// 0x1 becomes 0x5 and 0x8 becomes 0xA, while 0x19 has a bit of both groups and stays as it is.
TEST_F(PropertyConnectTest, RequestedTypeGetsOriginAndLinkKind)
{
    struct Case
    {
        uint32_t requested;
        uint32_t stored;
    };
    const Case kCases[] = {{0x0, 0x6}, {0x1, 0x5}, {0x8, 0xA}, {0x19, 0x19}, {0x2, 0x6}, {0x10, 0x12}};
    for (const Case& c : kCases) {
        // A new pair for each case keeps the connection under test at source index 0 of its
        // destination.
        ZozProperty src = Add(mSrcOwner->root, "Src", eZozDouble);
        ZozProperty dst = Add(mDstOwner->root, "Dst", eZozDouble);
        ASSERT_TRUE(dst.ConnectSrc(src, ZozConnection::EType(c.requested)));
        EXPECT_EQ(StoredSrcType(dst, 0), c.stored) << c.requested;
    }
    // Calls without a type argument end up with the same 0x6 as a request of 0x0, whether the
    // source is given as an object or the call is made on the source. The second connection is
    // read at index 1 because the list keeps the order of connecting.
    ZozProperty dst = Add(mDstOwner->root, "Dst", eZozDouble);
    ASSERT_TRUE(dst.ConnectSrcObject(AsObject(*mSrcOwner)));
    EXPECT_EQ(StoredSrcType(dst, 0), 0x6u);
    ASSERT_TRUE(mSrc.ConnectDstProperty(dst));
    EXPECT_EQ(StoredSrcType(dst, 1), 0x6u);
}

// Each step, from request through connecting to connected, goes to both owners before the next
// step starts, which makes six entries with the source's owner at the even indexes. The direction
// names the end the call was made on, not the end being told.
TEST_F(PropertyConnectTest, ConnectTellsBothOwnersFourTimesSourceFirst)
{
    ASSERT_TRUE(mSrc.ConnectDst(mDst));
    EXPECT_TRUE(mDst.IsConnectedSrc(mSrc));
    EXPECT_TRUE(mSrc.IsConnectedDst(mDst));
    EXPECT_EQ(Kinds(mLog), (std::vector<int>{kRequest, kRequest, kConnecting, kConnecting, kConnected, kConnected}));
    for (size_t i = 0; i < mLog.size(); ++i) {
        EXPECT_EQ(mLog[i].owner, i % 2 == 0 ? static_cast<void*>(mSrcOwner) : static_cast<void*>(mDstOwner)) << i;
        EXPECT_EQ(mLog[i].direction, ZozConnectEvent::eOnSource);
        EXPECT_EQ(mLog[i].src, mSrc);
        EXPECT_EQ(mLog[i].dst, mDst);
    }

    mLog.clear();
    // Disconnecting from the other end changes only the reported direction. The source's owner is
    // still told first, and src and dst keep their roles.
    ASSERT_TRUE(mDst.DisconnectSrc(mSrc));
    EXPECT_FALSE(mDst.IsConnectedSrc(mSrc));
    EXPECT_EQ(Kinds(mLog), (std::vector<int>{kDisconnectRequest, kDisconnectRequest, kDisconnecting, kDisconnecting,
                                             kDisconnected, kDisconnected}));
    EXPECT_EQ(mLog[0].owner, mSrcOwner);
    EXPECT_EQ(mLog[0].direction, ZozConnectEvent::eOnDestination);
    EXPECT_EQ(mLog[0].src, mSrc);
    EXPECT_EQ(mLog[0].dst, mDst);
}

// The owners are asked in turn and the first refusal ends the call. A refusing source leaves one
// request in the log, since the destination is not asked any more. A refusing destination leaves
// two, and in neither case does a connecting event follow.
TEST_F(PropertyConnectTest, RefusedRequestChangesNothing)
{
    mSrcOwner->acceptConnect = [](const ZozConnectEvent&) { return false; };
    EXPECT_FALSE(mDst.ConnectSrc(mSrc));
    EXPECT_EQ(Kinds(mLog), std::vector<int>{kRequest});
    EXPECT_EQ(mDst.GetSrcCount(), 0);

    mLog.clear();
    mSrcOwner->acceptConnect = nullptr;
    mDstOwner->acceptConnect = [](const ZozConnectEvent&) { return false; };
    EXPECT_FALSE(mDst.ConnectSrc(mSrc));
    EXPECT_EQ(Kinds(mLog), (std::vector<int>{kRequest, kRequest}));
    EXPECT_EQ(mSrc.GetDstCount(), 0);

    // Disconnects are asked the same way.
    mDstOwner->acceptConnect = nullptr;
    ASSERT_TRUE(mDst.ConnectSrc(mSrc));
    // Accepts everything except the disconnect request, so the refusal under test can come only
    // from that step. The connection made just before must survive it.
    mDstOwner->acceptConnect = [](const ZozConnectEvent& e) {
        return e.GetType() != ZozConnectEvent::eDisconnectRequest;
    };
    EXPECT_FALSE(mSrc.DisconnectDst(mDst));
    EXPECT_TRUE(mDst.IsConnectedSrc(mSrc));
}

TEST_F(PropertyConnectTest, FailedConnectSendsNoDoneEvent)
{
    // The owners' reaction to the done event (joining a document) must not follow a connect that did not happen.
    ZozProperty gone = Add(mSrcOwner->root, "Gone", eZozDouble);
    // This second property still refers to the entry after Destroy. The source's owner is still
    // told through it, which is why both owners appear in the log although the link itself then
    // fails.
    ZozProperty stale = gone;
    ASSERT_TRUE(gone.Destroy());
    mLog.clear();
    EXPECT_FALSE(mDst.ConnectSrc(stale));
    EXPECT_EQ(Kinds(mLog), (std::vector<int>{kRequest, kRequest, kConnecting, kConnecting}));
    EXPECT_EQ(mDst.GetSrcCount(), 0);

    mLog.clear();
    // The owners are asked and told of the coming disconnect before it turns out that there is no
    // such link. The call returns false and the disconnected event stays away.
    EXPECT_FALSE(mDst.DisconnectSrc(mSrc)); // never connected
    EXPECT_EQ(Kinds(mLog), (std::vector<int>{kDisconnectRequest, kDisconnectRequest, kDisconnecting, kDisconnecting}));

    // An end without an owner is simply not told.
    ZozProperty free = Add(MakeFreePage(), "Free", eZozDouble);
    mLog.clear();
    EXPECT_TRUE(mDst.ConnectSrc(free));
    EXPECT_EQ(Kinds(mLog), (std::vector<int>{kRequest, kConnecting, kConnected}));
    // A null object is turned down before any owner is asked, so the log still holds just the
    // three entries of the connect above.
    EXPECT_FALSE(mDst.ConnectSrcObject(nullptr));
    EXPECT_FALSE(mDst.DisconnectSrcObject(nullptr));
    EXPECT_FALSE(mDst.IsConnectedSrcObject(nullptr));
    EXPECT_EQ(mLog.size(), 3u);
}

// One refusal makes the result false but does not stop the walk. With three sources and the middle
// one refused, the ends are asked in the order 2, 1, 0, and only source 1 remains, now at index 0.
TEST_F(PropertyConnectTest, DisconnectAllGoesFromLastToFirstPastRefusals)
{
    ZozProperty sources[3];
    for (int i = 0; i < 3; ++i) {
        sources[i] = Add(mSrcOwner->root, "Src", eZozDouble);
        ASSERT_TRUE(mDst.ConnectSrc(sources[i]));
    }
    const ZozProperty refused = sources[1];
    mSrcOwner->acceptConnect = [refused](const ZozConnectEvent& e) {
        return !(e.GetType() == ZozConnectEvent::eDisconnectRequest && e.GetSrc() == refused);
    };
    mLog.clear();
    EXPECT_FALSE(mDst.DisconnectAllSrc());
    ASSERT_EQ(mDst.GetSrcCount(), 1);
    EXPECT_EQ(mDst.GetSrc(0), sources[1]);
    // Both owners log the request for an end that is not refused. Keeping only the source owner's
    // entries leaves one per end, in the order of asking.
    std::vector<ZozProperty> asked;
    for (const Notification& n : mLog)
        if (n.kind == kDisconnectRequest && n.owner == mSrcOwner)
            asked.push_back(n.src);
    EXPECT_EQ(asked, (std::vector<ZozProperty>{sources[2], sources[1], sources[0]}));

    mSrcOwner->acceptConnect = nullptr;
    EXPECT_TRUE(mDst.DisconnectAllSrc());
    // An empty list counts as success, on the source side as well as on the destination side.
    EXPECT_TRUE(mDst.DisconnectAllSrc()); // nothing left
    EXPECT_TRUE(mSrc.DisconnectAllDst());
}

// Disconnecting all ends at once tells the owners what disconnecting them one by one from the last tells them,
// also when an owner changes the list while it hears of one: refuses, disconnects or connects other ends, takes
// the end it hears of away first, or destroys an end.
class PropertyDisconnectAllTest : public PropertyTest
{
protected:
    // What the owner of the ends does while it hears of a disconnect. The owners of the hub and of
    // the extra object record events and agree to everything.
    enum EReaction { eNone, eRefuse, eDropOther, eConnectNew, eDropSelf, eDestroyOther, eDropAll };
    // What a run leaves to compare: the returned result, the events in the order they were heard,
    // and the labels of the ends still connected.
    struct Outcome
    {
        bool all;
        std::vector<std::string> heard;
        std::vector<std::string> left;
    };

    // Text instead of handles, because the two runs being compared build separate owners and
    // properties whose handles would differ. A property P1 under E becomes "E:P1" in both. An
    // invalid property becomes "-", so its name is not asked for.
    static std::string Label(const ZozProperty& property)
    {
        if (!property.IsValid())
            return "-";
        const ZozObject* owner = property.GetZozObject();
        return std::string(owner ? owner->GetName() : "?") + ":" + property.GetNameAsCStr();
    }

    // Builds a fresh hub with six connections, lets the owners listen, disconnects everything and
    // returns what was heard and left. The flag sources picks the side of the hub, and atOnce
    // picks the single call or the loop it is measured against. Everything else is the same in
    // both, so a difference in the outcome comes from the way of disconnecting.
    Outcome Run(bool sources, bool atOnce, EReaction reaction, bool withView)
    {
        FakeOwner& center = MakeOwner("C");
        FakeOwner& ends = MakeOwner("E");
        FakeOwner& other = MakeOwner("X");
        ZozProperty hub = Add(center.root, "Hub", eZozDouble);
        std::vector<ZozProperty> made;
        for (const char* name : {"P0", "P1", "P2", "P3"})
            made.push_back(Add(ends.root, name, eZozDouble));
        // P2 twice, and an object's root among properties.
        const ZozProperty list[] = {made[0], made[1], other.root, made[2], made[3], made[2]};
        // The six entries are P0, P1, X's root, P2, P3 and P2 again. Disconnecting names a
        // property and not an index, so the repeated P2 tests that both ways treat a duplicate
        // alike.
        for (const ZozProperty& end : list)
            EXPECT_TRUE(sources ? hub.ConnectSrc(end) : hub.ConnectDst(end));
        // Asking for the object count brings the object view into use before the list is changed.
        // Of the six entries only X's root stands for an object, hence 1.
        if (withView)
            EXPECT_EQ(sources ? hub.GetSrcObjectCount() : hub.GetDstObjectCount(), 1);

        // These helpers hide the side of the hub, so the same loop and the same reactions serve
        // sources and destinations.
        auto count = [&] { return sources ? hub.GetSrcCount() : hub.GetDstCount(); };
        auto endAt = [&](int i) { return sources ? hub.GetSrc(i) : hub.GetDst(i); };
        auto drop = [&](const ZozProperty& end) { return sources ? hub.DisconnectSrc(end) : hub.DisconnectDst(end); };
        auto dropAll = [&] {
            if (atOnce)
                return sources ? hub.DisconnectAllSrc() : hub.DisconnectAllDst();
            bool all = true;
            // The count is read once, but the end at i is looked up anew in each pass. An owner
            // that shortens the list in between can leave i past the end, and the loop goes on
            // from there. The comparison depends on exactly this behaviour, so the loop must not
            // be made smarter.
            for (int i = count() - 1; i >= 0; --i)
                all = drop(endAt(i)) && all;
            return all;
        };

        Outcome outcome{};
        // Shared by the callbacks of this run, so that a reaction happens once and does not set
        // itself off again through the events it causes.
        bool reacted = false;
        auto hear = [&](FakeOwner& owner) {
            // The name is copied into the callback. The other captures are references to locals of
            // Run, so the callback must not outlive this call.
            owner.acceptConnect = [&, name = std::string(owner.GetName())](const ZozConnectEvent& e) {
                const ZozProperty end = sources ? e.GetSrc() : e.GetDst();
                // Recorded before any reaction, so an outer event comes ahead of the nested events
                // it leads to. With sources, the entry for P3 heard by E starts with "E", then has
                // the type and direction as numbers, and ends in "E:P3 C:Hub".
                outcome.heard.push_back(name + " " + std::to_string(int(e.GetType())) + " " +
                                        std::to_string(int(e.GetDirection())) + " " + Label(e.GetSrc()) + " " +
                                        Label(e.GetDst()));
                const ZozConnectEvent::EType type = e.GetType();
                if (name != "E" || reaction == eNone)
                    return true;
                // This reaction does not use the reacted flag: P1 is refused whenever it is asked
                // for, and so stays connected.
                if (reaction == eRefuse)
                    return !(type == ZozConnectEvent::eDisconnectRequest && end == made[1]);
                if (reacted)
                    return true;
                if (type == ZozConnectEvent::eDisconnectRequest && end == made[3]) {
                    // Set before the nested call, because that call sends events to this same
                    // callback. The final else takes the flag back for reactions that do not
                    // belong to this event, so that they can still happen at a later one.
                    reacted = true;
                    if (reaction == eDropOther)
                        drop(made[1]);
                    else if (reaction == eDropSelf)
                        drop(made[3]);
                    else if (reaction == eDestroyOther)
                        made[0].Destroy();
                    else
                        reacted = false;
                } else if (type == ZozConnectEvent::eDisconnecting && end == other.root && reaction == eConnectNew) {
                    reacted = true;
                    ZozProperty added = Add(ends.root, "New", eZozDouble);
                    sources ? hub.ConnectSrc(added) : hub.ConnectDst(added);
                } else if (type == ZozConnectEvent::eDisconnecting && end == made[2] && reaction == eDropAll) {
                    // The flag has to be set first here too. The nested call disconnects the
                    // remaining ends and is heard by this callback, which would otherwise start
                    // over with each of them. The outer call then continues on a list that has
                    // been changed under it.
                    reacted = true;
                    dropAll();
                }
                return true;
            };
        };
        // The callbacks are installed after the connections are made, so only events of the
        // disconnect reach the record.
        hear(center);
        hear(ends);
        hear(other);
        outcome.all = dropAll();
        for (int i = 0; i < count(); ++i)
            outcome.left.push_back(Label(endAt(i)));
        // The callbacks refer to locals of this function. Removing them here keeps later events,
        // such as those of another run or of the teardown, from reaching variables that no longer
        // exist.
        for (FakeOwner* owner : {&center, &ends, &other})
            owner->acceptConnect = nullptr;
        return outcome;
    }
};

// Runs both ways for 2 sides, 7 reactions and 2 view settings, which makes 28 pairs. The loop's
// outcome is the expected value, so the test fixes no event list of its own.
TEST_F(PropertyDisconnectAllTest, TellsWhatOneByOneTells)
{
    for (bool sources : {true, false})
        for (EReaction reaction : {eNone, eRefuse, eDropOther, eConnectNew, eDropSelf, eDestroyOther, eDropAll})
            for (bool withView : {false, true}) {
                SCOPED_TRACE(std::string(sources ? "sources" : "destinations") + " reaction " +
                             std::to_string(int(reaction)) + (withView ? " with view" : ""));
                const Outcome oneByOne = Run(sources, false, reaction, withView);
                const Outcome atOnce = Run(sources, true, reaction, withView);
                EXPECT_EQ(atOnce.all, oneByOne.all);
                EXPECT_EQ(atOnce.heard, oneByOne.heard);
                EXPECT_EQ(atOnce.left, oneByOne.left);
                // Every run hears something and the plain one empties the list.
                EXPECT_FALSE(oneByOne.heard.empty());
                if (reaction == eNone)
                    EXPECT_TRUE(atOnce.left.empty());
            }
}

// The source list becomes Alpha, Out, Beta, alpha, Alpha. The object calls skip Out and number the
// rest 0 to 3, while the property calls see only Out at 0, so an index of one view must not be
// used with the other or with the full list.
TEST_F(PropertyConnectTest, ObjectsAndPropertiesAreCountedApart)
{
    FakeOwner& a = MakeOwner("Alpha");
    FakeOwner& b = MakeOwner("Beta");
    FakeOwner& c = MakeOwner("alpha");
    ASSERT_TRUE(mDst.ConnectSrcObject(AsObject(a)));
    ASSERT_TRUE(mDst.ConnectSrcProperty(mSrc));
    ASSERT_TRUE(mDst.ConnectSrcObject(AsObject(b)));
    ASSERT_TRUE(mDst.ConnectSrcObject(AsObject(c)));
    ASSERT_TRUE(mDst.ConnectSrcObject(AsObject(a))); // duplicates are kept

    EXPECT_EQ(mDst.GetSrcCount(), 5);
    EXPECT_EQ(mDst.GetSrcObjectCount(), 4);
    EXPECT_EQ(mDst.GetSrcPropertyCount(), 1);
    EXPECT_EQ(mDst.GetSrcProperty(0), mSrc);
    EXPECT_FALSE(mDst.GetSrcProperty(1).IsValid());
    EXPECT_EQ(mDst.GetSrcObject(0), AsObject(a));
    EXPECT_EQ(mDst.GetSrcObject(1), AsObject(b));
    // Object indexes end at 3, so 5 yields null instead of wrapping or falling back to another
    // entry.
    EXPECT_EQ(mDst.GetSrcObject(5), nullptr);
    EXPECT_TRUE(mDst.IsConnectedSrcObject(AsObject(b)));
    EXPECT_TRUE(mDst.IsConnectedSrcProperty(mSrc));

    // By name, exactly, from a start index.
    EXPECT_EQ(mDst.FindSrcObject("Alpha"), AsObject(a));
    EXPECT_EQ(mDst.FindSrcObject("alpha"), AsObject(c));
    EXPECT_EQ(mDst.FindSrcObject("Alpha", 1), AsObject(a)); // the duplicate at object index 3
    // Beta is at object index 1, so a search that starts at 2 misses it. The search does not go
    // round to the beginning.
    EXPECT_EQ(mDst.FindSrcObject("Beta", 2), nullptr);
    EXPECT_EQ(mDst.FindSrcObject("Out"), nullptr);
    EXPECT_EQ(mDst.FindSrcObject(nullptr), nullptr);
    EXPECT_EQ(mDst.FindSrcProperty("Out"), mSrc);
    EXPECT_FALSE(mDst.FindSrcProperty("Alpha").IsValid());

    // The other side sees destinations.
    EXPECT_EQ(a.root.GetDstObjectCount(), 0); // connected twice, both times to a property
    EXPECT_EQ(a.root.GetDstPropertyCount(), 2);
    EXPECT_EQ(mSrc.GetDstPropertyCount(), 1);
    EXPECT_EQ(mSrc.FindDstProperty("In"), mDst);
    EXPECT_EQ(mSrc.GetDstObjectCount(), 0);

    // With an extra criteria, and disconnecting the objects only.
    ZozCriteria all = ZozCriteria::ObjectType(FakeOwnerServices::ObjectClass());
    EXPECT_EQ(mDst.GetSrcObjectCount(all), 4);
    EXPECT_EQ(mDst.GetSrcObject(all, 2), AsObject(c));
    EXPECT_EQ(mDst.FindSrcObject(all, "Beta"), AsObject(b));
    // Takes away a single entry although Alpha is listed twice. Beta, alpha and the second Alpha
    // remain as objects 0 to 2.
    EXPECT_TRUE(mDst.DisconnectSrcObject(AsObject(a)));
    EXPECT_EQ(mDst.GetSrcObject(0), AsObject(b)); // the first entry went
    // Clears the three remaining objects and leaves the property Out, which moves to index 0 of
    // the full list.
    EXPECT_TRUE(mDst.DisconnectAllSrcObject());
    EXPECT_EQ(mDst.GetSrcCount(), 1);
    EXPECT_EQ(mDst.GetSrc(0), mSrc);
}

// The property's questions whether a peer is connected, against the handles' answers, through connects and
// disconnects of roots and children: a peer listed twice, a property seen through another page of its family,
// an end without any record and an invalid property among them.
TEST_F(PropertyConnectTest, ConnectedQuestionsAnswerAsTheHandles)
{
    FakeOwner& a = MakeOwner("A");
    // B is made on top of A's root, which lets the property Inner be reached through B's page as
    // well as through its own.
    FakeOwner& b = MakeOwner("B", a.root.GetPropertyHandle());
    ZozProperty inner = Add(a.root, "Inner", eZozDouble);
    std::vector<FakeOwner*> owners = {&a, &b, mSrcOwner, mDstOwner};
    std::vector<ZozProperty> ends = {
        a.root, b.root, mSrc, mDst, mSrcOwner->root, mDstOwner->root, inner, Through(b.root, inner), ZozProperty()};
    // A fixed seed makes the sequence the same on each run, so a failing step number can be
    // reproduced.
    unsigned seed = 11;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        // Takes the number from bit 16 upwards, because the low bits of such a generator repeat
        // after short periods.
        return int((seed >> 16) % range);
    };
    for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        // The two picks are independent, so an end may be paired with itself or with the invalid
        // property. The results of the calls are ignored on purpose, since only the agreement of
        // the answers counts.
        ZozProperty& dst = ends[size_t(next(unsigned(ends.size())))];
        ZozProperty& src = ends[size_t(next(unsigned(ends.size())))];
        // About one step in three disconnects and the others connect, so links pile up, duplicates
        // included, while some are still taken away.
        if (next(3) == 0)
            dst.DisconnectSrc(src);
        else
            dst.ConnectSrc(src);
        // After each step all 81 ordered pairs of the nine ends are asked in both directions, not
        // just the pair that changed, so a wrong answer about an untouched pair shows up as well.
        for (const ZozProperty& x : ends) {
            const ZozPropertyHandle& xh = x.GetPropertyHandle();
            for (const ZozProperty& y : ends) {
                const ZozPropertyHandle& yh = y.GetPropertyHandle();
                EXPECT_EQ(x.IsConnectedSrc(y), xh.IsConnectedSrc(yh));
                EXPECT_EQ(x.IsConnectedDst(y), xh.IsConnectedDst(yh));
            }
            for (FakeOwner* owner : owners) {
                // Asking about an object has to mean the same as asking the handle about that
                // object's root property.
                const ZozPropertyHandle& root = owner->root.GetPropertyHandle();
                EXPECT_EQ(x.IsConnectedSrcObject(AsObject(*owner)), xh.IsConnectedSrc(root));
                EXPECT_EQ(x.IsConnectedDstObject(AsObject(*owner)), xh.IsConnectedDst(root));
            }
            EXPECT_FALSE(x.IsConnectedSrcObject(nullptr));
            EXPECT_FALSE(x.IsConnectedDstObject(nullptr));
        }
    }
}

// A connection to the document's root counts as an object destination, and one to its Slot as a
// property destination. Slot in turn sees an object source, because the other end is a root.
// Disconnecting all object destinations must therefore leave Slot connected.
TEST_F(PropertyConnectTest, ObjectDestinationsOfARootProperty)
{
    FakeOwner& document = MakeOwner("Document");
    ZozProperty slot = Add(document.root, "Slot", eZozReference);
    ASSERT_TRUE(mSrcOwner->root.ConnectDstObject(AsObject(document)));
    ASSERT_TRUE(mSrcOwner->root.ConnectDstProperty(slot));
    EXPECT_EQ(mSrcOwner->root.GetDstObjectCount(), 1);
    EXPECT_EQ(mSrcOwner->root.GetDstObject(), AsObject(document));
    EXPECT_EQ(mSrcOwner->root.FindDstObject("Document"), AsObject(document));
    EXPECT_TRUE(mSrcOwner->root.IsConnectedDstObject(AsObject(document)));
    EXPECT_EQ(slot.GetSrcObjectCount(), 1);
    EXPECT_TRUE(mSrcOwner->root.DisconnectAllDstObject());
    EXPECT_EQ(mSrcOwner->root.GetDstCount(), 1);
    EXPECT_TRUE(mSrcOwner->root.DisconnectDstProperty(slot));
    EXPECT_EQ(mSrcOwner->root.GetDstCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Animation calls

namespace {

// Opaque stand-ins for the animation objects: only their addresses travel.
template <typename T> T* Fake(int& slot)
{
    // Each int yields its own address and the same int yields the same pointer again, which is all
    // the comparisons need. No object of type T lives there, so the result may be passed on and
    // compared but not read through.
    return reinterpret_cast<T*>(&slot);
}

// Plays the animation system for one test. Tests set the flags and stateValue to choose the
// answers, and read the counters and lists to see which calls the property code made and with
// which arguments.
class FakeAnimation
{
public:
    ZozAnimEvaluator* GetAnimationEvaluator(const ZozObject&) { return Fake<ZozAnimEvaluator>(evaluator); }
    // Dereferences stateValue, so a test must set it before a call that arrives here.
    // GetPropertyEvalStateValue hands out the pointer itself and can also answer null.
    ZozPropertyValue& GetPropertyValue(ZozAnimEvaluator&, ZozProperty&, const ZozTime& time, bool)
    {
        lastTime = time.Get();
        return *stateValue;
    }
    const ZozPropertyValue* GetPropertyEvalStateValue(ZozAnimEvaluator&, ZozProperty&, const ZozTime& time,
                                                      bool reevaluate)
    {
        lastTime = time.Get();
        lastReevaluate = reevaluate;
        return stateValue;
    }
    ZozAnimCurveNode* GetPropertyCurveNode(ZozAnimEvaluator&, ZozProperty&, ZozAnimLayer& layer)
    {
        // The layer is noted even if there is no node to return, so a test can see which layer was
        // chosen in either case.
        layersAsked.push_back(&layer);
        return hasNode ? Fake<ZozAnimCurveNode>(node) : nullptr;
    }
    ZozAnimCurveNode* CreateCurveNode(ZozAnimLayer&, ZozProperty& property)
    {
        // Counts before the check for the animatable flag, so nodesCreated is the number of
        // attempts that arrived here, failed ones included.
        ++nodesCreated;
        if (!property.GetFlag(ZozPropertyFlags::eAnimatable))
            return nullptr;
        hasNode = true;
        return Fake<ZozAnimCurveNode>(node);
    }
    bool IsInScene(const ZozObject&) { return inScene; }
    ZozAnimLayer* AsAnimLayer(ZozObject&) { return ownerIsLayer ? Fake<ZozAnimLayer>(ownerLayer) : nullptr; }
    ZozAnimStack* GetCurrentAnimationStack(const ZozObject&)
    {
        return hasCurrentStack ? Fake<ZozAnimStack>(currentStack) : nullptr;
    }
    ZozAnimStack* GetFirstAnimationStack(const ZozObject&)
    {
        return hasFirstStack ? Fake<ZozAnimStack>(firstStack) : nullptr;
    }
    ZozAnimLayer* GetBaseLayer(ZozAnimStack& stack)
    {
        // Each stack has its own base layer, so the layer seen later in layersAsked tells which
        // stack the property code picked.
        if (&stack == Fake<ZozAnimStack>(currentStack))
            return Fake<ZozAnimLayer>(currentLayer);
        if (&stack == Fake<ZozAnimStack>(firstStack))
            return Fake<ZozAnimLayer>(firstLayer);
        return nullptr;
    }
    // X, Y and Z give 0, 1 and 2, compared exactly. No channel name means the first channel, and
    // an unknown name such as "W" gives -1.
    int GetChannelIndex(ZozAnimCurveNode&, const char* channel)
    {
        if (!channel || !*channel)
            return 0;
        for (int i = 0; i < 3; ++i)
            if (std::string(channel) == "XYZ"[i] + std::string())
                return i;
        return -1;
    }
    ZozAnimCurve* GetCurve(ZozAnimCurveNode&, unsigned int channel, unsigned int index, const char*)
    {
        // The channel is unsigned, so a -1 passed in becomes a huge number and fails the test
        // against 3 before the array is touched.
        return index == 0 && channel < 3 && curveExists[channel] ? Fake<ZozAnimCurve>(curves[channel]) : nullptr;
    }
    ZozAnimCurve* CreateCurve(ZozAnimCurveNode&, const char* nodeName, const char* channel)
    {
        created.push_back(std::string(nodeName) + "/" + channel);
        // The index is used as a subscript without a check, so the caller must have sorted out
        // unknown channels before it asks for a curve.
        int index = GetChannelIndex(*Fake<ZozAnimCurveNode>(node), channel);
        curveExists[index] = true;
        return Fake<ZozAnimCurve>(curves[index]);
    }
    // Answers true only to a non-recursive question, so a positive result also proves that the
    // property did not ask for recursion.
    bool IsAnimated(ZozAnimCurveNode&, bool recursive) { return !recursive && animated; }

    // The values of these ints do not matter. Each is there to lend a distinct address to one
    // pretended object.
    int evaluator = 0, node = 0, ownerLayer = 0, currentStack = 0, firstStack = 0, currentLayer = 0, firstLayer = 0;
    int curves[3] = {};
    bool curveExists[3] = {};
    bool inScene = true, ownerIsLayer = false, hasCurrentStack = true, hasFirstStack = true, hasNode = false;
    bool animated = false, lastReevaluate = false;
    long long lastTime = 0;
    int nodesCreated = 0;
    ZozPropertyValue* stateValue = nullptr;
    std::vector<ZozAnimLayer*> layersAsked;
    std::vector<std::string> created;

    // The table with this fake's answers in its animation entries.
    ZozPropertyServices Install(ZozPropertyServices table)
    {
        // The entries below capture nothing and find the fake through this pointer. Only the fake
        // installed last answers, even through a table filled by an earlier one.
        sCurrent = this;
        table.mGetAnimationEvaluator = [](const ZozObject& o) { return sCurrent->GetAnimationEvaluator(o); };
        // The return type is spelled out because a lambda without it would deduce a plain value
        // and return a copy, and the caller would lose the identity of the evaluated value.
        table.mGetPropertyValue = [](ZozAnimEvaluator& e, ZozProperty& p, const ZozTime& t,
                                     bool r) -> ZozPropertyValue& { return sCurrent->GetPropertyValue(e, p, t, r); };
        table.mGetPropertyEvalStateValue = [](ZozAnimEvaluator& e, ZozProperty& p, const ZozTime& t, bool r) {
            return sCurrent->GetPropertyEvalStateValue(e, p, t, r);
        };
        table.mGetPropertyCurveNode = [](ZozAnimEvaluator& e, ZozProperty& p, ZozAnimLayer& l) {
            return sCurrent->GetPropertyCurveNode(e, p, l);
        };
        table.mCreateCurveNode = [](ZozAnimLayer& l, ZozProperty& p) { return sCurrent->CreateCurveNode(l, p); };
        table.mIsInScene = [](const ZozObject& o) { return sCurrent->IsInScene(o); };
        table.mAsAnimLayer = [](ZozObject& o) { return sCurrent->AsAnimLayer(o); };
        table.mGetCurrentAnimationStack = [](const ZozObject& o) { return sCurrent->GetCurrentAnimationStack(o); };
        table.mGetFirstAnimationStack = [](const ZozObject& o) { return sCurrent->GetFirstAnimationStack(o); };
        table.mGetBaseLayer = [](ZozAnimStack& s) { return sCurrent->GetBaseLayer(s); };
        table.mGetChannelIndex = [](ZozAnimCurveNode& n, const char* c) { return sCurrent->GetChannelIndex(n, c); };
        table.mGetCurve = [](ZozAnimCurveNode& n, unsigned int c, unsigned int i, const char* name) {
            return sCurrent->GetCurve(n, c, i, name);
        };
        table.mCreateCurve = [](ZozAnimCurveNode& n, const char* name, const char* c) {
            return sCurrent->CreateCurve(n, name, c);
        };
        table.mIsAnimated = [](ZozAnimCurveNode& n, bool r) { return sCurrent->IsAnimated(n, r); };
        return table;
    }

    static inline FakeAnimation* sCurrent = nullptr;
};

} // namespace

class PropertyAnimationTest : public PropertyConnectTest
{
protected:
    void SetUp() override
    {
        PropertyConnectTest::SetUp();
        // Starts from the table in force, so the entries that are not about animation keep working
        // for the connections and properties of the base fixture.
        mAnimationServices.emplace(mAnimation.Install(ZozServices<ZozPropertyServices>::Get()));
        mTranslation = Add(mDstOwner->root, "Lcl Translation", eZozDouble3);
        // The fake makes curve nodes only for animatable properties. The base fixture's mDst does
        // not get the flag here and serves as the counterexample.
        mTranslation.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    }

    void TearDown() override
    {
        // Ends the scoped installation before the base fixture tears down, and before mAnimation
        // goes away, to which the table's entries still lead through sCurrent.
        mAnimationServices.reset();
        PropertyConnectTest::TearDown();
    }

    ZozAnimLayer* Layer(int& slot) { return Fake<ZozAnimLayer>(slot); }

    FakeAnimation mAnimation;
    std::optional<zudavi_test::ZozScopedServices<ZozPropertyServices>> mAnimationServices;
    ZozProperty mTranslation;
};

TEST_F(PropertyAnimationTest, EvaluatedValuesConvertToTheAskedType)
{
    ZozVectorTemplate3<double> evaluated(1.5, 2.0, 3.0);
    ZozPropertyValue vector(&evaluated, eZozDouble3);
    mAnimation.stateValue = &vector;
    EXPECT_EQ(mTranslation.GetAnimationEvaluator(), Fake<ZozAnimEvaluator>(mAnimation.evaluator));
    // A vector asked for as a single double gives its first component, here 1.5 of (1.5, 2, 3).
    // The time 77 and the reevaluate flag must arrive at the service unchanged.
    EXPECT_EQ(mTranslation.EvaluateValue<double>(ZozTime(77), true), 1.5);
    EXPECT_EQ(mAnimation.lastTime, 77);
    EXPECT_TRUE(mAnimation.lastReevaluate);
    EXPECT_EQ(mTranslation.EvaluateValue<ZozVectorTemplate3<double>>(ZozTime(0))[2], 3.0);
    // The call without a type returns a reference to the evaluator's own value, so addresses are
    // compared and not contents.
    EXPECT_EQ(&mTranslation.EvaluateValue(ZozTime(5)), &vector);

    ZozString text("abc");
    ZozPropertyValue string(&text, eZozString);
    mAnimation.stateValue = &string;
    // The text "abc" does not convert to a number, and below there is no state at all. Both give
    // the zero of the asked type.
    EXPECT_EQ(mTranslation.EvaluateValue<double>(ZozTime(0)), 0.0);
    mAnimation.stateValue = nullptr;
    EXPECT_EQ(mTranslation.EvaluateValue<int>(ZozTime(0)), 0);
}

// A property without an owner and a service table without animation must both lead to null, zero
// or undefined results. The create flag does not change that, and the fake's counter confirms that
// no node was even attempted.
TEST_F(PropertyAnimationTest, WithoutOwnerOrServicesThereIsNothingToAnimate)
{
    ZozProperty free = Add(MakeFreePage(), "Free", eZozDouble3);
    int layer = 0;
    EXPECT_EQ(free.GetAnimationEvaluator(), nullptr);
    EXPECT_EQ(free.EvaluateValue<double>(ZozTime(0)), 0.0);
    EXPECT_EQ(free.EvaluateValue(ZozTime(0)).GetType(), eZozUndefined);
    EXPECT_EQ(free.GetCurveNode(Layer(layer), true), nullptr);
    EXPECT_EQ(free.GetCurveNode(true), nullptr);
    EXPECT_EQ(free.GetCurve(Layer(layer), "Free", "X", true), nullptr);
    EXPECT_EQ(mAnimation.nodesCreated, 0);

    // Puts back the table that was in force before the fake, while the scoped object stays alive
    // until TearDown.
    ZozServices<ZozPropertyServices>::Set(mAnimationServices->Saved());
    EXPECT_EQ(mTranslation.GetAnimationEvaluator(), nullptr);
    EXPECT_EQ(mTranslation.GetCurveNode(Layer(layer), true), nullptr);
    EXPECT_EQ(mTranslation.CreateCurveNode(Layer(layer)), nullptr);
    EXPECT_FALSE(mTranslation.IsAnimated(Layer(layer)));
    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), "Lcl Translation", "X", true), nullptr);
}

TEST_F(PropertyAnimationTest, CurveNodeOfTheSceneStacks)
{
    // The current stack's base layer.
    mAnimation.hasNode = true;
    EXPECT_EQ(mTranslation.GetCurveNode(), Fake<ZozAnimCurveNode>(mAnimation.node));
    EXPECT_EQ(mAnimation.layersAsked.back(), Layer(mAnimation.currentLayer));
    // Without a current stack, the first one; a given null stack always means the first one.
    mAnimation.hasCurrentStack = false;
    // The returned node is the same for whichever layer is asked, so the result is dropped and the
    // recorded layer is checked instead.
    mTranslation.GetCurveNode();
    EXPECT_EQ(mAnimation.layersAsked.back(), Layer(mAnimation.firstLayer));
    mAnimation.hasCurrentStack = true;
    // The cast picks the overload that takes a stack, since GetCurveNode can also be called with a
    // layer or a flag.
    mTranslation.GetCurveNode(static_cast<ZozAnimStack*>(nullptr));
    EXPECT_EQ(mAnimation.layersAsked.back(), Layer(mAnimation.firstLayer));
    mTranslation.GetCurveNode(Fake<ZozAnimStack>(mAnimation.currentStack));
    EXPECT_EQ(mAnimation.layersAsked.back(), Layer(mAnimation.currentLayer));
    // An owner that is a layer is its own layer.
    mAnimation.ownerIsLayer = true;
    mTranslation.GetCurveNode();
    EXPECT_EQ(mAnimation.layersAsked.back(), Layer(mAnimation.ownerLayer));
    mAnimation.ownerIsLayer = false;

    // No stack at all: nothing found, nothing made.
    mAnimation.hasNode = false;
    mAnimation.hasCurrentStack = false;
    mAnimation.hasFirstStack = false;
    EXPECT_EQ(mTranslation.GetCurveNode(true), nullptr);
    EXPECT_EQ(mAnimation.nodesCreated, 0);
    mAnimation.hasCurrentStack = true;
    // A current stack exists again, but the owner is outside a scene, and that alone is enough to
    // keep a node from being found or made.
    mAnimation.inScene = false;
    EXPECT_EQ(mTranslation.GetCurveNode(true), nullptr);
    EXPECT_EQ(mAnimation.nodesCreated, 0);
    mAnimation.inScene = true;

    // Made on demand, and only for animatable properties.
    EXPECT_EQ(mTranslation.GetCurveNode(true), Fake<ZozAnimCurveNode>(mAnimation.node));
    EXPECT_EQ(mAnimation.nodesCreated, 1);
    // The node made by the previous call is found this time, so the count stays at 1 in spite of
    // the create flag.
    EXPECT_EQ(mTranslation.GetCurveNode(true), Fake<ZozAnimCurveNode>(mAnimation.node));
    EXPECT_EQ(mAnimation.nodesCreated, 1);
    mAnimation.hasNode = false;
    // The attempt for mDst reaches the fake and is turned down there, which raises the count to 2.
    // The null layer that follows is stopped earlier, so the count does not go to 3.
    EXPECT_EQ(mDst.GetCurveNode(true), nullptr);
    EXPECT_EQ(mTranslation.CreateCurveNode(nullptr), nullptr);
    EXPECT_EQ(mAnimation.nodesCreated, 2);
}

TEST_F(PropertyAnimationTest, CurvesByChannel)
{
    int layer = 0;
    const char* name = "Lcl Translation";
    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), name, "X"), nullptr); // no curve node, none made
    EXPECT_EQ(mAnimation.nodesCreated, 0);
    // Without a usable node name or without a layer the call gives up before the curve node is
    // made, even with the create flag set.
    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), "", "X", true), nullptr);
    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), nullptr, "X", true), nullptr);
    EXPECT_EQ(mTranslation.GetCurve(nullptr, name, "X", true), nullptr);
    EXPECT_EQ(mAnimation.nodesCreated, 0);

    // The node is made before the channel is looked up, so an unknown channel still raises the
    // count to 1. No curve follows, and the list of created curves stays empty.
    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), name, "W", true), nullptr);
    EXPECT_EQ(mAnimation.nodesCreated, 1);
    EXPECT_TRUE(mAnimation.created.empty());
    EXPECT_FALSE(mTranslation.IsAnimated(Layer(layer)));

    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), name, "Y"), nullptr);
    // Y is channel 1, so the curve is the one at curves[1]. The node from the call for "W" is used
    // again, which is why nodesCreated is still 1 at the end.
    ZozAnimCurve* y = mTranslation.GetCurve(Layer(layer), name, "Y", true);
    EXPECT_EQ(y, Fake<ZozAnimCurve>(mAnimation.curves[1]));
    EXPECT_EQ(mAnimation.created, std::vector<std::string>{"Lcl Translation/Y"});
    EXPECT_EQ(mTranslation.GetCurve(Layer(layer), name, "Y", true), y);
    EXPECT_EQ(mAnimation.created.size(), 1u);
    EXPECT_EQ(mAnimation.nodesCreated, 1);

    mAnimation.animated = true;
    EXPECT_TRUE(mTranslation.IsAnimated(Layer(layer)));
    // Without a layer the question takes the same way through the current stack's base layer as
    // GetCurveNode does.
    EXPECT_TRUE(mTranslation.IsAnimated()); // through the scene's stacks
}

} // namespace zudavi_test
