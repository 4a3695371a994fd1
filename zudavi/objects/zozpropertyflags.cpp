/*
 * Keeps two bit words in step, one for the state of flags and one for which of them are decided
 * here. The edits report true in every case.
 */
#include "zudavi/objects/zozpropertyflags.h"

namespace zudavi {

bool ZozPropertyFlags::ModifyFlags(EFlags flags, bool value)
{
    mMask |= flags;
    if (value)
        mFlags |= flags;
    else
        mFlags &= ~uint32_t(flags);
    return true;
}

bool ZozPropertyFlags::SetFlags(EFlags mask, EFlags flags)
{
    mFlags = (mFlags & ~uint32_t(mask)) | flags;
    mMask |= mask;
    return true;
}

bool ZozPropertyFlags::SetMask(EFlags mask)
{
    mMask |= mask;
    return true;
}

bool ZozPropertyFlags::UnsetMask(EFlags mask)
{
    mMask &= ~uint32_t(mask);
    return true;
}

ZozPropertyFlags::EFlags ZozPropertyFlags::GetMergedFlags(EFlags inherited) const
{
    // Inherited 0x3 with mask 0x2 and an empty word gives 0x1: a decided but clear bit switches
    // the inherited one off.
    return EFlags((inherited & ~mMask) | mFlags);
}

ZozPropertyFlags::EInheritType ZozPropertyFlags::GetFlagsInheritType(EFlags flags) const
{
    return (mMask & flags) == 0 ? eInherited : eOverridden;
}

bool ZozPropertyFlags::Equal(const ZozPropertyFlags& other, EFlags flags) const
{
    // XOR leaves only the differing bits.
    return ((mFlags ^ other.mFlags) & flags) == 0;
}

ZozPropertyFlags ZozPropertyFlags::Clone(ZozPropertyPage*) const
{
    return ZozPropertyFlags();
}

} // namespace zudavi
