#include "zudavi/objects/zozconnectionpoint.h"

#include <gtest/gtest.h>

#include "tests/support/alloc_hooks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace zudavi;

namespace {

typedef ZozConnectionPoint CP;
typedef ZozConnectionPoint::ConnectionList::Connection Connection;
const ZozConnection::EType kDefault = ZozConnection::eDefault;

std::vector<std::string>* gLog = nullptr;
std::map<const CP*, std::string>* gNames = nullptr;

std::string Name(const CP* point)
{
    if (!point)
        return "-";
    auto found = gNames ? gNames->find(point) : std::map<const CP*, std::string>::iterator();
    return gNames && found != gNames->end() ? found->second : "?";
}

// A list's entries as "name/type " each, in order: the model tests compare two worlds' lists by this text.
std::string EntriesText(const ZozConnectionArray& list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i)
        text += Name(list[i].mPoint) + "/" + std::to_string(list[i].mType) + " ";
    return text;
}

// Records every notification as "receiver:event:point:index:peer:type:other" and every cleanup as
// "receiver:cleanup"; answers false to one chosen event.
class RecordingPoint : public CP
{
public:
    explicit RecordingPoint(const char* name, intptr_t tag = 1) : CP(reinterpret_cast<void*>(tag))
    {
        if (gNames)
            (*gNames)[this] = name;
    }

    bool ConnectNotify(EEvent event, CP* point, int index, CP* peer, ZozConnection::EType type, CP* other) override
    {
        if (gLog)
            gLog->push_back(Name(this) + ":" + std::to_string(event) + ":" + Name(point) + ":" + std::to_string(index) +
                            ":" + Name(peer) + ":" + std::to_string(type) + ":" + Name(other));
        return int(event) != mRefuse;
    }

    void ConnectCleanUp(CP*) override
    {
        if (gLog)
            gLog->push_back(Name(this) + ":cleanup");
    }

    int mRefuse = -1;
};

// Admits peers whose tag (the point's data) is a multiple of its modulus; counts references. Two such
// filters are equal when their moduli are, unless the filter was given a distinct identity.
class CountingFilter : public ZozConnectionPointFilter
{
public:
    explicit CountingFilter(intptr_t modulus, int identity = 0) : mModulus(modulus), mIdentity(identity) {}

    ZozConnectionPointFilter* Ref() override
    {
        ++mRefs;
        return this;
    }
    void Unref() override { --mRefs; }
    int GetUniqueId() const override { return 0x7E57; }
    bool IsValid(CP* point) const override
    {
        ++mChecks;
        return mModulus != 0 && reinterpret_cast<intptr_t>(point->GetData()) % mModulus == 0;
    }
    bool IsEqual(ZozConnectionPointFilter* other) const override
    {
        auto* filter = dynamic_cast<CountingFilter*>(other);
        return filter && filter->mModulus == mModulus && filter->mIdentity == mIdentity;
    }
    bool Admits(const Connection& entry) const { return IsValidConnection(entry.mPoint, entry.mType); }

    intptr_t mModulus;
    int mIdentity;
    int mRefs = 0;
    mutable int mChecks = 0;
};

std::string Sources(const CP& point)
{
    std::string names;
    for (int i = 0; i < point.GetSrcCount(); ++i)
        names += Name(point.GetSrc(i));
    return names;
}

std::string Destinations(const CP& point)
{
    std::string names;
    for (int i = 0; i < point.GetDstCount(); ++i)
        names += Name(point.GetDst(i));
    return names;
}

class ZozConnectionPointTest : public ::testing::Test
{
protected:
    ZozConnectionPointTest()
    {
        gLog = &mLog;
        gNames = &mNames;
    }
    ~ZozConnectionPointTest() override
    {
        gLog = nullptr;
        gNames = nullptr;
    }

    void Name(const CP* point, const char* name) { mNames[point] = name; }

    std::vector<std::string> mLog;
    std::map<const CP*, std::string> mNames;
};

} // namespace

TEST_F(ZozConnectionPointTest, ConnectPlacesEntriesAndKeepsDuplicates)
{
    RecordingPoint a("A"), b("B"), c("C"), d("D"), e("E"), f("F"), outsider("O");
    EXPECT_TRUE(b.ConnectSrc(&a, kDefault));
    EXPECT_TRUE(b.ConnectSrcAt(0, &c, kDefault));
    EXPECT_TRUE(b.ConnectSrcAt(9, &d, kDefault));                             // outside the list: appended
    EXPECT_TRUE(CP::UserConnectBefore(&e, nullptr, &b, &outsider, kDefault)); // absent before peer: appended
    EXPECT_TRUE(CP::ConnectAt(&f, 0, &b, 1, kDefault));
    EXPECT_EQ(Sources(b), "CFADE");
    EXPECT_EQ(Destinations(a), "B");
    EXPECT_EQ(Destinations(f), "B");

    EXPECT_FALSE(b.ConnectSrc(&b, kDefault));
    EXPECT_FALSE(b.ConnectSrc(nullptr, kDefault));
    EXPECT_FALSE(CP::ConnectConnect(&a, nullptr, kDefault));
    EXPECT_EQ(b.GetSrcCount(), 5);

    // A second connection of the same pair is a second entry; a disconnect takes the first.
    EXPECT_TRUE(b.ConnectSrc(&a, ZozConnection::eOriginB | ZozConnection::eLinkB));
    EXPECT_EQ(Sources(b), "CFADEA");
    EXPECT_EQ(Destinations(a), "BB");
    EXPECT_TRUE(b.DisconnectSrc(&a));
    EXPECT_EQ(Sources(b), "CFDEA");
    EXPECT_EQ(b.GetConnectionList().GetSrcType(4), 0xA);
    EXPECT_EQ(a.GetConnectionList().GetDstType(0), 0xA);
    EXPECT_FALSE(b.DisconnectSrc(&outsider));
    EXPECT_FALSE(b.DisconnectSrcAt(5));
    EXPECT_TRUE(b.DisconnectSrcAt(0));
    EXPECT_EQ(Sources(b), "FDEA");
}

TEST_F(ZozConnectionPointTest, ConnectAndDisconnectNotifyInOrder)
{
    CountingFilter all(1);
    RecordingPoint va("VA"), vb("VB");
    RecordingPoint a("A"), b("B");
    va.SetFilter(&all, CP::eSubConnection);
    vb.SetFilter(&all, CP::eSubConnection);
    EXPECT_TRUE(a.ConnectOwnedConnect(&va));
    EXPECT_TRUE(b.ConnectOwnedConnect(&vb));

    ASSERT_TRUE(b.ConnectSrc(&a, kDefault));
    const std::vector<std::string> connect = {
        "B:0:B:-1:A:6:-",   "A:1:A:-1:B:6:-",   "B:2:B:-1:A:6:-",   "A:3:A:-1:B:6:-",
        "VB:0:VB:-1:A:6:-", "VA:1:VA:-1:B:6:-", "VB:2:VB:-1:A:6:-", "VA:3:VA:-1:B:6:-",
        "B:4:B:0:A:6:-",    "A:5:A:0:B:6:-",    "VB:4:VB:0:A:6:-",  "VA:5:VA:0:B:6:-",
    };
    EXPECT_EQ(mLog, connect);
    EXPECT_EQ(Sources(vb), "A");
    EXPECT_EQ(Destinations(va), "B");

    mLog.clear();
    ASSERT_TRUE(b.DisconnectSrc(&a));
    const std::vector<std::string> disconnect = {
        "B:6:B:0:A:0:-", "A:7:A:0:B:0:-",   "VB:6:VB:-1:A:0:-", "VA:7:VA:-1:B:0:-", "B:8:B:0:A:0:-",
        "A:9:A:0:B:0:-", "VB:8:VB:0:A:0:-", "VA:9:VA:0:B:0:-",  "B:cleanup",        "A:cleanup",
    };
    EXPECT_EQ(mLog, disconnect) << "disconnect events carry type 0";
    EXPECT_EQ(vb.GetSrcCount(), 0);
    EXPECT_EQ(va.GetDstCount(), 0);
}

