#include "host_api/exposemesh.h"
#include "host_api/exposehandles.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host_api/exposeblendshape.h"
#include "host_api/exposeelementcopy.h"
#include "host_api/exposegeometryelementuv.h"
#include "host_api/exposelayer.h"
#include "host_api/exposelayerelementmaterial.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/utilities/zozgeometryconverter.h"

using namespace zudavi;

namespace {

typedef ZozLayerElement MeshE;

// Takes the pointer the handle holds, while the overload below takes the handle itself. Both print
// the same line, so the host sees one message for either miss.
bool MeshPresent(const char* method, const ZozMesh* mesh)
{
    if (mesh)
        return true;
    std::printf("ERROR: ExposeMesh::%s _mesh is null\n", method);
    return false;
}

// The same test of a handle itself, for the calls that answer a handle without mesh silently.
bool MeshPresent(const char* method, const ExposeMesh* handle)
{
    if (ExposeLive(handle))
        return true;
    std::printf("ERROR: ExposeMesh::%s _mesh is null\n", method);
    return false;
}

void MeshBufferMissing(const char* method)
{
    std::printf("ERROR: ExposeMesh::%s buffer is null\n", method);
}

// The sum of the polygon sizes, kept within an int (a damaged file may claim more than any buffer holds).
int MeshSumOfSizes(const ZozMesh& mesh)
{
    const ZozMesh::PolygonDef* polygons = mesh.GetPolygonDefs();
    const int count = mesh.GetPolygonCount();
    // Summed in a long long: two polygons claiming 2000000000 corners each make 4000000000, which
    // no int holds, and the answer is INT_MAX. A negative total answers 0.
    long long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += polygons[i].mSize;
    return sum < 0 ? 0 : sum > INT_MAX ? INT_MAX : int(sum);
}

// Only these two modes go through the index array. In any other mode the callers neither count nor
// copy it, even when it has entries.
bool MeshNormalsIndexed(const ZozLayerElementNormal& normals)
{
    const MeshE::EReferenceMode reference = normals.GetReferenceMode();
    return reference == MeshE::eIndex || reference == MeshE::eIndexToDirect;
}

// The UV set names, layer by layer and channel 14 to 30 within each: the order the sets are counted in.
std::vector<const char*> MeshUvSetNames(const ZozMesh& mesh)
{
    // The position in this list is the index that GetGeometryElementUV takes. The pointers are
    // borrowed from the elements, so the list is used at once and not kept.
    std::vector<const char*> names;
    for (int i = 0; i < mesh.GetLayerCount(); ++i) {
        const ZozLayer* layer = mesh.GetLayer(i);
        for (int channel = MeshE::sTypeTextureStartIndex; channel <= MeshE::sTypeTextureEndIndex; ++channel) {
            if (const ZozLayerElementUV* uvs = layer->GetUVs(MeshE::EType(channel)))
                names.push_back(uvs->GetName());
        }
    }
    return names;
}

// The first smoothing element layer by layer, as GetElementSmoothing(0) finds it, read off the layer slots: a
// host asks for it once a polygon.
const ZozLayerElementSmoothing* MeshFirstSmoothing(const ZozMesh* mesh)
{
    // Null is accepted so that the three smoothing queries can pass the held pointer without a
    // test of their own, and without a line.
    if (!mesh)
        return nullptr;
    const int layers = mesh->GetLayerCount();
    for (int i = 0; i < layers; ++i) {
        if (const ZozLayerElementSmoothing* smoothing = mesh->GetLayer(i)->GetSmoothing())
            return smoothing;
    }
    return nullptr;
}

// Null for a handle that belongs to no scene handle; the callers treat that like a pointer the
// registry does not know.
ExposePointerRegistry* MeshRegistry(ExposeContext* scene)
{
    return scene ? &scene->GetPointerRegistry() : nullptr;
}

} // namespace

// The mesh is given twice, as the object held and as its own owner. Layers and elements name the
// same mesh as owner, so when it goes they are emptied together with this handle.
ExposeMesh::ExposeMesh(ExposeContext* scene, ZozMesh* mesh) : ExposeBase(scene, eExposeMesh), _mesh(scene, mesh, mesh)
{
}

ZozMesh* ExposeMesh::GetLocalPointer() const
{
    if (!MeshPresent("GetLocalPointer", _mesh))
        return nullptr;
    return _mesh;
}

// Prints nothing on a miss; ClusterFor adds the line. The cast to ZozSkin holds because the
// deformer is asked for by the skin type.
ZozCluster* ExposeMesh::GetCluster(int skin, int cluster) const
{
    if (!_mesh)
        return nullptr;
    auto* deformer = static_cast<ZozSkin*>(_mesh->GetDeformer(skin, ZozDeformer::eSkin));
    return deformer ? deformer->GetCluster(cluster) : nullptr;
}

// One line serves three misses: no mesh, no such skin and no such cluster. The cluster methods
// that start here therefore need no MeshPresent test before they follow the result.
ZozCluster* ExposeMesh::ClusterFor(const char* method, int skin, int cluster) const
{
    ZozCluster* found = GetCluster(skin, cluster);
    if (!found)
        std::printf("ERROR: ExposeMesh::%s cluster for given indices is null (skinidx=%d,clusteridx=%d)\n", method,
                    skin, cluster);
    return found;
}

int ExposeMesh::GetNumberOfControlPoints() const
{
    if (!MeshPresent("GetNumberOfControlPoints", _mesh))
        return 0;
    return _mesh->GetControlPointsCount();
}

