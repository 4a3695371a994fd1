/*
 * Checks how a stereo rig places its left and right cameras and shifts their film in each stereo
 * mode. The rig is itself a camera and refers to two eye cameras; offsets and matrices are
 * computed from the rig's properties on request, without writing the film offset into the eyes.
 * Global matrices add the placement of the node that carries the rig. Sharing lens and film
 * settings with the eyes is a separate step, which connects properties and needs both eyes set
 * first.
 */
#include "zudavi/scenegraph/zozcamerastereo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"

using namespace zudavi;

namespace {

class ZozCameraStereoTest : public zudavi_test::NodeTest
{
protected:
    // A rig with both eyes; the numbers are the ones a converged rig of 6.5 at 100 uses.
    ZozCameraStereo* Rig(ZozCameraStereo::EStereoType mode, double zeroParallax = 100.0, double separation = 6.5)
    {
        ZozCameraStereo* rig = New<ZozCameraStereo>("rig");
        rig->SetLeftCamera(New<ZozCamera>("left"));
        rig->SetRightCamera(New<ZozCamera>("right"));
        rig->Stereo.Set(mode);
        rig->InteraxialSeparation.Set(separation);
        rig->ZeroParallax.Set(zeroParallax);
        rig->ToeInAdjust.Set(1.0);
        rig->FocalLength.Set(35.0);
        // The two offsets differ so that a mix-up of left and right shows.
        rig->FilmOffsetLeftCam.Set(0.01);
        rig->FilmOffsetRightCam.Set(0.02);
        return rig;
    }
};

const double kDeg = 57.29577951308232;

ZozAMatrix Placement(double tx, double ry)
{
    return ZozAMatrix(ZozVector4(tx, 0, 0), ZozVector4(0, ry, 0), ZozVector4(1, 1, 1));
}

} // namespace

TEST_F(ZozCameraStereoTest, PropertiesAndFlags)
{
    ZozCameraStereo* rig = New<ZozCameraStereo>("rig");
    EXPECT_EQ(rig->GetAttributeType(), ZozNodeAttribute::eCameraStereo);
    ZozStringList flags = rig->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].Buffer(), "CameraStereo");
    const char* const kNames[] = {"Stereo",
                                  "InteraxialSeparation",
                                  "ZeroParallax",
                                  "ToeInAdjust",
                                  "FilmOffsetRightCam",
                                  "FilmOffsetLeftCam",
                                  "RightCamera",
                                  "LeftCamera",
                                  "PrecompFileName",
                                  "RelativePrecompFileName"};
    // The rig's ten follow every camera property.
    ZozPropertyHandle child = rig->Stereo.GetPropertyHandle();
    // The walk fixes both order and number, so a property added to the rig has to be added to
    // kNames and to the loop bound. Only indices 1 to 5, the numeric settings, are animatable; the
    // mode, the camera references and the file names are not.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(child.Valid()) << i;
        EXPECT_STREQ(child.GetName(), kNames[i]);
        EXPECT_EQ(ZozProperty(child).GetFlag(ZozPropertyFlags::eAnimatable), i >= 1 && i <= 5) << kNames[i];
        child = child.GetSibling();
    }
    EXPECT_FALSE(child.Valid());
    const char* const kModes[] = {"None", "Converged", "Off-axis", "Parallel"};
    ASSERT_EQ(rig->Stereo.GetEnumCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(rig->Stereo.GetEnumValue(i), kModes[i]);
    EXPECT_EQ(rig->GetLeftCamera(), nullptr);
    EXPECT_EQ(rig->ReevaluateLeftCameraFilmOffsetX(), 0.0);
    EXPECT_TRUE(rig->GetLeftCameraGlobalMatrix().IsIdentity());

    // A source that is no camera is no eye.
    rig->LeftCamera.ConnectSrcObject(ZozObject::Create(mManager, "plain"));
    EXPECT_EQ(rig->GetLeftCamera(), nullptr);
    ZozCamera* eye = New<ZozCamera>("eye");
    // Setting an eye replaces what was connected before, even the plain object, so one source
    // remains.
    EXPECT_TRUE(rig->SetLeftCamera(eye));
    EXPECT_EQ(rig->GetLeftCamera(), eye);
    EXPECT_EQ(rig->LeftCamera.GetSrcObjectCount(), 1);
    EXPECT_TRUE(rig->SetLeftCamera(nullptr));
    EXPECT_EQ(rig->LeftCamera.GetSrcObjectCount(), 0);
}