TEST_F(ZozConnectionPointTest, RefusedConnectChangesNothing)
{
    struct Case
    {
        const char* name;
        void (*setup)(RecordingPoint& src, RecordingPoint& dst, CountingFilter& none);
    };
    const Case kCases[] = {
        {"destination refuses", [](RecordingPoint&, RecordingPoint& dst, CountingFilter&) { dst.mRefuse = 0; }},
        {"source refuses", [](RecordingPoint& src, RecordingPoint&, CountingFilter&) { src.mRefuse = 1; }},
        {"destination takes no sources",
         [](RecordingPoint&, RecordingPoint& dst, CountingFilter&) { dst.SetFlag(CP::eAcceptSources, false); }},
        {"source takes no destinations",
         [](RecordingPoint& src, RecordingPoint&, CountingFilter&) { src.SetFlag(CP::eAcceptDestinations, false); }},
        {"destination filter", [](RecordingPoint&, RecordingPoint& dst, CountingFilter& f) { dst.SetFilter(&f, {}); }},
        {"source filter", [](RecordingPoint& src, RecordingPoint&, CountingFilter& f) { src.SetFilter(&f, {}); }},
    };
    for (const Case& c : kCases) {
        CountingFilter none(0);
        RecordingPoint src("S"), dst("D");
        c.setup(src, dst, none);
        mLog.clear();
        EXPECT_FALSE(dst.ConnectSrc(&src, kDefault)) << c.name;
        EXPECT_EQ(dst.GetSrcCount() + src.GetDstCount(), 0) << c.name;
        for (const std::string& line : mLog)
            EXPECT_TRUE(line.find(":0:") == 1 || line.find(":1:") == 1) << c.name << ": only requests, got " << line;
    }
}

// The destination has room and the source has none: a failure making the source's room must leave neither
// end holding the connection, or the destination would keep a peer that forgets it.
TEST_F(ZozConnectionPointTest, AllocationFailureLeavesNoOneSidedConnection)
{
    RecordingPoint a("A"), b("B"), c("C"), d("D");
    ASSERT_TRUE(b.ConnectSrc(&a, kDefault));
    ASSERT_TRUE(b.ConnectSrc(&c, kDefault));
    ASSERT_TRUE(b.DisconnectSrc(&c)); // b keeps a slot free
    ASSERT_GT(b.GetConnectionList().mSources.GetCapacity(), b.GetSrcCount());
    ASSERT_EQ(d.GetConnectionList().mDestinations.GetCapacity(), 0);
    {
        zudavi_test::ScopedCountingAllocator alloc;
        alloc.FailAll(true);
        EXPECT_THROW(b.ConnectSrc(&d, kDefault), std::bad_alloc);
    }
    EXPECT_EQ(Sources(b), "A");
    EXPECT_EQ(d.GetDstCount(), 0);
    EXPECT_TRUE(b.ConnectSrc(&d, kDefault));
    EXPECT_EQ(Sources(b), "AD");
    EXPECT_EQ(Destinations(d), "B");
}

TEST_F(ZozConnectionPointTest, OneWayDestinationLeavesTheSourceAlone)
{
    RecordingPoint a("A"), b("B");
    b.SetFlag(CP::eOneWay, true);
    a.mRefuse = 1; // never asked
    ASSERT_TRUE(b.ConnectSrc(&a, kDefault));
    EXPECT_EQ(b.GetConnectionList().GetSrcType(0), 0x86);
    EXPECT_EQ(a.GetDstCount(), 0);
    ASSERT_TRUE(b.DisconnectSrc(&a));
    EXPECT_EQ(b.GetSrcCount(), 0);
    // No notification reaches A; only the cleanup call that ends every disconnect does.
    const std::vector<std::string> expected = {
        "B:0:B:-1:A:134:-", "B:2:B:-1:A:134:-", "B:4:B:0:A:134:-", "B:6:B:0:A:0:-",
        "B:8:B:0:A:0:-",    "B:cleanup",        "A:cleanup",
    };
    EXPECT_EQ(mLog, expected);
}

// IsConnectedSrc answers from whichever side lists less; a one-way source is on the destination side only.
TEST_F(ZozConnectionPointTest, IsConnectedSrcFromEitherSide)
{
    RecordingPoint hub("H"), member("M"), other("O"), lone("L");
    std::vector<std::unique_ptr<RecordingPoint>> many;
    for (int i = 0; i < 5; ++i) {
        many.push_back(std::make_unique<RecordingPoint>("x"));
        ASSERT_TRUE(hub.ConnectSrc(many.back().get(), kDefault));
    }
    ASSERT_TRUE(hub.ConnectSrc(&member, kDefault));
    EXPECT_TRUE(hub.IsConnectedSrc(&member));
    EXPECT_FALSE(hub.IsConnectedSrc(&other));
    EXPECT_FALSE(hub.IsConnectedSrc(nullptr));
    // A one-way source stands in the hub's list alone and is still found.
    RecordingPoint oneWay("W");
    oneWay.SetFlag(CP::eOneWay, true);
    ASSERT_TRUE(oneWay.ConnectSrc(&lone, kDefault));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(oneWay.ConnectSrc(many[i].get(), kDefault));
    EXPECT_EQ(lone.GetDstCount(), 0);
    EXPECT_TRUE(oneWay.IsConnectedSrc(&lone));
    EXPECT_FALSE(oneWay.IsConnectedSrc(&other));
    for (auto& point : many) {
        hub.DisconnectSrc(point.get());
        oneWay.DisconnectSrc(point.get());
    }
    hub.DisconnectSrc(&member);
    EXPECT_FALSE(hub.IsConnectedSrc(&member));
    oneWay.DisconnectSrc(&lone);
}

TEST_F(ZozConnectionPointTest, FilteredViewKeepsOwnerOrder)
{
    CountingFilter even(2), sameAsEven(2), all(1);
    RecordingPoint s1("1", 2), s2("2", 1), s3("3", 4), s4("4", 6), s5("5", 8);
    CP owner;
    Name(&owner, "P");
    owner.ConnectSrc(&s1, kDefault);
    owner.ConnectSrc(&s2, kDefault);
    owner.ConnectSrc(&s3, kDefault);

    CP* view = owner.SubConnectGetOrCreate(&even);
    Name(view, "V");
    EXPECT_EQ(Sources(*view), "13");
    EXPECT_EQ(owner.SubConnectGetOrCreate(&sameAsEven), view);
    EXPECT_EQ(owner.SubConnectFind(&sameAsEven), view);
    EXPECT_EQ(owner.SubConnectGetOrCreate(nullptr), &owner);
    EXPECT_EQ(even.mRefs, 1);
    EXPECT_EQ(sameAsEven.mRefs, 0);
    CP* everything = owner.SubConnectGetOrCreate(&all);
    EXPECT_NE(everything, view);
    EXPECT_EQ(owner.GetSubConnectionCount(), 2);

    EXPECT_TRUE(owner.ConnectSrcAt(1, &s4, kDefault)); // before 2, which the view lacks
    EXPECT_EQ(Sources(*view), "143");
    EXPECT_TRUE(owner.DisconnectSrc(&s1));
    EXPECT_EQ(Sources(*view), "43");
    EXPECT_TRUE(view->ConnectSrc(&s5, kDefault)); // a request on a view acts on its owner
    EXPECT_EQ(Sources(owner), "4235");
    EXPECT_EQ(Sources(*view), "435");
    EXPECT_EQ(Sources(*everything), "4235");
    EXPECT_EQ(Destinations(s5), "P");

    owner.SubConnectRemoveAll();
    EXPECT_EQ(owner.GetSubConnectionCount(), 0);
    EXPECT_EQ(even.mRefs, 0);
    EXPECT_EQ(all.mRefs, 0);
}

namespace {

// Makes a view of itself and one of the new source when it hears that a source is being added.
class ViewMakingPoint : public RecordingPoint
{
public:
    ViewMakingPoint(const char* name, ZozConnectionPointFilter* filter) : RecordingPoint(name), mFilter(filter) {}
    bool ConnectNotify(EEvent event, CP* point, int index, CP* peer, ZozConnection::EType type, CP* other) override
    {
        if (event == eAddingSource && !mOwnView) {
            mOwnView = SubConnectGetOrCreate(mFilter);
            mPeerView = peer->SubConnectGetOrCreate(mFilter);
        }
        return RecordingPoint::ConnectNotify(event, point, index, peer, type, other);
    }
    ZozConnectionPointFilter* mFilter;
    CP* mOwnView = nullptr;
    CP* mPeerView = nullptr;
};

} // namespace

TEST_F(ZozConnectionPointTest, ViewsMadeWhileAConnectIsUnderWayTakeItsEntry)
{
    CountingFilter all(1);
    RecordingPoint source("S");
    ViewMakingPoint destination("D", &all);
    ASSERT_TRUE(destination.ConnectSrc(&source, kDefault));
    ASSERT_NE(destination.mOwnView, nullptr);
    ASSERT_NE(destination.mPeerView, nullptr);
    EXPECT_EQ(Sources(*destination.mOwnView), "S");
    EXPECT_EQ(Destinations(*destination.mPeerView), "D");
    EXPECT_EQ(Sources(destination), "S");
    EXPECT_EQ(Destinations(source), "D");
    destination.SubConnectRemoveAll();
    source.SubConnectRemoveAll();
}

