#pragma once
// A 4 x 4 grid of control points (point (u, v) at v x 4 + u, at x = u, y = v, z = height(u, v), w 1), the
// destinations an evaluator writes into, and the clamped cubic knots of a one-span NURBS over it.

#include <functional>
#include <vector>

namespace zudavi_test {

struct SurfaceGrid
{
    SurfaceGrid(
        unsigned int u = 4, unsigned int v = 4,
        const std::function<double(int, int)>& height = [](int, int) { return 0.0; })
        : mU(u), mV(v), mPoints(size_t(u) * v * 4), mWeights(size_t(u) * v, 1.0), mScratch(size_t(u) * v * 3)
    {
        for (unsigned int j = 0; j < v; ++j)
            for (unsigned int i = 0; i < u; ++i) {
                double* p = &mPoints[(size_t(j) * u + i) * 4];
                p[0] = i;
                p[1] = j;
                p[2] = height(int(i), int(j));
                p[3] = 1.0;
            }
    }
    // Destinations for x by y samples, filled with a marker so untouched slots show.
    void Size(unsigned int x, unsigned int y)
    {
        mPositions.assign(size_t(x) * y * 4, -7.0);
        mNormals.assign(size_t(x) * y * 4, -7.0);
    }
    const double* Position(unsigned int x, unsigned int i, unsigned int j) const
    {
        return &mPositions[(size_t(j) * x + i) * 4];
    }
    const double* Normal(unsigned int x, unsigned int i, unsigned int j) const
    {
        return &mNormals[(size_t(j) * x + i) * 4];
    }

    unsigned int mU;
    unsigned int mV;
    std::vector<double> mPoints;
    std::vector<double> mWeights;
    std::vector<double> mScratch;
    std::vector<double> mPositions;
    std::vector<double> mNormals;
    std::vector<double> mClampedCubic{0, 0, 0, 0, 1, 1, 1, 1};
};

} // namespace zudavi_test
