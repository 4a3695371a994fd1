#include "zudavi/objects/zozconnectionpoint.h"

#include <atomic>

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/objects/zozlinkhops.h"

namespace zudavi {

namespace {

typedef ZozConnectionPoint::ConnectionList::Connection Connection;

std::atomic<uint64_t> sConnectionPointChangeStamp{0};

// ZozBumpChangeStamp for the steps taken here, without the call the public one takes.
void BumpStamp()
{
    sConnectionPointChangeStamp.fetch_add(1, std::memory_order_relaxed);
}

// Appends src to the sources of dst's lists and, unless the link is one-way, dst to the destinations of src's lists,
// with room made at both ends first, as the steps of a connect do for two points with no views that tell no one.
// One change of the stamp stands for both entries: nothing reads it between them.
bool AppendLink(ZozConnectionPoint::ConnectionList& dstList, ZozConnectionPoint* src,
                ZozConnectionPoint::ConnectionList& srcList, ZozConnectionPoint* dst, ZozConnection::EType type)
{
    const bool oneWay = (type & ZozConnection::eOneWay) != 0;
    if (!dstList.mSources.MakeRoomForOne() || (!oneWay && !srcList.mDestinations.MakeRoomForOne()))
        return false;
    BumpStamp();
    if (oneWay)
        dstList.mHadOneWaySource = true;
    dstList.mSources.Add(Connection{src, type});
    if (!oneWay)
        srcList.mDestinations.Add(Connection{dst, type});
    return true;
}

// One position per view of a point during a connect or disconnect: room for 256 views in place, more from
// the hooks, so neither a large number of views nor a connect ever writes past the room. Every slot starts
// at -1 (the view takes no part).
class ViewScratch
{
public:
    ViewScratch() = default;
    explicit ViewScratch(int count) { Begin(count); }
    ViewScratch(const ViewScratch&) = delete;
    ViewScratch& operator=(const ViewScratch&) = delete;
    ~ViewScratch() { Release(); }

    // Starts over with count slots, every one at -1.
    void Begin(int count)
    {
        Release();
        mCount = count > 0 ? count : 0;
        if (mCount > sFixedViews)
            mSlots = static_cast<int*>(ZozMalloc(size_t(ZozAllocSize(uint64_t(mCount), sizeof(int)))));
        for (int i = 0; i < mCount; ++i)
            mSlots[i] = -1;
    }

    int GetCount() const { return mCount; }
    int& operator[](int index) { return mSlots[index]; }
    int operator[](int index) const { return mSlots[index]; }

private:
    static constexpr int sFixedViews = 256;

    void Release()
    {
        if (mSlots != mFixed)
            ZozFree(mSlots);
        mSlots = mFixed;
        mCount = 0;
    }

    int mCount = 0;
    int mFixed[sFixedViews];
    int* mSlots = mFixed;
};

// Points are read back by position from the owner's registry at every step, so a view dropped by a
// notification is never touched again.
ZozConnectionPoint* ViewAt(const ZozConnectionPoint* point, int index)
{
    return point->GetSubConnection(index);
}

bool Admits(const ZozConnectionPointFilter* filter, ZozConnectionPoint* peer, ZozConnection::EType type)
{
    return !filter || filter->IsValidConnection(peer, type);
}

bool AdmitsPeer(const ZozConnectionPointFilter* filter, ZozConnectionPoint* peer)
{
    return !filter || filter->IsValid(peer);
}

// Calls take(i) for each of the entries of list (those there at the start) that filter admits, in order, until take
// returns false. A filter that answers a run at once is asked a run at a time; any other is asked entry by entry,
// between the takes, as it always was.
template <typename TAKE>
void ForEachAdmitted(const ZozConnectionArray& list, const ZozConnectionPointFilter* filter, TAKE&& take)
{
    const int count = list.GetCount();
    bool admitted[kZozLinkRun];
    for (int first = 0; first < count; first += kZozLinkRun) {
        const int run = count - first < kZozLinkRun ? count - first : kZozLinkRun;
        if (!filter || !filter->IsValidRun(list, first, run, admitted)) {
            for (int i = first; i < count; ++i)
                if (Admits(filter, list[i].mPoint, list[i].mType) && !take(i))
                    return;
            return;
        }
        for (int j = 0; j < run; ++j)
            if (admitted[j] && !take(first + j))
                return;
    }
}

// The count of a list's entries that a filter admits, and the peer of the index-th of them (null outside).
int CountAdmitted(const ZozConnectionArray& list, const ZozConnectionPointFilter* filter)
{
    int admitted = 0;
    ForEachAdmitted(list, filter, [&](int) {
        ++admitted;
        return true;
    });
    return admitted;
}

ZozConnectionPoint* NthAdmitted(const ZozConnectionArray& list, const ZozConnectionPointFilter* filter, int index)
{
    if (index < 0)
        return nullptr;
    ZozConnectionPoint* found = nullptr;
    ForEachAdmitted(list, filter, [&](int i) {
        if (index-- > 0)
            return true;
        found = list[i].mPoint;
        return false;
    });
    return found;
}

// Appends to "to" the entries of "from" that filter admits; the two may be one list, so only the entries there at
// the start are read, each copied before it is added.
void FillAdmitted(const ZozConnectionArray& from, const ZozConnectionPointFilter* filter, ZozConnectionArray& to)
{
    ForEachAdmitted(from, filter, [&](int i) {
        Connection entry = from[i];
        to.Add(entry);
        return true;
    });
}

// The view position for owner position k: the number of leading view entries whose peers stand before k in
// the owner's list, each view entry matched to the next owner entry with its peer.
int ViewIndexFromOwnerIndex(const ZozConnectionArray& view, const ZozConnectionArray& owner, int k)
{
    if (k < 0)
        return -1;
    int viewCount = view.GetCount();
    int ownerCount = owner.GetCount();
    if (k >= ownerCount)
        return viewCount;
    int scan = 0;
    for (int j = 0; j < viewCount; ++j) {
        int match = scan;
        while (match < ownerCount && owner[match].mPoint != view[j].mPoint)
            ++match;
        // A view entry missing from the owner counts as standing at the end.
        if (match >= k)
            return j;
        scan = match + 1;
    }
    return viewCount;
}

// The owner position that view entry j stands for under the same walk; -1 when the owner lacks it.
int OwnerIndexOfViewEntry(const ZozConnectionArray& view, const ZozConnectionArray& owner, int j)
{
    int ownerCount = owner.GetCount();
    int scan = 0;
    for (int v = 0; v <= j && v < view.GetCount(); ++v) {
        int match = scan;
        while (match < ownerCount && owner[match].mPoint != view[v].mPoint)
            ++match;
        if (match >= ownerCount)
            return -1;
        if (v == j)
            return match;
        scan = match + 1;
    }
    return -1;
}

// The view entry that stands for owner position k; -1 when the view does not hold that entry. With one
// entry per peer this is the view's entry with that peer; with duplicates it is the matching copy.
int ViewEntryOfOwnerIndex(const ZozConnectionArray& view, const ZozConnectionArray& owner, int k)
{
    int ownerCount = owner.GetCount();
    int scan = 0;
    for (int j = 0; j < view.GetCount(); ++j) {
        int match = scan;
        while (match < ownerCount && owner[match].mPoint != view[j].mPoint)
            ++match;
        if (match == k)
            return j;
        if (match > k)
            return -1;
        scan = match + 1;
    }
    return -1;
}

} // namespace

// The ends of a connection being made or broken, each step taken at the destination end first. The
// destination lists the source among its sources; the source lists the destination among its destinations,
// unless the connection is one-way. Each end carries the views of its point that take part, and the position of
// the entry in each of them (-1 for a view that takes no part).
struct ZozConnectionPoint::Ends
{
    enum EStep { eAsk, eAdding, eAdded, eRemoving, eRemoved };

