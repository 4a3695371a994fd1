// Materials, textures and their merging, the media section and video objects. A material read here is always
// a Phong material and a texture always a file texture; equal ones are merged after the records are read, and
// the media names of the flat layout are then turned into file names.

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/fileio/zoz5/zoz5texturewords.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/fileio/zozvideofieldsread.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// Fills materials, textures and videos from the records of either layout, resolves media names and
// merges equal objects. The readers share the stream mIO: for the older layout they open the
// record's block themselves, while for the newer one ReadObjectSection has opened it. The merge
// finds duplicates by hash and comparison, points the geometry layers at the kept object, clears
// mObjectMap of the others and then destroys them. ReadMedia needs the textures, cameras and
// lights to exist, because it replaces the media names they hold with file names.
const char kZoz5ShadingExtract[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";

// Probing a name from a file must not open it (a FIFO would block) and only a regular file counts.
bool Zoz5ShadingRegularFileExists(const char* path)
{
    // stat follows symbolic links, so a link to a regular file passes, while a folder, a device or
    // a link to nothing does not. A null or empty path is turned away before the call.
    struct stat info;
    return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The named record's values into values, as many as it has up to count; true when the record is present.
bool Zoz5ShadingReadDoubles(ZozIO& io, const char* name, double* values, int count)
{
    // A short record fills the front of values and leaves the rest alone, so callers preset the
    // array with what the object already has: a "Translation" holding one number changes U and
    // keeps V. Numbers beyond count are ignored, and a record without numbers still returns true.
    if (!io.FieldReadBegin(name))
        return false;
    for (int c = 0; c < count && io.FieldReadGetRemain() > 0; ++c)
        values[c] = io.FieldReadD();
    io.FieldReadEnd();
    return true;
}

// Takes the first value of the open record, ahead of its block. The remaining count is asked
// first, so a record without values gives an empty string.
ZozString Zoz5ShadingFirstValue(ZozIO& io)
{
    return io.FieldReadGetRemain() > 0 ? ZozString(io.FieldReadS()) : ZozString();
}

// The index of the exact word in the table, 0 for any other word or an absent record.
int Zoz5ShadingReadWord(ZozIO& io, const char* name, const char* const* words, int count)
{
    // The table carries no end mark, so count must not exceed its length. Row 0 doubles as the
    // default, and callers cast the index straight to an enumeration, so the table's order has to
    // follow the enumeration's.
    const ZozString word(io.FieldReadS(name, ""));
    for (int i = 0; i < count; ++i) {
        if (word == words[i])
            return i;
    }
    return 0;
}

// An integer of an enumeration 0..last; anything outside reads as 0.
int Zoz5ShadingReadEnum(ZozIO& io, const char* name, int last)
{
    // Callers cast the result to an enumeration, so the range is checked here: with last at 1, a
    // stored 2 or -1 becomes 0.
    const int value = io.FieldReadI(name, 0);
    return value >= 0 && value <= last ? value : 0;
}

// Reads the fields that both layouts share. UV translation, UV scaling and cropping stay untouched
// when their records are absent, whereas the alpha source is set in any case and then falls to the
// first row of its table.
void Zoz5ShadingReadTextureTail(ZozIO& io, ZozFileTexture& texture)
{
    double uv[2] = {texture.GetUVTranslation()[0], texture.GetUVTranslation()[1]};
    if (Zoz5ShadingReadDoubles(io, "ModelUVTranslation", uv, 2))
        texture.SetUVTranslation(ZozVector2(uv[0], uv[1]));
    double scaling[2] = {texture.GetUVScaling()[0], texture.GetUVScaling()[1]};
    if (Zoz5ShadingReadDoubles(io, "ModelUVScaling", scaling, 2))
        texture.SetUVScaling(ZozVector2(scaling[0], scaling[1]));
    texture.SetAlphaSource(
        ZozTexture::EAlphaSource(Zoz5ShadingReadWord(io, "Texture_Alpha_Source", kZoz5TextureAlphaSources, 3)));
    if (io.FieldReadBegin("Cropping")) {
        // A record with fewer than four numbers leaves the others at 0, not at the cropping the
        // texture had before.
        int crop[4] = {0, 0, 0, 0};
        for (int c = 0; c < 4 && io.FieldReadGetRemain() > 0; ++c)
            crop[c] = io.FieldReadI();
        io.FieldReadEnd();
        // Written left, right, top, bottom and handed back in file order: a round trip swaps top and right.
        texture.SetCropping(crop[0], crop[1], crop[2], crop[3]);
    }
}

// Under the default rounding -0.0 + 0.0 gives +0.0, and other numbers pass unchanged. A build
// option that ignores signed zeros may let the compiler drop the addition, and equal objects could
// then land in different buckets.
double Zoz5ShadingNormal(double value)
{
    return value + 0.0; // -0.0 and 0.0 compare equal and must hash alike
}

// The result depends on the order of the values, so objects to be compared must feed theirs in the
// same sequence. This also tends to separate materials that hold the same colours in different
// channels.
void Zoz5ShadingHashCombine(size_t& seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

void Zoz5ShadingHashDouble(size_t& seed, double value)
{
    Zoz5ShadingHashCombine(seed, std::hash<double>()(Zoz5ShadingNormal(value)));
}

void Zoz5ShadingHashDouble3(size_t& seed, const ZozDouble3& value)
{
    for (int c = 0; c < 3; ++c)
        Zoz5ShadingHashDouble(seed, value[c]);
}

// Equal materials give equal hashes: the class, then the values every Lambert or Phong material compares.
size_t Zoz5ShadingMaterialHash(ZozSurfaceMaterial& material)
{
    // Hashes the address of the class name and not its letters. The hash is therefore good for the
    // current run alone, and it relies on a class handing out the same pointer each time.
    size_t seed = std::hash<const void*>()(material.GetClassId().GetName());
    Zoz5ShadingHashCombine(seed, std::hash<std::string>()(material.ShadingModel.Get().Buffer()));
    if (material.GetClassId().Is(ZozSurfaceLambert::ClassId)) {
        ZozSurfaceLambert& lambert = static_cast<ZozSurfaceLambert&>(material);
        Zoz5ShadingHashDouble3(seed, lambert.Diffuse.Get());
        Zoz5ShadingHashDouble3(seed, lambert.Ambient.Get());
        Zoz5ShadingHashDouble3(seed, lambert.Emissive.Get());
        Zoz5ShadingHashDouble(seed, lambert.TransparencyFactor.Get());
    }
    if (material.GetClassId().Is(ZozSurfacePhong::ClassId)) {
        ZozSurfacePhong& phong = static_cast<ZozSurfacePhong&>(material);
        Zoz5ShadingHashDouble3(seed, phong.Specular.Get());
        Zoz5ShadingHashDouble(seed, phong.Shininess.Get());
    }
    // The hash just picks a bucket and operator== decides, so a value left out here costs a few
    // more comparisons at most. Adding a value that operator== ignores would put equal materials
    // in different buckets and stop them from being merged.
    return seed;
}

// Uses some of the texture's values to spread the buckets and leaves the final word to operator==.
// Names go through ZozTextureComparableName, so two names that it turns into the same text hash
// alike. A negative cropping value wraps in the cast to size_t, which is well defined and gives
// equal textures the same number.
size_t Zoz5ShadingTextureHash(ZozFileTexture& texture)
{
    size_t seed = std::hash<std::string>()(ZozTextureComparableName(texture.GetName()).Buffer());
    Zoz5ShadingHashCombine(seed, std::hash<std::string>()(texture.GetFileName()));
    Zoz5ShadingHashCombine(seed, std::hash<std::string>()(texture.GetMediaName().Buffer()));
    Zoz5ShadingHashCombine(seed, size_t(texture.GetCroppingLeft()) * 31u + size_t(texture.GetCroppingTop()));
    Zoz5ShadingHashCombine(seed, size_t(texture.GetMappingType()));
    Zoz5ShadingHashDouble(seed, texture.GetTranslationU());
    Zoz5ShadingHashDouble(seed, texture.GetScaleU());
    return seed;
}

// The merge of both kinds: walking up the indices, an object equal to one kept before it goes to that one. For
// equality that is a true equivalence, this keeps what a pairwise walk from the lowest index keeps, with each
// object compared only to the kept ones of its bucket.
template <typename T>
std::unordered_map<T*, T*> Zoz5ShadingFindDuplicates(const std::vector<T*>& objects,
                                                     const std::function<size_t(T&)>& hash)
{
    // For the list A, B, A2, A3, where the last two equal A, the result maps A2 to A and A3 to A.
    // The list must name each object once, because a pointer met twice would equal itself and
    // count as removed. Under that condition a kept object is never a key, so a single lookup
    // gives the final object.
    std::unordered_map<size_t, std::vector<T*>> buckets;
    std::unordered_map<T*, T*> removed;
    for (T* object : objects) {
        if (!object)
            continue;
        std::vector<T*>& bucket = buckets[hash(*object)];
        T* kept = nullptr;
        for (T* candidate : bucket) {
            if (*candidate == *object) {
                kept = candidate;
                break;
            }
        }
        if (kept)
            removed.emplace(object, kept);
        else
            bucket.push_back(object);
    }
    return removed;
}

// Each layer's element entries of a removed object name the kept one. An element without direct array has
// nothing to remap and is skipped.
template <typename T, typename GetElement>
void Zoz5ShadingRemapLayers(ZozScene& scene, const std::unordered_map<T*, T*>& removed, GetElement element)
{
    // Entries are replaced in place, so the array keeps its length and order and an index into it
    // still means the same slot. The kept object may afterwards stand in several slots.
    for (int g = 0, geometries = scene.GetGeometryCount(); g < geometries; ++g) {
        ZozGeometry* geometry = scene.GetGeometry(g);
        for (int l = 0, layers = geometry ? geometry->GetLayerCount() : 0; l < layers; ++l) {
            ZozLayer* layer = geometry->GetLayer(l);
            auto* layerElement = layer ? element(*layer) : nullptr;
            auto* array = layerElement ? layerElement->FindDirectArray() : nullptr;
            if (!array)
                continue;
            for (int k = 0, count = array->GetCount(); k < count; ++k) {
                // The cast pointer serves as a lookup key and is not followed. A null entry is
                // never found, since null objects do not enter the map of removed ones.
                auto it = removed.find(static_cast<T*>(array->GetAt(k)));
                if (it != removed.end())
                    array->SetAt(k, it->second);
            }
        }
    }
}

// The materials the geometries' layers name beyond those already listed, in geometry, layer and entry order. A
// material of a flat file sits only in its mesh's layer until its node takes it after the read, so the scene's
// own list does not hold it yet.
void Zoz5ShadingAddLayerMaterials(ZozScene& scene, std::vector<ZozSurfaceMaterial*>& materials)
{
    // The set starts with what is already listed, and insert reports true just for a newcomer. A
    // material shared by several layers is therefore appended once, as Zoz5ShadingFindDuplicates
    // requires.
    std::unordered_set<ZozSurfaceMaterial*> listed(materials.begin(), materials.end());
    for (int g = 0, geometries = scene.GetGeometryCount(); g < geometries; ++g) {
        ZozGeometry* geometry = scene.GetGeometry(g);
        for (int l = 0, layers = geometry ? geometry->GetLayerCount() : 0; l < layers; ++l) {
            ZozLayer* layer = geometry->GetLayer(l);
            ZozLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr;
            auto* array = element ? element->FindDirectArray() : nullptr;
            if (!array)
                continue;
            for (int k = 0, count = array->GetCount(); k < count; ++k) {
                ZozSurfaceMaterial* material = array->GetAt(k);
                if (material && listed.insert(material).second)
                    materials.push_back(material);
            }
        }
    }
}

// A map key written with a namespace differs from prefix and name: no entry may outlive its object.
void Zoz5ShadingForgetObjects(Zoz5ObjectMap& map, const std::unordered_set<const ZozObject*>& objects)
{
    // Looks at the objects and not at the keys, and compares their pointers without following
    // them, so an entry is found under whatever key it was made.
    map.EraseIf([&objects](const ZozObject* object) { return objects.count(object) != 0; });
}

} // namespace

// In the newer layout the fields are read at once and ReadProperties supplies the values. In the
// older one the stream stands at the record's first value, the name, and the block is opened and
// closed here. An older record without a block sets the name and leaves everything else as the
// material was created.
bool ZozReaderZoz5::ReadSurfaceMaterial(ZozSurfacePhong& material)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    if (!io.IsBeforeVersion6()) {
        io.FieldReadI("Version", 0);
        // Lower case makes "Phong" and "phong" the same text, so the spelling in the file does not
        // give otherwise equal materials different hashes.
        material.ShadingModel.Set(ZozString(io.FieldReadS("ShadingModel", "phong")).Lower());
        material.MultiLayer.Set(io.FieldReadI("MultiLayer", 0) != 0);
        ReadProperties(&material);
        return true;
    }
    material.SetName(ZozObject::StripPrefix(Zoz5ShadingFirstValue(io)).Buffer());
    if (!io.FieldReadBlockBegin())
        return true;
    material.ShadingModel.Set(ZozString(io.FieldReadS("ShadingModel", "phong")).Lower());
    // The colour and factor members are references to the material's own properties, so setting
    // them through a row changes the material itself.
    struct Channel
    {
        const char* mField;
        ZozPropertyT<ZozDouble3>& mColor;
        ZozPropertyT<double>& mFactor;
    };
    const Channel channels[] = {{"Ambient", material.Ambient, material.AmbientFactor},
                                {"Diffuse", material.Diffuse, material.DiffuseFactor},
                                {"Specular", material.Specular, material.SpecularFactor},
                                {"Emissive", material.Emissive, material.EmissiveFactor}};
    for (const Channel& channel : channels) {
        const ZozDouble3 current = channel.mColor.Get();
        double values[3] = {current[0], current[1], current[2]};
        if (!Zoz5ShadingReadDoubles(io, channel.mField, values, 3))
            continue;
        // Colour and factor change together. A channel without a record keeps both, and a channel
        // with one gets a factor of 1 whatever it had before.
        channel.mColor.Set(ZozDouble3(values[0], values[1], values[2]));
        channel.mFactor.Set(1.0);
    }
    double shininess = material.Shininess.Get();
    // With a section version of 2999, a stored 64 becomes 64 / 1.28 = 50; from version 3000 on it
    // stays 64.
    if (Zoz5ShadingReadDoubles(io, "Shininess", &shininess, 1)) {
        // Older writers stored the exponent scaled by 1.28.
        if (io.ProjectGetCurrentSectionVersion() <= 2999)
            shininess /= 1.28;
        material.Shininess.Set(shininess);
    }
    double reflectivity = material.ReflectionFactor.Get();
    // The file holds a single number for reflection, so it goes into the factor and the colour is
    // set to white beside it.
    if (Zoz5ShadingReadDoubles(io, "Reflectivity", &reflectivity, 1)) {
        material.ReflectionFactor.Set(reflectivity);
        material.Reflection.Set(ZozDouble3(1.0, 1.0, 1.0));
    }
    // The file stores opacity and the material transparency, so the value is turned round: an
    // alpha of 0.25 gives a factor of 0.75. The preset of 1.0 makes a record without a number give
    // 0. When the record is absent, neither property is touched.
    double alpha = 1.0;
    if (Zoz5ShadingReadDoubles(io, "Alpha", &alpha, 1)) {
        material.TransparentColor.Set(ZozDouble3(1.0, 1.0, 1.0));
        material.TransparencyFactor.Set(1.0 - alpha);
    }
    io.FieldReadBlockEnd();
    return true;
}

// Newer records carry their file names, which are set here directly. Older ones carry a media
// name, and their textures have to wait for ReadMedia to receive a file name.
bool ZozReaderZoz5::ReadTexture(ZozFileTexture& texture)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    if (!io.IsBeforeVersion6()) {
        const ZozString name = ZozObject::StripPrefix(io.FieldReadS("TextureName", ""));
        // The record's own name stays when the field is absent or empty.
        if (!name.IsEmpty())
            texture.SetName(name.Buffer());
        texture.SetFileName(io.FieldReadS("FileName", ""));
        texture.SetRelativeFileName(io.FieldReadS("RelativeFilename", ""));
        texture.SetMediaName(ZozObject::StripPrefix(io.FieldReadS("Media", "")).Buffer());
        ReadProperties(&texture);
        Zoz5ShadingReadTextureTail(io, texture);
        return true;
    }
    texture.SetName(ZozObject::StripPrefix(Zoz5ShadingFirstValue(io)).Buffer());
    if (!io.FieldReadBlockBegin())
        return true;
    // The prefix is stripped here just as it is from the clip names in ReadMedia. The two are
    // compared as exact text, so a change to one side alone would break the lookup.
    texture.SetMediaName(ZozObject::StripPrefix(io.FieldReadS("Media", "")).Buffer());
    double translation[2] = {texture.GetTranslationU(), texture.GetTranslationV()};
    if (Zoz5ShadingReadDoubles(io, "Translation", translation, 2))
        texture.SetTranslation(translation[0], translation[1]);
    double rotation[3] = {texture.GetRotationU(), texture.GetRotationV(), texture.GetRotationW()};
    if (Zoz5ShadingReadDoubles(io, "Rotation", rotation, 3))
        texture.SetRotation(rotation[0], rotation[1], rotation[2]);
    double scaling[2] = {texture.GetScaleU(), texture.GetScaleV()};
    if (Zoz5ShadingReadDoubles(io, "Scaling", scaling, 2))
        texture.SetScale(scaling[0], scaling[1]);
    // The value is held to the range 0 to 1, so 1.5 is set as 1 and -0.5 as 0. The tests are
    // arranged so that a NaN, for which both comparisons are false, reaches the last branch.
    double alpha = texture.GetDefaultAlpha();
    if (Zoz5ShadingReadDoubles(io, "TextureAlpha", &alpha, 1))
        texture.SetDefaultAlpha(alpha > 1.0 ? 1.0 : (alpha >= 0.0 ? alpha : 0.0)); // a NaN reads as 0
    Zoz5ShadingReadTextureTail(io, texture);
    // From here on the settings are assigned whether or not their fields are present. An absent
    // field gives the first row of the table, 0 or false, and does not keep the texture's former
    // value.
    texture.SetMappingType(
        ZozTexture::EMappingType(Zoz5ShadingReadWord(io, "Texture_Mapping_Type", kZoz5TextureMappingTypes, 8)));
    texture.SetPlanarMappingNormal(ZozTexture::EPlanarMappingNormal(
        Zoz5ShadingReadWord(io, "Texture_Planar_Mapping_Normal", kZoz5TexturePlanarNormals, 3)));
    texture.SetSwapUV(io.FieldReadB("SwapUV", false));
    texture.SetMaterialUse(ZozFileTexture::EMaterialUse(Zoz5ShadingReadEnum(io, "MaterialMode", 1)));
    texture.SetTextureUse(ZozTexture::ETextureUse(Zoz5ShadingReadWord(io, "TextureUse", kZoz5TextureUses, 6)));
    const int wrapU = Zoz5ShadingReadEnum(io, "WrapU", 1);
    const int wrapV = Zoz5ShadingReadEnum(io, "WrapV", 1);
    texture.SetWrapMode(ZozTexture::EWrapMode(wrapU), ZozTexture::EWrapMode(wrapV));
    texture.SetBlendMode(ZozTexture::EBlendMode(Zoz5ShadingReadEnum(io, "BlendMode", 3)));
    io.FieldReadBlockEnd();
    return true;
}

