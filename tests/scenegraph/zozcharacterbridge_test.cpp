/*
 * Pins the bridge that maps solver property names to a character's own value and mode properties,
 * together with a component and a unit. The golden table states the expected content of 243 rows
 * in order, and the first test reads each row by number and compares it field by field, then looks
 * the named properties up on a real character. The other tests cover row numbers outside the table
 * and the lookup by solver name. A null name means that a row has no such property, so the checks
 * keep null apart from text.
 */
#include "zudavi/scenegraph/zozcharacter.h"

#include <gtest/gtest.h>

#include "node_fixture.h"

#include <cstring>

using namespace zudavi;

namespace {

class ZozCharacterBridgeTest : public zudavi_test::NodeTest
{
};

// One expected row. Rows are matched by position, so an inserted, dropped or moved row shifts the
// comparison of the ones after it. Solver names need not be unique: ShoulderCorrection appears
// twice, once for the property of the same name with unit 1 and once for RealisticShoulder with
// unit 6.
struct GoldenRow
{
    // The name the lookup searches for. It is set in every row and may differ from the character's
    // own name, as with ContactSize, which stands for FootContactSize.
    const char* solver;
    // Null where the row has no mode property. It can repeat the value name, as in the
    // FloorContact row, where both are FootFloorContact.
    const char* mode;
    // Null in rows that carry only a mode, such as Mirror with MirrorMode. No row leaves both mode
    // and value null.
    const char* value;
    // Index into a vector property: HipsTOffsetX, HipsTOffsetY and HipsTOffsetZ share the value
    // HipsTOffset and use 0, 1 and 2. Only the HipsTOffset and ChestTOffset rows need more than 0.
    int component;
    // Kept as a plain number from 0 to 6, which lets the table use bare digits; the row test
    // compares it with the enum by value.
    int unit;
};

// The 243 rows in table order, checked once against their definition.
const GoldenRow kGolden[] = {
    {"PullIterationCount", nullptr, "PullIterationCount", 0, 6},
    {"Posture", nullptr, "Posture", 0, 5},
    {"ForceActorSpace", "ForceActorSpace", nullptr, 0, 0},
    {"ScaleCompensation", "ScaleCompensationMode", "ScaleCompensation", 0, 6},
    {"HipsHeightCompensation", "HipsHeightCompensationMode", "HipsHeightCompensation", 0, 3},
    {"AnkleHeightCompensation", "AnkleHeightCompensationMode", "AnkleHeightCompensation", 0, 3},
    {"AnkleProximityCompensation", "AnkleProximityCompensationMode", "AnkleProximityCompensation", 0, 3},
    {"MassCenterCompensation", nullptr, "MassCenterCompensation", 0, 6},
    {"ApplyLimits", "ApplyLimits", nullptr, 0, 0},
    {"ChestReduction", nullptr, "ChestReduction", 0, 1},
    {"CollarReduction", nullptr, "CollarReduction", 0, 1},
    {"NeckReduction", nullptr, "NeckReduction", 0, 1},
    {"HeadReduction", nullptr, "HeadReduction", 0, 1},
    {"ParamFootContactStiffness", nullptr, "FootContactStiffness", 0, 1},
    {"ParamHandContactStiffness", nullptr, "HandContactStiffness", 0, 1},
    {"ParamFootFingerContactRollStiffness", nullptr, "FootFingerContactRollStiffness", 0, 1},
    {"ParamHandFingerContactRollStiffness", nullptr, "HandFingerContactRollStiffness", 0, 1},
    {"ReachActorLeftAnkle", nullptr, "ReachActorLeftAnkle", 0, 1},
    {"ReachActorRightAnkle", nullptr, "ReachActorRightAnkle", 0, 1},
    {"ReachActorLeftKnee", nullptr, "ReachActorLeftKnee", 0, 1},
    {"ReachActorRightKnee", nullptr, "ReachActorRightKnee", 0, 1},
    {"ReachActorChest", nullptr, "ReachActorChest", 0, 1},
    {"ReachActorHead", nullptr, "ReachActorHead", 0, 1},
    {"ReachActorLeftWrist", nullptr, "ReachActorLeftWrist", 0, 1},
    {"ReachActorRightWrist", nullptr, "ReachActorRightWrist", 0, 1},
    {"ReachActorLeftElbow", nullptr, "ReachActorLeftElbow", 0, 1},
    {"ReachActorRightElbow", nullptr, "ReachActorRightElbow", 0, 1},
    {"ReachActorRightFingerBase", nullptr, "ReachActorRightFingerBase", 0, 1},
    {"ReachActorLeftFingerBase", nullptr, "ReachActorLeftFingerBase", 0, 1},
    {"ReachActorRightToesBase", nullptr, "ReachActorRightToesBase", 0, 1},
    {"ReachActorLeftToesBase", nullptr, "ReachActorLeftToesBase", 0, 1},
    {"ReachActorRightFingerBaseRotation", nullptr, "ReachActorRightFingerBaseRotation", 0, 1},
    {"ReachActorLeftFingerBaseRotation", nullptr, "ReachActorLeftFingerBaseRotation", 0, 1},
    {"ReachActorRightToesBaseRotation", nullptr, "ReachActorRightToesBaseRotation", 0, 1},
    {"ReachActorLeftToesBaseRotation", nullptr, "ReachActorLeftToesBaseRotation", 0, 1},
    {"ReachActorLeftAnkleRotationRotation", nullptr, "ReachActorLeftAnkleRotation", 0, 1},
    {"ReachActorRightAnkleRotation", nullptr, "ReachActorRightAnkleRotation", 0, 1},
    {"ReachActorHeadRotation", nullptr, "ReachActorHeadRotation", 0, 1},
    {"ReachActorLeftWristRotation", nullptr, "ReachActorLeftWristRotation", 0, 1},
    {"ReachActorRightWristRotation", nullptr, "ReachActorRightWristRotation", 0, 1},
    {"ReachActorChestRotation", nullptr, "ReachActorChestRotation", 0, 1},
    {"ReachActorLowerChestRotation", nullptr, "ReachActorLowerChestRotation", 0, 1},
    {"HipsTOffsetX", nullptr, "HipsTOffset", 0, 3},
    {"HipsTOffsetY", nullptr, "HipsTOffset", 1, 3},
    {"HipsTOffsetZ", nullptr, "HipsTOffset", 2, 3},
    {"ChestTOffsetX", nullptr, "ChestTOffset", 0, 3},
    {"ChestTOffsetY", nullptr, "ChestTOffset", 1, 3},
    {"ChestTOffsetZ", nullptr, "ChestTOffset", 2, 3},
    {"LeftUpLegRollEx", "LeftUpLegRollExMode", "LeftUpLegRollEx", 0, 1},
    {"LeftLegRollEx", "LeftLegRollExMode", "LeftLegRollEx", 0, 1},
    {"RightUpLegRollEx", "RightUpLegRollExMode", "RightUpLegRollEx", 0, 1},
    {"RightLegRollEx", "RightLegRollExMode", "RightLegRollEx", 0, 1},
    {"LeftArmRollEx", "LeftArmRollExMode", "LeftArmRollEx", 0, 1},
    {"LeftForeArmRollEx", "LeftForeArmRollExMode", "LeftForeArmRollEx", 0, 1},
    {"RightArmRollEx", "RightArmRollExMode", "RightArmRollEx", 0, 1},
    {"RightForeArmRollEx", "RightForeArmRollExMode", "RightForeArmRollEx", 0, 1},
    {"LeftUpLegRoll", "LeftUpLegRollMode", "LeftUpLegRoll", 0, 1},
    {"LeftLegRoll", "LeftLegRollMode", "LeftLegRoll", 0, 1},
    {"RightUpLegRoll", "RightUpLegRollMode", "RightUpLegRoll", 0, 1},
    {"RightLegRoll", "RightLegRollMode", "RightLegRoll", 0, 1},
    {"LeftArmRoll", "LeftArmRollMode", "LeftArmRoll", 0, 1},
    {"LeftForeArmRoll", "LeftForeArmRollMode", "LeftForeArmRoll", 0, 1},
    {"RightArmRoll", "RightArmRollMode", "RightArmRoll", 0, 1},
    {"RightForeArmRoll", "RightForeArmRollMode", "RightForeArmRoll", 0, 1},
    {"FloorContact", "FootFloorContact", "FootFloorContact", 0, 0},
    {"AutomaticToes", "FootAutomaticToes", nullptr, 0, 0},
    {"RollExtractionMode", nullptr, "RollExtractionMode", 0, 5},
    {"FloorPivot", nullptr, "FootFloorPivot", 0, 5},
    {"FootBottomToAnkle", nullptr, "FootBottomToAnkle", 0, 3},
    {"FootBackToAnkle", nullptr, "FootBackToAnkle", 0, 3},
    {"FootMiddleToAnkle", nullptr, "FootMiddleToAnkle", 0, 3},
    {"FootFrontToMiddle", nullptr, "FootFrontToMiddle", 0, 3},
    {"FootInToAnkle", nullptr, "FootInToAnkle", 0, 3},
    {"FootOutToAnkle", nullptr, "FootOutToAnkle", 0, 3},
    {"ContactSize", nullptr, "FootContactSize", 0, 6},
    {"HandFloorContact", "HandFloorContact", "HandFloorContact", 0, 0},
    {"AutomaticFingers", "HandAutomaticFingers", nullptr, 0, 0},
    {"HandFloorPivot", nullptr, "HandFloorPivot", 0, 5},
    {"HandBottomToWrist", nullptr, "HandBottomToWrist", 0, 3},
    {"HandBackToWrist", nullptr, "HandBackToWrist", 0, 3},
    {"HandMiddleToWrist", nullptr, "HandMiddleToWrist", 0, 3},
    {"HandFrontToMiddle", nullptr, "HandFrontToMiddle", 0, 3},
    {"HandInToWrist", nullptr, "HandInToWrist", 0, 3},
    {"HandOutToWrist", nullptr, "HandOutToWrist", 0, 3},
    {"HandContactSize", nullptr, "HandContactSize", 0, 3},
    {"LeftHandThumbTip", nullptr, "LeftHandThumbTip", 0, 3},
    {"LeftHandIndexTip", nullptr, "LeftHandIndexTip", 0, 3},
    {"LeftHandMiddleTip", nullptr, "LeftHandMiddleTip", 0, 3},
    {"LeftHandRingTip", nullptr, "LeftHandRingTip", 0, 3},
    {"LeftHandPinkyTip", nullptr, "LeftHandPinkyTip", 0, 3},
    {"LeftHandExtraFingerTip", nullptr, "LeftHandExtraFingerTip", 0, 3},
    {"RightHandThumbTip", nullptr, "RightHandThumbTip", 0, 3},
    {"RightHandIndexTip", nullptr, "RightHandIndexTip", 0, 3},
    {"RightHandMiddleTip", nullptr, "RightHandMiddleTip", 0, 3},
    {"RightHandRingTip", nullptr, "RightHandRingTip", 0, 3},
    {"RightHandPinkyTip", nullptr, "RightHandPinkyTip", 0, 3},
    {"RightHandExtraFingerTip", nullptr, "RightHandExtraFingerTip", 0, 3},
    {"LeftFootThumbTip", nullptr, "LeftFootThumbTip", 0, 3},
    {"LeftFootIndexTip", nullptr, "LeftFootIndexTip", 0, 3},
    {"LeftFootMiddleTip", nullptr, "LeftFootMiddleTip", 0, 3},
    {"LeftFootRingTip", nullptr, "LeftFootRingTip", 0, 3},
    {"LeftFootPinkyTip", nullptr, "LeftFootPinkyTip", 0, 3},
    {"LeftFootExtraFingerTip", nullptr, "LeftFootExtraFingerTip", 0, 3},
    {"RightFootThumbTip", nullptr, "RightFootThumbTip", 0, 3},
    {"RightFootIndexTip", nullptr, "RightFootIndexTip", 0, 3},
    {"RightFootMiddleTip", nullptr, "RightFootMiddleTip", 0, 3},
    {"RightFootRingTip", nullptr, "RightFootRingTip", 0, 3},
    {"RightFootPinkyTip", nullptr, "RightFootPinkyTip", 0, 3},
    {"RightFootExtraFingerTip", nullptr, "RightFootExtraFingerTip", 0, 3},
    {"FingerSolving", "FingerSolving", nullptr, 0, 0},
    {"FootFingerContact", "FootFingerContact", "FootFingerContact", 0, 0},
    {"FootContactType", nullptr, "FootContactType", 0, 5},
    {"FootFingerContactMode", nullptr, "FootFingerContactMode", 0, 5},
    {"HandFingerContact", "HandFingerContact", "HandFingerContact", 0, 0},
    {"HandContactType", nullptr, "HandContactType", 0, 5},
    {"HandFingerContactMode", nullptr, "HandFingerContactMode", 0, 5},
    {"CtrlPullLeftToeBase", nullptr, "CtrlPullLeftToeBase", 0, 1},
    {"CtrlPullLeftFoot", nullptr, "CtrlPullLeftFoot", 0, 1},
    {"CtrlPullLeftKnee", nullptr, "CtrlPullLeftKnee", 0, 1},
    {"CtrlPullRightToeBase", nullptr, "CtrlPullRightToeBase", 0, 1},
    {"CtrlPullRightFoot", nullptr, "CtrlPullRightFoot", 0, 1},
    {"CtrlPullRightKnee", nullptr, "CtrlPullRightKnee", 0, 1},
    {"CtrlPullLeftFingerBase", nullptr, "CtrlPullLeftFingerBase", 0, 1},
    {"CtrlPullLeftHand", nullptr, "CtrlPullLeftHand", 0, 1},
    {"CtrlPullLeftElbow", nullptr, "CtrlPullLeftElbow", 0, 1},
    {"CtrlPullRightFingerBase", nullptr, "CtrlPullRightFingerBase", 0, 1},
    {"CtrlPullRightHand", nullptr, "CtrlPullRightHand", 0, 1},
    {"CtrlPullRightElbow", nullptr, "CtrlPullRightElbow", 0, 1},
    {"CtrlChestPullLeftHand", nullptr, "CtrlChestPullLeftHand", 0, 1},
    {"CtrlChestPullRightHand", nullptr, "CtrlChestPullRightHand", 0, 1},
    {"CtrlPullHead", nullptr, "CtrlPullHead", 0, 1},
    {"CtrlResistHipsPosition", nullptr, "CtrlResistHipsPosition", 0, 1},
    {"CtrlEnforceGravity", nullptr, "CtrlEnforceGravity", 0, 1},
    {"CtrlResistHipsOrientation", nullptr, "CtrlResistHipsOrientation", 0, 1},
    {"CtrlResistChestPosition", nullptr, "CtrlResistChestPosition", 0, 1},
    {"CtrlResistChestOrientation", nullptr, "CtrlResistChestOrientation", 0, 1},
    {"CtrlResistLeftCollar", nullptr, "CtrlResistLeftCollar", 0, 1},
    {"CtrlResistRightCollar", nullptr, "CtrlResistRightCollar", 0, 1},
    {"CtrlResistLeftKnee", nullptr, "CtrlResistLeftKnee", 0, 1},
    {"CtrlResistMaximumExtensionLeftKnee", nullptr, "CtrlResistMaximumExtensionLeftKnee", 0, 1},
    {"CtrlResistCompressionFactorLeftKnee", nullptr, "CtrlResistCompressionFactorLeftKnee", 0, 1},
    {"CtrlResistRightKnee", nullptr, "CtrlResistRightKnee", 0, 1},
    {"CtrlResistMaximumExtensionRightKnee", nullptr, "CtrlResistMaximumExtensionRightKnee", 0, 1},
    {"CtrlResistCompressionFactorRightKnee", nullptr, "CtrlResistCompressionFactorRightKnee", 0, 1},
    {"CtrlResistLeftElbow", nullptr, "CtrlResistLeftElbow", 0, 1},
    {"CtrlResistMaximumExtensionLeftElbow", nullptr, "CtrlResistMaximumExtensionLeftElbow", 0, 1},
    {"CtrlResistCompressionFactorLeftElbow", nullptr, "CtrlResistCompressionFactorLeftElbow", 0, 1},
    {"CtrlResistRightElbow", nullptr, "CtrlResistRightElbow", 0, 1},
    {"CtrlResistMaximumExtensionRightElbow", nullptr, "CtrlResistMaximumExtensionRightElbow", 0, 1},
    {"CtrlResistCompressionFactorRightElbow", nullptr, "CtrlResistCompressionFactorRightElbow", 0, 1},
    {"ParamCtrlSpineStiffness", nullptr, "CtrlSpineStiffness", 0, 1},
    {"ParamCtrlNeckStiffness", nullptr, "CtrlNeckStiffness", 0, 1},
    {"Mirror", "MirrorMode", nullptr, 0, 0},
    {"ShoulderCorrection", nullptr, "ShoulderCorrection", 0, 1},
    {"LeftKneeKillPitch", "LeftKneeKillPitch", nullptr, 0, 0},
    {"RightKneeKillPitch", "RightKneeKillPitch", nullptr, 0, 0},
    {"LeftElbowKillPitch", "LeftElbowKillPitch", nullptr, 0, 0},
    {"RightElbowKillPitch", "RightElbowKillPitch", nullptr, 0, 0},
    {"HipsTranslationMode", nullptr, "HipsTranslationMode", 0, 5},
    {"WriteReference", "WriteReference", nullptr, 0, 0},
    {"SyncMode", "SyncMode", nullptr, 0, 0},
    {"Damping", nullptr, "Damping", 0, 6},
    {"Orientation", "OrientationDampingMode", "OrientationDamping", 0, 2},
    {"Displacement", "DisplacementDampingMode", "DisplacementDamping", 0, 6},
    {"DisplacementMemory", "DisplacementMemoryMode", "DisplacementMemory", 0, 2},
    {"HipsDisplacementDamping", "HipsDisplacementDampingMode", "HipsDisplacementDamping", 0, 6},
    {"AnkleDisplacementDamping", "AnkleDisplacementDampingMode", "AnkleDisplacementDamping", 0, 6},
    {"WristDisplacementDamping", "WristDisplacementDampingMode", "WristDisplacementDamping", 0, 6},
    {"Stabilization", nullptr, "Stabilization", 0, 6},
    {"AnkleStabilizationTime", "AnkleStabilizationTimeMode", "AnkleStabilizationTime", 0, 2},
    {"AnkleStabilizationPerimeter", "AnkleStabilizationPerimeterMode", "AnkleStabilizationPerimeter", 0, 3},
    {"AnkleStabilizationAngularPerimeter", "AnkleStabilizationAngularPerimeterMode",
     "AnkleStabilizationAngularPerimeter", 0, 4},
    {"AnkleStabilizationFloorProximity", "AnkleStabilizationFloorProximityMode", "AnkleStabilizationFloorProximity", 0,
     3},
    {"AnkleStabilizationDamping", "AnkleStabilizationDampingMode", "AnkleStabilizationDamping", 0, 2},
    {"AnkleStabilizationRecoveryTime", "AnkleStabilizationRecoveryTimeMode", "AnkleStabilizationRecoveryTime", 0, 2},
    {"ContactBehaviour", nullptr, "ContactBehaviour", 0, 0},
    {"ShoulderCorrection", nullptr, "RealisticShoulder", 0, 6},
    {"CollarStiffnessX", nullptr, "CollarStiffnessX", 0, 6},
    {"CollarStiffnessY", nullptr, "CollarStiffnessY", 0, 6},
    {"CollarStiffnessZ", nullptr, "CollarStiffnessZ", 0, 6},
    {"ExtraCollarRatio", nullptr, "ExtraCollarRatio", 0, 1},
    {"LeftLegMaxExtensionAngle", nullptr, "LeftLegMaxExtensionAngle", 0, 6},
    {"RightLegMaxExtensionAngle", nullptr, "RightLegMaxExtensionAngle", 0, 6},
    {"LeftArmMaxExtensionAngle", nullptr, "LeftArmMaxExtensionAngle", 0, 6},
    {"RightArmMaxExtensionAngle", nullptr, "RightArmMaxExtensionAngle", 0, 6},
    {"StretchStartArmsAndLegs", nullptr, "StretchStartArmsAndLegs", 0, 6},
    {"StretchStopArmsAndLegs", nullptr, "StretchStopArmsAndLegs", 0, 6},
    {"SnSScaleArmsAndLegs", nullptr, "SnSScaleArmsAndLegs", 0, 1},
    {"SnSReachLeftWrist", nullptr, "SnSReachLeftWrist", 0, 1},
    {"SnSReachRightWrist", nullptr, "SnSReachRightWrist", 0, 1},
    {"SnSReachLeftAnkle", nullptr, "SnSReachLeftAnkle", 0, 1},
    {"SnSReachRightAnkle", nullptr, "SnSReachRightAnkle", 0, 1},
    {"SnSScaleSpine", nullptr, "SnSScaleSpine", 0, 1},
    {"SnSScaleSpineChildren", nullptr, "SnSScaleSpineChildren", 0, 1},
    {"SnSSpineFreedom", nullptr, "SnSSpineFreedom", 0, 1},
    {"SnSReachChestEnd", nullptr, "SnSReachChestEnd", 0, 1},
    {"SnSScaleNeck", nullptr, "SnSScaleNeck", 0, 1},
    {"SnSNeckFreedom", nullptr, "SnSNeckFreedom", 0, 1},
    {"SnSReachHead", nullptr, "SnSReachHead", 0, 1},
    {"LeafLeftUpLegRoll1", "LeafLeftUpLegRoll1Mode", "LeafLeftUpLegRoll1", 0, 1},
    {"LeafLeftLegRoll1", "LeafLeftLegRoll1Mode", "LeafLeftLegRoll1", 0, 1},
    {"LeafRightUpLegRoll1", "LeafRightUpLegRoll1Mode", "LeafRightUpLegRoll1", 0, 1},
    {"LeafRightLegRoll1", "LeafRightLegRoll1Mode", "LeafRightLegRoll1", 0, 1},
    {"LeafLeftArmRoll1", "LeafLeftArmRoll1Mode", "LeafLeftArmRoll1", 0, 1},
    {"LeafLeftForeArmRoll1", "LeafLeftForeArmRoll1Mode", "LeafLeftForeArmRoll1", 0, 1},
    {"LeafRightArmRoll1", "LeafRightArmRoll1Mode", "LeafRightArmRoll1", 0, 1},
    {"LeafRightForeArmRoll1", "LeafRightForeArmRoll1Mode", "LeafRightForeArmRoll1", 0, 1},
    {"LeafLeftUpLegRoll2", "LeafLeftUpLegRoll2Mode", "LeafLeftUpLegRoll2", 0, 1},
    {"LeafLeftLegRoll2", "LeafLeftLegRoll2Mode", "LeafLeftLegRoll2", 0, 1},
    {"LeafRightUpLegRoll2", "LeafRightUpLegRoll2Mode", "LeafRightUpLegRoll2", 0, 1},
    {"LeafRightLegRoll2", "LeafRightLegRoll2Mode", "LeafRightLegRoll2", 0, 1},
    {"LeafLeftArmRoll2", "LeafLeftArmRoll2Mode", "LeafLeftArmRoll2", 0, 1},
    {"LeafLeftForeArmRoll2", "LeafLeftForeArmRoll2Mode", "LeafLeftForeArmRoll2", 0, 1},
    {"LeafRightArmRoll2", "LeafRightArmRoll2Mode", "LeafRightArmRoll2", 0, 1},
    {"LeafRightForeArmRoll2", "LeafRightForeArmRoll2Mode", "LeafRightForeArmRoll2", 0, 1},
    {"LeafLeftUpLegRoll3", "LeafLeftUpLegRoll3Mode", "LeafLeftUpLegRoll3", 0, 1},
    {"LeafLeftLegRoll3", "LeafLeftLegRoll3Mode", "LeafLeftLegRoll3", 0, 1},
    {"LeafRightUpLegRoll3", "LeafRightUpLegRoll3Mode", "LeafRightUpLegRoll3", 0, 1},
    {"LeafRightLegRoll3", "LeafRightLegRoll3Mode", "LeafRightLegRoll3", 0, 1},
    {"LeafLeftArmRoll3", "LeafLeftArmRoll3Mode", "LeafLeftArmRoll3", 0, 1},
    {"LeafLeftForeArmRoll3", "LeafLeftForeArmRoll3Mode", "LeafLeftForeArmRoll3", 0, 1},
    {"LeafRightArmRoll3", "LeafRightArmRoll3Mode", "LeafRightArmRoll3", 0, 1},
    {"LeafRightForeArmRoll3", "LeafRightForeArmRoll3Mode", "LeafRightForeArmRoll3", 0, 1},
    {"LeafLeftUpLegRoll4", "LeafLeftUpLegRoll4Mode", "LeafLeftUpLegRoll4", 0, 1},
    {"LeafLeftLegRoll4", "LeafLeftLegRoll4Mode", "LeafLeftLegRoll4", 0, 1},
    {"LeafRightUpLegRoll4", "LeafRightUpLegRoll4Mode", "LeafRightUpLegRoll4", 0, 1},
    {"LeafRightLegRoll4", "LeafRightLegRoll4Mode", "LeafRightLegRoll4", 0, 1},
    {"LeafLeftArmRoll4", "LeafLeftArmRoll4Mode", "LeafLeftArmRoll4", 0, 1},
    {"LeafLeftForeArmRoll4", "LeafLeftForeArmRoll4Mode", "LeafLeftForeArmRoll4", 0, 1},
    {"LeafRightArmRoll4", "LeafRightArmRoll4Mode", "LeafRightArmRoll4", 0, 1},
    {"LeafRightForeArmRoll4", "LeafRightForeArmRoll4Mode", "LeafRightForeArmRoll4", 0, 1},
    {"LeafLeftUpLegRoll5", "LeafLeftUpLegRoll5Mode", "LeafLeftUpLegRoll5", 0, 1},
    {"LeafLeftLegRoll5", "LeafLeftLegRoll5Mode", "LeafLeftLegRoll5", 0, 1},
    {"LeafRightUpLegRoll5", "LeafRightUpLegRoll5Mode", "LeafRightUpLegRoll5", 0, 1},
    {"LeafRightLegRoll5", "LeafRightLegRoll5Mode", "LeafRightLegRoll5", 0, 1},
    {"LeafLeftArmRoll5", "LeafLeftArmRoll5Mode", "LeafLeftArmRoll5", 0, 1},
    {"LeafLeftForeArmRoll5", "LeafLeftForeArmRoll5Mode", "LeafLeftForeArmRoll5", 0, 1},
    {"LeafRightArmRoll5", "LeafRightArmRoll5Mode", "LeafRightArmRoll5", 0, 1},
    {"LeafRightForeArmRoll5", "LeafRightForeArmRoll5Mode", "LeafRightForeArmRoll5", 0, 1},
    {"LeftLegFullRollExtraction", nullptr, "LeftLegFullRollExtraction", 0, 1},
    {"RightLegFullRollExtraction", nullptr, "RightLegFullRollExtraction", 0, 1},
    {"LeftArmFullRollExtraction", nullptr, "LeftArmFullRollExtraction", 0, 1},
    {"RightArmFullRollExtraction", nullptr, "RightArmFullRollExtraction", 0, 1},
};
// The array length comes from the initializer, so a row lost or added in an edit stops the build
// here. Without this check a short table would be read past its end by the loop that runs to 243.
// It cannot see a wrong or swapped row; the row test does that.
static_assert(sizeof(kGolden) / sizeof(kGolden[0]) == 243);

// Compares two names of which either may be null. Streaming the row number into the failure text
// shows which of the 243 passes went wrong.
void ExpectName(const char* actual, const char* expected, int row)
{
    // Text is compared by its characters, since the bridge and the golden table hold separate
    // literals whose addresses need not agree. A null expectation is met only by a null pointer,
    // so an empty string would fail. The AutomaticToes row takes both ways: FootAutomaticToes as
    // text for the mode, null for the value.
    if (expected)
        EXPECT_STREQ(actual, expected) << row;
    else
        EXPECT_EQ(actual, nullptr) << row;
}

// Collects the outputs of one lookup, filled beforehand with markers so that an untouched output
// can be told from a written one.
struct Lookup
{
    // Text rather than null, because null is a real answer for a row without a value property, as
    // ForceActorSpace shows.
    const char* value = "unset";
    const char* mode = "unset";
    // Unit 4 does occur in the table, in the AnkleStabilizationAngularPerimeter row, so it marks a
    // miss only because no test looks that name up.
    ZozCharacter::EPropertyUnit unit = ZozCharacter::ePropertyUnit4;
    // No row has a negative component, so -7 can only mean that nothing was written.
    int component = -7;
};

// Wraps the lookup so that a test reads one result object. The callee takes the outputs by
// reference and the searched name last. The value comes before the mode here, the opposite of the
// order in GoldenRow; both have the same type, so the compiler would accept a swap.
Lookup Find(const char* name)
{
    Lookup l;
    ZozCharacter::GetZozCharacterPropertyFromHVNProperty(l.value, l.mode, l.unit, l.component, name);
    return l;
}

} // namespace

