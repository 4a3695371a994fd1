// The builder's blend shapes: keys on the channels a mesh already carries, the import of a head mesh with its
// blend shapes from another ZOZ file, and the two sample routines. The head file is outside input: everything
// read from it is checked against what the copy will index before anything is added to the builder's scene.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_api/cloneanimator.h"
#include "host_api/exposepointerregistry.h"
#include "host_api/exposescene.h"
#include "host_api/hostguard.h"
#include "host_api/loadsave.h"
#include "host_api/samplegeometry.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

// A channel of the head being copied.
struct BlendshapeChannel
{
    // The target shape's own point count. ReadFaceDetail accepts fewer points than the mesh has,
    // but not more.
    int vertexCount = 0;
    // Borrowed from the source shape while the copy runs.
    const ZozVector4* points = nullptr;
    // Zero-filled, which the copy in ReadFaceDetail relies on for its terminator. Names longer
    // than 127 bytes are cut.
    char name[128] = {};
};

// What the copy of a head mesh is made of, read from the source in one pass.
struct FaceDetail
{
    // A copy, unlike the points of the channels, so it does not depend on the source mesh staying
    // alive.
    std::vector<ZozVector4> controlPoints;
    // One normal per control point, in the same order.
    std::vector<ZozVector4> normals;
    std::vector<ZozVector2> uvs;
    // One entry per polygon vertex, each a checked position in uvs.
    std::vector<int> uvIndices;
    // The sizes cut polygonVertices into consecutive runs: with sizes 4 and 3, the first polygon
    // owns entries 0 to 3 and the second 4 to 6. Their sum must equal the length of
    // polygonVertices.
    std::vector<int> polygonSizes;
    std::vector<int> polygonVertices;
    // Stays empty when the source mesh's first deformer is missing or is not a blend shape.
    std::vector<BlendshapeChannel> channels;
};

ZozAnimCurve* FindBlendshapeCurve(ZozNode* node, const char* channelName, int index, ZozAnimLayer* layer);
ZozNode* CreateFaceDetail2(ZozScene* target, const char* name, const FaceDetail& detail);

