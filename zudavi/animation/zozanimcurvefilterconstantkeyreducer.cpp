/*
 * Thins out flat stretches of a curve by walking from the last key of the span down to the first
 * and removing runs of keys that stay within a tolerance band. The node overload chooses the
 * tolerance by the node's name, lends it to the filter's fields for one call and lets the base
 * class bring each curve to the single-curve Apply. While that walk runs, part of a long curve may
 * sit in ConstantKeyReducerTail, so the curve's own key count is then too small and the tail's
 * count has to be added.
 */
#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"

#include <cstring>
#include <vector>

namespace zudavi {

namespace {

// The defaults are float constants widened, not the decimal values.
constexpr double kConstantKeyReducerTolerance = double(0.009f);
constexpr double kConstantKeyReducerTranslation = double(9e-5f);
constexpr double kConstantKeyReducerScaling = double(0.004f);

bool ConstantKeyReducerNamed(const KFCurveNode* node, const char* shortName, const char* longName)
{
    // Looks at the node and its direct parent and goes no further, so a child of a node named "T"
    // gets the translation threshold but a grandchild does not.
    for (const KFCurveNode* n = node; n; n = n == node ? n->GetParent() : nullptr) {
        const char* name = n->GetName();
        if (name && (std::strcmp(name, shortName) == 0 || std::strcmp(name, longName) == 0))
            return true;
    }
    return false;
}

// The four keys k - 1 .. k + 2 on the engine, the latest first.
bool ConstantKeyReducerTest(KFCurve& curve, int k, int first, int last, double low, double high, bool checkAuto)
{
    // Neighbours outside first to last are skipped and can't fail the test: with k = 0 and first =
    // 0 only keys 0, 1 and 2 are looked at. The neighbours matter because a flat key next to a
    // moving one still shapes the curve there.
    for (int i = k + 2; i >= k - 1; --i) {
        if (i < first || i > last)
            continue;
        const int flags = curve.KeyGetFlags(i);
        if (flags & KFCURVE_INTERPOLATION_CUBIC) {
            if (checkAuto && !(flags & KFCURVE_TANGEANT_AUTO))
                return false;
            // A nonzero auto value on either side disqualifies a cubic key even when checkAuto is
            // off, since equal key values alone don't make a cubic segment flat.
            if (curve.KeyGetLeftAuto(i) != 0.0f || curve.KeyGetRightAuto(i) != 0.0f)
                return false;
        }
        const double value = curve.KeyGetValue(i);
        // Both limits belong to the band. Written as a negated range test so that a NaN value
        // fails and its key is kept.
        if (!(low <= value && value <= high))
            return false;
    }
    return true;
}

// Keys far above the walk, set aside so that closing the gap of a removed run moves only the keys near the walk.
// The walk reads and changes nothing more than a few keys above its position, so the keys set aside come back
// unchanged, in order, with their own attributes: the result is the one of removing every run in place.
class ConstantKeyReducerTail
{
public:
    explicit ConstantKeyReducerTail(KFCurve& curve) : mCurve(curve) {}
    ConstantKeyReducerTail(const ConstantKeyReducerTail&) = delete;
    ConstantKeyReducerTail& operator=(const ConstantKeyReducerTail&) = delete;
    // Puts the keys back on any way out of the scope, so that an early return can't lose them.
    ~ConstantKeyReducerTail() { Restore(); }

