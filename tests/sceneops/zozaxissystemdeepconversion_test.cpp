/*
 * Checks how converting a scene to another axis system rewrites what the scene holds: node
 * transforms and limits, node attributes, constraints, character links, skin clusters, poses, and
 * mesh points with their layer elements. The tests follow one path: record the source system in
 * the scene's global settings, build objects with easily traced numbers, call DeepConvertScene on
 * the target system, then compare. Expected values are either written out by hand or computed by a
 * ZozConversionMatrix for the same pair of systems. Polygon winding and per-corner layer data are
 * expected to change only when the handedness does. The last tests cover a layer element without a
 * direct array, where the call must throw and leave the scene as it was.
 */
#include "tests/scenegraph/scene_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraintaim.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozconversionmatrix.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zudavi;

namespace {

typedef ZozAxisSystem AS;

// Compares with an absolute tolerance of 1e-9, since rotated values carry rounding error. The
// label is needed because a failure is reported at these lines and not at the caller's.
void ExpectXYZ(const ZozDouble3& actual, double x, double y, double z, const std::string& label)
{
    EXPECT_NEAR(actual[0], x, 1e-9) << label;
    EXPECT_NEAR(actual[1], y, 1e-9) << label;
    EXPECT_NEAR(actual[2], z, 1e-9) << label;
}

// Drops the fourth component, so a test that cares about W has to check it separately.
void ExpectXYZ(const ZozVector4& actual, double x, double y, double z, const std::string& label)
{
    ExpectXYZ(ZozDouble3(actual[0], actual[1], actual[2]), x, y, z, label);
}

// Takes the expected value straight from a ZozConversionMatrix result, for cases where the numbers
// are not written out by hand.
void ExpectXYZ(const ZozVector4& actual, const ZozConversionMatrix::Vector& expected, const std::string& label)
{
    ExpectXYZ(actual, expected[0], expected[1], expected[2], label);
}

// Copies the corner indices of all polygons, laid end to end, so one comparison covers the whole
// winding. For QuadAndTriangle, entries 0 to 3 are the quad and 4 to 6 the triangle.
std::vector<int> Corners(const ZozMesh& mesh)
{
    const int* corners = mesh.GetPolygonVertices();
    return std::vector<int>(corners, corners + mesh.GetPolygonVertexCount());
}

// Copies a layer array into a vector so that its length and its order are compared in one step.
template <typename T> std::vector<T> Items(ZozLayerElementArrayTemplate<T>& array)
{
    std::vector<T> items;
    for (int i = 0; i < array.GetCount(); ++i)
        items.push_back(array.GetAt(i));
    return items;
}

// An element whose direct array was never made, as a damaged reader or host may leave one.
template <typename Kind> class NoDirectArray : public Kind
{
public:
    // Builds the element by placement new in a block of its own, inside a derived class because
    // the index array and the owner are set through members of the element. Returns a raw pointer,
    // which the tests put into a layer of the same mesh that was given as owner.
    static NoDirectArray* Make(ZozLayerContainer* owner)
    {
        // The guard holds the raw block while the constructor runs. Once the owning pointer has
        // the finished object, the guard must let go, or the block would have two owners.
        ZozBlockGuard block(sizeof(NoDirectArray));
        ZozOwned<NoDirectArray> element(new (block.Get()) NoDirectArray());
        block.Release();
        // The index array is made here so that the direct array is the only thing absent, and a
        // failure can be traced to that alone.
        element->mIndexArray = ZozMakeOwned<ZozLayerElementArrayTemplate<int>>(eZozInt);
        element->SetOwner(owner, 0);
        return element.release();
    }
};

// Gives each test a scene plus short ways to add nodes, to read or record the scene's axis system,
// and to build a mesh whose corners can be told apart by number.
class DeepAxisConversion : public zudavi_test::SceneTest
{
protected:
    // Without a parent the node goes under the scene root. Being attached matters: a node that is
    // not connected to the scene is left alone by the conversion.
    ZozNode* Node(const char* name, ZozNode* parent = nullptr)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        EXPECT_TRUE((parent ? parent : mScene->GetRootNode())->AddChild(node));
        return node;
    }
    ZozAxisSystem SceneSystem() { return mScene->GetGlobalSettings()->GetAxisSystem(); }
    // Only records which system the scene is in and is called before any object is built, so the
    // numbers a test sets afterwards are read as values in that system.
    void From(const ZozAxisSystem& system) { mScene->GetGlobalSettings()->SetAxisSystem(system); }

    // A quad (0, 1, 2, 3) and a triangle (4, 5, 6) on a node of the scene.
    ZozMesh* QuadAndTriangle(const char* name)
    {
        ZozMesh* mesh = ZozMesh::Create(mManager, name);
        mesh->InitControlPoints(7);
        // Point i is (i, 10 + i, 20 + i), so the three axes never share a value and a swapped or
        // negated axis shows at once. Point 2, for example, is (2, 12, 22).
        for (int i = 0; i < 7; ++i)
            mesh->SetControlPointAt(ZozVector4(i, 10 + i, 20 + i, 1), i);
        const std::vector<std::vector<int>> polygons = {{0, 1, 2, 3}, {4, 5, 6}};
        // Corner numbers equal control point numbers and run from 0 to 6, so after a conversion
        // the number found at a position tells which corner was moved there.
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int corner : polygon)
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
        // The mesh is created on the manager, so this attachment to a node is what brings it
        // within reach of a scene conversion.
        Node(name)->SetNodeAttribute(mesh);
        return mesh;
    }
};

} // namespace