void ZozReaderZoz5::RemoveDuplicateTextures(ZozScene& scene)
{
    // One pass over the scene's members: asking for each index alone walks the list again every time.
    ZozArray<ZozTexture*> members;
    scene.FillTextureArray(members);
    // A member that is not a file texture becomes null in this list. The merge and both loops
    // below skip such entries.
    std::vector<ZozFileTexture*> textures;
    textures.reserve(size_t(members.GetCount()));
    for (int i = 0; i < members.GetCount(); ++i)
        textures.push_back(ZozObjectAs<ZozFileTexture>(members[i]));
    const std::unordered_map<ZozFileTexture*, ZozFileTexture*> removed =
        Zoz5ShadingFindDuplicates<ZozFileTexture>(textures, Zoz5ShadingTextureHash);
    if (removed.empty())
        return;
    // Has to run before the textures are destroyed, or these layers would go on pointing at freed
    // objects.
    Zoz5ShadingRemapLayers(scene, removed,
                           [](ZozLayer& layer) { return layer.GetTextures(ZozLayerElement::eTextureDiffuse); });
    std::unordered_set<const ZozObject*> gone;
    // The key is built from the texture's prefix and name, so the texture must still exist at this
    // point. The pointers gathered in gone then serve to find entries made under other keys, and
    // to pick what is destroyed below.
    for (ZozFileTexture* texture : textures) {
        if (!texture || removed.find(texture) == removed.end())
            continue;
        mObjectMap.Erase((std::string(texture->GetClassId().GetObjectTypePrefix()) + texture->GetName()).c_str());
        gone.insert(texture);
    }
    Zoz5ShadingForgetObjects(mObjectMap, gone);
    // Goes over the local list and not the scene's own, so taking a texture out of the scene does
    // not shift what is being walked.
    for (auto it = textures.rbegin(); it != textures.rend(); ++it) {
        ZozFileTexture* texture = *it;
        if (texture && gone.count(texture)) {
            scene.RemoveTexture(texture);
            texture->Destroy();
        }
    }
}

