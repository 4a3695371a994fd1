#include "host_api/exposeblendshapechannel.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeshape.h"
#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"

using namespace zudavi;

namespace {

// Prints the line and returns false for a null channel, so a caller can leave with its own neutral
// answer. The method name is passed in to make the line tell which call failed.
bool ChannelPresent(const char* method, const ZozBlendShapeChannel* channel)
{
    if (channel)
        return true;
    std::printf("Error: ExposeBlendshapeChannel::%s _blendshapeChannel is null\n", method);
    return false;
}

} // namespace

// The channel is passed as its own owner. It is linked into the scene's pointer registry only when
// both scene and channel are non-null; without that link the registry has no record of this handle
// to clear.
ExposeBlendshapeChannel::ExposeBlendshapeChannel(ExposeContext* scene, ZozBlendShapeChannel* channel)
    : ExposeBase(scene, eExposeChannel), _blendshapeChannel(scene, channel, channel)
{
    if (!channel)
        std::printf("Error: ExposeBlendshapeChannel::ExposeBlendshapeChannel shapeChannel is null\n");
}

ExposeBlendshapeChannel::ExposeBlendshapeChannel()
    : ExposeBase(nullptr, eExposeChannel), _blendshapeChannel(nullptr, nullptr, nullptr)
{
}

// Precondition: the channel is not null, since it is dereferenced here without a test; callers run
// ChannelPresent first. With 2 target shapes, indices 0 and 1 reach the engine, while -1 and 2
// give null and the line. A null shape from the engine for an index in range ends the same way.
ZozShape* ExposeBlendshapeChannel::TargetFor(const char* method, int index) const
{
    ZozBlendShapeChannel* channel = _blendshapeChannel;
    ZozShape* shape = index >= 0 && index < channel->GetTargetShapeCount() ? channel->GetTargetShape(index) : nullptr;
    if (!shape)
        std::printf("Error: ExposeBlendshapeChannel::%s shapeIndex is invalid\n", method);
    return shape;
}

// No ChannelPresent here, so a missing channel reaches NUtils as a null pointer and no line comes
// from this method. The C function prints one itself for a handle that is not live.
int ExposeBlendshapeChannel::GetBlendshapeNameLength() const
{
    return NUtils::GetLengthOfNameOnly(_blendshapeChannel.Get());
}

bool ExposeBlendshapeChannel::GetBlendshapeName(char* buffer, int size) const
{
    return NUtils::CopyNameOnlyToBuffer(buffer, size, _blendshapeChannel.Get());
}

// -1 cannot be mistaken for a percentage set through SetDeformValue, which accepts only 0 to 100.
// The engine's value is narrowed to float.
float ExposeBlendshapeChannel::GetDeformValue() const
{
    if (!ChannelPresent("GetDeformValue", _blendshapeChannel))
        return -1.0f;
    return float(_blendshapeChannel->DeformPercent.Get());
}

void ExposeBlendshapeChannel::SetDeformValue(double percent)
{
    if (!ChannelPresent("SetDeformValue", _blendshapeChannel))
        return;
    // Written so that a NaN, which is neither below 0 nor above 100, is refused too.
    if (!(percent >= 0.0 && percent <= 100.0)) {
        std::printf("Error: ExposeBlendshapeChannel::SetDeformValue is out of range, rejecting. \n");
        return;
    }
    // The write goes through the property found by name under the channel's root, while
    // GetDeformValue reads the DeformPercent member. If the lookup finds no valid property, the
    // value is dropped without a line.
    ZozProperty property(_blendshapeChannel->mRootProperty.GetPropertyHandle().Find("DeformPercent", false));
    if (property.IsValid())
        property.Set(percent);
}

int ExposeBlendshapeChannel::GetTargetShapeCount() const
{
    if (!ChannelPresent("GetTargetShapeCount", _blendshapeChannel))
        return 0;
    return _blendshapeChannel->GetTargetShapeCount();
}

