#include "zudavi/animation/zozanimevalclassic.h"

#include <algorithm>
#include <cmath>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zoztransform.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

const double kEvalClassicEpsilon = 2.220446049250313e-16;

ZozQuaternion EvalClassicQuaternionOf(const ZozVector4& angles, int rotationOrder)
{
    ZozAMatrix m;
    m.SetR(angles, static_cast<ZozEuler::EOrder>(rotationOrder));
    return m.GetUnnormalizedQ();
}

// The storage type that carries n doubles; eZozUndefined for a count the evaluator does not treat.
EZozType EvalClassicDoubleType(int n)
{
    switch (n) {
    case 1:
        return eZozDouble;
    case 2:
        return eZozDouble2;
    case 3:
        return eZozDouble3;
    case 4:
        return eZozDouble4;
    case 16:
        return eZozDouble4x4;
    default:
        return eZozUndefined;
    }
}

ZozVector4 EvalClassicApplyLimits(const ZozLimits& limits, const ZozVector4& v)
{
    ZozDouble3 limited = limits.Apply(ZozDouble3(v[0], v[1], v[2]));
    return ZozVector4(limited[0], limited[1], limited[2], v[3]);
}

} // namespace

void QWeight(double* q, double w)
{
    double angle = std::acos(q[3]);
    if (std::fabs(angle) > kEvalClassicEpsilon) {
        double scale = std::sin(w * angle) / std::sin(angle);
        q[0] *= scale;
        q[1] *= scale;
        q[2] *= scale;
        q[3] = std::cos(w * angle);
    }
}

