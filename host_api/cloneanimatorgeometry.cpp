// The builder's meshes, normals, UVs, skeleton attributes, skins and poses, and their C functions. Every host
// array is checked against its count before anything is made, so a refused call leaves the scene as it was.

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "host_api/cloneanimator.h"
#include "host_api/exposescene.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

// The transform of a node that is not animated: evaluated at infinite time.
constexpr ZozTime kGeometryUntimed{ZozTime::sInfinite};

// CreatePolygonMeshAtNode and GeometryFillArray copy host doubles straight over ZozVector4 objects
// with memcpy. That is valid only while the type is four packed doubles, so a change of its layout
// has to stop the build here rather than scramble points and normals.
static_assert(sizeof(ZozVector4) == 4 * sizeof(double) && std::is_trivially_copyable_v<ZozVector4>,
              "points and normals cross as four doubles each");
// The same condition for UVs, which AppendUVsToMeshAtNode copies as two doubles per item: 10 UVs
// are 20 host doubles.
static_assert(sizeof(ZozVector2) == 2 * sizeof(double) && std::is_trivially_copyable_v<ZozVector2>,
              "UVs cross as two doubles each");

// Printed when the node lookup fails, and by the normal and UV calls also when the node exists but
// carries no attribute at all. kNoMeshAttribute is for a node whose attribute is not a mesh, or,
// in the skinning call, for a node without a mesh of any kind.
const char kMeshNodeMissing[] = "Cannot find mesh node with given node name\n";
const char kNoMeshAttribute[] = "Given node does not contain a mesh attribute\n";
const char kBoneNodeMissing[] = "Cannot find bone node with given node name\n";

// A host array of count items: a negative count or a null array with items is refused with one line.
bool GeometryArrayIsGiven(const char* method, const char* what, int count, const void* array)
{
    if (count < 0) {
        std::printf("ERROR: CloneAnimator::%s negative %s count %d\n", method, what, count);
        return false;
    }
    // Null is accepted together with a count of zero, so a host may pass null for an empty array.
    // Code behind this check must not read the array when the count is 0.
    if (count > 0 && !array) {
        std::printf("ERROR: CloneAnimator::%s %s is null for %d items\n", method, what, count);
        return false;
    }
    return true;
}

// Every index lies in [0, limit); else one line naming the first one outside.
bool GeometryIndicesInRange(const char* method, const char* what, const int* indices, int count, int limit)
{
    // With no indices the loop does not run and the answer is true, even for a null array. With a
    // limit of 0 the first index is refused, since no value fits. For a limit of 4, the index 3
    // passes and 4 does not.
    for (int i = 0; i < count; ++i) {
        if (indices[i] < 0 || indices[i] >= limit) {
            std::printf("ERROR: CloneAnimator::%s %s %d at %d is outside the %d items\n", method, what, indices[i], i,
                        limit);
            return false;
        }
    }
    return true;
}

// Sets the array to count items copied from in (whose layout is T's own); the array takes fresh storage, so
// nothing is written twice.
template <typename T> void GeometryFillArray(ZozLayerElementArrayTemplate<T>& array, const void* in, int count)
{
    // An empty input clears what the element held before and needs neither storage nor a lock, so
    // a null pointer is never handed to memcpy.
    if (count <= 0) {
        array.Clear();
        return;
    }
    // The new items are not meaningful until the memcpy below has filled them. The count is read
    // back first, because copying into an array that did not reach the asked size would write past
    // its end.
    array.SetCountForOverwrite(count);
    if (array.GetCount() != count)
        return;
    // The write lock gives the raw item pointer and is paired with the Release after the copy.
    // Both returns above come before a lock is held, so no path leaves the array locked.
    T* items = array.GetLocked(ZozLayerElementArray::eWriteLock);
    if (!items)
        return;
    // The count is widened to size_t before the multiplication, so a large count does not overflow
    // int when turned into bytes.
    std::memcpy(static_cast<void*>(items), in, size_t(count) * sizeof(T));
    array.Release(&items);
}

