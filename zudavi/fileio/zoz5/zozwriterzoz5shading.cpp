// The media section with its clips, and the material and texture records the geometry writes. A material of
// any class is folded into the few values this generation stores; a texture's media name comes from the media
// section, which therefore runs before the node records.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/fileio/zoz5/zoz5texturewords.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Only a plain file is read for its bytes: a pipe would block the write, a device or a folder has none to give.
bool Zoz5WShadingCanEmbed(const char* path)
{
    // The null and empty tests come first, so stat is never handed a missing path. Because stat
    // follows symbolic links, a link that leads to a regular file passes as well, while a dangling
    // link fails the call and gives false.
    struct stat info;
    return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

void Zoz5WShadingWrite3(ZozIO& io, const char* name, const ZozDouble3& value)
{
    // The three components form one field with three values in a row rather than a nested block,
    // so their order is the only thing that tells them apart.
    io.FieldWriteBegin(name);
    for (int c = 0; c < 3; ++c)
        io.FieldWriteD(value[c]);
    io.FieldWriteEnd();
}

void Zoz5WShadingWrite2(ZozIO& io, const char* name, double x, double y)
{
    io.FieldWriteBegin(name);
    io.FieldWriteD(x);
    io.FieldWriteD(y);
    io.FieldWriteEnd();
}

// "AnimatedProperty" and "Animated" with the same names, both only when there is one.
void Zoz5WShadingWriteAnimated(ZozIO& io, const std::vector<const char*>& names)
{
    // With no animated channel neither field may appear, so the test has to come before the first
    // field is opened.
    if (names.empty())
        return;
    for (const char* field : {"AnimatedProperty", "Animated"}) {
        io.FieldWriteBegin(field);
        for (const char* name : names)
            io.FieldWriteS(name);
        io.FieldWriteEnd();
    }
}

// The word of value in the table; the fallback for a value outside it.
const char* Zoz5WShadingWord(int value, const char* const* words, int count, const char* fallback)
{
    // A negative value fails the first comparison, so the table is never indexed before its start.
    // The count is taken on trust from the caller and must not exceed the length of the table.
    return value >= 0 && value < count ? words[value] : fallback;
}

// A property of the material by name and data type; invalid when absent or of another type.
ZozProperty Zoz5WShadingFind(ZozSurfaceMaterial& material, const char* name, const ZozDataType& type)
{
    // Validity is tested before the data type is asked for. The type test is what lets callers
    // read the result with a fixed C++ type such as double or ZozDouble3.
    ZozProperty property(material.mRootProperty.GetPropertyHandle().Find(name, true));
    if (!property.IsValid() || !(property.GetPropertyDataType() == type))
        return ZozProperty();
    return property;
}

ZozDouble3 Zoz5WShadingScaled(const ZozDouble3& color, double factor)
{
    return ZozDouble3(color[0] * factor, color[1] * factor, color[2] * factor);
}

// Folds a transparency color and its factor into one opacity: the mean of the three components,
// times the factor, taken from 1. The color (0.3, 0.6, 0.9) with factor 0.5 has mean 0.6 and gives
// 1 - 0.3 = 0.7. Nothing is clamped, so a white color with a factor above 1 yields a negative
// result.
double Zoz5WShadingAlpha(const ZozDouble3& transparent, double factor)
{
    return 1.0 - (transparent[0] + transparent[1] + transparent[2]) / 3.0 * factor;
}

// The media name of a file: its plain name, or that name followed by 1, 2 and so on, the first no clip has.
class Zoz5WShadingClips
{
public:
    // The media name of the path, adding a clip when the path has none; empty for an empty path or name.
    ZozString Name(const ZozString& path, bool withExtension)
    {
        // The flag decides whether the extension stays in the media name: "wood.png" becomes
        // "wood" for a texture and stays "wood.png" for a camera background.
        const ZozString name = ZozPathUtils::GetFileName(path.Buffer(), withExtension);
        // An empty result registers no clip, so an object without a file gets an empty media name
        // and adds nothing to the section.
        if (path.IsEmpty() || name.IsEmpty())
            return name;
        // Clips are shared by exact path text. The first caller settles the media name: if a
        // texture registered a path as "wood", a camera that uses the same path gets "wood" too,
        // although it asked for the extension.
        auto known = mByPath.find(path.Buffer());
        if (known != mByPath.end())
            return mClips[known->second].second;
        // The suffix is added to the plain name, not to the last candidate: a/wood.png, b/wood.png
        // and c/wood.png become "wood", "wood1" and "wood2".
        ZozString media = name;
        for (int suffix = 1; mNames.count(media.Buffer()); ++suffix)
            media = name + ZozString(suffix);
        // The size is read before the clip is appended, so it is the index the new clip is about
        // to get. Appending first would make the map point one past it.
        mByPath.emplace(path.Buffer(), mClips.size());
        mNames.insert(media.Buffer());
        mClips.emplace_back(path, media);
        return media;
    }

    // (file name, media name) in order of creation.
    std::vector<std::pair<ZozString, ZozString>> mClips;

private:
    // Maps a path to an index in mClips; an index stays valid when the vector grows, where a
    // pointer to an element would not.
    std::unordered_map<std::string, size_t> mByPath;
    // Holds the media names already given out, including suffixed ones. A file really named
    // "wood1" that meets a taken "wood1" therefore becomes "wood11".
    std::unordered_set<std::string> mNames;
};

} // namespace

