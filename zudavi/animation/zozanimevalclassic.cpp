/*
 * Works out a node's matrices, or a single property's value, at a given time by blending the
 * layers of the scene's current animation stack. EvaluateNodeTransform queues the unevaluated
 * ancestors and runs EvaluateNodeNow from the top down; that step goes from T, R and S through the
 * limits to the global matrix, then derives the local one. PrepareLayers must run before
 * PrepareNodeInputs, since it sets the cache and list number the inputs are checked against. Node
 * inputs stay on the evaluation state until a stamp, epoch or list number moves. Curve values pass
 * through one shared scratch array, overwritten by the next read.
 */
#include "zudavi/animation/zozanimevalclassic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrollback.h"
#include "zudavi/base/zoztransform.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

const double kEvalClassicEpsilon = kZozEpsilon;

// Goes through a rotation matrix, so the Euler order is dealt with by the matrix class and the
// blending code sees only quaternions. Angles that describe the same rotation in different orders
// end up comparable here.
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

// Only the first three components are limited; the fourth is carried over as it came, so the
// homogeneous part of the vector is not disturbed.
ZozVector4 EvalClassicApplyLimits(const ZozLimits& limits, const ZozVector4& v)
{
    ZozDouble3 limited = limits.Apply(ZozDouble3(v[0], v[1], v[2]));
    return ZozVector4(limited[0], limited[1], limited[2], v[3]);
}

// What SetS gives on an identity matrix, without taking the identity apart again: its translation is zero and its
// rotation is the identity's own, whose 3x3 part is built once.
ZozAMatrix EvalClassicScalingMatrix(const ZozVector4& s)
{
    // Function statics are built on the first call and shared by later ones, so each further node
    // pays only for the SetTRS below.
    static const ZozVector4 sTranslation = ZozAMatrix().GetT();
    static const ZozAMatrix sRotation = [] {
        ZozAMatrix m;
        m.SetROnly(ZozAMatrix().GetR());
        return m;
    }();
    ZozAMatrix m;
    m.SetTRS(sTranslation, sRotation, s);
    return m;
}

// Clears a node's evaluating mark however its evaluation ends.
class EvalClassicEvaluatingMark
{
public:
    // The state must not be null, as it is written to at once. The mark is what makes a cyclic
    // chain stop in EvaluateNodeTransform, so it has to be set before any parent or target is
    // asked for.
    explicit EvalClassicEvaluatingMark(ZozNodeEvalState* state) : mState(state) { mState->mEvaluating = true; }
    EvalClassicEvaluatingMark(const EvalClassicEvaluatingMark&) = delete;
    EvalClassicEvaluatingMark& operator=(const EvalClassicEvaluatingMark&) = delete;
    ~EvalClassicEvaluatingMark()
    {
        // The mark is lifted first, then inputs that went stale meanwhile are dropped. Dropping
        // them earlier would leave EvaluateNodeNow holding a pointer to freed inputs, since it
        // keeps that pointer across the evaluation of the parent.
        mState->mEvaluating = false;
        if (mState->mInputsStale)
            mState->ForgetInputs();
    }

private:
    ZozNodeEvalState* mState;
};

} // namespace

// Where the node's connections led when they were last read, and, for its children, what they take from its
// global matrix.
class ZozAnimEvalClassic::NodeInputs : public ZozNodeEvalInputs
{
public:
    // One channel of a curve node. With a curve, mValue is 0 and unused; without one, mCurve is
    // null and mValue gives the result at any time.
    struct Channel
    {
        ZozAnimCurve* mCurve;
        // Points at the curve node's own last-key hint for this channel, so the place found by one
        // evaluation serves the next. It is not owned here.
        int* mHint;
        // The channel's own value, for a channel without curve.
        double mValue;
    };
    // A curve node's channels lie side by side in mChannels, from mFirstChannel on. With three
    // nodes of three channels each, the first channels are 0, 3 and 6.
    struct CurveNode
    {
        ZozAnimCurveNode* mNode;
        int mFirstChannel;
        int mChannelCount;
    };

    // Set as the last step of PrepareNodeInputs, so inputs whose filling was cut short are not
    // taken for ready ones.
    bool mFilled = false;
    // The stamp, lookup epoch and layer list number at the time of filling. All three must still
    // match for the inputs to be reused; a move in just one causes a full refill.
    uint64_t mStamp = 0;
    unsigned mLookupEpoch = 0;
    unsigned mLayerListId = 0;
    ZozNode* mParent = nullptr;
    ZozNodeEvalState* mParentState = nullptr;
    // The curve-node lookups of the node's properties are this evaluator's own, so its flushes reach them.
    bool mRemembered = false;
    // Indexed like the other arrays of three: 0 translation, 1 rotation, 2 scaling. The types are
    // filled only when mRemembered holds, because only the remembered path uses them to find the
    // blend mode.
    EZozType mTypes[3] = {eZozUndefined, eZozUndefined, eZozUndefined};
    bool mFound[3] = {false, false, false};
    // The node's values the evaluation reads.
    ZozVector4 mStatic[3];
    // Tells for each property whether its limits apply; it does not switch the value itself off.
    bool mActive[3] = {false, false, false};
    ZozTransform::EInheritType mInheritType = ZozTransform::eInheritRrSs;
    // Three per active layer: T, R, S.
    ZozArray<CurveNode> mCurveNodes;
    // One flat array for the curve nodes of all layers. Entries refer to it by index and not by
    // pointer, because it may move while it grows.
    ZozArray<Channel> mChannels;

