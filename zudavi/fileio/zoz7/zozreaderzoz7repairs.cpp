// Repairs of a ZOZ 7 read that need the whole scene: the camera switcher's index, trimmed surfaces and the
// blend-shape targets.

#include <cmath>
#include <cstring>
#include <map>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefiltertss.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7repairs.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7shapes.h"
#include "zudavi/fileio/zozscenerepairs.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

namespace {

// Turns shape records, which name just some control points, into full sets of points as long as
// the base geometry's, and moves a take's animation in time. RebuildTargetShapes copies out what a
// record gave, overwrites the shape with the base's points and applies the record to them. Legacy
// shapes on meshes then get normals through a RepairsShapeWork, which reads the finished points
// and so must come after them. The camera switcher and trim repairs forward to overloads that need
// just the scene.
const char kRepairsNormals[] = "Import|AdvOptGrp|FileFormat|Zoz|LayerElementNormal";
const char kRepairsBadShapeIndex[] = "Bad value in array (Shape) would cause an out of bounds access";

// Counts the T objects connected to the owner's root property; RepairsSource takes an index below
// this count.
template <typename T> int RepairsCount(ZozObject& owner)
{
    return owner.mRootProperty.GetSrcObjectCount<T>();
}

template <typename T> T* RepairsSource(ZozObject& owner, int index)
{
    return owner.mRootProperty.GetSrcObject<T>(index);
}

// Ignores the fourth component, so a caller that cares about it tests it separately. The bound is
// inclusive, and a NaN component makes the answer false.
bool RepairsNearZero(const ZozVector4& v)
{
    return std::fabs(v.mData[0]) <= 1e-6 && std::fabs(v.mData[1]) <= 1e-6 && std::fabs(v.mData[2]) <= 1e-6;
}

// The fourth component is zeroed first so that it has no part in the length, then put back
// unchanged.
ZozVector4 RepairsNormalized(const ZozVector4& v)
{
    ZozVector4 out(v.mData[0], v.mData[1], v.mData[2], 0.0);
    out.Normalize();
    out.mData[3] = v.mData[3];
    return out;
}

// The fourth component comes from a alone, so the base normal goes first and the offset second.
ZozVector4 RepairsSum(const ZozVector4& a, const ZozVector4& b)
{
    return ZozVector4(a.mData[0] + b.mData[0], a.mData[1] + b.mData[1], a.mData[2] + b.mData[2], a.mData[3]);
}

// A null element leaves out empty, never with the values of an earlier call.
void RepairsCopyNormals(const ZozLayerElementNormal* element, ZozArray<ZozVector4>& out)
{
    out.Clear();
    if (element)
        const_cast<ZozLayerElementNormal*>(element)->GetDirectArray().CopyTo(out);
}

// Empty values leave the element's direct array empty. Otherwise the array is sized without regard
// to its old content, since the copy overwrites all n entries, and the lock taken for the copy is
// released afterwards.
void RepairsSetNormals(ZozLayerElementNormal& element, const ZozArray<ZozVector4>& values)
{
    auto& direct = element.GetDirectArray();
    direct.Clear();
    const int n = values.GetCount();
    if (n <= 0)
        return;
    direct.SetCountDiscarded(n);
    ZozVector4* out = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
    if (!out)
        return;
    std::memcpy(static_cast<void*>(out), values.GetArray(), size_t(n) * sizeof(ZozVector4));
    direct.Release(&out);
}

// What the shapes of one scene share while they are rebuilt: the work mesh and the maps of its topology, kept
// from one shape to the next while the base's point count stays.
struct RepairsShapeWork
{
    ZozReaderZoz7_Impl& mReader;
    // Created by the first legacy shape that needs it, owned here and destroyed with this struct.
    ZozMesh* mWork = nullptr;
    // Asks for a new copy of the base before the next use of the work mesh; RebuildTargetShapes
    // sets it when the point count changes.
    bool mRefresh = true;
    // Starts at -1, which no point count equals, so the first shape asks for a refresh.
    int mLastCount = -1;
    // For a control point, the polygon corners that use it. Its count is also the test for whether
    // the maps fit the current base.
    ZozMesh::ControlPointToVerticesMap mVertices;
    // For a control point, the points that share an edge with it; to be read only while
    // mNeighboursValid is true.
    ZozMesh::ControlPointToVerticesMap mNeighbours;
    bool mNeighboursValid = false;

