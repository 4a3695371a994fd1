/*
 * Pins the solver properties of a character against a table of expected order, data type, default,
 * flags and enum item texts. The first test moves one handle along the root property's children,
 * past three base properties and then in step with the rows, so a property inserted or removed
 * early shifts the comparisons after it. ValueOf turns scalars of several types into a double,
 * which lets one column hold their defaults, and rows with an enum name lead to a second table of
 * item texts. The second test changes a character, declares its properties again and checks which
 * changes survive.
 */
#include "zudavi/scenegraph/zozcharacter.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace zudavi;

namespace {

// Adds nothing to NodeTest; a fixture type of its own makes gtest report these tests under this
// name.
class ZozCharacterPropertiesTest : public zudavi_test::NodeTest
{
};

// One expected property. The rows are brace-initialised by position, so the order of these fields
// must match the order of the values in each row. A missing flag or enum is written as an empty
// string and not as a null pointer, because the test hands flags to strchr and reads the first
// character of enumType without checking for null.
struct GoldenProperty
{
    // Compared with the name found at the same place in the walk, and also added to the failure
    // messages: the checks for all rows share the same source lines, so without it a failure would
    // not tell which row was meant.
    const char* name;
    // Held as a reference to the library's type object. The comparisons with it happen while the
    // test runs, not while this table is being initialised.
    const ZozDataType& type;
    double value;      // doubles, ints, bools and enum items; 0 for references and vectors
    const char* flags; // A animatable, H hidden, N not savable
    // Key into kEnumItems, or an empty string for a property that must report no enum items at
    // all.
    const char* enumType;
};

// The 320 solver properties in declaration order, checked once against their definition.
const GoldenProperty kGolden[] = {
    {"SourceObject", ZozReferenceObjectDT, 0.0, "", ""},
    {"DestinationObject", ZozReferenceObjectDT, 0.0, "", ""},
    {"Actor", ZozReferenceObjectDT, 0.0, "", ""},
    {"Character", ZozReferenceObjectDT, 0.0, "", ""},
    {"ControlSet", ZozReferenceObjectDT, 0.0, "", ""},
    {"PullIterationCount", ZozIntDT, 10.0, "", ""},
    {"Posture", ZozEnumDT, 0.0, "", "EPostureMode"},
    {"ForceActorSpace", ZozBoolDT, 0.0, "", ""},
    {"ScaleCompensation", ZozDoubleDT, 100.0, "A", ""},
    {"ScaleCompensationMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"HipsHeightCompensation", ZozDoubleDT, 0.0, "A", ""},
    {"HipsHeightCompensationMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"AnkleHeightCompensation", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleHeightCompensationMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"AnkleProximityCompensation", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleProximityCompensationMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"MassCenterCompensation", ZozDoubleDT, 80.0, "A", ""},
    {"ApplyLimits", ZozBoolDT, 0.0, "", ""},
    {"ChestReduction", ZozDoubleDT, 0.0, "A", ""},
    {"CollarReduction", ZozDoubleDT, 0.0, "A", ""},
    {"NeckReduction", ZozDoubleDT, 0.0, "A", ""},
    {"HeadReduction", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftAnkle", ZozDoubleDT, 100.0, "A", ""},
    {"ReachActorRightAnkle", ZozDoubleDT, 100.0, "A", ""},
    {"ReachActorLeftKnee", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightKnee", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorChest", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorHead", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftWrist", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightWrist", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftElbow", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightElbow", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftFingerBase", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightFingerBase", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftToesBase", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightToesBase", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftFingerBaseRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightFingerBaseRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftToesBaseRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightToesBaseRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftAnkleRotation", ZozDoubleDT, 100.0, "A", ""},
    {"ReachActorRightAnkleRotation", ZozDoubleDT, 100.0, "A", ""},
    {"ReachActorHeadRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLeftWristRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorRightWristRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorChestRotation", ZozDoubleDT, 0.0, "A", ""},
    {"ReachActorLowerChestRotation", ZozDoubleDT, 0.0, "A", ""},
    {"HipsTOffset", ZozDouble3DT, 0.0, "A", ""},
    {"ChestTOffset", ZozDouble3DT, 0.0, "A", ""},
    {"LeftUpLegRoll", ZozDoubleDT, 0.0, "A", ""},
    {"LeftUpLegRollMode", ZozBoolDT, 1.0, "", ""},
    {"LeftLegRoll", ZozDoubleDT, 60.0, "A", ""},
    {"LeftLegRollMode", ZozBoolDT, 1.0, "", ""},
    {"RightUpLegRoll", ZozDoubleDT, 0.0, "A", ""},
    {"RightUpLegRollMode", ZozBoolDT, 1.0, "", ""},
    {"RightLegRoll", ZozDoubleDT, 60.0, "A", ""},
    {"RightLegRollMode", ZozBoolDT, 1.0, "", ""},
    {"LeftArmRoll", ZozDoubleDT, 0.0, "A", ""},
    {"LeftArmRollMode", ZozBoolDT, 1.0, "", ""},
    {"LeftForeArmRoll", ZozDoubleDT, 0.0, "A", ""},
    {"LeftForeArmRollMode", ZozBoolDT, 1.0, "", ""},
    {"RightArmRoll", ZozDoubleDT, 0.0, "A", ""},
    {"RightArmRollMode", ZozBoolDT, 1.0, "", ""},
    {"RightForeArmRoll", ZozDoubleDT, 0.0, "A", ""},
    {"RightForeArmRollMode", ZozBoolDT, 1.0, "", ""},
    {"LeftUpLegRollEx", ZozDoubleDT, 40.0, "A", ""},
    {"LeftUpLegRollExMode", ZozBoolDT, 1.0, "", ""},
    {"LeftLegRollEx", ZozDoubleDT, 80.0, "A", ""},
    {"LeftLegRollExMode", ZozBoolDT, 1.0, "", ""},
    {"RightUpLegRollEx", ZozDoubleDT, 40.0, "A", ""},
    {"RightUpLegRollExMode", ZozBoolDT, 1.0, "", ""},
    {"RightLegRollEx", ZozDoubleDT, 80.0, "A", ""},
    {"RightLegRollExMode", ZozBoolDT, 1.0, "", ""},
    {"LeftArmRollEx", ZozDoubleDT, 40.0, "A", ""},
    {"LeftArmRollExMode", ZozBoolDT, 1.0, "", ""},
    {"LeftForeArmRollEx", ZozDoubleDT, 40.0, "A", ""},
    {"LeftForeArmRollExMode", ZozBoolDT, 1.0, "", ""},
    {"RightArmRollEx", ZozDoubleDT, 40.0, "A", ""},
    {"RightArmRollExMode", ZozBoolDT, 1.0, "", ""},
    {"RightForeArmRollEx", ZozDoubleDT, 40.0, "A", ""},
    {"RightForeArmRollExMode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftUpLegRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftUpLegRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftLegRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftLegRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightUpLegRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightUpLegRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightLegRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightLegRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftArmRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftArmRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftForeArmRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftForeArmRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightArmRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightArmRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightForeArmRoll1", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightForeArmRoll1Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftUpLegRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftUpLegRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftLegRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftLegRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightUpLegRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightUpLegRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightLegRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightLegRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftArmRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftArmRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftForeArmRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftForeArmRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightArmRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightArmRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightForeArmRoll2", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightForeArmRoll2Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftUpLegRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftUpLegRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftLegRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftLegRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightUpLegRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightUpLegRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightLegRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightLegRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftArmRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftArmRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftForeArmRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftForeArmRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightArmRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightArmRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightForeArmRoll3", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightForeArmRoll3Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftUpLegRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftUpLegRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftLegRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftLegRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightUpLegRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightUpLegRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightLegRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightLegRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftArmRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftArmRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftForeArmRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftForeArmRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightArmRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightArmRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightForeArmRoll4", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightForeArmRoll4Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftUpLegRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftUpLegRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftLegRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftLegRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightUpLegRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightUpLegRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightLegRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightLegRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftArmRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftArmRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafLeftForeArmRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafLeftForeArmRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightArmRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightArmRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeafRightForeArmRoll5", ZozDoubleDT, 50.0, "A", ""},
    {"LeafRightForeArmRoll5Mode", ZozBoolDT, 1.0, "", ""},
    {"LeftLegFullRollExtraction", ZozDoubleDT, 0.0, "A", ""},
    {"RightLegFullRollExtraction", ZozDoubleDT, 0.0, "A", ""},
    {"LeftArmFullRollExtraction", ZozDoubleDT, 0.0, "A", ""},
    {"RightArmFullRollExtraction", ZozDoubleDT, 0.0, "A", ""},
    {"RollExtractionMode", ZozEnumDT, 0.0, "", "ERollExtractionMode"},
    {"FootFloorContact", ZozBoolDT, 0.0, "", ""},
    {"FootAutomaticToes", ZozBoolDT, 0.0, "", ""},
    {"FootFloorPivot", ZozEnumDT, 0.0, "", "EFloorPivot"},
    {"FootBottomToAnkle", ZozDoubleDT, 0.0, "", ""},
    {"FootBackToAnkle", ZozDoubleDT, 4.5, "", ""},
    {"FootMiddleToAnkle", ZozDoubleDT, 13.0, "", ""},
    {"FootFrontToMiddle", ZozDoubleDT, 7.0, "", ""},
    {"FootInToAnkle", ZozDoubleDT, 5.0, "", ""},
    {"FootOutToAnkle", ZozDoubleDT, 5.0, "", ""},
    {"FootContactSize", ZozDoubleDT, 100.0, "", ""},
    {"FootContactStiffness", ZozDoubleDT, 0.0, "A", ""},
    {"FootFingerContactRollStiffness", ZozDoubleDT, 0.0, "A", ""},
    {"HandFloorContact", ZozBoolDT, 0.0, "", ""},
    {"HandAutomaticFingers", ZozBoolDT, 0.0, "", ""},
    {"HandFloorPivot", ZozEnumDT, 0.0, "", "EFloorPivot"},
    {"HandBottomToWrist", ZozDoubleDT, 0.0, "", ""},
    {"HandBackToWrist", ZozDoubleDT, 4.5, "", ""},
    {"HandMiddleToWrist", ZozDoubleDT, 13.0, "", ""},
    {"HandFrontToMiddle", ZozDoubleDT, 7.0, "", ""},
    {"HandInToWrist", ZozDoubleDT, 5.0, "", ""},
    {"HandOutToWrist", ZozDoubleDT, 5.0, "", ""},
    {"HandContactSize", ZozDoubleDT, 100.0, "", ""},
    {"HandContactStiffness", ZozDoubleDT, 0.0, "A", ""},
    {"HandFingerContactRollStiffness", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullLeftToeBase", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullLeftFoot", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullLeftKnee", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullRightToeBase", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullRightFoot", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullRightKnee", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullLeftFingerBase", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullLeftHand", ZozDoubleDT, 100.0, "A", ""},
    {"CtrlPullLeftElbow", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullRightFingerBase", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullRightHand", ZozDoubleDT, 100.0, "A", ""},
    {"CtrlPullRightElbow", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlChestPullLeftHand", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlChestPullRightHand", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlPullHead", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlResistHipsPosition", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlEnforceGravity", ZozDoubleDT, 60.0, "A", ""},
    {"CtrlResistHipsOrientation", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlResistChestPosition", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlResistChestOrientation", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlResistLeftCollar", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistRightCollar", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistLeftKnee", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistMaximumExtensionLeftKnee", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistCompressionFactorLeftKnee", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistRightKnee", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistMaximumExtensionRightKnee", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistCompressionFactorRightKnee", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistLeftElbow", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistMaximumExtensionLeftElbow", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistCompressionFactorLeftElbow", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistRightElbow", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistMaximumExtensionRightElbow", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlResistCompressionFactorRightElbow", ZozDoubleDT, 50.0, "A", ""},
    {"CtrlSpineStiffness", ZozDoubleDT, 0.0, "A", ""},
    {"CtrlNeckStiffness", ZozDoubleDT, 0.0, "A", ""},
    {"MirrorMode", ZozBoolDT, 0.0, "", ""},
    {"ShoulderCorrection", ZozDoubleDT, 0.0, "A", ""},
    {"LeftKneeKillPitch", ZozBoolDT, 0.0, "", ""},
    {"RightKneeKillPitch", ZozBoolDT, 0.0, "", ""},
    {"LeftElbowKillPitch", ZozBoolDT, 0.0, "", ""},
    {"RightElbowKillPitch", ZozBoolDT, 0.0, "", ""},
    {"HipsTranslationMode", ZozEnumDT, 0.0, "", "EHipsTranslationMode"},
    {"WriteReference", ZozBoolDT, 0.0, "", ""},
    {"SyncMode", ZozBoolDT, 0.0, "H", ""},
    {"Damping", ZozDoubleDT, 0.0, "A", ""},
    {"OrientationDamping", ZozDoubleDT, 0.0, "A", ""},
    {"OrientationDampingMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"DisplacementDamping", ZozDoubleDT, 0.0, "A", ""},
    {"DisplacementDampingMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"DisplacementMemory", ZozDoubleDT, 0.0, "A", ""},
    {"DisplacementMemoryMode", ZozEnumDT, 0.0, "", "EAutoUser"},
    {"HipsDisplacementDamping", ZozDoubleDT, 0.0, "A", ""},
    {"HipsDisplacementDampingMode", ZozEnumDT, 0.0, "", "EAutoUser"},
    {"AnkleDisplacementDamping", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleDisplacementDampingMode", ZozEnumDT, 0.0, "", "EAutoUser"},
    {"WristDisplacementDamping", ZozDoubleDT, 0.0, "A", ""},
    {"WristDisplacementDampingMode", ZozEnumDT, 0.0, "", "EAutoUser"},
    {"Stabilization", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationTime", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationTimeMode", ZozEnumDT, 0.0, "", "EAutoUser"},
    {"AnkleStabilizationPerimeter", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationPerimeterMode", ZozEnumDT, 0.0, "", "EAutoUser"},
    {"AnkleStabilizationAngularPerimeter", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationAngularPerimeterMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"AnkleStabilizationFloorProximity", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationFloorProximityMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"AnkleStabilizationDamping", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationDampingMode", ZozEnumDT, 0.0, "", "EOffAutoUser"},
    {"AnkleStabilizationRecoveryTime", ZozDoubleDT, 0.0, "A", ""},
    {"AnkleStabilizationRecoveryTimeMode", ZozEnumDT, 1.0, "", "EOffAutoUser"},
    {"LeftHandThumbTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftHandIndexTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftHandMiddleTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftHandRingTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftHandPinkyTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftHandExtraFingerTip", ZozDoubleDT, 0.5, "", ""},
    {"RightHandThumbTip", ZozDoubleDT, 0.5, "", ""},
    {"RightHandIndexTip", ZozDoubleDT, 0.5, "", ""},
    {"RightHandMiddleTip", ZozDoubleDT, 0.5, "", ""},
    {"RightHandRingTip", ZozDoubleDT, 0.5, "", ""},
    {"RightHandPinkyTip", ZozDoubleDT, 0.5, "", ""},
    {"RightHandExtraFingerTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftFootThumbTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftFootIndexTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftFootMiddleTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftFootRingTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftFootPinkyTip", ZozDoubleDT, 0.5, "", ""},
    {"LeftFootExtraFingerTip", ZozDoubleDT, 0.5, "", ""},
    {"RightFootThumbTip", ZozDoubleDT, 0.5, "", ""},
    {"RightFootIndexTip", ZozDoubleDT, 0.5, "", ""},
    {"RightFootMiddleTip", ZozDoubleDT, 0.5, "", ""},
    {"RightFootRingTip", ZozDoubleDT, 0.5, "", ""},
    {"RightFootPinkyTip", ZozDoubleDT, 0.5, "", ""},
    {"RightFootExtraFingerTip", ZozDoubleDT, 0.5, "", ""},
    {"FingerSolving", ZozBoolDT, 1.0, "", ""},
    {"FootFingerContact", ZozBoolDT, 0.0, "", ""},
    {"FootContactType", ZozEnumDT, 0.0, "", "EFootContactType"},
    {"FootFingerContactMode", ZozEnumDT, 1.0, "", "EFingerContactMode"},
    {"HandFingerContact", ZozBoolDT, 0.0, "", ""},
    {"HandContactType", ZozEnumDT, 0.0, "", "EHandContactType"},
    {"HandFingerContactMode", ZozEnumDT, 1.0, "", "EFingerContactMode"},
    {"ContactBehaviour", ZozEnumDT, 0.0, "", "EContactBehaviour"},
    {"HvnVersion", ZozDoubleDT, 1.0, "", ""},
    {"Characterize", ZozBoolDT, 1.0, "", ""},
    {"LockXForm", ZozBoolDT, 0.0, "N", ""},
    {"LockPick", ZozBoolDT, 0.0, "N", ""},
    {"RealisticShoulder", ZozDoubleDT, 0.0, "A", ""},
    {"CollarStiffnessX", ZozDoubleDT, 0.0, "A", ""},
    {"CollarStiffnessY", ZozDoubleDT, 0.0, "A", ""},
    {"CollarStiffnessZ", ZozDoubleDT, 0.0, "A", ""},
    {"ExtraCollarRatio", ZozDoubleDT, 50.0, "A", ""},
    {"LeftLegMaxExtensionAngle", ZozDoubleDT, 180.0, "A", ""},
    {"RightLegMaxExtensionAngle", ZozDoubleDT, 180.0, "A", ""},
    {"LeftArmMaxExtensionAngle", ZozDoubleDT, 180.0, "A", ""},
    {"RightArmMaxExtensionAngle", ZozDoubleDT, 180.0, "A", ""},
    {"StretchStartArmsAndLegs", ZozDoubleDT, 90.0, "A", ""},
    {"StretchStopArmsAndLegs", ZozDoubleDT, 110.0, "A", ""},
    {"SnSScaleArmsAndLegs", ZozDoubleDT, 0.0, "A", ""},
    {"SnSReachLeftWrist", ZozDoubleDT, 0.0, "A", ""},
    {"SnSReachRightWrist", ZozDoubleDT, 0.0, "A", ""},
    {"SnSReachLeftAnkle", ZozDoubleDT, 0.0, "A", ""},
    {"SnSReachRightAnkle", ZozDoubleDT, 0.0, "A", ""},
    {"SnSScaleSpine", ZozDoubleDT, 0.0, "A", ""},
    {"SnSScaleSpineChildren", ZozDoubleDT, 0.0, "A", ""},
    {"SnSSpineFreedom", ZozDoubleDT, 10.0, "A", ""},
    {"SnSReachChestEnd", ZozDoubleDT, 0.0, "A", ""},
    {"SnSScaleNeck", ZozDoubleDT, 0.0, "A", ""},
    {"SnSNeckFreedom", ZozDoubleDT, 10.0, "A", ""},
    {"SnSReachHead", ZozDoubleDT, 0.0, "A", ""},
};
// Divides the size of the array by the size of one row to get the row count at compile time, so a
// row lost or added by accident stops the build. The number has to change together with the table
// when a solver property is added or removed. Two swapped rows keep the count and pass here; the
// walk in the first test finds them by name.
static_assert(sizeof(kGolden) / sizeof(kGolden[0]) == 320);

// The item texts of each enum, where the position in the list is the value stored in the property.
// The same word can therefore stand for different numbers: ScaleCompensationMode has the default 1
// in EOffAutoUser, which is "Auto", while DisplacementMemoryMode has 0 in EAutoUser, which is also
// "Auto". Reordering a list changes what the defaults in kGolden mean. The keys only tie the two
// tables together and are not compared with anything the library reports.
const std::map<std::string, std::vector<std::string>> kEnumItems = {
    {"EPostureMode", {"Biped", "Quadruped"}},
    {"EOffAutoUser", {"Off", "Auto", "User"}},
    {"EAutoUser", {"Auto", "User"}},
    {"ERollExtractionMode", {"Relative", "Absolute"}},
    {"EFloorPivot", {"Auto", "Ankle", "Toes"}},
    {"EHipsTranslationMode", {"World Rigid", "Body Rigid"}},
    {"EFootContactType", {"Normal", "Ankle", "ToeBase", "Hoof"}},
    {"EHandContactType", {"Normal", "Wrist", "FingerBase", "Hoof"}},
    {"EFingerContactMode", {"Sticky", "Spread", "Sticky & Spread"}},
    {"EContactBehaviour", {"Never Sync", "Sync On Key", "Always Sync"}},
};

// Reads a property with the C++ type that belongs to its data type and widens the result to
// double, so that it can be compared with the single value column of kGolden. The widening loses
// nothing for the values in the table: bools give 0 or 1, and small ints and enum indices are
// exact in a double.
double ValueOf(const ZozProperty& property)
{
    const ZozDataType type = property.GetPropertyDataType();
    // A bool becomes exactly 1.0 or 0.0, so LeftUpLegRollMode with true matches 1.0 in its row.
    if (type == ZozBoolDT)
        return property.Get<bool>() ? 1.0 : 0.0;
    // An enum is read as the index of its item, not as text; FootFingerContactMode gives 1.0 for
    // "Spread", the second entry of its list.
    if (type == ZozIntDT || type == ZozEnumDT)
        return property.Get<int>();
    if (type == ZozDoubleDT)
        return property.Get<double>();
    // References and vectors have no single number, so they get the 0.0 that their rows carry. A
    // type missing from the branches above would end here as well, which makes the value check
    // meaningless for it; the vectors and references are therefore looked at separately in the
    // test.
    return 0.0;
}

} // namespace

// The handle child is shared by both loops and only ever moves forward, so the position reached
// after the base properties is where the table begins. Checks that protect the walk use ASSERT and
// end the test, while ordinary mismatches use EXPECT, so one wrong default does not hide problems
// in later rows.
TEST_F(ZozCharacterPropertiesTest, ThePropertiesInOrderWithDefaultsAndFlags)
{
    // Nothing is set on this character before the walk, so the values read below are the ones its
    // construction left behind.
    ZozCharacter* character = New<ZozCharacter>("c");
    ZozPropertyHandle child = character->mRootProperty.GetPropertyHandle().GetChild();
    // These three come ahead of the solver properties and are not in kGolden. They are the same
    // names, in the same order, that the constraint tests expect at the front of each constraint
    // kind.
    const char* kBase[] = {"Active", "Lock", "Weight"};
    for (const char* name : kBase) {
        ASSERT_TRUE(child.Valid());
        EXPECT_STREQ(child.GetName(), name);
        // After the third step the handle should stand on "SourceObject", the first row of the
        // table.
        child = child.GetSibling();
    }
    for (const GoldenProperty& golden : kGolden) {
        // An invalid handle here means that the object has fewer properties than the table. Going
        // on would only read names and values through a handle that points at nothing, so the test
        // ends and names the first row that has no partner.
        ASSERT_TRUE(child.Valid()) << golden.name;
        ZozProperty property(child);
        EXPECT_STREQ(property.GetNameAsCStr(), golden.name);
        EXPECT_EQ(property.GetPropertyDataType(), golden.type) << golden.name;
        // Exact equality is enough because nothing is calculated: the defaults in the table, such
        // as 4.5, 0.5 and 180, all have exact binary representations.
        EXPECT_EQ(ValueOf(property), golden.value) << golden.name;
        // Expected for each row without a column in the table, in contrast to the source weights
        // of a constraint, which are created at run time and must not carry this flag.
        EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::eStatic)) << golden.name;
        // strchr returns null when the letter is absent, so the comparison yields a bool and each
        // flag is checked in both directions. SyncMode with "H" must be hidden and must also be
        // neither animatable nor excluded from saving; a row with an empty string requires all
        // three flags to be off.
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eAnimatable), std::strchr(golden.flags, 'A') != nullptr)
            << golden.name;
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eHidden), std::strchr(golden.flags, 'H') != nullptr)
            << golden.name;
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eNotSavable), std::strchr(golden.flags, 'N') != nullptr)
            << golden.name;
        // The first character of an empty string is the terminating zero, so this is true only for
        // rows that name an enum.
        if (*golden.enumType) {
            // at() throws for an unknown key, so a misspelt enum name in kGolden makes the test
            // fail, where operator[] is not even available on a const map.
            const std::vector<std::string>& items = kEnumItems.at(golden.enumType);
            // The sizes must agree before the loop runs, because the loop takes its limit from the
            // expected list and would otherwise ask the property for items it does not have.
            ASSERT_EQ(property.GetEnumCount(), static_cast<int>(items.size())) << golden.name;
            // Texts are compared index by index, since the index is what gets stored: "Off",
            // "Auto", "User" in another order would give old values a new meaning even with the
            // count unchanged.
            for (size_t i = 0; i < items.size(); ++i)
                EXPECT_STREQ(property.GetEnumValue(static_cast<int>(i)), items[i].c_str()) << golden.name;
        } else {
            // Also covers the numeric, bool, vector and reference rows, which must not carry an
            // item list.
            EXPECT_EQ(property.GetEnumCount(), 0) << golden.name;
        }
        // ValueOf answers 0.0 for a vector without reading it, so the components of HipsTOffset
        // and ChestTOffset are fetched here.
        if (golden.type == ZozDouble3DT) {
            ZozDouble3 value = property.Get<ZozDouble3>();
            EXPECT_EQ(value[0] + value[1] + value[2], 0.0);
        }
        // A reference property holds its value as connected source objects and not as a number, so
        // its default is the absence of connections. This applies to the first five rows of the
        // table.
        if (golden.type == ZozReferenceObjectDT) {
            EXPECT_EQ(property.GetSrcObjectCount(), 0);
        }
        // Must stay the last step of the loop body, so that the handle and the table row move on
        // together after all checks of the current pair.
        child = child.GetSibling();
    }
}

// Calls ConstructProperties on a character that already has its properties. With false the values
// set by hand must stay; with true they must return to the defaults. In both cases the existing
// properties are used again instead of gaining a second set of enum items.
TEST_F(ZozCharacterPropertiesTest, RedeclaringKeepsOrRestoresValues)
{
    ZozCharacter* character = New<ZozCharacter>("c");
    // This mode defaults to "Off", unlike AnkleStabilizationRecoveryTimeMode, which shares its
    // enum but defaults to "Auto". Setting it to "User" moves it away from both, so the later
    // checks can tell a kept value from a restored one.
    character->AnkleStabilizationDampingMode.Set(ZozCharacter::eOffAutoUserUser);
    // SyncMode is the one hidden property in the table. Clearing the flag gives the restoring call
    // something besides values to put back.
    character->SyncMode.ModifyFlag(ZozPropertyFlags::eHidden, false);
    character->HvnVersion.Set(2.0);
    // Declares everything again without forcing the defaults: "User" and 2.0 have to be still
    // there afterwards.
    character->ConstructProperties(false);
    EXPECT_EQ(character->AnkleStabilizationDampingMode.Get(), ZozCharacter::eOffAutoUserUser);
    EXPECT_EQ(character->HvnVersion.Get(), 2.0);
    // Three items and not six: declaring the enum a second time must not append "Off", "Auto" and
    // "User" to the list that is already there.
    EXPECT_EQ(character->AnkleStabilizationDampingMode.GetEnumCount(), 3);
    // The same call with true overwrites the values, so HvnVersion goes from 2.0 back to 1.0, the
    // number in its table row.
    character->ConstructProperties(true);
    EXPECT_EQ(character->AnkleStabilizationDampingMode.Get(), ZozCharacter::eOffAutoUserOff);
    // Checked next to the mode above because both use the same enum: a restore that gave one
    // common default to all properties of that enum would fail on one of the two lines.
    EXPECT_EQ(character->AnkleStabilizationRecoveryTimeMode.Get(), ZozCharacter::eOffAutoUserAuto);
    EXPECT_EQ(character->HvnVersion.Get(), 1.0);
    // Restoring covers flags too, so the hidden flag cleared at the start is set again.
    EXPECT_TRUE(character->SyncMode.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_EQ(character->AnkleStabilizationDampingMode.GetEnumCount(), 3);
}
