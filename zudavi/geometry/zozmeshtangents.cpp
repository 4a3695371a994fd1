// Tangents and binormals per corner from positions, layer-0 normals and one UV set.
#include <cmath>
#include <cstring>

#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

namespace {

typedef ZozLayerElement TangentsE;

// One corner's tangent frame while the corners of a point are grouped.
struct PerVtxData
{
    // Cleared once the record has been summed into an earlier record of its group, so it can't
    // start a second sum.
    bool mValid;
    // -1 until assigned. Numbers restart at 0 for each control point, so they compare only among
    // records of the same point.
    int mGroup;
    int mPolygon;
    // Running corner number across the whole mesh, not the position inside the polygon; it doubles
    // as the output slot.
    int mPolygonVertex;
    int mUVIndex;
    int mControlPoint;
    ZozVector4 mNormal;
    ZozVector4 mTangent;
    ZozVector4 mBinormal;
};

// The tolerance applies to each component separately, w included, so the relation isn't
// transitive: x values 0, 0.8e-6 and 1.6e-6 match as neighbours, but the outer two don't.
bool MeshTangentsSameNormal(const ZozVector4& a, const ZozVector4& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6)
            return false;
    return true;
}

// Zero counts as positive, so a w built from this is 1 or -1 and never 0.
double MeshTangentsSign(double value)
{
    return value >= 0.0 ? 1.0 : -1.0;
}

} // namespace

void ComputeTangentsForTriangle(ZozVector4* tangents, ZozVector4* binormals, const ZozVector4* positions,
                                const ZozVector4* normals, const ZozVector2* uvs)
{
    // Per axis, the plane through the three (position, u, v) points gives the axis' derivatives along u and v.
    ZozVector4 tangent(0.0, 0.0, 0.0, 0.0);
    ZozVector4 binormal(0.0, 0.0, 0.0, 0.0);
    // Example for one axis: values 0, 2, 0 at UVs (0,0), (1,0), (0,1) give e1 = (2,1,0), e2 =
    // (0,0,1) and n proportional to (1,-2,0), so the derivative along u is 2 and along v 0.
    // Normalizing leaves these ratios alone but makes the 1e-6 test independent of the triangle's
    // scale.
    for (int a = 0; a < 3; ++a) {
        ZozVector4 e1(positions[1][a] - positions[0][a], uvs[1][0] - uvs[0][0], uvs[1][1] - uvs[0][1], 0.0);
        ZozVector4 e2(positions[2][a] - positions[0][a], uvs[2][0] - uvs[0][0], uvs[2][1] - uvs[0][1], 0.0);
        ZozVector4 n = e1.CrossProduct(e2);
        n.Normalize();
        // A degenerate mapping has no such plane; 1.0 keeps the division finite.
        if (std::fabs(n[0]) <= 1e-6)
            n[0] = 1.0;
        tangent[a] = -n[1] / n[0];
        binormal[a] = -n[2] / n[0];
    }
    double handedness = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Removes the part of the tangent that lies along the corner's normal, which leaves it
        // perpendicular only if that normal has unit length.
        tangents[i] = tangent - normals[i] * tangent.DotProduct(normals[i]);
        tangents[i].Normalize();
        // Summed over the three corners so that the triangle gets one sign; the second loop can't
        // start until the sum is complete.
        handedness += tangents[i].CrossProduct(binormal).DotProduct(normals[i]);
    }
    double w = MeshTangentsSign(handedness);
    for (int i = 0; i < 3; ++i) {
        tangents[i][3] = w;
        binormals[i] = normals[i].CrossProduct(tangents[i]);
        binormals[i].Normalize();
        // The cross product alone can't express mirrored UVs. With normal (0,0,1), tangent (1,0,0)
        // and a v direction of (0,-1,0), handedness is negative and the product (0,1,0) has to be
        // turned to (0,-1,0). A sum of exactly 0 keeps w at 1 and flips nothing, so both stay
        // consistent.
        if (handedness < 0.0) {
            binormals[i][0] = -binormals[i][0];
            binormals[i][1] = -binormals[i][1];
            binormals[i][2] = -binormals[i][2];
        }
    }
}

