#include "zudavi/objects/zozconnectionarray.h"

#include <climits>
#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {

// Below this many entries a scan is as quick as a look-up and no index is kept.
constexpr int kIndexedCount = 32;
// A search that finds its peer within this many slots of the head reads no more lines than a look-up would, so
// it does not count towards building the index. A list torn down from the front is searched at its head over and
// over while its count falls: counted, those searches made an index of the whole list, and freed it again, once
// half the list had gone.
constexpr int kCheapScan = 8;
// A list's first block has room for two entries. Most lists of an object's properties end with one or two, and a
// block grown from one to two left a freed chunk among the object's blocks besides the copy: at scene size the
// teardown then touched more lines per object.
constexpr int kFirstCapacity = 2;

uint32_t PeerHash(const ZozConnectionPoint* peer)
{
    uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(peer)) >> 4;
    return uint32_t((bits * 0x9E3779B97F4A7C15ull) >> 32);
}

} // namespace

// Open addressing with linear probing: per peer, the slot of its first entry and how many entries it has.
struct ZozConnectionArray::PeerIndex
{
    struct Slot
    {
        const ZozConnectionPoint* mPeer;
        int mFirst;
        int mCount;
    };

    uint32_t mMask;
    uint32_t mUsed;

    // The slots follow the header in the same block.
    static size_t BytesFor(uint32_t slots) { return sizeof(PeerIndex) + size_t(slots) * sizeof(Slot); }
    Slot* Slots() { return reinterpret_cast<Slot*>(this + 1); }

    Slot* Lookup(const ZozConnectionPoint* peer)
    {
        for (uint32_t i = PeerHash(peer) & mMask;; i = (i + 1) & mMask) {
            if (Slots()[i].mPeer == peer)
                return &Slots()[i];
            if (!Slots()[i].mPeer)
                return nullptr;
        }
    }

    // The slot for a peer that Lookup did not find; the table keeps at least half of its slots free.
    Slot* Insert(const ZozConnectionPoint* peer, int first)
    {
        uint32_t i = PeerHash(peer) & mMask;
        while (Slots()[i].mPeer)
            i = (i + 1) & mMask;
        Slots()[i] = Slot{peer, first, 1};
        ++mUsed;
        return &Slots()[i];
    }

    // Backward-shift deletion: every entry of the probe run after the gap that may fill it moves up.
    void Erase(Slot* slot)
    {
        uint32_t gap = uint32_t(slot - Slots());
        for (uint32_t i = (gap + 1) & mMask; Slots()[i].mPeer; i = (i + 1) & mMask) {
            uint32_t home = PeerHash(Slots()[i].mPeer) & mMask;
            // The entry stays unless its home lies cyclically at or before the gap, seen from i.
            if (((i - home) & mMask) >= ((i - gap) & mMask)) {
                Slots()[gap] = Slots()[i];
                gap = i;
            }
        }
        Slots()[gap].mPeer = nullptr;
        --mUsed;
    }

    bool Full() const { return (mUsed + 1) * 2 > mMask + 1; }
};

struct ZozConnectionArray::Aux
{
    PeerIndex* mIndex;
    // 1-based Fenwick tree over the slots: entry k sums the live entries of the slots (k - lowbit(k), k].
    int* mTree;
    int mTreeSlots;
    // Entries the tree still counts in slots before the head. The entry at the head leaves without a walk of the
    // tree (a teardown from the front takes thousands in a row), so the tree's sums run this much high from there
    // on; the slots after the head stay exact.
    int mTreeBelowHead;
    // Entries scanned by searches since the index was last dropped; an index is built once the searches have cost
    // as much as building it.
    int mScanned;
    // Entries that left the head, or were found by the index within a cheap scan of it, since a search last went
    // deeper: once they are a quarter of the list the index goes (DropShallowIndex).
    int mShallow;
    // The position and slot of the entry a search found last, while the list has holes and nothing has moved: a
    // disconnect finds its entry, reads it and then removes it by position, and each of those would otherwise walk
    // the tree again. A negative position holds nothing.
    int mHintIndex;
    int mHintSlot;
    // The far ends' words of the entries at positions [0, mEndsFilled), kept under mEndsStamp (KeepEnds).
    uintptr_t* mEnds;
    int mEndsCapacity;
    int mEndsFilled;
    uint64_t mEndsStamp;
};

