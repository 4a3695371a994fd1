/*
 * Keeps the blend settings of one animation layer as properties and links curve nodes to the
 * properties they animate. ConstructProperties registers each setting under its static name with
 * its static default, and Reset writes the same constants back later. CreateCurveNode connects a
 * new node to both the layer and the property. The two bypass methods treat BlendModeBypass as a
 * bit mask indexed by the type number.
 */
#include "zudavi/animation/zozanimlayer.h"

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimLayer)

const char* ZozAnimLayer::sWeight = "Weight";
const char* ZozAnimLayer::sMute = "Mute";
const char* ZozAnimLayer::sSolo = "Solo";
const char* ZozAnimLayer::sLock = "Lock";
const char* ZozAnimLayer::sColor = "Color";
const char* ZozAnimLayer::sBlendMode = "BlendMode";
const char* ZozAnimLayer::sRotationAccumulationMode = "RotationAccumulationMode";
const char* ZozAnimLayer::sScaleAccumulationMode = "ScaleAccumulationMode";
const char* ZozAnimLayer::sBlendModeBypass = "BlendModeBypass";
const double ZozAnimLayer::sWeightDefault = 100.0;
const bool ZozAnimLayer::sMuteDefault = false;
const bool ZozAnimLayer::sSoloDefault = false;
const bool ZozAnimLayer::sLockDefault = false;
const ZozDouble3 ZozAnimLayer::sColorDefault(0.8, 0.8, 0.8);
const ZozAnimLayer::EBlendMode ZozAnimLayer::sBlendModeDefault = ZozAnimLayer::eBlendAdditive;
const ZozAnimLayer::ERotationAccumulationMode ZozAnimLayer::sRotationAccumulationModeDefault =
    ZozAnimLayer::eRotationByLayer;
const ZozAnimLayer::EScaleAccumulationMode ZozAnimLayer::sScaleAccumulationModeDefault = ZozAnimLayer::eScaleMultiply;
const unsigned long long ZozAnimLayer::sBlendModeBypassDefault = 0;

namespace {

// Bits 0 to 23: every storage type the bypass can name.
constexpr unsigned long long kAnimLayerAllBypassBits = 0xFFFFFFull;

} // namespace

ZozAnimLayer::ZozAnimLayer(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozAnimLayer::~ZozAnimLayer() = default;

void ZozAnimLayer::ConstructProperties(bool forceSet)
{
    ZozCollection::ConstructProperties(forceSet);
    // Weight is the one setting registered here with the animatable flag, which CreateCurveNode
    // demands of a property.
    Weight.StaticInit(this, sWeight, ZozDoubleDT, sWeightDefault, forceSet, ZozPropertyFlags::eAnimatable);
    Mute.StaticInit(this, sMute, ZozBoolDT, sMuteDefault, forceSet);
    Solo.StaticInit(this, sSolo, ZozBoolDT, sSoloDefault, forceSet);
    Lock.StaticInit(this, sLock, ZozBoolDT, sLockDefault, forceSet);
    Color.StaticInit(this, sColor, ZozColor3DT, sColorDefault, forceSet);
    BlendMode.StaticInit(this, sBlendMode, ZozEnumDT, sBlendModeDefault, forceSet);
    // The labels must stay in the order of the EBlendMode numbers: Additive 0, Override 1,
    // Override Passthrough 2. The two accumulation modes below depend on their enums in the same
    // way.
    BlendMode.AddEnumValuesOnce({"Additive", "Override", "Override Passthrough"});
    RotationAccumulationMode.StaticInit(this, sRotationAccumulationMode, ZozEnumDT, sRotationAccumulationModeDefault,
                                        forceSet);
    RotationAccumulationMode.AddEnumValuesOnce({"By Layer", "By Channel"});
    ScaleAccumulationMode.StaticInit(this, sScaleAccumulationMode, ZozEnumDT, sScaleAccumulationModeDefault, forceSet);
    ScaleAccumulationMode.AddEnumValuesOnce({"Multiply", "Additive"});
    BlendModeBypass.StaticInit(this, sBlendModeBypass, ZozULongLongDT, sBlendModeBypassDefault, forceSet);
}

void ZozAnimLayer::Reset()
{
    Weight.Set(sWeightDefault);
    Mute.Set(sMuteDefault);
    Solo.Set(sSoloDefault);
    Lock.Set(sLockDefault);
    Color.Set(sColorDefault);
    BlendMode.Set(sBlendModeDefault);
    RotationAccumulationMode.Set(sRotationAccumulationModeDefault);
    ScaleAccumulationMode.Set(sScaleAccumulationModeDefault);
    BlendModeBypass.Set(sBlendModeBypassDefault);
}

ZozAnimCurveNode* ZozAnimLayer::CreateCurveNode(ZozProperty& property)
{
    ZozScene* scene = GetScene();
    if (!property.IsValid() || !property.GetFlag(ZozPropertyFlags::eAnimatable) || !scene)
        return nullptr;
    ZozAnimCurveNode* node = ZozAnimCurveNode::CreateTypedCurveNode(property, scene);
    if (!node)
        return nullptr;
    // Both connections are needed: the first makes the node a member of this layer, the second
    // lets the property find it as a source. They come after every check, so a refused property is
    // never marked as animated.
    mRootProperty.ConnectSrcObject(node);
    property.ModifyFlag(ZozPropertyFlags::eAnimated, true);
    property.ConnectSrcObject(node);
    return node;
}

void ZozAnimLayer::SetBlendModeBypass(EZozType type, bool bypass)
{
    int bit = int(type);
    if (bit < 1 || bit > 24)
        return;
    // Writes the whole mask in one go, including bit 0, which no single type can reach because
    // numbers below 1 are turned away above.
    if (bit == 24) {
        BlendModeBypass.Set(bypass ? kAnimLayerAllBypassBits : 0ull);
        return;
    }
    unsigned long long mask = BlendModeBypass.Get();
    // Type 3 gives 1 << 3 = 8, so setting it turns a mask of 2 into 10 and clearing it turns 10
    // back into 2.
    unsigned long long one = 1ull << bit;
    BlendModeBypass.Set(bypass ? mask | one : mask & ~one);
}

bool ZozAnimLayer::GetBlendModeBypass(EZozType type)
{
    int bit = int(type);
    // The upper limit is 23 and not 24 as in the setter, because 24 stands for the whole mask and
    // has no bit of its own to read.
    if (bit < 1 || bit > 23)
        return false;
    return (BlendModeBypass.Get() & (1ull << bit)) != 0;
}

} // namespace zudavi
