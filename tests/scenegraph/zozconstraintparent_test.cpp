/*
 * Tests the parent constraint: the type it reports, the order and defaults of its properties, and
 * the translation and rotation offsets kept for each source node. Offsets are read and written
 * through the constraint with the node as the key, and they are stored as properties named after
 * that node. The second test follows one source from adding, through writing, to destruction, so
 * its steps depend on their order.
 */
#include "zudavi/scenegraph/zozconstraintparent.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace {

class ZozConstraintParentTest : public zudavi_test::NodeTest
{
};

// Compares exactly, without a tolerance; the whole numbers used here are represented exactly in a
// double.
void ExpectVector(const ZozVector4& v, double x, double y, double z, double w)
{
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
    EXPECT_EQ(v[3], w);
}

} // namespace

TEST_F(ZozConstraintParentTest, PropertiesAndDefaults)
{
    ZozConstraintParent* parent = New<ZozConstraintParent>("pc");
    EXPECT_EQ(parent->GetConstraintType(), ZozConstraint::eParent);
    const char* kOrder[] = {"Active",
                            "Lock",
                            "Weight",
                            "Constrained object (Child)",
                            "Source (Parent)",
                            "AffectTranslationX",
                            "AffectTranslationY",
                            "AffectTranslationZ",
                            "AffectRotationX",
                            "AffectRotationY",
                            "AffectRotationZ",
                            "AffectScalingX",
                            "AffectScalingY",
                            "AffectScalingZ"};
    // Walks the root's children as a linked list. The assertion in the loop stops the test before
    // a name is read from an invalid handle, and the check after it proves that nothing follows
    // the fourteenth property.
    ZozPropertyHandle child = parent->mRootProperty.GetPropertyHandle().GetChild();
    for (const char* name : kOrder) {
        ASSERT_TRUE(child.Valid()) << name;
        EXPECT_STREQ(child.GetName(), name);
        child = child.GetSibling();
    }
    EXPECT_FALSE(child.Valid());
    EXPECT_TRUE(parent->AffectRotationZ.Get());
    EXPECT_FALSE(parent->AffectScalingX.Get());
    EXPECT_FALSE(parent->AffectScalingZ.Get());
}

TEST_F(ZozConstraintParentTest, SourcesCarryOffsets)
{
    ZozConstraintParent* parent = New<ZozConstraintParent>("pc");
    ZozNode* cube = NewNode("Cube");
    parent->AddConstraintSource(cube, 50.0);
    EXPECT_EQ(parent->GetConstraintSourceCount(), 1);
    EXPECT_EQ(parent->GetSourceWeight(cube), 50.0);
    ZozProperty t = parent->GetTranslationOffsetProperty(cube);
    ZozProperty r = parent->GetRotationOffsetProperty(cube);
    ASSERT_TRUE(t.IsValid());
    ASSERT_TRUE(r.IsValid());
    EXPECT_STREQ(t.GetNameAsCStr(), "Cube.Offset T");
    EXPECT_STREQ(r.GetNameAsCStr(), "Cube.Offset R");
    EXPECT_EQ(t.GetPropertyDataType(), ZozTranslationDT);
    // The rotation offset has the translation data type too, so the type does not tell the two
    // offsets apart; the name suffix does.
    EXPECT_EQ(r.GetPropertyDataType(), ZozTranslationDT);
    EXPECT_TRUE(r.GetFlag(ZozPropertyFlags::eAnimatable));
    ExpectVector(parent->GetTranslationOffset(cube), 0, 0, 0, 1);
    ExpectVector(parent->GetRotationOffset(cube), 0, 0, 0, 1);

    // The fourth component is not kept: (1, 2, 3, 7) reads back as (1, 2, 3, 1).
    parent->SetTranslationOffset(cube, ZozVector4(1.0, 2.0, 3.0, 7.0));
    parent->SetRotationOffset(cube, ZozVector4(10.0, 20.0, 30.0));
    ExpectVector(parent->GetTranslationOffset(cube), 1, 2, 3, 1);
    ExpectVector(parent->GetRotationOffset(cube), 10, 20, 30, 1);

    // Absent properties and null sources give the identity offset and ignore writes.
    ZozNode* stranger = NewNode("Stranger");
    parent->SetTranslationOffset(stranger, ZozVector4(5.0, 5.0, 5.0));
    // The write above must not create the property as a side effect.
    EXPECT_FALSE(parent->GetTranslationOffsetProperty(stranger).IsValid());
    ExpectVector(parent->GetTranslationOffset(stranger), 0, 0, 0, 1);
    ExpectVector(parent->GetRotationOffset(nullptr), 0, 0, 0, 1);
    parent->AddConstraintSource(nullptr, 1.0);
    EXPECT_EQ(parent->GetConstraintSourceCount(), 1);

    // Offsets stay after the source goes.
    cube->Destroy();
    EXPECT_EQ(parent->GetConstraintSourceCount(), 0);
    // Looked up by name, because the destroyed node can no longer serve as the key.
    EXPECT_TRUE(ZozProperty(parent->mRootProperty.GetPropertyHandle().Find("Cube.Offset R", true)).IsValid());
}