namespace {

// The weight at which a target shape is attached to its channel. SetCurve's middle key uses the
// same value, 100, to reach the full target.
constexpr double kFullWeight = 100.0;

// Adds one cubic key. Callers put it between KeyModifyBegin and KeyModifyEnd, so that several keys
// can share one pair.
void KeyCubic(ZozAnimCurve* curve, double seconds, float value)
{
    ZozTime time;
    time.SetSecondDouble(seconds);
    // Value and interpolation are set through the index KeyAdd returns, because the new key need
    // not be the last one on a curve that already has keys.
    int index = curve->KeyAdd(time);
    curve->KeySetValue(index, value);
    curve->KeySetInterpolation(index, ZozAnimCurveDef::eInterpolationCubic);
}

// The head import's refusals: one line each, and nothing reaches the builder's scene.
bool Refuse(const char* line, const char* detail = "")
{
    // The line is the printf format and may hold at most one %s. A line without one is fine too:
    // printf evaluates the extra argument and ignores it.
    std::printf(line, detail);
    // The fixed false lets ReadFaceDetail refuse and return in one statement.
    return false;
}

// Reads the source node's mesh into detail; false, with its line, when it lacks what the copy needs or when its
// counts do not fit the mappings of the copy.
bool ReadFaceDetail(ZozNode* source, FaceDetail& detail)
{
    // The checks here are what allow CreateFaceDetail2 to index without checks of its own, so
    // loosening one means adding a guard there. After a refusal detail may be partly filled and
    // must not be used.
    ZozMesh* mesh = source->GetMesh();
    if (!mesh)
        return Refuse("ERROR: CreateHead: node '%s' has no mesh\n", source->GetName());
    const int pointCount = mesh->GetControlPointsCount();
    ZozLayerElementNormal* normals = mesh->GetElementNormal(0);
    if (!normals)
        return Refuse("ERROR: CreateHead: mesh of '%s' has no normals\n", source->GetName());
    ZozLayerElementUV* uvs = mesh->GetElementUV(0);
    if (!uvs)
        return Refuse("ERROR: CreateHead: mesh of '%s' has no UV element\n", source->GetName());

    // The copy maps normals by control point and UVs by polygon vertex through their indices.
    const int normalCount = normals->GetDirectArray().GetCount();
    // With 100 points and 400 normals, say one per polygon corner, the import is refused, since
    // the copy stores exactly one normal per point.
    if (normalCount != pointCount)
        return Refuse("ERROR: CreateHead: mesh of '%s' has normals that do not fit its points\n", source->GetName());
    const int polygonCount = mesh->GetPolygonCount();
    const int polygonVertexCount = mesh->GetPolygonVertexCount();
    const int uvCount = uvs->GetDirectArray().GetCount();
    const int uvIndexCount = uvs->GetIndexArray().GetCount();
    // The copy looks up a UV for each polygon vertex through this array, so both counts must
    // agree. A UV element without indices therefore passes only if the mesh has no polygon
    // vertices.
    if (uvIndexCount != polygonVertexCount)
        return Refuse("ERROR: CreateHead: mesh of '%s' has UV indices that do not fit its polygons\n",
                      source->GetName());

    const ZozVector4* points = mesh->GetControlPoints();
    // A mesh with no points may have a null array: the assign below then copies an empty range.
    if (pointCount > 0 && !points)
        return Refuse("ERROR: CreateHead: mesh of '%s' has no control points\n", source->GetName());
    detail.controlPoints.assign(points, points + pointCount);
    detail.normals.resize(size_t(normalCount));
    for (int i = 0; i < normalCount; ++i)
        detail.normals[size_t(i)] = normals->GetDirectArray().GetAt(i);
    detail.uvs.resize(size_t(uvCount));
    for (int i = 0; i < uvCount; ++i)
        detail.uvs[size_t(i)] = uvs->GetDirectArray().GetAt(i);
    detail.uvIndices.resize(size_t(uvIndexCount));
    for (int i = 0; i < uvIndexCount; ++i) {
        int index = uvs->GetIndexArray().GetAt(i);
        // The count check above does not cover the values. With 10 UVs only 0 to 9 are accepted;
        // this also refuses a negative index used as a marker for no UV.
        if (index < 0 || index >= uvCount)
            return Refuse("ERROR: CreateHead: mesh of '%s' has a UV index outside its UVs\n", source->GetName());
        detail.uvIndices[size_t(i)] = index;
    }

    const int* vertices = mesh->GetPolygonVertices();
    detail.polygonSizes.resize(size_t(polygonCount));
    // Wider than int, so that adding up the sizes from the file cannot overflow before the
    // comparison below.
    long long covered = 0;
    for (int p = 0; p < polygonCount; ++p) {
        int size = mesh->GetPolygonSize(p);
        // Negative sizes are refused one by one because the sum alone would hide them: sizes 5 and
        // -1 add up to 4 and would match a mesh with four polygon vertices, yet the copy would
        // read five.
        if (size < 0)
            return Refuse("ERROR: CreateHead: mesh of '%s' has a polygon outside its vertices\n", source->GetName());
        detail.polygonSizes[size_t(p)] = size;
        covered += size;
    }
    // The copy walks polygonVertices with one running position and no bounds check, so the sizes
    // must add up to exactly the vertex count. Sizes 4 and 3 need seven entries. The pointer test
    // must stay ahead of the assign.
    if (covered != polygonVertexCount || (polygonVertexCount > 0 && !vertices))
        return Refuse("ERROR: CreateHead: mesh of '%s' has a polygon outside its vertices\n", source->GetName());
    detail.polygonVertices.assign(vertices, vertices + polygonVertexCount);
    // Every corner must name an existing control point: with 8 points, 0 to 7 pass and 8 is
    // refused.
    for (int vertex : detail.polygonVertices) {
        if (vertex < 0 || vertex >= pointCount)
            return Refuse("ERROR: CreateHead: mesh of '%s' has a polygon vertex outside its points\n",
                          source->GetName());
    }

    // Only the first deformer is looked at. If it is missing or of another type, the head is still
    // accepted, as plain geometry without channels.
    ZozDeformer* deformer = mesh->GetDeformerCount() > 0 ? mesh->GetDeformer(0) : nullptr;
    if (!deformer || deformer->GetDeformerType() != ZozDeformer::eBlendShape)
        return true;
    auto* blendShape = static_cast<ZozBlendShape*>(deformer);
    for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
        ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
        // Only the first target of each channel is read. A null channel or one without a target
        // refuses the whole head instead of being skipped.
        ZozShape* shape = channel && channel->GetTargetShapeCount() > 0 ? channel->GetTargetShape(0) : nullptr;
        if (!shape)
            return Refuse("ERROR: CreateHead: a blend-shape channel of '%s' has no target shape\n", source->GetName());
        BlendshapeChannel record;
        record.vertexCount = shape->GetControlPointsCount();
        // Keeps a pointer into the source scene, so detail is usable only while the manager that
        // loaded the file lives. CreateHead ensures this by declaring the manager before detail.
        record.points = shape->GetControlPoints();
        // A target moves the mesh's points one for one: more points than the mesh has fit nothing.
        if (record.vertexCount > pointCount || (record.vertexCount > 0 && !record.points))
            return Refuse("ERROR: CreateHead: a target shape of '%s' does not fit its points\n", source->GetName());
        // strncpy writes no terminator when the name fills the space. Leaving out the last byte,
        // which is already zero, keeps the record terminated.
        std::strncpy(record.name, channel->GetName(), sizeof(record.name) - 1);
        detail.channels.push_back(record);
    }
    return true;
}

