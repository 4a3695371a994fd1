#pragma once
// Ordered associative containers over one red-black tree. Keys are ordered by a
// stateless comparison object, always called as compare(stored key, searched key);
// records come from an allocator object constructed with the record size. No key
// occurs twice: inserting an existing key keeps the existing entry untouched.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozrollback.h"

namespace zudavi {

class ZozObject;

template <typename FIRST, typename SECOND> struct ZozPair
{
    ZozPair() : mFirst(), mSecond() {}
    ZozPair(const FIRST& first, const SECOND& second) : mFirst(first), mSecond(second) {}

    FIRST mFirst;
    SECOND mSecond;
};

// Comparison objects: negative when a orders before b, 0 for the same key, positive otherwise.

template <typename T> struct ZozLessCompare
{
    int operator()(const T& a, const T& b) const { return a < b ? -1 : (b < a ? 1 : 0); }
};

// strcmp order through the string's own comparison.
struct ZozStringCompare
{
    template <typename STRING> int operator()(const STRING& a, const STRING& b) const { return a.Compare(b); }
};

// strcasecmp order through the string's own comparison.
struct ZozStringCompareNoCase
{
    template <typename STRING> int operator()(const STRING& a, const STRING& b) const { return a.CompareNoCase(b); }
};

struct ZozCharPtrCompare
{
    int operator()(const char* a, const char* b) const { return std::strcmp(a, b); }
};

// Orders class ids by the address of the record they point at; a class id is one record pointer.
struct ZozClassIdCompare
{
    template <typename CLASSID> int operator()(const CLASSID& a, const CLASSID& b) const
    {
        static_assert(sizeof(CLASSID) == sizeof(uintptr_t) && std::is_trivially_copyable_v<CLASSID>,
                      "a class id is a single record pointer");
        uintptr_t first = 0;
        uintptr_t second = 0;
        std::memcpy(&first, &a, sizeof first);
        std::memcpy(&second, &b, sizeof second);
        return first < second ? -1 : (second < first ? 1 : 0);
    }
};

// One allocation per record through the hooks.
class ZozBaseAllocator
{
public:
    explicit ZozBaseAllocator(size_t recordSize) : mRecordSize(recordSize) {}

    void* AllocateRecords(size_t count = 1) { return ZozMalloc(ZozAllocSize(count, mRecordSize)); }
    void FreeMemory(void* record) { ZozFree(record); }
    void Reserve(int) {}

private:
    uint64_t mRecordSize;
};

// Records carved from pooled blocks, released only with the allocator. Each new block holds
// an eighth of the slots held so far (2 while that is 0). A freed record's slot serves the
// next single record: a page whose values are reverted and overridden again and again (the
// producer cameras, reset at every clear of their scene) would otherwise grow for as long
// as it lives.
class ZozHungryAllocator
{
public:
    explicit ZozHungryAllocator(size_t recordSize)
        : mRecordSize(recordSize < sizeof(void*) ? sizeof(void*) : recordSize)
    {
    }
    ~ZozHungryAllocator();
    ZozHungryAllocator(const ZozHungryAllocator&) = delete;
    ZozHungryAllocator& operator=(const ZozHungryAllocator&) = delete;

    void* AllocateRecords(size_t count = 1);
    void FreeMemory(void* record);
    // Adds a block of the given number of slots; nothing for count <= 0.
    void Reserve(int count);
    // Reserve over storage for count slots that the owner keeps for as long as the allocator: the block costs
    // no allocation and is not freed with the others. Once per allocator.
    void ReserveIn(void* storage, int count);

private:
    struct Block
    {
        Block* mNext;
        char* mStart;
        char* mFree;
        char* mEnd;
    };

    Block* AddBlock(uint64_t slots);
    Block* PushBlock(Block* block, char* start, uint64_t slots);

