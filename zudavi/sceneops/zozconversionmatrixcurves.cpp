// The conversions of properties of three doubles and of the curve nodes connected to them: channel defaults,
// curves moved to their target channels, and XYZ rotations resampled at the union of their key times. The curve
// work stands on the animation layer's curve nodes and keyed curves.

#include "zudavi/scenegraph/zozconversionmatrix.h"

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterunroll.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertyflags.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace zudavi {

namespace {

// The channel's default value; false when the channel does not exist.
bool ConversionCurveChannelValue(ZozAnimCurveNode& node, unsigned int channel, double& value)
{
    const ZozProperty property = node.GetChannel(channel);
    if (!property.IsValid())
        return false;
    value = property.Get<double>();
    return true;
}

void ConversionCurveSetChannelValue(ZozAnimCurveNode& node, unsigned int channel, double value)
{
    ZozProperty property = node.GetChannel(channel);
    if (property.IsValid())
        property.Set(value);
}

// The times (ticks) of keys 0 .. count - 1, count at most the key count.
void ConversionCurveKeyTimes(ZozAnimCurve& curve, int64_t* times, int count)
{
    if (const auto* keyed = dynamic_cast<const ZozAnimCurveKFCurve*>(&curve)) {
        keyed->KeyGetTimes(times, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        times[i] = curve.KeyGetTime(i).Get();
}

// Every key's value and both tangents times -1, inside one modify bracket.
void ConversionCurveNegateKeys(ZozAnimCurve& curve)
{
    curve.KeyModifyBegin();
    const int count = curve.KeyGetCount();
    for (int i = 0; i < count; ++i) {
        curve.KeyMultValue(i, -1.0f);
        curve.KeyMultTangent(i, -1.0f);
    }
    curve.KeyModifyEnd();
}

void ConversionCurveEvaluateTimes(ZozAnimCurve& curve, const int64_t* times, float* values, int count)
{
    if (auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(&curve)) {
        keyed->EvaluateTimes(times, values, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        values[i] = curve.Evaluate(ZozTime(times[i]));
}

// A resampled key: linear, auto tangents with data 0, not weighted, default weights and velocities.
void ConversionCurveSetKey(ZozAnimCurve& curve, int index, ZozTime time, float value)
{
    curve.KeySet(index, time, value, ZozAnimCurveDef::eInterpolationLinear, ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f,
                 ZozAnimCurveDef::eWeightedNone, ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                 ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY);
}

} // namespace

void ZozConversionMatrix::SetLinearKey(ZozAnimCurve& curve, ZozTime time, float value)
{
    const int index = curve.KeyInsert(time);
    if (index < 0)
        return;
    ConversionCurveSetKey(curve, index, time, value);
}

void ZozConversionMatrix::SetLinearKeys(ZozAnimCurve& curve, const int64_t* times, const float* values, int count)
{
    // A curve keyed at exactly these times has each key already in place, where the insert would find it: the
    // keys are set by index without the search, and their events go out once.
    if (auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(&curve))
        if (keyed->KeySetAtKeyTimes(times, values, count, ZozAnimCurveDef::eInterpolationLinear,
                                    ZozAnimCurveDef::eTangentAuto, 0.0f, 0.0f, ZozAnimCurveDef::eWeightedNone,
                                    ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                                    ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY))
            return;
    bool inPlace = curve.KeyGetCount() == count;
    for (int i = 0; inPlace && i < count; ++i)
        inPlace = curve.KeyGetTime(i).Get() == times[i];
    if (inPlace)
        curve.KeyModifyBegin();
    for (int i = 0; i < count; ++i) {
        const ZozTime time(times[i]);
        const int index = inPlace ? i : curve.KeyInsert(time);
        if (index < 0)
            continue;
        ConversionCurveSetKey(curve, index, time, values[i]);
    }
    if (inPlace)
        curve.KeyModifyEnd();
}

// ---------------------------------------------------------------------------------------------------------------
// Properties and their curves

ZozConversionMatrix::Vector ZozConversionMatrix::Convert(const ValueConversion& conversion, Vector v) const
{
    switch (conversion.mKind) {
    case ValueConversion::eTranslation:
        return ConvertTranslation(v);
    case ValueConversion::eRotation:
        return ConvertEulerRotation(v, conversion.mFrom, conversion.mTo);
    case ValueConversion::eRotationXYZ:
        return ConvertEulerRotationXYZ(v);
    case ValueConversion::eScale:
        return ConvertScale(v);
    case ValueConversion::eVector:
        return ConvertVector(v);
    }
    return v;
}

ZozConversionMatrix::Vector ZozConversionMatrix::IndexVector(const ValueConversion& conversion) const
{
    switch (conversion.mKind) {
    case ValueConversion::eRotation:
        return RotationIndexVector(conversion.mFrom, conversion.mTo);
    case ValueConversion::eRotationXYZ:
        return RotationIndexVectorXYZ();
    case ValueConversion::eScale:
        return ScaleIndexVector();
    case ValueConversion::eTranslation:
    case ValueConversion::eVector:
        break;
    }
    return TranslationIndexVector();
}

void ZozConversionMatrix::ConvertTranslationProperty(ZozProperty& p) const
{
    ConvertDouble3Property(p, ValueConversion{ValueConversion::eTranslation}, eMoveChannels);
}

void ZozConversionMatrix::ConvertRotationProperty(ZozProperty& p, ZozEuler::EOrder from, ZozEuler::EOrder to) const
{
    ConvertDouble3Property(p, ValueConversion{ValueConversion::eRotation, from, to}, eMoveChannels);
}

void ZozConversionMatrix::ConvertRotationProperty(ZozProperty& p) const
{
    // Euler angles whose axes change place cannot be moved channel by channel: the curves are resampled.
    ConvertDouble3Property(p, ValueConversion{ValueConversion::eRotationXYZ}, KeepsAxes() ? eMoveChannels : eResample);
}

void ZozConversionMatrix::ConvertScaleProperty(ZozProperty& p) const
{
    ConvertDouble3Property(p, ValueConversion{ValueConversion::eScale}, eMoveChannels);
}

void ZozConversionMatrix::ConvertVectorProperty(ZozProperty& p) const
{
    ConvertDouble3Property(p, ValueConversion{ValueConversion::eVector}, eMoveChannels);
}

void ZozConversionMatrix::ConvertDouble3Property(ZozProperty& p, const ValueConversion& conversion,
                                                 ECurveHandling handling) const
{
    if (!p.IsValid())
        return;
    const ZozDouble3 value = p.Get<ZozDouble3>();
    p.Set(Convert(conversion, value));
    if (!p.GetFlag(ZozPropertyFlags::eAnimatable))
        return;

    ZozArray<ZozAnimCurveNode*> nodes;
    GetCurveNodesFromProperty(p, nodes);
    for (int i = 0; i < nodes.GetCount(); ++i) {
        if (handling == eMoveChannels)
            ConvertDouble3AnimCurveNode(*nodes[i], conversion);
        else
            ConvertXYZRotationAnimCurveNode(*nodes[i]);
    }
}

void ZozConversionMatrix::GetCurveNodesFromProperty(ZozProperty& p, ZozArray<ZozAnimCurveNode*>& set)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozAnimCurveNode::ClassId);
    const int count = p.GetSrcObjectCount(criteria);
    for (int i = 0; i < count; ++i) {
        ZozAnimCurveNode* node = ZozObjectAs<ZozAnimCurveNode>(p.GetSrcObject(criteria, i));
        if (!node)
            continue;
        ZozAnimCurveNode** begin = set.GetArray();
        ZozAnimCurveNode** end = begin + set.GetCount();
        ZozAnimCurveNode** at = std::lower_bound(begin, end, node, std::less<ZozAnimCurveNode*>());
        if (at != end && *at == node)
            continue;
        set.InsertAt(int(at - begin), node);
    }
}

void ZozConversionMatrix::ConvertAxes(int channels[3], bool negations[3], const Vector& q)
{
    for (int j = 0; j < 3; ++j) {
        channels[j] = -1;
        negations[j] = false;
    }
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(std::fabs(q[k]) - (j + 1)) < 0.49) {
                channels[j] = k;
                negations[j] = q[k] < 0.0;
            }
}

void ZozConversionMatrix::ConvertChannelDefaults(ZozAnimCurveNode& node, const ValueConversion& conversion) const
{
    Vector defaults(0.0, 0.0, 0.0);
    bool exists[3];
    for (unsigned int j = 0; j < 3; ++j)
        exists[j] = ConversionCurveChannelValue(node, j, defaults[int(j)]);
    const Vector converted = Convert(conversion, defaults);
    for (unsigned int j = 0; j < 3; ++j)
        if (exists[j])
            ConversionCurveSetChannelValue(node, j, converted[int(j)]);
}

void ZozConversionMatrix::ConvertDouble3AnimCurveNode(ZozAnimCurveNode& node, const ValueConversion& conversion) const
{
    ZozAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
    for (unsigned int j = 0; j < 3; ++j)
        curves[j] = node.GetCurve(j, 0u);

    ConvertChannelDefaults(node, conversion);

    int channels[3];
    bool negations[3];
    ConvertAxes(channels, negations, IndexVector(conversion));

    for (unsigned int j = 0; j < 3; ++j)
        if (curves[j])
            node.DisconnectFromChannel(curves[j], j);
    for (int j = 0; j < 3; ++j) {
        if (!curves[j])
            continue;
        if (negations[j] && curves[j]->KeyGetCount() > 0)
            ConversionCurveNegateKeys(*curves[j]);
        // A source channel that no component matches keeps its curve rather than losing it.
        node.ConnectToChannel(curves[j], unsigned(channels[j] >= 0 ? channels[j] : j));
    }
}

void ZozConversionMatrix::ConvertXYZRotationAnimCurveNode(ZozAnimCurveNode& node) const
{
    ZozAnimCurve* curves[3];
    for (unsigned int j = 0; j < 3; ++j)
        curves[j] = node.GetCurve(j, 0u);
    if (!curves[0] && !curves[1] && !curves[2])
        return;
    for (unsigned int j = 0; j < 3; ++j)
        if (!curves[j])
            curves[j] = node.CreateCurve(node.GetName(), j);

    ConvertChannelDefaults(node, ValueConversion{ValueConversion::eRotationXYZ});

    // Each curve's keys come in time order: the union is a merge of three sorted runs. A run found out of order
    // is sorted first, so the union never depends on it.
    std::vector<int64_t> times;
    for (ZozAnimCurve* curve : curves) {
        if (!curve)
            continue;
        const size_t begin = times.size();
        const int count = curve->KeyGetCount();
        if (count > 0) {
            times.resize(begin + size_t(count));
            ConversionCurveKeyTimes(*curve, times.data() + begin, count);
        }
        const auto runBegin = times.begin() + std::ptrdiff_t(begin);
        if (!std::is_sorted(runBegin, times.end()))
            std::sort(runBegin, times.end());
        // Curves keyed at the same times, the usual case, add nothing to the union.
        if (begin == size_t(count) && std::equal(times.begin(), runBegin, runBegin)) {
            times.resize(begin);
            continue;
        }
        std::inplace_merge(times.begin(), runBegin, times.end());
    }
    times.erase(std::unique(times.begin(), times.end()), times.end());

    // Every time is evaluated before any key is written: a key written at one time would change what its curve
    // gives at the later times, mixing converted values into the source of the next conversions.
    const size_t count = times.size();
    // Every entry is written before it is read: a missing curve's angles are 0. Each time's angles are
    // replaced by their conversion in place.
    std::unique_ptr<float[]> values(new float[3 * count]);
    float* const sources = values.get();
    for (int j = 0; j < 3; ++j) {
        float* curveSources = sources + size_t(j) * count;
        if (!curves[j]) {
            std::fill(curveSources, curveSources + count, 0.0f);
            continue;
        }
        if (count <= size_t(INT_MAX)) {
            ConversionCurveEvaluateTimes(*curves[j], times.data(), curveSources, int(count));
            continue;
        }
        for (size_t i = 0; i < count; ++i)
            curveSources[i] = curves[j]->Evaluate(ZozTime(times[i]));
    }
    float* const rows[3] = {sources, sources + count, sources + 2 * count};
    ConvertEulerRotationsXYZ(rows, count);
    for (int j = 0; j < 3; ++j) {
        if (!curves[j])
            continue;
        const float* curveValues = values.get() + size_t(j) * count;
        if (count <= size_t(INT_MAX)) {
            SetLinearKeys(*curves[j], times.data(), curveValues, int(count));
            continue;
        }
        for (size_t i = 0; i < count; ++i)
            SetLinearKey(*curves[j], ZozTime(times[i]), curveValues[i]);
    }
    ZozAnimCurveFilterUnroll unroll;
    unroll.Apply(node);
}

} // namespace zudavi
