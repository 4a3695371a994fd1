#include "host_api/exposegeometryelementuv.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeelementcopy.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayerelement.h"

using namespace zudavi;

namespace {

// This class's lines carry no line end.
void GeometryUVLine(const char* method, const char* text)
{
    std::printf("ERROR: ExposeGeometryElementUV::%s %s", method, text);
}

// Prints the line and returns false when the handle holds no element, leaving the caller to choose
// its neutral answer.
bool GeometryUVPresent(const char* method, const ZozLayerElementUV* element)
{
    if (element)
        return true;
    GeometryUVLine(method, "_element is null");
    return false;
}

} // namespace

ExposeGeometryElementUV::ExposeGeometryElementUV(ExposeContext* scene, ZozLayerElementUV* element, const void* owner)
    : ExposeBase(scene, eExposeGeometryUV), _element(scene, element, owner)
{
}

int ExposeGeometryElementUV::GetMappingMode() const
{
    if (!GeometryUVPresent("GetMappingMode", _element))
        return 0;
    return int(_element->GetMappingMode());
}

int ExposeGeometryElementUV::GetReferenceMode() const
{
    if (!GeometryUVPresent("GetReferenceMode", _element))
        return 0;
    return int(_element->GetReferenceMode());
}

// The host's int is cast straight to the engine's enum, the reverse of the cast in GetMappingMode,
// so a mode read from one element can be set on another unchanged.
void ExposeGeometryElementUV::SetMappingMode(int mode)
{
    if (!GeometryUVPresent("SetMappingMode", _element))
        return;
    _element->SetMappingMode(ZozLayerElement::EMappingMode(mode));
}

void ExposeGeometryElementUV::SetReferenceMode(int mode)
{
    if (!GeometryUVPresent("SetReferenceMode", _element))
        return;
    _element->SetReferenceMode(ZozLayerElement::EReferenceMode(mode));
}

// -1 means no element, which keeps it apart from an empty array's 0. GetIndexArrayLength answers 0
// in both cases.
int ExposeGeometryElementUV::GetDirectArrayLength() const
{
    if (!GeometryUVPresent("GetDirectArrayLength", _element))
        return -1;
    return _element->GetDirectArray().GetCount();
}

int ExposeGeometryElementUV::GetIndexArrayLength() const
{
    if (!GeometryUVPresent("GetIndexArrayLength", _element))
        return 0;
    return _element->GetIndexArray().GetCount();
}

// Writes two floats whenever element and buffer are present, so the host never reads stale values:
// with 4 UVs, index 3 gives the last one and index 4 gives 0, 0. The engine's doubles are narrowed
// to float.
void ExposeGeometryElementUV::GetDirectArrayAt(int index, float* out) const
{
    const char* method = "GetDirectArrayAt";
    if (!GeometryUVPresent(method, _element))
        return;
    if (!out) {
        GeometryUVLine(method, "buffer is null");
        return;
    }
    const ZozLayerElementArrayTemplate<ZozVector2>& uvs = _element->GetDirectArray();
    const ZozVector2 uv = index >= 0 && index < uvs.GetCount() ? uvs.GetAt(index) : ZozVector2(0.0, 0.0);
    out[0] = float(uv[0]);
    out[1] = float(uv[1]);
}

// Two different answers for failure: -1 without an element, 0 for an index outside the array. As 0
// can also be a stored entry, a caller must compare with GetIndexArrayLength to tell them apart.
int ExposeGeometryElementUV::GetIndexArrayAt(int index) const
{
    if (!GeometryUVPresent("GetIndexArrayAt", _element))
        return -1;
    const ZozLayerElementArrayTemplate<int>& indices = _element->GetIndexArray();
    return index >= 0 && index < indices.GetCount() ? indices.GetAt(index) : 0;
}

// The buffers carry no sizes, so the host must size them from the two length calls: 3 UVs with 6
// indices need 6 doubles and 6 ints. A null buffer is accepted for an empty array. If an array
// refuses its read hold, its buffer stays untouched and no line is printed.
void ExposeGeometryElementUV::CopyToBuffer(double* direct, int* indices) const
{
    if (!_element)
        return;
    if (!ExposeElementToHost(*_element.Get(), direct, indices, HostCopyUVs))
        GeometryUVLine("CopyToBuffer", "buffer is null");
}

// A count of 0 or less leaves that array as it is and permits a null buffer: directCount 4 with
// indexCount 0 reads 8 doubles and keeps the old indices. Both buffers are checked before either
// array changes, so a refused call alters neither.
void ExposeGeometryElementUV::CopyFromBuffer(int directCount, const double* direct, int indexCount, const int* indices)
{
    if (!_element)
        return;
    if (!ExposeElementFromHost(*_element.Get(), directCount, direct, indexCount, indices))
        GeometryUVLine("CopyFromBuffer", "buffer is null");
}

// Appends to the direct array only. For a mesh that looks its UVs up by index, the matching entry
// has to be made through the index array calls.
void ExposeGeometryElementUV::DirectArrayAdd(const float* in)
{
    const char* method = "DirectArrayAdd";
    if (!GeometryUVPresent(method, _element))
        return;
    if (!in) {
        GeometryUVLine(method, "buffer is null");
        return;
    }
    _element->GetDirectArray().Add(ZozVector2(in[0], in[1]));
}

// The count must be set before entries are filled in, because IndexArraySetAt does not grow the
// array. A count of -3 is passed on as 0.
void ExposeGeometryElementUV::IndexArraySetCount(int count)
{
    if (!GeometryUVPresent("IndexArraySetCount", _element))
        return;
    _element->GetIndexArray().SetCount(count < 0 ? 0 : count);
}