    explicit RepairsShapeWork(ZozReaderZoz7_Impl& reader) : mReader(reader) {}
    ~RepairsShapeWork()
    {
        if (mWork)
            mWork->Destroy();
    }
    // A copy would destroy the same work mesh a second time.
    RepairsShapeWork(const RepairsShapeWork&) = delete;
    RepairsShapeWork& operator=(const RepairsShapeWork&) = delete;

    void RebuildMaps(int count);
    void RebuildLegacyNormals(ZozShape& shape, ZozMesh& base, const ZozArray<int>& indices,
                              std::map<int, int>& firstPosition);
};

// Needs mWork to exist and to hold the base's topology already. The corner map is built first and
// stays usable when the neighbour map fails; callers then work without neighbours.
void RepairsShapeWork::RebuildMaps(int count)
{
    mVertices.Clear();
    mNeighbours.Clear();
    mNeighboursValid = false;
    mWork->ComputeControlPointToVerticesMap(mVertices);
    if (!mNeighbours.Init(count))
        return;
    const int edges = mWork->GetMeshEdgeCount();
    mWork->BeginGetMeshEdgeVertices();
    bool bad = false;
    // An edge between points 2 and 5 puts 5 in the list of 2 and 2 in the list of 5. Both ends are
    // checked before either is used as an index, and a bad edge leaves the loop rather than the
    // method, so that EndGetMeshEdgeVertices still runs.
    for (int e = 0; e < edges && !bad; ++e) {
        int start = -1, end = -1;
        mWork->GetMeshEdgeVertices(e, start, end);
        if (start < 0 || end < 0 || start >= count || end >= count) {
            bad = true;
            break;
        }
        mNeighbours[start]->Add(end);
        mNeighbours[end]->Add(start);
    }
    mWork->EndGetMeshEdgeVertices();
    if (bad) {
        mReader.mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                                "Bad value in array (EdgeVertices) would cause an out of bounds access");
        // Drops the work mesh's edges along with the half-filled lists, so that nothing later
        // reads the bad indices.
        mWork->SetMeshEdgeCount(0);
        mNeighbours.Clear();
        return;
    }
    mNeighboursValid = true;
}