    int Count() const { return mCount; }
    // Sets aside the keys above index + kMargin once they are many.
    void Trim(int index)
    {
        // Keys 0 to index + 8 stay. At index 100 that is 109 keys: a curve of 5000 keys has 4891
        // set aside, while one of 4200 has 4091 above the margin, fewer than kChunk, and is left
        // alone.
        const int keep = index + kMargin + 1;
        const int count = mCurve.KeyGetCount();
        if (count - keep < kChunk)
            return;
        ZozOwnedDestroyable<KFCurve> chunk(KFCurveCreate());
        chunk->ResizeKeyBuffer(count - keep, false);
        // The keys have to be copied before Delete takes them from the curve; Delete's range
        // includes both ends.
        for (int i = keep; i < count; ++i)
            chunk->KeySet(i - keep, &mCurve, i);
        mCurve.Delete(keep, count - 1);
        mCount += count - keep;
        mChunks.push_back(std::move(chunk));
    }
    // Puts every key set aside back after the curve's keys, the latest chunk (the lowest keys) first.
    void Restore()
    {
        if (mChunks.empty())
            return;
        mCurve.ResizeKeyBuffer(mCurve.KeyGetCount() + mCount, false);
        for (size_t c = mChunks.size(); c-- > 0;) {
            KFCurve& chunk = *mChunks[c];
            // The index KeyGetCount() is one past the last key and is read anew each time, so
            // every KeySet appends.
            for (int i = 0; i < chunk.KeyGetCount(); ++i)
                mCurve.KeySet(mCurve.KeyGetCount(), &chunk, i);
        }
        // Emptying the list makes a second Restore, such as the one from the destructor, do
        // nothing.
        mChunks.clear();
        mCount = 0;
    }

private:
    // The walk reads keys up to three above its position and a removal the two after the run.
    static constexpr int kMargin = 8;
    static constexpr int kChunk = 4096;

