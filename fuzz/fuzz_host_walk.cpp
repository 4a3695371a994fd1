// Arbitrary bytes loaded through the C interface, then walked whole as a host walks a scene: every node's name
// and transform, and each mesh's counts, geometry, normals, UV sets, layers with their colours, UVs and normals,
// material elements, smoothing and skins, each copy into a buffer sized by its size query and followed by guard
// bytes that must come back untouched. Then the node's materials with their 17 channels and the textures on
// them, the animation stacks and layers with every node's nine curves and their keys, and each mesh's blend
// shapes, channels and target shapes with their points, normals and layers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_api/tolvane.h"
#include "zudavi/objects/zozmanager.h"

namespace {

// Every call may print its lines; the fuzzer has no use for them.
const bool gsWalkFuzzQuiet = std::freopen("/dev/null", "w", stdout) != nullptr;

// As in the load target: a manager that outlives every load keeps the class registrations made once.
zudavi::ZozManager* WalkFuzzKeeper()
{
    // The pointer is a function-local static, so the manager is created on the first call and
    // later calls return the same one. It is not destroyed here.
    static zudavi::ZozManager* const keeper = zudavi::ZozManager::Create();
    return keeper;
}

// This value fills the whole buffer before a copy, items included, and a guard byte that no longer
// holds it counts as overwritten. A stray write of this same value leaves no trace.
constexpr unsigned char kWalkGuard = 0xA5;
// Sixteen bytes catch an overrun of up to two doubles or four ints; a write that starts further
// out lands past the vector and is outside what Check looks at.
constexpr size_t kWalkGuardBytes = 16;
// A count larger than this is not copied: the host would not reserve it either.
constexpr int kWalkMaxItems = 1 << 22;

// A host buffer of count items of T with guard bytes after it; Check aborts when a copy wrote past the items.
template <typename T> class WalkBuffer
{
public:
    // A negative count becomes an empty buffer, so the cast to size_t cannot turn -1 into a huge
    // size.
    explicit WalkBuffer(int count) : mCount(count < 0 ? 0 : size_t(count))
    {
        // For three doubles this gives 24 + 16 = 40 bytes, with the guard at offsets 24 to 39. The
        // guard is laid only here, so damage stays visible however many copies reuse the buffer
        // before Check.
        mBytes.assign(mCount * sizeof(T) + kWalkGuardBytes, kWalkGuard);
    }
    // An empty buffer hands out null, not a pointer to its guard bytes, so copies with nothing to
    // fill are called with null.
    T* Data() { return mCount ? reinterpret_cast<T*>(mBytes.data()) : nullptr; }
    // Looks only at the bytes behind the items: it does not tell whether the items were filled,
    // nor whether something was written before the buffer. The abort is what makes libFuzzer
    // report the input as a crash.
    void Check() const
    {
        for (size_t i = mCount * sizeof(T); i < mBytes.size(); ++i) {
            if (mBytes[i] != kWalkGuard)
                std::abort();
        }
    }

private:
    size_t mCount;
    // Aligned for doubles whatever T is.
    std::vector<unsigned char> mBytes;
};

// Divides the limit instead of multiplying the count, so that a caller's later 4 * count cannot
// overflow an int. With perItem 4 the largest accepted count is 4194304 / 4 = 1048576. Negative
// counts are refused; perItem must be above zero.
bool WalkCountFits(int count, int perItem)
{
    return count >= 0 && count <= kWalkMaxItems / perItem;
}

void WalkElementUV(ExposeGeometryElementUV* uvs)
{
    const int direct = ExposeGeometryElementUV_GetDirectArrayLength(uvs);
    const int indices = ExposeGeometryElementUV_GetIndexArrayLength(uvs);
    if (!WalkCountFits(direct, 2) || !WalkCountFits(indices, 1))
        return;
    // Each direct entry takes two doubles here, while the index array takes one int per entry.
    WalkBuffer<double> d(2 * direct);
    WalkBuffer<int> i(indices);
    ExposeGeometryElementUV_CopyToBuffer(uvs, d.Data(), i.Data());
    d.Check();
    i.Check();
    WalkBuffer<float> one(2);
    // With an empty direct array this asks for index -1, so the out-of-range answer is exercised
    // too; the buffer has room for two floats either way.
    ExposeGeometryElementUV_GetDirectArrayAt(uvs, direct - 1, one.Data());
    one.Check();
    ExposeGeometryElementUV_GetIndexArrayAt(uvs, indices - 1);
}

void WalkLayer(ExposeLayer* layer)
{
    const int channels = ExposeLayer_GetNumberOfVertexColorChannels(layer);
    if (WalkCountFits(channels, 1)) {
        // The channel count is used as the number of doubles in the whole copy, not as a number
        // per colour, so it is not multiplied.
        WalkBuffer<double> colors(channels);
        ExposeLayer_GetVertexColorChannels(layer, colors.Data());
        colors.Check();
    }
    WalkBuffer<float> color(4);
    // A layer without colours gives index -1 here, which the call has to cope with.
    ExposeLayer_GetVertexColor(layer, ExposeLayer_GetNumberOfVertexColors(layer) - 1, color.Data());
    color.Check();
    ExposeLayer_GetLayerIndexAt(layer, 0);
    ExposeLayer_GetColorMappingMode(layer);
    ExposeLayer_GetColorRefferenceMode(layer);
    // Both ends are included, so 17 type values are tried; a null answer moves on to the next one.
    for (int type = 14; type <= 30; ++type) {
        ExposeZozLayerElementUV* uvs = ExposeLayer_GetUVs(layer, type);
        if (!uvs)
            continue;
        const int length = ExposeZozLayerElementUV_GetDirectArrayLength(uvs);
        WalkBuffer<float> uv(2);
        // As with the colours, a length of 0 turns this into a read at -1.
        ExposeZozLayerElementUV_GetDirectArrayAt(uvs, length - 1, uv.Data());
        uv.Check();
        ExposeZozLayerElementUV_GetIndexArrayAt(uvs, 0);
    }
    ExposeLayer_GetUvs(layer);
    if (ExposeLayerElementNormal* normals = ExposeLayer_GetNormalsElement(layer)) {
        const int direct = ExposeLayerElementNormal_GetDirectArrayLength(normals);
        const int indices = ExposeLayerElementNormal_GetIndexArrayLength(normals);
        if (WalkCountFits(direct, 4) && WalkCountFits(indices, 1)) {
            // The bulk copy is given four doubles per normal, but the single read further down
            // only three. Sizing this buffer by three would make a four-wide copy run into the
            // guard.
            WalkBuffer<double> d(4 * direct);
            WalkBuffer<int> i(indices);
            ExposeLayerElementNormal_CopyToBuffer(normals, d.Data(), i.Data());
            d.Check();
            i.Check();
        }
        WalkBuffer<double> one(3);
        ExposeLayerElementNormal_GetDirectArrayAt(normals, direct - 1, one.Data());
        one.Check();
    }
}

// The handle travels as void* so that one helper serves materials, shapes, blend shapes, channels,
// stacks and layers. Each caller passes a lambda without captures, which converts to this plain
// function pointer and casts the handle back to its own type; handle and lambda must therefore
// match.
void WalkName(int length, bool (*copy)(void*, char*, int), void* handle)
{
    // The upper limit also keeps length + 1 from overflowing.
    if (length < 0 || length > kWalkMaxItems)
        return;
    // The extra character is for the terminator, and the copy is told the same size: a name of 4
    // characters gets a buffer of 5 and a length argument of 5.
    WalkBuffer<char> name(length + 1);
    copy(handle, name.Data(), length + 1);
    name.Check();
}

void WalkMaterial(ExposeSurfaceMaterial* material)
{
    WalkName(
        ExposeSurfMat_GetMaterialNameLength(material),
        [](void* m, char* b, int n) {
            return ExposeSurfMat_GetMaterialName(static_cast<ExposeSurfaceMaterial*>(m), b, n);
        },
        material);
    ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(material);
    ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(material);
    // Five colours go through the same three floats. One Check after the last is enough, because
    // nothing restores the guard between the calls.
    WalkBuffer<float> colour(3);
    ExposeSurfMat_GetAmbientColor(material, colour.Data());
    ExposeSurfMat_GetDiffuseColor(material, colour.Data());
    ExposeSurfMat_GetEmissive(material, colour.Data());
    ExposeSurfMat_GetSpecular(material, colour.Data());
    ExposeSurfMat_GetReflection(material, colour.Data());
    colour.Check();
    ExposeSurfMat_GetTransparencyFactor(material);
    ExposeSurfMat_GetShininess(material);
    ExposeSurfMat_GetSpecularFactor(material);
    ExposeSurfMat_GetReflectionFactor(material);
    const int channels = ExposeSurfMat_GetTextureCount(material);
    // Runs from one before the first channel to one past the last: a count of 17 gives -1 to 17,
    // or 19 queries, of which two are out of range.
    for (int c = -1; c <= channels; ++c) {
        ExposeZozProperty* property = ExposeSurfMat_GetPropertyAt(material, c);
        // The null test has to come first, since validity is asked through the handle.
        if (!property || !ExposeZozProperty_IsValid(property))
            continue;
        ExposeZozProperty_GetTextureType(property);
        const int textures = ExposeZozProperty_GetTextureSrcObjectCount(property);
        // The index equal to the count is asked on purpose, as the past-the-end case. The cap of
        // 64 bounds the time an input with a huge count can take.
        for (int t = 0; t <= textures && t < 64; ++t) {
            void* texture = ExposeZozProperty_GetTextureGetSrcObject(property, t);
            ExposeZozProperty_GetLayeredTextureGetSrcObject(property, t);
            // The texture is an untyped pointer and, past the end, may be no texture at all, so it
            // is taken as a file texture only after this test has accepted it.
            if (ExposeZozProperty_IsFileTexture(property, texture)) {
                void* file = ExposeZozProperty_GetTextureAsTextureFile(property, texture);
                if (const char* name = ExposeZozProperty_GetFileTextureFileName(property, file))
                    (void)std::strlen(name);
            }
        }
    }
}

void WalkCurve(ExposeAnimationCurve* curve)
{
    const int keys = ExposeAnimationCurve_GetNumberOfKeys(curve);
    // The limit for two items per key is applied although each array holds one per key, so curves
    // above 2097152 keys are skipped altogether, the single-key reads included.
    if (!WalkCountFits(keys, 2))
        return;
    // Times, values and interpolations are parallel arrays filled by one call, so all three are
    // sized by the same key count.
    WalkBuffer<long long> times(keys);
    WalkBuffer<float> values(keys);
    WalkBuffer<signed char> interpolations(keys);
    ExposeAnimationCurve_CopyKeyDataToBuffer(curve, times.Data(), values.Data(), interpolations.Data());
    times.Check();
    values.Check();
    interpolations.Check();
    // Covers both ends and one step beyond each. With no keys the indices are -1, 0, -1, 0; with
    // one key they are -1, 0, 0, 1. Only keys that come back non-null are read.
    for (int k : {-1, 0, keys - 1, keys}) {
        if (ExposeAnimationCurveKey* key = ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(curve, k)) {
            ExposeAnimationCurveKey_GetTimeInMilliseconds(key);
            ExposeAnimationCurveKey_GetValue(key);
            ExposeAnimationCurveKey_GetInterpolationMethod(key);
        }
    }
}

// Asks for translation, rotation and scale on three channels each, so nine queries per layer. The
// layers are those WalkScene gathered from the stacks before it visited any node.
void WalkNodeAnimation(ExposeNode* node, const std::vector<ExposeAnimationLayer*>& layers)
{
    // The three queries share one signature, which lets them sit in a table; a query with
    // different parameters would not fit.
    typedef ExposeAnimationCurve* (*CurveQuery)(ExposeNode*, ExposeAnimationLayer*, int);
    const CurveQuery queries[3] = {ExposeNode_GetLclTranslationCurve, ExposeNode_GetLclRotationCurve,
                                   ExposeNode_GetLclScaleCurve};
    for (ExposeAnimationLayer* layer : layers) {
        for (CurveQuery query : queries) {
            for (int channel = 0; channel < 3; ++channel) {
                if (ExposeAnimationCurve* curve = query(node, layer, channel))
                    WalkCurve(curve);
            }
        }
    }
}

void WalkShape(ExposeShape* shape)
{
    WalkName(
        ExposeShape_GetShapeNameLength(shape),
        [](void* s, char* b, int n) { return ExposeShape_GetShapeName(static_cast<ExposeShape*>(s), b, n); }, shape);
    const int points = ExposeShape_GetControlPointsCount(shape);
    if (WalkCountFits(points, 4)) {
        // Four doubles are reserved per control point, while the single reads below get three
        // floats.
        WalkBuffer<double> p(4 * points);
        ExposeShape_GetControlPointBuffer(shape, p.Data());
        p.Check();
    }
    WalkBuffer<float> one(3);
    ExposeShape_GetControlPointAt(shape, points - 1, one.Data());
    // One past the last point: with 8 points the two reads ask for 7 and 8, with none for -1 and
    // 0.
    ExposeShape_GetControlPointAt(shape, points, one.Data());
    one.Check();
    // The normal buffers as a host sizes them: from layer 0's normal element.
    int direct = 0;
    // Both counts stay 0 when the shape has no layer 0 or that layer has no normal element. The
    // copy below is then still made, with two null buffers.
    int indices = 0;
    if (ExposeLayer* layer = ExposeShape_GetLayerAt(shape, 0)) {
        if (ExposeLayerElementNormal* normals = ExposeLayer_GetNormalsElement(layer)) {
            direct = ExposeLayerElementNormal_GetDirectArrayLength(normals);
            indices = ExposeLayerElementNormal_GetIndexArrayLength(normals);
        }
    }
    if (WalkCountFits(direct, 4) && WalkCountFits(indices, 1)) {
        WalkBuffer<double> n(4 * direct);
        WalkBuffer<int> i(indices);
        ExposeShape_GetNormalsBuffer(shape, n.Data(), i.Data());
        n.Check();
        i.Check();
    }
    const int layers = ExposeShape_GetLayerCount(shape);
    // Starts again at layer 0, whose normals were only measured above, so that its remaining
    // elements are walked as well.
    for (int i = 0; i < layers && i < 64; ++i) {
        if (ExposeLayer* layer = ExposeShape_GetLayerAt(shape, i))
            WalkLayer(layer);
    }
}

void WalkBlendShapes(ExposeMesh* mesh)
{
    ExposeZozGeometry* geometry = ExposeZozGeometry_New(mesh);
    ExposeZozGeometry_GetAttributeType(geometry);
    ExposeZozGeometry_GetDeformerTypeCount(geometry, 0);
    // This count, for type 2, is the one that bounds the blend shape loop; the answer for type 0
    // above is dropped.
    const int blendShapes = ExposeZozGeometry_GetDeformerTypeCount(geometry, 2);
    // As in the two loops nested below, the index equal to the count is asked too, and a null
    // answer is skipped. The caps of 16, 256 and 256 limit the work when the file claims large
    // counts.
    for (int b = 0; b <= blendShapes && b < 16; ++b) {
        ExposeBlendshape* blendShape = ExposeZozGeometry_GetBlendshapeDeformer(geometry, b);
        if (!blendShape)
            continue;
        WalkName(
            ExposeBlendshape_GetShapeNameLength(blendShape),
            [](void* h, char* buf, int n) {
                return ExposeBlendshape_GetShapeName(static_cast<ExposeBlendshape*>(h), buf, n);
            },
            blendShape);
        const int channels = ExposeBlendshape_GetShapeChannelCount(blendShape);
        for (int c = 0; c <= channels && c < 256; ++c) {
            ExposeBlendshapeChannel* channel = ExposeBlendshape_GetShapeChannel(blendShape, c);
            if (!channel)
                continue;
            WalkName(
                ExposeBlendshapeChannel_GetBlendshapeNameLength(channel),
                [](void* h, char* buf, int n) {
                    return ExposeBlendshapeChannel_GetBlendshapeName(static_cast<ExposeBlendshapeChannel*>(h), buf, n);
                },
                channel);
            ExposeBlendshapeChannel_GetDeformValue(channel);
            const int targets = ExposeBlendshapeChannel_GetTargetShapeCount(channel);
            for (int t = 0; t <= targets && t < 256; ++t) {
                // Weights and the absolute flag are asked before the shape is looked up, so they
                // also meet the index one past the last target.
                ExposeBlendshapeChannel_GetWeights(channel, t);
                ExposeBlendshapeChannel_IsTargetShapeAbsolute(channel, t);
                if (ExposeShape* shape = ExposeBlendshapeChannel_GetTargetShape(channel, t))
                    WalkShape(shape);
            }
        }
    }
}

void WalkMesh(ExposeMesh* mesh)
{
    const int points = ExposeMesh_GetNumberOfControlPoints(mesh);
    const int polygons = ExposeMesh_GetNumberOfPolygons(mesh);
    const int vertices = ExposeMesh_GetNumberOfPolygonsVertices(mesh);
    ExposeMesh_GetControlPoints(mesh);
    ExposeMesh_GetPolygonVertexCount(mesh);
    // One call fills all three buffers, so all three counts must fit before any of them is made.
    if (WalkCountFits(points, 4) && WalkCountFits(polygons, 1) && WalkCountFits(vertices, 1)) {
        WalkBuffer<double> p(4 * points);
        WalkBuffer<int> s(polygons);
        WalkBuffer<int> v(vertices);
        ExposeMesh_CopyMeshInformationToBuffers(mesh, p.Data(), s.Data(), v.Data());
        p.Check();
        s.Check();
        v.Check();
    }
    // For a mesh without polygons this and the next call ask about polygon -1.
    ExposeMesh_GetPolygonSize(mesh, polygons - 1);
    ExposeMesh_GetPolygonVertex(mesh, polygons - 1, 0);
    ExposeMesh_GetTextureUVIndex(mesh, 0, 0);

    const int normals = ExposeMesh_GetNumberOfNormals(mesh);
    const int references = ExposeMesh_GetNumberOfNormalReferences(mesh);
    ExposeMesh_GetNormalMappingMode(mesh);
    ExposeMesh_GetNormalReferenceMode(mesh);
    // Values and references are copied together, so one count out of bounds skips both.
    if (WalkCountFits(normals, 4) && WalkCountFits(references, 1)) {
        WalkBuffer<double> n(4 * normals);
        WalkBuffer<int> r(references);
        ExposeMesh_CopyNormalsToBuffer(mesh, n.Data(), r.Data());
        n.Check();
        r.Check();
    }

    const int uvSets = ExposeMesh_GetUvSetCount(mesh);
    for (int i = 0; i < uvSets && i < 64; ++i) {
        if (ExposeGeometryElementUV* uvs = ExposeMesh_GetGeometryElementUV(mesh, i))
            WalkElementUV(uvs);
    }
    const int layers = ExposeMesh_GetLayerCount(mesh);
    for (int i = 0; i < layers && i < 64; ++i) {
        if (ExposeLayer* layer = ExposeMesh_GetLayerAt(mesh, i))
            WalkLayer(layer);
    }

    const int materials = ExposeMesh_GetElementMaterialCount(mesh);
    for (int i = 0; i < materials && i < 64; ++i) {
        void* element = ExposeMesh_GetElementMaterial(mesh, i);
        ExposeMesh_GetElementMaterialMappingMode(mesh, element);
        // The element and its index array are opaque pointers, handed back to the mesh calls as
        // they came.
        void* indices = ExposeMesh_GetElementMaterialIndexArray(mesh, element);
        const int count = ExposeMesh_GetElementMaterialIndicesCount(mesh, indices);
        // At most 4096 indices per element are read, which keeps large meshes from using up the
        // time of a run.
        for (int k = 0; k < count && k < 4096; ++k)
            ExposeMesh_GetElementMaterialIndexAt(mesh, indices, k);
    }
    ExposeMesh_GetElementPolygonGroupCount(mesh);
    // Mapping and groups are asked only when the mesh says it has smoothing groups.
    if (ExposeMesh_HasSmoothingGroups(mesh)) {
        ExposeMesh_GetSmoothingGroupMapping(mesh);
        for (int p = 0; p < polygons && p < 4096; ++p)
            ExposeMesh_GetSmoothingGroupByPolygon(mesh, p);
    }

    const int skins = ExposeMesh_GetNumberOfSkinDerformers(mesh);
    for (int s = 0; s < skins && s < 16; ++s) {
        const int clusters = ExposeMesh_GetNumberOfClusters(mesh, s);
        // Unlike the blend shape loops, this one and the loop over skins stop before the count, so
        // no out-of-range skin or cluster is asked for.
        for (int c = 0; c < clusters && c < 256; ++c) {
            if (ExposeNode* link = ExposeMesh_GetClusterLink(mesh, s, c))
                ExposeNode_GetLengthOfName(link);
            ExposeMesh_GetClusterLinkMode(mesh, s, c);
            // Both cluster matrices are written to the same 16 doubles; only the guard matters
            // here, not the values.
            WalkBuffer<double> matrix(16);
            ExposeMesh_GetClusterTransformMatrix(mesh, s, c, matrix.Data());
            ExposeMesh_GetClusterTransformLinkMatrix(mesh, s, c, matrix.Data());
            matrix.Check();
            const int weights = ExposeMesh_GetNumberOfWeights(mesh, s, c);
            // Leaves out the weight copy for this cluster alone; the next cluster is still walked.
            if (!WalkCountFits(weights, 2))
                continue;
            WalkBuffer<int> indices(weights);
            WalkBuffer<double> values(weights);
            ExposeMesh_CopyClusterWeights(mesh, s, c, indices.Data(), values.Data());
            indices.Check();
            values.Check();
        }
    }
    WalkBlendShapes(mesh);
}

void WalkScene(ExposeScene* scene)
{
    // Filled completely before the node walk starts, because each node is asked for its curves on
    // all of these layers.
    std::vector<ExposeAnimationLayer*> layers;
    const int stacks = ExposeScene_GetNumberOfAnimationStacks(scene);
    // The last round asks for the stack one past the end, and its handle goes on to the name and
    // layer calls without a null test here.
    for (int s = 0; s <= stacks && s < 16; ++s) {
        ExposeAnimationStack* stack = ExposeScene_GetAnimationStackAtIndex(scene, s);
        WalkName(
            ExposeAnimationStack_GetLengthOfName(stack),
            [](void* h, char* b, int n) {
                return ExposeAnimationStack_CopyNameToBuffer(static_cast<ExposeAnimationStack*>(h), b, n);
            },
            stack);
        const int count = ExposeAnimationStack_GetNumberOfAnimationLayers(stack);
        // Begins at -1 and includes the count, so two layers gives the indices -1, 0, 1 and 2;
        // only non-null layers are kept.
        for (int l = -1; l <= count && l < 64; ++l) {
            ExposeAnimationLayer* layer = ExposeAnimationStack_GetAnimationLayerAtIndex(stack, l);
            if (!layer)
                continue;
            WalkName(
                ExposeAnimationLayer_GetLengthOfName(layer),
                [](void* h, char* b, int n) {
                    return ExposeAnimationLayer_CopyNameToBuffer(static_cast<ExposeAnimationLayer*>(h), b, n);
                },
                layer);
            layers.push_back(layer);
        }
    }
    // An explicit stack takes the place of recursion, so a deeply nested hierarchy cannot exhaust
    // the call stack. Nodes are taken from the back, so the last child is visited first.
    std::vector<ExposeNode*> pending;
    if (ExposeNode* root = ExposeScene_GetRootNode(scene))
        pending.push_back(root);
    int visited = 0;
    // The cap ends the walk after 4096 nodes, even if the hierarchy is larger and nodes are still
    // pending.
    while (!pending.empty() && visited++ < 4096) {
        ExposeNode* node = pending.back();
        pending.pop_back();
        const int length = ExposeNode_GetLengthOfName(node);
        WalkBuffer<char> name(length + 1);
        ExposeNode_CopyNameToBuffer(node, name.Data(), length + 1);
        name.Check();
        // Room for one 4 by 4 matrix of doubles, used for the local and then the global transform.
        WalkBuffer<double> transform(16);
        ExposeNode_CopyLocalTransformToBuffer(node, transform.Data());
        ExposeNode_EvaluateGlobalTransform(node, transform.Data());
        transform.Check();
        if (ExposeMesh* mesh = ExposeNode_GetMesh(node))
            WalkMesh(mesh);
        const int materials = ExposeNode_GetMaterialCount(node);
        for (int m = 0; m < materials && m < 64; ++m) {
            if (ExposeSurfaceMaterial* material = ExposeNode_GetMaterialAt(node, m))
                WalkMaterial(material);
        }
        WalkNodeAnimation(node, layers);
        const int children = ExposeNode_GetChildCount(node);
        for (int i = 0; i < children; ++i)
            pending.push_back(ExposeNode_GetChildAtIndex(node, i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)gsWalkFuzzQuiet;
    // Must come before the load, so that the manager made for the load is not the first one in the
    // process.
    WalkFuzzKeeper();
    // Accepts up to 1048576 bytes, which also keeps the cast of the size to int below exact.
    if (size > (1u << 20))
        return 0;
    // An exact copy, so that reading past the given length is caught.
    std::vector<char> bytes(data, data + size);
    // The byte vector lives until the function returns, so it is still there when the scene is
    // destroyed.
    ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    if (scene && ExposeScene_IsSceneValid(scene))
        WalkScene(scene);
    // Runs for an invalid scene and for a null handle too. The layer, node and mesh handles of the
    // walk are not used after WalkScene returns, so none is touched once the scene has gone.
    ExposeScene_Destroy(scene);
    return 0;
}
