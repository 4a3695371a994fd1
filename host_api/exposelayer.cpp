#include "host_api/exposelayer.h"
#include "host_api/exposehandles.h"

#include <cstdint>
#include <cstdio>

#include "host_api/exposeelementcopy.h"
#include "host_api/exposelayerelementmaterial.h"
#include "host_api/exposelayerelementnormal.h"
#include "host_api/exposezozlayerelementuv.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayer.h"

using namespace zudavi;

namespace {

typedef ZozLayerElement LayerE;

// GetVertexColorChannels hands the stored colours to the vector copy through a cast. That works
// only while both types have the same size, so a change to either one stops the build here.
static_assert(sizeof(ZozColor) == sizeof(ZozVector4), "a colour is its four doubles, as a vector is");

void LayerLine(const char* method, const char* text)
{
    std::printf("ERROR: ExposeLayer::%s %s\n", method, text);
}

// Tests what the handle holds at this moment. The held pointer can be emptied between two calls
// when its owner goes, so each method asks again instead of relying on an earlier answer.
bool LayerPresent(const char* method, const char* text, const ZozLayer* layer)
{
    if (layer)
        return true;
    LayerLine(method, text);
    return false;
}

const char* const kLayerNoColors = "Layer has invalid number of colors";
const char* const kLayerNull = "Layer is null";
const char* const kLayerColorModes = "unsupported color mapping mode for polygon vertex";

// Counts the direct array, not the index array. A layer without a colour element counts 0, the
// same as one whose element is empty.
int LayerColorCount(const ZozLayer& layer)
{
    const ZozLayerElementVertexColor* colors = layer.GetVertexColors();
    return colors ? colors->GetDirectArray().GetCount() : 0;
}

} // namespace

// The owner is kept beside the held layer because GetUVs and GetNormalsElement pass it on: the
// wrappers they make then hang on the same mesh or shape as this one.
ExposeLayer::ExposeLayer(ExposeContext* scene, ZozLayer* layer, const void* owner)
    : ExposeBase(scene, eExposeLayer), _layer(scene, layer, owner), _owner(owner)
{
}

int ExposeLayer::GetNumberOfVertexColors() const
{
    if (!LayerPresent("GetNumberOfVertexColors", kLayerNoColors, _layer))
        return 0;
    return LayerColorCount(*_layer);
}

int ExposeLayer::GetNumberOfVertexColorChannels() const
{
    if (!LayerPresent("GetNumberOfVertexColorChannels", kLayerNoColors, _layer))
        return 0;
    // A count the buffer size cannot hold in an int is refused rather than wrapped.
    const int count = LayerColorCount(*_layer);
    // Four doubles a colour, so 10 colours answer 40. INT32_MAX / 4 is 536870911, whose product
    // 2147483644 still fits; one colour more would not.
    return count > INT32_MAX / 4 ? 0 : 4 * count;
}

void ExposeLayer::GetVertexColorChannels(double* out) const
{
    const char* method = "GetVertexColorChannels";
    if (!LayerPresent(method, kLayerNoColors, _layer))
        return;
    const int count = LayerColorCount(*_layer);
    // The same bound as in the channel count: where that answered 0, the host has no room and
    // nothing may be written. A layer without a colour element stops here too, so
    // GetVertexColors() needs no null test below.
    if (count <= 0 || count > INT32_MAX / 4) {
        LayerLine(method, kLayerNoColors);
        return;
    }
    if (!out) {
        LayerLine(method, "buffer is null");
        return;
    }
    ExposeArrayToHost(_layer->GetVertexColors()->GetDirectArray(), out, [](double* to, const ZozColor* colors, int n) {
        HostCopyVectors(to, reinterpret_cast<const ZozVector4*>(colors), n);
    });
}

