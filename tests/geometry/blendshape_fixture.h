#pragma once
// A channel with three target shapes, beside the two-triangle mesh, for the blend-shape tests.

#include <vector>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi_test {

// A channel with targets of full weights 30, 60 and 100.
class BlendShapeTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        mChannel = zudavi::ZozBlendShapeChannel::Create(mManager, "channel");
        const double weights[3] = {30, 60, 100};
        for (int i = 0; i < 3; ++i) {
            mShapes[i] = zudavi::ZozShape::Create(mManager, "shape");
            mShapes[i]->InitControlPoints(i + 1);
            mShapes[i]->AddControlPointIndex(i);
            EXPECT_TRUE(mChannel->AddTargetShape(mShapes[i], weights[i]));
        }
    }

    std::vector<double> Weights(zudavi::ZozBlendShapeChannel* channel)
    {
        const double* weights = channel->GetTargetShapeFullWeights();
        return std::vector<double>(weights, weights + channel->GetFullWeightsCount());
    }

    zudavi::ZozBlendShapeChannel* mChannel = nullptr;
    zudavi::ZozShape* mShapes[3] = {};
};

} // namespace zudavi_test
