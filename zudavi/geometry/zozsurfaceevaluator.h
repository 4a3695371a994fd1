#pragma once
// Tessellates a parametric surface given as a grid of control points (4 doubles each, point (u, v) at
// v x U count + u) into a regular grid of samples with exact normals, and optionally records in a weighted
// mapping which control points blend into each sample. This class evaluates uniform patches through 4 x 4
// polynomial basis matrices; KZOZNURBSurfaceEvaluator derives from it for NURBS surfaces.
//
// Plain memory, not an object: made by ZozSurfaceEvaluatorCreate, ZozGeneralUniformSurfaceCreate or
// ZozNurbsSurfaceEvaluatorCreate and released with Destroy. Source and destination arrays belong to the caller;
// the evaluator writes x, y, z of each destination slot and leaves the fourth alone.
//
// Bounded for every configuration: orders above 4, source counts below the order (or 0), an after step of 0
// and sample grids past kMaxSamples give point counts of 0, and nothing is evaluated then.

#include <cstdint>
#include <vector>

#include "zudavi/geometry/zozpatch.h"

namespace zudavi {

class ZozWeightedMapping;

class ZozSurfaceEvaluator
{
public:
    // The largest sample grid (X x Y) the evaluator builds tables for.
    static constexpr uint64_t kMaxSamples = uint64_t(1) << 26;

    ZozSurfaceEvaluator() = default;
    ZozSurfaceEvaluator(const ZozSurfaceEvaluator&) = delete;
    ZozSurfaceEvaluator& operator=(const ZozSurfaceEvaluator&) = delete;
    virtual ~ZozSurfaceEvaluator() = default;

    // Runs the destructor and frees the memory; null is ignored.
    static void Destroy(ZozSurfaceEvaluator* evaluator);
    void Destroy() { Destroy(this); }

    virtual void EvaluateSurface(ZozWeightedMapping* mapping);
    // 1 closed (indices wrap); anything else open.
    virtual void SetEvaluationModeU(int mode);
    virtual void SetEvaluationModeV(int mode);
    // 0 is stored as 1.
    virtual void SetEvaluationStepU(unsigned int step);
    virtual void SetEvaluationStepV(unsigned int step);
    virtual bool GetBottomCapU();
    virtual bool GetTopCapU();
    virtual bool GetBottomCapV();
    virtual bool GetTopCapV();
    virtual void SetDestinationArray(double* destination) { mDestination = destination; }
    virtual unsigned int GetCurvePointCountX();
    virtual unsigned int GetCurvePointCountY();
    virtual void SetDestinationNormalArray(double* normals) { mDestinationNormals = normals; }
    // Cardinal matrix of that tension, order 4, after step 1.
    virtual void SetSurfaceTensionU(double tension);
    virtual void SetSurfaceTensionV(double tension);
    virtual void SetSourceArray(double* source, unsigned int uCount, unsigned int vCount);
    // Nothing here; the NURBS evaluator takes its knots, weights and scratch through it.
    virtual void SetAuxSourceArray(int kind, double* array);
    virtual void SetBiTable();
    virtual void SetBjTable();
    virtual void SetBijTable();
    virtual void SetBdijTable();
    virtual void SetBidjTable();
    virtual void SetOtherTable() {}
    virtual void EvaluateSurfaceExactNormal();
    virtual void ComputeBlendingFactor(ZozWeightedMapping* mapping);
    // For k = 0 to 15: indices[k] = (pointers[k] - base) / stride, factors[k] = blend[k] (x weights[k]).
    virtual void ComputeBlendingCV(double* base, double** pointers, unsigned int stride, double* blend, double* weights,
                                   double* factors, unsigned int* indices);
    // Adds (indices[k], sample, factors[k]) for every factor that is not 0 (NaN included).
    virtual void AddBlendingCV(ZozWeightedMapping* mapping, double* factors, unsigned int* indices,
                               unsigned int sample);

