// Drives the builder's mesh, normal, UV, skeleton, skin and pose calls and the scene handle's pose queries from
// bytes, on a builder made for each input with four declared nodes (Hips, Spine under it, Body, Head under
// Spine). Records: an op byte (low 4 bits the call, bits 4 to 6 three null-array flags), then bytes read as the
// call asks: node picks (into the four ids, 0, an unknown id and the largest id), signed counts and modes. The
// arrays are the host's promise kept: each holds more items than any count the bytes can name, its contents
// (indices and values, valid or not) taken from the input.
#include "fuzz/fuzz_quiet.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host_api/tolvane.h"

namespace {

// Counts are signed bytes, so a polygon count times a polygon size stays below 128 * 128.
constexpr size_t kBuilderFuzzItems = 1u << 15;

class BuilderFuzzBytes
{
public:
    BuilderFuzzBytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool More() const { return mPos < mSize; }
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    int Signed() { return int(int8_t(Byte())); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BuilderFuzzBytes in(data, size);
    // Contents: the input repeated, ints as signed bytes, doubles as quarters of them (one byte value a NaN).
    static std::vector<int> ints(kBuilderFuzzItems);
    static std::vector<double> doubles(kBuilderFuzzItems * 4);
    static std::vector<unsigned long long> ids(kBuilderFuzzItems);
    for (size_t i = 0; i < ints.size(); ++i)
        ints[i] = size ? int(int8_t(data[i % size])) : 0;
    for (size_t i = 0; i < doubles.size(); ++i) {
        const int value = size ? int(int8_t(data[(i * 7) % size])) : 0;
        doubles[i] = value == 127 ? std::nan("") : value / 4.0;
    }

    CloneAnimator* builder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
    if (!builder)
        return 0;
    ExposeScene* scene = CloneAnimator_GetExposeScenePtr(builder, false);
    char hips[] = "Hips", spine[] = "Spine", body[] = "Body", head[] = "Head";
    unsigned long long nodes[7] = {};
    nodes[0] = CloneAnimator_SetNode(builder, 0, hips, nullptr, 0, 1);
    nodes[1] = CloneAnimator_SetNode(builder, nodes[0], spine, nullptr, 1, 2);
    nodes[2] = CloneAnimator_SetNode(builder, 0, body, nullptr, 2, -1);
    nodes[3] = CloneAnimator_SetNode(builder, nodes[1], head, nullptr, 3, 2);
    nodes[4] = 0;
    nodes[5] = 987654321ull;
    nodes[6] = ~0ull;
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = nodes[(size ? data[i % size] : 0) % 7];
    auto pick = [&] { return nodes[in.Byte() % 7]; };

    for (int step = 0; step < 64 && in.More(); ++step) {
        const uint8_t op = in.Byte();
        const bool null0 = op & 0x10, null1 = op & 0x20, null2 = op & 0x40;
        double* points = null0 ? nullptr : doubles.data();
        int* first = null1 ? nullptr : ints.data();
        int* second = null2 ? nullptr : ints.data() + kBuilderFuzzItems / 2;
        switch (op & 0x0f) {
        case 0: {
            const int pointCount = in.Signed(), polygonCount = in.Signed();
            CloneAnimator_CreatePolygonMeshAtNode(builder, pointCount, points, polygonCount, first, second, pick());
            break;
        }
        case 1: {
            const int pointCount = in.Signed(), triangleCount = in.Signed();
            CloneAnimator_CreateTriangleMeshAtNode(builder, pointCount, points, triangleCount, first, pick());
            break;
        }
        case 2: {
            const unsigned long long id = pick();
            const int mapping = in.Signed(), reference = in.Signed(), count = in.Signed();
            CloneAnimator_AppendNormalsToMeshAtNode(builder, id, mapping % 7, reference % 4, count, points, first);
            break;
        }
        case 3: {
            const unsigned long long id = pick();
            const int mapping = in.Signed(), reference = in.Signed(), count = in.Signed();
            CloneAnimator_AppendUVToMeshAtNode(builder, id, mapping % 4, reference % 4, count, points, first);
            break;
        }
        case 4: {
            const unsigned long long id = pick();
            const int type = in.Signed();
            CloneAnimator_SetSkeletonAtNode(builder, id, type % 5, in.Signed() / 2.0);
            break;
        }
        case 5: {
            const unsigned long long id = pick();
            const int boneCount = in.Signed();
            // Link modes stay those of the engine; weight counts small so that the weights fit.
            std::vector<int> modes(128), counts(128);
            for (size_t b = 0; b < modes.size(); ++b) {
                modes[b] = ints[b] & 3 ? ints[b] & 1 : 2;
                counts[b] = ints[b + 128] % 128;
            }
            CloneAnimator_AppendSkinningToMeshAtNode(builder, id, boneCount, null0 ? nullptr : ids.data(),
                                                     null1 ? nullptr : modes.data(), null2 ? nullptr : counts.data(),
                                                     ints.data(), doubles.data());
            break;
        }
        case 6: {
            const unsigned long long id = pick();
            CloneAnimator_CreateBindPoseForMesh(builder, id, in.Signed(), null0 ? nullptr : ids.data());
            break;
        }
        case 7: {
            char name[] = "Pose";
            CloneAnimator_CreatePose(builder, null0 ? nullptr : name, in.Byte() & 1);
            break;
        }
        case 8: {
            const int pose = in.Signed();
            CloneAnimator_AddPoseTransform(builder, pose, pick(), points);
            break;
        }
        case 9: {
            const int pose = in.Signed();
            const unsigned long long id = pick();
            ExposeScene_IsPoseBindPose(scene, pose);
            ExposeScene_IsPoseValidBindPose(scene, pose, id);
            ExposeScene_GetNumberOfNodesInPose(scene, pose);
            if (ExposeStatus* status = ExposeScene_GetIsPoseValidBindPoseStatus(scene, pose, id)) {
                const int length = ExposeStatus_GetMessageSize(status);
                std::vector<char> message(size_t(length) + 1);
                ExposeStatus_GetMessage(status, message.data(), length + 1 - int(in.Byte() % 2));
            }
            break;
        }
        case 10: {
            const int pose = in.Signed(), node = in.Signed();
            double out[16];
            ExposeScene_CopyTransformOfPoseNode(scene, pose, node, null0 ? nullptr : out);
            ExposeScene_CopyMatrixOfPoseNode(scene, pose, node, null0 ? nullptr : out);
            ExposeScene_FindBindPoseForMesh(scene, pick(), 0);
            break;
        }
        default:
            ExposeScene_GetNumberOfPoses(scene);
            break;
        }
    }
    CloneAnimator_Destroy(builder);
    return 0;
}