// Works in four passes: gather values per corner, compute one frame per corner, group the corners
// of each control point, then average each group and write the result back to its corners. The
// checks that return false all come before the tangent and binormal elements are set up.
bool ZozMesh::GenerateTangentsData(ZozLayerElementUV* uvSet, int layer, bool overwrite, bool ignoreHandedness)
{
    ZozLayer* layer0 = GetLayer(0);
    if (!uvSet || !layer0 || !layer0->GetNormals())
        return false;
    // Existing tangents count as success. The test looks at layer 0, whichever layer was asked
    // for.
    if (!overwrite && layer0->GetTangents())
        return true;

    // Corner values, by running corner number.
    const int cornerCount = mPolygonVertices.GetCount();
    const int pointCount = mControlPoints.GetCount();
    ZozArray<ZozVector4> positions;
    ZozArray<ZozVector4> normals;
    ZozArray<ZozVector2> uvs;
    ZozArray<int> uvIndices;
    ZozArray<int> points;
    positions.Resize(cornerCount);
    normals.Resize(cornerCount);
    uvs.Resize(cornerCount);
    uvIndices.Resize(cornerCount);
    points.Resize(cornerCount);
    const ZozLayerElementNormal* normalElement = GetElementNormal(0);
    // Indices are read from uvSet itself, values from the element found under its name; if none is
    // found, uv keeps its initial value.
    const ZozLayerElementUV* uvValues = GetElementUV(uvSet->GetName());
    ZozVector4 normal;
    ZozVector2 uv;
    bool unmapped = false;
    int running = 0;
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        for (int c = 0; c < mPolygons[p].mSize; ++c, ++running) {
            int point = GetPolygonVertex(p, c);
            // Only negative points are refused here. Points past the end pass through and are
            // dropped later by record, without failing the call.
            if (point < 0 || running >= cornerCount)
                return false;
            GetPolygonVertexLayerElementValue(normalElement, p, c, normal, false);
            int uvIndex = -1;
            GetPolygonVertexLayerElementIndex(static_cast<const ZozLayerElementUV*>(uvSet), p, c, uvIndex);
            if (uvIndex == -1)
                unmapped = true;
            else
                unmapped = false;
            if (uvValues)
                GetPolygonVertexLayerElementValue(uvValues, p, c, uv, true);
            positions[running] = GetControlPointAt(point);
            normals[running] = normal;
            uvs[running] = unmapped ? ZozVector2() : uv;
            uvIndices[running] = uvIndex;
            points[running] = point;
        }
    }

    ZozArray<PerVtxData> records;
    records.Reserve(cornerCount > 0 ? cornerCount : 1);
    auto record = [&](int polygon, int v, const ZozVector4& tangent, const ZozVector4& binormal) {
        // The upper bound on the point protects the offsets table, which is indexed with
        // mControlPoint + 1 and has pointCount + 1 entries.
        if (v < 0 || v >= cornerCount || points[v] >= pointCount)
            return;
        records.Add(PerVtxData{true, -1, polygon, v, uvIndices[v], points[v], normals[v], tangent, binormal});
    };
    ZozVector4 tangents[3];
    ZozVector4 binormals[3];
    ZozVector4 triPositions[3];
    ZozVector4 triNormals[3];
    ZozVector2 triUVs[3];
    // Results land in the shared tangents and binormals arrays, so they must be recorded before
    // the next call replaces them.
    auto triangle = [&](int a, int b, int c) {
        const int corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            triPositions[i] = positions[corners[i]];
            triNormals[i] = normals[corners[i]];
            triUVs[i] = uvs[corners[i]];
        }
        ComputeTangentsForTriangle(tangents, binormals, triPositions, triNormals, triUVs);
    };
    running = 0;
    const bool triangles = IsTriangleMesh();
    for (int p = 0; p < mPolygons.GetCount(); ++p) {
        int size = mPolygons[p].mSize;
        int first = running;
        // Advances before the size test, so a skipped polygon still uses up its corner numbers and
        // later polygons stay aligned with the gathered values.
        running += size > 0 ? size : 0;
        if (size < 3 || first + size > cornerCount)
            continue;
        if (triangles) {
            triangle(first, first + 1, first + 2);
            for (int i = 0; i < 3; ++i)
                record(p, first + i, tangents[i], binormals[i]);
            continue;
        }
        // Fans out from the first corner and records each corner once. A quad gives triangles
        // 0,1,2 and 0,2,3: corners 0, 1 and 2 take their frames from the first, corner 3 from the
        // second.
        for (int k = 0; k + 2 < size; ++k) {
            triangle(first, first + k + 1, first + k + 2);
            if (k == 0) {
                record(p, first, tangents[0], binormals[0]);
                record(p, first + 1, tangents[1], binormals[1]);
            }
            record(p, first + k + 2, tangents[2], binormals[2]);
        }
    }

    // The target layer: the one asked for, or the one the first Init appends.
    int target = GetLayer(layer) ? layer : GetLayerCount();
    InitTangents(cornerCount, layer, uvSet->GetName());
    // Takes target, not layer, so the binormals join the tangents. With two layers and layer 5
    // requested, the tangents go to a new layer 2, which target already names.
    InitBinormals(cornerCount, target, uvSet->GetName());
    ZozLayer* into = GetLayer(target);
    ZozLayerElementTangent* tangentElement = into->GetTangents();
    ZozLayerElementBinormal* binormalElement = into->GetBinormals();
    // Stored by point only when corner i is point i.
    if (cornerCount > 0 && !CornersFollowPoints()) {
        tangentElement->SetMappingMode(TangentsE::eByPolygonVertex);
        binormalElement->SetMappingMode(TangentsE::eByPolygonVertex);
    }

    // The records of each point, in creation order.
    ZozArray<int> offsets;
    offsets.Resize(pointCount + 1);
    for (int i = 0; i < records.GetCount(); ++i)
        ++offsets[records[i].mControlPoint + 1];
    // Turns counts into start positions. Points with 2, 0 and 1 records give 0, 2, 2, 3, so point
    // 1 has an empty range.
    for (int c = 0; c < pointCount; ++c)
        offsets[c + 1] += offsets[c];
    ZozArray<int> order;
    order.Resize(records.GetCount());
    {
        // A copy, because placing records advances the cursors while offsets must keep marking
        // where each range starts.
        ZozArray<int> cursor(offsets);
        for (int i = 0; i < records.GetCount(); ++i)
            order[cursor[records[i].mControlPoint]++] = i;
    }

    ZozLayerElementArrayTemplate<ZozVector4>& tangentArray = tangentElement->GetDirectArray();
    ZozLayerElementArrayTemplate<ZozVector4>& binormalArray = binormalElement->GetDirectArray();
    // The shorter array sets the limit, so one bounds check in store covers both writes.
    const int outCount =
        tangentArray.GetCount() < binormalArray.GetCount() ? tangentArray.GetCount() : binormalArray.GetCount();
    ZozVector4* outTangents =
        outCount > 0 ? tangentArray.GetLocked(static_cast<ZozVector4*>(nullptr), ZozLayerElementArray::eReadWriteLock)
                     : nullptr;
    ZozVector4* outBinormals =
        outCount > 0 ? binormalArray.GetLocked(static_cast<ZozVector4*>(nullptr), ZozLayerElementArray::eReadWriteLock)
                     : nullptr;
    auto store = [&](int v, const ZozVector4& tangent, const ZozVector4& binormal) {
        if (outTangents && outBinormals && v >= 0 && v < outCount) {
            outTangents[v] = tangent;
            outBinormals[v] = binormal;
        }
    };
    // Exact comparison of w is enough, since ComputeTangentsForTriangle sets it to exactly 1 or
    // -1. Two corners without a UV index both hold -1 and so can match.
    auto matches = [ignoreHandedness](const PerVtxData& r, const PerVtxData& q) {
        return MeshTangentsSameNormal(r.mNormal, q.mNormal) && r.mUVIndex == q.mUVIndex &&
               (ignoreHandedness || r.mTangent[3] == q.mTangent[3]);
    };
    for (int c = 0; c < pointCount; ++c) {
        int begin = offsets[c];
        int end = offsets[c + 1];
        int group = 0;
        for (int i = begin; i < end; ++i) {
            PerVtxData& r = records[order[i]];
            // Applies only to the first record of a point; its inner loop gives every later one a
            // group.
            if (r.mGroup == -1)
                r.mGroup = group++;
            for (int j = i + 1; j < end; ++j) {
                PerVtxData& q = records[order[j]];
                // A match replaces a group assigned earlier. For normals with x at 0, 0.8e-6 and
                // 1.6e-6, the third first gets group 1, then moves to group 0 through the second.
                if (matches(r, q))
                    q.mGroup = r.mGroup;
                else if (q.mGroup == -1)
                    q.mGroup = group++;
            }
        }
        for (int i = begin; i < end; ++i) {
            PerVtxData& r = records[order[i]];
            if (!r.mValid)
                continue;
            ZozVector4 tangent = r.mTangent;
            ZozVector4 binormal = r.mBinormal;
            for (int j = i + 1; j < end; ++j) {
                PerVtxData& q = records[order[j]];
                if (q.mValid && q.mGroup == r.mGroup) {
                    tangent += q.mTangent;
                    binormal += q.mBinormal;
                    q.mValid = false;
                }
            }
            tangent.Normalize();
            binormal.Normalize();
            // With ignoreHandedness a group can mix both signs, so w is brought back to exactly 1
            // or -1 after averaging.
            tangent[3] = MeshTangentsSign(tangent[3]);
            binormal[3] = MeshTangentsSign(binormal[3]);
            store(r.mPolygonVertex, tangent, binormal);
            // Starting after i misses nobody: r is still valid, so no earlier record shares its
            // group.
            for (int j = i + 1; j < end; ++j) {
                const PerVtxData& q = records[order[j]];
                if (q.mGroup == r.mGroup)
                    store(q.mPolygonVertex, tangent, binormal);
            }
        }
    }
    // Both locks are held from GetLocked to here, so an early return added in between would have
    // to release them too.
    if (outTangents)
        tangentArray.Release(&outTangents);
    if (outBinormals)
        binormalArray.Release(&outBinormals);
    return true;
}