    struct End
    {
        End(ZozConnectionPoint* point, ZozConnectionPoint* peer, ZozConnectionPoint* before, bool sources,
            ZozConnection::EType type, bool connecting)
            : mPoint(point), mPeer(peer), mBefore(before), mSources(sources), mType(type), mConnecting(connecting)
        {
        }

        ZozConnectionArray& List(ZozConnectionPoint* point) const
        {
            return mSources ? point->mConnectionList.mSources : point->mConnectionList.mDestinations;
        }
        int Find(const ZozConnectionPoint* point) const
        {
            return mSources ? point->mConnectionList.FindSrc(mPeer) : point->mConnectionList.FindDst(mPeer);
        }
        EEvent Event(EStep step) const
        {
            static constexpr EEvent kSourceEvents[] = {eAskAddSource, eAddingSource, eAddedSource, eRemovingSource,
                                                       eRemovedSource};
            static constexpr EEvent kDestinationEvents[] = {eAskAddDestination, eAddingDestination, eAddedDestination,
                                                            eRemovingDestination, eRemovedDestination};
            return mSources ? kSourceEvents[step] : kDestinationEvents[step];
        }
        EType AcceptFlag() const { return mSources ? eAcceptSources : eAcceptDestinations; }
        // A connect notifies every end; a disconnect only the ends that list the peer.
        bool OwnerTakesPart() const { return mConnecting || mIndex >= 0; }
        ZozConnectionPoint* TakingPart(int i) const { return mViews[i] >= 0 ? ViewAt(mPoint, i) : nullptr; }
        // Counts a view that takes part and hears its notifications.
        void Heard(const ZozConnectionPoint* view)
        {
            if (!view->IsSilentView())
                ++mHearing;
        }

        // ---- Steps of a connect

        bool MakeRoom() { return List(mPoint).MakeRoomForOne(); }
        // Before the peer named as the one to stand behind, else at the end.
        void Place()
        {
            mIndex = mBefore ? (mSources ? mPoint->mConnectionList.FindSrc(mBefore)
                                         : mPoint->mConnectionList.FindDst(mBefore))
                             : -1;
            if (mIndex < 0)
                mIndex = List(mPoint).GetCount();
        }
        void AskViews()
        {
            mHearing = 0;
            mViews.Begin(mPoint->GetSubConnectionCount());
            for (int i = 0; i < mViews.GetCount(); ++i) {
                ZozConnectionPoint* view = ViewAt(mPoint, i);
                if (view && view->Has(AcceptFlag()) && Admits(view->mFilter, mPeer, mType) &&
                    (view->IsSilentView() || view->ConnectNotify(Event(eAsk), view, -1, mPeer, mType, nullptr))) {
                    mViews[i] = ViewIndexFromOwnerIndex(List(view), List(mPoint), mIndex);
                    Heard(view);
                }
            }
        }
        // A view without room takes no part.
        void MakeRoomInViews()
        {
            for (int i = 0; i < mViews.GetCount(); ++i)
                if (ZozConnectionPoint* view = TakingPart(i); view && !List(view).MakeRoomForOne())
                    mViews[i] = -1;
        }
        void Insert()
        {
            mIndex = mSources ? mPoint->mConnectionList.InsertSrcAt(mIndex, mPeer, mType)
                              : mPoint->mConnectionList.InsertDstAt(mIndex, mPeer, mType);
        }
        void InsertIntoViews()
        {
            for (int i = 0; i < mViews.GetCount(); ++i)
                if (ZozConnectionPoint* view = TakingPart(i))
                    mViews[i] = mSources ? view->mConnectionList.InsertSrcAt(mViews[i], mPeer, mType)
                                         : view->mConnectionList.InsertDstAt(mViews[i], mPeer, mType);
        }

        // ---- Steps of a disconnect

        bool Accepts() const { return mPoint->Has(AcceptFlag()) && AdmitsPeer(mPoint->mFilter, mPeer); }
        void Locate() { mIndex = Find(mPoint); }
        // The views that would accept the peer hear of the removal. A silent view hears nothing, so it is not
        // asked.
        void MarkViews()
        {
            mHearing = 0;
            mViews.Begin(mIndex >= 0 && mPoint->LoudViewCount() > 0 ? mPoint->GetSubConnectionCount() : 0);
            for (int i = 0; i < mViews.GetCount(); ++i)
                if (ZozConnectionPoint* view = ViewAt(mPoint, i);
                    view && !view->IsSilentView() && view->Has(AcceptFlag()) && AdmitsPeer(view->mFilter, mPeer)) {
                    mViews[i] = 0;
                    Heard(view);
                }
        }
        // Looked up again after the notifications: the entry each view holds, whoever heard of the removal. Only
        // a view that is told needs the entry's position; a silent one loses its entry when the lists change.
        void FindInViews()
        {
            mHearing = 0;
            mLocated = mIndex >= 0;
            mViews.Begin(mLocated && mPoint->LoudViewCount() > 0 ? mPoint->GetSubConnectionCount() : 0);
            for (int i = 0; i < mViews.GetCount(); ++i)
                if (ZozConnectionPoint* view = ViewAt(mPoint, i); view && !view->IsSilentView()) {
                    mViews[i] = Find(view);
                    if (mViews[i] >= 0)
                        Heard(view);
                }
        }
        void Remove()
        {
            if (mIndex < 0)
                return;
            // Read in place: the notifications may have changed the list since the entry was found.
            const ZozConnectionArray& list = List(mPoint);
            const ZozConnectionPoint* listed = mIndex < list.GetCount() ? list[mIndex].mPoint : nullptr;
            if (listed != mPeer)
                mIndex = Find(mPoint);
            if (mIndex >= 0) {
                ZozBumpChangeStamp();
                List(mPoint).RemoveAt(mIndex);
            }
        }
        void RemoveFromViews()
        {
            for (int i = 0; i < mViews.GetCount(); ++i)
                if (ZozConnectionPoint* view = TakingPart(i))
                    List(view).RemoveAt(mViews[i]);
            if (mLocated)
                RemoveFromSilentViews(mPoint, mPeer, mSources);
        }

