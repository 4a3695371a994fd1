#pragma once
// A character: the definition of a body for a full-body solver. It maps up to 241 body slots to scene nodes and
// carries the solver's settings; nothing here solves.

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

struct ZozCharacterGroupElement;

class ZozCharacter : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozCharacter, ZozConstraint)

public:
    // The body slots; the numbers are file-format values.
    enum ENodeId : int {
        eCharacterHips = 0,
        eCharacterLeftUpLeg = 1,
        eCharacterLeftLeg = 2,
        eCharacterLeftFoot = 3,
        eCharacterLeftToeBase = 4,
        eCharacterRightUpLeg = 5,
        eCharacterRightLeg = 6,
        eCharacterRightFoot = 7,
        eCharacterRightToeBase = 8,
        eCharacterSpine = 9,
        eCharacterSpine1 = 10,
        eCharacterLeftShoulder = 11,
        eCharacterLeftArm = 12,
        eCharacterLeftForeArm = 13,
        eCharacterLeftHand = 14,
        eCharacterRightShoulder = 15,
        eCharacterRightArm = 16,
        eCharacterRightForeArm = 17,
        eCharacterRightHand = 18,
        eCharacterNeck = 19,
        eCharacterHead = 20,
        eCharacterLeftUpLegRoll = 21,
        eCharacterLeftLegRoll = 22,
        eCharacterRightUpLegRoll = 23,
        eCharacterRightLegRoll = 24,
        eCharacterLeftArmRoll = 25,
        eCharacterLeftForeArmRoll = 26,
        eCharacterRightArmRoll = 27,
        eCharacterRightForeArmRoll = 28,
        eCharacterSpine2 = 29,
        eCharacterSpine3 = 30,
        eCharacterSpine4 = 31,
        eCharacterSpine5 = 32,
        eCharacterSpine6 = 33,
        eCharacterSpine7 = 34,
        eCharacterSpine8 = 35,
        eCharacterSpine9 = 36,
        eCharacterLeftHandThumb1 = 37,
        eCharacterLeftHandThumb2 = 38,
        eCharacterLeftHandThumb3 = 39,
        eCharacterLeftHandIndex1 = 40,
        eCharacterLeftHandIndex2 = 41,
        eCharacterLeftHandIndex3 = 42,
        eCharacterLeftHandMiddle1 = 43,
        eCharacterLeftHandMiddle2 = 44,
        eCharacterLeftHandMiddle3 = 45,
        eCharacterLeftHandRing1 = 46,
        eCharacterLeftHandRing2 = 47,
        eCharacterLeftHandRing3 = 48,
        eCharacterLeftHandPinky1 = 49,
        eCharacterLeftHandPinky2 = 50,
        eCharacterLeftHandPinky3 = 51,
        eCharacterRightHandThumb1 = 52,
        eCharacterRightHandThumb2 = 53,
        eCharacterRightHandThumb3 = 54,
        eCharacterRightHandIndex1 = 55,
        eCharacterRightHandIndex2 = 56,
        eCharacterRightHandIndex3 = 57,
        eCharacterRightHandMiddle1 = 58,
        eCharacterRightHandMiddle2 = 59,
        eCharacterRightHandMiddle3 = 60,
        eCharacterRightHandRing1 = 61,
        eCharacterRightHandRing2 = 62,
        eCharacterRightHandRing3 = 63,
        eCharacterRightHandPinky1 = 64,
        eCharacterRightHandPinky2 = 65,
        eCharacterRightHandPinky3 = 66,
        eCharacterReference = 67,
        eCharacterLeftFloorContact = 68,
        eCharacterRightFloorContact = 69,
        eCharacterHipsTranslation = 70,
        eCharacterProps0 = 71,
        eCharacterProps1 = 72,
        eCharacterProps2 = 73,
        eCharacterProps3 = 74,
        eCharacterProps4 = 75,
        eCharacterGameModeParentLeftHipRoll = 76,
        eCharacterGameModeParentLeftKnee = 77,
        eCharacterGameModeParentLeftKneeRoll = 78,
        eCharacterGameModeParentRightHipRoll = 79,
        eCharacterGameModeParentRightKnee = 80,
        eCharacterGameModeParentRightKneeRoll = 81,
        eCharacterGameModeParentLeftShoulderRoll = 82,
        eCharacterGameModeParentLeftElbow = 83,
        eCharacterGameModeParentLeftElbowRoll = 84,
        eCharacterGameModeParentRightShoulderRoll = 85,
        eCharacterGameModeParentRightElbow = 86,
        eCharacterGameModeParentRightElbowRoll = 87,
        eCharacterLeftUpLegRollEx = 88,
        eCharacterLeftLegRollEx = 89,
        eCharacterRightUpLegRollEx = 90,
        eCharacterRightLegRollEx = 91,
        eCharacterLeftArmRollEx = 92,
        eCharacterLeftForeArmRollEx = 93,
        eCharacterRightArmRollEx = 94,
        eCharacterRightForeArmRollEx = 95,
        eCharacterLeftHandFloorContact = 96,
        eCharacterRightHandFloorContact = 97,
        eCharacterLeftFingerBase = 98,
        eCharacterRightFingerBase = 99,
        eCharacterNeck1 = 100,
        eCharacterNeck2 = 101,
        eCharacterNeck3 = 102,
        eCharacterNeck4 = 103,
        eCharacterNeck5 = 104,
        eCharacterNeck6 = 105,
        eCharacterNeck7 = 106,
        eCharacterNeck8 = 107,
        eCharacterNeck9 = 108,
        eCharacterLeftInHandThumb = 109,
        eCharacterLeftHandThumb4 = 110,
        eCharacterLeftInHandIndex = 111,
        eCharacterLeftHandIndex4 = 112,
        eCharacterLeftInHandMiddle = 113,
        eCharacterLeftHandMiddle4 = 114,
        eCharacterLeftInHandRing = 115,
        eCharacterLeftHandRing4 = 116,
        eCharacterLeftInHandPinky = 117,
        eCharacterLeftHandPinky4 = 118,
        eCharacterLeftInHandExtraFinger = 119,
        eCharacterLeftHandExtraFinger1 = 120,
        eCharacterLeftHandExtraFinger2 = 121,
        eCharacterLeftHandExtraFinger3 = 122,
        eCharacterLeftHandExtraFinger4 = 123,
        eCharacterRightInHandThumb = 124,
        eCharacterRightHandThumb4 = 125,
        eCharacterRightInHandIndex = 126,
        eCharacterRightHandIndex4 = 127,
        eCharacterRightInHandMiddle = 128,
        eCharacterRightHandMiddle4 = 129,
        eCharacterRightInHandRing = 130,
        eCharacterRightHandRing4 = 131,
        eCharacterRightInHandPinky = 132,
        eCharacterRightHandPinky4 = 133,
        eCharacterRightInHandExtraFinger = 134,
        eCharacterRightHandExtraFinger1 = 135,
        eCharacterRightHandExtraFinger2 = 136,
        eCharacterRightHandExtraFinger3 = 137,
        eCharacterRightHandExtraFinger4 = 138,
        eCharacterLeftInFootThumb = 139,
        eCharacterLeftFootThumb1 = 140,
        eCharacterLeftFootThumb2 = 141,
        eCharacterLeftFootThumb3 = 142,
        eCharacterLeftFootThumb4 = 143,
        eCharacterLeftInFootIndex = 144,
        eCharacterLeftFootIndex1 = 145,
        eCharacterLeftFootIndex2 = 146,
        eCharacterLeftFootIndex3 = 147,
        eCharacterLeftFootIndex4 = 148,
        eCharacterLeftInFootMiddle = 149,
        eCharacterLeftFootMiddle1 = 150,
        eCharacterLeftFootMiddle2 = 151,
        eCharacterLeftFootMiddle3 = 152,
        eCharacterLeftFootMiddle4 = 153,
        eCharacterLeftInFootRing = 154,
        eCharacterLeftFootRing1 = 155,
        eCharacterLeftFootRing2 = 156,
        eCharacterLeftFootRing3 = 157,
        eCharacterLeftFootRing4 = 158,
        eCharacterLeftInFootPinky = 159,
        eCharacterLeftFootPinky1 = 160,
        eCharacterLeftFootPinky2 = 161,
        eCharacterLeftFootPinky3 = 162,
        eCharacterLeftFootPinky4 = 163,
        eCharacterLeftInFootExtraFinger = 164,
        eCharacterLeftFootExtraFinger1 = 165,
        eCharacterLeftFootExtraFinger2 = 166,
        eCharacterLeftFootExtraFinger3 = 167,
        eCharacterLeftFootExtraFinger4 = 168,
        eCharacterRightInFootThumb = 169,
        eCharacterRightFootThumb1 = 170,
        eCharacterRightFootThumb2 = 171,
        eCharacterRightFootThumb3 = 172,
        eCharacterRightFootThumb4 = 173,
        eCharacterRightInFootIndex = 174,
        eCharacterRightFootIndex1 = 175,
        eCharacterRightFootIndex2 = 176,
        eCharacterRightFootIndex3 = 177,
        eCharacterRightFootIndex4 = 178,
        eCharacterRightInFootMiddle = 179,
        eCharacterRightFootMiddle1 = 180,
        eCharacterRightFootMiddle2 = 181,
        eCharacterRightFootMiddle3 = 182,
        eCharacterRightFootMiddle4 = 183,
        eCharacterRightInFootRing = 184,
        eCharacterRightFootRing1 = 185,
        eCharacterRightFootRing2 = 186,
        eCharacterRightFootRing3 = 187,
        eCharacterRightFootRing4 = 188,
        eCharacterRightInFootPinky = 189,
        eCharacterRightFootPinky1 = 190,
        eCharacterRightFootPinky2 = 191,
        eCharacterRightFootPinky3 = 192,
        eCharacterRightFootPinky4 = 193,
        eCharacterRightInFootExtraFinger = 194,
        eCharacterRightFootExtraFinger1 = 195,
        eCharacterRightFootExtraFinger2 = 196,
        eCharacterRightFootExtraFinger3 = 197,
        eCharacterRightFootExtraFinger4 = 198,
        eCharacterLeftShoulderExtra = 199,
        eCharacterRightShoulderExtra = 200,
        eCharacterLeafLeftUpLegRoll1 = 201,
        eCharacterLeafLeftLegRoll1 = 202,
        eCharacterLeafRightUpLegRoll1 = 203,
        eCharacterLeafRightLegRoll1 = 204,
        eCharacterLeafLeftArmRoll1 = 205,
        eCharacterLeafLeftForeArmRoll1 = 206,
        eCharacterLeafRightArmRoll1 = 207,
        eCharacterLeafRightForeArmRoll1 = 208,
        eCharacterLeafLeftUpLegRoll2 = 209,
        eCharacterLeafLeftLegRoll2 = 210,
        eCharacterLeafRightUpLegRoll2 = 211,
        eCharacterLeafRightLegRoll2 = 212,
        eCharacterLeafLeftArmRoll2 = 213,
        eCharacterLeafLeftForeArmRoll2 = 214,
        eCharacterLeafRightArmRoll2 = 215,
        eCharacterLeafRightForeArmRoll2 = 216,
        eCharacterLeafLeftUpLegRoll3 = 217,
        eCharacterLeafLeftLegRoll3 = 218,
        eCharacterLeafRightUpLegRoll3 = 219,
        eCharacterLeafRightLegRoll3 = 220,
        eCharacterLeafLeftArmRoll3 = 221,
        eCharacterLeafLeftForeArmRoll3 = 222,
        eCharacterLeafRightArmRoll3 = 223,
        eCharacterLeafRightForeArmRoll3 = 224,
        eCharacterLeafLeftUpLegRoll4 = 225,
        eCharacterLeafLeftLegRoll4 = 226,
        eCharacterLeafRightUpLegRoll4 = 227,
        eCharacterLeafRightLegRoll4 = 228,
        eCharacterLeafLeftArmRoll4 = 229,
        eCharacterLeafLeftForeArmRoll4 = 230,
        eCharacterLeafRightArmRoll4 = 231,
        eCharacterLeafRightForeArmRoll4 = 232,
        eCharacterLeafLeftUpLegRoll5 = 233,
        eCharacterLeafLeftLegRoll5 = 234,
        eCharacterLeafRightUpLegRoll5 = 235,
        eCharacterLeafRightLegRoll5 = 236,
        eCharacterLeafLeftArmRoll5 = 237,
        eCharacterLeafLeftForeArmRoll5 = 238,
        eCharacterLeafRightArmRoll5 = 239,
        eCharacterLeafRightForeArmRoll5 = 240,
        eCharacterLastNodeId = 240
    };
    static constexpr int sNodeIdCount = 241;

    enum EGroupId : int {
        eGroupBase = 0,
        eGroupAuxiliary = 1,
        eGroupSpine = 2,
        eGroupRoll = 3,
        eGroupSpecial = 4,
        eGroupLeftHand = 5,
        eGroupRightHand = 6,
        eGroupProps = 7,
        eGroupGameModeParent = 8,
        eGroupNeck = 9,
        eGroupLeftFoot = 10,
        eGroupRightFoot = 11,
        eGroupFloorContact = 12
    };
    static constexpr int sGroupCount = 13;

    // The group tables. Every node id but 67 ("Reference") stands in exactly one group at one index.
    static const int sCharacterGroupCount[sGroupCount];
    static const ZozCharacterGroupElement* const sCharacterGroupElementByIndex[sGroupCount];
    static const ZozCharacterGroupElement sBaseNodeId[];
    static const ZozCharacterGroupElement sAuxiliaryNodeId[];
    static const ZozCharacterGroupElement sSpineNodeId[];
    static const ZozCharacterGroupElement sRollNodeId[];
    static const ZozCharacterGroupElement sSpecialNodeId[];
    static const ZozCharacterGroupElement sLeftHandNodeId[];
    static const ZozCharacterGroupElement sRightHandNodeId[];
    static const ZozCharacterGroupElement sPropsNodeId[];
    static const ZozCharacterGroupElement sGameModeParentNodeId[];
    static const ZozCharacterGroupElement sNeckNodeId[];
    static const ZozCharacterGroupElement sLeftFootNodeId[];
    static const ZozCharacterGroupElement sRightFootNodeId[];
    static const ZozCharacterGroupElement sFloorContactId[];

    // By index: a group outside 0..12 or an index outside the group gives 0, -1, null and 0.
    static int GetCharacterGroupCount(EGroupId group);
    static ENodeId GetCharacterGroupElementByIndex(EGroupId group, int index);
    static const char* GetCharacterGroupNameByIndex(EGroupId group, int index);
    static int GetCharacterGroupVersionByIndex(EGroupId group, int index);
    // Exact, case-sensitive names; on failure the outputs keep their values. With limitToGroup only groups 0 up to
    // and including group are searched (a group above 12 searches them all).
    static bool FindCharacterGroupIndexByName(const char* name, bool limitToGroup, EGroupId& group, int& index);
    static bool GetCharacterGroupIndexByElement(ENodeId id, EGroupId& group, int& index);
    static bool GetCharacterGroupVersionByElement(ENodeId id, int& version);
    static bool GetCharacterNodeIdFromNodeName(const char* name, ENodeId& id);
    // name points into the constant tables.
    static bool GetCharacterNodeNameFromNodeId(ENodeId id, const char*& name);

protected:
    ZozCharacter(ZozManager& manager, const char* name);
    ~ZozCharacter() override;
};

// One element of a character group.
struct ZozCharacterGroupElement
{
    ZozCharacter::ENodeId mNodeId;
    const char* mName;
    int mVersion;
};

} // namespace zudavi
