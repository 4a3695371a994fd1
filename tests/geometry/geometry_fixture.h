#pragma once
// A manager per test, for the layer and material tests that need registered classes and data types.

#include <gtest/gtest.h>

#include "zudavi/objects/zozmanager.h"

namespace zudavi_test {

class GeometryTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = zudavi::ZozManager::Create(); }
    void TearDown() override
    {
        if (mManager)
            mManager->Destroy();
    }

    zudavi::ZozManager* mManager = nullptr;
};

} // namespace zudavi_test
