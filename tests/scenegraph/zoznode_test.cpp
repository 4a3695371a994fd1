/*
 * Tests the scene graph node: its table of properties, its children and parents, its materials,
 * character links and copies, and above all the two pivot sets and how they pass to and from the
 * properties, the transform and the limits. Tests draw nodes from the fixture's manager, but those
 * that change class template values build a manager of their own, because such changes stay with
 * the class. The later tests run one update along two paths, turn the outcome into text with
 * PivotState, or compare it field by field, and demand equality. ZozReadHookNode supplies the path
 * on which each property read is announced. Its static sRefused is shared state that a test which
 * clears it sets back at its end.
 */
#include "zudavi/scenegraph/zoznode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "node_fixture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznull.h"

using namespace zudavi;
using zudavi_test::NodeTest;

// Outside the file-local namespace: the creation macro's functions this file does not call then stay quiet.
namespace zoznode_test_hooks {

// A node class that hooks reads: it records the name of every property read and refuses sRefused.
class ZozReadHookNode : public ZozNode
{
    // The macro gives the class the static ClassId and Allocate that RegisterReadHooks hands to a
    // manager, and the Create used by the comparison tests. A manager has to know the class before
    // Create is called on it, so those tests register first.
    ZOZOBJECT_DECLARE(ZozReadHookNode, ZozNode)

public:
    // The name is stored before the verdict is given, so a refused read shows up in mReads as
    // well: reading RotationOffset and then RotationPivot leaves both names although the second
    // returns false. Notifications other than eGet go on to ZozNode, which keeps setting a
    // property on a hooking node the same as on a plain one.
    bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property) override
    {
        if (type != eGet)
            return ZozNode::PropertyNotify(type, property);
        // The name is copied into a std::string, so the list stays valid whatever becomes of the
        // property's own buffer.
        mReads.push_back(property.GetName().Buffer());
        return mReads.back() != sRefused;
    }
    // Grows with each announced read and is never emptied by the class itself. Tests clear it just
    // before the step they measure, because preparing a node or taking its PivotState reads
    // properties too.
    std::vector<std::string> mReads;
    // For every hooking node: a clone is made with it.
    static inline std::string sRefused = "RotationPivot";

protected:
    // The protected constructor and destructor keep tests from building or deleting a node
    // directly. Nodes are made through Create or the fixture's New and given back with Destroy or
    // along with their manager.
    ZozReadHookNode(ZozManager& manager, const char* name) : ZozNode(manager, name) {}
    ~ZozReadHookNode() override = default;
};

ZOZOBJECT_IMPLEMENT(ZozReadHookNode)

// Its subclass declares no PropertyNotify of its own: it runs the hook all the same.
class ZozReadHookNodeChild : public ZozReadHookNode
{
    // Having a ClassId of its own makes this a separate class to the manager, with ZozReadHookNode
    // as its parent. That is what lets ReadsReachTheClassesThatHookThem check that an inherited
    // hook counts for a subclass.
    ZOZOBJECT_DECLARE(ZozReadHookNodeChild, ZozReadHookNode)

protected:
    ZozReadHookNodeChild(ZozManager& manager, const char* name) : ZozReadHookNode(manager, name) {}
    ~ZozReadHookNodeChild() override = default;
};

ZOZOBJECT_IMPLEMENT(ZozReadHookNodeChild)

} // namespace zoznode_test_hooks

using zoznode_test_hooks::ZozReadHookNode;
using zoznode_test_hooks::ZozReadHookNodeChild;