TEST_F(ZozCharacterBridgeTest, EveryRowByNumber)
{
    ASSERT_EQ(ZozCharacter::GetPropertyInfoCount(), 243);
    // The count is published twice, by a function and by this variable, and the two must agree.
    EXPECT_EQ(gHVN2ZozCharacterPropertyBridgeSize, 243);
    ZozCharacter* character = New<ZozCharacter>("c");
    for (int row = 0; row < 243; ++row) {
        // No row contains the name x, so an output the call fails to write shows up as a mismatch,
        // for null expectations too.
        const char* value = "x";
        const char* mode = "x";
        const char* solver = "x";
        const char* second = "x";
        ZozCharacter::EPropertyUnit unit = ZozCharacter::ePropertyUnit0;
        int component = -1;
        // Six outputs, then the row number. Value and mode come first and the solver name fifth,
        // which is not the field order of GoldenRow, so arguments have to be matched by name.
        ZozCharacter::GetPropertyInfo(value, mode, unit, component, solver, second, row);
        // For example, row 3 must give ScaleCompensation as solver and value name,
        // ScaleCompensationMode as mode, component 0 and unit 6, while row 2 must give
        // ForceActorSpace as solver and mode name with a null value.
        const GoldenRow& g = kGolden[row];
        EXPECT_STREQ(solver, g.solver) << row;
        ExpectName(value, g.value, row);
        ExpectName(mode, g.mode, row);
        // The sixth output repeats the mode name and is held to the same golden field, including
        // null where there is no mode.
        ExpectName(second, g.mode, row);
        EXPECT_EQ(component, g.component) << row;
        EXPECT_EQ(unit, g.unit) << row;
        // Every property the bridge names exists on a character.
        for (const char* name : {value, mode})
            if (name) {
                // A name misspelt in both the bridge and the golden table would pass the
                // comparisons above, but no character property would be found for it here. Null
                // names are skipped, as they promise no property.
                EXPECT_TRUE(character->mRootProperty.GetPropertyHandle().Find(name, true).Valid()) << name;
            }
    }
}