// The index count a mapping asks of the mesh; -1 for a mapping without one.
int GeometryIndexCount(const ZozMesh& mesh, int mapping)
{
    // The host passes no length for its index array, so this result is the number of ints read
    // from it. A mesh of two separate triangles has 6 polygon vertices and 2 polygons, so it needs
    // 6 indices by polygon vertex and 2 by polygon. The -1 is refused later by
    // GeometryArrayIsGiven as a negative count.
    switch (mapping) {
    case ZozLayerElement::eByControlPoint:
        return mesh.GetControlPointsCount();
    case ZozLayerElement::eByPolygonVertex:
        return mesh.GetPolygonVertexCount();
    case ZozLayerElement::eByPolygon:
        return mesh.GetPolygonCount();
    case ZozLayerElement::eByEdge:
        return mesh.GetMeshEdgeCount();
    default:
        return -1;
    }
}

// Both index modes are treated alike: either one makes the callers check the host's indices and
// fill the element's index array.
bool GeometryUsesIndices(int reference)
{
    return reference == ZozLayerElement::eIndex || reference == ZozLayerElement::eIndexToDirect;
}

// The modes' direct items and indices, checked: counts, arrays, and each index inside the direct items.
bool GeometryElementInputIsSound(const char* method, int reference, int count, const void* direct, int indexCount,
                                 const int* indices)
{
    // The mode arrives as a plain int and is later cast to EReferenceMode, so a value outside the
    // enum's range is stopped here, before the cast.
    if (reference < ZozLayerElement::eDirect || reference > ZozLayerElement::eIndexToDirect) {
        std::printf("ERROR: CloneAnimator::%s unknown reference mode %d\n", method, reference);
        return false;
    }
    if (!GeometryArrayIsGiven(method, "direct", count, direct))
        return false;
    // In direct mode the index array is neither checked nor read, so the host may pass null for
    // it.
    if (!GeometryUsesIndices(reference))
        return true;
    // The array check has to come first, because the range check reads the indices. Their limit is
    // the number of direct items: with 3 normals the indices 0 to 2 are accepted.
    return GeometryArrayIsGiven(method, "index", indexCount, indices) &&
           GeometryIndicesInRange(method, "index", indices, indexCount, count);
}

// A pose matrix without its shear (and mirror): rebuilt from translation, rotation and scaling.
ZozAMatrix GeometryRebuilt(const ZozMatrix& matrix)
{
    // GetElements hands out five parts, but shearing and sign go no further. The returned
    // ZozAMatrix is made from the other three.
    ZozVector4 translation, shearing, scaling;
    ZozQuaternion rotation;
    double sign = 1.0;
    matrix.GetElements(translation, rotation, shearing, scaling, sign);
    return ZozAMatrix(translation, rotation, scaling);
}

} // namespace

// Creates the mesh in the scene and makes it the node's attribute, which is how node->GetMesh()
// finds it in the later normal, UV and skinning calls. A null name becomes an empty one; the
// result is null when the node or the scene is missing.
ZozMesh* CloneAnimator::CreateNewMeshAtNodeWithName(unsigned long long nodeId, const char* name)
{
    ZozNode* node = FindNode(nodeId);
    ZozScene* scene = GetScene();
    if (!node || !scene)
        return nullptr;
    ZozMesh* mesh = ZozMesh::Create(scene, name ? name : "");
    node->SetNodeAttribute(mesh);
    return mesh;
}