// Answers the number of points, not the points: the same count as GetNumberOfControlPoints, but -1
// instead of 0 without a mesh. The coordinates come from CopyMeshInformationToBuffers.
int ExposeMesh::GetControlPoints() const
{
    if (!MeshPresent("GetControlPoints", _mesh))
        return -1;
    return _mesh->GetControlPointsCount();
}

int ExposeMesh::GetNumberOfPolygons() const
{
    if (!MeshPresent("GetNumberOfPolygons", _mesh))
        return 0;
    return _mesh->GetPolygonCount();
}

int ExposeMesh::GetNumberOfPolygonsVertices() const
{
    if (!MeshPresent("GetNumberOfPolygonsVertices", _mesh))
        return 0;
    // Adds up the sizes the polygons claim, while GetPolygonVertexCount answers the stored length
    // of the corner array. For a quad and a triangle both are 7; they differ when the polygon
    // table and the corner array disagree. The host sizes its polygonVertices buffer by this sum.
    return MeshSumOfSizes(*_mesh);
}

int ExposeMesh::GetPolygonVertexCount() const
{
    if (!MeshPresent("GetPolygonVertexCount", _mesh))
        return -1;
    return _mesh->GetPolygonVertexCount();
}

int ExposeMesh::GetLayerCount() const
{
    if (!MeshPresent("GetLayerCount", _mesh))
        return 0;
    return _mesh->GetLayerCount();
}

int ExposeMesh::GetPolygonVertex(int polygon, int position) const
{
    if (!MeshPresent("GetPolygonVertex", _mesh))
        return -1;
    // The position counts within the polygon, from its first corner, and not along the whole
    // corner array.
    return _mesh->GetPolygonVertex(polygon, position);
}

int ExposeMesh::GetPolygonSize(int polygon) const
{
    if (!MeshPresent("GetPolygonSize", _mesh))
        return -1;
    return _mesh->GetPolygonSize(polygon);
}

void ExposeMesh::CopyMeshInformationToBuffers(double* controlPoints, int* polygonSizes, int* polygonVertices) const
{
    const char* method = "CopyMeshInformationToBuffers";
    if (!MeshPresent(method, _mesh))
        return;
    const int points = _mesh->GetControlPointsCount();
    // The real length of the corner array. Together with the sum of the claimed sizes it limits
    // the last copy below.
    const int stored = _mesh->GetPolygonVertexCount();
    // Missing buffers are refused before anything is written; the corners need a buffer only when the sizes
    // claim some.
    if ((points > 0 && !controlPoints) || (!polygonVertices && stored > 0 && MeshSumOfSizes(*_mesh) > 0)) {
        // polygonSizes is not part of the test: a null there is accepted and only means that the
        // sizes are not written.
        MeshBufferMissing(method);
        return;
    }
    // Four doubles a point, so 8 points fill 32.
    HostCopyVectors(controlPoints, _mesh->GetControlPoints(), points);
    // One pass writes the sizes and sums them: the host sized its corner buffer by that sum, and a shorter
    // stored array is copied as far as it goes.
    const ZozMesh::PolygonDef* polygons = _mesh->GetPolygonDefs();
    const int count = _mesh->GetPolygonCount();
    // Wide for the same reason as in MeshSumOfSizes: sizes from a damaged file may add up to more
    // than an int holds.
    long long claimed = 0;
    if (polygonSizes) {
        for (int i = 0; i < count; ++i) {
            polygonSizes[i] = polygons[i].mSize;
            claimed += polygons[i].mSize;
        }
    } else {
        // The sizes are not wanted, but their sum is still needed to limit the corner copy.
        for (int i = 0; i < count; ++i)
            claimed += polygons[i].mSize;
    }
    // The smaller number wins. Sizes claiming 10 corners with 7 stored copy 7, which keeps the
    // read inside the mesh; sizes claiming 7 with 10 stored also copy 7, which keeps the write
    // inside a buffer sized by the sum.
    const long long vertices = claimed < stored ? claimed : stored;
    // The claimed sum can be 0 or negative, and a negative count would become a huge size_t. The
    // test also covers a null polygonVertices, which the check above lets through when there are
    // no corners to write.
    if (vertices > 0)
        std::memcpy(polygonVertices, _mesh->GetPolygonVertices(), size_t(vertices) * sizeof(int));
}

// Looks at normal element 0 only. The prefix sets how loud the miss is: the count prints a
// warning, the other callers an error. A handle without mesh ends in the same line as a mesh
// without normals.
ZozLayerElementNormal* ExposeMesh::NormalsFor(const char* prefix, const char* method) const
{
    ZozLayerElementNormal* normals = _mesh ? _mesh->GetElementNormal(0) : nullptr;
    if (!normals)
        std::printf("%s: ExposeMesh::%s no normal layer found\n", prefix, method);
    return normals;
}

int ExposeMesh::GetNumberOfNormals() const
{
    // Counted whatever the mapping, also none, which the copy then leaves unwritten.
    ZozLayerElementNormal* normals = NormalsFor("Warning", "GetNumberOfNormals");
    return normals ? normals->GetDirectArray().GetCount() : 0;
}

int ExposeMesh::GetNumberOfNormalReferences() const
{
    ZozLayerElementNormal* normals = NormalsFor("ERROR", "GetNumberOfNormalReferences");
    // A direct element answers 0 even when an index array is stored. CopyNormalsToBuffer applies
    // the same test, so an index buffer of this size is enough for it.
    if (!normals || !MeshNormalsIndexed(*normals))
        return 0;
    return normals->GetIndexArray().GetCount();
}

