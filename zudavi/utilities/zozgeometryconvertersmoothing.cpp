#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

// The smoothing element of the index-th layer holding one, when it has the mapping asked and direct values.
ZozLayerElementSmoothing* ConvSmoothingOf(ZozMesh* mesh, int index, ZozLayerElement::EMappingMode mapping)
{
    ZozLayer* layer = mesh ? mesh->GetLayer(index, ZozLayerElement::eSmoothing) : nullptr;
    ZozLayerElementSmoothing* smoothing = layer ? layer->GetSmoothing() : nullptr;
    if (!smoothing || smoothing->GetMappingMode() != mapping ||
        smoothing->GetReferenceMode() != ZozLayerElement::eDirect)
        return nullptr;
    return smoothing;
}

bool ConvEnsureEdges(ZozMesh* mesh)
{
    if (mesh->GetMeshEdgeCount() == 0)
        mesh->BuildMeshEdgeArray();
    return mesh->GetMeshEdgeCount() > 0;
}

// The values of an element as a plain vector; the direct array's accessor raises for a missing array.
std::vector<int> ConvValuesOf(ZozLayerElementSmoothing* smoothing)
{
    ZozLayerElementArrayTemplate<int>& direct = smoothing->GetDirectArray();
    std::vector<int> values(size_t(direct.GetCount()));
    if (values.empty())
        return values;
    if (int* data = direct.GetLocked(ZozLayerElementArray::eReadLock)) {
        std::copy(data, data + values.size(), values.begin());
        direct.Release(&data);
    }
    return values;
}

void ConvStoreValues(ZozLayerElementSmoothing* smoothing, const std::vector<int>& values)
{
    ZozLayerElementArrayTemplate<int>& direct = smoothing->GetDirectArray();
    direct.Clear();
    direct.Resize(int(values.size()));
    if (values.empty())
        return;
    if (int* data = direct.GetLocked(ZozLayerElementArray::eReadWriteLock)) {
        std::copy(values.begin(), values.end(), data);
        direct.Release(&data);
    }
}

struct ConvMaps
{
    const int* mData;
    const int* mOffsets;
    int mCount;
    int Begin(int i) const { return mOffsets[i]; }
    int End(int i) const { return mOffsets[i + 1]; }
};

ConvMaps ConvView(const ZozMesh::ComponentMap& map)
{
    return ConvMaps{map.mData.GetArray(), map.mOffsets.GetArray(), map.GetComponentCount()};
}

bool ConvTestAndSetValues(int bit, int* masks, int polygon, const ConvMaps& edgeToPolygon,
                          const ConvMaps& polygonToEdge, const std::vector<int>& smooth)
{
    if (masks[polygon] & bit)
        return true;
    if (polygon < polygonToEdge.mCount) {
        for (int k = polygonToEdge.Begin(polygon); k < polygonToEdge.End(polygon); ++k) {
            const int e = polygonToEdge.mData[k];
            if (e < 0 || e >= int(smooth.size()) || smooth[size_t(e)] != 0 || e >= edgeToPolygon.mCount)
                continue;
            for (int q = edgeToPolygon.Begin(e); q < edgeToPolygon.End(e); ++q) {
                const int other = edgeToPolygon.mData[q];
                if (other != polygon && (masks[other] & bit))
                    return false;
            }
        }
    }
    masks[polygon] |= bit;
    return true;
}

} // namespace

bool TestAndSet(int bit, int* masks, int polygon, ZozMesh::ComponentMap& edgeToPolygon,
                ZozMesh::ComponentMap& polygonToEdge, ZozMesh* mesh, ZozLayerElementSmoothing* smoothing)
{
    if (!masks || !mesh || !smoothing || polygon < 0 || polygon >= mesh->GetPolygonCount())
        return false;
    return ConvTestAndSetValues(bit, masks, polygon, ConvView(edgeToPolygon), ConvView(polygonToEdge),
                                ConvValuesOf(smoothing));
}