    // The parent's rotation alone, its scaling and shear, and its inverse, as the children take them from
    // mBasisOf (compared whole, since the matrix handed out may be written to).
    bool mBasisValid = false;
    ZozAMatrix mBasisOf;
    ZozAMatrix mPR;
    ZozAMatrix mPS;
    ZozAMatrix mInverse;

    // Derives the parts of a parent matrix that its children need, once per matrix. A parent with
    // fifty children does the inversions for the first child, and the other forty-nine only pay
    // for the comparison.
    void ComputeBasis(const ZozAMatrix& gx)
    {
        // The comparison is by bytes, so it errs on the side of recomputing: 0.0 and -0.0 are
        // equal numbers but differ here and just cost a second calculation.
        if (mBasisValid && std::memcmp(&mBasisOf, &gx, sizeof(ZozAMatrix)) == 0)
            return;
        mBasisOf = gx;
        mPR = ZozAMatrix();
        mPR.SetR(gx.GetR());
        // With G = R * M, taking the rotation off from the left leaves M = R^-1 * G. The order
        // matters, as matrix products do not commute.
        mPS = mPR.Inverse() * gx;
        mInverse = gx.Inverse();
        mBasisValid = true;
    }
};

// Scales the angle of a unit quaternion by w, in place and about the same axis. For a half turn
// q[3] is 0 and the angle pi/2; with w = 0.5 the vector part is scaled by sin(pi/4) = 0.707 and
// q[3] becomes 0.707, which is a quarter turn.
void QWeight(double* q, double w)
{
    double angle = std::acos(q[3]);
    // At an angle near zero the division by sin(angle) would blow up. The quaternion is then
    // practically the identity, which any weight leaves as it is, so it is not touched.
    if (std::fabs(angle) > kEvalClassicEpsilon) {
        double scale = std::sin(w * angle) / std::sin(angle);
        q[0] *= scale;
        q[1] *= scale;
        q[2] *= scale;
        q[3] = std::cos(w * angle);
    }
}