    void SetOrderU(unsigned int order);
    void SetOrderV(unsigned int order);
    void SetAfterStepU(unsigned int step);
    void SetAfterStepV(unsigned int step);
    // 16 values: per control point row k the coefficients of t^3, t^2, t, 1.
    void Set_U_Blending_Parameters(const double* matrix);
    void Set_V_Blending_Parameters(const double* matrix);

    int GetEvaluationModeU() const { return mModeU; }
    int GetEvaluationModeV() const { return mModeV; }
    unsigned int GetOrderU() const { return mOrderU; }
    unsigned int GetOrderV() const { return mOrderV; }
    unsigned int GetEvaluationStepU() const { return mStepU; }
    unsigned int GetEvaluationStepV() const { return mStepV; }
    unsigned int GetAfterStepU() const { return mAfterStepU; }
    unsigned int GetAfterStepV() const { return mAfterStepV; }
    // The derivative vectors of the last evaluation, 4 doubles per sample; null before.
    const double* GetUDerivatives() const { return mDerivativeU.empty() ? nullptr : mDerivativeU.data(); }
    const double* GetVDerivatives() const { return mDerivativeV.empty() ? nullptr : mDerivativeV.data(); }

protected:
    // Segments of one direction, or 0 for a configuration that cannot be evaluated.
    uint64_t Segments(unsigned int count, unsigned int order, unsigned int afterStep, bool closed) const;
    uint64_t PointCount(unsigned int count, unsigned int order, unsigned int step, unsigned int afterStep,
                        bool closed) const;
    void ComputeCaps();
    // The cap normals of the last evaluation, X by Y points.
    void CorrectCapNormals(unsigned int x, unsigned int y);
    // Both derivative buffers hold at least count samples.
    void SizeDerivatives(uint64_t count);
    bool Closed(int mode) const { return mode == 1; }

    int mModeU = 0;
    int mModeV = 0;
    unsigned int mOrderU = 4;
    unsigned int mOrderV = 4;
    unsigned int mStepU = 4;
    unsigned int mStepV = 4;
    unsigned int mAfterStepU = 1;
    unsigned int mAfterStepV = 1;
    unsigned int mCountX = 0;
    unsigned int mCountY = 0;
    double* mDestination = nullptr;
    double* mDestinationNormals = nullptr;
    double mTensionU = 0.0;
    double mTensionV = 0.0;
    unsigned int mSourceCountU = 0;
    unsigned int mSourceCountV = 0;
    double* mSource = nullptr;
    std::vector<double> mDerivativeU;
    std::vector<double> mDerivativeV;
    int mTablesDirty = 1;
    int mCapsDirty = 1;
    bool mBottomCapU = false;
    bool mTopCapU = false;
    bool mBottomCapV = false;
    bool mTopCapV = false;
    double mBlendU[16] = {};
    double mBlendV[16] = {};
    double mDerivU[12] = {};
    double mDerivV[12] = {};
    int mBiSize = 0;
    int mBjSize = 0;
    int mBijSize = 0;
    std::vector<double> mBi;
    std::vector<double> mBj;
    std::vector<double> mdBi;
    std::vector<double> mdBj;
    std::vector<double> mBij;
    std::vector<double> mBdij;
    std::vector<double> mBidj;

private:
    static void DerivativeOf(const double* matrix, double* derivative);
    void BasisTable(const double* blend, const double* derivative, unsigned int steps, std::vector<double>& basis,
                    std::vector<double>& dBasis, int& size);
};

ZozSurfaceEvaluator* ZozSurfaceEvaluatorCreate();
ZozSurfaceEvaluator* ZozGeneralUniformSurfaceCreate(ZozPatch::EType uType, ZozPatch::EType vType);
// Types 0 to 4 set the matrix, order and after step, then SetEvaluationStepU(4); other types change nothing.
void SetSurfaceCurveTypeU(ZozSurfaceEvaluator* evaluator, int type);
void SetSurfaceCurveTypeV(ZozSurfaceEvaluator* evaluator, int type);

} // namespace zudavi
