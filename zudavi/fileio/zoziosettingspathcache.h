#pragma once
// The answers of a settings tree's searches by path, kept while the tree keeps its shape. Readers ask the same few
// option paths for every object they make, and each search cuts the path and looks up every part of it again.

#include <cstdint>

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozPropertyPage;

class ZozIOSettingsPathCache
{
public:
    // The id that page's search for path under parentId answered when it was kept; -2 when nothing is kept for it
    // or the page, or a page below it, has changed shape since.
    int Find(const ZozPropertyPage& page, int parentId, const char* path);
    // Keeps the search's answer for the page as it is now.
    void Keep(const ZozPropertyPage& page, int parentId, const char* path, int id);

private:
    static constexpr int kSlots = 64;
    struct Slot
    {
        ZozString mPath;
        uint32_t mHash = 0;
        int mParentId = -1;
        int mId = -1;
        bool mUsed = false;
    };
    // Forgets every answer when the page is not the one they were kept for, or its chain changed shape.
    bool Current(const ZozPropertyPage& page);
    static uint32_t Hash(int parentId, const char* path, size_t length);

    const ZozPropertyPage* mPage = nullptr;
    uint64_t mStamp = 0;
    Slot mSlots[kSlots];
};

} // namespace zudavi
