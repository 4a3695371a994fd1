#pragma once
// One block for a property entry and the value it is made with, and for a property added by name its description
// too. An override or a new property makes them at once, and apart they were two or three blocks, mostly on as
// many cache lines, each freed on its own at teardown. Any part may outlive the others: values and descriptions
// are held by reference and pass to other entries (a template page takes them over, an instance shares them),
// and an entry may take other items. So the block keeps which parts still live and goes with the last of them.
// The page takes its blocks from the slabs (zozslabpool.h): made in a load by the thousand, all freed in its
// teardown.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozpropertyvalue.h"

namespace zudavi {

struct ZozSharedBlock
{
    enum : uint32_t { eValueLive = 1, eEntryLive = 2, eInfoLive = 4 };

    // The value part follows the header; the entry part, whose layout the page knows, follows the value, and the
    // description part, when there is one, the entry.
    static constexpr size_t kValueAt =
        (sizeof(uint64_t) + alignof(ZozPropertyValue) - 1) / alignof(ZozPropertyValue) * alignof(ZozPropertyValue);
    static constexpr size_t EntryAt(size_t entryAlign)
    {
        return (kValueAt + sizeof(ZozPropertyValue) + entryAlign - 1) / entryAlign * entryAlign;
    }

    void* ValuePart() { return reinterpret_cast<unsigned char*>(this) + kValueAt; }
    static ZozSharedBlock* OfValue(ZozPropertyValue* value)
    {
        return reinterpret_cast<ZozSharedBlock*>(reinterpret_cast<unsigned char*>(value) - kValueAt);
    }
    // The part has been torn down; the last part to go frees the block.
    void Release(uint32_t part)
    {
        mLive &= ~part;
        if (mLive)
            return;
        if (mInSlab)
            ZozSlabGive(this);
        else
            ZozFree(this);
    }

    uint32_t mLive = 0;
    // A slab block; otherwise a block from the hooks.
    bool mInSlab = false;
};

static_assert(sizeof(ZozSharedBlock) <= ZozSharedBlock::kValueAt, "the header lies before the value part");

} // namespace zudavi
