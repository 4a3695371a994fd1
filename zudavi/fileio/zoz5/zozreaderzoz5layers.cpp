// Layers of a geometry: the extra texture layers ("GeometryLayer") of true ZOZ 5 files, the correction of old
// texture layers, and the typed layer element and "Layer" records of a version 6 record stream. Counts taken
// from count fields or from the geometry are bounded by the values the record holds, and index values are
// checked against the arrays they index.

#include <type_traits>
#include <unordered_map>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

using Zoz5LE = ZozLayerElement;

// The type test that has to pass before a geometry is cast to ZozMesh in the helpers below.
bool Zoz5IsMesh(const ZozGeometry& geometry)
{
    return geometry.GetAttributeType() == ZozNodeAttribute::eMesh;
}

// A geometry that is no mesh has no polygon corners, so it counts as 0 instead of being cast.
int Zoz5PolygonVertexCount(ZozGeometry& geometry)
{
    return Zoz5IsMesh(geometry) ? static_cast<ZozMesh&>(geometry).GetPolygonVertexCount() : 0;
}

int Zoz5PolygonCount(ZozGeometry& geometry)
{
    return Zoz5IsMesh(geometry) ? static_cast<ZozMesh&>(geometry).GetPolygonCount() : 0;
}

// The words every generation reads, but "ByEdge": this generation maps nothing by edge.
Zoz5LE::EMappingMode Zoz5MappingWord(const ZozString& word)
{
    const Zoz5LE::EMappingMode mode = ConvertMappingModeToken(word.Buffer());
    return mode == Zoz5LE::eByEdge ? Zoz5LE::eNone : mode;
}

// "MaxBlend" reads as one past the last blend mode; "Translucent" and other words as 0.
ZozLayerElementTexture::EBlendMode Zoz5BlendWord(const ZozString& word)
{
    static const struct
    {
        const char* mWord;
        ZozLayerElementTexture::EBlendMode mMode;
    } kWords[] = {
        {"Add", ZozLayerElementTexture::eAdd},
        {"Modulate", ZozLayerElementTexture::eModulate},
        {"Modulate2", ZozLayerElementTexture::eModulate2},
        {"Over", ZozLayerElementTexture::eOver},
        {"MaxBlend", ZozLayerElementTexture::eMaxBlend},
    };
    for (const auto& row : kWords)
        if (word == row.mWord)
            return row.mMode;
    return ZozLayerElementTexture::eTranslucent;
}

// Groups of width doubles of the entered record appended to the direct array, one value per full group.
template <typename T, int Width> void Zoz5AppendGroups(ZozIO& io, ZozLayerElementArrayTemplate<T>& direct)
{
    // The division drops a trailing partial group: 7 doubles at width 2 give 3 groups, and the
    // last double is not read.
    const int n = io.FieldReadGetCount() / Width;
    if (n <= 0)
        return;
    const int before = direct.GetCount();
    direct.SetCount(before + n);
    T* values = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!values)
        return;
    // The new elements are filled as one flat run of doubles, which requires T to be laid out as
    // exactly Width doubles. Check this before using the template with another type. Writing
    // starts at before, so earlier values stay.
    double* out = reinterpret_cast<double*>(values + before);
    for (int i = 0; i < n * Width; ++i)
        out[i] = io.FieldReadD();
    // The lock taken above has to be given back once the values are written.
    direct.Release(&values);
}

// The entered record's ints appended to the index array; a value outside 0 .. bound - 1 (bound at least 0)
// becomes 0. True when none was outside.
bool Zoz5AppendIndices(ZozIO& io, ZozLayerElementArrayTemplate<int>& indices, int count, int bound)
{
    // A negative bound switches the check off, for callers that have nothing to check against yet.
    // With bound 4 the values 3, 4, -1 are stored as 3, 0, 0 and the result is false. A bad value
    // is replaced, not skipped, so the later indices keep their positions.
    bool inside = true;
    for (int i = 0; i < count; ++i) {
        int v = io.FieldReadI();
        if (bound >= 0 && (v < 0 || v >= bound)) {
            v = 0;
            inside = false;
        }
        indices.Add(v);
    }
    return inside;
}

} // namespace

