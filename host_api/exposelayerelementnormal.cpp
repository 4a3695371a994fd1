#include "host_api/exposelayerelementnormal.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeelementcopy.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayerelement.h"

using namespace zudavi;

namespace {

void NormalLine(const char* method, const char* text)
{
    std::printf("Error: ExposeLayerElementNormal::%s %s\n", method, text);
}

// The setters and getters call this first and return when it answers false, so past the test the
// element can be followed without another check.
bool NormalPresent(const char* method, const ZozLayerElementNormal* element)
{
    if (element)
        return true;
    NormalLine(method, "_layerElement is null");
    return false;
}

} // namespace

ExposeLayerElementNormal::ExposeLayerElementNormal(ExposeContext* scene, ZozLayerElementNormal* element,
                                                   const void* owner)
    : ExposeBase(scene, eExposeNormal), _layerElement(scene, element, owner)
{
}

int ExposeLayerElementNormal::GetMappingMode() const
{
    // -1 marks a missing element; otherwise the host gets the enum's own number.
    if (!NormalPresent("GetMappingMode", _layerElement))
        return -1;
    return int(_layerElement->GetMappingMode());
}

int ExposeLayerElementNormal::GetReferenceMode() const
{
    if (!NormalPresent("GetReferenceMode", _layerElement))
        return -1;
    return int(_layerElement->GetReferenceMode());
}

void ExposeLayerElementNormal::SetMappingMode(int mode)
{
    if (!NormalPresent("SetMappingMode", _layerElement))
        return;
    // Neither array is touched here, so a host that changes the mode also has to see that the
    // arrays fit it.
    _layerElement->SetMappingMode(ZozLayerElement::EMappingMode(mode));
}

void ExposeLayerElementNormal::SetReferenceMode(int mode)
{
    if (!NormalPresent("SetReferenceMode", _layerElement))
        return;
    _layerElement->SetReferenceMode(ZozLayerElement::EReferenceMode(mode));
}

int ExposeLayerElementNormal::GetDirectArrayLength() const
{
    if (!NormalPresent("GetDirectArrayLength", _layerElement))
        return 0;
    // Counts vectors, not doubles: 10 normals answer 10 and take 40 doubles in CopyToBuffer.
    return _layerElement->GetDirectArray().GetCount();
}

int ExposeLayerElementNormal::GetIndexArrayLength() const
{
    if (!NormalPresent("GetIndexArrayLength", _layerElement))
        return 0;
    return _layerElement->GetIndexArray().GetCount();
}

void ExposeLayerElementNormal::GetDirectArrayAt(int index, double* out) const
{
    const char* method = "GetDirectArrayAt";
    if (!NormalPresent(method, _layerElement))
        return;
    if (!out) {
        NormalLine(method, "buffer is null");
        return;
    }
    const ZozLayerElementArrayTemplate<ZozVector4>& normals = _layerElement->GetDirectArray();
    // An index outside the array gives a zero vector without a line. Only a missing element or a
    // missing buffer leaves out as it was.
    const ZozVector4 normal =
        index >= 0 && index < normals.GetCount() ? normals.GetAt(index) : ZozVector4(0.0, 0.0, 0.0, 0.0);
    // Writes one vector without its W, so out needs room for three doubles, not the four that
    // CopyToBuffer uses.
    HostCopyXYZ(out, &normal, 1);
}

int ExposeLayerElementNormal::GetIndexArrayAt(int index) const
{
    if (!NormalPresent("GetIndexArrayAt", _layerElement))
        return -1;
    // 0 can also be a stored entry, so a host that must tell the two apart compares its index with
    // GetIndexArrayLength first.
    const ZozLayerElementArrayTemplate<int>& indices = _layerElement->GetIndexArray();
    return index >= 0 && index < indices.GetCount() ? indices.GetAt(index) : 0;
}

void ExposeLayerElementNormal::CopyToBuffer(double* direct, int* indices) const
{
    // Silent, unlike the methods above; the C function prints a line only for a handle that is not
    // live.
    if (!_layerElement)
        return;
    // False means a buffer that was needed is missing. HostCopyVectors writes all four components,
    // so 24 normals fill 96 doubles.
    if (!ExposeElementToHost(*_layerElement.Get(), direct, indices, HostCopyVectors))
        NormalLine("CopyToBuffer", "buffer is null");
}

void ExposeLayerElementNormal::CopyFromBuffer(int directCount, const double* direct, int indexCount, const int* indices)
{
    if (!_layerElement)
        return;
    // A count of 0 leaves that array as it was, so a host can replace the normals and keep the
    // indices, or the reverse.
    if (!ExposeElementFromHost(*_layerElement.Get(), directCount, direct, indexCount, indices))
        NormalLine("CopyFromBuffer", "buffer is null");
}

void ExposeLayerElementNormal::DirectArrayAdd(const float* in)
{
    const char* method = "DirectArrayAdd";
    if (!NormalPresent(method, _layerElement))
        return;
    if (!in) {
        NormalLine(method, "buffer is null");
        return;
    }
    // Appends to the direct array alone. On an indexed element the host also has to supply the
    // index entry that points at the new normal.
    _layerElement->GetDirectArray().Add(ZozVector4(in[0], in[1], in[2], 1.0));
}

void ExposeLayerElementNormal::IndexArraySetCount(int count)
{
    if (!NormalPresent("IndexArraySetCount", _layerElement))
        return;
    // Comes before IndexArraySetAt, which writes only inside the current count. A negative count
    // is taken as 0 and so empties the array.
    _layerElement->GetIndexArray().SetCount(count < 0 ? 0 : count);
}

