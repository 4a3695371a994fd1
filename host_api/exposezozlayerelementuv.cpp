#include "host_api/exposezozlayerelementuv.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayerelement.h"

using namespace zudavi;

namespace {

// A false result means the line is printed and the caller must return its neutral value without
// using the element.
bool UVSetPresent(const char* method, const ZozLayerElementUV* uvs)
{
    if (uvs)
        return true;
    std::printf("ERROR: ExposeZozLayerElementUV::%s _uvSet is null\n", method);
    return false;
}

} // namespace

// Unlike the geometry handle's constructor, this one is silent on a null element; the first method
// called reports it. The owner goes to the holder along with the element.
ExposeZozLayerElementUV::ExposeZozLayerElementUV(ExposeContext* scene, ZozLayerElementUV* uvSet, const void* owner)
    : ExposeBase(scene, eExposeLayerUV), _uvSet(scene, uvSet, owner)
{
}

// The 0 returned without element cannot be told from a mode numbered 0 by the result alone; only
// the printed line shows the difference.
int ExposeZozLayerElementUV::GetMappingMode() const
{
    if (!UVSetPresent("GetMappingMode", _uvSet))
        return 0;
    return int(_uvSet->GetMappingMode());
}

int ExposeZozLayerElementUV::GetReferenceMode() const
{
    if (!UVSetPresent("GetReferenceMode", _uvSet))
        return 0;
    return int(_uvSet->GetReferenceMode());
}

// The mode is cast unchecked, and changing it leaves both arrays as they are.
void ExposeZozLayerElementUV::SetMappingMode(int mode)
{
    if (!UVSetPresent("SetMappingMode", _uvSet))
        return;
    _uvSet->SetMappingMode(ZozLayerElement::EMappingMode(mode));
}

void ExposeZozLayerElementUV::SetReferenceMode(int mode)
{
    if (!UVSetPresent("SetReferenceMode", _uvSet))
        return;
    _uvSet->SetReferenceMode(ZozLayerElement::EReferenceMode(mode));
}

// Counts UV pairs, not floats: 4 means indices 0 to 3, each filling two floats in
// GetDirectArrayAt.
int ExposeZozLayerElementUV::GetDirectArrayLength() const
{
    if (!UVSetPresent("GetDirectArrayLength", _uvSet))
        return 0;
    return _uvSet->GetDirectArray().GetCount();
}

// Without element the host's buffer stays untouched, but a bad index overwrites it with zeros.
// With 4 pairs, index 3 reads the last one, while 4 or -1 writes 0, 0 and prints nothing.
void ExposeZozLayerElementUV::GetDirectArrayAt(int index, float* out) const
{
    const char* method = "GetDirectArrayAt";
    if (!UVSetPresent(method, _uvSet))
        return;
    if (!out) {
        std::printf("ERROR: ExposeZozLayerElementUV::%s buffer is null\n", method);
        return;
    }
    const ZozLayerElementArrayTemplate<ZozVector2>& uvs = _uvSet->GetDirectArray();
    const ZozVector2 uv = index >= 0 && index < uvs.GetCount() ? uvs.GetAt(index) : ZozVector2(0.0, 0.0);
    out[0] = float(uv[0]);
    out[1] = float(uv[1]);
}

// Appends at the end, so with 4 pairs present the new one gets index 4. Nothing is returned: the
// host has to derive that index from the length before the call.
void ExposeZozLayerElementUV::AddToDirectArray(float u, float v)
{
    if (!UVSetPresent("AddToDirectArray", _uvSet))
        return;
    _uvSet->GetDirectArray().Add(ZozVector2(u, v));
}

// Checked against the index array's own count. An index out of range gives 0, which is also a
// valid entry pointing at the first pair.
int ExposeZozLayerElementUV::GetIndexArrayAt(int index) const
{
    if (!UVSetPresent("GetIndexArrayAt", _uvSet))
        return 0;
    const ZozLayerElementArrayTemplate<int>& indices = _uvSet->GetIndexArray();
    return index >= 0 && index < indices.GetCount() ? indices.GetAt(index) : 0;
}

// A negative count is taken as 0, so -3 asks for an empty array.
void ExposeZozLayerElementUV::SetIndexArrayCount(int count)
{
    if (!UVSetPresent("SetIndexArrayCount", _uvSet))
        return;
    _uvSet->GetIndexArray().SetCount(count < 0 ? 0 : count);
}

