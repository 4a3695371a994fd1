/*
 * Lets the host read an animation stack's name and walk its layers by index. The C functions first
 * settle whether the handle is live, then call the method inside the exception barrier. The
 * methods in turn check the stack pointer, which may be null even in a live handle. Layer handles
 * made here belong to the same scene handle as the stack's own.
 */
#include "host_api/exposeanimationstack.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeanimationlayer.h"
#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"

using namespace zudavi;

ExposeAnimationStack::ExposeAnimationStack(ExposeContext* scene, ZozAnimStack* stack)
    : ExposeBase(scene, eExposeAnimStack), _animStack(stack)
{
}

int ExposeAnimationStack::GetNumberOfAnimationLayers() const
{
    if (!_animStack) {
        std::printf("ERROR: ExposeAnimationStack::GetNumberOfAnimationLayers _animStack is null\n");
        return 0;
    }
    return _animStack->GetMemberCount<ZozAnimLayer>();
}

ExposeAnimationLayer* ExposeAnimationStack::GetAnimationLayerAtIndex(int index)
{
    if (!_animStack) {
        std::printf("ERROR: ExposeAnimationStack::GetAnimationLayerAtIndex _animStack is null\n");
        return nullptr;
    }
    const int count = _animStack->GetMemberCount<ZozAnimLayer>();
    // With two layers, 0 and 1 pass while 2 and -1 are refused. The upper figure printed is the
    // count, not the last valid index.
    if (index < 0 || index >= count) {
        std::printf("ERROR: ExposeAnimationStack::GetAnimationLayerAtIndex index out of bounds: %d not-in [0, %d]\n",
                    index, count);
        return nullptr;
    }
    // A handle that belongs to no scene handle could never be freed.
    if (!GetScene())
        return nullptr;
    // Each call makes a new wrapper, even for an index asked before. It registers with the scene
    // handle, which frees it, so the host must not delete it.
    return new ExposeAnimationLayer(GetScene(), _animStack->GetMember<ZozAnimLayer>(index));
}

int ExposeAnimationStack::GetLengthOfName() const
{
    return NUtils::GetLengthOfName(_animStack);
}

bool ExposeAnimationStack::CopyNameToBuffer(char* buffer, int size) const
{
    return NUtils::CopyNameToBuffer(buffer, size, _animStack);
}

// The C functions: each forwards to one method behind the exception barrier. A null handle answers as a handle
// without stack.

namespace {

ExposeAnimationStack& AnimStackHandle(ExposeAnimationStack* stack)
{
    return ExposeLive(stack) ? *stack : ExposeStandIn<ExposeAnimationStack>(nullptr, nullptr);
}

} // namespace

int ExposeAnimationStack_GetNumberOfAnimationLayers(ExposeAnimationStack* stack)
{
    return TolvaneGuarded("ExposeAnimationStack_GetNumberOfAnimationLayers", 0,
                          [&] { return AnimStackHandle(stack).GetNumberOfAnimationLayers(); });
}

ExposeAnimationLayer* ExposeAnimationStack_GetAnimationLayerAtIndex(ExposeAnimationStack* stack, int index)
{
    return TolvaneGuarded("ExposeAnimationStack_GetAnimationLayerAtIndex", static_cast<ExposeAnimationLayer*>(nullptr),
                          [&] { return AnimStackHandle(stack).GetAnimationLayerAtIndex(index); });
}

int ExposeAnimationStack_GetLengthOfName(ExposeAnimationStack* stack)
{
    // The printed line belongs to a handle that is not live; a live handle leaves a null stack to
    // NUtils.
    return TolvaneGuarded("ExposeAnimationStack_GetLengthOfName", 0, [&] {
        return TolvaneLiveOrLine(stack, "ERROR: ExposeAnimationStack::GetLengthOfName _animStack is null\n")
                   ? stack->GetLengthOfName()
                   : 0;
    });
}

bool ExposeAnimationStack_CopyNameToBuffer(ExposeAnimationStack* stack, char* buffer, int size)
{
    return TolvaneGuarded("ExposeAnimationStack_CopyNameToBuffer", false,
                          [&] { return AnimStackHandle(stack).CopyNameToBuffer(buffer, size); });
}