namespace {

// Adds nothing to the fixture. It gives the tests their suite name, while NewNode, New and
// mManager come from NodeTest.
class ZozNodeTest : public NodeTest
{
};

// Picks the branch of ExpectDefault that reads a row's property. It is coarser than the data type:
// Lcl Translation has a type of its own but is read as kDouble3, and Visibility is read as
// kDouble.
enum EKind { kBool, kDouble, kDouble3, kEnum, kInt, kReference };

// One expected property of a new node. The rows stand in the order in which the node declares its
// properties, because SeventyOnePropertiesInOrder walks the siblings in step with them and
// EveryMemberNamesItsOwnProperty pairs them with the members by index. A property added to the
// node needs a row at the same place, an entry in that member list and a new total instead of 71.
struct PropertyRow
{
    const char* mName;
    // Points to the library's data type object. The test compares the types themselves through the
    // pointer and not the addresses.
    const ZozDataType* mType;
    EKind mKind;
    // The default value. A kDouble3 row uses all three numbers, the others only mX: a bool is true
    // when mX is not 0, an int or enum is mX converted to int, so -1 for DefaultAttributeIndex.
    // For kReference the numbers are not looked at.
    double mX, mY, mZ;
    // Compared as a whole with the property's flags, so an extra flag fails just as a missing one
    // does.
    int mFlags;
};

// clang-format off
const PropertyRow kNodeProperties[] = {
    {"QuaternionInterpolate", &ZozEnumDT, kEnum, 0, 0, 0, 1},
    {"RotationOffset", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"RotationPivot", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"ScalingOffset", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"ScalingPivot", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"TranslationActive", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"TranslationMin", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"TranslationMax", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"TranslationMinX", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"TranslationMinY", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"TranslationMinZ", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"TranslationMaxX", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"TranslationMaxY", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"TranslationMaxZ", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationOrder", &ZozEnumDT, kEnum, 0, 0, 0, 1},
    {"RotationSpaceForLimitOnly", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationStiffnessX", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"RotationStiffnessY", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"RotationStiffnessZ", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"AxisLen", &ZozDoubleDT, kDouble, 10, 0, 0, 1},
    {"PreRotation", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"PostRotation", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"RotationActive", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationMin", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"RotationMax", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"RotationMinX", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationMinY", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationMinZ", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationMaxX", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationMaxY", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"RotationMaxZ", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"InheritType", &ZozEnumDT, kEnum, 0, 0, 0, 1},
    {"ScalingActive", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"ScalingMin", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"ScalingMax", &ZozDouble3DT, kDouble3, 1, 1, 1, 1},
    {"ScalingMinX", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"ScalingMinY", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"ScalingMinZ", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"ScalingMaxX", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"ScalingMaxY", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"ScalingMaxZ", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"GeometricTranslation", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"GeometricRotation", &ZozDouble3DT, kDouble3, 0, 0, 0, 1},
    {"GeometricScaling", &ZozDouble3DT, kDouble3, 1, 1, 1, 1},
    {"MinDampRangeX", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MinDampRangeY", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MinDampRangeZ", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MaxDampRangeX", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MaxDampRangeY", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MaxDampRangeZ", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MinDampStrengthX", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MinDampStrengthY", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MinDampStrengthZ", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MaxDampStrengthX", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MaxDampStrengthY", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"MaxDampStrengthZ", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"PreferedAngleX", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"PreferedAngleY", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"PreferedAngleZ", &ZozDoubleDT, kDouble, 0, 0, 0, 1},
    {"LookAtProperty", &ZozReferenceObjectDT, kReference, 0, 0, 0, 1},
    {"UpVectorProperty", &ZozReferenceObjectDT, kReference, 0, 0, 0, 1},
    {"Show", &ZozBoolDT, kBool, 1, 0, 0, 1},
    {"NegativePercentShapeSupport", &ZozBoolDT, kBool, 1, 0, 0, 1},
    {"DefaultAttributeIndex", &ZozIntDT, kInt, -1, 0, 0, 1},
    {"Freeze", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"LODBox", &ZozBoolDT, kBool, 0, 0, 0, 1},
    {"Lcl Translation", &ZozLocalTranslationDT, kDouble3, 0, 0, 0, 3},
    {"Lcl Rotation", &ZozLocalRotationDT, kDouble3, 0, 0, 0, 3},
    {"Lcl Scaling", &ZozLocalScalingDT, kDouble3, 1, 1, 1, 3},
    {"Visibility", &ZozVisibilityDT, kDouble, 1, 0, 0, 3},
    {"Visibility Inheritance", &ZozVisibilityInheritanceDT, kBool, 1, 0, 0, 1},
};
// clang-format on

void ExpectDefault(const ZozProperty& property, const PropertyRow& row)
{
    // Each kind is read through the getter that fits it, and the row's name is added to the
    // failure text, since the same few lines serve the whole table.
    switch (row.mKind) {
    case kBool:
        EXPECT_EQ(property.Get<bool>(), row.mX != 0) << row.mName;
        break;
    case kDouble:
        EXPECT_EQ(property.Get<double>(), row.mX) << row.mName;
        break;
    case kDouble3: {
        ZozDouble3 value = property.Get<ZozDouble3>();
        EXPECT_EQ(value[0], row.mX) << row.mName;
        EXPECT_EQ(value[1], row.mY) << row.mName;
        EXPECT_EQ(value[2], row.mZ) << row.mName;
        break;
    }
    case kEnum: {
        // Starts at -1, which no enum row expects: all three have the default 0. A Get that wrote
        // nothing would therefore fail instead of passing by chance.
        int value = -1;
        // The value is read as a plain int with its type named, so one branch serves the enum
        // properties whatever C++ enum each of them uses.
        property.Get(&value, eZozEnum);
        EXPECT_EQ(value, int(row.mX)) << row.mName;
        EXPECT_EQ(property.GetPropertyDataType().GetType(), eZozEnum) << row.mName;
        break;
    }
    case kInt:
        EXPECT_EQ(property.Get<int>(), int(row.mX)) << row.mName;
        break;
    case kReference:
        // A reference property has no value to compare. Its default state is that no object is
        // connected to it.
        EXPECT_EQ(property.GetSrcObjectCount(), 0) << row.mName;
        break;
    }
}

// Collects the labels in index order, so a comparison with a literal list checks the number, the
// spelling and the position of each. The position matters because it is the number the property
// stores.
std::vector<std::string> EnumLabels(const ZozProperty& property)
{
    std::vector<std::string> labels;
    for (int i = 0; i < property.GetEnumCount(); ++i)
        labels.push_back(property.GetEnumValue(i));
    return labels;
}

// Records the names of the node's properties in the order they are set.
struct SetRecorder : ZozEventHandler
{
    // The listener asks for property changes only. This is what makes the static_cast in
    // HandleEvent valid, as no other event type is requested.
    int GetHandledEventTypeId() const override { return ZozObjectPropertyChanged::GetClassTypeId(); }
    void HandleEvent(const ZozEventBase& event) override
    {
        mNames.push_back(static_cast<const ZozObjectPropertyChanged&>(event).mProperty.GetName().Buffer());
    }
    std::vector<std::string> mNames;
};

// Uses ordinary number equality on all four components, so w counts, 0.0 equals -0.0 and a vector
// with a NaN is not even equal to itself. Tests that must tell the signs of zero apart use Bits or
// SameDoubleBits.
bool SameVector(const ZozVector4& a, const ZozVector4& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// May be called again on the same manager, because a class it already knows is skipped. The base
// class goes first: the child's registration passes ZozReadHookNode::ClassId as its parent, and
// that id has to be set by then.
void RegisterReadHooks(ZozManager& manager)
{
    if (!manager.FindClass("ZozReadHookNode").IsValid())
        ZozReadHookNode::ClassId =
            manager.Internal_RegisterZozClass("ZozReadHookNode", ZozNode::ClassId, ZozReadHookNode::Allocate);
    if (!manager.FindClass("ZozReadHookNodeChild").IsValid())
        ZozReadHookNodeChild::ClassId = manager.Internal_RegisterZozClass(
            "ZozReadHookNodeChild", ZozReadHookNode::ClassId, ZozReadHookNodeChild::Allocate);
}

} // namespace

// Twice: the first node fills the class template, the second reads it.
TEST_F(ZozNodeTest, SeventyOnePropertiesInOrder)
{
    for (int pass = 0; pass < 2; ++pass) {
        ZozNode* node = NewNode();
        // The walk starts at the first child of the root property and moves on by siblings, so it
        // sees the properties in their stored order. A lookup by name would not notice two that
        // had changed places.
        ZozPropertyHandle child = node->mRootProperty.GetPropertyHandle().GetChild();
        int index = 0;
        for (const PropertyRow& row : kNodeProperties) {
            // Has to stop the test: the lines after it wrap the handle and read through it, which
            // makes no sense once the siblings have run out.
            ASSERT_TRUE(child.Valid()) << index;
            ZozProperty property(child);
            EXPECT_STREQ(property.GetNameAsCStr(), row.mName) << index;
            EXPECT_EQ(property.GetPropertyDataType(), *row.mType) << row.mName;
            EXPECT_EQ(int(property.GetFlags()), row.mFlags) << row.mName;
            ExpectDefault(property, row);
            child = child.GetSibling();
            ++index;
        }
        // After the last row no sibling may be left. Without this a property added to the node but
        // not to the table would go unnoticed.
        EXPECT_FALSE(child.Valid());
        // Pins the length of the table itself, so removing a property and its row together still
        // fails here.
        EXPECT_EQ(index, 71);
        EXPECT_EQ(EnumLabels(node->QuaternionInterpolate),
                  (std::vector<std::string>{"OFF", "Classic", "Auto", "Slerp", "Squad"}));
        EXPECT_EQ(EnumLabels(node->RotationOrder),
                  (std::vector<std::string>{"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY",
                                            "Euler ZYX", "Spheric XYZ"}));
        EXPECT_EQ(EnumLabels(node->InheritType), (std::vector<std::string>{"RrSs", "RSrs", "Rrs"}));
        // The members name the node's own properties, whether declared or bound from the template.
        ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
        EXPECT_EQ(node->QuaternionInterpolate, ZozProperty(root.Find("QuaternionInterpolate", true)));
        EXPECT_EQ(node->PreferedAngleY, ZozProperty(root.Find("PreferedAngleY", true)));
        EXPECT_EQ(node->VisibilityInheritance, ZozProperty(root.Find("Visibility Inheritance", true)));
    }
    // Two nodes share the class template but not their values: setting AxisLen to 2 on one must
    // leave the other at the template's 10.
    ZozNode* first = NewNode("first");
    ZozNode* second = NewNode("second");
    second->AxisLen.Set(2.0);
    EXPECT_EQ(first->AxisLen.Get(), 10.0);
    EXPECT_EQ(second->AxisLen.Get(), 2.0);
}

// Every member names the property of its row on the node's page: declared on the first node, bound from the template
// ids on the later ones.
TEST_F(ZozNodeTest, EveryMemberNamesItsOwnProperty)
{
    for (int pass = 0; pass < 3; ++pass) {
        ZozNode* node = NewNode();
        // Lists the members in the order of kNodeProperties, since entry i is compared with the
        // property that row i names. Two swapped entries make the test fail even when the node is
        // right.
        const ZozProperty* const members[] = {&node->QuaternionInterpolate,
                                              &node->RotationOffset,
                                              &node->RotationPivot,
                                              &node->ScalingOffset,
                                              &node->ScalingPivot,
                                              &node->TranslationActive,
                                              &node->TranslationMin,
                                              &node->TranslationMax,
                                              &node->TranslationMinX,
                                              &node->TranslationMinY,
                                              &node->TranslationMinZ,
                                              &node->TranslationMaxX,
                                              &node->TranslationMaxY,
                                              &node->TranslationMaxZ,
                                              &node->RotationOrder,
                                              &node->RotationSpaceForLimitOnly,
                                              &node->RotationStiffnessX,
                                              &node->RotationStiffnessY,
                                              &node->RotationStiffnessZ,
                                              &node->AxisLen,
                                              &node->PreRotation,
                                              &node->PostRotation,
                                              &node->RotationActive,
                                              &node->RotationMin,
                                              &node->RotationMax,
                                              &node->RotationMinX,
                                              &node->RotationMinY,
                                              &node->RotationMinZ,
                                              &node->RotationMaxX,
                                              &node->RotationMaxY,
                                              &node->RotationMaxZ,
                                              &node->InheritType,
                                              &node->ScalingActive,
                                              &node->ScalingMin,
                                              &node->ScalingMax,
                                              &node->ScalingMinX,
                                              &node->ScalingMinY,
                                              &node->ScalingMinZ,
                                              &node->ScalingMaxX,
                                              &node->ScalingMaxY,
                                              &node->ScalingMaxZ,
                                              &node->GeometricTranslation,
                                              &node->GeometricRotation,
                                              &node->GeometricScaling,
                                              &node->MinDampRangeX,
                                              &node->MinDampRangeY,
                                              &node->MinDampRangeZ,
                                              &node->MaxDampRangeX,
                                              &node->MaxDampRangeY,
                                              &node->MaxDampRangeZ,
                                              &node->MinDampStrengthX,
                                              &node->MinDampStrengthY,
                                              &node->MinDampStrengthZ,
                                              &node->MaxDampStrengthX,
                                              &node->MaxDampStrengthY,
                                              &node->MaxDampStrengthZ,
                                              &node->PreferedAngleX,
                                              &node->PreferedAngleY,
                                              &node->PreferedAngleZ,
                                              &node->LookAtProperty,
                                              &node->UpVectorProperty,
                                              &node->Show,
                                              &node->NegativePercentShapeSupport,
                                              &node->DefaultAttributeIndex,
                                              &node->Freeze,
                                              &node->LODBox,
                                              &node->LclTranslation,
                                              &node->LclRotation,
                                              &node->LclScaling,
                                              &node->Visibility,
                                              &node->VisibilityInheritance};
        // Catches a list and a table of different lengths at compile time. The loop below indexes
        // both with one counter and would otherwise read past the shorter one.
        static_assert(sizeof(members) / sizeof(members[0]) == sizeof(kNodeProperties) / sizeof(kNodeProperties[0]));
        ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
        for (size_t i = 0; i < sizeof(members) / sizeof(members[0]); ++i) {
            const ZozProperty found(root.Find(kNodeProperties[i].mName, true));
            ASSERT_TRUE(found.IsValid()) << kNodeProperties[i].mName;
            EXPECT_EQ(*members[i], found) << pass << " " << kNodeProperties[i].mName;
            // Equal properties are not enough: a member bound to the class template's page would
            // let a node write values for the whole class, so the page must be the node's own.
            EXPECT_EQ(members[i]->GetPropertyHandle().GetPage(), root.GetPage()) << kNodeProperties[i].mName;
        }
    }
}

// Pins what a node is before anything touches it. Later tests rely on this, above all on both
// pivot sets being marked default and having no record, because they read the presence of a record
// as proof that a setter stored something.
TEST_F(ZozNodeTest, NewNodeState)
{
    ZozNode* node = NewNode();
    EXPECT_EQ(node->GetShadingMode(), ZozNode::eLightShading);
    EXPECT_EQ(node->GetCullingMode(), ZozNode::eCullingOff);
    EXPECT_FALSE(node->mInheritTypeNeedsFix);
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    EXPECT_EQ(node->GetChildNameCount(), 0u);
    // The w here is 0, unlike the unwritten vectors of a pivot set, which read (0, 0, 0, 1).
    EXPECT_TRUE(SameVector(node->GetPostTargetRotation(), ZozVector4(0, 0, 0, 0)));
    for (int set = 0; set < 2; ++set) {
        ZozNode::EPivotState state;
        node->GetPivotState(ZozNode::EPivotSet(set), state);
        EXPECT_EQ(state, ZozNode::ePivotStateInactive);
        EXPECT_TRUE(node->GetPivots().mIsDefault[set]);
        // A null pointer means the set has no record yet. Its getters answer with defaults until a
        // setter brings a value that differs.
        EXPECT_EQ(node->GetPivots().mPivotSet[set], nullptr);
    }
}

// Covers the order of children, moving a node between parents, and the results for null and for
// indexes out of range.
TEST_F(ZozNodeTest, ChildrenAndParents)
{
    ZozNode* root = NewNode("root");
    ZozNode* a = NewNode("a");
    ZozNode* b = NewNode("b");
    ZozNode* other = NewNode("other");
    // A null child is refused with false, and the node stays without children.
    EXPECT_FALSE(root->AddChild(nullptr));
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(root->AddChild(b));
    EXPECT_EQ(a->GetParent(), root);
    // A present child is added again as the last one.
    ASSERT_TRUE(root->AddChild(a));
    // After a, b and a again the order is b, a and not a, b, a: adding a child that is already
    // there moves it to the end and does not list it twice.
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->GetChild(1), a);
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    // Adding to another parent moves it.
    ASSERT_TRUE(other->AddChild(b));
    EXPECT_EQ(b->GetParent(), other);
    EXPECT_EQ(root->GetChildCount(), 1);
    // The argument comes back whether or not it was a child, so the return value does not tell a
    // caller that something was removed. The parent has to be asked, as the next line does.
    EXPECT_EQ(root->RemoveChild(b), b); // not a child of root: nothing happens
    EXPECT_EQ(b->GetParent(), other);
    EXPECT_EQ(root->RemoveChild(nullptr), nullptr);
    EXPECT_EQ(other->RemoveChild(b), b);
    EXPECT_EQ(b->GetParent(), nullptr);
}

// A node may not become a child of itself or of anything below it. The refusals cover the node
// itself, its direct parent and its grandparent, so the check has to climb the whole way up and
// not just one step.
TEST_F(ZozNodeTest, AddChildRefusesCycles)
{
    ZozNode* root = NewNode("root");
    ZozNode* middle = NewNode("middle");
    ZozNode* leaf = NewNode("leaf");
    root->AddChild(middle);
    middle->AddChild(leaf);
    ZozNode* loner = NewNode("loner");
    EXPECT_FALSE(root->AddChild(root));
    EXPECT_FALSE(leaf->AddChild(root));
    EXPECT_FALSE(leaf->AddChild(middle));
    EXPECT_FALSE(middle->AddChild(root));
    // Nothing changed on refusal.
    EXPECT_EQ(middle->GetParent(), root);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(leaf->AddChild(loner));
    // A cycle that came from a file (direct connections) does not hang the check.
    ZozNode* x = NewNode("x");
    ZozNode* y = NewNode("y");
    // Connecting the root properties directly goes around AddChild and its check. The two lines
    // make x and y each other's parent, a loop that a climb without a stop would follow for ever.
    x->mRootProperty.ConnectSrcObject(y);
    y->mRootProperty.ConnectSrcObject(x);
    ZozNode* z = NewNode("z");
    // A node without children cannot be anyone's ancestor, so a check could accept it without
    // climbing at all. The child under z takes that easy answer away before z is added inside the
    // loop.
    z->AddChild(NewNode("zchild"));
    EXPECT_TRUE(x->AddChild(z));
    EXPECT_FALSE(x->AddChild(y)); // y is already x's parent
}

// The tree is root with the children B and A, and B with A, c1 and c2. That gives two direct
// children and five nodes below root, root itself not counted, and puts the name A at two depths
// so that the search order shows.
TEST_F(ZozNodeTest, CountAndFind)
{
    ZozNode* root = NewNode("root");
    ZozNode* b = NewNode("B");
    ZozNode* grandchild = NewNode("A");
    ZozNode* second = NewNode("A");
    root->AddChild(b);
    root->AddChild(second);
    b->AddChild(grandchild);
    b->AddChild(NewNode("c1"));
    b->AddChild(NewNode("c2"));
    EXPECT_EQ(root->GetChildCount(false), 2);
    EXPECT_EQ(root->GetChildCount(true), 5);
    EXPECT_EQ(root->FindChild("A", true), grandchild); // depth first before siblings
    EXPECT_EQ(root->FindChild("A", false), second);
    EXPECT_EQ(root->FindChild("none", true), nullptr);
    // SetName changes the current name but not the initial one. The third argument of FindChild
    // chooses between them: with true the node is still found as A, and its new name is found only
    // with false.
    grandchild->SetName("renamed");
    EXPECT_EQ(root->FindChild("A", true, true), grandchild);
    EXPECT_EQ(root->FindChild("renamed", true, true), nullptr);
    EXPECT_EQ(root->FindChild("renamed", true, false), grandchild);
}

// Builds one chain of 100000 nodes, each the only child of the one before. Counting, searching,
// setting the pivot state and the cycle check must cope with that depth, where one call frame per
// level could exhaust the stack.
TEST_F(ZozNodeTest, DeepChainNeedsNoCallStack)
{
    const int kDepth = 100000;
    std::vector<ZozNode*> chain;
    ZozNode* root = NewNode("root");
    chain.push_back(root);
    ZozNode* last = root;
    for (int i = 1; i < kDepth; ++i) {
        ZozNode* next = NewNode("n");
        ASSERT_TRUE(last->AddChild(next));
        chain.push_back(next);
        last = next;
    }
    // The others below root are all named n, so the search for this name has to go down to the
    // very last node.
    last->SetName("deepest");
    // Root is not counted among its own descendants, which leaves 99999.
    EXPECT_EQ(root->GetChildCount(true), kDepth - 1);
    EXPECT_EQ(root->FindChild("deepest", true), last);
    SetPivotStateRecursive(root, ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
    ZozNode::EPivotState state;
    last->GetPivotState(ZozNode::eSourcePivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateActive);
    // The refusal needs the climb from the last node up to root, the full length of the chain.
    EXPECT_FALSE(last->AddChild(root));
    // Newest first: the manager's own tear-down takes the oldest first, which costs a shift per object.
    for (auto node = chain.rbegin(); node != chain.rend(); ++node)
        (*node)->Destroy();
}

// Covers the look-at and up-vector targets, which are held as connections of the two reference
// properties, and visibility, which is a double read as yes or no.
TEST_F(ZozNodeTest, TargetsAndVisibility)
{
    ZozNode* node = NewNode();
    ZozNode* target = NewNode("target");
    node->SetTarget(target);
    EXPECT_EQ(node->GetTarget(), target);
    node->SetTarget(nullptr);
    EXPECT_EQ(node->GetTarget(), nullptr);
    node->SetTargetUp(target);
    EXPECT_EQ(node->GetTargetUp(), target);
    ZozNull* notANode = ZozNull::Create(mManager, "null");
    // SetTarget(nullptr) has emptied the property before, so the attribute is its only source.
    // GetTarget must answer null for a source that is not a node and must not pass it off as one.
    node->LookAtProperty.ConnectSrcObject(notANode);
    EXPECT_EQ(node->GetTarget(), nullptr);

    node->SetVisibility(false);
    EXPECT_EQ(node->Visibility.Get(), 0.0);
    EXPECT_FALSE(node->GetVisibility());
    // Only zero counts as invisible. Converted to an integer, 0.25 would become 0 and hide the
    // node; NaN is not equal to zero either and so reads as visible.
    node->Visibility.Set(0.25);
    EXPECT_TRUE(node->GetVisibility());
    node->Visibility.Set(std::nan(""));
    EXPECT_TRUE(node->GetVisibility());
}

// Materials and attributes are connected to the same node, so the indexes and counts have to
// filter by kind. The attribute is added first on purpose: the first material must still get index
// 0.
TEST_F(ZozNodeTest, Materials)
{
    ZozNode* node = NewNode();
    ZozSurfacePhong* red = ZozSurfacePhong::Create(mManager, "red");
    ZozSurfacePhong* blue = ZozSurfacePhong::Create(mManager, "blue");
    ZozNull* null = ZozNull::Create(mManager, "null");
    node->AddNodeAttribute(null);
    EXPECT_EQ(node->AddMaterial(reinterpret_cast<ZozSurfaceMaterial*>(red)), 0);
    EXPECT_EQ(node->AddMaterial(reinterpret_cast<ZozSurfaceMaterial*>(blue)), 1);
    // Nothing is added for null, as the count of 2 on the next line shows. The 1 that comes back
    // is the index of the last material, the same number the call before gave, so it is no sign of
    // success.
    EXPECT_EQ(node->AddMaterial(nullptr), 1);
    EXPECT_EQ(node->GetMaterialCount(), 2);
    // Both sides are brought to ZozObject before they are compared, since red and blue went in
    // through a cast and GetMaterial gives back a material pointer.
    EXPECT_EQ(ZozObjectOf(node->GetMaterial(1)), static_cast<ZozObject*>(blue));
    EXPECT_EQ(node->GetMaterial(2), nullptr);
    EXPECT_EQ(node->GetMaterialIndex("blue"), 1);
    EXPECT_EQ(node->GetMaterialIndex("green"), -1);
    EXPECT_TRUE(node->RemoveMaterial(reinterpret_cast<ZozSurfaceMaterial*>(red)));
    EXPECT_EQ(node->GetMaterialCount(), 1);
    // Removes the materials only. The attribute connected at the start must still be counted two
    // lines further on.
    node->RemoveAllMaterials();
    EXPECT_EQ(node->GetMaterialCount(), 0);
    EXPECT_EQ(node->GetNodeAttributeCount(), 1);
}

// The links form a list that accepts duplicates. Adding returns the new index, finding returns the
// first match, and removing returns the index the entry had; what lies behind it moves down by
// one.
TEST_F(ZozNodeTest, CharacterLinksAndChildNames)
{
    ZozNode* node = NewNode();
    int slot = 0;
    ZozCharacter* character = reinterpret_cast<ZozCharacter*>(&slot); // only compared, never reached
    EXPECT_EQ(node->AddCharacterLink(character, 1, 5, 0), 0);
    EXPECT_EQ(node->AddCharacterLink(character, 3, 5, 2), 1);
    EXPECT_EQ(node->AddCharacterLink(character, 1, 5, 0), 2);
    EXPECT_EQ(node->FindCharacterLink(character, 1, 5, 0), 0);
    EXPECT_EQ(node->FindCharacterLink(nullptr, 1, 5, 0), -1);
    EXPECT_EQ(node->RemoveCharacterLink(character, 1, 5, 0), 0);
    EXPECT_EQ(node->GetCharacterLinkCount(), 2);
    // The list was (1,5,0), (3,5,2), (1,5,0). With entry 0 removed the duplicate has moved from
    // index 2 to 1, so an index kept from before a removal no longer holds.
    EXPECT_EQ(node->FindCharacterLink(character, 1, 5, 0), 1);
    ZozCharacter* got = nullptr;
    int type = 0, id = 0, sub = 0;
    EXPECT_TRUE(node->GetCharacterLink(0, &got, &type, &id, &sub));
    EXPECT_EQ(got, character);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(sub, 2);
    // Index 0 is valid here, so it is the null pointer for the id that makes the call fail. The
    // next line has good pointers and fails on the index, 2 with only two links left.
    EXPECT_FALSE(node->GetCharacterLink(0, &got, &type, nullptr, &sub));
    EXPECT_FALSE(node->GetCharacterLink(2, &got, &type, &id, &sub));
    EXPECT_EQ(node->RemoveCharacterLink(character, 9, 9, 9), -1);
    // Destroying the node reaches the characters it records, so the stand-in goes before teardown.
    EXPECT_EQ(node->RemoveCharacterLink(character, 3, 5, 2), 0);
    EXPECT_EQ(node->RemoveCharacterLink(character, 1, 5, 0), 0);
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);

    node->AddChildName("left");
    node->AddChildName("right");
    EXPECT_EQ(node->GetChildNameCount(), 2u);
    EXPECT_STREQ(node->GetChildName(1), "right");
    EXPECT_EQ(node->GetChildName(2), nullptr);
    // The largest unsigned value turns into -1 when converted to int, so this fails if the bound
    // is checked on a signed index only from above.
    EXPECT_EQ(node->GetChildName(~0u), nullptr);
}

// Copy has to carry state kept in several places: both pivot sets, the transform, the limits,
// plain members and the properties. A value is set in each of them, so a place left out shows as a
// default on the copy.
TEST_F(ZozNodeTest, CopyTakesPivotsTransformAndProperties)
{
    ZozNode* source = NewNode("source");
    ZozNode* copy = NewNode("copy");
    // On the source set this also writes the transform, which is why the copy's transform is asked
    // for HasRPivot further down. The geometric scaling goes to the destination set, so both sets
    // are covered.
    source->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(1, 2, 3, 1));
    source->SetGeometricScaling(ZozNode::eDestinationPivotSet, ZozVector4(2, 2, 2, 1));
    source->SetQuaternionInterpolation(ZozNode::eSourcePivotSet, eQuatInterpSlerp);
    source->SetShadingMode(ZozNode::eWireFrame);
    source->SetCullingMode(ZozNode::eCullingOnCW);
    source->SetVisibility(false);
    source->AxisLen.Set(3.0);
    source->GetRotationLimits().SetActive(true);
    source->SetPostTargetRotation(ZozVector4(4, 5, 6, 7));
    copy->Copy(*source);
    EXPECT_TRUE(SameVector(copy->GetRotationPivot(ZozNode::eSourcePivotSet), ZozVector4(1, 2, 3, 1)));
    EXPECT_TRUE(SameVector(copy->GetGeometricScaling(ZozNode::eDestinationPivotSet), ZozVector4(2, 2, 2, 1)));
    EXPECT_EQ(copy->GetQuaternionInterpolation(ZozNode::eSourcePivotSet), eQuatInterpSlerp);
    EXPECT_EQ(copy->QuaternionInterpolate.Get(), eQuatInterpSlerp);
    EXPECT_EQ(copy->GetShadingMode(), ZozNode::eWireFrame);
    EXPECT_EQ(copy->GetCullingMode(), ZozNode::eCullingOnCW);
    EXPECT_FALSE(copy->GetVisibility());
    EXPECT_EQ(copy->AxisLen.Get(), 3.0);
    EXPECT_TRUE(copy->GetRotationLimits().GetActive());
    EXPECT_TRUE(copy->GetTransform().HasRPivot());
    EXPECT_TRUE(SameVector(copy->GetPostTargetRotation(), ZozVector4(4, 5, 6, 7)));
    // The name is copied along with the rest, so afterwards two nodes of this manager are called
    // source.
    EXPECT_STREQ(copy->GetName(), "source");

    // Another class changes nothing.
    ZozNull* null = ZozNull::Create(mManager, "null");
    ZozNode* untouched = NewNode("untouched");
    // A source of another class must be left alone entirely, since it has no pivots to take: the
    // name stays and no record appears.
    untouched->Copy(*null);
    EXPECT_STREQ(untouched->GetName(), "untouched");
    EXPECT_EQ(untouched->GetPivots().mPivotSet[0], nullptr);
}

// The clone gets new copies of the mesh and of the target, while the original keeps its own.
// Children are not part of it: the source has one and the clone ends with none.
TEST_F(ZozNodeTest, DeepCloneWithAttributesAndTarget)
{
    ZozNode* node = NewNode("node");
    ZozNode* target = NewNode("target");
    ZozMesh* mesh = ZozMesh::Create(mManager, "mesh");
    node->AddNodeAttribute(mesh);
    node->SetTarget(target);
    node->AddChild(NewNode("child"));
    ZozNode* clone = node->DeepCloneWithNodeAttributes();
    ASSERT_NE(clone, nullptr);
    // The pointer has to be checked before the next line, because a clone without a mesh would
    // also differ from the original mesh and pass.
    ASSERT_NE(clone->GetMesh(), nullptr);
    EXPECT_NE(clone->GetMesh(), mesh);
    EXPECT_EQ(clone->GetDefaultNodeAttributeIndex(), 0);
    ASSERT_NE(clone->GetTarget(), nullptr);
    EXPECT_NE(clone->GetTarget(), target);
    EXPECT_EQ(node->GetTarget(), target);
    EXPECT_EQ(clone->GetChildCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Pivot sets

TEST_F(ZozNodeTest, NewNodeReadsDefaultsWithoutARecord)
{
    // Reading must not create anything. The getters run first and the record pointer is checked
    // after them, so a getter that made a record in order to answer would be caught.
    ZozNode* node = NewNode();
    for (int set = 0; set < 2; ++set) {
        ZozNode::EPivotSet s = ZozNode::EPivotSet(set);
        EXPECT_TRUE(SameVector(node->GetRotationPivot(s), ZozVector4(0, 0, 0, 1)));
        EXPECT_TRUE(SameVector(node->GetGeometricScaling(s), ZozVector4(1, 1, 1, 1)));
        // Starts at an order other than the expected one, so a getter that leaves its output
        // argument alone fails.
        ZozEuler::EOrder order = ZozEuler::eOrderZYX;
        node->GetRotationOrder(s, order);
        EXPECT_EQ(order, ZozEuler::eOrderXYZ);
        EXPECT_EQ(node->GetPivots().mPivotSet[set], nullptr);
    }
    EXPECT_TRUE(SameVector(ZozNode::Pivot::sZeroVector, ZozVector4(0, 0, 0, 1)));
    EXPECT_TRUE(SameVector(ZozNode::Pivot::sOneVector, ZozVector4(1, 1, 1, 1)));
}

// A setter on an unwritten set makes a record only when x, y or z differs from the default, which
// is 1 for the geometric scaling and 0 for the others. Apart from that, a vector the transform
// uses is passed on to it from the source set even when no record is made.
TEST_F(ZozNodeTest, VectorSettersMakeARecordOnlyForAnotherValue)
{
    // One pointer type for setters of the same signature, so the table can name the setter of each
    // case.
    typedef void (ZozNode::*Setter)(ZozNode::EPivotSet, ZozVector4);
    struct Case
    {
        const char* label;
        Setter setter;
        int set;
        ZozVector4 value;
        // Whether the node has a record in either set afterwards. The field below is independent
        // of it: a zero pivot on the source set reaches the transform without a record, while a
        // destination pivot makes a record and leaves the transform alone.
        bool record;
        bool transformWritten;
    };
    // NaN differs from every number, zero included, so a vector that holds one always counts as
    // changed and gets its record. The opposite case is -0.0, which equals zero and makes none.
    const double nan = std::nan("");
    const Case kCases[] = {
        {"pivot w ignored", &ZozNode::SetRotationPivot, 0, ZozVector4(0, 0, 0, 7), false, true},
        {"pivot", &ZozNode::SetRotationPivot, 0, ZozVector4(1, 0, 0, 1), true, true},
        {"destination pivot", &ZozNode::SetRotationPivot, 1, ZozVector4(1, 0, 0, 1), true, false},
        {"NaN never equals", &ZozNode::SetRotationOffset, 0, ZozVector4(nan, 0, 0, 1), true, true},
        {"geometric scaling one", &ZozNode::SetGeometricScaling, 0, ZozVector4(1, 1, 1, 0), false, false},
        {"geometric scaling", &ZozNode::SetGeometricScaling, 0, ZozVector4(2, 1, 1, 1), true, false},
        {"geometric translation", &ZozNode::SetGeometricTranslation, 0, ZozVector4(0, 0, 0, 0), false, false},
        {"scaling offset", &ZozNode::SetScalingOffset, 0, ZozVector4(0, 0, -0.0, 1), false, true},
        {"invalid set", &ZozNode::SetRotationPivot, 5, ZozVector4(1, 2, 3, 1), false, false},
        {"negative set", &ZozNode::SetRotationPivot, -1, ZozVector4(1, 2, 3, 1), false, false},
    };
    for (const Case& c : kCases) {
        ZozNode* node = NewNode();
        ZozTransform& transform = node->GetTransform();
        // The transform marks a vector present only when it is not zero: seed it so a zero write shows.
        bool zero = c.value[0] == 0 && c.value[1] == 0 && c.value[2] == 0;
        if (zero) {
            transform.SetROffset(ZozVector4(9, 9, 9, 1));
            transform.SetRPivot(ZozVector4(9, 9, 9, 1));
            transform.SetSOffset(ZozVector4(9, 9, 9, 1));
        }
        (node->*c.setter)(ZozNode::EPivotSet(c.set), c.value);
        bool record = node->GetPivots().mPivotSet[0] != nullptr || node->GetPivots().mPivotSet[1] != nullptr;
        EXPECT_EQ(record, c.record) << c.label;
        // For a zero value the seed has switched the three flags on, and a write shows as one of
        // them going off. For another value they start off, and a write shows as one going on.
        // Setting the pivot to (0, 0, 0, 7) drops HasRPivot and counts as written; a zero
        // geometric translation leaves the three up and does not.
        bool written = zero ? !(transform.HasRPivot() && transform.HasROffset() && transform.HasSOffset())
                            : transform.HasRPivot() || transform.HasROffset() || transform.HasSOffset();
        EXPECT_EQ(written, c.transformWritten) << c.label;
        // The destination set never reaches the transform, so its trace is that it no longer
        // counts as default.
        if (c.set == 1) {
            EXPECT_FALSE(node->GetPivots().mIsDefault[1]) << c.label;
        }
        node->Destroy();
    }
    ZozNode* node = NewNode();
    node->SetRotationPivot(ZozNode::eDestinationPivotSet, ZozVector4(1, 2, 3, 4));
    // Though w is ignored when deciding on a record, it is stored once there is one: the 4 comes
    // back. A set number out of range reads as the default and touches no memory of the node.
    EXPECT_TRUE(SameVector(node->GetRotationPivot(ZozNode::eDestinationPivotSet), ZozVector4(1, 2, 3, 4)));
    EXPECT_TRUE(SameVector(node->GetRotationPivot(ZozNode::EPivotSet(7)), ZozVector4(0, 0, 0, 1)));
    // Once written, a set stores defaults too.
    node->SetRotationPivot(ZozNode::eDestinationPivotSet, ZozVector4(0, 0, 0, 0));
    // The default would read (0, 0, 0, 1), so the w of 0 proves that the vector was really stored
    // and not skipped for being equal to the default.
    EXPECT_TRUE(SameVector(node->GetRotationPivot(ZozNode::eDestinationPivotSet), ZozVector4(0, 0, 0, 0)));
}

// Covers the settings that are not vectors: the rotation order, the quaternion mode and the state
// of a set, together with Reset.
TEST_F(ZozNodeTest, OrderInterpolationAndState)
{
    ZozNode* node = NewNode();
    // Order 6 is the last entry of the property's labels, Spheric XYZ. The pivot set keeps the
    // number, but the transform is given plain XYZ in its place, so the two may differ and neither
    // can be worked out from the other.
    node->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::EOrder(6));
    ZozEuler::EOrder order;
    node->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    EXPECT_EQ(int(order), 6);
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), ZozEuler::eOrderXYZ);

    ZozNode* fresh = NewNode("fresh");
    // Off is the default mode, so an unwritten set stays without a record and stays marked
    // default.
    fresh->SetQuaternionInterpolation(ZozNode::eDestinationPivotSet, eQuatInterpOff);
    EXPECT_EQ(fresh->GetPivots().mPivotSet[1], nullptr);
    EXPECT_TRUE(fresh->GetPivots().mIsDefault[1]);
    // Set to something else first, so that the next call visibly writes the property. Setting the
    // mode on the source set reaches the property even when the value is the default and no record
    // is made.
    fresh->QuaternionInterpolate.Set(eQuatInterpAuto);
    fresh->SetQuaternionInterpolation(ZozNode::eSourcePivotSet, eQuatInterpOff);
    EXPECT_EQ(fresh->QuaternionInterpolate.Get(), eQuatInterpOff);
    EXPECT_EQ(fresh->GetPivots().mPivotSet[0], nullptr);
    // The destination set keeps its mode to itself: the property still reads Off two lines further
    // on.
    fresh->SetQuaternionInterpolation(ZozNode::eDestinationPivotSet, eQuatInterpSquad);
    EXPECT_EQ(fresh->GetQuaternionInterpolation(ZozNode::eDestinationPivotSet), eQuatInterpSquad);
    EXPECT_EQ(fresh->QuaternionInterpolate.Get(), eQuatInterpOff);

    ZozNode::EPivotState state;
    fresh->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
    // Has no effect: once active, a set stays active when it is told to be inactive. In this test
    // only Reset brings it back.
    fresh->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateInactive);
    fresh->GetPivotState(ZozNode::eSourcePivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateActive);
    // A set number out of range is ignored when writing, and reading it gives inactive.
    fresh->SetPivotState(ZozNode::EPivotSet(2), ZozNode::ePivotStateActive);
    fresh->GetPivotState(ZozNode::EPivotSet(2), state);
    EXPECT_EQ(state, ZozNode::ePivotStateInactive);
    fresh->Reset();
    fresh->GetPivotState(ZozNode::eSourcePivotSet, state);
    EXPECT_EQ(state, ZozNode::ePivotStateInactive);
    EXPECT_EQ(fresh->GetQuaternionInterpolation(ZozNode::eDestinationPivotSet), eQuatInterpOff);
    EXPECT_TRUE(fresh->GetPivots().mIsDefault[1]);
}

