/*
 * Holds a character's state in three places: an array of slot links indexed directly by node id,
 * public properties for the settings and inputs, and an owned control set. Static tables tie slot
 * ids to groups, names and versions, and a second table maps solver parameter names to the
 * properties that hold their value and mode. Connections to the character or to a slot's link
 * property come in through ConnectNotify, which updates inputs and slots. mVersion decides whether
 * four roll values need inverting around loading and saving. Slot ids are file-format values, so
 * additions must not renumber them.
 */
#pragma once
// A character: the definition of a body for a full-body solver. It maps up to 241 body slots to scene nodes and
// carries the solver's settings; nothing here solves.

#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

class ZozControlSet;
class ZozNode;
// Defined after ZozCharacter because its first field needs the nested ENodeId; the static table
// declarations in the class can do with the incomplete type.
struct ZozCharacterGroupElement;

// One slot of a character: the node that plays it and what the solver needs of it. Copies carry the twelve data
// fields only: a copy's property handles start invalid, and an assignment keeps the target's handles.
class ZozCharacterLink
{
public:
    // Reset gives the vectors and limits their neutral values, which have no initialisers below.
    ZozCharacterLink() { Reset(); }
    // The handles are left default-constructed, so a copy is a snapshot that can be edited, as
    // ConnectNotify does, without touching the character's properties.
    ZozCharacterLink(const ZozCharacterLink& other) { CopyData(other); }
    // Assigning into a character's slot must not replace that slot's link property;
    // SetCharacterLink reconnects through it right after the assignment.
    ZozCharacterLink& operator=(const ZozCharacterLink& other)
    {
        if (this != &other)
            CopyData(other);
        return *this;
    }

    // The data fields take their defaults and the link property handle becomes invalid; the mirrors stay.
    void Reset();
    // Empty when it has neither node nor template name.
    bool IsEmpty() const { return !mNode && mTemplateName.IsEmpty(); }

    // Not owned. A node stored through SetCharacterLink also receives a back-reference to the
    // character and slot id, so writing this field directly leaves the node uninformed.
    ZozNode* mNode = nullptr;
    // Enough by itself to make the slot count as filled. ZozCharacter::Copy carries the name over
    // but clears the node, so a copied slot can be filled by name alone.
    ZozString mTemplateName;
    ZozVector4 mOffsetT;
    ZozVector4 mOffsetR; // Euler angles in degrees
    // Neutral at 1 in all four components, unlike the other vectors, whose x, y and z default to
    // 0.
    ZozVector4 mOffsetS;
    ZozVector4 mParentROffset;
    bool mHasRotationSpace = false;
    // After Reset no axis is limited: minimum and maximum are both inactive, so the zeros they
    // hold are not limits until an axis is activated.
    ZozLimits mRotationLimits;
    ZozVector4 mPreRotation;
    ZozVector4 mPostRotation;
    int mRotationOrder = 0;
    double mAxisLength = 1.0;

    // Created by ZozCharacter::Construct as a reference property, named with the slot's name
    // followed by Link and tagged with the slot id. While the handle is invalid, SetCharacterLink
    // skips the reconnection.
    ZozProperty mLinkProperty;
    // Optional mirrors of the data fields; nothing binds them, readers and writers use them when valid.
    ZozProperty mOffsetTProperty;
    ZozProperty mOffsetRProperty;
    ZozProperty mOffsetSProperty;
    ZozProperty mParentROffsetProperty;
    ZozProperty mTemplateNameProperty;

private:
    // Reset and this function both list the data fields by hand: a new field missing here would
    // silently keep its old value on assignment.
    void CopyData(const ZozCharacterLink& other);
};

// Slots, settings and control set follow different rules when a character is copied or reset. Copy
// transfers the base class's data, the filled slots without their nodes, and the control set's
// settings, links and effectors. Reset clears the slots and resets the control set but does not
// set the solver settings back. Change a slot's node through SetCharacterLink rather than through
// the array, since it keeps the node's back-reference right.
class ZozCharacter : public ZozConstraint
{
    ZOZOBJECT_DECLARE(ZozCharacter, ZozConstraint)

public:
    // 0, the actor, is only carried by files; 4 answers no input or one of another class.
    enum EInputType : int { eInputActor = 0, eInputCharacter = 1, eInputControlSetPlug = 2, eInputNone = 4 };

    static constexpr int sCurrentVersion = 201650;
    // Below this version the four roll properties hold 100 minus their meaning.
    static constexpr int sLegacyRollVersion = 460;