void ExposeLayer::GetVertexColor(int index, float* out) const
{
    const char* method = "GetVertexColor";
    if (!LayerPresent(method, kLayerNull, _layer))
        return;
    if (!out) {
        LayerLine(method, "buffer is null");
        return;
    }
    const ZozLayerElementVertexColor* colors = _layer->GetVertexColors();
    // An index outside the direct array, or a layer without colours, writes four zeros, alpha
    // included, and prints nothing.
    if (!colors || index < 0 || index >= colors->GetDirectArray().GetCount()) {
        for (int c = 0; c < 4; ++c)
            out[c] = 0.0f;
        return;
    }
    // The index goes straight into the direct array. When the colours are indexed, the host first
    // turns its position into a direct index through GetLayerIndexAt.
    const ZozColor color = colors->GetDirectArray().GetAt(index);
    for (int c = 0; c < 4; ++c)
        out[c] = float(color[c]);
}

int ExposeLayer::GetLayerIndexAt(int index) const
{
    const char* method = "GetLayerIndexAt";
    if (!LayerPresent(method, kLayerNull, _layer))
        return -1;
    const ZozLayerElementVertexColor* colors = _layer->GetVertexColors();
    if (!colors)
        return -1;
    // Raised to 0 before the range test, so -3 reads entry 0. On an empty index array even 0 is
    // out of range, and the answer is -1.
    const int at = index < 0 ? 0 : index;
    const ZozLayerElementArrayTemplate<int>& indices = colors->GetIndexArray();
    if (at >= indices.GetCount()) {
        LayerLine(method, "index i is out of range");
        return -1;
    }
    return indices.GetAt(at);
}

int ExposeLayer::GetColorMappingMode() const
{
    if (!LayerPresent("GetColorMappingMode", kLayerColorModes, _layer))
        return 0;
    const ZozLayerElementVertexColor* colors = _layer->GetVertexColors();
    return colors ? int(colors->GetMappingMode()) : 0;
}

int ExposeLayer::GetColorRefferenceMode() const
{
    if (!LayerPresent("GetColorRefferenceMode", kLayerColorModes, _layer))
        return 0;
    const ZozLayerElementVertexColor* colors = _layer->GetVertexColors();
    return colors ? int(colors->GetReferenceMode()) : 0;
}

ExposeZozLayerElementUV* ExposeLayer::GetUVs()
{
    if (!LayerPresent("GetUVs", kLayerNoColors, _layer))
        return nullptr;
    // Looks in the diffuse channel only; the overload with a type reaches the others. Two calls
    // make two wrappers on the same element.
    ZozLayerElementUV* uvs = _layer->GetUVs(LayerE::eTextureDiffuse);
    return uvs ? new ExposeZozLayerElementUV(GetScene(), uvs, _owner) : nullptr;
}

ExposeZozLayerElementUV* ExposeLayer::GetUVs(int type)
{
    if (!LayerPresent("GetUVs", "_layer is null", _layer))
        return nullptr;
    // Tested before the cast, so a number that is no texture type never reaches the layer. Nothing
    // is printed for it.
    if (type < LayerE::sTypeTextureStartIndex || type > LayerE::sTypeTextureEndIndex)
        return nullptr;
    ZozLayerElementUV* uvs = _layer->GetUVs(LayerE::EType(type));
    return uvs ? new ExposeZozLayerElementUV(GetScene(), uvs, _owner) : nullptr;
}

ExposeLayerElementNormal* ExposeLayer::GetNormalsElement()
{
    if (!LayerPresent("GetNormalsElement", kLayerNoColors, _layer))
        return nullptr;
    ZozLayerElementNormal* normals = _layer->GetNormals();
    if (!normals) {
        std::printf("Warning: ExposeLayer::GetNormalsElement Layer has no normals\n");
        return nullptr;
    }
    return new ExposeLayerElementNormal(GetScene(), normals, _owner);
}

void ExposeLayer::SetMaterials(ExposeLayerElementMaterial* material)
{
    const char* method = "SetMaterials";
    // The material is tested before the layer, so a call that lacks both prints only the
    // material's line.
    if (!material) {
        LayerLine(method, "materialLayer is null");
        return;
    }
    if (!LayerPresent(method, "_layer is null", _layer))
        return;
    // A live wrapper may still hold no element, for example one made without a mesh, so the
    // pointer inside needs its own test.
    ZozLayerElementMaterial* element = material->GetLayerElementMaterialPtr();
    if (!element) {
        LayerLine(method, "materialLayer->GetLayerElementMaterialPtr() is null");
        return;
    }
    _layer->SetMaterials(element);
}

// The C functions: each forwards to one method behind the exception barrier.

