#pragma once
// A repair the ZOZ 5 and ZOZ 7 readers make alike once a scene is read.

namespace zudavi {

class ZozScene;

// Each producer camera's node stands where its camera is, unless the node's translation is animated.
void ZozCopyProducerCameraPositions(ZozScene& scene);

} // namespace zudavi
