#pragma once
// What a ZOZ 7 read repairs once every object and connection is in: the camera switcher's animated index, the
// regions of trimmed surfaces and the blend-shape targets, which the file keeps as differences from their base.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozScene;
class ZozTakeInfo;

// The switcher's "Camera Index" counts through its camera-name list in the file and through the scene's cameras
// in memory: its value and keys are translated; indices that name nothing stay.
void ReorderCameraSwitcherIndices(ZozReaderZoz7_Impl& reader, ZozScene& scene);
// Every trimmed surface rebuilds its regions from its boundaries.
void RebuildTrimRegions(const ZozReaderZoz7_Impl& reader, ZozScene& scene);
// Every shape becomes a full copy of its base geometry with its differences applied; the old-style channel
// property moves onto its channel's "DeformPercent". Indices outside the base are skipped and reported (code 4).
void RebuildTargetShapes(ZozReaderZoz7_Impl& reader, ZozScene& scene);
// Moves the take's node animation (the stack named like its import name) to its import offset: by the offset
// itself when it is relative, else so that the nodes' animation starts at it; the take's local span moves too.
// The read sequence does not call it. Always true.
bool TimeShiftNodeAnimation(ZozScene& scene, ZozTakeInfo* takeInfo);

} // namespace zudavi
