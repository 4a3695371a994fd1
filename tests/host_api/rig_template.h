#pragma once
// The humanoid template file, written by the engine: root -> "Rig" -> "Hips" -> "Hips" (the inner one holds the
// legs and the spine), and a second root child "Prop" that no rig copy takes. The fuzz target of the rig shares
// it, so no test framework header comes in here.

#include <string>
#include <vector>

#include "host_api/loadsave.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace rig_test {

const char kTemplateFile[] = "BipRigged02.ZOZ";

struct RigNode
{
    const char* mName;
    int mParent; // index into the table, -1 for the root child
    double mRotation[3];
};

// Depth first in child order: the order in which a copy prints its lines.
const RigNode kRigNodes[] = {
    {"Rig", -1, {0, 0, 0}},           {"Hips", 0, {1, 2, 3}},
    {"Hips", 1, {4, 5, 6}},           {"LeftThigh", 2, {0, 0, 0}},
    {"LeftShin", 3, {10, 0, 0}},      {"LeftFoot", 4, {0, 0, 0}},
    {"LeftToe", 5, {0, 0, 0}},        {"RightThigh", 2, {0, 0, 0}},
    {"RightShin", 7, {-10, 0, 0}},    {"RightFoot", 8, {0, 0, 0}},
    {"RightToe", 9, {0, 0, 0}},       {"Stomach", 2, {0, 0, 0}},
    {"Chest", 11, {0, 0, 0}},         {"LeftShoulder", 12, {0, 0, 90}},
    {"LeftUpperArm", 13, {0, 0, 0}},  {"LeftLowerArm", 14, {0, 0, 0}},
    {"LeftHand", 15, {0, 0, 0}},      {"Neck", 12, {0, 0, 0}},
    {"Head", 17, {0, 15.5, 0}},       {"RightShoulder", 12, {0, 0, -90}},
    {"RightUpperArm", 19, {0, 0, 0}}, {"RightLowerArm", 20, {0, 0, 0}},
    {"RightHand", 21, {0, 0, 0}},
};
constexpr int kRigNodeCount = int(sizeof(kRigNodes) / sizeof(kRigNodes[0]));

enum class RigShape { eFull, eWithoutHead, eEmpty };

// Builds the rig in the scene (nothing for eEmpty); the nodes in table order, null where left out.
inline std::vector<zudavi::ZozNode*> BuildRig(zudavi::ZozScene* scene, RigShape shape)
{
    std::vector<zudavi::ZozNode*> nodes(kRigNodeCount, nullptr);
    if (shape == RigShape::eEmpty)
        return nodes;
    for (int i = 0; i < kRigNodeCount; ++i) {
        const RigNode& row = kRigNodes[i];
        if (shape == RigShape::eWithoutHead && std::string(row.mName) == "Head")
            continue;
        zudavi::ZozNode* parent = row.mParent < 0 ? scene->GetRootNode() : nodes[size_t(row.mParent)];
        if (!parent)
            continue;
        zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, row.mName);
        node->LclRotation.Set(zudavi::ZozDouble3(row.mRotation[0], row.mRotation[1], row.mRotation[2]));
        parent->AddChild(node);
        nodes[size_t(i)] = node;
    }
    scene->GetRootNode()->AddChild(zudavi::ZozNode::Create(scene, "Prop"));
    return nodes;
}

// Writes the template into the current folder with the engine's binary ZOZ writer; its lines go to stdout.
inline bool WriteTemplate(RigShape shape)
{
    zudavi::ZozManager* manager = nullptr;
    zudavi::ZozScene* scene = nullptr;
    InitializeSdkObjects(manager, scene);
    BuildRig(scene, shape);
    bool saved = SaveScene(manager, scene, kTemplateFile, nullptr, 0, false);
    DestroySdkObjects(manager, false);
    return saved;
}

} // namespace rig_test
