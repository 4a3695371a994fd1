#pragma once
// One block for a property entry and the value it is made with. An override or a new property makes the two at
// once, and apart they were two blocks, mostly on two cache lines, each freed on its own at teardown. Either part
// may outlive the other: a value is held by reference and passes to other entries (a template page takes it
// over, an instance shares it), and an entry may take another value. So the block keeps which parts still live
// and goes with the last of them.

#include <cstddef>
#include <cstdint>

#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozpropertyvalue.h"

namespace zudavi {

struct ZozSharedBlock
{
    enum : uint32_t { eValueLive = 1, eEntryLive = 2 };

    // The value part follows the header; the entry part, whose layout the page knows, follows the value.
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
        if (!mLive)
            ZozFree(this);
    }

    uint32_t mLive = 0;
};

static_assert(sizeof(ZozSharedBlock) <= ZozSharedBlock::kValueAt, "the header lies before the value part");

} // namespace zudavi
