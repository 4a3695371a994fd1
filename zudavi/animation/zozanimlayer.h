#pragma once
// An animation layer: a collection of curve nodes blended with the other layers of a stack.

#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zoztypes.h"
#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozAnimCurveNode;

class ZozAnimLayer : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozAnimLayer, ZozCollection)

public:
    enum EBlendMode : int { eBlendAdditive = 0, eBlendOverride = 1, eBlendOverridePassthrough = 2 };
    enum ERotationAccumulationMode : int { eRotationByLayer = 0, eRotationByChannel = 1 };
    enum EScaleAccumulationMode : int { eScaleMultiply = 0, eScaleAdditive = 1 };

    static const char* sWeight;
    static const char* sMute;
    static const char* sSolo;
    static const char* sLock;
    static const char* sColor;
    static const char* sBlendMode;
    static const char* sRotationAccumulationMode;
    static const char* sScaleAccumulationMode;
    static const char* sBlendModeBypass;
    static const double sWeightDefault;
    static const bool sMuteDefault;
    static const bool sSoloDefault;
    static const bool sLockDefault;
    static const ZozDouble3 sColorDefault;
    static const EBlendMode sBlendModeDefault;
    static const ERotationAccumulationMode sRotationAccumulationModeDefault;
    static const EScaleAccumulationMode sScaleAccumulationModeDefault;
    static const unsigned long long sBlendModeBypassDefault;

    // Every property back to its default, with change notification.
    void Reset();
    // A typed curve node for the animatable property, a member of this layer and a source of the property; null
    // for an invalid or non-animatable property or a layer outside a scene.
    ZozAnimCurveNode* CreateCurveNode(ZozProperty& property);
    // Types 1 to 23 one bit each; 24 all of them at once. Other types change nothing.
    void SetBlendModeBypass(EZozType type, bool bypass);
    // False outside 1 to 23.
    bool GetBlendModeBypass(EZozType type);

    virtual ZozAnimLayer* GetAnimLayer() { return this; }
    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<double> Weight;
    ZozPropertyT<bool> Mute;
    ZozPropertyT<bool> Solo;
    ZozPropertyT<bool> Lock;
    ZozPropertyT<ZozDouble3> Color;
    ZozPropertyT<EBlendMode> BlendMode;
    ZozPropertyT<ERotationAccumulationMode> RotationAccumulationMode;
    ZozPropertyT<EScaleAccumulationMode> ScaleAccumulationMode;
    ZozPropertyT<unsigned long long> BlendModeBypass;

protected:
    ZozAnimLayer(ZozManager& manager, const char* name);
    ~ZozAnimLayer() override;
};

} // namespace zudavi