namespace {

// A null handle stands for a handle without layer: the same line, the same neutral result. The stand-in belongs
// to no scene handle; without a layer none of its calls gives a wrapper out.
ExposeLayer& LayerHandle(ExposeLayer* layer)
{
    // The look-up compares the address only; the handle is followed just when it is listed as a
    // layer.
    return ExposeLive(layer) ? *layer : ExposeStandIn<ExposeLayer>(nullptr, nullptr, nullptr);
}

} // namespace

extern "C" {

int ExposeLayer_GetNumberOfVertexColors(ExposeLayer* layer)
{
    return TolvaneGuarded("ExposeLayer_GetNumberOfVertexColors", 0,
                          [&] { return LayerHandle(layer).GetNumberOfVertexColors(); });
}

int ExposeLayer_GetNumberOfVertexColorChannels(ExposeLayer* layer)
{
    return TolvaneGuarded("ExposeLayer_GetNumberOfVertexColorChannels", 0,
                          [&] { return LayerHandle(layer).GetNumberOfVertexColorChannels(); });
}

void ExposeLayer_GetVertexColorChannels(ExposeLayer* layer, double* out)
{
    TolvaneGuardedVoid("ExposeLayer_GetVertexColorChannels", [&] { LayerHandle(layer).GetVertexColorChannels(out); });
}

void ExposeLayer_GetVertexColor(ExposeLayer* layer, int index, float* out)
{
    TolvaneGuardedVoid("ExposeLayer_GetVertexColor", [&] { LayerHandle(layer).GetVertexColor(index, out); });
}

int ExposeLayer_GetLayerIndexAt(ExposeLayer* layer, int index)
{
    return TolvaneGuarded("ExposeLayer_GetLayerIndexAt", -1, [&] { return LayerHandle(layer).GetLayerIndexAt(index); });
}

int ExposeLayer_GetColorMappingMode(ExposeLayer* layer)
{
    return TolvaneGuarded("ExposeLayer_GetColorMappingMode", 0,
                          [&] { return LayerHandle(layer).GetColorMappingMode(); });
}

int ExposeLayer_GetColorRefferenceMode(ExposeLayer* layer)
{
    return TolvaneGuarded("ExposeLayer_GetColorRefferenceMode", 0,
                          [&] { return LayerHandle(layer).GetColorRefferenceMode(); });
}

ExposeZozLayerElementUV* ExposeLayer_GetUvs(ExposeLayer* layer)
{
    return TolvaneGuarded("ExposeLayer_GetUvs", static_cast<ExposeZozLayerElementUV*>(nullptr),
                          [&] { return LayerHandle(layer).GetUVs(); });
}

// C linkage has no overloads, so the two GetUVs methods need two names, which differ in the case
// of one letter: GetUvs is the diffuse channel, GetUVs takes a type.
ExposeZozLayerElementUV* ExposeLayer_GetUVs(ExposeLayer* layer, int type)
{
    return TolvaneGuarded("ExposeLayer_GetUVs", static_cast<ExposeZozLayerElementUV*>(nullptr),
                          [&] { return LayerHandle(layer).GetUVs(type); });
}

ExposeLayerElementNormal* ExposeLayer_GetNormalsElement(ExposeLayer* layer)
{
    return TolvaneGuarded("ExposeLayer_GetNormalsElement", static_cast<ExposeLayerElementNormal*>(nullptr),
                          [&] { return LayerHandle(layer).GetNormalsElement(); });
}

void ExposeLayer_SetMaterials(ExposeLayer* layer, ExposeLayerElementMaterial* material)
{
    // A material handle that is not live becomes null here, so the method prints its line for a
    // missing material and never follows the pointer.
    material = ExposeLive(material);
    TolvaneGuardedVoid("ExposeLayer_SetMaterials", [&] { LayerHandle(layer).SetMaterials(material); });
}

// No call of the interface gives the host a buffer to free, so whatever arrives here is the host's own (or
// nothing at all): freeing it would corrupt the host's heap. The handle is not used.
void ExposeLayer_DestroyColorsPointer(ExposeLayer* layer, double* buffer)
{
    (void)layer;
    (void)buffer;
}

} // extern "C"