    // The body slots; the numbers are file-format values.
    enum ENodeId : int {
        // Ids 0 to 20 are the main body, with left before right. A right leg or arm id is the left
        // one plus 4: LeftFoot is 3 and RightFoot 7, LeftHand is 14 and RightHand 18.
        eCharacterHips = 0,
        eCharacterLeftUpLeg = 1,
        eCharacterLeftLeg = 2,
        eCharacterLeftFoot = 3,
        eCharacterLeftToeBase = 4,
        eCharacterRightUpLeg = 5,
        eCharacterRightLeg = 6,
        eCharacterRightFoot = 7,
        eCharacterRightToeBase = 8,
        // The spine is split: 9 and 10 come first, then Spine2 to Spine9 follow at 29 to 36, which
        // is 27 plus the number. A loop over consecutive ids therefore does not walk the chain.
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
        // The neck continues far from here: Neck1 to Neck9 are 100 to 108, that is 99 plus the
        // number.
        eCharacterNeck = 19,
        eCharacterHead = 20,
        // The eight rolls run upper leg then leg, left before right, followed by arm then forearm,
        // left before right. The Ex rolls at 88 to 95 and the leaf roll blocks from 201 on repeat
        // this order, so LeftArmRoll, 25, matches LeftArmRollEx at 25 + 67 = 92.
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
        // Three joints per finger, in the order thumb, index, middle, ring, pinky. With finger
        // counted from 0 the id is 37 + 3 * finger + joint - 1, so LeftHandRing2 is 37 + 9 + 1 =
        // 47. The right hand is 15 higher, which makes RightHandRing2 62. Fourth joints and
        // in-hand ids stand apart, from 109 on.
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
        // A walk over the groups misses this slot; code that must see the whole body has to loop
        // over the ids instead, as Construct does.
        eCharacterReference = 67,
        eCharacterLeftFloorContact = 68,
        eCharacterRightFloorContact = 69,
        eCharacterHipsTranslation = 70,
        eCharacterProps0 = 71,
        eCharacterProps1 = 72,
        eCharacterProps2 = 73,
        eCharacterProps3 = 74,
        eCharacterProps4 = 75,
        // Each limb takes three ids: hip roll, knee and knee roll for a leg, shoulder roll, elbow
        // and elbow roll for an arm. The left leg starts at 76, the right leg at 79, the left arm
        // at 82 and the right arm at 85.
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
        // In-hand id and fourth joint alternate for the first five fingers, at 109 + 2 * finger
        // and one more, so index has 111 and 112. The extra finger has no joints in the earlier
        // block, and its five ids, 119 to 123, stand together. The right hand is again 15 higher.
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
        // Unlike the hands, the feet keep a finger's five ids together, the in-foot id and then
        // joints 1 to 4: 139 + 5 * finger + joint, with the extra finger as number 5.
        // LeftFootRing3 is 139 + 15 + 3 = 157, and the right foot is 30 higher, at 187.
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
        // Five blocks of eight, one per leaf number n, start at 201 + 8 * (n - 1).
        // LeafLeftArmRoll3 is 201 + 16 + 4 = 221, and the last, LeafRightForeArmRoll5, is 201 + 32
        // + 7 = 240.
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
        // Shares its value with the id before it. The id check in the source file compares against
        // it, so a new slot at the end must move it.
        eCharacterLastNodeId = 240
    };
    // Last id plus one. It sizes mCharacterLink and bounds the loops over the slots; if it fell
    // behind eCharacterLastNodeId, an id that passes the check would index beyond the array.
    static constexpr int sNodeIdCount = 241;

    // The numbers index the group tables below, and their order also decides what a limited name
    // search covers: with eGroupSpine it looks at groups 0, 1 and 2.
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
    // These pointers carry no length, so a walk has to take its bound from the entry with the same
    // index in sCharacterGroupCount; both tables must keep the order of EGroupId.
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
    // The -1 answer fails the unsigned id check of the slot functions, so handing it straight on
    // to them is refused rather than indexing the array.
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

    // The item types of the solver's enum properties; the numbers are file-format values.
    enum EPostureMode : int { ePostureBiped = 0, ePostureQuadruped = 1 };
    enum EOffAutoUser : int { eOffAutoUserOff = 0, eOffAutoUserAuto = 1, eOffAutoUserUser = 2 };
    // Auto is 0 here but 1 in EOffAutoUser, where 0 is Off, so numbers must not be carried between
    // the two types.
    enum EAutoUser : int { eAutoUserAuto = 0, eAutoUserUser = 1 };
    enum ERollExtractionMode : int { eRollExtractionRelative = 0, eRollExtractionAbsolute = 1 };
    enum EFloorPivot : int { eFloorPivotAuto = 0, eFloorPivotAnkle = 1, eFloorPivotToes = 2 };
    enum EHipsTranslationMode : int { eHipsTranslationWorldRigid = 0, eHipsTranslationBodyRigid = 1 };
    // Parallel to EHandContactType number for number, yet a separate type with its own item list.
    enum EFootContactType : int {
        eFootContactNormal = 0,
        eFootContactAnkle = 1,
        eFootContactToeBase = 2,
        eFootContactHoof = 3
    };
    enum EHandContactType : int {
        eHandContactNormal = 0,
        eHandContactWrist = 1,
        eHandContactFingerBase = 2,
        eHandContactHoof = 3
    };
    // Plain choices, not flags: sticky alone is 0, spread alone is 1 and both together are 2. The
    // foot and hand mode properties share this type.
    enum EFingerContactMode : int {
        eFingerContactSticky = 0,
        eFingerContactSpread = 1,
        eFingerContactStickyAndSpread = 2
    };
    enum EContactBehaviour : int { eContactNeverSync = 0, eContactSyncOnKey = 1, eContactAlwaysSync = 2 };