bool ZozGeometryConverter::ComputePolygonSmoothingFromEdgeSmoothing(ZozMesh* mesh, int index) const
{
    ZozLayerElementSmoothing* smoothing = ConvSmoothingOf(mesh, index, ZozLayerElement::eByEdge);
    if (!smoothing || !ConvEnsureEdges(mesh) || mesh->GetPolygonCount() <= 0)
        return false;
    const std::vector<int> smooth = ConvValuesOf(smoothing);
    // One flag per edge, or the flags cannot be read as edges.
    if (int(smooth.size()) != mesh->GetMeshEdgeCount())
        return false;
    ZozMesh::ComponentMap edgeMap, polygonMap;
    mesh->ComputeComponentMaps(edgeMap, polygonMap);
    const ConvMaps edgeToPolygon = ConvView(edgeMap), polygonToEdge = ConvView(polygonMap);
    const int polygons = mesh->GetPolygonCount();
    std::vector<int> masks(size_t(polygons), 0);
    std::vector<uint8_t> visited(size_t(polygons), 0), queued(size_t(polygons), 0);
    std::deque<int> stack;
    std::vector<int> region, queuedList, smoothEdges;
    std::vector<std::pair<int, int>> pairs;
    auto edgePolygons = [&](int e, auto&& visit) {
        if (e < 0 || e >= edgeToPolygon.mCount)
            return;
        for (int q = edgeToPolygon.Begin(e); q < edgeToPolygon.End(e); ++q)
            visit(edgeToPolygon.mData[q]);
    };
    for (int seed = 0; seed < polygons; ++seed) {
        if (visited[size_t(seed)])
            continue;
        region.clear();
        pairs.clear();
        queuedList.clear();
        uint32_t forbidden = 0;
        bool hasSmooth = false;
        stack.push_back(seed);
        queued[size_t(seed)] = 1;
        queuedList.push_back(seed);
        while (!stack.empty()) {
            const int P = stack.back();
            stack.pop_back();
            if (visited[size_t(P)])
                continue;
            region.push_back(P);
            visited[size_t(P)] = 1;
            uint32_t neighbours = 0;
            bool conflict = false;
            smoothEdges.clear();
            if (P < polygonToEdge.mCount) {
                for (int k = polygonToEdge.Begin(P); k < polygonToEdge.End(P); ++k) {
                    const int e = polygonToEdge.mData[k];
                    if (e < 0 || e >= int(smooth.size()))
                        continue;
                    if (smooth[size_t(e)] == 0) {
                        edgePolygons(e, [&](int Q) {
                            if (Q == P || !visited[size_t(Q)])
                                return;
                            neighbours |= uint32_t(masks[size_t(Q)]);
                            if (queued[size_t(Q)])
                                conflict = true;
                        });
                    } else {
                        smoothEdges.push_back(e);
                    }
                }
            }
            if (conflict) {
                region.pop_back();
                visited[size_t(P)] = 0;
                continue;
            }
            forbidden |= neighbours;
            if (!smoothEdges.empty())
                hasSmooth = true;
            for (int e : smoothEdges) {
                edgePolygons(e, [&](int Q) {
                    if (Q == P || queued[size_t(Q)])
                        return;
                    if (!visited[size_t(Q)]) {
                        stack.push_back(Q);
                        queued[size_t(Q)] = 1;
                        queuedList.push_back(Q);
                    } else {
                        pairs.emplace_back(Q, P);
                    }
                });
            }
        }
        for (int q : queuedList)
            queued[size_t(q)] = 0;
        if (!hasSmooth)
            continue;
        uint32_t bit = 1;
        while (bit && (forbidden & bit))
            bit <<= 1;
        if (!bit)
            return false;
        for (int member : region)
            masks[size_t(member)] = int(bit);
        for (const auto& [Q, P] : pairs) {
            bool placed = false;
            for (uint32_t b = 1; b; b <<= 1) {
                if (forbidden & b)
                    continue;
                if (ConvTestAndSetValues(int(b), masks.data(), Q, edgeToPolygon, polygonToEdge, smooth)) {
                    masks[size_t(P)] |= int(b);
                    placed = true;
                    break;
                }
            }
            if (!placed)
                return false;
        }
    }
    smoothing->SetMappingMode(ZozLayerElement::eByPolygon);
    ConvStoreValues(smoothing, masks);
    return true;
}

bool ZozGeometryConverter::ComputeEdgeSmoothingFromPolygonSmoothing(ZozMesh* mesh, int index) const
{
    ZozLayerElementSmoothing* smoothing = ConvSmoothingOf(mesh, index, ZozLayerElement::eByPolygon);
    if (!smoothing || !ConvEnsureEdges(mesh))
        return false;
    const std::vector<int> masks = ConvValuesOf(smoothing);
    if (int(masks.size()) != mesh->GetPolygonCount())
        return false;
    ZozMesh::ComponentMap edgeMap, polygonMap;
    mesh->ComputeComponentMaps(edgeMap, polygonMap);
    const ConvMaps edgeToPolygon = ConvView(edgeMap);
    const int edges = mesh->GetMeshEdgeCount();
    std::vector<int> values(size_t(edges), 1);
    for (int e = 0; e < edges && e < edgeToPolygon.mCount; ++e) {
        if (edgeToPolygon.Begin(e) == edgeToPolygon.End(e))
            continue;
        int shared = ~0;
        for (int q = edgeToPolygon.Begin(e); q < edgeToPolygon.End(e); ++q) {
            const int polygon = edgeToPolygon.mData[q];
            shared &= polygon >= 0 && polygon < int(masks.size()) ? masks[size_t(polygon)] : 0;
        }
        values[size_t(e)] = shared != 0 ? 1 : 0;
    }
    smoothing->SetMappingMode(ZozLayerElement::eByEdge);
    ConvStoreValues(smoothing, values);
    return true;
}

