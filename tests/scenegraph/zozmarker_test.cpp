/*
 * Checks how a marker's type governs the extra properties it carries: Occlusion for an optical
 * marker, four IK properties for an IK effector, none for the standard and FK types. SetType
 * creates and removes them, while the property getters find them by name and give an invalid
 * property when there is none. The default-value accessors also go by the marker's current type:
 * on the wrong type a getter returns 0.0 and a setter does nothing. Reset changes the type without
 * removing the properties, so the two can differ until the next SetType.
 */
#include "zudavi/scenegraph/zozmarker.h"

#include <gtest/gtest.h>

#include <vector>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace {

// A vector gives an exact comparison of all three components and a readable failure message.
std::vector<double> Xyz(const ZozDouble3& v)
{
    return {v[0], v[1], v[2]};
}

class ZozMarkerTest : public zudavi_test::NodeTest
{
protected:
    // Searches the property tree by name, so the answer does not depend on the marker's own
    // getters.
    static bool Has(const ZozMarker& marker, const char* name)
    {
        return marker.mRootProperty.GetPropertyHandle().Find(name, true).Valid();
    }
};

const char* const kMarkerTypedNames[] = {"Occlusion", "IK Reach Translation", "IK Reach Rotation", "IK Pull",
                                         "IK Pull Hips"};

} // namespace

TEST_F(ZozMarkerTest, NewMarker)
{
    // An earlier marker exists on purpose: the defaults must hold for a later instance too.
    New<ZozMarker>("first");
    ZozMarker* marker = New<ZozMarker>("marker");
    EXPECT_EQ(marker->GetAttributeType(), ZozNodeAttribute::eMarker);
    EXPECT_EQ(marker->GetType(), ZozMarker::eStandard);
    EXPECT_STREQ(marker->GetTypeName(), "Marker");
    EXPECT_EQ(Xyz(marker->Color.Get()), Xyz(ZozDouble3(1.0, 0.0, 0.0)));
    ZozColor color;
    // The colour comes back with an alpha of 1.0 beside the three components held in Color.
    EXPECT_EQ(marker->GetDefaultColor(color), ZozColor(1.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(marker->Look.Get(), ZozMarker::eCube);
    EXPECT_EQ(marker->Size.Get(), 100.0);
    EXPECT_TRUE(marker->DrawLink.Get());
    EXPECT_FALSE(marker->ShowLabel.Get());
    EXPECT_EQ(Xyz(marker->IKPivot.Get()), Xyz(ZozDouble3(0.0, 0.0, 0.0)));
    const char* const kLooks[] = {"Cube", "Hard Cross", "Light Cross", "Sphere", "Capsule",
                                  "Box",  "Bone",       "Circle",      "Square", "Stick"};
    ASSERT_EQ(marker->Look.GetEnumCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(marker->Look.GetEnumValue(i), kLooks[i]);
    for (const char* name : kMarkerTypedNames)
        EXPECT_FALSE(Has(*marker, name)) << name;
    ZozStringList flags = marker->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "Marker");
}

TEST_F(ZozMarkerTest, SetTypeMakesAndDropsTheTypesProperties)
{
    struct Case
    {
        ZozMarker::EType type;
        const char* name;
        bool occlusion;
        bool ik;
    };
    // One marker goes through all the rows, so their order matters: each change has to clear what
    // the previous type made. IKEffector appears twice to show that its properties return after
    // being dropped, and Marker comes last to show them dropped again.
    const Case kCases[] = {
        {ZozMarker::eEffectorIK, "IKEffector", false, true},  {ZozMarker::eOptical, "OpticalMarker", true, false},
        {ZozMarker::eEffectorFK, "FKEffector", false, false}, {ZozMarker::eEffectorIK, "IKEffector", false, true},
        {ZozMarker::eStandard, "Marker", false, false},
    };
    ZozMarker* marker = New<ZozMarker>("marker");
    for (const Case& c : kCases) {
        marker->SetType(c.type);
        EXPECT_STREQ(marker->GetTypeName(), c.name);
        EXPECT_EQ(marker->GetOcclusion().IsValid(), c.occlusion) << c.name;
        EXPECT_EQ(marker->GetIKReachTranslation().IsValid(), c.ik) << c.name;
        EXPECT_EQ(marker->GetIKReachRotation().IsValid(), c.ik) << c.name;
        EXPECT_EQ(marker->GetIKPull().IsValid(), c.ik) << c.name;
        EXPECT_EQ(marker->GetIKPullHips().IsValid(), c.ik) << c.name;
        // Flags and data types are read only where the property is expected to exist.
        if (c.ik) {
            EXPECT_TRUE(marker->GetIKPull().GetFlag(ZozPropertyFlags::eAnimatable));
            EXPECT_EQ(marker->GetIKReachTranslation().GetPropertyDataType(), ZozIKReachTranslationDT);
            EXPECT_EQ(marker->GetIKReachRotation().GetPropertyDataType(), ZozIKReachRotationDT);
            EXPECT_EQ(marker->GetIKPullHips().GetPropertyDataType(), ZozDoubleDT);
            EXPECT_EQ(marker->GetDefaultIKPull(), 0.0);
        }
        if (c.occlusion) {
            EXPECT_EQ(marker->GetOcclusion().GetPropertyDataType(), ZozOcclusionDT);
            EXPECT_TRUE(marker->GetOcclusion().GetFlag(ZozPropertyFlags::eAnimatable));
        }
    }
}

TEST_F(ZozMarkerTest, DefaultValuesNeedTheRightType)
{
    ZozMarker* marker = New<ZozMarker>("marker");
    marker->SetType(ZozMarker::eEffectorIK);
    marker->SetDefaultIKPull(0.5);
    marker->SetDefaultIKPullHips(0.25);
    marker->SetDefaultIKReachTranslation(0.75);
    marker->SetDefaultIKReachRotation(0.125);
    // An IK effector has no Occlusion, so this value goes nowhere and the getter below answers
    // 0.0.
    marker->SetDefaultOcclusion(9.0);
    EXPECT_EQ(marker->GetDefaultIKPull(), 0.5);
    EXPECT_EQ(marker->GetDefaultIKPullHips(), 0.25);
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.75);
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), 0.125);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);
    // The same type again keeps the values.
    marker->SetType(ZozMarker::eEffectorIK);
    EXPECT_EQ(marker->GetDefaultIKPull(), 0.5);

    // Dropping the IK properties here also frees the name that the stray property takes below.
    marker->SetType(ZozMarker::eOptical);
    marker->SetDefaultOcclusion(0.3);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.3);
    // A property of another type made by other means is found but not read as a default.
    ZozProperty stray = ZozProperty::Create(marker, ZozIKReachTranslationDT, "IK Reach Translation");
    stray.Set(4.0);
    // The stray has the same name and data type that SetType would give it, so it is the optical
    // type of the marker that makes the getter answer 0.0.
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.0);
    marker->SetDefaultIKReachTranslation(5.0);
    // The property getter does find the stray, and its 4.0 shows that the setter above left it
    // alone.
    EXPECT_EQ(marker->GetIKReachTranslation().Get<double>(), 4.0);
}