    uint64_t mRecordSize;
    uint64_t mTotalSlots = 0;
    Block* mBlocks = nullptr;
    // Freed slots, each holding the next one's address.
    void* mFreeRecords = nullptr;
    // The descriptor of the block given to ReserveIn.
    Block mKeptBlock = {};
};

// How a tree reads the key and the value of its payload: a map stores ZozPair<const key,
// value>, a set stores the key itself.
template <typename DATA> struct ZozRedBlackTreeTraits
{
    typedef DATA KeyType;
    typedef DATA ValueType;
    static const KeyType& Key(const DATA& data) { return data; }
    static const ValueType& Value(const DATA& data) { return data; }
    // A set's value is its key: never writable in place.
    static const ValueType& Value(DATA& data) { return data; }
};

template <typename KEY, typename VALUE> struct ZozRedBlackTreeTraits<ZozPair<const KEY, VALUE>>
{
    typedef KEY KeyType;
    typedef VALUE ValueType;
    static const KeyType& Key(const ZozPair<const KEY, VALUE>& data) { return data.mFirst; }
    static const ValueType& Value(const ZozPair<const KEY, VALUE>& data) { return data.mSecond; }
    static ValueType& Value(ZozPair<const KEY, VALUE>& data) { return data.mSecond; }
};

template <typename DATA, typename COMPARE, typename ALLOCATOR> class ZozRedBlackTree
{
    typedef ZozRedBlackTreeTraits<DATA> Traits;

public:
    typedef DATA DataType;
    typedef typename Traits::KeyType KeyType;
    typedef typename Traits::ValueType ValueType;

    class RecordType
    {
    public:
        enum EColor { eRed = 0, eBlack = 1 };

        explicit RecordType(const DATA& data) : mData(data) {}
        // Built in place from the pair's two halves: no whole pair is copied on the way in.
        template <typename FIRST, typename SECOND>
        RecordType(const FIRST& first, const SECOND& second) : mData(first, second)
        {
        }

        const KeyType& GetKey() const { return Traits::Key(mData); }
        decltype(auto) GetValue() { return Traits::Value(mData); }
        const ValueType& GetValue() const { return Traits::Value(mData); }

        RecordType* Minimum() { return const_cast<RecordType*>(static_cast<const RecordType*>(this)->Minimum()); }
        const RecordType* Minimum() const
        {
            const RecordType* record = this;
            while (record->mLeft)
                record = record->mLeft;
            return record;
        }

        RecordType* Maximum() { return const_cast<RecordType*>(static_cast<const RecordType*>(this)->Maximum()); }
        const RecordType* Maximum() const
        {
            const RecordType* record = this;
            while (record->mRight)
                record = record->mRight;
            return record;
        }

        RecordType* Successor() { return const_cast<RecordType*>(static_cast<const RecordType*>(this)->Successor()); }
        const RecordType* Successor() const
        {
            if (mRight)
                return mRight->Minimum();
            const RecordType* child = this;
            const RecordType* parent = mParent;
            while (parent && child == parent->mRight) {
                child = parent;
                parent = parent->mParent;
            }
            return parent;
        }

        DATA mData;
        RecordType* mParent = nullptr;
        RecordType* mLeft = nullptr;
        RecordType* mRight = nullptr;
        unsigned int mColor : 2 = eRed;
        unsigned int mUnused : 30 = 0;
    };

    ZozRedBlackTree() : mAllocator(sizeof(RecordType)) {}

    ZozRedBlackTree(const ZozRedBlackTree& other) : mAllocator(sizeof(RecordType)) { CopyFrom(other); }

    ZozRedBlackTree& operator=(const ZozRedBlackTree& other)
    {
        if (this == &other)
            return *this;
        Clear();
        CopyFrom(other);
        return *this;
    }

    ~ZozRedBlackTree() { Clear(); }

    ZozPair<RecordType*, bool> Insert(const DATA& data) { return InsertKeyed(Traits::Key(data), data); }

    // Searches with the key alone and builds the record from the arguments only when the key is absent: an
    // insert of a key already there copies nothing.
    template <typename... ARGS> ZozPair<RecordType*, bool> InsertKeyed(const KeyType& key, const ARGS&... args)
    {
        RecordType* parent = nullptr;
        int order = 0;
        for (RecordType* record = mRoot; record;) {
            order = COMPARE()(record->GetKey(), key);
            if (order == 0)
                return ZozPair<RecordType*, bool>(record, false);
            parent = record;
            record = order < 0 ? record->mRight : record->mLeft;
        }
        // Allocation may throw; the tree is untouched until here.
        RecordType* record = NewRecord(args...);
        record->mParent = parent;
        if (!parent)
            mRoot = record;
        else if (order < 0)
            parent->mRight = record;
        else
            parent->mLeft = record;
        ++mSize;
        RebalanceAfterInsert(record);
        return ZozPair<RecordType*, bool>(record, true);
    }

    // Inserts a key above every key held, built from the arguments: last is the tree's maximum record (null for
    // an empty tree), whose right child the new record becomes, where Insert's descent would put it too, and the
    // same rebalancing follows, so both give the same tree.
    template <typename... ARGS> RecordType* InsertAboveMaximum(RecordType* last, const ARGS&... args)
    {
        assert(last == Maximum());
        RecordType* record = NewRecord(args...);
        assert(!last || COMPARE()(last->GetKey(), record->GetKey()) < 0);
        record->mParent = last;
        if (!last)
            mRoot = record;
        else
            last->mRight = record;
        ++mSize;
        RebalanceAfterInsert(record);
        return record;
    }

    RecordType* Find(const KeyType& key) { return const_cast<RecordType*>(std::as_const(*this).Find(key)); }
    const RecordType* Find(const KeyType& key) const
    {
        const RecordType* record = mRoot;
        while (record) {
            int order = COMPARE()(record->GetKey(), key);
            if (order == 0)
                return record;
            record = order < 0 ? record->mRight : record->mLeft;
        }
        return nullptr;
    }

    bool Remove(const KeyType& key)
    {
        RecordType* record = Find(key);
        if (!record)
            return false;
        RemoveNode(record);
        --mSize;
        DestroyRecord(record);
        return true;
    }

    RecordType* Minimum() { return mRoot ? mRoot->Minimum() : nullptr; }
    const RecordType* Minimum() const { return mRoot ? mRoot->Minimum() : nullptr; }
    RecordType* Maximum() { return mRoot ? mRoot->Maximum() : nullptr; }
    const RecordType* Maximum() const { return mRoot ? mRoot->Maximum() : nullptr; }

    RecordType* UpperBound(const KeyType& key) { return const_cast<RecordType*>(std::as_const(*this).UpperBound(key)); }
    const RecordType* UpperBound(const KeyType& key) const
    {
        const RecordType* candidate = nullptr;
        const RecordType* record = mRoot;
        while (record) {
            if (COMPARE()(record->GetKey(), key) > 0) {
                candidate = record;
                record = record->mLeft;
            } else {
                record = record->mRight;
            }
        }
        return candidate;
    }

    void Clear()
    {
        ClearSubtree(mRoot);
        mRoot = nullptr;
        mSize = 0;
    }

    void Reserve(int count) { mAllocator.Reserve(count); }
    void ReserveIn(void* storage, int count) { mAllocator.ReserveIn(storage, count); }
    int GetSize() const { return mSize; }

private:
    typedef typename RecordType::EColor EColor;

    static bool IsRed(const RecordType* record) { return record && record->mColor == RecordType::eRed; }
    static bool IsBlack(const RecordType* record) { return !IsRed(record); }
    static void SetColor(RecordType* record, EColor color)
    {
        if (record)
            record->mColor = color;
    }

    template <typename... ARGS> RecordType* NewRecord(const ARGS&... args)
    {
        void* memory = mAllocator.AllocateRecords(1);
        ZozRollback unallocate([this, memory] { mAllocator.FreeMemory(memory); });
        RecordType* record = new (memory) RecordType(args...);
        unallocate.Dismiss();
        return record;
    }

    void DestroyRecord(RecordType* record)
    {
        record->~RecordType();
        mAllocator.FreeMemory(record);
    }

    void ClearSubtree(RecordType* record)
    {
        if (!record)
            return;
        ClearSubtree(record->mLeft);
        ClearSubtree(record->mRight);
        DestroyRecord(record);
    }

    void CopyFrom(const ZozRedBlackTree& other)
    {
        if (!other.mRoot)
            return;
        // Every record made so far is linked in, so clearing releases it.
        ZozRollback clear([this] { Clear(); });
        CopySubtree(other.mRoot, nullptr, &mRoot);
        clear.Dismiss();
        mSize = other.mSize;
    }

    void CopySubtree(const RecordType* source, RecordType* parent, RecordType** link)
    {
        RecordType* copy = NewRecord(source->mData);
        copy->mColor = source->mColor;
        copy->mParent = parent;
        *link = copy;
        if (source->mLeft)
            CopySubtree(source->mLeft, copy, &copy->mLeft);
        if (source->mRight)
            CopySubtree(source->mRight, copy, &copy->mRight);
    }

    // Puts replacement (possibly null) where record hangs under its parent, or at the root.
    void ReplaceInParent(RecordType* record, RecordType* replacement)
    {
        RecordType* parent = record->mParent;
        if (!parent)
            mRoot = replacement;
        else if (parent->mLeft == record)
            parent->mLeft = replacement;
        else
            parent->mRight = replacement;
    }

    void RotateLeft(RecordType* x)
    {
        if (!x || !x->mRight)
            return;
        RecordType* y = x->mRight;
        x->mRight = y->mLeft;
        if (y->mLeft)
            y->mLeft->mParent = x;
        y->mParent = x->mParent;
        ReplaceInParent(x, y);
        y->mLeft = x;
        x->mParent = y;
    }

    void RotateRight(RecordType* x)
    {
        if (!x || !x->mLeft)
            return;
        RecordType* y = x->mLeft;
        x->mLeft = y->mRight;
        if (y->mRight)
            y->mRight->mParent = x;
        y->mParent = x->mParent;
        ReplaceInParent(x, y);
        y->mRight = x;
        x->mParent = y;
    }

    void RebalanceAfterInsert(RecordType* record)
    {
        RecordType* n = record;
        while (n->mParent && IsRed(n->mParent)) {
            // A red parent is never the root, so the grandparent exists.
            RecordType* p = n->mParent;
            RecordType* g = p->mParent;
            RecordType* u = p == g->mLeft ? g->mRight : g->mLeft;
            if (IsRed(u)) {
                p->mColor = RecordType::eBlack;
                u->mColor = RecordType::eBlack;
                g->mColor = RecordType::eRed;
                n = g;
                continue;
            }
            if (n == p->mRight && p == g->mLeft) {
                RotateLeft(p);
                n = p;
            } else if (n == p->mLeft && p == g->mRight) {
                RotateRight(p);
                n = p;
            }
            p = n->mParent;
            g = p->mParent;
            p->mColor = RecordType::eBlack;
            g->mColor = RecordType::eRed;
            if (n == p->mLeft && p == g->mLeft)
                RotateRight(g);
            else
                RotateLeft(g);
            break;
        }
        mRoot->mColor = RecordType::eBlack;
    }

    void RemoveNode(RecordType* x)
    {
        if (x->mLeft && x->mRight) {
            // The successor record itself moves into x's position; payloads stay put.
            RecordType* s = x->mRight->Minimum();
            RemoveNode(s);
            s->mColor = x->mColor;
            s->mParent = x->mParent;
            ReplaceInParent(x, s);
            s->mLeft = x->mLeft;
            if (s->mLeft)
                s->mLeft->mParent = s;
            s->mRight = x->mRight;
            if (s->mRight)
                s->mRight->mParent = s;
        } else if (RecordType* child = x->mLeft ? x->mLeft : x->mRight) {
            child->mParent = x->mParent;
            ReplaceInParent(x, child);
            if (x->mColor == RecordType::eBlack)
                RebalanceAfterRemove(x->mParent, child);
        } else {
            ReplaceInParent(x, nullptr);
            if (x->mColor == RecordType::eBlack)
                RebalanceAfterRemove(x->mParent, nullptr);
        }
        x->mParent = nullptr;
        x->mLeft = nullptr;
        x->mRight = nullptr;
    }

    // n (possibly null, which counts as black) under p has one black record too few on its paths.
    void RebalanceAfterRemove(RecordType* p, RecordType* n)
    {
        for (;;) {
            if (IsRed(n)) {
                n->mColor = RecordType::eBlack;
                break;
            }
            if (!p)
                break;
            RecordType* w = n == p->mLeft ? p->mRight : p->mLeft;
            if (IsRed(w)) {
                p->mColor = RecordType::eRed;
                w->mColor = RecordType::eBlack;
                if (n == p->mLeft)
                    RotateLeft(p);
                else
                    RotateRight(p);
                w = n == p->mLeft ? p->mRight : p->mLeft;
            }
            // The short side's sibling always exists: its paths hold at least one black record.
            bool wChildrenBlack = IsBlack(w->mLeft) && IsBlack(w->mRight);
            if (IsBlack(p) && IsBlack(w) && wChildrenBlack) {
                w->mColor = RecordType::eRed;
                n = p;
                p = n->mParent;
                continue;
            }
            if (IsRed(p) && IsBlack(w) && wChildrenBlack) {
                w->mColor = RecordType::eRed;
                p->mColor = RecordType::eBlack;
                break;
            }
            if (n == p->mLeft && IsBlack(w) && IsRed(w->mLeft) && IsBlack(w->mRight)) {
                w->mColor = RecordType::eRed;
                w->mLeft->mColor = RecordType::eBlack;
                RotateRight(w);
                w = p->mRight;
            } else if (n == p->mRight && IsBlack(w) && IsBlack(w->mLeft) && IsRed(w->mRight)) {
                w->mColor = RecordType::eRed;
                w->mRight->mColor = RecordType::eBlack;
                RotateLeft(w);
                w = p->mLeft;
            }
            w->mColor = p->mColor;
            p->mColor = RecordType::eBlack;
            if (n == p->mLeft) {
                SetColor(w->mRight, RecordType::eBlack);
                RotateLeft(p);
            } else {
                SetColor(w->mLeft, RecordType::eBlack);
                RotateRight(p);
            }
            break;
        }
        if (mRoot)
            mRoot->mColor = RecordType::eBlack;
    }

    RecordType* mRoot = nullptr;
    ALLOCATOR mAllocator;
    int mSize = 0;
};

template <typename KEY, typename VALUE, typename COMPARE = ZozLessCompare<KEY>, typename ALLOCATOR = ZozBaseAllocator>
class ZozMap
{
public:
    typedef ZozPair<const KEY, VALUE> KeyValuePair;
    typedef ZozRedBlackTree<KeyValuePair, COMPARE, ALLOCATOR> StorageType;
    typedef typename StorageType::RecordType RecordType;

