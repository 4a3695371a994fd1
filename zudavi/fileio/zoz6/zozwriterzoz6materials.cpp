// Material, texture, video and thumbnail records of a ZOZ 6 write: the bodies inside each object's block. An
// instance leaves out what equals the object it refers to, which the reader takes from there.

#include <cstring>

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozfiletexturewriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

constexpr int kZoz6MaterialVersion = 102;

ZozProperty Zoz6MaterialsFind(const ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

// Returns null both when the object refers to nothing and when its target is of another class.
// Callers then treat the object as having no reference and write everything out.
template <class T> T* Zoz6MaterialsReferenceOf(ZozObject& object)
{
    ZozObject* target = object.GetReferenceTo();
    return target && target->GetClassId().Is(T::ClassId) ? static_cast<T*>(target) : nullptr;
}

// Decides whether an instance can leave its image out. The byte counts are compared before the
// contents, so that memcmp reads the same length from both buffers.
bool Zoz6MaterialsSameImage(ZozThumbnail& thumbnail, ZozThumbnail* reference)
{
    if (!reference || reference->GetDataFormat() != thumbnail.GetDataFormat() ||
        reference->GetSize() != thumbnail.GetSize() || reference->GetSizeInBytes() != thumbnail.GetSizeInBytes())
        return false;
    const unsigned char* a = thumbnail.GetThumbnailImage();
    const unsigned char* b = reference->GetThumbnailImage();
    // With one image missing the two differ. With both missing they count as the same, given that
    // format, size and byte count already matched.
    if (!a || !b)
        return a == b;
    return std::memcmp(a, b, thumbnail.GetSizeInBytes()) == 0;
}

} // namespace

bool ZozWriterZoz6::WriteMaterialBody(ZozObject& object)
{
    auto& material = static_cast<ZozSurfaceMaterial&>(object);
    mStream->FieldWriteI("Version", kZoz6MaterialVersion);
    const ZozSurfaceMaterial* reference = Zoz6MaterialsReferenceOf<ZozSurfaceMaterial>(object);
    ZozProperty model = material.ShadingModel;
    ZozProperty multiLayer = material.MultiLayer;
    // The comparison uses the stored values and the lowering applies only to the text written, so
    // "Phong" goes into the file as "phong".
    if (!reference || !model.CompareValue(Zoz6MaterialsFind(*reference, ZozSurfaceMaterial::sShadingModel)))
        mStream->FieldWriteS("ShadingModel", material.ShadingModel.Get().Lower());
    if (!reference || !multiLayer.CompareValue(Zoz6MaterialsFind(*reference, ZozSurfaceMaterial::sMultiLayer)))
        mStream->FieldWriteI("MultiLayer", material.MultiLayer.Get() ? 1 : 0);
    // The legacy values exist for the property block only; a user's property of such a name comes back as it was.
    ZozLegacyMaterialValues legacy(material);
    ZozAddLegacyMaterialValues(material, reference, legacy);
    // The properties are written while legacy is still in scope; its destructor runs only after
    // this call has returned.
    return WriteObjectPropertiesAndFlags(&object);
}

// Picks the layout by class. Layered textures have a method of their own, and a texture that is
// neither layered nor a file texture gets just the property block. For a file texture the order is
// header, properties, then file names.
bool ZozWriterZoz6::WriteTextureBody(ZozObject& object)
{
    if (object.GetClassId().Is(ZozLayeredTexture::ClassId))
        return WriteLayeredTextureBody(object);
    if (!object.GetClassId().Is(ZozFileTexture::ClassId))
        return WriteObjectPropertiesAndFlags(&object);
    auto& texture = static_cast<ZozFileTexture&>(object);
    ZozFileTexture* reference = Zoz6MaterialsReferenceOf<ZozFileTexture>(object);
    ZozWriteFileTextureHeader(*mStream, texture, reference);
    WriteObjectPropertiesAndFlags(&object);
    ZozWriteFileTextureFiles(*mStream, texture, reference);
    return true;
}