    // Unit codes of the solver parameters: reported to callers, never used for conversion.
    enum EPropertyUnit : int {
        // Also the answer for a row that does not exist, so callers should test the returned
        // names, not the unit, to detect a bad row.
        ePropertyUnit0 = 0,
        ePropertyUnit1 = 1,
        ePropertyUnit2 = 2,
        ePropertyUnit3 = 3,
        ePropertyUnit4 = 4,
        ePropertyUnit5 = 5,
        ePropertyUnit6 = 6
    };

    // The solver parameter bridge. Names point into the constant table; null means the row has no such property.
    static int GetPropertyInfoCount();
    // A row outside 0..242 gives null names, unit 0 and component 0.
    static void GetPropertyInfo(const char*& valueProperty, const char*& modeProperty, EPropertyUnit& unit,
                                int& component, const char*& solverName, const char*& secondModeProperty, int row);
    // The first row whose solver name equals name (exact, case-sensitive) fills the outputs; with no match they
    // keep their values.
    static void GetZozCharacterPropertyFromHVNProperty(const char*& valueProperty, const char*& modeProperty,
                                                       EPropertyUnit& unit, int& component, const char* name);

    void ConstructProperties(bool forceSet) override;
    // Creates the control set and the link properties. Until it has run, GetControlSet returns
    // null and the slots have no property to connect to.
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;
    ZozObject& Copy(const ZozObject& other) override;
    // Defined in zudavi/utilities/zozclonemanageroverrides.cpp. A deep clone is a copy whose control set names
    // the nodes' clones: those of the set (null for a node outside it), or without a set each node's own deep
    // clone. Its slots take nodes through the connections the clone manager makes later.
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    ZozStringList GetTypeFlags() const override;
    // Acts only on connections in which the character is the destination. It returns false on the
    // request for a second connection from the same source to the character itself, which refuses
    // it.
    bool ConnectNotify(const ZozConnectEvent& event) override;
    EType GetConstraintType() const override { return eCharacter; }

    // Ids compare as unsigned numbers, so a negative id counts as too large. With updateLinkProperty the slot's
    // link property is reconnected to the new node, which comes back through ConnectNotify.
    bool SetCharacterLink(ENodeId id, const ZozCharacterLink& link, bool updateLinkProperty);
    // False for a bad id or an empty slot; link, when given, receives the data fields.
    bool GetCharacterLink(ENodeId id, ZozCharacterLink* link) const;
    // The slot itself; writes through it change the slot only. Null for a bad id.
    ZozCharacterLink* GetCharacterLinkPtr(ENodeId id);
    // Ignores a null object, an unknown kind and an object of the wrong class.
    void SetInput(EInputType type, ZozObject* object);
    // Also gives eInputNone when SourceObject refuses the read, and never eInputActor.
    EInputType GetInputType() const;
    // Returns the first source whatever its class, so it can be non-null while GetInputType says
    // eInputNone.
    ZozObject* GetInputObject() const;
    // The character keeps ownership; the pointer is good only until Destruct.
    ZozControlSet* GetControlSet() const { return mControlSet.get(); }
    // Nodes in the slots are told to drop their back-references before the slots are cleared, so
    // they must still be reachable.
    void Reset();

    // Describes the roll values only while mVersion still holds the file's version; after
    // SetValuesFromLegacyLoad it is false.
    bool IsLegacy() const { return mVersion < sLegacyRollVersion; }
    // Call this first, then write, then call RestoreValuesFromLegacySave. For version 400 a
    // LeftLegRoll of 30 is written as 70 and returns to 30 afterwards.
    void SetValuesForLegacySave(int version);
    // mVersion must hold the file's version before the call. The boundary is strict: 459 inverts
    // the rolls, 460 does not.
    void SetValuesFromLegacyLoad();
    // Same work as SetValuesFromLegacyLoad, driven by the version that SetValuesForLegacySave
    // stored.
    void RestoreValuesFromLegacySave();
    // 100 minus the value for a double, the negation for a bool, on the value and on its animation; other types
    // keep their value. False for an invalid property. Defined in zudavi/sceneops/zozcharacterinversion.cpp: it
    // inverts the keys of the property's curves in every stack and layer of the character's scene.
    bool InverseProperty(ZozProperty& property);

