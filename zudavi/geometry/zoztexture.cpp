/*
 * Implements a texture whose settings live partly in named properties and partly in plain members.
 * The mapping is kept in both: SetMappingType and SetPlanarMappingNormal write the member and then
 * the property CurrentMappingType, while PropertyNotify carries a change of that property back
 * into the members. The two directions must agree, or a set followed by its notification would
 * alter the mapping just chosen. Comparison covers both kinds of state and treats names that
 * differ only in a trailing number as equal.
 */
#include "zudavi/geometry/zoztexture.h"

#include <cctype>
#include <cstring>

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozTexture)

namespace {

// ETextureUse to the stored ETextureUse6, and back: the two orders differ by a swap of pairs, so one table
// serves both ways.
const int kZozTextureUseSwap[6] = {0, 3, 4, 1, 2, 5};

} // namespace

ZozTexture::ZozTexture(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozTexture::~ZozTexture() = default;

void ZozTexture::Construct(const ZozObject* from)
{
    // The parent goes first; the plain members then get their starting values whether or not a
    // source object was given.
    ParentClass::Construct(from);
    ResetMembers();
}

void ZozTexture::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const bool f = forceSet;
    const ZozPropertyFlags::EFlags A = ZozPropertyFlags::eAnimatable;
    TextureTypeUse.StaticInit(this, "TextureTypeUse", ZozEnumDT, eColor6, f);
    // Labels pair with enum values by position, so a new one can only go at the end without
    // shifting the meaning of stored values. The order is that of ETextureUse6, not of
    // ETextureUse.
    TextureTypeUse.AddEnumValuesOnce(
        {"Color", "Spherical Reflection Map", "Sphere Map", "Shadow Map", "Light Map", "Bump Map (NormalMap)"});
    // Only alpha, translation, rotation and scaling are animatable; the pivots, wrap modes and
    // switches are not.
    Alpha.StaticInit(this, "Texture alpha", ZozDoubleDT, 1.0, f, A);
    // The first label reads "None" although 0 is UV mapping and 10 is no mapping: files carry these labels.
    CurrentMappingType.StaticInit(this, "CurrentMappingType", ZozEnumDT, eUMT_UV, f);
    CurrentMappingType.AddEnumValuesOnce(
        {"None", "UV", "Z", "X", "Y", "Spherical", "Cylindrical", "Environment", "Projection", "Box", "Face"});
    WrapModeU.StaticInit(this, "WrapModeU", ZozEnumDT, eRepeat, f);
    WrapModeU.AddEnumValuesOnce({"Repeat", "Clamp"});
    WrapModeV.StaticInit(this, "WrapModeV", ZozEnumDT, eRepeat, f);
    WrapModeV.AddEnumValuesOnce({"Repeat", "Clamp"});
    UVSwap.StaticInit(this, "UVSwap", ZozBoolDT, false, f);
    PremultiplyAlpha.StaticInit(this, "PremultiplyAlpha", ZozBoolDT, true, f);
    Translation.StaticInit(this, "Translation", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), f, A);
    Rotation.StaticInit(this, "Rotation", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), f, A);
    Scaling.StaticInit(this, "Scaling", ZozDouble3DT, ZozDouble3(1.0, 1.0, 1.0), f, A);
    RotationPivot.StaticInit(this, "TextureRotationPivot", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), f);
    ScalingPivot.StaticInit(this, "TextureScalingPivot", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), f);
    CurrentTextureBlendMode.StaticInit(this, "CurrentTextureBlendMode", ZozEnumDT, eAdditive, f);
    CurrentTextureBlendMode.AddEnumValuesOnce({"Translucent", "Additive", "Modulate", "Modulate2"});
    UVSet.StaticInit(this, "UVSet", ZozStringDT, ZozString("default"), f);
}

// Touches the plain members only; the properties keep their values. The mapping eUV matches the
// property default eUMT_UV set in ConstructProperties.
void ZozTexture::ResetMembers()
{
    for (int32_t& side : mCropping)
        side = 0;
    mAlphaSource = eNone;
    mMappingType = eUV;
    mPlanarMappingNormal = ePlanarNormalX;
    mUVScaling = ZozVector2(1.0, 1.0);
    mUVTranslation = ZozVector2(0.0, 0.0);
}

void ZozTexture::Reset()
{
    ResetMembers();
}

