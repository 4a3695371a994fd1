// Material and texture record bodies of a ZOZ 7 read, and the layered-texture repairs after the connections.

#include "zudavi/fileio/zoz7/zozreaderzoz7materials.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/fileio/zozmaterialrecords.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozscenerepairs.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// The texture readers take their own fields from the reader's current stream and leave the general
// properties to ReadPropertiesAndFlags. For a layered texture, the blend modes and alphas go to
// the object and also into a list on the shared reader state. RestoreLayeredTextureInputs writes
// that list back once the connections are made, then drops it. The list holds plain texture
// pointers, so every texture in it must live until the list is restored or cleared.
constexpr int kZoz7LayeredBlendModeDefault = ZozLayeredTexture::eNormal;
const char kZoz7TextureExtractEmbedded[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";

// Only a regular file can be an image: a folder, a device or a pipe named by a file is passed over.
bool Zoz7IsRegularFile(const char* path)
{
    struct stat info;
    return path && *path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool Zoz7PathExists(const char* path)
{
    struct stat info;
    return path && *path && ::stat(path, &info) == 0;
}

// The list is made by the first layered texture, so a null mLayeredInputs means that none has been
// read since the last clear.
ZozReaderZoz7_Impl::LayeredInputs& Zoz7LayeredInputs(ZozReaderZoz7_Impl& reader)
{
    if (!reader.mLayeredInputs)
        reader.mLayeredInputs = ZozMakeOwned<ZozReaderZoz7_Impl::LayeredInputs>();
    return *reader.mLayeredInputs;
}

} // namespace

ZozSurfaceMaterial* ReadSurfaceMaterial(ZozReaderZoz7_Impl& reader, const char* name, const char* typeName,
                                        ZozSurfaceMaterial* reference)
{
    return ZozReadMaterialRecord(reader, name, typeName, reference, ZozMaterialRules{true, true});
}

bool ReadFileTexture(ZozReaderZoz7_Impl& reader, ZozFileTexture& texture)
{
    ZozIO& io = *reader.mIO;
    ZozReadFileTextureNames(io, texture);
    const char* relative = texture.GetRelativeFileName();
    // An absolute name that leads to anything at all, even a folder, is kept; the relative name is
    // tried only when nothing is there.
    if (reader.GetImportBool(kZoz7TextureExtractEmbedded, true) && !io.GetHaveEmbeddedFileCallback() &&
        !Zoz7PathExists(texture.GetFileName()) && *relative) {
        // The image beside the file being read, when the absolute name no longer leads to it.
        const char* joined = io.GetFullFilePath(relative);
        // A null from the stream turns into an empty path, which the regular file test refuses, so
        // the texture keeps its name.
        const ZozString candidate = ZozPathUtils::Clean(joined ? joined : "");
        if (Zoz7IsRegularFile(candidate.Buffer()))
            texture.SetFileName(candidate.Buffer());
    }
    ZozReadFileTextureMedia(io, texture);
    reader.ReadPropertiesAndFlags(texture);
    ZozReadFileTextureMapping(io, texture);
    return true;
}

bool ReadLayeredTexture(ZozReaderZoz7_Impl& reader, ZozLayeredTexture& texture)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("Version", 100);
    ZozArray<ZozLayeredTexture::InputData> inputs;
    if (io.FieldReadBegin("BlendModes")) {
        // One value each, so the count is bounded by the record itself.
        const int n = io.FieldReadGetCount();
        // If the reservation fails, inputs stays empty and the alphas below find nothing to apply
        // to.
        if (n > 0 && inputs.Reserve(n)) {
            for (int i = 0; i < n && io.FieldReadGetRemain() > 0; ++i) {
                const int mode = io.FieldReadI();
                // An unknown mode still adds an input, with the normal mode, so the inputs after
                // it keep their index. Alpha stays 1.0 unless "Alphas" gives another.
                const bool known = mode >= 0 && mode < ZozLayeredTexture::eBlendModeCount;
                inputs.Add({ZozLayeredTexture::EBlendMode(known ? mode : kZoz7LayeredBlendModeDefault), 1.0});
            }
        }
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Alphas")) {
        const int m = io.FieldReadGetCount();
        // Surplus alphas set the status but do not stop the read: with 3 modes and 5 alphas, the
        // first 3 are applied. With 3 modes and 2 alphas, the third input keeps 1.0.
        if (m > inputs.GetCount())
            reader.mStatus.SetCode(ZozStatus::eInvalidParameter,
                                   "Invalid parameter while reading layered texture Alphas");
        for (int i = 0, count = std::min(m, inputs.GetCount()); i < count && io.FieldReadGetRemain() > 0; ++i) {
            const double alpha = io.FieldReadD();
            // NaN reads as 0: the clamp must leave a value in range.
            inputs[i].mAlpha = alpha >= 1.0 ? 1.0 : alpha > 0.0 ? alpha : 0.0;
        }
        io.FieldReadEnd();
    }
    texture.SetInputData(inputs);
    ZozReaderZoz7_Impl::LayeredInputs& kept = Zoz7LayeredInputs(reader);
    // The start index is taken before the inputs are appended, so this must come before the loop.
    // A first texture with 2 inputs gets the range 0, 2 and a second with 3 gets 2, 3.
    kept.mTextures.Add({&texture, kept.mInputs.GetCount(), inputs.GetCount()});
    for (int i = 0; i < inputs.GetCount(); ++i)
        kept.mInputs.Add(inputs[i]);
    reader.ReadPropertiesAndFlags(texture);
    return true;
}

bool ReadProceduralTexture(ZozReaderZoz7_Impl& reader, ZozProceduralTexture& texture)
{
    return reader.ReadPropertiesAndFlags(texture);
}

void RestoreLayeredTextureInputs(ZozReaderZoz7_Impl& reader)
{
    if (!reader.mLayeredInputs)
        return;
    ZozReaderZoz7_Impl::LayeredInputs& kept = *reader.mLayeredInputs;
    for (int t = 0; t < kept.mTextures.GetCount(); ++t) {
        const ZozReaderZoz7_Impl::LayeredInputs::Entry& entry = kept.mTextures[t];
        // The connections decide how many inputs there are; the record decides what each one is.
        const int count = std::min(entry.mCount, entry.mTexture->GetInputData().GetCount());
        for (int i = 0; i < count; ++i) {
            const ZozLayeredTexture::InputData& input = kept.mInputs[entry.mFirst + i];
            entry.mTexture->SetTextureBlendMode(i, input.mBlendMode);
            entry.mTexture->SetTextureAlpha(i, input.mAlpha);
        }
    }
    ClearLayeredTextureInputs(reader);
}

void ClearLayeredTextureInputs(ZozReaderZoz7_Impl& reader)
{
    // Only the list goes; the textures it points to are not deleted.
    reader.mLayeredInputs.reset();
}

void RebuildLayeredTextureAlphas(const ZozReaderZoz7_Impl& reader, ZozScene& scene)
{
    // Without an importer or a stream the version stays 0.0.0, which counts as older than 7.2.
    int major = 0, minor = 0, revision = 0;
    if (reader.mImporter) {
        reader.mImporter->GetFileVersion(major, minor, revision);
    } else if (reader.mIO) {
        ZozIO::ProjectConvertVersionNumber(reader.mIO->GetFileVersionNumber(), major, minor, revision);
    }
    // 7.1 goes on to the rebuild; 7.2 and 8.0 return here.
    if (major > 7 || (major == 7 && minor >= 2))
        return;
    // This is the overload that takes the scene alone, not a recursive call.
    RebuildLayeredTextureAlphas(scene);
}

} // namespace zudavi
