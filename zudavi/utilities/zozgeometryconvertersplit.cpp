/*
 * Splits a mesh whose materials are assigned by polygon into one new mesh per material slot in
 * use, and attaches the new meshes to the nodes that use the source. SplitMeshPerMaterial picks
 * the slots and creates the meshes, then SplitCopyPolygons fills them and records in each
 * SplitSlot how source points were renumbered. Skins and blend shapes are rewritten afterwards
 * through those maps, so the polygons have to be copied first. The source is detached and
 * destroyed last, and only when replacement is asked for.
 */
#include <deque>
#include <vector>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"
#include "zudavi/utilities/zozheldarray.h"

namespace zudavi {

namespace {

using SplitE = ZozLayerElement;

// One polygon vertex copied into a new mesh: what its shapes' layer values are read from.
struct SplitVertexRecord
{
    int mPolygon;
    int mControlPoint;
    int mPolygonVertex;
    // Set when an earlier corner had already brought this point into the new mesh, so that a value
    // held by control point is not written a second time.
    bool mPointCopied;
};

// The working state of one material slot. The maps are dense: a source point's new number (-1 while absent), and
// the source point of each new number, which is the ascending walk the shapes need.
struct SplitSlot
{
    // Stays null for a slot that no polygon names; the later passes skip such a slot.
    ZozMesh* mMesh = nullptr;
    // The two maps are inverse to each other. If the first corners copied use source points 7, 3
    // and 7, then mForward[7] is 0, mForward[3] is 1 and mBackward is {7, 3}.
    std::vector<int> mForward;
    std::vector<int> mBackward;
    std::vector<SplitVertexRecord> mRecords;
};

std::vector<ZozNode*> SplitNodesUsing(ZozObject* attribute)
{
    std::vector<ZozNode*> result;
    const ZozCriteria criteria = ZozCriteria::ObjectType(ZozNode::ClassId);
    const int count = attribute->mRootProperty.GetDstObjectCount(criteria);
    for (int i = 0; i < count; ++i)
        result.push_back(static_cast<ZozNode*>(attribute->mRootProperty.GetDstObject(criteria, i)));
    return result;
}

template <class T> std::vector<T*> SplitSourcesOf(ZozObject* object)
{
    // The result is a snapshot: callers create meshes and connect objects while walking it, and
    // whatever gets connected during the walk is not visited.
    std::vector<T*> result;
    const ZozCriteria criteria = ZozCriteria::ObjectType(T::ClassId);
    const int count = object->mRootProperty.GetSrcObjectCount(criteria);
    for (int i = 0; i < count; ++i)
        result.push_back(static_cast<T*>(object->mRootProperty.GetSrcObject(criteria, i)));
    return result;
}

// The index entry of a polygon, or -1 past the index array (such polygons go to the extra slot).
int SplitMaterialIndex(const ZozLayerElementArrayTemplate<int>& indices, int polygon)
{
    return polygon < indices.GetCount() ? indices.GetAt(polygon) : -1;
}

// Filters index/weight pairs to the points of the slot, renumbered; the others are dropped.
void SplitFilterWeights(const int* indices, const double* weights, int count, const std::vector<int>& forward,
                        std::vector<int>& keptIndices, std::vector<double>& keptWeights)
{
    // Clearing first lets a caller reuse the same two vectors for one cluster after another.
    keptIndices.clear();
    keptWeights.clear();
    for (int i = 0; i < count; ++i) {
        const int source = indices[i];
        // The range tests must come before the lookup. With forward {-1, 0, 1} and indices {0, 2,
        // 5}, index 0 is dropped as absent from the slot, 2 becomes 1, and 5 is dropped as out of
        // range.
        if (source < 0 || source >= int(forward.size()) || forward[size_t(source)] < 0)
            continue;
        keptIndices.push_back(forward[size_t(source)]);
        // Without a weight array the pair is still kept, with weight 0, so both output vectors
        // have equal length.
        keptWeights.push_back(weights ? weights[i] : 0.0);
    }
}

void SplitSkin(ZozSkin* source, ZozSkin* destination, const SplitSlot& slot)
{
    std::vector<int> indices;
    std::vector<double> weights;
    SplitFilterWeights(source->GetControlPointIndices(), source->GetControlPointBlendWeights(),
                       source->GetControlPointIndicesCount(), slot.mForward, indices, weights);
    // The count is set before the arrays are written, since the loop stores straight through the
    // returned pointers.
    destination->SetControlPointIWCount(int(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i) {
        destination->GetControlPointIndices()[i] = indices[i];
        destination->GetControlPointBlendWeights()[i] = weights[i];
    }
    // Clusters are paired by position, so the smaller count keeps both GetCluster calls in range.
    const int clusters = source->GetClusterCount() < destination->GetClusterCount() ? source->GetClusterCount()
                                                                                    : destination->GetClusterCount();
    for (int c = 0; c < clusters; ++c) {
        ZozCluster* from = source->GetCluster(c);
        ZozCluster* to = destination->GetCluster(c);
        SplitFilterWeights(from->GetControlPointIndices(), from->GetControlPointWeights(),
                           from->GetControlPointIndicesCount(), slot.mForward, indices, weights);
        // A cluster with no point in this slot is given a count of zero and stays in the skin,
        // which keeps the positions of the following clusters paired.
        to->SetControlPointIWCount(int(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i) {
            to->GetControlPointIndices()[i] = indices[i];
            to->GetControlPointWeights()[i] = weights[i];
        }
    }
}

// The channel's "DeformPercent" curve nodes of every layer of the scene, their curves shared with the source.
void SplitChannelAnimation(ZozScene* scene, ZozBlendShapeChannel* source, ZozBlendShapeChannel* destination)
{
    // The animation is found by walking the scene's stacks and layers, so without a scene none is
    // carried over.
    if (!scene)
        return;
    for (ZozAnimStack* stack : SplitSourcesOf<ZozAnimStack>(scene)) {
        for (ZozAnimLayer* layer : SplitSourcesOf<ZozAnimLayer>(stack)) {
            ZozAnimCurveNode* from = source->DeformPercent.GetCurveNode(layer, false);
            if (!from)
                continue;
            ZozAnimCurveNode* to = destination->DeformPercent.GetCurveNode(layer, true);
            if (!to)
                continue;
            // The node is copied first and the curves are connected after it. The curve objects
            // themselves are not duplicated: editing one later changes the source channel and the
            // channel of each split mesh it was connected to.
            to->Copy(*from);
            if (!from->IsAnimated(false))
                continue;
            for (unsigned int channel = 0; channel < from->GetChannelsCount(); ++channel)
                for (int i = 0; i < from->GetCurveCount(channel); ++i)
                    if (ZozAnimCurve* curve = from->GetCurve(channel, unsigned(i)))
                        to->ConnectToChannel(curve, channel, false);
        }
    }
}

void SplitShape(ZozShape* source, ZozShape* destination, ZozBlendShapeChannel* channel, ZozMesh* mesh,
                const SplitSlot& slot)
{
    // The shape is rebuilt from nothing in three passes: points through mBackward, layer values by
    // replaying the corner records, and the index list through mForward. All three depend on
    // SplitCopyPolygons having finished this slot.
    destination->Reset();
    destination->SetBlendShapeChannel(channel);
    const int count = int(slot.mBackward.size());
    destination->SetControlPointCount(count);
    const int sourceCount = source->GetControlPointsCount();
    for (int i = 0; i < count; ++i) {
        // With mBackward {7, 3}, the new points 0 and 1 take the shape's points 7 and 3. The
        // fallback reads the mesh at i and not at the source number, because the mesh passed in is
        // the split one and already uses the new numbering.
        const int at = slot.mBackward[size_t(i)];
        // A shape shorter than its mesh keeps the mesh's point where it has none.
        destination->SetControlPointAt(at < sourceCount ? source->GetControlPointAt(at) : mesh->GetControlPointAt(i),
                                       i);
    }
    static const SplitE::EType kinds[] = {SplitE::eNormal, SplitE::eTangent, SplitE::eBinormal};
    // These elements are emptied before the loop below refills them, so that the values it writes
    // start at the first corner.
    if (ZozLayer* layer = destination->GetLayer(0)) {
        for (SplitE::EType kind : kinds)
            ClearLayerElementOfType<ZozVector4>(layer, kind);
        ClearLayerElementOfType<ZozColor>(layer, SplitE::eVertexColor);
        ClearLayerElementOfType<ZozVector2>(layer, SplitE::eUV);
    }
    // The records are in the order in which the corners were added to the split mesh, so values
    // written by corner line up with its polygons.
    for (const SplitVertexRecord& r : slot.mRecords) {
        for (SplitE::EType kind : kinds)
            SetLayerElement<ZozVector4>(destination, source, kind, r.mPolygon, r.mControlPoint, r.mPolygonVertex,
                                        r.mPointCopied, false);
        SetLayerElement<ZozColor>(destination, source, SplitE::eVertexColor, r.mPolygon, r.mControlPoint,
                                  r.mPolygonVertex, r.mPointCopied, false);
        SetLayerElement<ZozVector2>(destination, source, SplitE::eUV, r.mPolygon, r.mControlPoint, r.mPolygonVertex,
                                    r.mPointCopied, false);
    }
    const int sparse = source->GetControlPointIndicesCount();
    const int* indices = source->GetControlPointIndices();
    for (int i = 0; i < sparse; ++i) {
        const int at = indices[i];
        // Points that this slot does not use are left out of the list. For example, {3, 5} with
        // mForward[3] = 1 and mForward[5] = -1 gives {1}.
        if (at >= 0 && at < int(slot.mForward.size()) && slot.mForward[size_t(at)] >= 0)
            destination->AddControlPointIndex(slot.mForward[size_t(at)]);
    }
}

// True when a blend shape was carried over.
bool SplitBlendShape(ZozScene* scene, ZozBlendShape* source, ZozBlendShape* destination, ZozMesh* mesh,
                     const SplitSlot& slot)
{
    // Channels, and the target shapes within them, are paired by position up to the smaller count
    // on either side.
    const int channels = source->GetBlendShapeChannelCount() < destination->GetBlendShapeChannelCount()
                             ? source->GetBlendShapeChannelCount()
                             : destination->GetBlendShapeChannelCount();
    for (int c = 0; c < channels; ++c) {
        ZozBlendShapeChannel* from = source->GetBlendShapeChannel(c);
        ZozBlendShapeChannel* to = destination->GetBlendShapeChannel(c);
        SplitChannelAnimation(scene, from, to);
        const int shapes = from->GetTargetShapeCount() < to->GetTargetShapeCount() ? from->GetTargetShapeCount()
                                                                                   : to->GetTargetShapeCount();
        for (int t = 0; t < shapes; ++t)
            if (from->GetTargetShape(t) && to->GetTargetShape(t))
                SplitShape(from->GetTargetShape(t), to->GetTargetShape(t), to, mesh, slot);
    }
    // This holds even when there was no channel to pair; the caller uses the result only when it
    // destroys the source's shapes.
    return true;
}

// One source element of the corner copy, read as SetLayerElements reads it: through the index array for
// index-to-direct, the zero value outside either array.
template <typename T> struct SplitSource
{
    explicit SplitSource(const ZozLayerElementTemplate<T>& element)
        : mElement(element), mDirect(element.GetDirectArray()),
          mIndexed(element.GetReferenceMode() == SplitE::eIndexToDirect)
    {
        if (mIndexed)
            mIndex.emplace_back(element.GetIndexArray());
    }
    T Read(int position) const
    {
        // A missing index entry reads as -1, which the direct array then answers with the zero
        // value. With indices {2, 0}, position 1 reads direct entry 0, while position 5 reads T().
        if (mIndexed)
            position = mIndex.front().At(position, -1);
        return mDirect.At(position, T());
    }
    // A reference, not a copy: the source element has to outlive this object.
    const ZozLayerElementTemplate<T>& mElement;
    ZozHeldArray<T> mDirect;
    bool mIndexed;
    // Used as an optional: it holds one array when mIndexed is set and is empty otherwise, so
    // front() is valid exactly when Read calls it.
    std::deque<ZozHeldArray<int>> mIndex;
};

// The destination of one source element in one new mesh, with the passes both mappings agree on.
template <typename T> struct SplitTarget
{
    // Null when the slot has no mesh or its mesh lacks the element. The three flags below are then
    // false as well, and they guard each call to Append.
    ZozLayerElementArrayTemplate<T>* mDirect = nullptr;
    ZozLayerElementArrayTemplate<int>* mIndex = nullptr;
    bool mByPoint = false;
    bool mByCorner = false;
    bool mByPolygon = false;

    void Append(const T& value)
    {
        // The count before the add is the position of the new value, and that is what the index
        // array receives. Equal values are not merged: starting from empty arrays, two corners
        // with the same UV give direct entries 0 and 1 and indices 0 and 1.
        const int at = mDirect->GetCount();
        mDirect->Add(value);
        if (mIndex)
            mIndex->Add(at);
    }
};

// The corner copy of one value type, resolved once for every slot: the same appends SetLayerElements makes,
// without finding the elements again for every corner.
template <typename T> struct SplitKind
{
    // A deque constructs each source in place and does not move the earlier ones as it grows,
    // which suits elements that hold a reference and held arrays.
    std::deque<SplitSource<T>> mSources;
    // Indexed by slot, then by source: mTargets[slot][j] is the destination of mSources[j], and
    // Corner and Polygon rely on that pairing.
    std::vector<std::vector<SplitTarget<T>>> mTargets;

    void Add(const ZozLayerElementTemplate<T>* source, const std::vector<ZozLayerElementTemplate<T>*>& targets)
    {
        // A missing source adds nothing to either container, so the two stay parallel.
        if (!source)
            return;
        mSources.emplace_back(*source);
        mTargets.resize(targets.size());
        for (size_t k = 0; k < targets.size(); ++k) {
            // A target is pushed even when this slot has no destination. Skipping it would shift
            // the later targets of the slot onto the wrong sources.
            SplitTarget<T> target;
            if (ZozLayerElementTemplate<T>* to = targets[k]) {
                // Values are copied only where both sides use the same mapping. When the modes
                // differ, or are none of the three below, the flags stay false and nothing is
                // appended for this element.
                const SplitE::EMappingMode a = source->GetMappingMode();
                const SplitE::EMappingMode b = to->GetMappingMode();
                target.mDirect = &to->GetDirectArray();
                target.mIndex = to->GetReferenceMode() != SplitE::eDirect ? &to->GetIndexArray() : nullptr;
                target.mByPoint = a == SplitE::eByControlPoint && b == SplitE::eByControlPoint;
                target.mByCorner = a == SplitE::eByPolygonVertex && b == SplitE::eByPolygonVertex;
                target.mByPolygon = a == SplitE::eByPolygon && b == SplitE::eByPolygon;
            }
            mTargets[k].push_back(target);
        }
    }
    void Corner(size_t slot, int point, int polygonVertex, bool reused)
    {
        // With no source added, mTargets was never sized, so indexing it by slot would run out of
        // range.
        if (mSources.empty())
            return;
        std::vector<SplitTarget<T>>& targets = mTargets[slot];
        for (size_t j = 0; j < targets.size(); ++j) {
            SplitTarget<T>& t = targets[j];
            // A value held by control point is appended only at the point's first use. New points
            // are numbered in that same order, so the n-th value appended belongs to new point n.
            if (!reused && t.mByPoint)
                t.Append(mSources[j].Read(point));
            // A value held by corner is appended for each corner, whether or not its point is
            // shared.
            if (t.mByCorner)
                t.Append(mSources[j].Read(polygonVertex));
        }
    }
    void Polygon(size_t slot, int polygon)
    {
        if (mSources.empty())
            return;
        // Called once per copied polygon, which keeps these values in the order of the new mesh's
        // polygons.
        for (size_t j = 0; j < mTargets[slot].size(); ++j)
            if (mTargets[slot][j].mByPolygon)
                mTargets[slot][j].Append(mSources[j].Read(polygon));
    }
};

struct SplitPlan
{
    SplitKind<ZozVector4> mNormals;
    SplitKind<ZozColor> mColors;
    SplitKind<ZozVector2> mUVs;
};

// The elements SetLayerElements visits, source and every slot's mesh side by side.
template <typename T, typename Get>
void SplitPlanKind(SplitKind<T>& kind, ZozMesh* source, const std::vector<ZozMesh*>& meshes, int layer, Get get)
{
    // Has one entry per slot, with null where there is no mesh or no such layer, so that the
    // position remains the slot number.
    std::vector<ZozLayerElementTemplate<T>*> targets;
    for (ZozMesh* mesh : meshes)
        targets.push_back(mesh && layer < mesh->GetLayerCount() ? get(mesh->GetLayer(layer)) : nullptr);
    kind.Add(get(source->GetLayer(layer)), targets);
}

void SplitMakePlan(SplitPlan& plan, ZozMesh* source, const std::vector<ZozMesh*>& meshes)
{
    // Normals are taken from layer 0 only, colors from each layer, and UVs from each layer and
    // texture channel. The channel loop relies on the texture types having consecutive enum
    // values.
    for (int l = 0; l < source->GetLayerCount(); ++l) {
        if (l == 0)
            SplitPlanKind(plan.mNormals, source, meshes, l, [](ZozLayer* layer) { return layer->GetNormals(); });
        SplitPlanKind(plan.mColors, source, meshes, l, [](ZozLayer* layer) { return layer->GetVertexColors(); });
        for (int channel = SplitE::eTextureDiffuse; channel <= SplitE::eTextureDisplacement; ++channel)
            SplitPlanKind(plan.mUVs, source, meshes, l,
                          [channel](ZozLayer* layer) { return layer->GetUVs(SplitE::EType(channel)); });
    }
}

bool SplitHasUserData(ZozMesh* mesh)
{
    // One layer with user data is enough, since the choice of copy path is made once for the whole
    // mesh.
    for (int l = 0; l < mesh->GetLayerCount(); ++l)
        if (mesh->GetLayer(l)->GetUserData())
            return true;
    return false;
}

// Every polygon into the mesh of its slot, its points renumbered by first use; records are kept for the shapes.
void SplitCopyPolygons(ZozGeometryConverter& converter, ZozMesh* mesh, const ZozLayerElementArrayTemplate<int>& indices,
                       int slots, std::vector<SplitSlot>& work, bool records)
{
    const int polygons = mesh->GetPolygonCount();
    const int sourcePoints = mesh->GetControlPointsCount();
    // User data is rare: it takes the general copy, everything else the copy resolved once per slot.
    const bool general = SplitHasUserData(mesh);
    std::vector<ZozMesh*> meshes;
    for (const SplitSlot& slot : work)
        meshes.push_back(slot.mMesh);
    // The plan holds the source arrays until the polygons are copied, before anything may destroy them.
    SplitPlan plan;
    if (!general)
        SplitMakePlan(plan, mesh, meshes);
    const ZozVector4* points = mesh->GetControlPoints();
    for (int p = 0; p < polygons; ++p) {
        const int i = SplitMaterialIndex(indices, p);
        // With three node materials and the extra slot, slots is 4: index 1 goes to slot 1, while
        // 7 and -1 go to slot 3. The caller adds the extra slot whenever such an index occurs, so
        // the last slot does not take them in place of a real material.
        const size_t k = size_t(i >= 0 && i < slots ? i : slots - 1);
        SplitSlot& slot = work[k];
        if (!slot.mMesh)
            continue;
        const int start = mesh->GetPolygonVertexIndex(p);
        const int size = mesh->GetPolygonSize(p);
        // A usable corner is looked for before BeginPolygon, so that no polygon is opened that
        // would remain empty.
        int firstCorner = -1;
        for (int c = 0; c < size && firstCorner < 0; ++c) {
            const int s = mesh->GetPolygonVertex(p, c);
            if (s >= 0 && s < sourcePoints)
                firstCorner = c;
        }
        // A polygon left without corners is not carried: it would have no corner to read its own values through.
        if (firstCorner < 0)
            continue;
        ZozMesh* target = slot.mMesh;
        target->BeginPolygon(-1, -1, -1, false);
        bool lastReused = false;
        for (int c = firstCorner; c < size; ++c) {
            const int s = mesh->GetPolygonVertex(p, c);
            if (s < 0 || s >= sourcePoints)
                continue;
            // The corner's own place in the source, so a dropped corner does not shift the ones after it.
            const int v = start + c;
            // Taken by reference, because assigning it below is what enters the point into the
            // slot's map. Corners on source points 7, 3, 7 are added as 0, 1, 0, with reused
            // false, false, true.
            int& forward = slot.mForward[size_t(s)];
            const bool reused = forward >= 0;
            if (!reused) {
                // The size is read before the push, so the new number is exactly the point's
                // position in mBackward.
                forward = int(slot.mBackward.size());
                slot.mBackward.push_back(s);
                target->SetControlPointAt(points[s], forward);
            }
            target->AddPolygon(forward, -1);
            if (general) {
                converter.SetLayerElements(target, mesh, p, c, v, reused, false);
            } else {
                plan.mNormals.Corner(k, s, v, reused);
                plan.mColors.Corner(k, s, v, reused);
                plan.mUVs.Corner(k, s, v, reused);
            }
            // One record is kept per corner actually added, carrying the source numbers that
            // SplitShape later reads the shapes with.
            if (records)
                slot.mRecords.push_back(SplitVertexRecord{p, s, v, reused});
            lastReused = reused;
        }
        target->EndPolygon();
        // Values held by polygon follow once the corners are in, and once only per polygon.
        if (general) {
            converter.SetLayerElements(target, mesh, p, firstCorner, 0, lastReused, true);
        } else {
            plan.mNormals.Polygon(k, p);
            plan.mColors.Polygon(k, p);
            plan.mUVs.Polygon(k, p);
        }
    }
}

} // namespace

bool ZozGeometryConverter::SplitMeshesPerMaterial(ZozScene* scene, bool replace)
{
    if (!scene)
        return false;
    // A mesh that fails does not stop the others; the result is false if at least one of them
    // failed.
    bool ok = true;
    for (ZozMesh* mesh : SplitSourcesOf<ZozMesh>(scene))
        if (!SplitMeshPerMaterial(mesh, replace))
            ok = false;
    return ok;
}

bool ZozGeometryConverter::SplitMeshPerMaterial(ZozMesh* mesh, bool replace)
{
    // False means that the mesh, its node or the node's geometry is missing, or that more than one
    // layer carries materials. These tests come before anything is created, so the source is
    // unchanged then. A mesh with nothing to split returns true.
    if (!mesh)
        return false;
    // The first node alone decides the number of materials and the names of the new meshes,
    // although the new meshes are attached to each node that uses the source.
    ZozNode* node = mesh->GetNode(0);
    if (!node)
        return false;
    ZozGeometry* geometry = node->GetGeometry();
    if (!geometry)
        return false;
    ZozLayerElementMaterial* materials = nullptr;
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZozLayerElementMaterial* element = geometry->GetLayer(l)->GetMaterials();
        if (!element)
            continue;
        if (materials)
            return false;
        materials = element;
    }
    // There is nothing to split without a material per polygon. The source also stays in place
    // when replace is set.
    if (!materials || materials->GetMappingMode() != SplitE::eByPolygon)
        return true;

    // Slot per node material, plus one for polygons whose index names none.
    const int nodeMaterials = node->GetMaterialCount();
    int slots = nodeMaterials;
    std::vector<char> used(size_t(slots), 0);
    const ZozLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
    const int polygons = mesh->GetPolygonCount();
    for (int p = 0; p < polygons; ++p) {
        const int i = SplitMaterialIndex(indices, p);
        if (i >= 0 && i < nodeMaterials) {
            used[size_t(i)] = 1;
        } else {
            // The extra slot is added at most once. With three materials and polygon indices {0,
            // 5, -1, 2}, slots becomes 4 and used is {1, 0, 1, 1}, which gives meshes for slots 0,
            // 2 and 3.
            if (slots == nodeMaterials) {
                ++slots;
                used.push_back(0);
            }
            used[size_t(nodeMaterials)] = 1;
        }
    }
    // This counts slots, not the ones in use: a node with three materials whose polygons all name
    // one of them still goes on and yields a single new mesh.
    if (slots < 2)
        return true;

    const bool tangents = geometry->GetLayer(0) && geometry->GetLayer(0)->GetTangents();
    const std::vector<ZozNode*> users = SplitNodesUsing(mesh);
    const int sourcePoints = mesh->GetControlPointsCount();
    std::vector<SplitSlot> work(static_cast<size_t>(slots));
    for (int k = 0; k < slots; ++k) {
        if (!used[size_t(k)])
            continue;
        SplitSlot& slot = work[size_t(k)];
        ZozString name(node->GetName());
        name += "_Material";
        name += k;
        slot.mMesh = ZozMesh::Create(mManager, name.Buffer());
        // Each source point starts as absent; SplitCopyPolygons indexes this map by source point
        // number without resizing it.
        slot.mForward.assign(size_t(sourcePoints), -1);
        for (ZozNode* user : users)
            user->AddNodeAttribute(slot.mMesh);
        // The layer elements must exist before the polygons are copied, because the copy looks up
        // its destinations in the new mesh's layers once, at the start.
        CreateAndCopyLayerElement(slot.mMesh, mesh);
        ZozLayer* layer = slot.mMesh->GetLayer(0);
        if (ZozLayerElementMaterial* element = layer ? layer->GetMaterials() : nullptr) {
            // The copied polygon indices are replaced by the single entry k, since the whole mesh
            // belongs to one slot. For the extra slot, k equals the node's material count and so
            // still names none of its materials.
            element->GetIndexArray().Clear();
            element->GetIndexArray().Add(k);
        }
    }

    // Only blend shapes replay the corners, so the records are not collected for a mesh without
    // them.
    SplitCopyPolygons(*this, mesh, indices, slots, work, geometry->GetDeformerCount(ZozDeformer::eBlendShape) > 0);

    bool carriedBlendShape = false;
    ZozScene* scene = node->GetScene();
    for (SplitSlot& slot : work) {
        if (!slot.mMesh)
            continue;
        // Tangents are not part of the resolved copy. They are generated here, once the polygons
        // and UVs they are computed from are in place.
        if (tangents)
            slot.mMesh->GenerateTangentsDataForAllUVSets(false, false);
        // This creates the deformers on the new mesh; the loop below then rewrites their point
        // data in the slot's numbering.
        slot.mMesh->CopyDeformers(geometry);
        const int deformers = geometry->GetDeformerCount() < slot.mMesh->GetDeformerCount()
                                  ? geometry->GetDeformerCount()
                                  : slot.mMesh->GetDeformerCount();
        for (int d = 0; d < deformers; ++d) {
            ZozDeformer* from = geometry->GetDeformer(d);
            ZozDeformer* to = slot.mMesh->GetDeformer(d);
            // Deformers are paired by position, and the type check is what makes the casts below
            // valid for both sides.
            if (!from || !to || from->GetDeformerType() != to->GetDeformerType())
                continue;
            if (to->GetDeformerType() == ZozDeformer::eSkin)
                SplitSkin(static_cast<ZozSkin*>(from), static_cast<ZozSkin*>(to), slot);
            else if (to->GetDeformerType() == ZozDeformer::eBlendShape)
                carriedBlendShape |= SplitBlendShape(scene, static_cast<ZozBlendShape*>(from),
                                                     static_cast<ZozBlendShape*>(to), slot.mMesh, slot);
        }
    }

    // The source goes last, since its deformers and shapes were read for each slot above. The
    // nodes let go of it before it is destroyed, using the list gathered before the new meshes
    // were attached.
    if (replace) {
        for (ZozNode* user : users) {
            user->RemoveNodeAttribute(mesh);
            user->DefaultAttributeIndex.Set(0);
        }
        // The second argument turns false once a blend shape was carried over, as the source
        // channels' curves may by then be connected to the new meshes too.
        DestroyShapes(mesh, !carriedBlendShape);
        mesh->Destroy(false);
    }
    return true;
}

} // namespace zudavi
