#pragma once
// Connection points: the ends of every connection between objects and properties. A point keeps ordered
// lists of its sources and destinations, each entry with a connection type, and optional filtered views of
// itself that hold only the entries their filter admits, in the point's own relative order.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/objects/zozconnectionarray.h"

namespace zudavi {

class ZozClassIdInfo;
class ZozConnectionPoint;

// A count that every change to a connection list, to the entries of a property page and to a property's value
// moves on, so that a reader remembering what connections, property trees and values led to (a parent, a curve
// node, a channel's curve or value) tells with one comparison that nothing has changed since.
uint64_t ZozChangeStamp();
void ZozBumpChangeStamp();

// Decides which peers a filtered view holds. The base admits nothing and equals nothing.
class ZozConnectionPointFilter
{
public:
    virtual ~ZozConnectionPointFilter() = default;
    virtual ZozConnectionPointFilter* Ref() { return this; }
    virtual void Unref() {}
    virtual int GetUniqueId() const { return 0; }
    virtual bool IsValid(ZozConnectionPoint* point) const;
    virtual bool IsValidConnection(ZozConnectionPoint* point, ZozConnection::EType type) const;
    virtual bool IsEqual(ZozConnectionPointFilter* other) const;
    // IsValidConnection's answers for the count (at most kZozLinkRun) entries of list from first, into admitted,
    // for a filter whose answers rest on the peers alone, so that a long list's peers are read together. False,
    // with nothing asked, where every entry must be asked in turn (the base).
    virtual bool IsValidRun(const ZozConnectionArray& list, int first, int count, bool* admitted) const;

    // Filters of one nonzero group are known apart: two different filters of the same group never compare
    // equal, so a search for a view skips asking them. 0, the default, claims nothing.
    uint32_t GetDistinctGroup() const { return mDistinctGroup; }
    void SetDistinctGroup(uint32_t group) { mDistinctGroup = group; }

    // A steady filter answers for a peer only from what stays as it is while the peer is connected (whether it is
    // an object's root, the class of that object), so reading a list in place answers as a view kept in step
    // would. A view decides admission when an entry arrives; other filters keep that rule through their view. A
    // steady filter admits no connection of a peer that IsValid turns away, so a disconnect need not search the
    // view of such a filter for that peer.
    bool IsSteady() const { return mSteady; }
    void SetSteady(bool steady) { mSteady = steady; }

    // Classes the filter's peers must all belong to (runtime class, descendants included): a filter that admits
    // only objects of each named class. While one of them has no live object the filter admits nothing, and a
    // filtered count or fetch answers without reading the list. Null slots name nothing.
    static constexpr int sNeededClassSlots = 2;
    void SetNeededClass(int slot, const ZozClassIdInfo* info) { mNeededClasses[slot] = info; }
    const ZozClassIdInfo* GetNeededClass(int slot) const { return mNeededClasses[slot]; }
    bool AdmitsNoLivePeer() const;

private:
    uint32_t mDistinctGroup = 0;
    bool mSteady = false;
    const ZozClassIdInfo* mNeededClasses[sNeededClassSlots] = {nullptr, nullptr};
};

class ZozConnectionPoint
{
public:
    // Point flags.
    enum EType : uint32_t {
        eStandard = 0,
        // Connections into this point as destination are allowed.
        eAcceptSources = 0x1,
        // Connections from this point as source are allowed.
        eAcceptDestinations = 0x2,
        // Its sources keep no destination entry, get no notifications and are not asked.
        eOneWay = 0x4,
        // Registered with its owner and kept in step with the owner's lists.
        eSubConnection = 0x8,
        // Made by SubConnectGetOrCreate, owned and freed by its owner.
        eCachedView = 0x10
    };

    // The events passed to ConnectNotify; the numbers are fixed.
    enum EEvent {
        eAskAddSource = 0,
        eAskAddDestination = 1,
        eAddingSource = 2,
        eAddingDestination = 3,
        eAddedSource = 4,
        eAddedDestination = 5,
        eRemovingSource = 6,
        eRemovingDestination = 7,
        eRemovedSource = 8,
        eRemovedDestination = 9,
        eReplacingDestination = 10,
        eReplacedDestination = 11,
        eReplacingSource = 12,
        eReplacedSource = 13,
        eMovingSource = 14,
        eMovedSource = 15
    };

