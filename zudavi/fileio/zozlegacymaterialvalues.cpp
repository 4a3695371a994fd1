/*
 * Converts between a material's colour and factor properties and the single premultiplied values
 * of the older layout, both ways, from one table of names. Going out, a row is computed and added
 * as a temporary property, or merely hidden when the reference has equal inputs. The values object
 * lists what it made and what it hid, and its destructor undoes both. It must therefore live until
 * the record is written, and the material, held by reference, must outlive it. Coming in, the
 * older values are copied back into the modern properties and the temporary object plays no part.
 */
#include "zudavi/fileio/zozlegacymaterialvalues.h"

#include <cstring>

#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

namespace {

// How older applications read a material: one value per colour, its factor applied.
enum class ELegacyMaterialKind { eColor, eShininess, eOpacity, eReflectivity };

// mFactor is set in every row, but mColor is null for shininess, which is a plain number with no
// colour behind it. Code that uses mColor has to test the kind or the pointer first.
struct LegacyMaterialValue
{
    const char* mName;
    ELegacyMaterialKind mKind;
    const char* mColor;
    const char* mFactor;
    // Phong values need a Phong; the others a Lambert.
    bool mPhong;
};

// The writing loop handles every kind through its switch, while the reading loop takes only the
// eColor rows and treats the three plain numbers by name. A new row of another kind therefore
// needs its own step in ZozTakeLegacyMaterialValues.
const LegacyMaterialValue kLegacyMaterialValues[] = {
    {"Emissive", ELegacyMaterialKind::eColor, "EmissiveColor", "EmissiveFactor", false},
    {"Ambient", ELegacyMaterialKind::eColor, "AmbientColor", "AmbientFactor", false},
    {"Diffuse", ELegacyMaterialKind::eColor, "DiffuseColor", "DiffuseFactor", false},
    {"Specular", ELegacyMaterialKind::eColor, "SpecularColor", "SpecularFactor", true},
    {"Shininess", ELegacyMaterialKind::eShininess, nullptr, "ShininessExponent", true},
    {"Opacity", ELegacyMaterialKind::eOpacity, "TransparentColor", "TransparencyFactor", false},
    {"Reflectivity", ELegacyMaterialKind::eReflectivity, "ReflectionColor", "ReflectionFactor", true},
};

ZozProperty LegacyMaterialFind(const ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

ZozDouble3 LegacyMaterialColor(const ZozObject& material, const char* name)
{
    ZozProperty property = LegacyMaterialFind(material, name);
    return property.IsValid() ? property.Get<ZozDouble3>() : ZozDouble3(0.0, 0.0, 0.0);
}

// A missing factor counts as 0, not 1: a colour row then comes out black, and opacity comes out as
// 1, fully opaque.
double LegacyMaterialDouble(const ZozObject& material, const char* name)
{
    ZozProperty property = LegacyMaterialFind(material, name);
    return property.IsValid() ? property.Get<double>() : 0.0;
}

// Compares the inputs, not the products, and exactly. Colour 1 with factor 0.5 and colour 0.5 with
// factor 1 give the same legacy value but count as different, so the row is still written.
bool LegacyMaterialSameSource(const ZozObject& material, const ZozObject& partner, const LegacyMaterialValue& value)
{
    if (value.mColor) {
        const ZozDouble3 a = LegacyMaterialColor(material, value.mColor),
                         b = LegacyMaterialColor(partner, value.mColor);
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
            return false;
    }
    return LegacyMaterialDouble(material, value.mFactor) == LegacyMaterialDouble(partner, value.mFactor);
}

} // namespace

ZozLegacyMaterialValues::~ZozLegacyMaterialValues()
{
    for (ZozProperty& made : mMade)
        made.Destroy();
    // Clearing the flag restores the earlier state because Hide lists only properties that did not
    // have it set.
    for (ZozProperty& hidden : mHidden)
        hidden.ModifyFlag(ZozPropertyFlags::eNotSavable, false);
}

void ZozLegacyMaterialValues::Hide(const char* name)
{
    ZozProperty own = LegacyMaterialFind(mMaterial, name);
    // A property already marked stays off the list. Otherwise the destructor would make savable
    // something that was not savable before.
    if (own.IsValid() && !own.GetFlag(ZozPropertyFlags::eNotSavable)) {
        own.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
        mHidden.push_back(own);
    }
}

ZozProperty ZozLegacyMaterialValues::Make(const char* name, const ZozDataType& type)
{
    // Hiding comes before creation, while the name can only lead to the material's own property;
    // afterwards the lookup could find the new one and hide that instead.
    Hide(name);
    ZozProperty made = ZozProperty::Create(&mMaterial, type, name, "", false);
    if (made.IsValid())
        mMade.push_back(made);
    // An invalid property may be returned, so callers test it before setting a value. The hidden
    // one still waits for the destructor.
    return made;
}

void ZozLegacyMaterialValues::AddDouble3(const char* name, const ZozDouble3& value)
{
    ZozProperty made = Make(name, ZozDouble3DT);
    if (made.IsValid())
        made.Set(value);
}

void ZozLegacyMaterialValues::AddDouble(const char* name, double value)
{
    ZozProperty made = Make(name, ZozDoubleDT);
    if (made.IsValid())
        made.Set(value);
}

void ZozAddLegacyMaterialValues(ZozSurfaceMaterial& material, const ZozObject* reference,
                                ZozLegacyMaterialValues& values)
{
    const bool phong = material.GetClassId().Is(ZozSurfacePhong::ClassId);
    if (!phong && !material.GetClassId().Is(ZozSurfaceLambert::ClassId))
        return;
    for (const LegacyMaterialValue& value : kLegacyMaterialValues) {
        if (value.mPhong && !phong)
            continue;
        // The reference is tested for the class this row needs, not for the material's own class.
        // A Phong with a Lambert reference can leave "Diffuse" to it but writes "Specular" itself.
        const ZozClassId& partnerClass = value.mPhong ? ZozSurfacePhong::ClassId : ZozSurfaceLambert::ClassId;
        if (reference && reference->GetClassId().Is(partnerClass) &&
            LegacyMaterialSameSource(material, *reference, value)) {
            // The referenced material's value stands for this one.
            values.Hide(value.mName);
            continue;
        }
        const double factor = LegacyMaterialDouble(material, value.mFactor);
        switch (value.mKind) {
        case ELegacyMaterialKind::eColor: {
            const ZozDouble3 color = LegacyMaterialColor(material, value.mColor);
            // A red of 0.8 with factor 0.5 is stored as 0.4, so the factor cannot be told from the
            // result.
            values.AddDouble3(value.mName, ZozDouble3(color[0] * factor, color[1] * factor, color[2] * factor));
            break;
        }
        case ELegacyMaterialKind::eShininess:
            // Here the factor column names the exponent itself, which goes out unchanged.
            values.AddDouble(value.mName, factor);
            break;
        case ELegacyMaterialKind::eOpacity: {
            const ZozDouble3 color = LegacyMaterialColor(material, value.mColor);
            // The three channels are averaged into one transparency, which is then scaled and
            // inverted: a white TransparentColor with factor 0.25 gives 1 - 3 / 3 * 0.25 = 0.75.
            values.AddDouble(value.mName, 1.0 - (color[0] + color[1] + color[2]) / 3.0 * factor);
            break;
        }
        case ELegacyMaterialKind::eReflectivity: {
            // The factor enters twice: older applications wrote it so, and files hold it so.
            const ZozDouble3 color = LegacyMaterialColor(material, value.mColor);
            // A grey of 0.6 with factor 0.5 gives 0.3 per channel, mean 0.3, and times 0.5 again
            // 0.15.
            values.AddDouble(value.mName, (color[0] * factor + color[1] * factor + color[2] * factor) / 3.0 * factor);
            break;
        }
        }
    }
}

const char* ZozAlphaSourceWord(ZozTexture::EAlphaSource source)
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

void ZozTakeLegacyMaterialValues(ZozSurfaceMaterial& material)
{
    const bool phong = material.GetClassId().Is(ZozSurfacePhong::ClassId);
    for (const LegacyMaterialValue& value : kLegacyMaterialValues) {
        if (value.mKind != ELegacyMaterialKind::eColor || (value.mPhong && !phong))
            continue;
        ZozProperty legacy = LegacyMaterialFind(material, value.mName);
        // Without the legacy row, the colour and its factor both keep what they have.
        if (!legacy.IsValid())
            continue;
        ZozProperty target = LegacyMaterialFind(material, value.mColor);
        ZozProperty factor = LegacyMaterialFind(material, value.mFactor);
        if (target.IsValid())
            target.Set(legacy.Get<ZozDouble3>());
        // The legacy colour already contains its factor. Keeping an old factor of 0.5 beside a
        // stored 0.4 would make the colour count as 0.2.
        if (factor.IsValid())
            factor.Set(1.0);
    }
    // Only the factor is set and TransparentColor stays as it is. With a white one this inverts
    // the writer's formula: opacity 0.75 gives back factor 0.25.
    ZozProperty opacity = LegacyMaterialFind(material, "Opacity");
    if (opacity.IsValid()) {
        ZozProperty factor = LegacyMaterialFind(material, "TransparencyFactor");
        if (factor.IsValid())
            factor.Set(1.0 - opacity.Get<double>());
    }
    if (!phong)
        return;
    static const char* const kDoubles[][2] = {{"Shininess", "ShininessExponent"}, {"Reflectivity", "ReflectionFactor"}};
    for (const auto& pair : kDoubles) {
        ZozProperty legacy = LegacyMaterialFind(material, pair[0]);
        ZozProperty target = LegacyMaterialFind(material, pair[1]);
        if (legacy.IsValid() && target.IsValid())
            target.Set(legacy.Get<double>());
    }
}

ZozTexture::EAlphaSource ZozAlphaSourceOf(const char* word)
{
    // The word goes straight to strcmp, so it must not be null.
    if (std::strcmp(word, "RGB_Intensity") == 0)
        return ZozTexture::eRGBIntensity;
    if (std::strcmp(word, "Alpha_Black") == 0)
        return ZozTexture::eBlack;
    return ZozTexture::eNone;
}

} // namespace zudavi