// Follows the same steps as RemoveDuplicateTextures, but the candidates come from two places: the
// scene's list and the layers of its geometries.
void ZozReaderZoz5::RemoveDuplicateMaterials(ZozScene& scene)
{
    ZozArray<ZozSurfaceMaterial*> members;
    scene.FillMaterialArray(members);
    std::vector<ZozSurfaceMaterial*> materials(members.GetArray(), members.GetArray() + members.GetCount());
    // The layer materials are appended behind the scene's own. As the earliest of several equal
    // objects is kept, a material that the scene already lists wins over one that so far sits in a
    // layer alone.
    Zoz5ShadingAddLayerMaterials(scene, materials);
    const std::unordered_map<ZozSurfaceMaterial*, ZozSurfaceMaterial*> removed =
        Zoz5ShadingFindDuplicates<ZozSurfaceMaterial>(materials, Zoz5ShadingMaterialHash);
    if (removed.empty())
        return;
    Zoz5ShadingRemapLayers(scene, removed, [](ZozLayer& layer) { return layer.GetMaterials(); });
    std::unordered_set<const ZozObject*> gone;
    for (ZozSurfaceMaterial* material : materials) {
        if (!material || removed.find(material) == removed.end())
            continue;
        mObjectMap.Erase((std::string(material->GetClassId().GetObjectTypePrefix()) + material->GetName()).c_str());
        gone.insert(material);
    }
    Zoz5ShadingForgetObjects(mObjectMap, gone);
    for (auto it = materials.rbegin(); it != materials.rend(); ++it) {
        ZozSurfaceMaterial* material = *it;
        if (material && gone.count(material)) {
            scene.RemoveMaterial(material);
            material->Destroy();
        }
    }
}