// Each successful call makes a new wrapper, so asking twice for index 0 gives two handles on one
// shape. The index is checked before the scene, so a bad index prints its line even on a handle
// without scene.
ExposeShape* ExposeBlendshapeChannel::GetTargetShape(int index)
{
    if (!ChannelPresent("GetTargetShape", _blendshapeChannel))
        return nullptr;
    ZozShape* shape = TargetFor("GetTargetShape", index);
    // A handle that belongs to no scene handle could never be freed.
    if (!shape || !GetScene())
        return nullptr;
    return new ExposeShape(GetScene(), shape);
}

// A shape without base geometry reads as absolute whatever its mode, so it still answers true
// after SetTargetShapeAbsolute(index, false). False can also mean a missing channel or a bad
// index; the printed line tells these apart.
bool ExposeBlendshapeChannel::IsTargetShapeAbsolute(int index) const
{
    const char* method = "IsTargetShapeAbsolute";
    if (!ChannelPresent(method, _blendshapeChannel))
        return false;
    ZozShape* shape = TargetFor(method, index);
    return shape && (shape->IsAbsoluteMode() || !shape->GetBaseGeometry());
}

void ExposeBlendshapeChannel::SetTargetShapeAbsolute(int index, bool absolute)
{
    const char* method = "SetTargetShapeAbsolute";
    if (!ChannelPresent(method, _blendshapeChannel))
        return;
    if (ZozShape* shape = TargetFor(method, index))
        shape->SetAbsoluteMode(absolute);
}

float ExposeBlendshapeChannel::GetWeights(int index) const
{
    if (!ChannelPresent("GetWeights", _blendshapeChannel))
        return 0.0f;
    ZozBlendShapeChannel* channel = _blendshapeChannel;
    // Shapes and weights are counted separately, and the index must lie within both. With 3 target
    // shapes but 2 full weights, index 2 is refused, as reading it would run past the weights. A
    // negative index gets the same line.
    if (index < 0 || index >= channel->GetTargetShapeCount() || index >= channel->GetFullWeightsCount()) {
        std::printf("Error: ExposeBlendshapeChannel::GetWeights index is too large\n");
        return 0.0f;
    }
    return float(channel->GetTargetShapeFullWeights()[index]);
}

// Changes the number of weights, not of target shapes. GetWeights goes by the smaller of the two
// counts, so raising this one above the shape count makes no further index readable.
void ExposeBlendshapeChannel::SetWeightsCount(int count)
{
    if (!ChannelPresent("SetWeightsCount", _blendshapeChannel))
        return;
    _blendshapeChannel->SetFullWeightsCount(count);
}