// Normals are generated on the work mesh with the shape's points, then combined with the offsets
// the record gave. Expects the shape to hold its full set of points already. Entry i of indices
// belongs to normal i of the record, and firstPosition leads from a point back to such an i;
// points added here are entered in it as well.
void RepairsShapeWork::RebuildLegacyNormals(ZozShape& shape, ZozMesh& base, const ZozArray<int>& indices,
                                            std::map<int, int>& firstPosition)
{
    const int m = base.GetControlPointsCount();
    if (shape.GetLayerCount() == 0)
        shape.CreateLayer();
    ZozLayer* layer = shape.GetLayer(0);
    if (!layer)
        return;
    ZozLayerElementNormal* normals = layer->GetNormals();
    if (!normals) {
        normals = ZozLayerElementNormal::Create(&shape, "");
        layer->SetNormals(normals);
    }
    const ZozLayer* baseLayer = base.GetLayer(0);
    const ZozLayerElementNormal* baseNormals = baseLayer ? baseLayer->GetNormals() : nullptr;
    const ZozLayerElement::EMappingMode mapping =
        baseNormals ? baseNormals->GetMappingMode() : ZozLayerElement::eByControlPoint;
    // The shape's normals are laid out as the base's are, because values of the two are added
    // index by index below.
    normals->SetMappingMode(mapping);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    const bool byControlPoint = mapping == ZozLayerElement::eByControlPoint;

    // The record's offsets are copied out now, since the same element receives the result at the
    // end.
    ZozArray<ZozVector4> read;
    RepairsCopyNormals(normals, read);
    // An empty array also counts as all zero. The offsets are then left out and the generated
    // normals stand.
    bool allZero = true;
    for (int i = 0; i < read.GetCount() && allZero; ++i)
        allZero = RepairsNearZero(read[i]) && std::fabs(read[i].mData[3]) <= 1e-6;

    if (!mWork) {
        mWork = ZozMesh::Create(&mReader.mManager, "tempWork");
        if (!mWork)
            return;
        // The work mesh takes the base's topology, never its deformers.
        mWork->SetObjectFlags(ZozObject::eCloneCopy, true);
    }
    if (mRefresh) {
        mWork->Copy(base);
        mRefresh = false;
    }
    // Topology is kept between shapes, but positions differ for each one, so they are copied in
    // every time, up to the shorter of the two counts.
    const int workPoints = mWork->GetControlPointsCount();
    if (ZozVector4* to = mWork->GetControlPoints()) {
        const ZozVector4* from = shape.GetControlPoints();
        const int n = shape.GetControlPointsCount() < workPoints ? shape.GetControlPointsCount() : workPoints;
        if (from && n > 0)
            std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(ZozVector4));
    }
    // Must follow the copy of the points, from which the normals are computed.
    mWork->GenerateNormals(true, byControlPoint, false);
    const ZozLayer* workLayer = mWork->GetLayer(0);
    ZozArray<ZozVector4> fresh;
    RepairsCopyNormals(workLayer ? workLayer->GetNormals() : nullptr, fresh);
    ZozArray<ZozVector4> baseValues;
    if (baseNormals)
        RepairsCopyNormals(baseNormals, baseValues);
    else
        baseValues = fresh;

    // Comes after the work mesh has its topology, from which both maps are read.
    if (mVertices.GetCount() != m)
        RebuildMaps(m);

    const int n = indices.GetCount();
    const int d = read.GetCount();
    if (byControlPoint) {
        // Points the record doesn't name keep their generated normal. For a named one, base
        // (0,0,1) plus offset (1,0,-1) gives (1,0,0). The sum starts from the base and not from
        // result, so if an index occurs twice the last offset wins.
        ZozArray<ZozVector4> result = fresh;
        if (!allZero) {
            for (int i = 0; i < n && i < d; ++i) {
                const int c = indices[i];
                if (c < 0 || c >= result.GetCount() || c >= baseValues.GetCount())
                    continue;
                result[c] = RepairsNormalized(RepairsSum(baseValues[c], read[i]));
            }
        }
        RepairsSetNormals(*normals, result);
        return;
    }

    const bool conformed = mWork->ConformNormalsTo(&base);
    // The earlier copy predates the conforming, so the normals are fetched again.
    if (conformed)
        RepairsCopyNormals(workLayer ? workLayer->GetNormals() : nullptr, fresh);
    // The control points the shape moves and their neighbours, and every corner that uses one of them.
    ZozArray<char> affected;
    affected.Resize(m);
    if (m > 0)
        std::memset(affected.GetArray(), 0, size_t(m));
    for (int i = 0; i < n; ++i) {
        const int c = indices[i];
        if (c < 0 || c >= m)
            continue;
        affected[c] = 1;
        // Moving a point tilts the faces around it and so changes normals at its neighbours too.
        // Without a valid neighbour map just the moved points are marked.
        if (mNeighboursValid && c < mNeighbours.GetCount())
            if (ZozArray<int>* around = mNeighbours[c])
                for (int k = 0; k < around->GetCount(); ++k)
                    if ((*around)[k] >= 0 && (*around)[k] < m)
                        affected[(*around)[k]] = 1;
    }
    const int* corners = base.GetPolygonVertices();
    const int cornerCount = base.GetPolygonVertexCount();
    // The base's normals, or the fresh ones when the work mesh could not take the base's smoothing.
    ZozArray<ZozVector4> result = conformed ? baseValues : fresh;
    for (int c = 0; c < m && c < mVertices.GetCount(); ++c) {
        if (!affected[c])
            continue;
        ZozArray<int>* used = mVertices[c];
        for (int k = 0; used && k < used->GetCount(); ++k) {
            const int v = (*used)[k];
            if (v < 0 || v >= result.GetCount() || v >= baseValues.GetCount() || v >= cornerCount)
                continue;
            const int point = corners ? corners[v] : -1;
            auto found = firstPosition.find(point);
            // Without conformed normals, a corner changes only if the record names its point and
            // has a normal at that position: base plus offset. Other corners keep the generated
            // normal.
            if (!conformed) {
                if (!allZero && found != firstPosition.end() && found->second >= 0 && found->second < d)
                    result[v] = RepairsNormalized(RepairsSum(baseValues[v], read[found->second]));
                continue;
            }
            if (v >= fresh.GetCount())
                continue;
            const ZozVector4& f = fresh[v];
            const ZozVector4& b = baseValues[v];
            // A corner whose normal did not change keeps the base's value exactly.
            if (std::fabs(f.mData[0] - b.mData[0]) <= 1e-6 && std::fabs(f.mData[1] - b.mData[1]) <= 1e-6 &&
                std::fabs(f.mData[2] - b.mData[2]) <= 1e-6 && std::fabs(f.mData[3] - b.mData[3]) <= 1e-6)
                continue;
            result[v] = f;
            // A non-zero offset from the record takes precedence over the generated normal set
            // just above.
            if (found != firstPosition.end()) {
                const int i = found->second;
                if (!allZero && i >= 0 && i < d && !RepairsNearZero(read[i]))
                    result[v] = RepairsNormalized(RepairsSum(b, read[i]));
            } else if (point >= 0) {
                // The record does not name this point, yet its normal changed, so the shape must
                // list it. If the shape moves point 2 and its neighbour 5 gets a new normal, 5 is
                // added here. The -1 says that no offset exists for it and keeps its other corners
                // from adding it again.
                shape.AddControlPointIndex(point);
                firstPosition.emplace(point, -1);
            }
        }
    }
    RepairsSetNormals(*normals, result);
}

} // namespace