// Builds a table from media name to file, then applies it to textures, camera backgrounds and
// lights. For the newer layout no clips are read, so the table stays empty and the call returns
// without changing anything.
bool ZozReaderZoz5::ReadMedia(ZozScene& scene, const ZozString& folder)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    // Media name to file, in file order; the first clip of a name wins.
    std::unordered_map<std::string, ZozString> clips;
    auto readVideos = [&] {
        for (int i = 0, count = io.FieldGetInstanceCount("Video"); i < count; ++i) {
            if (!io.FieldReadBegin("Video"))
                break;
            const ZozString name = ZozObject::StripPrefix(Zoz5ShadingFirstValue(io));
            // A name counts as taken once a clip has yielded a file. A video of another type, or a
            // clip without a file name, leaves the name free for a later record that repeats it.
            if (!name.IsEmpty() && clips.find(name.Buffer()) == clips.end())
                ZozReadInBlock(io, [&] {
                    if (ZozString(io.FieldReadS("Type", "")) != "Clip")
                        return;
                    const ZozString file = ReadMediaClip(folder.Buffer());
                    if (!file.IsEmpty())
                        clips.emplace(name.Buffer(), file);
                });
            io.FieldReadEnd();
        }
    };
    // The word "Video" occurs at two levels: a "Video" block inside "Media" holds the single
    // "Video" records that readVideos counts.
    if (io.IsBeforeVersion6())
        ZozReadRecordBlock(io, "Media", [&] { ZozReadRecordBlock(io, "Video", readVideos); });
    if (clips.empty())
        return true;
    auto clipOf = [&clips](const char* name) -> const ZozString* {
        auto it = clips.find(name ? name : "");
        return it == clips.end() ? nullptr : &it->second;
    };

    const bool extract = GetImportBool(kZoz5ShadingExtract, true);
    for (int i = 0, count = scene.GetTextureCount(); i < count; ++i) {
        ZozFileTexture* texture = ZozObjectAs<ZozFileTexture>(scene.GetTexture(i));
        const ZozString* file = texture ? clipOf(texture->GetMediaName().Buffer()) : nullptr;
        if (!file)
            continue;
        texture->SetFileName(ZozPathUtils::Clean(file->Buffer()).Buffer());
        // A relative name already on the texture is kept, otherwise one is worked out from the
        // clip's file. This has to come before the next test, which builds its second path from
        // the relative name.
        if (!*texture->GetRelativeFileName())
            texture->SetRelativeFileName(ZozString(io.GetRelativeFilePath(file->Buffer())).Buffer());
        // If no regular file stands under the clip's name, the relative name is resolved and used
        // instead, provided that a file is found there. If neither exists, the clip's name stays
        // on the texture. With extraction off or a callback set, the disk is not checked at this
        // point.
        if (extract && !io.GetHaveEmbeddedFileCallback() && !Zoz5ShadingRegularFileExists(texture->GetFileName())) {
            const ZozString full =
                ZozPathUtils::Clean(ZozString(io.GetFullFilePath(texture->GetRelativeFileName())).Buffer());
            if (Zoz5ShadingRegularFileExists(full.Buffer()))
                texture->SetFileName(full.Buffer());
        }
    }
    for (int i = 0, count = ZozSourceCount<ZozCamera>(scene); i < count; ++i) {
        ZozCamera* camera = ZozSource<ZozCamera>(scene, i);
        if (const ZozString* file = camera ? clipOf(camera->GetBackgroundMediaName()) : nullptr)
            camera->SetBackgroundFileName(ZozPathUtils::Clean(file->Buffer()).Buffer());
    }
    // A light holds its media name in FileName, the very property that receives the file name. A
    // second pass would therefore look up a file name as if it were a media name. A name without a
    // clip stays as it is.
    for (int i = 0, count = ZozSourceCount<ZozLight>(scene); i < count; ++i) {
        ZozLight* light = ZozSource<ZozLight>(scene, i);
        if (const ZozString* file = light ? clipOf(light->FileName.Get().Buffer()) : nullptr)
            light->FileName.Set(ZozPathUtils::Clean(file->Buffer()));
    }
    return true;
}

