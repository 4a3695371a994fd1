#pragma once
// A manager, a scene and a checker per test, with the findings gathered as plain strings; plus the meshes,
// nodes and skins the scene-check tests build their cases from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi_test {

class SceneCheckTest : public ::testing::Test
{
protected:
    typedef zudavi::ZozSceneCheckUtility Check;

    void SetUp() override
    {
        mStatus.Clear();
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "scene");
    }
    void TearDown() override
    {
        zudavi::ZozArrayDelete(mDetails);
        mManager->Destroy();
        mManager = nullptr;
    }
    // A fresh manager and scene for the next row of a table.
    void Restart()
    {
        TearDown();
        SetUp();
    }

    // A node under the root holding a mesh of count control points and the given polygons.
    zudavi::ZozMesh* AddMesh(const char* nodeName, const char* meshName, int count,
                             std::initializer_list<std::initializer_list<int>> polygons)
    {
        zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(mScene, meshName);
        mesh->InitControlPoints(count);
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int corner : polygon)
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
        AddNode(nodeName)->SetNodeAttribute(mesh);
        return mesh;
    }

    zudavi::ZozNode* AddNode(const char* name, zudavi::ZozNode* parent = nullptr)
    {
        zudavi::ZozNode* node = zudavi::ZozNode::Create(mScene, name);
        (parent ? parent : mScene->GetRootNode())->AddChild(node);
        return node;
    }

    zudavi::ZozSkin* AddSkin(zudavi::ZozGeometry* geometry, const char* name)
    {
        zudavi::ZozSkin* skin = zudavi::ZozSkin::Create(mScene, name);
        geometry->AddDeformer(skin);
        return skin;
    }

    zudavi::ZozCluster* AddCluster(zudavi::ZozSkin* skin, const char* name, zudavi::ZozNode* link)
    {
        zudavi::ZozCluster* cluster = zudavi::ZozCluster::Create(mScene, name);
        if (link)
            cluster->SetLink(link);
        skin->AddCluster(cluster);
        return cluster;
    }

    bool Validate(int mode, bool reset)
    {
        Check check(mScene, &mStatus, &mDetails);
        return check.Validate(Check::ECheckMode(mode), reset);
    }

    std::vector<std::string> Details() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < mDetails.GetCount(); ++i)
            texts.push_back(mDetails[i]->Buffer());
        return texts;
    }

    void ClearFindings()
    {
        zudavi::ZozArrayDelete(mDetails);
        mStatus.Clear();
    }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozStatus mStatus;
    zudavi::ZozArray<zudavi::ZozString*> mDetails;
};

} // namespace zudavi_test
