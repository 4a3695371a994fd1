#pragma once
// How the ZOZ 5 and ZOZ 6 readers hang a read "Shape" record on the blend shape they made for its geometry.

#include <functional>

namespace zudavi {

class ZozBlendShape;
class ZozGeometry;
class ZozIO;
class ZozManager;
class ZozString;
class ZozShape;

// A new unnamed blend shape deforming the geometry, for its "Shape" records; null when none could be made.
ZozBlendShape* ZozNewBlendShapeFor(ZozManager& manager, ZozGeometry& geometry);

// For the "Shape" record begun last: a new shape of shapeName, read by readShape, as the one target at 100 of a
// new channel of channelName on the blend shape. False when the shape or the channel could not be made (nothing
// is left of either); a shape the channel refuses goes with the channel.
bool ZozReadShapeOnNewChannel(ZozManager& manager, ZozBlendShape& blendShape, const char* shapeName,
                              const char* channelName, const std::function<void(ZozShape&)>& readShape);

// Every "Shape" record of the current block in turn, each as ZozReadShapeOnNewChannel makes it: the shape is
// named by the record's value without prefix, its channel by channelName(that name, the record's number).
// False at the first record whose shape or channel could not be made.
bool ZozReadShapeRecords(ZozIO& io, ZozManager& manager, ZozBlendShape& blendShape,
                         const std::function<ZozString(const ZozString& name, int record)>& channelName,
                         const std::function<void(ZozShape&)>& readShape);

} // namespace zudavi