// Spherical interpolation from a at t = 0 to b at t = 1, both taken as unit quaternions. It writes
// result while still reading a and b, so result must not share storage with either.
void QSlerp(double* result, double* a, double* b, double t)
{
    double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (1.0 + d > 1e-6) {
        // q and -q are the same rotation, so b is negated when the dot product is negative, which
        // takes the shorter way round. With d = -0.5 and t = 0.5, d becomes 0.5, omega is 60
        // degrees and the result is 0.577 * a - 0.577 * b.
        double sign = d < 0.0 ? -1.0 : 1.0;
        d = std::fabs(d);
        double s0;
        double s1;
        // Close to d = 1 sin(omega) goes to zero, so the weights fall back to the linear 1 - t and
        // t, which differ hardly at all over so small an arc.
        if (1.0 - d > 1e-6) {
            // Rounding can push the dot product of two unit quaternions slightly over 1, for which
            // acos gives NaN; hence the clamp.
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
    // Here a is the identity (0, 0, 0, 1) and b is close to (0, 0, 0, -1), which is the same
    // rotation. No path is needed between them, so b is returned for whatever t.
    if (std::fabs(a[3] + b[3]) < kEvalClassicEpsilon && std::fabs(a[0]) < kEvalClassicEpsilon &&
        std::fabs(a[1]) < kEvalClassicEpsilon && std::fabs(a[2]) < kEvalClassicEpsilon &&
        std::fabs(a[3] - 1.0) < kEvalClassicEpsilon) {
        for (int i = 0; i < 4; ++i)
            result[i] = b[i];
        return;
    }
    // Nearly opposite rotations go through the perpendicular one; w takes its s0 share of a too, so t = 0 gives a.
    const double pi = kZozPi;
    // At t = 0 the weights are 1 and 0 and give a. At t = 0.5 they are 0 and 1 and give (-a1, a0,
    // -a3, a2), which is perpendicular to a. At t = 1 they are -1 and 0 and give -a, which b
    // nearly equals in this branch.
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

// Lets go of the scratch arrays and of the pointers to the stack, its layers and the cache before
// the base class takes the object down. With mLayersReady cleared, a later PrepareLayers would
// have to read the layers again.
void ZozAnimEvalClassic::Destruct(bool recursive)
{
    mPropertyValues.Clear();
    mLayerValues.Clear();
    mActiveLayers.Clear();
    mPending.Clear();
    mLayersReady = false;
    mLayersStack = nullptr;
    mCache = nullptr;
    ZozAnimEvaluator::Destruct(recursive);
}

// Blends component by component in place, over as many components as both sides have. With a value
// of 10, a layer value of 4 and w = 0.5, additive gives 12, override gives 2 and
// override-passthrough gives 7. Override drops the value from below at any weight. A mode not
// listed leaves the values alone.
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

// Scale layers either add up like plain values or multiply, with the weight as exponent. For a
// value of 2, a layer value of 4 and w = 0.5, multiplying gives 2 * 2 = 4 for additive, 2 for
// override and 1.414 * 2 = 2.83 for override-passthrough.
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
            // pow of a negative base with a fractional exponent is NaN, so magnitudes are used
            // throughout. The multiplying modes therefore lose the sign of a mirrored scale.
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

// By channel, the three angles blend like plain numbers. By layer, both sides become quaternions,
// are combined as whole rotations and are turned back into angles of the same order, so the angles
// that come out may differ from those put in even where the rotation is equal.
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
    // Copies padded with zeros let the quaternion code read four components even if the caller or
    // the layer has fewer.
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
        // The weighted layer rotation is the right-hand factor. Swapping the factors would give
        // another rotation, as quaternion products do not commute.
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
        // An unlisted mode leaves before the write-back, so the caller's angles stay exactly as
        // they were and make no round trip through a matrix.
        return;
    }
    ZozAMatrix m;
    m.SetQOnly(q);
    ZozVector4 angles = m.GetR(static_cast<ZozEuler::EOrder>(rotationOrder));
    // Only the three angles are written back; a fourth component of the caller's keeps its value.
    for (int i = 0; i < 3 && i < count; ++i)
        values[i] = angles[i];
}

bool ZozAnimEvalClassic::HasAnimationCurveNode(ZozProperty& property, ZozAnimLayer* layer)
{
    return property.GetCurveNode(layer, false) != nullptr;
}

// Returns the layer's weight as a factor: a weight property of 50 gives 0.5. A curve node on the
// weight takes precedence and its first channel counts. The static weight stays in force if that
// node has no channels or if the array for a long one can't be had.
double ZozAnimEvalClassic::LayerWeight(ZozAnimLayer* layer, const ZozTime& time)
{
    double weight = layer->Weight.Get();
    if (ZozAnimCurveNode* node = layer->Weight.GetCurveNode(layer, false)) {
        unsigned int channels = node->GetChannelsCount();
        // A weight node has one channel; a longer one goes to the heap.
        double few[4];
        if (channels > 0 && channels <= 4) {
            node->Evaluate(few, time);
            weight = few[0];
        } else if (channels > 4) {
            ZozArray<double> values;
            if (values.Resize(int(channels))) {
                node->Evaluate(values.GetArray(), time);
                weight = values.GetArray()[0];
            }
        }
    }
    return weight / 100.0;
}

// Evaluates the property's curve node in this layer and blends the result into values. Without a
// layer, a curve node or channels, or if the scratch array can't grow, values is left untouched,
// so the layer simply has no effect.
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
    // The shared array only grows here, so it can be longer than this node's channel count. The
    // count handed on must be channels, not the array's length.
    if (mLayerValues.GetCount() < channels && !mLayerValues.Resize(channels))
        return;
    double* layerValues = mLayerValues.GetArray();
    node->Evaluate(layerValues, time);

    ZozAnimLayer::EBlendMode mode = layer->BlendMode.Get();
    // For a data type the layer bypasses, its own blend mode is set aside and the layer overrides.
    // The weight still applies.
    if (layer->GetBlendModeBypass(property.GetPropertyDataType().GetType()))
        mode = ZozAnimLayer::eBlendOverride;
    double w = LayerWeight(layer, time);

    switch (type) {
    case eBlendScaling:
        BlendScaling(values, count, layerValues, channels, w, mode, layer->ScaleAccumulationMode.Get());
        break;
    case eBlendRotation: {
        // Without a state or a transform there is no rotation order to ask for, and the order
        // numbered 0 is used.
        int order = state && state->mTransform ? int(state->mTransform->GetRotationOrder().GetOrder()) : 0;
        BlendRotation(values, count, layerValues, channels, w, mode, layer->RotationAccumulationMode.Get(), order);
        break;
    }
    default:
        BlendSimple(values, count, layerValues, channels, w, mode);
        break;
    }
}

// Applies one layer to T, R and S. Without blend the layer's values replace the vectors directly,
// with neither weight nor blend mode, and up to four channels are copied; with blend only three
// components take part.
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