// Fills the outputs in one of two ways: lambert and phong materials are read through their typed
// members, other classes by looking up properties by name. It touches no writer state, so it
// depends on nothing but the material passed in.
void ExtractMaterialValues(ZozSurfaceMaterial& material, ZozString& shadingModel, ZozDouble3& ambient,
                           ZozDouble3& diffuse, ZozDouble3& specular, ZozDouble3& emissive, double& shininess,
                           double& alpha, double& reflectivity)
{
    // Every output gets a value before the class is examined, so whatever the material lacks comes
    // out as black, zero or fully opaque.
    ambient = diffuse = specular = emissive = ZozDouble3(0.0, 0.0, 0.0);
    shininess = 0.0;
    alpha = 1.0;
    reflectivity = 0.0;
    shadingModel = material.ShadingModel.Get();
    const ZozClassId id = material.GetRuntimeClassId();
    // The phong test is nested in the lambert branch and relies on phong being a kind of lambert.
    // A plain lambert leaves here with black specular, zero shininess and zero reflectivity.
    if (id.Is(ZozSurfaceLambert::ClassId)) {
        ZozSurfaceLambert& lambert = static_cast<ZozSurfaceLambert&>(material);
        ambient = Zoz5WShadingScaled(lambert.Ambient.Get(), lambert.AmbientFactor.Get());
        diffuse = Zoz5WShadingScaled(lambert.Diffuse.Get(), lambert.DiffuseFactor.Get());
        emissive = Zoz5WShadingScaled(lambert.Emissive.Get(), lambert.EmissiveFactor.Get());
        alpha = Zoz5WShadingAlpha(lambert.TransparentColor.Get(), lambert.TransparencyFactor.Get());
        if (id.Is(ZozSurfacePhong::ClassId)) {
            ZozSurfacePhong& phong = static_cast<ZozSurfacePhong&>(material);
            specular = Zoz5WShadingScaled(phong.Specular.Get(), phong.SpecularFactor.Get());
            shininess = phong.Shininess.Get();
            reflectivity = phong.ReflectionFactor.Get();
        }
        return;
    }
    // mOut refers directly to the caller's output variable, so the loop below writes the results
    // in place.
    struct Channel
    {
        const char* mColor;
        const char* mFactor;
        ZozDouble3& mOut;
    };
    const Channel channels[] = {{ZozSurfaceMaterial::sAmbient, ZozSurfaceMaterial::sAmbientFactor, ambient},
                                {ZozSurfaceMaterial::sDiffuse, ZozSurfaceMaterial::sDiffuseFactor, diffuse},
                                {ZozSurfaceMaterial::sSpecular, ZozSurfaceMaterial::sSpecularFactor, specular},
                                {ZozSurfaceMaterial::sEmissive, ZozSurfaceMaterial::sEmissiveFactor, emissive}};
    for (const Channel& channel : channels) {
        const ZozProperty factor = Zoz5WShadingFind(material, channel.mFactor, ZozDoubleDT);
        const ZozProperty color = Zoz5WShadingFind(material, channel.mColor, ZozDouble3DT);
        // A color without a factor counts as factor 1. A factor without a color is ignored and the
        // channel stays black.
        if (color.IsValid())
            channel.mOut = Zoz5WShadingScaled(color.Get<ZozDouble3>(), factor.IsValid() ? factor.Get<double>() : 1.0);
    }
    const ZozProperty exponent = Zoz5WShadingFind(material, ZozSurfaceMaterial::sShininess, ZozDoubleDT);
    if (exponent.IsValid())
        shininess = exponent.Get<double>();
    const ZozProperty transparent = Zoz5WShadingFind(material, ZozSurfaceMaterial::sTransparentColor, ZozDouble3DT);
    const ZozProperty transparency = Zoz5WShadingFind(material, ZozSurfaceMaterial::sTransparencyFactor, ZozDoubleDT);
    // Either property alone is enough to change the opacity. A lone factor of 0.4 is applied to
    // white and gives 0.6; a lone color (0.5, 0.5, 0.5) is taken with factor 1 and gives 0.5. With
    // neither, alpha keeps its default of 1.
    if (transparent.IsValid() || transparency.IsValid()) {
        const ZozDouble3 color = transparent.IsValid() ? transparent.Get<ZozDouble3>() : ZozDouble3(1.0, 1.0, 1.0);
        alpha = Zoz5WShadingAlpha(color, transparency.IsValid() ? transparency.Get<double>() : 1.0);
    }
    const ZozProperty reflection = Zoz5WShadingFind(material, ZozSurfaceMaterial::sReflectionFactor, ZozDoubleDT);
    if (reflection.IsValid())
        reflectivity = reflection.Get<double>();
}

