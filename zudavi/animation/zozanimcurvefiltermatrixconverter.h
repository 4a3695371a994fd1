#pragma once
// The matrix converter: re-expresses the translation, rotation and scaling curves of a node under another set of
// pivot, offset and pre/post matrices. At every sample it builds the node's full transform from the animated
// T, R and S and the source set of fixed matrices, then extracts the T, R and S that give the same transform
// under the destination set, and writes them as keys of the rebuilt curves.

#include "zudavi/animation/zozanimcurvebase.h"
#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozAnimCurveFilterMatrixConverter : public ZozAnimCurveFilter
{
public:
    // Each fixed matrix by its place in the total transform.
    enum EMatrixIndex {
        eLeading,
        eBeforeTranslation,
        eAfterTranslation,
        eBeforeRotation,
        eAfterRotation,
        eBeforeScaling,
        eAfterScaling,
        eTrailing,
        eRotatedOffset,
        eOffsetBeforeRotation,
        eOffsetAfterRotation,
        eRotationPivot,
        eScalingPivot,
        eMatrixIndexCount
    };

    // One set of fixed matrices; a matrix flagged as the identity is treated as the identity everywhere.
    struct Cell
    {
        Cell();
        // Every flag back to identity; the matrices are left as they are.
        void Reset();

        ZozAMatrix mMatrix[eMatrixIndexCount];
        bool mIsIdentity[eMatrixIndexCount];
        bool mIsAllIdentity;
    };

    // The process-wide identity the matrices are compared with; made on first use.
    static ZozAMatrix& smId();

    ZozAnimCurveFilterMatrixConverter();
    ~ZozAnimCurveFilterMatrixConverter() override;
    ZozAnimCurveFilterMatrixConverter(const ZozAnimCurveFilterMatrixConverter&) = delete;
    ZozAnimCurveFilterMatrixConverter& operator=(const ZozAnimCurveFilterMatrixConverter&) = delete;

    const char* GetName() const override;

    // The stack, object and single-curve levels do nothing.
    bool NeedApply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    using ZozAnimCurveFilter::Apply;
    using ZozAnimCurveFilter::NeedApply;
    // Nine curves T x, y, z, R x, y, z, S x, y, z with the defaults (0, 0, 0), (0, 0, 0), (1, 1, 1).
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    // Keeps the resampling period and both rotation orders.
    void Reset() override;

    // True when the translation, rotation and scaling nodes are all given.
    virtual bool NeedApply(ZozAnimCurveNode** nodes, ZozStatus* status = nullptr);
    // nodes[0] translation, nodes[1] rotation, nodes[2] scaling: converts their curves and channel values, then
    // unrolls, resamples and reduces. Channels left without keys lose their curves on every path.
    virtual bool Apply(ZozAnimCurveNode** nodes, ZozStatus* status = nullptr);
    // Nine curves and their nine defaults (T x, y, z, R x, y, z, S x, y, z), converted in place.
    virtual bool Apply(ZozAnimCurve** curves, double* values, ZozStatus* status = nullptr);

    void SetSourceMatrix(EMatrixIndex index, ZozAMatrix& m);
    void SetDestMatrix(EMatrixIndex index, ZozAMatrix& m);
    void GetSourceMatrix(EMatrixIndex index, ZozAMatrix& m) const;
    void GetDestMatrix(EMatrixIndex index, ZozAMatrix& m) const;

    ZozTime GetResamplingPeriod() const { return mResamplingPeriod; }
    void SetResamplingPeriod(ZozTime& period) { mResamplingPeriod = period; }
    bool GetGenerateLastKeyExactlyAtEndTime() const { return mGenerateLastKeyExactlyAtEndTime; }
    void SetGenerateLastKeyExactlyAtEndTime(bool flag) { mGenerateLastKeyExactlyAtEndTime = flag; }
    bool GetResamplingOnFrameRateMultiple() const { return mResamplingOnFrameRateMultiple; }
    void SetResamplingOnFrameRateMultiple(bool flag) { mResamplingOnFrameRateMultiple = flag; }
    bool GetApplyUnroll() const { return mApplyUnroll; }
    void SetApplyUnroll(bool flag) { mApplyUnroll = flag; }
    bool GetApplyConstantKeyReducer() const { return mApplyConstantKeyReducer; }
    void SetApplyConstantKeyReducer(bool flag) { mApplyConstantKeyReducer = flag; }
    // Set by the composition whenever a fixed matrix moves the translation; stays set until changed.
    bool GetResampleTranslation() const { return mResampleTranslation; }
    void SetResampleTranslation(bool flag) { mResampleTranslation = flag; }
    bool GetForceApply() const { return mForceApply; }
    void SetForceApply(bool flag) { mForceApply = flag; }
    void SetSrcRotateOrder(ZozEuler::EOrder order) { mSrcRotationOrder->SetOrder(order); }
    void SetDestRotateOrder(ZozEuler::EOrder order) { mDestRotationOrder->SetOrder(order); }
    void SetTranslationLimits(ZozLimits& limits) { mTranslationLimits = limits; }
    void SetRotationLimits(ZozLimits& limits) { mRotationLimits = limits; }
    void SetScalingLimits(ZozLimits& limits) { mScalingLimits = limits; }

    // The 13 matrices of a equal the 13 of b pairwise.
    bool MatricesEquivalence(const ZozAMatrix* a, const ZozAMatrix* b) const;
    // out = the full transform of the cell around the translation, rotation and scaling matrices.
    void ComputeTotalMatrix(ZozAMatrix& out, Cell& cell, ZozAMatrix& T, ZozAMatrix& R, ZozAMatrix& S);
    // The scaling, rotation (XYZ degrees) and translation that give M under the cell.
    void ExtractTransforms(ZozVector4& S, ZozVector4& R, ZozVector4& T, ZozAMatrix& M, Cell& cell);

protected:
    // The conversion itself; T, R and S are the defaults, converted in place.
    bool DoConvert(ZozAnimCurve** curves, double* T, double* R, double* S, ZozStatus* status);
    // The common key span of the nine curves within the filter's span, the start on the period's grid when asked.
    void FindTimeInterval(ZozTime& start, ZozTime& stop, ZozAnimCurve** T, ZozAnimCurve** R, ZozAnimCurve** S);
    // The kind of the key at or before t of each of three curves; cubic auto for a curve without one.
    void FillInterpAndTangeant(ZozTime& t, ZozAnimCurve** curves, ZozAnimCurveDef::EInterpolationType* interp,
                               ZozAnimCurveDef::ETangentMode* tangent);
    // Key index of three curves from v; no conversion step calls it.
    void SetDestFCurve(ZozAnimCurve** curves, int index, ZozTime t, ZozVector4 v,
                       ZozAnimCurveDef::EInterpolationType* interp, ZozAnimCurveDef::ETangentMode* tangent);
    // The slope from previous to current on the user or break keys index and index + 1 of three curves.
    void SetDestFCurveTangeant(ZozAnimCurve** curves, int index, ZozAnimCurveDef::ETangentMode* tangent,
                               ZozVector4 previous, ZozVector4 current);

private:
    ZozOwned<Cell> mSourceCell;
    ZozOwned<Cell> mDestCell;
    ZozTime mResamplingPeriod;
    bool mResamplingOnFrameRateMultiple;
    bool mApplyUnroll;
    bool mApplyConstantKeyReducer;
    ZozOwned<ZozRotationOrder> mSrcRotationOrder;
    ZozOwned<ZozRotationOrder> mDestRotationOrder;
    bool mGenerateLastKeyExactlyAtEndTime;
    bool mResampleTranslation;
    bool mForceApply;
    ZozLimits mTranslationLimits;
    ZozLimits mRotationLimits;
    ZozLimits mScalingLimits;
    // Not owned: the rotation node of the conversion under way when it interpolates quaternions.
    ZozAnimCurveNode* mRotationCurveNode;
};

} // namespace zudavi
