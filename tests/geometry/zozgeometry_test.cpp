/*
 * Exercises what a mesh has as a geometry: its ordered deformer list, the shapes reached through
 * that list, its pivot, and copying and cloning. The fixture attaches a skin and two blend shapes,
 * each leading through a channel to a target shape, and the tests address them by position, so the
 * order of the AddDeformer calls in SetUp is part of what they expect. Copy, CopyDeformers and
 * Clone each treat the deformers in their own way and are tested apart.
 */
#include <gtest/gtest.h>

#include "tests/geometry/mesh_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/scenegraph/zozdocument.h"

using namespace zudavi;
using zudavi_test::MeshTest;

namespace {

typedef ZozLayerElement E;

// A mesh deformed, in order, by a skin, a blend shape and a second blend shape; each blend shape has one channel
// with one target.
class ZozGeometryTest : public MeshTest
{
protected:
    // The base class goes first because the mesh and manager used here come from it. AddDeformer
    // returns the new deformer's index, so the skin gets 0 and the blend shapes get 1 and 2.
    void SetUp() override
    {
        MeshTest::SetUp();
        mSkin = ZozSkin::Create(mManager, "skin");
        EXPECT_EQ(mMesh->AddDeformer(mSkin), 0);
        for (int b = 0; b < 2; ++b) {
            mBlendShapes[b] = ZozBlendShape::Create(mManager, "blend");
            EXPECT_EQ(mMesh->AddDeformer(mBlendShapes[b]), b + 1);
            mChannels[b] = ZozBlendShapeChannel::Create(mManager, "channel");
            mBlendShapes[b]->AddBlendShapeChannel(mChannels[b]);
            mShapes[b] = ZozShape::Create(mManager, "shape");
            // Four points match the mesh's own count, which a shape needs in order to be moved by
            // ApplyPivot.
            mShapes[b]->InitControlPoints(4);
            mChannels[b]->AddTargetShape(mShapes[b], 100.0);
        }
    }