// The temporary manager of a head import, gone on every path.
struct TemporaryManager
{
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    TemporaryManager() { InitializeSdkObjects(mManager, mScene); }
    // Runs on each return of CreateHead and during an exception, which is also when the borrowed
    // target points become invalid.
    ~TemporaryManager() { DestroySdkObjects(mManager, false); }
    // A copy would destroy the same manager a second time.
    TemporaryManager(const TemporaryManager&) = delete;
    TemporaryManager& operator=(const TemporaryManager&) = delete;
};

} // namespace

// Finds a channel by name in one blend shape of the node's mesh and returns its curve on the given
// layer. Any missing piece, including a null node or name, gives null, which the caller reports.
ZozAnimCurve* FindBlendshapeCurve(ZozNode* node, const char* channelName, int index, ZozAnimLayer* layer)
{
    ZozMesh* mesh = node ? node->GetMesh() : nullptr;
    if (!mesh || !channelName || !layer || index < 0 || mesh->GetDeformerCount(ZozDeformer::eBlendShape) == 0)
        return nullptr;
    // The index counts blend-shape deformers only, so a skin on the same mesh does not shift it.
    // An index with no deformer behind it is caught by the null test below.
    auto* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(index, ZozDeformer::eBlendShape));
    if (!blendShape)
        return nullptr;
    for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
        ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
        // Names are compared exactly, with case, and the first match wins if two channels share a
        // name.
        if (channel && std::strcmp(channel->GetName(), channelName) == 0)
            return mesh->GetShapeChannel(index, c, layer, true);
    }
    return nullptr;
}

