// Material, texture, thumbnail, video and layered-texture bodies of ZOZ 6 files. Older materials kept their
// colours under legacy names, which are carried over; media that moved with the file are found beside it, and
// embedded media are extracted into the media folder.

#include <sys/stat.h>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/fileio/zozmaterialrecords.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozthumbnailrecordread.h"
#include "zudavi/fileio/zozvideofieldsread.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

const char kZoz6ShadingExtract[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";
const char kZoz6ShadingExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

bool Zoz6ShadingExists(const char* path)
{
    struct stat info;
    return path && *path && ::stat(path, &info) == 0;
}

// Only a regular file is a medium: a folder, a device or a pipe named by a file is passed over.
bool Zoz6ShadingIsRegularFile(const char* path)
{
    struct stat info;
    return path && *path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The file beside the file being read that the relative name names, or empty.
ZozString Zoz6ShadingBeside(ZozIO& io, const char* relative)
{
    if (!relative || !*relative)
        return ZozString();
    const char* joined = io.GetFullFilePath(relative);
    ZozString candidate = ZozPathUtils::Clean(joined ? joined : "");
    return Zoz6ShadingIsRegularFile(candidate.Buffer()) ? candidate : ZozString();
}

} // namespace

ZozSurfaceMaterial* ZozReaderZoz6_Impl::ReadSurfaceMaterial(const char* name, const char* subtype,
                                                            ZozSurfaceMaterial* reference)
{
    // A clone keeps its initial name, and only the three models this generation knows choose a class.
    return ZozReadMaterialRecord(*this, name, subtype, reference, ZozMaterialRules{false, false});
}

bool ZozReaderZoz6_Impl::ReadFileTexture(ZozFileTexture& texture)
{
    ZozIO& io = *mIO;
    ZozReadFileTextureNames(io, texture);
    if (GetImportBool(kZoz6ShadingExtract, true) && !io.GetHaveEmbeddedFileCallback() &&
        !Zoz6ShadingExists(texture.GetFileName())) {
        const ZozString beside = Zoz6ShadingBeside(io, texture.GetRelativeFileName());
        if (!beside.IsEmpty())
            texture.SetFileName(beside.Buffer());
    }
    ZozReadFileTextureMedia(io, texture);
    ReadPropertiesAndFlags(texture);
    ZozReadFileTextureMapping(io, texture);
    return true;
}

bool ZozReaderZoz6_Impl::ReadThumbnail(ZozThumbnail& thumbnail)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    if (io.FieldReadBegin("Format")) {
        const int format = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
        if (format == ZozThumbnail::eRGB_24 || format == ZozThumbnail::eRGBA_32)
            thumbnail.SetDataFormat(ZozThumbnail::EDataFormat(format));
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Size")) {
        if (io.FieldReadGetRemain() > 0)
            ZozSetThumbnailSize(thumbnail, io.FieldReadI());
        io.FieldReadEnd();
    }
    io.FieldReadI("ImageEncoding", 0);
    const bool sized = thumbnail.GetSize() != ZozThumbnail::eNotSet;
    if (sized)
        ZozReadThumbnailImageValues(io, thumbnail);
    const bool read = ReadPropertiesAndFlags(thumbnail);
    return sized && read;
}

bool ZozReaderZoz6_Impl::ReadVideo(ZozVideo& video)
{
    ZozIO& io = *mIO;
    const ZozObject* reference = video.GetReferenceTo();
    const bool read = ReadPropertiesAndFlags(video);
    if (reference && reference->GetClassId().Is(ZozVideo::ClassId))
        return read;
    ZozReadVideoImageFields(io, video);
    // "Path" of the properties names the file; the "Filename" record is older and loses to it.
    io.FieldReadS("Filename", "");
    ZozString file = video.GetFileName();
    ZozString relative(io.FieldReadS("RelativeFilename", ""));
    const bool extract = GetImportBool(kZoz6ShadingExtract, true);
    const bool callback = io.GetHaveEmbeddedFileCallback();
    if (extract && io.FieldReadBegin("Content")) {
        const ZozString folder = GetImportString(kZoz6ShadingExtractFolder);
        const ZozString media = io.GetMediaDirectory(!callback, folder.IsEmpty() ? nullptr : folder.Buffer());
        io.FieldReadEmbeddedFile(file, relative, media.Buffer(), nullptr, ZozVideo::ClassId);
        io.FieldReadEnd();
    }
    video.SetFileName(file.Buffer());
    video.SetRelativeFileName(relative.Buffer());
    if (extract && !callback && !Zoz6ShadingExists(file.Buffer())) {
        const ZozString beside = Zoz6ShadingBeside(io, relative.Buffer());
        if (!beside.IsEmpty())
            video.SetFileName(beside.Buffer());
    }
    return !file.IsEmpty();
}