    class ConstIterator;

    class Iterator
    {
    public:
        Iterator(RecordType* record = nullptr) : mRecord(record) {}
        KeyValuePair& operator*() const { return mRecord->mData; }
        KeyValuePair* operator->() const { return &mRecord->mData; }
        Iterator& operator++()
        {
            mRecord = mRecord->Successor();
            return *this;
        }
        bool operator==(const Iterator& other) const { return mRecord == other.mRecord; }
        bool operator!=(const Iterator& other) const { return mRecord != other.mRecord; }
        RecordType* GetRecord() const { return mRecord; }

    private:
        RecordType* mRecord;
    };

    class ConstIterator
    {
    public:
        ConstIterator(const RecordType* record = nullptr) : mRecord(record) {}
        ConstIterator(const Iterator& other) : mRecord(other.GetRecord()) {}
        const KeyValuePair& operator*() const { return mRecord->mData; }
        const KeyValuePair* operator->() const { return &mRecord->mData; }
        ConstIterator& operator++()
        {
            mRecord = mRecord->Successor();
            return *this;
        }
        bool operator==(const ConstIterator& other) const { return mRecord == other.mRecord; }
        bool operator!=(const ConstIterator& other) const { return mRecord != other.mRecord; }
        const RecordType* GetRecord() const { return mRecord; }

