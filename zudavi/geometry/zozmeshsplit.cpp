// Splitting control points so every corner owns one, and merging coincident points back.
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"

namespace zudavi {

namespace {

// Gives each polygon corner a control point of its own, and joins coincident points again.
// SplitPoints first saves every corner's normal, UV and new point number in records, then rewrites
// the mesh arrays, skin weights, edges and blend shape targets from them, so no value is
// overwritten before it is read. BuildMergeList maps each point to the one that stands for it, and
// MergePointsForPolygonVerteNormals applies that map to corners, edges, clusters and points. The
// map must be built from the same set of points to which it is applied.
typedef ZozLayerElement SplitE;

// Gives a default value for an index outside the array, so damaged indices need no separate
// handling by the callers.
template <typename T> T MeshSplitRead(const ZozLayerElementArrayTemplate<T>& array, int index)
{
    return index >= 0 && index < array.GetCount() ? array.GetAt(index) : T();
}

// Grows the array as far as the index requires; a negative index writes nothing.
template <typename T> void MeshSplitWrite(ZozLayerElementArrayTemplate<T>& array, int index, const T& value)
{
    if (index < 0)
        return;
    if (index >= array.GetCount())
        array.SetCount(index + 1);
    array.SetAt(index, value);
}

} // namespace

// The first corner to use a point keeps it and each later corner gets a new point at the end.
// Returns false, before changing anything, when layer 0 is missing or a corner names no point; a
// mesh without points also returns false.
bool ZozMesh::SplitPoints(ELayerType textureChannel)
{
    ZozLayer* layer = GetLayer(0);
    if (!layer)
        return false;
    const int pointCount = mControlPoints.GetCount();
    const int cornerCount = mPolygonVertices.GetCount();
    // Every corner must name a point of the mesh: the records are kept per point.
    for (int v = 0; v < cornerCount; ++v)
        if (mPolygonVertices[v] < 0 || mPolygonVertices[v] >= pointCount)
            return false;

    ZozLayerElementNormal* normals = layer->GetNormals();
    // A channel outside the texture range turns off UV handling for the mesh and for its target
    // shapes.
    const bool channel =
        textureChannel >= SplitE::sTypeTextureStartIndex && textureChannel <= SplitE::sTypeTextureEndIndex;
    ZozLayerElementUV* uvs = channel ? layer->GetUVs(textureChannel) : nullptr;
    // The modes are read up front because the elements are rewritten below and set to their new
    // modes at the end.
    const SplitE::EMappingMode normalMapping = normals ? normals->GetMappingMode() : SplitE::eNone;
    const bool normalIndexed = normals && normals->GetReferenceMode() != SplitE::eDirect;
    const SplitE::EMappingMode uvMapping = uvs ? uvs->GetMappingMode() : SplitE::eNone;
    const ZozLayerElementNormal* firstNormals = GetElementNormal(0);

    // Marks the corners at which an edge already starts, so that the others can be given one
    // later.
    ZozArray<char> startsEdge;
    startsEdge.Resize(cornerCount);
    for (int k = 0; k < mEdgeArray.GetCount(); ++k)
        if (mEdgeArray[k] >= 0 && mEdgeArray[k] < cornerCount)
            startsEdge[mEdgeArray[k]] = 1;

    // Records in corner order, chained per point in that order.
    ZozArray<DuplicateVertex> records;
    records.Resize(cornerCount);
    // first, last and next form a linked list of records for each point: first holds the head,
    // next leads to the following corner, and -1 ends the chain. last lets a corner be appended
    // without walking the chain.
    ZozArray<int> first;
    ZozArray<int> last;
    ZozArray<int> next;
    first.Resize(pointCount);
    last.Resize(pointCount);
    next.Resize(cornerCount);
    for (int c = 0; c < pointCount; ++c)
        first[c] = last[c] = -1;
    int newCount = pointCount;
    ZozVector2 uv;
    int running = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        for (int i = 0; i < mPolygons[p].mSize; ++i, ++running) {
            // Polygons may claim more corners than the array holds. The break leaves only the
            // inner loop, but running stays at the limit, so each later polygon stops at once.
            if (running >= cornerCount)
                break;
            int c = mPolygonVertices[running];
            ZozVector4 normal(0.0, 0.0, 0.0, 0.0);
            if (normals && normalMapping == SplitE::eByControlPoint) {
                int at = normalIndexed ? MeshSplitRead(normals->GetIndexArray(), c) : c;
                normal = MeshSplitRead(normals->GetDirectArray(), at);
            } else if (normals && normalMapping == SplitE::eByPolygonVertex) {
                GetPolygonVertexLayerElementValue(firstNormals, p, i, normal, false);
            }
            if (uvs && uvMapping == SplitE::eByControlPoint) {
                uv = MeshSplitRead(uvs->GetDirectArray(), c);
            } else if (uvs && uvMapping == SplitE::eByPolygonVertex) {
                // An unmapped corner, or one whose index lies outside the values, reads (0, 0).
                uv = ZozVector2();
                GetPolygonVertexLayerElementValue(static_cast<const ZozLayerElementUV*>(uvs), p, i, uv, true);
            }
            // With triangles 0, 1, 2 and 2, 1, 3 over four points, corners 0, 1 and 2 keep their
            // points, corner 3 gets point 4, corner 4 gets point 5, and corner 5 keeps point 3.
            // newCount ends at 6.
            int fresh = first[c] < 0 ? c : newCount++;
            // The edge field holds the corner's own number when an edge starts there and -1
            // otherwise.
            records[running] = DuplicateVertex{running, fresh, normal, uv, startsEdge[running] ? running : -1};
            next[running] = -1;
            if (first[c] < 0)
                first[c] = running;
            else
                next[last[c]] = running;
            last[c] = running;
        }
    }