// Writes one "Material" record from the folded values, then the names of its animated channels.
// FindAnimatedChannels has to run first for those names to be there.
bool ZozWriterZoz5::WriteSurfaceMaterial(ZozSurfaceMaterial& material)
{
    // Without a stream there is nothing to do, which counts as success.
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    ZozString shadingModel;
    ZozDouble3 ambient, diffuse, specular, emissive;
    double shininess = 0.0, alpha = 1.0, reflectivity = 0.0;
    ExtractMaterialValues(material, shadingModel, ambient, diffuse, specular, emissive, shininess, alpha, reflectivity);
    io.FieldWriteBegin("Material");
    io.FieldWriteS(material.GetNameWithNameSpacePrefix());
    io.FieldWriteBlockBegin();
    io.FieldWriteI("Version", 100);
    // The shading model goes out in lower case, so "Phong" is written as "phong".
    io.FieldWriteS("ShadingModel", shadingModel.Lower());
    Zoz5WShadingWrite3(io, "Ambient", ambient);
    Zoz5WShadingWrite3(io, "Diffuse", diffuse);
    Zoz5WShadingWrite3(io, "Specular", specular);
    Zoz5WShadingWrite3(io, "Emissive", emissive);
    io.FieldWriteD("Shininess", shininess);
    io.FieldWriteD("Alpha", alpha);
    io.FieldWriteD("Reflectivity", reflectivity);
    std::vector<const char*> animated;
    // The flags are stored under the address of the material, as an integer that is turned back
    // into a pointer here. A zero entry means no flags, and then no animated fields are written.
    if (auto* flags =
            reinterpret_cast<const Zoz5MaterialChannelFlags*>(uintptr_t(mMaterialFlags.Get(uintptr_t(&material))))) {
        // The order of this table is the order of the names in the file.
        const std::pair<bool, const char*> channels[] = {
            {flags->mEmissive, "Emissive"},  {flags->mAmbient, "Ambient"}, {flags->mDiffuse, "Diffuse"},
            {flags->mSpecular, "Specular"},  {flags->mOpacity, "Opacity"}, {flags->mReflectivity, "Reflectivity"},
            {flags->mShininess, "Shininess"}};
        for (const auto& channel : channels)
            if (channel.first)
                animated.push_back(channel.second);
    }
    Zoz5WShadingWriteAnimated(io, animated);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

// Writes one "Texture" record from the texture's default values, then the names of its animated
// channels. It changes nothing in the texture.
bool ZozWriterZoz5::WriteTexture(ZozFileTexture& texture)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    const ZozString name = texture.GetNameWithNameSpacePrefix();
    io.FieldWriteBegin("Texture");
    io.FieldWriteS(name);
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Type", texture.GetTextureType());
    io.FieldWriteI("Version", 202);
    io.FieldWriteS("TextureName", name);
    io.FieldWriteS("Media", texture.GetMediaName());
    // One vector serves translation, scaling and rotation in turn, so each getter must stay
    // directly before the write that uses its result.
    ZozVector4 value;
    texture.GetDefaultT(value);
    // Translation and scaling keep only their first two components, while the rotation below is
    // written with three.
    Zoz5WShadingWrite2(io, "Translation", value.mData[0], value.mData[1]);
    texture.GetDefaultS(value);
    Zoz5WShadingWrite2(io, "Scaling", value.mData[0], value.mData[1]);
    Zoz5WShadingWrite2(io, "ModelUVTranslation", texture.GetUVTranslation()[0], texture.GetUVTranslation()[1]);
    Zoz5WShadingWrite2(io, "ModelUVScaling", texture.GetUVScaling()[0], texture.GetUVScaling()[1]);
    texture.GetDefaultR(value);
    Zoz5WShadingWrite3(io, "Rotation", ZozDouble3(value.mData[0], value.mData[1], value.mData[2]));
    io.FieldWriteD("TextureAlpha", texture.GetDefaultAlpha());
    io.FieldWriteS("Texture_Alpha_Source", ZozAlphaSourceWord(texture.GetAlphaSource()));
    // The four borders carry no names of their own: left, right, top and bottom are known by
    // position alone.
    io.FieldWriteBegin("Cropping");
    io.FieldWriteI(texture.GetCroppingLeft());
    io.FieldWriteI(texture.GetCroppingRight());
    io.FieldWriteI(texture.GetCroppingTop());
    io.FieldWriteI(texture.GetCroppingBottom());
    io.FieldWriteEnd();
    // The word is picked by the numeric value of the enum, so the table order must match it. A
    // value outside 0 to 7 is written as "UV".
    io.FieldWriteS("Texture_Mapping_Type",
                   Zoz5WShadingWord(texture.GetMappingType(), kZoz5TextureMappingTypes, 8, "UV"));
    io.FieldWriteS("Texture_Planar_Mapping_Normal",
                   Zoz5WShadingWord(texture.GetPlanarMappingNormal(), kZoz5TexturePlanarNormals, 3, "X"));
    io.FieldWriteI("SwapUV", texture.GetSwapUV() ? 1 : 0);
    // This mode, like the wrap and blend modes below, is written as a bare number, which makes the
    // numeric values of those enums part of the file format.
    io.FieldWriteI("MaterialMode", int(texture.GetMaterialUse()));
    io.FieldWriteS("TextureUse", Zoz5WShadingWord(texture.GetTextureUse(), kZoz5TextureUses, 6, "Standard"));
    io.FieldWriteI("WrapU", int(texture.GetWrapModeU()));
    io.FieldWriteI("WrapV", int(texture.GetWrapModeV()));
    io.FieldWriteI("BlendMode", int(texture.GetBlendMode()));
    std::vector<const char*> animated;
    if (auto* flags =
            reinterpret_cast<const Zoz5TextureChannelFlags*>(uintptr_t(mTextureFlags.Get(uintptr_t(&texture))))) {
        const std::pair<bool, const char*> channels[] = {{flags->mTranslation, "Translation"},
                                                         {flags->mRotation, "Rotation"},
                                                         {flags->mScaling, "Scaling"},
                                                         {flags->mAlpha, "Alpha"}};
        for (const auto& channel : channels)
            if (channel.first)
                animated.push_back(channel.second);
    }
    Zoz5WShadingWriteAnimated(io, animated);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

// Works in two passes: the first gives each texture and camera its media name and gathers the
// clips, the second writes one record per clip. The names are stored in the scene objects, where
// WriteTexture and WriteCamera pick them up.
bool ZozWriterZoz5::WriteMedia(ZozScene& scene, bool embed, int& mediaCount)
{
    // The count is reset before the early return, so the caller gets a defined value in that case
    // too.
    mediaCount = 0;
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    Zoz5WShadingClips clips;
    for (int i = 0, count = scene.GetTextureCount(); i < count; ++i) {
        ZozFileTexture* texture = ZozObjectAs<ZozFileTexture>(scene.GetTexture(i));
        if (texture)
            texture->SetMediaName(clips.Name(ZozPathUtils::Clean(texture->GetFileName()), false).Buffer());
    }
    // Cameras come after the textures, so textures have first claim on a name. A camera without a
    // background file gets an empty media name, which makes WriteCamera leave out its "Media"
    // field.
    for (int i = 0, count = ZozSourceCount<ZozCamera>(scene); i < count; ++i) {
        ZozCamera* camera = ZozSource<ZozCamera>(scene, i);
        if (camera)
            camera->SetBackgroundMediaName(
                clips.Name(ZozPathUtils::Clean(camera->GetBackgroundFileName()), true).Buffer());
    }
    io.FieldWriteBegin("Media");
    io.FieldWriteBlockBegin();
    io.FieldWriteBegin("Video");
    io.FieldWriteBlockBegin();
    for (auto& clip : clips.mClips) {
        io.FieldWriteBegin("Video");
        io.FieldWriteS(clip.second);
        io.FieldWriteBlockBegin();
        io.FieldWriteS("Type", "Clip");
        // A clip whose bytes could not be embedded does not end the loop: its record is closed as
        // usual and it still counts.
        WriteMediaClip(clip.first, embed);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    // This counts distinct paths, not users: three textures on one path add 1.
    mediaCount = int(clips.mClips.size());
    return true;
}

// Writes the inner fields of a clip; the caller has already opened the record and closes it. False
// means that content was wanted but not written, while the names are in the file in either case.
bool ZozWriterZoz5::WriteMediaClip(ZozString& fileName, bool embed)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    // Bytes are embedded only in a binary file, so asking for it in a text file gives the names
    // alone.
    const bool content = embed && io.IsBinary();
    if (content) {
        io.FieldWriteI("Version", 101);
        io.FieldWriteB("OriginalFormat", true);
        io.FieldWriteS("OriginalFilename", fileName);
    }
    const char* relativePath = io.GetRelativeFilePath(fileName.Buffer());
    // A null relative path is turned into an empty string before it is written and tested.
    const ZozString relative(relativePath ? relativePath : "");
    io.FieldWriteS("Filename", fileName);
    io.FieldWriteS("RelativeFilename", relative);
    if (!content)
        return true;
    // A file that cannot be read whole leaves the clip without content; the write goes on with the names.
    if (!io.GetHaveEmbeddedFileCallback() && !Zoz5WShadingCanEmbed(fileName.Buffer()) &&
        !Zoz5WShadingCanEmbed(relative.Buffer()))
        return false;
    // The field is opened only after the checks above, so a clip with no readable file has no
    // empty "Content" field. Once opened it is closed whether or not the embedding succeeds, which
    // keeps the nesting intact.
    io.FieldWriteBegin("Content");
    const bool written = io.FieldWriteEmbeddedFile(fileName, relative, ZozClassId());
    io.FieldWriteEnd();
    return written;
}

// Writes a fixed record for a live input that depends on nothing in the scene; its five numeric
// fields are all 0.
void ZozWriterZoz5::WriteDefaultMedia()
{
    if (!mIO)
        return;
    ZozIO& io = *mIO;
    io.FieldWriteBegin("Video");
    io.FieldWriteS("Video input 1");
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Type", "Live");
    for (const char* name : {"Input", "Format", "Interleave", "Delay", "Online"})
        io.FieldWriteI(name, 0);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// A linear search by content, not by pointer. Null entries are skipped, the first of several equal
// strings wins, and -1 means not found.
int ZozWriterZoz5::FindString(ZozString text, ZozArray<ZozString*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] && *list[i] == text)
            return i;
    }
    return -1;
}

} // namespace zudavi