int ExposeMesh::GetNormalMappingMode() const
{
    ZozLayerElementNormal* normals = NormalsFor("ERROR", "GetNormalMappingMode");
    // -1 stands for no normal element, so a host can ask this before it sizes any buffer.
    return normals ? int(normals->GetMappingMode()) : -1;
}

int ExposeMesh::GetNormalReferenceMode() const
{
    ZozLayerElementNormal* normals = NormalsFor("ERROR", "GetNormalReferenceMode");
    return normals ? int(normals->GetReferenceMode()) : -1;
}

void ExposeMesh::CopyNormalsToBuffer(double* normals, int* indices) const
{
    const char* method = "CopyNormalsToBuffer";
    ZozLayerElementNormal* element = NormalsFor("ERROR", method);
    // With mapping none neither buffer is written, so the host's memory keeps what it held
    // although the count may be positive.
    if (!element || element->GetMappingMode() == MeshE::eNone)
        return;
    ZozLayerElementArrayTemplate<ZozVector4>& direct = element->GetDirectArray();
    ZozLayerElementArrayTemplate<int>& index = element->GetIndexArray();
    const bool indexed = MeshNormalsIndexed(*element);
    // A buffer is asked for only when its array has something to go into it: a direct element
    // needs no index buffer. Both are tested before the first write, so a refused call leaves both
    // untouched.
    if ((direct.GetCount() > 0 && !normals) || (indexed && index.GetCount() > 0 && !indices)) {
        MeshBufferMissing(method);
        return;
    }
    ExposeArrayToHost(direct, normals, HostCopyVectors);
    if (indexed)
        ExposeIndicesToHost(index, indices);
}

int ExposeMesh::GetNumberOfSkinDerformers() const
{
    if (!MeshPresent("GetNumberOfSkinDerformers", _mesh))
        return 0;
    return _mesh->GetDeformerCount(ZozDeformer::eSkin);
}

int ExposeMesh::GetNumberOfClusters(int skin) const
{
    if (!MeshPresent("GetNumberOfClusters", _mesh))
        return 0;
    // Looked up here instead of through GetCluster to tell a missing skin from an empty one. Both
    // answer 0, but only the missing skin prints a line.
    auto* deformer = static_cast<ZozSkin*>(_mesh->GetDeformer(skin, ZozDeformer::eSkin));
    if (!deformer) {
        std::printf("ERROR: ExposeMesh::GetNumberOfClusters no skin found for given index '%d'\n", skin);
        return 0;
    }
    return deformer->GetClusterCount();
}

ExposeNode* ExposeMesh::GetClusterLink(int skin, int cluster)
{
    ZozCluster* found = ClusterFor("GetClusterLink", skin, cluster);
    if (!found)
        return nullptr;
    ZozNode* link = found->GetLink();
    // A cluster can exist without a linked node. That miss gets a line of its own, apart from the
    // one ClusterFor prints for a cluster that is not found.
    if (!link) {
        std::printf("ERROR: ExposeMesh::GetClusterLink link for given indices is null (skinidx=%d,clusteridx=%d)\n",
                    skin, cluster);
        return nullptr;
    }
    // The wrapper is made for this mesh's scene handle, so it retires when that handle is
    // destroyed.
    return ExposeNewNode(GetScene(), link);
}

int ExposeMesh::GetClusterLinkMode(int skin, int cluster) const
{
    ZozCluster* found = ClusterFor("GetClusterLinkMode", skin, cluster);
    return found ? int(found->GetLinkMode()) : -1;
}

void ExposeMesh::GetClusterTransformMatrix(int skin, int cluster, double* out) const
{
    const char* method = "GetClusterTransformMatrix";
    ZozCluster* found = ClusterFor(method, skin, cluster);
    // The cluster is settled before the buffer, so a call wrong in both prints only the cluster's
    // line.
    if (!found)
        return;
    if (!out) {
        MeshBufferMissing(method);
        return;
    }
    // Storage for the cluster to write into. It has to stay alive until HostCopyMatrix has read
    // the answer.
    ZozAMatrix matrix;
    HostCopyMatrix(out, found->GetTransformMatrix(matrix));
}

// Follows the same steps as GetClusterTransformMatrix and differs only in the matrix it asks the
// cluster for.
void ExposeMesh::GetClusterTransformLinkMatrix(int skin, int cluster, double* out) const
{
    const char* method = "GetClusterTransformLinkMatrix";
    ZozCluster* found = ClusterFor(method, skin, cluster);
    if (!found)
        return;
    if (!out) {
        MeshBufferMissing(method);
        return;
    }
    ZozAMatrix matrix;
    HostCopyMatrix(out, found->GetTransformLinkMatrix(matrix));
}

int ExposeMesh::GetNumberOfWeights(int skin, int cluster) const
{
    ZozCluster* found = ClusterFor("GetNumberOfWeights", skin, cluster);
    // The number of entries, by which the host sizes both buffers of CopyClusterWeights: 50
    // entries take 50 ints and 50 doubles.
    return found ? found->GetControlPointIndicesCount() : 0;
}

void ExposeMesh::CopyClusterWeights(int skin, int cluster, int* indices, double* weights) const
{
    const char* method = "CopyClusterWeights";
    ZozCluster* found = ClusterFor(method, skin, cluster);
    if (!found)
        return;
    // The cluster keeps one weight per index, always the same count.
    const int count = found->GetControlPointIndicesCount();
    // Leaves before the buffer test, so an empty cluster accepts null buffers without a line.
    if (count <= 0)
        return;
    if (!indices || !weights) {
        MeshBufferMissing(method);
        return;
    }
    // The two arrays run in parallel: weights[i] belongs to the control point numbered indices[i].
    // That is why one buffer without the other is refused.
    std::memcpy(indices, found->GetControlPointIndices(), size_t(count) * sizeof(int));
    std::memcpy(weights, found->GetControlPointWeights(), size_t(count) * sizeof(double));
}

