#pragma once
// A list of (name, object) entries walked in byte-wise name order (case-sensitive: "TstB" comes before "Tsta").
// Entries are appended and sorted on the first walk or lookup after a change, so a file's thousands of names
// cost one sort; among equal names the later one comes first, as if each were inserted before its equals.

#include <algorithm>
#include <cstring>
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
        std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
            int order = std::strcmp(a.mName.Buffer(), b.mName.Buffer());
            return order != 0 ? order < 0 : a.mOrder > b.mOrder;
        });
        mSorted = true;
    }

private:
    std::vector<Entry> mEntries;
    bool mSorted = true;
};

} // namespace zudavi
