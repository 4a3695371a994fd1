#include "host_api/exposeshape.h"
#include "host_api/exposehandles.h"

#include <cstdio>
#include <cstring>

#include "host_api/exposeelementcopy.h"
#include "host_api/exposelayer.h"
#include "host_api/exposelayerelementnormal.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"

using namespace zudavi;

namespace {

// The method name goes into the line so that the host can tell which call was refused.
bool ShapePresent(const char* method, const ZozShape* shape)
{
    if (shape)
        return true;
    std::printf("Error: ExposeShape::%s _shape is null\n", method);
    return false;
}

// Methods that have already decided to refuse also call this with a literal null, just to print
// the line.
bool ShapeBufferPresent(const char* method, const void* buffer)
{
    if (buffer)
        return true;
    std::printf("Error: ExposeShape::%s buffer is null\n", method);
    return false;
}

// Only layer 0 is looked at, so normals on a further layer are not seen here. The const_cast is
// needed because a const layer gives const normals, while both callers ask for the element's
// arrays through a non-const pointer.
ZozLayerElementNormal* ShapeNormals(const ZozShape* shape)
{
    const ZozLayer* layer = shape->GetLayer(0);
    return layer ? const_cast<ZozLayerElementNormal*>(layer->GetNormals()) : nullptr;
}

} // namespace

ExposeShape::ExposeShape(ExposeContext* scene, ZozShape* shape)
    : ExposeBase(scene, eExposeShape), _shape(scene, shape, shape)
{
    if (!shape)
        std::printf("Error: ExposeShape::ExposeShape shape is null\n");
}

// It has no scene either, so it could hand out no layer or normal handle.
ExposeShape::ExposeShape() : ExposeBase(nullptr, eExposeShape), _shape(nullptr, nullptr, nullptr) {}

// No ShapePresent here: a null shape goes on to NUtils. The C function below therefore prints its
// own line for a handle that is not live.
int ExposeShape::GetShapeNameLength() const
{
    return NUtils::GetLengthOfNameOnly(_shape.Get());
}

bool ExposeShape::GetShapeName(char* buffer, int size) const
{
    return NUtils::CopyNameOnlyToBuffer(buffer, size, _shape.Get());
}

// 0 stands both for a missing shape and for a shape without points; only the printed line tells
// them apart.
int ExposeShape::GetControlPointsCount() const
{
    if (!ShapePresent("GetControlPointsCount", _shape))
        return 0;
    return _shape->GetControlPointsCount();
}

// The index goes to the engine unchecked, so true means that a shape and a buffer were there, not
// that the index was in range.
bool ExposeShape::GetControlPointAt(float* out, int index) const
{
    const char* method = "GetControlPointAt";
    if (!ShapePresent(method, _shape) || !ShapeBufferPresent(method, out))
        return false;
    // Outside the points the engine answers the zero vector.
    const ZozVector4 point = _shape->GetControlPointAt(index);
    // X, Y and Z only, narrowed from double to float; W is dropped.
    for (int c = 0; c < 3; ++c)
        out[c] = float(point[c]);
    return true;
}

// The host must provide 4 doubles per point beforehand: a shape with 8 points fills 32 doubles.
bool ExposeShape::GetControlPointBuffer(double* out) const
{
    const char* method = "GetControlPointBuffer";
    if (!ShapePresent(method, _shape))
        return false;
    const int count = _shape->GetControlPointsCount();
    // A null buffer is accepted for a shape without points, and the call then succeeds with
    // nothing to copy.
    if (count > 0 && !ShapeBufferPresent(method, out))
        return false;
    HostCopyVectors(out, _shape->GetControlPoints(), count);
    return true;
}

// Comes before SetControlPointBuffer when the number of points changes, since that method fills
// the points the shape has and does not add any.
void ExposeShape::InitControlPoints(int count)
{
    if (ShapePresent("InitControlPoints", _shape))
        _shape->InitControlPoints(count);
}

// Reads 3 doubles and sets W to 1, whatever W the point had before. The index is left to the
// engine.
void ExposeShape::SetControlPointAt(const double* in, int index)
{
    const char* method = "SetControlPointAt";
    if (!ShapePresent(method, _shape) || !ShapeBufferPresent(method, in))
        return;
    _shape->SetControlPointAt(ZozVector4(in[0], in[1], in[2], 1.0), index);
}