// The source and target are equal in the first call, and the second passes null, which must return
// without touching the scene built here.
TEST_F(DeepAxisConversion, SameSystemOrNullSceneChangesNothing)
{
    From(AS::OpenGL);
    ZozNode* node = Node("n");
    node->LclTranslation.Set(ZozDouble3(1, 2, 3));
    AS::OpenGL.DeepConvertScene(mScene);
    AS::OpenGL.DeepConvertScene(nullptr);
    ExpectXYZ(node->LclTranslation.Get(), 1, 2, 3, "translation");
    EXPECT_TRUE(SceneSystem() == AS::OpenGL);
}

// This pair of systems maps (x, y, z) to (x, z, -y). Positions follow the map with its sign, while
// scalings, stiffness and preferred angles only swap Y and Z, because a sign has no meaning for
// them here.
TEST_F(DeepAxisConversion, NodeTransformPivotsOrdersAndLimits)
{
    From(AS::VomadiZUp);
    // Supplies the expected rotations, which mix all three angles and cannot be read off by
    // swapping components.
    const ZozConversionMatrix conversion(AS::VomadiZUp, AS::OpenGL);
    ZozNode* node = Node("n");
    node->LclTranslation.Set(ZozDouble3(1, 2, 3));
    node->LclRotation.Set(ZozDouble3(10, 20, 30));
    node->LclScaling.Set(ZozDouble3(1, 2, 3));
    // Rotation has to be active, otherwise the conversion would first reset the pre-rotation and
    // the rotation order, as InactiveRotationStartsFromRest shows.
    node->SetRotationActive(true);
    node->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderXZY);
    node->SetRotationPivot(ZozNode::eSourcePivotSet, ZozVector4(4, 5, 6));
    node->SetScalingOffset(ZozNode::eDestinationPivotSet, ZozVector4(7, 8, 9));
    node->SetGeometricScaling(ZozNode::eSourcePivotSet, ZozVector4(1, 2, 3));
    node->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(15, 0, 0));
    node->SetRotationStiffness(ZozVector4(1, 2, 3));
    node->SetPreferedAngle(ZozVector4(4, 5, 6));
    // The Y and Z ranges are disjoint and the min and max flags differ on every axis, so a range
    // or flag that lands on the wrong axis or the wrong end is noticed.
    ZozLimits& limits = node->GetTranslationLimits();
    limits.SetMin(ZozDouble3(-1, 10, 30));
    limits.SetMax(ZozDouble3(1, 20, 40));
    limits.SetMinActive(true, true, false);
    limits.SetMaxActive(false, false, true);

    AS::OpenGL.DeepConvertScene(mScene);

    EXPECT_TRUE(SceneSystem() == AS::OpenGL);
    ExpectXYZ(node->LclTranslation.Get(), 1, 3, -2, "translation");
    ExpectXYZ(node->LclScaling.Get(), 1, 3, 2, "scaling");
    // Starts from a value that is not the expected one, so a getter that wrote nothing could not
    // pass the check.
    ZozEuler::EOrder order = ZozEuler::eOrderZYX;
    node->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    // Each letter of the order follows its axis: Y becomes Z and Z becomes Y, so XZY turns into
    // XYZ.
    EXPECT_EQ(order, ZozEuler::eOrderXYZ);
    // The old angles are read in the old order and the result is expressed in the new one, so both
    // orders have to be given.
    const ZozConversionMatrix::Vector rotation = conversion.ConvertEulerRotation(
        ZozConversionMatrix::Vector(10, 20, 30), ZozEuler::eOrderXZY, ZozEuler::eOrderXYZ);
    ExpectXYZ(ZozVector4(node->LclRotation.Get()[0], node->LclRotation.Get()[1], node->LclRotation.Get()[2]), rotation,
              "rotation");
    ExpectXYZ(node->GetRotationPivot(ZozNode::eSourcePivotSet), 4, 6, -5, "rotation pivot");
    ExpectXYZ(node->GetScalingOffset(ZozNode::eDestinationPivotSet), 7, 9, -8, "destination scaling offset");
    ExpectXYZ(node->GetGeometricScaling(ZozNode::eSourcePivotSet), 1, 3, 2, "geometric scaling");
    // The pre-rotation is expected to be converted as XYZ angles, although the node's own rotation
    // order was XZY.
    ExpectXYZ(node->GetPreRotation(ZozNode::eSourcePivotSet),
              conversion.ConvertEulerRotationXYZ(ZozConversionMatrix::Vector(15, 0, 0)), "pre-rotation");
    ExpectXYZ(node->GetRotationStiffness(), 1, 3, 2, "stiffness moves without sign");
    ExpectXYZ(node->GetPreferedAngle(), 4, 6, 5, "preferred angle");
    // Z limits [30, 40] move to Y; Y limits [10, 20] move to Z negated and exchanged with their flags.
    ExpectXYZ(limits.GetMin(), -1, 30, -20, "limits min");
    ExpectXYZ(limits.GetMax(), 1, 40, -10, "limits max");
    bool x = false, y = false, z = false;
    limits.GetMinActive(x, y, z);
    // The new Z minimum is the old Y maximum negated, so it takes that end's flag, which was off.
    // The new Y minimum takes the old Z minimum's flag, also off.
    EXPECT_TRUE(x && !y && !z);
    limits.GetMaxActive(x, y, z);
    // The new Y maximum keeps the old Z maximum's flag, and the new Z maximum takes the flag of
    // the old Y minimum; both were on.
    EXPECT_TRUE(!x && y && z);
    EXPECT_TRUE(node->RotationActive.Get());

    // A second conversion to the same system does nothing.
    AS::OpenGL.DeepConvertScene(mScene);
    ExpectXYZ(node->LclTranslation.Get(), 1, 3, -2, "translation again");
}