// Computes the same T, R and S as ComputeTRSLocalRemembered but looks the curve nodes up each
// time. EvaluateNodeNow uses it when the layers animate and the node's lookups can't be
// remembered.
void ZozAnimEvalClassic::ComputeTRSLocal(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                         ZozAnimStack* stack)
{
    ZozVector4 T(node->LclTranslation.Get());
    ZozVector4 R(node->LclRotation.Get());
    ZozVector4 S(node->LclScaling.Get());

    int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
    if (stack && time != ZozTime(ZozTime::sInfinite) && layerCount > 0) {
        // Muted layers and layers without members don't count. It matters which layer is the first
        // active one, because that one replaces instead of blending.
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
        // Animation replaces the static value and does not build on it. A translation with a
        // static x of 7 and a curve in some active layer starts from 0, and the 7 plays no part.
        if (foundT)
            T = ZozVector4(0.0, 0.0, 0.0, 1.0);
        if (foundR)
            R = ZozVector4(0.0, 0.0, 0.0, 1.0);
        if (foundS)
            S = ZozVector4(0.0, 0.0, 0.0, 1.0);
        // This marks the first active layer, not the first one that animates a given property. A
        // translation animated only in the second active layer is blended onto zero: additive at
        // weight 50, a curve value of 10 gives 5.
        bool first = true;
        for (int l = 0; l < layerCount; ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            if (!active(layer))
                continue;
            ComputeTRSAnimationLayer(state, node, T, R, S, time, layer, !first);
            first = false;
        }
    }

    const bool active[3] = {node->TranslationActive.Get(), node->RotationActive.Get(), node->ScalingActive.Get()};
    ApplyTRSLimits(state, node, T, R, S, active);
}

// Limits T, R and S where their flags are set and stores them in the state.
// ComputeGlobalWithParent reads them from there, so this has to come first, even for a node
// without limits in use.
void ZozAnimEvalClassic::ApplyTRSLimits(ZozNodeEvalState* state, ZozNode* node, ZozVector4& T, ZozVector4& R,
                                        ZozVector4& S, const bool* active)
{
    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    if (active[0])
        T = EvalClassicApplyLimits(transform.GetTranslationLimits(), T);
    if (active[1]) {
        // The limits are then meant for angles in another rotation space. R goes through a matrix
        // into that space, is limited there and comes back the same way; limiting R directly would
        // clamp angles the limits do not describe.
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
    if (active[2])
        S = EvalClassicApplyLimits(transform.GetScalingLimits(), S);

    state->mLT = T;
    state->mLR = R;
    state->mLS = S;
}

// Returns the parent's derived matrices, brought up to date with its current mGX. If the parent
// state has no inputs to keep them in, they are put into local, and the returned reference then
// lives only as long as the caller's local.
ZozAnimEvalClassic::NodeInputs& ZozAnimEvalClassic::ParentBasis(ZozNodeEvalState* parentState,
                                                                std::optional<NodeInputs>& local)
{
    NodeInputs* inputs = static_cast<NodeInputs*>(parentState->mInputs.get());
    if (!inputs)
        inputs = &local.emplace();
    inputs->ComputeBasis(parentState->mGX);
    return *inputs;
}

void ZozAnimEvalClassic::ComputeGlobalTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                                ZozAnimStack*, ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    ZozNodeEvalState* parentState = nullptr;
    if (ZozNode* parent = node->GetParent())
        parentState = GetNodeEvalState(parent, time, pivotSet, applyTarget, false);
    ComputeGlobalWithParent(state, node, parentState, time, pivotSet, applyTarget);
}

