// Mesh records: points, polygons, normals, polygon groups, vertex colours, material and texture assignment and
// the diffuse UVs of a "Model" record whose attribute is a mesh. Every value list is read only as far as it
// holds values, and every index read is checked against what it indexes before a converter or host trusts it.

#include <climits>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

using Zoz5E = ZozLayerElement;
// A true fallback is passed where this option is read, and a false option makes ReadMeshNormals
// return before it opens the field.
const char* const kZoz5ImportNormals = "Import|AdvOptGrp|FileFormat|Zoz|LayerElementNormal";

// Gives layer 0, making a layer first on a mesh that has none, so the readers below can use the
// result without a null test.
ZozLayer* Zoz5MeshLayer0(ZozMesh& mesh)
{
    if (mesh.GetLayerCount() == 0)
        mesh.CreateLayer();
    return mesh.GetLayer(0);
}

// The index array set from the record's values: a value outside 0 .. bound - 1 becomes 0. True when every value
// was inside.
bool Zoz5ReadIndices(ZozIO& io, ZozLayerElementArrayTemplate<int>& indices, int bound)
{
    const int n = io.FieldReadGetCount();
    // Clearing comes before the count test, so an empty list also drops indices left from an
    // earlier step and still counts as good.
    indices.Clear();
    if (n <= 0)
        return true;
    indices.SetCount(n);
    int* values = indices.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!values)
        return true;
    bool inside = true;
    for (int i = 0; i < n; ++i) {
        const int v = io.FieldReadI();
        // One bad value keeps the result false while the loop reads on, so the array keeps its
        // full length. With bound 4 the values 2, 7, -1 are stored as 2, 0, 0. With bound 0 even a
        // 0 is reported.
        inside = inside && v >= 0 && v < bound;
        values[i] = v >= 0 && v < bound ? v : 0;
    }
    indices.Release(&values);
    return inside;
}

} // namespace

// The code set here is eInvalidParameter, while ReadMesh stops on eInvalidFile: a replaced index
// is reported to the caller but does not end the mesh.
void ZozReaderZoz5::SetBadIndex(const char* field)
{
    mStatus.SetCode(ZozStatus::eInvalidParameter, "Bad value in array (%s) replaced by 0", field);
}

// Points come before polygons because each corner is checked against the number of points. On
// false, ReadNodeAttribute destroys the mesh instead of attaching it to the node.
bool ZozReaderZoz5::ReadMesh(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    const int version = io.FieldReadI("GeometryVersion", 0);
    ReadMeshVertices(mesh);
    if (!ReadMeshPolygonIndex(mesh))
        return false;
    // The steps below have their return values dropped and the status code decides instead.
    // ReadMeshVertexColors, for one, returns false when it discards colours, and that must not
    // lose the mesh.
    auto invalid = [this] { return mStatus.GetCode() == ZozStatus::eInvalidFile; };
    // Both layouts share the points and polygons. From version 6 on the rest comes from layer
    // elements, links and shapes, and the single-field steps further down are not used.
    if (!io.IsBeforeVersion6()) {
        ReadLayerElements(mesh);
        if (invalid())
            return false;
        ReadGeometryLinks(mesh);
        if (invalid())
            return false;
        ReadGeometryShapes(mesh);
        return !invalid();
    }
    // The order matters at the end of the table: ReadMeshAssignation sets up the material and
    // texture elements whose modes and index arrays ReadMeshMaterialsID and ReadMeshTexturesID
    // then use.
    bool (ZozReaderZoz5::*const steps[])(ZozMesh&) = {
        &ZozReaderZoz5::ReadMeshNormals,      &ZozReaderZoz5::ReadMeshPolyGroupIndex,
        &ZozReaderZoz5::ReadMeshVertexColors, &ZozReaderZoz5::ReadGeometryOfMesh,
        &ZozReaderZoz5::ReadMeshAssignation,  &ZozReaderZoz5::ReadMeshMaterialsID,
        &ZozReaderZoz5::ReadMeshTexturesID,
    };
    for (auto step : steps) {
        (this->*step)(mesh);
        if (invalid())
            return false;
    }

    const bool uvInfo = io.FieldReadBegin("GeometryUVInfo");
    // The block is opened only if the field was, and each is closed below only if it was opened.
    // When the field is absent, the UV readers run at the level of the record itself.
    const bool block = uvInfo && io.FieldReadBlockBegin();
    if (mModelTextures.GetCount() > 0) {
        // These three depend on each other in this order: the type sets the mapping, the mapping
        // decides how many UV pairs are stored, and the number of pairs is the bound for the
        // indices.
        ReadMeshTextureType(mesh);
        ReadMeshTextureUV(mesh);
        ReadMeshTextureIndex(mesh);
    }
    if (block)
        io.FieldReadBlockEnd();
    if (uvInfo)
        io.FieldReadEnd();
    // A record without GeometryVersion reads as 0 and so is corrected as well.
    if (version <= 123)
        CorrectTextureLayers(mesh);
    return true;
}