        // ---- Notifications: a step under way tells no position, a step done tells where the entry is or was

        // A point that would tell no one is not called: a teardown breaks every connection of its properties
        // this way, and nearly all of those are plain points.
        void Notify(EStep step)
        {
            if (OwnerTakesPart() && !mPoint->TellsNoOne())
                mPoint->ConnectNotify(Event(step), mPoint, mIndex, mPeer, mType, nullptr);
        }
        // Notify for a connect, without the call when it would reach no one.
        void Tell(EStep step)
        {
            if (!mPoint->TellsNoOne())
                mPoint->ConnectNotify(Event(step), mPoint, mIndex, mPeer, mType, nullptr);
        }
        void NotifyViews(EStep step)
        {
            if (mHearing == 0)
                return;
            bool done = step == eAdded || step == eRemoved;
            for (int i = 0; i < mViews.GetCount(); ++i)
                if (ZozConnectionPoint* view = TakingPart(i); view && !view->IsSilentView())
                    view->ConnectNotify(Event(step), view, done ? mViews[i] : -1, mPeer, mType, nullptr);
        }

        ZozConnectionPoint* mPoint;
        ZozConnectionPoint* mPeer;
        ZozConnectionPoint* mBefore;
        bool mSources;
        ZozConnection::EType mType;
        bool mConnecting;
        int mIndex = -1;
        // A disconnect found the entry in this end's own list, so its views lose theirs too.
        bool mLocated = false;
        ViewScratch mViews;
        // The views in mViews that take part and are not silent.
        int mHearing = 0;
    };

    Ends(ZozConnectionPoint* src, ZozConnectionPoint* srcDstBefore, ZozConnectionPoint* dst,
         ZozConnectionPoint* dstSrcBefore, ZozConnection::EType type, bool connecting)
        : mDst(dst, src, dstSrcBefore, true, type, connecting), mSrc(src, dst, srcDstBefore, false, type, connecting),
          mCount(connecting && (type & ZozConnection::eOneWay) ? 1 : 2)
    {
    }

    template <typename... ARGS> void Each(void (End::*step)(ARGS...), ARGS... args)
    {
        // The end is taken into a local first: g++ 12 with -fsanitize=undefined miscompiles a member call
        // through a pointer to member on an indexed array element.
        for (int e = 0; e < mCount; ++e) {
            End* end = mEnds[e];
            (end->*step)(args...);
        }
    }
    // Stops at the first end that fails.
    template <typename STEP> bool All(STEP step)
    {
        for (int e = 0; e < mCount; ++e) {
            End* end = mEnds[e];
            if (!(end->*step)())
                return false;
        }
        return true;
    }
    bool NoneListed() const { return mDst.mIndex < 0 && mSrc.mIndex < 0; }

    // Each silent view of point loses its first entry of peer among its sources (or its destinations), once point
    // has lost its own. A scene root keeps a view per kind it was asked about, most of them empty: those are passed
    // over without a lookup, and so are those whose steady filter turns the peer away, since such a filter turned
    // it away when it arrived too. Silent views hear nothing, so the list of views stays as it is meanwhile.
    static void RemoveFromSilentViews(ZozConnectionPoint* point, ZozConnectionPoint* peer, bool sources)
    {
        const ZozArray<ZozConnectionPoint*>& views = point->mSubConnections;
        for (int i = 0, count = views.GetCount(); i < count; ++i)
            if (ZozConnectionPoint* view = views[i]; view && view->IsSilentView()) {
                ZozConnectionArray& list =
                    sources ? view->mConnectionList.mSources : view->mConnectionList.mDestinations;
                if (list.GetCount() > 0 && !TurnsAwayForGood(view, list, peer))
                    list.RemoveFirst(peer);
            }
    }
    // A steady filter answers for the peer as it did when the entry arrived; a view that took it by another rule
    // must be searched. A short list is searched at once, for less than asking the filter.
    static bool TurnsAwayForGood(const ZozConnectionPoint* view, const ZozConnectionArray& list,
                                 ZozConnectionPoint* peer)
    {
        static constexpr int sAskedFromCount = 32;
        const ZozConnectionPointFilter* filter = view->mFilter;
        return list.GetCount() > sAskedFromCount && filter && filter->IsSteady() && !filter->IsValid(peer);
    }
    bool NoViews() const
    {
        for (int e = 0; e < mCount; ++e)
            if (mEnds[e]->mPoint->GetSubConnectionCount() > 0)
                return false;
        return true;
    }