    class ConnectionList
    {
    public:
        typedef ZozConnectionEntry Connection;

        ConnectionList() = default;
        ConnectionList(const ConnectionList&) = delete;
        ConnectionList& operator=(const ConnectionList&) = delete;
        ~ConnectionList() { Clear(); }

        // An index above the count appends; a negative index inserts nothing and gives -1. Written here: every
        // connect makes one of each, most of them appends the list makes without a call.
        int InsertSrcAt(int index, ZozConnectionPoint* point, ZozConnection::EType type)
        {
            if (index < 0)
                return -1;
            ZozBumpChangeStamp();
            if (type & ZozConnection::eOneWay)
                mHadOneWaySource = true;
            return mSources.InsertAt(index, Connection{point, type});
        }
        int InsertDstAt(int index, ZozConnectionPoint* point, ZozConnection::EType type)
        {
            if (index < 0)
                return -1;
            ZozBumpChangeStamp();
            return mDestinations.InsertAt(index, Connection{point, type});
        }
        int AddSrc(ZozConnectionPoint* point, ZozConnection::EType type);
        int AddDst(ZozConnectionPoint* point, ZozConnection::EType type);
        // Unchecked: the index must be valid.
        void RemoveSrcAt(int index)
        {
            ZozBumpChangeStamp();
            mSources.RemoveAt(index);
        }
        void RemoveDstAt(int index)
        {
            ZozBumpChangeStamp();
            mDestinations.RemoveAt(index);
        }
        // The first entry with that peer, or -1.
        int FindSrc(const ZozConnectionPoint* point) const { return Find(mSources, point); }
        int FindDst(const ZozConnectionPoint* point) const { return Find(mDestinations, point); }
        int GetSrcCount() const { return mSources.GetCount(); }
        int GetDstCount() const { return mDestinations.GetCount(); }
        // Null, or type 0, for an index outside the list.
        ZozConnectionPoint* GetSrc(int index) const;
        ZozConnectionPoint* GetDst(int index) const;
        ZozConnection::EType GetSrcType(int index) const;
        ZozConnection::EType GetDstType(int index) const;
        void Clear();

        ZozConnectionArray mSources;
        ZozConnectionArray mDestinations;
        // Set once a one-way source is listed, and kept until the list is cleared: only then can a source be
        // missing from its peer's destinations.
        bool mHadOneWaySource = false;

    private:
        static int Find(const ZozConnectionArray& list, const ZozConnectionPoint* point) { return list.Find(point); }
    };

    explicit ZozConnectionPoint(void* data = nullptr);
    ZozConnectionPoint(const ZozConnectionPoint&) = delete;
    ZozConnectionPoint& operator=(const ZozConnectionPoint&) = delete;

    // Heap points come from the allocation hooks; Destroy ends them.
    static void* operator new(size_t size) { return ZozMalloc(size); }
    static void operator delete(void* block) { ZozFree(block); }

    // Disconnects from every peer with the full event sequence, then frees the lists.
    virtual ~ZozConnectionPoint();
    // Asks the owner; false without one.
    virtual bool IsInReplace(ZozConnectionPoint* a, ZozConnectionPoint* b);
    // Forwards to the owner unless this is a cached view; true otherwise. Only the answer to an ask event
    // is used.
    virtual bool ConnectNotify(EEvent event, ZozConnectionPoint* point, int index, ZozConnectionPoint* peer,
                               ZozConnection::EType type, ZozConnectionPoint* other);
    // Forwards to the owner; nothing without one.
    virtual void ConnectCleanUp(ZozConnectionPoint* point);
    virtual bool SetOwnerConnect(ZozConnectionPoint* owner);