// Polygons come in one of two forms. With fixedSize above 2 each polygon has that many corners and
// polygonSizes is not read; otherwise polygonSizes gives one corner count per polygon. In both
// forms polygonVertices holds the corners' control point indices back to back. Sizes and indices
// are checked in full before the mesh is created, and a refusal shows only as a printed line.
void CloneAnimator::CreatePolygonMeshAtNode(int controlPointCount, const double* controlPoints, int polygonCount,
                                            const int* polygonSizes, const int* polygonVertices,
                                            unsigned long long nodeId, int fixedSize)
{
    const char* method = "CreatePolygonMeshAtNode";
    ZozNode* node = FindNode(nodeId);
    if (!node) {
        std::printf("%s", kMeshNodeMissing);
        return;
    }
    // The polygon count is checked against the array that the chosen form depends on, so the
    // triangle call can pass null sizes.
    if (!GeometryArrayIsGiven(method, "control point", controlPointCount, controlPoints) ||
        !GeometryArrayIsGiven(method, "polygon", polygonCount, fixedSize > 2 ? polygonVertices : polygonSizes))
        return;
    // Summed in 64 bits because the product can exceed an int: 1,000,000,000 triangles have
    // 3,000,000,000 corners, while INT_MAX is 2,147,483,647.
    long long total = 0;
    if (fixedSize > 2) {
        total = (long long)fixedSize * polygonCount;
    } else {
        for (int p = 0; p < polygonCount; ++p) {
            // A negative size would move the later start offsets backwards. Zero is accepted and
            // gives a polygon record without corners.
            if (polygonSizes[p] < 0) {
                std::printf("ERROR: CloneAnimator::%s polygon %d has the negative size %d\n", method, p,
                            polygonSizes[p]);
                return;
            }
            total += polygonSizes[p];
            // The remaining sizes need no look once the limit is passed, since the call is refused
            // just below.
            if (total > INT_MAX)
                break;
        }
    }
    if (total > INT_MAX) {
        std::printf("ERROR: CloneAnimator::%s more polygon vertices than an int counts\n", method);
        return;
    }
    const int vertexCount = int(total);
    // The corner array is checked against the summed total before it is read, then each corner
    // must name one of the control points. With no control points, a single corner is enough to
    // refuse the call.
    if (!GeometryArrayIsGiven(method, "polygon vertex", vertexCount, polygonVertices) ||
        !GeometryIndicesInRange(method, "polygon vertex", polygonVertices, vertexCount, controlPointCount))
        return;

    // The mesh is named after its node: a node "Body" gets the mesh "Body_Mesh".
    std::string name = std::string(node->GetName()) + "_Mesh";
    ZozMesh* mesh = CreateNewMeshAtNodeWithName(nodeId, name.c_str());
    if (!mesh)
        return;
    // The point storage must be sized before GetControlPoints is asked for it. The count is
    // compared again below, so the memcpy runs only into storage of the full size.
    mesh->InitControlPoints(controlPointCount);
    if (controlPointCount > 0) {
        ZozVector4* points = mesh->GetControlPoints();
        if (!points || mesh->GetControlPointsCount() != controlPointCount)
            return;
        std::memcpy(static_cast<void*>(points), controlPoints, size_t(controlPointCount) * sizeof(ZozVector4));
    }
    // A call without polygons ends here with a mesh of points alone, and without the layer created
    // below.
    if (polygonCount == 0)
        return;
    // A new mesh has no material or texture element, so beginning a polygon (material, texture and group -1)
    // adds its record and nothing else, and each corner (UV index -1) its vertex: the records and the corners
    // go in whole, the vertices in one pass. Layer 0 comes with the first polygon, as it would.
    mesh->ReservePolygonCount(polygonCount);
    mesh->ReservePolygonVertexCount(vertexCount);
    if (mesh->GetLayerCount() == 0)
        mesh->CreateLayer();
    ZozMesh::PolygonDef* polygons = mesh->AppendPolygons(polygonCount);
    if (!polygons)
        return;
    // Each record holds where its corners begin in the flat vertex list, so start is the running
    // sum of the sizes before it. Sizes 3, 4, 3 give starts 0, 3 and 7, and the sum ends at 10,
    // which is vertexCount. This holds because the mesh is new and its vertex list begins empty.
    int start = 0;
    for (int p = 0; p < polygonCount; ++p) {
        const int size = fixedSize > 2 ? fixedSize : polygonSizes[p];
        polygons[p] = ZozMesh::PolygonDef{start, size, -1};
        start += size;
    }
    // The corners go in as one block in the host's order, which is the order the starts above
    // count on. Nothing is appended when the polygons all have size zero.
    if (vertexCount > 0) {
        int* vertices = mesh->AppendPolygonVertices(vertexCount);
        if (vertices)
            std::memcpy(vertices, polygonVertices, size_t(vertexCount) * sizeof(int));
    }
}