namespace {

// Hears that a source is being removed and only then makes views: a cached one of itself and of the peer, and a
// view of its own that hears its events.
class ViewMakingOnRemovePoint : public RecordingPoint
{
public:
    ViewMakingOnRemovePoint(const char* name, ZozConnectionPointFilter* filter, RecordingPoint* loud)
        : RecordingPoint(name), mFilter(filter), mLoud(loud)
    {
    }
    bool ConnectNotify(EEvent event, CP* point, int index, CP* peer, ZozConnection::EType type, CP* other) override
    {
        const bool answer = RecordingPoint::ConnectNotify(event, point, index, peer, type, other);
        if (event == eRemovingSource && !mOwnView) {
            mOwnView = SubConnectGetOrCreate(mFilter);
            mPeerView = peer->SubConnectGetOrCreate(mFilter);
            mLoud->SetFilter(mFilter, CP::eSubConnection);
            ConnectOwnedConnect(mLoud);
        }
        return answer;
    }
    ZozConnectionPointFilter* mFilter;
    RecordingPoint* mLoud;
    CP* mOwnView = nullptr;
    CP* mPeerView = nullptr;
};

} // namespace

// Neither end has a view when the disconnect starts; the views made by its removing notifications still lose the
// entry, and the one that hears events hears of the removal.
TEST_F(ZozConnectionPointTest, ViewsMadeWhileADisconnectIsUnderWayLoseItsEntry)
{
    CountingFilter all(1);
    RecordingPoint source("S"), loud("V");
    ViewMakingOnRemovePoint destination("D", &all, &loud);
    ASSERT_TRUE(destination.ConnectSrc(&source, kDefault));
    mLog.clear();
    ASSERT_TRUE(destination.DisconnectSrc(&source));
    ASSERT_NE(destination.mOwnView, nullptr);
    EXPECT_EQ(Sources(*destination.mOwnView), "");
    EXPECT_EQ(Destinations(*destination.mPeerView), "");
    EXPECT_EQ(Sources(loud), "");
    EXPECT_EQ(Sources(destination), "");
    EXPECT_EQ(Destinations(source), "");
    const std::vector<std::string> expected = {
        "D:6:D:0:S:0:-", "S:7:S:0:D:0:-", "D:8:D:0:S:0:-", "S:9:S:0:D:0:-", "V:8:V:0:S:0:-", "D:cleanup", "S:cleanup",
    };
    EXPECT_EQ(mLog, expected);
    destination.DisconnectOwnedConnect(&loud);
    destination.SubConnectRemoveAll();
    source.SubConnectRemoveAll();
}

TEST_F(ZozConnectionPointTest, ReplaceTakesTheOldPlaceWithEventsAround)
{
    RecordingPoint a("A"), b("B"), c("C"), x("X"), y("Y"), d("D");
    d.ConnectSrc(&a, kDefault);
    d.ConnectSrc(&b, kDefault);
    d.ConnectSrc(&c, kDefault);
    mLog.clear();

    ASSERT_TRUE(d.ReplaceSrcAt(1, &x));
    EXPECT_EQ(Sources(d), "AXC");
    EXPECT_EQ(Destinations(b), "");
    const std::vector<std::string> expected = {
        "D:12:D:-1:B:0:X", "B:10:B:-1:D:0:X",                                     // replace begins
        "D:6:D:1:B:0:-",   "B:7:B:0:D:0:-",   "D:8:D:1:B:0:-",  "B:9:B:0:D:0:-",  // disconnect B
        "D:cleanup",       "B:cleanup",                                           //
        "D:0:D:-1:X:0:-",  "X:1:X:-1:D:0:-",  "D:2:D:-1:X:0:-", "X:3:X:-1:D:0:-", // connect X
        "D:4:D:1:X:0:-",   "X:5:X:0:D:0:-",                                       //
        "D:13:D:-1:B:0:X", "B:11:B:-1:D:0:X", "B:cleanup",      "D:cleanup",      // replace ends
    };
    EXPECT_EQ(mLog, expected);

    EXPECT_TRUE(d.ReplaceSrcAt(3, &y));
    EXPECT_EQ(Sources(d), "AXCY");
    EXPECT_FALSE(d.ReplaceSrcAt(-1, &b));
    EXPECT_FALSE(d.ReplaceInSrc(&b, &c, -1));
    EXPECT_EQ(Sources(d), "AXCY");

    // The mirror on a source's destinations.
    EXPECT_TRUE(a.ConnectDst(&b, kDefault));
    EXPECT_TRUE(a.ReplaceDstAt(0, &y));
    EXPECT_EQ(Destinations(a), "YB");
    EXPECT_EQ(Sources(y), "A");
}

TEST_F(ZozConnectionPointTest, MoveAndSwapKeepTheRestInOrder)
{
    struct Case
    {
        const char* op;
        int a;
        int b;
        bool result;
        const char* expected;
    };
    const Case kCases[] = {
        {"move", 0, 2, true, "BCA"},    {"move", 2, 0, true, "CAB"},   {"move", 1, 1, false, "ABC"},
        {"move", 0, 3, false, "ABC"},   {"move", -1, 0, false, "ABC"}, {"before", 0, 1, false, "ABC"},
        {"before", 0, 4, false, "ABC"}, {"before", 2, 0, true, "CAB"}, {"swap", 0, 2, true, "CBA"},
        {"swap", 2, 1, true, "ACB"},
    };
    for (const Case& c : kCases) {
        RecordingPoint a("A"), b("B"), cc("C"), p("P");
        p.ConnectSrc(&a, kDefault);
        p.ConnectSrc(&b, kDefault);
        p.ConnectSrc(&cc, kDefault);
        bool result = std::string(c.op) == "move"     ? p.MoveSrcAt(c.a, c.b)
                      : std::string(c.op) == "before" ? p.InternalMoveSrcBefore(c.a, c.b)
                                                      : p.SwapSrc(c.a, c.b);
        EXPECT_EQ(result, c.result) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(Sources(p), c.expected) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(Destinations(a), "P");
    }

    RecordingPoint a("A"), b("B"), p("P");
    p.ConnectSrc(&a, kDefault);
    p.ConnectSrc(&b, kDefault);
    mLog.clear();
    EXPECT_TRUE(p.MoveSrcAt(&a, &b));
    EXPECT_EQ(mLog, (std::vector<std::string>{"P:14:P:0:A:6:-", "P:15:P:1:A:6:-"}));
}

TEST_F(ZozConnectionPointTest, DestroyDisconnectsLastSourceFirstThenDestinations)
{
    RecordingPoint s1("S1"), s2("S2"), d("D");
    RecordingPoint* p = new RecordingPoint("P");
    p->ConnectSrc(&s1, kDefault);
    p->ConnectSrc(&s2, kDefault);
    p->ConnectDst(&d, kDefault);
    mLog.clear();

    p->Destroy();
    const std::vector<std::string> expected = {
        "P:6:P:1:S2:0:-", "S2:7:S2:0:P:0:-", "P:8:P:1:S2:0:-", "S2:9:S2:0:P:0:-", "P:cleanup", "S2:cleanup",
        "P:6:P:0:S1:0:-", "S1:7:S1:0:P:0:-", "P:8:P:0:S1:0:-", "S1:9:S1:0:P:0:-", "P:cleanup", "S1:cleanup",
        "D:6:D:0:P:0:-",  "P:7:P:0:D:0:-",   "D:8:D:0:P:0:-",  "P:9:P:0:D:0:-",   "D:cleanup", "P:cleanup",
    };
    EXPECT_EQ(mLog, expected);
    EXPECT_EQ(s1.GetDstCount() + s2.GetDstCount() + d.GetSrcCount(), 0);
}

TEST_F(ZozConnectionPointTest, WipeSendsNothingAndLeavesPeersAsTheyWere)
{
    CountingFilter all(1);
    RecordingPoint s("S"), d("D"), p("P");
    p.ConnectSrc(&s, kDefault);
    p.ConnectDst(&d, kDefault);
    p.SubConnectGetOrCreate(&all);
    mLog.clear();

    p.WipeConnectionList();
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(p.GetSrcCount() + p.GetDstCount() + p.GetSubConnectionCount(), 0);
    EXPECT_EQ(all.mRefs, 0);
    EXPECT_EQ(Destinations(s), "P");
    EXPECT_EQ(Sources(d), "P");
    // Every peer is discarded too, as wiping requires.
    s.WipeConnectionList();
    d.WipeConnectionList();
}