// Builds the global matrix from the state's mLT, mLR and mLS, which must already be set, as must
// the parent's mGX. Rotation, scaling and translation are made global separately and joined at the
// end, because the way scaling is inherited is not a plain product of matrices.
void ZozAnimEvalClassic::ComputeGlobalWithParent(ZozNodeEvalState* state, ZozNode* node, ZozNodeEvalState* parentState,
                                                 const ZozTime& time, ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    ZozAMatrix grm;
    ZozAMatrix gsm;
    ZozVector4 gt;
    if (parentState) {
        const ZozAMatrix& parentGX = parentState->mGX;
        // Every child of the parent takes the same rotation and scaling from its matrix: worked out once.
        std::optional<NodeInputs> local;
        NodeInputs& basis = ParentBasis(parentState, local);
        ZozAMatrix lrm;
        transform.DoF2LRM(lrm, state->mLR, false);
        // The parent's pure rotation is used here, not its whole matrix; scaling would otherwise
        // leak into the rotation and be counted again through gsm.
        grm = basis.mPR * lrm;
        ZozAMatrix lsm = EvalClassicScalingMatrix(state->mLS);
        transform.LSM2GSM(gsm, basis.mPS, lsm, lrm, parentState->mLS);
        ZozVector4 lt;
        transform.DoF2LT(lt, state->mLT, lrm, lsm);
        // The translation, in contrast, takes the parent's full matrix, so a parent scaled by 2
        // carries a child at x = 3 to a distance of 6.
        gt = parentGX.MultT(lt);
    } else {
        transform.DoF2LRM(grm, state->mLR, false);
        ZozAMatrix lsm = EvalClassicScalingMatrix(state->mLS);
        gsm = lsm;
        transform.DoF2LT(gt, state->mLT, grm, lsm);
    }

    ZozNode* target = applyTarget ? node->GetTarget() : nullptr;
    if (target) {
        // Targets and up nodes are asked for with applyTarget false, so that two nodes aiming at
        // each other do not keep following each other's targets.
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
            // Used if the aim is parallel to the up direction, where the cross product vanishes.
            // Aiming at (0, 1, 0) makes this (0, 0, 1), and aiming at (0, -1, 0) makes it (0, 0,
            // -1); in both cases x cross y gives z = (1, 0, 0), so the side axis does not flip.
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
        // The up direction was only a hint and need not be perpendicular to the aim. Taking y anew
        // from z and x makes the three axes orthogonal while x keeps pointing exactly at the
        // target.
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
        // The aim replaces the whole global rotation, including the node's own and the parent's,
        // and is then corrected by the post-target rotation. Translation and scaling stay as
        // worked out above.
        grm = rows * post;
    }

    transform.GTRSM2GX(state->mGX, gt, grm, gsm);
}

void ZozAnimEvalClassic::ComputeLocalTransform(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                               ZozAnimStack*, ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    ZozNode* parent = node->GetParent();
    ComputeLocalWithParent(state, parent ? GetNodeEvalState(parent, time, pivotSet, applyTarget, false) : nullptr);
}

// The local matrix is derived from the global one, so it includes limits, pivots and the aim at a
// target. With a parent moved to x = 10 and a node at a global x of 12, the inverse leaves a local
// x of 2. Both global matrices must be ready first.
void ZozAnimEvalClassic::ComputeLocalWithParent(ZozNodeEvalState* state, ZozNodeEvalState* parentState)
{
    if (!parentState) {
        state->mLX = state->mGX;
        return;
    }
    std::optional<NodeInputs> local;
    state->mLX = ParentBasis(parentState, local).mInverse * state->mGX;
}

// Entry point for a node's matrices. A null state is ignored, and a null node gets identity
// matrices and counts as evaluated. For a chain A, B, C with C asked for, B and then A are queued,
// and the work runs A, B, C.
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
    // A chain that leads back to a node under evaluation (a target below it, a cycle of parents) takes that
    // node's state as it stands rather than evaluating it again without end.
    if (state->mEvaluating)
        return;
    EvalClassicEvaluatingMark mark(state);
    PrepareLayers(time);

    // The ancestors not yet evaluated go first, from the top down, so each finds its parent ready: a chain of
    // any depth is evaluated without a stack as deep. Waiting ancestors count as under evaluation.
    const int base = mPending.GetCount();
    // Should an exception leave the method, ancestors still waiting would keep their mark and be
    // skipped from then on; this takes the marks off again.
    ZozRollback unwind([this, base] {
        while (mPending.GetCount() > base)
            mPending.RemoveLast().mState->mEvaluating = false;
    });
    for (NodeInputs* inputs = PrepareNodeInputs(state, node); inputs && inputs->mParent;) {
        ZozNodeEvalState* parentState = inputs->mParentState;
        if (!parentState || parentState->mEvaluated || parentState->mEvaluating)
            break;
        // If the entry can't be added the walk ends early. The ancestors above are then reached by
        // recursion, through the check of the parent in EvaluateNodeNow.
        if (mPending.Add(PendingNode{inputs->mParent, parentState}) < 0)
            break;
        parentState->mEvaluating = true;
        inputs = PrepareNodeInputs(parentState, inputs->mParent);
    }
    while (mPending.GetCount() > base) {
        // Taken by value, since a nested evaluation may add to mPending and move its storage. The
        // entry is now out of the rollback's reach, so the guard below takes over its mark.
        PendingNode pending = mPending.RemoveLast();
        pending.mState->mEvaluating = false;
        EvalClassicEvaluatingMark pendingMark(pending.mState);
        EvaluateNodeNow(pending.mState, pending.mNode, time, pivotSet, applyTarget);
    }
    unwind.Dismiss();
    EvaluateNodeNow(state, node, time, pivotSet, applyTarget);
}

