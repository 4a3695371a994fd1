#pragma once
// A list of (name, object) entries walked in byte-wise name order (case-sensitive: "TstB" comes before "Tsta").
// Entries are appended and sorted on the first walk or lookup after a change, so a file's thousands of names
// cost one sort; among equal names the later one comes first, as if each were inserted before its equals.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zudavi {

template <typename T> class Zoz5NameList
{
public:
    // An entry as the walk hands it out; the name stays while the list is not changed.
    struct Listed
    {
        const char* mName;
        T* mValue;
    };

    void Clear()
    {
        mEntries.clear();
        // The room of the names stays for the next read.
        mNames.clear();
        mSorted = true;
    }
    // The names go one after the other into one buffer: a file's thousands of names are a few blocks, not a
    // block each.
    void Add(const char* name, T* value)
    {
        const char* text = name ? name : "";
        const size_t at = mNames.size();
        mNames.insert(mNames.end(), text, text + std::strlen(text) + 1);
        mEntries.push_back(Entry{at, value, int(mEntries.size())});
        mSorted = false;
    }
    int GetCount() const { return int(mEntries.size()); }
    // In name order.
    Listed At(int index)
    {
        Sort();
        const Entry& entry = mEntries[size_t(index)];
        return Listed{NameOf(entry), entry.mValue};
    }
    // The first entry of that name in name order, or null.
    T* Get(const char* name)
    {
        int index = Find(name);
        return index < 0 ? nullptr : mEntries[size_t(index)].mValue;
    }
    int Find(const char* name)
    {
        if (!name)
            return -1;
        Sort();
        auto it = std::lower_bound(mEntries.begin(), mEntries.end(), name, [this](const Entry& entry, const char* key) {
            return std::strcmp(NameOf(entry), key) < 0;
        });
        if (it == mEntries.end() || std::strcmp(NameOf(*it), name) != 0)
            return -1;
        return int(it - mEntries.begin());
    }
    void RemoveAt(int index)
    {
        Sort();
        mEntries.erase(mEntries.begin() + index);
    }
    void Sort()
    {
        if (mSorted)
            return;
        // A file's names mostly share a long start ("Model::" and more): the sort compares the eight bytes after
        // the start all names share, kept beside each entry, and reads the names themselves only on a tie.
        // Bytes past a name's end count as zero, which keeps byte-wise order.
        const size_t shared = SharedStart();
        std::vector<Key> keys;
        keys.reserve(mEntries.size());
        for (size_t i = 0; i < mEntries.size(); ++i)
            keys.push_back(Key{KeyBytes(NameOf(mEntries[i]) + shared), &mEntries[i]});
        std::sort(keys.begin(), keys.end(), [this, shared](const Key& a, const Key& b) {
            if (a.mBytes != b.mBytes)
                return a.mBytes < b.mBytes;
            const char* x = NameOf(*a.mEntry) + shared;
            const char* y = NameOf(*b.mEntry) + shared;
            // Equal bytes that hold a name's end hold both ends: the names are equal.
            const int order = HasEnd(a.mBytes) ? 0 : std::strcmp(x + 8, y + 8);
            return order != 0 ? order < 0 : a.mEntry->mOrder > b.mEntry->mOrder;
        });
        std::vector<Entry> sorted;
        sorted.reserve(mEntries.size());
        for (const Key& key : keys)
            sorted.push_back(*key.mEntry);
        mEntries.swap(sorted);
        mSorted = true;
    }

private:
    struct Entry
    {
        // Where the name starts in mNames.
        size_t mNameAt;
        T* mValue;
        int mOrder;
    };
    const char* NameOf(const Entry& entry) const { return mNames.data() + entry.mNameAt; }

    struct Key
    {
        uint64_t mBytes;
        Entry* mEntry;
    };
    // The length of the start every name shares.
    size_t SharedStart() const
    {
        if (mEntries.empty())
            return 0;
        const char* first = NameOf(mEntries[0]);
        size_t shared = std::strlen(first);
        for (size_t i = 1; i < mEntries.size() && shared > 0; ++i) {
            const char* name = NameOf(mEntries[i]);
            size_t same = 0;
            while (same < shared && name[same] == first[same])
                ++same;
            shared = same;
        }
        return shared;
    }
    // The eight bytes from text on, the first the highest, zero from the name's end on.
    static uint64_t KeyBytes(const char* text)
    {
        uint64_t bytes = 0;
        int i = 0;
        for (; i < 8 && text[i] != 0; ++i)
            bytes = (bytes << 8) | uint64_t(static_cast<unsigned char>(text[i]));
        return i == 8 || i == 0 ? bytes : bytes << (8 * (8 - i));
    }
    // A zero byte among the eight: the name ends there.
    static bool HasEnd(uint64_t bytes)
    {
        for (int i = 0; i < 8; ++i, bytes >>= 8)
            if ((bytes & 0xff) == 0)
                return true;
        return false;
    }

    std::vector<Entry> mEntries;
    std::vector<char> mNames;
    bool mSorted = true;
};

} // namespace zudavi