// Stiffness, preferred angle and damping are held as three separate double properties each, with
// no place for w. What is passed as the fourth number is lost and reads back as 0.
TEST_F(ZozNodeTest, PropertyOnlySettingsDropW)
{
    ZozNode* node = NewNode();
    node->SetRotationStiffness(ZozVector4(1, 2, 3, 4));
    EXPECT_TRUE(SameVector(node->GetRotationStiffness(), ZozVector4(1, 2, 3, 0)));
    node->SetPreferedAngle(ZozVector4(5, 6, 7, 8));
    EXPECT_EQ(node->PreferedAngleZ.Get(), 7.0);
    node->SetMaxDampStrength(ZozVector4(9, 8, 7, 6));
    EXPECT_TRUE(SameVector(node->GetMaxDampStrength(), ZozVector4(9, 8, 7, 0)));
    // Writes both the property and the transform's rotation limits. SetRotationActiveProperty
    // below changes only the property, so after it the two disagree: the property says false and
    // the limits still say true.
    node->SetRotationActive(true);
    EXPECT_TRUE(node->GetRotationActive());
    EXPECT_TRUE(node->GetRotationLimits().GetActive());
    node->SetRotationActiveProperty(false);
    EXPECT_FALSE(node->GetRotationActive());
    EXPECT_TRUE(node->GetRotationLimits().GetActive());
    // The inherit type is also kept twice, and the setter has to bring the property and the
    // transform to the same value.
    node->SetTransformationInheritType(ZozTransform::eInheritRrs);
    ZozTransform::EInheritType type;
    node->GetTransformationInheritType(type);
    EXPECT_EQ(type, ZozTransform::eInheritRrs);
    EXPECT_EQ(node->GetTransform().GetInheritType(), ZozTransform::eInheritRrs);
}