    // For points made with new: clears with this point's own notifications, then destroys and frees it.
    void Destroy();
    void InternalClear();
    void DisconnectAllSrc();
    void DisconnectAllDst();
    // Frees both lists without touching the peers or notifying anyone, then drops every view. Only for when
    // every peer is discarded too.
    void WipeConnectionList();

    // The before arguments name a peer in front of which the new entry goes; null or absent appends.
    static bool UserConnectBefore(ZozConnectionPoint* src, ZozConnectionPoint* srcDstBefore, ZozConnectionPoint* dst,
                                  ZozConnectionPoint* dstSrcBefore, ZozConnection::EType type);
    static bool ConnectConnect(ZozConnectionPoint* src, ZozConnectionPoint* dst, ZozConnection::EType type);
    bool ConnectSrc(ZozConnectionPoint* src, ZozConnection::EType type);
    bool ConnectDst(ZozConnectionPoint* dst, ZozConnection::EType type);
    // Indices outside the lists append.
    bool ConnectSrcAt(int index, ZozConnectionPoint* src, ZozConnection::EType type);
    bool ConnectDstAt(int index, ZozConnectionPoint* dst, ZozConnection::EType type);
    static bool ConnectAt(ZozConnectionPoint* src, int srcDstIndex, ZozConnectionPoint* dst, int dstSrcIndex,
                          ZozConnection::EType type);
    bool RequestValidSrcConnection(ZozConnectionPoint* point, ZozConnection::EType type);
    bool RequestValidDstConnection(ZozConnectionPoint* point, ZozConnection::EType type);
    bool IsValidSrc(ZozConnectionPoint* point) const;
    bool IsValidDst(ZozConnectionPoint* point) const;
    bool IsValidSrcConnection(ZozConnectionPoint* point, ZozConnection::EType type) const;
    bool IsValidDstConnection(ZozConnectionPoint* point, ZozConnection::EType type) const;

    // Removes the first matching entry of each list.
    static bool DisconnectConnect(ZozConnectionPoint* src, ZozConnectionPoint* dst);
    bool DisconnectSrc(ZozConnectionPoint* src) { return DisconnectConnect(src, this); }
    bool DisconnectDst(ZozConnectionPoint* dst) { return DisconnectConnect(this, dst); }
    bool DisconnectSrcAt(int index);
    bool DisconnectDstAt(int index);

    // An index at or above the count appends the new peer; a negative one replaces nothing.
    bool ReplaceSrcAt(int index, ZozConnectionPoint* newSrc);
    bool ReplaceDstAt(int index, ZozConnectionPoint* newDst);
    bool ReplaceInSrc(ZozConnectionPoint* oldSrc, ZozConnectionPoint* newSrc, int newSrcDstIndex);
    bool ReplaceInDst(ZozConnectionPoint* oldDst, ZozConnectionPoint* newDst, int newDstSrcIndex);
    // The moved entry ends at position to.
    bool MoveSrcAt(int from, int to);
    bool MoveSrcAt(ZozConnectionPoint* point, ZozConnectionPoint* atPoint);
    // Meant for two valid, different positions.
    bool SwapSrc(int a, int b);
    bool InternalMoveSrcBefore(int from, int before);
    // Searches the shorter of the two lists that record the connection.
    bool IsConnectedSrc(const ZozConnectionPoint* point) const;
    bool IsConnectedDst(const ZozConnectionPoint* point) const { return mConnectionList.FindDst(point) >= 0; }
    // The position in this view that corresponds to position ownerIndex of the owner's list.
    int FindSrcIndexFromOwnerConnectIndex(const ZozConnectionPoint* owner, int ownerIndex) const;
    int FindDstIndexFromOwnerConnectIndex(const ZozConnectionPoint* owner, int ownerIndex) const;

