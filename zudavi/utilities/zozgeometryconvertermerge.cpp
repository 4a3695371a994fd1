/*
 * Joins several mesh nodes into one new mesh, and holds two scene tools: one recentres the scene,
 * the other removes bad polygons. MergeMeshes first checks and measures all inputs, then writes
 * points, polygons, edges, skin, materials and layer elements. Each step walks the same input list
 * in the same order, so a mesh's values follow those of the meshes before it, and its point
 * indices are shifted by its stored offset. A layer element that the inputs do not share in a
 * compatible form is left out or filled, depending on its kind, and does not stop the merge.
 */
#include <cstdint>
#include <deque>
#include <new>
#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"
#include "zudavi/utilities/zozheldarray.h"

namespace zudavi {

namespace {

using MergeE = ZozLayerElement;

// One input of the merge: its node, mesh, the matrices its values are baked with and its point offset.
struct MergeInput
{
    ZozNode* mNode;
    ZozMesh* mMesh;
    // Takes control points from the mesh's own space to global space.
    ZozAMatrix mTotal;
    // The inverse transpose of a node matrix, which keeps normals perpendicular to surfaces under
    // uneven scaling: where x is scaled by 2, a normal's x is scaled by 0.5.
    ZozAMatrix mNormal;
    // The number of points in all earlier inputs: meshes with 4, 8 and 3 points get 0, 4 and 12.
    int mOffset;
    // The corners its polygon records cover (their sizes added up).
    int mCorners;
};

// The number of values a mapping gives a mesh; 0 for the mappings that have no units.
int MergeUnitCount(const ZozMesh* mesh, MergeE::EMappingMode mapping)
{
    switch (mapping) {
    case MergeE::eByControlPoint:
        return mesh->GetControlPointsCount();
    case MergeE::eByPolygonVertex:
        return mesh->GetPolygonVertexCount();
    case MergeE::eByPolygon:
        return mesh->GetPolygonCount();
    case MergeE::eByEdge:
        return mesh->GetMeshEdgeCount();
    default:
        return 0;
    }
}

// The values of an element read in place: value k is direct, or through the index array; the zero value
// outside either array.
template <typename T> class MergeReader
{
public:
    explicit MergeReader(const ZozLayerElementTemplate<T>& element)
        : mDirect(element.GetDirectArray()), mIndexed(element.GetReferenceMode() != MergeE::eDirect)
    {
        // The index array is opened for indexed elements alone; a direct element leaves mIndex
        // empty, and operator[] then does not touch it.
        if (mIndexed)
            mIndex.emplace_back(element.GetIndexArray());
    }
    // A k beyond the index array gives -1, which lies outside the direct array too and so ends in
    // the zero value.
    T operator[](int k) const { return mDirect.At(mIndexed ? mIndex.front().At(k, -1) : k); }

private:
    ZozHeldArray<T> mDirect;
    bool mIndexed;
    // Holds one entry or none. A deque builds its entry in place and, unlike a vector, does not
    // need a movable type.
    std::deque<ZozHeldArray<int>> mIndex;
};

// Room for n values in an empty array, taken once: appends then land in place instead of regrowing the array.
void MergeReserve(ZozLayerElementArray& array, int64_t n)
{
    // An array that already has values is left alone, because setting the count to 0 below would
    // drop them. Skipping the reservation costs speed but no data.
    if (n <= 0 || n > INT32_MAX || array.GetCount() != 0)
        return;
    // The count goes up to obtain the storage and back to 0 so that the first Add lands at index
    // 0.
    array.SetCountForOverwrite(int(n));
    array.SetCount(0);
}

// Summed in 64 bits, so that a total too large for an int reaches MergeReserve as it is and not
// wrapped round.
int64_t MergeUnitTotal(const std::vector<MergeInput>& inputs, MergeE::EMappingMode mapping)
{
    int64_t total = 0;
    for (const MergeInput& input : inputs)
        total += MergeUnitCount(input.mMesh, mapping);
    return total;
}

bool MergeMappingIn(MergeE::EMappingMode mapping, std::initializer_list<MergeE::EMappingMode> allowed)
{
    for (MergeE::EMappingMode m : allowed)
        if (m == mapping)
            return true;
    return false;
}

// The common mapping when every mesh has an element of the kind, all mapped alike with one of the allowed
// mappings; eNone otherwise.
template <typename Get>
MergeE::EMappingMode MergeCommonMapping(const std::vector<MergeInput>& inputs, Get get,
                                        std::initializer_list<MergeE::EMappingMode> allowed)
{
    MergeE::EMappingMode mapping = MergeE::eNone;
    for (const MergeInput& input : inputs) {
        const MergeE* element = get(input.mMesh);
        // One mesh without the element rules it out for the whole merge, since that mesh's units
        // would have no value to append.
        if (!element)
            return MergeE::eNone;
        if (mapping == MergeE::eNone)
            mapping = element->GetMappingMode();
        if (element->GetMappingMode() != mapping)
            return MergeE::eNone;
    }
    return MergeMappingIn(mapping, allowed) ? mapping : MergeE::eNone;
}

// The mapping shared by the meshes that have the element, when at least one has it; eNone otherwise.
template <typename Get> MergeE::EMappingMode MergeSharedMapping(const std::vector<MergeInput>& inputs, Get get)
{
    MergeE::EMappingMode mapping = MergeE::eNone;
    bool any = false;
    for (const MergeInput& input : inputs) {
        const MergeE* element = get(input.mMesh);
        if (!element)
            continue;
        // any is needed next to mapping, because eNone could also be the mode of the first element
        // found.
        if (any && element->GetMappingMode() != mapping)
            return MergeE::eNone;
        mapping = element->GetMappingMode();
        any = true;
    }
    return any ? mapping : MergeE::eNone;
}

// Every mesh's values appended to the merged element, each passed through transform.
template <typename Kind, typename T, typename Get, typename Transform>
void MergeAppendAll(Kind* merged, const std::vector<MergeInput>& inputs, Get get, Transform transform)
{
    ZozLayerElementArrayTemplate<T>& direct = merged->GetDirectArray();
    MergeReserve(direct, MergeUnitTotal(inputs, merged->GetMappingMode()));
    for (const MergeInput& input : inputs) {
        const MergeReader<T> element(*get(input.mMesh));
        // The count comes from the mesh and not from the element's array. A mesh of 6 polygons
        // with 4 stored values still appends 6, the last two zero, so the values of later meshes
        // stay on their own polygons.
        const int units = MergeUnitCount(input.mMesh, merged->GetMappingMode());
        for (int k = 0; k < units; ++k)
            direct.Add(transform(input, element[k]));
    }
}

// Normals, tangents and binormals: every mesh has one, all mapped alike; baked by the normal matrix.
template <typename Kind, typename Get, typename Create>
void MergeVectors(ZozMesh* merged, const std::vector<MergeInput>& inputs, Get get, Create create,
                  std::initializer_list<MergeE::EMappingMode> allowed)
{
    const MergeE::EMappingMode mapping = MergeCommonMapping(inputs, get, allowed);
    if (mapping == MergeE::eNone)
        return;
    Kind* element = create(merged);
    element->SetMappingMode(mapping);
    // Written as direct even when inputs are indexed, because MergeReader has already looked each
    // value up.
    element->SetReferenceMode(MergeE::eDirect);
    MergeAppendAll<Kind, ZozVector4>(element, inputs, get, [](const MergeInput& input, const ZozVector4& value) {
        return input.mNormal.MultT(value);
    });
}

// Smoothing, vertex colours and polygon groups: every mesh has one, all mapped alike; values as they are.
template <typename Kind, typename T, typename Get, typename Create>
void MergePlain(ZozMesh* merged, const std::vector<MergeInput>& inputs, Get get, Create create,
                std::initializer_list<MergeE::EMappingMode> allowed)
{
    const MergeE::EMappingMode mapping = MergeCommonMapping(inputs, get, allowed);
    if (mapping == MergeE::eNone)
        return;
    Kind* element = create(merged);
    element->SetMappingMode(mapping);
    element->SetReferenceMode(MergeE::eDirect);
    MergeAppendAll<Kind, T>(element, inputs, get, [](const MergeInput&, const T& value) { return value; });
}

// Creases, holes and visibility: meshes without the element fill their units with a stand-in value.
template <typename Kind, typename T, typename Get, typename Create>
void MergeOptional(ZozMesh* merged, const std::vector<MergeInput>& inputs, Get get, Create create,
                   std::initializer_list<MergeE::EMappingMode> filled, T standIn)
{
    const MergeE::EMappingMode mapping = MergeSharedMapping(inputs, get);
    if (mapping == MergeE::eNone)
        return;
    Kind* element = create(merged);
    element->SetMappingMode(mapping);
    element->SetReferenceMode(MergeE::eDirect);
    // With a shared mapping outside the filled list, the element keeps its mapping but gets no
    // values.
    if (!MergeMappingIn(mapping, filled))
        return;
    ZozLayerElementArrayTemplate<T>& direct = element->GetDirectArray();
    MergeReserve(direct, MergeUnitTotal(inputs, mapping));
    for (const MergeInput& input : inputs) {
        const int units = MergeUnitCount(input.mMesh, mapping);
        const Kind* source = get(input.mMesh);
        if (!source) {
            for (int k = 0; k < units; ++k)
                direct.Add(standIn);
            continue;
        }
        const MergeReader<T> values(*source);
        for (int k = 0; k < units; ++k)
            direct.Add(values[k]);
    }
}

// UVs: every mesh's first set index-to-direct, all mapped alike; indices shifted past the UVs of earlier meshes.
// An index entry naming no UV of its mesh points at a zero UV appended after that mesh's own.
void MergeUVs(ZozMesh* merged, const std::vector<MergeInput>& inputs)
{
    auto get = [](ZozMesh* mesh) { return mesh->GetElementUV(0); };
    const MergeE::EMappingMode mapping =
        MergeCommonMapping(inputs, get, {MergeE::eByControlPoint, MergeE::eByPolygonVertex});
    if (mapping == MergeE::eNone)
        return;
    // Checked before the element is created, so one mesh with a directly referenced set means no
    // merged UVs at all, not a half-filled set.
    for (const MergeInput& input : inputs)
        if (get(input.mMesh)->GetReferenceMode() != MergeE::eIndexToDirect)
            return;
    ZozLayerElementUV* element = merged->CreateElementUV("MergedUVSet0", MergeE::eTextureDiffuse);
    element->SetMappingMode(mapping);
    element->SetReferenceMode(MergeE::eIndexToDirect);
    ZozLayerElementArrayTemplate<ZozVector2>& direct = element->GetDirectArray();
    ZozLayerElementArrayTemplate<int>& index = element->GetIndexArray();
    int64_t uvCount = 0;
    for (const MergeInput& input : inputs)
        uvCount += get(input.mMesh)->GetDirectArray().GetCount();
    MergeReserve(direct, uvCount);
    MergeReserve(index, MergeUnitTotal(inputs, mapping));
    for (const MergeInput& input : inputs) {
        const ZozLayerElementUV* source = get(input.mMesh);
        const ZozHeldArray<ZozVector2> uvs(source->GetDirectArray());
        const ZozHeldArray<int> indices(source->GetIndexArray());
        // Read from the array and not added up from the UV counts, because earlier meshes may have
        // appended a zero UV. After a mesh with 4 UVs and one zero UV the offset is 5, and index 2
        // becomes 7.
        const int offset = direct.GetCount();
        const int count = uvs.GetCount();
        for (int i = 0; i < count; ++i)
            direct.Add(uvs.At(i));
        // The mesh's zero UV is added when first needed and then shared by all its bad entries; -1
        // means not added yet.
        int zero = -1;
        const int units = MergeUnitCount(input.mMesh, mapping);
        for (int k = 0; k < units; ++k) {
            const int at = indices.At(k, -1);
            if (at >= 0 && at < count) {
                index.Add(offset + at);
                continue;
            }
            if (zero < 0)
                zero = direct.Add(ZozVector2());
            index.Add(zero);
        }
    }
}

// Two user data elements match when mapping, array count and the type and name of each column
// agree in the same order. A missing name counts as an empty one.
bool MergeSameUserData(const ZozLayerElementUserData& a, const ZozLayerElementUserData& b)
{
    if (a.GetMappingMode() != b.GetMappingMode() || a.GetDirectArrayCount() != b.GetDirectArrayCount() ||
        a.GetColumnCount() != b.GetColumnCount())
        return false;
    for (int k = 0; k < a.GetColumnCount(); ++k) {
        if (a.GetColumnDataType(k) != b.GetColumnDataType(k))
            return false;
        const char* x = a.GetColumnName(k);
        const char* y = b.GetColumnName(k);
        if (ZozString(x ? x : "") != ZozString(y ? y : ""))
            return false;
    }
    return true;
}

void MergeUserData(ZozMesh* merged, const std::vector<MergeInput>& inputs)
{
    // The first element found sets the layout that the others must match. All are compared before
    // anything is created, so a mismatch leaves the merged mesh without user data. Meshes with
    // none are passed over.
    const ZozLayerElementUserData* first = nullptr;
    for (const MergeInput& input : inputs) {
        const ZozLayerElementUserData* data = input.mMesh->GetElementUserData(0);
        if (!data)
            continue;
        if (!first)
            first = data;
        else if (!MergeSameUserData(*first, *data))
            return;
    }
    if (!first)
        return;
    // Made from the first element to take over its columns; the index array and the values it
    // brings are cleared below before the inputs are appended.
    ZozLayerElementUserData* element = ZozLayerElementUserData::Create(merged, *first);
    int layer = 0;
    // Uses the first layer whose user data slot is free, and adds a layer when all are taken, so
    // existing user data is not replaced.
    while (layer < merged->GetLayerCount() && merged->GetLayer(layer)->GetUserData())
        ++layer;
    if (layer == merged->GetLayerCount())
        layer = merged->CreateLayer();
    merged->GetLayer(layer)->SetUserData(element);
    const MergeE::EMappingMode mapping = first->GetMappingMode();
    element->SetReferenceMode(MergeE::eDirect);
    element->GetIndexArray().Clear();
    // For these mappings a mesh appends as many values as it has units, looked up through its
    // index array if it has one. For other mappings the stored values are appended as they stand.
    const bool perUnit = MergeMappingIn(mapping, {MergeE::eByPolygonVertex, MergeE::eByPolygon, MergeE::eByEdge});
    for (int k = 0; k < element->GetDirectArrayCount(); ++k) {
        auto* to = static_cast<ZozLayerElementArray*>(element->GetDirectArrayVoid(k));
        if (!to)
            continue;
        to->Clear();
        const EZozType type = element->GetColumnDataType(k).GetType();
        for (const MergeInput& input : inputs) {
            const ZozLayerElementUserData* data = input.mMesh->GetElementUserData(0);
            if (!data)
                continue;
            auto* from = static_cast<const ZozLayerElementArray*>(data->GetDirectArrayVoid(k));
            const ZozLayerElementArrayTemplate<int>& index = data->GetIndexArray();
            const int units = perUnit ? MergeUnitCount(input.mMesh, mapping) : (from ? from->GetCount() : 0);
            for (int u = 0; u < units; ++u) {
                int at = u;
                // A unit without an index entry is passed on as -1, so it still takes its turn in
                // the merged array.
                if (perUnit && data->GetReferenceMode() != MergeE::eDirect)
                    at = u < index.GetCount() ? index.GetAt(u) : -1;
                AddItem(to, from, at, type);
            }
        }
    }
}

// Materials only when every node has one: the distinct ones in first use, each polygon's index renumbered into
// that list. An index naming no material of its node, and a mesh with no usable material element, give -1.
void MergeMaterials(ZozNode* node, ZozMesh* merged, const std::vector<MergeInput>& inputs)
{
    for (const MergeInput& input : inputs)
        if (input.mNode->GetMaterialCount() < 1)
            return;
    // Materials are told apart by pointer, so two separate ones with equal settings both stay.
    std::vector<ZozSurfaceMaterial*> distinct;
    // positions[i][m] is the place in distinct of material m of node i. With nodes holding A, B
    // and B, C, distinct is A, B, C and the second node's positions are 1, 2.
    std::vector<std::vector<int>> positions;
    for (const MergeInput& input : inputs) {
        std::vector<int> mine;
        for (int m = 0; m < input.mNode->GetMaterialCount(); ++m) {
            ZozSurfaceMaterial* material = input.mNode->GetMaterial(m);
            int at = 0;
            while (at < int(distinct.size()) && distinct[size_t(at)] != material)
                ++at;
            if (at == int(distinct.size()))
                distinct.push_back(material);
            mine.push_back(at);
        }
        positions.push_back(std::move(mine));
    }
    ZozLayerElementMaterial* element = merged->CreateElementMaterial();
    element->SetMappingMode(MergeE::eByPolygon);
    element->SetReferenceMode(MergeE::eIndexToDirect);
    ZozLayerElementArrayTemplate<int>& index = element->GetIndexArray();
    MergeReserve(index, MergeUnitTotal(inputs, MergeE::eByPolygon));
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ZozMesh* mesh = inputs[i].mMesh;
        const ZozLayerElementMaterial* source = mesh->GetElementMaterial(0);
        const std::vector<int>& mine = positions[i];
        // Turns a node's own material index into one of the joined list; with positions 1, 2 an
        // index of 0 becomes 1 and an index of 5 becomes -1.
        auto renumber = [&mine](int m) { return m >= 0 && m < int(mine.size()) ? mine[size_t(m)] : -1; };
        const int polygons = mesh->GetPolygonCount();
        const MergeE::EMappingMode mapping = source ? source->GetMappingMode() : MergeE::eNone;
        const ZozLayerElementArrayTemplate<int>* indices = source ? &source->GetIndexArray() : nullptr;
        // indices is read under two mappings that occur just when source exists, so its null case
        // is not reached here.
        for (int p = 0; p < polygons; ++p) {
            int m = -1;
            if (mapping == MergeE::eByPolygon)
                m = p < indices->GetCount() ? indices->GetAt(p) : -1;
            else if (mapping == MergeE::eAllSame)
                m = indices->GetCount() > 0 ? indices->GetAt(0) : -1;
            index.Add(renumber(m));
        }
    }
    // Added in the order of distinct, because the polygon indices written above count positions in
    // that list.
    for (ZozSurfaceMaterial* material : distinct)
        node->AddMaterial(material);
}

// The merged skin: the mesh's first skin, or a new one. Clusters of one link node are joined.
void MergeSkins(ZozScene* scene, ZozMesh* merged, const std::vector<MergeInput>& inputs)
{
    ZozSkin* skin = nullptr;
    std::vector<std::pair<ZozNode*, ZozCluster*>> links;
    for (const MergeInput& input : inputs) {
        auto* source = static_cast<ZozSkin*>(input.mMesh->GetDeformer(0, ZozDeformer::eSkin));
        if (!source)
            continue;
        // Made at the first input that has a skin, so merging unskinned meshes adds no deformer.
        if (!skin) {
            skin = static_cast<ZozSkin*>(merged->GetDeformer(0, ZozDeformer::eSkin));
            if (!skin) {
                skin = ZozSkin::Create(scene, "");
                merged->AddDeformer(skin);
            }
            // Clusters already in the skin are listed too, so that input clusters with the same
            // link join them.
            for (int c = 0; c < skin->GetClusterCount(); ++c)
                links.emplace_back(skin->GetCluster(c)->GetLink(), skin->GetCluster(c));
        }
        const int o = input.mOffset;
        const int points = input.mMesh->GetControlPointsCount();
        for (int c = 0; c < source->GetClusterCount(); ++c) {
            ZozCluster* cluster = source->GetCluster(c);
            ZozNode* link = cluster->GetLink();
            ZozCluster* joined = nullptr;
            // Clusters without a link compare equal as well and are joined with each other.
            for (const auto& entry : links)
                if (entry.first == link)
                    joined = entry.second;
            if (!joined) {
                joined = ZozCluster::Create(scene, "");
                // The first cluster of a link supplies the settings of the joined one. Its point
                // list is emptied because those indices are local to one mesh, and its transform
                // is reset because the merged points are already in global space.
                joined->Copy(*cluster);
                joined->SetTransformMatrix(ZozAMatrix());
                joined->SetControlPointIWCount(0);
                skin->AddCluster(joined);
                links.emplace_back(link, joined);
            }
            // An index naming no point of its mesh is dropped: shifted, it would name another mesh's point.
            const int count = cluster->GetControlPointIndicesCount();
            const int* indices = cluster->GetControlPointIndices();
            const double* weights = cluster->GetControlPointWeights();
            for (int j = 0; j < count; ++j)
                if (indices[j] >= 0 && indices[j] < points)
                    joined->AddControlPointIndex(o + indices[j], weights[j]);
        }
    }
}

} // namespace