// Fixes the order in which the pivots and limits are written out to the properties, as a listener
// sees it. Each value is moved off its default first, so that its write is a real change and gets
// announced.
TEST_F(ZozNodeTest, PropertiesWrittenInTableOrder)
{
    ZozNode* node = NewNode();
    const ZozNode::EPivotSet s = ZozNode::eSourcePivotSet;
    node->SetRotationOffset(s, ZozVector4(1, 0, 0, 1));
    node->SetRotationPivot(s, ZozVector4(2, 0, 0, 1));
    node->SetPreRotation(s, ZozVector4(3, 0, 0, 1));
    node->SetPostRotation(s, ZozVector4(4, 0, 0, 1));
    node->SetScalingOffset(s, ZozVector4(5, 0, 0, 1));
    node->SetScalingPivot(s, ZozVector4(6, 0, 0, 1));
    node->SetGeometricTranslation(s, ZozVector4(7, 0, 0, 1));
    node->SetGeometricRotation(s, ZozVector4(8, 0, 0, 1));
    node->SetGeometricScaling(s, ZozVector4(9, 1, 1, 1));
    node->SetRotationOrder(s, ZozEuler::eOrderZYX);
    node->SetUseRotationSpaceForLimitOnly(s, true);
    node->SetQuaternionInterpolation(s, eQuatInterpSlerp);
    node->QuaternionInterpolate.Set(eQuatInterpOff); // so the copy back is a change
    for (ZozLimits* limits : {&node->GetTranslationLimits(), &node->GetRotationLimits(), &node->GetScalingLimits()}) {
        limits->SetActive(true);
        limits->SetMinActive(true, true, true);
        limits->SetMaxActive(true, true, true);
        limits->SetMin(ZozDouble3(-5, -5, -5));
        limits->SetMax(ZozDouble3(5, 5, 5));
    }
    // Attached only after the preparation, because the setters above write some properties too and
    // would put their names in front of the expected ones.
    SetRecorder* recorder = new SetRecorder;
    node->AddListener(recorder);
    node->UpdatePropertiesFromPivotsAndLimits();
    std::vector<std::string> expected = {"RotationOffset",
                                         "RotationPivot",
                                         "PreRotation",
                                         "PostRotation",
                                         "ScalingOffset",
                                         "ScalingPivot",
                                         "GeometricTranslation",
                                         "GeometricRotation",
                                         "GeometricScaling",
                                         "RotationOrder",
                                         "RotationSpaceForLimitOnly",
                                         "QuaternionInterpolate"};
    // The three kinds of limit follow the twelve pivot properties, and within a kind the three
    // axis flags come before their vector. With nine names per kind this adds 27, which makes 39
    // in all.
    for (const char* kind : {"Translation", "Rotation", "Scaling"}) {
        std::string k = kind;
        for (const char* suffix : {"Active", "MinX", "MinY", "MinZ", "Min", "MaxX", "MaxY", "MaxZ", "Max"})
            expected.push_back(k + suffix);
    }
    EXPECT_EQ(recorder->mNames, expected);
    EXPECT_EQ(node->RotationOrder.Get(), ZozEuler::eOrderZYX);
    EXPECT_EQ(node->GeometricScaling.Get()[0], 9.0);
    EXPECT_EQ(node->ScalingMax.Get()[1], 5.0);
}

