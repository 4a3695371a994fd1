#include "zudavi/fileio/zoz5/zoz5propertylisting.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

namespace {

bool SameChain(const Zoz5PropertyListing::ClassPart& part, const ZozPropertyPage& below)
{
    const ZozPropertyPage* page = &below;
    for (int i = 0; i < part.mPageCount; ++i, page = page->GetInstanceOf())
        if (page != part.mPages[i] || page->GetShapeStamp() != part.mStamps[i])
            return false;
    return page == nullptr;
}

template <typename T, int A> void Empty(ZozArray<T, A>& array)
{
    array.RemoveRange(0, array.GetCount());
}

const char* NameOf(const ZozPropertyInfo* info)
{
    const char* name = info ? info->mName.GetText() : nullptr;
    return name ? name : "";
}

} // namespace

bool Zoz5PropertyListing::List(const ZozPropertyPage& page)
{
    mCount = 0;
    mFromClass = ListFromClass(page);
    // A listing that did not come whole from the class keeps no answers.
    if (!mFromClass)
        mLastPart = nullptr;
    return mFromClass || ListByWalk(page);
}

uint8_t* Zoz5PropertyListing::KeptAnswers(uint64_t key)
{
    ClassPart* part = mLastPart;
    if (!part || key == 0)
        return nullptr;
    if (part->mAnswerKey != key) {
        part->mAnswerKey = 0;
        const int count = part->mEntries.GetCount();
        if (part->mAnswers.GetCount() != count) {
            try {
                if (!part->mAnswers.Resize(count))
                    return nullptr;
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        if (count > 0)
            std::memset(part->mAnswers.GetArray(), 0, size_t(count));
        part->mAnswerKey = key;
    }
    return part->mAnswers.GetArray();
}

bool Zoz5PropertyListing::Room(int count)
{
    const int64_t needed = int64_t(mCount) + count;
    if (needed <= mOut.GetCapacity())
        return true;
    if (needed > INT32_MAX / 2)
        return false;
    // A node lists about 80. The array's count is 0, so a larger block of its own would start zeroed: the
    // listed slots move over by hand.
    ZozArray<Listed> grown;
    if (!grown.Reserve(needed < 64 ? 128 : int(needed) * 2))
        return false;
    if (mCount > 0)
        std::memcpy(static_cast<void*>(grown.GetArray()), mOut.GetArray(), size_t(mCount) * sizeof(Listed));
    mOut.Swap(grown);
    return true;
}

bool Zoz5PropertyListing::ListByWalk(const ZozPropertyPage& page)
{
    mCount = 0;
    for (ZozPropertyPage::ChainCursor cursor(page, 0); cursor.GetId() != -1; cursor.Next()) {
        if (cursor.GetTopEntry()->mParentId == -1)
            continue;
        if (!Room(1))
            return false;
        const char* name = NameOf(cursor.GetInfo());
        Put(Listed{cursor.GetId(), -1, name, std::strlen(name)});
    }
    return true;
}

Zoz5PropertyListing::ClassPart* Zoz5PropertyListing::ClassPartOf(const ZozPropertyPage& below)
{
    for (ClassPart& part : mParts)
        if (part.mPageCount > 0 && SameChain(part, below))
            return &part;
    ClassPart& part = mParts[mNextPart];
    mNextPart = (mNextPart + 1) % kClassParts;
    part.mPageCount = 0;
    part.mAnswerKey = 0;
    Empty(part.mEntries);
    int count = 0;
    for (const ZozPropertyPage* page = &below; page; page = page->GetInstanceOf()) {
        if (count == ClassPart::kMaxPages)
            return nullptr;
        part.mPages[count] = page;
        part.mStamps[count] = page->GetShapeStamp();
        ++count;
    }
    for (ZozPropertyPage::ChainCursor cursor(below, 0); cursor.GetId() != -1; cursor.Next()) {
        const char* name = NameOf(cursor.GetInfo());
        const ClassEntry entry{Listed{cursor.GetId(), part.mEntries.GetCount(), name, std::strlen(name)},
                               cursor.GetTopEntry()->mParentId == -1};
        if (part.mEntries.Add(entry) < 0)
            return nullptr;
    }
    part.mPageCount = count;
    return &part;
}

bool Zoz5PropertyListing::ListFromClass(const ZozPropertyPage& page)
{
    const ZozPropertyPage* below = page.GetInstanceOf();
    if (!below)
        return false;
    ClassPart* part = ClassPartOf(*below);
    if (!part)
        return false;
    mLastPart = part;
    // The own entries that describe their id, in id order; the others override an id of the class, or the
    // count below tells that there is one that does not.
    struct Context
    {
        ZozArray<OwnDescribed>* mOwn;
        bool mFailed;
    };
    Empty(mOwn);
    Context context{&mOwn, false};
    page.VisitOwnDescribedEntries(
        [](int id, const ZozPropertyEntry& entry, void* raw) {
            Context& c = *static_cast<Context*>(raw);
            if (id > 0 && c.mOwn->Add(OwnDescribed{id, &entry}) < 0)
                c.mFailed = true;
        },
        &context);
    const ClassEntry* classes = part->mEntries.GetArray();
    const int classCount = part->mEntries.GetCount();
    const OwnDescribed* own = mOwn.GetArray();
    const int ownCount = mOwn.GetCount();
    if (context.mFailed || !Room(classCount + ownCount))
        return false;
    int ownSeen = page.GetOwnEntry(0) ? 1 : 0;
    // The class entries below each own description, then the description in place of the class entry of its
    // id; the last step takes the class entries above every own one.
    const ClassEntry* next = classes;
    const ClassEntry* const classEnd = classes + classCount;
    Listed* out = mOut.GetArray() + mCount;
    for (int j = 0;; ++j) {
        const int stop = j < ownCount ? own[j].mId : INT32_MAX;
        for (; next != classEnd && next->mListed.mId < stop; ++next) {
            bool hidden = next->mHidden;
            if (const ZozPropertyEntry* entry = page.GetOwnEntry(next->mListed.mId)) {
                ++ownSeen;
                hidden = entry->mParentId == -1;
            }
            if (!hidden)
                *out++ = next->mListed;
        }
        if (j == ownCount)
            break;
        // The page's own description comes first from the top.
        if (next != classEnd && next->mListed.mId == stop)
            ++next;
        const ZozPropertyEntry& entry = *own[j].mEntry;
        ++ownSeen;
        if (entry.mParentId != -1) {
            const char* name = NameOf(entry.mInfo);
            *out++ = Listed{stop, -1, name, std::strlen(name)};
        }
    }
    mCount = int(out - mOut.GetArray());
    // An own entry neither describing its id nor overriding one of the class would have been met by the walk.
    return ownSeen == page.GetOwnEntryCount();
}

} // namespace zudavi
