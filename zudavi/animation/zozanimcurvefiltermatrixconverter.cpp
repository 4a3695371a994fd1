/*
 * Re-expresses translation, rotation and scaling curves for a different set of surrounding
 * matrices and a different rotation order. The source and destination cells hold those matrices.
 * DoConvert samples the nine curves at the resampling period, multiplies each sample into one
 * matrix with ComputeTotalMatrix, splits it again with ExtractTransforms, and writes the result to
 * temporary curves that are copied back at the end. The node entry point adds missing curves
 * beforehand, then unrolls, resamples and reduces keys as configured. Matrices, rotation orders
 * and the period must be set before a conversion.
 */
#include "zudavi/animation/zozanimcurvefiltermatrixconverter.h"

#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"
#include "zudavi/animation/zozanimcurvefilterresample.h"
#include "zudavi/animation/zozanimcurvefilterunroll.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozproperty.h"

#include <cmath>

namespace zudavi {

namespace {

constexpr int kConverterCurves = 9;
constexpr double kConverterScaleEpsilon = 1e-6;

// Whole mode values are compared, not single bits, so another combination of the same flags counts
// as unknown and is replaced in FillInterpAndTangeant.
bool ConverterTangentKnown(int mode)
{
    return mode == 0x100 || mode == 0x200 || mode == 0x400 || mode == 0x900 || mode == 0xC00;
}

// The limits work on three components; the fourth is carried over from the input.
ZozVector4 ConverterLimited(const ZozLimits& limits, bool use, const ZozVector4& v)
{
    if (!use || !limits.GetActive())
        return v;
    const ZozDouble3 out = limits.Apply(ZozDouble3(v[0], v[1], v[2]));
    return ZozVector4(out[0], out[1], out[2], v[3]);
}

ZozAMatrix ConverterTranslation(const ZozVector4& t)
{
    ZozAMatrix m;
    m.SetT(t);
    return m;
}

ZozAMatrix ConverterRotation(const ZozVector4& r)
{
    ZozAMatrix m;
    m.SetR(r);
    return m;
}

ZozAMatrix ConverterScaling(const ZozVector4& s)
{
    ZozAMatrix m;
    m.SetS(s);
    return m;
}

// The nine destination curves, destroyed on every path.
struct ConverterTemporaries
{
    ZozOwnedDestroyable<ZozAnimCurve> mCurves[kConverterCurves];
    // The same nine pointers as a plain array, for the calls that take curves that way. Ownership
    // stays with mCurves.
    ZozAnimCurve* mRaw[kConverterCurves] = {};
};

} // namespace

ZozAnimCurveFilterMatrixConverter::Cell::Cell()
{
    Reset();
}

// Resetting the flags is enough for the multiplication and the extraction, since both look at a
// flag before they use its matrix.
void ZozAnimCurveFilterMatrixConverter::Cell::Reset()
{
    for (bool& flag : mIsIdentity)
        flag = true;
    mIsAllIdentity = true;
}

// One matrix shared by all converters, which the setters compare against to decide the identity
// flags. It is handed out by reference, so writing to it would change that decision everywhere.
ZozAMatrix& ZozAnimCurveFilterMatrixConverter::smId()
{
    static ZozAMatrix identity;
    return identity;
}

ZozAnimCurveFilterMatrixConverter::ZozAnimCurveFilterMatrixConverter()
    : mSourceCell(ZozMakeOwned<Cell>()), mDestCell(ZozMakeOwned<Cell>()), mResamplingPeriod(0),
      mSrcRotationOrder(ZozMakeOwned<ZozRotationOrder>(ZozEuler::eOrderXYZ)),
      mDestRotationOrder(ZozMakeOwned<ZozRotationOrder>(ZozEuler::eOrderXYZ)), mRotationCurveNode(nullptr)
{
    smId().SetIdentity();
    Reset();
}

ZozAnimCurveFilterMatrixConverter::~ZozAnimCurveFilterMatrixConverter() = default;

const char* ZozAnimCurveFilterMatrixConverter::GetName() const
{
    return "FCurve Matrix Converter";
}

// The resampling period and both rotation orders are not touched and survive a reset. The period
// starts at zero in the constructor, and DoConvert refuses curves with keys until it is at least
// one tick.
void ZozAnimCurveFilterMatrixConverter::Reset()
{
    ZozAnimCurveFilter::Reset();
    mSourceCell->Reset();
    mDestCell->Reset();
    mResamplingOnFrameRateMultiple = true;
    mApplyUnroll = true;
    mApplyConstantKeyReducer = true;
    mGenerateLastKeyExactlyAtEndTime = true;
    mResampleTranslation = true;
    mForceApply = false;
    mTranslationLimits = ZozLimits();
    mRotationLimits = ZozLimits();
    mScalingLimits = ZozLimits();
    mRotationCurveNode = nullptr;
}

bool ZozAnimCurveFilterMatrixConverter::NeedApply(ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterMatrixConverter::NeedApply(ZozObject*, ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterMatrixConverter::NeedApply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterMatrixConverter::Apply(ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterMatrixConverter::Apply(ZozObject*, ZozAnimStack*, ZozStatus*)
{
    return false;
}

bool ZozAnimCurveFilterMatrixConverter::Apply(ZozAnimCurve&, ZozStatus*)
{
    return false;
}

void ZozAnimCurveFilterMatrixConverter::SetSourceMatrix(EMatrixIndex index, ZozAMatrix& m)
{
    if (index < 0 || index >= eMatrixIndexCount)
        return;
    // The flag next to each matrix lets ComputeTotalMatrix leave out multiplications by the
    // identity. An index outside the range is ignored without notice.
    mSourceCell->mMatrix[index] = m;
    mSourceCell->mIsIdentity[index] = m == smId();
    mSourceCell->mIsAllIdentity = mSourceCell->mIsAllIdentity && mSourceCell->mIsIdentity[index];
}

void ZozAnimCurveFilterMatrixConverter::SetDestMatrix(EMatrixIndex index, ZozAMatrix& m)
{
    if (index < 0 || index >= eMatrixIndexCount)
        return;
    mDestCell->mMatrix[index] = m;
    mDestCell->mIsIdentity[index] = m == smId();
    mDestCell->mIsAllIdentity = mDestCell->mIsAllIdentity && mDestCell->mIsIdentity[index];
}

void ZozAnimCurveFilterMatrixConverter::GetSourceMatrix(EMatrixIndex index, ZozAMatrix& m) const
{
    if (index >= 0 && index < eMatrixIndexCount)
        m = mSourceCell->mMatrix[index];
}

void ZozAnimCurveFilterMatrixConverter::GetDestMatrix(EMatrixIndex index, ZozAMatrix& m) const
{
    if (index >= 0 && index < eMatrixIndexCount)
        m = mDestCell->mMatrix[index];
}

bool ZozAnimCurveFilterMatrixConverter::MatricesEquivalence(const ZozAMatrix* a, const ZozAMatrix* b) const
{
    for (int i = 0; i < eMatrixIndexCount; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Multiplies the factors from left to right in a fixed order: leading, translation group, rotated
// offset, rotation group, scaling group, trailing. The order carries the meaning, because matrix
// products cannot be swapped.
void ZozAnimCurveFilterMatrixConverter::ComputeTotalMatrix(ZozAMatrix& out, Cell& cell, ZozAMatrix& T, ZozAMatrix& R,
                                                           ZozAMatrix& S)
{
    const ZozAMatrix* c = cell.mMatrix;
    auto has = [&cell](int i) { return !cell.mIsIdentity[i]; };

    out = has(eLeading) ? c[eLeading] : ZozAMatrix();
    if (has(eBeforeTranslation))
        out *= c[eBeforeTranslation];
    out *= T;
    if (has(eAfterTranslation))
        out *= c[eAfterTranslation];

    // The offset is turned by the rotation and then counts as a translation alone: with a half
    // turn about Z, an offset of (1, 0, 0) contributes (-1, 0, 0). The eOffset matrices are used
    // where the matching rotation matrix is the identity.
    if (has(eRotatedOffset)) {
        ZozAMatrix p = has(eBeforeRotation)         ? c[eBeforeRotation]
                       : has(eOffsetBeforeRotation) ? c[eOffsetBeforeRotation]
                                                    : ZozAMatrix();
        p *= R;
        if (has(eAfterRotation))
            p *= c[eAfterRotation];
        else if (has(eOffsetAfterRotation))
            p *= c[eOffsetAfterRotation];
        p *= c[eRotatedOffset];
        out *= ConverterTranslation(p.GetT());
        // The translation now depends on the rotation, so the translation curves must be written
        // back as well. DoConvert reads this flag after the sampling.
        mResampleTranslation = true;
    }

    if (has(eRotationPivot))
        out *= c[eRotationPivot];
    if (has(eBeforeRotation))
        out *= c[eBeforeRotation];
    out *= R;
    if (has(eAfterRotation))
        out *= c[eAfterRotation];
    // The pivot stands before the rotation and its inverse after it, so the rotation turns about
    // the pivot and not about the origin.
    if (has(eRotationPivot)) {
        out *= c[eRotationPivot].Inverse();
        mResampleTranslation = true;
    }

    if (has(eScalingPivot))
        out *= c[eScalingPivot];
    if (has(eBeforeScaling))
        out *= c[eBeforeScaling];
    out *= S;
    if (has(eAfterScaling))
        out *= c[eAfterScaling];
    // The scaling is enclosed in the same way, which leaves the scaling pivot in place. Here too
    // the result moves the translation.
    if (has(eScalingPivot)) {
        out *= c[eScalingPivot].Inverse();
        mResampleTranslation = true;
    }

    if (has(eTrailing))
        out *= c[eTrailing];
}

void ZozAnimCurveFilterMatrixConverter::ExtractTransforms(ZozVector4& S, ZozVector4& R, ZozVector4& T, ZozAMatrix& M,
                                                          Cell& cell)
{
    // Without surrounding matrices the total is translation, rotation and scaling in that order.
    // Multiplying by the inverse scaling from the right removes the last factor, and what remains
    // yields the angles and the translation.
    if (cell.mIsAllIdentity) {
        S = M.GetS();
        const ZozAMatrix a = M * ConverterScaling(S).Inverse();
        R = a.GetR();
        T = a.GetT();
        return;
    }
    const ZozAMatrix* c = cell.mMatrix;
    auto has = [&cell](int i) { return !cell.mIsIdentity[i]; };

    ZozAMatrix a;
    if (has(eLeading))
        a *= c[eLeading];
    if (has(eBeforeTranslation))
        a *= c[eBeforeTranslation];
    a *= M;
    if (has(eTrailing))
        a *= c[eTrailing];
    if (has(eAfterScaling))
        a *= c[eAfterScaling];

    ZozAMatrix inner;
    for (int i : {eAfterTranslation, eBeforeRotation, eAfterRotation, eBeforeScaling})
        if (has(i))
            inner *= c[i];
    const ZozAMatrix b = inner.Inverse() * a;
    S = b.GetS();

    a = a * b.Inverse();
    if (has(eBeforeScaling))
        a *= c[eBeforeScaling];
    if (has(eAfterRotation))
        a *= c[eAfterRotation];

    const ZozAMatrix lead = has(eAfterTranslation) ? ConverterRotation(c[eAfterTranslation].GetR())
                            : has(eBeforeRotation) ? ConverterRotation(c[eBeforeRotation].GetR())
                                                   : ZozAMatrix();
    const ZozAMatrix e = lead.Inverse() * ConverterRotation(a.GetR());
    R = e.GetR();

    a = a * e.Inverse();
    if (has(eBeforeRotation))
        a *= c[eBeforeRotation];
    if (has(eAfterTranslation))
        a *= c[eAfterTranslation];
    T = a.GetT();
}

bool ZozAnimCurveFilterMatrixConverter::NeedApply(ZozAnimCurveNode** nodes, ZozStatus* status)
{
    if (status)
        status->Clear();
    return nodes && nodes[0] && nodes[1] && nodes[2];
}

bool ZozAnimCurveFilterMatrixConverter::Apply(ZozAnimCurve** curves, int count, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (count != kConverterCurves) {
        ZozAnimCurveFilterFail(status, "9 curves required");
        return false;
    }
    // A neutral transform stands in for the static values, with scaling at one. DoConvert writes
    // its results into these locals, so a caller of this form gets them through the curves alone.
    double t[3] = {0.0, 0.0, 0.0};
    double r[3] = {0.0, 0.0, 0.0};
    double s[3] = {1.0, 1.0, 1.0};
    mRotationCurveNode = nullptr;
    return DoConvert(curves, t, r, s, status);
}

// The nine values are translation, rotation and scaling in that order. They are read as the static
// transform and overwritten with the converted one.
bool ZozAnimCurveFilterMatrixConverter::Apply(ZozAnimCurve** curves, double* values, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (!values)
        return false;
    mRotationCurveNode = nullptr;
    return DoConvert(curves, values, values + 3, values + 6, status);
}

bool ZozAnimCurveFilterMatrixConverter::Apply(ZozAnimCurveNode** nodes, ZozStatus* status)
{
    if (status)
        status->Clear();
    // A node recorded by an earlier conversion may be gone: nothing of it is sampled here.
    mRotationCurveNode = nullptr;
    if (!nodes || !nodes[0] || !nodes[1] || !nodes[2])
        return false;

    ZozAnimCurve* curves[kConverterCurves] = {};
    int gathered = 0;
    for (int n = 0; n < 3; ++n) {
        ZozAnimCurveNode* node = nodes[n];
        const unsigned channels = node->GetChannelsCount();
        for (unsigned c = 0; c < channels; ++c) {
            ZozAnimCurve* curve = node->GetCurve(c, 0);
            // A channel without a curve gets an empty one, so that all nine places are filled.
            // cleanUp removes it again if the conversion leaves it without keys.
            if (!curve)
                curve = node->CreateCurve(node->GetName(), c);
            if (!curve)
                continue;
            // Counting continues past nine while the array stays within bounds, so nodes with
            // extra channels are refused below.
            if (gathered < kConverterCurves)
                curves[gathered] = curve;
            ++gathered;
        }
    }

    // The curves of channels that end without keys go, whatever the outcome.
    auto cleanUp = [nodes]() {
        for (int n = 0; n < 3; ++n) {
            ZozAnimCurveNode* node = nodes[n];
            const unsigned channels = node->GetChannelsCount();
            for (unsigned c = 0; c < 3 && c < channels; ++c) {
                ZozAnimCurve* curve = node->GetCurve(c, 0);
                if (curve && curve->KeyGetCount() == 0) {
                    // The curve is detached first, so that the node does not keep a pointer to a
                    // destroyed curve.
                    node->DisconnectFromChannel(curve, c);
                    curve->Destroy();
                }
            }
        }
    };

    if (gathered != kConverterCurves) {
        ZozAnimCurveFilterFail(status, "Not enough curves provided");
        cleanUp();
        return false;
    }
    // Equal matrices alone do not make the conversion pointless: with a different rotation order
    // the same rotation needs other angles.
    if (MatricesEquivalence(mSourceCell->mMatrix, mDestCell->mMatrix) && !mForceApply &&
        mSrcRotationOrder->GetOrder() == mDestRotationOrder->GetOrder()) {
        ZozAnimCurveFilterFail(status, "No key were changed by filter");
        cleanUp();
        return false;
    }

    double values[kConverterCurves];
    for (int n = 0; n < 3; ++n) {
        for (unsigned c = 0; c < 3; ++c) {
            const ZozProperty channel = nodes[n]->GetChannel(c);
            double v = n == 2 ? 1.0 : 0.0;
            if (channel.IsValid())
                v = channel.Get<double>();
            // A static scaling of almost zero is replaced by one, because the extraction inverts
            // the scaling matrix. The test uses the magnitude, so 0.0000005 becomes 1 while -0.5
            // is kept.
            if (n == 2 && std::fabs(v) <= kConverterScaleEpsilon)
                v = 1.0;
            values[3 * n + c] = v;
        }
    }

    // With quaternion interpolation the three angle curves cannot be evaluated one by one, so
    // DoConvert samples the node itself. The pointer is cleared right after the call, since
    // nothing here owns the node.
    if (nodes[1]->GetQuaternionInterpolation() != 0)
        mRotationCurveNode = nodes[1];

    const bool converted = DoConvert(curves, values, values + 3, values + 6, status);
    mRotationCurveNode = nullptr;
    if (!converted) {
        cleanUp();
        return false;
    }

    // The channels take the converted transform of the first sample, or of the static values when
    // no curve had a key.
    for (int n = 0; n < 3; ++n) {
        for (unsigned c = 0; c < 3; ++c) {
            ZozProperty channel = nodes[n]->GetChannel(c);
            if (channel.IsValid())
                channel.Set(values[3 * n + c]);
        }
    }

    if (mApplyUnroll) {
        ZozAnimCurveNode& rotation = *nodes[1];
        if (KFCurveNode* legacy = rotation.GetKFCurveNode(true)) {
            // The curves now hold angles in the destination order, so the engine nodes must carry
            // that order before the unroll filter reads them.
            legacy->SetRotationOrder(mDestRotationOrder->GetOrder());
            for (int i = 0; i < legacy->GetCount(); ++i)
                if (KFCurveNode* child = legacy->Get(i))
                    child->SetRotationOrder(mDestRotationOrder->GetOrder());
        }
        ZozAnimCurveFilterUnroll unroll;
        unroll.SetForceAutoTangents(true);
        unroll.Apply(rotation, nullptr);
        ZozAnimCurveFilterResample resample;
        resample.SetIntelligentMode(true);
        resample.SetPeriodTime(mResamplingPeriod);
        resample.SetKeysOnFrame(mResamplingOnFrameRateMultiple);
        resample.ZozAnimCurveFilter::Apply(rotation, status);
        rotation.ReleaseKFCurveNode();
    }
    if (mApplyConstantKeyReducer) {
        ZozAnimCurveFilterConstantKeyReducer reducer;
        // Runs after the unroll and resample steps, so that it judges the final rotation keys.
        reducer.ZozAnimCurveFilter::Apply(curves, kConverterCurves, status);
    }
    cleanUp();
    return true;
}

// Finds the stretch from the earliest first key to the latest last key and cuts it to the filter's
// span. A start later than the last key leaves start after stop, which DoConvert reports as an
// invalid interval.
void ZozAnimCurveFilterMatrixConverter::FindTimeInterval(ZozTime& start, ZozTime& stop, ZozAnimCurve** T,
                                                         ZozAnimCurve** R, ZozAnimCurve** S)
{
    ZozAnimCurve* const* groups[3] = {T, R, S};
    stop = ZozTime(sMinusInfinity);
    for (ZozAnimCurve* const* group : groups)
        for (int i = 0; i < 3; ++i)
            if (const int n = group[i]->KeyGetCount(); n > 0 && stop < group[i]->KeyGetTime(n - 1))
                stop = group[i]->KeyGetTime(n - 1);
    if (mStop < stop)
        stop = mStop;
    // Starting the search for the minimum at stop keeps start from exceeding it when the keys lie
    // beyond the span.
    start = stop;
    for (ZozAnimCurve* const* group : groups)
        for (int i = 0; i < 3; ++i)
            if (group[i]->KeyGetCount() > 0 && group[i]->KeyGetTime(0) < start)
                start = group[i]->KeyGetTime(0);
    if (start < mStart)
        start = mStart;
    // Moves the start onto a multiple of the period by integer division: 250 with a period of 100
    // becomes 200. The first sample can therefore lie up to one period before the first key.
    if (mResamplingOnFrameRateMultiple && mResamplingPeriod.Get() > 0)
        start = ZozTime(start.Get() / mResamplingPeriod.Get() * mResamplingPeriod.Get());
}

void ZozAnimCurveFilterMatrixConverter::FillInterpAndTangeant(ZozTime& t, ZozAnimCurve** curves,
                                                              ZozAnimCurveDef::EInterpolationType* interp,
                                                              ZozAnimCurveDef::ETangentMode* tangent)
{
    for (int j = 0; j < 3; ++j) {
        interp[j] = ZozAnimCurveDef::eInterpolationCubic;
        tangent[j] = ZozAnimCurveDef::eTangentAuto;
        // Cutting off the fraction selects the key that governs t: an index of 2.7 reads the
        // attributes of key 2.
        const int i = int(curves[j]->KeyFind(t));
        // Only a key the curve holds is read: an empty curve stays cubic auto.
        if (i < 0 || i >= curves[j]->KeyGetCount())
            continue;
        interp[j] = curves[j]->KeyGetInterpolation(i);
        const int mode = curves[j]->KeyGetTangentMode(i, false);
        if (ConverterTangentKnown(mode))
            tangent[j] = ZozAnimCurveDef::ETangentMode(mode);
        else
            tangent[j] = interp[j] == ZozAnimCurveDef::eInterpolationCubic ? ZozAnimCurveDef::eTangentAuto
                                                                           : ZozAnimCurveDef::ETangentMode(0);
    }
}

// Slopes are written as zero for now. The slope between two samples needs both values, so
// SetDestFCurveTangeant fills it in once the next key exists.
void ZozAnimCurveFilterMatrixConverter::SetDestFCurve(ZozAnimCurve** curves, int index, ZozTime t, ZozVector4 v,
                                                      ZozAnimCurveDef::EInterpolationType* interp,
                                                      ZozAnimCurveDef::ETangentMode* tangent)
{
    for (int j = 0; j < 3; ++j)
        curves[j]->KeySet(index, t, float(v[j]), interp[j], tangent[j], 0.0f, 0.0f, ZozAnimCurveDef::eWeightedNone,
                          ZozAnimCurveDef::sDEFAULT_WEIGHT, ZozAnimCurveDef::sDEFAULT_WEIGHT,
                          ZozAnimCurveDef::sDEFAULT_VELOCITY, ZozAnimCurveDef::sDEFAULT_VELOCITY);
}

void ZozAnimCurveFilterMatrixConverter::SetDestFCurveTangeant(ZozAnimCurve** curves, int index,
                                                              ZozAnimCurveDef::ETangentMode* tangent,
                                                              ZozVector4 previous, ZozVector4 current)
{
    const double seconds = mResamplingPeriod.GetSecondDouble();
    for (int j = 0; j < 3; ++j) {
        // Modes without either of these bits keep the slopes as they are.
        if (!(tangent[j] & (0x400 | 0x800)))
            continue;
        // The slope of the straight line between two samples: from 10 to 13 with a period of 0.5 s
        // gives 6 per second. It leaves key index and arrives at key index + 1, so both keys must
        // have been written.
        const float slope = float((current[j] - previous[j]) / seconds);
        curves[j]->KeySetRightDerivative(index, slope);
        curves[j]->KeySetLeftDerivative(index + 1, slope);
    }
}

bool ZozAnimCurveFilterMatrixConverter::DoConvert(ZozAnimCurve** curves, double* T, double* R, double* S,
                                                  ZozStatus* status)
{
    if (!curves || !T || !R || !S)
        return false;
    for (int i = 0; i < kConverterCurves; ++i) {
        if (!curves[i]) {
            ZozAnimCurveFilterFail(status, "Not enough curves provided");
            return false;
        }
    }

    static const char* const kNames[3] = {"tmpDestT", "tmpDestR", "tmpDestS"};
    ConverterTemporaries temporaries;
    for (int i = 0; i < kConverterCurves; ++i) {
        // The temporary curves are created from the first input curve, and i / 3 picks the name of
        // the group, so curve 4 is a rotation curve. The source curves stay unchanged while they
        // are being sampled.
        temporaries.mCurves[i].reset(ZozAnimCurveFilterCreateCurve(*curves[0], kNames[i / 3]));
        temporaries.mRaw[i] = temporaries.mCurves[i].get();
        if (!temporaries.mRaw[i])
            return false;
        temporaries.mRaw[i]->CopyFrom(*curves[i], false);
    }
    ZozAnimCurve** destT = temporaries.mRaw;
    ZozAnimCurve** destR = temporaries.mRaw + 3;
    ZozAnimCurve** destS = temporaries.mRaw + 6;
    ZozAnimCurve** srcT = curves;
    ZozAnimCurve** srcR = curves + 3;
    ZozAnimCurve** srcS = curves + 6;

    const ZozEuler::EOrder destOrder = mDestRotationOrder->GetOrder();
    // The path of one sample: limits, matrices, total, extraction. The angles come out of the
    // extraction in XYZ order and are converted when the destination uses another one.
    auto convert = [&](const ZozVector4& t, const ZozVector4& r, const ZozVector4& s, ZozVector4& outT,
                       ZozVector4& outR, ZozVector4& outS) {
        ZozAMatrix sm = ConverterScaling(ConverterLimited(mScalingLimits, true, s));
        ZozAMatrix rm;
        mSrcRotationOrder->V2M(rm, ConverterLimited(mRotationLimits, true, r));
        ZozAMatrix tm = ConverterTranslation(ConverterLimited(mTranslationLimits, mResampleTranslation, t));
        ZozAMatrix m;
        ComputeTotalMatrix(m, *mSourceCell, tm, rm, sm);
        ExtractTransforms(outS, outR, outT, m, *mDestCell);
        if (destOrder != ZozEuler::eOrderXYZ) {
            const ZozAMatrix xyz = ConverterRotation(outR);
            mDestRotationOrder->M2V(outR, xyz);
        }
    };

    ZozVector4 keptT, keptR, keptS;
    // The static transform is converted in any case. It is the result when no curve has a key, and
    // otherwise the first sample replaces it.
    convert(ZozVector4(T[0], T[1], T[2], 1.0), ZozVector4(R[0], R[1], R[2], 1.0), ZozVector4(S[0], S[1], S[2], 1.0),
            keptT, keptR, keptS);

    bool anyKey = false;
    for (int i = 0; i < kConverterCurves; ++i)
        anyKey = anyKey || curves[i]->KeyGetCount() > 0;

    if (anyKey) {
        // The period steps the loop and divides the slopes: below one tick nothing is sampled.
        if (mResamplingPeriod.Get() < 1) {
            ZozAnimCurveFilterFail(status, "Bad period");
            return false;
        }
        ZozTime eps;
        // A regular sample closer to the end than a fortieth of the period is dropped in favour of
        // the final one, which avoids two keys almost on top of each other.
        eps.SetSecondDouble(mResamplingPeriod.GetSecondDouble() * 0.025);
        ZozTime start, stop;
        FindTimeInterval(start, stop, srcT, srcR, srcS);
        if (stop < start) {
            ZozAnimCurveFilterFail(status, "Invalid time interval definition.");
            return false;
        }
        // An infinite end would make the sampling endless, so it is accepted only when start and
        // stop are the same time.
        if ((stop.Get() == sPlusInfinity || stop.Get() == sMinusInfinity) && start != stop) {
            ZozAnimCurveFilterFail(status, "Bad time interval range");
            return false;
        }
        int64_t samples = 2;
        if (start < stop) {
            samples = ZozAnimResampleCount(start, stop, mResamplingPeriod);
            if (samples < 0) {
                ZozAnimCurveFilterFail(status, "Bad period");
                return false;
            }
        }
        for (ZozAnimCurve* curve : temporaries.mRaw) {
            curve->ResizeKeyBuffer(int(samples));
            curve->KeyModifyBegin();
        }
        if (mRotationCurveNode) {
            if (KFCurveNode* legacy = mRotationCurveNode->GetKFCurveNode(true)) {
                legacy->SetRotationOrder(destOrder);
                for (int i = 0; i < legacy->GetCount(); ++i)
                    if (KFCurveNode* child = legacy->Get(i))
                        child->SetRotationOrder(destOrder);
            }
        }

        ZozAnimCurveDef::EInterpolationType interpT[3], interpR[3], interpS[3];
        ZozAnimCurveDef::ETangentMode tangentT[3], tangentR[3], tangentS[3];
        // One hint per source curve in the order translation, rotation, scaling, because each
        // curve finds its keys at its own indices.
        int hints[kConverterCurves] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        ZozVector4 prevT, prevR(0.0, 0.0, 0.0, 0.0), prevS;
        const ZozTime last = stop - eps;
        ZozTime t = start;
        // True while the final sample is still to come. An interval too short for a regular sample
        // begins directly with the final one, so it gets a single key.
        bool pending = true;
        if (!(t < last)) {
            t = mGenerateLastKeyExactlyAtEndTime ? stop : start + mResamplingPeriod;
            pending = false;
        }
        for (int k = 0;; ++k) {
            ZozVector4 s(1.0, 1.0, 1.0, 1.0), r(0.0, 0.0, 0.0, 1.0), tr(0.0, 0.0, 0.0, 1.0);
            for (int j = 0; j < 3; ++j)
                s[j] = srcS[j]->Evaluate(t, &hints[6 + j]);
            FillInterpAndTangeant(t, srcS, interpS, tangentS);
            if (mRotationCurveNode) {
                double values[3] = {0.0, 0.0, 0.0};
                if (mRotationCurveNode->GetChannelsCount() >= 3)
                    mRotationCurveNode->Evaluate(values, t);
                r = ZozVector4(values[0], values[1], values[2], 1.0);
            } else {
                for (int j = 0; j < 3; ++j)
                    r[j] = srcR[j]->Evaluate(t, &hints[3 + j]);
            }
            FillInterpAndTangeant(t, srcR, interpR, tangentR);
            for (int j = 0; j < 3; ++j)
                tr[j] = srcT[j]->Evaluate(t, &hints[j]);
            FillInterpAndTangeant(t, srcT, interpT, tangentT);

            ZozVector4 outT, outR, outS;
            convert(tr, r, s, outT, outR, outS);
            SetDestFCurve(destT, k, t, outT, interpT, tangentT);
            SetDestFCurve(destR, k, t, outR, interpR, tangentR);
            SetDestFCurve(destS, k, t, outS, interpS, tangentS);

            // The angles are read back as the key stores them, then moved to the equivalent angles
            // nearest the previous sample. A change from 179 to -179 thus gives a slope for 2
            // degrees and not for -358. The key itself keeps the extracted angles.
            const ZozVector4 written(destR[0]->KeyGetValue(k), destR[1]->KeyGetValue(k), destR[2]->KeyGetValue(k), 1.0);
            mDestRotationOrder->V2VRef(outR, written, prevR);

            if (k == 0) {
                keptT = outT;
                keptR = outR;
                keptS = outS;
            } else {
                // The slopes for the stretch from the previous key to this one, set after this key
                // has been written.
                SetDestFCurveTangeant(destT, k - 1, tangentT, prevT, outT);
                SetDestFCurveTangeant(destR, k - 1, tangentR, prevR, outR);
                SetDestFCurveTangeant(destS, k - 1, tangentS, prevS, outS);
            }
            prevT = outT;
            prevR = outR;
            prevS = outS;
            // With start 0, stop 1, a period of 0.3 s and an exact last key, the samples fall at
            // 0, 0.3, 0.6, 0.9 and 1. Without the exact last key the final sample is at 1.2.
            t = t + mResamplingPeriod;
            if (t < last)
                continue;
            if (!pending)
                break;
            pending = false;
            if (mGenerateLastKeyExactlyAtEndTime)
                t = stop;
        }
        for (ZozAnimCurve* curve : temporaries.mRaw)
            curve->KeyModifyEnd();
    }

    // Nothing reaches the input curves before this point, so a failure above leaves them as they
    // were. The translation curves are skipped when the translation was not to be resampled.
    for (int i = 0; i < kConverterCurves; ++i)
        if (i >= 3 || mResampleTranslation)
            curves[i]->CopyFrom(*temporaries.mRaw[i], true);
    for (int j = 0; j < 3; ++j) {
        T[j] = keptT[j];
        R[j] = keptR[j];
        S[j] = keptS[j];
    }
    return true;
}

} // namespace zudavi
