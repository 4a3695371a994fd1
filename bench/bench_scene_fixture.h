// The skinned, animated grid scene the load and mesh benchmarks write, and a walk over the array values of a
// binary file they write, for the yardsticks that inflate or copy those arrays without the engine.
#pragma once

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace bench_scene {

using namespace zudavi;

// Freed blocks stay in the process, so that every load meets memory in the same state instead of paying
// first-touch page faults on fresh pages that the yardsticks, working in ready buffers, do not pay.
[[maybe_unused]] inline const bool kBenchKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// A side x side grid of quads over a gentle wave, so that the arrays do not compress to nothing.
inline void BuildGrid(ZozScene* scene, int side)
{
    ZozMesh* mesh = ZozMesh::Create(scene, "Grid");
    ZozNode* node = ZozNode::Create(scene, "GridNode");
    scene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(mesh);
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    ZozVector4* points = mesh->GetControlPoints();
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x)
            points[y * row + x] = ZozVector4(x, y, 0.25 * std::sin(0.1 * x) * std::cos(0.07 * y), 1.0);
    mesh->ReservePolygonCount(side * side);
    mesh->ReservePolygonVertexCount(4 * side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int p = y * row + x;
            mesh->BeginPolygon();
            mesh->AddPolygon(p);
            mesh->AddPolygon(p + 1);
            mesh->AddPolygon(p + row + 1);
            mesh->AddPolygon(p + row);
            mesh->EndPolygon();
        }
    ZozLayer* layer = mesh->GetLayer(0);
    auto* normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(ZozLayerElement::eNormal));
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    const int corners = mesh->GetPolygonVertexCount();
    const int* vertices = mesh->GetPolygonVertices();
    normals->GetDirectArray().Resize(corners);
    ZozVector4* n = normals->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int i = 0; i < corners; ++i) {
        const ZozVector4& point = points[vertices[i]];
        n[i] = ZozVector4(-0.025 * std::cos(0.1 * point[0]), 0.0175 * std::sin(0.07 * point[1]), 1.0, 1.0);
    }
    normals->GetDirectArray().Release(&n);
    auto* uvs =
        static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    uvs->GetDirectArray().Resize(row * row);
    ZozVector2* uv = uvs->GetDirectArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int i = 0; i < row * row; ++i)
        uv[i] = ZozVector2(double(i % row) / side, double(i / row) / side);
    uvs->GetDirectArray().Release(&uv);
    uvs->GetIndexArray().Resize(corners);
    int* index = uvs->GetIndexArray().GetLocked(ZozLayerElementArray::eReadWriteLock);
    std::memcpy(index, vertices, size_t(corners) * sizeof(int));
    uvs->GetIndexArray().Release(&index);
}

// bones in a chain under the root, each rotating on three channels with a key per frame, and a skin of one
// cluster per bone: cluster b holds the rows of band b of the grid and, fading in, those of band b + 1.
inline const char* const kBenchChannels[3] = {"X", "Y", "Z"};

inline void BuildSkinAndBones(ZozScene* scene, ZozMesh* mesh, int side, int bones, int frames)
{
    ZozAnimStack* stack = ZozAnimStack::Create(scene, "Take");
    ZozAnimLayer* animLayer = ZozAnimLayer::Create(scene, "Base");
    stack->AddMember(animLayer);
    ZozSkin* skin = ZozSkin::Create(scene, "Skin");
    mesh->AddDeformer(skin);
    const int row = side + 1;
    const long long step = ZozTime::sTicksPerSecond / 30;
    ZozNode* parent = scene->GetRootNode();
    for (int b = 0; b < bones; ++b) {
        ZozNode* bone = ZozNode::Create(scene, ("Bone" + std::to_string(b)).c_str());
        ZozSkeleton* skeleton = ZozSkeleton::Create(scene, ("BoneAttr" + std::to_string(b)).c_str());
        skeleton->SetSkeletonType(ZozSkeleton::eLimbNode);
        bone->SetNodeAttribute(skeleton);
        parent->AddChild(bone);
        parent = bone;
        bone->LclRotation.GetCurveNode(animLayer, true);
        for (int c = 0; c < 3; ++c) {
            ZozAnimCurve* curve = bone->LclRotation.GetCurve(animLayer, "R", kBenchChannels[c], true);
            curve->KeyModifyBegin();
            for (int f = 0; f < frames; ++f) {
                const int index = curve->KeyAdd(ZozTime(f * step));
                curve->KeySetValue(index, float(20.0 * std::sin(f * 0.05 + b * 0.1 + c)));
            }
            curve->KeyModifyEnd();
        }

        // Rows [first, last) belong to this bone; the next band's rows fade in towards its end.
        const int first = b * row / bones;
        const int last = (b + 1) * row / bones;
        const int next = std::min(row, (b + 2) * row / bones);
        ZozCluster* cluster = ZozCluster::Create(scene, ("Cluster" + std::to_string(b)).c_str());
        cluster->SetLinkMode(ZozCluster::eNormalize);
        cluster->SetControlPointIWCount((next - first) * row);
        int* indices = cluster->GetControlPointIndices();
        double* weights = cluster->GetControlPointWeights();
        int k = 0;
        for (int y = first; y < next; ++y)
            for (int x = 0; x < row; ++x, ++k) {
                indices[k] = y * row + x;
                weights[k] = y < last ? 1.0 - 0.5 * double(x) / row : 0.5 * double(x) / row;
            }
        cluster->SetTransformMatrix(
            ZozAMatrix(ZozVector4(0.0, 0.0, 0.0), ZozVector4(0.0, 0.0, 0.0), ZozVector4(1.0, 1.0, 1.0)));
        cluster->SetTransformLinkMatrix(
            ZozAMatrix(ZozVector4(0.0, double(first), 0.0), ZozVector4(0.0, 0.0, 0.0), ZozVector4(1.0, 1.0, 1.0)));
        cluster->SetLink(bone);
        skin->AddCluster(cluster);
    }
}