void ReorderCameraSwitcherIndices(ZozReaderZoz7_Impl& /*reader*/, ZozScene& scene)
{
    // One argument selects the overload that takes just the scene, so this is not a recursion.
    ReorderCameraSwitcherIndices(scene);
}

void RebuildTrimRegions(const ZozReaderZoz7_Impl& /*reader*/, ZozScene& scene)
{
    RebuildTrimRegions(scene);
}

// Shapes that do not lead through a channel and a deformer to a geometry are left as read.
void RebuildTargetShapes(ZozReaderZoz7_Impl& reader, ZozScene& scene)
{
    const int shapes = RepairsCount<ZozShape>(scene);
    if (shapes == 0)
        return;
    // With the setting off, legacy shapes still get their points but keep the normals they were
    // read with.
    const bool normalsOn = reader.GetImportBool(kRepairsNormals, true);
    RepairsShapeWork work(reader);
    ZozArray<ZozVector4> points;
    ZozArray<int> indices;
    for (int s = 0; s < shapes; ++s) {
        ZozShape* shape = RepairsSource<ZozShape>(scene, s);
        ZozBlendShapeChannel* channel = shape ? shape->GetBlendShapeChannel() : nullptr;
        ZozBlendShape* blendShape = channel ? channel->GetBlendShapeDeformer() : nullptr;
        ZozGeometry* base = blendShape ? blendShape->GetGeometry() : nullptr;
        if (!base)
            continue;
        // What the record gave.
        const int n = shape->GetControlPointIndicesCount();
        const int given = shape->GetControlPointsCount();
        // Copied before InitControlPoints resizes the shape's own array. The index count rules:
        // with 5 indices and 3 points, entries 3 and 4 become zero vectors.
        points.Resize(n);
        indices.Resize(n);
        const ZozVector4* read = shape->GetControlPoints();
        const int* readIndices = shape->GetControlPointIndices();
        for (int i = 0; i < n; ++i) {
            points[i] = i < given && read ? read[i] : ZozVector4(0.0, 0.0, 0.0, 0.0);
            indices[i] = readIndices ? readIndices[i] : 0;
        }

        const int m = base->GetControlPointsCount();
        if (m != work.mLastCount)
            work.mRefresh = true;
        work.mLastCount = m;
        // The shape starts as a copy of the base, so points the record does not name stay where
        // the base has them.
        shape->InitControlPoints(m);
        ZozVector4* out = shape->GetControlPoints();
        if (out && m > 0)
            std::memcpy(static_cast<void*>(out), base->GetControlPoints(), size_t(m) * sizeof(ZozVector4));

        const bool absolute = shape->IsAbsoluteMode();
        // A single zero entry at index -1 (absolute) or 0 (relative) marks a shape that moves
        // nothing. Skipping it keeps the -1 from being reported as out of range and, in absolute
        // mode, leaves the base's points alone.
        const bool marker = n == 1 && indices[0] == (absolute ? -1 : 0) && RepairsNearZero(points[0]);
        if (!marker) {
            bool bad = false;
            // With a base x of 2 and an entry of 0.5, relative mode gives 2.5 and absolute mode
            // 0.5. An index named twice adds up in relative mode, while in absolute mode the last
            // entry wins. A bad index is skipped and the rest still apply; the error is set once
            // per shape.
            for (int i = 0; i < n && out; ++i) {
                const int at = indices[i];
                if (at < 0 || at >= m) {
                    bad = true;
                    continue;
                }
                for (int c = 0; c < 3; ++c)
                    out[at].mData[c] = absolute ? points[i].mData[c] : out[at].mData[c] + points[i].mData[c];
            }
            if (bad)
                reader.mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s", kRepairsBadShapeIndex);
        }

        if (!shape->IsLegacyStyle()) {
            RebuildTargetShapeAttributes(reader, *base, *shape);
        } else if (base->GetAttributeType() == ZozNodeAttribute::eMesh && normalsOn) {
            // Each point the shape moves, at the first position that names it; an index outside the base means
            // nothing for the normals either.
            std::map<int, int> firstPosition;
            // emplace keeps the first entry for a key: indices 4, 7, 4 give 4 at position 0 and 7
            // at position 1.
            for (int i = 0; i < n; ++i)
                if (indices[i] >= 0 && indices[i] < m)
                    firstPosition.emplace(indices[i], i);
            work.RebuildLegacyNormals(*shape, *static_cast<ZozMesh*>(base), indices, firstPosition);
        }

        MoveShapeChannelProperty(scene, *shape, *channel, *base);
    }
}