// Called by every change of the list: kept small, so it is made part of each.
inline void ZozConnectionArray::ForgetEnds() const
{
    if (mBlock && mBlock->mAux)
        mBlock->mAux->mEndsFilled = 0;
}

ZozConnectionArray::Aux* ZozConnectionArray::GetAux() const
{
    if (!mBlock->mAux) {
        mBlock->mAux = static_cast<Aux*>(ZozCallocOrNull(1, sizeof(Aux)));
        if (mBlock->mAux)
            mBlock->mAux->mHintIndex = -1;
    }
    return mBlock->mAux;
}

int ZozConnectionArray::SlotOf(int index) const
{
    if (!HasHoles())
        return mBlock->mHead + index;
    // The slots at either end of the live range hold entries (removals step the ends over holes), and teardowns
    // take lists from their ends: those need no walk of the tree.
    if (index == 0)
        return mBlock->mHead;
    if (index == mBlock->mCount - 1)
        return mBlock->mEnd - 1;
    const Aux* aux = mBlock->mAux;
    if (aux->mHintIndex == index)
        return aux->mHintSlot;
    // The smallest slot with index + 1 live entries up to and including it.
    const int* tree = aux->mTree;
    int slot = 0;
    int left = index + 1 + aux->mTreeBelowHead;
    int step = 1;
    while (step * 2 <= aux->mTreeSlots)
        step *= 2;
    for (; step > 0; step /= 2)
        if (slot + step <= aux->mTreeSlots && tree[slot + step] < left) {
            slot += step;
            left -= tree[slot];
        }
    return slot;
}

int ZozConnectionArray::IndexOf(int slot) const
{
    if (!HasHoles() || slot == mBlock->mHead)
        return slot - mBlock->mHead;
    if (slot == mBlock->mEnd - 1)
        return mBlock->mCount - 1;
    // The live entries in the slots before this one.
    const int* tree = mBlock->mAux->mTree;
    int before = -mBlock->mAux->mTreeBelowHead;
    for (int k = slot; k > 0; k -= k & -k)
        before += tree[k];
    return before;
}

void ZozConnectionArray::TreeAdd(int slot, int delta) const
{
    Aux* aux = mBlock->mAux;
    aux->mHintIndex = -1;
    for (int k = slot + 1; k <= aux->mTreeSlots; k += k & -k)
        aux->mTree[k] += delta;
}

bool ZozConnectionArray::BuildTree() const
{
    Aux* aux = GetAux();
    if (!aux)
        return false;
    const int slots = mBlock->mCapacity;
    int* tree = static_cast<int*>(ZozCallocOrNull(size_t(slots) + 1, sizeof(int)));
    if (!tree)
        return false;
    const Entry* items = Items();
    for (int k = 1; k <= slots; ++k) {
        const int slot = k - 1;
        if (slot >= mBlock->mHead && slot < mBlock->mEnd && items[slot].mPoint)
            ++tree[k];
        const int parent = k + (k & -k);
        if (parent <= slots)
            tree[parent] += tree[k];
    }
    ZozFree(aux->mTree);
    aux->mTree = tree;
    aux->mTreeSlots = slots;
    aux->mTreeBelowHead = 0;
    aux->mHintIndex = -1;
    return true;
}

bool ZozConnectionArray::HasTree() const
{
    return mBlock->mAux && mBlock->mAux->mTree;
}

void ZozConnectionArray::DropTree() const
{
    if (Aux* aux = mBlock->mAux) {
        ZozFree(aux->mTree);
        aux->mTree = nullptr;
        aux->mTreeSlots = 0;
        aux->mTreeBelowHead = 0;
        aux->mHintIndex = -1;
    }
}