// A plain point is not called where it would tell no one; while it has an owner, it forwards every disconnect
// event, its cleanup and the replace question to it as a point of the base class does. Both run the same edits:
// the logs, owner included, are equal.
TEST_F(ZozConnectionPointTest, PlainPointsForwardDisconnectsAsUnmarkedOnesDo)
{
    class ReplacingOwner : public RecordingPoint
    {
    public:
        using RecordingPoint::RecordingPoint;
        bool IsInReplace(CP*, CP*) override { return mInReplace; }
        bool mInReplace = false;
    };
    auto run = [this](bool plain) {
        mLog.clear();
        ReplacingOwner owner("O");
        RecordingPoint r1("R1"), r2("R2"), r3("R3");
        CP* a = new CP(nullptr);
        CP b(nullptr);
        Name(a, "A");
        Name(&b, "B");
        if (plain) {
            a->MarkPlain();
            b.MarkPlain();
        }
        a->ConnectSrc(&r1, kDefault);
        a->ConnectSrc(&r2, kDefault);
        a->ConnectSrc(&b, kDefault);
        a->ConnectDst(&r1, kDefault);
        a->ConnectDst(&r3, kDefault);
        b.ConnectSrc(&r2, kDefault);
        a->DisconnectSrc(&r2);
        a->SetOwnerConnect(&owner);
        b.SetOwnerConnect(&owner);
        a->DisconnectDst(&r1);
        // In a replace, the ends are not cleaned up.
        owner.mInReplace = true;
        a->DisconnectDst(&r3);
        owner.mInReplace = false;
        a->DisconnectSrcAt(0);
        a->SetOwnerConnect(nullptr);
        a->ConnectSrc(&r1, kDefault);
        a->ConnectDst(&b, kDefault);
        a->SetOwnerConnect(&owner);
        a->Destroy();
        b.SetOwnerConnect(nullptr);
        b.DisconnectAllSrc();
        EXPECT_EQ(r1.GetDstCount() + r2.GetDstCount() + r3.GetSrcCount() + b.GetSrcCount() + b.GetDstCount(), 0);
        return mLog;
    };
    const std::vector<std::string> unmarked = run(false);
    const std::vector<std::string> plain = run(true);
    EXPECT_EQ(plain, unmarked);
    int heardByOwner = 0;
    for (const std::string& line : plain)
        heardByOwner += line.compare(0, 2, "O:") == 0 ? 1 : 0;
    EXPECT_GE(heardByOwner, 12);
}

// A connection whose disconnect is refused at teardown (flags or filter changed since it was made) must
// still leave no peer pointing at the destroyed point; the sanitizer build catches a dangling entry.
TEST_F(ZozConnectionPointTest, TeardownClearsPeersEvenWhenDisconnectIsRefused)
{
    struct Case
    {
        const char* name;
        void (*breakIt)(CP& point, CountingFilter& none);
    };
    const Case kCases[] = {
        {"no longer takes sources", [](CP& p, CountingFilter&) { p.SetFlag(CP::eAcceptSources, false); }},
        {"no longer takes destinations", [](CP& p, CountingFilter&) { p.SetFlag(CP::eAcceptDestinations, false); }},
        {"filter admits nothing", [](CP& p, CountingFilter& none) { p.SetFilter(&none, CP::eStandard); }},
    };
    for (const Case& c : kCases) {
        CountingFilter none(0), all(1);
        CP source, destination;
        CP* sourceView = source.SubConnectGetOrCreate(&all);
        CP* p = new CP();
        ASSERT_TRUE(p->ConnectSrc(&source, kDefault));
        ASSERT_TRUE(p->ConnectDst(&destination, kDefault));
        ASSERT_EQ(sourceView->GetDstCount(), 1);
        c.breakIt(*p, none);
        p->Destroy();
        EXPECT_EQ(source.GetDstCount(), 0) << c.name;
        EXPECT_EQ(sourceView->GetDstCount(), 0) << c.name;
        EXPECT_EQ(destination.GetSrcCount(), 0) << c.name;
        EXPECT_EQ(none.mRefs, 0) << c.name;
    }
}

TEST_F(ZozConnectionPointTest, MoreThan256ViewsStayInStep)
{
    std::vector<std::unique_ptr<CountingFilter>> filters;
    CP owner, source, destination;
    for (int i = 0; i < 300; ++i) {
        filters.push_back(std::make_unique<CountingFilter>(1, i));
        owner.SubConnectGetOrCreate(filters.back().get());
    }
    ASSERT_EQ(owner.GetSubConnectionCount(), 300);
    ASSERT_TRUE(owner.ConnectSrc(&source, kDefault));
    ASSERT_TRUE(owner.ConnectDst(&destination, kDefault));
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(owner.GetSubConnection(i)->GetSrc(0), &source) << i;
        EXPECT_EQ(owner.GetSubConnection(i)->GetDst(0), &destination) << i;
    }
    ASSERT_TRUE(owner.DisconnectSrc(&source));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(owner.GetSubConnection(i)->GetSrcCount(), 0) << i;
}

TEST(ZozConnectionPointRandom, ViewsEqualFilteredOwnerListsAfterRandomEdits)
{
    CountingFilter even(2), third(3), all(1);
    std::vector<std::unique_ptr<CP>> peers;
    for (intptr_t tag = 1; tag <= 8; ++tag)
        peers.push_back(std::make_unique<CP>(reinterpret_cast<void*>(tag)));
    CP owner(reinterpret_cast<void*>(intptr_t(6)));
    std::vector<std::pair<CP*, CountingFilter*>> views = {{owner.SubConnectGetOrCreate(&even), &even},
                                                          {owner.SubConnectGetOrCreate(&third), &third}};
    // Views on the other side of the connections too.
    std::vector<std::pair<CP*, CountingFilter*>> peerViews = {{peers[0]->SubConnectGetOrCreate(&even), &even},
                                                              {peers[1]->SubConnectGetOrCreate(&all), &all}};

    auto filtered = [](const ZozConnectionArray& list, const CountingFilter& filter) {
        std::vector<std::pair<CP*, uint32_t>> kept;
        for (int i = 0; i < list.GetCount(); ++i)
            if (filter.Admits(list[i]))
                kept.emplace_back(list[i].mPoint, list[i].mType);
        return kept;
    };
    auto entries = [](const ZozConnectionArray& list) {
        std::vector<std::pair<CP*, uint32_t>> all;
        for (int i = 0; i < list.GetCount(); ++i)
            all.emplace_back(list[i].mPoint, list[i].mType);
        return all;
    };

    std::mt19937 rng(20240611u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 1500; ++step) {
        if (step == 300)
            views.emplace_back(owner.SubConnectGetOrCreate(&all), &all);
        CP* peer = peers[size_t(pick(0, int(peers.size()) - 1))].get();
        int count = owner.GetSrcCount();
        auto type = ZozConnection::EType(pick(0, 1) ? 0x6 : 0xA);
        switch (pick(0, 9)) {
        case 0:
        case 1:
            owner.ConnectSrcAt(pick(-1, count + 1), peer, type);
            break;
        case 2:
            owner.ConnectDstAt(pick(-1, owner.GetDstCount() + 1), peer, type);
            break;
        case 3:
            owner.DisconnectSrc(peer);
            break;
        case 4:
            owner.DisconnectDst(peer);
            break;
        case 5:
            owner.MoveSrcAt(pick(-1, count), pick(-1, count));
            break;
        case 6: {
            CP* view = views[size_t(pick(0, int(views.size()) - 1))].first;
            view->MoveSrcAt(pick(0, view->GetSrcCount()), pick(0, view->GetSrcCount()));
            break;
        }
        case 7:
            if (count >= 2) {
                int a = pick(0, count - 1);
                int b = (a + pick(1, count - 1)) % count;
                owner.SwapSrc(a, b);
            }
            break;
        case 8:
            owner.ReplaceSrcAt(pick(-1, count), peer);
            break;
        default:
            owner.InternalMoveSrcBefore(pick(-1, count), pick(-1, count + 1));
            break;
        }

        const ZozConnectionPoint::ConnectionList& lists = owner.GetConnectionList();
        for (auto& [view, filter] : views) {
            ASSERT_EQ(entries(view->GetConnectionList().mSources), filtered(lists.mSources, *filter))
                << "step " << step;
            ASSERT_EQ(entries(view->GetConnectionList().mDestinations), filtered(lists.mDestinations, *filter))
                << "step " << step;
        }
        for (size_t i = 0; i < peerViews.size(); ++i) {
            auto& [view, filter] = peerViews[i];
            ASSERT_EQ(entries(view->GetConnectionList().mDestinations),
                      filtered(peers[i]->GetConnectionList().mDestinations, *filter))
                << "step " << step;
        }
        // Both ends record each connection.
        for (auto& p : peers) {
            int atOwner = 0, atPeer = 0;
            for (int i = 0; i < owner.GetSrcCount(); ++i)
                atOwner += owner.GetSrc(i) == p.get();
            for (int i = 0; i < p->GetDstCount(); ++i)
                atPeer += p->GetDst(i) == &owner;
            ASSERT_EQ(atOwner, atPeer) << "step " << step;
        }
    }
    EXPECT_GT(owner.GetSrcCount(), 0);
}

