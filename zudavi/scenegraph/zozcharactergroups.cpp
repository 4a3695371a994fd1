// The character's node names and the thirteen groups that hold them, with the file version each node came in.

#include "zudavi/scenegraph/zozcharacter.h"

#include <cstring>

namespace zudavi {

// Translates between a character node's id, its name, its position (group plus index) and its
// version. The constant tables are the only data source, and two parallel arrays, one of lengths
// and one of table pointers, let code reach them by group number. Lookups by group and index read
// the tables directly, lookups by name scan them in group order, and lookups by id go through a
// reverse table built from them on first use. The reference node belongs to no group, so the
// lookups that support it handle it separately. Failure is reported by a return value, with output
// arguments left unchanged.
const ZozCharacterGroupElement ZozCharacter::sBaseNodeId[] = {
    {ZozCharacter::eCharacterHips, "Hips", 4000},
    {ZozCharacter::eCharacterLeftUpLeg, "LeftUpLeg", 4000},
    {ZozCharacter::eCharacterLeftLeg, "LeftLeg", 4000},
    {ZozCharacter::eCharacterLeftFoot, "LeftFoot", 4000},
    {ZozCharacter::eCharacterRightUpLeg, "RightUpLeg", 4000},
    {ZozCharacter::eCharacterRightLeg, "RightLeg", 4000},
    {ZozCharacter::eCharacterRightFoot, "RightFoot", 4000},
    {ZozCharacter::eCharacterSpine, "Spine", 4000},
    {ZozCharacter::eCharacterLeftArm, "LeftArm", 4000},
    {ZozCharacter::eCharacterLeftForeArm, "LeftForeArm", 4000},
    {ZozCharacter::eCharacterLeftHand, "LeftHand", 4000},
    {ZozCharacter::eCharacterRightArm, "RightArm", 4000},
    {ZozCharacter::eCharacterRightForeArm, "RightForeArm", 4000},
    {ZozCharacter::eCharacterRightHand, "RightHand", 4000},
    {ZozCharacter::eCharacterHead, "Head", 4000},
};

// Versions are mixed within this group: the first five entries carry 4000 and the last four 4500.
// A version therefore has to be read from the entry itself and cannot be inferred from the group.
// "Neck" stands here at index 4, while the numbered necks have a group of their own.
const ZozCharacterGroupElement ZozCharacter::sAuxiliaryNodeId[] = {
    {ZozCharacter::eCharacterLeftToeBase, "LeftToeBase", 4000},
    {ZozCharacter::eCharacterRightToeBase, "RightToeBase", 4000},
    {ZozCharacter::eCharacterLeftShoulder, "LeftShoulder", 4000},
    {ZozCharacter::eCharacterRightShoulder, "RightShoulder", 4000},
    {ZozCharacter::eCharacterNeck, "Neck", 4000},
    {ZozCharacter::eCharacterLeftFingerBase, "LeftFingerBase", 4500},
    {ZozCharacter::eCharacterRightFingerBase, "RightFingerBase", 4500},
    {ZozCharacter::eCharacterLeftShoulderExtra, "LeftShoulderExtra", 4500},
    {ZozCharacter::eCharacterRightShoulderExtra, "RightShoulderExtra", 4500},
};

// Continues the chain whose first link, "Spine", is in the base group. Numbering starts at 1 but
// indices start at 0, so SpineN is at index N - 1; "Spine5", for example, is at index 4.
const ZozCharacterGroupElement ZozCharacter::sSpineNodeId[] = {
    {ZozCharacter::eCharacterSpine1, "Spine1", 4000}, {ZozCharacter::eCharacterSpine2, "Spine2", 4000},
    {ZozCharacter::eCharacterSpine3, "Spine3", 4000}, {ZozCharacter::eCharacterSpine4, "Spine4", 4000},
    {ZozCharacter::eCharacterSpine5, "Spine5", 4000}, {ZozCharacter::eCharacterSpine6, "Spine6", 4000},
    {ZozCharacter::eCharacterSpine7, "Spine7", 4000}, {ZozCharacter::eCharacterSpine8, "Spine8", 4000},
    {ZozCharacter::eCharacterSpine9, "Spine9", 4000},
};

// The first eight entries and each leaf block of eight share one limb order, but the Ex block at
// indices 8 to 15 puts each forearm before its arm. Adding 8 to a plain roll's index therefore
// doesn't always give its Ex partner: LeftArmRoll is at 4, LeftArmRollEx at 13. Leaf entries start
// at 16 and follow 16 + 8 * (number - 1) + limb, so LeafRightArmRoll3, with limb position 6, is at
// 16 + 16 + 6 = 38.
const ZozCharacterGroupElement ZozCharacter::sRollNodeId[] = {
    {ZozCharacter::eCharacterLeftUpLegRoll, "LeftUpLegRoll", 4000},
    {ZozCharacter::eCharacterLeftLegRoll, "LeftLegRoll", 4000},
    {ZozCharacter::eCharacterRightUpLegRoll, "RightUpLegRoll", 4000},
    {ZozCharacter::eCharacterRightLegRoll, "RightLegRoll", 4000},
    {ZozCharacter::eCharacterLeftArmRoll, "LeftArmRoll", 4000},
    {ZozCharacter::eCharacterLeftForeArmRoll, "LeftForeArmRoll", 4000},
    {ZozCharacter::eCharacterRightArmRoll, "RightArmRoll", 4000},
    {ZozCharacter::eCharacterRightForeArmRoll, "RightForeArmRoll", 4000},
    {ZozCharacter::eCharacterLeftUpLegRollEx, "LeftUpLegRollEx", 4600},
    {ZozCharacter::eCharacterLeftLegRollEx, "LeftLegRollEx", 4600},
    {ZozCharacter::eCharacterRightUpLegRollEx, "RightUpLegRollEx", 4600},
    {ZozCharacter::eCharacterRightLegRollEx, "RightLegRollEx", 4600},
    {ZozCharacter::eCharacterLeftForeArmRollEx, "LeftForeArmRollEx", 4600},
    {ZozCharacter::eCharacterLeftArmRollEx, "LeftArmRollEx", 4600},
    {ZozCharacter::eCharacterRightForeArmRollEx, "RightForeArmRollEx", 4600},
    {ZozCharacter::eCharacterRightArmRollEx, "RightArmRollEx", 4600},
    {ZozCharacter::eCharacterLeafLeftUpLegRoll1, "LeafLeftUpLegRoll1", 2016500},
    {ZozCharacter::eCharacterLeafLeftLegRoll1, "LeafLeftLegRoll1", 2016500},
    {ZozCharacter::eCharacterLeafRightUpLegRoll1, "LeafRightUpLegRoll1", 2016500},
    {ZozCharacter::eCharacterLeafRightLegRoll1, "LeafRightLegRoll1", 2016500},
    {ZozCharacter::eCharacterLeafLeftArmRoll1, "LeafLeftArmRoll1", 2016500},
    {ZozCharacter::eCharacterLeafLeftForeArmRoll1, "LeafLeftForeArmRoll1", 2016500},
    {ZozCharacter::eCharacterLeafRightArmRoll1, "LeafRightArmRoll1", 2016500},
    {ZozCharacter::eCharacterLeafRightForeArmRoll1, "LeafRightForeArmRoll1", 2016500},
    {ZozCharacter::eCharacterLeafLeftUpLegRoll2, "LeafLeftUpLegRoll2", 2016500},
    {ZozCharacter::eCharacterLeafLeftLegRoll2, "LeafLeftLegRoll2", 2016500},
    {ZozCharacter::eCharacterLeafRightUpLegRoll2, "LeafRightUpLegRoll2", 2016500},
    {ZozCharacter::eCharacterLeafRightLegRoll2, "LeafRightLegRoll2", 2016500},
    {ZozCharacter::eCharacterLeafLeftArmRoll2, "LeafLeftArmRoll2", 2016500},
    {ZozCharacter::eCharacterLeafLeftForeArmRoll2, "LeafLeftForeArmRoll2", 2016500},
    {ZozCharacter::eCharacterLeafRightArmRoll2, "LeafRightArmRoll2", 2016500},
    {ZozCharacter::eCharacterLeafRightForeArmRoll2, "LeafRightForeArmRoll2", 2016500},
    {ZozCharacter::eCharacterLeafLeftUpLegRoll3, "LeafLeftUpLegRoll3", 2016500},
    {ZozCharacter::eCharacterLeafLeftLegRoll3, "LeafLeftLegRoll3", 2016500},
    {ZozCharacter::eCharacterLeafRightUpLegRoll3, "LeafRightUpLegRoll3", 2016500},
    {ZozCharacter::eCharacterLeafRightLegRoll3, "LeafRightLegRoll3", 2016500},
    {ZozCharacter::eCharacterLeafLeftArmRoll3, "LeafLeftArmRoll3", 2016500},
    {ZozCharacter::eCharacterLeafLeftForeArmRoll3, "LeafLeftForeArmRoll3", 2016500},
    {ZozCharacter::eCharacterLeafRightArmRoll3, "LeafRightArmRoll3", 2016500},
    {ZozCharacter::eCharacterLeafRightForeArmRoll3, "LeafRightForeArmRoll3", 2016500},
    {ZozCharacter::eCharacterLeafLeftUpLegRoll4, "LeafLeftUpLegRoll4", 2016500},
    {ZozCharacter::eCharacterLeafLeftLegRoll4, "LeafLeftLegRoll4", 2016500},
    {ZozCharacter::eCharacterLeafRightUpLegRoll4, "LeafRightUpLegRoll4", 2016500},
    {ZozCharacter::eCharacterLeafRightLegRoll4, "LeafRightLegRoll4", 2016500},
    {ZozCharacter::eCharacterLeafLeftArmRoll4, "LeafLeftArmRoll4", 2016500},
    {ZozCharacter::eCharacterLeafLeftForeArmRoll4, "LeafLeftForeArmRoll4", 2016500},
    {ZozCharacter::eCharacterLeafRightArmRoll4, "LeafRightArmRoll4", 2016500},
    {ZozCharacter::eCharacterLeafRightForeArmRoll4, "LeafRightForeArmRoll4", 2016500},
    {ZozCharacter::eCharacterLeafLeftUpLegRoll5, "LeafLeftUpLegRoll5", 2016500},
    {ZozCharacter::eCharacterLeafLeftLegRoll5, "LeafLeftLegRoll5", 2016500},
    {ZozCharacter::eCharacterLeafRightUpLegRoll5, "LeafRightUpLegRoll5", 2016500},
    {ZozCharacter::eCharacterLeafRightLegRoll5, "LeafRightLegRoll5", 2016500},
    {ZozCharacter::eCharacterLeafLeftArmRoll5, "LeafLeftArmRoll5", 2016500},
    {ZozCharacter::eCharacterLeafLeftForeArmRoll5, "LeafLeftForeArmRoll5", 2016500},
    {ZozCharacter::eCharacterLeafRightArmRoll5, "LeafRightArmRoll5", 2016500},
    {ZozCharacter::eCharacterLeafRightForeArmRoll5, "LeafRightForeArmRoll5", 2016500},
};

// A group with a single entry, so 0 is its only valid index.
const ZozCharacterGroupElement ZozCharacter::sSpecialNodeId[] = {
    {ZozCharacter::eCharacterHipsTranslation, "HipsTranslation", 4000},
};

// The joints of one finger are not contiguous. Indices 0 to 14 hold joints 1 to 3 of five fingers,
// and the 4500 entries follow from index 15: an InHand and a fourth joint for each of those
// fingers, then the extra finger complete at 25 to 29. LeftHandIndex1 to 3 are thus at 3 to 5, but
// LeftInHandIndex is at 17 and LeftHandIndex4 at 18.
const ZozCharacterGroupElement ZozCharacter::sLeftHandNodeId[] = {
    {ZozCharacter::eCharacterLeftHandThumb1, "LeftHandThumb1", 4000},
    {ZozCharacter::eCharacterLeftHandThumb2, "LeftHandThumb2", 4000},
    {ZozCharacter::eCharacterLeftHandThumb3, "LeftHandThumb3", 4000},
    {ZozCharacter::eCharacterLeftHandIndex1, "LeftHandIndex1", 4000},
    {ZozCharacter::eCharacterLeftHandIndex2, "LeftHandIndex2", 4000},
    {ZozCharacter::eCharacterLeftHandIndex3, "LeftHandIndex3", 4000},
    {ZozCharacter::eCharacterLeftHandMiddle1, "LeftHandMiddle1", 4000},
    {ZozCharacter::eCharacterLeftHandMiddle2, "LeftHandMiddle2", 4000},
    {ZozCharacter::eCharacterLeftHandMiddle3, "LeftHandMiddle3", 4000},
    {ZozCharacter::eCharacterLeftHandRing1, "LeftHandRing1", 4000},
    {ZozCharacter::eCharacterLeftHandRing2, "LeftHandRing2", 4000},
    {ZozCharacter::eCharacterLeftHandRing3, "LeftHandRing3", 4000},
    {ZozCharacter::eCharacterLeftHandPinky1, "LeftHandPinky1", 4000},
    {ZozCharacter::eCharacterLeftHandPinky2, "LeftHandPinky2", 4000},
    {ZozCharacter::eCharacterLeftHandPinky3, "LeftHandPinky3", 4000},
    {ZozCharacter::eCharacterLeftInHandThumb, "LeftInHandThumb", 4500},
    {ZozCharacter::eCharacterLeftHandThumb4, "LeftHandThumb4", 4500},
    {ZozCharacter::eCharacterLeftInHandIndex, "LeftInHandIndex", 4500},
    {ZozCharacter::eCharacterLeftHandIndex4, "LeftHandIndex4", 4500},
    {ZozCharacter::eCharacterLeftInHandMiddle, "LeftInHandMiddle", 4500},
    {ZozCharacter::eCharacterLeftHandMiddle4, "LeftHandMiddle4", 4500},
    {ZozCharacter::eCharacterLeftInHandRing, "LeftInHandRing", 4500},
    {ZozCharacter::eCharacterLeftHandRing4, "LeftHandRing4", 4500},
    {ZozCharacter::eCharacterLeftInHandPinky, "LeftInHandPinky", 4500},
    {ZozCharacter::eCharacterLeftHandPinky4, "LeftHandPinky4", 4500},
    {ZozCharacter::eCharacterLeftInHandExtraFinger, "LeftInHandExtraFinger", 4500},
    {ZozCharacter::eCharacterLeftHandExtraFinger1, "LeftHandExtraFinger1", 4500},
    {ZozCharacter::eCharacterLeftHandExtraFinger2, "LeftHandExtraFinger2", 4500},
    {ZozCharacter::eCharacterLeftHandExtraFinger3, "LeftHandExtraFinger3", 4500},
    {ZozCharacter::eCharacterLeftHandExtraFinger4, "LeftHandExtraFinger4", 4500},
};

// Keeps the same order as the left hand table, so an index names the same joint on the opposite
// side in both. Index 18 is LeftHandIndex4 there and RightHandIndex4 here. An entry added or moved
// in one table has to be matched in the other to keep this.
const ZozCharacterGroupElement ZozCharacter::sRightHandNodeId[] = {
    {ZozCharacter::eCharacterRightHandThumb1, "RightHandThumb1", 4000},
    {ZozCharacter::eCharacterRightHandThumb2, "RightHandThumb2", 4000},
    {ZozCharacter::eCharacterRightHandThumb3, "RightHandThumb3", 4000},
    {ZozCharacter::eCharacterRightHandIndex1, "RightHandIndex1", 4000},
    {ZozCharacter::eCharacterRightHandIndex2, "RightHandIndex2", 4000},
    {ZozCharacter::eCharacterRightHandIndex3, "RightHandIndex3", 4000},
    {ZozCharacter::eCharacterRightHandMiddle1, "RightHandMiddle1", 4000},
    {ZozCharacter::eCharacterRightHandMiddle2, "RightHandMiddle2", 4000},
    {ZozCharacter::eCharacterRightHandMiddle3, "RightHandMiddle3", 4000},
    {ZozCharacter::eCharacterRightHandRing1, "RightHandRing1", 4000},
    {ZozCharacter::eCharacterRightHandRing2, "RightHandRing2", 4000},
    {ZozCharacter::eCharacterRightHandRing3, "RightHandRing3", 4000},
    {ZozCharacter::eCharacterRightHandPinky1, "RightHandPinky1", 4000},
    {ZozCharacter::eCharacterRightHandPinky2, "RightHandPinky2", 4000},
    {ZozCharacter::eCharacterRightHandPinky3, "RightHandPinky3", 4000},
    {ZozCharacter::eCharacterRightInHandThumb, "RightInHandThumb", 4500},
    {ZozCharacter::eCharacterRightHandThumb4, "RightHandThumb4", 4500},
    {ZozCharacter::eCharacterRightInHandIndex, "RightInHandIndex", 4500},
    {ZozCharacter::eCharacterRightHandIndex4, "RightHandIndex4", 4500},
    {ZozCharacter::eCharacterRightInHandMiddle, "RightInHandMiddle", 4500},
    {ZozCharacter::eCharacterRightHandMiddle4, "RightHandMiddle4", 4500},
    {ZozCharacter::eCharacterRightInHandRing, "RightInHandRing", 4500},
    {ZozCharacter::eCharacterRightHandRing4, "RightHandRing4", 4500},
    {ZozCharacter::eCharacterRightInHandPinky, "RightInHandPinky", 4500},
    {ZozCharacter::eCharacterRightHandPinky4, "RightHandPinky4", 4500},
    {ZozCharacter::eCharacterRightInHandExtraFinger, "RightInHandExtraFinger", 4500},
    {ZozCharacter::eCharacterRightHandExtraFinger1, "RightHandExtraFinger1", 4500},
    {ZozCharacter::eCharacterRightHandExtraFinger2, "RightHandExtraFinger2", 4500},
    {ZozCharacter::eCharacterRightHandExtraFinger3, "RightHandExtraFinger3", 4500},
    {ZozCharacter::eCharacterRightHandExtraFinger4, "RightHandExtraFinger4", 4500},
};

// Numbering starts at 0 here, unlike the spine and neck groups, so the number in the name equals
// the index.
const ZozCharacterGroupElement ZozCharacter::sPropsNodeId[] = {
    {ZozCharacter::eCharacterProps0, "Props0", 4000}, {ZozCharacter::eCharacterProps1, "Props1", 4000},
    {ZozCharacter::eCharacterProps2, "Props2", 4000}, {ZozCharacter::eCharacterProps3, "Props3", 4000},
    {ZozCharacter::eCharacterProps4, "Props4", 4000},
};

// Three entries per limb, in the order left leg, right leg, left arm, right arm. The index is 3 *
// limb + joint, so GameModeParentRightElbow, the second joint of limb 3, is at 3 * 3 + 1 = 10.
const ZozCharacterGroupElement ZozCharacter::sGameModeParentNodeId[] = {
    {ZozCharacter::eCharacterGameModeParentLeftHipRoll, "GameModeParentLeftHipRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentLeftKnee, "GameModeParentLeftKnee", 4000},
    {ZozCharacter::eCharacterGameModeParentLeftKneeRoll, "GameModeParentLeftKneeRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentRightHipRoll, "GameModeParentRightHipRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentRightKnee, "GameModeParentRightKnee", 4000},
    {ZozCharacter::eCharacterGameModeParentRightKneeRoll, "GameModeParentRightKneeRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentLeftShoulderRoll, "GameModeParentLeftShoulderRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentLeftElbow, "GameModeParentLeftElbow", 4000},
    {ZozCharacter::eCharacterGameModeParentLeftElbowRoll, "GameModeParentLeftElbowRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentRightShoulderRoll, "GameModeParentRightShoulderRoll", 4000},
    {ZozCharacter::eCharacterGameModeParentRightElbow, "GameModeParentRightElbow", 4000},
    {ZozCharacter::eCharacterGameModeParentRightElbowRoll, "GameModeParentRightElbowRoll", 4000},
};

// NeckN is at index N - 1. These entries carry 4500, while the plain "Neck" in the auxiliary group
// carries 4000, so the two can give different answers to a version query.
const ZozCharacterGroupElement ZozCharacter::sNeckNodeId[] = {
    {ZozCharacter::eCharacterNeck1, "Neck1", 4500}, {ZozCharacter::eCharacterNeck2, "Neck2", 4500},
    {ZozCharacter::eCharacterNeck3, "Neck3", 4500}, {ZozCharacter::eCharacterNeck4, "Neck4", 4500},
    {ZozCharacter::eCharacterNeck5, "Neck5", 4500}, {ZozCharacter::eCharacterNeck6, "Neck6", 4500},
    {ZozCharacter::eCharacterNeck7, "Neck7", 4500}, {ZozCharacter::eCharacterNeck8, "Neck8", 4500},
    {ZozCharacter::eCharacterNeck9, "Neck9", 4500},
};

// Unlike the hand tables, each toe's five nodes are contiguous here, with the InFoot node first
// and then joints 1 to 4. The index is 5 * toe + joint, counting InFoot as joint 0: LeftFootRing2
// is at 5 * 3 + 2 = 17.
const ZozCharacterGroupElement ZozCharacter::sLeftFootNodeId[] = {
    {ZozCharacter::eCharacterLeftInFootThumb, "LeftInFootThumb", 4500},
    {ZozCharacter::eCharacterLeftFootThumb1, "LeftFootThumb1", 4500},
    {ZozCharacter::eCharacterLeftFootThumb2, "LeftFootThumb2", 4500},
    {ZozCharacter::eCharacterLeftFootThumb3, "LeftFootThumb3", 4500},
    {ZozCharacter::eCharacterLeftFootThumb4, "LeftFootThumb4", 4500},
    {ZozCharacter::eCharacterLeftInFootIndex, "LeftInFootIndex", 4500},
    {ZozCharacter::eCharacterLeftFootIndex1, "LeftFootIndex1", 4500},
    {ZozCharacter::eCharacterLeftFootIndex2, "LeftFootIndex2", 4500},
    {ZozCharacter::eCharacterLeftFootIndex3, "LeftFootIndex3", 4500},
    {ZozCharacter::eCharacterLeftFootIndex4, "LeftFootIndex4", 4500},
    {ZozCharacter::eCharacterLeftInFootMiddle, "LeftInFootMiddle", 4500},
    {ZozCharacter::eCharacterLeftFootMiddle1, "LeftFootMiddle1", 4500},
    {ZozCharacter::eCharacterLeftFootMiddle2, "LeftFootMiddle2", 4500},
    {ZozCharacter::eCharacterLeftFootMiddle3, "LeftFootMiddle3", 4500},
    {ZozCharacter::eCharacterLeftFootMiddle4, "LeftFootMiddle4", 4500},
    {ZozCharacter::eCharacterLeftInFootRing, "LeftInFootRing", 4500},
    {ZozCharacter::eCharacterLeftFootRing1, "LeftFootRing1", 4500},
    {ZozCharacter::eCharacterLeftFootRing2, "LeftFootRing2", 4500},
    {ZozCharacter::eCharacterLeftFootRing3, "LeftFootRing3", 4500},
    {ZozCharacter::eCharacterLeftFootRing4, "LeftFootRing4", 4500},
    {ZozCharacter::eCharacterLeftInFootPinky, "LeftInFootPinky", 4500},
    {ZozCharacter::eCharacterLeftFootPinky1, "LeftFootPinky1", 4500},
    {ZozCharacter::eCharacterLeftFootPinky2, "LeftFootPinky2", 4500},
    {ZozCharacter::eCharacterLeftFootPinky3, "LeftFootPinky3", 4500},
    {ZozCharacter::eCharacterLeftFootPinky4, "LeftFootPinky4", 4500},
    {ZozCharacter::eCharacterLeftInFootExtraFinger, "LeftInFootExtraFinger", 4500},
    {ZozCharacter::eCharacterLeftFootExtraFinger1, "LeftFootExtraFinger1", 4500},
    {ZozCharacter::eCharacterLeftFootExtraFinger2, "LeftFootExtraFinger2", 4500},
    {ZozCharacter::eCharacterLeftFootExtraFinger3, "LeftFootExtraFinger3", 4500},
    {ZozCharacter::eCharacterLeftFootExtraFinger4, "LeftFootExtraFinger4", 4500},
};

// Mirrors the left foot table entry by entry, so equal indices give the same joint on the other
// foot; index 17 is RightFootRing2.
const ZozCharacterGroupElement ZozCharacter::sRightFootNodeId[] = {
    {ZozCharacter::eCharacterRightInFootThumb, "RightInFootThumb", 4500},
    {ZozCharacter::eCharacterRightFootThumb1, "RightFootThumb1", 4500},
    {ZozCharacter::eCharacterRightFootThumb2, "RightFootThumb2", 4500},
    {ZozCharacter::eCharacterRightFootThumb3, "RightFootThumb3", 4500},
    {ZozCharacter::eCharacterRightFootThumb4, "RightFootThumb4", 4500},
    {ZozCharacter::eCharacterRightInFootIndex, "RightInFootIndex", 4500},
    {ZozCharacter::eCharacterRightFootIndex1, "RightFootIndex1", 4500},
    {ZozCharacter::eCharacterRightFootIndex2, "RightFootIndex2", 4500},
    {ZozCharacter::eCharacterRightFootIndex3, "RightFootIndex3", 4500},
    {ZozCharacter::eCharacterRightFootIndex4, "RightFootIndex4", 4500},
    {ZozCharacter::eCharacterRightInFootMiddle, "RightInFootMiddle", 4500},
    {ZozCharacter::eCharacterRightFootMiddle1, "RightFootMiddle1", 4500},
    {ZozCharacter::eCharacterRightFootMiddle2, "RightFootMiddle2", 4500},
    {ZozCharacter::eCharacterRightFootMiddle3, "RightFootMiddle3", 4500},
    {ZozCharacter::eCharacterRightFootMiddle4, "RightFootMiddle4", 4500},
    {ZozCharacter::eCharacterRightInFootRing, "RightInFootRing", 4500},
    {ZozCharacter::eCharacterRightFootRing1, "RightFootRing1", 4500},
    {ZozCharacter::eCharacterRightFootRing2, "RightFootRing2", 4500},
    {ZozCharacter::eCharacterRightFootRing3, "RightFootRing3", 4500},
    {ZozCharacter::eCharacterRightFootRing4, "RightFootRing4", 4500},
    {ZozCharacter::eCharacterRightInFootPinky, "RightInFootPinky", 4500},
    {ZozCharacter::eCharacterRightFootPinky1, "RightFootPinky1", 4500},
    {ZozCharacter::eCharacterRightFootPinky2, "RightFootPinky2", 4500},
    {ZozCharacter::eCharacterRightFootPinky3, "RightFootPinky3", 4500},
    {ZozCharacter::eCharacterRightFootPinky4, "RightFootPinky4", 4500},
    {ZozCharacter::eCharacterRightInFootExtraFinger, "RightInFootExtraFinger", 4500},
    {ZozCharacter::eCharacterRightFootExtraFinger1, "RightFootExtraFinger1", 4500},
    {ZozCharacter::eCharacterRightFootExtraFinger2, "RightFootExtraFinger2", 4500},
    {ZozCharacter::eCharacterRightFootExtraFinger3, "RightFootExtraFinger3", 4500},
    {ZozCharacter::eCharacterRightFootExtraFinger4, "RightFootExtraFinger4", 4500},
};

// Left comes before right in both pairs, with the feet at indices 0 and 1 and the hands at 2 and
// 3.
const ZozCharacterGroupElement ZozCharacter::sFloorContactId[] = {
    {ZozCharacter::eCharacterLeftFloorContact, "LeftFloorContact", 4000},
    {ZozCharacter::eCharacterRightFloorContact, "RightFloorContact", 4000},
    {ZozCharacter::eCharacterLeftHandFloorContact, "LeftHandFloorContact", 4000},
    {ZozCharacter::eCharacterRightHandFloorContact, "RightHandFloorContact", 4000},
};

// These lengths are written by hand and must change together with the tables. A count that is too
// large makes the loops and index lookups read past the end of a table; one that is too small
// hides the last entries from each kind of lookup. The counts add up to 240, which together with
// the reference node accounts for the 241 ids in 0..240.
const int ZozCharacter::sCharacterGroupCount[ZozCharacter::sGroupCount] = {15, 9,  9, 56, 1,  30, 30,
                                                                           5,  12, 9, 30, 30, 4};

// The position in this list is the group number, so its order must agree with both the counts
// above and the values of EGroupId. Swapping two entries here alone would pair a table with
// another table's length: the 1-entry special table under the count of 56, for instance, would be
// read far past its end.
const ZozCharacterGroupElement* const ZozCharacter::sCharacterGroupElementByIndex[ZozCharacter::sGroupCount] = {
    sBaseNodeId,     sAuxiliaryNodeId, sSpineNodeId,   sRollNodeId,           sSpecialNodeId,
    sLeftHandNodeId, sRightHandNodeId, sPropsNodeId,   sGameModeParentNodeId, sNeckNodeId,
    sLeftFootNodeId, sRightFootNodeId, sFloorContactId};

namespace {

// The reference node's name and version live here because it has no table entry to supply them. A
// search by group or by index therefore doesn't find it.
const char kCharacterGroupsReferenceName[] = "Reference";
const int kCharacterGroupsReferenceVersion = 4000;

// Shared bounds check behind the three ByIndex getters, which each turn its null into their own
// failure value. With group 0, index 14 yields the entry for "Head" and index 15 yields null. The
// result points into the constant table, so it stays valid and must not be freed.
const ZozCharacterGroupElement* CharacterGroupsElementAt(ZozCharacter::EGroupId group, int index)
{
    // A negative group becomes a very large unsigned number, so the one comparison below rejects
    // values that are too low as well as too high.
    const unsigned int g = static_cast<unsigned int>(group);
    // The group test has to come first: the last condition uses g as a subscript and is evaluated
    // only when the earlier ones have passed.
    if (g >= static_cast<unsigned int>(ZozCharacter::sGroupCount) || index < 0 ||
        index >= ZozCharacter::sCharacterGroupCount[g])
        return nullptr;
    return &ZozCharacter::sCharacterGroupElementByIndex[g][index];
}

// Where each node id stands: group and index, or group -1 for 67.
struct CharacterGroupsPlace
{
    // Group number as used to subscript the two by-group arrays; a negative value is the mark that
    // CharacterGroupsPlaceOf tests for.
    int mGroup;
    // Zero-based position within the group's table, meaningful only when mGroup is not negative.
    int mIndex;
};

// Returns the reverse table, indexed by node id, that spares lookups by id a search through the
// groups. For example, LeftForeArm is entry 9 of group 0, so its slot holds {0, 9}. Callers must
// check the id's range before subscripting.
const CharacterGroupsPlace* CharacterGroupsPlaces()
{
    // A function-local static is constructed once, on the first call, and the language makes that
    // construction safe when several threads arrive together. Later calls only return the array.
    // Because it is filled once, the table relies on the group tables being constant.
    static const struct Table
    {
        CharacterGroupsPlace mPlaces[ZozCharacter::sNodeIdCount];
        Table()
        {
            // This must run before the tables are entered. Static storage starts zeroed, so
            // without it an id that no group lists would hold {0, 0} and be taken for "Hips", the
            // first entry of group 0.
            for (CharacterGroupsPlace& place : mPlaces)
                place = {-1, -1};
            // Each node id is used as a subscript, so every id in the tables must be below
            // sNodeIdCount, or this writes outside the array. If an id were listed twice, the
            // later entry would overwrite the earlier one, whereas a search by name stops at the
            // first match.
            for (int g = 0; g < ZozCharacter::sGroupCount; ++g)
                for (int i = 0; i < ZozCharacter::sCharacterGroupCount[g]; ++i)
                    mPlaces[ZozCharacter::sCharacterGroupElementByIndex[g][i].mNodeId] = {g, i};
        }
    } sTable;
    return sTable.mPlaces;
}

// The place of a node id; null for 67 and for ids outside 0..240. Ids compare as unsigned numbers, so a negative
// id counts as too large.
const CharacterGroupsPlace* CharacterGroupsPlaceOf(ZozCharacter::ENodeId id)
{
    // The last id is itself valid, hence the comparison with > and not >=. The array must
    // therefore have at least eCharacterLastNodeId + 1 slots.
    if (static_cast<unsigned int>(id) > static_cast<unsigned int>(ZozCharacter::eCharacterLastNodeId))
        return nullptr;
    const CharacterGroupsPlace* place = &CharacterGroupsPlaces()[id];
    // An id can be in range and still have no place; turning that case into null lets callers make
    // a single test for both failures.
    return place->mGroup >= 0 ? place : nullptr;
}

// Goes from id to place and from place to table entry, at constant cost. It returns null for
// eCharacterReference too, so callers that want to support that node must deal with it before
// calling.
const ZozCharacterGroupElement* CharacterGroupsElementOf(ZozCharacter::ENodeId id)
{
    const CharacterGroupsPlace* place = CharacterGroupsPlaceOf(id);
    return place ? &ZozCharacter::sCharacterGroupElementByIndex[place->mGroup][place->mIndex] : nullptr;
}

} // namespace

// An unknown group counts as empty and gives 0, so a caller looping from 0 up to this count makes
// no passes and needs no separate check of the group.
int ZozCharacter::GetCharacterGroupCount(EGroupId group)
{
    const unsigned int g = static_cast<unsigned int>(group);
    return g < static_cast<unsigned int>(sGroupCount) ? sCharacterGroupCount[g] : 0;
}

// Failure is -1 because 0 is within the range of real ids. Passing that -1 on to a lookup by id
// fails there as well, since it compares as too large.
ZozCharacter::ENodeId ZozCharacter::GetCharacterGroupElementByIndex(EGroupId group, int index)
{
    const ZozCharacterGroupElement* element = CharacterGroupsElementAt(group, index);
    return element ? element->mNodeId : static_cast<ENodeId>(-1);
}

// The returned text belongs to the constant tables, so the caller neither frees nor copies it to
// keep it. Null means that the group or the index is out of range.
const char* ZozCharacter::GetCharacterGroupNameByIndex(EGroupId group, int index)
{
    const ZozCharacterGroupElement* element = CharacterGroupsElementAt(group, index);
    return element ? element->mName : nullptr;
}

// 0 can serve as the failure value because no table entry has that version. The answer is per
// entry: in group 1, index 4 gives 4000 and index 5 gives 4500.
int ZozCharacter::GetCharacterGroupVersionByIndex(EGroupId group, int index)
{
    const ZozCharacterGroupElement* element = CharacterGroupsElementAt(group, index);
    return element ? element->mVersion : 0;
}

// Scans the groups in ascending order and stops at the first exact, case-sensitive match, so
// "hips" does not find "Hips". group is both input and output: its incoming value is read only
// when limitToGroup is set, and it is overwritten on success. On failure neither output changes.
// "Reference" is not found here, as it is in no group.
bool ZozCharacter::FindCharacterGroupIndexByName(const char* name, bool limitToGroup, EGroupId& group, int& index)
{
    if (!name)
        return false;
    // With the flag set, group is the last group searched, not the only one. Given group 4, "Neck"
    // is still found in group 1, while "Neck1" in group 9 is not. A group at or beyond the last
    // one leaves the full range in place, and a negative one makes the loop run zero times, so the
    // result is false.
    int last = sGroupCount - 1;
    if (limitToGroup && group < last)
        last = group;
    for (int g = 0; g <= last; ++g) {
        const ZozCharacterGroupElement* elements = sCharacterGroupElementByIndex[g];
        for (int i = 0; i < sCharacterGroupCount[g]; ++i) {
            if (std::strcmp(elements[i].mName, name) == 0) {
                // Overwriting group here cannot disturb the search, because its incoming value was
                // already taken into last before the loop.
                group = static_cast<EGroupId>(g);
                index = i;
                return true;
            }
        }
    }
    return false;
}

// The inverse of GetCharacterGroupElementByIndex, answered from the reverse table without a
// search. LeftFootRing2, for example, gives group 10 and index 17. It returns false for
// eCharacterReference, which has an id but no position, so false does not by itself mean that the
// id is invalid.
bool ZozCharacter::GetCharacterGroupIndexByElement(ENodeId id, EGroupId& group, int& index)
{
    const CharacterGroupsPlace* place = CharacterGroupsPlaceOf(id);
    if (!place)
        return false;
    group = static_cast<EGroupId>(place->mGroup);
    index = place->mIndex;
    return true;
}

// Unlike the ByIndex variant, this reports failure through the return value and leaves version
// untouched, so a caller must test the result before using it.
bool ZozCharacter::GetCharacterGroupVersionByElement(ENodeId id, int& version)
{
    // This has to be answered before the table lookup, which yields null for the reference node
    // and would make the function return false.
    if (id == eCharacterReference) {
        version = kCharacterGroupsReferenceVersion;
        return true;
    }
    const ZozCharacterGroupElement* element = CharacterGroupsElementOf(id);
    if (!element)
        return false;
    version = element->mVersion;
    return true;
}

// Tries the group tables first and the reference name last. The order affects only cost, since no
// table holds "Reference". A miss compares against the name of each table entry, so callers with
// many names pay for a linear scan each time. id is written only on success.
bool ZozCharacter::GetCharacterNodeIdFromNodeName(const char* name, ENodeId& id)
{
    // These starting values don't influence the search, because limitToGroup is passed as false;
    // they are replaced when a match is found.
    EGroupId group = eGroupBase;
    int index = 0;
    if (FindCharacterGroupIndexByName(name, false, group, index)) {
        id = sCharacterGroupElementByIndex[group][index].mNodeId;
        return true;
    }
    // The null test is needed again: the search also returns false for a null name, so control can
    // arrive here with one, and strcmp must not receive it.
    if (name && std::strcmp(name, kCharacterGroupsReferenceName) == 0) {
        id = eCharacterReference;
        return true;
    }
    return false;
}

// The inverse of GetCharacterNodeIdFromNodeName, so a name obtained here leads back to the same
// id. It needs no string comparison, only the reverse table. The pointer stored in name refers to
// constant data that the caller doesn't own.
bool ZozCharacter::GetCharacterNodeNameFromNodeId(ENodeId id, const char*& name)
{
    // Handled ahead of the lookup for the same reason as in GetCharacterGroupVersionByElement: the
    // reference node has no entry from which a name could be read.
    if (id == eCharacterReference) {
        name = kCharacterGroupsReferenceName;
        return true;
    }
    const ZozCharacterGroupElement* element = CharacterGroupsElementOf(id);
    if (!element)
        return false;
    name = element->mName;
    return true;
}

} // namespace zudavi
