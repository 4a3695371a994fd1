#pragma once
// An ordered list of texts, each with a 64-bit reference beside it. The list
// owns its items; every change goes through the virtual operations so that a
// subclass sees it.

#include <cstdint>
#include <cstdlib>
#include <strings.h>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozStringListItem
{
public:
    ZozStringListItem() : mReference(0) {}
    ZozStringListItem(const char* text, uint64_t reference) : mString(text), mReference(reference) {}

    ZozString mString;
    uint64_t mReference;
};

// Comparators over item slots (qsort and bsearch element pointers).
int ZozCompareStringListSort(const void* a, const void* b);
int ZozCompareStringListFindEqual(const void* key, const void* item);
int ZozCompareCaseSensitiveStringList(const void* key, const void* item);

template <typename Item> class ZozStringListT
{
public:
    ZozStringListT() = default;
    ZozStringListT(const ZozStringListT&) = delete;
    ZozStringListT& operator=(const ZozStringListT&) = delete;
    virtual ~ZozStringListT() { ClearItems(); }

    virtual bool SetStringAt(int index, const char* text)
    {
        if (index < 0 || index >= mList.GetCount())
            return false;
        mList[index]->mString = text;
        return true;
    }

    // An index beyond the end appends; a negative index keeps nothing and answers -1.
    virtual int InsertAt(int index, const char* text, uint64_t reference)
    {
        if (index < 0)
            return -1;
        // Owned until the list holds it: growing the list can throw.
        ZozOwned<Item> item(ZozNew<Item>(text ? text : "", reference));
        int position = mList.InsertAt(index, item.get());
        if (position >= 0)
            item.release();
        return position;
    }

    virtual void RemoveAt(int index) { ZozDelete(mList.RemoveAt(index)); }

    virtual void Clear() { ClearItems(); }

    // Appends the texts joined by "~"; out is not emptied first.
    virtual void GetText(ZozString& out) const
    {
        int count = mList.GetCount();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += "~";
            out += mList[i]->mString;
        }
    }

    // Splits text at every "~": an empty piece between two separators is kept, an empty last piece is not.
    virtual int SetText(const char* text)
    {
        ZozString copy(text);
        Clear();
        int last = 0;
        const char* buffer = copy.Buffer();
        const char* start = buffer;
        for (const char* p = buffer; *p; ++p) {
            if (*p != '~')
                continue;
            last = InsertAt(GetCount(), ZozString(start, size_t(p - start)), 0);
            start = p + 1;
        }
        if (*start)
            last = InsertAt(GetCount(), start, 0);
        return last;
    }

    int Add(const char* text, uint64_t reference = 0) { return InsertAt(GetCount(), text, reference); }
    int AddItem(Item* item) { return InsertItemAt(GetCount(), item); }
    // The list takes the item over unless the answer is -1.
    int InsertItemAt(int index, Item* item) { return index < 0 ? -1 : mList.InsertAt(index, item); }

    int GetCount() const { return mList.GetCount(); }
    Item* GetItemAt(int index) const { return mList[index]; }
    ZozString& operator[](int index) { return mList[index]->mString; }
    const char* GetStringAt(int index) const
    {
        return index >= 0 && index < mList.GetCount() ? mList[index]->mString.Buffer() : nullptr;
    }
    uint64_t GetReferenceAt(int index) const { return mList[index]->mReference; }
    void SetReferenceAt(int index, uint64_t reference) { mList[index]->mReference = reference; }

    int FindItem(Item* item) const { return mList.Find(item); }
    int Find(Item* item) const { return FindItem(item); }
    int FindIndex(uint64_t reference) const
    {
        for (int i = 0; i < mList.GetCount(); ++i)
            if (mList[i]->mReference == reference)
                return i;
        return -1;
    }
    int FindIndex(const char* text) const
    {
        for (int i = 0; i < mList.GetCount(); ++i)
            if (mList[i]->mString == text)
                return i;
        return -1;
    }
    uint64_t FindReference(const char* text) const
    {
        int index = FindIndex(text);
        return index >= 0 ? mList[index]->mReference : 0;
    }

    bool Remove(Item* item) { return RemoveIt(item); }
    bool RemoveIt(Item* item)
    {
        int index = FindItem(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    bool Remove(const char* text)
    {
        int index = FindIndex(text);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveLast() { RemoveAt(GetCount() - 1); }

    void Sort()
    {
        if (mList.GetCount() > 1)
            std::qsort(mList.GetArray(), size_t(mList.GetCount()), sizeof(Item*), ZozCompareStringListSort);
    }
    // Binary search of a list sorted without case; the slot of the item found, or null.
    Item** FindEqual(const char* text) const { return Search(text, ZozCompareStringListFindEqual); }
    Item** FindCaseSensitive(const char* text) const { return Search(text, ZozCompareCaseSensitiveStringList); }

protected:
    void ClearItems() { ZozArrayDelete(mList); }

    ZozArray<Item*> mList;

private:
    Item** Search(const char* text, int (*compare)(const void*, const void*)) const
    {
        if (mList.GetCount() == 0)
            return nullptr;
        const char* key = text ? text : "";
        return static_cast<Item**>(
            std::bsearch(key, const_cast<Item**>(mList.GetArray()), size_t(mList.GetCount()), sizeof(Item*), compare));
    }
};

class ZozStringList : public ZozStringListT<ZozStringListItem>
{
public:
    ZozStringList() = default;
    ZozStringList(const ZozStringList& other);
    ZozStringList& operator=(const ZozStringList& other);
    ~ZozStringList() override;

    // Copying a list onto itself keeps it as it is.
    void CopyFrom(const ZozStringList* other);

private:
    void AppendFrom(const ZozStringList& other);
};

} // namespace zudavi