// Pivot vectors are held through pointers that may be empty, so a conversion that wrote every
// vector would fill in data the scene never had. The test looks at the stored pointers, because a
// getter's value alone would not show this.
TEST_F(DeepAxisConversion, PivotVectorsAreWrittenOnlyWhenTheyChange)
{
    From(AS::VomadiYUp);
    ZozNode* plain = Node("plain");
    plain->SetRotationActive(true);
    ZozNode* odd = Node("odd");
    odd->SetRotationActive(true);
    // NaN compares unequal even to itself, so a test for change made by comparison cannot treat
    // this vector as unchanged.
    const double nan = std::nan("");
    odd->SetRotationPivot(ZozNode::eDestinationPivotSet, ZozVector4(nan, 1, 2));

    AS::VomadiZUp.DeepConvertScene(mScene);

    // Zero vectors and unit scalings convert to themselves, so the never-written vectors stay absent.
    for (int set = 0; set < 2; ++set) {
        // A pivot set that was never made has no vectors to inspect, which is as good a result as
        // a set whose vectors are all absent.
        const ZozNode::Pivot* pivot = plain->GetPivots().mPivotSet[set].get();
        if (!pivot)
            continue;
        EXPECT_FALSE(pivot->mRotationOffset || pivot->mRotationPivot || pivot->mScalingOffset || pivot->mScalingPivot ||
                     pivot->mGeometricTranslation || pivot->mGeometricScaling || pivot->mPreRotation ||
                     pivot->mPostRotation || pivot->mGeometricRotation)
            << "set " << set;
    }
    // A NaN component counts as changed: the converted vector is written.
    const ZozVector4& pivot = odd->GetRotationPivot(ZozNode::eDestinationPivotSet);
    EXPECT_TRUE(std::isnan(pivot[0]));
    // This pair maps (x, y, z) to (x, -z, y), so (NaN, 1, 2) becomes (NaN, -2, 1). The NaN stays
    // in X and does not spread to the other components.
    EXPECT_EQ(pivot[1], -2.0);
    EXPECT_EQ(pivot[2], 1.0);
}

// With rotation inactive, the stored pre-rotation, post-rotation and order are not carried over.
// They go back to zero and XYZ, the order is then remapped, and rotation is switched on so that
// the result takes effect.
TEST_F(DeepAxisConversion, InactiveRotationStartsFromRest)
{
    From(AS::VomadiYUp);
    ZozNode* node = Node("n");
    node->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(10, 20, 30));
    node->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(1, 2, 3));
    node->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderZYX);
    node->SetRotationActive(false);
    AS::VomadiZUp.DeepConvertScene(mScene);
    ExpectXYZ(node->GetPreRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "pre-rotation");
    ExpectXYZ(node->GetPostRotation(ZozNode::eSourcePivotSet), 0, 0, 0, "post-rotation");
    // Holds the order set before the conversion, so the check also fails if the old order
    // survived.
    ZozEuler::EOrder order = ZozEuler::eOrderZYX;
    node->GetRotationOrder(ZozNode::eSourcePivotSet, order);
    // XYZ, then remapped: Y goes to Z.
    EXPECT_EQ(order, ZozEuler::eOrderXZY);
    EXPECT_TRUE(node->RotationActive.Get());
}