bool ZozConnectionArray::MakeRoomPastEnd()
{
    // Nearly every growth is one of two: a list's first block, when the room it was offered is in use or it has
    // none, and the move of a full room's entries to a block twice its size. Neither has an index, tree, holes or
    // gap to carry (a room holds fewer entries than an index or a tree needs, and its entries start at slot 0
    // here), so both are made without the general path. On failure the hooks throw and the list stays as it was.
    Block* block = mBlock;
    if (!block) {
        block = static_cast<Block*>(ZozMalloc(sItemOffset + size_t(kFirstCapacity) * sizeof(Entry)));
        *block = Block{0, kFirstCapacity, 0, 0, nullptr};
        mBlock = block;
        return true;
    }
    if (block->mHead == 0 && InRoom()) {
        assert(!block->mAux && block->mCount == block->mEnd && block->mEnd == Room::sEntries);
        constexpr int kGrown = 2 * Room::sEntries;
        Block* moved = static_cast<Block*>(ZozMalloc(sItemOffset + size_t(kGrown) * sizeof(Entry)));
        *moved = Block{block->mCount, kGrown, 0, block->mEnd, nullptr};
        mBlock = moved;
        Entry* items = Items();
        for (int slot = 0; slot < Room::sEntries; ++slot)
            items[slot] = mRoom->mEntries[slot];
        // The room is free for the other list.
        mRoom->mHeader.mCapacity = 0;
        return true;
    }
    // Holes and the gap at the front are taken back once they are as many as half the entries: every move of the
    // entries then buys as many inserts, so a list used as a queue stays linear.
    if (block->mEnd - block->mCount > 0 && block->mEnd - block->mCount >= block->mCount / 2) {
        Compact();
        return true;
    }
    if (block->mCapacity > INT32_MAX / 2)
        return false;
    Grow();
    return true;
}

void ZozConnectionArray::Grow()
{
    static_assert(offsetof(Room, mEntries) == sItemOffset, "a room reads as a block");
    // A list without a block got its first in MakeRoomPastEnd.
    assert(mBlock);
    const int capacity = mBlock->mCapacity;
    const int grown = capacity * 2;
    const uint64_t bytes = ZozAllocSize(uint64_t(grown), sizeof(Entry)) + sItemOffset;
    // On failure the hooks throw and the old block stays.
    Block* block = nullptr;
    if (InRoom()) {
        // The entries leave the room, which another list may take then.
        block = static_cast<Block*>(ZozMalloc(size_t(bytes)));
        std::memcpy(static_cast<void*>(block), mBlock, sItemOffset + size_t(capacity) * sizeof(Entry));
        mRoom->mHeader.mCapacity = 0;
    } else {
        block = static_cast<Block*>(ZozRealloc(mBlock, size_t(bytes)));
    }
    block->mCapacity = grown;
    mBlock = block;
    // The tree covers every slot; without memory for a larger one the holes close instead and it goes.
    if (HasTree() && !BuildTree()) {
        Compact();
        DropTree();
    }
}

void ZozConnectionArray::Compact()
{
    const int head = mBlock->mHead;
    const int end = mBlock->mEnd;
    if (head == 0 && end == mBlock->mCount)
        return;
    Entry* items = Items();
    PeerIndex* index = mBlock->mAux ? mBlock->mAux->mIndex : nullptr;
    int to = 0;
    for (int slot = head; slot < end; ++slot) {
        if (!items[slot].mPoint)
            continue;
        if (index) {
            PeerIndex::Slot* known = index->Lookup(items[slot].mPoint);
            if (known && known->mFirst == slot)
                known->mFirst = to;
        }
        items[to++] = items[slot];
    }
    mBlock->mHead = 0;
    mBlock->mEnd = to;
    DropTree();
}