// Replaces the mesh's first set of normals. Modes, arrays and indices are checked before
// InitNormals touches the mesh, so a refused call keeps the normals it had.
void CloneAnimator::AppendNormalsToMeshAtNode(unsigned long long nodeId, int mapping, int reference, int count,
                                              const double* normals, const int* indices)
{
    const char* method = "AppendNormalsToMeshAtNode";
    ZozNode* node = FindNode(nodeId);
    if (!node || !node->GetNodeAttribute()) {
        std::printf("%s", kMeshNodeMissing);
        return;
    }
    ZozMesh* mesh = node->GetMesh();
    if (!mesh) {
        std::printf("%s", kNoMeshAttribute);
        return;
    }
    // eAllSame and eNone are settled before the range test: the first prints a line, the second
    // returns silently. What passes the test is a mode GeometryIndexCount can be asked about.
    if (mapping == ZozLayerElement::eAllSame) {
        std::printf("eAllSame is currently not supported\n");
        return;
    }
    if (mapping == ZozLayerElement::eNone)
        return;
    if (mapping < ZozLayerElement::eByControlPoint || mapping > ZozLayerElement::eByEdge) {
        std::printf("ERROR: CloneAnimator::%s unknown mapping mode %d\n", method, mapping);
        return;
    }
    // The index count comes from the mesh, so the polygons must be in place before normals are
    // mapped to them. A cube of 8 points and 6 quads needs 24 indices by polygon vertex but 8 by
    // control point.
    const int indexCount = GeometryUsesIndices(reference) ? GeometryIndexCount(*mesh, mapping) : 0;
    if (!GeometryElementInputIsSound(method, reference, count, normals, indexCount, indices))
        return;

    // Initialising for no items makes the same layer and element as for count items, without filling an array
    // that is filled again below.
    mesh->InitNormals(0);
    ZozLayer* layer = mesh->GetLayer(0);
    if (!layer) {
        mesh->CreateLayer();
        layer = mesh->GetLayer(0);
    }
    if (!layer) {
        std::printf("failed to create normal layer for the mesh - %s\n", node->GetName());
        return;
    }
    // The element is looked up again after InitNormals and made by hand only if there is none, so
    // the code below works on one element either way.
    ZozLayerElementNormal* element = mesh->GetElementNormal(0);
    if (!element) {
        element = ZozLayerElementNormal::Create(mesh, "normal-layer");
        layer->SetNormals(element);
    }
    if (!element)
        return;
    // The casts are sound because both ints were range-checked above. The direct array is filled
    // in each mode, the index array only in the index modes.
    element->SetMappingMode(ZozLayerElement::EMappingMode(mapping));
    element->SetReferenceMode(ZozLayerElement::EReferenceMode(reference));
    GeometryFillArray(element->GetDirectArray(), normals, count);
    if (GeometryUsesIndices(reference))
        GeometryFillArray(element->GetIndexArray(), indices, indexCount);
}