// A camera and a spot light get an extra mirror in the node's post-rotation, while a point light,
// which has no direction, gets the plain conversion. Vectors stored on the attributes themselves
// are converted like ordinary vectors.
TEST_F(DeepAxisConversion, CamerasAndDirectedLightsTurnOnlyTheirNodeSide)
{
    struct Case
    {
        ZozAxisSystem mFrom;
        ZozAxisSystem mTo;
    };
    // The first pair keeps the handedness and the second changes it, so the post-rotation rule is
    // tried under both conditions.
    const Case cases[] = {{AS::VomadiZUp, AS::OpenGL}, {AS::OpenGL, AS::DirectX}};
    for (const Case& c : cases) {
        // The framework has already called SetUp once, so each pass first takes down the current
        // scene and then builds a new one. Objects must be created again in every pass, as
        // pointers from the one before belong to the old scene.
        TearDown();
        SetUp();
        From(c.mFrom);
        const ZozConversionMatrix conversion(c.mFrom, c.mTo);
        const ZozConversionMatrix::Vector post(10, 20, 30);
        ZozMatrix cameraMirror, lightMirror;
        // The camera's mirror is on Z and the directed light's is on X, so using one in place of
        // the other would give a different post-rotation.
        cameraMirror.Set(2, 2, -1.0);
        lightMirror.Set(0, 0, -1.0);

        ZozNode* lens = Node("lens");
        ZozCamera* camera = ZozCamera::Create(mManager, "camera");
        lens->SetNodeAttribute(camera);
        camera->Position.Set(ZozDouble3(1, 2, 3));
        camera->InterestPosition.Set(ZozDouble3(4, 5, 6));
        camera->UpVector.Set(ZozDouble3(0, 1, 0));
        ZozNode* spotNode = Node("spot");
        ZozLight* spot = ZozLight::Create(mManager, "spot");
        spot->LightType.Set(ZozLight::eSpot);
        spotNode->SetNodeAttribute(spot);
        ZozNode* pointNode = Node("point");
        ZozLight* point = ZozLight::Create(mManager, "point");
        // The light type decides which rule applies: this node differs from the spot node only in
        // that setting.
        point->LightType.Set(ZozLight::ePoint);
        pointNode->SetNodeAttribute(point);
        ZozNode* markerNode = Node("marker");
        ZozMarker* marker = ZozMarker::Create(mManager, "marker");
        marker->IKPivot.Set(ZozDouble3(1, 2, 3));
        markerNode->SetNodeAttribute(marker);
        // Post-rotation is kept only while rotation is active, so the flag has to be set for the
        // converted angles to be comparable.
        for (ZozNode* n : {lens, spotNode, pointNode}) {
            n->SetRotationActive(true);
            n->SetPostRotation(ZozNode::eSourcePivotSet, ZozVector4(post[0], post[1], post[2]));
        }

        c.mTo.DeepConvertScene(mScene);

        ExpectXYZ(lens->GetPostRotation(ZozNode::eSourcePivotSet),
                  conversion.CustomConvertPostRotation(post, cameraMirror), "camera post-rotation");
        ExpectXYZ(spotNode->GetPostRotation(ZozNode::eSourcePivotSet),
                  conversion.CustomConvertPostRotation(post, lightMirror), "spot post-rotation");
        ExpectXYZ(pointNode->GetPostRotation(ZozNode::eSourcePivotSet), conversion.ConvertEulerRotationXYZ(post),
                  "point post-rotation");
        const ZozConversionMatrix::Vector position = conversion.ConvertVector(ZozConversionMatrix::Vector(1, 2, 3));
        ExpectXYZ(camera->Position.Get(), position[0], position[1], position[2], "camera position");
        ExpectXYZ(marker->IKPivot.Get(), position[0], position[1], position[2], "marker pivot");
        const ZozConversionMatrix::Vector up = conversion.ConvertVector(ZozConversionMatrix::Vector(0, 1, 0));
        ExpectXYZ(camera->UpVector.Get(), up[0], up[1], up[2], "camera up");
    }
}