// An array value of the written file: its type, decoded bytes, and where its stored bytes are.
struct FileArray
{
    char mType;
    bool mCompressed;
    size_t mBytes;
    const unsigned char* mStored;
    size_t mStoredBytes;
};

inline uint64_t LoadWord(const unsigned char* p, bool wide)
{
    if (wide) {
        uint64_t value;
        std::memcpy(&value, p, 8);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

inline size_t ArrayElementBytes(char type)
{
    switch (type) {
    case 'b':
    case 'c':
        return 1;
    case 'h':
        return 2;
    case 'i':
    case 'f':
        return 4;
    default:
        return 8;
    }
}

// The records from begin to end (a null record also ends them), their array values into arrays.
inline void CollectArrays(const unsigned char* file, size_t begin, size_t end, bool wide,
                          std::vector<FileArray>& arrays)
{
    const size_t word = wide ? 8 : 4;
    const size_t head = 3 * word + 1;
    for (size_t at = begin; at + head <= end;) {
        const size_t recordEnd = size_t(LoadWord(file + at, wide));
        if (recordEnd == 0)
            return;
        const size_t valueCount = size_t(LoadWord(file + at + word, wide));
        const size_t valueBytes = size_t(LoadWord(file + at + 2 * word, wide));
        const size_t values = at + head + file[at + 3 * word];
        size_t p = values;
        for (size_t v = 0; v < valueCount; ++v) {
            const char type = char(file[p]);
            uint32_t count, encoding, stored;
            switch (type) {
            case 'C':
            case 'Z':
                p += 2;
                break;
            case 'Y':
                p += 3;
                break;
            case 'I':
            case 'F':
                p += 5;
                break;
            case 'D':
            case 'L':
                p += 9;
                break;
            case 'S':
            case 'R':
                std::memcpy(&stored, file + p + 1, 4);
                p += 5 + stored;
                break;
            default:
                std::memcpy(&count, file + p + 1, 4);
                std::memcpy(&encoding, file + p + 5, 4);
                std::memcpy(&stored, file + p + 9, 4);
                arrays.push_back({type, encoding == 1, count * ArrayElementBytes(type), file + p + 13, stored});
                p += 13 + stored;
                break;
            }
        }
        CollectArrays(file, values + valueBytes, recordEnd, wide, arrays);
        at = recordEnd;
    }
}

// Every array of a binary file, from after its 27-byte header (the version in its last four bytes).
inline std::vector<FileArray> FileArrays(const std::string& file)
{
    uint32_t version;
    std::memcpy(&version, file.data() + 23, 4);
    std::vector<FileArray> arrays;
    CollectArrays(reinterpret_cast<const unsigned char*>(file.data()), 27, file.size(), version >= 7500, arrays);
    return arrays;
}

inline size_t DecodedBytes(const std::vector<FileArray>& arrays)
{
    size_t bytes = 0;
    for (const FileArray& array : arrays)
        bytes += array.mBytes;
    return bytes;
}

inline void Inflate(const unsigned char* packed, size_t size, std::string& out)
{
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = const_cast<Bytef*>(packed);
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
}

// The file's arrays decoded, as the writer had them before it deflated them.
inline std::vector<std::string> RawArrays(const std::vector<FileArray>& arrays)
{
    std::vector<std::string> raw;
    for (const FileArray& array : arrays) {
        raw.emplace_back(array.mBytes, '\0');
        if (array.mCompressed)
            Inflate(array.mStored, array.mStoredBytes, raw.back());
        else
            std::memcpy(raw.back().data(), array.mStored, std::min(array.mBytes, array.mStoredBytes));
    }
    return raw;
}

} // namespace bench_scene
