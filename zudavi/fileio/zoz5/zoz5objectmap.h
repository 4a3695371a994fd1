#pragma once
// The objects of a read by the name they were read under. A file of this generation names tens of thousands of
// objects and the read asks few of them again, so the map is one open table over one buffer of names: an entry
// costs no heap block of its own and a probe reads one slot array, not a chain of nodes. A key is a C string and
// a later entry of a name takes the earlier one's place. No entry holds a null object: a removed entry keeps its
// slot and name with a null object, which a lookup answers as absent and a later entry of that name fills again.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zudavi {

class ZozObject;

class Zoz5ObjectMap
{
public:
    // Every entry goes, entered or waiting; the room stays for the next read.
    void Clear()
    {
        mWaitingNames.clear();
        mWaiting.clear();
        mNames.clear();
        mSlots.assign(mSlots.size(), Slot{});
        mUsed = 0;
    }
    // Room for count more names without a rebuild of the table.
    void Reserve(size_t count)
    {
        EnterWaiting();
        const size_t wanted = mUsed + count;
        if (wanted > Limit(mSlots.size()))
            Rebuild(wanted);
    }
    void Set(const char* key, ZozObject* object)
    {
        EnterWaiting();
        const size_t length = std::strlen(key);
        const uint64_t hash = Hash(key, length);
        if (mUsed + 1 > Limit(mSlots.size()))
            Rebuild(mUsed + 1);
        Take(mSlots[Probe(key, hash)], key, length, hash).mObject = object;
    }
    // As Set, entered before the map is next used in any way: a section's entries then go in as one batch, each
    // one's slot asked for a few entries ahead. The slots of tens of thousands of names lie far apart, and the
    // entries of a section come between long reads of their records.
    void SetLater(const char* key, ZozObject* object)
    {
        mWaiting.push_back(Waiting{mWaitingNames.size(), object});
        mWaitingNames.insert(mWaitingNames.end(), key, key + std::strlen(key) + 1);
    }
    // The object of that name, or null.
    ZozObject* Find(const char* key) const
    {
        EnterWaiting();
        if (mSlots.empty())
            return nullptr;
        const size_t length = std::strlen(key);
        return mSlots[Probe(key, Hash(key, length))].mObject;
    }
    void Erase(const char* key)
    {
        EnterWaiting();
        if (mSlots.empty())
            return;
        const size_t length = std::strlen(key);
        mSlots[Probe(key, Hash(key, length))].mObject = nullptr;
    }
    // Every entry whose object the test accepts goes.
    template <typename Test> void EraseIf(Test test)
    {
        EnterWaiting();
        for (Slot& slot : mSlots)
            if (slot.mObject && test(static_cast<const ZozObject*>(slot.mObject)))
                slot.mObject = nullptr;
    }
    // The entries that hold an object.
    size_t GetCount() const
    {
        EnterWaiting();
        size_t count = 0;
        for (const Slot& slot : mSlots)
            count += slot.mObject != nullptr;
        return count;
    }

    // The standard map's spelling, for code written against it: an entry held, the entries held, and the object
    // slot of a name, made (holding none) when the name has none.
    size_t count(const std::string& key) const { return Find(key.c_str()) ? 1 : 0; }
    size_t size() const { return GetCount(); }
    ZozObject*& operator[](const std::string& key)
    {
        EnterWaiting();
        const char* text = key.c_str();
        const size_t length = std::strlen(text);
        const uint64_t hash = Hash(text, length);
        if (mUsed + 1 > Limit(mSlots.size()))
            Rebuild(mUsed + 1);
        return Take(mSlots[Probe(text, hash)], text, length, hash).mObject;
    }

private:
    static constexpr size_t kEmpty = ~size_t(0);
    struct Slot
    {
        // Where the name starts in mNames; kEmpty for a slot no name has taken.
        size_t mNameAt = kEmpty;
        ZozObject* mObject = nullptr;
        uint64_t mHash = 0;
    };

    // The slot found for a name, given the name when it had none.
    Slot& Take(Slot& slot, const char* key, size_t length, uint64_t hash)
    {
        if (slot.mNameAt == kEmpty) {
            slot.mNameAt = mNames.size();
            slot.mHash = hash;
            mNames.insert(mNames.end(), key, key + length + 1);
            ++mUsed;
        }
        return slot;
    }

