// Material, texture, video and thumbnail records of a ZOZ 6 write: the bodies inside each object's block. An
// instance leaves out what equals the object it refers to, which the reader takes from there.

#include <cstring>

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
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
constexpr int kZoz6TextureVersion = 202;

ZozProperty Zoz6MaterialsFind(const ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

template <class T> T* Zoz6MaterialsReferenceOf(ZozObject& object)
{
    ZozObject* target = object.GetReferenceTo();
    return target && target->GetClassId().Is(T::ClassId) ? static_cast<T*>(target) : nullptr;
}

void Zoz6MaterialsWrite2(ZozIO& io, const char* name, const ZozVector2& value)
{
    io.FieldWriteBegin(name);
    io.FieldWriteD(value[0]);
    io.FieldWriteD(value[1]);
    io.FieldWriteEnd();
}

bool Zoz6MaterialsSameImage(ZozThumbnail& thumbnail, ZozThumbnail* reference)
{
    if (!reference || reference->GetDataFormat() != thumbnail.GetDataFormat() ||
        reference->GetSize() != thumbnail.GetSize() || reference->GetSizeInBytes() != thumbnail.GetSizeInBytes())
        return false;
    const unsigned char* a = thumbnail.GetThumbnailImage();
    const unsigned char* b = reference->GetThumbnailImage();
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
    if (!reference || !model.CompareValue(Zoz6MaterialsFind(*reference, ZozSurfaceMaterial::sShadingModel)))
        mStream->FieldWriteS("ShadingModel", material.ShadingModel.Get().Lower());
    if (!reference || !multiLayer.CompareValue(Zoz6MaterialsFind(*reference, ZozSurfaceMaterial::sMultiLayer)))
        mStream->FieldWriteI("MultiLayer", material.MultiLayer.Get() ? 1 : 0);
    // The legacy values exist for the property block only; a user's property of such a name comes back as it was.
    ZozLegacyMaterialValues legacy(material);
    ZozAddLegacyMaterialValues(material, reference, legacy);
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteTextureBody(ZozObject& object)
{
    if (object.GetClassId().Is(ZozLayeredTexture::ClassId))
        return WriteLayeredTextureBody(object);
    if (!object.GetClassId().Is(ZozFileTexture::ClassId))
        return WriteObjectPropertiesAndFlags(&object);
    auto& texture = static_cast<ZozFileTexture&>(object);
    ZozFileTexture* reference = Zoz6MaterialsReferenceOf<ZozFileTexture>(object);
    const ZozString type = texture.GetTextureType();
    if (!reference || type != reference->GetTextureType())
        mStream->FieldWriteS("Type", type);
    mStream->FieldWriteI("Version", kZoz6TextureVersion);
    const ZozString name = texture.GetNameWithNameSpacePrefix();
    if (!reference || name != reference->GetNameWithNameSpacePrefix())
        mStream->FieldWriteS("TextureName", name);
    WriteObjectPropertiesAndFlags(&object);
    const ZozString media = ZozManager::PrefixName("Video::", texture.GetMediaName().Buffer());
    if (!reference || media != ZozManager::PrefixName("Video::", reference->GetMediaName().Buffer()))
        mStream->FieldWriteS("Media", media);
    if (!reference || std::strcmp(texture.GetFileName(), reference->GetFileName()) != 0)
        mStream->FieldWriteS("FileName", texture.GetFileName());
    if (!reference || std::strcmp(texture.GetRelativeFileName(), reference->GetRelativeFileName()) != 0)
        mStream->FieldWriteS("RelativeFilename", texture.GetRelativeFileName());
    const ZozVector2 translation = texture.GetUVTranslation();
    if (!reference || translation != reference->GetUVTranslation())
        Zoz6MaterialsWrite2(*mStream, "ModelUVTranslation", translation);
    const ZozVector2 scaling = texture.GetUVScaling();
    if (!reference || scaling != reference->GetUVScaling())
        Zoz6MaterialsWrite2(*mStream, "ModelUVScaling", scaling);
    const char* alpha = ZozAlphaSourceWord(texture.GetAlphaSource());
    if (!reference || std::strcmp(alpha, ZozAlphaSourceWord(reference->GetAlphaSource())) != 0)
        mStream->FieldWriteS("Texture_Alpha_Source", alpha);
    // Left, right, top, bottom: the order the reader takes them in.
    const int cropping[4] = {texture.GetCroppingLeft(), texture.GetCroppingRight(), texture.GetCroppingTop(),
                             texture.GetCroppingBottom()};
    const bool sameCropping =
        reference && cropping[0] == reference->GetCroppingLeft() && cropping[1] == reference->GetCroppingRight() &&
        cropping[2] == reference->GetCroppingTop() && cropping[3] == reference->GetCroppingBottom();
    if (!sameCropping) {
        mStream->FieldWriteBegin("Cropping");
        for (int value : cropping)
            mStream->FieldWriteI(value);
        mStream->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz6::WriteLayeredTextureBody(ZozObject& object)
{
    auto& texture = static_cast<ZozLayeredTexture&>(object);
    mStream->FieldWriteI("LayeredTexture", 100);
    WriteObjectPropertiesAndFlags(&object);
    const ZozArray<ZozLayeredTexture::InputData>& inputs = texture.GetInputData();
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
    ZozString fileName = video.GetFileName();
    if (fileName.IsEmpty())
        fileName = mStream->GetFullFilePath(video.GetRelativeFileName().Buffer());
    ZozString relativeName = video.GetRelativeFileName();
    if (video.GetReferenceTo()) {
        WriteObjectPropertiesAndFlags(&object);
    } else {
        mStream->FieldWriteS("Type", video.GetTypeName());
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
    if (!embed)
        return true;
    if (mStream->GetHaveEmbeddedFileCallback() || ZozIsEmbeddableFile(fileName, relativeName)) {
        mStream->FieldWriteBegin("Content");
        const bool embedded = mStream->FieldWriteEmbeddedFile(fileName, relativeName, ZozVideo::ClassId);
        mStream->FieldWriteEnd();
        if (embedded)
            return true;
    }
    if (ZozUserNotification* notification = GetZozManager().GetUserNotification())
        notification->AddDetail(ZozUserNotification::eEmbedMediaMissing, fileName);
    return false;
}

bool ZozWriterZoz6::WriteThumbnailBody(ZozObject& object)
{
    auto& thumbnail = static_cast<ZozThumbnail&>(object);
    mStream->FieldWriteI("Version", 100);
    if (!Zoz6MaterialsSameImage(thumbnail, Zoz6MaterialsReferenceOf<ZozThumbnail>(object))) {
        mStream->FieldWriteI("Format", int(thumbnail.GetDataFormat()));
        mStream->FieldWriteI("Size", int(thumbnail.GetSize()));
        mStream->FieldWriteI("ImageEncoding", 0);
        mStream->FieldWriteBegin("ImageData");
        const unsigned char* image = thumbnail.GetThumbnailImage();
        for (unsigned long i = 0, count = image ? thumbnail.GetSizeInBytes() : 0; i < count; ++i)
            mStream->FieldWriteI(int(image[i]));
        mStream->FieldWriteEnd();
    }
    return WriteObjectPropertiesAndFlags(&object);
}

} // namespace zudavi
