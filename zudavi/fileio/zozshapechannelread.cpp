#include "zudavi/fileio/zozshapechannelread.h"

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi {

bool ZozAddShapeOnNewChannel(ZozManager& manager, ZozBlendShape& blendShape, ZozShape& shape, const char* channelName)
{
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(&manager, channelName);
    if (!channel) {
        shape.Destroy();
        return false;
    }
    blendShape.AddBlendShapeChannel(channel);
    if (!channel->AddTargetShape(&shape, 100.0)) {
        shape.Destroy();
        channel->Destroy();
    }
    return true;
}

} // namespace zudavi
