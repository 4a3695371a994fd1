// The character's solver properties: declared in the order files store them, with their defaults and flags.

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcharacter.h"

namespace zudavi {

// The compiler picks the label list from the enum type of the property passed in, so a call cannot
// name the wrong list. The specializations stand above ConstructProperties because an explicit
// specialization has to be declared before the first use that would instantiate the primary
// template. The labels carry no numbers: a label's place in the list is all that ties it to an
// enumerator, so a label inserted in the middle shifts the ones behind it.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EPostureMode>& property)
{
    property.AddEnumValuesOnce({"Biped", "Quadruped"});
}

// Serves the mode properties that have an off state, ten of them in ConstructProperties. Nine of
// those default to eOffAutoUserAuto, the second label; AnkleStabilizationDampingMode alone
// defaults to eOffAutoUserOff.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EOffAutoUser>& property)
{
    property.AddEnumValuesOnce({"Off", "Auto", "User"});
}

// Two of the three words of the list above, but at other places. Counted from zero, place 1 is
// "User" here and "Auto" there, so a raw number must not be carried from a property of one type to
// a property of the other. Six mode properties in ConstructProperties use this shorter list.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EAutoUser>& property)
{
    property.AddEnumValuesOnce({"Auto", "User"});
}

// Only RollExtractionMode uses this list in ConstructProperties, and its default,
// eRollExtractionRelative, goes with the first label.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::ERollExtractionMode>& property)
{
    property.AddEnumValuesOnce({"Relative", "Absolute"});
}

// Shared by FootFloorPivot and HandFloorPivot. The hand property therefore offers "Ankle" and
// "Toes" as well, and a label changed for one of them changes for the other.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EFloorPivot>& property)
{
    property.AddEnumValuesOnce({"Auto", "Ankle", "Toes"});
}

// The labels contain a space and so differ from any identifier in the code. Whatever matches them
// by text has to use the exact spelling, "World Rigid" for eHipsTranslationWorldRigid.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EHipsTranslationMode>& property)
{
    property.AddEnumValuesOnce({"World Rigid", "Body Rigid"});
}

// A type of its own, apart from the hand contact type, so that FootContactType gets foot words.
// "Normal" and "Hoof" at the two ends are common to both lists; only the two labels between them
// differ.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EFootContactType>& property)
{
    property.AddEnumValuesOnce({"Normal", "Ankle", "ToeBase", "Hoof"});
}

// Laid out like the foot list, with "Wrist" in the place of "Ankle" and "FingerBase" in the place
// of "ToeBase". As long as both lists keep this order, the same place means the counterpart on a
// hand and on a foot.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EHandContactType>& property)
{
    property.AddEnumValuesOnce({"Normal", "Wrist", "FingerBase", "Hoof"});
}

// The third label joins the first two, yet it is a choice of its own and the places are not bits.
// Counted from zero, "Sticky" is 0 and "Spread" is 1; combining these with a bitwise or gives 1,
// which is "Spread" again, and not 2, the place of the joint label. FootFingerContactMode and
// HandFingerContactMode share the list.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EFingerContactMode>& property)
{
    property.AddEnumValuesOnce({"Sticky", "Spread", "Sticky & Spread"});
}

// ContactBehaviour is the one user in ConstructProperties. It defaults to eContactNeverSync, the
// first label, so syncing has to be chosen explicitly.
template <> void ZozCharacterAddEnumValue(ZozPropertyT<ZozCharacter::EContactBehaviour>& property)
{
    property.AddEnumValuesOnce({"Never Sync", "Sync On Key", "Always Sync"});
}

// Binds each member to a name, a data type, a default and, where given, a flag. Because the order
// of the statements is the stored order, moving a line or adding one in the middle changes the
// position of what follows. forceSet is handed on unchanged to the base class and to each
// StaticInit, so one call treats them all alike. An enum property gets its labels right after its
// own StaticInit, since the property has to be set up before labels can be attached. Where no flag
// is passed, StaticInit's own default applies.
void ZozCharacter::ConstructProperties(bool forceSet)
{
    // The base class goes first, so the properties it registers come ahead of the character's own.
    ZozConstraint::ConstructProperties(forceSet);
    // The five object references start as null: a new character names no source, destination,
    // actor, character or control set until one is assigned. They take no value from each other,
    // and none is marked animatable.
    SourceObject.StaticInit(this, "SourceObject", ZozReferenceObjectDT, nullptr, forceSet);
    DestinationObject.StaticInit(this, "DestinationObject", ZozReferenceObjectDT, nullptr, forceSet);
    Actor.StaticInit(this, "Actor", ZozReferenceObjectDT, nullptr, forceSet);
    Character.StaticInit(this, "Character", ZozReferenceObjectDT, nullptr, forceSet);
    ControlSet.StaticInit(this, "ControlSet", ZozReferenceObjectDT, nullptr, forceSet);
    // The only integer property in the list, so its default is written as 10 and not as 10.0 like
    // the doubles around it.
    PullIterationCount.StaticInit(this, "PullIterationCount", ZozIntDT, 10, forceSet);
    // The default is given as an enumerator and not as a label, so it does not depend on the label
    // call that follows.
    Posture.StaticInit(this, "Posture", ZozEnumDT, ePostureBiped, forceSet);
    ZozCharacterAddEnumValue(Posture);
    ForceActorSpace.StaticInit(this, "ForceActorSpace", ZozBoolDT, false, forceSet);
    // First of the pairs made of a value and a mode. The value is an animatable double; the mode
    // is an enum passed without that flag. Both halves are independent properties as far as this
    // method goes, so code that sets a value has to look after the mode itself.
    ScaleCompensation.StaticInit(this, "ScaleCompensation", ZozDoubleDT, 100.0, forceSet,
                                 ZozPropertyFlags::eAnimatable);
    ScaleCompensationMode.StaticInit(this, "ScaleCompensationMode", ZozEnumDT, eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(ScaleCompensationMode);
    // This pair and the two ankle pairs after it repeat the form of ScaleCompensation, but their
    // values start at 0.0 where that one starts at 100.0. All four modes start at
    // eOffAutoUserAuto, so a default of 0.0 here does not come with a mode of Off.
    HipsHeightCompensation.StaticInit(this, "HipsHeightCompensation", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    HipsHeightCompensationMode.StaticInit(this, "HipsHeightCompensationMode", ZozEnumDT, eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(HipsHeightCompensationMode);
    AnkleHeightCompensation.StaticInit(this, "AnkleHeightCompensation", ZozDoubleDT, 0.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    AnkleHeightCompensationMode.StaticInit(this, "AnkleHeightCompensationMode", ZozEnumDT, eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(AnkleHeightCompensationMode);
    AnkleProximityCompensation.StaticInit(this, "AnkleProximityCompensation", ZozDoubleDT, 0.0, forceSet,
                                          ZozPropertyFlags::eAnimatable);
    AnkleProximityCompensationMode.StaticInit(this, "AnkleProximityCompensationMode", ZozEnumDT, eOffAutoUserAuto,
                                              forceSet);
    ZozCharacterAddEnumValue(AnkleProximityCompensationMode);
    // Stands alone, without a mode beside it, so it has no Off or Auto choice. Its default of 80.0
    // also differs from the 100.0 and 0.0 used by the compensation pairs above.
    MassCenterCompensation.StaticInit(this, "MassCenterCompensation", ZozDoubleDT, 80.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    ApplyLimits.StaticInit(this, "ApplyLimits", ZozBoolDT, false, forceSet);
    // The four reductions start at 0.0 and have no mode. Chest, neck and head are single entries,
    // and the collar has one value for both sides, unlike the collar resistances further down,
    // which are split into left and right.
    ChestReduction.StaticInit(this, "ChestReduction", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CollarReduction.StaticInit(this, "CollarReduction", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    NeckReduction.StaticInit(this, "NeckReduction", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    HeadReduction.StaticInit(this, "HeadReduction", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    // Start of the reach values. Where a body part has two sides, left comes directly before right
    // and both have the same default. In this first part only the two ankles start at 100.0;
    // knees, chest, head, wrists, elbows, finger bases and toe bases start at 0.0. A default
    // changed on one side has to be changed on the other by hand, as nothing here links them.
    ReachActorLeftAnkle.StaticInit(this, "ReachActorLeftAnkle", ZozDoubleDT, 100.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    ReachActorRightAnkle.StaticInit(this, "ReachActorRightAnkle", ZozDoubleDT, 100.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    ReachActorLeftKnee.StaticInit(this, "ReachActorLeftKnee", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    ReachActorRightKnee.StaticInit(this, "ReachActorRightKnee", ZozDoubleDT, 0.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    ReachActorChest.StaticInit(this, "ReachActorChest", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    ReachActorHead.StaticInit(this, "ReachActorHead", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    ReachActorLeftWrist.StaticInit(this, "ReachActorLeftWrist", ZozDoubleDT, 0.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    ReachActorRightWrist.StaticInit(this, "ReachActorRightWrist", ZozDoubleDT, 0.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    ReachActorLeftElbow.StaticInit(this, "ReachActorLeftElbow", ZozDoubleDT, 0.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    ReachActorRightElbow.StaticInit(this, "ReachActorRightElbow", ZozDoubleDT, 0.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    ReachActorLeftFingerBase.StaticInit(this, "ReachActorLeftFingerBase", ZozDoubleDT, 0.0, forceSet,
                                        ZozPropertyFlags::eAnimatable);
    ReachActorRightFingerBase.StaticInit(this, "ReachActorRightFingerBase", ZozDoubleDT, 0.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    ReachActorLeftToesBase.StaticInit(this, "ReachActorLeftToesBase", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    ReachActorRightToesBase.StaticInit(this, "ReachActorRightToesBase", ZozDoubleDT, 0.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    // The rotation reaches are properties of their own and do not follow the order of the reaches
    // above. Counting from ReachActorLeftAnkle as 0, the left finger base is 10 and its rotation
    // 14, a distance of 4, while the left ankle's rotation is 18, a distance of 18. A rotation
    // therefore has to be found by its name and not by a fixed step from its partner.
    ReachActorLeftFingerBaseRotation.StaticInit(this, "ReachActorLeftFingerBaseRotation", ZozDoubleDT, 0.0, forceSet,
                                                ZozPropertyFlags::eAnimatable);
    ReachActorRightFingerBaseRotation.StaticInit(this, "ReachActorRightFingerBaseRotation", ZozDoubleDT, 0.0, forceSet,
                                                 ZozPropertyFlags::eAnimatable);
    ReachActorLeftToesBaseRotation.StaticInit(this, "ReachActorLeftToesBaseRotation", ZozDoubleDT, 0.0, forceSet,
                                              ZozPropertyFlags::eAnimatable);
    ReachActorRightToesBaseRotation.StaticInit(this, "ReachActorRightToesBaseRotation", ZozDoubleDT, 0.0, forceSet,
                                               ZozPropertyFlags::eAnimatable);
    // As above, the ankles are the exception: a new character starts with both the reach and the
    // rotation reach of each ankle at 100.0, and with all other ReachActor values at 0.0.
    ReachActorLeftAnkleRotation.StaticInit(this, "ReachActorLeftAnkleRotation", ZozDoubleDT, 100.0, forceSet,
                                           ZozPropertyFlags::eAnimatable);
    ReachActorRightAnkleRotation.StaticInit(this, "ReachActorRightAnkleRotation", ZozDoubleDT, 100.0, forceSet,
                                            ZozPropertyFlags::eAnimatable);
    ReachActorHeadRotation.StaticInit(this, "ReachActorHeadRotation", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    ReachActorLeftWristRotation.StaticInit(this, "ReachActorLeftWristRotation", ZozDoubleDT, 0.0, forceSet,
                                           ZozPropertyFlags::eAnimatable);
    ReachActorRightWristRotation.StaticInit(this, "ReachActorRightWristRotation", ZozDoubleDT, 0.0, forceSet,
                                            ZozPropertyFlags::eAnimatable);
    ReachActorChestRotation.StaticInit(this, "ReachActorChestRotation", ZozDoubleDT, 0.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    // The lower chest has a rotation reach but no plain one. Knees and elbows are the reverse
    // case, with a plain reach and no rotation, so code that pairs the two kinds must allow for a
    // missing partner on either side.
    ReachActorLowerChestRotation.StaticInit(this, "ReachActorLowerChestRotation", ZozDoubleDT, 0.0, forceSet,
                                            ZozPropertyFlags::eAnimatable);
    // The two offsets are the only three-component properties here. Each is a single entry with
    // one name and one flag, so its three parts are registered together, unlike CollarStiffnessX,
    // Y and Z near the end, which are three separate doubles.
    HipsTOffset.StaticInit(this, "HipsTOffset", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet,
                           ZozPropertyFlags::eAnimatable);
    ChestTOffset.StaticInit(this, "ChestTOffset", ZozDouble3DT, ZozDouble3(0.0, 0.0, 0.0), forceSet,
                            ZozPropertyFlags::eAnimatable);
    // First set of roll values: upper and lower segment of the left leg, the right leg, the left
    // arm and the right arm. Each value is followed by its mode, and these modes are plain
    // booleans that start true. They take no labels and must not be handled like the enum modes
    // above, although their names also end in "Mode".
    LeftUpLegRoll.StaticInit(this, "LeftUpLegRoll", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftUpLegRollMode.StaticInit(this, "LeftUpLegRollMode", ZozBoolDT, true, forceSet);
    // The lower legs start at 60.0, the only values of this first set that are not 0.0.
    // RightLegRoll repeats the number, so the two have to be changed together to keep the sides
    // equal.
    LeftLegRoll.StaticInit(this, "LeftLegRoll", ZozDoubleDT, 60.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftLegRollMode.StaticInit(this, "LeftLegRollMode", ZozBoolDT, true, forceSet);
    RightUpLegRoll.StaticInit(this, "RightUpLegRoll", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightUpLegRollMode.StaticInit(this, "RightUpLegRollMode", ZozBoolDT, true, forceSet);
    RightLegRoll.StaticInit(this, "RightLegRoll", ZozDoubleDT, 60.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightLegRollMode.StaticInit(this, "RightLegRollMode", ZozBoolDT, true, forceSet);
    // The arms do not follow the pattern of the legs: upper arm and forearm both start at 0.0 on
    // both sides.
    LeftArmRoll.StaticInit(this, "LeftArmRoll", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftArmRollMode.StaticInit(this, "LeftArmRollMode", ZozBoolDT, true, forceSet);
    LeftForeArmRoll.StaticInit(this, "LeftForeArmRoll", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftForeArmRollMode.StaticInit(this, "LeftForeArmRollMode", ZozBoolDT, true, forceSet);
    RightArmRoll.StaticInit(this, "RightArmRoll", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightArmRollMode.StaticInit(this, "RightArmRollMode", ZozBoolDT, true, forceSet);
    RightForeArmRoll.StaticInit(this, "RightForeArmRoll", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightForeArmRollMode.StaticInit(this, "RightForeArmRollMode", ZozBoolDT, true, forceSet);
    // A second set for the same eight segments in the same order, registered beside the first and
    // not in its place. Each segment so has two values and two booleans, and a change to
    // LeftUpLegRoll leaves LeftUpLegRollEx as it is. The defaults differ too: 40.0 here against
    // 0.0 there.
    LeftUpLegRollEx.StaticInit(this, "LeftUpLegRollEx", ZozDoubleDT, 40.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftUpLegRollExMode.StaticInit(this, "LeftUpLegRollExMode", ZozBoolDT, true, forceSet);
    // The lower legs are again the exception of their set, with 80.0 against 40.0 for the six
    // other segments.
    LeftLegRollEx.StaticInit(this, "LeftLegRollEx", ZozDoubleDT, 80.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftLegRollExMode.StaticInit(this, "LeftLegRollExMode", ZozBoolDT, true, forceSet);
    RightUpLegRollEx.StaticInit(this, "RightUpLegRollEx", ZozDoubleDT, 40.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightUpLegRollExMode.StaticInit(this, "RightUpLegRollExMode", ZozBoolDT, true, forceSet);
    RightLegRollEx.StaticInit(this, "RightLegRollEx", ZozDoubleDT, 80.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightLegRollExMode.StaticInit(this, "RightLegRollExMode", ZozBoolDT, true, forceSet);
    // In this set too the forearms keep the number of the upper arms, so all four arm values start
    // at 40.0.
    LeftArmRollEx.StaticInit(this, "LeftArmRollEx", ZozDoubleDT, 40.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftArmRollExMode.StaticInit(this, "LeftArmRollExMode", ZozBoolDT, true, forceSet);
    LeftForeArmRollEx.StaticInit(this, "LeftForeArmRollEx", ZozDoubleDT, 40.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeftForeArmRollExMode.StaticInit(this, "LeftForeArmRollExMode", ZozBoolDT, true, forceSet);
    RightArmRollEx.StaticInit(this, "RightArmRollEx", ZozDoubleDT, 40.0, forceSet, ZozPropertyFlags::eAnimatable);
    RightArmRollExMode.StaticInit(this, "RightArmRollExMode", ZozBoolDT, true, forceSet);
    RightForeArmRollEx.StaticInit(this, "RightForeArmRollEx", ZozDoubleDT, 40.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    RightForeArmRollExMode.StaticInit(this, "RightForeArmRollExMode", ZozBoolDT, true, forceSet);
    // Start of the leaf rolls: five numbered levels, each with the same eight segments, each
    // segment with a value of 50.0 and a boolean that starts true. That makes 5 x 8 x 2 = 80
    // properties. The list goes level by level and not segment by segment, so the five levels of
    // one segment lie 16 entries apart: LeafLeftUpLegRoll2 comes 16 entries after
    // LeafLeftUpLegRoll1.
    LeafLeftUpLegRoll1.StaticInit(this, "LeafLeftUpLegRoll1", ZozDoubleDT, 50.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    LeafLeftUpLegRoll1Mode.StaticInit(this, "LeafLeftUpLegRoll1Mode", ZozBoolDT, true, forceSet);
    LeafLeftLegRoll1.StaticInit(this, "LeafLeftLegRoll1", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftLegRoll1Mode.StaticInit(this, "LeafLeftLegRoll1Mode", ZozBoolDT, true, forceSet);
    LeafRightUpLegRoll1.StaticInit(this, "LeafRightUpLegRoll1", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    LeafRightUpLegRoll1Mode.StaticInit(this, "LeafRightUpLegRoll1Mode", ZozBoolDT, true, forceSet);
    LeafRightLegRoll1.StaticInit(this, "LeafRightLegRoll1", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightLegRoll1Mode.StaticInit(this, "LeafRightLegRoll1Mode", ZozBoolDT, true, forceSet);
    // The arms begin at the ninth entry of a level, after four leg segments with two entries each.
    LeafLeftArmRoll1.StaticInit(this, "LeafLeftArmRoll1", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftArmRoll1Mode.StaticInit(this, "LeafLeftArmRoll1Mode", ZozBoolDT, true, forceSet);
    LeafLeftForeArmRoll1.StaticInit(this, "LeafLeftForeArmRoll1", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    LeafLeftForeArmRoll1Mode.StaticInit(this, "LeafLeftForeArmRoll1Mode", ZozBoolDT, true, forceSet);
    LeafRightArmRoll1.StaticInit(this, "LeafRightArmRoll1", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightArmRoll1Mode.StaticInit(this, "LeafRightArmRoll1Mode", ZozBoolDT, true, forceSet);
    LeafRightForeArmRoll1.StaticInit(this, "LeafRightForeArmRoll1", ZozDoubleDT, 50.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    LeafRightForeArmRoll1Mode.StaticInit(this, "LeafRightForeArmRoll1Mode", ZozBoolDT, true, forceSet);
    // Second level, with the same defaults as the first. The level number ends the name of a value
    // but stands before the suffix in the name of its mode, as in LeafLeftUpLegRoll2Mode. Code
    // that builds these names from a number has to put the digit before "Mode" and not at the very
    // end.
    LeafLeftUpLegRoll2.StaticInit(this, "LeafLeftUpLegRoll2", ZozDoubleDT, 50.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    LeafLeftUpLegRoll2Mode.StaticInit(this, "LeafLeftUpLegRoll2Mode", ZozBoolDT, true, forceSet);
    LeafLeftLegRoll2.StaticInit(this, "LeafLeftLegRoll2", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftLegRoll2Mode.StaticInit(this, "LeafLeftLegRoll2Mode", ZozBoolDT, true, forceSet);
    LeafRightUpLegRoll2.StaticInit(this, "LeafRightUpLegRoll2", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    LeafRightUpLegRoll2Mode.StaticInit(this, "LeafRightUpLegRoll2Mode", ZozBoolDT, true, forceSet);
    LeafRightLegRoll2.StaticInit(this, "LeafRightLegRoll2", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightLegRoll2Mode.StaticInit(this, "LeafRightLegRoll2Mode", ZozBoolDT, true, forceSet);
    LeafLeftArmRoll2.StaticInit(this, "LeafLeftArmRoll2", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftArmRoll2Mode.StaticInit(this, "LeafLeftArmRoll2Mode", ZozBoolDT, true, forceSet);
    LeafLeftForeArmRoll2.StaticInit(this, "LeafLeftForeArmRoll2", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    LeafLeftForeArmRoll2Mode.StaticInit(this, "LeafLeftForeArmRoll2Mode", ZozBoolDT, true, forceSet);
    LeafRightArmRoll2.StaticInit(this, "LeafRightArmRoll2", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightArmRoll2Mode.StaticInit(this, "LeafRightArmRoll2Mode", ZozBoolDT, true, forceSet);
    LeafRightForeArmRoll2.StaticInit(this, "LeafRightForeArmRoll2", ZozDoubleDT, 50.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    LeafRightForeArmRoll2Mode.StaticInit(this, "LeafRightForeArmRoll2Mode", ZozBoolDT, true, forceSet);
    // Third level, which begins at entry 33 of the leaf rolls, since the two levels before it take
    // up 2 x 16 = 32 entries.
    LeafLeftUpLegRoll3.StaticInit(this, "LeafLeftUpLegRoll3", ZozDoubleDT, 50.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    LeafLeftUpLegRoll3Mode.StaticInit(this, "LeafLeftUpLegRoll3Mode", ZozBoolDT, true, forceSet);
    LeafLeftLegRoll3.StaticInit(this, "LeafLeftLegRoll3", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftLegRoll3Mode.StaticInit(this, "LeafLeftLegRoll3Mode", ZozBoolDT, true, forceSet);
    LeafRightUpLegRoll3.StaticInit(this, "LeafRightUpLegRoll3", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    LeafRightUpLegRoll3Mode.StaticInit(this, "LeafRightUpLegRoll3Mode", ZozBoolDT, true, forceSet);
    LeafRightLegRoll3.StaticInit(this, "LeafRightLegRoll3", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightLegRoll3Mode.StaticInit(this, "LeafRightLegRoll3Mode", ZozBoolDT, true, forceSet);
    LeafLeftArmRoll3.StaticInit(this, "LeafLeftArmRoll3", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftArmRoll3Mode.StaticInit(this, "LeafLeftArmRoll3Mode", ZozBoolDT, true, forceSet);
    LeafLeftForeArmRoll3.StaticInit(this, "LeafLeftForeArmRoll3", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    LeafLeftForeArmRoll3Mode.StaticInit(this, "LeafLeftForeArmRoll3Mode", ZozBoolDT, true, forceSet);
    LeafRightArmRoll3.StaticInit(this, "LeafRightArmRoll3", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightArmRoll3Mode.StaticInit(this, "LeafRightArmRoll3Mode", ZozBoolDT, true, forceSet);
    LeafRightForeArmRoll3.StaticInit(this, "LeafRightForeArmRoll3", ZozDoubleDT, 50.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    LeafRightForeArmRoll3Mode.StaticInit(this, "LeafRightForeArmRoll3Mode", ZozBoolDT, true, forceSet);
    // Fourth level. The default does not shrink as the level rises: the five values of one
    // segment, 50.0 each, add up to 250.0, so they cannot be taken as shares of one hundred.
    LeafLeftUpLegRoll4.StaticInit(this, "LeafLeftUpLegRoll4", ZozDoubleDT, 50.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    LeafLeftUpLegRoll4Mode.StaticInit(this, "LeafLeftUpLegRoll4Mode", ZozBoolDT, true, forceSet);
    LeafLeftLegRoll4.StaticInit(this, "LeafLeftLegRoll4", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftLegRoll4Mode.StaticInit(this, "LeafLeftLegRoll4Mode", ZozBoolDT, true, forceSet);
    LeafRightUpLegRoll4.StaticInit(this, "LeafRightUpLegRoll4", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    LeafRightUpLegRoll4Mode.StaticInit(this, "LeafRightUpLegRoll4Mode", ZozBoolDT, true, forceSet);
    LeafRightLegRoll4.StaticInit(this, "LeafRightLegRoll4", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightLegRoll4Mode.StaticInit(this, "LeafRightLegRoll4Mode", ZozBoolDT, true, forceSet);
    LeafLeftArmRoll4.StaticInit(this, "LeafLeftArmRoll4", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftArmRoll4Mode.StaticInit(this, "LeafLeftArmRoll4Mode", ZozBoolDT, true, forceSet);
    LeafLeftForeArmRoll4.StaticInit(this, "LeafLeftForeArmRoll4", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    LeafLeftForeArmRoll4Mode.StaticInit(this, "LeafLeftForeArmRoll4Mode", ZozBoolDT, true, forceSet);
    LeafRightArmRoll4.StaticInit(this, "LeafRightArmRoll4", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightArmRoll4Mode.StaticInit(this, "LeafRightArmRoll4Mode", ZozBoolDT, true, forceSet);
    LeafRightForeArmRoll4.StaticInit(this, "LeafRightForeArmRoll4", ZozDoubleDT, 50.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    LeafRightForeArmRoll4Mode.StaticInit(this, "LeafRightForeArmRoll4Mode", ZozBoolDT, true, forceSet);
    // Fifth and last level. A further one would need eight more pairs with members to match, and
    // placing them right after this level would move all the properties that follow, from
    // LeftLegFullRollExtraction to the end of the method.
    LeafLeftUpLegRoll5.StaticInit(this, "LeafLeftUpLegRoll5", ZozDoubleDT, 50.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    LeafLeftUpLegRoll5Mode.StaticInit(this, "LeafLeftUpLegRoll5Mode", ZozBoolDT, true, forceSet);
    LeafLeftLegRoll5.StaticInit(this, "LeafLeftLegRoll5", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftLegRoll5Mode.StaticInit(this, "LeafLeftLegRoll5Mode", ZozBoolDT, true, forceSet);
    LeafRightUpLegRoll5.StaticInit(this, "LeafRightUpLegRoll5", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    LeafRightUpLegRoll5Mode.StaticInit(this, "LeafRightUpLegRoll5Mode", ZozBoolDT, true, forceSet);
    LeafRightLegRoll5.StaticInit(this, "LeafRightLegRoll5", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightLegRoll5Mode.StaticInit(this, "LeafRightLegRoll5Mode", ZozBoolDT, true, forceSet);
    LeafLeftArmRoll5.StaticInit(this, "LeafLeftArmRoll5", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafLeftArmRoll5Mode.StaticInit(this, "LeafLeftArmRoll5Mode", ZozBoolDT, true, forceSet);
    LeafLeftForeArmRoll5.StaticInit(this, "LeafLeftForeArmRoll5", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    LeafLeftForeArmRoll5Mode.StaticInit(this, "LeafLeftForeArmRoll5Mode", ZozBoolDT, true, forceSet);
    LeafRightArmRoll5.StaticInit(this, "LeafRightArmRoll5", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    LeafRightArmRoll5Mode.StaticInit(this, "LeafRightArmRoll5Mode", ZozBoolDT, true, forceSet);
    LeafRightForeArmRoll5.StaticInit(this, "LeafRightForeArmRoll5", ZozDoubleDT, 50.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    LeafRightForeArmRoll5Mode.StaticInit(this, "LeafRightForeArmRoll5Mode", ZozBoolDT, true, forceSet);
    // Counted per limb and no longer per segment, so there are four values where each roll set has
    // eight. They carry no modes of their own.
    LeftLegFullRollExtraction.StaticInit(this, "LeftLegFullRollExtraction", ZozDoubleDT, 0.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    RightLegFullRollExtraction.StaticInit(this, "RightLegFullRollExtraction", ZozDoubleDT, 0.0, forceSet,
                                          ZozPropertyFlags::eAnimatable);
    LeftArmFullRollExtraction.StaticInit(this, "LeftArmFullRollExtraction", ZozDoubleDT, 0.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    RightArmFullRollExtraction.StaticInit(this, "RightArmFullRollExtraction", ZozDoubleDT, 0.0, forceSet,
                                          ZozPropertyFlags::eAnimatable);
    // One enum for the roll extraction as a whole, in contrast to the roll sets, where each value
    // has its own switch. It is not marked animatable, though the four values before it are.
    RollExtractionMode.StaticInit(this, "RollExtractionMode", ZozEnumDT, eRollExtractionRelative, forceSet);
    ZozCharacterAddEnumValue(RollExtractionMode);
    // Start of a block of twelve foot properties, which the hand block below repeats in the same
    // order: two switches, the pivot, six measures, the contact size and two stiffness values.
    // Both switches start false, so floor contact has to be turned on for a new character.
    FootFloorContact.StaticInit(this, "FootFloorContact", ZozBoolDT, false, forceSet);
    FootAutomaticToes.StaticInit(this, "FootAutomaticToes", ZozBoolDT, false, forceSet);
    FootFloorPivot.StaticInit(this, "FootFloorPivot", ZozEnumDT, eFloorPivotAuto, forceSet);
    ZozCharacterAddEnumValue(FootFloorPivot);
    // The six measures and the contact size are passed without the animatable flag, while the two
    // stiffness values after them have it. In and out have the same default, 5.0; the other four
    // differ from one another, so their order must not be mixed up when they are copied as a
    // group.
    FootBottomToAnkle.StaticInit(this, "FootBottomToAnkle", ZozDoubleDT, 0.0, forceSet);
    FootBackToAnkle.StaticInit(this, "FootBackToAnkle", ZozDoubleDT, 4.5, forceSet);
    FootMiddleToAnkle.StaticInit(this, "FootMiddleToAnkle", ZozDoubleDT, 13.0, forceSet);
    FootFrontToMiddle.StaticInit(this, "FootFrontToMiddle", ZozDoubleDT, 7.0, forceSet);
    FootInToAnkle.StaticInit(this, "FootInToAnkle", ZozDoubleDT, 5.0, forceSet);
    FootOutToAnkle.StaticInit(this, "FootOutToAnkle", ZozDoubleDT, 5.0, forceSet);
    FootContactSize.StaticInit(this, "FootContactSize", ZozDoubleDT, 100.0, forceSet);
    // The first of the two foot values that are marked animatable. They start at 0.0, whereas the
    // contact size just before them starts at 100.0.
    FootContactStiffness.StaticInit(this, "FootContactStiffness", ZozDoubleDT, 0.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    FootFingerContactRollStiffness.StaticInit(this, "FootFingerContactRollStiffness", ZozDoubleDT, 0.0, forceSet,
                                              ZozPropertyFlags::eAnimatable);
    // The hand block has the same defaults as the foot block, entry by entry: HandMiddleToWrist
    // has 13.0 like FootMiddleToAnkle, and HandContactSize has 100.0 like FootContactSize. The
    // numbers are written out twice, so a change to one block does not reach the other.
    HandFloorContact.StaticInit(this, "HandFloorContact", ZozBoolDT, false, forceSet);
    HandAutomaticFingers.StaticInit(this, "HandAutomaticFingers", ZozBoolDT, false, forceSet);
    HandFloorPivot.StaticInit(this, "HandFloorPivot", ZozEnumDT, eFloorPivotAuto, forceSet);
    ZozCharacterAddEnumValue(HandFloorPivot);
    HandBottomToWrist.StaticInit(this, "HandBottomToWrist", ZozDoubleDT, 0.0, forceSet);
    HandBackToWrist.StaticInit(this, "HandBackToWrist", ZozDoubleDT, 4.5, forceSet);
    HandMiddleToWrist.StaticInit(this, "HandMiddleToWrist", ZozDoubleDT, 13.0, forceSet);
    HandFrontToMiddle.StaticInit(this, "HandFrontToMiddle", ZozDoubleDT, 7.0, forceSet);
    HandInToWrist.StaticInit(this, "HandInToWrist", ZozDoubleDT, 5.0, forceSet);
    HandOutToWrist.StaticInit(this, "HandOutToWrist", ZozDoubleDT, 5.0, forceSet);
    HandContactSize.StaticInit(this, "HandContactSize", ZozDoubleDT, 100.0, forceSet);
    // As for the foot, only these two entries of the block are marked animatable.
    HandContactStiffness.StaticInit(this, "HandContactStiffness", ZozDoubleDT, 0.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    HandFingerContactRollStiffness.StaticInit(this, "HandFingerContactRollStiffness", ZozDoubleDT, 0.0, forceSet,
                                              ZozPropertyFlags::eAnimatable);
    // The pull values go limb by limb: toe base, foot and knee for the left and then the right
    // leg, then finger base, hand and elbow for the left and then the right arm. This differs from
    // the reaches above, where left and right of the same part are neighbours, so a right-hand
    // partner is three names away here and not one.
    CtrlPullLeftToeBase.StaticInit(this, "CtrlPullLeftToeBase", ZozDoubleDT, 0.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    CtrlPullLeftFoot.StaticInit(this, "CtrlPullLeftFoot", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlPullLeftKnee.StaticInit(this, "CtrlPullLeftKnee", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlPullRightToeBase.StaticInit(this, "CtrlPullRightToeBase", ZozDoubleDT, 0.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    CtrlPullRightFoot.StaticInit(this, "CtrlPullRightFoot", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlPullRightKnee.StaticInit(this, "CtrlPullRightKnee", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlPullLeftFingerBase.StaticInit(this, "CtrlPullLeftFingerBase", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    // The two hands are the only pulls that start at 100.0. The reach values are the other way
    // round: there the ankles start at 100.0 and the wrists at 0.0. Defaults for hands and feet
    // therefore cannot be copied from one block to the other.
    CtrlPullLeftHand.StaticInit(this, "CtrlPullLeftHand", ZozDoubleDT, 100.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlPullLeftElbow.StaticInit(this, "CtrlPullLeftElbow", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlPullRightFingerBase.StaticInit(this, "CtrlPullRightFingerBase", ZozDoubleDT, 0.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    CtrlPullRightHand.StaticInit(this, "CtrlPullRightHand", ZozDoubleDT, 100.0, forceSet,
                                 ZozPropertyFlags::eAnimatable);
    CtrlPullRightElbow.StaticInit(this, "CtrlPullRightElbow", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    // Properties apart from CtrlPullLeftHand and CtrlPullRightHand, despite the similar names.
    // They start at 0.0, so the 100.0 of the hand pulls does not hold for them.
    CtrlChestPullLeftHand.StaticInit(this, "CtrlChestPullLeftHand", ZozDoubleDT, 0.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    CtrlChestPullRightHand.StaticInit(this, "CtrlChestPullRightHand", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    CtrlPullHead.StaticInit(this, "CtrlPullHead", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistHipsPosition.StaticInit(this, "CtrlResistHipsPosition", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    // The only one of the hips, gravity and chest entries that does not start at 0.0. It stands
    // between the position and the orientation of the hips, so those two are not neighbours, while
    // the two chest entries are.
    CtrlEnforceGravity.StaticInit(this, "CtrlEnforceGravity", ZozDoubleDT, 60.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    CtrlResistHipsOrientation.StaticInit(this, "CtrlResistHipsOrientation", ZozDoubleDT, 0.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    CtrlResistChestPosition.StaticInit(this, "CtrlResistChestPosition", ZozDoubleDT, 0.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    CtrlResistChestOrientation.StaticInit(this, "CtrlResistChestOrientation", ZozDoubleDT, 0.0, forceSet,
                                          ZozPropertyFlags::eAnimatable);
    // From here to the right elbow all defaults are 50.0: two collars, then three values for each
    // of the two knees and two elbows, 2 + 4 x 3 = 14 properties.
    CtrlResistLeftCollar.StaticInit(this, "CtrlResistLeftCollar", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    CtrlResistRightCollar.StaticInit(this, "CtrlResistRightCollar", ZozDoubleDT, 50.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    // The three values of a joint stay together: resistance, maximum extension, compression
    // factor. The right knee, the left elbow and the right elbow follow in the same form, so the
    // same kind of value for the next joint is three entries further on.
    CtrlResistLeftKnee.StaticInit(this, "CtrlResistLeftKnee", ZozDoubleDT, 50.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    CtrlResistMaximumExtensionLeftKnee.StaticInit(this, "CtrlResistMaximumExtensionLeftKnee", ZozDoubleDT, 50.0,
                                                  forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistCompressionFactorLeftKnee.StaticInit(this, "CtrlResistCompressionFactorLeftKnee", ZozDoubleDT, 50.0,
                                                   forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistRightKnee.StaticInit(this, "CtrlResistRightKnee", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    CtrlResistMaximumExtensionRightKnee.StaticInit(this, "CtrlResistMaximumExtensionRightKnee", ZozDoubleDT, 50.0,
                                                   forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistCompressionFactorRightKnee.StaticInit(this, "CtrlResistCompressionFactorRightKnee", ZozDoubleDT, 50.0,
                                                    forceSet, ZozPropertyFlags::eAnimatable);
    // The elbows repeat the knee entries with the same defaults. The names carry the side and the
    // joint at the end, so CtrlResistMaximumExtensionLeftElbow does not begin like
    // CtrlResistLeftElbow followed by more, and a search by that prefix misses it.
    CtrlResistLeftElbow.StaticInit(this, "CtrlResistLeftElbow", ZozDoubleDT, 50.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    CtrlResistMaximumExtensionLeftElbow.StaticInit(this, "CtrlResistMaximumExtensionLeftElbow", ZozDoubleDT, 50.0,
                                                   forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistCompressionFactorLeftElbow.StaticInit(this, "CtrlResistCompressionFactorLeftElbow", ZozDoubleDT, 50.0,
                                                    forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistRightElbow.StaticInit(this, "CtrlResistRightElbow", ZozDoubleDT, 50.0, forceSet,
                                    ZozPropertyFlags::eAnimatable);
    CtrlResistMaximumExtensionRightElbow.StaticInit(this, "CtrlResistMaximumExtensionRightElbow", ZozDoubleDT, 50.0,
                                                    forceSet, ZozPropertyFlags::eAnimatable);
    CtrlResistCompressionFactorRightElbow.StaticInit(this, "CtrlResistCompressionFactorRightElbow", ZozDoubleDT, 50.0,
                                                     forceSet, ZozPropertyFlags::eAnimatable);
    // The spine and neck stiffness return to 0.0 after the run of 50.0 and close the group of
    // names that begin with "Ctrl".
    CtrlSpineStiffness.StaticInit(this, "CtrlSpineStiffness", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    CtrlNeckStiffness.StaticInit(this, "CtrlNeckStiffness", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    // A boolean in spite of its name: it has no Off, Auto and User choice and gets no labels.
    MirrorMode.StaticInit(this, "MirrorMode", ZozBoolDT, false, forceSet);
    ShoulderCorrection.StaticInit(this, "ShoulderCorrection", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    // One switch for each knee and elbow, so a single joint can be set without the other three.
    // They start false and are not marked animatable.
    LeftKneeKillPitch.StaticInit(this, "LeftKneeKillPitch", ZozBoolDT, false, forceSet);
    RightKneeKillPitch.StaticInit(this, "RightKneeKillPitch", ZozBoolDT, false, forceSet);
    LeftElbowKillPitch.StaticInit(this, "LeftElbowKillPitch", ZozBoolDT, false, forceSet);
    RightElbowKillPitch.StaticInit(this, "RightElbowKillPitch", ZozBoolDT, false, forceSet);
    HipsTranslationMode.StaticInit(this, "HipsTranslationMode", ZozEnumDT, eHipsTranslationWorldRigid, forceSet);
    ZozCharacterAddEnumValue(HipsTranslationMode);
    WriteReference.StaticInit(this, "WriteReference", ZozBoolDT, false, forceSet);
    // The only property given eHidden. The flag is passed where others pass eAnimatable, so this
    // one is not marked animatable either.
    SyncMode.StaticInit(this, "SyncMode", ZozBoolDT, false, forceSet, ZozPropertyFlags::eHidden);
    // The plain damping value has no mode. The narrower ones that follow, from orientation to
    // wrist, each have a mode beside them.
    Damping.StaticInit(this, "Damping", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    OrientationDamping.StaticInit(this, "OrientationDamping", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    // This mode and the one for displacement damping use the three-way type with Off. The four
    // modes after them use the two-way type, so the group has to be read pair by pair.
    OrientationDampingMode.StaticInit(this, "OrientationDampingMode", ZozEnumDT, eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(OrientationDampingMode);
    DisplacementDamping.StaticInit(this, "DisplacementDamping", ZozDoubleDT, 0.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    DisplacementDampingMode.StaticInit(this, "DisplacementDampingMode", ZozEnumDT, eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(DisplacementDampingMode);
    DisplacementMemory.StaticInit(this, "DisplacementMemory", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    // From here the modes for displacement memory and for the hips, ankle and wrist damping know
    // only "Auto" and "User". Their defaults are written eAutoUserAuto and not eOffAutoUserAuto;
    // the two constants belong to different enum types, and the type also decides which labels the
    // next call adds.
    DisplacementMemoryMode.StaticInit(this, "DisplacementMemoryMode", ZozEnumDT, eAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(DisplacementMemoryMode);
    HipsDisplacementDamping.StaticInit(this, "HipsDisplacementDamping", ZozDoubleDT, 0.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    HipsDisplacementDampingMode.StaticInit(this, "HipsDisplacementDampingMode", ZozEnumDT, eAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(HipsDisplacementDampingMode);
    // One value for the ankles and, in the next pair, one for the wrists. There is no left and
    // right here, so the two sides cannot be given different damping through these properties.
    AnkleDisplacementDamping.StaticInit(this, "AnkleDisplacementDamping", ZozDoubleDT, 0.0, forceSet,
                                        ZozPropertyFlags::eAnimatable);
    AnkleDisplacementDampingMode.StaticInit(this, "AnkleDisplacementDampingMode", ZozEnumDT, eAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(AnkleDisplacementDampingMode);
    WristDisplacementDamping.StaticInit(this, "WristDisplacementDamping", ZozDoubleDT, 0.0, forceSet,
                                        ZozPropertyFlags::eAnimatable);
    WristDisplacementDampingMode.StaticInit(this, "WristDisplacementDampingMode", ZozEnumDT, eAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(WristDisplacementDampingMode);
    // A general value without a mode, like Damping. The six ankle pairs after it each have a mode,
    // and all six values start at 0.0.
    Stabilization.StaticInit(this, "Stabilization", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    AnkleStabilizationTime.StaticInit(this, "AnkleStabilizationTime", ZozDoubleDT, 0.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    // The time and the perimeter use the two-way type without Off; the four ankle pairs after them
    // use the three-way type.
    AnkleStabilizationTimeMode.StaticInit(this, "AnkleStabilizationTimeMode", ZozEnumDT, eAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(AnkleStabilizationTimeMode);
    AnkleStabilizationPerimeter.StaticInit(this, "AnkleStabilizationPerimeter", ZozDoubleDT, 0.0, forceSet,
                                           ZozPropertyFlags::eAnimatable);
    AnkleStabilizationPerimeterMode.StaticInit(this, "AnkleStabilizationPerimeterMode", ZozEnumDT, eAutoUserAuto,
                                               forceSet);
    ZozCharacterAddEnumValue(AnkleStabilizationPerimeterMode);
    AnkleStabilizationAngularPerimeter.StaticInit(this, "AnkleStabilizationAngularPerimeter", ZozDoubleDT, 0.0,
                                                  forceSet, ZozPropertyFlags::eAnimatable);
    // The angular perimeter can be set to Off, while the plain perimeter just before it cannot,
    // although the names suggest a matching pair.
    AnkleStabilizationAngularPerimeterMode.StaticInit(this, "AnkleStabilizationAngularPerimeterMode", ZozEnumDT,
                                                      eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(AnkleStabilizationAngularPerimeterMode);
    AnkleStabilizationFloorProximity.StaticInit(this, "AnkleStabilizationFloorProximity", ZozDoubleDT, 0.0, forceSet,
                                                ZozPropertyFlags::eAnimatable);
    AnkleStabilizationFloorProximityMode.StaticInit(this, "AnkleStabilizationFloorProximityMode", ZozEnumDT,
                                                    eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(AnkleStabilizationFloorProximityMode);
    AnkleStabilizationDamping.StaticInit(this, "AnkleStabilizationDamping", ZozDoubleDT, 0.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    // The one mode in the whole method that starts as Off; the other fifteen of the two Auto and
    // User types start as Auto. A reset that writes Auto to each mode would change this one from
    // its default.
    AnkleStabilizationDampingMode.StaticInit(this, "AnkleStabilizationDampingMode", ZozEnumDT, eOffAutoUserOff,
                                             forceSet);
    ZozCharacterAddEnumValue(AnkleStabilizationDampingMode);
    AnkleStabilizationRecoveryTime.StaticInit(this, "AnkleStabilizationRecoveryTime", ZozDoubleDT, 0.0, forceSet,
                                              ZozPropertyFlags::eAnimatable);
    // Back to Auto as the default, so the Off just above belongs to the damping alone and is not
    // the start of a new run.
    AnkleStabilizationRecoveryTimeMode.StaticInit(this, "AnkleStabilizationRecoveryTimeMode", ZozEnumDT,
                                                  eOffAutoUserAuto, forceSet);
    ZozCharacterAddEnumValue(AnkleStabilizationRecoveryTimeMode);
    // Start of 24 tip values, all 0.5 and none marked animatable: left hand, right hand, left foot
    // and right foot, each with thumb, index, middle, ring, pinky and extra finger. The order
    // inside a group is the same four times, so the right hand's partner of a left-hand entry is
    // six entries further on.
    LeftHandThumbTip.StaticInit(this, "LeftHandThumbTip", ZozDoubleDT, 0.5, forceSet);
    LeftHandIndexTip.StaticInit(this, "LeftHandIndexTip", ZozDoubleDT, 0.5, forceSet);
    LeftHandMiddleTip.StaticInit(this, "LeftHandMiddleTip", ZozDoubleDT, 0.5, forceSet);
    LeftHandRingTip.StaticInit(this, "LeftHandRingTip", ZozDoubleDT, 0.5, forceSet);
    LeftHandPinkyTip.StaticInit(this, "LeftHandPinkyTip", ZozDoubleDT, 0.5, forceSet);
    LeftHandExtraFingerTip.StaticInit(this, "LeftHandExtraFingerTip", ZozDoubleDT, 0.5, forceSet);
    RightHandThumbTip.StaticInit(this, "RightHandThumbTip", ZozDoubleDT, 0.5, forceSet);
    RightHandIndexTip.StaticInit(this, "RightHandIndexTip", ZozDoubleDT, 0.5, forceSet);
    RightHandMiddleTip.StaticInit(this, "RightHandMiddleTip", ZozDoubleDT, 0.5, forceSet);
    RightHandRingTip.StaticInit(this, "RightHandRingTip", ZozDoubleDT, 0.5, forceSet);
    RightHandPinkyTip.StaticInit(this, "RightHandPinkyTip", ZozDoubleDT, 0.5, forceSet);
    RightHandExtraFingerTip.StaticInit(this, "RightHandExtraFingerTip", ZozDoubleDT, 0.5, forceSet);
    // The feet use the finger words, as in LeftFootThumbTip, so a search for "Toe" does not find
    // these entries. With two hands of six before it, this is the thirteenth tip.
    LeftFootThumbTip.StaticInit(this, "LeftFootThumbTip", ZozDoubleDT, 0.5, forceSet);
    LeftFootIndexTip.StaticInit(this, "LeftFootIndexTip", ZozDoubleDT, 0.5, forceSet);
    LeftFootMiddleTip.StaticInit(this, "LeftFootMiddleTip", ZozDoubleDT, 0.5, forceSet);
    LeftFootRingTip.StaticInit(this, "LeftFootRingTip", ZozDoubleDT, 0.5, forceSet);
    LeftFootPinkyTip.StaticInit(this, "LeftFootPinkyTip", ZozDoubleDT, 0.5, forceSet);
    LeftFootExtraFingerTip.StaticInit(this, "LeftFootExtraFingerTip", ZozDoubleDT, 0.5, forceSet);
    RightFootThumbTip.StaticInit(this, "RightFootThumbTip", ZozDoubleDT, 0.5, forceSet);
    RightFootIndexTip.StaticInit(this, "RightFootIndexTip", ZozDoubleDT, 0.5, forceSet);
    RightFootMiddleTip.StaticInit(this, "RightFootMiddleTip", ZozDoubleDT, 0.5, forceSet);
    RightFootRingTip.StaticInit(this, "RightFootRingTip", ZozDoubleDT, 0.5, forceSet);
    RightFootPinkyTip.StaticInit(this, "RightFootPinkyTip", ZozDoubleDT, 0.5, forceSet);
    RightFootExtraFingerTip.StaticInit(this, "RightFootExtraFingerTip", ZozDoubleDT, 0.5, forceSet);
    // Starts true, while the two finger contact switches near it start false: solving the fingers
    // and giving them contact are separate choices.
    FingerSolving.StaticInit(this, "FingerSolving", ZozBoolDT, true, forceSet);
    // These foot contact entries stand apart from the foot block further up. They form a set of
    // three, a switch, a contact type and a finger mode, which the hand repeats right after.
    FootFingerContact.StaticInit(this, "FootFingerContact", ZozBoolDT, false, forceSet);
    FootContactType.StaticInit(this, "FootContactType", ZozEnumDT, eFootContactNormal, forceSet);
    ZozCharacterAddEnumValue(FootContactType);
    // The default is the second label, "Spread". Code that takes the first entry of the list for
    // the default would get "Sticky" instead.
    FootFingerContactMode.StaticInit(this, "FootFingerContactMode", ZozEnumDT, eFingerContactSpread, forceSet);
    ZozCharacterAddEnumValue(FootFingerContactMode);
    // The hand's set of three has its own contact type with hand words but shares the finger mode
    // type with the foot, so only the former has a label list of its own.
    HandFingerContact.StaticInit(this, "HandFingerContact", ZozBoolDT, false, forceSet);
    HandContactType.StaticInit(this, "HandContactType", ZozEnumDT, eHandContactNormal, forceSet);
    ZozCharacterAddEnumValue(HandContactType);
    HandFingerContactMode.StaticInit(this, "HandFingerContactMode", ZozEnumDT, eFingerContactSpread, forceSet);
    ZozCharacterAddEnumValue(HandFingerContactMode);
    ContactBehaviour.StaticInit(this, "ContactBehaviour", ZozEnumDT, eContactNeverSync, forceSet);
    ZozCharacterAddEnumValue(ContactBehaviour);
    // A double although its default is a whole number, so a comparison should treat it as a
    // floating-point value.
    HvnVersion.StaticInit(this, "HvnVersion", ZozDoubleDT, 1.0, forceSet);
    // Apart from the roll modes, this and FingerSolving are the only booleans in the method that
    // start true. Code that assumes false for a switch it has not set would be wrong for both.
    Characterize.StaticInit(this, "Characterize", ZozBoolDT, true, forceSet);
    // The two locks are the only properties given eNotSavable. The flag marks them as not to be
    // stored, so nothing should count on a lock surviving a save and a load.
    LockXForm.StaticInit(this, "LockXForm", ZozBoolDT, false, forceSet, ZozPropertyFlags::eNotSavable);
    LockPick.StaticInit(this, "LockPick", ZozBoolDT, false, forceSet, ZozPropertyFlags::eNotSavable);
    // From here to the end each entry is an animatable double without a mode or labels.
    RealisticShoulder.StaticInit(this, "RealisticShoulder", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    // Three scalars and not one ZozDouble3 property like ChestTOffset, so each axis has its own
    // name and can be set or animated alone. They start at 0.0, the ratio after them at 50.0.
    CollarStiffnessX.StaticInit(this, "CollarStiffnessX", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CollarStiffnessY.StaticInit(this, "CollarStiffnessY", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    CollarStiffnessZ.StaticInit(this, "CollarStiffnessZ", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    ExtraCollarRatio.StaticInit(this, "ExtraCollarRatio", ZozDoubleDT, 50.0, forceSet, ZozPropertyFlags::eAnimatable);
    // One angle for each leg and arm, all 180.0. They are not the CtrlResistMaximumExtension
    // values, which have similar names, belong to knees and elbows and start at 50.0.
    LeftLegMaxExtensionAngle.StaticInit(this, "LeftLegMaxExtensionAngle", ZozDoubleDT, 180.0, forceSet,
                                        ZozPropertyFlags::eAnimatable);
    RightLegMaxExtensionAngle.StaticInit(this, "RightLegMaxExtensionAngle", ZozDoubleDT, 180.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    LeftArmMaxExtensionAngle.StaticInit(this, "LeftArmMaxExtensionAngle", ZozDoubleDT, 180.0, forceSet,
                                        ZozPropertyFlags::eAnimatable);
    RightArmMaxExtensionAngle.StaticInit(this, "RightArmMaxExtensionAngle", ZozDoubleDT, 180.0, forceSet,
                                         ZozPropertyFlags::eAnimatable);
    // Start and stop form a range, and one range serves arms and legs together. The defaults leave
    // 110.0 - 90.0 = 20.0 between them; whoever changes one should look at the other, as nothing
    // here keeps start below stop.
    StretchStartArmsAndLegs.StaticInit(this, "StretchStartArmsAndLegs", ZozDoubleDT, 90.0, forceSet,
                                       ZozPropertyFlags::eAnimatable);
    StretchStopArmsAndLegs.StaticInit(this, "StretchStopArmsAndLegs", ZozDoubleDT, 110.0, forceSet,
                                      ZozPropertyFlags::eAnimatable);
    // A single scale for arms and legs, whereas the reaches that follow are given separately for
    // each wrist and ankle.
    SnSScaleArmsAndLegs.StaticInit(this, "SnSScaleArmsAndLegs", ZozDoubleDT, 0.0, forceSet,
                                   ZozPropertyFlags::eAnimatable);
    // Separate from ReachActorLeftWrist and the other ReachActor values. The defaults differ as
    // well: the two ankles start at 0.0 here and at 100.0 there.
    SnSReachLeftWrist.StaticInit(this, "SnSReachLeftWrist", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    SnSReachRightWrist.StaticInit(this, "SnSReachRightWrist", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    SnSReachLeftAnkle.StaticInit(this, "SnSReachLeftAnkle", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    SnSReachRightAnkle.StaticInit(this, "SnSReachRightAnkle", ZozDoubleDT, 0.0, forceSet,
                                  ZozPropertyFlags::eAnimatable);
    // The spine has four entries: scale, scale of the children, freedom and a reach for the chest
    // end. The neck after it has three, as it lacks an entry for children, so the two groups do
    // not line up one to one.
    SnSScaleSpine.StaticInit(this, "SnSScaleSpine", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    SnSScaleSpineChildren.StaticInit(this, "SnSScaleSpineChildren", ZozDoubleDT, 0.0, forceSet,
                                     ZozPropertyFlags::eAnimatable);
    // This and SnSNeckFreedom, both 10.0, are the only values with the "SnS" prefix that do not
    // start at 0.0.
    SnSSpineFreedom.StaticInit(this, "SnSSpineFreedom", ZozDoubleDT, 10.0, forceSet, ZozPropertyFlags::eAnimatable);
    SnSReachChestEnd.StaticInit(this, "SnSReachChestEnd", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    SnSScaleNeck.StaticInit(this, "SnSScaleNeck", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
    SnSNeckFreedom.StaticInit(this, "SnSNeckFreedom", ZozDoubleDT, 10.0, forceSet, ZozPropertyFlags::eAnimatable);
    // Last in the order. A property added after this line leaves the position of all the earlier
    // ones as it is.
    SnSReachHead.StaticInit(this, "SnSReachHead", ZozDoubleDT, 0.0, forceSet, ZozPropertyFlags::eAnimatable);
}

} // namespace zudavi
