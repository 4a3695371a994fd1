#pragma once
// The host's handle on one blend-shape target shape: control points, the base control points a relative shape
// stands for, normals and layers. It holds nothing once the shape is forgotten (its mesh replaced under it).
//
// Host buffers: control points and normals 4 doubles each (X, Y, Z, W); control-point and normal indices one
// int each; one control point read is 3 floats, one written is 3 doubles. Each copy writes exactly the count
// the shape has and reads no engine array past its end.

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozShape;
}

class ExposeLayer;
class ExposeLayerElementNormal;

class ExposeShape : public ExposeBase
{
public:
    // A null shape prints its line and leaves a handle without shape.
    ExposeShape(ExposeContext* scene, zudavi::ZozShape* shape);

    zudavi::ZozShape* GetZozShape() const { return _shape; }

    int GetShapeNameLength() const;
    bool GetShapeName(char* buffer, int size) const;
    int GetControlPointsCount() const;
    // 0, 0, 0 outside the points, and true.
    bool GetControlPointAt(float* out, int index) const;
    bool GetControlPointBuffer(double* out) const;
    void InitControlPoints(int count);
    void SetControlPointAt(const double* in, int index);
    // As many points as the shape has now; then indexCount base indices when it is 1 or more.
    void SetControlPointBuffer(const double* points, int indexCount, const int* indices);
    void SetControlPointNormals(int count, const double* normals);
    int GetNormalsBuffer(double* normals, int* indices) const;
    ExposeLayerElementNormal* CreateElementNormal();
    int GetLayerCount() const;
    ExposeLayer* GetLayerAt(int index);

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeShape();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);

    ExposeHeld<zudavi::ZozShape> _shape;
};