// Writes the pivots to the properties and loads them back. The source set must come through
// unchanged, whereas the destination set has no properties to hold it and falls back to defaults.
TEST_F(ZozNodeTest, RoundTripKeepsSourceAndResetsDestination)
{
    ZozNode* node = NewNode();
    const ZozNode::EPivotSet s = ZozNode::eSourcePivotSet;
    const ZozNode::EPivotSet d = ZozNode::eDestinationPivotSet;
    node->SetRotationPivot(s, ZozVector4(1, 2, 3, 1));
    node->SetPreRotation(s, ZozVector4(10, 20, 30, 1));
    node->SetGeometricRotation(s, ZozVector4(0, 90, 0, 1));
    node->SetRotationOrder(s, ZozEuler::eOrderYZX);
    node->SetQuaternionInterpolation(s, eQuatInterpClassic);
    node->GetTranslationLimits().SetMaxActive(true, false, true);
    node->GetTranslationLimits().SetMax(ZozDouble3(1, 2, 3));
    node->SetRotationOffset(d, ZozVector4(4, 4, 4, 1));
    node->SetRotationOrder(d, ZozEuler::eOrderZXY);

    // Has to run first. The load below takes its values from the properties, and without this step
    // the pivots and limits just set would be overwritten with what the properties held before.
    node->UpdatePropertiesFromPivotsAndLimits();
    node->UpdatePivotsAndLimitsFromProperties();

    EXPECT_TRUE(SameVector(node->GetRotationPivot(s), ZozVector4(1, 2, 3, 1)));
    EXPECT_TRUE(SameVector(node->GetPreRotation(s), ZozVector4(10, 20, 30, 1)));
    EXPECT_TRUE(SameVector(node->GetGeometricRotation(s), ZozVector4(0, 90, 0, 1)));
    ZozEuler::EOrder order;
    node->GetRotationOrder(s, order);
    EXPECT_EQ(order, ZozEuler::eOrderYZX);
    // The load brings the transform up to date together with the set, so the order is checked in
    // both places.
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), ZozEuler::eOrderYZX);
    EXPECT_EQ(node->GetQuaternionInterpolation(s), eQuatInterpClassic);
    // The flags differ between the axes, so swapped or merged axes would show in the check below.
    bool x, y, z;
    node->GetTranslationLimits().GetMaxActive(x, y, z);
    EXPECT_TRUE(x && !y && z);
    EXPECT_EQ(node->GetTranslationLimits().GetMax()[2], 3.0);
    // The destination set does not survive a load, though it stays written.
    EXPECT_TRUE(SameVector(node->GetRotationOffset(d), ZozVector4(0, 0, 0, 1)));
    node->GetRotationOrder(d, order);
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
    // The index is the destination set: its values are the defaults again, but a set that has once
    // been written keeps that mark through the load.
    EXPECT_FALSE(node->GetPivots().mIsDefault[d]);
}

// Setting a pivot on the destination set does not touch the transform, so what the transform shows
// after the call can only have come from loading that set.
TEST_F(ZozNodeTest, PivotSetToTransformLoadsEitherSet)
{
    ZozNode* node = NewNode();
    node->SetRotationPivot(ZozNode::eDestinationPivotSet, ZozVector4(1, 2, 3, 1));
    node->SetRotationOrder(ZozNode::eDestinationPivotSet, ZozEuler::eOrderZXY);
    node->PivotSetToZedTransform(ZozNode::eDestinationPivotSet);
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), ZozEuler::eOrderZXY);
    EXPECT_TRUE(node->GetTransform().HasRPivot());
    node->PivotSetToZedTransform(ZozNode::eSourcePivotSet);
    // The source set was never written, so loading it has to put its default order in place of ZXY
    // and not leave the old one standing.
    EXPECT_EQ(node->GetTransform().GetRotationOrder().GetOrder(), ZozEuler::eOrderXYZ);
}

// Reads of a node's properties are announced only to a class that hooks them; one that does sees every read
// (those of the pivot update too) and can refuse it, and so do its subclasses.
TEST_F(ZozNodeTest, ReadsReachTheClassesThatHookThem)
{
    // Goes to the fixture's manager, since NewNode and New take their nodes from there.
    RegisterReadHooks(*mManager);
    EXPECT_TRUE(NewNode()->PassesPropertyGets());
    // The same checks run on the class that defines the hook and on the subclass that merely
    // inherits it. The casts bring both to one pointer type for the loop.
    for (ZozReadHookNode* node : {static_cast<ZozReadHookNode*>(New<ZozReadHookNode>("hooked")),
                                  static_cast<ZozReadHookNode*>(New<ZozReadHookNodeChild>("child"))}) {
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->PassesPropertyGets());
        node->RotationOffset.Set(ZozDouble3(1, 2, 3));
        node->RotationPivot.Set(ZozDouble3(4, 5, 6));
        node->mReads.clear();
        EXPECT_EQ(node->RotationOffset.Get()[1], 2.0);
        ZozDouble3 refused = node->RotationPivot.Get();
        // The property holds 4, but a refused read gives the caller a zero and does not reveal the
        // stored value.
        EXPECT_EQ(refused[0], 0.0);
        EXPECT_EQ(node->mReads, (std::vector<std::string>{"RotationOffset", "RotationPivot"}));
        node->mReads.clear();
        node->UpdatePivotsAndLimitsFromProperties();
        // Twelve pivot properties and nine for each of the three kinds of limit make 39 reads. A
        // property read twice or skipped changes the number.
        EXPECT_EQ(node->mReads.size(), 39u);
        EXPECT_EQ(node->mReads[0], "RotationOrder");
        // The refused read leaves the pivot at its zero.
        EXPECT_EQ(node->GetRotationPivot(ZozNode::eSourcePivotSet)[0], 0.0);
        // The refusal touches only the one property: the offset read beside it arrives whole, with
        // its 3 in place.
        EXPECT_EQ(node->GetRotationOffset(ZozNode::eSourcePivotSet)[2], 3.0);
    }
}

