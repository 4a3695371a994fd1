/*
 * Holds two lookups used when a scene is prepared for older file versions: a fixed list of
 * character property names, and a choice of constraint link names by constraint type. Neither
 * changes the scene; the caller applies the names it gets.
 */
#include "zudavi/fileio/zozoldertargetnames.h"

#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

// The size is written out here and in the header's declaration, so both must change with the list.
// With fewer names than 23 this would still compile, and the last entries would be null pointers.
const char* const kZozCharacterPropertiesOlderFilesLack[23] = {"RealisticShoulder",
                                                               "CollarStiffnessX",
                                                               "CollarStiffnessY",
                                                               "CollarStiffnessZ",
                                                               "ExtraCollarRatio",
                                                               "LeftLegMaxExtensionAngle",
                                                               "RightLegMaxExtensionAngle",
                                                               "LeftArmMaxExtensionAngle",
                                                               "RightArmMaxExtensionAngle",
                                                               "StretchStartArmsAndLegs",
                                                               "StretchStopArmsAndLegs",
                                                               "SnSScaleArmsAndLegs",
                                                               "SnSReachLeftWrist",
                                                               "SnSReachRightWrist",
                                                               "SnSReachLeftAnkle",
                                                               "SnSReachRightAnkle",
                                                               "SnSScaleSpine",
                                                               "SnSScaleSpineChildren",
                                                               "SnSSpineFreedom",
                                                               "SnSReachChestEnd",
                                                               "SnSScaleNeck",
                                                               "SnSNeckFreedom",
                                                               "SnSReachHead"};

void ZozReversedConstraintLinkNames(const ZozConstraint& constraint, const char* (&names)[2])
{
    // Both entries are cleared first, so each case sets only the names its type has, and the
    // caller may pass an array that was never initialised.
    names[0] = names[1] = nullptr;
    switch (constraint.GetConstraintType()) {
    case ZozConstraint::ePosition:
    case ZozConstraint::eRotation:
    case ZozConstraint::eScale:
    case ZozConstraint::eAim:
        // This spelling differs from the parent constraint's in more than the suffix: "Object" has
        // a capital here and "object" does not there, so the two literals can't be built from one
        // another.
        names[0] = "Constrained Object";
        break;
    case ZozConstraint::eParent:
        names[0] = "Constrained object (Child)";
        break;
    // This is the one type that fills both entries; for the other types handled here names[1]
    // stays null.
    case ZozConstraint::eSingleChainIK:
        names[0] = "First Joint";
        names[1] = "End Joint";
        break;
    default:
        break;
    }
}

} // namespace zudavi
