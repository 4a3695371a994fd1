/*
 * Gives the host the name of an animation layer, first as a length and then as a copy into the
 * host's buffer. The wrapper only points at the layer and leaves the text work to NUtils.
 */
#include "host_api/exposeanimationlayer.h"
#include "host_api/exposehandles.h"

#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/animation/zozanimlayer.h"

ExposeAnimationLayer::ExposeAnimationLayer(ExposeContext* scene, zudavi::ZozAnimLayer* layer)
    : ExposeBase(scene, eExposeAnimLayer), _animLayer(layer)
{
}

int ExposeAnimationLayer::GetLengthOfName() const
{
    return NUtils::GetLengthOfName(_animLayer);
}

bool ExposeAnimationLayer::CopyNameToBuffer(char* buffer, int size) const
{
    return NUtils::CopyNameToBuffer(buffer, size, _animLayer);
}

namespace {

ExposeAnimationLayer& AnimLayerHandle(ExposeAnimationLayer* layer)
{
    return ExposeLive(layer) ? *layer : ExposeStandIn<ExposeAnimationLayer>(nullptr, nullptr);
}

} // namespace

int ExposeAnimationLayer_GetLengthOfName(ExposeAnimationLayer* layer)
{
    return TolvaneGuarded("ExposeAnimationLayer_GetLengthOfName", 0, [&] {
        return TolvaneLiveOrLine(layer, "ERROR: ExposeAnimationLayer::GetLengthOfName _animLayer is null\n")
                   ? layer->GetLengthOfName()
                   : 0;
    });
}

bool ExposeAnimationLayer_CopyNameToBuffer(ExposeAnimationLayer* layer, char* buffer, int size)
{
    return TolvaneGuarded("ExposeAnimationLayer_CopyNameToBuffer", false,
                          [&] { return AnimLayerHandle(layer).CopyNameToBuffer(buffer, size); });
}