    // The solver settings, input references and flags, in the order they are declared and stored.
    ZozPropertyT<ZozObject*> SourceObject;
    ZozPropertyT<ZozObject*> DestinationObject;
    // SetInput never connects this one: the actor kind is not among those it accepts.
    ZozPropertyT<ZozObject*> Actor;
    ZozPropertyT<ZozObject*> Character;
    // Refers to a ZozControlSetPlug given as input, not to the control set this character owns,
    // which is mControlSet.
    ZozPropertyT<ZozObject*> ControlSet;
    ZozPropertyT<int> PullIterationCount;
    // An enum property has a ZozCharacterAddEnumValue specialisation for its type at the end of
    // this header; a property of a new enum type needs one too.
    ZozPropertyT<EPostureMode> Posture;
    ZozPropertyT<bool> ForceActorSpace;
    // Value and mode are separate properties, the mode named after the value with Mode appended.
    // The bridge table refers to properties by name, so renaming one can mean changing its row as
    // well.
    ZozPropertyT<double> ScaleCompensation;
    ZozPropertyT<EOffAutoUser> ScaleCompensationMode;
    ZozPropertyT<double> HipsHeightCompensation;
    ZozPropertyT<EOffAutoUser> HipsHeightCompensationMode;
    ZozPropertyT<double> AnkleHeightCompensation;
    ZozPropertyT<EOffAutoUser> AnkleHeightCompensationMode;
    ZozPropertyT<double> AnkleProximityCompensation;
    ZozPropertyT<EOffAutoUser> AnkleProximityCompensationMode;
    ZozPropertyT<double> MassCenterCompensation;
    ZozPropertyT<bool> ApplyLimits;
    ZozPropertyT<double> ChestReduction;
    ZozPropertyT<double> CollarReduction;
    ZozPropertyT<double> NeckReduction;
    ZozPropertyT<double> HeadReduction;
    // The plain reaches and the Rotation reaches after them are ordered differently and do not
    // match one to one: knees and elbows have no rotation entry, and ReachActorLowerChestRotation
    // has no plain one. Pair them by name, not by position.
    ZozPropertyT<double> ReachActorLeftAnkle;
    ZozPropertyT<double> ReachActorRightAnkle;
    ZozPropertyT<double> ReachActorLeftKnee;
    ZozPropertyT<double> ReachActorRightKnee;
    ZozPropertyT<double> ReachActorChest;
    ZozPropertyT<double> ReachActorHead;
    ZozPropertyT<double> ReachActorLeftWrist;
    ZozPropertyT<double> ReachActorRightWrist;
    ZozPropertyT<double> ReachActorLeftElbow;
    ZozPropertyT<double> ReachActorRightElbow;
    ZozPropertyT<double> ReachActorLeftFingerBase;
    ZozPropertyT<double> ReachActorRightFingerBase;
    ZozPropertyT<double> ReachActorLeftToesBase;
    ZozPropertyT<double> ReachActorRightToesBase;
    ZozPropertyT<double> ReachActorLeftFingerBaseRotation;
    ZozPropertyT<double> ReachActorRightFingerBaseRotation;
    ZozPropertyT<double> ReachActorLeftToesBaseRotation;
    ZozPropertyT<double> ReachActorRightToesBaseRotation;
    ZozPropertyT<double> ReachActorLeftAnkleRotation;
    ZozPropertyT<double> ReachActorRightAnkleRotation;
    ZozPropertyT<double> ReachActorHeadRotation;
    ZozPropertyT<double> ReachActorLeftWristRotation;
    ZozPropertyT<double> ReachActorRightWristRotation;
    ZozPropertyT<double> ReachActorChestRotation;
    ZozPropertyT<double> ReachActorLowerChestRotation;
    // For a vector such as this, a bridge row also needs mComponent to say which of X, Y and Z a
    // solver parameter means.
    ZozPropertyT<ZozDouble3> HipsTOffset;
    ZozPropertyT<ZozDouble3> ChestTOffset;
    // The eight rolls with their modes follow the order of slot ids 21 to 28. The mode here is a
    // bool, not one of the enum types used further up.
    ZozPropertyT<double> LeftUpLegRoll;
    ZozPropertyT<bool> LeftUpLegRollMode;
    // One of the four values that change meaning at version 460, with RightLegRoll,
    // LeftForeArmRoll and RightForeArmRoll. InvertLegacyRolls leaves their modes and the upper-leg
    // and arm rolls alone.
    ZozPropertyT<double> LeftLegRoll;
    ZozPropertyT<bool> LeftLegRollMode;
    ZozPropertyT<double> RightUpLegRoll;
    ZozPropertyT<bool> RightUpLegRollMode;
    ZozPropertyT<double> RightLegRoll;
    ZozPropertyT<bool> RightLegRollMode;
    ZozPropertyT<double> LeftArmRoll;
    ZozPropertyT<bool> LeftArmRollMode;
    ZozPropertyT<double> LeftForeArmRoll;
    ZozPropertyT<bool> LeftForeArmRollMode;
    ZozPropertyT<double> RightArmRoll;
    ZozPropertyT<bool> RightArmRollMode;
    ZozPropertyT<double> RightForeArmRoll;
    ZozPropertyT<bool> RightForeArmRollMode;
    // Same order as slot ids 88 to 95. InvertLegacyRolls touches nothing in this block.
    ZozPropertyT<double> LeftUpLegRollEx;
    ZozPropertyT<bool> LeftUpLegRollExMode;
    ZozPropertyT<double> LeftLegRollEx;
    ZozPropertyT<bool> LeftLegRollExMode;
    ZozPropertyT<double> RightUpLegRollEx;
    ZozPropertyT<bool> RightUpLegRollExMode;
    ZozPropertyT<double> RightLegRollEx;
    ZozPropertyT<bool> RightLegRollExMode;
    ZozPropertyT<double> LeftArmRollEx;
    ZozPropertyT<bool> LeftArmRollExMode;
    ZozPropertyT<double> LeftForeArmRollEx;
    ZozPropertyT<bool> LeftForeArmRollExMode;
    ZozPropertyT<double> RightArmRollEx;
    ZozPropertyT<bool> RightArmRollExMode;
    ZozPropertyT<double> RightForeArmRollEx;
    ZozPropertyT<bool> RightForeArmRollExMode;
    // Five blocks of eight value and mode pairs, in the order of slot ids 201 to 240. The leaf
    // number stands before Mode in the name, as in LeafLeftUpLegRoll1Mode.
    ZozPropertyT<double> LeafLeftUpLegRoll1;
    ZozPropertyT<bool> LeafLeftUpLegRoll1Mode;
    ZozPropertyT<double> LeafLeftLegRoll1;
    ZozPropertyT<bool> LeafLeftLegRoll1Mode;
    ZozPropertyT<double> LeafRightUpLegRoll1;
    ZozPropertyT<bool> LeafRightUpLegRoll1Mode;
    ZozPropertyT<double> LeafRightLegRoll1;
    ZozPropertyT<bool> LeafRightLegRoll1Mode;
    ZozPropertyT<double> LeafLeftArmRoll1;
    ZozPropertyT<bool> LeafLeftArmRoll1Mode;
    ZozPropertyT<double> LeafLeftForeArmRoll1;
    ZozPropertyT<bool> LeafLeftForeArmRoll1Mode;
    ZozPropertyT<double> LeafRightArmRoll1;
    ZozPropertyT<bool> LeafRightArmRoll1Mode;
    ZozPropertyT<double> LeafRightForeArmRoll1;
    ZozPropertyT<bool> LeafRightForeArmRoll1Mode;
    ZozPropertyT<double> LeafLeftUpLegRoll2;
    ZozPropertyT<bool> LeafLeftUpLegRoll2Mode;
    ZozPropertyT<double> LeafLeftLegRoll2;
    ZozPropertyT<bool> LeafLeftLegRoll2Mode;
    ZozPropertyT<double> LeafRightUpLegRoll2;
    ZozPropertyT<bool> LeafRightUpLegRoll2Mode;
    ZozPropertyT<double> LeafRightLegRoll2;
    ZozPropertyT<bool> LeafRightLegRoll2Mode;
    ZozPropertyT<double> LeafLeftArmRoll2;
    ZozPropertyT<bool> LeafLeftArmRoll2Mode;
    ZozPropertyT<double> LeafLeftForeArmRoll2;
    ZozPropertyT<bool> LeafLeftForeArmRoll2Mode;
    ZozPropertyT<double> LeafRightArmRoll2;
    ZozPropertyT<bool> LeafRightArmRoll2Mode;
    ZozPropertyT<double> LeafRightForeArmRoll2;
    ZozPropertyT<bool> LeafRightForeArmRoll2Mode;
    ZozPropertyT<double> LeafLeftUpLegRoll3;
    ZozPropertyT<bool> LeafLeftUpLegRoll3Mode;
    ZozPropertyT<double> LeafLeftLegRoll3;
    ZozPropertyT<bool> LeafLeftLegRoll3Mode;
    ZozPropertyT<double> LeafRightUpLegRoll3;
    ZozPropertyT<bool> LeafRightUpLegRoll3Mode;
    ZozPropertyT<double> LeafRightLegRoll3;
    ZozPropertyT<bool> LeafRightLegRoll3Mode;
    ZozPropertyT<double> LeafLeftArmRoll3;
    ZozPropertyT<bool> LeafLeftArmRoll3Mode;
    ZozPropertyT<double> LeafLeftForeArmRoll3;
    ZozPropertyT<bool> LeafLeftForeArmRoll3Mode;
    ZozPropertyT<double> LeafRightArmRoll3;
    ZozPropertyT<bool> LeafRightArmRoll3Mode;
    ZozPropertyT<double> LeafRightForeArmRoll3;
    ZozPropertyT<bool> LeafRightForeArmRoll3Mode;
    ZozPropertyT<double> LeafLeftUpLegRoll4;
    ZozPropertyT<bool> LeafLeftUpLegRoll4Mode;
    ZozPropertyT<double> LeafLeftLegRoll4;
    ZozPropertyT<bool> LeafLeftLegRoll4Mode;
    ZozPropertyT<double> LeafRightUpLegRoll4;
    ZozPropertyT<bool> LeafRightUpLegRoll4Mode;
    ZozPropertyT<double> LeafRightLegRoll4;
    ZozPropertyT<bool> LeafRightLegRoll4Mode;
    ZozPropertyT<double> LeafLeftArmRoll4;
    ZozPropertyT<bool> LeafLeftArmRoll4Mode;
    ZozPropertyT<double> LeafLeftForeArmRoll4;
    ZozPropertyT<bool> LeafLeftForeArmRoll4Mode;
    ZozPropertyT<double> LeafRightArmRoll4;
    ZozPropertyT<bool> LeafRightArmRoll4Mode;
    ZozPropertyT<double> LeafRightForeArmRoll4;
    ZozPropertyT<bool> LeafRightForeArmRoll4Mode;
    ZozPropertyT<double> LeafLeftUpLegRoll5;
    ZozPropertyT<bool> LeafLeftUpLegRoll5Mode;
    ZozPropertyT<double> LeafLeftLegRoll5;
    ZozPropertyT<bool> LeafLeftLegRoll5Mode;
    ZozPropertyT<double> LeafRightUpLegRoll5;
    ZozPropertyT<bool> LeafRightUpLegRoll5Mode;
    ZozPropertyT<double> LeafRightLegRoll5;
    ZozPropertyT<bool> LeafRightLegRoll5Mode;
    ZozPropertyT<double> LeafLeftArmRoll5;
    ZozPropertyT<bool> LeafLeftArmRoll5Mode;
    ZozPropertyT<double> LeafLeftForeArmRoll5;
    ZozPropertyT<bool> LeafLeftForeArmRoll5Mode;
    ZozPropertyT<double> LeafRightArmRoll5;
    ZozPropertyT<bool> LeafRightArmRoll5Mode;
    ZozPropertyT<double> LeafRightForeArmRoll5;
    ZozPropertyT<bool> LeafRightForeArmRoll5Mode;
    ZozPropertyT<double> LeftLegFullRollExtraction;
    ZozPropertyT<double> RightLegFullRollExtraction;
    ZozPropertyT<double> LeftArmFullRollExtraction;
    ZozPropertyT<double> RightArmFullRollExtraction;
    ZozPropertyT<ERollExtractionMode> RollExtractionMode;
    // The twelve foot settings from here to FootFingerContactRollStiffness are followed by twelve
    // hand settings in the same order, with wrist for ankle and fingers for toes, so an addition
    // to one set belongs at the same place in the other.
    ZozPropertyT<bool> FootFloorContact;
    ZozPropertyT<bool> FootAutomaticToes;
    ZozPropertyT<EFloorPivot> FootFloorPivot;
    ZozPropertyT<double> FootBottomToAnkle;
    ZozPropertyT<double> FootBackToAnkle;
    ZozPropertyT<double> FootMiddleToAnkle;
    ZozPropertyT<double> FootFrontToMiddle;
    ZozPropertyT<double> FootInToAnkle;
    ZozPropertyT<double> FootOutToAnkle;
    ZozPropertyT<double> FootContactSize;
    ZozPropertyT<double> FootContactStiffness;
    ZozPropertyT<double> FootFingerContactRollStiffness;
    ZozPropertyT<bool> HandFloorContact;
    ZozPropertyT<bool> HandAutomaticFingers;
    ZozPropertyT<EFloorPivot> HandFloorPivot;
    ZozPropertyT<double> HandBottomToWrist;
    ZozPropertyT<double> HandBackToWrist;
    ZozPropertyT<double> HandMiddleToWrist;
    ZozPropertyT<double> HandFrontToMiddle;
    ZozPropertyT<double> HandInToWrist;
    ZozPropertyT<double> HandOutToWrist;
    ZozPropertyT<double> HandContactSize;
    ZozPropertyT<double> HandContactStiffness;
    ZozPropertyT<double> HandFingerContactRollStiffness;
    // Left leg, right leg, left arm, right arm, each from the extremity inward: toe base, foot,
    // knee, or finger base, hand, elbow.
    ZozPropertyT<double> CtrlPullLeftToeBase;
    ZozPropertyT<double> CtrlPullLeftFoot;
    ZozPropertyT<double> CtrlPullLeftKnee;
    ZozPropertyT<double> CtrlPullRightToeBase;
    ZozPropertyT<double> CtrlPullRightFoot;
    ZozPropertyT<double> CtrlPullRightKnee;
    ZozPropertyT<double> CtrlPullLeftFingerBase;
    ZozPropertyT<double> CtrlPullLeftHand;
    ZozPropertyT<double> CtrlPullLeftElbow;
    ZozPropertyT<double> CtrlPullRightFingerBase;
    ZozPropertyT<double> CtrlPullRightHand;
    ZozPropertyT<double> CtrlPullRightElbow;
    ZozPropertyT<double> CtrlChestPullLeftHand;
    ZozPropertyT<double> CtrlChestPullRightHand;
    ZozPropertyT<double> CtrlPullHead;
    ZozPropertyT<double> CtrlResistHipsPosition;
    ZozPropertyT<double> CtrlEnforceGravity;
    ZozPropertyT<double> CtrlResistHipsOrientation;
    ZozPropertyT<double> CtrlResistChestPosition;
    ZozPropertyT<double> CtrlResistChestOrientation;
    ZozPropertyT<double> CtrlResistLeftCollar;
    ZozPropertyT<double> CtrlResistRightCollar;
    // Each knee and elbow has three settings in a row: resistance, maximum extension and
    // compression factor.
    ZozPropertyT<double> CtrlResistLeftKnee;
    ZozPropertyT<double> CtrlResistMaximumExtensionLeftKnee;
    ZozPropertyT<double> CtrlResistCompressionFactorLeftKnee;
    ZozPropertyT<double> CtrlResistRightKnee;
    ZozPropertyT<double> CtrlResistMaximumExtensionRightKnee;
    ZozPropertyT<double> CtrlResistCompressionFactorRightKnee;
    ZozPropertyT<double> CtrlResistLeftElbow;
    ZozPropertyT<double> CtrlResistMaximumExtensionLeftElbow;
    ZozPropertyT<double> CtrlResistCompressionFactorLeftElbow;
    ZozPropertyT<double> CtrlResistRightElbow;
    ZozPropertyT<double> CtrlResistMaximumExtensionRightElbow;
    ZozPropertyT<double> CtrlResistCompressionFactorRightElbow;
    ZozPropertyT<double> CtrlSpineStiffness;
    ZozPropertyT<double> CtrlNeckStiffness;
    ZozPropertyT<bool> MirrorMode;
    ZozPropertyT<double> ShoulderCorrection;
    ZozPropertyT<bool> LeftKneeKillPitch;
    ZozPropertyT<bool> RightKneeKillPitch;
    ZozPropertyT<bool> LeftElbowKillPitch;
    ZozPropertyT<bool> RightElbowKillPitch;
    ZozPropertyT<EHipsTranslationMode> HipsTranslationMode;
    ZozPropertyT<bool> WriteReference;
    ZozPropertyT<bool> SyncMode;
    ZozPropertyT<double> Damping;
    ZozPropertyT<double> OrientationDamping;
    ZozPropertyT<EOffAutoUser> OrientationDampingMode;
    ZozPropertyT<double> DisplacementDamping;
    ZozPropertyT<EOffAutoUser> DisplacementDampingMode;
    ZozPropertyT<double> DisplacementMemory;
    // This type has no Off item: 0 means Auto here, where in DisplacementDampingMode just above it
    // means Off.
    ZozPropertyT<EAutoUser> DisplacementMemoryMode;
    ZozPropertyT<double> HipsDisplacementDamping;
    ZozPropertyT<EAutoUser> HipsDisplacementDampingMode;
    ZozPropertyT<double> AnkleDisplacementDamping;
    ZozPropertyT<EAutoUser> AnkleDisplacementDampingMode;
    ZozPropertyT<double> WristDisplacementDamping;
    ZozPropertyT<EAutoUser> WristDisplacementDampingMode;
    ZozPropertyT<double> Stabilization;
    // The modes of the time and of the first perimeter use EAutoUser; the four stabilization modes
    // after them use EOffAutoUser and so can be Off.
    ZozPropertyT<double> AnkleStabilizationTime;
    ZozPropertyT<EAutoUser> AnkleStabilizationTimeMode;
    ZozPropertyT<double> AnkleStabilizationPerimeter;
    ZozPropertyT<EAutoUser> AnkleStabilizationPerimeterMode;
    ZozPropertyT<double> AnkleStabilizationAngularPerimeter;
    ZozPropertyT<EOffAutoUser> AnkleStabilizationAngularPerimeterMode;
    ZozPropertyT<double> AnkleStabilizationFloorProximity;
    ZozPropertyT<EOffAutoUser> AnkleStabilizationFloorProximityMode;
    ZozPropertyT<double> AnkleStabilizationDamping;
    ZozPropertyT<EOffAutoUser> AnkleStabilizationDampingMode;
    ZozPropertyT<double> AnkleStabilizationRecoveryTime;
    ZozPropertyT<EOffAutoUser> AnkleStabilizationRecoveryTimeMode;
    // Six tips each for left hand, right hand, left foot and right foot, in the finger order of
    // the slot ids with the extra finger last.
    ZozPropertyT<double> LeftHandThumbTip;
    ZozPropertyT<double> LeftHandIndexTip;
    ZozPropertyT<double> LeftHandMiddleTip;
    ZozPropertyT<double> LeftHandRingTip;
    ZozPropertyT<double> LeftHandPinkyTip;
    ZozPropertyT<double> LeftHandExtraFingerTip;
    ZozPropertyT<double> RightHandThumbTip;
    ZozPropertyT<double> RightHandIndexTip;
    ZozPropertyT<double> RightHandMiddleTip;
    ZozPropertyT<double> RightHandRingTip;
    ZozPropertyT<double> RightHandPinkyTip;
    ZozPropertyT<double> RightHandExtraFingerTip;
    ZozPropertyT<double> LeftFootThumbTip;
    ZozPropertyT<double> LeftFootIndexTip;
    ZozPropertyT<double> LeftFootMiddleTip;
    ZozPropertyT<double> LeftFootRingTip;
    ZozPropertyT<double> LeftFootPinkyTip;
    ZozPropertyT<double> LeftFootExtraFingerTip;
    ZozPropertyT<double> RightFootThumbTip;
    ZozPropertyT<double> RightFootIndexTip;
    ZozPropertyT<double> RightFootMiddleTip;
    ZozPropertyT<double> RightFootRingTip;
    ZozPropertyT<double> RightFootPinkyTip;
    ZozPropertyT<double> RightFootExtraFingerTip;
    ZozPropertyT<bool> FingerSolving;
    ZozPropertyT<bool> FootFingerContact;
    ZozPropertyT<EFootContactType> FootContactType;
    ZozPropertyT<EFingerContactMode> FootFingerContactMode;
    ZozPropertyT<bool> HandFingerContact;
    ZozPropertyT<EHandContactType> HandContactType;
    ZozPropertyT<EFingerContactMode> HandFingerContactMode;
    ZozPropertyT<EContactBehaviour> ContactBehaviour;
    // A property of its own; the legacy roll conversion looks at mVersion, not at this.
    ZozPropertyT<double> HvnVersion;
    ZozPropertyT<bool> Characterize;
    // The control set keeps lock settings of its own, which Copy transfers separately from this
    // property and LockPick.
    ZozPropertyT<bool> LockXForm;
    ZozPropertyT<bool> LockPick;
    ZozPropertyT<double> RealisticShoulder;
    ZozPropertyT<double> CollarStiffnessX;
    ZozPropertyT<double> CollarStiffnessY;
    ZozPropertyT<double> CollarStiffnessZ;
    ZozPropertyT<double> ExtraCollarRatio;
    ZozPropertyT<double> LeftLegMaxExtensionAngle;
    ZozPropertyT<double> RightLegMaxExtensionAngle;
    ZozPropertyT<double> LeftArmMaxExtensionAngle;
    ZozPropertyT<double> RightArmMaxExtensionAngle;
    ZozPropertyT<double> StretchStartArmsAndLegs;
    ZozPropertyT<double> StretchStopArmsAndLegs;
    ZozPropertyT<double> SnSScaleArmsAndLegs;
    ZozPropertyT<double> SnSReachLeftWrist;
    ZozPropertyT<double> SnSReachRightWrist;
    ZozPropertyT<double> SnSReachLeftAnkle;
    ZozPropertyT<double> SnSReachRightAnkle;
    ZozPropertyT<double> SnSScaleSpine;
    ZozPropertyT<double> SnSScaleSpineChildren;
    ZozPropertyT<double> SnSSpineFreedom;
    ZozPropertyT<double> SnSReachChestEnd;
    ZozPropertyT<double> SnSScaleNeck;
    ZozPropertyT<double> SnSNeckFreedom;
    ZozPropertyT<double> SnSReachHead;

