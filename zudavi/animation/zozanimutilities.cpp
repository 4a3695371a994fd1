/*
 * Bridges the object-level curves and curve nodes to the KFCurve and KFCurveNode engine, and
 * offers edits that span whole properties, objects or scenes. CurveNodeIntfce and CurveIntfce wrap
 * untyped handles and cast them back on each call, answering with a neutral value when the handle
 * is null. Resampling evaluates a curve at regular times and rewrites keys between KeyModifyBegin
 * and KeyModifyEnd. The remaining functions share or split animation by walking layers, nodes,
 * channels and curves, and tie time warps and layered engine nodes back to the object-level nodes.
 */
#include "zudavi/animation/zozanimutilities.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurveplot.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/animation/kfcurveutils.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"
#include "zudavi/animation/zozanimcurvefilterresample.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertyflags.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozscene.h"

#include <cmath>
#include <cstring>

namespace zudavi {

namespace {

// The handle carries no type, so it must have come from a KFCurveNode pointer; nothing here can
// check that.
KFCurveNode* UtilitiesNode(void* handle)
{
    return static_cast<KFCurveNode*>(handle);
}

// Equal within double epsilon, compared as doubles.
bool UtilitiesEqual(double x, double y)
{
    // Two one-sided comparisons are used instead of a difference. Two equal infinities therefore
    // count as equal, where subtracting them would give NaN.
    return !(x > y + kZozEpsilon) && !(y - kZozEpsilon > x);
}

bool UtilitiesCurveAnimated(ZozAnimCurveNode* node, unsigned channel)
{
    // Only the first curve of the channel is looked at, and a curve without keys does not count as
    // animation.
    ZozAnimCurve* curve = node ? node->GetCurve(channel, 0) : nullptr;
    return curve && curve->KeyGetCount() > 0;
}

KFCurve* UtilitiesEngine(ZozAnimCurve& curve)
{
    // Only a ZozAnimCurveKFCurve has an engine curve behind it; any other kind of curve gives
    // null.
    auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(&curve);
    return keyed ? keyed->GetKFCurve() : nullptr;
}

} // namespace

// ==== Legacy node handles ====

const char* ZozAnimUtilities::CurveNodeIntfce::GetTimeWarpName() const
{
    return mHandle ? UtilitiesNode(mHandle)->GetTimeWarpName() : nullptr;
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CurveNodeIntfce::GetTimeWarp()
{
    // A null result is wrapped as well, so calls can be chained: methods on a wrapper with a null
    // handle do nothing or return a neutral value.
    return CurveNodeIntfce(mHandle ? UtilitiesNode(mHandle)->TimeWarpGet() : nullptr);
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CurveNodeIntfce::GetLayer(int index)
{
    return CurveNodeIntfce(mHandle ? UtilitiesNode(mHandle)->GetLayerNode(index) : nullptr);
}

int ZozAnimUtilities::CurveNodeIntfce::GetCount()
{
    return mHandle ? UtilitiesNode(mHandle)->GetCount() : 0;
}

void* ZozAnimUtilities::CurveNodeIntfce::GetHandle(unsigned int index)
{
    // The null test must stay first, and the unsigned comparison leaves a single upper bound to
    // check before the index is cast back to int.
    if (!mHandle || index >= unsigned(GetCount()))
        return nullptr;
    return UtilitiesNode(mHandle)->Get(int(index));
}

void* ZozAnimUtilities::CurveNodeIntfce::GetCurveHandle(int index)
{
    if (!mHandle)
        return nullptr;
    KFCurveNode* node = UtilitiesNode(mHandle);
    // Index -1 means the curve of this node itself, while 0 and up mean the curve of that child.
    // SetCurveHandle uses the same numbering.
    if (index == -1)
        return node->FCurveGet();
    if (index >= 0 && index < GetCount())
        if (KFCurveNode* child = node->Get(index))
            return child->FCurveGet();
    return nullptr;
}

void ZozAnimUtilities::CurveNodeIntfce::SetCurveHandle(void* curve, int index)
{
    if (!mHandle)
        return;
    KFCurveNode* node = UtilitiesNode(mHandle);
    // An index below -1 or past the last child, or an empty child slot, leaves everything
    // unchanged.
    if (index == -1)
        node->FCurveSet(static_cast<KFCurve*>(curve), false);
    else if (index >= 0 && index < GetCount())
        if (KFCurveNode* child = node->Get(index))
            child->FCurveSet(static_cast<KFCurve*>(curve), false);
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CurveNodeIntfce::FindRecursive(const char* name)
{
    if (!mHandle || !name)
        return CurveNodeIntfce();
    return CurveNodeIntfce(UtilitiesNode(mHandle)->FindRecursive(name));
}

// ==== Curve handles ====

ZozAnimUtilities::CurveIntfce::CurveIntfce(ZozAnimCurve* curve) : mHandle(nullptr), mIsObjectCurve(false)
{
    // A null curve, or one without an engine curve, fails the cast and leaves the handle null.
    if (auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(curve)) {
        // The pointer is stored as void* from exactly this type, and the flag records it. Every
        // later static_cast relies on the pair, so the two must change together.
        mHandle = keyed;
        mIsObjectCurve = true;
    }
}

void* ZozAnimUtilities::CurveIntfce::GetCurveHandle()
{
    if (!mHandle)
        return nullptr;
    // Gives the engine curve in both cases: an object curve is asked for the one it wraps, while a
    // plain handle already is one. GetValue, SetValue and CopyFrom rely on this to work on either
    // kind.
    return mIsObjectCurve ? static_cast<ZozAnimCurveKFCurve*>(mHandle)->GetKFCurve() : mHandle;
}

float ZozAnimUtilities::CurveIntfce::GetValue()
{
    KFCurve* engine = static_cast<KFCurve*>(GetCurveHandle());
    return engine ? engine->GetValue() : 0.0f;
}

void ZozAnimUtilities::CurveIntfce::SetValue(float value)
{
    if (KFCurve* engine = static_cast<KFCurve*>(GetCurveHandle()))
        engine->SetValue(value);
}

int ZozAnimUtilities::CurveIntfce::KeyGetCount()
{
    if (!mHandle)
        return 0;
    // The flag must be tested before the cast, since the two possible targets are unrelated types
    // behind the same void pointer.
    if (mIsObjectCurve)
        return static_cast<ZozAnimCurveKFCurve*>(mHandle)->KeyGetCount();
    return static_cast<KFCurve*>(mHandle)->KeyGetCount();
}

void ZozAnimUtilities::CurveIntfce::SetCurveHandle(void* curve)
{
    // Only an object curve can be given another engine curve. For a plain engine handle the call
    // does nothing, and the wrapper keeps its handle.
    if (mHandle && mIsObjectCurve)
        static_cast<ZozAnimCurveKFCurve*>(mHandle)->SetKFCurve(static_cast<KFCurve*>(curve));
}

int ZozAnimUtilities::CurveIntfce::GetPreExtrapolation()
{
    // Without a curve the answer is constant extrapolation, and the matching count below is 0.
    if (!mHandle)
        return ZozAnimCurveBase::eConstant;
    if (mIsObjectCurve)
        return int(static_cast<ZozAnimCurveKFCurve*>(mHandle)->GetPreExtrapolation());
    return static_cast<KFCurve*>(mHandle)->GetPreExtrapolation();
}

int ZozAnimUtilities::CurveIntfce::GetPostExtrapolation()
{
    if (!mHandle)
        return ZozAnimCurveBase::eConstant;
    if (mIsObjectCurve)
        return int(static_cast<ZozAnimCurveKFCurve*>(mHandle)->GetPostExtrapolation());
    return static_cast<KFCurve*>(mHandle)->GetPostExtrapolation();
}

int ZozAnimUtilities::CurveIntfce::GetPreExtrapolationCount()
{
    if (!mHandle)
        return 0;
    if (mIsObjectCurve)
        return int(static_cast<ZozAnimCurveKFCurve*>(mHandle)->GetPreExtrapolationCount());
    return static_cast<KFCurve*>(mHandle)->GetPreExtrapolationCount();
}

int ZozAnimUtilities::CurveIntfce::GetPostExtrapolationCount()
{
    if (!mHandle)
        return 0;
    if (mIsObjectCurve)
        return int(static_cast<ZozAnimCurveKFCurve*>(mHandle)->GetPostExtrapolationCount());
    return static_cast<KFCurve*>(mHandle)->GetPostExtrapolationCount();
}

// ==== Questions ====

bool ZozAnimUtilities::IsAnimated(ZozObject* object)
{
    if (!object)
        return false;
    ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    // Walks every descendant of the root property, so nested properties are covered too. One keyed
    // channel ends the search.
    for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
        ZozProperty property(h);
        if (!property.GetFlag(ZozPropertyFlags::eAnimatable))
            continue;
        // Only the first curve node of a property is asked, whichever layer it belongs to.
        ZozAnimCurveNode* node = property.GetSrcObject<ZozAnimCurveNode>(0);
        if (!node)
            continue;
        for (unsigned c = 0; c < node->GetChannelsCount(); ++c)
            if (UtilitiesCurveAnimated(node, c))
                return true;
    }
    return false;
}

bool ZozAnimUtilities::IsChannelAnimated(ZozObject* object, const char* propertyName, const char* channelName)
{
    if (!object || !propertyName)
        return false;
    ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
        ZozProperty property(h);
        const char* name = property.GetNameAsCStr();
        // The first property with this name settles the answer, since every path after the match
        // returns. A later property with the same name is not consulted.
        if (!name || std::strcmp(name, propertyName) != 0)
            continue;
        if (!property.IsValid() || !property.GetFlag(ZozPropertyFlags::eAnimatable))
            return false;
        ZozAnimCurveNode* node = property.GetSrcObject<ZozAnimCurveNode>(0);
        if (!node)
            return false;
        const int channel = node->GetChannelIndex(channelName);
        // An unknown channel name comes back as a negative index, which must be caught before the
        // cast to unsigned.
        return channel >= 0 && UtilitiesCurveAnimated(node, unsigned(channel));
    }
    return false;
}

bool ZozAnimUtilities::CompareCurves(ZozAnimCurve* a, ZozAnimCurve* b)
{
    // A missing curve never matches, so two null curves compare as different.
    if (!a || !b)
        return false;
    if (!UtilitiesEqual(a->GetValue(), b->GetValue()))
        return false;
    const int count = a->KeyGetCount();
    if (count != b->KeyGetCount())
        return false;
    for (int i = 0; i < count; ++i) {
        // Times are compared in seconds with the same tolerance as values, while the interpolation
        // type must match exactly.
        if (!UtilitiesEqual(a->KeyGetTime(i).GetSecondDouble(), b->KeyGetTime(i).GetSecondDouble()) ||
            !UtilitiesEqual(a->KeyGetValue(i), b->KeyGetValue(i)) ||
            a->KeyGetInterpolation(i) != b->KeyGetInterpolation(i))
            return false;
        // Tangents matter only for cubic keys, so any other key is settled by time, value and
        // interpolation.
        if (a->KeyGetInterpolation(i) != ZozAnimCurveDef::eInterpolationCubic)
            continue;
        const int mode = a->KeyGetTangentMode(i, false);
        if (mode != b->KeyGetTangentMode(i, false))
            return false;
        // The number of leading data slots to compare depends on the tangent mode: a TCB key
        // compares slots 0, 1 and 2, a user or break key slots 0 and 1, and any other mode none.
        const int data = mode == ZozAnimCurveDef::eTangentTCB                                              ? 3
                         : mode == ZozAnimCurveDef::eTangentUser || mode == ZozAnimCurveDef::eTangentBreak ? 2
                                                                                                           : 0;
        const ZozAnimCurveKey ka = a->KeyGet(i);
        const ZozAnimCurveKey kb = b->KeyGet(i);
        for (int d = 0; d < data; ++d) {
            const auto index = ZozAnimCurveDef::EDataIndex(d);
            if (!UtilitiesEqual(ka.GetDataFloat(index), kb.GetDataFloat(index)))
                return false;
        }
    }
    return true;
}

// ==== Resampling ====

void ZozAnimUtilities::Resample(ZozAnimCurve& source, ZozAnimCurve& destination, const ZozTime& start,
                                const ZozTime& stop, const ZozTime& period,
                                ZozAnimCurveDef::EInterpolationType interpolation,
                                ZozAnimCurveDef::ETangentMode tangentMode, bool addStopKey)
{
    // The destination is cleared before the source is read, so one curve cannot serve as both. A
    // rejected range returns before that, leaving the destination's keys intact.
    if (&source == &destination || ZozAnimResampleCount(start, stop, period) < 0)
        return;
    const int64_t span = stop.Get() - start.Get();
    // Counts the samples that fit, start included. A span of 10 with period 4 gives 10 / 4 + 1 = 3
    // samples at offsets 0, 4 and 8. The remainder 2 then allows a fourth key at stop when
    // addStopKey is set; a span of 8 has no remainder and needs none.
    const int64_t n = span / period.Get() + 1;
    const bool extra = addStopKey && span % period.Get() > 0;
    destination.KeyClear();
    destination.ResizeKeyBuffer(int(n + (extra ? 1 : 0)));
    destination.KeyModifyBegin();
    // The hint is passed by address to each evaluation and kept between samples, which are taken
    // in rising time order.
    int hint = -1;
    auto sample = [&](int index, ZozTime t) {
        destination.KeySet(index, t, source.Evaluate(t, &hint), interpolation, tangentMode, 0.0f, 0.0f,
                           ZozAnimCurveDef::eWeightedNone, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                           ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_VELOCITY,
                           ZozAnimCurveDef::sDEFAULT_VELOCITY);
    };
    for (int64_t i = 0; i < n; ++i)
        sample(int(i), start + ZozTime(i * period.Get()));
    if (extra)
        sample(int(n), stop);
    destination.KeyModifyEnd();
}

void ZozAnimUtilities::Resample(ZozAnimCurve& source, ZozAnimCurve& destination, const ZozTime& start,
                                const ZozTime& stop, const ZozTime& period, bool addStopKey)
{
    // Works on the same grid as the overload above, but takes interpolation and tangent mode from
    // the source key that governs each sample time.
    if (&source == &destination || ZozAnimResampleCount(start, stop, period) < 0)
        return;
    const int64_t span = stop.Get() - start.Get();
    const int64_t n = span / period.Get() + 1;
    const bool extra = addStopKey && span % period.Get() > 0;
    const int count = source.KeyGetCount();
    destination.KeyClear();
    destination.ResizeKeyBuffer(int(n + (extra ? 1 : 0)));
    destination.KeyModifyBegin();
    int hint = -1;
    int findHint = -1;
    auto sample = [&](int index, ZozTime t) {
        // These defaults hold when the sample lies outside the source's keys or the source has
        // none.
        auto interpolation = ZozAnimCurveDef::eInterpolationCubic;
        int tangent = ZozAnimCurveDef::eTangentAuto;
        bool user = false;
        float right = 0.0f, left = 0.0f;
        const double k = source.KeyFind(t, &findHint);
        // With no keys the upper bound is -1, so the test fails whatever KeyFind returns, and no
        // key is read.
        if (k >= 0.0 && k <= double(count - 1)) {
            // The position is fractional and truncation picks the key to its left: 2.6 lies
            // between keys 2 and 3 and uses key 2.
            const int j = int(k);
            interpolation = source.KeyGetInterpolation(j);
            const int basic = source.KeyGetTangentMode(j, false);
            if (interpolation != ZozAnimCurveDef::eInterpolationCubic) {
                tangent = basic;
            } else {
                // TCB becomes auto because the TCB parameters of the source key are not carried
                // over to the new one. The bits under 0x6000 are taken from the extended mode and
                // added back, as the basic mode is read without them.
                tangent = (basic == ZozAnimCurveDef::eTangentTCB ? int(ZozAnimCurveDef::eTangentAuto) : basic) |
                          (source.KeyGetTangentMode(j, true) & 0x6000);
                if (basic == ZozAnimCurveDef::eTangentUser || basic == ZozAnimCurveDef::eTangentBreak) {
                    user = true;
                    // The slopes are measured at the sample time and not copied from the key,
                    // because the sample may fall anywhere between two keys.
                    right = source.EvaluateRightDerivative(t);
                    left = source.EvaluateLeftDerivative(t);
                }
            }
        }
        destination.KeySet(index, t, source.Evaluate(t, &hint), interpolation, ZozAnimCurveDef::ETangentMode(tangent),
                           right, left, ZozAnimCurveDef::eWeightedNone, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                           ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_VELOCITY,
                           ZozAnimCurveDef::sDEFAULT_VELOCITY);
        // The derivative setters address the key by index, so they can run only after KeySet has
        // written it.
        if (user) {
            destination.KeySetRightDerivative(index, right);
            destination.KeySetLeftDerivative(index, left);
        }
    };
    for (int64_t i = 0; i < n; ++i)
        sample(int(i), start + ZozTime(i * period.Get()));
    if (extra)
        sample(int(n), stop);
    destination.KeyModifyEnd();
}

void ZozAnimUtilities::Resample(ZozAnimCurve& curve, const ZozTime& period, ZozTime start, ZozTime stop, bool snapStart)
{
    if (period.Get() <= 0 || !(start < stop))
        return;
    const int count = curve.KeyGetCount();
    // An open end is replaced by the curve's own first or last key. Without keys, an open stop
    // collapses onto start and the range test further down returns with the curve unchanged.
    if (start.Get() == ZozTime::sMinusInfinite)
        start = count > 0 ? curve.KeyGetTime(0) : ZozTime(0);
    if (stop.Get() == ZozTime::sInfinite)
        stop = count > 0 ? curve.KeyGetTime(count - 1) : start;
    // Moves start up to the next multiple of period: 10 with period 4 leaves 2, so it becomes 10 -
    // 2 + 4 = 12. A start inside the first period, such as 3, fails the last condition and stays
    // where it is.
    const int64_t r = start.Get() % period.Get();
    if (snapStart && r != 0 && start.Get() - r > 0)
        start = ZozTime(start.Get() - r + period.Get());
    // The range is tested again because filling in open ends or snapping may have moved start to
    // or past stop.
    if (!(start < stop) || ZozAnimResampleCount(start, stop, period) < 0)
        return;
    // The curve is rewritten in place, so its shape has to be read from a deep copy. If the copy
    // cannot be made, the function returns before any key is cleared.
    ZozOwnedDestroyable<ZozAnimCurve> copy(static_cast<ZozAnimCurve*>(curve.Clone(ZozObject::eDeepClone)));
    if (!copy)
        return;
    curve.KeyClear();
    curve.KeyModifyBegin();
    int hint = -1;
    for (ZozTime t = start; t <= stop; t = t + period) {
        ZozAnimCurveKey key;
        key.Set(t, copy->Evaluate(t, &hint));
        curve.KeyAdd(t, key);
        // Leaves the loop while the next step would pass stop, so t + period is never computed
        // beyond it. From 0 to 10 with period 4 the keys are 0, 4 and 8; stop gets a key only when
        // it falls on the grid.
        if (stop.Get() - t.Get() < period.Get())
            break;
    }
    curve.KeyModifyEnd();
}

// ==== Legacy node management ====

void ZozAnimUtilities::SetTimeWarpSet(ZozMultiMap* set)
{
    KFCurve_SetTWSet(set);
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CreateCurveNode(const char* name)
{
    return CurveNodeIntfce(KFCurveNodeCreate(name, static_cast<KDataType*>(nullptr), 0, 0));
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CreateCurveNode(ZozIO* io)
{
    return CurveNodeIntfce(io ? KFCurveNodeCreate(io, false, false) : nullptr);
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CreateCurveNode(ZozIO* io, CurveNodeIntfce& parent, bool flag)
{
    if (!io)
        return CurveNodeIntfce();
    return CurveNodeIntfce(KFCurveNodeCreate(io, UtilitiesNode(parent.GetHandle()), flag, true, false));
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::CreateTimeWarpNode(ZozAnimCurve* curve, const char* name)
{
    auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(curve);
    if (!keyed)
        return CurveNodeIntfce();
    const char* own = keyed->GetName();
    // The curve's own name wins, and the name passed in is used only when that one is null or
    // empty.
    const char* warpName = own && own[0] ? own : name;
    KFCurveNode* node = KFCurveNodeCreate("", warpName, "TimeWarp", 0, 0);
    if (!node)
        return CurveNodeIntfce();
    node->FCurveSet(keyed->GetKFCurve(), false);
    // The reference count is raised before the handle goes out; the CreateCurveNode overloads
    // above do not do this, so the two kinds of handle do not start with the same count.
    node->IncReferenceCount();
    return CurveNodeIntfce(node);
}

ZozAnimUtilities::CurveNodeIntfce ZozAnimUtilities::GrabCurveNode(ZozAnimCurveNode* node)
{
    // Passes on the engine node held by the object-level node; ReleaseCurveNode is its counterpart
    // and takes the same object-level node, not the wrapper.
    return CurveNodeIntfce(node ? node->GetKFCurveNode(false) : nullptr);
}

void ZozAnimUtilities::ReleaseCurveNode(ZozAnimCurveNode* node)
{
    if (node)
        node->ReleaseKFCurveNode();
}

void ZozAnimUtilities::RestrieveCurveNode(CurveNodeIntfce& node, ZozIO* io)
{
    if (io && node.GetHandle())
        UtilitiesNode(node.GetHandle())->ZozInternalRetrieve(io, false, false, false);
}

void ZozAnimUtilities::StoreCurveNode(CurveNodeIntfce& node, ZozIO* io)
{
    if (io && node.GetHandle())
        UtilitiesNode(node.GetHandle())->ZozStore(io, false, true, true, "Channel", true, 4005);
}

void ZozAnimUtilities::DestroyCurveNode(CurveNodeIntfce& node)
{
    KFCurveNode* legacy = UtilitiesNode(node.GetHandle());
    if (!legacy)
        return;
    // A node without children lets go of its curve first, so Destroy no longer finds the curve
    // attached to it. The wrapper passed in is not cleared and must not be used afterwards.
    if (legacy->GetCount() == 0)
        legacy->FCurveSet(nullptr, false);
    legacy->Destroy();
}

void ZozAnimUtilities::DestroyCurve(CurveIntfce& curve)
{
    void* handle = curve.GetHandle();
    if (!handle)
        return;
    // The flag selects which class's Destroy runs, as the handle alone does not tell an object
    // curve from an engine curve. Here too the wrapper keeps its old handle.
    if (curve.IsObjectCurve())
        static_cast<ZozAnimCurveKFCurve*>(handle)->Destroy(false);
    else
        static_cast<KFCurve*>(handle)->Destroy();
}

void ZozAnimUtilities::CopyFrom(ZozAnimCurve* destination, CurveIntfce& source)
{
    KFCurve* engine = static_cast<KFCurve*>(source.GetCurveHandle());
    KFCurve* target = destination ? UtilitiesEngine(*destination) : nullptr;
    // Both sides need an engine curve, and copying a curve onto itself is refused.
    if (!engine || !target || engine == target)
        return;
    target->CopyFrom(*engine, true);
}

// ==== Whole-object edits ====

void ZozAnimUtilities::ShareAnimCurves(ZozProperty& destination, ZozProperty& source, ZozScene* scene)
{
    if (!scene)
        return;
    const int layers = scene->mRootProperty.GetSrcObjectCount<ZozAnimLayer>();
    for (int l = 0; l < layers; ++l) {
        ZozAnimLayer* layer = scene->mRootProperty.GetSrcObject<ZozAnimLayer>(l);
        // Asks without creating, so layers where the source is not animated are passed over and
        // the destination gets no empty node there.
        ZozAnimCurveNode* from = layer ? source.GetCurveNode(layer, false) : nullptr;
        if (!from)
            continue;
        ZozAnimCurveNode* to = destination.GetCurveNode(layer, true);
        if (!to)
            continue;
        for (unsigned c = 0; c < from->GetChannelsCount(); ++c) {
            // The curve objects themselves are connected, not copies, so a later key edit shows on
            // both properties. Channels are paired by index.
            const int count = from->GetCurveCount(c);
            for (int k = 0; k < count; ++k)
                if (ZozAnimCurve* curve = from->GetCurve(c, unsigned(k)))
                    to->ConnectToChannel(curve, c, false);
        }
    }
}

int ZozAnimUtilities::SplitAnimationIntoMultipleStacks(ZozScene* scene, const ZozArray<ZozAnimSplitDef*>& splits,
                                                       const ZozAnimStack* source, ZozArray<ZozAnimStack*>& created)
{
    // Result codes are 1 for unusable input, 2 when an object could not be created, 3 when
    // composite nodes were left out, and 0 otherwise.
    if (!scene || !source || splits.GetCount() == 0)
        return 1;
    int result = 0;
    for (int s = 0; s < splits.GetCount(); ++s) {
        const ZozAnimSplitDef* split = splits[s];
        // A null entry stops the run at once. Stacks made for earlier entries remain in the scene
        // and in created.
        if (!split)
            return 1;
        ZozAnimStack* stack = ZozAnimStack::Create(scene, split->mName.Buffer());
        if (!stack)
            return 2;
        stack->Description.Set(ZozString(""));
        stack->LocalStart.Set(split->mStart);
        stack->LocalStop.Set(split->mStop);
        stack->ReferenceStart.Set(split->mStart);
        stack->ReferenceStop.Set(split->mStop);
        // The stack is recorded before its layers are filled, so after a result of 2 the last
        // entry may be incomplete.
        created.Add(stack);
        const int layers = source->mRootProperty.GetSrcObjectCount<ZozAnimLayer>();
        for (int l = 0; l < layers; ++l) {
            ZozAnimLayer* from = source->mRootProperty.GetSrcObject<ZozAnimLayer>(l);
            if (!from)
                continue;
            ZozAnimLayer* layer = ZozAnimLayer::Create(scene, from->GetName());
            if (!layer)
                return 2;
            layer->Copy(*from);
            stack->AddMember(layer);
            const int nodes = from->mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>();
            for (int n = 0; n < nodes; ++n) {
                ZozAnimCurveNode* node = from->mRootProperty.GetSrcObject<ZozAnimCurveNode>(n);
                if (!node)
                    continue;
                if (node->IsComposite()) {
                    // Composite nodes are left out but the work goes on, so 3 comes with otherwise
                    // finished stacks. A later failure still returns its own code.
                    result = 3;
                    continue;
                }
                // A node can drive several properties, and each of them gets its own copy on the
                // new layer.
                const int properties = node->mRootProperty.GetDstPropertyCount();
                for (int p = 0; p < properties; ++p) {
                    ZozProperty property = node->mRootProperty.GetDstProperty(p);
                    ZozAnimCurveNode* copy = property.CreateCurveNode(layer);
                    if (!copy)
                        return 2;
                    copy->Copy(*node);
                    // A node without animation is finished once its own contents are copied, as
                    // there are no keys to move over.
                    if (!node->IsAnimated(false))
                        continue;
                    for (unsigned c = 0; c < node->GetChannelsCount(); ++c) {
                        const int curves = node->GetCurveCount(c, node->GetName());
                        for (int k = 0; k < curves; ++k) {
                            ZozAnimCurve* curve = node->GetCurve(c, unsigned(k), node->GetName());
                            if (!curve)
                                continue;
                            ZozAnimCurve* fresh = copy->CreateCurve(copy->GetName(), c);
                            if (!fresh)
                                return 2;
                            fresh->KeyModifyBegin();
                            for (int i = 0; i < curve->KeyGetCount(); ++i) {
                                const ZozTime t = curve->KeyGetTime(i);
                                // Both ends are inclusive, and key times are not shifted. With
                                // splits 10 to 20 and 20 to 30, a key at 20 goes into both. No key
                                // is made at a boundary that lacks one.
                                if (t < split->mStart || split->mStop < t)
                                    continue;
                                ZozAnimCurveKey key = curve->KeyGet(i);
                                fresh->KeyAdd(t, key);
                            }
                            fresh->KeyModifyEnd();
                        }
                    }
                }
            }
        }
    }
    return result;
}

void ZozAnimUtilities::ConnectTimeWarp(ZozAnimCurveNode* node, CurveNodeIntfce& legacyNode, ZozMultiMap& timeWarps)
{
    KFCurveNode* legacy = UtilitiesNode(legacyNode.GetHandle());
    if (!node || !legacy)
        return;
    // The way from the node to the take runs upward through the first layer and the first stack it
    // is connected to; if any link is missing, nothing is connected.
    ZozAnimCurve* curve = node->mRootProperty.GetSrcObject<ZozAnimCurve>(0);
    ZozScene* scene = node->GetScene();
    ZozAnimLayer* layer = node->mRootProperty.GetDstObject<ZozAnimLayer>(0);
    ZozAnimStack* stack = layer ? layer->mRootProperty.GetDstObject<ZozAnimStack>(0) : nullptr;
    if (!curve || !scene || !stack)
        return;
    ZozMultiMap* set = scene->GetTakeTimeWarpSet(stack->GetName());
    if (!set || set->GetCount() == 0)
        return;
    for (int i = 0; i < set->GetCount(); ++i) {
        uint64_t key = 0;
        // The take's set stores curve addresses as values, so the entry is found by scanning for
        // this curve's address, and the key comes back through the out parameter.
        if (set->GetFromIndex(i, &key) != uint64_t(reinterpret_cast<uintptr_t>(curve)))
            continue;
        // A key that is negative as a signed number ends the search without connecting a time
        // warp.
        if (int64_t(key) < 0)
            return;
        // The key found in the take's set is looked up again in the caller's map, whose values are
        // engine node addresses. If the curve is stored under key 7, entry 7 of timeWarps becomes
        // the node's time warp.
        legacy->TimeWarpSet(reinterpret_cast<KFCurveNode*>(uintptr_t(timeWarps.Get(key))));
        return;
    }
}

void ZozAnimUtilities::MergeLayerAndTimeWarp(ZozObject* object, ZozAnimLayer* layer)
{
    if (!object || !layer)
        return;
    ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
        ZozProperty property(h);
        ZozAnimCurveNode* node = property.GetCurveNode(layer, false);
        if (!node)
            continue;
        KFCurveNode* legacy = node->GetKFCurveNode(false);
        // A node without a further engine layer has nothing to merge, so its keys are not
        // resampled.
        if (!legacy || !legacy->LayerGet())
            continue;
        KFCurveNode* warp = legacy->TimeWarpGet();
        // Starts as an inverted interval to be filled in. With a time warp, the range to plot
        // comes from the warp's own keys instead of the node's.
        ZozTime start(ZozTime::sInfinite), stop(ZozTime::sMinusInfinite);
        (warp ? warp : legacy)->GetAnimationInterval(start, stop);
        KFCurve_PlotInLayers(legacy, nullptr, 0, 16, start, stop, KFCURVE_GetPlotPeriod(), nullptr, nullptr, true,
                             nullptr);
        // The filter runs after plotting, over the whole timeline, because it has to work on the
        // merged keys. The optional key reduction comes last, so it sees the final values.
        KFCURVE_ApplyRotationFilter(legacy, ZozTime(ZozTime::sMinusInfinite), ZozTime(ZozTime::sInfinite));
        if (KFCURVE_GetUseConstantKeyReducer()) {
            ZozAnimCurveFilterConstantKeyReducer reducer;
            reducer.Apply(*node);
        }
    }
}

} // namespace zudavi
