#pragma once
// Evaluates a rational B-spline surface of order up to 4 per direction on a regular grid of samples per knot
// span: positions, derivative vectors, exact normals and, optionally, a weighted mapping from control points to
// samples. It keeps the uniform evaluator's interface, sample order, derivative buffers and cap handling, and
// replaces the point counts, the basis tables and the evaluation.
//
// Knots, weights and scratch come through SetAuxSourceArray and belong to the caller. A knot vector is taken to
// hold N + k knots for an open direction and N + k + 1 for a closed one (the fewest a periodic or closed vector
// has); no knot past that is read, a read beyond counting as the last knot.

#include "zudavi/geometry/zozsurfaceevaluator.h"

namespace zudavi {

class KZOZNURBSurfaceEvaluator : public ZozSurfaceEvaluator
{
public:
    KZOZNURBSurfaceEvaluator() = default;
    ~KZOZNURBSurfaceEvaluator() override = default;

    unsigned int GetCurvePointCountX() override;
    unsigned int GetCurvePointCountY() override;
    // 0 weights, 1 U knots, 2 V knots, 3 and 4 stored, 5 scratch (3 doubles per control point). Every call
    // clears both cached point counts; knots also mark the tables dirty.
    void SetAuxSourceArray(int kind, double* array) override;
    void SetBiTable() override;
    void SetBjTable() override;
    void SetBijTable() override;
    void SetBdijTable() override;
    void SetBidjTable() override;
    void SetOtherTable() override;
    void EvaluateSurfaceExactNormal() override;
    void ComputeBlendingFactor(ZozWeightedMapping* mapping) override;

    // Intervals knots[i + 1] - knots[i] > 1e-8 for i from b - 1 to a - b - 1.
    static unsigned int Find_Number_Of_Span(double* knots, unsigned int a, unsigned int b);

    unsigned int GetUSpanCount() const { return mSpanCountU; }
    unsigned int GetVSpanCount() const { return mSpanCountV; }

private:
    struct Direction
    {
        const double* mKnots;
        unsigned int mKnotCount;
        unsigned int mOrder;
        unsigned int mCount;
        unsigned int mStep;
        bool mClosed;
    };
    Direction DirectionU() const;
    Direction DirectionV() const;
    // False for what cannot be evaluated: no knots, order 0 or above 4, fewer points than the order.
    static bool Evaluable(const Direction& direction);
    static unsigned int CountSpans(const Direction& direction);
    static uint64_t Samples(const Direction& direction, unsigned int spans);
    void BuildBasis(const Direction& direction, std::vector<double>& basis, std::vector<double>& dBasis,
                    std::vector<unsigned int>& offsets, unsigned int& spans, int& size);
    void Product(const std::vector<double>& vTable, const std::vector<double>& uTable, std::vector<double>& out);
    // Calls visit(p, window) for every sample in output order, window holding the 16 control point numbers.
    template <typename Visit> void VisitSamples(Visit&& visit) const;

    double* mWeights = nullptr;
    double* mScratch = nullptr;
    std::vector<double> mWeightSums;
    double* mAux3 = nullptr;
    double* mAux4 = nullptr;
    double* mKnotsU = nullptr;
    double* mKnotsV = nullptr;
    unsigned int mSpanCountU = 0;
    unsigned int mSpanCountV = 0;
    unsigned int mSampleCount = 0;
    std::vector<unsigned int> mSpanOffsetsU;
    std::vector<unsigned int> mSpanOffsetsV;
};

KZOZNURBSurfaceEvaluator* ZozNurbsSurfaceEvaluatorCreate(unsigned int uOrder, unsigned int vOrder);

} // namespace zudavi