// The points buffer carries no length: it must hold 4 doubles for each point the shape has at this
// moment, so 8 points mean 32 doubles read.
void ExposeShape::SetControlPointBuffer(const double* points, int indexCount, const int* indices)
{
    const char* method = "SetControlPointBuffer";
    if (!ShapePresent(method, _shape))
        return;
    const int count = _shape->GetControlPointsCount();
    // Both inputs are looked at before anything changes: a refused call changes nothing.
    if ((count > 0 && !points) || (indexCount >= 1 && !indices)) {
        // Null is passed on purpose, to print the line whichever of the two buffers is missing.
        ShapeBufferPresent(method, nullptr);
        return;
    }
    if (count > 0) {
        // The raw copy relies on the host's 4 doubles having the same layout as ZozVector4. The
        // host's W is kept here, unlike in SetControlPointAt.
        ZozVector4* items = _shape->GetControlPoints();
        if (items)
            std::memcpy(static_cast<void*>(items), points, size_t(count) * sizeof(ZozVector4));
    }
    // With an indexCount of 0 or less the indices already on the shape stay as they are; they are
    // not cleared.
    if (indexCount >= 1) {
        _shape->SetControlPointIndicesCount(indexCount);
        // The count is read back before the copy: if the resize did not give exactly indexCount
        // entries, copying would run past the array.
        if (_shape->GetControlPointIndicesCount() == indexCount)
            std::memcpy(_shape->GetControlPointIndices(), indices, size_t(indexCount) * sizeof(int));
    }
}

// A count below 1 needs no buffer and still reaches InitNormals; only the copy is left out.
void ExposeShape::SetControlPointNormals(int count, const double* normals)
{
    // No shape: nothing happens, silently, as the interface has always done.
    if (!_shape)
        return;
    if (count >= 1 && !ShapeBufferPresent("SetControlPointNormals", normals))
        return;
    _shape->InitNormals(count);
    if (count < 1)
        return;
    // Looked up after InitNormals, so that the copy goes into the element that call leaves on
    // layer 0.
    if (ZozLayerElementNormal* element = ShapeNormals(_shape))
        ExposeArrayFromHost(element->GetDirectArray(), normals, count);
}

// Returns the number of normals, not of indices. 0 also means a refusal: null normals on a shape
// that has some are refused, so a null buffer cannot serve as a size query.
int ExposeShape::GetNormalsBuffer(double* normals, int* indices) const
{
    const char* method = "GetNormalsBuffer";
    if (!ShapePresent(method, _shape))
        return 0;
    ZozLayerElementNormal* element = ShapeNormals(_shape);
    if (!element)
        return 0;
    ZozLayerElementArrayTemplate<ZozVector4>& direct = element->GetDirectArray();
    ZozLayerElementArrayTemplate<int>& index = element->GetIndexArray();
    // In direct mode the index array has no meaning, so entries left in it are ignored and a null
    // indices buffer is accepted.
    const bool withIndices = element->GetReferenceMode() != ZozLayerElement::eDirect && index.GetCount() > 0;
    // Both buffers are checked before either copy, so a refused call writes to neither.
    if ((direct.GetCount() > 0 && !normals) || (withIndices && !indices)) {
        ShapeBufferPresent(method, nullptr);
        return 0;
    }
    ExposeArrayToHost(direct, normals,
                      [](double* to, const ZozVector4* items, int n) { HostCopyVectors(to, items, n); });
    if (withIndices)
        ExposeIndicesToHost(index, indices);
    return direct.GetCount();
}

// A missing shape and a failed creation each print a line, while a missing scene handle gives null
// silently.
ExposeLayerElementNormal* ExposeShape::CreateElementNormal()
{
    const char* method = "CreateElementNormal";
    if (!ShapePresent(method, _shape))
        return nullptr;
    ZozLayerElementNormal* zozLayerElement = _shape->CreateElementNormal();
    if (!zozLayerElement) {
        std::printf("Error: ExposeShape::%s zozLayerElement is null\n", method);
        return nullptr;
    }
    // A handle that belongs to no scene handle could never be freed.
    if (!GetScene())
        return nullptr;
    return new ExposeLayerElementNormal(GetScene(), zozLayerElement, _shape);
}

// Without a shape the answer is 0, so a host loop over the layers simply does not run.
int ExposeShape::GetLayerCount() const
{
    if (!ShapePresent("GetLayerCount", _shape))
        return 0;
    return _shape->GetLayerCount();
}