// A row number off the table is answered with empty outputs, unlike a failed lookup by name, which
// leaves its outputs as they were.
TEST_F(ZozCharacterBridgeTest, RowsOutsideTheTableAreEmpty)
{
    // The two edges, -1 just before row 0 and 243 just after row 242, and 1073741824 as a number
    // far outside.
    for (int row : {-1, 243, 1 << 30}) {
        // Each output starts from something other than its empty value, namely x, unit 5 and
        // component 9, so the checks below prove that the call wrote it.
        const char* value = "x";
        const char* mode = "x";
        const char* solver = "x";
        const char* second = "x";
        ZozCharacter::EPropertyUnit unit = ZozCharacter::ePropertyUnit5;
        int component = 9;
        ZozCharacter::GetPropertyInfo(value, mode, unit, component, solver, second, row);
        EXPECT_EQ(value, nullptr);
        EXPECT_EQ(mode, nullptr);
        // This is what tells a caller that the row does not exist: rows inside the table always
        // have a solver name.
        EXPECT_EQ(solver, nullptr);
        EXPECT_EQ(second, nullptr);
        // Unit 0 and component 0 also belong to real rows, such as ForceActorSpace, so they cannot
        // serve to detect a bad row number.
        EXPECT_EQ(unit, ZozCharacter::ePropertyUnit0);
        EXPECT_EQ(component, 0);
    }
}