namespace {

// The properties the pivot update reads, and the one it writes back.
const char* const kPivotUpdateProperties[] = {"RotationOrder",
                                              "RotationOffset",
                                              "RotationPivot",
                                              "PreRotation",
                                              "PostRotation",
                                              "ScalingOffset",
                                              "ScalingPivot",
                                              "GeometricTranslation",
                                              "GeometricRotation",
                                              "GeometricScaling",
                                              "RotationSpaceForLimitOnly",
                                              "QuaternionInterpolate",
                                              "TranslationActive",
                                              "TranslationMinX",
                                              "TranslationMinY",
                                              "TranslationMinZ",
                                              "TranslationMaxX",
                                              "TranslationMaxY",
                                              "TranslationMaxZ",
                                              "TranslationMin",
                                              "TranslationMax",
                                              "RotationActive",
                                              "RotationMinX",
                                              "RotationMinY",
                                              "RotationMinZ",
                                              "RotationMaxX",
                                              "RotationMaxY",
                                              "RotationMaxZ",
                                              "RotationMin",
                                              "RotationMax",
                                              "ScalingActive",
                                              "ScalingMinX",
                                              "ScalingMinY",
                                              "ScalingMinZ",
                                              "ScalingMaxX",
                                              "ScalingMaxY",
                                              "ScalingMaxZ",
                                              "ScalingMin",
                                              "ScalingMax"};

// Prints the double in hexadecimal form, which loses no digits and keeps the sign of a zero, so
// 0.0 and -0.0 give different text. The longest finite value takes 25 characters with the space,
// well inside the buffer.
std::string Bits(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%a ", value);
    return text;
}

// The fourth component is printed as well, so two vectors that differ only in w give different
// text.
std::string Bits(const ZozVector4& v)
{
    return Bits(v[0]) + Bits(v[1]) + Bits(v[2]) + Bits(v[3]);
}

// Everything the pivot update decides, bit for bit: both pivot sets and their records, the transform, the limits,
// and the values and inherit types of the properties.
std::string PivotState(ZozNode& node)
{
    std::string state;
    const ZozNode::Pivots& pivots = node.GetPivots();
    for (ZozNode::EPivotSet set : {ZozNode::eSourcePivotSet, ZozNode::eDestinationPivotSet}) {
        // Borrowed from the node and null while the set has no record. Presence is part of the
        // text, since a set with default values and a set without a record read the same through
        // the getters.
        const ZozNode::Pivot* record = pivots.mPivotSet[set].get();
        state += "set " + std::to_string(set) + (pivots.mIsDefault[set] ? " default" : "") + (record ? " record" : "") +
                 " state " + std::to_string(pivots.mPivotStates[set]) + "\n";
        if (record) {
            // Writes one letter per vector, v where the record holds it and - where it does not.
            // The values follow from the getters below, which answer in both cases.
            for (const ZozOwned<ZozVector4>* vector :
                 {&record->mRotationOffset, &record->mRotationPivot, &record->mPreRotation, &record->mPostRotation,
                  &record->mScalingOffset, &record->mScalingPivot, &record->mGeometricTranslation,
                  &record->mGeometricRotation, &record->mGeometricScaling})
                state += *vector ? "v" : "-";
            state += " " + std::to_string(record->mPivotState) + "\n";
        }
        for (const ZozVector4& vector :
             {node.GetRotationOffset(set), node.GetRotationPivot(set), node.GetPreRotation(set),
              node.GetPostRotation(set), node.GetScalingOffset(set), node.GetScalingPivot(set),
              node.GetGeometricTranslation(set), node.GetGeometricRotation(set), node.GetGeometricScaling(set)})
            state += Bits(vector) + "\n";
        ZozEuler::EOrder order;
        node.GetRotationOrder(set, order);
        state += std::to_string(order) + " " + std::to_string(node.GetUseRotationSpaceForLimitOnly(set)) + " " +
                 std::to_string(node.GetQuaternionInterpolation(set)) + "\n";
    }
    const ZozTransform& transform = node.GetTransform();
    state += "transform " + std::to_string(transform.HasROffset()) + std::to_string(transform.HasRPivot()) +
             std::to_string(transform.HasSOffset()) + std::to_string(transform.HasSPivot()) +
             std::to_string(transform.HasPreRM()) + std::to_string(transform.HasPostRM()) + " " +
             std::to_string(transform.GetRotationOrder().GetOrder()) + " " +
             std::to_string(transform.GetRotationSpaceForLimitOnly()) + "\n";
    // The offsets, pivots and rotations as the transform applies them.
    ZozTransform withSpace = transform;
    // Done on a copy, so the node being described keeps its own limits. With the rotation limits
    // active the pre- and post-rotation take part in the matrix, which makes them visible in the
    // text.
    withSpace.GetRotationLimits().SetActive(true);
    ZozAMatrix lrm;
    // The three angles differ, so a change of order or of axis gives another matrix.
    withSpace.DoF2LRM(lrm, ZozVector4(10, 20, 30), true);
    ZozAMatrix lsm;
    // A different factor per axis keeps the scaling offset and pivot from cancelling out or
    // changing places unnoticed in the sum.
    lsm.SetTRS(ZozVector4(), ZozVector4(), ZozVector4(2, 3, 4));
    ZozVector4 pivotSum;
    transform.SumPivots(pivotSum, lrm, lsm);
    // One counter runs over the four by four matrix: i = 6 reads entry (1, 2).
    for (int i = 0; i < 16; ++i)
        state += Bits(lrm.Get(i / 4, i % 4));
    state += "\n" + Bits(pivotSum) + "\n";
    for (const ZozLimits* limits :
         {&transform.GetTranslationLimits(), &transform.GetRotationLimits(), &transform.GetScalingLimits()}) {
        bool minX, minY, minZ, maxX, maxY, maxZ;
        limits->GetMinActive(minX, minY, minZ);
        limits->GetMaxActive(maxX, maxY, maxZ);
        state += "limits " + std::to_string(limits->GetActive()) + std::to_string(minX) + std::to_string(minY) +
                 std::to_string(minZ) + std::to_string(maxX) + std::to_string(maxY) + std::to_string(maxZ) + " " +
                 Bits(ZozVector4(limits->GetMin()[0], limits->GetMin()[1], limits->GetMin()[2], 0)) +
                 Bits(ZozVector4(limits->GetMax()[0], limits->GetMax()[1], limits->GetMax()[2], 0)) + "\n";
    }
    for (const char* name : kPivotUpdateProperties) {
        ZozProperty property(node.mRootProperty.GetPropertyHandle().Find(name, true));
        // The properties are read as three doubles whatever their type, which lets one line
        // describe flags, enums and vectors alike. The inherit type printed after the value tells
        // one held by the node itself from an equal one taken from elsewhere.
        ZozDouble3 value = property.Get<ZozDouble3>();
        state += std::string(name) + " " + Bits(ZozVector4(value[0], value[1], value[2], 0)) +
                 std::to_string(property.GetValueInheritType()) + "\n";
    }
    return state;
}

// A named way of preparing a node. The same cases feed the test against the general reads and the
// test against the heard update, so a case added to the table runs through both.
struct PivotUpdateCase
{
    // Goes into the trace text, which is what tells a failing case from the others.
    const char* mName;
    // Gives the node's properties and pivots their values before the update.
    void (*mPrepare)(ZozNode& node);
    // Changes the class template defaults first.
    bool mChangeTemplate;
};

// Moves the twelve pivot properties off their defaults. The numbers differ between properties and
// mostly between axes, so that a value loaded into the wrong place changes the text of PivotState.
void SetEveryPivotProperty(ZozNode& node)
{
    node.RotationOffset.Set(ZozDouble3(1, 2, 3));
    node.RotationPivot.Set(ZozDouble3(-4, 5, 0.25));
    node.PreRotation.Set(ZozDouble3(10, 0, -30));
    node.PostRotation.Set(ZozDouble3(0, 45, 0));
    node.ScalingOffset.Set(ZozDouble3(7, 8, 9));
    node.ScalingPivot.Set(ZozDouble3(0, 0, -1));
    node.GeometricTranslation.Set(ZozDouble3(1, 1, 1));
    node.GeometricRotation.Set(ZozDouble3(90, 0, 0));
    node.GeometricScaling.Set(ZozDouble3(2, 2, 0.5));
    node.RotationOrder.Set(ZozEuler::eOrderZXY);
    node.RotationSpaceForLimitOnly.Set(true);
    node.QuaternionInterpolate.Set(eQuatInterpSlerp);
}

// Switches on only some of the flags, and different ones for each kind: translation has its
// minimum X and maximum Z, scaling its minimum Z and maximum X. ScalingActive is left alone, so
// there are limits with values but not active.
void SetEveryLimit(ZozNode& node)
{
    node.TranslationActive.Set(true);
    node.TranslationMinX.Set(true);
    node.TranslationMaxZ.Set(true);
    node.TranslationMin.Set(ZozDouble3(-1, -2, -3));
    node.TranslationMax.Set(ZozDouble3(1, 2, 3));
    node.RotationActive.Set(true);
    node.RotationMinY.Set(true);
    node.RotationMaxX.Set(true);
    node.RotationMaxY.Set(true);
    node.RotationMin.Set(ZozDouble3(-90, -45, 0));
    node.RotationMax.Set(ZozDouble3(90, 45, 180));
    node.ScalingMinZ.Set(true);
    node.ScalingMaxX.Set(true);
    node.ScalingMin.Set(ZozDouble3(0.5, 0.5, 0.5));
    node.ScalingMax.Set(ZozDouble3(4, 4, 4));
}

// The lambdas capture nothing, which is what allows them to be stored as plain function pointers
// in mPrepare.
const PivotUpdateCase kPivotUpdateCases[] = {
    {"defaults", [](ZozNode&) {}, false},
    {"every pivot property", &SetEveryPivotProperty, false},
    {"every limit", &SetEveryLimit, false},
    {"quaternion mode only", [](ZozNode& node) { node.QuaternionInterpolate.Set(eQuatInterpClassic); }, false},
    {"zeros of both signs and a NaN",
     [](ZozNode& node) {
         // Zeros of either sign equal the default and make no record, yet the sign has to arrive
         // the same on both paths, because the text shows it. The NaN and the -0.0 in the
         // geometric scaling do differ from their defaults.
         node.RotationOffset.Set(ZozDouble3(-0.0, 0.0, -0.0));
         node.PreRotation.Set(ZozDouble3(-0.0, -0.0, -0.0));
         node.PostRotation.Set(ZozDouble3(0.0, std::nan(""), 0.0));
         node.GeometricScaling.Set(ZozDouble3(1, -0.0, 1));
         node.RotationMin.Set(ZozDouble3(-0.0, 0, std::nan("")));
     },
     false},
    {"an order outside the known ones", [](ZozNode& node) { node.RotationOrder.Set(ZozEuler::EOrder(42)); }, false},
    {"pivots and a destination set written before",
     [](ZozNode& node) {
         // With the source set already written, the update finds a record and must store even the
         // default values over it. The destination set and its state are written as well, so the
         // paths must also agree on what they do with those.
         node.SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(3, 3, 3, 1));
         node.SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderYXZ);
         node.SetPreRotation(ZozNode::eDestinationPivotSet, ZozVector4(1, 2, 3, 1));
         node.SetPivotState(ZozNode::eDestinationPivotSet, ZozNode::ePivotStateActive);
         // Changes the limits behind the property's back. The update takes its values from the
         // properties, so this 9 must not survive on one path only.
         node.GetRotationLimits().SetMax(ZozDouble3(9, 9, 9));
     },
     false},
    {"class template defaults", [](ZozNode&) {}, true},
    {"class template defaults under own values",
     [](ZozNode& node) {
         SetEveryPivotProperty(node);
         // The template holds (5, 6, 7) for this property in this case. A zero that the node sets
         // itself is still its own value and must win over the template.
         node.RotationPivot.Set(ZozDouble3(0, 0, 0));
         SetEveryLimit(node);
     },
     true},
};

// Class template defaults of the properties the update reads, for the node's class.
void ChangeTemplateDefaults(ZozNode& node)
{
    ZozProperty root = node.GetClassRootProperty();
    // Leaves only this function when it fails, not the test that called it.
    ASSERT_TRUE(root.IsValid());
    // Finds a member below the class root by name. The typed wrapper around the result at each
    // call decides as what type the value is written.
    auto member = [&](const char* name) { return ZozProperty(root.GetPropertyHandle().Find(name, true)); };
    ZozPropertyT<ZozDouble3>(member("RotationPivot")).Set(ZozDouble3(5, 6, 7));
    ZozPropertyT<ZozDouble3>(member("PostRotation")).Set(ZozDouble3(0, 0, 15));
    ZozPropertyT<ZozDouble3>(member("GeometricScaling")).Set(ZozDouble3(3, 3, 3));
    ZozPropertyT<ZozEuler::EOrder>(member("RotationOrder")).Set(ZozEuler::eOrderXZY);
    ZozPropertyT<EZozQuatInterpMode>(member("QuaternionInterpolate")).Set(eQuatInterpSquad);
    ZozPropertyT<bool>(member("ScalingActive")).Set(true);
    ZozPropertyT<bool>(member("ScalingMaxY")).Set(true);
    ZozPropertyT<ZozDouble3>(member("ScalingMax")).Set(ZozDouble3(8, 8, 8));
}

// A plain node and one whose class hooks every read, both prepared alike and updated: they must end in the same
// state, which is returned ("" when a node could not be made).
std::string UpdateBoth(ZozManager& manager, const char* step, void (*prepare)(ZozNode&))
{
    SCOPED_TRACE(step);
    ZozNode* plain = ZozNode::Create(&manager, "plain");
    ZozNode* hooked = ZozReadHookNode::Create(&manager, "hooked");
    if (!plain || !hooked) {
        ADD_FAILURE() << "no node";
        return std::string();
    }
    // Both are prepared before either is updated, so neither update can see a half-finished setup.
    prepare(*plain);
    prepare(*hooked);
    plain->UpdatePivotsAndLimitsFromProperties();
    hooked->UpdatePivotsAndLimitsFromProperties();
    EXPECT_EQ(PivotState(*plain), PivotState(*hooked));
    // Handing the text back lets a caller also compare one step with another, for instance to make
    // sure that a change of the class had any effect at all.
    return PivotState(*plain);
}

} // namespace