    // Tells which meaning the four legacy rolls have at this moment; changing it without inverting
    // them makes IsLegacy and the values disagree.
    int mVersion = sCurrentVersion;
    // The index is the ENodeId itself. Writing mNode here bypasses the back-reference and the link
    // property, both of which SetCharacterLink can keep in step.
    ZozCharacterLink mCharacterLink[sNodeIdCount];

protected:
    ZozCharacter(ZozManager& manager, const char* name);
    // Defined in the source file, where ZozControlSet is a complete type and the owned control set
    // can be deleted.
    ~ZozCharacter() override;

private:
    void InvertLegacyRolls();
    void DropSlotReferences();

    // Made in Construct and given a pointer back to this character, so it must be released while
    // the character still exists.
    ZozOwned<ZozControlSet> mControlSet;
};

// One element of a character group.
struct ZozCharacterGroupElement
{
    ZozCharacter::ENodeId mNodeId;
    // Matched exactly by the name lookups, so a change of spelling breaks them and also changes
    // the link property name that Construct builds.
    const char* mName;
    int mVersion;
};

// One solver parameter and the character properties that hold its mode and value.
struct ZozCharacterPropertyBridgeRow
{
    // Lookup goes by this name and stops at the first equal row, so a later row with the same name
    // can be reached only by its row number.
    const char* mSolverName;
    const char* mModeProperty;
    const char* mValueProperty;
    int mComponent; // of a vector value property: 0 X, 1 Y, 2 Z
    ZozCharacter::EPropertyUnit mUnit;
};

// Declared extern because a const object at namespace scope would otherwise be private to one
// source file. The size is a second constant because the array's bound is not visible here.
extern const ZozCharacterPropertyBridgeRow gHVN2ZozCharacterPropertyBridge[];
extern const int gHVN2ZozCharacterPropertyBridgeSize;

// Adds the items of the property's enum type in item order, once.
template <class T> void ZozCharacterAddEnumValue(T& property);
// The primary template is only declared above, so a property type without a specialisation has
// nothing to call. Declaring the specialisations in the header makes callers use them instead of
// instantiating the primary. The ten match the ten enums from EPostureMode to EContactBehaviour.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EPostureMode>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EOffAutoUser>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EAutoUser>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::ERollExtractionMode>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EFloorPivot>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EHipsTranslationMode>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EFootContactType>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EHandContactType>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EFingerContactMode>& property);
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EContactBehaviour>& property);

} // namespace zudavi