// Covers data that refers to nodes from outside the node tree. The pair maps (x, y, z) to (x, -z,
// y), so (1, 2, 3) becomes (1, -3, 2) wherever a position or offset is stored.
TEST_F(DeepAxisConversion, ConstraintsCharactersClustersAndPoses)
{
    From(AS::VomadiYUp);
    const ZozConversionMatrix conversion(AS::VomadiYUp, AS::VomadiZUp);
    ZozNode* a = Node("a");
    ZozNode* b = Node("b");
    ZozNode* c = Node("c");

    ZozConstraintParent* parent = ZozConstraintParent::Create(mScene, "parent");
    parent->SetConstrainedObject(c);
    parent->AddConstraintSource(a);
    // Two sources with different offsets show that the conversion goes through the list of sources
    // and does not stop at the first.
    parent->AddConstraintSource(b);
    parent->SetTranslationOffset(a, ZozVector4(1, 2, 3));
    parent->SetTranslationOffset(b, ZozVector4(4, 5, 6));
    parent->AffectTranslationY.Set(false);
    parent->AffectRotationZ.Set(false);

    ZozConstraintPosition* position = ZozConstraintPosition::Create(mScene, "position");
    position->Translation.Set(ZozDouble3(1, 2, 3));
    position->AffectX.Set(true);
    position->AffectY.Set(false);
    position->AffectZ.Set(true);

    ZozConstraintAim* aim = ZozConstraintAim::Create(mScene, "aim");
    aim->AimVector.Set(ZozDouble3(0, 1, 0));

    ZozCharacter* character = ZozCharacter::Create(mScene, "character");
    ZozCharacterLink link;
    link.mNode = a;
    link.mOffsetT = ZozVector4(1, 2, 3, 1);
    link.mOffsetS = ZozVector4(1, 2, 3, 1);
    // Axis letters are remapped here too: Z becomes Y and Y becomes Z, so ZXY is expected to
    // become YXZ.
    link.mRotationOrder = ZozEuler::eOrderZXY;
    ASSERT_TRUE(character->SetCharacterLink(ZozCharacter::eCharacterLastNodeId, link, true));

    // The mesh, skin and cluster are created on the manager, so the cluster is reached only
    // through the chain from node c to the mesh, its skin and then the cluster. Each link is
    // asserted because a broken one would leave the cluster unconverted.
    ZozMesh* mesh = ZozMesh::Create(mManager, "skinned");
    c->SetNodeAttribute(mesh);
    ZozSkin* skin = ZozSkin::Create(mManager, "skin");
    ASSERT_GE(mesh->AddDeformer(skin), 0);
    ZozCluster* cluster = ZozCluster::Create(mManager, "cluster");
    ASSERT_TRUE(skin->AddCluster(cluster));
    cluster->SetTransformMatrix(ZozAMatrix(ZozVector4(1, 2, 3, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    cluster->SetTransformParentMatrix(ZozAMatrix(ZozVector4(0, 0, 1, 1), ZozVector4(), ZozVector4(1, 1, 1, 0)));

    ZozPose* pose = ZozPose::Create(mScene, "pose");
    ZozMatrix local(ZozVector4(0, 1, 0), ZozVector4(), ZozVector4(1, 1, 1));
    ZozMatrix global(ZozVector4(0, 0, 1), ZozVector4(), ZozVector4(1, 1, 1));
    // One local and one global entry, to show that both kinds are converted and that the local
    // mark, the node and the entry order survive.
    pose->Add(a, local, true);
    pose->Add(b, global, false);

    // Not connected to the scene, directly or through others: left alone.
    ZozNode* stray = ZozNode::Create(mManager, "stray");
    stray->LclTranslation.Set(ZozDouble3(1, 2, 3));

    AS::VomadiZUp.DeepConvertScene(mScene);

    ExpectXYZ(parent->GetTranslationOffset(a), 1, -3, 2, "first source offset");
    ExpectXYZ(parent->GetTranslationOffset(b), 4, -6, 5, "second source offset");
    // Flags move with their axes: Y goes to Z.
    EXPECT_TRUE(parent->AffectTranslationX.Get() && parent->AffectTranslationY.Get());
    EXPECT_FALSE(parent->AffectTranslationZ.Get());
    // The rotation flag that was off sat on Z, and Z goes to Y, so it is now Y that must be off.
    EXPECT_FALSE(parent->AffectRotationY.Get());
    EXPECT_TRUE(parent->AffectRotationZ.Get());
    ExpectXYZ(position->Translation.Get(), 1, -3, 2, "position constraint");
    EXPECT_TRUE(position->AffectX.Get() && position->AffectY.Get() && !position->AffectZ.Get());
    ExpectXYZ(aim->AimVector.Get(), 0, 0, 1, "aim vector");

    ZozCharacterLink converted;
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterLastNodeId, &converted));
    ExpectXYZ(converted.mOffsetT, 1, -3, 2, "link translation");
    // The link's scaling swaps Y and Z without the sign that its translation gets.
    ExpectXYZ(converted.mOffsetS, 1, 3, 2, "link scaling");
    EXPECT_EQ(converted.mRotationOrder, int(ZozEuler::eOrderYXZ));
    EXPECT_EQ(converted.mNode, a);

    ZozAMatrix m;
    ExpectXYZ(cluster->GetTransformMatrix(m).GetT(), 1, -3, 2, "cluster transform");
    ExpectXYZ(cluster->GetTransformParentMatrix(m).GetT(), 0, -1, 0, "cluster parent");

    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetNode(0), a);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(0)).GetT(), 0, 0, 1, "local pose entry");
    ExpectXYZ(ZozAMatrix(pose->GetMatrix(1)).GetT(), 0, -1, 0, "global pose entry");

    ExpectXYZ(stray->LclTranslation.Get(), 1, 2, 3, "stray node");
}