// Evaluates one node whose parent is normally ready. The order is fixed: pivots, layers, inputs,
// then T, R and S, the inherit type, the global matrix and from it the local one.
void ZozAnimEvalClassic::EvaluateNodeNow(ZozNodeEvalState* state, ZozNode* node, const ZozTime& time,
                                         ZozNode::EPivotSet pivotSet, bool applyTarget)
{
    if (pivotSet == ZozNode::eDestinationPivotSet)
        node->PivotSetToZedTransform(ZozNode::eDestinationPivotSet);
    // Loading the pivots sets properties, which flushes: the layers and inputs are looked at after it.
    PrepareLayers(time);
    NodeInputs* inputs = PrepareNodeInputs(state, node);
    bool animated = mLayersAnimate && mActiveLayers.GetCount() > 0;
    // Without animation only the static values are needed, and the inputs hold those in any case.
    // The slower lookup is left for animated nodes whose curve nodes could not be remembered.
    if (inputs && (inputs->mRemembered || !animated))
        ComputeTRSLocalRemembered(state, node, *inputs, time);
    else
        ComputeTRSLocal(state, node, time, mLayersStack);
    ZozTransform& transform = state->mTransform ? *state->mTransform : node->GetTransform();
    // Has to be set on the transform before the global matrix is computed, as it governs how the
    // parent's scaling reaches this node.
    transform.SetInheritType(inputs ? inputs->mInheritType : node->InheritType.Get());

    ZozNodeEvalState* parentState = nullptr;
    ZozNode* parent = inputs ? inputs->mParent : node->GetParent();
    if (parent) {
        parentState = inputs ? inputs->mParentState : GetEvalState(time)->GetNodeEvalState(parent);
        // Catches a parent that the queue did not cover. A parent still under evaluation is part
        // of a cycle, and its matrix is taken as it stands.
        if (!parentState->mEvaluated && !parentState->mEvaluating)
            EvaluateNodeTransform(parentState, parent, time, pivotSet, applyTarget);
    }
    ComputeGlobalWithParent(state, node, parentState, time, pivotSet, applyTarget);
    ComputeLocalWithParent(state, parentState);
    // The destination pivots were loaded into the node's transform only for this evaluation; the
    // source pivots go back in so that later users of the transform find them.
    if (pivotSet == ZozNode::eDestinationPivotSet)
        node->PivotSetToZedTransform(ZozNode::eSourcePivotSet);
    state->mEvaluated = true;
}

// Reads the active layers once, with weight and modes, for the nodes that follow. It returns early
// while generation and stamp are unchanged, but sets mCache before that, because PrepareNodeInputs
// reads it.
void ZozAnimEvalClassic::PrepareLayers(const ZozTime& time)
{
    ZozAnimEvalState* cache = GetEvalState(time);
    mCache = cache;
    // The stamp also tells that no layer or stack was destroyed since.
    if (mLayersReady && mLayersGeneration == cache->GetGeneration() && mLayersStamp == ZozChangeStamp())
        return;
    ZozScene* scene = GetScene();
    ZozAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
    bool animate = stack && time != ZozTime(ZozTime::sInfinite) && layerCount > 0;
    // Only the makeup of the list counts as a change: the stack, the layers in it and whether they
    // animate. A weight that varies with time does not, so the nodes' remembered curve nodes stay
    // usable from one time to the next.
    bool changed = !mLayersReady || stack != mLayersStack || animate != mLayersAnimate;
    int count = 0;
    if (animate) {
        for (int l = 0; l < layerCount; ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            if (!layer || layer->Mute.Get() || layer->GetMemberCount() <= 0)
                continue;
            if (count >= mActiveLayers.GetCount()) {
                if (mActiveLayers.Add(ActiveLayer()) < 0)
                    break;
                changed = true;
            }
            ActiveLayer& active = mActiveLayers[count++];
            // Compared before the entry is reset. The reset also empties the entry's remembered
            // bypass answers, which belonged to the earlier reading.
            changed = changed || active.mLayer != layer;
            active = ActiveLayer();
            active.mLayer = layer;
            active.mWeight = LayerWeight(layer, time);
            active.mMode = layer->BlendMode.Get();
            active.mRotationAccumulation = layer->RotationAccumulationMode.Get();
            active.mScaleAccumulation = layer->ScaleAccumulationMode.Get();
        }
    }
    if (count != mActiveLayers.GetCount()) {
        changed = true;
        mActiveLayers.Resize(count);
    }
    // A new number makes the inputs of each node refill at their next use, with no need to visit
    // the nodes here.
    if (changed)
        ++mLayerListId;
    mLayersStack = stack;
    mLayersAnimate = animate;
    // Read at the end: the weights' own lookups may have moved it on.
    mLayersGeneration = cache->GetGeneration();
    mLayersStamp = ZozChangeStamp();
    mLayersReady = true;
}

// The layer's blend mode for a data type, with the bypass answer kept for up to three types,
// enough for translation, rotation and scaling. Further types still get a right answer but are
// asked for each time.
ZozAnimLayer::EBlendMode ZozAnimEvalClassic::LayerMode(ActiveLayer& layer, EZozType type)
{
    for (int i = 0; i < layer.mBypassCount; ++i)
        if (layer.mBypassTypes[i] == type)
            return layer.mBypass[i] ? ZozAnimLayer::eBlendOverride : layer.mMode;
    bool bypass = layer.mLayer->GetBlendModeBypass(type);
    if (layer.mBypassCount < 3) {
        layer.mBypassTypes[layer.mBypassCount] = type;
        layer.mBypass[layer.mBypassCount] = bypass;
        ++layer.mBypassCount;
    }
    return bypass ? ZozAnimLayer::eBlendOverride : layer.mMode;
}