ZozObject& ZozTexture::Copy(const ZozObject& other)
{
    // The cast below relies on this check; an object that fails it leaves the texture unchanged.
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    // The cropping stays this texture's own.
    const ZozTexture& source = static_cast<const ZozTexture&>(other);
    // Assigned after the parent's copy, so the mapping members end up equal to the source's
    // whatever PropertyNotify may have derived from property changes in between.
    mAlphaSource = source.mAlphaSource;
    mMappingType = source.mMappingType;
    mPlanarMappingNormal = source.mPlanarMappingNormal;
    mUVScaling = source.mUVScaling;
    mUVTranslation = source.mUVTranslation;
    return *this;
}

// Keeps the mapping members in step when CurrentMappingType is set directly. The planar kinds name
// the plane, the member names the axis across it: XY gives normal Z, YZ gives X, XZ gives Y. The
// other kinds leave the stored normal alone, so it is still there when the mapping becomes planar
// again.
bool ZozTexture::PropertyNotify(EPropertyNotifyType type, ZozProperty& property)
{
    if (type == eSet && property == CurrentMappingType) {
        switch (int(CurrentMappingType.Get())) {
        case eUMT_UV:
            mMappingType = eUV;
            break;
        case eUMT_XY:
            mMappingType = ePlanar;
            mPlanarMappingNormal = ePlanarNormalZ;
            break;
        case eUMT_YZ:
            mMappingType = ePlanar;
            mPlanarMappingNormal = ePlanarNormalX;
            break;
        case eUMT_XZ:
            mMappingType = ePlanar;
            mPlanarMappingNormal = ePlanarNormalY;
            break;
        case eUMT_SPHERICAL:
            mMappingType = eSpherical;
            break;
        case eUMT_CYLINDRICAL:
            mMappingType = eCylindrical;
            break;
        case eUMT_ENVIRONMENT:
            mMappingType = eEnvironment;
            break;
        case eUMT_BOX:
            mMappingType = eBox;
            break;
        case eUMT_FACE:
            mMappingType = eFace;
            break;
        default:
            // Projection, no mapping and anything unknown.
            mMappingType = eNull;
            break;
        }
    }
    // Reached for every notification, handled above or not, and the parent's answer is the result.
    return ParentClass::PropertyNotify(type, property);
}

// Values outside 1 to 5 are stored as 0, which also keeps the table index in range. For example,
// use 1 is stored as 3, and GetTextureUse turns 3 back into 1.
void ZozTexture::SetTextureUse(ETextureUse use)
{
    const int value = int(use);
    TextureTypeUse.Set(ETextureUse6(value >= 1 && value <= 5 ? kZozTextureUseSwap[value] : 0));
}

ZozTexture::ETextureUse ZozTexture::GetTextureUse() const
{
    const int value = int(TextureTypeUse.Get());
    return ETextureUse(value >= 1 && value <= 5 ? kZozTextureUseSwap[value] : 0);
}

void ZozTexture::SetMappingType(EMappingType type)
{
    // Stored before the switch because SetPlanarMappingNormal returns early unless the member
    // already says planar. With normal Y, ePlanar passes that guard and sets eUMT_XZ, which
    // PropertyNotify maps back to planar with normal Y.
    mMappingType = type;
    switch (int(type)) {
    case ePlanar:
        // The planar kinds follow the normal: the same rule its setter applies.
        SetPlanarMappingNormal(mPlanarMappingNormal);
        break;
    case eSpherical:
        CurrentMappingType.Set(eUMT_SPHERICAL);
        break;
    case eCylindrical:
        CurrentMappingType.Set(eUMT_CYLINDRICAL);
        break;
    case eBox:
        CurrentMappingType.Set(eUMT_BOX);
        break;
    case eFace:
        CurrentMappingType.Set(eUMT_FACE);
        break;
    case eUV:
        CurrentMappingType.Set(eUMT_UV);
        break;
    case eEnvironment:
        CurrentMappingType.Set(eUMT_ENVIRONMENT);
        break;
    default:
        // A type without a case of its own becomes "no mapping", which PropertyNotify reads back
        // as eNull.
        CurrentMappingType.Set(eUMT_NO_MAPPING);
        break;
    }
}

void ZozTexture::SetPlanarMappingNormal(EPlanarMappingNormal normal)
{
    mPlanarMappingNormal = normal;
    // Under another mapping the normal is only remembered; writing a planar kind to the property
    // here would switch the mapping itself. SetMappingType(ePlanar) applies it later.
    if (mMappingType != ePlanar)
        return;
    switch (int(normal)) {
    case ePlanarNormalX:
        CurrentMappingType.Set(eUMT_YZ);
        break;
    case ePlanarNormalY:
        CurrentMappingType.Set(eUMT_XZ);
        break;
    case ePlanarNormalZ:
        CurrentMappingType.Set(eUMT_XY);
        break;
    // An unknown normal is kept in the member, but the property stays as it was.
    default:
        break;
    }
}