    // Skin weights follow the copies.
    if (ZozSkin* skin = static_cast<ZozSkin*>(GetDeformer(0, ZozDeformer::eSkin))) {
        for (int k = 0; k < skin->GetClusterCount(); ++k) {
            ZozCluster* cluster = skin->GetCluster(k);
            // The count is taken before entries are added, so the loop does not visit the copies
            // it appends.
            const int entries = cluster->GetControlPointIndicesCount();
            for (int e = 0; e < entries; ++e) {
                // The arrays are fetched again for each entry, because adding an index may move
                // them.
                int point = cluster->GetControlPointIndices()[e];
                double weight = cluster->GetControlPointWeights()[e];
                if (point < 0 || point >= pointCount || first[point] < 0)
                    continue;
                // Starts at the second record: the head kept the old point number and so already
                // has its weight.
                for (int r = next[first[point]]; r >= 0; r = next[r])
                    cluster->AddControlPointIndex(records[r].mNewControlPoint, weight);
            }
        }
    }

    mControlPoints.Resize(newCount);
    // The old UVs are all in the records by now, so the array can be emptied and given one slot
    // per new point.
    if (uvs) {
        uvs->GetDirectArray().Clear();
        uvs->GetDirectArray().SetCount(newCount);
    }
    ZozArray<int> marked;
    for (int c = 0; c < pointCount; ++c) {
        int r0 = first[c];
        if (r0 < 0)
            continue;
        const DuplicateVertex& head = records[r0];
        if (normals && normalMapping == SplitE::eByControlPoint) {
            int at = normalIndexed ? MeshSplitRead(normals->GetIndexArray(), c) : c;
            if (at >= 0 && at < normals->GetDirectArray().GetCount())
                normals->GetDirectArray().SetAt(at, head.mNormal);
        } else if (normals && normalMapping == SplitE::eByPolygonVertex) {
            // The index array becomes the identity for the original points, so index c reads the
            // value written at c just below.
            if (normalIndexed)
                MeshSplitWrite(normals->GetIndexArray(), c, c);
            ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
            if (direct.GetCount() < pointCount)
                direct.SetCount(pointCount);
            // This overwrites values that were in corner order with values in point order; it
            // works because the records were filled before.
            direct.SetAt(c, head.mNormal);
        }
        if (uvs)
            MeshSplitWrite(uvs->GetDirectArray(), c, head.mUV);
        for (int r = next[r0]; r >= 0; r = next[r]) {
            const DuplicateVertex& copy = records[r];
            // Normals stored by polygon do not belong to points, so the copy receives only a
            // position.
            if (normalMapping == SplitE::eByPolygon)
                SetControlPointAt(mControlPoints[c], copy.mNewControlPoint);
            else
                SetControlPointAt(mControlPoints[c], copy.mNormal, copy.mNewControlPoint, false);
            if (uvs)
                MeshSplitWrite(uvs->GetDirectArray(), copy.mNewControlPoint, copy.mUV);
            // From here on the corner names its own copy; the head of the chain needs no change.
            mPolygonVertices[copy.mVertexPolyIndex] = copy.mNewControlPoint;
        }
    }
    // Collects the corners at which no edge starts yet. After the split no two corners share a
    // point, so each polygon side becomes an edge of its own.
    for (int v = 0; v < cornerCount; ++v)
        if (records[v].mEdgeIndex != v)
            marked.Add(v);