TEST_F(ZozMarkerTest, ResetKeepsTypePropertiesAndCopySkipsThem)
{
    ZozMarker* marker = New<ZozMarker>("marker");
    marker->SetType(ZozMarker::eEffectorIK);
    marker->SetDefaultIKPull(0.5);
    marker->Size.Set(3.0);
    ZozColor blue(0.0, 0.0, 1.0, 0.5);
    marker->SetDefaultColor(blue);
    // Type, size and colour were all moved off their defaults first, so each check below shows a
    // real change.
    marker->Reset();
    EXPECT_EQ(marker->GetType(), ZozMarker::eStandard);
    EXPECT_EQ(marker->Size.Get(), 100.0);
    EXPECT_EQ(Xyz(marker->Color.Get()), Xyz(ZozDouble3(1.0, 0.0, 0.0)));
    // The marker is standard again but still holds IK Pull, because Reset does not clean up as
    // SetType does.
    EXPECT_TRUE(marker->GetIKPull().IsValid());
    // The IK properties are found again rather than made anew.
    ZozPropertyHandle before = marker->GetIKPull().GetPropertyHandle();
    // The type really changes here, from standard to IK effector; properties made anew would not
    // match the handle taken before.
    marker->SetType(ZozMarker::eEffectorIK);
    EXPECT_TRUE(marker->GetIKPull().GetPropertyHandle() == before);

    ZozMarker* copy = New<ZozMarker>("copy");
    copy->Copy(*marker);
    // A new marker is standard, so this type can only have come from the source.
    EXPECT_EQ(copy->GetType(), ZozMarker::eEffectorIK);
    EXPECT_STREQ(copy->GetTypeName(), "IKEffector");
}