TEST_F(ZozConnectionPointTest, ChangeStampMovesWithTheListsButNotWithViewsOrReads)
{
    CountingFilter even(2);
    RecordingPoint s1("1", 2), s2("2", 4);
    CP owner;
    uint64_t before = ZozChangeStamp();
    ASSERT_TRUE(owner.ConnectSrc(&s1, kDefault));
    EXPECT_NE(ZozChangeStamp(), before) << "connect";

    before = ZozChangeStamp();
    CP* view = owner.SubConnectGetOrCreate(&even);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Sources(*view), "1");
    EXPECT_EQ(owner.GetSrcCount(), 1);
    EXPECT_EQ(ZozChangeStamp(), before) << "a view made to read is no change";

    ASSERT_TRUE(owner.ConnectSrc(&s2, kDefault));
    EXPECT_NE(ZozChangeStamp(), before) << "connect with a view";
    before = ZozChangeStamp();
    ASSERT_TRUE(owner.DisconnectSrc(&s1));
    EXPECT_NE(ZozChangeStamp(), before) << "disconnect";
    before = ZozChangeStamp();
    owner.DisconnectAllSrc();
    EXPECT_NE(ZozChangeStamp(), before) << "clear";
}

namespace {

// Admits connections whose type carries the given bits, whatever the peer.
class TypeFilter : public ZozConnectionPointFilter
{
public:
    explicit TypeFilter(uint32_t bits) : mBits(bits) { SetSteady(true); }
    bool IsValid(CP*) const override { return true; }
    bool IsValidConnection(CP*, ZozConnection::EType type) const override { return (type & mBits) != 0; }

    uint32_t mBits;
};

} // namespace

