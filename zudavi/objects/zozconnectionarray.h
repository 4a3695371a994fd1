#pragma once
// The ordered storage behind each list of a connection point: a plain array of (peer, type) entries whose i-th
// entry is the i-th source or destination. The lists of the points that everything connects to (a document, a
// scene, a skin, a layer) hold tens of thousands of entries, and whole scenes are torn down or moved one
// connection at a time, first to last or last to first; so an entry leaves either end without moving the others
// (the live entries start at a head offset), and a long list finds a peer through an index from peer to position
// instead of a scan. Most lists hold one or two entries: those may live in room their owner keeps beside them,
// with no block of their own.

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace zudavi {

class ZozConnectionPoint;

class ZozConnection
{
public:
    // A 32-bit bit set stored with every connection.
    enum EType : uint32_t {
        eNone = 0,
        // Origin bits; 0x2 is the origin of a connection whose caller names none.
        eOriginA = 0x1,
        eOriginB = 0x2,
        eOriginMask = 0x3,
        // Link-kind bits; 0x4 is the kind of a connection whose caller names none.
        eLinkA = 0x4,
        eLinkB = 0x8,
        eLinkC = 0x10,
        eLinkKindMask = 0x1C,
        eDefault = eOriginB | eLinkA,
        // Carried by every connection into a one-way point.
        eOneWay = 0x80
    };
};

inline ZozConnection::EType operator|(ZozConnection::EType a, ZozConnection::EType b)
{
    return ZozConnection::EType(uint32_t(a) | uint32_t(b));
}

inline ZozConnection::EType operator&(ZozConnection::EType a, ZozConnection::EType b)
{
    return ZozConnection::EType(uint32_t(a) & uint32_t(b));
}

struct ZozConnectionEntry
{
    ZozConnectionPoint* mPoint;
    ZozConnection::EType mType;
};

class ZozConnectionArray
{
public:
    typedef ZozConnectionEntry Entry;
    class Room;

    ZozConnectionArray() = default;
    ZozConnectionArray(const ZozConnectionArray&) = delete;
    ZozConnectionArray& operator=(const ZozConnectionArray&) = delete;
    ~ZozConnectionArray() { Clear(); }

    int GetCount() const { return mBlock ? mBlock->mCount : 0; }
    // The entries the list holds before it must grow.
    int GetCapacity() const { return mBlock ? mBlock->mCapacity : 0; }

    // The index must be in [0, count): checked in debug builds only.
    const Entry& operator[](int index) const
    {
        assert(index >= 0 && index < GetCount());
        return Items()[mBlock->mHead + mBlock->mCount == mBlock->mEnd ? mBlock->mHead + index : SlotOf(index)];
    }

    // Room for one more entry anywhere in the list, so that a following insert cannot fail; false when the list
    // cannot grow. Throws std::bad_alloc as the allocation hooks do.
    bool MakeRoomForOne()
    {
        // Nearly every connect finds room behind the last entry, and most of the others are the first of a list
        // whose offered room is free: both answered here, without a call.
        if (mBlock)
            return mBlock->mEnd < mBlock->mCapacity || MakeRoomPastEnd();
        if (mRoom && mRoom->IsFree()) {
            mRoom->mHeader = Block{0, Room::sEntries, 0, 0, nullptr};
            mBlock = &mRoom->mHeader;
            return true;
        }
        return MakeRoomPastEnd();
    }
    // An index above the count appends; a negative one inserts nothing and gives -1. The position used otherwise.
    int InsertAt(int index, const Entry& entry)
    {
        // An append to a list with room and nothing beside its entries (no index, tree or kept ends), the usual
        // connect, changes nothing but the entry and the counts; it is made here, without a call.
        Block* block = mBlock;
        if (block && !block->mAux && index >= block->mCount && block->mEnd < block->mCapacity) {
            assert(entry.mPoint);
            Items()[block->mEnd++] = entry;
            return block->mCount++;
        }
        return InsertWithAux(index, entry);
    }
    int Add(const Entry& entry) { return InsertAt(GetCount(), entry); }
    // The index must be in [0, count).
    void RemoveAt(int index)
    {
        assert(index >= 0 && index < GetCount());
        // Nearly every list a teardown empties is short and has nothing beside its entries (no index, tree or kept
        // ends): its first and last entries leave by moving an end, with no call.
        Block* block = mBlock;
        const int count = block->mCount;
        if (block->mAux || (index != 0 && index != count - 1)) {
            RemoveWithAux(index);
            return;
        }
        if (count == 1) {
            block->mHead = 0;
            block->mEnd = 0;
        } else if (index == 0) {
            ++block->mHead;
        } else {
            --block->mEnd;
        }
        block->mCount = count - 1;
    }
    // The position of the first entry with that peer, or -1.
    int Find(const ZozConnectionPoint* peer) const
    {
        // A list torn down from the front is searched for its first entry, which no index or tree need confirm: the
        // head slot always holds an entry, so a null peer never matches it. Answered here, without a call, as a
        // scan would find it there without counting towards an index.
        const Block* block = mBlock;
        if (!block || block->mCount == 0)
            return -1;
        const Entry* head = Items() + block->mHead;
        if (head[0].mPoint == peer)
            return 0;
        // The lists of most points hold one or two entries, and a teardown searches them for peers they lack (the
        // views of a scene root, asked about every member that leaves) or for their last entry (a point's
        // destinations go last first). One entry is the head's; two entries of a list with nothing beside them
        // (no holes, index or tree) fill the two slots from the head. A scan of such a list changes nothing.
        if (block->mCount == 1)
            return -1;
        if (block->mCount == 2 && !block->mAux)
            return head[1].mPoint == peer ? 1 : -1;
        return FindPastHead(peer);
    }
    // Removes the first entry with that peer, as RemoveAt(Find(peer)) would; false when there is none.
    bool RemoveFirst(const ZozConnectionPoint* peer);
    // Gives the memory back. Most lists that a teardown clears are empty, some twice over: those make no call.
    void Clear()
    {
        if (mBlock)
            FreeBlock();
    }
    // For a caller that will soon search the list for peer, or read the peers after a position: their memory is
    // asked for ahead, so that its misses overlap other work. Nothing is changed.
    void PrefetchFind(const ZozConnectionPoint* peer) const;
    // For a caller that will soon read the list's first entries: their memory is asked for without reading any
    // of it, so the caller does not wait for the block to learn where they are.
    void PrefetchFront() const
    {
        if (const unsigned char* block = reinterpret_cast<const unsigned char*>(mBlock)) {
            __builtin_prefetch(block);
            __builtin_prefetch(block + sItemOffset + 2 * sizeof(Entry) - 1);
        }
    }
    // The peers of up to count live entries after position index, in order; how many were written.
    int PeersAfter(int index, const ZozConnectionPoint** peers, int count) const;
    // Lets the list keep its first entries in room, while the room is free, instead of in a block of its own. One
    // room may be offered to several lists: the first that needs memory takes it, until it outgrows it or is
    // cleared. The room must outlive the list's use of it: its owner clears the list first.
    void OfferRoom(Room* room) { mRoom = room; }

    // What a scan of a long list learnt about each entry's far end, one word per entry, kept so that the next scan
    // need not reach every far end again. Kept only while the list does not change and under the stamp given,
    // which the caller changes whenever any far end may answer otherwise.
    // Copies the words of count entries from position first into ends; false when they are not all kept.
    bool KnownEnds(int first, int count, uint64_t stamp, uintptr_t* ends) const;
    // Keeps the words of count entries from position first: a scan from position 0 starts a fresh record, any
    // other is kept only when it carries on from where the record stops. Nothing is kept for a short list or
    // without memory; nothing the list answers changes either way.
    void KeepEnds(int first, int count, uint64_t stamp, const uintptr_t* ends) const;

private:
    struct PeerIndex;
    struct Aux;

    // Slots [mHead, mEnd) hold the entries in order; an entry that left from inside a long list leaves a hole
    // (a null peer) until the holes outnumber the entries, so no removal moves the entries behind it.
    struct Block
    {
        int mCount;
        int mCapacity;
        int mHead;
        int mEnd;
        // Made only for long lists: the index from peer to slot, and once an entry has left from inside, the count
        // of entries per slot range that turns a position into a slot and back while there are holes.
        Aux* mAux;
    };
    static constexpr size_t sItemOffset = (sizeof(Block) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);

    // Clear for a list that has a block.
    void FreeBlock();
    // RemoveAt for an entry inside the list, or for a list with an index, a tree or kept ends.
    void RemoveWithAux(int index);
    // Find for a peer that is not in the head slot.
    int FindPastHead(const ZozConnectionPoint* peer) const;
    Entry* Items() const { return reinterpret_cast<Entry*>(reinterpret_cast<unsigned char*>(mBlock) + sItemOffset); }
    bool HasHoles() const { return mBlock->mHead + mBlock->mCount != mBlock->mEnd; }
    // The slot of the entry at a position, and the position of the entry in a slot.
    int SlotOf(int index) const;
    int IndexOf(int slot) const;
    // MakeRoomForOne for a list with no room behind its last entry.
    bool MakeRoomPastEnd();
    // InsertAt for any insert but an append to a list with room and nothing beside its entries.
    int InsertWithAux(int index, const Entry& entry);
    void Grow();
    // The entry in a slot of a list with a tree leaves a hole.
    void RemoveSlot(int slot);
    // Moves the entries to slot 0, closing the holes.
    void Compact();
    Aux* GetAux() const;
    void DropIndex() const;
    // Counts a removal at the head, or a search the index answered near it; the index goes once enough came
    // since the last deep search.
    void DropShallowIndex() const;
    void BuildIndex() const;
    bool HasTree() const;
    void DropTree() const;
    bool BuildTree() const;
    void TreeAdd(int slot, int delta) const;
    // The entry at slot leaves the index: the next entry with the same peer becomes its first.
    void Unindex(int slot) const;
    // The entry at slot enters the index, standing before every other entry with its peer when first is set.
    void Index(int slot, bool first) const;

    // The entries live in the offered room.
    bool InRoom() const;
    // The list changes: what was kept of its far ends goes.
    void ForgetEnds() const;

    Block* mBlock = nullptr;
    Room* mRoom = nullptr;

public:
    class Room
    {
    public:
        Room() = default;
        Room(const Room&) = delete;
        Room& operator=(const Room&) = delete;
        // No list keeps its entries here.
        bool IsFree() const { return mHeader.mCapacity == 0; }
        static constexpr int sEntries = 2;

    private:
        friend class ZozConnectionArray;
        // Laid out as a block: the list reads it through the same header and item offset. Capacity 0 marks it free.
        Block mHeader{0, 0, 0, 0, nullptr};
        Entry mEntries[sEntries];
    };
};

inline bool ZozConnectionArray::InRoom() const
{
    return mRoom && mBlock == &mRoom->mHeader;
}

} // namespace zudavi