namespace {

// What replacing the mesh destroys: the mesh (owner of its layers and elements), its blend shapes, their
// channels, the curve nodes animating the channels and the curves only those nodes use. Gathered before the
// call, while every object still lives.
ExposePointerRegistry::DestroyedSet MeshDestroyedByReplacement(ZozMesh& mesh)
{
    ExposePointerRegistry::DestroyedSet destroyed;
    // The mesh's address is enough for its layers and elements, because the wrappers on them name
    // the mesh as their owner.
    destroyed.insert(&mesh);
    const ZozCriteria curveNodes = ZozCriteria::ObjectType(ZozAnimCurveNode::ClassId);
    const int deformers = mesh.GetDeformerCount(ZozDeformer::eBlendShape);
    for (int d = 0; d < deformers; ++d) {
        auto* shape = static_cast<ZozBlendShape*>(mesh.GetDeformer(d, ZozDeformer::eBlendShape));
        if (!shape)
            continue;
        // Unlike layers, a blend shape, its channels and their animation objects are entered one
        // by one, each under its own address.
        destroyed.insert(shape);
        for (int c = 0; c < shape->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* channel = shape->GetBlendShapeChannel(c);
            if (!channel)
                continue;
            destroyed.insert(channel);
            // The animation is reached from the channel's DeformPercent property: the curve nodes
            // are its sources, and the curves sit under each node's own channels.
            const int nodes = channel->DeformPercent.GetSrcObjectCount(curveNodes);
            for (int n = 0; n < nodes; ++n) {
                auto* node = static_cast<ZozAnimCurveNode*>(channel->DeformPercent.GetSrcObject(curveNodes, n));
                if (!node)
                    continue;
                destroyed.insert(node);
                // A curve is listed only when it has at most one destination. With one, this node
                // is its sole user and it goes with the node; with two or more, something else
                // still uses it, and handles on it must stay valid.
                for (unsigned int k = 0; k < node->GetChannelsCount(); ++k)
                    for (int i = 0; i < node->GetCurveCount(k); ++i)
                        if (ZozAnimCurve* curve = node->GetCurve(k, unsigned(i)))
                            if (curve->mRootProperty.GetDstObjectCount() <= 1)
                                destroyed.insert(curve);
            }
        }
    }
    return destroyed;
}

} // namespace

void ExposeMesh::Triangulate(ExposeContext* scene)
{
    if (!MeshPresent("Triangulate", _mesh))
        return;
    // The converter is built on the scene's manager, so a missing scene and a scene without
    // manager are refused alike, before the mesh is touched.
    if (!scene || !scene->GetSDKManager()) {
        std::printf("ERROR: ExposeMesh::Triangulate given scene is null\n");
        return;
    }
    ZozMesh* mesh = _mesh;
    // A mesh that no node uses is left as it is, without a line.
    if (mesh->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(ZozNode::ClassId)) == 0)
        return;
    // A mesh made of triangles already is not converted, so the handles on its layers and elements
    // stay good.
    if (mesh->IsTriangleMesh())
        return;
    // Has to come before the conversion, because the old objects may be gone afterwards and could
    // no longer be walked. The set keeps addresses only.
    ExposePointerRegistry::DestroyedSet destroyed = MeshDestroyedByReplacement(*mesh);
    ZozGeometryConverter converter(scene->GetSDKManager());
    ZozNodeAttribute* result = converter.Triangulate(mesh, true, true);
    // The same mesh came back, so nothing was replaced; the gathered set is dropped and all
    // handles stay as they are.
    if (result == mesh)
        return;
    if (!result) {
        // The old mesh stays; only this handle lets go of it.
        _mesh.Reset(nullptr, nullptr, nullptr);
        return;
    }
    // Every handle on what went is emptied, this one included; then this one takes the new mesh.
    if (GetScene())
        GetScene()->GetPointerRegistry().Forget(destroyed);
    // The scene passed in may differ from the one this handle was made for, and each has its own
    // registry, so both are told. The test avoids telling one registry twice.
    if (scene != GetScene())
        scene->GetPointerRegistry().Forget(destroyed);
    auto* triangles = static_cast<ZozMesh*>(result);
    // The new mesh becomes its own owner, as in the constructor. Done last, so that Forget deals
    // only with holds on the old objects.
    _mesh.Reset(GetScene(), triangles, triangles);
}

void ExposeMesh::GenerateSmoothingGroups(ExposeContext* scene)
{
    ZozMesh* mesh = _mesh;
    // Any missing piece returns without a line; the C function speaks up only for a handle that is
    // not live.
    if (!mesh || !scene || !scene->GetSDKManager())
        return;
    ZozLayerElementSmoothing* smoothing = mesh->GetElementSmoothing(0);
    // Three cases: with no smoothing element, edge smoothing is computed from the normals; with
    // smoothing by edge, polygon smoothing is computed from it; with any other mapping nothing is
    // done. One call takes one step, so a mesh that starts without smoothing needs a second call
    // to get from edges to polygons.
    if (smoothing && smoothing->GetMappingMode() != MeshE::eByEdge)
        return;
    ZozGeometryConverter converter(scene->GetSDKManager());
    if (!smoothing)
        converter.ComputeEdgeSmoothingFromNormals(mesh);
    else
        converter.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0);
}

