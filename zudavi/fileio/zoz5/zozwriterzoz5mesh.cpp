// The mesh fields of a "Model" record and the "GeometryLayer" records of further texture layers. This layout has
// no array records: every list is one record of scalar values, written as a run straight from the scene's
// contiguous memory, with only what the file changes (pivot-moved points, marked polygon ends, ids put in range)
// built in a local copy. An element that lost its direct array is passed over as if it were absent.

#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozcontrolpointswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozmeshfieldswriter.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

using E = ZozLayerElement;

constexpr int kZoz5MeshGeometryVersion = 123;

// A missing element and an element without a direct array both come back as null, so callers need
// one test for the two cases.
template <typename T> ZozLayerElementArrayTemplate<T>* Zoz5MWDirect(ZozLayerElementTemplate<T>* element)
{
    return element ? element->FindDirectArray() : nullptr;
}

// A read hold on an array for the length of a write; no data (count 0) when the array is empty or refuses.
template <typename T> class Zoz5MWRead
{
public:
    // The count is read before the lock is asked for, and both are fixed for the life of the
    // object, so a writer sees one consistent pair of pointer and length.
    explicit Zoz5MWRead(ZozLayerElementArrayTemplate<T>* array) : mArray(array)
    {
        mCount = array ? array->GetCount() : 0;
        // An empty array is never locked, which leaves the destructor nothing to release.
        mData = mCount > 0 ? array->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        // Keeps the rule that a null mData goes with a count of 0, so loops bounded by mCount need
        // no pointer test of their own.
        if (!mData)
            mCount = 0;
    }
    ~Zoz5MWRead()
    {
        // A non-null mData means the lock was obtained, so locks and releases stay paired even
        // when a writer returns early.
        if (mData)
            mArray->Release(&mData);
    }
    // A copy would hold the same pointer and release the one lock a second time.
    Zoz5MWRead(const Zoz5MWRead&) = delete;
    Zoz5MWRead& operator=(const Zoz5MWRead&) = delete;

    // Borrowed, not owned: the array must outlive this object, because the destructor calls back
    // into it. It may be null, and then mData is null too.
    ZozLayerElementArrayTemplate<T>* mArray;
    T* mData = nullptr;
    int mCount = 0;
};

// Ids kept when they name an entry of a direct array of that size, else 0.
void Zoz5MWWriteIds(ZozIO& io, const char* name, const int* ids, int count, int size)
{
    // With size 3, the ids 0, 2, 3, -1 go out as 0, 2, 0, 0: the number of values stays the same
    // and only the bad ones change. The caller's array is left untouched.
    std::vector<int> values(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = ids[i] >= 0 && ids[i] < size ? ids[i] : 0;
    io.FieldWriteBegin(name);
    io.FieldWriteRunI(count, values.data());
    io.FieldWriteEnd();
}

ZozLayerElementTexture* Zoz5MWTextures(ZozLayer* layer)
{
    return layer ? layer->GetTextures(E::eTextureDiffuse) : nullptr;
}

} // namespace

void ZozWriterZoz5::WriteControlPoints(const char* name, ZozGeometry& geometry, bool withWeight)
{
    ZozWriteControlPointRun(*mIO, name, geometry, withWeight);
}

bool ZozWriterZoz5::WriteMesh(ZozMesh& mesh)
{
    // A mesh without points leaves the model record without any mesh field.
    if (mesh.GetControlPointsCount() <= 0)
        return true;
    // Must come first if the order of records is to hold: it writes materials, textures, links and
    // shapes, and ends with the "GeometryLayer" records, so further texture layers precede the
    // mesh's own fields.
    WriteGeometry(mesh);
    mIO->FieldWriteI("GeometryVersion", kZoz5MeshGeometryVersion);
    WriteMeshVertices(mesh);
    WriteMeshNormals(mesh);
    WriteMeshMaterial(mesh);
    WriteMeshTexture(mesh);
    WriteMeshPolyVertexIndex(mesh);
    WriteMeshPolyGroupIndex(mesh);
    WriteMeshGeometryUVInfo(mesh);
    WriteMeshVertexColors(mesh);
    return true;
}

