// The rig the rig benchmarks load through the C interface: a skeleton chain of N bones under the root, a skin
// with one cluster per bone over a grid of about four points per bone, a bind pose of every bone and two keys on
// each rotation channel of every bone, written as binary 7500 with raw arrays.
#pragma once

#include <algorithm>
#include <string>

#include "bench/bench_host_fixture.h"
#include "bench/bench_scene_fixture.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozpose.h"

namespace bench_host {

inline std::string WriteRig(int bones)
{
    using namespace zudavi;
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "Rig");
    const int side = std::max(2, bones / 40);
    bench_scene::BuildGrid(scene, side);
    ZozMesh* mesh = static_cast<ZozMesh*>(scene->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(ZozMesh::ClassId)));
    bench_scene::BuildSkinAndBones(scene, mesh, side, bones, 2);
    ZozPose* pose = ZozPose::Create(scene, "BindPose");
    pose->SetIsBindPose(true);
    ZozMatrix matrix;
    for (ZozNode* bone = scene->GetRootNode()->GetChild(1); bone; bone = bone->GetChild(0))
        pose->Add(bone, matrix);
    scene->AddPose(pose);
    std::string bytes = WriteBinaryZoz7(manager, scene, "ZOZ201600");
    manager->Destroy();
    return bytes;
}

} // namespace bench_host