// Returns the node's inputs, refilled if any of the reuse conditions fails. The object is refilled
// in place, so pointers to it stay valid, but pointers into its arrays do not. PrepareLayers must
// have run.
ZozAnimEvalClassic::NodeInputs* ZozAnimEvalClassic::PrepareNodeInputs(ZozNodeEvalState* state, ZozNode* node)
{
    ZozAnimEvalState* cache = mCache;
    NodeInputs* inputs = static_cast<NodeInputs*>(state->mInputs.get());
    if (inputs && inputs->mFilled && !state->mInputsStale && inputs->mStamp == ZozChangeStamp() &&
        inputs->mLookupEpoch == cache->GetLookupEpoch() && inputs->mLayerListId == mLayerListId)
        return inputs;
    if (!inputs) {
        inputs = ZozNew<NodeInputs>();
        state->mInputs.reset(inputs);
    }
    // Cleared before the reads and not after, so that a change reported while they run marks the
    // inputs stale again.
    state->mInputsStale = false;
    inputs->mFilled = false;
    // A refill discards the parts derived from the matrix too, so the next child recomputes them.
    inputs->mBasisValid = false;
    inputs->mRemembered = false;
    for (int i = 0; i < 3; ++i) {
        inputs->mTypes[i] = eZozUndefined;
        inputs->mFound[i] = false;
    }
    inputs->mCurveNodes.Resize(0);
    inputs->mChannels.Resize(0);
    inputs->mParent = node->GetParent();
    inputs->mParentState = inputs->mParent ? cache->GetNodeEvalState(inputs->mParent) : nullptr;
    inputs->mStatic[0] = ZozVector4(node->LclTranslation.Get());
    inputs->mStatic[1] = ZozVector4(node->LclRotation.Get());
    inputs->mStatic[2] = ZozVector4(node->LclScaling.Get());
    inputs->mActive[0] = node->TranslationActive.Get();
    inputs->mActive[1] = node->RotationActive.Get();
    inputs->mActive[2] = node->ScalingActive.Get();
    inputs->mInheritType = node->InheritType.Get();

    if (mLayersAnimate && mActiveLayers.GetCount() > 0) {
        ZozProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        // Only this evaluator's own lookups are flushed here; another's are looked up on every evaluation.
        inputs->mRemembered = properties[0]->GetAnimationEvaluator() == this;
        for (int l = 0; inputs->mRemembered && l < mActiveLayers.GetCount(); ++l) {
            for (int i = 0; i < 3; ++i) {
                ZozAnimCurveNode* curveNode = properties[i]->GetCurveNode(mActiveLayers[l].mLayer, false);
                // An entry is added even where the layer has no curve node for the property. That
                // keeps three entries per layer, which the lookup by 3 * layer + which relies on.
                NodeInputs::CurveNode entry{curveNode, inputs->mChannels.GetCount(), 0};
                if (curveNode) {
                    inputs->mFound[i] = true;
                    unsigned int c = 0;
                    for (ZozPropertyHandle child = curveNode->mChannels.GetPropertyHandle().GetChild(); child.Valid();
                         child = child.GetSibling(), ++c) {
                        ZozProperty channel(child);
                        ZozAnimCurve* curve = channel.IsValid() ? channel.GetSrcObject<ZozAnimCurve>(0) : nullptr;
                        // The channel's own value is read now, so evaluating the channel later
                        // needs no property access.
                        double value = curve ? 0.0 : channel.Get<double>();
                        // If memory runs out the list has gaps and must not be used; clearing
                        // mRemembered sends the node to ComputeTRSLocal instead.
                        if (inputs->mChannels.Add(NodeInputs::Channel{curve, curveNode->GetLastKeyHint(c), value}) < 0)
                            inputs->mRemembered = false;
                    }
                    entry.mChannelCount = int(c);
                }
                if (inputs->mCurveNodes.Add(entry) < 0)
                    inputs->mRemembered = false;
            }
        }
        if (inputs->mRemembered)
            for (int i = 0; i < 3; ++i)
                inputs->mTypes[i] = properties[i]->GetPropertyDataType().GetType();
    }
    // Taken after the reads, which may make cached views or the default evaluator.
    inputs->mStamp = ZozChangeStamp();
    inputs->mLookupEpoch = cache->GetLookupEpoch();
    inputs->mLayerListId = mLayerListId;
    inputs->mFilled = true;
    return inputs;
}