void ExposeGeometryElementUV::IndexArraySetAt(int index, int value)
{
    if (!GeometryUVPresent("IndexArraySetAt", _element))
        return;
    ZozLayerElementArrayTemplate<int>& indices = _element->GetIndexArray();
    // An index outside the array is ignored without a line: after a count of 6, index 5 is written
    // and index 6 is dropped.
    if (index >= 0 && index < indices.GetCount())
        indices.SetAt(index, value);
}

// The C functions: each forwards to one method behind the exception barrier.

namespace {

// A null handle stands for a handle without element: the same line, the same neutral result. The two copies,
// silent on a handle without element, name the null handle in this class's form.
ExposeGeometryElementUV& GeometryUVHandle(ExposeGeometryElementUV* uvs)
{
    return ExposeLive(uvs) ? *uvs : ExposeStandIn<ExposeGeometryElementUV>(nullptr, nullptr, nullptr);
}

// Only the two copies use this. A handle that is not live gets a line here, while a live handle
// without element passes and is then met with silence by the method.
bool GeometryUVHandlePresent(const char* method, const ExposeGeometryElementUV* uvs)
{
    if (ExposeLive(uvs))
        return true;
    GeometryUVLine(method, "_element is null");
    return false;
}

} // namespace

extern "C" {

int ExposeGeometryElementUV_GetMappingMode(ExposeGeometryElementUV* uvs)
{
    return TolvaneGuarded("ExposeGeometryElementUV_GetMappingMode", 0,
                          [&] { return GeometryUVHandle(uvs).GetMappingMode(); });
}

int ExposeGeometryElementUV_GetReferenceMode(ExposeGeometryElementUV* uvs)
{
    return TolvaneGuarded("ExposeGeometryElementUV_GetReferenceMode", 0,
                          [&] { return GeometryUVHandle(uvs).GetReferenceMode(); });
}

void ExposeGeometryElementUV_SetMappingMode(ExposeGeometryElementUV* uvs, int mode)
{
    TolvaneGuardedVoid("ExposeGeometryElementUV_SetMappingMode", [&] { GeometryUVHandle(uvs).SetMappingMode(mode); });
}

void ExposeGeometryElementUV_SetReferenceMode(ExposeGeometryElementUV* uvs, int mode)
{
    TolvaneGuardedVoid("ExposeGeometryElementUV_SetReferenceMode",
                       [&] { GeometryUVHandle(uvs).SetReferenceMode(mode); });
}

int ExposeGeometryElementUV_GetDirectArrayLength(ExposeGeometryElementUV* uvs)
{
    // The fallback repeats the method's own -1 for a missing element. Were it 0, a failed call
    // would look like an empty array.
    return TolvaneGuarded("ExposeGeometryElementUV_GetDirectArrayLength", -1,
                          [&] { return GeometryUVHandle(uvs).GetDirectArrayLength(); });
}

int ExposeGeometryElementUV_GetIndexArrayLength(ExposeGeometryElementUV* uvs)
{
    return TolvaneGuarded("ExposeGeometryElementUV_GetIndexArrayLength", 0,
                          [&] { return GeometryUVHandle(uvs).GetIndexArrayLength(); });
}

void ExposeGeometryElementUV_GetDirectArrayAt(ExposeGeometryElementUV* uvs, int index, float* out)
{
    TolvaneGuardedVoid("ExposeGeometryElementUV_GetDirectArrayAt",
                       [&] { GeometryUVHandle(uvs).GetDirectArrayAt(index, out); });
}

int ExposeGeometryElementUV_GetIndexArrayAt(ExposeGeometryElementUV* uvs, int index)
{
    return TolvaneGuarded("ExposeGeometryElementUV_GetIndexArrayAt", -1,
                          [&] { return GeometryUVHandle(uvs).GetIndexArrayAt(index); });
}

void ExposeGeometryElementUV_CopyToBuffer(ExposeGeometryElementUV* uvs, double* direct, int* indices)
{
    TolvaneGuardedVoid("ExposeGeometryElementUV_CopyToBuffer", [&] {
        if (GeometryUVHandlePresent("CopyToBuffer", uvs))
            uvs->CopyToBuffer(direct, indices);
    });
}

void ExposeGeometryElementUV_CopyFromBuffer(ExposeGeometryElementUV* uvs, int directCount, double* direct,
                                            int indexCount, int* indices)
{
    // Test and copy both run inside the barrier, so an exception thrown while the arrays are being
    // resized does not reach the host.
    TolvaneGuardedVoid("ExposeGeometryElementUV_CopyFromBuffer", [&] {
        if (GeometryUVHandlePresent("CopyFromBuffer", uvs))
            uvs->CopyFromBuffer(directCount, direct, indexCount, indices);
    });
}

void ExposeGeometryElementUV_DirectArrayAdd(ExposeGeometryElementUV* uvs, float* in)
{
    TolvaneGuardedVoid("ExposeGeometryElementUV_DirectArrayAdd", [&] { GeometryUVHandle(uvs).DirectArrayAdd(in); });
}

void ExposeGeometryElementUV_IndexArraySetCount(ExposeGeometryElementUV* uvs, int count)
{
    TolvaneGuardedVoid("ExposeGeometryElementUV_IndexArraySetCount",
                       [&] { GeometryUVHandle(uvs).IndexArraySetCount(count); });
}

void ExposeGeometryElementUV_IndexArraySetAt(ExposeGeometryElementUV* uvs, int index, int value)
{
    // The answer is void and an index out of range prints nothing, so the host can confirm a write
    // only by reading the entry back.
    TolvaneGuardedVoid("ExposeGeometryElementUV_IndexArraySetAt",
                       [&] { GeometryUVHandle(uvs).IndexArraySetAt(index, value); });
}

} // extern "C"