void QSlerp(double* result, double* a, double* b, double t)
{
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (1.0 + d > 1e-6) {
        double sign = d < 0.0 ? -1.0 : 1.0;
        d = std::fabs(d);
        double s0;
        double s1;
        if (1.0 - d > 1e-6) {
            double omega = std::acos(std::max(-1.0, std::min(d, 1.0)));
            s0 = std::sin((1.0 - t) * omega) / std::sin(omega);
            s1 = std::sin(t * omega) / std::sin(omega);
        } else {
            s0 = 1.0 - t;
            s1 = t;
        }
        for (int i = 0; i < 4; ++i)
            result[i] = s0 * a[i] + sign * s1 * b[i];
        return;
    }
    if (std::fabs(a[3] + b[3]) < kEvalClassicEpsilon && std::fabs(a[0]) < kEvalClassicEpsilon &&
        std::fabs(a[1]) < kEvalClassicEpsilon && std::fabs(a[2]) < kEvalClassicEpsilon &&
        std::fabs(a[3] - 1.0) < kEvalClassicEpsilon) {
        for (int i = 0; i < 4; ++i)
            result[i] = b[i];
        return;
    }
    // Nearly opposite rotations go through the perpendicular one; w takes its s0 share of a too, so t = 0 gives a.
    const double pi = 3.14159265358979323846;
    double s0 = std::sin((0.5 - t) * pi);
    double s1 = std::sin(t * pi);
    double x = s0 * a[0] - s1 * a[1];
    double y = s0 * a[1] + s1 * a[0];
    double z = s0 * a[2] - s1 * a[3];
    double w = s0 * a[3] + s1 * a[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
    result[3] = w;
}

ZOZOBJECT_IMPLEMENT(ZozAnimEvalClassic)

ZozAnimEvalClassic::ZozAnimEvalClassic(ZozManager& manager, const char* name) : ZozAnimEvaluator(manager, name) {}

ZozAnimEvalClassic::~ZozAnimEvalClassic() = default;

void ZozAnimEvalClassic::Construct(const ZozObject* from)
{
    ZozAnimEvaluator::Construct(from);
    // Evaluators are working objects of a session, never written to files.
    SetObjectFlags(eSavable, false);
}

void ZozAnimEvalClassic::Destruct(bool recursive)
{
    mPropertyValues.Clear();
    mLayerValues.Clear();
    ZozAnimEvaluator::Destruct(recursive);
}

void ZozAnimEvalClassic::BlendSimple(double* values, int count, double* layerValues, int layerCount, double w,
                                     ZozAnimLayer::EBlendMode mode)
{
    int n = std::min(count, layerCount);
    for (int i = 0; i < n; ++i) {
        switch (mode) {
        case ZozAnimLayer::eBlendAdditive:
            values[i] = values[i] + w * layerValues[i];
            break;
        case ZozAnimLayer::eBlendOverride:
            values[i] = w * layerValues[i];
            break;
        case ZozAnimLayer::eBlendOverridePassthrough:
            values[i] = values[i] * (1.0 - w) + w * layerValues[i];
            break;
        default:
            break;
        }
    }
}

void ZozAnimEvalClassic::BlendScaling(double* values, int count, double* layerValues, int layerCount, double w,
                                      ZozAnimLayer::EBlendMode mode, ZozAnimLayer::EScaleAccumulationMode accumulation)
{
    if (accumulation == ZozAnimLayer::eScaleAdditive) {
        BlendSimple(values, count, layerValues, layerCount, w, mode);
        return;
    }
    if (accumulation != ZozAnimLayer::eScaleMultiply)
        return;
    int n = std::min(count, layerCount);
    for (int i = 0; i < n; ++i) {
        switch (mode) {
        case ZozAnimLayer::eBlendAdditive:
            values[i] = std::fabs(values[i]) * std::pow(std::fabs(layerValues[i]), w);
            break;
        case ZozAnimLayer::eBlendOverride:
            values[i] = std::pow(std::fabs(layerValues[i]), w);
            break;
        case ZozAnimLayer::eBlendOverridePassthrough:
            values[i] = std::pow(std::fabs(values[i]), 1.0 - w) * std::pow(std::fabs(layerValues[i]), w);
            break;
        default:
            break;
        }
    }
}

void ZozAnimEvalClassic::BlendRotation(double* values, int count, double* layerValues, int layerCount, double w,
                                       ZozAnimLayer::EBlendMode mode,
                                       ZozAnimLayer::ERotationAccumulationMode accumulation, int rotationOrder)
{
    if (accumulation == ZozAnimLayer::eRotationByChannel) {
        if (count > 0 && layerCount > 0)
            BlendSimple(values, count, layerValues, layerCount, w, mode);
        return;
    }
    if (accumulation != ZozAnimLayer::eRotationByLayer)
        return;
    double layer[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4 && i < layerCount; ++i)
        layer[i] = layerValues[i];
    double current[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4 && i < count; ++i)
        current[i] = values[i];
    ZozQuaternion layerQ = EvalClassicQuaternionOf(ZozVector4(layer), rotationOrder);
    ZozQuaternion q;
    switch (mode) {
    case ZozAnimLayer::eBlendAdditive: {
        QWeight(&layerQ[0], w);
        q = EvalClassicQuaternionOf(ZozVector4(current), rotationOrder).Product(layerQ);
        break;
    }
    case ZozAnimLayer::eBlendOverride:
        QWeight(&layerQ[0], w);
        q = layerQ;
        break;
    case ZozAnimLayer::eBlendOverridePassthrough: {
        ZozQuaternion currentQ = EvalClassicQuaternionOf(ZozVector4(current), rotationOrder);
        QSlerp(&q[0], &currentQ[0], &layerQ[0], w);
        break;
    }
    default:
        return;
    }
    ZozAMatrix m;
    m.SetQOnly(q);
    ZozVector4 angles = m.GetR(static_cast<ZozEuler::EOrder>(rotationOrder));
    for (int i = 0; i < 3 && i < count; ++i)
        values[i] = angles[i];
}

bool ZozAnimEvalClassic::HasAnimationCurveNode(ZozProperty& property, ZozAnimLayer* layer)
{
    return property.GetCurveNode(layer, false) != nullptr;
}

double ZozAnimEvalClassic::LayerWeight(ZozAnimLayer* layer, const ZozTime& time)
{
    double weight = layer->Weight.Get();
    if (ZozAnimCurveNode* node = layer->Weight.GetCurveNode(layer, false)) {
        unsigned int channels = node->GetChannelsCount();
        if (channels > 0) {
            ZozArray<double> values;
            if (values.Resize(int(channels))) {
                node->Evaluate(values.GetArray(), time);
                weight = values.GetArray()[0];
            }
        }
    }
    return weight / 100.0;
}

void ZozAnimEvalClassic::BlendPropertyEvalWithLayer(double* values, int count, ZozProperty& property,
                                                    ZozNodeEvalState* state, const ZozTime& time, ZozAnimLayer* layer,
                                                    EBlendType type)
{
    if (!layer)
        return;
    ZozAnimCurveNode* node = property.GetCurveNode(layer, false);
    if (!node)
        return;
    int channels = int(node->GetChannelsCount());
    if (channels <= 0)
        return;
    if (mLayerValues.GetCount() < channels && !mLayerValues.Resize(channels))
        return;
    double* layerValues = mLayerValues.GetArray();
    node->Evaluate(layerValues, time);

    ZozAnimLayer::EBlendMode mode = layer->BlendMode.Get();
    if (layer->GetBlendModeBypass(property.GetPropertyDataType().GetType()))
        mode = ZozAnimLayer::eBlendOverride;
    double w = LayerWeight(layer, time);

    switch (type) {
    case eBlendScaling:
        BlendScaling(values, count, layerValues, channels, w, mode, layer->ScaleAccumulationMode.Get());
        break;
    case eBlendRotation: {
        int order = state && state->mTransform ? int(state->mTransform->GetRotationOrder().GetOrder()) : 0;
        BlendRotation(values, count, layerValues, channels, w, mode, layer->RotationAccumulationMode.Get(), order);
        break;
    }
    default:
        BlendSimple(values, count, layerValues, channels, w, mode);
        break;
    }
}

void ZozAnimEvalClassic::ComputeTRSAnimationLayer(ZozNodeEvalState* state, ZozNode* node, ZozVector4& T, ZozVector4& R,
                                                  ZozVector4& S, const ZozTime& time, ZozAnimLayer* layer, bool blend)
{
    ZozProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    ZozVector4* vectors[3] = {&T, &R, &S};
    const EBlendType types[3] = {eBlendSimple, eBlendRotation, eBlendScaling};
    for (int i = 0; i < 3; ++i) {
        if (blend) {
            BlendPropertyEvalWithLayer(&(*vectors[i])[0], 3, *properties[i], state, time, layer, types[i]);
            continue;
        }
        ZozAnimCurveNode* curveNode = properties[i]->GetCurveNode(layer, false);
        if (!curveNode)
            continue;
        int channels = int(curveNode->GetChannelsCount());
        if (channels <= 0)
            continue;
        if (mLayerValues.GetCount() < channels && !mLayerValues.Resize(channels))
            continue;
        double* layerValues = mLayerValues.GetArray();
        curveNode->Evaluate(layerValues, time);
        for (int c = 0; c < channels && c < 4; ++c)
            (*vectors[i])[c] = layerValues[c];
    }
}

void ZozAnimEvalClassic::ComputeTRSLocal(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                         ZozAnimStack* stack)
{
    ZozVector4 T(node->LclTranslation.Get());
    ZozVector4 R(node->LclRotation.Get());
    ZozVector4 S(node->LclScaling.Get());

    int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
    if (stack && time != ZozTime(ZozTime::sInfinite) && layerCount > 0) {
        auto active = [](ZozAnimLayer* layer) { return layer && !layer->Mute.Get() && layer->GetMemberCount() > 0; };
        bool foundT = false;
        bool foundR = false;
        bool foundS = false;
        for (int l = 0; l < layerCount && !(foundT && foundR && foundS); ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            if (!active(layer))
                continue;
            foundT = foundT || HasAnimationCurveNode(node->LclTranslation, layer);
            foundR = foundR || HasAnimationCurveNode(node->LclRotation, layer);
            foundS = foundS || HasAnimationCurveNode(node->LclScaling, layer);
        }
        if (foundT)
            T = ZozVector4(0.0, 0.0, 0.0, 1.0);
        if (foundR)
            R = ZozVector4(0.0, 0.0, 0.0, 1.0);
        if (foundS)
            S = ZozVector4(0.0, 0.0, 0.0, 1.0);
        bool first = true;
        for (int l = 0; l < layerCount; ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            if (!active(layer))
                continue;
            ComputeTRSAnimationLayer(state, node, T, R, S, time, layer, !first);
            first = false;
        }
    }

    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    if (node->TranslationActive.Get())
        T = EvalClassicApplyLimits(transform.GetTranslationLimits(), T);
    if (node->RotationActive.Get()) {
        if (node->GetUseRotationSpaceForLimitOnly(ZozNode::eSourcePivotSet)) {
            ZozAMatrix lrm;
            transform.DoF2LRM(lrm, R, false);
            ZozVector4 limitR;
            transform.LRM2DoF(limitR, lrm, true);
            limitR = EvalClassicApplyLimits(transform.GetRotationLimits(), limitR);
            ZozAMatrix limited;
            transform.DoF2LRM(limited, limitR, true);
            transform.LRM2DoF(R, limited, false);
        } else {
            R = EvalClassicApplyLimits(transform.GetRotationLimits(), R);
        }
    }
    if (node->ScalingActive.Get())
        S = EvalClassicApplyLimits(transform.GetScalingLimits(), S);

    state->mLT = T;
    state->mLR = R;
    state->mLS = S;
}

void ZozAnimEvalClassic::ComputeGlobalTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                                ZozAnimStack*, ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    ZozAMatrix grm;
    ZozAMatrix gsm;
    ZozVector4 gt;
    if (ZozNode* parent = node->GetParent()) {
        ZozNodeEvalState* parentState = GetNodeEvalState(parent, time, pivotSet, applyTarget, false);
        const ZozAMatrix& parentGX = parentState->mGX;
        ZozAMatrix pr;
        pr.SetR(parentGX.GetR());
        ZozAMatrix lrm;
        transform.DoF2LRM(lrm, state->mLR, false);
        grm = pr * lrm;
        ZozAMatrix ps = pr.Inverse() * parentGX;
        ZozAMatrix lsm;
        lsm.SetS(state->mLS);
        transform.LSM2GSM(gsm, ps, lsm, lrm, parentState->mLS);
        ZozVector4 lt;
        transform.DoF2LT(lt, state->mLT, lrm, lsm);
        gt = parentGX.MultT(lt);
    } else {
        transform.DoF2LRM(grm, state->mLR, false);
        ZozAMatrix lsm;
        lsm.SetS(state->mLS);
        gsm = lsm;
        transform.DoF2LT(gt, state->mLT, grm, lsm);
    }

    ZozNode* target = applyTarget ? node->GetTarget() : nullptr;
    if (target) {
        ZozNodeEvalState* targetState = GetNodeEvalState(target, time, pivotSet, false, false);
        ZozAMatrix post;
        post.SetR(node->GetPostTargetRotation());
        ZozVector4 x = targetState->mGX.GetT() - gt;
        x.Normalize();
        ZozVector4 y;
        ZozVector4 fallback;
        if (ZozNode* up = node->GetTargetUp()) {
            ZozNodeEvalState* upState = GetNodeEvalState(up, time, pivotSet, false, false);
            y = upState->mGX.GetT() - gt;
        } else {
            y = ZozVector4(0.0, 1.0, 0.0);
            fallback = ZozVector4(0.0, 0.0, x[1]);
            ZozScene* scene = node->GetScene();
            ZozGlobalSettings* settings = scene ? scene->GetGlobalSettings() : nullptr;
            if (settings) {
                ZozAMatrix axis;
                settings->GetAxisSystem().GetMatrix(axis);
                if (!axis.IsIdentity(1e-6)) {
                    y = axis.MultT(ZozVector4(0.0, 1.0, 0.0));
                    fallback = axis.MultT(ZozVector4(0.0, 0.0, y.DotProduct(x)));
                }
            }
        }
        ZozVector4 z = x.CrossProduct(y);
        if (z.Length() < 1e-6)
            y = fallback;
        y.Normalize();
        z = x.CrossProduct(y);
        if (z.DotProduct(x) < -1e-6)
            z = -z;
        y = z.CrossProduct(x);
        if (y.DotProduct(z) < -1e-6)
            y = -y;
        y.Normalize();
        z.Normalize();
        ZozAMatrix rows;
        rows.SetRow(0, ZozVector4(x[0], x[1], x[2], 0.0));
        rows.SetRow(1, ZozVector4(y[0], y[1], y[2], 0.0));
        rows.SetRow(2, ZozVector4(z[0], z[1], z[2], 0.0));
        rows.SetRow(3, ZozVector4(0.0, 0.0, 0.0, 1.0));
        grm = rows * post;
    }

    transform.GTRSM2GX(state->mGX, gt, grm, gsm);
}