bool ZozWriterZoz6::WriteLayeredTextureBody(ZozObject& object)
{
    auto& texture = static_cast<ZozLayeredTexture&>(object);
    mStream->FieldWriteI("LayeredTexture", 100);
    WriteObjectPropertiesAndFlags(&object);
    const ZozArray<ZozLayeredTexture::InputData>& inputs = texture.GetInputData();
    // One number per input, in input order, so the n-th blend mode belongs to the n-th input. The
    // modes go out as integers here, whereas the layer-element textures write theirs as a word.
    mStream->FieldWriteBegin("BlendModes");
    for (int i = 0; i < inputs.GetCount(); ++i)
        mStream->FieldWriteI(int(inputs[i].mBlendMode));
    mStream->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz6::WriteVideoBody(ZozObject& object)
{
    auto& video = static_cast<ZozVideo&>(object);
    // Embedding reads files the scene names, which may come from a loaded file: only when the host asks for it.
    const bool embed = Setting("Export|AdvOptGrp|Zoz|EMBEDDED", false) && mStream->IsBinary();
    // The full name is preferred. Only when it is empty is one built from the stored relative
    // name, so that both the records and the embedding below have a path to work with.
    ZozString fileName = video.GetFileName();
    if (fileName.IsEmpty())
        fileName = mStream->GetFullFilePath(video.GetRelativeFileName().Buffer());
    ZozString relativeName = video.GetRelativeFileName();
    // An instance writes no type or file names of its own and keeps its stored relative name. It
    // still goes on to the embedding step below.
    if (video.GetReferenceTo()) {
        WriteObjectPropertiesAndFlags(&object);
    } else {
        mStream->FieldWriteS("Type", video.GetTypeName());
        // The relative name is worked out anew from the full one, so a stale stored value does not
        // reach the file.
        relativeName = mStream->GetRelativeFilePath(fileName.Buffer());
        // The names go back into the video, so that the property block and the record agree.
        video.SetFileName(fileName.Buffer());
        video.SetRelativeFileName(relativeName.Buffer());
        WriteObjectPropertiesAndFlags(&object);
        mStream->FieldWriteI("UseMipMap", video.ImageTextureGetMipMap() ? 1 : 0);
        if (embed) {
            mStream->FieldWriteI("Version", 101);
            mStream->FieldWriteI("OriginalFormat", 1);
            mStream->FieldWriteS("OriginalFilename", fileName);
        }
        mStream->FieldWriteS("Filename", fileName);
        mStream->FieldWriteS("RelativeFilename", relativeName);
    }
    // Nothing has been read from disk up to this point, and without embedding that is where the
    // record ends.
    if (!embed)
        return true;
    // A host callback is enough by itself; the check on the file applies only when there is no
    // callback.
    if (mStream->GetHaveEmbeddedFileCallback() || ZozIsEmbeddableFile(fileName, relativeName)) {
        mStream->FieldWriteBegin("Content");
        const bool embedded = mStream->FieldWriteEmbeddedFile(fileName, relativeName, ZozVideo::ClassId);
        // The record is closed whether or not the embedding worked, because "Content" has already
        // been begun.
        mStream->FieldWriteEnd();
        if (embedded)
            return true;
    }
    // Reached when the file may not be embedded and when embedding it failed. The names are
    // already written by then, so false reports the missing media and does not undo the record.
    if (ZozUserNotification* notification = GetZozManager().GetUserNotification())
        notification->AddDetail(ZozUserNotification::eEmbedMediaMissing, fileName);
    return false;
}

bool ZozWriterZoz6::WriteThumbnailBody(ZozObject& object)
{
    auto& thumbnail = static_cast<ZozThumbnail&>(object);
    mStream->FieldWriteI("Version", 100);
    // When the image equals the reference's, these four fields are left out together. The version
    // and the properties are written in both cases.
    if (!Zoz6MaterialsSameImage(thumbnail, Zoz6MaterialsReferenceOf<ZozThumbnail>(object))) {
        mStream->FieldWriteI("Format", int(thumbnail.GetDataFormat()));
        mStream->FieldWriteI("Size", int(thumbnail.GetSize()));
        mStream->FieldWriteI("ImageEncoding", 0);
        mStream->FieldWriteBegin("ImageData");
        const unsigned char* image = thumbnail.GetThumbnailImage();
        // Each byte is a separate integer from 0 to 255. A thumbnail without an image makes the
        // count 0, which leaves "ImageData" empty.
        for (unsigned long i = 0, count = image ? thumbnail.GetSizeInBytes() : 0; i < count; ++i)
            mStream->FieldWriteI(int(image[i]));
        mStream->FieldWriteEnd();
    }
    return WriteObjectPropertiesAndFlags(&object);
}

} // namespace zudavi