bool ExposeBlendshapeChannel::AddTargetShape(ExposeShape* shape, double fullWeight, bool absolute)
{
    const char* method = "AddTargetShape";
    if (!ChannelPresent(method, _blendshapeChannel))
        return false;
    if (!shape) {
        std::printf("Error: ExposeBlendshapeChannel::%s shape is null\n", method);
        return false;
    }
    ZozShape* zozShape = shape->GetZozShape();
    if (!zozShape) {
        std::printf("Error: ExposeBlendshapeChannel::%s zozShape is null\n", method);
        return false;
    }
    // The mode is set on the shape itself before the channel takes it, so it stays changed even
    // when AddTargetShape then returns false.
    zozShape->SetAbsoluteMode(absolute);
    return _blendshapeChannel->AddTargetShape(zozShape, fullWeight);
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without channel.

namespace {

ExposeBlendshapeChannel& ChannelHandle(ExposeBlendshapeChannel* channel)
{
    return ExposeLive(channel) ? *channel : ExposeStandIn<ExposeBlendshapeChannel>();
}

} // namespace

int ExposeBlendshapeChannel_GetBlendshapeNameLength(ExposeBlendshapeChannel* channel)
{
    return TolvaneGuarded("ExposeBlendshapeChannel_GetBlendshapeNameLength", 0, [&] {
        return TolvaneLiveOrLine(channel,
                                 "Error: ExposeBlendshapeChannel::GetBlendshapeNameLength _blendshapeChannel is null\n")
                   ? channel->GetBlendshapeNameLength()
                   : 0;
    });
}

bool ExposeBlendshapeChannel_GetBlendshapeName(ExposeBlendshapeChannel* channel, char* buffer, int size)
{
    return TolvaneGuarded("ExposeBlendshapeChannel_GetBlendshapeName", false,
                          [&] { return ChannelHandle(channel).GetBlendshapeName(buffer, size); });
}

float ExposeBlendshapeChannel_GetDeformValue(ExposeBlendshapeChannel* channel)
{
    // The guard's fallback is the same -1 that the method gives without a channel, so the host has
    // one failure value to test for.
    return TolvaneGuarded("ExposeBlendshapeChannel_GetDeformValue", -1.0f,
                          [&] { return ChannelHandle(channel).GetDeformValue(); });
}

void ExposeBlendshapeChannel_SetDeformValue(ExposeBlendshapeChannel* channel, double percent)
{
    TolvaneGuardedVoid("ExposeBlendshapeChannel_SetDeformValue",
                       [&] { ChannelHandle(channel).SetDeformValue(percent); });
}

int ExposeBlendshapeChannel_GetTargetShapeCount(ExposeBlendshapeChannel* channel)
{
    return TolvaneGuarded("ExposeBlendshapeChannel_GetTargetShapeCount", 0,
                          [&] { return ChannelHandle(channel).GetTargetShapeCount(); });
}

ExposeShape* ExposeBlendshapeChannel_GetTargetShape(ExposeBlendshapeChannel* channel, int index)
{
    // A bare nullptr has a type of its own; the cast gives the fallback the pointer type that the
    // lambda returns.
    return TolvaneGuarded("ExposeBlendshapeChannel_GetTargetShape", static_cast<ExposeShape*>(nullptr),
                          [&] { return ChannelHandle(channel).GetTargetShape(index); });
}

bool ExposeBlendshapeChannel_IsTargetShapeAbsolute(ExposeBlendshapeChannel* channel, int index)
{
    return TolvaneGuarded("ExposeBlendshapeChannel_IsTargetShapeAbsolute", false,
                          [&] { return ChannelHandle(channel).IsTargetShapeAbsolute(index); });
}

void ExposeBlendshapeChannel_SetTargetShapeAbsolute(ExposeBlendshapeChannel* channel, int index, bool absolute)
{
    TolvaneGuardedVoid("ExposeBlendshapeChannel_SetTargetShapeAbsolute",
                       [&] { ChannelHandle(channel).SetTargetShapeAbsolute(index, TolvaneBoolArg(absolute)); });
}

float ExposeBlendshapeChannel_GetWeights(ExposeBlendshapeChannel* channel, int index)
{
    return TolvaneGuarded("ExposeBlendshapeChannel_GetWeights", 0.0f,
                          [&] { return ChannelHandle(channel).GetWeights(index); });
}

void ExposeBlendshapeChannel_SetWeightsCount(ExposeBlendshapeChannel* channel, int count)
{
    TolvaneGuardedVoid("ExposeBlendshapeChannel_SetWeightsCount",
                       [&] { ChannelHandle(channel).SetWeightsCount(count); });
}

bool ExposeBlendshapeChannel_AddTargetShape(ExposeBlendshapeChannel* channel, ExposeShape* shape, double fullWeight,
                                            bool absolute)
{
    // The shape is a second handle from the host and needs its own liveness test. One that fails
    // it goes on as null, which the method refuses with its "shape is null" line. The lambda
    // captures by reference and so sees the filtered pointer.
    shape = ExposeLive(shape);
    return TolvaneGuarded("ExposeBlendshapeChannel_AddTargetShape", false, [&] {
        return ChannelHandle(channel).AddTargetShape(shape, fullWeight, TolvaneBoolArg(absolute));
    });
}