    // A mesh that had no edge array does not get one here.
    if (mEdgeArray.GetCount() > 0 && cornerCount > 0) {
        mEdgeArray.Reserve(mEdgeArray.GetCount() + marked.GetCount());
        for (int i = 0; i < marked.GetCount(); ++i)
            mEdgeArray.Add(marked[i]);
        // The number of edges has changed, so a smoothing element made for the old edges would no
        // longer match.
        if (ZozLayerElementSmoothing* smoothing = GetElementSmoothing(0))
            RemoveElementSmoothing(smoothing);
    }

    // Target shapes get the same copies of their points, normals and UVs.
    for (int b = 0; b < GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
        ZozBlendShape* blendShape = static_cast<ZozBlendShape*>(GetDeformer(b, ZozDeformer::eBlendShape));
        for (int ch = 0; ch < blendShape->GetBlendShapeChannelCount(); ++ch) {
            ZozBlendShapeChannel* shapeChannel = blendShape->GetBlendShapeChannel(ch);
            for (int t = 0; t < shapeChannel->GetTargetShapeCount(); ++t) {
                ZozShape* shape = shapeChannel->GetTargetShape(t);
                if (!shape)
                    continue;
                const int shapePoints = shape->GetControlPointsCount();
                // Points, normals and UVs are copied out first, since the shape's arrays are set
                // up anew at the larger size below.
                ZozArray<ZozVector4> points;
                points.Resize(shapePoints);
                for (int i = 0; i < shapePoints; ++i)
                    points[i] = shape->GetControlPointAt(i);
                ZozArray<ZozVector4> shapeNormals;
                ZozLayerElementArrayTemplate<ZozVector4>* normalArray = nullptr;
                if (shape->GetNormals(&normalArray) && normalArray) {
                    shapeNormals.Resize(normalArray->GetCount());
                    for (int i = 0; i < shapeNormals.GetCount(); ++i)
                        shapeNormals[i] = normalArray->GetAt(i);
                }
                ZozLayer* shapeLayer = shape->GetLayer(0);
                ZozLayerElementUV* shapeUVs = shapeLayer && channel ? shapeLayer->GetUVs(textureChannel) : nullptr;
                ZozArray<ZozVector2> savedUVs;
                if (shapeUVs) {
                    const ZozLayerElementArrayTemplate<ZozVector2>& direct = shapeUVs->GetDirectArray();
                    savedUVs.Resize(direct.GetCount());
                    for (int i = 0; i < savedUVs.GetCount(); ++i)
                        savedUVs[i] = direct.GetAt(i);
                }
                shape->InitControlPoints(newCount);
                shape->InitNormals(newCount);
                ZozLayerElementArrayTemplate<ZozVector4>& newNormals =
                    shape->GetLayer(0)->GetNormals()->GetDirectArray();
                ZozLayerElementUV* newUVs = nullptr;
                if (shapeUVs) {
                    // The old UV element is detached and a new one created, so savedUVs is the
                    // only source for the values placed below.
                    shape->GetLayer(0)->SetUVs(nullptr, textureChannel);
                    newUVs = static_cast<ZozLayerElementUV*>(
                        shape->GetLayer(0)->CreateLayerElementOfType(textureChannel, true));
                    newUVs->GetDirectArray().SetCount(newCount);
                }
                // Copies one old point's data to a new position. Each kind is tested separately,
                // as a shape may have fewer points, normals or UVs than the mesh has points.
                auto place = [&](int from, int to) {
                    if (from < points.GetCount())
                        shape->SetControlPointAt(points[from], to);
                    if (from < shapeNormals.GetCount() && to < newNormals.GetCount())
                        newNormals.SetAt(to, shapeNormals[from]);
                    if (newUVs && from < savedUVs.GetCount() && to < newUVs->GetDirectArray().GetCount())
                        newUVs->GetDirectArray().SetAt(to, savedUVs[from]);
                };
                for (int c = 0; c < pointCount; ++c) {
                    if (first[c] < 0)
                        continue;
                    // The original position keeps its own data, and every copy takes the data of
                    // the point it came from, so the shape follows the mesh's new numbering.
                    place(c, c);
                    for (int r = next[first[c]]; r >= 0; r = next[r])
                        place(c, records[r].mNewControlPoint);
                }
            }
        }
    }

