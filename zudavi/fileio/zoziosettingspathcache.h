#pragma once
// The answers of a settings tree's searches by path, kept while the tree keeps its shape. Readers ask the same few
// option paths for every object they make, and each search cuts the path and looks up every part of it again.

#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // Find for a caller that asks again with the same text at the same address, as a reader does with the option
    // paths it names: the text is compared with the kept one, without cutting or hashing it. The answer holds while
    // Find's would; -2 when nothing is kept for that address and text.
    int FindAgain(const ZozPropertyPage& page, int parentId, const char* path) const;
    // Keeps an answer Find gave or kept for FindAgain; the address is only compared, never read.
    void KeepAgain(const ZozPropertyPage& page, int parentId, const char* path, int id);

    // The page's tree was just copied whole, under the same ids, from the process's kept catalogue of that
    // generation (a non-zero number that moves on whenever the catalogue is replaced or dropped). Until the page
    // changes shape, what a search finds in one such copy is what it finds in every other: each manager's first
    // search of a path is then answered from the others'. Only a page whose class template holds nothing but the
    // root is taken, since the catalogue's copies share nothing else.
    void AdoptShared(const ZozPropertyPage& page, uint64_t generation);
    // The answer another copy of the same catalogue found and kept, or -2.
    int FindShared(const ZozPropertyPage& page, int parentId, const char* path) const;
    // Hands the answer to the copies of the same catalogue, while the page still is such a copy.
    void KeepShared(const ZozPropertyPage& page, int parentId, const char* path, int id) const;

    // One kept answer: the search of path (its hash taken with the parent id) under parentId answered id.
    struct Slot
    {
        ZozString mPath;
        uint32_t mHash = 0;
        int mParentId = -1;
        int mId = -1;
        bool mUsed = false;

        bool Holds(uint32_t hash, int parentId, const char* path, size_t length) const
        {
            return mUsed && mHash == hash && mParentId == parentId && size_t(mPath.GetLen()) == length &&
                   std::memcmp(mPath.Buffer(), path, length) == 0;
        }
        void Fill(uint32_t hash, int parentId, const char* path, int id)
        {
            mUsed = false;
            mPath = path;
            mHash = hash;
            mParentId = parentId;
            mId = id;
            mUsed = true;
        }
    };

private:
    static constexpr int kSlots = 64;
    static constexpr int kAgain = 4;
    struct Again
    {
        const char* mCaller = nullptr;
        ZozString mPath;
        int mParentId = -1;
        int mId = -1;
        bool mUsed = false;
    };
    // Forgets every answer when the page is not the one they were kept for, or its chain changed shape.
    bool Current(const ZozPropertyPage& page);
    static uint32_t Hash(int parentId, const char* path, size_t length);
    bool SharesWith(const ZozPropertyPage& page) const;

    const ZozPropertyPage* mPage = nullptr;
    uint64_t mStamp = 0;
    Slot mSlots[kSlots];
    Again mAgain[kAgain];
    int mNextAgain = 0;
    // Addresses asked from once and not kept: most paths are asked once per import, and only one asked again from
    // the same address is worth the copy of its text. Only ever compared.
    const char* mSeen[kAgain] = {};
    int mNextSeen = 0;
    const ZozPropertyPage* mSharedPage = nullptr;
    uint64_t mSharedStamp = 0;
    uint64_t mSharedGeneration = 0;
};

} // namespace zudavi