void ExposeMesh::GenerateNormals()
{
    if (!MeshPresent("GenerateNormals", _mesh))
        return;
    _mesh->GenerateNormals(true, false, false);
}

ExposeLayer* ExposeMesh::GetLayerAt(int index)
{
    if (!MeshPresent("GetLayerAt", _mesh))
        return nullptr;
    ZozLayer* layer = _mesh->GetLayer(index);
    if (!layer) {
        std::printf("No Layer at index!\n");
        return nullptr;
    }
    // The mesh goes along as owner, so the layer wrapper is emptied when Triangulate replaces the
    // mesh. Each call makes another wrapper, also for the same index.
    return new ExposeLayer(GetScene(), layer, _mesh);
}

int ExposeMesh::GetElementMaterialCount() const
{
    if (!MeshPresent("GetElementMaterialCount", _mesh))
        return 0;
    return _mesh->GetElementMaterialCount();
}

void* ExposeMesh::GetElementMaterial(int index)
{
    if (!MeshPresent("GetElementMaterial", _mesh))
        return nullptr;
    ZozLayerElementMaterial* element = _mesh->GetElementMaterial(index);
    ExposePointerRegistry* registry = MeshRegistry(GetScene());
    // Without a scene handle to remember it, no pointer leaves: it could never be passed back.
    if (!element || !registry)
        return nullptr;
    // The registry keeps the address with its kind and its owner. The kind lets later calls check
    // the bare pointer before they cast it, and the owner lets the entry be forgotten with the
    // mesh.
    registry->Hand(element, ExposePointerRegistry::eMaterialElement, _mesh);
    return element;
}

void* ExposeMesh::GetElementMaterialIndexArray(void* materialElement)
{
    if (!MeshPresent("GetElementMaterialIndexArray", _mesh))
        return nullptr;
    ExposePointerRegistry* registry = MeshRegistry(GetScene());
    const void* owner = nullptr;
    // Accepts only a pointer that GetElementMaterial gave out under the same scene handle;
    // anything else answers null before the cast. The same look-up fills in the owner that the
    // array is registered under.
    if (!registry || !registry->Knows(materialElement, ExposePointerRegistry::eMaterialElement, &owner))
        return nullptr;
    ZozLayerElementArrayTemplate<int>* indices =
        &static_cast<ZozLayerElementMaterial*>(materialElement)->GetIndexArray();
    // The array goes with the element's mesh.
    registry->Hand(indices, ExposePointerRegistry::eIndexArray, owner);
    return indices;
}

int ExposeMesh::GetElementMaterialMappingMode(void* materialElement) const
{
    if (!MeshPresent("GetElementMaterialMappingMode", _mesh))
        return 0;
    ExposePointerRegistry* registry = MeshRegistry(GetScene());
    // The pointer is void, so nothing but the recorded kind tells that it is a material element;
    // an index array passed here by mistake answers 0.
    if (!registry || !registry->Knows(materialElement, ExposePointerRegistry::eMaterialElement))
        return 0;
    return int(static_cast<ZozLayerElementMaterial*>(materialElement)->GetMappingMode());
}

int ExposeMesh::GetElementMaterialIndicesCount(void* indexArray) const
{
    ExposePointerRegistry* registry = MeshRegistry(GetScene());
    // No mesh test here: the registry alone decides, and a handle without scene has none. The line
    // speaks of a null pointer, yet any pointer not handed out as an index array ends here, a
    // material element included.
    if (!registry || !registry->Knows(indexArray, ExposePointerRegistry::eIndexArray)) {
        std::printf("ERROR: ExposeMesh::GetElementMaterialIndicesCount currentMaterial pointer is null\n");
        return 0;
    }
    return static_cast<ZozLayerElementArrayTemplate<int>*>(indexArray)->GetCount();
}

int ExposeMesh::GetElementMaterialIndexAt(void* indexArray, int index) const
{
    // The same gate as in the count. A refused pointer answers 0 as well, which can also be a
    // stored index, so the printed line is what tells them apart.
    ExposePointerRegistry* registry = MeshRegistry(GetScene());
    if (!registry || !registry->Knows(indexArray, ExposePointerRegistry::eIndexArray)) {
        std::printf("ERROR: ExposeMesh::GetElementMaterialIndexAt currentMaterial pointer is null\n");
        return 0;
    }
    // Outside the array the read answers 0.
    return static_cast<ZozLayerElementArrayTemplate<int>*>(indexArray)->GetAt(index);
}

int ExposeMesh::GetTextureUVIndex(int polygon, int position) const
{
    if (!MeshPresent("GetTextureUVIndex", _mesh))
        return -1;
    // Asks about the diffuse channel only, the one CreateElementUV makes its sets in.
    return _mesh->GetTextureUVIndex(polygon, position, MeshE::eTextureDiffuse);
}

int ExposeMesh::GetElementPolygonGroupCount() const
{
    if (!MeshPresent("GetElementPolygonGroupCount", _mesh))
        return -1;
    return _mesh->GetElementPolygonGroupCount();
}

int ExposeMesh::GetUvSetCount() const
{
    if (!MeshPresent("GetUvSetCount", _mesh))
        return -1;
    const std::vector<const char*> names = MeshUvSetNames(*_mesh);
    // Asking for the count also prints each set's name on a line of its own. GetGeometryElementUV
    // calls this method for its range test, so it prints the names too.
    for (const char* name : names)
        std::printf("%s\n", name);
    return int(names.size());
}