    // Each remaining point now has a single corner, so a value per point is also a value per
    // corner. Normals by polygon stay as they are.
    if (normals && normalMapping != SplitE::eByPolygon)
        normals->SetMappingMode(SplitE::eByControlPoint);
    if (uvs) {
        uvs->SetMappingMode(SplitE::eByControlPoint);
        uvs->SetReferenceMode(SplitE::eDirect);
    }
    return pointCount > 0;
}

// Fills mergeList with the point that stands for each point, and returns true when at least one
// pair coincides. An empty mesh gives an empty list and false. Every pair is compared, so the time
// grows with the square of the number of points.
bool ZozMesh::BuildMergeList(ZozArray<int>& mergeList)
{
    const int count = mControlPoints.GetCount();
    mergeList.Clear();
    if (count == 0)
        return false;
    mergeList.Resize(count);
    for (int i = 0; i < count; ++i)
        mergeList[i] = -1;
    bool merged = false;
    for (int i = 0; i < count; ++i) {
        // A point that no earlier point has claimed stands for itself.
        if (mergeList[i] == -1)
            mergeList[i] = i;
        for (int j = i + 1; j < count; ++j) {
            if ((mControlPoints[j] - mControlPoints[i]).Length() < 1e-4) {
                // Takes the entry of i rather than i itself, so entries lead straight to a point
                // that stands for itself. For points at x = 0, 0.00008 and 0.00016 the list
                // becomes 0, 0, 0, although the first and last are more than 1e-4 apart.
                mergeList[j] = mergeList[i];
                merged = true;
            }
        }
    }
    return merged;
}