void ZozTexture::SetWrapMode(EWrapMode u, EWrapMode v)
{
    WrapModeU.Set(u);
    WrapModeV.Set(v);
}

// Parameter order and storage order differ: the array holds left, right, top, bottom, so
// SetCropping(1, 2, 3, 4) stores 1, 3, 2, 4.
void ZozTexture::SetCropping(int left, int top, int right, int bottom)
{
    mCropping[0] = left;
    mCropping[1] = right;
    mCropping[2] = top;
    mCropping[3] = bottom;
}

void ZozTexture::SetTranslation(double u, double v)
{
    // Writes the Translation property, not mUVTranslation, which is separate state. The third
    // component is reset to 0.
    Translation.Set(ZozDouble3(u, v, 0.0));
}

void ZozTexture::SetRotation(double u, double v, double w)
{
    Rotation.Set(ZozDouble3(u, v, w));
}

void ZozTexture::SetScale(double u, double v)
{
    // The third component is reset to 1, the neutral scale.
    Scaling.Set(ZozDouble3(u, v, 1.0));
}

// Fills the caller's vector and returns a reference to it, so the result lives only as long as
// that argument. The fourth component is fixed at 1.0, as in the two getters below.
ZozVector4& ZozTexture::GetDefaultT(ZozVector4& vector) const
{
    const ZozDouble3 t = Translation.Get();
    vector = ZozVector4(t[0], t[1], t[2], 1.0);
    return vector;
}

ZozVector4& ZozTexture::GetDefaultR(ZozVector4& vector) const
{
    const ZozDouble3 r = Rotation.Get();
    vector = ZozVector4(r[0], r[1], r[2], 1.0);
    return vector;
}

ZozVector4& ZozTexture::GetDefaultS(ZozVector4& vector) const
{
    const ZozDouble3 s = Scaling.Get();
    vector = ZozVector4(s[0], s[1], s[2], 1.0);
    return vector;
}

// Cuts trailing digits and white space in any mix: "Wood 12" becomes "Wood", "Wood12a" stays
// whole, and "007" becomes empty. Null gives an empty string as well.
ZozString ZozTextureComparableName(const char* name)
{
    if (!name)
        return ZozString();
    size_t length = std::strlen(name);
    while (length > 0) {
        // The character functions are undefined for negative values other than EOF, which a plain
        // char can hold for non-ASCII bytes.
        const unsigned char c = static_cast<unsigned char>(name[length - 1]);
        if (!std::isdigit(c) && !std::isspace(c))
            break;
        --length;
    }
    return ZozString(name, length);
}

// Wrap modes, pivots, blend mode and UV set take no part, so textures that differ only in those
// compare equal. "Wood1" and "Wood2" pass the name test too.
bool ZozTexture::operator==(const ZozTexture& other) const
{
    if (ZozTextureComparableName(GetName()) != ZozTextureComparableName(other.GetName()))
        return false;
    // Exact comparisons, so a NaN never equals; the z of translation and scaling are not part of the look.
    const ZozDouble3 t = Translation.Get(), ot = other.Translation.Get();
    const ZozDouble3 r = Rotation.Get(), orr = other.Rotation.Get();
    const ZozDouble3 s = Scaling.Get(), os = other.Scaling.Get();
    // Testing for equality and negating the whole makes a NaN in any of these values end in false,
    // even when a texture is compared with itself.
    if (!(t[0] == ot[0] && t[1] == ot[1] && r[0] == orr[0] && r[1] == orr[1] && r[2] == orr[2] && s[0] == os[0] &&
          Alpha.Get() == other.Alpha.Get() && s[1] == os[1]))
        return false;
    for (int i = 0; i < 4; ++i)
        if (mCropping[i] != other.mCropping[i])
            return false;
    if (mAlphaSource != other.mAlphaSource || mMappingType != other.mMappingType ||
        mPlanarMappingNormal != other.mPlanarMappingNormal)
        return false;
    if (TextureTypeUse.Get() != other.TextureTypeUse.Get() || UVSwap.Get() != other.UVSwap.Get() ||
        PremultiplyAlpha.Get() != other.PremultiplyAlpha.Get())
        return false;
    // These members are compared in addition to the Translation and Scaling properties above,
    // since neither pair is derived from the other.
    return !(mUVScaling != other.mUVScaling) && !(mUVTranslation != other.mUVTranslation);
}

} // namespace zudavi