// Each layer element here takes a different path when the handedness changes: some have values
// converted and reordered, some only reordered, some only converted, and one is left as it is.
TEST_F(DeepAxisConversion, MeshPointsBoxAndWindingWithItsLayerElements)
{
    From(AS::OpenGL);
    ZozMesh* mesh = QuadAndTriangle("mesh");
    mesh->BBoxMin.Set(ZozDouble3(-1, 0, 2));
    mesh->BBoxMax.Set(ZozDouble3(1, 5, 3));

    // By-polygon-vertex normals, direct.
    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    // The X value is the corner number, so a normal shows both where it came from and whether its
    // sign was changed.
    for (int i = 0; i < 7; ++i)
        normals->GetDirectArray().Add(ZozVector4(i, 0, 0, 0));
    // By-polygon-vertex UVs, indexed: only the indices move.
    ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    for (int i = 0; i < 7; ++i) {
        uvs->GetDirectArray().Add(ZozVector2(i, 0));
        uvs->GetIndexArray().Add(i);
    }
    // By-polygon-vertex colours, direct.
    ZozLayerElementVertexColor* colors = mesh->CreateElementVertexColor();
    colors->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    colors->SetReferenceMode(ZozLayerElement::eDirect);
    for (int i = 0; i < 7; ++i)
        colors->GetDirectArray().Add(ZozColor(i / 10.0, 0, 0, 1));
    // By-control-point tangents: converted, never reordered.
    ZozLayerElementTangent* tangents = mesh->CreateElementTangent();
    tangents->SetMappingMode(ZozLayerElement::eByControlPoint);
    tangents->SetReferenceMode(ZozLayerElement::eDirect);
    for (int i = 0; i < 7; ++i)
        tangents->GetDirectArray().Add(ZozVector4(i, 1, 2, 0));
    // A UV set of another texture channel keeps its order.
    ZozLayerElementUV* emissive = mesh->CreateElementUV("emissive", ZozLayerElement::eTextureEmissive);
    ASSERT_NE(emissive, nullptr);
    emissive->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    emissive->SetReferenceMode(ZozLayerElement::eDirect);
    for (int i = 0; i < 7; ++i)
        emissive->GetDirectArray().Add(ZozVector2(i, 1));

    // OpenGL to DirectX negates X and changes the handedness.
    AS::DirectX.DeepConvertScene(mScene);
    const ZozConversionMatrix conversion(AS::OpenGL, AS::DirectX);
    ASSERT_TRUE(conversion.HandednessChanges());

    // Each polygon is reversed around its first corner: 0, 1, 2, 3 becomes 0, 3, 2, 1, and 4, 5, 6
    // becomes 4, 6, 5.
    EXPECT_EQ(Corners(*mesh), (std::vector<int>{0, 3, 2, 1, 4, 6, 5}));
    const std::vector<int> reordered = {0, 3, 2, 1, 4, 6, 5};
    for (int i = 0; i < 7; ++i) {
        const ZozConversionMatrix::Vector moved =
            conversion.ConvertVector(ZozConversionMatrix::Vector(i, 10 + i, 20 + i));
        const ZozVector4 point = mesh->GetControlPointAt(i);
        ExpectXYZ(point, moved, "point " + std::to_string(i));
        EXPECT_EQ(point[3], 1.0);
        const ZozVector4 normal = normals->GetDirectArray().GetAt(i);
        // Position i now holds the normal of corner reordered[i], converted. Position 1, for
        // example, holds the normal of corner 3, which is (-3, 0, 0).
        ExpectXYZ(normal, conversion.ConvertVector(ZozConversionMatrix::Vector(reordered[i], 0, 0)),
                  "normal " + std::to_string(i));
        // The normals were added with W at 0, so this shows that the conversion writes 1 there.
        EXPECT_EQ(normal[3], 1.0);
        // For an indexed element the new order lives in the indices alone. The shared UV values
        // must stay put, or every index would point at the wrong one.
        EXPECT_EQ(uvs->GetIndexArray().GetAt(i), reordered[i]) << i;
        EXPECT_EQ(uvs->GetDirectArray().GetAt(i)[0], double(i)) << i;
        EXPECT_NEAR(colors->GetDirectArray().GetAt(i).mRed, reordered[i] / 10.0, 1e-12) << i;
        ExpectXYZ(tangents->GetDirectArray().GetAt(i), conversion.ConvertVector(ZozConversionMatrix::Vector(i, 1, 2)),
                  "tangent " + std::to_string(i));
        EXPECT_EQ(emissive->GetDirectArray().GetAt(i)[0], double(i)) << i;
    }
    // X is negated and the box stays ordered.
    ExpectXYZ(mesh->BBoxMin.Get(), -1, 0, 2, "box min");
    ExpectXYZ(mesh->BBoxMax.Get(), 1, 5, 3, "box max");
}

// User data has one array per column, so there are two orders to keep apart: the order of the
// columns, which must hold, and the order of corners within a column, which follows the winding.
TEST_F(DeepAxisConversion, UserDataColumnsAreReorderedAndKeepTheirOrder)
{
    From(AS::OpenGL);
    ZozMesh* mesh = QuadAndTriangle("mesh");
    ASSERT_GE(mesh->CreateLayer(), 0);
    ZozArray<ZozDataType> types;
    types.Add(ZozIntDT);
    types.Add(ZozDoubleDT);
    ZozArray<const char*> names;
    names.Add("ints");
    names.Add("doubles");
    ZozLayerElementUserData* data = ZozLayerElementUserData::Create(mesh, "data", 1, types, names);
    data->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    data->SetReferenceMode(ZozLayerElement::eDirect);
    mesh->GetLayer(0)->SetUserData(data);
    // The arrays need their full length first, because the loop below writes with SetAt into
    // existing items.
    data->ResizeAllDirectArrays(7);
    // The untyped pointers are cast to the types listed for columns 0 and 1, so the casts must
    // stay in step with that list.
    auto* ints = static_cast<ZozLayerElementArrayTemplate<int>*>(data->GetDirectArrayVoid(0));
    auto* doubles = static_cast<ZozLayerElementArrayTemplate<double>*>(data->GetDirectArrayVoid(1));
    for (int i = 0; i < 7; ++i) {
        ints->SetAt(i, i);
        doubles->SetAt(i, i / 2.0);
    }

    AS::DirectX.DeepConvertScene(mScene);

    // The columns stay where their types and names say they are; each column's per-corner values move.
    EXPECT_EQ(data->GetDirectArrayVoid(0), ints);
    EXPECT_EQ(data->GetDirectArrayVoid(1), doubles);
    EXPECT_STREQ(data->GetColumnName(0), "ints");
    const std::vector<int> reordered = {0, 3, 2, 1, 4, 6, 5};
    EXPECT_EQ(Items(*ints), reordered);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(doubles->GetAt(i), reordered[i] / 2.0) << i;
}