// Shifts the curves of the stack whose name equals the take's import name, the first one if
// several match. Returns true on every path, also when there is no take, no such stack or nothing
// to shift.
bool TimeShiftNodeAnimation(ZozScene& scene, ZozTakeInfo* takeInfo)
{
    if (!takeInfo)
        return true;
    ZozAnimStack* stack = nullptr;
    for (int s = 0, stacks = RepairsCount<ZozAnimStack>(scene); s < stacks && !stack; ++s) {
        ZozAnimStack* candidate = RepairsSource<ZozAnimStack>(scene, s);
        if (candidate && takeInfo->mImportName == candidate->GetName())
            stack = candidate;
    }
    if (!stack)
        return true;
    const int nodes = scene.GetNodeCount();
    ZozTime shift = takeInfo->mImportOffset;
    // A relative offset is the shift itself. Otherwise the offset is where the animation should
    // start: with the earliest start at 30 and an offset of 100, the shift is 70.
    if (takeInfo->mImportOffsetType != ZozTakeInfo::eRelative) {
        // Starts inside out, from plus to minus infinity, so that the first union takes over the
        // node's span as it is.
        ZozTimeSpan all{ZozTime{ZozTime::sInfinite}, ZozTime{ZozTime::sMinusInfinite}};
        bool animated = false;
        for (int n = 0; n < nodes; ++n) {
            ZozTimeSpan span;
            ZozNode* node = scene.GetNode(n);
            if (node && node->GetAnimationInterval(span, stack)) {
                all.UnionAssignment(span);
                animated = true;
            }
        }
        // With no animation the start stays at +infinity: a shift from it would throw the take's span out of
        // range, and there is nothing to move anyway.
        shift = animated ? takeInfo->mImportOffset - all.GetStart() : ZozTime(0);
    }
    if (shift.Get() == 0)
        return true;
    ZozAnimCurveFilterTSS filter;
    filter.SetShift(shift);
    ZozArray<ZozAnimCurve*> curves;
    for (int n = 0; n < nodes; ++n) {
        if (ZozNode* node = scene.GetNode(n)) {
            // Emptied for each node, so that one node's curves are not carried into the next and
            // shifted twice.
            curves.Clear();
            GetAllAnimCurves(node, stack, curves);
            if (curves.GetCount() > 0)
                filter.Apply(curves.GetArray(), curves.GetCount());
        }
    }
    // The take's own span moves by the same amount, so that it still covers the shifted keys.
    takeInfo->mLocalTimeSpan.Set(takeInfo->mLocalTimeSpan.GetStart() + shift,
                                 takeInfo->mLocalTimeSpan.GetStop() + shift);
    return true;
}

} // namespace zudavi
