// "Material", "Texture", "LayeredTexture" and "ProceduralTexture" records of a ZOZ 7 write. Which texture feeds
// which material property, and which material which node, goes into the connections, not here.

#include <vector>

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

constexpr int kZoz7MaterialVersion = 102;
constexpr int kZoz7TextureVersion = 202;
// Layered textures carry their alphas in files for applications after this version.
constexpr int kZoz7LayeredAlphasVersion = 201100;

// How older applications read a material: one value per colour, its factor applied.
enum class Zoz7Legacy { eColor, eShininess, eOpacity, eReflectivity };

struct Zoz7LegacyValue
{
    const char* mName;
    Zoz7Legacy mKind;
    const char* mColor;
    const char* mFactor;
    // Phong values need a Phong; the others a Lambert.
    bool mPhong;
};

const Zoz7LegacyValue kZoz7LegacyValues[] = {
    {"Emissive", Zoz7Legacy::eColor, "EmissiveColor", "EmissiveFactor", false},
    {"Ambient", Zoz7Legacy::eColor, "AmbientColor", "AmbientFactor", false},
    {"Diffuse", Zoz7Legacy::eColor, "DiffuseColor", "DiffuseFactor", false},
    {"Specular", Zoz7Legacy::eColor, "SpecularColor", "SpecularFactor", true},
    {"Shininess", Zoz7Legacy::eShininess, nullptr, "ShininessExponent", true},
    {"Opacity", Zoz7Legacy::eOpacity, "TransparentColor", "TransparencyFactor", false},
    {"Reflectivity", Zoz7Legacy::eReflectivity, "ReflectionColor", "ReflectionFactor", true},
};

ZozProperty Zoz7MaterialFind(const ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

ZozDouble3 Zoz7Color(const ZozObject& material, const char* name)
{
    ZozProperty property = Zoz7MaterialFind(material, name);
    return property.IsValid() ? property.Get<ZozDouble3>() : ZozDouble3(0.0, 0.0, 0.0);
}

double Zoz7Double(const ZozObject& material, const char* name)
{
    ZozProperty property = Zoz7MaterialFind(material, name);
    return property.IsValid() ? property.Get<double>() : 0.0;
}

bool Zoz7SameSource(const ZozObject& material, const ZozObject& partner, const Zoz7LegacyValue& value)
{
    if (value.mColor) {
        const ZozDouble3 a = Zoz7Color(material, value.mColor), b = Zoz7Color(partner, value.mColor);
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
            return false;
    }
    return Zoz7Double(material, value.mFactor) == Zoz7Double(partner, value.mFactor);
}

// A legacy value put on the material for the length of its record. A property of that name the material had
// already is only hidden meanwhile: it keeps its value and comes back afterwards.
class Zoz7LegacyValues
{
public:
    explicit Zoz7LegacyValues(ZozSurfaceMaterial& material) : mMaterial(material) {}
    Zoz7LegacyValues(const Zoz7LegacyValues&) = delete;
    Zoz7LegacyValues& operator=(const Zoz7LegacyValues&) = delete;
    ~Zoz7LegacyValues()
    {
        for (ZozProperty& made : mMade)
            made.Destroy();
        for (ZozProperty& hidden : mHidden)
            hidden.ModifyFlag(ZozPropertyFlags::eNotSavable, false);
    }

    void Hide(const char* name)
    {
        ZozProperty own = Zoz7MaterialFind(mMaterial, name);
        if (own.IsValid() && !own.GetFlag(ZozPropertyFlags::eNotSavable)) {
            own.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
            mHidden.push_back(own);
        }
    }
    template <class T> void Add(const char* name, const ZozDataType& type, const T& value)
    {
        Hide(name);
        ZozProperty made = ZozProperty::Create(&mMaterial, type, name, "", false);
        if (!made.IsValid())
            return;
        mMade.push_back(made);
        made.Set(value);
    }

private:
    ZozSurfaceMaterial& mMaterial;
    std::vector<ZozProperty> mMade;
    std::vector<ZozProperty> mHidden;
};

void Zoz7AddLegacyValues(ZozSurfaceMaterial& material, const ZozObject* reference, Zoz7LegacyValues& values)
{
    const bool phong = material.GetClassId().Is(ZozSurfacePhong::ClassId);
    if (!phong && !material.GetClassId().Is(ZozSurfaceLambert::ClassId))
        return;
    for (const Zoz7LegacyValue& value : kZoz7LegacyValues) {
        if (value.mPhong && !phong)
            continue;
        const ZozClassId& partnerClass = value.mPhong ? ZozSurfacePhong::ClassId : ZozSurfaceLambert::ClassId;
        if (reference && reference->GetClassId().Is(partnerClass) && Zoz7SameSource(material, *reference, value)) {
            // The referenced material's value stands for this one.
            values.Hide(value.mName);
            continue;
        }
        const double factor = Zoz7Double(material, value.mFactor);
        switch (value.mKind) {
        case Zoz7Legacy::eColor: {
            const ZozDouble3 color = Zoz7Color(material, value.mColor);
            values.Add(value.mName, ZozDouble3DT, ZozDouble3(color[0] * factor, color[1] * factor, color[2] * factor));
            break;
        }
        case Zoz7Legacy::eShininess:
            values.Add(value.mName, ZozDoubleDT, factor);
            break;
        case Zoz7Legacy::eOpacity: {
            const ZozDouble3 color = Zoz7Color(material, value.mColor);
            values.Add(value.mName, ZozDoubleDT, 1.0 - (color[0] + color[1] + color[2]) / 3.0 * factor);
            break;
        }
        case Zoz7Legacy::eReflectivity: {
            // The factor enters twice: older applications wrote it so, and files hold it so.
            const ZozDouble3 color = Zoz7Color(material, value.mColor);
            values.Add(value.mName, ZozDoubleDT,
                       (color[0] * factor + color[1] * factor + color[2] * factor) / 3.0 * factor);
            break;
        }
        }
    }
}

const char* Zoz7AlphaSourceWord(ZozTexture::EAlphaSource source)
{
    switch (source) {
    case ZozTexture::eRGBIntensity:
        return "RGB_Intensity";
    case ZozTexture::eBlack:
        return "Alpha_Black";
    default:
        return "None";
    }
}

} // namespace