// Where the node's mesh points end up in global space. The geometric offset stands on the right of
// the product, so it acts on a point first and the global transform second; swapping them would
// give another result for rotated or scaled nodes.
ZozAMatrix ComputeTotalMatrix(ZozNode* node)
{
    if (!node)
        return ZozAMatrix();
    const ZozAMatrix global = node->EvaluateGlobalTransform(ZozTime(ZozTime::sInfinite), ZozNode::eSourcePivotSet);
    ZozAMatrix geometric;
    geometric.SetT(node->GetGeometricTranslation(ZozNode::eSourcePivotSet));
    geometric.SetR(node->GetGeometricRotation(ZozNode::eSourcePivotSet));
    geometric.SetS(node->GetGeometricScaling(ZozNode::eSourcePivotSet));
    return global * geometric;
}

// Gives null for an empty list, a null scene, a node without a mesh, or joined counts above the
// int range; no node or mesh has been created by then. The input nodes are not removed, and the
// new node is not added to a parent here, which leaves its place in the hierarchy to the caller.
ZozNode* ZozGeometryConverter::MergeMeshes(const ZozArray<ZozNode*>& nodes, const char* name, ZozScene* scene)
{
    if (nodes.GetCount() == 0 || !scene)
        return nullptr;
    // Every input is checked, and the joined counts kept in range, before anything is made.
    std::vector<MergeInput> inputs;
    // Summed in 64 bits so that the range check below sees the true totals before they are cast to
    // int.
    int64_t points = 0, corners = 0, polygons = 0, edges = 0;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZozMesh* mesh = nodes[i] ? nodes[i]->GetMesh() : nullptr;
        if (!mesh)
            return nullptr;
        // A negative polygon size counts as 0. The writing loop below applies the same rule, so
        // the corners reserved and the corners written agree.
        int64_t sizes = 0;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            sizes += mesh->GetPolygonSize(p) > 0 ? mesh->GetPolygonSize(p) : 0;
        points += mesh->GetControlPointsCount();
        corners += sizes;
        polygons += mesh->GetPolygonCount();
        edges += mesh->GetMeshEdgeCount();
        if (points > INT32_MAX || corners > INT32_MAX || polygons > INT32_MAX || edges > INT32_MAX)
            return nullptr;
        const ZozAMatrix total = ComputeTotalMatrix(nodes[i]);
        const ZozAMatrix normal = ComputeTotalMatrix(mesh->GetNode(0)).Inverse().Transpose();
        // points already includes this mesh, so its own count is taken off again to get its
        // offset.
        inputs.push_back(
            MergeInput{nodes[i], mesh, total, normal, int(points) - mesh->GetControlPointsCount(), int(sizes)});
    }

    ZozNode* node = ZozNode::Create(scene, name ? name : "");
    ZozMesh* merged = ZozMesh::Create(scene, "");
    node->AddNodeAttribute(merged);
    merged->InitControlPoints(int(points));
    // The element code below works on layers, so at least one has to exist.
    if (merged->GetLayerCount() == 0)
        merged->CreateLayer();
    merged->ReservePolygonCount(int(polygons));
    merged->ReservePolygonVertexCount(int(corners));

    for (const MergeInput& input : inputs) {
        const ZozMesh* mesh = input.mMesh;
        const int count = mesh->GetControlPointsCount();
        const int o = input.mOffset;
        const ZozVector4* source = mesh->GetControlPoints();
        ZozVector4* target = merged->GetControlPoints();
        for (int j = 0; j < count; ++j)
            target[o + j] = input.mTotal.MultT(source[j]);
        // Polygon records and corners written in bulk: the merged mesh has no material or texture element yet, so
        // this is what BeginPolygon(-1, -1, -1, true) and AddPolygon(corner, -1) would store, without a call per
        // corner.
        const int polygonCount = mesh->GetPolygonCount();
        // A mesh without polygons has given its points already and has nothing to append here.
        if (polygonCount == 0)
            continue;
        ZozMesh::PolygonDef* defs = merged->AppendPolygons(polygonCount);
        // Stays null when all polygons are empty; the corner loop then does not run, so it is not
        // written through.
        int* out = input.mCorners > 0 ? merged->AppendPolygonVertices(input.mCorners) : nullptr;
        if (!defs || (input.mCorners > 0 && !out))
            throw std::bad_alloc();
        // The corners were appended just above, so the count less this mesh's own is where they
        // begin: 10 earlier corners and 6 new ones give 16 - 6 = 10.
        int cursor = merged->GetPolygonVertexCount() - input.mCorners;
        for (int p = 0; p < polygonCount; ++p) {
            const int size = mesh->GetPolygonSize(p) > 0 ? mesh->GetPolygonSize(p) : 0;
            // Each record stores where its corners begin; for sizes 4 and 3 starting at 10 these
            // are 10 and 14.
            defs[p] = ZozMesh::PolygonDef{cursor, size, -1};
            cursor += size;
            for (int c = 0; c < size; ++c) {
                // A corner naming no point of its mesh must not come to name another mesh's point.
                const int at = mesh->GetPolygonVertex(p, c);
                *out++ = at >= 0 && at < count ? o + at : -1;
            }
        }
    }
    // The edge lookup table costs a pass over every corner: only built when there are edges to add.
    if (edges > 0)
        merged->BeginAddMeshEdgeIndex();
    for (const MergeInput& input : inputs) {
        if (input.mMesh->GetMeshEdgeCount() == 0)
            continue;
        ZozMesh* mesh = input.mMesh;
        const int count = mesh->GetControlPointsCount();
        // Paired with EndGetMeshEdgeVertices below, so the loop in between must not be left early.
        mesh->BeginGetMeshEdgeVertices();
        for (int e = 0; e < mesh->GetMeshEdgeCount(); ++e) {
            // Starting at -1 means an edge whose ends are not filled in fails the range check and
            // is dropped.
            int start = -1, end = -1;
            mesh->GetMeshEdgeVertices(e, start, end);
            if (start >= 0 && start < count && end >= 0 && end < count)
                merged->AddMeshEdgeIndex(input.mOffset + start, input.mOffset + end, false);
        }
        mesh->EndGetMeshEdgeVertices();
    }
    if (edges > 0)
        merged->EndAddMeshEdgeIndex();
    MergeSkins(scene, merged, inputs);
    // Materials and the layer elements after them must come later than the polygons, because the
    // bulk writing above relies on there being no material or texture element yet.
    MergeMaterials(node, merged, inputs);

    using M = MergeE;
    // The list at the end names the mappings accepted for normals; with any other shared mapping
    // the merged mesh gets none. The calls below follow the same pattern with their own lists.
    MergeVectors<ZozLayerElementNormal>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementNormal(0); },
        [](ZozMesh* m) { return m->CreateElementNormal(); }, {M::eByControlPoint, M::eByPolygonVertex, M::eByPolygon});
    MergePlain<ZozLayerElementSmoothing, int>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementSmoothing(0); },
        [](ZozMesh* m) { return m->CreateElementSmoothing(); }, {M::eByPolygon, M::eByEdge});
    MergeUVs(merged, inputs);
    MergePlain<ZozLayerElementVertexColor, ZozColor>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementVertexColor(0); },
        [](ZozMesh* m) { return m->CreateElementVertexColor(); }, {M::eByControlPoint, M::eByPolygonVertex});
    MergeVectors<ZozLayerElementTangent>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementTangent(0); },
        [](ZozMesh* m) { return m->CreateElementTangent(); }, {M::eByPolygonVertex, M::eByPolygon});
    MergeVectors<ZozLayerElementBinormal>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementBinormal(0); },
        [](ZozMesh* m) { return m->CreateElementBinormal(); }, {M::eByPolygonVertex, M::eByPolygon});
    MergePlain<ZozLayerElementPolygonGroup, int>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementPolygonGroup(0); },
        [](ZozMesh* m) { return m->CreateElementPolygonGroup(); }, {M::eByPolygonVertex, M::eByPolygon});
    // A mesh without creases gets 0.0 for each edge, one without holes gets false for each
    // polygon, and one without visibility gets true for each unit, so joining it to others leaves
    // its look as it was.
    MergeOptional<ZozLayerElementCrease, double>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementEdgeCrease(0); },
        [](ZozMesh* m) { return m->CreateElementEdgeCrease(); }, {M::eByEdge}, 0.0);
    MergeOptional<ZozLayerElementHole, bool>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementHole(0); },
        [](ZozMesh* m) { return m->CreateElementHole(); }, {M::eByPolygon}, false);
    MergeOptional<ZozLayerElementVisibility, bool>(
        merged, inputs, [](ZozMesh* m) { return m->GetElementVisibility(0); },
        [](ZozMesh* m) { return m->CreateElementVisibility(); }, {M::eByEdge, M::eByPolygon, M::eByPolygonVertex},
        true);
    MergeUserData(merged, inputs);
    return node;
}