// Builds the mesh, its material and its blend shape in the target scene from a detail that
// ReadFaceDetail has accepted. The returned node has no parent yet; CreateHead attaches it.
ZozNode* CreateFaceDetail2(ZozScene* target, const char* name, const FaceDetail& detail)
{
    ZozMesh* mesh = ZozMesh::Create(target, name);
    const int pointCount = int(detail.controlPoints.size());
    // Sizes the point array first, because the copy below writes straight into it.
    mesh->InitControlPoints(pointCount);
    if (pointCount > 0)
        std::copy(detail.controlPoints.begin(), detail.controlPoints.end(), mesh->GetControlPoints());

    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByControlPoint);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    for (const ZozVector4& normal : detail.normals)
        normals->GetDirectArray().Add(normal);

    // If no UV element can be made, the head is still built, only without UVs.
    if (ZozLayerElementUV* uvs = mesh->CreateElementUV("DiffuseUV", ZozLayerElement::eTextureDiffuse)) {
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        for (const ZozVector2& uv : detail.uvs)
            uvs->GetDirectArray().Add(uv);
        // Added in polygon-vertex order, the same order in which the loop below adds the corners;
        // changing one order alone would put UVs on the wrong corners.
        for (int index : detail.uvIndices)
            uvs->GetIndexArray().Add(index);
    }

    // Runs on across polygons and is not reset. With sizes 4 and 3 it goes from 0 to 4 in the
    // first polygon and to 7 in the second.
    size_t vertex = 0;
    for (int size : detail.polygonSizes) {
        mesh->BeginPolygon(-1, -1, 0, true);
        for (int i = 0; i < size; ++i)
            mesh->AddPolygon(detail.polygonVertices[vertex++], -1);
        mesh->EndPolygon();
    }

    ZozNode* node = ZozNode::Create(target, name);
    node->SetNodeAttribute(mesh);
    node->SetShadingMode(ZozNode::eTextureShading);
    CreateMaterials(target, mesh);

    // Created even when there are no channels, so an imported head always carries a blend-shape
    // deformer, possibly an empty one.
    ZozBlendShape* blendShape = ZozBlendShape::Create(target, "");
    mesh->AddDeformer(blendShape);
    for (const BlendshapeChannel& record : detail.channels) {
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(target, "");
        ZozShape* shape = ZozShape::Create(target, record.name);
        shape->InitControlPoints(record.vertexCount);
        // From here the new shape has its own points and no longer needs the source scene.
        if (record.vertexCount > 0)
            std::copy(record.points, record.points + record.vertexCount, shape->GetControlPoints());
        blendShape->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape, kFullWeight);
    }
    return node;
}

void CloneAnimator::AddBlendAnimation(unsigned long long nodeId, const char* channelName, int blendShapeIndex,
                                      float timeMs, float value)
{
    ZozNode* node = FindNode(nodeId);
    if (!node) {
        std::printf("ERROR: AddBlendAnimation: cannot find node with name '%lld'.\n", static_cast<long long>(nodeId));
        return;
    }
    // One null stands for several causes: no mesh, a null name, a negative or unused index, no
    // layer, or no channel of that name. The line printed below does not tell them apart.
    ZozAnimCurve* curve = FindBlendshapeCurve(node, channelName, blendShapeIndex, _animLayer);
    if (!curve) {
        std::printf("ERROR: AddBlendAnimation: curve cannot be found for nodeName=%s, channel=%s, index=%d\n",
                    node->GetName(), channelName ? channelName : "", blendShapeIndex);
        return;
    }
    curve->KeyModifyBegin();
    // The curve works in seconds, so 1500 ms becomes a key at 1.5.
    KeyCubic(curve, double(timeMs) / 1000.0, value);
    curve->KeyModifyEnd();
}

