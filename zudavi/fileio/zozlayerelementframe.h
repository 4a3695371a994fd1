#pragma once
// The frame of a layer-element record as every generation writes it, and how a writer keys and finds an element
// while it numbers the elements of a kind.

#include <cstdint>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementarray.h"

namespace zudavi {

class ZozIO;

// The key an element is numbered under in a writer's element map.
uint64_t ZozLayerElementKey(const ZozLayerElement* element);

// The layer's element of the type as its own kind, or null.
template <typename Kind> Kind* ZozLayerElementOf(ZozLayer* layer, ZozLayerElement::EType type)
{
    return layer ? static_cast<Kind*>(layer->GetLayerElementOfType(type)) : nullptr;
}

// The first count values of the array (at most all it holds) handed to write under one read lock, as
// write(n, values); nothing for no values or when the lock fails.
template <typename T, typename Write>
void ZozWithLockedValues(ZozLayerElementArrayTemplate<T>& array, int count, Write&& write)
{
    if (count > array.GetCount())
        count = array.GetCount();
    if (count <= 0)
        return;
    T* data = array.GetLocked(ZozLayerElementArray::eReadLock);
    if (!data)
        return;
    write(count, static_cast<const T*>(data));
    array.Release(&data);
}

// The record with its number and opening, then "Version", "Name" and the mapping and reference words.
void ZozBeginLayerElementRecord(ZozIO& io, const char* record, int number, int version, const ZozLayerElement& element);
void ZozEndLayerElementRecord(ZozIO& io);

} // namespace zudavi