// Moves the scene's bounding box centre to the origin by putting one translated node between the
// root and its children. The children's own transforms are not edited. False means nothing was
// moved: the scene is empty, has no bounding box, or its centre is closer to the origin than
// threshold.
bool ZozGeometryConverter::RecenterSceneToWorldCenter(ZozScene* scene, double threshold)
{
    if (!scene || !scene->GetRootNode() || scene->GetRootNode()->GetChildCount(false) == 0)
        return false;
    ZozVector4 minimum, maximum, centre;
    if (!scene->ComputeBoundingBoxMinMaxCenter(minimum, maximum, centre, false, ZozTime(ZozTime::sInfinite)))
        return false;
    if (centre.Length() < threshold)
        return false;
    ZozNode* root = scene->GetRootNode();
    ZozNode* recentre = ZozNode::Create(scene, "Re-center Root Node");
    // The opposite of the centre: a box centred at (10, 0, -4) gives a translation of (-10, 0, 4).
    recentre->LclTranslation.Set(ZozDouble3(-centre[0], -centre[1], -centre[2]));
    // The children are listed first, because moving them while counting through the root's child
    // list would skip some.
    std::vector<ZozNode*> children;
    for (int i = 0; i < root->GetChildCount(false); ++i)
        children.push_back(root->GetChild(i));
    for (ZozNode* child : children) {
        root->RemoveChild(child);
        recentre->AddChild(child);
    }
    // Added after the move, so the new node is not among the children being moved into it.
    root->AddChild(recentre);
    return true;
}