    End mDst;
    End mSrc;
    // The destination end first; a one-way connect takes only that one.
    End* const mEnds[2] = {&mDst, &mSrc};
    int mCount;
};

// ---- ZozConnectionPointFilter

bool ZozConnectionPointFilter::IsValid(ZozConnectionPoint*) const
{
    return false;
}

bool ZozConnectionPointFilter::IsValidConnection(ZozConnectionPoint* point, ZozConnection::EType) const
{
    return IsValid(point);
}

bool ZozConnectionPointFilter::IsEqual(ZozConnectionPointFilter*) const
{
    return false;
}

bool ZozConnectionPointFilter::IsValidRun(const ZozConnectionArray&, int, int, bool*) const
{
    return false;
}

// ---- Change stamp

uint64_t ZozChangeStamp()
{
    return sConnectionPointChangeStamp.load(std::memory_order_relaxed);
}

void ZozBumpChangeStamp()
{
    BumpStamp();
}

// ---- ConnectionList

int ZozConnectionPoint::ConnectionList::AddSrc(ZozConnectionPoint* point, ZozConnection::EType type)
{
    ZozBumpChangeStamp();
    if (type & ZozConnection::eOneWay)
        mHadOneWaySource = true;
    return mSources.Add(Connection{point, type});
}

int ZozConnectionPoint::ConnectionList::AddDst(ZozConnectionPoint* point, ZozConnection::EType type)
{
    ZozBumpChangeStamp();
    return mDestinations.Add(Connection{point, type});
}

ZozConnectionPoint* ZozConnectionPoint::ConnectionList::GetSrc(int index) const
{
    return index >= 0 && index < mSources.GetCount() ? mSources[index].mPoint : nullptr;
}

ZozConnectionPoint* ZozConnectionPoint::ConnectionList::GetDst(int index) const
{
    return index >= 0 && index < mDestinations.GetCount() ? mDestinations[index].mPoint : nullptr;
}

ZozConnection::EType ZozConnectionPoint::ConnectionList::GetSrcType(int index) const
{
    return index >= 0 && index < mSources.GetCount() ? mSources[index].mType : ZozConnection::eNone;
}

ZozConnection::EType ZozConnectionPoint::ConnectionList::GetDstType(int index) const
{
    return index >= 0 && index < mDestinations.GetCount() ? mDestinations[index].mType : ZozConnection::eNone;
}

void ZozConnectionPoint::ConnectionList::Clear()
{
    ZozBumpChangeStamp();
    mSources.Clear();
    mDestinations.Clear();
    mHadOneWaySource = false;
}

bool ZozConnectionPoint::IsConnectedSrc(const ZozConnectionPoint* point) const
{
    // A two-way connection between two owner points stands in the source list of one and the destination list
    // of the other, so the shorter list answers: a member joining a document of many members looks at its own
    // few destinations. Views list their owners' connections under other peers, and a one-way source is
    // recorded on this side only, so those cases search this side.
    if (point && !mConnectionList.mHadOneWaySource && !Has(eSubConnection) && !point->Has(eSubConnection) &&
        point->mConnectionList.GetDstCount() < mConnectionList.GetSrcCount())
        return point->mConnectionList.FindDst(this) >= 0;
    return mConnectionList.FindSrc(point) >= 0;
}

// ---- Construction and teardown

ZozConnectionPoint::ZozConnectionPoint(void* data) : mData(data) {}

ZozConnectionPoint::~ZozConnectionPoint()
{
    InternalClear();
    if (mFilter)
        mFilter->Unref();
    mFilter = nullptr;
    // InternalClear has emptied the lists of peers. They go here, while the room they may use is still there.
    mConnectionList.mSources.Clear();
    mConnectionList.mDestinations.Clear();
    mSubConnections.Clear();
    ViewsChanged();
}

void ZozConnectionPoint::Destroy()
{
    // Cleared before the destructor runs, so this point's own ConnectNotify still answers.
    InternalClear();
    delete this;
}

void ZozConnectionPoint::InternalClear()
{
    if (!Has(eSubConnection)) {
        // Last entry first. An entry whose disconnect is refused (flags or filters changed since it was
        // made) is dropped from both ends without notice, so no peer keeps a pointer to this point.
        for (int count = GetSrcCount(); count > 0; count = GetSrcCount())
            if (!DisconnectConnect(GetSrc(count - 1), this))
                DropSourceSilently(count - 1);
        for (int count = GetDstCount(); count > 0; count = GetDstCount())
            if (!DisconnectConnect(this, GetDst(count - 1)))
                DropDestinationSilently(count - 1);
    }
    SubConnectRemoveAll();
}

void ZozConnectionPoint::DropSourceSilently(int index)
{
    Connection entry = mConnectionList.mSources[index];
    mConnectionList.RemoveSrcAt(index);
    DropFromViews(this, true, entry.mPoint);
    // A one-way source never recorded the connection.
    if (entry.mType & ZozConnection::eOneWay)
        return;
    DropFirst(entry.mPoint->mConnectionList, false, this);
    DropFromViews(entry.mPoint, false, this);
}

void ZozConnectionPoint::DropDestinationSilently(int index)
{
    Connection entry = mConnectionList.mDestinations[index];
    mConnectionList.RemoveDstAt(index);
    DropFromViews(this, false, entry.mPoint);
    DropFirst(entry.mPoint->mConnectionList, true, this);
    DropFromViews(entry.mPoint, true, this);
}

void ZozConnectionPoint::DropFirst(ConnectionList& list, bool sources, const ZozConnectionPoint* peer)
{
    const int at = sources ? list.FindSrc(peer) : list.FindDst(peer);
    if (at < 0)
        return;
    if (sources)
        list.RemoveSrcAt(at);
    else
        list.RemoveDstAt(at);
}

void ZozConnectionPoint::DropFromViews(ZozConnectionPoint* point, bool sources, const ZozConnectionPoint* peer)
{
    for (int i = 0; i < point->GetSubConnectionCount(); ++i)
        DropFirst(ViewAt(point, i)->mConnectionList, sources, peer);
}

void ZozConnectionPoint::DisconnectAllSrc()
{
    // Walks down by position so a refused disconnect cannot stall the walk.
    for (int i = GetSrcCount() - 1; i >= 0; i = ZozMin(i - 1, GetSrcCount() - 1))
        DisconnectConnect(GetSrc(i), this);
}

void ZozConnectionPoint::DisconnectAllDst()
{
    for (int i = GetDstCount() - 1; i >= 0; i = ZozMin(i - 1, GetDstCount() - 1))
        DisconnectConnect(this, GetDst(i));
}

void ZozConnectionPoint::WipeConnectionList()
{
    mConnectionList.Clear();
    SubConnectRemoveAll();
}

// ---- Virtual operations

bool ZozConnectionPoint::IsInReplace(ZozConnectionPoint* a, ZozConnectionPoint* b)
{
    return mOwner ? mOwner->IsInReplace(a, b) : false;
}

bool ZozConnectionPoint::ConnectNotify(EEvent event, ZozConnectionPoint* point, int index, ZozConnectionPoint* peer,
                                       ZozConnection::EType type, ZozConnectionPoint* other)
{
    if (mOwner && !Has(eCachedView))
        return mOwner->ConnectNotify(event, point, index, peer, type, other);
    return true;
}

void ZozConnectionPoint::ConnectCleanUp(ZozConnectionPoint* point)
{
    if (mOwner)
        mOwner->ConnectCleanUp(point);
}

bool ZozConnectionPoint::SetOwnerConnect(ZozConnectionPoint* owner)
{
    if (owner == mOwner)
        return false;
    if (owner) {
        SetOwnerConnect(nullptr);
        mOwner = owner;
        if (Has(eSubConnection)) {
            owner->mSubConnections.Add(this);
            owner->ViewsChanged();
            owner->SubConnectFill(this);
        }
        return true;
    }
    // Unregistered even when the sub-connection bit was cleared since, so the owner keeps no stale view.
    mOwner->mSubConnections.RemoveIt(this);
    mOwner->ViewsChanged();
    mOwner = nullptr;
    return true;
}

// ---- Connecting

bool ZozConnectionPoint::UserConnectBefore(ZozConnectionPoint* src, ZozConnectionPoint* srcDstBefore,
                                           ZozConnectionPoint* dst, ZozConnectionPoint* dstSrcBefore,
                                           ZozConnection::EType type)
{
    // Nearly every connect joins two bare points both ways, appending at each end, as the objects of a file are
    // joined: every check of InternalConnectBefore then passes without asking anyone, and its steps come to the
    // appends.
    if (src && dst && src != dst && !srcDstBefore && !dstSrcBefore && !(type & ZozConnection::eOneWay) &&
        (dst->mFlags & (eAcceptSources | eOneWay | eSubConnection)) == eAcceptSources &&
        (src->mFlags & (eAcceptDestinations | eSubConnection)) == eAcceptDestinations && dst->IsBare() && src->IsBare())
        return AppendLink(dst->mConnectionList, src, src->mConnectionList, dst, type);
    return InternalConnectBefore(src, srcDstBefore, dst, dstSrcBefore, type);
}

bool ZozConnectionPoint::InternalConnectBefore(ZozConnectionPoint* src, ZozConnectionPoint* srcDstBefore,
                                               ZozConnectionPoint* dst, ZozConnectionPoint* dstSrcBefore,
                                               ZozConnection::EType type)
{
    for (;;) {
        if (!dst || !src || src == dst)
            return false;
        if (!dst->Has(eAcceptSources))
            return false;
        if (dst->Has(eOneWay))
            type = type | ZozConnection::eOneWay;
        if (!Admits(dst->mFilter, src, type))
            return false;
        if (!dst->TellsNoOne() && !dst->ConnectNotify(eAskAddSource, dst, -1, src, type, nullptr))
            return false;
        if (!(type & ZozConnection::eOneWay)) {
            if (!src->Has(eAcceptDestinations))
                return false;
            if (!Admits(src->mFilter, dst, type))
                return false;
            if (!src->TellsNoOne() && !src->ConnectNotify(eAskAddDestination, src, -1, dst, type, nullptr))
                return false;
        }
        if (!src->Has(eSubConnection) && !dst->Has(eSubConnection))
            break;
        // A request on a view acts on its owner; the checks run again there.
        if (src->Has(eSubConnection))
            src = src->mOwner;
        if (dst->Has(eSubConnection))
            dst = dst->mOwner;
    }
    using End = Ends::End;
    // Points with no views that tell no one take no steps but making room at each end and appending.
    if (!srcDstBefore && !dstSrcBefore && dst->TellsNoOne() && dst->GetSubConnectionCount() == 0 &&
        ((type & ZozConnection::eOneWay) || (src->TellsNoOne() && src->GetSubConnectionCount() == 0)))
        return AppendLink(dst->mConnectionList, src, src->mConnectionList, dst, type);
    Ends ends(src, srcDstBefore, dst, dstSrcBefore, type, true);
    // Each step at the destination end, then at the source end unless the connection is one-way; written out,
    // as nearly every connect takes only these steps.
    End& first = ends.mDst;
    End* second = ends.mCount > 1 ? &ends.mSrc : nullptr;
    // Room is made before anything is inserted: an allocation failure halfway would leave a connection that
    // only one end knows, and the other end would later be read after it is freed.
    if (!first.MakeRoom() || (second && !second->MakeRoom()))
        return false;
    first.Tell(Ends::eAdding);
    if (second)
        second->Tell(Ends::eAdding);
    first.Place();
    if (second)
        second->Place();
    // Most points have no views: the steps for them would do nothing.
    if (ends.NoViews()) {
        first.Insert();
        if (second)
            second->Insert();
        first.Tell(Ends::eAdded);
        if (second)
            second->Tell(Ends::eAdded);
        return true;
    }
    // The views: ask which take part and where the entry goes in each, make room, notify.
    ends.Each(&End::AskViews);
    ends.Each(&End::MakeRoomInViews);
    ends.Each(&End::NotifyViews, Ends::eAdding);
    ends.Each(&End::Insert);
    ends.Each(&End::InsertIntoViews);
    ends.Each(&End::Tell, Ends::eAdded);
    ends.Each(&End::NotifyViews, Ends::eAdded);
    return true;
}

bool ZozConnectionPoint::ConnectConnect(ZozConnectionPoint* src, ZozConnectionPoint* dst, ZozConnection::EType type)
{
    return UserConnectBefore(src, nullptr, dst, nullptr, type);
}

bool ZozConnectionPoint::ConnectSrc(ZozConnectionPoint* src, ZozConnection::EType type)
{
    return UserConnectBefore(src, nullptr, this, nullptr, type);
}

bool ZozConnectionPoint::ConnectDst(ZozConnectionPoint* dst, ZozConnection::EType type)
{
    return UserConnectBefore(this, nullptr, dst, nullptr, type);
}

bool ZozConnectionPoint::ConnectSrcAt(int index, ZozConnectionPoint* src, ZozConnection::EType type)
{
    return UserConnectBefore(src, nullptr, this, GetSrc(index), type);
}

bool ZozConnectionPoint::ConnectDstAt(int index, ZozConnectionPoint* dst, ZozConnection::EType type)
{
    return UserConnectBefore(this, GetDst(index), dst, nullptr, type);
}

bool ZozConnectionPoint::ConnectAt(ZozConnectionPoint* src, int srcDstIndex, ZozConnectionPoint* dst, int dstSrcIndex,
                                   ZozConnection::EType type)
{
    return UserConnectBefore(src, src ? src->GetDst(srcDstIndex) : nullptr, dst,
                             dst ? dst->GetSrc(dstSrcIndex) : nullptr, type);
}

bool ZozConnectionPoint::RequestValidSrcConnection(ZozConnectionPoint* point, ZozConnection::EType type)
{
    return Has(eAcceptSources) && Admits(mFilter, point, type) &&
           ConnectNotify(eAskAddSource, this, -1, point, type, nullptr);
}

bool ZozConnectionPoint::RequestValidDstConnection(ZozConnectionPoint* point, ZozConnection::EType type)
{
    return Has(eAcceptDestinations) && Admits(mFilter, point, type) &&
           ConnectNotify(eAskAddDestination, this, -1, point, type, nullptr);
}

bool ZozConnectionPoint::IsValidSrc(ZozConnectionPoint* point) const
{
    return Has(eAcceptSources) && AdmitsPeer(mFilter, point);
}

bool ZozConnectionPoint::IsValidDst(ZozConnectionPoint* point) const
{
    return Has(eAcceptDestinations) && AdmitsPeer(mFilter, point);
}

bool ZozConnectionPoint::IsValidSrcConnection(ZozConnectionPoint* point, ZozConnection::EType type) const
{
    return Has(eAcceptSources) && Admits(mFilter, point, type);
}

bool ZozConnectionPoint::IsValidDstConnection(ZozConnectionPoint* point, ZozConnection::EType type) const
{
    return Has(eAcceptDestinations) && Admits(mFilter, point, type);
}

// ---- Disconnecting

bool ZozConnectionPoint::DisconnectConnect(ZozConnectionPoint* src, ZozConnectionPoint* dst)
{
    for (;;) {
        if (!src || !dst)
            return false;
        if (!src->Has(eSubConnection) && !dst->Has(eSubConnection))
            break;
        if (src->Has(eSubConnection))
            src = src->mOwner;
        if (dst->Has(eSubConnection))
            dst = dst->mOwner;
    }
    // Two points that tell no one and have no views but silent ones (most properties' records, and the document
    // root): the steps of DisconnectBySteps come to the checks, finding the entry at each end, removing it, and then
    // each silent view of an end that listed the peer losing its first entry of it, which nothing can change in
    // between. They are taken here directly, in the same order, the destination end first as there; one change of
    // the stamp stands for both removals.
    auto hearsNothing = [](const ZozConnectionPoint* point) {
        return point->TellsNoOne() && (point->GetSubConnectionCount() == 0 || point->LoudViewCount() == 0);
    };
    if (hearsNothing(dst) && hearsNothing(src)) {
        if (!dst->Has(eAcceptSources) || !AdmitsPeer(dst->mFilter, src))
            return false;
        if (!src->Has(eAcceptDestinations) || !AdmitsPeer(src->mFilter, dst))
            return false;
        const int dstIndex = dst->mConnectionList.FindSrc(src);
        const int srcIndex = src->mConnectionList.FindDst(dst);
        if (dstIndex < 0 && srcIndex < 0)
            return false;
        BumpStamp();
        if (dstIndex >= 0)
            dst->mConnectionList.mSources.RemoveAt(dstIndex);
        if (srcIndex >= 0)
            src->mConnectionList.mDestinations.RemoveAt(srcIndex);
        if (dstIndex >= 0 && dst->GetSubConnectionCount() > 0)
            Ends::RemoveFromSilentViews(dst, src, true);
        if (srcIndex >= 0 && src->GetSubConnectionCount() > 0)
            Ends::RemoveFromSilentViews(src, dst, false);
        CleanUpAfterDisconnect(src, dst);
        return true;
    }
    return DisconnectBySteps(src, dst);
}

bool ZozConnectionPoint::DisconnectBySteps(ZozConnectionPoint* src, ZozConnectionPoint* dst)
{
    using End = Ends::End;
    Ends ends(src, nullptr, dst, nullptr, ZozConnection::eNone, false);
    if (!ends.All(&End::Accepts))
        return false;
    ends.Each(&End::Locate);
    if (ends.NoneListed())
        return false;
    // Most points have no views: the steps for them would do nothing. A view that the removing notifications
    // make is looked at after them, as the steps would.
    const bool viewless = ends.NoViews();
    if (!viewless)
        ends.Each(&End::MarkViews);
    ends.Each(&End::Notify, Ends::eRemoving);
    if (viewless && ends.NoViews()) {
        ends.Each(&End::Remove);
        ends.Each(&End::Notify, Ends::eRemoved);
    } else {
        ends.Each(&End::NotifyViews, Ends::eRemoving);
        ends.Each(&End::FindInViews);
        ends.Each(&End::Remove);
        ends.Each(&End::RemoveFromViews);
        // A one-way source lists nothing, so it hears nothing.
        ends.Each(&End::Notify, Ends::eRemoved);
        ends.Each(&End::NotifyViews, Ends::eRemoved);
    }

    CleanUpAfterDisconnect(src, dst);
    return true;
}

void ZozConnectionPoint::CleanUpOwners(ZozConnectionPoint* src, ZozConnectionPoint* dst)
{
    // Nor are the calls made that would reach no one.
    if (src->ReachesNoOne() || !src->IsInReplace(dst, src)) {
        if (!dst->ReachesNoOne())
            dst->ConnectCleanUp(dst);
        if (!src->ReachesNoOne())
            src->ConnectCleanUp(src);
    }
}

bool ZozConnectionPoint::DisconnectSrcAt(int index)
{
    ZozConnectionPoint* src = GetSrc(index);
    return src && DisconnectConnect(src, this);
}

bool ZozConnectionPoint::DisconnectDstAt(int index)
{
    ZozConnectionPoint* dst = GetDst(index);
    return dst && DisconnectConnect(this, dst);
}

// ---- Replacing

void ZozConnectionPoint::NotifyReplace(ZozConnectionPoint* dstSide, EEvent dstEvent, ZozConnectionPoint* srcSide,
                                       EEvent srcEvent, ZozConnectionPoint* replacement)
{
    dstSide->ConnectNotify(dstEvent, dstSide, -1, srcSide, ZozConnection::eNone, replacement);
    srcSide->ConnectNotify(srcEvent, srcSide, -1, dstSide, ZozConnection::eNone, replacement);
    for (int i = 0; i < dstSide->GetSubConnectionCount(); ++i)
        if (ZozConnectionPoint* view = ViewAt(dstSide, i); !view->IsSilentView())
            view->ConnectNotify(dstEvent, dstSide, -1, srcSide, ZozConnection::eNone, replacement);
    for (int i = 0; i < srcSide->GetSubConnectionCount(); ++i)
        if (ZozConnectionPoint* view = ViewAt(srcSide, i); !view->IsSilentView())
            view->ConnectNotify(srcEvent, srcSide, -1, dstSide, ZozConnection::eNone, replacement);
}

bool ZozConnectionPoint::ReplaceSrcAt(int index, ZozConnectionPoint* newSrc)
{
    if (index >= GetSrcCount())
        return UserConnectBefore(newSrc, nullptr, this, nullptr, ZozConnection::eNone);
    if (index < 0)
        return false;
    return ReplaceInSrc(GetSrc(index), newSrc, -1);
}

bool ZozConnectionPoint::ReplaceDstAt(int index, ZozConnectionPoint* newDst)
{
    if (index >= GetDstCount())
        return UserConnectBefore(this, nullptr, newDst, nullptr, ZozConnection::eNone);
    if (index < 0)
        return false;
    return ReplaceInDst(GetDst(index), newDst, -1);
}

bool ZozConnectionPoint::ReplaceInSrc(ZozConnectionPoint* oldSrc, ZozConnectionPoint* newSrc, int newSrcDstIndex)
{
    int i = mConnectionList.FindSrc(oldSrc);
    if (i < 0 || !oldSrc)
        return false;
    NotifyReplace(this, eReplacingSource, oldSrc, eReplacingDestination, newSrc);
    bool connected = false;
    // The new source takes the old one's place: in front of whatever now stands at i.
    if (DisconnectConnect(GetSrc(i), this))
        connected = UserConnectBefore(newSrc, newSrc ? newSrc->GetDst(newSrcDstIndex) : nullptr, this, GetSrc(i),
                                      ZozConnection::eNone);
    NotifyReplace(this, eReplacedSource, oldSrc, eReplacedDestination, newSrc);
    oldSrc->ConnectCleanUp(oldSrc);
    ConnectCleanUp(this);
    return connected;
}

bool ZozConnectionPoint::ReplaceInDst(ZozConnectionPoint* oldDst, ZozConnectionPoint* newDst, int newDstSrcIndex)
{
    int i = mConnectionList.FindDst(oldDst);
    if (i < 0 || !oldDst)
        return false;
    NotifyReplace(oldDst, eReplacingSource, this, eReplacingDestination, newDst);
    bool connected = false;
    if (DisconnectConnect(this, GetDst(i)))
        connected = UserConnectBefore(this, GetDst(i), newDst, newDst ? newDst->GetSrc(newDstSrcIndex) : nullptr,
                                      ZozConnection::eNone);
    NotifyReplace(oldDst, eReplacedSource, this, eReplacedDestination, newDst);
    ConnectCleanUp(this);
    oldDst->ConnectCleanUp(oldDst);
    return connected;
}

// ---- Moving

bool ZozConnectionPoint::InternalMoveSrcBefore(int from, int before)
{
    int count = GetSrcCount();
    if (from < 0 || from >= count || before < 0 || before > count || before == from || before == from + 1)
        return false;
    Connection moved = mConnectionList.mSources[from];

    // Views move first, each with its own events.
    for (int i = 0; i < GetSubConnectionCount(); ++i) {
        ZozConnectionPoint* view = ViewAt(this, i);
        int j = ViewEntryOfOwnerIndex(view->mConnectionList.mSources, mConnectionList.mSources, from);
        if (j < 0)
            continue;
        int target = view->GetSrcCount();
        if (before < count && target > 0)
            target = ViewIndexFromOwnerIndex(view->mConnectionList.mSources, mConnectionList.mSources, before);
        view->InternalMoveSrcBefore(j, target);
    }

    ConnectNotify(eMovingSource, this, from, moved.mPoint, moved.mType, nullptr);
    // The notification may have changed the list; never remove past its end.
    if (from >= GetSrcCount())
        return false;
    moved = mConnectionList.mSources[from];
    mConnectionList.RemoveSrcAt(from);
    int at = mConnectionList.InsertSrcAt(before > from ? before - 1 : before, moved.mPoint, moved.mType);
    ConnectNotify(eMovedSource, this, at, moved.mPoint, moved.mType, nullptr);
    return true;
}

bool ZozConnectionPoint::MoveSrcAt(int from, int to)
{
    ZozConnectionPoint* point = this;
    for (;;) {
        int count = point->GetSrcCount();
        if (from < 0 || from >= count || to < 0 || to >= count || from == to)
            return false;
        if (!point->Has(eSubConnection) || !point->mOwner)
            break;
        // A view's move is its owner's move, translated by peer (the matching copy of a duplicate).
        ZozConnectionPoint* owner = point->mOwner;
        const ZozConnectionArray& view = point->mConnectionList.mSources;
        int ownerFrom = OwnerIndexOfViewEntry(view, owner->mConnectionList.mSources, from);
        if (ownerFrom < 0)
            return false;
        to = OwnerIndexOfViewEntry(view, owner->mConnectionList.mSources, to);
        from = ownerFrom;
        point = owner;
    }
    return to < from ? point->InternalMoveSrcBefore(from, to) : point->InternalMoveSrcBefore(from, to + 1);
}

bool ZozConnectionPoint::MoveSrcAt(ZozConnectionPoint* point, ZozConnectionPoint* atPoint)
{
    return MoveSrcAt(mConnectionList.FindSrc(point), mConnectionList.FindSrc(atPoint));
}

bool ZozConnectionPoint::SwapSrc(int a, int b)
{
    if (a < b) {
        int larger = b;
        b = a;
        a = larger;
    }
    MoveSrcAt(a, b);
    MoveSrcAt(b + 1, a);
    return true;
}

int ZozConnectionPoint::FindSrcIndexFromOwnerConnectIndex(const ZozConnectionPoint* owner, int ownerIndex) const
{
    if (!owner)
        return ownerIndex < 0 ? -1 : GetSrcCount();
    return ViewIndexFromOwnerIndex(mConnectionList.mSources, owner->mConnectionList.mSources, ownerIndex);
}

int ZozConnectionPoint::FindDstIndexFromOwnerConnectIndex(const ZozConnectionPoint* owner, int ownerIndex) const
{
    if (!owner)
        return ownerIndex < 0 ? -1 : GetDstCount();
    return ViewIndexFromOwnerIndex(mConnectionList.mDestinations, owner->mConnectionList.mDestinations, ownerIndex);
}

// ---- Owners and views

bool ZozConnectionPoint::ConnectOwnedConnect(ZozConnectionPoint* point)
{
    if (!point || point->mOwner == this)
        return false;
    point->SetOwnerConnect(this);
    return true;
}

bool ZozConnectionPoint::DisconnectOwnedConnect(ZozConnectionPoint* point)
{
    if (!point || point->mOwner != this)
        return false;
    point->SetOwnerConnect(nullptr);
    return true;
}

void ZozConnectionPoint::SetFilter(ZozConnectionPointFilter* filter, EType kind)
{
    ZozConnectionPointFilter* previous = mFilter;
    mFilter = filter ? filter->Ref() : nullptr;
    uint32_t bit = kind & eSubConnection;
    if (bit != (mFlags & eSubConnection)) {
        mFlags = (mFlags & ~uint32_t(eSubConnection)) | bit;
        if (bit && mOwner) {
            mOwner->mSubConnections.Add(this);
            mOwner->ViewsChanged();
            mOwner->SubConnectFill(this);
        }
    }
    if (previous)
        previous->Unref();
}

void ZozConnectionPoint::SubConnectAdd(ZozConnectionPoint* view)
{
    if (!view)
        return;
    mSubConnections.Add(view);
    ViewsChanged();
    SubConnectFill(view);
}

ZozConnectionPoint* ZozConnectionPoint::SubConnectFind(ZozConnectionPointFilter* filter) const
{
    if (!filter)
        return const_cast<ZozConnectionPoint*>(this);
    for (int i = GetSubConnectionCount() - 1; i >= 0; --i) {
        ZozConnectionPoint* view = mSubConnections[i];
        // Criteria hand out shared filters, so the filter itself is usually there; the comparison is for
        // equal filters made apart.
        if (view->mFilter == filter)
            return view;
        if (!view->mFilter ||
            (filter->GetDistinctGroup() != 0 && filter->GetDistinctGroup() == view->mFilter->GetDistinctGroup()))
            continue;
        if (view->mFilter->IsEqual(filter))
            return view;
    }
    return nullptr;
}

ZozConnectionPoint* ZozConnectionPoint::SubConnectGetOrCreate(ZozConnectionPointFilter* filter)
{
    if (ZozConnectionPoint* found = SubConnectFind(filter))
        return found;
    ZozConnectionPoint* view = new ZozConnectionPoint(nullptr);
    view->mMadeAsView = true;
    view->mOwner = this;
    view->mFilter = filter->Ref();
    // Marked cached before it is registered, so this point frees it even if filling fails.
    view->mFlags = eAcceptSources | eAcceptDestinations | eSubConnection | eCachedView;
    ZozOwnedDestroyable<ZozConnectionPoint> owned(view);
    mSubConnections.Add(view);
    ViewsChanged();
    owned.release();
    SubConnectFill(view);
    return view;
}

bool ZozConnectionPointFilter::AdmitsNoLivePeer() const
{
    for (const ZozClassIdInfo* info : mNeededClasses)
        if (info && ZozClassHasNoLiveObject(info))
            return true;
    return false;
}

ZozConnectionPoint* ZozConnectionPoint::ViewForQuery(ZozConnectionPointFilter* filter, bool sources, bool& none)
{
    if (ZozConnectionPoint* view = SubConnectFind(filter))
        return view;
    // A view made now would hold nothing, and the one made when it is first asked for after objects of the
    // class arrive holds what this one would have been kept in step to: its filter is steady.
    if (filter->IsSteady() && filter->AdmitsNoLivePeer()) {
        none = true;
        return nullptr;
    }
    const ZozConnectionArray& list = sources ? mConnectionList.mSources : mConnectionList.mDestinations;
    // Most points have a few connections and are asked once or twice: a view would cost more to make, keep in
    // step and tear down than reading the list each time.
    if (filter->IsSteady() && list.GetCount() <= sShortList)
        return nullptr;
    return SubConnectGetOrCreate(filter);
}

int ZozConnectionPoint::GetFilteredSrcCount(ZozConnectionPointFilter* filter)
{
    if (!filter)
        return GetSrcCount();
    bool none = false;
    const ZozConnectionPoint* view = ViewForQuery(filter, true, none);
    if (view)
        return view->GetSrcCount();
    return none ? 0 : CountAdmitted(mConnectionList.mSources, filter);
}

int ZozConnectionPoint::GetFilteredDstCount(ZozConnectionPointFilter* filter)
{
    if (!filter)
        return GetDstCount();
    bool none = false;
    const ZozConnectionPoint* view = ViewForQuery(filter, false, none);
    if (view)
        return view->GetDstCount();
    return none ? 0 : CountAdmitted(mConnectionList.mDestinations, filter);
}

ZozConnectionPoint* ZozConnectionPoint::GetFilteredSrc(ZozConnectionPointFilter* filter, int index)
{
    if (!filter)
        return GetSrc(index);
    bool none = false;
    const ZozConnectionPoint* view = ViewForQuery(filter, true, none);
    if (view)
        return view->GetSrc(index);
    return none ? nullptr : NthAdmitted(mConnectionList.mSources, filter, index);
}

ZozConnectionPoint* ZozConnectionPoint::GetFilteredSrcWalking(ZozConnectionPointFilter* filter, int index,
                                                              FilteredWalk& walk)
{
    const ZozConnectionArray& list = mConnectionList.mSources;
    if (!walk.mStarted) {
        walk.mStarted = true;
        walk.mByView = !filter || !filter->IsSteady() || SubConnectFind(filter);
        walk.mBudget = 4 * int64_t(list.GetCount()) + 64;
        walk.mStamp = ZozChangeStamp();
    }
    if (walk.mByView || index < 0)
        return GetFilteredSrc(filter, index);
    if (walk.mStamp != ZozChangeStamp() || index < walk.mAdmitted) {
        walk.mPosition = 0;
        walk.mAdmitted = 0;
        walk.mStamp = ZozChangeStamp();
    }
    for (const int count = list.GetCount(); walk.mPosition < count; ++walk.mPosition) {
        if (--walk.mBudget < 0) {
            walk.mByView = true;
            return GetFilteredSrc(filter, index);
        }
        const Connection& entry = list[walk.mPosition];
        if (!Admits(filter, entry.mPoint, entry.mType))
            continue;
        if (walk.mAdmitted == index)
            return entry.mPoint;
        ++walk.mAdmitted;
    }
    return nullptr;
}

int ZozConnectionPoint::CollectFilteredSrc(ZozConnectionPointFilter* filter, ZozArray<ZozConnectionPoint*>& peers)
{
    const int before = peers.GetCount();
    const ConnectionList* lists = &mConnectionList;
    if (filter) {
        ZozConnectionPoint* view = SubConnectFind(filter);
        if (!view && filter->IsSteady()) {
            if (filter->AdmitsNoLivePeer())
                return 0;
            const ZozConnectionArray& list = mConnectionList.mSources;
            ForEachAdmitted(list, filter, [&](int i) {
                peers.Add(list[i].mPoint);
                return true;
            });
            return peers.GetCount() - before;
        }
        lists = &(view ? view : SubConnectGetOrCreate(filter))->mConnectionList;
    }
    const ZozConnectionArray& list = lists->mSources;
    for (int i = 0, count = list.GetCount(); i < count; ++i)
        peers.Add(list[i].mPoint);
    return peers.GetCount() - before;
}

ZozConnectionPoint* ZozConnectionPoint::GetFilteredDst(ZozConnectionPointFilter* filter, int index)
{
    if (!filter)
        return GetDst(index);
    bool none = false;
    const ZozConnectionPoint* view = ViewForQuery(filter, false, none);
    if (view)
        return view->GetDst(index);
    return none ? nullptr : NthAdmitted(mConnectionList.mDestinations, filter, index);
}

void ZozConnectionPoint::SubConnectFill(ZozConnectionPoint* view) const
{
    if (!view)
        return;
    // Counts read first: view may be this very point. A view only mirrors its owner, so filling it leaves the
    // change stamp alone (the lists are added to directly).
    if (view->Has(eAcceptSources))
        FillAdmitted(mConnectionList.mSources, view->mFilter, view->mConnectionList.mSources);
    if (view->Has(eAcceptDestinations))
        FillAdmitted(mConnectionList.mDestinations, view->mFilter, view->mConnectionList.mDestinations);
}

int ZozConnectionPoint::LoudViewCount() const
{
    if (mLoudViews < 0) {
        int loud = 0;
        for (int i = 0; i < GetSubConnectionCount(); ++i)
            if (const ZozConnectionPoint* view = mSubConnections[i]; view && !view->IsSilentView())
                ++loud;
        mLoudViews = loud;
    }
    return mLoudViews;
}

void ZozConnectionPoint::SubConnectRemoveAll()
{
    // Last registered first; a view that is not cached is only detached and keeps its owner pointer.
    ViewsChanged();
    while (mSubConnections.GetCount() > 0) {
        ZozConnectionPoint* view = mSubConnections.RemoveLast();
        if (view->Has(eCachedView))
            view->Destroy();
    }
}

} // namespace zudavi