    bool ConnectOwnedConnect(ZozConnectionPoint* point);
    bool DisconnectOwnedConnect(ZozConnectionPoint* point);
    // kind is eStandard or eSubConnection.
    void SetFilter(ZozConnectionPointFilter* filter, EType kind);
    void SubConnectAdd(ZozConnectionPoint* view);
    void SubConnectRemove(ZozConnectionPoint* view)
    {
        mSubConnections.RemoveIt(view);
        ViewsChanged();
    }
    ZozConnectionPoint* SubConnectFind(ZozConnectionPointFilter* filter) const;
    ZozConnectionPoint* SubConnectGetOrCreate(ZozConnectionPointFilter* filter);
    // The sources (destinations) that a filter admits: their count, and the one at an index (null outside). A view
    // for the filter answers when there is one. Without one, a steady filter reads a list of up to sShortList
    // entries in order, which answers as a view would, without making and keeping it; a longer list, or another
    // filter, makes its view. A null filter means the point's own lists.
    int GetFilteredSrcCount(ZozConnectionPointFilter* filter);
    int GetFilteredDstCount(ZozConnectionPointFilter* filter);
    ZozConnectionPoint* GetFilteredSrc(ZozConnectionPointFilter* filter, int index);
    ZozConnectionPoint* GetFilteredDst(ZozConnectionPointFilter* filter, int index);
    static constexpr int sShortList = 8;
    // Where a walk over the admitted sources by rising index stands: the entries before mPosition hold mAdmitted
    // of them, while the lists are as they were at mStamp.
    struct FilteredWalk
    {
        int mPosition = 0;
        int mAdmitted = 0;
        uint64_t mStamp = 0;
        bool mStarted = false;
        bool mByView = false;
        // Entries it may still read before it leaves the answers to a view: a walk whose lists keep changing
        // reads them again from the front each time.
        int64_t mBudget = 0;
    };
    // GetFilteredSrc(filter, index) for a walker that asks index after index and destroys sources as it goes: a
    // steady filter without a view answers from where the walk stood, reading the list again from the front only
    // after it changed, and makes no view. Other filters, a view made before the walk, or a walk that has read
    // the list too often, answer through the view.
    ZozConnectionPoint* GetFilteredSrcWalking(ZozConnectionPointFilter* filter, int index, FilteredWalk& walk);
    // Appends to peers the sources a filter admits, in order: what GetFilteredSrc gives for each index below
    // GetFilteredSrcCount while the lists stay as they are. A steady filter without a view reads the list once
    // and makes no view, so a caller that asks once about a long list leaves nothing to keep in step; a view made
    // before answers, and any other filter makes its view as those calls would. How many were appended.
    int CollectFilteredSrc(ZozConnectionPointFilter* filter, ZozArray<ZozConnectionPoint*>& peers);
    void SubConnectFill(ZozConnectionPoint* view) const;
    void SubConnectRemoveAll();