    // The waiting entries, in the order they came, as Set would have entered them. The table is made large enough
    // for all first: Set would have grown it on the way, which leaves the same names finding the same objects.
    void EnterWaiting() const
    {
        if (mWaiting.empty())
            return;
        Zoz5ObjectMap& self = const_cast<Zoz5ObjectMap&>(*this);
        self.EnterWaitingNow();
    }
    void EnterWaitingNow()
    {
        const size_t count = mWaiting.size();
        if (mUsed + count > Limit(mSlots.size()))
            Rebuild(mUsed + count);
        const size_t mask = mSlots.size() - 1;
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < count; ++i) {
            Waiting& entry = mWaiting[i];
            const char* key = mWaitingNames.data() + entry.mNameAt;
            entry.mLength = std::strlen(key);
            entry.mHash = Hash(key, entry.mLength);
            if (i < kAhead)
                __builtin_prefetch(&mSlots[size_t(entry.mHash) & mask]);
        }
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                __builtin_prefetch(&mSlots[size_t(mWaiting[i + kAhead].mHash) & mask]);
            const Waiting& entry = mWaiting[i];
            const char* key = mWaitingNames.data() + entry.mNameAt;
            Take(mSlots[Probe(key, entry.mHash)], key, entry.mLength, entry.mHash).mObject = entry.mObject;
        }
        mWaiting.clear();
        mWaitingNames.clear();
    }

    // At most 7 in 10 slots taken.
    static size_t Limit(size_t slots) { return slots / 10 * 7; }

    // The names come from the file: the seed is taken from the map's address, so a file cannot choose names that
    // all fall on one run of slots.
    uint64_t Hash(const char* key, size_t length) const
    {
        uint64_t hash = mSeed ^ (length * 0xff51afd7ed558ccdull);
        size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            uint64_t word;
            std::memcpy(&word, key + i, 8);
            hash = (hash ^ word) * 0xc4ceb9fe1a85ec53ull;
            hash ^= hash >> 29;
        }
        uint64_t tail = 0;
        for (size_t k = 0; i + k < length; ++k)
            tail |= uint64_t(static_cast<unsigned char>(key[i + k])) << (8 * k);
        hash = (hash ^ tail) * 0xc4ceb9fe1a85ec53ull;
        return hash ^ (hash >> 32);
    }

    // The slot of that name, or the empty slot where it would go. The table is never full.
    size_t Probe(const char* key, uint64_t hash) const
    {
        const size_t mask = mSlots.size() - 1;
        for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
            const Slot& slot = mSlots[at];
            if (slot.mNameAt == kEmpty || (slot.mHash == hash && std::strcmp(mNames.data() + slot.mNameAt, key) == 0))
                return at;
        }
    }

    // A table for at least count names; removed entries are left out.
    void Rebuild(size_t count)
    {
        size_t slots = 16;
        while (Limit(slots) < count)
            slots *= 2;
        std::vector<Slot> old(slots);
        old.swap(mSlots);
        mUsed = 0;
        const size_t mask = slots - 1;
        for (const Slot& slot : old) {
            if (!slot.mObject)
                continue;
            size_t at = size_t(slot.mHash) & mask;
            while (mSlots[at].mNameAt != kEmpty)
                at = (at + 1) & mask;
            mSlots[at] = slot;
            ++mUsed;
        }
    }

    struct Waiting
    {
        // Where the name starts in mWaitingNames.
        size_t mNameAt;
        ZozObject* mObject;
        size_t mLength = 0;
        uint64_t mHash = 0;
    };

    std::vector<Slot> mSlots;
    std::vector<char> mNames;
    std::vector<Waiting> mWaiting;
    std::vector<char> mWaitingNames;
    // The slots a name has taken, removed entries among them.
    size_t mUsed = 0;
    const uint64_t mSeed =
        (uint64_t(reinterpret_cast<uintptr_t>(this)) * 0x9e3779b97f4a7c15ull) ^ 0x2545f4914f6cdd1dull;
};

} // namespace zudavi