bool ZozWriterZoz7_Impl::WriteZozObject(ZozSurfaceMaterial& material)
{
    if (!BeginObjectRecord(material, "Material", material.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", kZoz7MaterialVersion);
    const ZozObject* target = material.GetReferenceTo();
    const ZozObject* reference = target && target->GetClassId().Is(ZozSurfaceMaterial::ClassId) ? target : nullptr;
    ZozProperty model = material.ShadingModel;
    ZozProperty multiLayer = material.MultiLayer;
    if (!reference || !model.CompareValue(Zoz7MaterialFind(*reference, ZozSurfaceMaterial::sShadingModel)))
        mIO->FieldWriteS("ShadingModel", material.ShadingModel.Get().Lower());
    if (!reference || !multiLayer.CompareValue(Zoz7MaterialFind(*reference, ZozSurfaceMaterial::sMultiLayer)))
        mIO->FieldWriteI("MultiLayer", material.MultiLayer.Get() ? 1 : 0);
    {
        Zoz7LegacyValues legacy(material);
        Zoz7AddLegacyValues(material, reference, legacy);
        ProgressStep(material.GetName());
        WriteObjectProperties(static_cast<ZozObject&>(material));
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozFileTexture& texture)
{
    if (!BeginObjectRecord(texture, "Texture", texture.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    ZozObject* target = texture.GetReferenceTo();
    ZozFileTexture* reference =
        target && target->GetClassId().Is(ZozFileTexture::ClassId) ? static_cast<ZozFileTexture*>(target) : nullptr;
    const ZozString type = texture.GetTextureType();
    if (!reference || type != reference->GetTextureType())
        mIO->FieldWriteS("Type", type);
    mIO->FieldWriteI("Version", kZoz7TextureVersion);
    const ZozString name = texture.GetNameWithNameSpacePrefix();
    if (!reference || name != reference->GetNameWithNameSpacePrefix())
        mIO->FieldWriteS("TextureName", name);
    ProgressStep(texture.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(texture));
    const ZozString media = ZozManager::PrefixName("Video::", texture.GetMediaName().Buffer());
    if (!reference || media != ZozManager::PrefixName("Video::", reference->GetMediaName().Buffer()))
        mIO->FieldWriteS("Media", media);
    if (!reference || ZozString(texture.GetFileName()) != reference->GetFileName())
        mIO->FieldWriteS("FileName", texture.GetFileName());
    if (!reference || ZozString(texture.GetRelativeFileName()) != reference->GetRelativeFileName())
        mIO->FieldWriteS("RelativeFilename", texture.GetRelativeFileName());
    const ZozVector2 translation = texture.GetUVTranslation();
    if (!reference || translation != reference->GetUVTranslation()) {
        mIO->FieldWriteBegin("ModelUVTranslation");
        mIO->FieldWriteD(translation[0]);
        mIO->FieldWriteD(translation[1]);
        mIO->FieldWriteEnd();
    }
    const ZozVector2 scaling = texture.GetUVScaling();
    if (!reference || scaling != reference->GetUVScaling()) {
        mIO->FieldWriteBegin("ModelUVScaling");
        mIO->FieldWriteD(scaling[0]);
        mIO->FieldWriteD(scaling[1]);
        mIO->FieldWriteEnd();
    }
    const char* alpha = Zoz7AlphaSourceWord(texture.GetAlphaSource());
    if (!reference || ZozString(alpha) != Zoz7AlphaSourceWord(reference->GetAlphaSource()))
        mIO->FieldWriteS("Texture_Alpha_Source", alpha);
    const int cropping[4] = {texture.GetCroppingLeft(), texture.GetCroppingRight(), texture.GetCroppingTop(),
                             texture.GetCroppingBottom()};
    const bool sameCropping =
        reference && cropping[0] == reference->GetCroppingLeft() && cropping[1] == reference->GetCroppingRight() &&
        cropping[2] == reference->GetCroppingTop() && cropping[3] == reference->GetCroppingBottom();
    if (!sameCropping) {
        mIO->FieldWriteBegin("Cropping");
        for (int value : cropping)
            mIO->FieldWriteI(value);
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozLayeredTexture& texture)
{
    if (!BeginObjectRecord(texture, "LayeredTexture", texture.GetTypeName()))
        return false;
    const bool withAlphas = ExportVersion() > kZoz7LayeredAlphasVersion;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("LayeredTexture", withAlphas ? 101 : 100);
    ProgressStep(texture.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(texture));
    const ZozArray<ZozLayeredTexture::InputData>& inputs = texture.GetInputData();
    mIO->FieldWriteBegin("BlendModes");
    for (int i = 0; i < inputs.GetCount(); ++i)
        mIO->FieldWriteI(int(inputs[i].mBlendMode));
    mIO->FieldWriteEnd();
    if (withAlphas) {
        mIO->FieldWriteBegin("Alphas");
        for (int i = 0; i < inputs.GetCount(); ++i)
            mIO->FieldWriteD(inputs[i].mAlpha);
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozProceduralTexture& texture)
{
    if (!BeginObjectRecord(texture, "ProceduralTexture", texture.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("ProceduralTexture", 100);
    ProgressStep(texture.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(texture));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