// Works like the normals call but takes just two mapping modes, and tests them before looking up
// the node. eNone therefore prints the line here, where the normals call stays silent.
void CloneAnimator::AppendUVsToMeshAtNode(unsigned long long nodeId, int mapping, int reference, int count,
                                          const double* uvs, const int* indices)
{
    const char* method = "AppendUVsToMeshAtNode";
    if (mapping != ZozLayerElement::eByControlPoint && mapping != ZozLayerElement::eByPolygonVertex) {
        std::printf("AppendUVsToMeshAtNode only supports eByControlPoint and eByPolygonVertex as mapping modes\n");
        return;
    }
    ZozNode* node = FindNode(nodeId);
    if (!node || !node->GetNodeAttribute()) {
        std::printf("%s", kMeshNodeMissing);
        return;
    }
    ZozMesh* mesh = node->GetMesh();
    if (!mesh) {
        std::printf("%s", kNoMeshAttribute);
        return;
    }
    // For these two mappings the count is the mesh's control points or its polygon vertices, so it
    // too depends on the mesh being built first.
    const int indexCount = GeometryUsesIndices(reference) ? GeometryIndexCount(*mesh, mapping) : 0;
    if (!GeometryElementInputIsSound(method, reference, count, uvs, indexCount, indices))
        return;

    // The engine makes no second set of a name: a repeated call refills the one there is.
    ZozLayerElementUV* element = mesh->CreateElementUV("DiffuseUV", ZozLayerElement::eTextureDiffuse);
    if (!element)
        element = mesh->GetElementUV("DiffuseUV");
    if (!element)
        return;
    element->SetMappingMode(ZozLayerElement::EMappingMode(mapping));
    element->SetReferenceMode(ZozLayerElement::EReferenceMode(reference));
    GeometryFillArray(element->GetDirectArray(), uvs, count);
    if (GeometryUsesIndices(reference))
        GeometryFillArray(element->GetIndexArray(), indices, indexCount);
}

// An existing skeleton attribute is kept and updated, so a second call on the same node changes
// its type and size instead of making another. A node without one gets a new skeleton named after
// it, with "_Skele" added.
void CloneAnimator::SetSkeletonAtNode(unsigned long long nodeId, int type, double value)
{
    ZozNode* node = FindNode(nodeId);
    ZozScene* scene = GetScene();
    if (!node || !scene) {
        std::printf("Node does not exist for skeleton\n");
        return;
    }
    ZozSkeleton* skeleton = node->GetSkeleton();
    if (!skeleton) {
        std::string name = std::string(node->GetName()) + "_Skele";
        skeleton = ZozSkeleton::Create(scene, name.c_str());
        node->SetNodeAttribute(skeleton);
    }
    skeleton->SetSkeletonType(ZozSkeleton::EType(type));
    // The one value from the host has two meanings: the limb length for eLimb, the size for any
    // other type.
    if (type == ZozSkeleton::eLimb)
        skeleton->LimbLength.Set(value);
    else
        skeleton->Size.Set(value);
}