bool ZozReaderZoz5::ReadGeometryOfMesh(ZozMesh& mesh)
{
    return ReadGeometry(mesh);
}

bool ZozReaderZoz5::ReadMeshVertices(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Vertices"))
        return true;
    const int values = io.FieldReadGetCount();
    if (values < 3) {
        mesh.InitControlPoints(0);
    } else {
        // Three values make a point and a rest of one or two is left unread: 8 values give 2
        // points.
        const int n = values / 3;
        mesh.SetControlPointCount(n);
        ZozVector4* points = mesh.GetControlPoints();
        for (int i = 0; points && i < n; ++i) {
            points[i].mData[0] = io.FieldReadD();
            points[i].mData[1] = io.FieldReadD();
            points[i].mData[2] = io.FieldReadD();
        }
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadMeshPolygonIndex(ZozMesh& mesh)
{
    // A negative value marks the last corner of a polygon. One pass stores and counts the corners,
    // a second turns the marks into polygon definitions, so each array grows in one step.
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("PolygonVertexIndex"))
        return true;
    const int n = io.FieldReadGetCount();
    if (n <= 0) {
        io.FieldReadEnd();
        return true;
    }
    // The mesh is fresh here, with no layer to follow the polygons: the corners go straight into its arrays and
    // the polygons are laid over them, as BeginPolygon and AddPolygon would make them.
    const int points = mesh.GetControlPointsCount();
    // Where the new corners begin in the mesh's array. It finds them again after the shrink and
    // makes the start of each polygon absolute.
    const int before = mesh.GetPolygonVertexCount();
    int* corners = mesh.AppendPolygonVertices(n);
    if (!corners) {
        io.FieldReadEnd();
        return true;
    }
    int read = 0;
    int polygons = 0;
    bool bad = false;
    for (; read < n; ++read) {
        const int v = io.FieldReadI();
        const int point = ZozCornerPoint(v);
        // The test comes before the value is stored, so the corners kept are those ahead of the
        // first bad one. The rest of the list is not read.
        if (point >= points) {
            bad = true;
            break;
        }
        corners[read] = v;
        polygons += v < 0 ? 1 : 0;
    }
    io.FieldReadEnd();
    // Drops the room that was not filled; after a complete read this is 0 corners.
    mesh.RemoveLastPolygonVertices(n - read);
    // The shrink may have moved the corners.
    corners = mesh.GetPolygonVertices() + before;
    // Corners left after the last mark form one more polygon. With 5 corners and a mark on the
    // third, one polygon is counted in the loop and one here. The read > 0 test keeps the index
    // from being -1.
    if (read > 0 && corners[read - 1] >= 0)
        ++polygons;
    ZozMesh::PolygonDef* defs = polygons > 0 ? mesh.AppendPolygons(polygons) : nullptr;
    int start = 0;
    // For 7 corners with marks at positions 3 and 6 this writes start 0 with size 4, then start 4
    // with size 3, both moved by before.
    for (int i = 0; defs && i < read; ++i) {
        const int v = corners[i];
        if (v >= 0)
            continue;
        // The mark has done its work once the polygon is known, so the stored corner becomes the
        // plain point index.
        corners[i] = ZozCornerPoint(v);
        *defs++ = ZozMesh::PolygonDef{before + start, i + 1 - start, -1};
        start = i + 1;
    }
    // The pointer has moved past the closed polygons and stands on the extra one counted above,
    // which takes the corners from start to the end.
    if (defs && start < read)
        *defs = ZozMesh::PolygonDef{before + start, read - start, -1};
    if (read > 0)
        Zoz5MeshLayer0(mesh);
    if (bad) {
        // Unlike a bad index elsewhere, which is replaced by 0, a bad corner fails the whole mesh:
        // ReadMesh returns false at once.
        mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                        "Bad value in array (PolygonVertexIndex) would cause an out of bounds access");
        return false;
    }
    return true;
}

