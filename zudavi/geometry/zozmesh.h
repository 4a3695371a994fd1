#pragma once
// A polygon mesh: polygons of any number of corners over the control points, each corner naming its control
// point in the polygon-vertex array.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozvector2.h"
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
    // Bulk building for the file readers, which decode a whole corner array at once: room for count more
    // corners (zero, or unwritten when not zeroed) after the present ones, for the caller to fill, and the first
    // of them; null for count <= 0. No polygon uses them until AppendPolygons is given their records.
    int* AppendPolygonVertices(int count, bool zeroed = true);
    // Drops the last count corners (a refused array); they must belong to no polygon.
    void RemoveLastPolygonVertices(int count);
    // Room for count more polygon records after the present ones, for the caller to fill, and the first of them;
    // null for count <= 0. None of BeginPolygon's layer steps is taken. Zero, or unwritten when not zeroed.
    PolygonDef* AppendPolygons(int count, bool zeroed = true);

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
    // The polygon records in order (null while empty), for whole-mesh walks; valid until the next polygon change.
    const PolygonDef* GetPolygonDefs() const { return mPolygons.GetArray(); }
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

    // Edges: entry k of the edge array is the corner at which edge k starts; it ends at the polygon's next
    // corner, the last corner wrapping to the first. One entry per unordered control-point pair, at the first
    // corner (polygons in order, then corners) where the pair occurs.
    void BuildMeshEdgeArray();
    int GetMeshEdgeCount() const { return mEdgeArray.GetCount(); }
    // n > 0 resizes (new entries 0), 0 releases, a negative count changes nothing.
    void SetMeshEdgeCount(int count);
    // The edge array as stored (null while empty), for the file readers and writers; valid until the next change
    // of the edge count.
    int* GetMeshEdgeArray() { return mEdgeArray.GetArray(); }
    const int* GetMeshEdgeArray() const { return mEdgeArray.GetArray(); }
    // -1 twice for an edge outside the array or one whose corner lies outside the corners.
    void GetMeshEdgeVertices(int edge, int& startVertex, int& endVertex) const;
    void BeginGetMeshEdgeVertices();
    void EndGetMeshEdgeVertices();
    // Among the first existingEdgeCount edges (-1: all); -1 and reversed untouched when none matches.
    int GetMeshEdgeIndex(int startVertex, int endVertex, bool& reversed, int existingEdgeCount = -1) const;
    int GetMeshEdgeIndexForPolygon(int polygon, int corner) const;
    void BeginGetMeshEdgeIndexForPolygon();
    void EndGetMeshEdgeIndexForPolygon();
    // The polygon whose corners hold the edge's start, -1 when none.
    int FindPolygonIndex(int edge) const;
    // Orders {start, size} records for the binary search; a key has size 0.
    static int PolygonIndexCompare(const void* a, const void* b);
    // The edge table: which polygons use each control point, and the end points of the stored edges.
    void BeginAddMeshEdgeIndex();
    void EndAddMeshEdgeIndex();
    // -1 for an argument out of range or no corner joining the pair, -2 for a refused duplicate.
    int SetMeshEdgeIndex(int edge, int startVertex, int endVertex, bool checkForDuplicates, int existingEdgeCount = -1);
    int AddMeshEdgeIndex(int startVertex, int endVertex, bool checkForDuplicates);
    int AddMeshEdgeIndexForPolygon(int polygon, int corner);
    bool SetMeshEdgeIndex(int edge, int polygon, int corner);

    // Component i spans data[offsets[i]] .. data[offsets[i + 1] - 1].
    struct ComponentMap
    {
        ZozArray<int> mData;
        ZozArray<int> mOffsets;
        int GetComponentCount() const { return mOffsets.GetCount() > 0 ? mOffsets.GetCount() - 1 : 0; }
        int GetComponentSize(int component) const;
        int GetComponentElement(int component, int element) const;
    };
    // Ends the edge table, also when it was active before.
    void ComputeComponentMaps(ComponentMap& edgeToPolygon, ComponentMap& polygonToEdge);

    // Per control point, the corners that use it.
    class ControlPointToVerticesMap
    {
    public:
        ControlPointToVerticesMap() = default;
        ControlPointToVerticesMap(const ControlPointToVerticesMap&) = delete;
        ControlPointToVerticesMap& operator=(const ControlPointToVerticesMap&) = delete;
        ~ControlPointToVerticesMap() { Clear(); }
        bool Init(int count);
        void Fill(const ZozMesh* mesh);
        ZozArray<int>* operator[](int index) const { return GetVerticesArray(index); }
        ZozArray<int>* GetVerticesArray(int index) const;
        int GetCount() const { return mLists.GetCount(); }
        bool Valid() const { return mLists.GetCount() > 0; }
        void Clear();

    private:
        ZozArray<ZozArray<int>*> mLists;
    };
    void ComputeControlPointToVerticesMap(ControlPointToVerticesMap& map) const { map.Fill(this); }

    // Per-corner values of any element: the position the mapping gives, through the index array unless direct.
    // The index may come back -1 for an unmapped corner.
    template <typename T>
    bool GetPolygonVertexLayerElementIndex(const ZozLayerElementTemplate<T>* element, int polygon, int corner,
                                           int& index) const;
    // An unmapped corner leaves the value and answers allowUnmapped.
    template <typename T>
    bool GetPolygonVertexLayerElementValue(const ZozLayerElementTemplate<T>* element, int polygon, int corner, T& value,
                                           bool allowUnmapped) const;
    bool GetPolygonVertexNormal(int polygon, int corner, ZozVector4& normal) const;
    bool GetPolygonVertexNormals(ZozArray<ZozVector4>& normals) const;
    bool GetPolygonVertexUV(int polygon, int corner, const char* uvSetName, ZozVector2& uv, bool& unmapped) const;
    // unmappedCorners, when given, lists the running numbers of unmapped corners.
    bool GetPolygonVertexUVs(const char* uvSetName, ZozArray<ZozVector2>& uvs,
                             ZozArray<int>* unmappedCorners = nullptr) const;

    // Layer 0's UVs, material and texture indices.
    void InitTextureUV(int count, ELayerType channel = ZozLayerElement::eTextureDiffuse);
    void AddTextureUV(const ZozVector2& uv, ELayerType channel = ZozLayerElement::eTextureDiffuse);
    bool GetTextureUV(ZozLayerElementArrayTemplate<ZozVector2>** uvs,
                      ELayerType channel = ZozLayerElement::eTextureDiffuse) const;
    int GetTextureUVCount(ELayerType channel = ZozLayerElement::eTextureDiffuse) const;
    ZozArray<ELayerType> GetAllChannelUV(int layer) const;
    int GetUVLayerCount() const;
    void InitTextureUVIndices(ZozLayerElement::EMappingMode mapping,
                              ELayerType channel = ZozLayerElement::eTextureDiffuse);
    int GetTextureUVIndex(int polygon, int corner, ELayerType channel = ZozLayerElement::eTextureDiffuse) const;
    void SetTextureUVIndex(int polygon, int corner, int index, ELayerType channel = ZozLayerElement::eTextureDiffuse);
    void InitMaterialIndices(ZozLayerElement::EMappingMode mapping);
    bool GetMaterialIndices(ZozLayerElementArrayTemplate<int>** indices) const;
    void InitTextureIndices(ZozLayerElement::EMappingMode mapping, ELayerType channel);
    void InitTextureIndices(ZozLayerElementTexture* element, ZozLayerElement::EMappingMode mapping);
    bool GetTextureIndices(ZozLayerElementArrayTemplate<int>** indices, ELayerType channel) const;

    // Creases and holes, on the first layer holding such an element with the stated mapping and direct values.
    double GetEdgeCreaseInfo(int edge) const;
    bool GetEdgeCreaseInfoArray(ZozLayerElementArrayTemplate<double>** creases);
    bool SetEdgeCreaseInfo(int edge, double crease);
    bool SetEdgeCreaseInfoArray(const ZozArray<double>* creases);
    double GetVertexCreaseInfo(int controlPoint) const;
    bool GetVertexCreaseInfoArray(ZozLayerElementArrayTemplate<double>** creases);
    bool SetVertexCreaseInfo(int controlPoint, double crease);
    bool SetVertexCreaseInfoArray(const ZozArray<double>* creases);
    bool GetPolyHoleInfo(int polygon) const;
    bool GetPolyHoleInfoArray(ZozLayerElementArrayTemplate<bool>** holes);
    bool SetPolyHoleInfo(int polygon, bool hole);
    bool SetPolyHoleInfoArray(const ZozArray<bool>* holes);

    // Normal generation: a sum of corner normals and how many went into it.
    struct VertexNormalInfo
    {
        ZozVector4 mTotalNormal;
        int mNumNormal;
    };
    // Layer 0's normals from the positions; false only without layer 0. Existing normals stay unless overwrite.
    bool GenerateNormals(bool overwrite = false, bool byCtrlPoint = false, bool cw = false);
    void GenerateNormalsByCtrlPoint(bool cw = false);
    // Both release out (empty) and answer false when a corner names a point outside the mesh.
    bool ComputeNormalsPerCtrlPoint(ZozArray<VertexNormalInfo>& out, bool cw = false) const;
    bool ComputeNormalsPerPolygonVertex(ZozArray<VertexNormalInfo>& out, bool cw = false) const;
    // True when some stored point normal lies within 0.01 of the counter-clockwise one.
    bool CheckIfVertexNormalsCCW() const;
    // Smooths this mesh's normals where other's are smooth; false (nothing written) unless the topologies match.
    bool ConformNormalsTo(const ZozMesh* other);

    // Tangents and binormals of one UV set into the layer, per corner: triangles, or fans around each polygon's
    // first corner, averaged over the corners of a point that share normal, UV index and (unless ignored) the
    // handedness. Existing tangents stay unless overwrite; that test looks at layer 0 whatever layer is asked.
    bool GenerateTangentsData(ZozLayerElementUV* uvSet, int layer, bool overwrite = false,
                              bool ignoreHandedness = false);
    bool GenerateTangentsData(const char* uvSetName, bool overwrite = false, bool ignoreHandedness = false);
    bool GenerateTangentsData(int layer, bool overwrite = false, bool ignoreHandedness = false);
    bool GenerateTangentsDataForAllUVSets(bool overwrite = false, bool ignoreHandedness = false);

    // Removes the polygon, its corners and the values attached to them, repairing the edges: an edge of the
    // polygon moves to another polygon's corner joining the same points, or goes. -1 (nothing changed) outside
    // the polygons.
    int RemovePolygon(int polygon);
    // The removal step of one texture or UV element; firstCorner is the running number of the first corner.
    void RemoveTextureIndex(ZozLayerElementTexture* element, int polygon, int firstCorner);
    void RemoveUVIndex(ZozLayerElementUV* element, int polygon, int firstCorner);
    // Removes the listed edges (ascending) and layer 0's edge values; -1 when the last is out of range or without
    // layer 0, else how many were listed.
    int RemoveDuplicatedEdges(ZozArray<int>& edgeIndices);
    // Bad: fewer than three corners, or a corner before the last that is -1 or repeats a later corner's point.
    bool GetBadPolyIndices(ZozArray<int>& badPolygons, bool stopAtFirst) const;
    bool CheckSamePointTwice() const;
    // From the highest index down, so the collected indices stay valid; how many were removed.
    int RemoveBadPolygons();

    // One record per corner while SplitPoints runs.
    struct DuplicateVertex
    {
        int mVertexPolyIndex;
        int mNewControlPoint;
        ZozVector4 mNormal;
        ZozVector2 mUV;
        int mEdgeIndex;
    };
    // Gives every corner its own control point, carrying normals, the channel's UVs, skin weights, target shapes
    // and the edges along. False (nothing changed) without layer 0 or for a corner naming no point of the mesh.
    bool SplitPoints(ELayerType textureChannel = ZozLayerElement::eTextureDiffuse);
    // Per point, the point it merges into (itself when kept); true when some pair lies closer than 1e-4.
    bool BuildMergeList(ZozArray<int>& mergeList);
    // Folds a split mesh back along a merge list, keeping the normals per corner.
    void MergePointsForPolygonVerteNormals(ZozArray<int>& mergeList);

    // Polygons, corners, edges, control points, layers and the pre-triangulation record go; the settings return
    // to 0 and false.
    void Reset();

    // What a triangulated mesh was made from: the source's polygons, corners and control-point count, kept so a
    // caller can relate the triangles back to the polygons they came from.
    struct PreTriangulationRecord
    {
        ZozArray<PolygonDef> mPolygons;
        ZozArray<int> mPolygonVertices;
        int mControlPointCount = 0;
    };
    // Null unless this mesh came out of a triangulation.
    const PreTriangulationRecord* GetPreTriangulationRecord() const { return mPreTriangulation.get(); }
    // Replaces the record by copies of the source's polygons, corners and control-point count.
    void SetPreTriangulationRecord(const ZozMesh& source);
    // Empties the polygon list and the corner array, leaving points, edges and layers: the rebuild step of the
    // triangulator, which then adds the triangles.
    void ClearPolygonsForRebuild()
    {
        mPolygons.Clear();
        mPolygonVertices.Clear();
    }

    ZozObject& Copy(const ZozObject& other) override;
    void Compact() override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozMesh(ZozManager& manager, const char* name);
    ~ZozMesh() override;

    // Edge enumeration: fill is called for each corner that starts a pair not met before.
    typedef void (*EdgeFillFunc)(ZozArray<int>& table, int polygonVertex, int& counter);
    static void FillEdgeArray(ZozArray<int>& table, int polygonVertex, int& counter);
    static void FillV2Edge(ZozArray<int>& table, int polygonVertex, int& counter);
    void FillMeshEdgeTable(ZozArray<int>& table, int& counter, EdgeFillFunc fill) const;
    // The polygon whose corner range holds the corner, -1 when none.
    int FindPolygonOfCorner(int polygonVertex) const;
    // The control point at which an edge starting at the corner ends; -1 for damaged data.
    int EdgeEndControlPoint(int polygonVertex) const;
    int ControlPointAtCorner(int polygonVertex) const
    {
        return polygonVertex >= 0 && polygonVertex < mPolygonVertices.GetCount() ? mPolygonVertices[polygonVertex] : -1;
    }
    bool EdgeEndKnown(int start, int end) const;
    // True when corner i uses point i for every corner, so per-corner values may be stored by point.
    bool CornersFollowPoints() const;
    void ReleaseEdgeStructures();

    struct Occurrence
    {
        int mPolygon;
        int mCorner;
    };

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
    // Edge-end lookup: per corner, the end control point of the edge starting there when that is the polygon's
    // first corner, else -1.
    ZozArray<int> mEdgeEndLookup;
    bool mEdgeEndLookupActive = false;
    // Edge table: occurrences of control point c are mOccurrences[mCpOffsets[c] .. mCpOffsets[c + 1] - 1].
    ZozArray<int> mCpCounts;
    ZozArray<int> mCpOffsets;
    ZozArray<Occurrence> mOccurrences;
    // The stored edges as start * control-point count + end.
    ZozSet<long long> mEdgeEnds;
    // Per corner, the enumeration number of the edge first met there.
    ZozArray<int> mV2Edge;
    bool mEdgeTableActive = false;
    ZozOwned<PreTriangulationRecord> mPreTriangulation;
};

// The tangents and binormals of one triangle; every pointer addresses three values, one per corner.
void ComputeTangentsForTriangle(ZozVector4* tangents, ZozVector4* binormals, const ZozVector4* positions,
                                const ZozVector4* normals, const ZozVector2* uvs);

} // namespace zudavi