TEST_F(ZozCharacterBridgeTest, LookupByNameTakesTheFirstMatch)
{
    Lookup l = Find("HipsTOffsetY");
    EXPECT_STREQ(l.value, "HipsTOffset");
    // Null and not the marker: a hit writes the missing mode as null.
    EXPECT_EQ(l.mode, nullptr);
    EXPECT_EQ(l.component, 1);
    EXPECT_EQ(l.unit, ZozCharacter::ePropertyUnit3);

    // Two rows carry this name. The earlier one has unit 1 and names ShoulderCorrection, the later
    // one has unit 6 and names RealisticShoulder. The earlier must win, so this lookup never
    // reaches the later one, and swapping the two would change the result.
    l = Find("ShoulderCorrection");
    EXPECT_STREQ(l.value, "ShoulderCorrection");
    EXPECT_EQ(l.unit, ZozCharacter::ePropertyUnit1);

    // The solver name ends in RotationRotation while the property name ends in a single Rotation.
    // Callers have to search with the doubled form; the single form is among the misses below.
    l = Find("ReachActorLeftAnkleRotationRotation");
    EXPECT_STREQ(l.value, "ReachActorLeftAnkleRotation");

    // A row with only a mode: the hit must replace the marker in value by null.
    l = Find("ForceActorSpace");
    EXPECT_STREQ(l.mode, "ForceActorSpace");
    EXPECT_EQ(l.value, nullptr);

    // Here the solver, value and mode names all differ, so a mix-up of the three columns would be
    // visible.
    l = Find("Orientation");
    EXPECT_STREQ(l.value, "OrientationDamping");
    EXPECT_STREQ(l.mode, "OrientationDampingMode");
    EXPECT_EQ(l.unit, ZozCharacter::ePropertyUnit2);

    // The first name exists only in the value column and the second differs from
    // ShoulderCorrection only in case, so the search must look at solver names alone and compare
    // case exactly.
    for (const char* missing : {"ReachActorLeftAnkleRotation", "shouldercorrection", ""}) {
        l = Find(missing);
        // A miss writes nothing, so the markers preset in Lookup are what reveals it here.
        EXPECT_STREQ(l.value, "unset") << missing;
        EXPECT_STREQ(l.mode, "unset") << missing;
        EXPECT_EQ(l.unit, ZozCharacter::ePropertyUnit4);
        EXPECT_EQ(l.component, -7);
    }
    // A null name is taken as a miss and leaves the value marker alone, rather than being compared
    // with the table.
    l = Find(nullptr);
    EXPECT_STREQ(l.value, "unset");
}