TEST(ZozConnectionPointFilteredQuery, WalkingFetchAnswersAsAViewKeptInStep)
{
    std::vector<std::unique_ptr<CP>> peers;
    for (intptr_t tag = 1; tag <= 9; ++tag)
        peers.push_back(std::make_unique<CP>(reinterpret_cast<void*>(tag)));
    // Steady filters decide by the peer alone, as a view drops a peer's first entry whatever its type.
    CountingFilter third(3);
    third.SetSteady(true);
    std::mt19937 rng(20261220u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    auto randomType = [&pick] { return ZozConnection::EType(pick(0, 2) ? 0xA : 0x6); };

    for (int round = 0; round < 40; ++round) {
        // The same list twice: one answers through a view kept in step, the other through the walk.
        CP viewed, walked;
        const int length = pick(0, 60);
        for (int i = 0; i < length; ++i) {
            CP* peer = peers[size_t(pick(0, 8))].get();
            const auto type = randomType();
            ASSERT_TRUE(viewed.ConnectSrc(peer, type));
            ASSERT_TRUE(walked.ConnectSrc(peer, type));
        }
        const CP* view = viewed.SubConnectGetOrCreate(&third);
        CP::FilteredWalk walk;
        int index = 0;
        for (int step = 0;; ++step) {
            ASSERT_LT(step, 1000) << "round " << round;
            CP* found = walked.GetFilteredSrcWalking(&third, index, walk);
            ASSERT_EQ(found, view->GetSrc(index)) << "round " << round << " step " << step;
            if (!found)
                break;
            // What a walker may do between two fetches: go on, take the fetched source away, or change the list
            // anywhere (the walker's own destructions reach other objects).
            switch (pick(0, 4)) {
            case 0:
            case 1:
                ++index;
                break;
            case 2:
                ASSERT_TRUE(viewed.DisconnectSrc(found));
                ASSERT_TRUE(walked.DisconnectSrc(found));
                break;
            case 3:
                if (walked.GetSrcCount() > 0) {
                    CP* peer = walked.GetSrc(pick(0, walked.GetSrcCount() - 1));
                    ASSERT_TRUE(viewed.DisconnectSrc(peer));
                    ASSERT_TRUE(walked.DisconnectSrc(peer));
                }
                break;
            default: {
                CP* peer = peers[size_t(pick(0, 8))].get();
                const int at = pick(0, walked.GetSrcCount());
                const auto type = randomType();
                ASSERT_TRUE(viewed.ConnectSrcAt(at, peer, type));
                ASSERT_TRUE(walked.ConnectSrcAt(at, peer, type));
            }
            }
        }
    }

    // A walk that takes each source away as it meets it reads every entry about once and makes no view.
    CountingFilter changing(2);
    CP owner;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(owner.ConnectSrc(peers[size_t(i % 3 * 3 + 2)].get(), kDefault));
    ASSERT_TRUE(owner.ConnectSrc(peers[0].get(), kDefault));
    CP::FilteredWalk walk;
    int taken = 0;
    while (CP* found = owner.GetFilteredSrcWalking(&third, 0, walk)) {
        ASSERT_TRUE(owner.DisconnectSrc(found));
        ++taken;
    }
    EXPECT_EQ(taken, 300);
    EXPECT_EQ(owner.GetSrcCount(), 1);
    EXPECT_EQ(owner.GetSubConnectionCount(), 0);
    // A filter that may change its mind answers through its view.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(owner.ConnectSrc(peers[size_t(i % 9)].get(), kDefault));
    CP::FilteredWalk byView;
    EXPECT_EQ(owner.GetFilteredSrcWalking(&changing, 0, byView), owner.GetFilteredSrc(&changing, 0));
    EXPECT_EQ(owner.GetSubConnectionCount(), 1);
}

TEST(ZozConnectionPointFilteredQuery, ShortListReadInPlaceAnswersAsItsView)
{
    std::vector<std::unique_ptr<CP>> peers;
    for (intptr_t tag = 1; tag <= 6; ++tag)
        peers.push_back(std::make_unique<CP>(reinterpret_cast<void*>(tag)));
    CountingFilter even(2), third(3);
    TypeFilter linkB(ZozConnection::eLinkB);
    even.SetSteady(true);
    third.SetSteady(true);
    ZozConnectionPointFilter* filters[] = {&even, &third, &linkB};
    std::mt19937 rng(20261219u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    auto peerAt = [](const CP* point, bool sources, int i) { return sources ? point->GetSrc(i) : point->GetDst(i); };

    for (int round = 0; round < 60; ++round) {
        const int sources = round % 13;
        const int destinations = pick(0, 12);
        ZozConnectionPointFilter* filter = filters[round % 3];
        // The same lists twice: one answers through a view made for the purpose, the other through the query.
        CP viewed, queried;
        for (int i = 0; i < sources + destinations; ++i) {
            CP* peer = peers[size_t(pick(0, 5))].get();
            auto type = ZozConnection::EType(pick(0, 1) ? 0x6 : 0xA);
            for (CP* owner : {&viewed, &queried})
                ASSERT_TRUE(i < sources ? owner->ConnectSrc(peer, type) : owner->ConnectDst(peer, type));
        }
        const CP* view = viewed.SubConnectGetOrCreate(filter);
        ASSERT_EQ(queried.GetFilteredSrcCount(filter), view->GetSrcCount()) << "round " << round;
        ASSERT_EQ(queried.GetFilteredDstCount(filter), view->GetDstCount()) << "round " << round;
        for (bool fromSources : {true, false})
            for (int i = -1; i <= (fromSources ? sources : destinations) + 1; ++i)
                ASSERT_EQ(fromSources ? queried.GetFilteredSrc(filter, i) : queried.GetFilteredDst(filter, i),
                          peerAt(view, fromSources, i))
                    << "round " << round << " index " << i;
        // A view is made and kept only for a list too long to read in place.
        const bool long_ = sources > CP::sShortList || destinations > CP::sShortList;
        EXPECT_EQ(queried.GetSubConnectionCount(), long_ ? 1 : 0) << "round " << round;
        EXPECT_EQ(queried.GetFilteredSrcCount(nullptr), sources);
        EXPECT_EQ(queried.GetFilteredDst(nullptr, 0), queried.GetDst(0));
    }
}

// A disconnect passes over the views whose steady filter turns the peer away. Views of every kind, some steady,
// one steady but deciding by type alone, one that is not steady, on long lists with duplicates: each view that
// decides by the peer holds exactly what its filter admits of the owner's lists, through connects and
// disconnects from either end. (A view deciding by type drops its own first entry with the peer, which need not
// be the one the owner dropped, so it is only kept company here.)
TEST(ZozConnectionPointFilteredQuery, DisconnectKeepsSteadyAndOtherViewsExact)
{
    std::vector<std::unique_ptr<CP>> peers;
    for (intptr_t tag = 1; tag <= 60; ++tag)
        peers.push_back(std::make_unique<CP>(reinterpret_cast<void*>(tag)));
    CountingFilter even(2), third(3), fifth(5);
    even.SetSteady(true);
    third.SetSteady(true);
    TypeFilter linkB(ZozConnection::eLinkB);
    ZozConnectionPointFilter* filters[] = {&even, &third, &fifth, &linkB};
    CP owner;
    std::vector<std::pair<CP*, ZozConnectionPointFilter*>> views;
    for (ZozConnectionPointFilter* filter : filters)
        views.emplace_back(owner.SubConnectGetOrCreate(filter), filter);
    auto entries = [](const ZozConnectionArray& list, const ZozConnectionPointFilter* filter) {
        std::vector<std::pair<CP*, uint32_t>> kept;
        for (int i = 0; i < list.GetCount(); ++i)
            if (!filter || filter->IsValidConnection(list[i].mPoint, list[i].mType))
                kept.emplace_back(list[i].mPoint, list[i].mType);
        return kept;
    };

    std::mt19937 rng(20261220u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 4000; ++step) {
        // Growing, then shrinking, so the lists cross the size of their peer index both ways.
        const bool growing = (step / 1000) % 2 == 0;
        CP* peer = peers[size_t(pick(0, int(peers.size()) - 1))].get();
        const auto type = ZozConnection::EType(pick(0, 1) ? 0x6 : 0xA);
        switch (pick(0, growing ? 5 : 9)) {
        case 0:
        case 1:
            ASSERT_TRUE(owner.ConnectSrcAt(pick(-1, owner.GetSrcCount() + 1), peer, type));
            break;
        case 2:
        case 3:
            ASSERT_TRUE(owner.ConnectDst(peer, type));
            break;
        case 4:
        case 6:
            owner.DisconnectSrc(peer);
            break;
        case 5:
        case 7:
            CP::DisconnectConnect(&owner, peer);
            break;
        case 8:
            if (owner.GetSrcCount() > 0)
                owner.DisconnectSrcAt(pick(0, owner.GetSrcCount() - 1));
            break;
        default:
            CP::DisconnectConnect(peer, &owner);
            break;
        }
        const ZozConnectionPoint::ConnectionList& lists = owner.GetConnectionList();
        for (auto& [view, filter] : views) {
            if (filter == &linkB)
                continue;
            ASSERT_EQ(entries(view->GetConnectionList().mSources, nullptr), entries(lists.mSources, filter))
                << "step " << step;
            ASSERT_EQ(entries(view->GetConnectionList().mDestinations, nullptr), entries(lists.mDestinations, filter))
                << "step " << step;
        }
    }
    owner.DisconnectAllSrc();
    owner.DisconnectAllDst();
    for (auto& [view, filter] : views)
        EXPECT_EQ(view->GetSrcCount() + view->GetDstCount(), 0);
    for (auto& p : peers)
        EXPECT_EQ(p->GetDstCount() + p->GetSrcCount(), 0);
}

// Collecting the admitted sources in one pass gives what the count and the fetch by index give, for every kind of
// filter, with and without a view made before, on short and long lists with duplicates. A steady filter without a
// view leaves none behind; any other filter keeps its view as the count does.
TEST(ZozConnectionPointFilteredQuery, CollectAnswersAsCountAndFetch)
{
    std::vector<std::unique_ptr<CP>> peers;
    for (intptr_t tag = 1; tag <= 12; ++tag)
        peers.push_back(std::make_unique<CP>(reinterpret_cast<void*>(tag)));
    CountingFilter even(2), third(3), changing(2);
    even.SetSteady(true);
    third.SetSteady(true);
    TypeFilter linkB(ZozConnection::eLinkB);
    ZozConnectionPointFilter* filters[] = {nullptr, &even, &third, &linkB, &changing};
    std::mt19937 rng(20261221u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };

    for (int round = 0; round < 100; ++round) {
        ZozConnectionPointFilter* filter = filters[round % 5];
        const bool steady = filter && filter != &changing;
        const bool viewFirst = filter && pick(0, 1);
        const int length = pick(0, 40);
        // The same lists twice: one is asked for the count and each index, the other collects.
        CP asked, collected;
        for (int i = 0; i < length; ++i) {
            if (i == length / 2) {
                if (viewFirst)
                    for (CP* owner : {&asked, &collected})
                        owner->SubConnectGetOrCreate(filter);
                // A view of a filter that changes its mind keeps what it admitted when each entry arrived.
                changing.mModulus = 3;
            }
            CP* peer = peers[size_t(pick(0, 11))].get();
            const auto type = ZozConnection::EType(pick(0, 1) ? 0x6 : 0xA);
            const int at = pick(0, asked.GetSrcCount());
            for (CP* owner : {&asked, &collected})
                ASSERT_TRUE(owner->ConnectSrcAt(at, peer, type));
        }
        std::vector<CP*> expected;
        for (int i = 0, count = asked.GetFilteredSrcCount(filter); i < count; ++i)
            expected.push_back(asked.GetFilteredSrc(filter, i));
        // Appended after what the array holds already.
        ZozArray<CP*> got;
        got.Add(peers[0].get());
        ASSERT_EQ(collected.CollectFilteredSrc(filter, got), int(expected.size())) << "round " << round;
        ASSERT_EQ(got.GetCount(), int(expected.size()) + 1) << "round " << round;
        EXPECT_EQ(got[0], peers[0].get());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(got[int(i) + 1], expected[i]) << "round " << round << " index " << i;
        EXPECT_EQ(collected.GetSubConnectionCount(), steady && !viewFirst ? 0 : asked.GetSubConnectionCount())
            << "round " << round;
        changing.mModulus = 2;
    }
}

TEST(ZozConnectionPointFilteredQuery, KeptViewAnswersAndOtherFiltersKeepTheirView)
{
    CP s2(reinterpret_cast<void*>(intptr_t(2))), s3(reinterpret_cast<void*>(intptr_t(3)));
    CountingFilter steady(2), changing(3);
    steady.SetSteady(true);
    CP owner;
    ASSERT_TRUE(owner.ConnectSrc(&s2, kDefault));
    ASSERT_TRUE(owner.ConnectSrc(&s3, kDefault));
    // A view that exists answers, short list or not: the filter is not asked.
    owner.SubConnectGetOrCreate(&steady);
    steady.mChecks = 0;
    EXPECT_EQ(owner.GetFilteredSrcCount(&steady), 1);
    EXPECT_EQ(owner.GetFilteredSrc(&steady, 0), &s2);
    EXPECT_EQ(steady.mChecks, 0);
    owner.SubConnectRemoveAll();
    EXPECT_EQ(owner.GetFilteredSrc(&steady, 0), &s2);
    EXPECT_GT(steady.mChecks, 0);
    EXPECT_EQ(owner.GetSubConnectionCount(), 0);
    // A filter that may change its mind keeps the admission made when an entry arrives, through its view.
    EXPECT_EQ(owner.GetFilteredSrc(&changing, 0), &s3);
    EXPECT_EQ(owner.GetSubConnectionCount(), 1);
    changing.mModulus = 2;
    EXPECT_EQ(owner.GetFilteredSrc(&changing, 0), &s3);
    EXPECT_EQ(owner.GetFilteredSrcCount(&changing), 1);
}

// A connect between plain points with no views and no one to tell takes a shorter way: the same random connects
// and disconnects among plain points and among points not marked plain, with one-way points, points whose owner
// listens (and refuses some sources), filtered views and list room among them, give the same answers, lists,
// views and notifications.
TEST(ZozConnectionPointRandom, PlainPointsConnectAsOtherPoints)
{
    constexpr int kPoints = 10;
    struct World
    {
        std::vector<std::string> log;
        std::map<const CP*, std::string> names;
        CountingFilter even{2};
        // Declared before the points, which tell them of their last disconnects.
        std::vector<std::unique_ptr<RecordingPoint>> owners;
        std::vector<std::unique_ptr<CP>> points;
        std::vector<CP*> views;
        std::vector<std::string> trace;
    };
    auto build = [](World& world, bool plain) {
        gLog = &world.log;
        gNames = &world.names;
        for (int i = 0; i < kPoints; ++i) {
            world.points.push_back(std::make_unique<CP>(reinterpret_cast<void*>(intptr_t(i + 1))));
            CP* point = world.points.back().get();
            world.names[point] = "P" + std::to_string(i);
            if (plain)
                point->MarkPlain();
            if (i % 3 == 0)
                point->UseListRoom();
            if (i % 4 == 2)
                point->SetFlag(CP::eOneWay, true);
            if (i % 5 == 1) {
                world.owners.push_back(std::make_unique<RecordingPoint>(("O" + std::to_string(i)).c_str()));
                if (i == 6)
                    world.owners.back()->mRefuse = CP::eAskAddSource;
                point->SetOwnerConnect(world.owners.back().get());
            }
            if (i == 3 || i == 7) {
                world.views.push_back(point->SubConnectGetOrCreate(&world.even));
                world.names[world.views.back()] = "V" + std::to_string(i);
            }
        }
    };
    const auto entries = EntriesText;
    World plainWorld, otherWorld;
    build(plainWorld, true);
    build(otherWorld, false);
    std::mt19937 rng(20261220u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 3000; ++step) {
        const int a = pick(0, kPoints - 1);
        const int b = pick(0, kPoints - 1);
        const int op = pick(0, 9);
        const int at = pick(-1, 4);
        const auto type = ZozConnection::EType(pick(0, 1) ? uint32_t(ZozConnection::eDefault) : 0x9u);
        for (World* world : {&plainWorld, &otherWorld}) {
            gLog = &world->log;
            gNames = &world->names;
            CP* src = world->points[size_t(a)].get();
            CP* dst = world->points[size_t(b)].get();
            bool done = false;
            switch (op) {
            case 0:
            case 1:
                done = dst->ConnectSrc(src, type);
                break;
            case 2:
                done = src->ConnectDst(dst, type);
                break;
            case 3:
                done = dst->ConnectSrcAt(at, src, type);
                break;
            case 4:
                done = CP::ConnectConnect(src, dst, type);
                break;
            case 5:
            case 6:
                done = dst->DisconnectSrc(src);
                break;
            case 7:
                done = src->DisconnectDst(dst);
                break;
            default:
                done = dst->DisconnectSrcAt(at);
                break;
            }
            std::string state = std::to_string(done) + " |";
            // The lists are compared now and then, the answers at every step.
            if (step % 5 == 0)
                for (const auto& point : world->points)
                    state += entries(point->GetConnectionList().mSources) + "| " +
                             entries(point->GetConnectionList().mDestinations) + "| ";
            if (step % 5 == 0)
                for (CP* view : world->views)
                    state += entries(view->GetConnectionList().mSources) + "| " +
                             entries(view->GetConnectionList().mDestinations) + "| ";
            world->trace.push_back(state);
        }
        ASSERT_EQ(plainWorld.trace.back(), otherWorld.trace.back()) << "step " << step;
    }
    EXPECT_EQ(plainWorld.log, otherWorld.log);
    EXPECT_FALSE(plainWorld.log.empty());
    gLog = nullptr;
    gNames = nullptr;
    // A one-way point's sources do not know it: it goes before them.
    for (World* world : {&plainWorld, &otherWorld})
        for (int i = 2; i < kPoints; i += 4)
            world->points[size_t(i)].reset();
}

// The connect of two plain points that tell no one and have no views or filters skips every check and ask: it is
// taken only where each would pass. An end that refuses its side, a one-way end or request, a filter at either end,
// or a point joined to itself answers and lists as points not marked plain do.
struct BareConnectCase
{
    const char* what;
    uint32_t srcCleared;
    uint32_t dstCleared;
    bool dstOneWay;
    intptr_t srcModulus; // 0: no filter; else the end admits peers whose tag is a multiple of it
    intptr_t dstModulus;
    uint32_t type;
    bool connected;
    const char* dstSources;
    const char* srcDestinations;
};
const BareConnectCase kBareConnectCases[] = {
    {"both bare", 0, 0, false, 0, 0, kDefault, true, "S/6 ", "D/6 "},
    {"destination refuses sources", 0, CP::eAcceptSources, false, 0, 0, kDefault, false, "", ""},
    {"source refuses destinations", CP::eAcceptDestinations, 0, false, 0, 0, kDefault, false, "", ""},
    {"one-way destination, source refuses destinations", CP::eAcceptDestinations, 0, true, 0, 0, kDefault, true,
     "S/134 ", ""},
    {"one-way request", 0, 0, false, 0, 0, kDefault | ZozConnection::eOneWay, true, "S/134 ", ""},
    {"destination's filter admits", 0, 0, false, 0, 2, kDefault, true, "S/6 ", "D/6 "},
    {"destination's filter turns away", 0, 0, false, 0, 3, kDefault, false, "", ""},
    {"source's filter turns away", 0, 0, false, 3, 0, kDefault, false, "", ""},
    {"source's filter, one-way request", 0, 0, false, 3, 0, kDefault | ZozConnection::eOneWay, true, "S/134 ", ""},
};

TEST(ZozConnectionPointBare, ConnectsOnlyWhereEveryCheckPasses)
{
    std::map<const CP*, std::string> names;
    gNames = &names;
    for (const BareConnectCase& c : kBareConnectCases)
        for (const bool plain : {true, false}) {
            const std::string label = std::string(c.what) + (plain ? " (plain)" : " (not plain)");
            CountingFilter srcFilter(c.srcModulus);
            CountingFilter dstFilter(c.dstModulus);
            // Tags 2 and 4; the source outlives a one-way destination, whose sources do not know it.
            CP src(reinterpret_cast<void*>(intptr_t(2)));
            CP dst(reinterpret_cast<void*>(intptr_t(4)));
            names[&src] = "S";
            names[&dst] = "D";
            for (CP* point : {&src, &dst}) {
                if (plain)
                    point->MarkPlain();
                point->UseListRoom();
            }
            if (c.srcCleared)
                src.SetFlag(CP::EType(c.srcCleared), false);
            if (c.dstCleared)
                dst.SetFlag(CP::EType(c.dstCleared), false);
            dst.SetFlag(CP::eOneWay, c.dstOneWay);
            if (c.srcModulus)
                src.SetFilter(&srcFilter, CP::eStandard);
            if (c.dstModulus)
                dst.SetFilter(&dstFilter, CP::eStandard);
            EXPECT_EQ(CP::ConnectConnect(&src, &dst, ZozConnection::EType(c.type)), c.connected) << label;
            EXPECT_EQ(EntriesText(dst.GetConnectionList().mSources), c.dstSources) << label;
            EXPECT_EQ(EntriesText(src.GetConnectionList().mDestinations), c.srcDestinations) << label;
            EXPECT_EQ(EntriesText(dst.GetConnectionList().mDestinations), "") << label;
            EXPECT_EQ(EntriesText(src.GetConnectionList().mSources), "") << label;
            EXPECT_FALSE(CP::ConnectConnect(&src, &src, kDefault)) << label;
            EXPECT_EQ(src.GetSrcCount(), 0) << label;
        }
    gNames = nullptr;
}

// A disconnect between plain points with no views and no one to tell takes a shorter way too: the same random
// disconnects among plain points and among points not marked plain, with duplicates, lists long enough for an
// index and holes, one-way points, points that stop accepting sources or destinations, a point with a filter of
// its own and a point whose owner listens, give the same answers, lists and notifications.
// The worlds of the disconnect model tests: eight points, marked plain or not, of which P2 is one-way and P5 has
// an owner that listens; the same operations run in both and their traces are compared.
struct DisconnectWorld
{
    std::vector<std::string> log;
    std::map<const CP*, std::string> names;
    std::unique_ptr<RecordingPoint> owner;
    std::vector<std::unique_ptr<CP>> points;
    std::vector<std::string> trace;
};

constexpr int kDisconnectWorldPoints = 8;

void MakeDisconnectPoints(DisconnectWorld& world, bool plain)
{
    gLog = &world.log;
    gNames = &world.names;
    world.owner = std::make_unique<RecordingPoint>("O");
    for (int i = 0; i < kDisconnectWorldPoints; ++i) {
        world.points.push_back(std::make_unique<CP>(reinterpret_cast<void*>(intptr_t(i + 1))));
        CP* point = world.points.back().get();
        world.names[point] = "P" + std::to_string(i);
        if (plain)
            point->MarkPlain();
        if (i == 2)
            point->SetFlag(CP::eOneWay, true);
        if (i == 5)
            point->SetOwnerConnect(world.owner.get());
    }
}

// Every point's sources and destinations, after the step's answer.
std::string DisconnectPointsState(const DisconnectWorld& world, bool done)
{
    std::string state = std::to_string(done) + " |";
    for (const auto& point : world.points)
        state += EntriesText(point->GetConnectionList().mSources) + "| " +
                 EntriesText(point->GetConnectionList().mDestinations) + "| ";
    return state;
}

// Accepting again, every point takes its connections with it; a one-way point's sources do not know it, so it goes
// first.
void TearDownDisconnectPoints(DisconnectWorld& world)
{
    gLog = &world.log;
    gNames = &world.names;
    for (const auto& point : world.points) {
        point->SetFlag(CP::eAcceptSources, true);
        point->SetFlag(CP::eAcceptDestinations, true);
        point->SetFilter(nullptr, CP::eStandard);
    }
    world.points[2].reset();
    world.points.clear();
    world.owner.reset();
}

TEST(ZozConnectionPointRandom, PlainPointsDisconnectAsOtherPoints)
{
    constexpr int kPoints = kDisconnectWorldPoints;
    struct World : DisconnectWorld
    {
        CountingFilter even{2};
    };
    World plainWorld, otherWorld;
    MakeDisconnectPoints(plainWorld, true);
    MakeDisconnectPoints(otherWorld, false);
    std::mt19937 rng(1521u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    for (int step = 0; step < 6000; ++step) {
        const int a = pick(0, kPoints - 1);
        const int b = pick(0, kPoints - 1);
        // Phases that fill the lists past the index size and phases that empty them.
        const int op = pick(0, 9) + ((step / 700) % 2 == 0 ? 0 : 3);
        const int at = pick(-1, 40);
        const bool flag = pick(0, 1) == 0;
        const bool accepts = pick(0, 3) != 0;
        for (World* world : {&plainWorld, &otherWorld}) {
            gLog = &world->log;
            gNames = &world->names;
            CP* src = world->points[size_t(a)].get();
            CP* dst = world->points[size_t(b)].get();
            bool done = false;
            switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
                done = dst->ConnectSrc(src, kDefault);
                break;
            case 4:
                // Now and then a point stops (or starts again) accepting one side, or takes a filter of its own.
                if (a == 1)
                    dst->SetFlag(flag ? CP::eAcceptSources : CP::eAcceptDestinations, accepts);
                else if (a == 3)
                    dst->SetFilter(flag ? &world->even : nullptr, CP::eStandard);
                break;
            case 5:
            case 6:
            case 7:
                done = dst->DisconnectSrc(src);
                break;
            case 8:
            case 9:
                done = src->DisconnectDst(dst);
                break;
            case 10:
                done = dst->DisconnectSrcAt(at);
                break;
            case 11:
                done = dst->DisconnectDstAt(at);
                break;
            default:
                done = dst->DisconnectSrcAt(dst->GetSrcCount() - 1) || dst->DisconnectSrcAt(0);
                break;
            }
            world->trace.push_back(DisconnectPointsState(*world, done));
        }
        // A difference stops the run, and the teardown below still runs in order.
        EXPECT_EQ(plainWorld.trace.back(), otherWorld.trace.back()) << "step " << step;
        if (plainWorld.trace.back() != otherWorld.trace.back())
            break;
    }
    EXPECT_EQ(plainWorld.log, otherWorld.log);
    EXPECT_FALSE(plainWorld.log.empty());
    TearDownDisconnectPoints(plainWorld);
    TearDownDisconnectPoints(otherWorld);
    EXPECT_EQ(plainWorld.log, otherWorld.log);
    gLog = nullptr;
    gNames = nullptr;
}

// So do plain points whose views are all silent, as a document root's are: random connects and disconnects among
// plain points and among points not marked plain, where some points keep silent views (one that admits every
// peer, one that admits none, and long views of a steady filter that turns some peers away), give the same
// answers, lists, views' lists, filter checks and notifications.
TEST(ZozConnectionPointRandom, PlainPointsWithSilentViewsDisconnectAsOtherPoints)
{
    constexpr int kPoints = kDisconnectWorldPoints;
    struct World : DisconnectWorld
    {
        CountingFilter all{1}, none{0}, steadyEven{2}, steadyThree{3}, own{2};
        std::vector<CP*> views;
    };
    auto build = [](World& world, bool plain) {
        world.steadyEven.SetSteady(true);
        world.steadyThree.SetSteady(true);
        MakeDisconnectPoints(world, plain);
        // Views on the busy point 0, on a one-way point, on the point whose owner listens and on a point that
        // takes a filter of its own.
        const std::pair<int, CountingFilter*> views[] = {
            {0, &world.none},       {0, &world.steadyThree}, {0, &world.all},         {0, &world.steadyEven},
            {2, &world.steadyEven}, {3, &world.all},         {5, &world.steadyThree}, {6, &world.none}};
        for (const auto& [i, filter] : views) {
            world.views.push_back(world.points[size_t(i)]->SubConnectGetOrCreate(filter));
            world.names[world.views.back()] = "V" + std::to_string(world.views.size());
        }
    };
    const auto entries = EntriesText;
    World plainWorld, otherWorld;
    build(plainWorld, true);
    build(otherWorld, false);
    std::mt19937 rng(2204u);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    int longest = 0;
    for (int step = 0; step < 6000; ++step) {
        const int a = pick(0, kPoints - 1);
        // Point 0 is picked most, and the phases that fill the lists are long, so that its views grow long.
        const int b = std::max(pick(-6, kPoints - 1), 0);
        const int op = pick(0, 9) + ((step / 2000) % 2 == 0 ? 0 : 3);
        const int at = pick(-1, 60);
        const bool flag = pick(0, 1) == 0;
        const bool accepts = pick(0, 3) != 0;
        for (World* world : {&plainWorld, &otherWorld}) {
            gLog = &world->log;
            gNames = &world->names;
            CP* src = world->points[size_t(a)].get();
            CP* dst = world->points[size_t(b)].get();
            bool done = false;
            switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                done = dst->ConnectSrc(src, kDefault);
                break;
            case 5:
                if (a == 1)
                    dst->SetFlag(flag ? CP::eAcceptSources : CP::eAcceptDestinations, accepts);
                else if (a == 3)
                    dst->SetFilter(flag ? &world->own : nullptr, CP::eStandard);
                else
                    done = src->ConnectDst(dst, kDefault);
                break;
            case 6:
            case 7:
                done = dst->DisconnectSrc(src);
                break;
            case 8:
            case 9:
                done = src->DisconnectDst(dst);
                break;
            case 10:
                done = dst->DisconnectSrcAt(at);
                break;
            case 11:
                done = dst->DisconnectDstAt(at);
                break;
            default:
                done = dst->DisconnectSrcAt(dst->GetSrcCount() - 1) || dst->DisconnectSrcAt(0);
                break;
            }
            std::string state = DisconnectPointsState(*world, done);
            for (CP* view : world->views)
                state += entries(view->GetConnectionList().mSources) + "| " +
                         entries(view->GetConnectionList().mDestinations) + "| ";
            longest = std::max({longest, world->views[1]->GetSrcCount(), world->views[3]->GetSrcCount()});
            for (const CountingFilter* filter :
                 {&world->all, &world->none, &world->steadyEven, &world->steadyThree, &world->own})
                state += std::to_string(filter->mChecks) + " ";
            world->trace.push_back(state);
        }
        EXPECT_EQ(plainWorld.trace.back(), otherWorld.trace.back()) << "step " << step;
        if (plainWorld.trace.back() != otherWorld.trace.back())
            break;
    }
    EXPECT_EQ(plainWorld.log, otherWorld.log);
    EXPECT_FALSE(plainWorld.log.empty());
    // Point 0's steady views grew long enough to be passed over.
    EXPECT_GT(longest, 32);
    TearDownDisconnectPoints(plainWorld);
    TearDownDisconnectPoints(otherWorld);
    EXPECT_EQ(plainWorld.log, otherWorld.log);
    gLog = nullptr;
    gNames = nullptr;
}