bool ZozReaderZoz6_Impl::ReadLayeredTexture(ZozLayeredTexture& texture)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    ZozArray<ZozLayeredTexture::InputData> inputs;
    if (io.FieldReadBegin("BlendModes")) {
        // One value each: the record's own values bound the count.
        for (int i = 0, n = io.FieldReadGetCount(); i < n && io.FieldReadGetRemain() > 0; ++i) {
            const int mode = io.FieldReadI();
            const bool known = mode >= 0 && mode < ZozLayeredTexture::eBlendModeCount;
            inputs.Add({ZozLayeredTexture::EBlendMode(known ? mode : ZozLayeredTexture::eNormal), 1.0});
        }
        io.FieldReadEnd();
    }
    texture.SetInputData(inputs);
    ReadPropertiesAndFlags(texture);
    return true;
}

void ZozReaderZoz6_Impl::RemoveDuplicateTextures(ZozScene& scene)
{
    ZozArray<ZozTexture*> removed;
    ZozArray<ZozTexture*> kept;
    for (int i = 0; i < scene.GetTextureCount(); ++i) {
        ZozTexture* first = scene.GetTexture(i);
        if (!first)
            continue;
        // From the end towards i: a removal never moves a texture still to be compared with this one.
        for (int j = scene.GetTextureCount() - 1; j > i; --j) {
            ZozTexture* other = scene.GetTexture(j);
            if (!other || !(*other == *first))
                continue;
            scene.RemoveTexture(other);
            if (const char* mapped = mObjectMap.FirstNameOf(other))
                mObjectMap.Remove(mapped);
            removed.Add(other);
            kept.Add(first);
        }
    }
    if (removed.GetCount() == 0)
        return;
    // Every texture channel, the reflection factor and vector displacement included, so that no element is left
    // pointing at a texture destroyed below.
    static const int kChannels[] = {14, 16, 17, 18, 19, 15, 20, 21, 22, 24, 23, 25, 26, 27, 29, 28, 30};
    for (int g = 0, count = scene.GetGeometryCount(); g < count; ++g)
        if (ZozGeometry* geometry = scene.GetGeometry(g))
            for (int channel : kChannels)
                ReplaceTextures(removed, kept, geometry, channel);
    for (int i = 0; i < removed.GetCount(); ++i)
        removed[i]->Destroy(false);
}

void ZozReaderZoz6_Impl::ReplaceTextures(const ZozArray<ZozTexture*>& removed, const ZozArray<ZozTexture*>& kept,
                                         ZozGeometry* geometry, int channel)
{
    if (!geometry)
        return;
    const auto type = ZozLayerElement::EType(channel);
    for (int n = 0, layers = geometry->GetLayerCount(type, false); n < layers; ++n) {
        ZozLayer* layer = geometry->GetLayer(n, type, false);
        ZozLayerElementTexture* element = layer ? layer->GetTextures(type) : nullptr;
        if (!element || element->GetReferenceMode() == ZozLayerElement::eIndex)
            continue;
        // An element without values points at nothing.
        ZozLayerElementArrayTemplate<ZozTexture*>* items = element->FindDirectArray();
        if (!items)
            continue;
        for (int k = 0, size = items->GetCount(); k < size; ++k) {
            ZozTexture* item = items->GetAt(k);
            for (int r = 0; r < removed.GetCount(); ++r)
                if (item == removed[r]) {
                    items->SetAt(k, kept[r]);
                    break;
                }
        }
    }
}

void ZozReaderZoz6_Impl::RemoveDuplicateMaterials(ZozScene& /*scene*/) {}

} // namespace zudavi