// The update of a node whose reads are not announced takes the run of reads; one whose class hooks reads, and
// accepts them all, takes the general read of every property. Both must end in the same state and tell listeners
// the same sets, on a node's own page as on a reference clone's chain.
TEST_F(ZozNodeTest, PivotUpdateMatchesTheGeneralReads)
{
    // With nothing refused, the hooking class differs from the plain one only in being told of
    // each read. A refusal would leave a pivot at zero and make the two states differ for a reason
    // the test is not about.
    ZozReadHookNode::sRefused.clear();
    for (const PivotUpdateCase& c : kPivotUpdateCases) {
        for (bool clone : {false, true}) {
            SCOPED_TRACE(std::string(c.mName) + (clone ? ", reference clone" : ""));
            // Each case needs a manager of its own, because a case may change class defaults, and
            // these would otherwise carry over into the next one.
            ZozManager* manager = ZozManager::Create();
            RegisterReadHooks(*manager);
            std::string states[2];
            std::vector<std::string> sets[2];
            // Run 0 takes the plain class, run 1 the hooking one. The results are stored by this
            // number and compared after both runs.
            for (int general = 0; general < 2; ++general) {
                ZozNode* node = general ? static_cast<ZozNode*>(ZozReadHookNode::Create(manager, "hooked"))
                                        : ZozNode::Create(manager, "plain");
                ASSERT_NE(node, nullptr);
                EXPECT_NE(node->PassesPropertyGets(), bool(general));
                // Comes before the preparation, so that values the node sets itself lie on top of
                // the changed defaults.
                if (c.mChangeTemplate)
                    ChangeTemplateDefaults(*node);
                c.mPrepare(*node);
                if (clone) {
                    // From here on the clone is the node under test. Its values are reached
                    // through the node it was cloned from, so the reads have to follow a chain of
                    // pages instead of finding them on one.
                    node = static_cast<ZozNode*>(node->Clone(ZozObject::eReferenceClone));
                    ASSERT_NE(node, nullptr);
                }
                SetRecorder* recorder = new SetRecorder;
                node->AddListener(recorder);
                if (general)
                    static_cast<ZozReadHookNode*>(node)->mReads.clear();
                node->UpdatePivotsAndLimitsFromProperties();
                // Shows that the hooking node really took the announced path. Without it the
                // comparison could pass with both nodes on the same path. It stands before
                // PivotState, whose own reads would raise the number.
                if (general) {
                    EXPECT_EQ(static_cast<ZozReadHookNode*>(node)->mReads.size(), 39u);
                }
                sets[general] = recorder->mNames;
                states[general] = PivotState(*node);
            }
            EXPECT_EQ(states[0], states[1]);
            EXPECT_EQ(sets[0], sets[1]);
            // The update writes the quaternion mode back and sets nothing else, and listeners hear
            // it even when the node was left at its defaults.
            EXPECT_EQ(sets[0], std::vector<std::string>{"QuaternionInterpolate"});
            manager->Destroy();
        }
    }
    // Put back because the refused name is shared by the whole program, and
    // ReadsReachTheClassesThatHookThem counts on it.
    ZozReadHookNode::sRefused = "RotationPivot";
}

// What a node's own page holds after an update, property by property: whether it holds an entry, with a value and a
// description, the flags, the value's inheritance and, for QuaternionInterpolate, the value.
static std::string OwnPageState(ZozNode& node)
{
    std::string state;
    const ZozPropertyHandle root = node.mRootProperty.GetPropertyHandle();
    const ZozPropertyPage* page = root.GetPage();
    for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at)) {
        const ZozProperty property(at);
        // Null when the page only inherits the property. An entry may hold a value without a
        // description or the other way round, so the two are tested separately.
        const ZozPropertyEntry* entry = page->GetOwnEntry(at.GetId());
        state += std::string(property.GetNameAsCStr()) + (entry ? " own" : "") +
                 (entry && entry->mValue ? " value" : "") + (entry && entry->mInfo ? " info" : "") + " " +
                 std::to_string(property.GetFlags()) + " " + std::to_string(property.GetValueInheritType()) + "\n";
    }
    return state + "mode " + std::to_string(node.QuaternionInterpolate.Get()) + "\n";
}

// A node that nothing hears (no handler, no destination, of the plain class) takes the quiet update: its write goes
// through the handle and the limits are read with the pivots. It must leave the node, its page and the page's
// shape and value-write counts as the update of the same node with a handler leaves them, which hears only the
// one set, on a node's own page as on a reference clone's chain.
TEST_F(ZozNodeTest, QuietPivotUpdateMatchesTheHeardOne)
{
    for (const PivotUpdateCase& c : kPivotUpdateCases) {
        for (bool clone : {false, true}) {
            // Both nodes belong to one class and one manager, so the first update might leave
            // something behind that the second one uses. Running the pair in both orders lets each
            // path go first once.
            for (bool quietFirst : {false, true}) {
                SCOPED_TRACE(std::string(c.mName) + (clone ? ", reference clone" : "") +
                             (quietFirst ? ", quiet first" : ""));
                ZozManager* manager = ZozManager::Create();
                ZozNode* nodes[2] = {ZozNode::Create(manager, "quiet"), ZozNode::Create(manager, "heard")};
                ASSERT_NE(nodes[0], nullptr);
                ASSERT_NE(nodes[1], nullptr);
                // Once is enough, as both nodes are of the same class and share its defaults.
                if (c.mChangeTemplate)
                    ChangeTemplateDefaults(*nodes[0]);
                // The loop variable is a reference to the array slot, so that the clone replaces
                // its original there and the steps below work on the clone.
                for (ZozNode*& node : nodes) {
                    c.mPrepare(*node);
                    if (clone) {
                        node = static_cast<ZozNode*>(node->Clone(ZozObject::eReferenceClone));
                        ASSERT_NE(node, nullptr);
                    }
                }
                SetRecorder* recorder = new SetRecorder;
                // Only the second node gets a listener. That is the one difference between the
                // two, and it decides which path the update takes.
                nodes[1]->AddListener(recorder);
                std::string states[2];
                for (int step = 0; step < 2; ++step) {
                    // With quietFirst the steps visit node 0 and then 1, otherwise 1 and then 0.
                    const int n = quietFirst ? step : 1 - step;
                    const ZozPropertyPage* page = nodes[n]->mRootProperty.GetPropertyHandle().GetPage();
                    // Both numbers are taken just before the update, since preparing and cloning
                    // have already moved them.
                    const uint64_t shape = page->GetShapeStamp();
                    const uint64_t writes = page->GetValueWriteCount();
                    nodes[n]->UpdatePivotsAndLimitsFromProperties();
                    // The two pages start from numbers of their own, so only the effect of the
                    // update is put in the text: whether the shape stamp changed, and by how much
                    // the write count rose.
                    states[n] = PivotState(*nodes[n]) + OwnPageState(*nodes[n]) + "shape " +
                                std::to_string(page->GetShapeStamp() != shape) + " writes " +
                                std::to_string(page->GetValueWriteCount() - writes) + "\n";
                }
                EXPECT_EQ(states[0], states[1]);
                EXPECT_EQ(recorder->mNames, std::vector<std::string>{"QuaternionInterpolate"});
                manager->Destroy();
            }
        }
    }
}

// Nodes of one class that hold none of the properties the update reads all read their class's values: a class
// whose values change in place between updates, and a node that holds some of them itself, must still load what
// the general reads of a node of a class with the same values load.
TEST_F(ZozNodeTest, PivotUpdatesFollowClassValuesAndTheNodesOwn)
{
    ZozReadHookNode::sRefused.clear();
    // The test changes class values step by step and needs them to stay between the steps, so one
    // manager serves them all and is destroyed at the end.
    ZozManager* manager = ZozManager::Create();
    RegisterReadHooks(*manager);
    auto both = [&](const char* step, void (*prepare)(ZozNode&)) { return UpdateBoth(*manager, step, prepare); };
    const std::string defaults = both("class defaults", [](ZozNode&) {});
    // The second pair of nodes reads the same class values as the first and must give the same
    // text, whether or not anything was kept from the first update.
    EXPECT_EQ(both("class defaults again", [](ZozNode&) {}), defaults);
    const std::string changed = both("class values changed in place", &ChangeTemplateDefaults);
    // Proves that the change reached the nodes. Without it, two paths that both went on using the
    // old class values would agree and pass.
    EXPECT_NE(changed, defaults);
    // These nodes are new and prepare nothing. They get the changed values from the class alone.
    EXPECT_EQ(both("class values as changed", [](ZozNode&) {}), changed);
    // A node with two values of its own takes those and the rest from the class, so it must
    // neither use the class's pivot nor leave its own behind for the nodes after it.
    both("a pivot and a limit of the node's own", [](ZozNode& node) {
        node.RotationPivot.Set(ZozDouble3(1, 1, 1));
        node.ScalingMax.Set(ZozDouble3(2, 2, 2));
    });
    both("one class value changed again", [](ZozNode& node) {
        ZozProperty root = node.GetClassRootProperty();
        ZozPropertyT<ZozDouble3>(ZozProperty(root.GetPropertyHandle().Find("GeometricScaling", true)))
            .Set(ZozDouble3(4, 5, 6));
        ZozPropertyT<bool>(ZozProperty(root.GetPropertyHandle().Find("RotationMinZ", true))).Set(true);
    });
    // Neither changed value was set on a node, so the difference from the earlier text must come
    // from the class as it is now.
    EXPECT_NE(both("after the second change", [](ZozNode&) {}), changed);
    manager->Destroy();
    ZozReadHookNode::sRefused = "RotationPivot";
}

// The property of the node's class template named name.
static ZozProperty ClassMember(ZozNode& node, const char* name)
{
    return ZozProperty(node.GetClassRootProperty().GetPropertyHandle().Find(name, true));
}

// Each kind of limit may come from the class while another is the node's own (a bone's scaling maximum): the kinds
// taken from the class must follow its changes, whichever node read them last.
TEST_F(ZozNodeTest, LimitKindsFollowTheClassBesideTheNodesOwn)
{
    ZozReadHookNode::sRefused.clear();
    ZozManager* manager = ZozManager::Create();
    RegisterReadHooks(*manager);
    auto both = [&](const char* step, void (*prepare)(ZozNode&)) { return UpdateBoth(*manager, step, prepare); };
    // Gives the scaling limits a value on the node, while translation and rotation still come from
    // the class.
    auto ownScaling = [](ZozNode& node) { node.ScalingMax.Set(ZozDouble3(2, 2, 2)); };
    const std::string first = both("own scaling", ownScaling);
    EXPECT_EQ(both("own scaling again", ownScaling), first);
    // The node holds the same scaling maximum as in the first step, so a text that differs from
    // the first one can only come from the translation values changed on the class.
    const std::string translation = both("class translation changed, own scaling", [](ZozNode& node) {
        ZozPropertyT<bool>(ClassMember(node, "TranslationActive")).Set(true);
        ZozPropertyT<ZozDouble3>(ClassMember(node, "TranslationMax")).Set(ZozDouble3(3, 4, 5));
        node.ScalingMax.Set(ZozDouble3(2, 2, 2));
    });
    EXPECT_NE(translation, first);
    // Taken before the class scaling changes, as the text the last step must differ from.
    const std::string plainClass = both("class values only", [](ZozNode&) {});
    // The roles are turned round: now the rotation is the node's own and the scaling comes from
    // the class, changed in the very same step.
    both("own rotation flag, class scaling changed", [](ZozNode& node) {
        node.RotationMinZ.Set(true);
        ZozPropertyT<bool>(ClassMember(node, "ScalingMaxX")).Set(true);
    });
    EXPECT_NE(both("class values only, after the scaling change", [](ZozNode&) {}), plainClass);
    manager->Destroy();
    ZozReadHookNode::sRefused = "RotationPivot";
}