int ZozConnectionArray::InsertWithAux(int index, const Entry& entry)
{
    if (index < 0)
        return -1;
    assert(entry.mPoint);
    ForgetEnds();
    // The entry may lie in the block that is about to move.
    const Entry local = entry;
    const int count = GetCount();
    const int pos = index < count ? index : count;
    if (mBlock && HasHoles() && pos < count)
        Compact();
    if (pos == 0 && count > 0 && mBlock->mHead > 0) {
        const int slot = --mBlock->mHead;
        Items()[slot] = local;
        ++mBlock->mCount;
        if (HasTree()) {
            // The slot may be one whose entry left the head without the tree knowing: it is counted already.
            Aux* aux = mBlock->mAux;
            int counted = 0;
            for (int k = slot + 1; k > 0; k -= k & -k)
                counted += aux->mTree[k];
            for (int k = slot; k > 0; k -= k & -k)
                counted -= aux->mTree[k];
            aux->mTreeBelowHead -= counted;
            TreeAdd(slot, 1 - counted);
        }
        Index(slot, true);
        return 0;
    }
    if (!MakeRoomForOne())
        return -1;
    Entry* items = Items();
    if (pos < count) {
        const int slot = mBlock->mHead + pos;
        std::memmove(static_cast<void*>(items + slot + 1), items + slot, size_t(count - pos) * sizeof(Entry));
        items[slot] = local;
        ++mBlock->mCount;
        ++mBlock->mEnd;
        DropIndex();
        DropTree();
        return pos;
    }
    const int slot = mBlock->mEnd++;
    items[slot] = local;
    ++mBlock->mCount;
    if (HasTree())
        TreeAdd(slot, 1);
    Index(slot, false);
    return pos;
}

void ZozConnectionArray::RemoveWithAux(int index)
{
    ForgetEnds();
    const int count = mBlock->mCount;
    Entry* items = Items();
    const Aux* aux = mBlock->mAux;
    if (count == 1) {
        if (aux) {
            DropIndex();
            DropTree();
        }
        mBlock->mCount = 0;
        mBlock->mHead = 0;
        mBlock->mEnd = 0;
        return;
    }
    // Without a tree the list has no holes: the first and the last entry leave by moving an end, and from inside
    // a short list the entries behind move up.
    if (!aux || !aux->mTree) {
        const int slot = mBlock->mHead + index;
        if (index == 0 || index == count - 1) {
            if (aux && aux->mIndex)
                Unindex(slot);
            if (index == 0)
                ++mBlock->mHead;
            else
                --mBlock->mEnd;
            mBlock->mCount = count - 1;
            return;
        }
        if (count < kIndexedCount || !BuildTree()) {
            std::memmove(static_cast<void*>(items + slot), items + slot + 1, size_t(count - index - 1) * sizeof(Entry));
            --mBlock->mEnd;
            mBlock->mCount = count - 1;
            DropIndex();
            return;
        }
    }
    // A long list leaves a hole. The tree stays once made, holes or not, until the list's entries move.
    RemoveSlot(SlotOf(index));
}

void ZozConnectionArray::RemoveSlot(int slot)
{
    ForgetEnds();
    const int count = mBlock->mCount;
    Entry* items = Items();
    Unindex(slot);
    items[slot].mPoint = nullptr;
    if (slot == mBlock->mHead) {
        // The head steps past the slot below, so the tree's count of it is never read on its own.
        Aux* aux = mBlock->mAux;
        ++aux->mTreeBelowHead;
        aux->mHintIndex = -1;
    } else {
        TreeAdd(slot, -1);
    }
    mBlock->mCount = count - 1;
    while (mBlock->mEnd > mBlock->mHead && !items[mBlock->mEnd - 1].mPoint)
        --mBlock->mEnd;
    while (mBlock->mHead < mBlock->mEnd && !items[mBlock->mHead].mPoint)
        ++mBlock->mHead;
    if (mBlock->mEnd - mBlock->mHead - mBlock->mCount > mBlock->mCount)
        Compact();
}