bool ZozWriterZoz5::WriteMeshVertices(ZozMesh& mesh)
{
    WriteControlPoints("Vertices", mesh, false);
    return true;
}

bool ZozWriterZoz5::WriteMeshNormals(ZozMesh& mesh)
{
    ZozLayer* layer = mesh.GetLayer(0, E::eNormal);
    // Null covers a mesh without normals as well as an element that lost its array; either way no
    // "Normals" record is opened. An array that exists but is empty still gives a record, with no
    // values in it.
    auto* direct = Zoz5MWDirect(layer ? layer->GetNormals() : nullptr);
    if (!direct)
        return true;
    Zoz5MWRead<ZozVector4> normals(direct);
    ZozAMatrix pivot;
    mesh.GetPivot(pivot);
    mIO->FieldWriteBegin("Normals");
    // With an identity pivot nothing has to change, so the run is taken from the array itself:
    // three doubles from each vector, with the stride stepping over the rest of it.
    if (pivot == ZozAMatrix()) {
        mIO->FieldWriteRunD(normals.mCount, normals.mData ? normals.mData[0].mData : nullptr, 3,
                            int(sizeof(ZozVector4)));
    } else {
        // Directions turn with the pivot; they neither move nor scale.
        ZozAMatrix rotation;
        // Built from the pivot's rotation alone, since using the whole pivot would add its
        // translation and scaling to the directions.
        rotation.SetR(pivot.GetR());
        // Packed three to a normal, so normal i starts at i * 3 and the run below needs no stride.
        std::vector<double> values(size_t(normals.mCount) * 3);
        for (int i = 0; i < normals.mCount; ++i) {
            const ZozVector4 turned = rotation.MultT(normals.mData[i]);
            for (int c = 0; c < 3; ++c)
                values[size_t(i) * 3 + size_t(c)] = turned.mData[c];
        }
        mIO->FieldWriteRunD(normals.mCount, values.data(), 3);
    }
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteMeshMaterial(ZozMesh& mesh)
{
    ZozLayer* layer = mesh.GetLayer(0);
    ZozLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    // A mesh without a material element is handled like one mapped all-same: a single id. Mapping
    // modes other than the two tested below also end up as "AllSame" with one id.
    const E::EMappingMode mapping = materials ? materials->GetMappingMode() : E::eAllSame;
    const char* word = "AllSame";
    int count = 1;
    if (mapping == E::eByPolygon) {
        word = "ByPolygon";
        count = mesh.GetPolygonCount();
    } else if (mapping == E::eByControlPoint) {
        word = "ByVertice";
        count = mesh.GetControlPointsCount();
    }
    mIO->FieldWriteS("MaterialAssignation", word);

    const int connected = mesh.GMC(0, nullptr);
    // Every entry starts as the last connected material, so with 3 materials it is 2, and with
    // none it is 0. These values stand when the element is not indexed or its index array gives no
    // data.
    std::vector<int> values(size_t(count > 0 ? count : 0), connected > 0 ? connected - 1 : 0);
    const E::EReferenceMode reference = materials ? materials->GetReferenceMode() : E::eDirect;
    // Also guards the dereference below: without an element the reference mode is eDirect, so this
    // branch is not entered with a null pointer.
    if (connected > 0 && (reference == E::eIndex || reference == E::eIndexToDirect)) {
        Zoz5MWRead<int> indices(&materials->GetIndexArray());
        // Four polygons with the index array 2, 1 give 2, 1, 0, 0, while an empty array leaves the
        // defaults above in place.
        if (indices.mData) {
            // Entries the index array lacks name the first material.
            for (int i = 0; i < count; ++i)
                values[size_t(i)] = i < indices.mCount ? indices.mData[i] : 0;
        }
    }
    mIO->FieldWriteBegin("Materials");
    mIO->FieldWriteRunI(count, values.data());
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteMeshTexture(ZozMesh& mesh)
{
    ZozLayerElementTexture* textures = Zoz5MWTextures(mesh.GetLayer(0, E::eTextureDiffuse));
    if (!textures)
        return true;
    // Mapping modes other than all-same and by-polygon write neither a mode nor ids.
    if (textures->GetMappingMode() == E::eAllSame) {
        mIO->FieldWriteS("TextureMode", "ByModel");
    } else if (textures->GetMappingMode() == E::eByPolygon) {
        mIO->FieldWriteS("TextureMode", "ByPolygon");
        const int polygons = mesh.GetPolygonCount();
        Zoz5MWRead<int> indices(&textures->GetIndexArray());
        // One id per polygon whatever the length of the index array: polygons beyond its end keep
        // 0, and surplus indices are dropped.
        std::vector<int> values(size_t(polygons), 0);
        for (int i = 0; i < polygons && i < indices.mCount; ++i)
            values[size_t(i)] = indices.mData[i];
        mIO->FieldWriteBegin("TextureId");
        mIO->FieldWriteRunI(polygons, values.data());
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz5::WriteMeshPolyVertexIndex(ZozMesh& mesh)
{
    ZozWritePolygonVertexRun(*mIO, mesh);
    return true;
}

bool ZozWriterZoz5::WriteMeshPolyGroupIndex(ZozMesh& mesh)
{
    const int polygons = mesh.GetPolygonCount();
    const ZozMesh::PolygonDef* defs = mesh.GetPolygonDefs();
    // Fewer than two polygons cannot differ in group, and the check also protects the reads of
    // defs[0] below.
    if (polygons < 2 || !defs)
        return true;
    bool differ = false;
    // Comparing with the first polygon is enough to find out whether all groups are equal, and the
    // loop stops at the first difference.
    for (int i = 1; i < polygons && !differ; ++i)
        differ = defs[i].mGroup != defs[0].mGroup;
    if (!differ)
        return true;
    mIO->FieldWriteBegin("PolygonGroup");
    // Reads one int out of each polygon definition in place, with the size of the definition as
    // the stride.
    mIO->FieldWriteRunI(polygons, &defs[0].mGroup, 1, int(sizeof(ZozMesh::PolygonDef)));
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteMeshGeometryUVInfo(ZozMesh& mesh)
{
    // The block is written for every mesh that reaches this point; one without usable UVs says so
    // inside it.
    mIO->FieldWriteBegin("GeometryUVInfo");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 240);
    // Layer 0 is the first layer with diffuse UVs whenever it has any; without them the count below is 0.
    ZozLayer* layer = mesh.GetLayer(0);
    ZozLayerElementUV* uvs = layer ? layer->GetUVs(E::eTextureDiffuse) : nullptr;
    auto* direct = Zoz5MWDirect(uvs);
    const E::EMappingMode mapping = uvs ? uvs->GetMappingMode() : E::eNone;
    const int count = direct ? direct->GetCount() : 0;
    if (count == 0 || (mapping != E::eByControlPoint && mapping != E::eByPolygonVertex)) {
        mIO->FieldWriteS("MappingInformationType", "NoMappingInformation");
    } else {
        // "ByPolygon" stands here for one UV per polygon vertex, not one per polygon.
        mIO->FieldWriteS("MappingInformationType", mapping == E::eByControlPoint ? "ByVertice" : "ByPolygon");
        {
            // The inner scope ends the hold on the UV values before the index array is locked.
            Zoz5MWRead<ZozVector2> values(direct);
            mIO->FieldWriteBegin("TextureUV");
            mIO->FieldWriteRunD(values.mCount, values.mData ? values.mData[0].mData : nullptr, 2,
                                int(sizeof(ZozVector2)));
            mIO->FieldWriteEnd();
        }
        if (mapping == E::eByPolygonVertex) {
            Zoz5MWRead<int> indices(&uvs->GetIndexArray());
            if (indices.mCount > 0) {
                mIO->FieldWriteBegin("TextureUVVerticeIndex");
                mIO->FieldWriteRunI(indices.mCount, indices.mData);
                mIO->FieldWriteEnd();
            }
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteMeshVertexColors(ZozMesh& mesh)
{
    ZozLayer* layer = mesh.GetLayer(0, E::eVertexColor);
    ZozLayerElementVertexColor* colors = layer ? layer->GetVertexColors() : nullptr;
    auto* direct = Zoz5MWDirect(colors);
    if (!direct)
        return true;
    const char* word = nullptr;
    int required = 0;
    // Each accepted mapping fixes how many entries the element must have; the test below compares
    // against that number.
    if (colors->GetMappingMode() == E::eByPolygonVertex) {
        word = "ByPolygonVertex";
        required = mesh.GetPolygonVertexCount();
    } else if (colors->GetMappingMode() == E::eByControlPoint) {
        word = "ByVertice";
        required = mesh.GetControlPointsCount();
    } else {
        return true;
    }
    const E::EReferenceMode reference = colors->GetReferenceMode();
    const bool indexed = reference == E::eIndexToDirect;
    // For an indexed element the indices must match the mapping, not the colours. A cube with 8
    // points and 24 polygon vertices, coloured by polygon vertex, needs 24 indices but may have
    // any number of colours. All refusals happen before the block is opened, so no half-written
    // record results.
    if ((reference != E::eDirect && !indexed) ||
        (indexed ? colors->GetIndexArray().GetCount() : direct->GetCount()) != required)
        return true;
    mIO->FieldWriteBegin("VertexColorInfo");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    mIO->FieldWriteS("MappingInformationType", word);
    {
        Zoz5MWRead<ZozColor> values(direct);
        mIO->FieldWriteBegin("Colors");
        // Takes four doubles starting at mRed from each colour, which relies on the components
        // lying next to each other in ZozColor.
        mIO->FieldWriteRunD(values.mCount, values.mData ? &values.mData[0].mRed : nullptr, 4, int(sizeof(ZozColor)));
        mIO->FieldWriteEnd();
    }
    if (indexed) {
        Zoz5MWRead<int> indices(&colors->GetIndexArray());
        mIO->FieldWriteBegin("ColorIndex");
        mIO->FieldWriteRunI(indices.mCount, indices.mData);
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteGeometryLayer(ZozGeometry& geometry)
{
    // A mesh's first texture layer went out with its own fields.
    const int skip = geometry.GetAttributeType() == ZozNodeAttribute::eMesh ? 1 : 0;
    // Counts only layers with diffuse textures. A mesh with three of them writes "LayerIndex" 0
    // and 1 for its texture layers 1 and 2; other geometries start at texture layer 0 and write
    // all three.
    const int layers = geometry.GetLayerCount(E::eTextureDiffuse);
    bool result = true;
    for (int i = 0; i < layers - skip; ++i) {
        mIO->FieldWriteBegin("GeometryLayer");
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("LayerIndex", i);
        // The call stands before the && so that a refused layer does not keep later ones from
        // being written. A refused layer leaves a record holding just its "LayerIndex".
        result = WriteGeometryTextureLayer(geometry, skip + i) && result;
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return result;
}

bool ZozWriterZoz5::WriteGeometryTextureLayer(ZozGeometry& geometry, int n)
{
    // Here n numbers the layers that have diffuse textures, not the geometry's layers as a whole.
    ZozLayerElementTexture* textures = Zoz5MWTextures(geometry.GetLayer(n, E::eTextureDiffuse));
    auto* direct = Zoz5MWDirect(textures);
    if (!direct)
        return false;
    const bool mesh = geometry.GetAttributeType() == ZozNodeAttribute::eMesh;
    const E::EMappingMode mapping = textures->GetMappingMode();
    const int indexCount = textures->GetIndexArray().GetCount();
    int polygons = mesh ? static_cast<ZozMesh&>(geometry).GetPolygonCount() : 0;
    const bool byPolygon = mapping == E::eByPolygon && mesh;
    // Accepts no mapping, all-same with at most one index, or by-polygon on a mesh with exactly
    // one index per polygon, and only as index-to-direct. Everything is checked before the first
    // write, so a refusal adds nothing to the caller's open block.
    if ((mapping != E::eNone && mapping != E::eAllSame && !byPolygon) ||
        textures->GetReferenceMode() != E::eIndexToDirect || (mapping == E::eAllSame && indexCount > 1) ||
        (byPolygon && indexCount != polygons))
        return false;

    mIO->FieldWriteBegin("LayerTextureInfo");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("TextureBlendMode", int(textures->GetBlendMode()));
    mIO->FieldWriteI("TextureMode", byPolygon ? 6 : (mapping == E::eAllSame ? 2 : 0));
    mIO->FieldWriteI("TextureIdCount", indexCount);
    {
        Zoz5MWRead<int> ids(&textures->GetIndexArray());
        // Ids are checked against the number of textures in the direct array; those outside it go
        // out as 0.
        Zoz5MWWriteIds(*mIO, "TextureId", ids.mData, ids.mCount, direct->GetCount());
    }

    // Turns the texture-layer number into a plain layer index, so that the UVs come from the same
    // layer as the textures. If the geometry's layers 0 and 2 have textures, n = 1 means layer 2.
    const int layerIndex = geometry.GetLayerIndex(n, E::eTextureDiffuse);
    ZozLayer* layer = geometry.GetLayer(layerIndex);
    ZozLayerElementUV* uvs = layer ? layer->GetUVs(E::eTextureDiffuse) : nullptr;
    auto* uvDirect = Zoz5MWDirect(uvs);
    if (uvDirect) {
        // What the layout cannot hold becomes no mapping, in the scene's element itself.
        const E::EReferenceMode reference = uvs->GetReferenceMode();
        const bool indexed = reference == E::eIndexToDirect;
        // The number of entries the mapping has to match: indices when indexed, otherwise the UV
        // pairs themselves.
        const int values = indexed ? uvs->GetIndexArray().GetCount() : uvDirect->GetCount();
        E::EMappingMode uvMapping = uvs->GetMappingMode();
        if (uvMapping > E::eByPolygonVertex || (reference != E::eDirect && !indexed) ||
            (uvMapping == E::eByPolygonVertex &&
             (!mesh || values != static_cast<ZozMesh&>(geometry).GetPolygonVertexCount())) ||
            (uvMapping == E::eByControlPoint && values != geometry.GetControlPointsCount()))
            uvMapping = E::eNone;
        // The change outlasts the write: code that looks at this element afterwards finds the
        // reduced mapping.
        uvs->SetMappingMode(uvMapping);
        int code = 0;
        // The indexed form of each mapping has the code one above its direct form; mappings other
        // than these two go out as 0.
        if (uvMapping == E::eByPolygonVertex)
            code = indexed ? 8 : 7;
        else if (uvMapping == E::eByControlPoint)
            code = indexed ? 4 : 3;
        mIO->FieldWriteI("UVMode", code);
        // Without a mapping, "UVMode" 0 is the only UV field of the layer.
        if (uvMapping != E::eNone) {
            const int uvCount = uvDirect->GetCount();
            mIO->FieldWriteI("UVCount", uvCount);
            {
                Zoz5MWRead<ZozVector2> pairs(uvDirect);
                mIO->FieldWriteBegin("UV");
                mIO->FieldWriteRunD(pairs.mCount, pairs.mData ? pairs.mData[0].mData : nullptr, 2,
                                    int(sizeof(ZozVector2)));
                mIO->FieldWriteEnd();
            }
            if (indexed) {
                Zoz5MWRead<int> ids(&uvs->GetIndexArray());
                mIO->FieldWriteI("UVIdCount", ids.mCount);
                // UV ids are held to the number of pairs just written, so each one names an entry
                // of the "UV" run or falls back to 0.
                Zoz5MWWriteIds(*mIO, "UVId", ids.mData, ids.mCount, uvCount);
            }
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