// Builds one skin with a cluster for each bone found. The weights of all bones lie back to back in
// indices and weights, and weightCounts tells how many pairs belong to each bone. The bind
// matrices come from a stored bind pose when one holds the mesh node, so CreateBindPoseForMesh
// should run before this call if its pose is to be used.
void CloneAnimator::AppendSkinningToMeshAtNode(unsigned long long meshNodeId, int boneCount,
                                               const unsigned long long* boneIds, const int* linkModes,
                                               const int* weightCounts, const int* indices, const double* weights)
{
    const char* method = "AppendSkinningToMeshAtNode";
    ZozNode* node = FindNode(meshNodeId);
    ZozScene* scene = GetScene();
    if (!node || !scene) {
        std::printf("%s", kMeshNodeMissing);
        return;
    }
    ZozMesh* mesh = node->GetMesh();
    if (!mesh) {
        std::printf("%s", kNoMeshAttribute);
        return;
    }
    if (!GeometryArrayIsGiven(method, "bone", boneCount, boneIds) ||
        !GeometryArrayIsGiven(method, "weight count", boneCount, weightCounts))
        return;
    // A 64-bit sum cannot overflow here: even INT_MAX bones of INT_MAX weights stay below its
    // limit. The test after the loop then makes the casts to int below lossless.
    long long total = 0;
    for (int b = 0; b < boneCount; ++b) {
        if (weightCounts[b] < 0) {
            std::printf("ERROR: CloneAnimator::%s bone %d has the negative weight count %d\n", method, b,
                        weightCounts[b]);
            return;
        }
        total += weightCounts[b];
    }
    if (total > INT_MAX) {
        std::printf("ERROR: CloneAnimator::%s more weights than an int counts\n", method);
        return;
    }
    if (!GeometryArrayIsGiven(method, "control point index", int(total), indices) ||
        !GeometryArrayIsGiven(method, "weight", int(total), weights))
        return;

    ZozArray<ZozPose*> poses;
    ZozArray<int> poseIndices;
    ZozPose* pose = nullptr;
    int meshIndex = -1;
    // When several bind poses hold the node, the first one is used for the mesh and for the bones
    // alike, so their matrices come from the same pose. The mesh's place in it is taken from the
    // parallel index list, or searched for if that list is empty.
    if (ZozPose::GetBindPoseContaining(scene, node, poses, poseIndices) && poses.GetCount() > 0) {
        pose = poses[0];
        meshIndex = poseIndices.GetCount() > 0 ? poseIndices[0] : pose->Find(node);
    } else {
        // A missing pose does not refuse the call. The line is printed and the matrices are
        // evaluated from the nodes instead.
        std::printf("[AppendSkinningToMeshAtNode] There is no stored bind pose for the given mesh node %llu\n",
                    meshNodeId);
    }

    std::string skinName = std::string(node->GetName()) + "_Skin";
    ZozSkin* skin = ZozSkin::Create(scene, skinName.c_str());
    // Worked out once and given to each cluster, so the bones share the same mesh transform.
    const ZozAMatrix meshMatrix = pose ? GeometryRebuilt(pose->GetMatrix(meshIndex))
                                       : ZozAMatrix(node->EvaluateGlobalTransform(kGeometryUntimed));
    const int pointCount = mesh->GetControlPointsCount();

    int offset = 0;
    for (int b = 0; b < boneCount; ++b) {
        const int weightCount = weightCounts[b];
        ZozNode* bone = FindNode(boneIds[b]);
        // An unknown bone is skipped, but its pairs must still be stepped over or the next bone
        // would read them as its own. With counts 4, 2, 3 and the second bone missing, the third
        // still starts at 6.
        if (!bone) {
            std::printf("%s", kBoneNodeMissing);
            offset += weightCount;
            continue;
        }
        ZozCluster* cluster = ZozCluster::Create(scene, "ABoneWeightCluster");
        cluster->SetLink(bone);
        // linkModes may be null, which is why it has no check above: each cluster then gets
        // eNormalize.
        cluster->SetLinkMode(linkModes ? ZozCluster::ELinkMode(linkModes[b]) : ZozCluster::eNormalize);
        if (!skin->AddCluster(cluster)) {
            std::printf("ERROR: unknown skin cluster error\n");
            return;
        }
        cluster->SetTransformMatrix(meshMatrix);
        // A bone can be absent from the pose that holds the mesh. Its matrix then comes from its
        // own global transform, while bones in the pose keep their stored one.
        const int boneIndex = pose ? pose->Find(bone) : -1;
        cluster->SetTransformLinkMatrix(boneIndex >= 0 ? GeometryRebuilt(pose->GetMatrix(boneIndex))
                                                       : ZozAMatrix(bone->EvaluateGlobalTransform(kGeometryUntimed)));
        // A pair naming no point of the mesh is left out.
        cluster->SetControlPointIW(indices + offset, weights + offset, weightCount, pointCount);
        offset += weightCount;
    }
    // The skin is attached after its clusters are filled. With a bone count of zero the mesh still
    // gets a skin, one without clusters.
    mesh->AddDeformer(skin);
}