int ZozConnectionArray::FindPastHead(const ZozConnectionPoint* peer) const
{
    if (!mBlock || !peer)
        return -1;
    const Entry* items = Items();
    Aux* aux = mBlock->mAux;
    if (aux && aux->mIndex) {
        const PeerIndex::Slot* slot = aux->mIndex->Lookup(peer);
        if (!slot)
            return -1;
        const int index = IndexOf(slot->mFirst);
        if (aux->mTree) {
            aux->mHintIndex = index;
            aux->mHintSlot = slot->mFirst;
        }
        if (slot->mFirst - mBlock->mHead < kCheapScan)
            DropShallowIndex();
        else
            aux->mShallow = 0;
        return index;
    }
    int found = -1;
    int position = 0;
    int slot = mBlock->mHead;
    for (; slot < mBlock->mEnd; ++slot) {
        if (items[slot].mPoint == peer) {
            found = position;
            break;
        }
        if (items[slot].mPoint)
            ++position;
    }
    // The removal that follows a search then finds its slot without a walk of the tree.
    if (found >= 0 && aux && aux->mTree) {
        aux->mHintIndex = found;
        aux->mHintSlot = slot;
    }
    const int count = mBlock->mCount;
    const int scanned = slot - mBlock->mHead + 1;
    if (count >= kIndexedCount && scanned > kCheapScan && (aux = GetAux())) {
        aux->mScanned = aux->mScanned > INT_MAX - scanned ? INT_MAX : aux->mScanned + scanned;
        if (aux->mScanned / 2 >= count)
            BuildIndex();
    }
    return found;
}

bool ZozConnectionArray::RemoveFirst(const ZozConnectionPoint* peer)
{
    if (!mBlock || !peer)
        return false;
    // A long list with holes knows the slot of the peer's first entry: no position is needed to remove it.
    const Aux* aux = mBlock->mAux;
    if (aux && aux->mIndex && aux->mTree && mBlock->mCount > 1) {
        const PeerIndex::Slot* known = aux->mIndex->Lookup(peer);
        if (!known)
            return false;
        RemoveSlot(known->mFirst);
        return true;
    }
    const int index = Find(peer);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}

void ZozConnectionArray::PrefetchFind(const ZozConnectionPoint* peer) const
{
    // A short list is scanned from its head, which the caller has just read.
    const Aux* aux = mBlock ? mBlock->mAux : nullptr;
    if (!aux || !aux->mIndex || !peer)
        return;
    PeerIndex* index = aux->mIndex;
    __builtin_prefetch(&index->Slots()[PeerHash(peer) & index->mMask]);
}

int ZozConnectionArray::PeersAfter(int index, const ZozConnectionPoint** peers, int count) const
{
    if (!mBlock || index < 0 || index + 1 >= mBlock->mCount || count <= 0)
        return 0;
    // Found from the entry's slot by stepping over the holes, a few of them at most: no search per position.
    constexpr int kHolesCrossed = 16;
    const Entry* items = Items();
    int written = 0;
    for (int slot = SlotOf(index) + 1, end = mBlock->mEnd, holes = 0; slot < end && written < count; ++slot) {
        if (items[slot].mPoint)
            peers[written++] = items[slot].mPoint;
        else if (++holes > kHolesCrossed)
            break;
    }
    return written;
}

void ZozConnectionArray::FreeBlock()
{
    if (Aux* aux = mBlock->mAux) {
        ZozFree(aux->mIndex);
        ZozFree(aux->mTree);
        ZozFree(aux->mEnds);
        ZozFree(aux);
    }
    if (InRoom())
        mRoom->mHeader.mCapacity = 0;
    else
        ZozFree(mBlock);
    mBlock = nullptr;
}

bool ZozConnectionArray::KnownEnds(int first, int count, uint64_t stamp, uintptr_t* ends) const
{
    const Aux* aux = mBlock ? mBlock->mAux : nullptr;
    if (!aux || !aux->mEnds || aux->mEndsStamp != stamp || first < 0 || count <= 0 || first + count > aux->mEndsFilled)
        return false;
    std::memcpy(ends, aux->mEnds + first, size_t(count) * sizeof(uintptr_t));
    return true;
}