// Loads the file into a temporary scene, settles head and parent, checks the mesh, and only then
// builds the copy. With this order an unusable file or a missing parent leaves the builder's scene
// unchanged.
void CloneAnimator::CreateHead(const char* path, const char* parentName, const char* name)
{
    ZozScene* scene = GetScene();
    if (!scene)
        return;
    name = name ? name : "";
    // Declared before detail, so it is destroyed after it: the target points borrowed by detail
    // stay valid through the copy.
    TemporaryManager source;
    if (!path || !LoadScene(source.mManager, source.mScene, path)) {
        Refuse("ERROR: CreateHead: cannot load '%s'\n", path ? path : "");
        return;
    }
    ZozNode* loadedRoot = source.mScene->GetRootNode();
    // Only the root's first direct child is considered. If that node has no mesh, ReadFaceDetail
    // refuses, even if a later child has one.
    ZozNode* head = loadedRoot && loadedRoot->GetChildCount(false) > 0 ? loadedRoot->GetChild(0) : nullptr;
    if (!head) {
        Refuse("ERROR: CreateHead: '%s' holds no node\n", path);
        return;
    }
    std::printf("%s\n", head->GetName());

    ZozNode* root = scene->GetRootNode();
    ZozNode* parent = nullptr;
    // A given name is searched for and never falls back to the first child, so a misspelt name
    // refuses the import instead of placing the head elsewhere.
    if (parentName)
        parent = FindNode(parentName);
    else if (root && root->GetChildCount(false) > 0)
        parent = root->GetChild(0);
    if (!parent) {
        if (parentName)
            Refuse("ERROR: CreateHead: cannot find parent node '%s'\n", parentName);
        else
            Refuse("ERROR: CreateHead: the root node has no child to hold the head\n");
        return;
    }
    std::printf("Parent node: %s\n", parent->GetName());

    FaceDetail detail;
    // The line has already been printed by ReadFaceDetail, and the parent is known by now, so past
    // this point nothing more can be refused.
    if (!ReadFaceDetail(head, detail))
        return;
    ZozNode* node = CreateFaceDetail2(scene, name, detail);
    parent->AddChild(node);
    // Both pivot sets get the same rotation order, so the node does not mix two orders.
    node->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderZXY);
    node->SetRotationOrder(ZozNode::eDestinationPivotSet, ZozEuler::eOrderZXY);
    node->SetRotationActive(true);
    node->LclScaling.Set(ZozDouble3(1.0, 1.0, 1.0));
    // The placement is fixed: 160 up the Y axis, turned 180 degrees about Z, unscaled. The
    // transform of the node in the file is not carried over.
    node->LclTranslation.Set(ZozDouble3(0.0, 160.0, 0.0));
    node->LclRotation.Set(ZozDouble3(0.0, 0.0, 180.0));
}

// Each successful call adds another pyramid with its own blend shape; an earlier one is not looked
// for or reused.
void CloneAnimator::SetCurve()
{
    ZozScene* scene = GetScene();
    if (!scene)
        return;
    ZozNode* root = FindNode("root");
    if (!root) {
        std::printf("ERROR: SetCurve: cannot find node with name 'root'.\n");
        return;
    }
    ZozNode* pyramid = CreatePyramidWithMaterials(scene, "Pyramid");
    root->AddChild(pyramid);

    // The eight corners of the target: the base stays, the top rises to 100.
    const double corners[8][3] = {{-5, 0, 5},  {5, 0, 5},  {5, 100, 5},  {-5, 100, 5},
                                  {-5, 0, -5}, {5, 0, -5}, {5, 100, -5}, {-5, 100, -5}};
    // Six faces of four corners give 24 points, so corners are repeated per face. The first four
    // entries are the face at z = 5, and 3, 2, 6, 7 the top at y = 100. Point 2 uses corner 2 and
    // becomes (5, 100, 5).
    const int targetCorners[24] = {0, 1, 2, 3, 1, 5, 6, 2, 5, 4, 7, 6, 4, 0, 3, 7, 3, 2, 6, 7, 1, 0, 4, 5};
    ZozShape* shape = ZozShape::Create(scene, "Upside Down");
    shape->InitControlPoints(24);
    ZozVector4* points = shape->GetControlPoints();
    for (int i = 0; i < 24; ++i) {
        const double* corner = corners[targetCorners[i]];
        points[i] = ZozVector4(corner[0], corner[1], corner[2], 1.0);
    }

    ZozMesh* mesh = pyramid->GetMesh();
    ZozBlendShape* blendShape = ZozBlendShape::Create(scene, "");
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(scene, "");
    mesh->AddDeformer(blendShape);
    blendShape->AddBlendShapeChannel(channel);
    channel->AddTargetShape(shape, kFullWeight);

    // Without a layer the pyramid and its blend shape stay in the scene, just without keys.
    ZozAnimCurve* curve = _animLayer ? mesh->GetShapeChannel(0, 0, _animLayer, true) : nullptr;
    if (!curve)
        return;
    // The target is absent at 0 s, fully reached at 1 s and gone again at 2 s.
    curve->KeyModifyBegin();
    KeyCubic(curve, 0.0, 0.0f);
    KeyCubic(curve, 1.0, 100.0f);
    KeyCubic(curve, 2.0, 0.0f);
    curve->KeyModifyEnd();
}