// Y goes to Z and Z to negated Y without a change of handedness, so corners keep their order. The
// box range 2 to 3 on Z becomes -3 to -2 on Y, with its ends exchanged so that min stays below
// max.
TEST_F(DeepAxisConversion, WindingStaysWithoutHandednessChangeAndBoxFollowsTheAxes)
{
    From(AS::VomadiYUp);
    ZozMesh* mesh = QuadAndTriangle("mesh");
    mesh->BBoxMin.Set(ZozDouble3(-1, 0, 2));
    mesh->BBoxMax.Set(ZozDouble3(1, 5, 3));
    AS::VomadiZUp.DeepConvertScene(mScene);
    EXPECT_EQ(Corners(*mesh), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ExpectXYZ(mesh->BBoxMin.Get(), -1, -3, 0, "box min");
    ExpectXYZ(mesh->BBoxMax.Get(), 1, -2, 5, "box max");
}

// Reordering works polygon by polygon. A polygon whose span runs past the end of an array is
// passed over, and those before it are still reordered, so short data leads neither to an error
// nor to a read beyond the array.
TEST_F(DeepAxisConversion, ShortElementsAndSpansPastAnArrayAreSkipped)
{
    From(AS::OpenGL);
    ZozMesh* mesh = QuadAndTriangle("mesh");
    // Four normals for seven corners: the quad's span fits, the triangle's does not.
    ZozLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eDirect);
    for (int i = 0; i < 4; ++i)
        normals->GetDirectArray().Add(ZozVector4(i, 0, 0, 0));
    // An empty index array: nothing to reorder.
    ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);

    // A shape whose normals are shorter than its base mesh's corners.
    ZozBlendShape* blend = ZozBlendShape::Create(mManager, "blend");
    ASSERT_GE(mesh->AddDeformer(blend), 0);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mManager, "channel");
    ASSERT_TRUE(blend->AddBlendShapeChannel(channel));
    ZozShape* shape = ZozShape::Create(mManager, "shape");
    ASSERT_TRUE(channel->AddTargetShape(shape));
    shape->InitControlPoints(7);
    ZozLayerElementNormal* shapeNormals = shape->CreateElementNormal();
    shapeNormals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    shapeNormals->SetReferenceMode(ZozLayerElement::eDirect);
    // Six normals for seven corners: the triangle needs positions 4 to 6 and only 4 and 5 exist,
    // so those two must stay as they are.
    for (int i = 0; i < 6; ++i)
        shapeNormals->GetDirectArray().Add(ZozVector4(0, i, 0, 0));
    // The shape has no polygons of its own, so the corner order used for its normals comes from
    // this base mesh.
    ASSERT_EQ(shape->GetBaseGeometry(), mesh);

    AS::DirectX.DeepConvertScene(mScene);

    EXPECT_EQ(Corners(*mesh), (std::vector<int>{0, 3, 2, 1, 4, 6, 5}));
    const std::vector<double> quadOnly = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(normals->GetDirectArray().GetAt(i)[0], -quadOnly[i]) << i;
    EXPECT_EQ(uvs->GetIndexArray().GetCount(), 0);
    const std::vector<double> shapeOrder = {0, 3, 2, 1, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shapeNormals->GetDirectArray().GetAt(i)[1], shapeOrder[i]) << i;
}

// The shape's normals are indexed, so only their indices follow the mesh's new winding. Their
// direct values lie along Z, which this conversion leaves alone, so any change there would mean
// they had been reordered too.
TEST_F(DeepAxisConversion, ShapeNormalsFollowTheirBaseMeshWinding)
{
    From(AS::OpenGL);
    ZozMesh* mesh = QuadAndTriangle("mesh");
    ZozBlendShape* blend = ZozBlendShape::Create(mManager, "blend");
    ASSERT_GE(mesh->AddDeformer(blend), 0);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mManager, "channel");
    ASSERT_TRUE(blend->AddBlendShapeChannel(channel));
    ZozShape* shape = ZozShape::Create(mManager, "shape");
    ASSERT_TRUE(channel->AddTargetShape(shape));
    shape->InitControlPoints(1);
    shape->SetControlPointAt(ZozVector4(1, 2, 3, 0), 0);
    ZozLayerElementNormal* normals = shape->CreateElementNormal();
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    for (int i = 0; i < 7; ++i) {
        normals->GetDirectArray().Add(ZozVector4(0, 0, i, 0));
        normals->GetIndexArray().Add(i);
    }

    AS::DirectX.DeepConvertScene(mScene);

    ExpectXYZ(shape->GetControlPointAt(0), -1, 2, 3, "shape point");
    // The point was set with W at 0 and comes back with 1, as the conversion writes W for the
    // points it changes.
    EXPECT_EQ(shape->GetControlPointAt(0)[3], 1.0);
    EXPECT_EQ(Items(normals->GetIndexArray()), (std::vector<int>{0, 3, 2, 1, 4, 6, 5}));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(normals->GetDirectArray().GetAt(i)[2], double(i)) << i;
}

