#pragma once
// ZozPropertyReadRun: many reads of properties of one page in a row, each answering as ZozProperty::Get does.
// What the reads share is settled once, when the run starts: the page, whether its owner is known to pass reads
// (or there is none), so that they need not be announced, and how its values are found. A property of another
// page, or one whose owner is told of reads, is read the general way, when its read is made. A run ends before
// any call into the owner (a set, a notification): the owner may change its answers there.

#include <type_traits>

#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

class ZozPropertyReadRun
{
public:
    // A run over the page of property.
    explicit ZozPropertyReadRun(const ZozProperty& property);

    bool Get(const ZozProperty& property, void* value, EZozType type) const
    {
        if (!IsDirect(property))
            return property.Get(value, type);
        const ZozPropertyValue* held = mValues.Find(property.GetPropertyHandle().GetId());
        return held && held->Get(value, type);
    }

    // ZozPropertyT<T>::Get: T's zero value when the read is refused or fails; a value read in its own type is a plain
    // copy of its bytes. One call out of line per value type: inlined at every read of the pivot update, it missed
    // the instruction cache more.
    template <typename T> __attribute__((noinline)) T Get(const ZozPropertyT<T>& property) const
    {
        constexpr EZozType kType = ZozStorageTypeOf<T>::value;
        static_assert(kType != eZozUndefined && kType != eZozReference, "a value type that a storage type holds");
        // Enumerations of any width are read as 32-bit integers.
        std::conditional_t<std::is_enum_v<T>, int, T> value{};
        if (!IsDirect(property)) {
            property.ZozProperty::Get(&value, kType);
        } else if (const ZozPropertyValue* held = mValues.Find(property.GetPropertyHandle().GetId())) {
            held->Get<kType>(&value);
        }
        return static_cast<T>(value);
    }

    // The ids of properties, when the run reads each of them without the general path; false otherwise.
    template <int kCount> bool DirectIds(const ZozProperty* const (&properties)[kCount], int (&ids)[kCount]) const
    {
        for (int i = 0; i < kCount; ++i) {
            if (!IsDirect(*properties[i]))
                return false;
            ids[i] = properties[i]->GetPropertyHandle().GetId();
        }
        return true;
    }
    // Whether the run reads each of properties without the general path, under the ids given.
    template <int kCount>
    bool DirectIdsAre(const ZozProperty* const (&properties)[kCount], const int (&ids)[kCount]) const
    {
        if (!mPage)
            return false;
        for (int i = 0; i < kCount; ++i) {
            const ZozPropertyHandle& handle = properties[i]->GetPropertyHandle();
            if (handle.GetPage() != mPage || handle.GetId() != ids[i])
                return false;
        }
        return true;
    }
    // For properties that the run reads directly, under ids whose bits these are: the page all their values come
    // from when the run's page holds none of them (ValueFinder::SoleSourceOf), else null. While that page keeps
    // its shape stamp and its count of value writes, reads of them on any page over it give what they gave.
    const ZozPropertyPage* SoleSource(const ZozPropertyPage::ValueFinder::IdBits& bits) const
    {
        return mPage ? mValues.SoleSourceOf(bits) : nullptr;
    }

    // Whether the run reads property without the general path.
    bool IsDirect(const ZozProperty& property) const
    {
        const ZozPropertyHandle& handle = property.GetPropertyHandle();
        return mPage && handle.GetPage() == mPage && handle.GetId() != -1;
    }

private:
    // Null: every read goes the general way.
    const ZozPropertyPage* mPage = nullptr;
    ZozPropertyPage::ValueFinder mValues;
};

} // namespace zudavi