    private:
        const RecordType* mRecord;
    };

    ZozPair<RecordType*, bool> Insert(const KEY& key, const VALUE& value) { return mTree.InsertKeyed(key, key, value); }
    // Insert of a key above every key held, given the map's maximum record (null when empty): no search.
    RecordType* InsertAboveMaximum(RecordType* last, const KEY& key, const VALUE& value)
    {
        return mTree.InsertAboveMaximum(last, key, value);
    }

    RecordType* Find(const KEY& key) { return mTree.Find(key); }
    const RecordType* Find(const KEY& key) const { return mTree.Find(key); }
    bool Remove(const KEY& key) { return mTree.Remove(key); }

    RecordType* Minimum() { return mTree.Minimum(); }
    const RecordType* Minimum() const { return mTree.Minimum(); }
    RecordType* Maximum() { return mTree.Maximum(); }
    const RecordType* Maximum() const { return mTree.Maximum(); }
    RecordType* UpperBound(const KEY& key) { return mTree.UpperBound(key); }
    const RecordType* UpperBound(const KEY& key) const { return mTree.UpperBound(key); }

    void Clear() { mTree.Clear(); }
    void Reserve(int count) { mTree.Reserve(count); }
    // Reserve over storage the map's owner keeps (see ZozHungryAllocator::ReserveIn).
    void ReserveIn(void* storage, int count) { mTree.ReserveIn(storage, count); }
    int GetSize() const { return mTree.GetSize(); }
    bool Empty() const { return mTree.GetSize() == 0; }

