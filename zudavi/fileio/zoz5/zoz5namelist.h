#pragma once
// A list of (name, object) entries walked in byte-wise name order (case-sensitive: "TstB" comes before "Tsta").
// Entries are appended and sorted on the first walk or lookup after a change, so a file's thousands of names
// cost one sort; among equal names the later one comes first, as if each were inserted before its equals.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "zudavi/base/zozstring.h"

namespace zudavi {

template <typename T> class Zoz5NameList
{
public:
    // Moved by swapping the names: the sort and the list's growth move thousands of entries, and a copied name
    // is a block made and freed.
    struct Entry
    {
        Entry(const char* name, T* value, int order) : mName(name), mValue(value), mOrder(order) {}
        Entry(const Entry&) = default;
        Entry(Entry&& other) noexcept : mValue(other.mValue), mOrder(other.mOrder) { mName.Swap(other.mName); }
        Entry& operator=(const Entry&) = default;
        Entry& operator=(Entry&& other) noexcept
        {
            mName.Swap(other.mName);
            mValue = other.mValue;
            mOrder = other.mOrder;
            return *this;
        }

        ZozString mName;
        T* mValue;
        int mOrder;
    };

    void Clear()
    {
        mEntries.clear();
        mSorted = true;
    }
    void Add(const char* name, T* value)
    {
        mEntries.emplace_back(name ? name : "", value, int(mEntries.size()));
        mSorted = false;
    }
    int GetCount() const { return int(mEntries.size()); }
    // In name order.
    const Entry& At(int index)
    {
        Sort();
        return mEntries[size_t(index)];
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
        auto it = std::lower_bound(mEntries.begin(), mEntries.end(), name, [](const Entry& entry, const char* key) {
            return std::strcmp(entry.mName.Buffer(), key) < 0;
        });
        if (it == mEntries.end() || std::strcmp(it->mName.Buffer(), name) != 0)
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
            keys.push_back(Key{KeyBytes(mEntries[i].mName.Buffer() + shared), &mEntries[i]});
        std::sort(keys.begin(), keys.end(), [shared](const Key& a, const Key& b) {
            if (a.mBytes != b.mBytes)
                return a.mBytes < b.mBytes;
            const char* x = a.mEntry->mName.Buffer() + shared;
            const char* y = b.mEntry->mName.Buffer() + shared;
            // Equal bytes that hold a name's end hold both ends: the names are equal.
            const int order = HasEnd(a.mBytes) ? 0 : std::strcmp(x + 8, y + 8);
            return order != 0 ? order < 0 : a.mEntry->mOrder > b.mEntry->mOrder;
        });
        std::vector<Entry> sorted;
        sorted.reserve(mEntries.size());
        for (const Key& key : keys)
            sorted.push_back(std::move(*key.mEntry));
        mEntries.swap(sorted);
        mSorted = true;
    }

private:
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
        const char* first = mEntries[0].mName.Buffer();
        size_t shared = std::strlen(first);
        for (size_t i = 1; i < mEntries.size() && shared > 0; ++i) {
            const char* name = mEntries[i].mName.Buffer();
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
    bool mSorted = true;
};

} // namespace zudavi
