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

    // Subdivision display settings; any integer a file holds is stored and returned unchanged.
    enum ESmoothness : int { eHull = 0, eRough = 1, eMedium = 2, eFine = 3 };
    enum EBoundaryRule : int { eLegacy = 0, eCreaseAll = 1, eCreaseEdge = 2 };

    // Opens a polygon; the material and (with legacy) diffuse texture indices go to layer 0's elements when they
    // map by polygon through an index array.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    // As BeginPolygon without group or legacy step; textures is indexed by channel type, entries 14..30 read.
    void BeginPolygonExt(int material, const int* textures);
    // Adds a corner to the open polygon; a UV index other than -1 goes to layer 0's diffuse UV element. Nothing
    // happens before the first BeginPolygon.
    void AddPolygon(int controlPoint, int textureUVIndex = -1);
    // A polygon is closed by the next BeginPolygon.
    void EndPolygon() {}
    void ReservePolygonCount(int count) { mPolygons.Reserve(count); }
    void ReservePolygonVertexCount(int count) { mPolygonVertices.Reserve(count); }

    int GetPolygonCount() const { return mPolygons.GetCount(); }
    // -1 outside the polygons.
    int GetPolygonSize(int polygon) const;
    int GetPolygonVertexCount() const { return mPolygonVertices.GetCount(); }
    // -1 outside the polygon or its corners.
    int GetPolygonVertex(int polygon, int corner) const;
    // Null while empty; valid until the next change of the corners.
    int* GetPolygonVertices() const { return const_cast<int*>(mPolygonVertices.GetArray()); }
    // The polygon's first corner, -1 outside the polygons.
    int GetPolygonVertexIndex(int polygon) const;
    int GetPolygonGroup(int polygon) const;
    // True without polygons.
    bool IsTriangleMesh() const;
    // The control point at the corner, any value not below count (negative ones too) replaced by count - 1;
    // -1 for a corner outside the array.
    int GetIndex(int polygonVertex, int count) const;

    ESmoothness GetMeshSmoothness() const { return mSmoothness; }
    void SetMeshSmoothness(ESmoothness smoothness) { mSmoothness = smoothness; }
    int GetMeshPreviewDivisionLevels() const { return mPreviewDivisionLevels; }
    // A negative level is stored as 0.
    void SetMeshPreviewDivisionLevels(int levels) { mPreviewDivisionLevels = levels < 0 ? 0 : levels; }
    int GetMeshRenderDivisionLevels() const { return mRenderDivisionLevels; }
    void SetMeshRenderDivisionLevels(int levels) { mRenderDivisionLevels = levels < 0 ? 0 : levels; }
    bool GetDisplaySubdivisions() const { return mDisplaySubdivisions; }
    void SetDisplaySubdivisions(bool display) { mDisplaySubdivisions = display; }
    EBoundaryRule GetBoundaryRule() const { return mBoundaryRule; }
    void SetBoundaryRule(EBoundaryRule rule) { mBoundaryRule = rule; }
    bool GetPreserveBorders() const { return mPreserveBorders; }
    void SetPreserveBorders(bool preserve) { mPreserveBorders = preserve; }
    bool GetPreserveHardEdges() const { return mPreserveHardEdges; }
    void SetPreserveHardEdges(bool preserve) { mPreserveHardEdges = preserve; }
    bool GetPropagateEdgeHardness() const { return mPropagateEdgeHardness; }
    void SetPropagateEdgeHardness(bool propagate) { mPropagateEdgeHardness = propagate; }

    // Polygons, corners, edges, control points and layers go; the settings return to 0 and false.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void Compact() override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozMesh(ZozManager& manager, const char* name);
    ~ZozMesh() override;

    // The texture step of BeginPolygon for one channel.
    void StoreTextureIndex(ZozLayer* layer, ELayerType channel, int texture);

    ZozArray<PolygonDef> mPolygons;
    ZozArray<int> mPolygonVertices;
    // Per edge, the polygon-vertex index at which it starts.
    ZozArray<int> mEdgeArray;
    ESmoothness mSmoothness = eHull;
    int mPreviewDivisionLevels = 0;
    int mRenderDivisionLevels = 0;
    bool mDisplaySubdivisions = false;
    EBoundaryRule mBoundaryRule = eLegacy;
    bool mPreserveBorders = false;
    bool mPreserveHardEdges = false;
    bool mPropagateEdgeHardness = false;
};

} // namespace zudavi