    void* GetData() const { return mData; }
    ZozConnectionPoint* GetOwner() const { return mOwner; }
    ZozConnectionPointFilter* GetFilter() const { return mFilter; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlag(EType flag, bool set)
    {
        mFlags = set ? (mFlags | flag) : (mFlags & ~uint32_t(flag));
        // Whether a view hears notifications depends on its flags.
        if (mOwner)
            mOwner->ViewsChanged();
    }
    const ConnectionList& GetConnectionList() const { return mConnectionList; }
    int GetSrcCount() const { return mConnectionList.GetSrcCount(); }
    int GetDstCount() const { return mConnectionList.GetDstCount(); }
    ZozConnectionPoint* GetSrc(int index) const { return mConnectionList.GetSrc(index); }
    ZozConnectionPoint* GetDst(int index) const { return mConnectionList.GetDst(index); }
    int GetSubConnectionCount() const { return mSubConnections.GetCount(); }
    ZozConnectionPoint* GetSubConnection(int index) const
    {
        return index >= 0 && index < mSubConnections.GetCount() ? mSubConnections[index] : nullptr;
    }
    // For the maker of a point of exactly this class (a property's record holds one): its ConnectNotify is the one
    // above, so a connect may skip the calls that would reach no one and answer true.
    void MarkPlain() { mPlain = true; }
    // For a maker whose points mostly end with one or two entries in one of their lists (a property's record): the
    // first list to need memory keeps up to two entries inside the point, with no block of its own.
    void UseListRoom()
    {
        mConnectionList.mSources.OfferRoom(&mListRoom);
        mConnectionList.mDestinations.OfferRoom(&mListRoom);
    }

protected:
    void* mData;
    ZozConnectionPoint* mOwner = nullptr;
    ZozConnectionPointFilter* mFilter = nullptr;
    ZozArray<ZozConnectionPoint*> mSubConnections;
    // The list ends in a flag: the flags below, and the private flags after them, fill the rest of its last word,
    // so an entry and its record fit a smaller slab slot. The list is never copied, assigned or built again in
    // place (its copies are deleted), so nothing writes that room but the members placed there.
    [[no_unique_address]] ConnectionList mConnectionList;
    uint32_t mFlags = eAcceptSources | eAcceptDestinations;

private:
    // The steps of a connect or disconnect, taken at both ends and their views.
    struct Ends;

    // The checks and steps of a connect that UserConnectBefore does not make directly, and the steps of a disconnect
    // that DisconnectConnect does not take directly: each keeps room for the views of both ends, which the direct
    // ones need not set up.
    static bool InternalConnectBefore(ZozConnectionPoint* src, ZozConnectionPoint* srcDstBefore,
                                      ZozConnectionPoint* dst, ZozConnectionPoint* dstSrcBefore,
                                      ZozConnection::EType type);
    static bool DisconnectBySteps(ZozConnectionPoint* src, ZozConnectionPoint* dst);
    static void NotifyReplace(ZozConnectionPoint* dstSide, EEvent dstEvent, ZozConnectionPoint* srcSide,
                              EEvent srcEvent, ZozConnectionPoint* replacement);
    // The owners' IsInReplace and ConnectCleanUp after a disconnect, where they would reach anyone. Most disconnects
    // join two properties' plain points, whose IsInReplace answers false and whose ConnectCleanUp does nothing while
    // they have no owner: those make no call.
    static void CleanUpAfterDisconnect(ZozConnectionPoint* src, ZozConnectionPoint* dst)
    {
        if (!src->ReachesNoOne() || !dst->ReachesNoOne())
            CleanUpOwners(src, dst);
    }
    static void CleanUpOwners(ZozConnectionPoint* src, ZozConnectionPoint* dst);
    bool ReachesNoOne() const { return mPlain && !mOwner; }
    void DropSourceSilently(int index);
    void DropDestinationSilently(int index);
    // The first entry naming peer leaves the sources (or destinations) of the list, or of each view of point.
    static void DropFirst(ConnectionList& list, bool sources, const ZozConnectionPoint* peer);
    static void DropFromViews(ZozConnectionPoint* point, bool sources, const ZozConnectionPoint* peer);
    bool Has(EType flag) const { return (mFlags & flag) != 0; }
    // The view for filter, made when missing; null when the list is short enough to be read in place, or when
    // the filter admits nothing now (none is then set, and the answer is empty).
    ZozConnectionPoint* ViewForQuery(ZozConnectionPointFilter* filter, bool sources, bool& none);
    // A cached view made here is a plain point whose ConnectNotify answers true and tells no one, so its ask
    // is taken as yes and its other notifications are skipped.
    bool IsSilentView() const { return mMadeAsView && Has(eCachedView); }
    // The registered views that are not silent; counted again after the views or their flags change.
    int LoudViewCount() const;
    void ViewsChanged() { mLoudViews = -1; }

    // Set only by SubConnectGetOrCreate, whose views are plain points.
    bool mMadeAsView = false;
    // Set by MarkPlain.
    bool mPlain = false;
    // A plain point that forwards to no owner: its ConnectNotify tells no one and answers true.
    bool TellsNoOne() const { return mPlain && (!mOwner || Has(eCachedView)); }
    // A point that tells no one, has no filter and has no views to keep in step.
    bool IsBare() const { return TellsNoOne() && !mFilter && GetSubConnectionCount() == 0; }
    // LoudViewCount's answer, or -1 when it must be counted again.
    mutable int mLoudViews = 0;
    // Offered to both lists by UseListRoom; the destructor clears the lists before it goes.
    ZozConnectionArray::Room mListRoom;
};

} // namespace zudavi
