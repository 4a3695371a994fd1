#pragma once
// The properties below an object's root in id order with their names, as a walk of the page chain from id 0
// meets them (passing over the ids whose first entry from the top has no parent), for a reader that visits every
// property of every object it reads. Objects of one class share everything below their own page, about 70
// entries for a node: that part is listed once per class and trusted while every page below keeps its shape
// stamp, and only the object's own few entries are looked at each time. Where that cannot tell, the chain is
// walked.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozPropertyEntry;
class ZozPropertyPage;

class Zoz5PropertyListing
{
public:
    struct Listed
    {
        int mId;
        // The entry of the class's listing it came from, or -1 (the object's own description, or a walk).
        int mClassIndex;
        // Never null: "" for an id no page describes.
        const char* mName;
        size_t mLength;
    };

    Zoz5PropertyListing() = default;
    Zoz5PropertyListing(const Zoz5PropertyListing&) = delete;
    Zoz5PropertyListing& operator=(const Zoz5PropertyListing&) = delete;

    // Lists the properties below page's root, in the room of the last listing; false when memory runs out.
    bool List(const ZozPropertyPage& page);
    const Listed* GetListed() const { return mOut.GetArray(); }
    int GetCount() const { return mCount; }
    // The last listing came from the class's listing, not from a walk of the chain.
    bool FromClass() const { return mFromClass; }
    // Room for a caller's answers on the names of the class's listing (0: not asked yet), kept with that listing
    // while the caller's key stays: a caller asks the same question of every object of a class, and the key
    // (never 0) tells that its answer for each name is as before. Indexed by mClassIndex; null when the last
    // listing came from no class or memory runs out.
    uint8_t* KeptAnswers(uint64_t key);

    struct ClassEntry
    {
        // The id, what the class chain describes it as ("" without a description) and this entry's index, as
        // listed.
        Listed mListed;
        // The first entry from the top of the class chain has no parent: the id is passed over unless the
        // object's own page holds an entry for it.
        bool mHidden;
    };
    struct ClassPart
    {
        // The chain below the object's page, top first, and each page's shape stamp when it was listed.
        static constexpr int kMaxPages = 8;
        const ZozPropertyPage* mPages[kMaxPages] = {};
        uint64_t mStamps[kMaxPages] = {};
        int mPageCount = 0;
        ZozArray<ClassEntry> mEntries;
        // The answers of KeptAnswers for mAnswerKey, one per entry.
        uint64_t mAnswerKey = 0;
        ZozArray<uint8_t> mAnswers;
    };

private:
    struct OwnDescribed
    {
        int mId;
        const ZozPropertyEntry* mEntry;
    };
    ClassPart* ClassPartOf(const ZozPropertyPage& below);
    bool ListFromClass(const ZozPropertyPage& page);
    bool ListByWalk(const ZozPropertyPage& page);
    // Room for count more listed; false when memory runs out.
    bool Room(int count);
    void Put(const Listed& listed) { mOut.GetArray()[mCount++] = listed; }

    static constexpr int kClassParts = 4;
    ClassPart mParts[kClassParts];
    int mNextPart = 0;
    // The room of the own entries listed last, kept for the next object.
    ZozArray<OwnDescribed> mOwn;
    // Slots below mCount hold the listing; the array's own count stays 0.
    ZozArray<Listed> mOut;
    int mCount = 0;
    bool mFromClass = false;
    ClassPart* mLastPart = nullptr;
};

} // namespace zudavi