// Expects the clip's block to be open and mIO to be set, which ReadMedia has checked before. The
// folder argument has no part in the result.
ZozString ZozReaderZoz5::ReadMediaClip(const char* /*folder*/)
{
    ZozIO& io = *mIO;
    // Clips with a version above 100 have two more fields, which are read and dropped.
    if (io.FieldReadI("Version", 100) > 100) {
        io.FieldReadB("OriginalFormat", true);
        io.FieldReadS("OriginalFilename", "");
    }
    ZozString file(io.FieldReadS("Filename", ""));
    ZozString relative(io.FieldReadS("RelativeFilename", ""));
    const bool extract = GetImportBool(kZoz5ShadingExtract, true);
    if (io.FieldReadBegin("Content")) {
        // With extraction off, the && leaves the embedded data unread and the stored name is
        // returned without a look at the disk. With it on, a successful extraction returns file as
        // the call left it, while a failed one goes on to FindFile, just as a clip without content
        // does.
        const bool extracted = extract && io.FieldReadEmbeddedFile(file, relative, "", nullptr, ZozClassId());
        io.FieldReadEnd();
        if (!extract || extracted)
            return file;
    }
    return extract ? FindFile(file, relative) : file;
}

// Resolves both names to full paths and prefers one that exists: first file, then relative. If
// file points to a folder that is not on this machine but relative leads to a real file, the
// relative one is returned.
ZozString ZozReaderZoz5::FindFile(ZozString file, ZozString relative)
{
    const ZozString full = file.IsEmpty() ? ZozString() : ZozString(mIO->GetFullFilePath(file.Buffer()));
    const ZozString fullRelative =
        relative.IsEmpty() ? ZozString() : ZozString(mIO->GetFullFilePath(relative.Buffer()));
    if (!full.IsEmpty() && Zoz5ShadingRegularFileExists(full.Buffer()))
        return full;
    if (!fullRelative.IsEmpty() && Zoz5ShadingRegularFileExists(fullRelative.Buffer()))
        return fullRelative;
    // Neither path exists here, so the answer is the best name left: the full form of file if it
    // was given, else that of relative, else an empty string. A non-empty result is thus no proof
    // that the file is there.
    if (!file.IsEmpty())
        return full;
    return relative.IsEmpty() ? ZozString() : fullRelative;
}

