#pragma once
// A polygon mesh: polygons of any number of corners over the control points, each corner naming its control
// point in the polygon-vertex array.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozMesh : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozMesh, ZozGeometry)

public:
    EType GetAttributeType() const override { return eMesh; }

    struct PolygonDef
    {
        // Index in the polygon-vertex array of the first corner.
        int mIndex;
        int mSize;
        // -1: none.
        int mGroup;
    };

    // Opens a polygon; the material and (with legacy) diffuse texture indices go to layer 0's elements when they
    // map by polygon through an index array.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    // Adds a corner to the open polygon; a UV index other than -1 goes to layer 0's diffuse UV element.
    void AddPolygon(int controlPoint, int textureUVIndex = -1);
    // A polygon is closed by the next BeginPolygon.
    void EndPolygon() {}

    int GetPolygonCount() const { return mPolygons.GetCount(); }
    // -1 outside the polygons.
    int GetPolygonSize(int polygon) const;
    int GetPolygonVertexCount() const { return mPolygonVertices.GetCount(); }
    // -1 outside the polygon or its corners.
    int GetPolygonVertex(int polygon, int corner) const;

protected:
    ZozMesh(ZozManager& manager, const char* name);
    ~ZozMesh() override;

    ZozArray<PolygonDef> mPolygons;
    ZozArray<int> mPolygonVertices;
};

} // namespace zudavi