// The default attribute is the one the attributes' view of the node's sources gives at the default index, for
// sources of every kind in any order: other objects, properties of attributes, attributes, and more of them than
// the few looked at directly.
TEST_F(ZozNodeTest, DefaultAttributeIsTheViewsAtTheDefaultIndex)
{
    struct Case
    {
        const char* mName;
        const char* mSources; // n: another node, a: an attribute, p: an attribute's property
    };
    const Case kCases[] = {
        {"none", ""},
        {"one", "a"},
        {"after others", "nnpa"},
        {"two", "apa"},
        {"only others", "np"},
        {"beyond the direct", "nnnnnnnnna"},
        {"across it", "nnnnnnnanna"},
        {"many", "aaaaaaaaaa"},
    };
    for (const Case& c : kCases) {
        ZozNode* node = NewNode(c.mName);
        // Keeps what the case created, so that it can be destroyed at the end, and gives the index
        // loop its upper limit.
        std::vector<ZozObject*> made;
        for (const char* kind = c.mSources; *kind; ++kind) {
            if (*kind == 'n') {
                made.push_back(NewNode("other"));
                ASSERT_TRUE(node->mRootProperty.ConnectSrcObject(made.back())) << c.mName;
                continue;
            }
            ZozNull* attribute = New<ZozNull>("attribute");
            made.push_back(attribute);
            if (*kind == 'a') {
                ASSERT_TRUE(node->mRootProperty.ConnectSrcObject(attribute)) << c.mName;
            } else {
                // Connects the attribute's Size property and not the attribute. The attribute
                // itself is then no source of the node and must not be counted, although a
                // property of it is.
                ASSERT_TRUE(node->mRootProperty.ConnectSrc(attribute->Size)) << c.mName;
            }
        }
        // Runs from one below the first index to past the number of sources. For the sources apa,
        // index 0 is the first attribute and index 1 the third source, because the property
        // between them does not count.
        for (int index = -1; index <= int(made.size()) + 1; ++index) {
            node->DefaultAttributeIndex.Set(index);
            ZozNodeAttribute* expected =
                index < 0 ? nullptr : node->mRootProperty.GetSrcObject<ZozNodeAttribute>(index);
            EXPECT_EQ(node->GetNodeAttribute(), expected) << c.mName << " @" << index;
            // The const overload is a function of its own and has to find the same attribute.
            EXPECT_EQ(static_cast<const ZozNode*>(node)->GetNodeAttribute(), expected) << c.mName << " @" << index;
        }
        node->DefaultAttributeIndex.Set(0);
        // Objects and properties are disconnected by separate calls, as the sources may be of both
        // kinds. This comes before the objects are destroyed, so none of them is still connected
        // to the node when it goes.
        node->mRootProperty.DisconnectAllSrcObject();
        node->mRootProperty.DisconnectAllSrc();
        for (ZozObject* object : made)
            object->Destroy();
        node->Destroy();
    }
}

namespace {

// Compares the stored bytes and so is stricter than == for zeros, where 0.0 and -0.0 differ, and
// more lenient for NaN, where two with the same bits are equal. Both are needed to show that a
// value was carried over untouched.
bool SameDoubleBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// What the pivot update leaves in the source set and the transform, compared bit for bit with what the setters
// give one by one.
void ExpectSamePivotState(ZozNode& updated, ZozNode& reference, const std::string& label)
{
    const ZozNode::EPivotSet s = ZozNode::eSourcePivotSet;
    EXPECT_EQ(updated.GetPivots().mIsDefault[s], reference.GetPivots().mIsDefault[s]) << label;
    const ZozNode::Pivot* a = updated.GetPivots().mPivotSet[s].get();
    const ZozNode::Pivot* b = reference.GetPivots().mPivotSet[s].get();
    // Has to stop the function: below, b is read as soon as a is present, which is valid only when
    // both have a record or neither has.
    ASSERT_EQ(a == nullptr, b == nullptr) << label;
    if (a) {
        // Pointers to members let one loop walk the nine vectors of both records. The position is
        // the field number in the failure text, so field 8 is the geometric scaling.
        const ZozOwned<ZozVector4> ZozNode::Pivot::*fields[9] = {
            &ZozNode::Pivot::mRotationOffset,       &ZozNode::Pivot::mRotationPivot,
            &ZozNode::Pivot::mPreRotation,          &ZozNode::Pivot::mPostRotation,
            &ZozNode::Pivot::mScalingOffset,        &ZozNode::Pivot::mScalingPivot,
            &ZozNode::Pivot::mGeometricTranslation, &ZozNode::Pivot::mGeometricRotation,
            &ZozNode::Pivot::mGeometricScaling};
        for (int f = 0; f < 9; ++f) {
            const ZozOwned<ZozVector4>& va = a->*fields[f];
            const ZozOwned<ZozVector4>& vb = b->*fields[f];
            ASSERT_EQ(va == nullptr, vb == nullptr) << label << " field " << f;
            // When the vector is absent the condition fails at once and nothing is read through
            // it. The check above has made sure that the other side is absent too.
            for (int i = 0; va && i < 4; ++i)
                EXPECT_TRUE(SameDoubleBits((*va)[i], (*vb)[i])) << label << " field " << f;
        }
        EXPECT_EQ(a->mRotationOrder, b->mRotationOrder) << label;
        EXPECT_EQ(a->mRotationSpaceForLimitOnly, b->mRotationSpaceForLimitOnly) << label;
    }
    const ZozTransform& ta = updated.GetTransform();
    const ZozTransform& tb = reference.GetTransform();
    EXPECT_EQ(ta.GetRotationOrder().GetOrder(), tb.GetRotationOrder().GetOrder()) << label;
    EXPECT_EQ(ta.GetRotationSpaceForLimitOnly(), tb.GetRotationSpaceForLimitOnly()) << label;
    EXPECT_EQ(ta.HasROffset(), tb.HasROffset()) << label;
    EXPECT_EQ(ta.HasRPivot(), tb.HasRPivot()) << label;
    EXPECT_EQ(ta.HasSOffset(), tb.HasSOffset()) << label;
    EXPECT_EQ(ta.HasSPivot(), tb.HasSPivot()) << label;
    EXPECT_EQ(ta.HasPreRM(), tb.HasPreRM()) << label;
    EXPECT_EQ(ta.HasPostRM(), tb.HasPostRM()) << label;
    // The pre- and post-rotation matrices, through the rotation they wrap once the rotation limits switch the
    // rotation space on.
    ZozTransform ca = ta;
    ZozTransform cb = tb;
    ca.GetRotationLimits().SetActive(true);
    cb.GetRotationLimits().SetActive(true);
    ZozAMatrix ma, mb;
    ca.DoF2LRM(ma, ZozVector4(10, 20, 30), true);
    cb.DoF2LRM(mb, ZozVector4(10, 20, 30), true);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(SameDoubleBits(ma.Get(i / 4, i % 4), mb.Get(i / 4, i % 4))) << label << " rotation " << i;
    // The offsets and pivots themselves, through the sum they enter.
    ZozAMatrix lrm(ZozVector4(0, 0, 0), ZozVector4(10, 20, 30), ZozVector4(1, 1, 1));
    ZozAMatrix lsm(ZozVector4(0, 0, 0), ZozVector4(0, 0, 0), ZozVector4(2, 3, 4));
    ZozVector4 pa, pb;
    ta.SumPivots(pa, lrm, lsm);
    tb.SumPivots(pb, lrm, lsm);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameDoubleBits(pa[i], pb[i])) << label << " sum " << i;
}

} // namespace

// The update from the properties against the setters called one by one with the values the properties hold: for
// values that make no record on a set never written (zeros of either sign, ones for the geometric scaling) and for
// each kind of value that does (another number, NaN, another order, a set already written).
TEST_F(ZozNodeTest, PivotUpdateMatchesTheSettersOneByOne)
{
    const double nan = std::nan("");
    struct Case
    {
        const char* mLabel;
        // Index of the one vector that the case changes, in the order of the table below: 0 is the
        // rotation offset and 8 the geometric scaling. Changing a single one shows which vector
        // causes a record.
        int mVector; // -1: none
        ZozDouble3 mValue;
        ZozEuler::EOrder mOrder;
        bool mLimitOnly;
        // When set, both nodes get a pivot through the setter first, so that the update meets a
        // set that has its record already and has to store defaults in it.
        bool mWrittenBefore;
    };
    std::vector<Case> cases = {
        {"defaults", -1, ZozDouble3(0, 0, 0), ZozEuler::eOrderXYZ, false, false},
        {"limit only", -1, ZozDouble3(0, 0, 0), ZozEuler::eOrderXYZ, true, false},
        {"other order", -1, ZozDouble3(0, 0, 0), ZozEuler::eOrderZYX, false, false},
        {"written before", -1, ZozDouble3(0, 0, 0), ZozEuler::eOrderXYZ, false, true},
    };
    for (int v = 0; v < 9; ++v) {
        // The default of one component: 1 for the geometric scaling, 0 for the eight others. It
        // fills the places next to the value under test, so that these make no record on their
        // own.
        const double one = v == 8 ? 1.0 : 0.0;
        // For the first eight vectors this is three negative zeros, which equal the default and
        // make no record. For the geometric scaling it is (-0.0, 1, -0.0), whose outer components
        // do differ from 1.
        cases.push_back(
            {"negative zero", v, ZozDouble3(-0.0, one == 0 ? -0.0 : one, -0.0), ZozEuler::eOrderXYZ, false, false});
        cases.push_back({"value", v, ZozDouble3(1.5, -2.0, 3.0), ZozEuler::eOrderXYZ, false, false});
        cases.push_back({"nan", v, ZozDouble3(one, nan, one), ZozEuler::eOrderXYZ, false, false});
        // For eight of the vectors this is simply the default. For the geometric scaling it is a
        // real value, a scaling by zero, and must not be taken for an unset one.
        cases.push_back({"zero scaling", v, ZozDouble3(0, 0, 0), ZozEuler::eOrderXYZ, false, false});
    }
    int index = 0;
    for (const Case& c : cases) {
        // The running number tells cases with the same words apart, 40 of them in all: four fixed
        // ones and four for each of nine vectors.
        const std::string label =
            std::string(c.mLabel) + " " + std::to_string(c.mVector) + " #" + std::to_string(index++);
        ZozNode* updated = NewNode("updated");
        ZozNode* reference = NewNode("reference");
        ZozPropertyT<ZozDouble3>* const vectors[2][9] = {
            {&updated->RotationOffset, &updated->RotationPivot, &updated->PreRotation, &updated->PostRotation,
             &updated->ScalingOffset, &updated->ScalingPivot, &updated->GeometricTranslation,
             &updated->GeometricRotation, &updated->GeometricScaling},
            {&reference->RotationOffset, &reference->RotationPivot, &reference->PreRotation, &reference->PostRotation,
             &reference->ScalingOffset, &reference->ScalingPivot, &reference->GeometricTranslation,
             &reference->GeometricRotation, &reference->GeometricScaling}};
        const ZozNode::EPivotSet s = ZozNode::eSourcePivotSet;
        if (c.mWrittenBefore) {
            // The values differ from those the property holds, so the update has to replace them
            // and the reference setter must do the same.
            updated->SetRotationPivot(s, ZozVector4(4, 5, 6));
            reference->SetRotationPivot(s, ZozVector4(4, 5, 6));
        }
        if (c.mVector >= 0)
            vectors[0][c.mVector]->Set(c.mValue);
        updated->RotationOrder.Set(c.mOrder);
        updated->RotationSpaceForLimitOnly.Set(c.mLimitOnly);
        updated->UpdatePivotsAndLimitsFromProperties();

        // Reads the value back from the updated node's property instead of using the case's own,
        // so the reference also gets the defaults of the eight vectors the case left alone. A
        // property has three numbers, and w is filled in as 1.
        auto point = [&](int v) {
            const ZozDouble3 value = vectors[0][v]->Get();
            return ZozVector4(value[0], value[1], value[2], 1.0);
        };
        // Each part goes through its public setter on the source set, the order first and the
        // limit-only flag last. The numbers given to point follow the vector table, so its order
        // and these lines have to change together.
        reference->SetRotationOrder(s, updated->RotationOrder.Get());
        reference->SetRotationOffset(s, point(0));
        reference->SetRotationPivot(s, point(1));
        reference->SetPreRotation(s, point(2));
        reference->SetPostRotation(s, point(3));
        reference->SetScalingOffset(s, point(4));
        reference->SetScalingPivot(s, point(5));
        reference->SetGeometricTranslation(s, point(6));
        reference->SetGeometricRotation(s, point(7));
        reference->SetGeometricScaling(s, point(8));
        reference->SetUseRotationSpaceForLimitOnly(s, updated->RotationSpaceForLimitOnly.Get());
        ExpectSamePivotState(*updated, *reference, label);
        // Both nodes go at the end of the case, so that the fixture's manager does not gather two
        // for each of them.
        updated->Destroy();
        reference->Destroy();
    }
}
