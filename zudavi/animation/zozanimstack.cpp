/*
 * Stores a take's description and its local and reference time spans as properties, and can
 * flatten the stack's layers into the first one. Each span is kept as separate start and stop
 * properties, which the span getters and setters join and split. BakeLayers samples the blended
 * result through the evaluator, writes it as keys on new base-layer nodes and then removes the
 * nodes and layers it replaces. While it samples, the stack is made the scene's current one, and
 * the former choice is put back afterwards.
 */
#include "zudavi/animation/zozanimstack.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

#include <climits>

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimStack)

const char* ZozAnimStack::sDescription = "Description";
const char* ZozAnimStack::sLocalStart = "LocalStart";
const char* ZozAnimStack::sLocalStop = "LocalStop";
const char* ZozAnimStack::sReferenceStart = "ReferenceStart";
const char* ZozAnimStack::sReferenceStop = "ReferenceStop";

ZozAnimStack::ZozAnimStack(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozAnimStack::~ZozAnimStack() = default;

void ZozAnimStack::ConstructProperties(bool forceSet)
{
    ZozCollection::ConstructProperties(forceSet);
    Description.StaticInit(this, sDescription, ZozStringDT, ZozString(""), forceSet);
    LocalStart.StaticInit(this, sLocalStart, ZozTimeDT, ZozTime(0), forceSet);
    LocalStop.StaticInit(this, sLocalStop, ZozTimeDT, ZozTime(0), forceSet);
    ReferenceStart.StaticInit(this, sReferenceStart, ZozTimeDT, ZozTime(0), forceSet);
    ReferenceStop.StaticInit(this, sReferenceStop, ZozTimeDT, ZozTime(0), forceSet);
}

void ZozAnimStack::Destruct(bool recursive)
{
    // The scene must let go of this stack before the base class tears it down, or it would keep
    // pointing at a destroyed object.
    if (ZozScene* scene = GetScene()) {
        // Peeked: asking for the current stack would choose this one while it goes.
        if (scene->PeekCurrentAnimationStack() == this)
            scene->SetCurrentAnimationStack(nullptr);
    }
    ZozCollection::Destruct(recursive);
}

ZozTimeSpan ZozAnimStack::GetLocalTimeSpan() const
{
    return ZozTimeSpan(LocalStart.Get(), LocalStop.Get());
}

void ZozAnimStack::SetLocalTimeSpan(ZozTimeSpan& span)
{
    // Start and stop are two separate property writes, so anything that reacts to the first one
    // still sees the old stop.
    LocalStart.Set(span.GetStart());
    LocalStop.Set(span.GetStop());
}

ZozTimeSpan ZozAnimStack::GetReferenceTimeSpan() const
{
    return ZozTimeSpan(ReferenceStart.Get(), ReferenceStop.Get());
}

void ZozAnimStack::SetReferenceTimeSpan(ZozTimeSpan& span)
{
    ReferenceStart.Set(span.GetStart());
    ReferenceStop.Set(span.GetStop());
}

void ZozAnimStack::Reset(const ZozTakeInfo* take)
{
    Description.Set(ZozString(""));
    LocalStart.Set(ZozTime(0));
    LocalStop.Set(ZozTime(0));
    ReferenceStart.Set(ZozTime(0));
    ReferenceStop.Set(ZozTime(0));
    // The defaults are written first, so a call without a take ends with an empty description and
    // zero spans, not with the previous values.
    if (!take)
        return;
    Description.Set(take->mDescription);
    LocalStart.Set(take->mLocalTimeSpan.GetStart());
    LocalStop.Set(take->mLocalTimeSpan.GetStop());
    ReferenceStart.Set(take->mReferenceTimeSpan.GetStart());
    ReferenceStop.Set(take->mReferenceTimeSpan.GetStop());
}

// ---- baking

namespace {

// The curve nodes of the stack, each with the index of its layer and of the property it animates.
struct StackBakeNodes
{
    // The three arrays run in parallel: entry i of each describes the same node. A value in
    // mProperties is an index into mFirstOfProperty.
    ZozArray<ZozAnimCurveNode*> mNodes;
    ZozArray<int> mLayers;
    ZozArray<int> mProperties;
    // The first node met for each distinct property; the property is its destination #0.
    ZozArray<ZozAnimCurveNode*> mFirstOfProperty;
};

ZozProperty StackBakeAnimated(ZozAnimCurveNode* node)
{
    // Only the first destination counts, so a node that drives several properties is filed under
    // one of them. A node with no destination gives an invalid property, which BakeLayers skips.
    return node->mRootProperty.GetDstProperty(0);
}

// The kind letter of a node's own transform properties, 0 for any other property.
char StackBakeKind(ZozProperty& property)
{
    ZozObject* owner = property.GetZozObject();
    // The class test must come before the cast, since the properties compared below exist only on
    // a ZozNode.
    if (!owner || !owner->GetClassId().Is(ZozNode::ClassId))
        return 0;
    ZozNode* node = static_cast<ZozNode*>(owner);
    if (property == node->LclTranslation)
        return 't';
    if (property == node->LclRotation)
        return 'r';
    if (property == node->LclScaling)
        return 's';
    return 0;
}

// The value as floats, one per component, into out (room for 16); the number written.
int StackBakeValueFloats(const ZozPropertyValue& value, float* out)
{
    double components[16] = {};
    // The component count picks the type the value is read as. Any count other than 2, 3, 4 or 16
    // is read as a single double.
    int count = value.GetComponentCount();
    EZozType type = eZozDouble;
    switch (count) {
    case 2:
        type = eZozDouble2;
        break;
    case 3:
        type = eZozDouble3;
        break;
    case 4:
        type = eZozDouble4;
        break;
    case 16:
        type = eZozDouble4x4;
        break;
    default:
        count = 1;
        break;
    }
    // A failed read leaves out untouched and reports 0 components.
    if (!value.Get(components, type))
        return 0;
    for (int i = 0; i < count; ++i)
        out[i] = float(components[i]);
    return count;
}

// Sample count and the sample times' reach, refused when they leave int or the time range.
bool StackBakeSampleCount(ZozTime start, ZozTime stop, ZozTime period, int& count)
{
    if (period.Get() <= 0)
        return false;
    // The difference of two far-apart 64-bit times can exceed 64 bits, so the arithmetic is done
    // in 128.
    __int128 span = __int128(stop.Get()) - __int128(start.Get());
    // Rounds up, so that the last sample is not before stop. From 0 to 10 with period 4 this is
    // (10 + 3) / 4 = 3 steps, hence 4 samples at 0, 4, 8 and 12. A stop at or before start gives 0
    // steps and a single sample at start.
    __int128 steps = span <= 0 ? 0 : (span + period.Get() - 1) / period.Get();
    // Two keys of room beyond the samples go to each new curve's buffer.
    if (steps + 1 > INT_MAX - 2)
        return false;
    // Because of the rounding the last sample can lie beyond stop, so it is this time, not stop,
    // that has to be within range.
    __int128 last = __int128(start.Get()) + steps * period.Get();
    if (last > ZozTime::sInfinite)
        return false;
    count = int(steps + 1);
    return true;
}

} // namespace

bool ZozAnimStack::BakeLayers(ZozAnimEvaluator* evaluator, ZozTime start, ZozTime stop, ZozTime period)
{
    ZozScene* scene = GetScene();
    int layerCount = GetMemberCount<ZozAnimLayer>();
    if (!evaluator || layerCount == 1 || !scene)
        return false;
    int sampleCount = 0;
    if (!StackBakeSampleCount(start, stop, period, sampleCount))
        return false;

    // The evaluator calls below name no stack, so this one is made current for them. Both returns
    // after this point restore the remembered stack, and a new early return must do so too.
    ZozAnimStack* remembered = scene->GetCurrentAnimationStack();
    scene->SetCurrentAnimationStack(this);

    StackBakeNodes found;
    for (int l = 0; l < layerCount; ++l) {
        ZozAnimLayer* layer = GetMember<ZozAnimLayer>(l);
        int nodeCount = layer->GetMemberCount<ZozAnimCurveNode>();
        for (int n = 0; n < nodeCount; ++n) {
            ZozAnimCurveNode* node = layer->GetMember<ZozAnimCurveNode>(n);
            ZozProperty property = StackBakeAnimated(node);
            if (!property.IsValid())
                continue;
            // Looks for the property among those already met. If the search runs off the end, p
            // equals the count, which is the index the new entry gets from Add.
            int p = 0;
            while (p < found.mFirstOfProperty.GetCount() && StackBakeAnimated(found.mFirstOfProperty[p]) != property)
                ++p;
            if (p == found.mFirstOfProperty.GetCount())
                found.mFirstOfProperty.Add(node);
            found.mNodes.Add(node);
            found.mLayers.Add(l);
            found.mProperties.Add(p);
        }
    }
    if (found.mFirstOfProperty.GetCount() == 0) {
        scene->SetCurrentAnimationStack(remembered);
        return false;
    }

    ZozAnimLayer* baseLayer = GetMember<ZozAnimLayer>(0);
    // One flag per distinct property, set once its replacement node exists; the clean-up further
    // down destroys old nodes by this flag.
    ZozArray<char> baked;
    for (int p = 0; p < found.mFirstOfProperty.GetCount(); ++p)
        baked.Add(0);
    for (int p = 0; p < found.mFirstOfProperty.GetCount(); ++p) {
        int nodesOfProperty = 0;
        bool onlyBase = true;
        for (int i = 0; i < found.mNodes.GetCount(); ++i) {
            if (found.mProperties[i] != p)
                continue;
            ++nodesOfProperty;
            onlyBase = onlyBase && found.mLayers[i] == 0;
        }
        // A property with one node, on the base layer, has nothing to fold in, so its keys stay as
        // they are. A single node on a higher layer is still baked, because that layer is going
        // away.
        if (nodesOfProperty == 1 && onlyBase)
            continue;

        ZozProperty property = StackBakeAnimated(found.mFirstOfProperty[p]);
        char kind = StackBakeKind(property);
        // A node's own translation, rotation and scaling are sampled through the node calls of the
        // evaluator, which need the owning ZozNode; everything else is sampled by property.
        ZozNode* owner = kind ? static_cast<ZozNode*>(property.GetZozObject()) : nullptr;
        // Sixteen floats per sample: a node's vector or the property's components.
        constexpr int kStride = 16;
        // All samples are taken into this buffer before the new node is created, so that an empty
        // node on the base layer cannot take part in the result being measured. With 4-byte floats
        // a sample takes 64 bytes, so 100 samples need 6400.
        ZozOwnedBlock<float> samples(
            static_cast<float*>(ZozCalloc(size_t(ZozAllocSize(uint64_t(sampleCount), kStride * sizeof(float))), 1)));
        for (int k = 0; k < sampleCount; ++k) {
            // Each time is computed from start and k, not by repeated addition; the loop that
            // writes the keys uses the same formula, so sample k and key k share one time.
            ZozTime time(start.Get() + int64_t(k) * period.Get());
            float* sample = samples.get() + size_t(k) * kStride;
            if (kind) {
                ZozVector4 v;
                if (kind == 't')
                    v = evaluator->GetNodeLocalTranslation(owner, time, ZozNode::eSourcePivotSet, false, false);
                else if (kind == 'r')
                    v = evaluator->GetNodeLocalRotation(owner, time, ZozNode::eSourcePivotSet, false, false);
                else
                    v = evaluator->GetNodeLocalScaling(owner, time, ZozNode::eSourcePivotSet, false, false);
                for (int j = 0; j < 4; ++j)
                    sample[j] = float(v[j]);
            } else {
                StackBakeValueFloats(evaluator->GetPropertyValue(property, time, false), sample);
            }
        }

        ZozAnimCurveNode* node = baseLayer ? baseLayer->CreateCurveNode(property) : nullptr;
        if (!node)
            continue;
        baked[p] = 1;
        int channels = int(node->GetChannelsCount());
        // A sample holds 16 floats, so a further channel would read into the next sample.
        if (channels > kStride)
            channels = kStride;
        ZozArray<ZozAnimCurve*> curves;
        for (int j = 0; j < channels; ++j) {
            ZozAnimCurve* curve = node->CreateCurve(node->GetName(), unsigned(j));
            // A null curve is added too, which keeps the array index equal to the channel number;
            // later loops skip the nulls.
            curves.Add(curve);
            if (!curve)
                continue;
            // The two extra keys are the room that StackBakeSampleCount reserved below INT_MAX, so
            // this sum cannot overflow.
            curve->ResizeKeyBuffer(sampleCount + 2);
            curve->KeyModifyBegin();
        }
        for (int k = 0; k < sampleCount; ++k) {
            ZozTime time(start.Get() + int64_t(k) * period.Get());
            const float* sample = samples.get() + size_t(k) * kStride;
            for (int j = 0; j < channels; ++j) {
                if (!curves[j])
                    continue;
                ZozAnimCurveKey key;
                key.Set(time, sample[j]);
                curves[j]->KeyAdd(time, key, nullptr);
            }
        }
        for (int j = 0; j < channels; ++j)
            if (curves[j])
                curves[j]->KeyModifyEnd();
    }

    // The old nodes go only now because the loop above still finds each property through the first
    // node met for it. The replacements were never added to found, so they survive.
    for (int i = 0; i < found.mNodes.GetCount(); ++i)
        if (baked[found.mProperties[i]])
            found.mNodes[i]->Destroy();
    // Runs from the top down, so that removing a layer does not shift the index of one still to be
    // visited. Layer 0 stays.
    for (int l = layerCount - 1; l >= 1; --l)
        if (ZozAnimLayer* layer = GetMember<ZozAnimLayer>(l))
            layer->Destroy();

    // The nodes and layers that were sampled are gone by now, so the evaluator must not keep state
    // gathered from them.
    evaluator->Reset();
    if (GetLocalTimeSpan() != ZozTimeSpan(start, stop)) {
        // A local span that already equals the baked range is kept. Otherwise it is measured from
        // the base layer's nodes, starting from an inverted span with start at plus infinity and
        // stop at minus infinity, so that the first real interval can replace both ends.
        ZozTimeSpan span{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
        int nodeCount = baseLayer ? baseLayer->GetMemberCount<ZozAnimCurveNode>() : 0;
        for (int n = 0; n < nodeCount; ++n)
            baseLayer->GetMember<ZozAnimCurveNode>(n)->GetAnimationInterval(span);
        SetLocalTimeSpan(span);
    }
    scene->SetCurrentAnimationStack(remembered);
    return true;
}

} // namespace zudavi