void ZozConnectionArray::KeepEnds(int first, int count, uint64_t stamp, const uintptr_t* ends) const
{
    const int total = GetCount();
    if (total < kIndexedCount || first < 0 || count <= 0 || first + count > total)
        return;
    Aux* aux = first == 0 ? GetAux() : mBlock->mAux;
    if (!aux)
        return;
    if (first == 0) {
        aux->mEndsFilled = 0;
        aux->mEndsStamp = stamp;
        if (aux->mEndsCapacity < total) {
            ZozFree(aux->mEnds);
            aux->mEndsCapacity = 0;
            aux->mEnds = static_cast<uintptr_t*>(ZozMallocOrNull(size_t(total) * sizeof(uintptr_t)));
            if (!aux->mEnds)
                return;
            aux->mEndsCapacity = total;
        }
    } else if (aux->mEndsStamp != stamp || aux->mEndsFilled != first || first + count > aux->mEndsCapacity) {
        return;
    }
    std::memcpy(aux->mEnds + first, ends, size_t(count) * sizeof(uintptr_t));
    aux->mEndsFilled = first + count;
}

void ZozConnectionArray::DropShallowIndex() const
{
    // A list torn down from its front, after a run of searches deep inside it, keeps being searched near the head,
    // where a scan is as quick as a look-up, and each removal would still update the index. Rebuilding it, should
    // deep searches come back, costs what the searches scan first: twice the list, as often as a quarter of the
    // list has gone in between, so every operation stays of constant cost.
    Aux* aux = mBlock->mAux;
    if (++aux->mShallow * 4 >= mBlock->mCount)
        DropIndex();
}

void ZozConnectionArray::DropIndex() const
{
    Aux* aux = mBlock ? mBlock->mAux : nullptr;
    if (!aux)
        return;
    aux->mScanned = 0;
    aux->mShallow = 0;
    if (aux->mIndex) {
        ZozFree(aux->mIndex);
        aux->mIndex = nullptr;
    }
}

void ZozConnectionArray::BuildIndex() const
{
    DropIndex();
    Aux* aux = GetAux();
    if (!aux)
        return;
    const int count = mBlock->mCount;
    uint32_t slots = 64;
    while (slots < uint32_t(count) * 2u + 2u && slots < (1u << 31))
        slots *= 2;
    // Only a speed-up: without memory the searches scan as before.
    PeerIndex* index = static_cast<PeerIndex*>(ZozCallocOrNull(1, PeerIndex::BytesFor(slots)));
    if (!index)
        return;
    index->mMask = slots - 1;
    index->mUsed = 0;
    const Entry* items = Items();
    for (int slot = mBlock->mHead; slot < mBlock->mEnd; ++slot) {
        if (!items[slot].mPoint)
            continue;
        if (PeerIndex::Slot* known = index->Lookup(items[slot].mPoint))
            ++known->mCount;
        else
            index->Insert(items[slot].mPoint, slot);
    }
    aux->mIndex = index;
}

void ZozConnectionArray::Unindex(int slot) const
{
    PeerIndex* index = mBlock->mAux ? mBlock->mAux->mIndex : nullptr;
    if (!index)
        return;
    const Entry* items = Items();
    const ZozConnectionPoint* peer = items[slot].mPoint;
    PeerIndex::Slot* known = index->Lookup(peer);
    if (!known) {
        DropIndex();
        return;
    }
    if (--known->mCount == 0) {
        index->Erase(known);
    } else if (known->mFirst == slot) {
        int next = slot + 1;
        while (next < mBlock->mEnd && items[next].mPoint != peer)
            ++next;
        // The count said there was another entry: without it the index is wrong, so it goes.
        if (next == mBlock->mEnd) {
            DropIndex();
            return;
        }
        known->mFirst = next;
    }
    if (slot == mBlock->mHead)
        DropShallowIndex();
}

void ZozConnectionArray::Index(int slot, bool first) const
{
    PeerIndex* index = mBlock->mAux ? mBlock->mAux->mIndex : nullptr;
    if (!index)
        return;
    const ZozConnectionPoint* peer = Items()[slot].mPoint;
    if (PeerIndex::Slot* known = index->Lookup(peer)) {
        ++known->mCount;
        if (first)
            known->mFirst = slot;
        return;
    }
    if (index->Full()) {
        // Rebuilt at twice the size, the new entry included.
        BuildIndex();
        return;
    }
    index->Insert(peer, slot);
}

} // namespace zudavi