// Stores the present global transforms of the bones and the mesh node in a new bind pose named
// after that node. AppendSkinningToMeshAtNode later finds the pose through the mesh node, so the
// node is added as well as its bones.
bool CloneAnimator::CreateBindPoseForMesh(unsigned long long meshNodeId, int boneCount,
                                          const unsigned long long* boneIds)
{
    ZozNode* node = FindNode(meshNodeId);
    ZozScene* scene = GetScene();
    if (!node || !scene) {
        std::printf("%s", kMeshNodeMissing);
        return false;
    }
    if (!GeometryArrayIsGiven("CreateBindPoseForMesh", "bone", boneCount, boneIds))
        return false;
    ZozPose* pose = ZozPose::Create(scene, node->GetName());
    pose->SetIsBindPose(true);
    for (int b = 0; b < boneCount; ++b) {
        ZozNode* bone = FindNode(boneIds[b]);
        // A missing bone is reported and left out, and the pose is still made from the others, so
        // a true result does not mean that each bone was found.
        if (!bone) {
            std::printf("%s", kBoneNodeMissing);
            continue;
        }
        pose->Add(bone, ZozMatrix(bone->EvaluateGlobalTransform(kGeometryUntimed)), false, true);
    }
    pose->Add(node, ZozMatrix(node->EvaluateGlobalTransform(kGeometryUntimed)), false, true);
    // Creation in the scene already lists the pose, so adding it is refused: the answer is whether it is listed.
    scene->AddPose(pose);
    const int count = scene->GetPoseCount();
    for (int i = 0; i < count; ++i)
        if (scene->GetPose(i) == pose)
            return true;
    return false;
}

// Returns the pose's index in the scene's list, the number AddPoseTransform expects, or -1 without
// a scene or when the pose is not listed.
int CloneAnimator::CreatePose(const char* name, bool isBindPose)
{
    ZozScene* scene = GetScene();
    if (!scene)
        return -1;
    ZozPose* pose = ZozPose::Create(scene, name ? name : "");
    pose->SetIsBindPose(isBindPose);
    // Read before AddPose, since an appended pose takes the old count as its index: with 2 poses
    // listed, the new one is at 2. If AddPose refuses because creation already listed the pose,
    // the loop finds its index by comparing pointers.
    const int noted = scene->GetPoseCount();
    if (scene->AddPose(pose))
        return noted;
    const int count = scene->GetPoseCount();
    for (int i = 0; i < count; ++i)
        if (scene->GetPose(i) == pose)
            return i;
    return -1;
}

// Adds one node with a matrix supplied by the host, where CreateBindPoseForMesh evaluates it from
// the node. The matrix must hold 16 doubles; only null can be detected here.
void CloneAnimator::AddPoseTransform(int poseIndex, unsigned long long nodeId, const double* matrix)
{
    ZozNode* node = FindNode(nodeId);
    ZozScene* scene = GetScene();
    if (!node || !scene) {
        std::printf("[AddPoseTransform] Cannot find bone node with given node name - %llu\n", nodeId);
        return;
    }
    if (!matrix) {
        std::printf("ERROR: CloneAnimator::AddPoseTransform matrix is null\n");
        return;
    }
    // The index is tested against the current pose count before GetPose is called, so the -1 of a
    // failed CreatePose ends in the error line below.
    ZozPose* pose = poseIndex >= 0 && poseIndex < scene->GetPoseCount() ? scene->GetPose(poseIndex) : nullptr;
    if (!pose) {
        std::printf("ERROR: CloneAnimator::AddPoseTransform no pose at index %d of %d\n", poseIndex,
                    scene->GetPoseCount());
        return;
    }
    // The 16 doubles are read row by row: element 7 goes to row 1, column 3, because 1 * 4 + 3 =
    // 7.
    ZozMatrix placed;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            placed.Set(row, column, matrix[row * 4 + column]);
    pose->Add(node, placed, false, true);
}

extern "C" {

// Passes a fixedSize of 0, which selects the form with one size per polygon. As in the other C
// functions here, the animator is replaced by what ExposeLive returns, and a null one makes the
// call do nothing.
void CloneAnimator_CreatePolygonMeshAtNode(CloneAnimator* animator, int controlPointCount, double* controlPoints,
                                           int polygonCount, int* polygonSizes, int* polygonVertices,
                                           unsigned long long nodeId)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_CreatePolygonMeshAtNode", [&] {
        if (animator)
            animator->CreatePolygonMeshAtNode(controlPointCount, controlPoints, polygonCount, polygonSizes,
                                              polygonVertices, nodeId, 0);
    });
}