void ZozAnimEvalClassic::ComputeLocalTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                               ZozAnimStack*, ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    ZozNode* parent = node->GetParent();
    if (!parent) {
        state->mLX = state->mGX;
        return;
    }
    ZozNodeEvalState* parentState = GetNodeEvalState(parent, time, pivotSet, applyTarget, false);
    state->mLX = parentState->mGX.Inverse() * state->mGX;
}

void ZozAnimEvalClassic::EvaluateNodeTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                               ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    if (!state)
        return;
    if (!node) {
        state->mLX.SetIdentity();
        state->mGX.SetIdentity();
        state->mEvaluated = true;
        return;
    }
    if (pivotSet == ZozNode::eDestinationPivotSet)
        node->PivotSetToZedTransform(ZozNode::eDestinationPivotSet);
    ZozScene* scene = GetScene();
    ZozAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    ComputeTRSLocal(state, node, time, stack);
    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    transform.SetInheritType(node->InheritType.Get());
    ComputeGlobalTransform(state, node, time, stack, pivotSet, applyTarget);
    ComputeLocalTransform(state, node, time, stack, pivotSet, applyTarget);
    if (pivotSet == ZozNode::eDestinationPivotSet)
        node->PivotSetToZedTransform(ZozNode::eSourcePivotSet);
    state->mEvaluated = true;
}