bool ZozReaderZoz5::ReadMeshNormals(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!GetImportBool(kZoz5ImportNormals, true) || !io.FieldReadBegin("Normals"))
        return true;
    const int n = io.FieldReadGetCount() / 3;
    mesh.InitNormals(n);
    ZozLayerElementNormal* normals = mesh.GetLayer(0) ? mesh.GetLayer(0)->GetNormals() : nullptr;
    if (normals && n > 0) {
        ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
        // The lock is taken only when the array has room for all n normals, so the loop cannot
        // write past its end whatever InitNormals made.
        ZozVector4* values = direct.GetCount() >= n ? direct.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
        for (int i = 0; values && i < n; ++i) {
            values[i].mData[0] = io.FieldReadD();
            values[i].mData[1] = io.FieldReadD();
            values[i].mData[2] = io.FieldReadD();
        }
        if (values)
            direct.Release(&values);
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadMeshPolyGroupIndex(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    const int polygons = mesh.GetPolygonCount();
    // The group ids live in the polygon list the mesh hands out read-only; the reader owns this fresh mesh.
    ZozMesh::PolygonDef* defs = const_cast<ZozMesh::PolygonDef*>(mesh.GetPolygonDefs());
    const bool present = io.FieldReadBegin("PolygonGroup");
    // A list whose length differs from the polygon count cannot be matched to polygons and is
    // treated like a missing one: every polygon gets group 0 in place of the -1 it was made with.
    if (!present || io.FieldReadGetCount() != polygons) {
        if (present)
            io.FieldReadEnd();
        for (int i = 0; i < polygons; ++i)
            defs[i].mGroup = 0;
        return true;
    }
    ZozLayer* layer = Zoz5MeshLayer0(mesh);
    ZozLayerElementPolygonGroup* groups = layer->GetPolygonGroups();
    if (!groups)
        groups = static_cast<ZozLayerElementPolygonGroup*>(layer->CreateLayerElementOfType(Zoz5E::ePolygonGroup));
    groups->SetMappingMode(Zoz5E::eByPolygon);
    groups->SetReferenceMode(Zoz5E::eIndex);
    ZozLayerElementArrayTemplate<int>& indices = groups->GetIndexArray();
    indices.Clear();
    if (polygons > 0)
        indices.SetCount(polygons);
    int* values = polygons > 0 ? indices.GetLocked(ZozLayerElementArray::eReadWriteLock) : nullptr;
    for (int i = 0; i < polygons; ++i) {
        const int v = io.FieldReadI();
        // Each id is kept twice, in the polygon's definition and in the layer element's index
        // array, and the two must stay equal.
        defs[i].mGroup = v;
        if (values)
            values[i] = v;
    }
    if (values)
        indices.Release(&values);
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadMeshVertexColors(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("VertexColorInfo"))
        return true;
    ZozLayer* layer = Zoz5MeshLayer0(mesh);
    ZozLayerElementVertexColor* colors = layer->GetVertexColors();
    if (!colors)
        colors = static_cast<ZozLayerElementVertexColor*>(layer->CreateLayerElementOfType(Zoz5E::eVertexColor));
    ZozLayerElementArrayTemplate<ZozColor>& direct = colors->GetDirectArray();
    ZozLayerElementArrayTemplate<int>& indices = colors->GetIndexArray();
    ZozString word;
    bool badIndex = false;
    if (io.FieldReadBlockBegin()) {
        io.FieldReadI("Version", 0);
        word = io.FieldReadC("MappingInformationType", "");
        colors->SetReferenceMode(Zoz5E::eIndexToDirect);
        if (io.FieldReadBegin("Colors")) {
            const int n = io.FieldReadGetCount() / 4;
            direct.Clear();
            if (n > 0) {
                direct.SetCount(n);
                ZozColor* values = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
                for (int i = 0; values && i < n; ++i) {
                    values[i].mRed = io.FieldReadD();
                    values[i].mGreen = io.FieldReadD();
                    values[i].mBlue = io.FieldReadD();
                    values[i].mAlpha = io.FieldReadD();
                }
                if (values)
                    direct.Release(&values);
            }
            io.FieldReadEnd();
        }
        if (io.FieldReadBegin("ColorIndex")) {
            // The colours have to be read before this, as their number is the bound. A bad index
            // is only noted here and reported after the fields are closed.
            badIndex = !Zoz5ReadIndices(io, indices, direct.GetCount());
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    if (badIndex)
        SetBadIndex("ColorIndex");

    bool kept = direct.GetCount() > 0;
    if (kept) {
        const bool indexed = indices.GetCount() > 0;
        colors->SetReferenceMode(indexed ? Zoz5E::eIndexToDirect : Zoz5E::eDirect);
        // The entries the mapping is checked against are the indices if there are any, else the
        // colours. On a mesh of 8 points, "ByVertice" with 5 colours and 8 indices is kept; the
        // same 5 colours without indices are dropped.
        const int count = indexed ? indices.GetCount() : direct.GetCount();
        if (word == "ByVertice") {
            colors->SetMappingMode(Zoz5E::eByControlPoint);
            kept = count == mesh.GetControlPointsCount();
        } else if (word == "ByPolygonVertex") {
            colors->SetMappingMode(Zoz5E::eByPolygonVertex);
            kept = count == mesh.GetPolygonVertexCount();
        } else {
            kept = false;
        }
    }
    if (!kept) {
        // Only the arrays are emptied; the colour element itself stays in the layer.
        direct.Clear();
        indices.Clear();
    }
    return kept;
}

bool ZozReaderZoz5::ReadMeshAssignation(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (io.FieldReadBegin("MaterialAssignation")) {
        const ZozString word(io.FieldReadC());
        io.FieldReadEnd();
        if (word == "ByVertice")
            mesh.InitMaterialIndices(Zoz5E::eByControlPoint);
        else if (word == "ByPolygon")
            mesh.InitMaterialIndices(Zoz5E::eByPolygon);
        else if (word == "AllSame")
            mesh.InitMaterialIndices(Zoz5E::eAllSame);
    }
    if (mModelTextures.GetCount() > 0) {
        const ZozString mode(io.FieldReadC("TextureMode", ""));
        // Any word other than "ByPolygon", or no field at all, gives one texture for the whole
        // mesh.
        mesh.InitTextureIndices(mode == "ByPolygon" ? Zoz5E::eByPolygon : Zoz5E::eAllSame, Zoz5E::eTextureDiffuse);
    }
    return true;
}

bool ZozReaderZoz5::ReadMeshMaterialsID(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Materials"))
        return true;
    ZozLayer* layer = Zoz5MeshLayer0(mesh);
    ZozLayerElementMaterial* materials = layer->GetMaterials();
    if (!materials)
        materials = static_cast<ZozLayerElementMaterial*>(layer->CreateLayerElementOfType(Zoz5E::eMaterial));
    const Zoz5E::EReferenceMode reference = materials->GetReferenceMode();
    if (reference == Zoz5E::eIndex || reference == Zoz5E::eIndexToDirect) {
        // INT_MAX as the bound lets indices through unreported when there is no material to check
        // them against.
        const int direct = materials->GetDirectArray().GetCount();
        // Without materials the element goes below, whatever its indices say.
        if (!Zoz5ReadIndices(io, materials->GetIndexArray(), direct > 0 ? direct : INT_MAX) && direct > 0)
            SetBadIndex("Materials");
    }
    if (reference == Zoz5E::eIndexToDirect && materials->GetDirectArray().GetCount() == 0) {
        // The layer and the mesh must both let go of the element before it is destroyed, or they
        // would keep a pointer to freed memory.
        layer->SetMaterials(nullptr);
        mesh.RemoveFromLayerElementsList(materials);
        materials->Destroy();
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadMeshTexturesID(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    ZozLayer* layer = Zoz5MeshLayer0(mesh);
    ZozLayerElementTexture* textures = layer->GetTextures(Zoz5E::eTextureDiffuse);
    if (io.FieldReadBegin("TextureId")) {
        if (!textures)
            textures =
                static_cast<ZozLayerElementTexture*>(layer->CreateLayerElementOfType(Zoz5E::eTextureDiffuse, false));
        // The ids index the model's textures, which the layer correction later appends by these values.
        const int count = mModelTextures.GetCount();
        // With no textures on the model the bound is 1, so 0 is the one index accepted.
        if (!Zoz5ReadIndices(io, textures->GetIndexArray(), count > 0 ? count : 1))
            SetBadIndex("TextureId");
        io.FieldReadEnd();
    } else if (textures) {
        const int used = mesh.GTC(0, Zoz5E::eTextureDiffuse);
        // The number is turned into an index: 3 adds index 2, and 0 adds nothing.
        if (used > 0)
            textures->GetIndexArray().Add(used - 1);
    }
    return true;
}

namespace {

ZozLayerElementUV* Zoz5DiffuseUVs(ZozMesh& mesh)
{
    ZozLayer* layer = mesh.GetLayer(0);
    return layer ? layer->GetUVs(Zoz5E::eTextureDiffuse) : nullptr;
}

} // namespace

bool ZozReaderZoz5::ReadMeshTextureType(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    Zoz5E::EMappingMode mapping = Zoz5E::eByPolygonVertex;
    if (io.FieldReadBegin("MappingInformationType")) {
        const ZozString word(io.FieldReadC());
        io.FieldReadEnd();
        // The word "ByPolygon" here means one UV per polygon corner. UVs per whole face come from
        // the older fields below, by UVType 2 or TextureType "ByFace".
        mapping = word == "ByVertice"   ? Zoz5E::eByControlPoint
                  : word == "ByPolygon" ? Zoz5E::eByPolygonVertex
                                        : Zoz5E::eAllSame;
    } else {
        // A missing or unknown UVType falls through to TextureType, and if that is not "ByFace"
        // the mapping stays by polygon corner.
        const int type = io.FieldReadI("UVType", 0);
        if (type == 1)
            mapping = Zoz5E::eByPolygonVertex;
        else if (type == 2)
            mapping = Zoz5E::eByPolygon;
        else if (ZozString(io.FieldReadC("TextureType", "")) == "ByFace")
            mapping = Zoz5E::eByPolygon;
    }
    mesh.InitTextureUVIndices(mapping, Zoz5E::eTextureDiffuse);
    // The mesh's set-up knows no by-polygon UVs and leaves them unmapped, which would make the face values
    // unreachable: they are stored by polygon, the mapping they have.
    ZozLayerElementUV* uvs = mapping == Zoz5E::eByPolygon ? Zoz5DiffuseUVs(mesh) : nullptr;
    if (uvs) {
        uvs->SetMappingMode(Zoz5E::eByPolygon);
        uvs->SetReferenceMode(Zoz5E::eDirect);
    }
    return true;
}

bool ZozReaderZoz5::ReadMeshTextureUV(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("TextureUV") && !io.FieldReadBegin("TexturePUV"))
        return true;
    const ZozLayerElementUV* uvs = Zoz5DiffuseUVs(mesh);
    const int pairs = io.FieldReadGetCount() / 2;
    const bool byCorner = uvs && uvs->GetMappingMode() == Zoz5E::eByPolygonVertex;
    const bool byFace = uvs && uvs->GetMappingMode() == Zoz5E::eByPolygon;
    // By corner the field decides the number of pairs; otherwise the mesh does. A by-face mesh of
    // 6 polygons with 4 pairs in the file gets 6 pairs, the last two zero.
    const int n = byCorner ? pairs : (byFace ? mesh.GetPolygonCount() : mesh.GetControlPointsCount());
    mesh.InitTextureUV(n, Zoz5E::eTextureDiffuse);
    ZozLayerElementArrayTemplate<ZozVector2>* direct = nullptr;
    if (n > 0 && mesh.GetTextureUV(&direct, Zoz5E::eTextureDiffuse) && direct) {
        ZozVector2* values = direct->GetLocked(ZozLayerElementArray::eReadWriteLock);
        // Past the field's values the pairs stay zero.
        const int given = n < pairs ? n : pairs;
        for (int i = 0; values && i < given; ++i) {
            values[i].mData[0] = io.FieldReadD();
            values[i].mData[1] = io.FieldReadD();
        }
        if (values)
            direct->Release(&values);
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadMeshTextureIndex(ZozMesh& mesh)
{
    ZozIO& io = *mIO;
    ZozLayerElementUV* uvs = Zoz5DiffuseUVs(mesh);
    // The other mappings need no index list, so the field is left alone for them.
    if (!uvs || uvs->GetMappingMode() != Zoz5E::eByPolygonVertex)
        return true;
    const int count = uvs->GetDirectArray().GetCount();
    ZozLayerElementArrayTemplate<int>& indices = uvs->GetIndexArray();
    const bool found = io.FieldReadBegin("TextureVertexIndex") || io.FieldReadBegin("TextureUVVerticeIndex");
    if (found) {
        // A field that is present but empty leaves the index array as it was, and the default
        // numbering below is not applied.
        if (io.FieldReadGetCount() > 0 && !Zoz5ReadIndices(io, indices, count))
            SetBadIndex("TextureUVVerticeIndex");
        io.FieldReadEnd();
        return true;
    }
    indices.Clear();
    if (count > 0) {
        indices.SetCount(count);
        int* values = indices.GetLocked(ZozLayerElementArray::eReadWriteLock);
        // Without an index field the pairs are taken in corner order: corner 0 uses pair 0, corner
        // 1 uses pair 1, and so on.
        for (int i = 0; values && i < count; ++i)
            values[i] = i;
        if (values)
            indices.Release(&values);
    }
    return true;
}

} // namespace zudavi