// Puts one curve node's values into mLayerValues and returns their number, or 0 if there is
// nothing to blend. The values last until the next call fills the array.
int ZozAnimEvalClassic::EvaluateRememberedCurveNode(NodeInputs& inputs, int layer, int which, const ZozTime& time)
{
    // For the third active layer (2) and scaling (2) the index is 3 * 2 + 2 = 8.
    const NodeInputs::CurveNode& entry = inputs.mCurveNodes[3 * layer + which];
    int channels = entry.mChannelCount;
    if (!entry.mNode || channels <= 0)
        return 0;
    if (mLayerValues.GetCount() < channels && !mLayerValues.Resize(channels))
        return 0;
    double* values = mLayerValues.GetArray();
    // With quaternion interpolation the channels depend on one another and can't be evaluated one
    // at a time, so the node does it as a whole.
    if (entry.mNode->GetQuaternionInterpolation() != 0) {
        entry.mNode->Evaluate(values, time);
        return channels;
    }
    const NodeInputs::Channel* channel = &inputs.mChannels[entry.mFirstChannel];
    for (int c = 0; c < channels; ++c, ++channel)
        values[c] = channel->mCurve ? double(channel->mCurve->Evaluate(time, channel->mHint)) : channel->mValue;
    return channels;
}

// Blends T, R and S from the remembered channels, with weights and modes read once by
// PrepareLayers. Its blending rules have to stay in step with ComputeTRSLocal, or a node's result
// would depend on which path it took.
void ZozAnimEvalClassic::ComputeTRSLocalRemembered(ZozNodeEvalState* state, ZozNode* node, NodeInputs& inputs,
                                                   const ZozTime& time)
{
    const int layers = mLayersAnimate ? mActiveLayers.GetCount() : 0;
    const bool found[3] = {layers > 0 && inputs.mFound[0], layers > 0 && inputs.mFound[1],
                           layers > 0 && inputs.mFound[2]};
    // A property animated in an active layer starts from (0, 0, 0, 1): its static value is not needed.
    const ZozVector4 start(0.0, 0.0, 0.0, 1.0);
    ZozVector4 T = found[0] ? start : inputs.mStatic[0];
    ZozVector4 R = found[1] ? start : inputs.mStatic[1];
    ZozVector4 S = found[2] ? start : inputs.mStatic[2];
    if (found[0] || found[1] || found[2]) {
        ZozVector4* vectors[3] = {&T, &R, &S};
        for (int l = 0; l < layers; ++l) {
            for (int i = 0; i < 3; ++i) {
                int channels = EvaluateRememberedCurveNode(inputs, l, i, time);
                if (channels <= 0)
                    continue;
                double* layerValues = mLayerValues.GetArray();
                double* values = &(*vectors[i])[0];
                // Index 0 is the first active layer, whether or not it animates this property. A
                // property that only a later layer animates is blended onto the start value.
                if (l == 0) {
                    // The first active layer replaces, without weight or blend mode.
                    for (int c = 0; c < channels && c < 4; ++c)
                        values[c] = layerValues[c];
                    continue;
                }
                ActiveLayer& layer = mActiveLayers[l];
                // The weight and modes come from the layer entry, but the bypass depends on the
                // property's data type, so the mode is settled per property.
                ZozAnimLayer::EBlendMode mode = LayerMode(layer, inputs.mTypes[i]);
                if (i == 2) {
                    BlendScaling(values, 3, layerValues, channels, layer.mWeight, mode, layer.mScaleAccumulation);
                } else if (i == 1) {
                    int order = state->mTransform ? int(state->mTransform->GetRotationOrder().GetOrder()) : 0;
                    BlendRotation(values, 3, layerValues, channels, layer.mWeight, mode, layer.mRotationAccumulation,
                                  order);
                } else {
                    BlendSimple(values, 3, layerValues, channels, layer.mWeight, mode);
                }
            }
        }
    }
    ApplyTRSLimits(state, node, T, R, S, inputs.mActive);
}

// Evaluates any property of 1, 2, 3, 4 or 16 components as doubles. All active layers blend by the
// simple rule, the first one included: a lone additive layer at weight 50 with a curve value of 10
// gives 5. For other component counts the state is left as it is and not marked evaluated.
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
    // This array is separate from mLayerValues because BlendPropertyEvalWithLayer fills that one
    // while it blends into this one.
    if (mPropertyValues.GetCount() < n && !mPropertyValues.Resize(n))
        return;
    double* values = mPropertyValues.GetArray();
    for (int i = 0; i < n; ++i)
        values[i] = 0.0;
    // The static value is read in any case and is the result when no unmuted layer animates the
    // property or the time is infinite.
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
        // As with the node's T, R and S, an animated property starts from zero, so its static
        // value does not add to the layers.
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
        state->mValue->SetDetached(values, doubles);
    state->mEvaluated = true;
}

} // namespace zudavi