    KFCurve& mCurve;
    std::vector<ZozOwnedDestroyable<KFCurve>> mChunks;
    int mCount = 0;
};

} // namespace

ZozAnimCurveFilterConstantKeyReducer::ZozAnimCurveFilterConstantKeyReducer()
{
    // In a constructor the virtual call resolves to this class's own Reset, which gives every
    // setting its default.
    Reset();
}

const char* ZozAnimCurveFilterConstantKeyReducer::GetName() const
{
    return "Constant Key Reducer";
}

void ZozAnimCurveFilterConstantKeyReducer::Reset()
{
    ZozAnimCurveFilter::Reset();
    mDerivativeTolerance = kConstantKeyReducerTolerance;
    mValueTolerance = kConstantKeyReducerTolerance;
    mTranslationThreshold = kConstantKeyReducerTranslation;
    mRotationThreshold = kConstantKeyReducerTolerance;
    mScalingThreshold = kConstantKeyReducerScaling;
    mDefaultThreshold = kConstantKeyReducerTolerance;
    mKeepFirstAndLastKeys = false;
    mKeepOneKey = false;
    mKeepNotPureAutoKeys = true;
}

void ZozAnimCurveFilterConstantKeyReducer::SetModes(bool exporting, ZozIOSettings& settings)
{
    const auto read = ZozServices<ZozAnimCurveFilterServices>::Get().mGetDoubleProp;
    const char* group = exporting ? "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|"
                                  : "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|";
    auto value = [&](const char* name, double fallback) {
        // Without an installed service the fallbacks below are used, so the filter also works
        // where no settings reader is registered.
        if (!read)
            return fallback;
        ZozString path(group);
        path += name;
        return read(settings, path.Buffer(), fallback);
    };
    // Sets the four thresholds that the node overload chooses from; mValueTolerance, which the
    // single-curve Apply reads, is not changed here.
    mDefaultThreshold = value("CurveFilterCstKeyRedOPrec", 0.009);
    mTranslationThreshold = value("CurveFilterCstKeyRedTPrec", 0.00009);
    mRotationThreshold = value("CurveFilterCstKeyRedRPrec", 0.009);
    mScalingThreshold = value("CurveFilterCstKeyRedSPrec", 0.004);
    // Import switches mKeepOneKey on; export leaves it as it was.
    if (!exporting)
        mKeepOneKey = true;
}

bool ZozAnimCurveFilterConstantKeyReducer::IsKeyConstant(ZozAnimCurve& curve, int k, int first, int last, double low,
                                                         double high, bool checkAuto)
{
    // A curve without an engine has no keys to contradict it and counts as constant.
    KFCurve* engine = ZozAnimCurveFilterEngineOf(&curve);
    if (!engine)
        return true;
    const int count = engine->KeyGetCount();
    // The walk never reads outside the curve, whatever range the caller names.
    return ConstantKeyReducerTest(*engine, k, first < 0 ? 0 : first, last > count - 1 ? count - 1 : last, low, high,
                                  checkAuto);
}

bool ZozAnimCurveFilterConstantKeyReducer::Apply(ZozAnimCurve& curve, ZozStatus* status)
{
    // Cleared first so that success doesn't leave an older error standing.
    if (status)
        status->Clear();
    KFCurve* engine = ZozAnimCurveFilterEngineOf(&curve);
    if (!engine || engine->KeyGetCount() <= 0) {
        ZozAnimCurveFilterFail(status, "No key to be filtered");
        return false;
    }
    const int s = GetStartKey(curve);
    const int e = GetStopKey(curve);
    // The last index of the range, lowered as keys are removed so that it goes on naming the same
    // key.
    int stop = e;
    int lowest = s;
    int i = e;
    // Shrinks the candidates by one key at each end. With ten equal keys, i starts at 8 and lowest
    // is 1; keys 1 to 8 go and keys 0 and 9 stay.
    if (mKeepFirstAndLastKeys) {
        if (e <= 0)
            return true;
        i = e - 1;
        lowest = s + 1;
    }
    ConstantKeyReducerTail tail(*engine);
    while (i >= lowest) {
        tail.Trim(i);
        // The band is centred on key i and stays fixed for the whole run, so a slow drift can't
        // creep along from key to key. A value of 5 with a tolerance of 0.009 accepts 4.991 to
        // 5.009.
        const double v = engine->KeyGetValue(i);
        const double low = v - mValueTolerance;
        const double high = v + mValueTolerance;
        if (!ConstantKeyReducerTest(*engine, i, s, stop, low, high, mKeepNotPureAutoKeys)) {
            --i;
            continue;
        }
        // j moves down to the lowest key of the run and n counts its keys, so the run is j to j +
        // n - 1.
        int j = i;
        int n = 0;
        int next;
        for (;;) {
            ++n;
            if (j <= lowest) {
                next = j - 1;
                break;
            }
            if (!ConstantKeyReducerTest(*engine, j - 1, s, stop, low, high, mKeepNotPureAutoKeys)) {
                // Key j - 1 failed the band of key i: the walk resumes below it.
                next = j - 2;
                break;
            }
            --j;
        }
        // The run is the entire curve. It then began at the last key, with nothing set aside, so
        // either key s alone is left or the curve is emptied, depending on mKeepOneKey.
        if (n == engine->KeyGetCount() + tail.Count()) {
            if (mKeepOneKey)
                curve.KeyRemove(s + 1, stop);
            else
                curve.KeyClear();
        } else {
            curve.KeyRemove(j, j + n - 1);
        }
        // The keys above the run have moved down by n, and the range's end with them.
        stop -= n;
        i = next;
    }
    tail.Restore();
    return true;
}

bool ZozAnimCurveFilterConstantKeyReducer::Apply(ZozAnimCurveNode& node, ZozStatus* status)
{
    // Nodes with quaternion interpolation are refused, so their curves are not thinned one by one.
    if (!node.IsAnimated(false) || node.GetQuaternionInterpolation() != 0)
        return false;
    const double derivativeTolerance = mDerivativeTolerance;
    const double valueTolerance = mValueTolerance;

    double threshold = mDefaultThreshold;
    if (KFCurveNode* legacy = node.GetKFCurveNode(false)) {
        // Answers false when all the curves have constant interpolation. The legacy node is
        // released on this path too, to pair with GetKFCurveNode.
        if (KFCURVE_IsAllSameInterpolation(legacy, KFCURVE_INTERPOLATION_CONSTANT, false)) {
            node.ReleaseKFCurveNode();
            return false;
        }
        // The names have to be read before the release below. The first match wins, and a node
        // matching none keeps the default threshold.
        if (ConstantKeyReducerNamed(legacy, "R", "Lcl Rotation"))
            threshold = mRotationThreshold;
        else if (ConstantKeyReducerNamed(legacy, "S", "Lcl Scaling"))
            threshold = mScalingThreshold;
        else if (ConstantKeyReducerNamed(legacy, "T", "Lcl Translation"))
            threshold = mTranslationThreshold;
        node.ReleaseKFCurveNode();
    }
    mDerivativeTolerance = threshold;
    mValueTolerance = threshold;
    // The qualified call avoids re-entering this overload; the base gathers the curves and comes
    // back to this class's single-curve Apply, which reads the tolerance just set.
    const bool result = ZozAnimCurveFilter::Apply(node, status);
    // Gives the caller's own tolerances back, so that the threshold of one node doesn't carry over
    // to the next call.
    mDerivativeTolerance = derivativeTolerance;
    mValueTolerance = valueTolerance;
    return result;
}

} // namespace zudavi