void ExposeLayerElementNormal::IndexArraySetAt(int index, int value)
{
    if (!NormalPresent("IndexArraySetAt", _layerElement))
        return;
    ZozLayerElementArrayTemplate<int>& indices = _layerElement->GetIndexArray();
    // The array does not grow here: with a count of 6, positions 0 to 5 are written, while 6 and
    // -1 are dropped without a line.
    if (index >= 0 && index < indices.GetCount())
        indices.SetAt(index, value);
}

// The C functions: each forwards to one method behind the exception barrier.

namespace {

// A null handle stands for a handle without element: the same line, the same neutral result. The two copies,
// silent on a handle without element, name the null handle in this class's form.
ExposeLayerElementNormal& NormalHandle(ExposeLayerElementNormal* normals)
{
    return ExposeLive(normals) ? *normals : ExposeStandIn<ExposeLayerElementNormal>(nullptr, nullptr, nullptr);
}

bool NormalHandlePresent(const char* method, const ExposeLayerElementNormal* normals)
{
    if (ExposeLive(normals))
        return true;
    NormalLine(method, "_layerElement is null");
    return false;
}

} // namespace

extern "C" {

int ExposeLayerElementNormal_GetMappingMode(ExposeLayerElementNormal* normals)
{
    return TolvaneGuarded("ExposeLayerElementNormal_GetMappingMode", -1,
                          [&] { return NormalHandle(normals).GetMappingMode(); });
}

int ExposeLayerElementNormal_GetReferenceMode(ExposeLayerElementNormal* normals)
{
    return TolvaneGuarded("ExposeLayerElementNormal_GetReferenceMode", -1,
                          [&] { return NormalHandle(normals).GetReferenceMode(); });
}

void ExposeLayerElementNormal_SetMappingMode(ExposeLayerElementNormal* normals, int mode)
{
    TolvaneGuardedVoid("ExposeLayerElementNormal_SetMappingMode", [&] { NormalHandle(normals).SetMappingMode(mode); });
}

void ExposeLayerElementNormal_SetReferenceMode(ExposeLayerElementNormal* normals, int mode)
{
    TolvaneGuardedVoid("ExposeLayerElementNormal_SetReferenceMode",
                       [&] { NormalHandle(normals).SetReferenceMode(mode); });
}

int ExposeLayerElementNormal_GetDirectArrayLength(ExposeLayerElementNormal* normals)
{
    return TolvaneGuarded("ExposeLayerElementNormal_GetDirectArrayLength", 0,
                          [&] { return NormalHandle(normals).GetDirectArrayLength(); });
}

int ExposeLayerElementNormal_GetIndexArrayLength(ExposeLayerElementNormal* normals)
{
    return TolvaneGuarded("ExposeLayerElementNormal_GetIndexArrayLength", 0,
                          [&] { return NormalHandle(normals).GetIndexArrayLength(); });
}

void ExposeLayerElementNormal_GetDirectArrayAt(ExposeLayerElementNormal* normals, int index, double* out)
{
    TolvaneGuardedVoid("ExposeLayerElementNormal_GetDirectArrayAt",
                       [&] { NormalHandle(normals).GetDirectArrayAt(index, out); });
}

int ExposeLayerElementNormal_GetIndexArrayAt(ExposeLayerElementNormal* normals, int index)
{
    // -1 as for a missing element, not the 0 that an index outside the array answers.
    return TolvaneGuarded("ExposeLayerElementNormal_GetIndexArrayAt", -1,
                          [&] { return NormalHandle(normals).GetIndexArrayAt(index); });
}

void ExposeLayerElementNormal_CopyToBuffer(ExposeLayerElementNormal* normals, double* direct, int* indices)
{
    // Two cases stay apart here: a handle that is not live prints a line, while a live one without
    // an element does nothing quietly.
    TolvaneGuardedVoid("ExposeLayerElementNormal_CopyToBuffer", [&] {
        if (NormalHandlePresent("CopyToBuffer", normals))
            normals->CopyToBuffer(direct, indices);
    });
}

void ExposeLayerElementNormal_CopyFromBuffer(ExposeLayerElementNormal* normals, int directCount, double* direct,
                                             int indexCount, int* indices)
{
    // The C signature takes plain pointers, but the method takes both buffers as const and only
    // reads them.
    TolvaneGuardedVoid("ExposeLayerElementNormal_CopyFromBuffer", [&] {
        if (NormalHandlePresent("CopyFromBuffer", normals))
            normals->CopyFromBuffer(directCount, direct, indexCount, indices);
    });
}

void ExposeLayerElementNormal_DirectArrayAdd(ExposeLayerElementNormal* normals, float* in)
{
    TolvaneGuardedVoid("ExposeLayerElementNormal_DirectArrayAdd", [&] { NormalHandle(normals).DirectArrayAdd(in); });
}

void ExposeLayerElementNormal_IndexArraySetCount(ExposeLayerElementNormal* normals, int count)
{
    TolvaneGuardedVoid("ExposeLayerElementNormal_IndexArraySetCount",
                       [&] { NormalHandle(normals).IndexArraySetCount(count); });
}

void ExposeLayerElementNormal_IndexArraySetAt(ExposeLayerElementNormal* normals, int index, int value)
{
    TolvaneGuardedVoid("ExposeLayerElementNormal_IndexArraySetAt",
                       [&] { NormalHandle(normals).IndexArraySetAt(index, value); });
}

} // extern "C"