// Passes null sizes and a fixedSize of 3, so polygonVertices must hold 3 * triangleCount ints: 12
// triangles need 36.
void CloneAnimator_CreateTriangleMeshAtNode(CloneAnimator* animator, int controlPointCount, double* controlPoints,
                                            int triangleCount, int* polygonVertices, unsigned long long nodeId)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_CreateTriangleMeshAtNode", [&] {
        if (animator)
            animator->CreatePolygonMeshAtNode(controlPointCount, controlPoints, triangleCount, nullptr, polygonVertices,
                                              nodeId, 3);
    });
}

// The modes cross as plain ints and are range-checked in the method. The index array has no length
// argument, so the host must size it by the mesh and the mapping mode.
void CloneAnimator_AppendNormalsToMeshAtNode(CloneAnimator* animator, unsigned long long nodeId, int mappingMode,
                                             int referenceMode, int normalCount, double* normals, int* indices)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AppendNormalsToMeshAtNode", [&] {
        if (animator)
            animator->AppendNormalsToMeshAtNode(nodeId, mappingMode, referenceMode, normalCount, normals, indices);
    });
}

void CloneAnimator_AppendUVToMeshAtNode(CloneAnimator* animator, unsigned long long nodeId, int mappingMode,
                                        int referenceMode, int uvCount, double* uvs, int* indices)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AppendUVToMeshAtNode", [&] {
        if (animator)
            animator->AppendUVsToMeshAtNode(nodeId, mappingMode, referenceMode, uvCount, uvs, indices);
    });
}

void CloneAnimator_SetSkeletonAtNode(CloneAnimator* animator, unsigned long long nodeId, int skeletonType,
                                     double sizeOrLength)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_SetSkeletonAtNode", [&] {
        if (animator)
            animator->SetSkeletonAtNode(nodeId, skeletonType, sizeOrLength);
    });
}

// linkModes may be null. indices and weights must each hold as many items as the weightCounts add
// up to.
void CloneAnimator_AppendSkinningToMeshAtNode(CloneAnimator* animator, unsigned long long meshNodeId, int boneCount,
                                              unsigned long long* boneIds, int* linkModes, int* weightCounts,
                                              int* indices, double* weights)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AppendSkinningToMeshAtNode", [&] {
        if (animator)
            animator->AppendSkinningToMeshAtNode(meshNodeId, boneCount, boneIds, linkModes, weightCounts, indices,
                                                 weights);
    });
}

bool CloneAnimator_CreateBindPoseForMesh(CloneAnimator* animator, unsigned long long meshNodeId, int boneCount,
                                         unsigned long long* boneIds)
{
    animator = ExposeLive(animator);
    // A null animator answers false, the same as a missing node or scene, so the host cannot tell
    // these cases apart by the result.
    return TolvaneGuarded("CloneAnimator_CreateBindPoseForMesh", false,
                          [&] { return animator && animator->CreateBindPoseForMesh(meshNodeId, boneCount, boneIds); });
}

int CloneAnimator_CreatePose(CloneAnimator* animator, char* name, bool isBindPose)
{
    animator = ExposeLive(animator);
    // The answer for a null animator is -1, which is also the method's own failure value, so the
    // host has one number to test for.
    return TolvaneGuarded("CloneAnimator_CreatePose", -1,
                          [&] { return animator ? animator->CreatePose(name, TolvaneBoolArg(isBindPose)) : -1; });
}

// poseIndex is the number CloneAnimator_CreatePose returned, and matrix points to 16 doubles in
// row order.
void CloneAnimator_AddPoseTransform(CloneAnimator* animator, int poseIndex, unsigned long long nodeId, double* matrix)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AddPoseTransform", [&] {
        if (animator)
            animator->AddPoseTransform(poseIndex, nodeId, matrix);
    });
}

} // extern "C"