TEST_F(ZozCameraStereoTest, ModesTimesEyes)
{
    // Half the separation over the distance gives the angle: atan(3.25 / 100) is about 1.86
    // degrees, and with the toe-in of 1 the left eye turns by about -2.86.
    const double converged = std::atan(6.5 / 200.0) * kDeg;
    // Half the separation times the focal length in inches, over the distance: 3.25 * (35 / 25.4)
    // / 100 is about 0.0448, where 50.8 is 2 * 25.4. The shift has opposite signs, so the left eye
    // gets about 0.0548 and the right -0.0248.
    const double offAxis = 6.5 * 35.0 / (100.0 * 50.8);
    struct Row
    {
        ZozCameraStereo::EStereoType mode;
        double zeroParallax;
        double separation;
        double leftOffset, rightOffset;
        double leftX, leftRotation;
        double rightX, rightRotation;
    };
    // Toe-in and the film offsets count in the converged and off-axis modes only. Parallel just
    // moves the eyes 3.25 each way, and none leaves both in place although a separation is set.
    const Row rows[] = {
        {ZozCameraStereo::eNone, 100, 6.5, 0, 0, 0, 0, 0, 0},
        {ZozCameraStereo::eConverged, 100, 6.5, 0.01, 0.02, -3.25, -converged - 1.0, 3.25, converged + 1.0},
        {ZozCameraStereo::eOffAxis, 100, 6.5, offAxis + 0.01, -offAxis + 0.02, -3.25, -1.0, 3.25, 1.0},
        {ZozCameraStereo::eParallel, 100, 6.5, 0, 0, -3.25, 0, 3.25, 0},
        // No zero parallax: the off-axis shift would be infinite, so the eyes keep their own offsets.
        {ZozCameraStereo::eOffAxis, 0, 6.5, 0.01, 0.02, -3.25, -1.0, 3.25, 1.0},
        // The converged angle keeps atan(+-inf) = +-90 degrees, and 0 without a separation.
        {ZozCameraStereo::eConverged, 0, 6.5, 0.01, 0.02, -3.25, -91.0, 3.25, 91.0},
        {ZozCameraStereo::eConverged, 0, 0, 0.01, 0.02, 0, -1.0, 0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " parallax " << row.zeroParallax);
        ZozCameraStereo* rig = Rig(row.mode, row.zeroParallax, row.separation);
        EXPECT_DOUBLE_EQ(rig->ReevaluateLeftCameraFilmOffsetX(), row.leftOffset);
        EXPECT_DOUBLE_EQ(rig->ReevaluateRightCameraFilmOffsetX(), row.rightOffset);
        EXPECT_TRUE(std::isfinite(rig->ReevaluateLeftCameraFilmOffsetX()));
        EXPECT_EQ(rig->GetLeftCameraLocalMatrix().Compare(Placement(row.leftX, row.leftRotation), 1e-9), 0);
        EXPECT_EQ(rig->GetRightCameraLocalMatrix().Compare(Placement(row.rightX, row.rightRotation), 1e-9), 0);
        // Nothing is written into the eyes.
        EXPECT_EQ(rig->GetLeftCamera()->FilmOffsetX.Get(), 0.0);
        rig->Destroy();
    }
}

TEST_F(ZozCameraStereoTest, GlobalPlacementFollowsTheNodeAtTimeZero)
{
    ZozCameraStereo* rig = Rig(ZozCameraStereo::eParallel);
    ZozNode* node = NewNode("rigNode");
    node->SetNodeAttribute(rig);
    node->LclTranslation.Set(ZozDouble3(10.0, 2.0, 0.0));
    // The node is not turned, so the local shift of 3.25 adds straight to its x of 10, giving 6.75
    // and 13.25.
    const ZozVector4 left = rig->GetLeftCameraGlobalMatrix().GetT();
    const ZozVector4 right = rig->GetRightCameraGlobalMatrix().GetT();
    EXPECT_DOUBLE_EQ(left[0], 10.0 - 3.25);
    EXPECT_DOUBLE_EQ(right[0], 10.0 + 3.25);
    EXPECT_DOUBLE_EQ(left[1], 2.0);
}

TEST_F(ZozCameraStereoTest, ConnectPropertiesNeedsBothEyes)
{
    ZozCameraStereo* rig = New<ZozCameraStereo>("rig");
    ZozCamera* right = New<ZozCamera>("right");
    rig->SetRightCamera(right);
    // With one eye missing the call returns false and leaves the right eye unconnected.
    EXPECT_FALSE(rig->ConnectProperties());
    EXPECT_EQ(right->FocalLength.GetSrcPropertyCount(), 0);

    ZozCamera* left = New<ZozCamera>("left");
    rig->SetLeftCamera(left);
    EXPECT_TRUE(rig->ConnectProperties());
    for (ZozCamera* eye : {left, right}) {
        for (ZozProperty* p : {&eye->FocalLength, &eye->FarPlane, &eye->NearPlane, &eye->FilmWidth, &eye->FilmHeight,
                               &eye->FilmSqueezeRatio}) {
            // Asserted rather than expected, since the lines below read source 0.
            ASSERT_EQ(p->GetSrcPropertyCount(), 1) << p->GetName().Buffer();
            EXPECT_EQ(p->GetSrcProperty(0).GetZozObject(), rig);
            EXPECT_STREQ(p->GetSrcProperty(0).GetNameAsCStr(), p->GetNameAsCStr());
        }
        // The film offset stays unconnected, as its value differs between the eyes.
        EXPECT_EQ(eye->FilmOffsetX.GetSrcPropertyCount(), 0);
    }
}

TEST_F(ZozCameraStereoTest, ResetKeepsTheLastUp)
{
    ZozCameraStereo* rig = Rig(ZozCameraStereo::eConverged);
    rig->LastUpDirection() = ZozVector4(0.0, -1.0, 0.0, 1.0);
    // The last up is state outside the properties, so going back to the defaults leaves it alone
    // and a later up evaluation still continues from it.
    rig->Reset();
    EXPECT_EQ(rig->Stereo.Get(), ZozCameraStereo::eNone);
    EXPECT_EQ(rig->InteraxialSeparation.Get(), 0.0);
    EXPECT_EQ(rig->LastUpDirection()[1], -1.0);
}