ExposeGeometryElementUV* ExposeMesh::GetGeometryElementUV(int index)
{
    if (!MeshPresent("GetGeometryElementUV", _mesh))
        return nullptr;
    const int count = GetUvSetCount();
    if (index < 0 || index >= count) {
        std::printf("ERROR: ExposeMesh::GetGeometryElementUV index i is out of range");
        return nullptr;
    }
    // The position is turned into a name and the mesh is asked by that name. When layer 0 has UVs
    // in channels 14 and 16 and layer 1 in channel 14, index 2 takes the name of layer 1's set.
    ZozLayerElementUV* uvs = _mesh->GetElementUV(MeshUvSetNames(*_mesh)[size_t(index)]);
    return uvs ? new ExposeGeometryElementUV(GetScene(), uvs, _mesh) : nullptr;
}

ExposeGeometryElementUV* ExposeMesh::CreateElementUV(const char* name)
{
    if (!MeshPresent("CreateElementUV", _mesh))
        return nullptr;
    // The new set goes into the diffuse channel, where GetTextureUVIndex and the layer's GetUVs
    // without a type look.
    ZozLayerElementUV* uvs = _mesh->CreateElementUV(name, MeshE::eTextureDiffuse);
    return new ExposeGeometryElementUV(GetScene(), uvs, _mesh);
}

ExposeLayerElementMaterial* ExposeMesh::NewLayerElementMaterial(const char* name)
{
    // A handle without mesh still gets a wrapper back: its constructor prints the line and holds
    // no element. The host has to test the printed line, not the pointer, to notice.
    return new ExposeLayerElementMaterial(GetScene(), _mesh, name);
}

int ExposeMesh::AddDeformer(ExposeBlendshape* blendShape)
{
    if (!MeshPresent("AddDeformer", _mesh))
        return 0;
    // A null wrapper and a wrapper that holds no blend shape both come down to a null deformer and
    // share one line.
    ZozBlendShape* deformer = blendShape ? blendShape->GetZozBlendShape() : nullptr;
    if (!deformer)
        std::printf("ERROR: ExposeMesh::AddDeformer deformerInternal is null\n");
    return _mesh->AddDeformer(deformer);
}

bool ExposeMesh::HasSmoothingGroups() const
{
    // Prints nothing without a mesh, so a plain false covers both no mesh and no smoothing
    // element.
    return MeshFirstSmoothing(_mesh) != nullptr;
}

int ExposeMesh::GetSmoothingGroupMapping() const
{
    const ZozLayerElementSmoothing* smoothing = MeshFirstSmoothing(_mesh);
    // 0 also stands for no smoothing element, so a host asks HasSmoothingGroups first when it
    // needs to know which one it got.
    return smoothing ? int(smoothing->GetMappingMode()) : 0;
}

int ExposeMesh::GetSmoothingGroupByPolygon(int polygon) const
{
    // The polygon number is used as the position in the direct array. That gives the polygon's
    // group when the mapping is by polygon, which GetSmoothingGroupMapping tells the host
    // beforehand.
    const ZozLayerElementSmoothing* smoothing = MeshFirstSmoothing(_mesh);
    // Outside the array the read answers 0.
    return smoothing ? smoothing->GetDirectArray().GetAt(polygon) : 0;
}

// The C functions: each forwards to one method behind the exception barrier.

namespace {

// A null handle stands for a handle without mesh: the same line, the same neutral result. The stand-in belongs
// to no scene handle, so nothing it gives out is registered (no call on it gives anything out).
ExposeMesh& MeshHandle(ExposeMesh* mesh)
{
    return ExposeLive(mesh) ? *mesh : ExposeStandIn<ExposeMesh>(nullptr, nullptr);
}

} // namespace

extern "C" {

int ExposeMesh_GetNumberOfControlPoints(ExposeMesh* mesh)
{
    // The value after the name is the answer when the barrier stops an exception: 0 here, as the
    // method gives without a mesh. Where a method answers -1 without a mesh, its function passes
    // -1.
    return TolvaneGuarded("ExposeMesh_GetNumberOfControlPoints", 0,
                          [&] { return MeshHandle(mesh).GetNumberOfControlPoints(); });
}

int ExposeMesh_GetControlPoints(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetControlPoints", -1, [&] { return MeshHandle(mesh).GetControlPoints(); });
}

int ExposeMesh_GetNumberOfPolygons(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfPolygons", 0, [&] { return MeshHandle(mesh).GetNumberOfPolygons(); });
}

int ExposeMesh_GetNumberOfPolygonsVertices(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfPolygonsVertices", 0,
                          [&] { return MeshHandle(mesh).GetNumberOfPolygonsVertices(); });
}

int ExposeMesh_GetPolygonVertexCount(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetPolygonVertexCount", -1,
                          [&] { return MeshHandle(mesh).GetPolygonVertexCount(); });
}

int ExposeMesh_GetLayerCount(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetLayerCount", 0, [&] { return MeshHandle(mesh).GetLayerCount(); });
}

int ExposeMesh_GetPolygonVertex(ExposeMesh* mesh, int polygon, int position)
{
    return TolvaneGuarded("ExposeMesh_GetPolygonVertex", -1,
                          [&] { return MeshHandle(mesh).GetPolygonVertex(polygon, position); });
}

int ExposeMesh_GetPolygonSize(ExposeMesh* mesh, int polygon)
{
    return TolvaneGuarded("ExposeMesh_GetPolygonSize", -1, [&] { return MeshHandle(mesh).GetPolygonSize(polygon); });
}

