/*
 * Lets the host wrap a deformer as a blend shape, read its name and channels, and attach further
 * channels. The wrapper holds a general deformer, and each method asks anew whether it really is a
 * blend shape before using it. A handle may therefore be live and still have no blend shape, in
 * which case the channel methods print a line and answer a neutral result. The C functions add the
 * handle check and the exception barrier.
 */
#include "host_api/exposeblendshape.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeblendshapechannel.h"
#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"

using namespace zudavi;

namespace {

// Shared by the constructor and by ExposeBlendshape_New, so a missing scene handle reads to the
// host like a missing deformer.
const char* const kDeformerNullLine = "Error: ExposeBlendshape::ExposeBlendshape deformer is null\n";

bool BlendshapePresent(const char* method, const ZozBlendShape* blendShape)
{
    if (blendShape)
        return true;
    std::printf("Error: ExposeBlendshape::%s _blendshape is null\n", method);
    return false;
}

} // namespace

// A null deformer is reported but does not stop the construction: the handle is registered as
// usual, and GetZozBlendShape then gives null.
ExposeBlendshape::ExposeBlendshape(ExposeContext* scene, ZozDeformer* deformer)
    : ExposeBase(scene, eExposeBlendshape), _blendshape(scene, deformer, deformer)
{
    if (!deformer)
        std::printf("%s", kDeformerNullLine);
}

ExposeBlendshape::ExposeBlendshape() : ExposeBase(nullptr, eExposeBlendshape), _blendshape(nullptr, nullptr, nullptr) {}

// The class id is tested before the downcast, because a static_cast checks nothing itself. A skin,
// for example, is a deformer too and gives null here.
ZozBlendShape* ExposeBlendshape::GetZozBlendShape() const
{
    ZozDeformer* deformer = _blendshape;
    if (!deformer || !deformer->GetClassId().Is(ZozBlendShape::ClassId))
        return nullptr;
    return static_cast<ZozBlendShape*>(deformer);
}

int ExposeBlendshape::GetShapeNameLength() const
{
    return NUtils::GetLengthOfNameOnly(GetZozBlendShape());
}

bool ExposeBlendshape::GetShapeName(char* buffer, int size) const
{
    return NUtils::CopyNameOnlyToBuffer(buffer, size, GetZozBlendShape());
}

int ExposeBlendshape::GetShapeChannelCount() const
{
    const ZozBlendShape* blendShape = GetZozBlendShape();
    if (!BlendshapePresent("GetShapeChannelCount", blendShape))
        return 0;
    return blendShape->GetBlendShapeChannelCount();
}

ExposeBlendshapeChannel* ExposeBlendshape::GetShapeChannel(int index)
{
    ZozBlendShape* blendShape = GetZozBlendShape();
    if (!BlendshapePresent("GetShapeChannel", blendShape))
        return nullptr;
    // The range is tested before the engine is asked. A bad index and a null channel both end in
    // the same line below.
    ZozBlendShapeChannel* channel = index >= 0 && index < blendShape->GetBlendShapeChannelCount()
                                        ? blendShape->GetBlendShapeChannel(index)
                                        : nullptr;
    if (!channel) {
        std::printf("Error: ExposeBlendshape::GetShapeChannel channelIndex is invalid\n");
        return nullptr;
    }
    // A handle that belongs to no scene handle could never be freed.
    if (!GetScene())
        return nullptr;
    return new ExposeBlendshapeChannel(GetScene(), channel);
}

// Checks the blend shape, then the channel handle, then the engine channel inside it, and names
// the first one that is absent. Past these checks the answer is the engine's own.
bool ExposeBlendshape::AddBlendshapeChannel(ExposeBlendshapeChannel* channel)
{
    const char* method = "AddBlendshapeChannel";
    ZozBlendShape* blendShape = GetZozBlendShape();
    if (!BlendshapePresent(method, blendShape))
        return false;
    if (!channel) {
        std::printf("Error: ExposeBlendshape::%s channel is null\n", method);
        return false;
    }
    ZozBlendShapeChannel* internalChannel = channel->GetZozBlendshapeChannel();
    if (!internalChannel) {
        std::printf("Error: ExposeBlendshape::%s internalChannel is null\n", method);
        return false;
    }
    return blendShape->AddBlendShapeChannel(internalChannel);
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without blend shape.

namespace {

ExposeBlendshape& BlendshapeHandle(ExposeBlendshape* blendShape)
{
    return ExposeLive(blendShape) ? *blendShape : ExposeStandIn<ExposeBlendshape>();
}

} // namespace

ExposeBlendshape* ExposeBlendshape_New(void* deformer, ExposeScene* host)
{
    ExposeContext* scene = ExposeLiveContext(host);
    return TolvaneGuarded("ExposeBlendshape_New", &ExposeStandIn<ExposeBlendshape>(), [&] {
        // Without scene handle the new handle could never be freed: the handle without blend shape stands in.
        if (!scene) {
            std::printf("%s", kDeformerNullLine);
            return &ExposeStandIn<ExposeBlendshape>();
        }
        // Only a deformer this scene handle gave out, and has not forgotten, is taken: any other pointer could
        // be anything.
        ZozDeformer* known = scene->GetPointerRegistry().Knows(deformer, ExposePointerRegistry::eDeformer)
                                 ? static_cast<ZozDeformer*>(deformer)
                                 : nullptr;
        // An unknown pointer arrives here as null, so the constructor prints its line and the host
        // still gets a handle that its scene handle will free.
        return new ExposeBlendshape(scene, known);
    });
}

int ExposeBlendshape_GetShapeNameLength(ExposeBlendshape* blendShape)
{
    return TolvaneGuarded("ExposeBlendshape_GetShapeNameLength", 0, [&] {
        return TolvaneLiveOrLine(blendShape, "Error: ExposeBlendshape::GetShapeNameLength _blendshape is null\n")
                   ? blendShape->GetShapeNameLength()
                   : 0;
    });
}

bool ExposeBlendshape_GetShapeName(ExposeBlendshape* blendShape, char* buffer, int size)
{
    return TolvaneGuarded("ExposeBlendshape_GetShapeName", false,
                          [&] { return BlendshapeHandle(blendShape).GetShapeName(buffer, size); });
}

int ExposeBlendshape_GetShapeChannelCount(ExposeBlendshape* blendShape)
{
    return TolvaneGuarded("ExposeBlendshape_GetShapeChannelCount", 0,
                          [&] { return BlendshapeHandle(blendShape).GetShapeChannelCount(); });
}

ExposeBlendshapeChannel* ExposeBlendshape_GetShapeChannel(ExposeBlendshape* blendShape, int index)
{
    return TolvaneGuarded("ExposeBlendshape_GetShapeChannel", static_cast<ExposeBlendshapeChannel*>(nullptr),
                          [&] { return BlendshapeHandle(blendShape).GetShapeChannel(index); });
}

bool ExposeBlendshape_AddBlendshapeChannel(ExposeBlendshape* blendShape, ExposeBlendshapeChannel* channel)
{
    // A channel handle that is no longer live becomes null here, before anything reads through it,
    // and the method then reports a null channel.
    channel = ExposeLive(channel);
    return TolvaneGuarded("ExposeBlendshape_AddBlendshapeChannel", false,
                          [&] { return BlendshapeHandle(blendShape).AddBlendshapeChannel(channel); });
}