// Looks at the mesh on the scene's root node itself, not at the pyramid SetCurve adds below the
// node named "root". A first deformer of another type is still returned, but not registered.
void* CloneAnimator::SetCurveValue()
{
    ZozScene* scene = GetScene();
    ZozNode* root = scene ? scene->GetRootNode() : nullptr;
    ZozMesh* mesh = root ? root->GetMesh() : nullptr;
    ZozDeformer* deformer = mesh && mesh->GetDeformerCount() > 0 ? mesh->GetDeformer(0) : nullptr;
    // Handed as a blend-shape deformer only when it is one: ExposeBlendshape_New reads it as such.
    if (deformer && deformer->GetDeformerType() == ZozDeformer::eBlendShape)
        _exposeScene->GetPointerRegistry().Hand(deformer, ExposePointerRegistry::eDeformer, deformer);
    return deformer;
}

extern "C" {

void CloneAnimator_AddBlendAnimation(CloneAnimator* animator, unsigned long long nodeId, char* channelName,
                                     int blendShapeIndex, float timeMs, float value)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_AddBlendAnimation", [&] {
        if (animator)
            animator->AddBlendAnimation(nodeId, channelName, blendShapeIndex, timeMs, value);
    });
}

// Passes a null parent on purpose, which selects the first child of the scene's root as the
// parent.
void CloneAnimator_CreateHead(CloneAnimator* animator, char* path, char* name)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_CreateHead", [&] {
        if (animator)
            animator->CreateHead(path, nullptr, name);
    });
}

void CloneAnimator_CreateHeadAtNode(CloneAnimator* animator, char* path, char* parentName, char* name)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_CreateHeadAtNode", [&] {
        // A null parent name is an empty one, which no node has: null would mean the first child instead.
        if (animator)
            animator->CreateHead(path, parentName ? parentName : "", name);
    });
}

void CloneAnimator_SetCurve(CloneAnimator* animator, char*)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_SetCurve", [&] {
        if (animator)
            animator->SetCurve();
    });
}

// Does the same as CloneAnimator_SetCurve, so calling both adds two pyramids. The string is
// ignored.
void CloneAnimator_SetBlendshape(CloneAnimator* animator, char*)
{
    animator = ExposeLive(animator);
    TolvaneGuardedVoid("CloneAnimator_SetBlendshape", [&] {
        if (animator)
            animator->SetCurve();
    });
}

void* CloneAnimator_SetCurveValue(CloneAnimator* animator, double, double)
{
    animator = ExposeLive(animator);
    return TolvaneGuarded("CloneAnimator_SetCurveValue", static_cast<void*>(nullptr),
                          [&] { return animator ? animator->SetCurveValue() : nullptr; });
}

// Returns the same pointer as CloneAnimator_SetCurveValue and ignores both numbers; it reads a
// deformer and sets no value.
void* CloneAnimator_SetBlendshapeValue(CloneAnimator* animator, double, double)
{
    animator = ExposeLive(animator);
    return TolvaneGuarded("CloneAnimator_SetBlendshapeValue", static_cast<void*>(nullptr),
                          [&] { return animator ? animator->SetCurveValue() : nullptr; });
}

} // extern "C"