// A trimmed surface's own control points and their weights stay unchanged, though its box is
// converted. The mesh is there for its pivot matrix, whose translation turns like any position.
TEST_F(DeepAxisConversion, TrimmedSurfaceKeepsItsPointsAndGeometryPivotTurns)
{
    From(AS::VomadiYUp);
    ZozTrimNurbsSurface* surface = ZozTrimNurbsSurface::Create(mManager, "surface");
    Node("surface")->SetNodeAttribute(surface);
    surface->InitControlPoints(1);
    surface->SetControlPointAt(ZozVector4(1, 2, 3, 0.5), 0);
    surface->BBoxMax.Set(ZozDouble3(1, 2, 3));
    ZozMesh* mesh = QuadAndTriangle("mesh");
    ZozAMatrix pivot(ZozVector4(1, 2, 3), ZozVector4(), ZozVector4(1, 1, 1));
    mesh->SetPivot(pivot);

    AS::VomadiZUp.DeepConvertScene(mScene);

    const ZozVector4 point = surface->GetControlPointAt(0);
    ExpectXYZ(point, 1, 2, 3, "surface point");
    EXPECT_EQ(point[3], 0.5);
    // The new Y maximum is the negated Z of the box minimum, which the test does not set, and the
    // new Z maximum is the old Y maximum, 2.
    ExpectXYZ(surface->BBoxMax.Get(), 1, 0, 2, "surface box max");
    ZozAMatrix converted;
    ExpectXYZ(mesh->GetPivot(converted).GetT(), 1, -3, 2, "mesh pivot");
}

// Normals have to be converted whatever their mapping mode, so a missing direct array must be
// found before the first write. The node, the mesh and the recorded system are all checked,
// because a half-converted scene could not be converted again correctly.
TEST_F(DeepAxisConversion, MissingDirectArrayFailsBeforeAnythingChanges)
{
    From(AS::OpenGL);
    ZozNode* node = Node("n");
    node->LclTranslation.Set(ZozDouble3(1, 2, 3));
    ZozMesh* mesh = QuadAndTriangle("mesh");
    ASSERT_GE(mesh->CreateLayer(), 0);
    auto* broken = NoDirectArray<ZozLayerElementNormal>::Make(mesh);
    broken->SetMappingMode(ZozLayerElement::eByControlPoint);
    mesh->GetLayer(0)->SetNormals(broken);

    try {
        AS::DirectX.DeepConvertScene(mScene);
        // Reached only if the call returns normally; without it, a conversion that raised nothing
        // would go on to the checks below with no word of the absent error.
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ZozLayerElementArrayTemplate - mDirectArray is NULL");
    }
    // Nothing converted and the target not recorded, so a retry after a repair converts everything.
    EXPECT_TRUE(SceneSystem() == AS::OpenGL);
    ExpectXYZ(node->LclTranslation.Get(), 1, 2, 3, "node");
    EXPECT_EQ(Corners(*mesh), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ExpectXYZ(mesh->GetControlPointAt(2), 2, 12, 22, "point");
}

// Colours have no direction, so their values are needed only for reordering. The same damaged mesh
// therefore fails on the way to DirectX and converts without error on the way to VomadiZUp.
TEST_F(DeepAxisConversion, MissingDirectArrayOfAReorderedElementMattersOnlyWhenTheWindingChanges)
{
    From(AS::OpenGL);
    ZozMesh* mesh = QuadAndTriangle("mesh");
    ASSERT_GE(mesh->CreateLayer(), 0);
    auto* broken = NoDirectArray<ZozLayerElementVertexColor>::Make(mesh);
    broken->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    broken->SetReferenceMode(ZozLayerElement::eDirect);
    mesh->GetLayer(0)->SetVertexColors(broken);

    EXPECT_THROW(AS::DirectX.DeepConvertScene(mScene), std::runtime_error);
    EXPECT_TRUE(SceneSystem() == AS::OpenGL);
    EXPECT_EQ(Corners(*mesh), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ExpectXYZ(mesh->GetControlPointAt(2), 2, 12, 22, "point");

    // Between two right-handed systems nothing is reordered, so the colours are not needed.
    AS::VomadiZUp.DeepConvertScene(mScene);
    EXPECT_TRUE(SceneSystem() == AS::VomadiZUp);
    EXPECT_EQ(Corners(*mesh), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ExpectXYZ(mesh->GetControlPointAt(2), 2, -22, 12, "point");
}