// Does not grow the array: after SetIndexArrayCount(3) only 0 to 2 can be written, and other
// indices are dropped silently. The value is stored without comparing it to the direct array's
// length.
void ExposeZozLayerElementUV::SetIndexArrayAt(int index, int value)
{
    if (!UVSetPresent("SetIndexArrayAt", _uvSet))
        return;
    ZozLayerElementArrayTemplate<int>& indices = _uvSet->GetIndexArray();
    if (index >= 0 && index < indices.GetCount())
        indices.SetAt(index, value);
}

// The C functions: each forwards to one method behind the exception barrier.

namespace {

// A null handle stands for a handle without element: the same line, the same neutral result.
ExposeZozLayerElementUV& UVSetHandle(ExposeZozLayerElementUV* uvs)
{
    return ExposeLive(uvs) ? *uvs : ExposeStandIn<ExposeZozLayerElementUV>(nullptr, nullptr, nullptr);
}

} // namespace

extern "C" {

// For the getters that return a number, the barrier's fallback 0 equals the method's result
// without element.
int ExposeZozLayerElementUV_GetMappingMode(ExposeZozLayerElementUV* uvs)
{
    return TolvaneGuarded("ExposeZozLayerElementUV_GetMappingMode", 0,
                          [&] { return UVSetHandle(uvs).GetMappingMode(); });
}

int ExposeZozLayerElementUV_GetReferenceMode(ExposeZozLayerElementUV* uvs)
{
    return TolvaneGuarded("ExposeZozLayerElementUV_GetReferenceMode", 0,
                          [&] { return UVSetHandle(uvs).GetReferenceMode(); });
}

void ExposeZozLayerElementUV_SetMappingMode(ExposeZozLayerElementUV* uvs, int mode)
{
    TolvaneGuardedVoid("ExposeZozLayerElementUV_SetMappingMode", [&] { UVSetHandle(uvs).SetMappingMode(mode); });
}

void ExposeZozLayerElementUV_SetReferenceMode(ExposeZozLayerElementUV* uvs, int mode)
{
    TolvaneGuardedVoid("ExposeZozLayerElementUV_SetReferenceMode", [&] { UVSetHandle(uvs).SetReferenceMode(mode); });
}

int ExposeZozLayerElementUV_GetDirectArrayLength(ExposeZozLayerElementUV* uvs)
{
    return TolvaneGuarded("ExposeZozLayerElementUV_GetDirectArrayLength", 0,
                          [&] { return UVSetHandle(uvs).GetDirectArrayLength(); });
}

// The out pointer is passed on unchecked; the method tests it, and does so after the element, so
// at most one line is printed.
void ExposeZozLayerElementUV_GetDirectArrayAt(ExposeZozLayerElementUV* uvs, int index, float* out)
{
    TolvaneGuardedVoid("ExposeZozLayerElementUV_GetDirectArrayAt",
                       [&] { UVSetHandle(uvs).GetDirectArrayAt(index, out); });
}

void ExposeZozLayerElementUV_AddToDirectArray(ExposeZozLayerElementUV* uvs, float u, float v)
{
    TolvaneGuardedVoid("ExposeZozLayerElementUV_AddToDirectArray", [&] { UVSetHandle(uvs).AddToDirectArray(u, v); });
}

int ExposeZozLayerElementUV_GetIndexArrayAt(ExposeZozLayerElementUV* uvs, int index)
{
    return TolvaneGuarded("ExposeZozLayerElementUV_GetIndexArrayAt", 0,
                          [&] { return UVSetHandle(uvs).GetIndexArrayAt(index); });
}

void ExposeZozLayerElementUV_SetIndexArrayCount(ExposeZozLayerElementUV* uvs, int count)
{
    TolvaneGuardedVoid("ExposeZozLayerElementUV_SetIndexArrayCount",
                       [&] { UVSetHandle(uvs).SetIndexArrayCount(count); });
}

void ExposeZozLayerElementUV_SetIndexArrayAt(ExposeZozLayerElementUV* uvs, int index, int value)
{
    TolvaneGuardedVoid("ExposeZozLayerElementUV_SetIndexArrayAt",
                       [&] { UVSetHandle(uvs).SetIndexArrayAt(index, value); });
}

} // extern "C"
