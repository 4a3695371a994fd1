#pragma once
// How the ZOZ 5 and ZOZ 6 readers hang a read "Shape" record on the blend shape they made for its geometry.

namespace zudavi {

class ZozBlendShape;
class ZozGeometry;
class ZozManager;
class ZozShape;

// A new unnamed blend shape deforming the geometry, for its "Shape" records; null when none could be made.
ZozBlendShape* ZozNewBlendShapeFor(ZozManager& manager, ZozGeometry& geometry);

// A new channel of the name on the blend shape, holding the shape as its one target at 100. False, with the
// shape destroyed, when no channel could be made; a shape the channel refuses goes with the channel.
bool ZozAddShapeOnNewChannel(ZozManager& manager, ZozBlendShape& blendShape, ZozShape& shape, const char* channelName);

} // namespace zudavi