bool ZozMesh::GenerateTangentsData(const char* uvSetName, bool overwrite, bool ignoreHandedness)
{
    if (!uvSetName)
        return false;
    // The first exact, case-sensitive name match wins, by layer and then by channel, and its layer
    // also receives the result.
    for (int l = 0; l < GetLayerCount(); ++l) {
        ZozLayer* layer = GetLayer(l);
        for (int channel = TangentsE::sTypeTextureStartIndex; channel <= TangentsE::sTypeTextureEndIndex; ++channel) {
            ZozLayerElementUV* uvs = layer->GetUVs(ELayerType(channel));
            if (uvs && std::strcmp(uvs->GetName(), uvSetName) == 0)
                return GenerateTangentsData(uvs, l, overwrite, ignoreHandedness);
        }
    }
    return false;
}

bool ZozMesh::GenerateTangentsData(int layer, bool overwrite, bool ignoreHandedness)
{
    ZozLayer* found = GetLayer(layer);
    if (!found)
        return false;
    // A layer without a diffuse UV set passes null on, which the called overload answers with
    // false.
    return GenerateTangentsData(found->GetUVs(TangentsE::eTextureDiffuse), layer, overwrite, ignoreHandedness);
}

bool ZozMesh::GenerateTangentsDataForAllUVSets(bool overwrite, bool ignoreHandedness)
{
    if (GetLayerCount() == 0)
        return false;
    // Stays true if the layers hold no UV sets at all; only a mesh without layers fails outright.
    bool result = true;
    for (int l = 0; l < GetLayerCount(); ++l) {
        for (int channel = TangentsE::sTypeTextureStartIndex; channel <= TangentsE::sTypeTextureEndIndex; ++channel) {
            ZozLayerElementUV* uvs = GetLayer(l)->GetUVs(ELayerType(channel));
            if (!uvs)
                continue;
            result = GenerateTangentsData(uvs, l, overwrite, ignoreHandedness);
            if (!result)
                break;
        }
    }
    return result;
}

} // namespace zudavi
