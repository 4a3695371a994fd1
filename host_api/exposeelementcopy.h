#pragma once
// Whole arrays of a layer element to and from host buffers, shared by the mesh, layer and element wrappers.
// Reads take a read hold and writes a write hold on the array, as every other user of the array does; a hold
// the array refuses copies nothing. A copy moves exactly the array's count of items, so no engine array is read
// or written past its end.

#include <cstddef>
#include <cstring>

#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozlayerelementarray.h"

// Copies the array's items into out with copy(out, items, count); nothing when empty, refused or out is null.
template <typename T, typename Out, typename Copy>
void ExposeArrayToHost(zudavi::ZozLayerElementArrayTemplate<T>& array, Out* out, Copy copy)
{
    const int count = array.GetCount();
    if (count <= 0 || !out)
        return;
    T* items = array.GetLocked(zudavi::ZozLayerElementArray::eReadLock);
    if (!items)
        return;
    copy(out, items, count);
    array.Release(&items);
}

// The int form: index arrays and the like, copied as they are.
inline void ExposeIndicesToHost(zudavi::ZozLayerElementArrayTemplate<int>& array, int* out)
{
    ExposeArrayToHost(array, out,
                      [](int* to, const int* from, int count) { std::memcpy(to, from, size_t(count) * sizeof(int)); });
}

// Sets the array to count items read from in, whose layout is T's own (2 doubles a UV, 4 a normal, one int an
// index). Nothing for a count of 0 or less or a null input; an array that cannot take the count is left as
// it then is, never written past.
template <typename T, typename In>
void ExposeArrayFromHost(zudavi::ZozLayerElementArrayTemplate<T>& array, const In* in, int count)
{
    if (count <= 0 || !in)
        return;
    array.SetCount(count);
    if (array.GetCount() != count)
        return;
    T* items = array.GetLocked(zudavi::ZozLayerElementArray::eWriteLock);
    if (!items)
        return;
    std::memcpy(static_cast<void*>(items), in, size_t(count) * sizeof(T));
    array.Release(&items);
}

// An element's CopyToBuffer: the direct array with copy, then the index array whatever the modes. False, with
// nothing written, when a buffer that has something to receive is null.
template <typename T, typename Copy>
bool ExposeElementToHost(zudavi::ZozLayerElementTemplate<T>& element, double* direct, int* indices, Copy copy)
{
    zudavi::ZozLayerElementArrayTemplate<T>& items = element.GetDirectArray();
    zudavi::ZozLayerElementArrayTemplate<int>& index = element.GetIndexArray();
    if ((items.GetCount() > 0 && !direct) || (index.GetCount() > 0 && !indices))
        return false;
    ExposeArrayToHost(items, direct, copy);
    ExposeIndicesToHost(index, indices);
    return true;
}

// An element's CopyFromBuffer: each array whose count is positive takes that many items; the modes stay. False,
// with nothing changed, when a positive count comes with a null buffer.
template <typename T>
bool ExposeElementFromHost(zudavi::ZozLayerElementTemplate<T>& element, int directCount, const double* direct,
                           int indexCount, const int* indices)
{
    static_assert(sizeof(T) % sizeof(double) == 0, "the host gives the items as their doubles");
    if ((directCount > 0 && !direct) || (indexCount > 0 && !indices))
        return false;
    ExposeArrayFromHost(element.GetDirectArray(), direct, directCount);
    ExposeArrayFromHost(element.GetIndexArray(), indices, indexCount);
    return true;
}