    // Inserts the key with a default value when it is absent.
    VALUE& operator[](const KEY& key)
    {
        RecordType* record = mTree.Find(key);
        if (!record)
            record = mTree.InsertKeyed(key, key, VALUE()).mFirst;
        return record->mData.mSecond;
    }

    Iterator Begin() { return Iterator(mTree.Minimum()); }
    Iterator End() { return Iterator(); }
    ConstIterator Begin() const { return ConstIterator(mTree.Minimum()); }
    ConstIterator End() const { return ConstIterator(); }

private:
    StorageType mTree;
};

template <typename KEY, typename COMPARE = ZozLessCompare<KEY>, typename ALLOCATOR = ZozBaseAllocator> class ZozSet
{
public:
    typedef KEY Value;
    typedef ZozRedBlackTree<Value, COMPARE, ALLOCATOR> StorageType;
    typedef typename StorageType::RecordType RecordType;

    // Keys are never writable through an iterator.
    class Iterator
    {
    public:
        Iterator(const RecordType* record = nullptr) : mRecord(record) {}
        const Value& operator*() const { return mRecord->mData; }
        const Value* operator->() const { return &mRecord->mData; }
        Iterator& operator++()
        {
            mRecord = mRecord->Successor();
            return *this;
        }
        bool operator==(const Iterator& other) const { return mRecord == other.mRecord; }
        bool operator!=(const Iterator& other) const { return mRecord != other.mRecord; }
        const RecordType* GetRecord() const { return mRecord; }

    private:
        const RecordType* mRecord;
    };

    ZozPair<RecordType*, bool> Insert(const Value& key) { return mTree.Insert(key); }
    RecordType* Find(const Value& key) { return mTree.Find(key); }
    const RecordType* Find(const Value& key) const { return mTree.Find(key); }
    bool Remove(const Value& key) { return mTree.Remove(key); }

    RecordType* Minimum() { return mTree.Minimum(); }
    const RecordType* Minimum() const { return mTree.Minimum(); }
    RecordType* Maximum() { return mTree.Maximum(); }
    const RecordType* Maximum() const { return mTree.Maximum(); }

    Iterator Begin() const { return Iterator(mTree.Minimum()); }
    Iterator End() const { return Iterator(); }

    void Clear() { mTree.Clear(); }
    void Reserve(int count) { mTree.Reserve(count); }
    int GetSize() const { return mTree.GetSize(); }
    bool Empty() const { return mTree.GetSize() == 0; }

    bool operator==(const ZozSet& other) const
    {
        if (this == &other)
            return true;
        if (GetSize() != other.GetSize())
            return false;
        const RecordType* mine = mTree.Minimum();
        const RecordType* theirs = other.mTree.Minimum();
        for (; mine && theirs; mine = mine->Successor(), theirs = theirs->Successor())
            if (COMPARE()(mine->mData, theirs->mData) != 0)
                return false;
        return true;
    }

    bool operator!=(const ZozSet& other) const { return !(*this == other); }

    ZozSet Union(const ZozSet& other) const
    {
        ZozSet result(*this);
        for (const RecordType* record = other.mTree.Minimum(); record; record = record->Successor())
            result.Insert(record->mData);
        return result;
    }

    ZozSet Intersect(const ZozSet& other) const
    {
        ZozSet result;
        for (const RecordType* record = mTree.Minimum(); record; record = record->Successor())
            if (other.Find(record->mData))
                result.Insert(record->mData);
        return result;
    }

private:
    StorageType mTree;
};

// Key-to-value map with iteration by record pointer.
template <typename KEY, typename VALUE, typename COMPARE = ZozLessCompare<KEY>> class ZozSimpleMap
{
public:
    typedef ZozMap<KEY, VALUE, COMPARE, ZozBaseAllocator> MapType;
    typedef typename MapType::RecordType RecordType;
    typedef RecordType* Iterator;

    // The key's record; an existing key keeps its value.
    RecordType* Add(const KEY& key, const VALUE& value) { return mMap.Insert(key, value).mFirst; }

    RecordType* Find(const KEY& key) const { return const_cast<RecordType*>(mMap.Find(key)); }

    // The first record in key order holding the value (a linear walk).
    RecordType* Find(const VALUE& value) const requires(!std::is_same_v<KEY, VALUE>)
    {
        for (const RecordType* record = mMap.Minimum(); record; record = record->Successor())
            if (record->mData.mSecond == value)
                return const_cast<RecordType*>(record);
        return nullptr;
    }

    RecordType* GetFirst() const { return const_cast<RecordType*>(mMap.Minimum()); }
    RecordType* GetNext(const RecordType* record) const
    {
        return record ? const_cast<RecordType*>(record->Successor()) : nullptr;
    }

    void Remove(RecordType* record)
    {
        if (record)
            mMap.Remove(record->GetKey());
    }

    void Clear() { mMap.Clear(); }
    void Reserve(int count) { mMap.Reserve(count); }
    int GetCount() const { return mMap.GetSize(); }

private:
    MapType mMap;
};

template <typename KEY, typename COMPARE = ZozLessCompare<KEY>>
class ZozObjectMap : public ZozSimpleMap<KEY, ZozObject*, COMPARE>
{
public:
    typedef typename ZozSimpleMap<KEY, ZozObject*, COMPARE>::RecordType RecordType;

    ZozObject* Get(const RecordType* record) const { return record ? record->mData.mSecond : nullptr; }
};

// Destroys every ZozNew-made value in key order, then clears the map.
template <typename KEY, typename VALUE, typename COMPARE, typename ALLOCATOR>
void ZozMapDelete(ZozMap<KEY, VALUE*, COMPARE, ALLOCATOR>& map)
{
    for (auto record = map.Minimum(); record; record = record->Successor())
        ZozDelete(record->mData.mSecond);
    map.Clear();
}

} // namespace zudavi