// Visits the whole subtree, parents before children, and lists the nodes whose mesh lost polygons.
// A node is listed even if its mesh had to be destroyed.
void RemoveBadPolygonsFromMeshesRecursive(ZozNode* node, ZozArray<ZozNode*>* nodes)
{
    // Depth first with an explicit stack: deep hierarchies must not exhaust the call stack.
    std::vector<std::pair<ZozNode*, int>> stack;
    if (node)
        stack.emplace_back(node, -1);
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second < 0) {
            ZozMesh* mesh = top.first->GetMesh();
            if (mesh && mesh->RemoveBadPolygons() > 0) {
                // A changed mesh is kept if it still has polygons and each has at least 3 corners.
                // Meshes that lost nothing are not put to this test.
                bool usable = mesh->GetPolygonCount() > 0;
                for (int p = 0; usable && p < mesh->GetPolygonCount(); ++p)
                    usable = mesh->GetPolygonSize(p) >= 3;
                if (!usable)
                    mesh->Destroy(false);
                if (nodes)
                    nodes->Add(top.first);
            }
            top.second = 0;
        }
        // The child count is read again each time: the walk follows the tree as it is now.
        if (top.second < top.first->GetChildCount(false)) {
            // The child is fetched and the counter advanced before the push, because emplace_back
            // may move the stack's storage and leave top dangling. The loop then starts again with
            // a fresh reference.
            ZozNode* child = top.first->GetChild(top.second++);
            stack.emplace_back(child, -1);
            continue;
        }
        stack.pop_back();
    }
}

void ZozGeometryConverter::RemoveBadPolygonsFromMeshes(ZozScene* scene, ZozArray<ZozNode*>* nodes)
{
    // Cleared even when scene is null, so the caller does not read results of an earlier call.
    if (nodes)
        nodes->Clear();
    if (scene)
        RemoveBadPolygonsFromMeshesRecursive(scene->GetRootNode(), nodes);
}

} // namespace zudavi