void ExposeMesh_CopyMeshInformationToBuffers(ExposeMesh* mesh, double* controlPoints, int* polygonSizes,
                                             int* polygonVertices)
{
    // Three counts size the buffers beforehand: GetNumberOfControlPoints at 4 doubles a point,
    // GetNumberOfPolygons at one int a polygon, and GetNumberOfPolygonsVertices at one int a
    // corner. Triangulate changes them, so they are asked again after it.
    TolvaneGuardedVoid("ExposeMesh_CopyMeshInformationToBuffers", [&] {
        MeshHandle(mesh).CopyMeshInformationToBuffers(controlPoints, polygonSizes, polygonVertices);
    });
}

int ExposeMesh_GetNumberOfNormals(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfNormals", 0, [&] { return MeshHandle(mesh).GetNumberOfNormals(); });
}

int ExposeMesh_GetNumberOfNormalReferences(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfNormalReferences", 0,
                          [&] { return MeshHandle(mesh).GetNumberOfNormalReferences(); });
}

int ExposeMesh_GetNormalMappingMode(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNormalMappingMode", -1,
                          [&] { return MeshHandle(mesh).GetNormalMappingMode(); });
}

int ExposeMesh_GetNormalReferenceMode(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNormalReferenceMode", -1,
                          [&] { return MeshHandle(mesh).GetNormalReferenceMode(); });
}

void ExposeMesh_CopyNormalsToBuffer(ExposeMesh* mesh, double* normals, int* indices)
{
    // The buffers follow GetNumberOfNormals, at 4 doubles a normal, and
    // GetNumberOfNormalReferences, at one int an entry.
    TolvaneGuardedVoid("ExposeMesh_CopyNormalsToBuffer",
                       [&] { MeshHandle(mesh).CopyNormalsToBuffer(normals, indices); });
}

int ExposeMesh_GetNumberOfSkinDerformers(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfSkinDerformers", 0,
                          [&] { return MeshHandle(mesh).GetNumberOfSkinDerformers(); });
}

int ExposeMesh_GetNumberOfClusters(ExposeMesh* mesh, int skin)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfClusters", 0,
                          [&] { return MeshHandle(mesh).GetNumberOfClusters(skin); });
}

ExposeNode* ExposeMesh_GetClusterLink(ExposeMesh* mesh, int skin, int cluster)
{
    return TolvaneGuarded("ExposeMesh_GetClusterLink", static_cast<ExposeNode*>(nullptr),
                          [&] { return MeshHandle(mesh).GetClusterLink(skin, cluster); });
}

int ExposeMesh_GetClusterLinkMode(ExposeMesh* mesh, int skin, int cluster)
{
    return TolvaneGuarded("ExposeMesh_GetClusterLinkMode", -1,
                          [&] { return MeshHandle(mesh).GetClusterLinkMode(skin, cluster); });
}

void ExposeMesh_GetClusterTransformMatrix(ExposeMesh* mesh, int skin, int cluster, double* out)
{
    TolvaneGuardedVoid("ExposeMesh_GetClusterTransformMatrix",
                       [&] { MeshHandle(mesh).GetClusterTransformMatrix(skin, cluster, out); });
}

void ExposeMesh_GetClusterTransformLinkMatrix(ExposeMesh* mesh, int skin, int cluster, double* out)
{
    TolvaneGuardedVoid("ExposeMesh_GetClusterTransformLinkMatrix",
                       [&] { MeshHandle(mesh).GetClusterTransformLinkMatrix(skin, cluster, out); });
}

int ExposeMesh_GetNumberOfWeights(ExposeMesh* mesh, int skin, int cluster)
{
    return TolvaneGuarded("ExposeMesh_GetNumberOfWeights", 0,
                          [&] { return MeshHandle(mesh).GetNumberOfWeights(skin, cluster); });
}

void ExposeMesh_CopyClusterWeights(ExposeMesh* mesh, int skin, int cluster, int* indices, double* weights)
{
    TolvaneGuardedVoid("ExposeMesh_CopyClusterWeights",
                       [&] { MeshHandle(mesh).CopyClusterWeights(skin, cluster, indices, weights); });
}

void ExposeMesh_Triangulate(ExposeMesh* mesh, ExposeScene* host)
{
    // The scene handle is resolved apart from the mesh. One that is not live becomes a null
    // context, which the method reports and refuses.
    ExposeContext* scene = ExposeLiveContext(host);
    TolvaneGuardedVoid("ExposeMesh_Triangulate", [&] { MeshHandle(mesh).Triangulate(scene); });
}

void ExposeMesh_GenerateSmoothingGroups(ExposeMesh* mesh, ExposeScene* host)
{
    // A scene handle that is not live becomes null here as well, but this method then returns
    // without a line.
    ExposeContext* scene = ExposeLiveContext(host);
    TolvaneGuardedVoid("ExposeMesh_GenerateSmoothingGroups", [&] {
        // A handle without mesh is silent; a null handle is a caller's mistake and says so.
        if (MeshPresent("GenerateSmoothingGroups", mesh))
            mesh->GenerateSmoothingGroups(scene);
    });
}

void ExposeMesh_GenerateNormals(ExposeMesh* mesh)
{
    TolvaneGuardedVoid("ExposeMesh_GenerateNormals", [&] { MeshHandle(mesh).GenerateNormals(); });
}

ExposeLayer* ExposeMesh_GetLayerAt(ExposeMesh* mesh, int index)
{
    return TolvaneGuarded("ExposeMesh_GetLayerAt", static_cast<ExposeLayer*>(nullptr),
                          [&] { return MeshHandle(mesh).GetLayerAt(index); });
}

int ExposeMesh_GetElementMaterialCount(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetElementMaterialCount", 0,
                          [&] { return MeshHandle(mesh).GetElementMaterialCount(); });
}