bool ZozGeometryConverter::ComputeEdgeSmoothingFromNormals(ZozMesh* mesh) const
{
    ZozLayer* normalLayer = mesh ? mesh->GetLayer(0, ZozLayerElement::eNormal) : nullptr;
    ZozLayerElementNormal* normals = normalLayer ? normalLayer->GetNormals() : nullptr;
    if (!normals)
        return false;
    const auto mapping = normals->GetMappingMode();
    const auto reference = normals->GetReferenceMode();
    if ((mapping != ZozLayerElement::eByControlPoint && mapping != ZozLayerElement::eByPolygonVertex) ||
        (reference != ZozLayerElement::eDirect && reference != ZozLayerElement::eIndexToDirect))
        return false;
    if (!ConvEnsureEdges(mesh) || mesh->GetPolygonCount() <= 0)
        return false;
    const int edges = mesh->GetMeshEdgeCount();

    ZozLayerElementSmoothing* smoothing = ZozLayerElementSmoothing::Create(mesh, "");
    smoothing->SetMappingMode(ZozLayerElement::eByEdge);
    smoothing->SetReferenceMode(ZozLayerElement::eDirect);
    if (ZozLayer* holder = mesh->GetLayer(0, ZozLayerElement::eSmoothing)) {
        holder->GetSmoothing()->Clear();
        holder->SetSmoothing(smoothing);
    } else {
        if (mesh->GetLayerCount() == 0)
            mesh->CreateLayer();
        mesh->GetLayer(0)->SetSmoothing(smoothing);
    }

    std::vector<int> values(size_t(edges), 0);
    if (mapping == ZozLayerElement::eByControlPoint) {
        std::fill(values.begin(), values.end(), 1);
        ConvStoreValues(smoothing, values);
        return smoothing->GetDirectArray().GetStatus() == ZozLayerElementArray::eSuccess;
    }

    // Edge lookup by its (start, end) control points; a pair met twice keeps its first edge.
    std::unordered_map<uint64_t, int> edgeOf;
    edgeOf.reserve(size_t(edges) * 2);
    auto key = [](int a, int b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); };
    std::vector<int> edgeStart(size_t(edges), -1);
    mesh->BeginGetMeshEdgeVertices();
    for (int e = 0; e < edges; ++e) {
        int start = -1, end = -1;
        mesh->GetMeshEdgeVertices(e, start, end);
        edgeStart[size_t(e)] = start;
        if (start >= 0 && end >= 0)
            edgeOf.emplace(key(start, end), e);
    }
    mesh->EndGetMeshEdgeVertices();

    struct Seen
    {
        int mCount = 0;
        int mStart[2];
        int mEnd[2];
    };
    std::vector<Seen> seen(static_cast<size_t>(edges));
    const ZozMesh::PolygonDef* polygons = mesh->GetPolygonDefs();
    const int* corners = mesh->GetPolygonVertices();
    const int cornerCount = mesh->GetPolygonVertexCount();
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int first = polygons[p].mIndex, size = polygons[p].mSize;
        if (first < 0 || size <= 0 || int64_t(first) + size > cornerCount)
            continue;
        for (int c = 0; c < size; ++c) {
            const int i = first + c, j = first + (c + 1) % size;
            const int a = corners[i], b = corners[j];
            auto found = edgeOf.find(key(a, b));
            bool forward = true;
            if (found == edgeOf.end()) {
                found = edgeOf.find(key(b, a));
                forward = false;
                if (found == edgeOf.end())
                    continue;
            }
            Seen& entry = seen[size_t(found->second)];
            if (entry.mCount < 2) {
                entry.mStart[entry.mCount] = forward ? i : j;
                entry.mEnd[entry.mCount] = forward ? j : i;
            }
            ++entry.mCount;
        }
    }

    ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
    const int normalCount = direct.GetCount();
    const ZozVector4* values4 = normalCount > 0 ? direct.GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
    std::vector<int> indices;
    if (reference == ZozLayerElement::eIndexToDirect) {
        ZozLayerElementArrayTemplate<int>& indexArray = normals->GetIndexArray();
        indices.resize(size_t(indexArray.GetCount()));
        if (!indices.empty())
            if (int* data = indexArray.GetLocked(ZozLayerElementArray::eReadLock)) {
                std::copy(data, data + indices.size(), indices.begin());
                indexArray.Release(&data);
            }
    }
    auto normalAt = [&](int corner, ZozVector4& out) {
        int at = corner;
        if (reference == ZozLayerElement::eIndexToDirect)
            at = corner >= 0 && corner < int(indices.size()) ? indices[size_t(corner)] : -1;
        if (!values4 || at < 0 || at >= normalCount)
            return false;
        out = values4[at];
        return true;
    };
    auto same = [&](int a, int b) {
        ZozVector4 u, v;
        if (!normalAt(a, u) || !normalAt(b, v))
            return false;
        for (int k = 0; k < 3; ++k)
            if (std::fabs(u[k] - v[k]) > 1.0e-6)
                return false;
        return true;
    };
    for (int e = 0; e < edges; ++e) {
        const Seen& entry = seen[size_t(e)];
        if (entry.mCount != 2)
            continue;
        values[size_t(e)] = same(entry.mStart[0], entry.mStart[1]) && same(entry.mEnd[0], entry.mEnd[1]) ? 1 : 0;
    }
    if (values4)
        direct.Release(const_cast<ZozVector4**>(&values4));
    ConvStoreValues(smoothing, values);
    return true;
}

} // namespace zudavi
