#pragma once
// The property a connection record names under an object's root, by its full name ("d|X"), as the root's search
// by path finds it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

// The rows that name the parts of one compound come one after another for one object (the channels of a curve
// set): the first part of the last path is kept with the page and the chain stamp it was found under. While the
// stamp stays, a search of that part through the page answers as before, so only the rest is searched for. A
// connect that makes an entry of the page's own takes a new stamp, and the next row searches the part again.
class ZozLinkPathFinder
{
public:
    // root.Find(name, "|", true).
    ZozPropertyHandle Find(const ZozPropertyHandle& root, const char* name)
    {
        ZozPropertyPage* page = root.GetPage();
        const char* cut = page && name ? std::strchr(name, '|') : nullptr;
        const size_t length = cut ? size_t(cut - name) : 0;
        // A part of more than the usual length is left to the search by path.
        if (!cut || length >= sizeof mPart)
            return root.Find(name, "|", true);
        if (!Holds(page, root.GetId(), name, length)) {
            mKnown = false;
            std::memcpy(mPart, name, length);
            mPart[length] = '\0';
            const int found = root.Find(mPart, true).GetId();
            if (found == -1)
                return ZozPropertyHandle(page, -1);
            mKnown = true;
            mPage = page;
            mRootId = root.GetId();
            mLength = length;
            mParentId = found;
            mStamp = page->GetChainStamp();
        }
        // The rest is most often a single name (a channel of the compound): searched for as one, as the search
        // by path would at its last step.
        const char* rest = cut + 1;
        const ZozPropertyHandle parent(page, mParentId);
        return std::strchr(rest, '|') ? parent.Find(rest, "|", true) : parent.Find(rest, true);
    }

private:
    bool Holds(const ZozPropertyPage* page, int rootId, const char* name, size_t length) const
    {
        return mKnown && page == mPage && rootId == mRootId && length == mLength &&
               std::memcmp(mPart, name, length) == 0 && page->GetChainStamp() == mStamp;
    }

    bool mKnown = false;
    const ZozPropertyPage* mPage = nullptr;
    int mRootId = -1;
    size_t mLength = 0;
    char mPart[64];
    int mParentId = -1;
    uint64_t mStamp = 0;
};

} // namespace zudavi