void ZozAnimEvalClassic::EvaluatePropertyValue(ZozPropertyEvalState* state, ZozProperty& property, const ZozTime& time)
{
    if (!state || !property.IsValid())
        return;
    int n = ZozTypeComponentCount(property.GetPropertyDataType().GetType());
    if (n <= 0)
        return;
    EZozType doubles = EvalClassicDoubleType(n);
    if (doubles == eZozUndefined)
        return;
    if (mPropertyValues.GetCount() < n && !mPropertyValues.Resize(n))
        return;
    double* values = mPropertyValues.GetArray();
    for (int i = 0; i < n; ++i)
        values[i] = 0.0;
    property.Get(values, doubles);

    ZozScene* scene = GetScene();
    ZozAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    if (stack && time != ZozTime(ZozTime::sInfinite)) {
        int layerCount = stack->GetMemberCount<ZozAnimLayer>();
        bool animated = false;
        for (int l = 0; l < layerCount && !animated; ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            animated = layer && !layer->Mute.Get() && HasAnimationCurveNode(property, layer);
        }
        if (animated) {
            for (int i = 0; i < n; ++i)
                values[i] = 0.0;
            for (int l = 0; l < layerCount; ++l) {
                ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
                if (layer && !layer->Mute.Get())
                    BlendPropertyEvalWithLayer(values, n, property, nullptr, time, layer, eBlendSimple);
            }
        }
    }
    if (state->mValue)
        state->mValue->Set(values, doubles);
    state->mEvaluated = true;
}

} // namespace zudavi
