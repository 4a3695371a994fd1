#pragma once
// Pose records of a ZOZ 7 read: bind and rest poses, character poses and selection nodes.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozScene;
class ZozPose;
class ZozCharacterPose;
class ZozProperty;
class ZozSelectionNode;

// The entries of a bind or rest pose; those naming a node the file did not define are skipped. True.
bool ReadPose(ZozReaderZoz7_Impl& reader, ZozScene& scene, ZozPose& pose, bool isBindPose);
// A character pose's own scene; false for the older form, which needs the ZOZ 5 reader, and without a
// "PoseScene" block.
bool ReadCharacterPose(ZozReaderZoz7_Impl& reader, ZozCharacterPose& pose);
// The index-th "P" record of the entered block into a node property: its flags, and its value when it is a
// three-double vector.
bool ReadCharacterPoseNodeProperty(ZozReaderZoz7_Impl& reader, ZozProperty& property, int index);
bool ReadSelectionNode(ZozReaderZoz7_Impl& reader, ZozSelectionNode& node);

} // namespace zudavi
