#pragma once
// Repairs a read makes once every object and connection is in, the same for each generation that makes them:
// the camera switcher's animated index, the regions of trimmed surfaces, the old-style blend-shape channel
// property and the blend alphas of layered textures. Each reader decides when a repair applies.

namespace zudavi {

class ZozScene;
class ZozShape;
class ZozBlendShapeChannel;
class ZozGeometry;

// The switcher's "Camera Index" counts through its camera-name list in the file and through the scene's cameras
// in memory: its value and keys are translated; indices that name nothing stay.
void ReorderCameraSwitcherIndices(ZozScene& scene);
// Every trimmed surface rebuilds its regions from its boundaries.
void RebuildTrimRegions(ZozScene& scene);
// The old-style channel property, a property of the base geometry (or of its first node) named like the shape:
// its value and its curves in every layer move onto the channel's "DeformPercent", and the property goes.
void MoveShapeChannelProperty(ZozScene& scene, ZozShape& shape, ZozBlendShapeChannel& channel, ZozGeometry& base);
// Every layered texture takes each input's alpha as that input's blend alpha, whatever the file's version.
void RebuildLayeredTextureAlphas(ZozScene& scene);

} // namespace zudavi