    ZozSkin* mSkin = nullptr;
    ZozBlendShape* mBlendShapes[2] = {};
    ZozBlendShapeChannel* mChannels[2] = {};
    ZozShape* mShapes[2] = {};
};

// A typed index counts only deformers of that type: blend shape 1 is deformer 2 overall. eUnknown
// acts as no filter and counts all three. A typed lookup that finds nothing reports eFailure, an
// untyped one with a bad index eIndexOutOfRange.
TEST_F(ZozGeometryTest, TypedDeformerLookups)
{
    EXPECT_EQ(mMesh->AddDeformer(nullptr), -1);
    EXPECT_EQ(mMesh->GetDeformerCount(), 3);
    EXPECT_EQ(mMesh->GetDeformerCount(ZozDeformer::eBlendShape), 2);
    EXPECT_EQ(mMesh->GetDeformerCount(ZozDeformer::eUnknown), 3);
    EXPECT_EQ(mMesh->GetDeformer(1, ZozDeformer::eBlendShape), mBlendShapes[1]);
    EXPECT_EQ(mMesh->GetDeformer(0, ZozDeformer::eSkin), mSkin);

    ZozStatus status;
    EXPECT_EQ(mMesh->GetDeformer(0, ZozDeformer::eVertexCache, &status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "Cannot retrieve deformer");
    EXPECT_EQ(mMesh->GetDeformer(5, &status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    // status still holds the error of the call before, so this also checks that a success
    // overwrites it.
    EXPECT_EQ(mMesh->GetDeformer(2, &status), mBlendShapes[1]);
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);

    // Removal hands the detached deformer back to the caller; a bad index gives null and leaves
    // the list alone.
    EXPECT_EQ(mMesh->RemoveDeformer(0, &status), mSkin);
    EXPECT_EQ(mMesh->GetDeformerCount(), 2);
    EXPECT_EQ(mMesh->RemoveDeformer(9, &status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
}

TEST_F(ZozGeometryTest, ShapesAreAddressedByBlendShapeChannelAndTarget)
{
    ZozStatus status;
    ZozShape* extra = ZozShape::Create(mManager, "extra");
    EXPECT_TRUE(mMesh->AddShape(0, 0, extra, 50.0, &status));
    EXPECT_EQ(mChannels[0]->GetTargetShapeCount(), 2);
    EXPECT_FALSE(mMesh->AddShape(0, 0, nullptr, 50.0, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    EXPECT_FALSE(mMesh->AddShape(2, 0, extra, 50.0, &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);

    // The total covers the whole mesh: two targets under the first blend shape and one under the
    // second. The indexed form answers -1 for a channel that does not exist, which keeps that
    // apart from a count of zero.
    EXPECT_EQ(mMesh->GetShapeCount(), 3);
    EXPECT_EQ(mMesh->GetShapeCount(0, 0, &status), 2);
    EXPECT_EQ(mMesh->GetShapeCount(0, 7, &status), -1);
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_EQ(mMesh->GetShape(1, 0, 0, &status), mShapes[1]);
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    EXPECT_EQ(mMesh->GetShape(1, 0, 1, &status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eIndexOutOfRange);

    EXPECT_EQ(mMesh->GetShapeChannel(0, 0, nullptr, false, &status), nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);

    // The value lives in the channel's DeformPercent. With a bad index or a null pointer the
    // setter does nothing and the getter answers 0.0.
    mMesh->SetDefaultShape(1, 0, 40.0);
    EXPECT_EQ(mChannels[1]->DeformPercent.Get(), 40.0);
    EXPECT_EQ(mMesh->GetDefaultShape(1, 0), 40.0);
    EXPECT_EQ(mMesh->GetDefaultShape(3, 0), 0.0);
    mMesh->SetDefaultShape(3, 0, 10.0);
    mMesh->SetDefaultShape(nullptr, 10.0);
    EXPECT_EQ(mMesh->GetDefaultShape(nullptr), 0.0);

    // Both blend shapes leave the mesh and the skin stays. They are detached, not destroyed: the
    // first can still be queried and keeps its channel.
    mMesh->ClearShape();
    EXPECT_EQ(mMesh->GetDeformerCount(), 1);
    EXPECT_EQ(mMesh->GetShapeCount(), 0);
    EXPECT_EQ(mBlendShapes[0]->GetBlendShapeChannelCount(), 1);
}

// A mesh without a pivot reads as identity, yet CopyPivot tells it apart from a mesh whose pivot
// was set to identity. The pivot variable starts with a translation, so GetPivot has to overwrite
// it.
TEST_F(ZozGeometryTest, PivotRules)
{
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(1, 0, 0));
    mMesh->GetPivot(pivot);
    EXPECT_TRUE(pivot.IsIdentity());

    ZozMesh* other = MakeTwoTriangles("other");
    ZozAMatrix identity;
    // Gives other a pivot of its own whose value happens to be identity.
    other->SetPivot(identity);
    mMesh->CopyPivot(other);
    ZozMesh* third = MakeTwoTriangles("third");
    third->CopyPivot(other);
    ZozAMatrix moved;
    moved.SetT(ZozVector4(0, 0, 5));
    third->SetPivot(moved);
    // Without a pivot of its own, mMesh stays without one; with one, it takes the source's even when identity.
    mMesh->SetPivot(moved);
    mMesh->CopyPivot(other);
    mMesh->GetPivot(pivot);
    EXPECT_TRUE(pivot.IsIdentity());
    // other has a pivot by now, so it takes the translation of third.
    other->CopyPivot(third);
    other->GetPivot(pivot);
    EXPECT_EQ(pivot.GetT(), ZozVector4(0, 0, 5));
}

TEST_F(ZozGeometryTest, ApplyPivotMovesPointsAndSameSizeShapesAndTurnsNormals)
{
    mMesh->InitNormals(0);
    mMesh->GetLayer(0)->GetNormals()->GetDirectArray().SetAt(0, ZozVector4(1, 0, 0));
    ZozShape* odd = ZozShape::Create(mManager, "odd");
    odd->InitControlPoints(3);
    mMesh->AddShape(1, 0, odd, 100.0);

    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(0, 0, 2));
    mMesh->SetPivot(pivot);
    mMesh->ApplyPivot();
    // Moving by 2 along z takes (1, 1, 0) to (1, 1, 2). The fixture's shape has four points like
    // the mesh and moves along, odd has three and stays, and the normal is a direction, which a
    // translation does not change.
    EXPECT_EQ(mMesh->GetControlPointAt(3), ZozVector4(1, 1, 2));
    EXPECT_EQ(mShapes[0]->GetControlPointAt(0), ZozVector4(0, 0, 2));
    EXPECT_EQ(odd->GetControlPointAt(0), ZozVector4(0, 0, 0));
    EXPECT_EQ(mMesh->GetLayer(0)->GetNormals()->GetDirectArray().GetAt(0), ZozVector4(1, 0, 0));

    // Clears the translation first, so only the rotation is left: 90 degrees about z turn (1, 0,
    // 0) into (0, 1, 0).
    pivot.SetIdentity();
    pivot.SetR(ZozVector4(0, 0, 90));
    mMesh->SetPivot(pivot);
    mMesh->ApplyPivot();
    EXPECT_EQ(mMesh->GetLayer(0)->GetNormals()->GetDirectArray().GetAt(0), ZozVector4(0, 1, 0));
}

// what names the case in failure output, cloneFlag is set on the target before the copy, and
// deformers is the count expected afterwards.
struct CopyCase
{
    const char* what;
    bool cloneFlag;
    int deformers;
};

TEST_F(ZozGeometryTest, CopySkipsDeformersUnderTheCloneFlag)
{
    const CopyCase cases[] = {{"plain copy", false, 3}, {"copy under a clone", true, 0}};
    for (const CopyCase& c : cases) {
        ZozMesh* copy = ZozMesh::Create(mManager, "copy");
        // The flag has to be on the target before Copy runs, since it decides whether the
        // deformers come along. Points and polygons are copied either way.
        copy->SetObjectFlags(ZozObject::eCloneCopy, c.cloneFlag);
        copy->Copy(*mMesh);
        EXPECT_EQ(copy->GetDeformerCount(), c.deformers) << c.what;
        EXPECT_EQ(copy->GetControlPointsCount(), 4) << c.what;
        EXPECT_EQ(copy->GetPolygonCount(), 2) << c.what;
    }
    EXPECT_EQ(mMesh->GetDeformerCount(), 3);
}

TEST_F(ZozGeometryTest, CopyDeformersDestroysTheReplacedOnes)
{
    ZozMesh* copy = MakeTwoTriangles("copy");
    copy->CopyDeformers(mMesh);
    ASSERT_EQ(copy->GetDeformerCount(), 3);
    ZozDeformer* first = copy->GetDeformer(0);
    EXPECT_NE(first, mSkin);
    EXPECT_EQ(first->GetDeformerType(), ZozDeformer::eSkin);
    EXPECT_EQ(copy->GetShapeCount(), 2);
    // Taken after the first copy, so that copy's deformers, channels and shapes are included. The
    // second copy destroys 3 objects and creates 3 + 2 + 2 = 7, a change of 4. The channels and
    // shapes of the destroyed blend shapes therefore stay in the manager.
    int before = mManager->GetObjectCount();
    copy->CopyDeformers(mMesh);
    EXPECT_EQ(copy->GetDeformerCount(), 3);
    // Three deformers went; three came with two new channels and two new shapes.
    EXPECT_EQ(mManager->GetObjectCount(), before + 4);
    EXPECT_EQ(mMesh->GetDeformerCount(), 3);
}

// Three deformers, not six, show that the data copy and the cloning of deformers do not both bring
// them. The flag that holds the copy back must be off again on the finished clone.
TEST_F(ZozGeometryTest, CloneCopiesDataOnceAndClonesTheDeformers)
{
    ZozObject* clone = mMesh->Clone(ZozObject::eDeepClone, nullptr, nullptr);
    ASSERT_NE(clone, nullptr);
    // Clone returns the base type, so the class is asserted before the static cast relies on it.
    ASSERT_TRUE(clone->GetClassId().Is(ZozMesh::ClassId));
    ZozMesh* mesh = static_cast<ZozMesh*>(clone);
    EXPECT_FALSE(mesh->GetObjectFlags(ZozObject::eCloneCopy));
    EXPECT_EQ(mesh->GetDeformerCount(), 3);
    EXPECT_EQ(mesh->GetDeformerCount(ZozDeformer::eBlendShape), 2);
    EXPECT_EQ(mesh->GetShapeCount(), 2);
    // The clone gets shapes of its own, and the last check shows that the source still has its own
    // shape in place.
    EXPECT_NE(mesh->GetShape(0, 0, 0), mShapes[0]);
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mMesh->GetShape(0, 0, 0), mShapes[0]);
}

// The first document wins: once a geometry has one, a later SetDocument changes nothing.
TEST_F(ZozGeometryTest, AGeometryStaysInItsDocument)
{
    ZozDocument* first = ZozDocument::Create(mManager, "A");
    ZozDocument* second = ZozDocument::Create(mManager, "B");
    mMesh->SetDocument(first);
    mMesh->SetDocument(second);
    EXPECT_EQ(mMesh->GetDocument(), first);
}

// A plain geometry has no attribute type of its own and a plain deformer no type flags; the
// derived classes supply them.
TEST_F(ZozGeometryTest, AttributeTypesAndClassWords)
{
    EXPECT_EQ(mMesh->GetAttributeType(), ZozNodeAttribute::eMesh);
    EXPECT_EQ(mShapes[0]->GetAttributeType(), ZozNodeAttribute::eShape);
    ZozGeometry* plain = ZozGeometry::Create(mManager, "plain");
    EXPECT_EQ(plain->GetAttributeType(), ZozNodeAttribute::eUnknown);
    EXPECT_EQ(ZozDeformer::Create(mManager, "d")->GetTypeFlags().GetCount(), 0);
    EXPECT_STREQ(mSkin->GetTypeFlags().GetStringAt(0), "Deformer");
    EXPECT_STREQ(mChannels[0]->GetTypeFlags().GetStringAt(0), "SubDeformer");
    EXPECT_STREQ(mShapes[0]->GetTypeFlags().GetStringAt(0), "Shape");
    EXPECT_FALSE(mSkin->GetMultiLayer());
    mSkin->SetMultiLayer(true);
    EXPECT_TRUE(mSkin->GetMultiLayer());
}

} // namespace
