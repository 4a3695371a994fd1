/*
 * Builds the chain from geometry to blend shape, channel and shape while "Shape" records are read.
 * ZozReadShapeRecords walks the records of the current block and passes each to
 * ZozReadShapeOnNewChannel, which hangs a fresh channel on the blend shape the caller gives. How a
 * shape is filled and a channel named comes in as callbacks.
 */
#include "zudavi/fileio/zozshapechannelread.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi {

ZozBlendShape* ZozNewBlendShapeFor(ZozManager& manager, ZozGeometry& geometry)
{
    ZozBlendShape* blendShape = ZozBlendShape::Create(&manager, "");
    if (blendShape)
        geometry.AddDeformer(blendShape);
    return blendShape;
}

bool ZozReadShapeOnNewChannel(ZozManager& manager, ZozBlendShape& blendShape, const char* shapeName,
                              const char* channelName, const std::function<void(ZozShape&)>& readShape)
{
    ZozShape* shape = ZozShape::Create(&manager, shapeName);
    if (!shape)
        return false;
    readShape(*shape);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(&manager, channelName);
    if (!channel) {
        // There is no channel to carry the shape, so it goes too; the blend shape has not been
        // touched yet.
        shape->Destroy();
        return false;
    }
    blendShape.AddBlendShapeChannel(channel);
    // A refusal drops this pair but still answers true, so the records after it are read.
    if (!channel->AddTargetShape(shape, 100.0)) {
        shape->Destroy();
        channel->Destroy();
    }
    return true;
}

bool ZozReadShapeRecords(ZozIO& io, ZozManager& manager, ZozBlendShape& blendShape,
                         const std::function<ZozString(const ZozString& name, int record)>& channelName,
                         const std::function<void(ZozShape&)>& readShape)
{
    for (int record = 0; io.FieldReadBegin("Shape"); ++record) {
        const ZozString name = ZozObject::StripPrefix(io.FieldReadS());
        const bool made =
            ZozReadShapeOnNewChannel(manager, blendShape, name.Buffer(), channelName(name, record).Buffer(), readShape);
        // The record is left before the result is tested, so a failure does not leave the stream
        // inside it.
        io.FieldReadEnd();
        if (!made)
            return false;
    }
    return true;
}

} // namespace zudavi
