// A camera's reset leaves what a reset by name through the class template leaves: every value the template's,
// the same properties held by the camera itself, the properties the template lacks untouched.
#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcamera.h"

using namespace zudavi;

namespace {

ZozProperty Named(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, true));
}

class ZozCameraResetTest : public zudavi_test::NodeTest
{
protected:
    // The first camera of the class fills the template; the ones after it are instances of it.
    ZozCamera* NewCamera(const char* name)
    {
        if (!mFirst)
            mFirst = New<ZozCamera>("first");
        return New<ZozCamera>(name);
    }
    // Values changed on several types, one set back to its default by hand, and a property of the camera alone.
    void Change(ZozCamera& camera)
    {
        camera.FieldOfView.Set(71.5);
        camera.NearPlane.Set(3.0);
        camera.ProjectionType.Set(ZozCamera::eOrthogonal);
        camera.Position.Set(ZozDouble3(1.0, 2.0, 3.0));
        camera.UseMotionBlur.Set(true);
        camera.FilmWidth.Set(0.816);
        ZozProperty extra = ZozProperty::Create(&camera, ZozDoubleDT, "ExtraDistance");
        extra.Set(12.5);
    }
    ZozCamera* mFirst = nullptr;
};

TEST_F(ZozCameraResetTest, LeavesWhatAResetByNameLeaves)
{
    ZozCamera* fast = NewCamera("fast");
    ZozCamera* byName = NewCamera("byName");
    ZozCamera* fresh = NewCamera("fresh");
    Change(*fast);
    Change(*byName);
    fast->Reset();
    byName->ResetProperties();

    EXPECT_DOUBLE_EQ(fast->FieldOfView.Get(), fresh->FieldOfView.Get());
    EXPECT_EQ(fast->ProjectionType.Get(), ZozCamera::ePerspective);
    EXPECT_FALSE(fast->UseMotionBlur.Get());
    // Each property reads as the other reset left it, and is held by the camera or by the template alike.
    const ZozPropertyHandle& root = fast->mRootProperty.GetPropertyHandle();
    int compared = 0;
    for (ZozPropertyHandle p = root.GetFirstDescendent(); p.Valid(); p = root.GetNextDescendent(p)) {
        ZozProperty mine(p);
        // References hold connections, not values.
        if (mine.GetPropertyDataType().GetType() == eZozReference)
            continue;
        ZozProperty theirs = Named(*byName, mine.GetNameAsCStr());
        ASSERT_TRUE(theirs.IsValid()) << mine.GetNameAsCStr();
        EXPECT_TRUE(mine.CompareValue(theirs)) << mine.GetNameAsCStr();
        EXPECT_EQ(p.GetValueInheritType(false), theirs.GetPropertyHandle().GetValueInheritType(false))
            << mine.GetNameAsCStr();
        ++compared;
    }
    EXPECT_GT(compared, 100);
    // The camera's own property keeps its value, as the template has none to give it.
    EXPECT_DOUBLE_EQ(Named(*fast, "ExtraDistance").Get<double>(), 12.5);
}

TEST_F(ZozCameraResetTest, AResetCameraMatchesAFreshOne)
{
    ZozCamera* camera = NewCamera("camera");
    ZozCamera* fresh = NewCamera("fresh");
    Change(*camera);
    camera->Reset();
    Named(*camera, "ExtraDistance").Destroy();
    EXPECT_TRUE(*camera == *fresh);
    // A second reset of an untouched camera changes nothing.
    camera->Reset();
    EXPECT_TRUE(*camera == *fresh);
}

} // namespace
