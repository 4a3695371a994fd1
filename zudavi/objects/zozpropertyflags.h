#pragma once
// The flags item of a property entry: a flag word and an override mask. A set
// mask bit means this entry decides that flag; a clear one leaves the flag to
// the entries further down the inheritance chain.

#include <cstdint>

namespace zudavi {

class ZozPropertyPage;

class ZozPropertyFlags
{
public:
    enum EFlags : uint32_t {
        eNone = 0,
        eStatic = 0x1,
        eAnimatable = 0x2,
        eAnimated = 0x4,
        eUserDefined = 0x10,
        eHidden = 0x20,
        eNotSavable = 0x40,
        eLockedMember0 = 0x80,
        eLockedMember1 = 0x100,
        eLockedMember2 = 0x200,
        eLockedMember3 = 0x400,
        eLockedAll = 0x780,
        eMutedMember0 = 0x800,
        eMutedMember1 = 0x1000,
        eMutedMember2 = 0x2000,
        eMutedMember3 = 0x4000,
        eMutedAll = 0x7800,
        eAllFlags = 0x7FFFFF // the 23 low bits
    };

    enum EInheritType : int32_t {
        eOverridden = 0, // the page holds its own item
        eInherited = 1,  // the item comes from the chain
        eRemoved = 2     // drop the page's own item without requiring an inherited one
    };

    ZozPropertyFlags() : mFlags(0), mMask(0) {}
    explicit ZozPropertyFlags(EFlags flags) : mFlags(flags), mMask(flags) {}

    // The mask gains the bits; the word gains them when value is true and loses them otherwise.
    bool ModifyFlags(EFlags flags, bool value);
    // The bits of mask take their state from flags; the mask gains them.
    bool SetFlags(EFlags mask, EFlags flags);
    EFlags GetFlags() const { return EFlags(mFlags); }
    EFlags GetMask() const { return EFlags(mMask); }
    bool SetMask(EFlags mask);
    bool UnsetMask(EFlags mask);

    // This entry's decided bits over the inherited ones.
    EFlags GetMergedFlags(EFlags inherited) const;
    // eInherited when no bit of flags is decided here, else eOverridden.
    EInheritType GetFlagsInheritType(EFlags flags) const;
    // The two words agree on every bit of flags; masks are not compared.
    bool Equal(const ZozPropertyFlags& other, EFlags flags) const;
    // Flags do not travel with a clone: a fresh empty set.
    ZozPropertyFlags Clone(ZozPropertyPage* page) const;

private:
    uint32_t mFlags;
    uint32_t mMask;
};

inline ZozPropertyFlags::EFlags operator|(ZozPropertyFlags::EFlags a, ZozPropertyFlags::EFlags b)
{
    return ZozPropertyFlags::EFlags(uint32_t(a) | uint32_t(b));
}

inline ZozPropertyFlags::EFlags operator&(ZozPropertyFlags::EFlags a, ZozPropertyFlags::EFlags b)
{
    return ZozPropertyFlags::EFlags(uint32_t(a) & uint32_t(b));
}

inline ZozPropertyFlags::EFlags operator~(ZozPropertyFlags::EFlags a)
{
    return ZozPropertyFlags::EFlags(~uint32_t(a));
}

} // namespace zudavi