// Compares the text itself and not the pointers, and returns the first match. Null entries are
// passed over but still count as positions, so the index is valid for the list as it stands.
int ZozReaderZoz5::FindString(ZozString text, ZozArray<ZozString*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] && *list[i] == text)
            return i;
    }
    return -1;
}

// Older files return true with the video untouched, because their clips are read from the media
// section by ReadMedia.
bool ZozReaderZoz5::ReadVideo(ZozVideo& video)
{
    if (!mIO || mIO->IsBeforeVersion6())
        return true;
    ZozIO& io = *mIO;
    ReadProperties(&video);
    ZozReadVideoImageFields(io, video);
    // The stored absolute name is not trusted: the working name starts from the video's own.
    io.FieldReadS("Filename", "");
    ZozString file = video.GetFileName();
    ZozString relative(io.FieldReadS("RelativeFilename", ""));
    const bool extract = GetImportBool(kZoz5ShadingExtract, true);
    bool callback = false;
    if (extract) {
        callback = io.GetHaveEmbeddedFileCallback();
        if (io.FieldReadBegin("Content")) {
            // The result is not tested: whatever file and relative hold after the call is set on
            // the video below, whether or not anything was extracted.
            io.FieldReadEmbeddedFile(file, relative, "", nullptr, ZozVideo::ClassId);
            io.FieldReadEnd();
        }
    }
    video.SetFileName(file.Buffer());
    video.SetRelativeFileName(relative.Buffer());
    // Applies the same second choice as ReadMedia does for textures: the resolved relative name
    // replaces the file name just when a regular file is found there.
    if (extract && !callback && !Zoz5ShadingRegularFileExists(video.GetFileName().Buffer())) {
        const ZozString full =
            ZozPathUtils::Clean(ZozString(io.GetFullFilePath(video.GetRelativeFileName().Buffer())).Buffer());
        if (Zoz5ShadingRegularFileExists(full.Buffer()))
            video.SetFileName(full.Buffer());
    }
    // Tests the working name and not the one that the step above may have set on the video, so
    // false does not mean that the video has no file name. ReadObjectVideo makes no use of the
    // result.
    return !file.IsEmpty();
}

} // namespace zudavi
