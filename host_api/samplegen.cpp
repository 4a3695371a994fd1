// Writes the sample scene that the console program reads: a small skinned, animated mesh on three bones, as a
// binary ZOZ 7 file. Run at build time: samplegen <output.zoz> <stamp>. Without an ZOZ 7 writer in the engine
// it writes nothing but the stamp, and says so.

#include <cstdio>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

constexpr int kSampleBones = 3;
constexpr double kSampleBoneLength = 2.0;

ZozNode* SampleBone(ZozScene* scene, ZozNode* parent, const char* name, double lift, ZozSkeleton::EType type)
{
    ZozSkeleton* skeleton = ZozSkeleton::Create(scene, name);
    skeleton->SetSkeletonType(type);
    ZozNode* node = ZozNode::Create(scene, name);
    node->SetNodeAttribute(skeleton);
    node->LclTranslation.Set(ZozDouble3(0.0, lift, 0.0));
    parent->AddChild(node);
    return node;
}

// A column of four-sided rings, two per bone plus the top: rings at heights 0, 1, 2 ... 6.
ZozMesh* SampleColumn(ZozScene* scene)
{
    ZozMesh* mesh = ZozMesh::Create(scene, "Column");
    const int rings = kSampleBones * 2 + 1;
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    mesh->InitControlPoints(rings * 4);
    for (int r = 0; r < rings; ++r) {
        for (int c = 0; c < 4; ++c)
            mesh->SetControlPointAt(ZozVector4(corners[c][0], r * kSampleBoneLength / 2.0, corners[c][1]), r * 4 + c);
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int c = 0; c < 4; ++c) {
            int next = (c + 1) % 4;
            mesh->BeginPolygon();
            mesh->AddPolygon(r * 4 + c);
            mesh->AddPolygon(r * 4 + next);
            mesh->AddPolygon((r + 1) * 4 + next);
            mesh->AddPolygon((r + 1) * 4 + c);
            mesh->EndPolygon();
        }
    }
    return mesh;
}

ZozAMatrix SampleAt(double height)
{
    ZozAMatrix matrix;
    matrix.SetIdentity();
    matrix.SetT(ZozVector4(0.0, height, 0.0));
    return matrix;
}

// Each bone pulls the two rings beside its start fully and shares the ring between bones half and half.
void SampleSkin(ZozScene* scene, ZozMesh* mesh, ZozNode* const (&bones)[kSampleBones])
{
    ZozSkin* skin = ZozSkin::Create(scene, "Skin");
    for (int b = 0; b < kSampleBones; ++b) {
        ZozCluster* cluster = ZozCluster::Create(scene, bones[b]->GetName());
        cluster->SetLink(bones[b]);
        cluster->SetLinkMode(ZozCluster::eNormalize);
        cluster->SetTransformMatrix(SampleAt(0.0));
        cluster->SetTransformLinkMatrix(SampleAt(b * kSampleBoneLength));
        for (int r = b * 2; r <= b * 2 + 2 && r < kSampleBones * 2 + 1; ++r) {
            bool shared = (r == b * 2 && b > 0) || (r == b * 2 + 2 && b + 1 < kSampleBones);
            for (int c = 0; c < 4; ++c)
                cluster->AddControlPointIndex(r * 4 + c, shared ? 0.5 : 1.0);
        }
        skin->AddCluster(cluster);
    }
    mesh->AddDeformer(skin);
}

void SampleBindPose(ZozScene* scene, ZozNode* meshNode, ZozNode* const (&bones)[kSampleBones])
{
    ZozPose* pose = ZozPose::Create(scene, "BindPose");
    pose->SetIsBindPose(true);
    pose->Add(meshNode, ZozMatrix(SampleAt(0.0)));
    for (int b = 0; b < kSampleBones; ++b)
        pose->Add(bones[b], ZozMatrix(SampleAt(b * kSampleBoneLength)));
    scene->AddPose(pose);
}

// One second of a bend: each bone turns about Z from 0 to 30 degrees and back.
void SampleAnimation(ZozScene* scene, ZozNode* const (&bones)[kSampleBones])
{
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Bend");
    ZozAnimLayer* layer = ZozAnimLayer::Create(scene, "Base Layer");
    stack->AddMember(layer);
    for (ZozNode* bone : bones) {
        ZozAnimCurve* curve = bone->LclRotation.GetCurve(layer, "Lcl Rotation", "Z", true);
        if (!curve) {
            std::fprintf(stderr, "samplegen: no rotation curve for %s\n", bone->GetName());
            continue;
        }
        const double seconds[3] = {0.0, 0.5, 1.0};
        const float degrees[3] = {0.0f, 30.0f, 0.0f};
        curve->KeyModifyBegin();
        for (int k = 0; k < 3; ++k) {
            ZozTime time;
            time.SetSecondDouble(seconds[k]);
            int index = curve->KeyAdd(time);
            curve->KeySet(index, time, degrees[k], ZozAnimCurveDef::eInterpolationCubic);
        }
        curve->KeyModifyEnd();
    }
}

ZozScene* SampleScene(ZozManager* manager)
{
    ZozScene* scene = ZozScene::Create(manager, "Sample");
    ZozNode* root = scene->GetRootNode();
    ZozNode* bones[kSampleBones];
    bones[0] = SampleBone(scene, root, "Hips", 0.0, ZozSkeleton::eRoot);
    bones[1] = SampleBone(scene, bones[0], "Spine", kSampleBoneLength, ZozSkeleton::eLimbNode);
    bones[2] = SampleBone(scene, bones[1], "Head", kSampleBoneLength, ZozSkeleton::eLimbNode);
    ZozMesh* mesh = SampleColumn(scene);
    ZozNode* meshNode = ZozNode::Create(scene, "Body");
    meshNode->SetNodeAttribute(mesh);
    root->AddChild(meshNode);
    SampleSkin(scene, mesh, bones);
    SampleBindPose(scene, meshNode, bones);
    SampleAnimation(scene, bones);
    return scene;
}

bool SampleWrite(ZozManager* manager, ZozScene* scene, const char* path)
{
    ZozExporter* exporter = ZozExporter::Create(manager, "");
    // Writer 0: the ZOZ 7 binary writer.
    if (!exporter->Initialize(path, 0, manager->GetIOSettings())) {
        std::fprintf(stderr, "samplegen: %s\n", exporter->GetStatus().GetErrorString());
        return false;
    }
    bool written = exporter->Export(scene, false);
    if (!written)
        std::fprintf(stderr, "samplegen: %s\n", exporter->GetStatus().GetErrorString());
    exporter->Destroy();
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: samplegen <output.zoz> <stamp>\n");
        return 2;
    }
    ZozManager* manager = ZozManager::Create();
    manager->SetIOSettings(ZozIOSettings::Create(manager, "IOSRoot"));
    int status = 0;
    // Built every time, so that the scene's making is exercised even while nothing can write it.
    ZozScene* scene = SampleScene(manager);
    // Services are installed with the first manager, so the question is asked after it exists.
    if (!ZozServices<ZozIOPluginRegistryServices>::Get().mCreateWriterZoz7) {
        std::printf("samplegen: no ZOZ 7 writer in this engine yet; %s not written\n", argv[1]);
        std::remove(argv[1]);
    } else if (!SampleWrite(manager, scene, argv[1])) {
        status = 1;
    }
    manager->Destroy();
    if (status == 0) {
        FILE* stamp = std::fopen(argv[2], "w");
        if (stamp)
            std::fclose(stamp);
    }
    return status;
}