void* ExposeMesh_GetElementMaterial(ExposeMesh* mesh, int index)
{
    return TolvaneGuarded("ExposeMesh_GetElementMaterial", static_cast<void*>(nullptr),
                          [&] { return MeshHandle(mesh).GetElementMaterial(index); });
}

void* ExposeMesh_GetElementMaterialIndexArray(ExposeMesh* mesh, void* materialElement)
{
    // Second step of a chain: GetElementMaterial gives the element, this gives its index array,
    // and the two index calls below take that array and not the element.
    return TolvaneGuarded("ExposeMesh_GetElementMaterialIndexArray", static_cast<void*>(nullptr),
                          [&] { return MeshHandle(mesh).GetElementMaterialIndexArray(materialElement); });
}

int ExposeMesh_GetElementMaterialMappingMode(ExposeMesh* mesh, void* materialElement)
{
    return TolvaneGuarded("ExposeMesh_GetElementMaterialMappingMode", 0,
                          [&] { return MeshHandle(mesh).GetElementMaterialMappingMode(materialElement); });
}

int ExposeMesh_GetElementMaterialIndicesCount(ExposeMesh* mesh, void* indexArray)
{
    return TolvaneGuarded("ExposeMesh_GetElementMaterialIndicesCount", 0,
                          [&] { return MeshHandle(mesh).GetElementMaterialIndicesCount(indexArray); });
}

int ExposeMesh_GetElementMaterialIndexAt(ExposeMesh* mesh, void* indexArray, int index)
{
    return TolvaneGuarded("ExposeMesh_GetElementMaterialIndexAt", 0,
                          [&] { return MeshHandle(mesh).GetElementMaterialIndexAt(indexArray, index); });
}

int ExposeMesh_GetTextureUVIndex(ExposeMesh* mesh, int polygon, int position)
{
    return TolvaneGuarded("ExposeMesh_GetTextureUVIndex", -1,
                          [&] { return MeshHandle(mesh).GetTextureUVIndex(polygon, position); });
}

int ExposeMesh_GetElementPolygonGroupCount(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetElementPolygonGroupCount", -1,
                          [&] { return MeshHandle(mesh).GetElementPolygonGroupCount(); });
}

int ExposeMesh_GetUvSetCount(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetUvSetCount", -1, [&] { return MeshHandle(mesh).GetUvSetCount(); });
}

ExposeGeometryElementUV* ExposeMesh_GetGeometryElementUV(ExposeMesh* mesh, int index)
{
    return TolvaneGuarded("ExposeMesh_GetGeometryElementUV", static_cast<ExposeGeometryElementUV*>(nullptr),
                          [&] { return MeshHandle(mesh).GetGeometryElementUV(index); });
}

ExposeGeometryElementUV* ExposeMesh_CreateElement(ExposeMesh* mesh, char* name)
{
    // The name is passed through as the host gave it; the element made is always a UV set,
    // although the function's name speaks only of an element.
    return TolvaneGuarded("ExposeMesh_CreateElement", static_cast<ExposeGeometryElementUV*>(nullptr),
                          [&] { return MeshHandle(mesh).CreateElementUV(name); });
}

ExposeLayerElementMaterial* ExposeMesh_NewLayerElementMaterial(ExposeMesh* mesh, char* name)
{
    return TolvaneGuarded("ExposeMesh_NewLayerElementMaterial", static_cast<ExposeLayerElementMaterial*>(nullptr),
                          [&]() -> ExposeLayerElementMaterial* {
                              // Without a handle there is no scene handle to own the new wrapper: the line of a
                              // material wrapper without mesh, and no wrapper.
                              if (!ExposeLive(mesh)) {
                                  ExposeLayerElementMaterial::PrintNoMesh();
                                  return nullptr;
                              }
                              // Reached only with a live handle. If that handle has no mesh, the
                              // host still receives a wrapper, one without an element.
                              return mesh->NewLayerElementMaterial(name);
                          });
}

int ExposeMesh_AddDeformer(ExposeMesh* mesh, ExposeBlendshape* blendShape)
{
    // A blend shape handle that is not live becomes null, so the method reports a missing deformer
    // and does not follow the pointer.
    blendShape = ExposeLive(blendShape);
    return TolvaneGuarded("ExposeMesh_AddDeformer", 0, [&] { return MeshHandle(mesh).AddDeformer(blendShape); });
}

// These three answer a handle without mesh silently; a null handle is a caller's mistake and says so.
bool ExposeMesh_HasSmoothingGroups(ExposeMesh* mesh)
{
    // The test comes first in the && so that a handle that is not live is never followed; it
    // answers false after its line.
    return TolvaneGuarded("ExposeMesh_HasSmoothingGroups", false,
                          [&] { return MeshPresent("HasSmoothingGroups", mesh) && mesh->HasSmoothingGroups(); });
}

int ExposeMesh_GetSmoothingGroupMapping(ExposeMesh* mesh)
{
    return TolvaneGuarded("ExposeMesh_GetSmoothingGroupMapping", 0, [&] {
        return MeshPresent("GetSmoothingGroupMapping", mesh) ? mesh->GetSmoothingGroupMapping() : 0;
    });
}

int ExposeMesh_GetSmoothingGroupByPolygon(ExposeMesh* mesh, int polygon)
{
    return TolvaneGuarded("ExposeMesh_GetSmoothingGroupByPolygon", 0, [&] {
        return MeshPresent("GetSmoothingGroupByPolygon", mesh) ? mesh->GetSmoothingGroupByPolygon(polygon) : 0;
    });
}

} // extern "C"
