#pragma once
// A manager per test and helpers that make scene-graph objects in it, outside any scene.

#include <gtest/gtest.h>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi_test {

class NodeTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = zudavi::ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    zudavi::ZozNode* NewNode(const char* name = "node") { return zudavi::ZozNode::Create(mManager, name); }
    template <class T> T* New(const char* name = "object") { return T::Create(mManager, name); }

    zudavi::ZozManager* mManager = nullptr;
};

} // namespace zudavi_test