// Expects the layout SplitPoints leaves, with one corner per point and normals by point; only the
// first corner found for a point is handled. A list of the wrong length changes nothing.
void ZozMesh::MergePointsForPolygonVerteNormals(ZozArray<int>& mergeList)
{
    const int count = mControlPoints.GetCount();
    const int cornerCount = mPolygonVertices.GetCount();
    if (mergeList.GetCount() != count)
        return;

    // The first corner of each point, before the corners are renumbered.
    ZozArray<int> firstCorner;
    firstCorner.Resize(count);
    for (int k = 0; k < count; ++k)
        firstCorner[k] = -1;
    for (int v = 0; v < cornerCount; ++v) {
        int point = mPolygonVertices[v];
        if (point >= 0 && point < count && firstCorner[point] < 0)
            firstCorner[point] = v;
    }
    ZozLayer* layer = GetLayer(0);
    ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    ZozArray<ZozVector4> perCorner;
    perCorner.Resize(cornerCount);
    for (int k = 0; k < count; ++k) {
        int d = firstCorner[k];
        if (d < 0)
            continue;
        // Moves the normal from point order into corner order. It goes through perCorner because
        // source and target are the same array.
        if (normals)
            perCorner[d] = MeshSplitRead(normals->GetDirectArray(), k);
        // The corner now names the standing point, still under its old number; renumbering follows
        // further down.
        mPolygonVertices[d] = mergeList[k];
    }
    if (normals) {
        ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
        for (int i = 0; i < cornerCount && i < direct.GetCount(); ++i)
            direct.SetAt(i, perCorner[i]);
    }

    // Edges: a later edge whose pair an earlier edge already joins goes.
    if (mEdgeArray.GetCount() > 1) {
        // Runs after the corners were redirected, since only then do two copies of a side join the
        // same pair of points. mEdgeArray stays unchanged during the loop because both lookups
        // read it, and is replaced afterwards.
        ZozArray<int> kept;
        kept.Add(mEdgeArray[0]);
        for (int j = 1; j < mEdgeArray.GetCount(); ++j) {
            int start = -1;
            int end = -1;
            GetMeshEdgeVertices(j, start, end);
            bool reversed = false;
            if (GetMeshEdgeIndex(start, end, reversed, -1) == j)
                kept.Add(mEdgeArray[j]);
        }
        mEdgeArray = kept;
    }

    // New numbers of the surviving points.
    ZozArray<int> renumber;
    renumber.Resize(count);
    int removed = 0;
    for (int j = 0; j < count; ++j) {
        // Each point moves down by the number of points dropped before it. The list 0, 1, 0, 3
        // gives 0, 1, 2, 2: point 3 becomes 2, and the value for dropped point 2 is not used, as
        // its corner already names point 0.
        renumber[j] = j - removed;
        if (mergeList[j] != j)
            ++removed;
    }
    auto renumbered = [&](int point) {
        // Negative numbers pass through unchanged, and numbers past the old points move down by
        // the total removed.
        if (point < 0)
            return point;
        return point < count ? renumber[point] : point - removed;
    };

    // Cluster entries keep only surviving points, under their new numbers.
    if (ZozSkin* skin = static_cast<ZozSkin*>(GetDeformer(0, ZozDeformer::eSkin))) {
        for (int k = 0; k < skin->GetClusterCount(); ++k) {
            ZozCluster* cluster = skin->GetCluster(k);
            int entries = cluster->GetControlPointIndicesCount();
            int* indices = cluster->GetControlPointIndices();
            double* weights = cluster->GetControlPointWeights();
            int written = 0;
            // Compacts the entries in place. written never passes e, so no entry is overwritten
            // before it is read. Entries of merged points are dropped and the standing point keeps
            // its own weight; weights are not added together.
            for (int e = 0; e < entries; ++e) {
                int point = indices[e];
                if (point < 0 || point >= count || mergeList[point] != point)
                    continue;
                indices[written] = renumber[point];
                weights[written] = weights[e];
                ++written;
            }
            if (written != entries)
                cluster->SetControlPointIWCount(written);
        }
    }

    if (removed > 0) {
        int at = 0;
        // The same in-place compaction for positions; at never passes j, and the surviving points
        // keep their order.
        for (int j = 0; j < count; ++j)
            if (mergeList[j] == j)
                mControlPoints[at++] = mControlPoints[j];
        mControlPoints.Resize(at);
        // The corners hold old numbers of standing points until here, so this must happen exactly
        // once.
        for (int v = 0; v < cornerCount; ++v)
            mPolygonVertices[v] = renumbered(mPolygonVertices[v]);
    }
    const int newCount = mControlPoints.GetCount();

    for (int b = 0; b < GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
        ZozBlendShape* blendShape = static_cast<ZozBlendShape*>(GetDeformer(b, ZozDeformer::eBlendShape));
        for (int ch = 0; ch < blendShape->GetBlendShapeChannelCount(); ++ch) {
            ZozBlendShapeChannel* shapeChannel = blendShape->GetBlendShapeChannel(ch);
            for (int t = 0; t < shapeChannel->GetTargetShapeCount(); ++t) {
                ZozShape* shape = shapeChannel->GetTargetShape(t);
                if (!shape)
                    continue;
                if (shape->GetControlPointsCount() > newCount)
                    shape->SetControlPointCount(newCount);
                ZozLayerElementArrayTemplate<ZozVector4>* shapeNormals = nullptr;
                if (shape->GetNormals(&shapeNormals) && shapeNormals && shapeNormals->GetCount() > newCount)
                    shapeNormals->Resize(newCount);
            }
        }
    }
    // The values were put into corner order above, and after a merge several corners may share a
    // point, so the normals have to be read by corner.
    if (removed > 0 && normals)
        normals->SetMappingMode(SplitE::eByPolygonVertex);
}

} // namespace zudavi