// The index is not checked here: whatever the engine answers with null gets the warning. Each
// successful call makes a new handle, also for a layer asked for before.
ExposeLayer* ExposeShape::GetLayerAt(int index)
{
    if (!ShapePresent("GetLayerAt", _shape))
        return nullptr;
    ZozLayer* layer = _shape->GetLayer(index);
    if (!layer) {
        std::printf("Warning: ExposeShape::GetLayerAt layer %d is null\n", index);
        return nullptr;
    }
    if (!GetScene())
        return nullptr;
    return new ExposeLayer(GetScene(), layer, _shape);
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without shape.

namespace {

ExposeShape& ShapeHandle(ExposeShape* shape)
{
    return ExposeLive(shape) ? *shape : ExposeStandIn<ExposeShape>();
}

} // namespace

int ExposeShape_GetShapeNameLength(ExposeShape* shape)
{
    return TolvaneGuarded("ExposeShape_GetShapeNameLength", 0, [&] {
        return TolvaneLiveOrLine(shape, "Error: ExposeShape::GetShapeNameLength _shape is null\n")
                   ? shape->GetShapeNameLength()
                   : 0;
    });
}

bool ExposeShape_GetShapeName(ExposeShape* shape, char* buffer, int size)
{
    return TolvaneGuarded("ExposeShape_GetShapeName", false,
                          [&] { return ShapeHandle(shape).GetShapeName(buffer, size); });
}

int ExposeShape_GetControlPointsCount(ExposeShape* shape)
{
    return TolvaneGuarded("ExposeShape_GetControlPointsCount", 0,
                          [&] { return ShapeHandle(shape).GetControlPointsCount(); });
}

// The index comes before the buffer here, but after it in the method.
bool ExposeShape_GetControlPointAt(ExposeShape* shape, int index, float* out)
{
    return TolvaneGuarded("ExposeShape_GetControlPointAt", false,
                          [&] { return ShapeHandle(shape).GetControlPointAt(out, index); });
}

bool ExposeShape_GetControlPointBuffer(ExposeShape* shape, double* out)
{
    return TolvaneGuarded("ExposeShape_GetControlPointBuffer", false,
                          [&] { return ShapeHandle(shape).GetControlPointBuffer(out); });
}

void ExposeShape_InitControlPoints(ExposeShape* shape, int count)
{
    TolvaneGuardedVoid("ExposeShape_InitControlPoints", [&] { ShapeHandle(shape).InitControlPoints(count); });
}

void ExposeShape_SetControlPointAt(ExposeShape* shape, double* in, int index)
{
    TolvaneGuardedVoid("ExposeShape_SetControlPointAt", [&] { ShapeHandle(shape).SetControlPointAt(in, index); });
}

void ExposeShape_SetControlPointBuffer(ExposeShape* shape, double* points, int indexCount, int* indices)
{
    TolvaneGuardedVoid("ExposeShape_SetControlPointBuffer",
                       [&] { ShapeHandle(shape).SetControlPointBuffer(points, indexCount, indices); });
}

// Forwards to SetControlPointNormals, which is silent without a shape. The line is therefore
// printed here for a handle that is not live, while a live handle whose shape is gone stays
// silent.
void ExposeShape_SetNormalsBuffer(ExposeShape* shape, int count, double* normals)
{
    TolvaneGuardedVoid("ExposeShape_SetNormalsBuffer", [&] {
        if (TolvaneLiveOrLine(shape, "Error: ExposeShape::SetNormalsBuffer _shape is null\n"))
            shape->SetControlPointNormals(count, normals);
    });
}

int ExposeShape_GetNormalsBuffer(ExposeShape* shape, double* normals, int* indices)
{
    return TolvaneGuarded("ExposeShape_GetNormalsBuffer", 0,
                          [&] { return ShapeHandle(shape).GetNormalsBuffer(normals, indices); });
}

// The cast gives the fallback the same pointer type as the lambda's result; a bare nullptr has a
// type of its own.
ExposeLayerElementNormal* ExposeShape_CreateElementNormal(ExposeShape* shape)
{
    return TolvaneGuarded("ExposeShape_CreateElementNormal", static_cast<ExposeLayerElementNormal*>(nullptr),
                          [&] { return ShapeHandle(shape).CreateElementNormal(); });
}

int ExposeShape_GetLayerCount(ExposeShape* shape)
{
    return TolvaneGuarded("ExposeShape_GetLayerCount", 0, [&] { return ShapeHandle(shape).GetLayerCount(); });
}

ExposeLayer* ExposeShape_GetLayerAt(ExposeShape* shape, int index)
{
    return TolvaneGuarded("ExposeShape_GetLayerAt", static_cast<ExposeLayer*>(nullptr),
                          [&] { return ShapeHandle(shape).GetLayerAt(index); });
}
