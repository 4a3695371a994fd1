#pragma once
// A chained hash table over a bucket count fixed at construction. A key's bucket is its 32-bit hash modulo the
// bucket count, taken unsigned; a new key is linked at the head of its bucket's chain; iteration runs bucket by
// bucket, each chain from head to tail. Callers that hash pointers therefore see an order that changes from run
// to run, and must let equality alone decide what is shared.

#include <cstdint>
#include <new>
#include <utility>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

// Equality through the key's own operator==.
template <typename KEY> struct ZozDefaultComparator
{
    bool operator()(const KEY& a, const KEY& b) const { return a == b; }
};

// Leaves a value alone when its entry goes.
template <typename VALUE> struct ZozNoOpDestruct
{
    void operator()(VALUE&) const {}
};

template <typename KEY, typename VALUE, typename HASH, typename EQUAL = ZozDefaultComparator<KEY>,
          typename DESTRUCT = ZozNoOpDestruct<VALUE>>
class ZozHashMap
{
public:
    struct Entry
    {
        KEY mKey;
        VALUE mValue;
        Entry* mNext;
    };

    class Iterator
    {
    public:
        Iterator(const ZozHashMap* map, int bucket, Entry* entry) : mMap(map), mBucket(bucket), mEntry(entry) {}
        Entry& operator*() const { return *mEntry; }
        Entry* operator->() const { return mEntry; }
        bool operator==(const Iterator& other) const { return mEntry == other.mEntry; }
        bool operator!=(const Iterator& other) const { return mEntry != other.mEntry; }
        Iterator& operator++()
        {
            mEntry = mEntry->mNext;
            if (!mEntry) {
                const int start = mBucket + 1;
                mEntry = mMap->FirstFrom(start, mBucket);
            }
            return *this;
        }

    private:
        const ZozHashMap* mMap;
        int mBucket;
        Entry* mEntry;
    };

    // A count below 1 is taken as 1.
    explicit ZozHashMap(int bucketCount) : mBucketCount(bucketCount < 1 ? 1 : bucketCount)
    {
        mBuckets = static_cast<Entry**>(ZozCalloc(size_t(mBucketCount), sizeof(Entry*)));
        if (!mBuckets)
            throw std::bad_alloc();
    }
    ~ZozHashMap()
    {
        Clear();
        ZozFree(mBuckets);
    }
    ZozHashMap(const ZozHashMap&) = delete;
    ZozHashMap& operator=(const ZozHashMap&) = delete;

    int GetBucketCount() const { return mBucketCount; }
    int GetCount() const { return mCount; }

    // Frees every entry; the bucket count stays.
    void Clear()
    {
        for (int b = 0; b < mBucketCount; ++b) {
            Entry* entry = mBuckets[b];
            while (entry) {
                Entry* next = entry->mNext;
                DESTRUCT()(entry->mValue);
                ZozDelete(entry);
                entry = next;
            }
            mBuckets[b] = nullptr;
        }
        mCount = 0;
    }

    // The entry whose key equals key, or null.
    Entry* FindEntry(const KEY& key) const
    {
        for (Entry* entry = mBuckets[BucketOf(key)]; entry; entry = entry->mNext)
            if (EQUAL()(entry->mKey, key))
                return entry;
        return nullptr;
    }
    // The value stored under key, or null.
    VALUE* Find(const KEY& key) const
    {
        Entry* entry = FindEntry(key);
        return entry ? &entry->mValue : nullptr;
    }

    // The value slot of key; a missing key gets a new entry, value-initialised, at the head of its chain.
    VALUE& operator[](const KEY& key)
    {
        const int bucket = BucketOf(key);
        for (Entry* entry = mBuckets[bucket]; entry; entry = entry->mNext)
            if (EQUAL()(entry->mKey, key))
                return entry->mValue;
        Entry* entry = ZozNew<Entry>(Entry{key, VALUE{}, mBuckets[bucket]});
        mBuckets[bucket] = entry;
        ++mCount;
        return entry->mValue;
    }

    Iterator begin() const
    {
        int bucket = 0;
        Entry* first = FirstFrom(0, bucket);
        return Iterator(this, bucket, first);
    }
    Iterator end() const { return Iterator(this, mBucketCount, nullptr); }

private:
    int BucketOf(const KEY& key) const { return int(uint32_t(HASH()(key)) % uint32_t(mBucketCount)); }

    // The head of the first non-empty bucket at or after start; bucket receives its index.
    Entry* FirstFrom(int start, int& bucket) const
    {
        for (bucket = start; bucket < mBucketCount; ++bucket)
            if (mBuckets[bucket])
                return mBuckets[bucket];
        return nullptr;
    }

    Entry** mBuckets = nullptr;
    int mBucketCount;
    int mCount = 0;
};

} // namespace zudavi
