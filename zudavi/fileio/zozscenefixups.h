#pragma once
// Post-read steps that every generation reading a scene makes the same way, whatever decides that they run.

namespace zudavi {

class ZozScene;

// Older files link a constraint's constrained objects as destinations of its properties: for every constraint
// of the scene each becomes the property's source instead.
void ZozReverseSceneConstraintLinks(ZozScene& scene);

// A producer camera's node stands where the camera is, unless the node's translation is animated. The value is
// copied: making the node's translation handle refer to the camera's property would leave the node moving the
// camera.
void ZozCopyProducerCameraPositions(ZozScene& scene);

} // namespace zudavi