// Gives the geometry one new layer per "GeometryLayer" record that holds texture info. It relies
// on mModelTextures, so ReadGeometryTexture has to run first, as ReadGeometry does. The result of
// a single layer is ignored: a bad one does not stop the rest.
bool ZozReaderZoz5::ReadGeometryLayer(ZozGeometry& geometry)
{
    ZozIO& io = *mIO;
    bool any = false;
    while (io.FieldReadBegin("GeometryLayer")) {
        // Set on the record itself, before its content is known, so even a record without a block
        // turns off the fallback below.
        any = true;
        if (io.FieldReadBlockBegin()) {
            if (io.FieldReadBegin("LayerTextureInfo")) {
                if (io.FieldReadBlockBegin()) {
                    ReadGeometryTextureLayer(geometry, geometry.CreateLayer());
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // Without any layer record, a mesh gets the model's textures directly, all as diffuse textures
    // on layer 0. Other geometry types get nothing here.
    if (!any && Zoz5IsMesh(geometry))
        for (int i = 0; i < mModelTextures.GetCount(); ++i)
            geometry.AT(mModelTextures[i], 0, Zoz5LE::eTextureDiffuse);
    return true;
}

// Reads the entered "LayerTextureInfo" block into the layer: first the texture mapping and texture
// ids, then the UVs. A false result reports an unusable mode or index, but what was read up to
// then stays in the layer.
bool ZozReaderZoz5::ReadGeometryTextureLayer(ZozGeometry& geometry, int layerIndex)
{
    ZozIO& io = *mIO;
    ZozLayer* layer = geometry.GetLayer(layerIndex);
    if (!layer)
        return false;
    const bool mesh = Zoz5IsMesh(geometry);
    ZozLayerElementTexture* textures = layer->GetTextures(Zoz5LE::eTextureDiffuse);
    if (!textures)
        textures =
            static_cast<ZozLayerElementTexture*>(layer->CreateLayerElementOfType(Zoz5LE::eTextureDiffuse, false));
    // Starts unmapped; only a recognised "TextureMode" below changes this, so mode 0 and rejected
    // modes leave the element at eNone.
    textures->SetMappingMode(Zoz5LE::eNone);
    textures->SetReferenceMode(Zoz5LE::eIndexToDirect);

    bool result = true;
    // Mode 6 maps one texture per polygon and is refused for anything but a mesh, mode 2 maps a
    // single texture over the whole geometry, and 0 maps none. Other values make the result false,
    // but reading goes on.
    const int mode = io.FieldReadI("TextureMode", 0);
    if (mode == 6) {
        if (mesh)
            textures->SetMappingMode(Zoz5LE::eByPolygon);
        else
            result = false;
    } else if (mode == 2) {
        textures->SetMappingMode(Zoz5LE::eAllSame);
    } else if (mode != 0) {
        result = false;
    }
    // A blend mode outside the known ones keeps the default: writers look its word up by it.
    const int blend = io.FieldReadI("TextureBlendMode", ZozLayerElementTexture::eModulate);
    textures->SetBlendMode(blend >= 0 && blend <= ZozLayerElementTexture::eMaxBlend
                               ? ZozLayerElementTexture::EBlendMode(blend)
                               : ZozLayerElementTexture::eModulate);

    ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
    ZozLayerElementArrayTemplate<int>& indices = textures->GetIndexArray();
    // Texture ids in this block are positions in mModelTextures, so a valid id lies in 0 .. known
    // - 1.
    const int known = mModelTextures.GetCount();
    const int polygons = Zoz5PolygonCount(geometry);
    if (textures->GetMappingMode() == Zoz5LE::eByPolygon) {
        if (polygons > 0) {
            // The stored count is read but not used; the polygon count decides how many ids are
            // taken.
            io.FieldReadI("TextureIdCount", 0);
            if (io.FieldReadBegin("TextureId")) {
                // Maps a texture id to its slot in the direct array, so a texture used by many
                // polygons is stored once there. The ids 5, 2, 5 give the direct textures 5 and 2
                // and the indices 0, 1, 0.
                std::unordered_map<int, int> seen;
                for (int i = 0; i < polygons; ++i) {
                    const int id = io.FieldReadI();
                    if (id < 0 || id >= known) {
                        // An index is added even for a bad id, because the index array needs one
                        // entry per polygon; leaving it out would shift the textures of the
                        // polygons after it.
                        indices.Add(0);
                        result = false;
                        continue;
                    }
                    auto found = seen.find(id);
                    if (found == seen.end())
                        found = seen.emplace(id, direct.Add(mModelTextures[id])).first;
                    indices.Add(found->second);
                }
                io.FieldReadEnd();
            }
        }
    } else {
        // Reached for a single texture and for an unmapped element alike. An id outside the known
        // textures leaves both arrays as they are and does not change the result.
        const int id = io.FieldReadI("TextureId", 0);
        if (id >= 0 && id < known)
            indices.Add(direct.Add(mModelTextures[id]));
    }

    // Mode 0, also the default for a missing field, means the layer has no UVs, and no UV element
    // is created.
    const int uvMode = io.FieldReadI("UVMode", 0);
    if (uvMode == 0)
        return result;
    // The element is attached to the layer before the mode is checked, so a refused mode leaves an
    // empty, unmapped UV element behind.
    ZozLayerElementUV* uvs = ZozLayerElementUV::Create(&geometry, "");
    layer->SetUVs(uvs, Zoz5LE::eTextureDiffuse);
    uvs->SetMappingMode(Zoz5LE::eNone);
    uvs->SetReferenceMode(Zoz5LE::eDirect);
    // Modes 7 and 8 give UVs per polygon corner and need a mesh; 3 and 4 give them per control
    // point. In each pair the even mode is indexed and the odd one direct, so 8 means indexed UVs
    // per corner and 3 direct UVs per control point.
    const bool byCorner = uvMode == 7 || uvMode == 8;
    if ((byCorner && !mesh) || (!byCorner && uvMode != 3 && uvMode != 4))
        return false;
    uvs->SetMappingMode(byCorner ? Zoz5LE::eByPolygonVertex : Zoz5LE::eByControlPoint);
    uvs->SetReferenceMode(uvMode == 4 || uvMode == 8 ? Zoz5LE::eIndexToDirect : Zoz5LE::eDirect);

    ZozLayerElementArrayTemplate<ZozVector2>& values = uvs->GetDirectArray();
    const int count = io.FieldReadI("UVCount", 0);
    if (count > 0 && io.FieldReadBegin("UV")) {
        // The count field may claim more than the record holds.
        const int pairs = io.FieldReadGetCount() / 2;
        // With a count of 10 and 12 doubles in the record, only 6 pairs are read.
        const int n = count < pairs ? count : pairs;
        for (int i = 0; i < n; ++i) {
            // u is read in a statement of its own because C++ does not fix the order in which
            // function arguments are evaluated. Two reads inside the constructor call could swap u
            // and v.
            const double u = io.FieldReadD();
            values.Add(ZozVector2(u, io.FieldReadD()));
        }
        io.FieldReadEnd();
    }
    if (uvs->GetReferenceMode() == Zoz5LE::eIndexToDirect) {
        // An indexed element needs one index per corner or per control point, according to its
        // mapping.
        const int m = byCorner ? Zoz5PolygonVertexCount(geometry) : geometry.GetControlPointsCount();
        if (m != 0) {
            io.FieldReadI("UVIdCount", 0);
            if (io.FieldReadBegin("UVId")) {
                // The bound is the number of UV pairs actually read, not the "UVCount" field, so
                // the pairs have to be read before the indices.
                if (!Zoz5AppendIndices(io, uvs->GetIndexArray(), m, values.GetCount()))
                    result = false;
                io.FieldReadEnd();
            }
        }
    }
    return result;
}

// Makes the indices of the diffuse texture layers valid by resetting bad ones and by extending the
// direct arrays from mModelTextures, which must be filled by then. Meshes with fewer than two such
// layers, and models without textures, are left alone.
bool ZozReaderZoz5::CorrectTextureLayers(ZozMesh& mesh)
{
    const int layers = mesh.GetLayerCount(Zoz5LE::eTextureDiffuse);
    const int known = mModelTextures.GetCount();
    if (layers < 2 || known == 0)
        return true;
    for (int n = 0; n < layers; ++n) {
        ZozLayer* layer = mesh.GetLayer(n, Zoz5LE::eTextureDiffuse);
        ZozLayerElementTexture* textures = layer ? layer->GetTextures(Zoz5LE::eTextureDiffuse) : nullptr;
        if (!textures || textures->GetReferenceMode() != Zoz5LE::eIndexToDirect)
            continue;
        ZozLayerElementArrayTemplate<ZozTexture*>& direct = textures->GetDirectArray();
        ZozLayerElementArrayTemplate<int>& indices = textures->GetIndexArray();
        for (int i = 0; i < indices.GetCount(); ++i) {
            // With 3 known textures and 1 direct entry, index 2 is kept and the direct array grows
            // by textures 1 and 2, while index 5 becomes 0.
            int v = indices.GetAt(i);
            // The direct array grows no further than the model's textures.
            if (v < 0 || (v >= known && v >= direct.GetCount())) {
                v = 0;
                indices.SetAt(i, 0);
            }
            // Also covers an index of 0 into an empty direct array, which then receives the first
            // model texture. New entries are taken at their own position, so an index means the
            // same texture in the grown part as in mModelTextures.
            while (v >= direct.GetCount()) {
                const int at = direct.GetCount();
                direct.Add(mModelTextures[at < known ? at : 0]);
            }
        }
    }
    return true;
}

// ---- The version 6 layout

namespace {

// One layer element record read into a new element of the geometry; the mapping and reference words, then the
// kind's data through read. False when read refuses the element (a texture element without indices).
template <typename Kind, typename Read>
void Zoz5ReadElementRecords(ZozIO& io, ZozGeometry& geometry, const char* word, ZozArray<ZozLayerElement*>& list,
                            Read read)
{
    while (io.FieldReadBegin(word)) {
        Kind* element = Kind::Create(&geometry, "");
        // The number after the record word is read past and dropped. An element is found later by
        // its position in list, that is, by the order of the records that were kept.
        io.FieldReadI();
        bool keep = element != nullptr;
        bool block = false;
        if (element && io.FieldReadBlockBegin()) {
            block = true;
            // The name is read only for versions above 100; otherwise the element keeps its empty
            // name.
            if (io.FieldReadI("Version", 0) > 100)
                element->SetName(ZozObject::StripPrefix(io.FieldReadC("Name", "")).Buffer());
            // Both modes have to be set before read runs, since the color and UV readers look at
            // the reference mode to decide whether an index record follows. The raw reference word
            // is passed along as well, because the texture reader tests the word itself.
            element->SetMappingMode(Zoz5MappingWord(io.FieldReadC("MappingInformationType", "")));
            const ZozString reference(io.FieldReadC("ReferenceInformationType", ""));
            element->SetReferenceMode(ConvertReferenceModeToken(reference.Buffer()));
            keep = read(*element, reference);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
        // A texture element record without a block is no texture element at all.
        if (element && (!keep || (!block && std::is_same_v<Kind, ZozLayerElementTexture>))) {
            // A refused element is destroyed here and never reaches list, so the layers cannot
            // pick it up. Elements of the other kinds stay even without a block, which keeps their
            // positions in list.
            element->Destroy();
            continue;
        }
        if (element)
            list.Add(element);
    }
}

// Layers count the texture elements they hold, and a geometry releases each of its elements once: an element
// already held by a layer goes to another layer as a copy of its own, and a layer asked twice for the same
// element keeps it once.
void Zoz5AttachTextures(ZozGeometry& geometry, ZozLayer& layer, ZozLayerElementTexture& element)
{
    if (layer.GetTextures(Zoz5LE::eTextureDiffuse) == &element)
        return;
    ZozLayerElementTexture* attached = &element;
    // A count above 0 means a layer already holds the element. If layers 0 and 1 both name one
    // texture element, layer 0 takes the original and layer 1 a copy.
    if (element.GetReferenceCount() > 0) {
        attached = ZozLayerElementTexture::Create(&geometry, element.GetName());
        *attached = element;
        // Blend mode and alpha are set explicitly, so the copy has them whatever the assignment
        // carries over.
        attached->SetBlendMode(element.GetBlendMode());
        attached->SetAlpha(element.GetAlpha());
    }
    layer.SetTextures(Zoz5LE::eTextureDiffuse, attached);
}

} // namespace

// Collects the material elements in record order. The indices are stored unchecked, as the bound
// of -1 shows: the element holds no materials of its own at this point to compare them with.
bool ZozReaderZoz5::ReadLayerElementsMaterial(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list)
{
    ZozIO& io = *mIO;
    Zoz5ReadElementRecords<ZozLayerElementMaterial>(
        io, geometry, "LayerElementMaterial", list, [&io](ZozLayerElementMaterial& element, const ZozString&) {
            if (io.FieldReadBegin("Materials")) {
                Zoz5AppendIndices(io, element.GetIndexArray(), io.FieldReadGetCount(), -1);
                io.FieldReadEnd();
            }
            return true;
        });
    return true;
}

bool ZozReaderZoz5::ReadLayerElementsNormal(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list)
{
    ZozIO& io = *mIO;
    Zoz5ReadElementRecords<ZozLayerElementNormal>(
        io, geometry, "LayerElementNormal", list, [&io](ZozLayerElementNormal& element, const ZozString&) {
            if (io.FieldReadBegin("Normals")) {
                // Three doubles make one normal, and an incomplete last triple is dropped: 7
                // values give 2 normals.
                const int n = io.FieldReadGetCount() / 3;
                ZozLayerElementArrayTemplate<ZozVector4>& direct = element.GetDirectArray();
                for (int i = 0; i < n; ++i) {
                    double xyz[3];
                    io.FieldRead3D(xyz);
                    direct.Add(ZozVector4(xyz[0], xyz[1], xyz[2]));
                }
                io.FieldReadEnd();
            }
            return true;
        });
    return true;
}

bool ZozReaderZoz5::ReadLayerElementsVertexColor(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list)
{
    ZozIO& io = *mIO;
    // Lives outside the lambda to gather bad indices over all color records, so they are reported
    // once after the loop and not per record.
    bool bad = false;
    Zoz5ReadElementRecords<ZozLayerElementVertexColor>(
        io, geometry, "LayerElementColor", list, [&io, &bad](ZozLayerElementVertexColor& element, const ZozString&) {
            if (io.FieldReadBegin("Colors")) {
                Zoz5AppendGroups<ZozColor, 4>(io, element.GetDirectArray());
                io.FieldReadEnd();
            }
            if (element.GetReferenceMode() == Zoz5LE::eIndexToDirect && io.FieldReadBegin("ColorIndex")) {
                // The colors are read above first because their number is the bound for the
                // indices; in the other order the bound would be 0 and each index would be reset.
                bad |= !Zoz5AppendIndices(io, element.GetIndexArray(), io.FieldReadGetCount(),
                                          element.GetDirectArray().GetCount());
                io.FieldReadEnd();
            }
            return true;
        });
    if (bad)
        SetBadIndex("ColorIndex");
    return true;
}

// Group numbers go into the index array as they are, without a range check, because they refer to
// no array in the element.
bool ZozReaderZoz5::ReadLayerElementsPolygonGroup(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list)
{
    ZozIO& io = *mIO;
    Zoz5ReadElementRecords<ZozLayerElementPolygonGroup>(
        io, geometry, "LayerElementPolygonGroup", list, [&io](ZozLayerElementPolygonGroup& element, const ZozString&) {
            if (io.FieldReadBegin("PolygonGroup")) {
                Zoz5AppendIndices(io, element.GetIndexArray(), io.FieldReadGetCount(), -1);
                io.FieldReadEnd();
            }
            return true;
        });
    return true;
}

// A texture element is kept only when its reference word is an indexed one and its "TextureId"
// record holds at least one value. Returning false makes Zoz5ReadElementRecords destroy the
// element.
bool ZozReaderZoz5::ReadLayerElementsTexture(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list)
{
    ZozIO& io = *mIO;
    Zoz5ReadElementRecords<ZozLayerElementTexture>(
        io, geometry, "LayerElementTexture", list, [&io](ZozLayerElementTexture& element, const ZozString& reference) {
            element.SetBlendMode(Zoz5BlendWord(io.FieldReadC("BlendMode", "")));
            double alpha = io.FieldReadD("TextureAlpha", 0.0);
            // Alpha is limited to 0.0 .. 1.0, so 1.5 becomes 1.0; a missing field reads as 0.0.
            element.SetAlpha(alpha > 1.0 ? 1.0 : (alpha < 0.0 ? 0.0 : alpha));
            if (reference != "Index" && reference != "IndexToDirect")
                return false;
            if (!io.FieldReadBegin("TextureId"))
                return false;
            const int n = io.FieldReadGetCount();
            // The ids stay unchecked here because the element's direct array has not been filled
            // by this reader.
            Zoz5AppendIndices(io, element.GetIndexArray(), n, -1);
            io.FieldReadEnd();
            return n > 0;
        });
    return true;
}

// Works like the color reader: the pairs come first, then the indices checked against them, and
// bad indices from all records are reported once at the end.
bool ZozReaderZoz5::ReadLayerElementsUV(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list)
{
    ZozIO& io = *mIO;
    bool bad = false;
    Zoz5ReadElementRecords<ZozLayerElementUV>(
        io, geometry, "LayerElementUV", list, [&io, &bad](ZozLayerElementUV& element, const ZozString&) {
            if (io.FieldReadBegin("UV")) {
                Zoz5AppendGroups<ZozVector2, 2>(io, element.GetDirectArray());
                io.FieldReadEnd();
            }
            if (element.GetReferenceMode() == Zoz5LE::eIndexToDirect && io.FieldReadBegin("UVIndex")) {
                bad |= !Zoz5AppendIndices(io, element.GetIndexArray(), io.FieldReadGetCount(),
                                          element.GetDirectArray().GetCount());
                io.FieldReadEnd();
            }
            return true;
        });
    if (bad)
        SetBadIndex("UVIndex");
    return true;
}

// Works in two stages. The typed element records are read into one list per kind, then the "Layer"
// records pick elements out of those lists by type and position. The lists must be complete before
// the first layer is read.
bool ZozReaderZoz5::ReadLayerElements(ZozGeometry& geometry)
{
    ZozIO& io = *mIO;
    // The lists do not own their elements; these were created on the geometry. A kind switched off
    // by its import option leaves its list empty, so layer references to it attach nothing.
    ZozArray<ZozLayerElement*> materials, normals, colors, groups, textures, uvs;
    ReadLayerElementsMaterial(geometry, materials);
    if (GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|LayerElementNormal", true))
        ReadLayerElementsNormal(geometry, normals);
    if (GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|LayerElementVertexColor", true))
        ReadLayerElementsVertexColor(geometry, colors);
    if (GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|LayerElementPolygroup", true))
        ReadLayerElementsPolygonGroup(geometry, groups);
    ReadLayerElementsTexture(geometry, textures);
    ReadLayerElementsUV(geometry, uvs);

    // Returns null past the end of a list. Negative positions are ruled out by the caller's typed
    // >= 0 test.
    auto at = [](ZozArray<ZozLayerElement*>& list, int i) { return i < list.GetCount() ? list[i] : nullptr; };
    // The layer element a "LayerElement" record of layer index names, set on that layer.
    auto attach = [&](int index) {
        // One layer appended per record: a far index is reached only after as many records.
        if (!geometry.GetLayer(index))
            geometry.CreateLayer();
        // Still null when index lies more than one past the existing layers; the fields are then
        // read, but nothing is attached.
        ZozLayer* layer = geometry.GetLayer(index);
        const ZozString type(io.FieldReadC("Type", ""));
        const int typed = io.FieldReadI("TypedIndex", 0);
        if (layer && typed >= 0) {
            if (type == "LayerElementMaterial") {
                ZozLayerElement* element = at(materials, typed);
                // A layer may name material element 0 though none was read. It then gets an empty
                // element that maps one material over the whole geometry. Higher positions get no
                // such replacement.
                if (!element && typed == 0) {
                    element = ZozLayerElementMaterial::Create(&geometry, "");
                    element->SetMappingMode(Zoz5LE::eAllSame);
                    element->SetReferenceMode(Zoz5LE::eDirect);
                }
                if (element)
                    layer->SetMaterials(static_cast<ZozLayerElementMaterial*>(element));
            } else if (type == "LayerElementTexture") {
                ZozLayerElement* element = at(textures, typed);
                if (!element && typed == 0) {
                    // The replacement is not added to textures, so another layer naming position 0
                    // gets a new one of its own.
                    element = ZozLayerElementTexture::Create(&geometry, "");
                    element->SetMappingMode(Zoz5LE::eAllSame);
                    element->SetReferenceMode(Zoz5LE::eDirect);
                }
                if (element)
                    Zoz5AttachTextures(geometry, *layer, *static_cast<ZozLayerElementTexture*>(element));
            } else if (type == "LayerElementNormal") {
                // Normals, colors, UVs and polygon groups get no replacement: a position without
                // an element leaves the layer unchanged.
                if (ZozLayerElement* element = at(normals, typed))
                    layer->SetNormals(static_cast<ZozLayerElementNormal*>(element));
            } else if (type == "LayerElementColor") {
                if (ZozLayerElement* element = at(colors, typed))
                    layer->SetVertexColors(static_cast<ZozLayerElementVertexColor*>(element));
            } else if (type == "LayerElementUV") {
                if (ZozLayerElement* element = at(uvs, typed))
                    layer->SetUVs(static_cast<ZozLayerElementUV*>(element), Zoz5LE::eTextureDiffuse);
            } else if (type == "LayerElementPolygonGroup") {
                if (ZozLayerElement* element = at(groups, typed))
                    layer->SetPolygonGroups(static_cast<ZozLayerElementPolygonGroup*>(element));
            }
        }
    };
    // Each "Layer" record gives its index first and then, in its block, the "LayerElement" records
    // that attach puts on that layer one at a time.
    while (io.FieldReadBegin("Layer")) {
        const int index = io.FieldReadI();
        ZozReadInBlock(io, [&] {
            while (io.FieldReadBegin("LayerElement")) {
                ZozReadInBlock(io, [&] { attach(index); });
                io.FieldReadEnd();
            }
        });
        io.FieldReadEnd();
    }
    return true;
}

} // namespace zudavi
