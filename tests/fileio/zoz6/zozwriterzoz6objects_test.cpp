/*
 * Builds small scenes object by object, writes them to memory and compares the records that come
 * out with spelled-out expectations. The fixture's SetUp makes a fresh manager, scene and
 * exporter; Node, Mesh and Triangle fill the scene. From there two paths lead on: Write gives the
 * binary file as an outline, from which Block cuts one object's records with their values, and
 * Text gives the text file, from which Order reads the sequence of record names. Writes in one
 * test share the scene, the exporter and its settings, so a changed setting holds for the writes
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Counts leading spaces and tabs alike, one each, so the result serves to compare depths within
// one file, not as a column. A line of nothing but blanks gives its full length, and an empty line
// gives 0.
int Indent(const std::string& line)
{
    size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return int(n);
}

class ZozWriterZoz6ObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Scene");
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        // The exporter goes first, while its manager still exists. The pointers are not reset, so
        // nothing may use them until SetUp has run again.
        mExporter->Destroy();
        mManager->Destroy();
    }

    // The values outline of the binary file written for the target.
    std::string Write(const char* version = "")
    {
        // The status belongs to the exporter, which lives on between writes; cleared here, it
        // cannot carry an earlier write's error into this one's message.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozOwned<ZozWriter> writer(
            ZozCreateWriterZoz6(*mManager, *mExporter, ZozWriterZoz6::eBINARY, 3, mExporter->GetStatus()));
        writer->SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer->FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer->Write(mScene)) << mExporter->GetStatus().GetErrorString();
        // Closed before the bytes are read, so that whatever the writer still puts out on closing
        // is in the outline.
        writer->FileClose();
        return zudavi_test::RecordOutline(stream.mBytes, ZozIO::eBinary32, true);
    }

    // The text file written for the target.
    std::string Text(const char* version = "")
    {
        MemoryStream stream;
        ZozOwned<ZozWriter> writer(
            ZozCreateWriterZoz6(*mManager, *mExporter, ZozWriterZoz6::eASCII, 3, mExporter->GetStatus()));
        writer->SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer->FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer->Write(mScene));
        writer->FileClose();
        return stream.mBytes;
    }

    // The names of the records one level inside the text block whose line holds header, in file order.
    static std::string Order(const std::string& text, const std::string& header)
    {
        // The first occurrence counts, so header has to be specific enough: callers pass the
        // record name, the colon and the quoted object name together.
        const size_t at = text.find(header);
        if (at == std::string::npos)
            return "missing";
        // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text.
        const size_t lineStart = text.rfind('\n', at) + 1;
        const int indent = Indent(text.substr(lineStart));
        std::string out;
        // Stays -1 until the first line inside the block sets it; from then on it is the depth of
        // the direct records, whatever the file's indent width.
        int inner = -1;
        for (size_t p = text.find('\n', at) + 1; p < text.size();) {
            const size_t e = text.find('\n', p);
            const std::string line = text.substr(p, e - p);
            p = e + 1;
            const int depth = Indent(line);
            // A blank line is as long as its own indent. It has to be passed over before the depth
            // test, since an empty line has depth 0 and would end the block early.
            if (line.size() == size_t(depth))
                continue;
            if (depth <= indent)
                break;
            if (inner < 0)
                inner = depth;
            const size_t colon = line.find(':');
            // Keeps the direct records: deeper lines belong to nested blocks, a closing brace has
            // no colon, and a line that starts with a comma carries on the values of the line
            // before, where a colon might be part of a string. The line "Version: 232" adds
            // "Version " to the result.
            if (depth == inner && colon != std::string::npos && line[size_t(depth)] != ',')
                out += line.substr(size_t(depth), colon - size_t(depth)) + " ";
        }
        return out;
    }

    // The records inside the block whose header line starts with header, one level out, without the
    // property blocks; "missing" when no such record was written.
    static std::string Block(const std::string& outline, const std::string& header)
    {
        size_t at = 0;
        while (at < outline.size()) {
            const size_t end = outline.find('\n', at);
            const std::string line = outline.substr(at, end - at);
            const int indent = Indent(line);
            // A prefix test after the indent. Callers close the quote in header, so that
            // "Model::Tri" does not match a longer name that starts the same way. A line shorter
            // than header compares unequal.
            if (line.compare(size_t(indent), header.size(), header) == 0) {
                std::string out;
                // Holds the depth of the Properties60 line being passed over, or -1 when there is
                // none.
                int skipBelow = -1;
                for (size_t p = end + 1; p < outline.size();) {
                    const size_t e = outline.find('\n', p);
                    const std::string inner = outline.substr(p, e - p);
                    p = e + 1;
                    const int depth = Indent(inner);
                    if (depth <= indent)
                        break;
                    // Lines deeper than the property block's header are its content. The first
                    // line at its depth or above falls through and resets the mark, so the records
                    // after the block are kept.
                    if (skipBelow >= 0 && depth > skipBelow)
                        continue;
                    skipBelow = -1;
                    if (inner.compare(size_t(depth), 12, "Properties60") == 0) {
                        skipBelow = depth;
                        continue;
                    }
                    // Cuts the header's indent and one more level of two blanks: a direct record
                    // then starts at column 0 and a nested one at column 2, whichever depth the
                    // object has in the file.
                    out += inner.substr(size_t(indent) + 2) + "\n";
                }
                // A block that is found but holds nothing gives an empty string, which differs
                // from "missing".
                return out;
            }
            at = end + 1;
        }
        return "missing";
    }

    ZozNode* Node(const char* name, ZozNodeAttribute* attribute = nullptr)
    {
        // Placed directly below the root node. Without an attribute the node stays bare, which is
        // how the tests get a model flagged "Null".
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        if (attribute)
            node->SetNodeAttribute(attribute);
        return node;
    }

    // A mesh of the given points (x, y, z each) and polygons (-1 ends one), on a node of the same name.
    ZozMesh* Mesh(const char* name, const std::vector<double>& points, const std::vector<int>& polygons)
    {
        // The mesh and its node get different names, so the two can be told apart in the output:
        // Triangle() gives "Model::Tri" and "Geometry::TriShape".
        ZozMesh* mesh = ZozMesh::Create(mScene, (std::string(name) + "Shape").c_str());
        mesh->InitControlPoints(int(points.size() / 3));
        for (size_t i = 0; i < points.size() / 3; ++i)
            mesh->SetControlPointAt(ZozVector4(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]), int(i));
        // Tracks whether a polygon has been begun, so that BeginPolygon runs at the first corner
        // and not at the others. For {0, 1, 2, -1} the calls are begin, add 0, add 1, add 2, end.
        // The list must finish with -1, or its last polygon is left open.
        bool open = false;
        for (int corner : polygons) {
            if (corner < 0) {
                mesh->EndPolygon();
                open = false;
                continue;
            }
            if (!open)
                mesh->BeginPolygon();
            open = true;
            mesh->AddPolygon(corner);
        }
        Node(name, mesh);
        return mesh;
    }

    // One face on three points. Several tests look the result up as "Model::Tri", so the default
    // name is part of their expectations.
    ZozMesh* Triangle(const char* name = "Tri") { return Mesh(name, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, -1}); }

    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
};

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---- Models and attributes

TEST_F(ZozWriterZoz6ObjectsTest, ModelBlocksByAttributeShadingAndCulling)
{
    // The two nodes without an attribute vary shading and culling alone. Mode 3 gives the record
    // Shading 89 and mode 0 gives no Shading record; culling value 5 is written as "CullingOff"
    // and 2 as "CullingOnCW".
    ZozNode* plain = Node("Plain");
    plain->SetShadingMode(ZozNode::EShadingMode(3));
    plain->SetCullingMode(ZozNode::ECullingType(5));
    ZozNode* flat = Node("Flat");
    flat->SetShadingMode(ZozNode::EShadingMode(0));
    flat->SetCullingMode(ZozNode::ECullingType(2));
    ZozSkeleton* root = ZozSkeleton::Create(mScene, "RootBone");
    // The skeleton type decides the flags: eRoot is written as "Null" "Skeleton" "Root", eLimbNode
    // as "Skeleton" alone.
    root->SetSkeletonType(ZozSkeleton::eRoot);
    Node("Root", root);
    ZozSkeleton* limb = ZozSkeleton::Create(mScene, "LimbBone");
    limb->SetSkeletonType(ZozSkeleton::eLimbNode);
    Node("Limb", limb);
    Node("Lamp", ZozLight::Create(mScene, "LampLight"));
    // A mesh without points: its model keeps the attribute name but has neither Vertices nor
    // GeometryVersion.
    Node("Empty", ZozMesh::Create(mScene, "EmptyMesh"));
    ZozCamera* camera = ZozCamera::Create(mScene, "Eye");
    Node("Cam", camera);
    Triangle();

    // The outline lists the records of a block by name; their order in the file is checked below.
    struct Case
    {
        const char* header;
        const char* block;
    };
    // Compared in full, so an extra record fails as well as a missing one. Entry 4, the lamp, is
    // used again by its index further down: keep its place when adding cases. In the triangle's
    // index list the last corner c is stored as -c - 1, so 0 1 2 becomes 0 1 -3.
    const Case kOn[] = {
        {"Model \"Model::Plain\"", "Culling \"CullingOff\"\nMultiLayer 0\nMultiTake 0\nShading 89\nTypeFlags \"Null\"\n"
                                   "Version 232\n"},
        {"Model \"Model::Flat\"",
         "Culling \"CullingOnCW\"\nMultiLayer 0\nMultiTake 0\nTypeFlags \"Null\"\nVersion 232\n"},
        {"Model \"Model::Root\"", "Culling \"CullingOff\"\nMultiLayer 0\nMultiTake 0\n"
                                  "NodeAttributeName \"NodeAttribute::RootBone\"\nShading 89\n"
                                  "TypeFlags \"Null\" \"Skeleton\" \"Root\"\nVersion 232\n"},
        {"Model \"Model::Limb\"", "Culling \"CullingOff\"\nMultiLayer 0\nMultiTake 0\n"
                                  "NodeAttributeName \"NodeAttribute::LimbBone\"\nShading 89\nTypeFlags \"Skeleton\"\n"
                                  "Version 232\n"},
        {"Model \"Model::Lamp\"", "Culling \"CullingOff\"\nGeometryVersion 124\nMultiLayer 0\nMultiTake 0\n"
                                  "NodeAttributeName \"NodeAttribute::LampLight\"\nShading 89\nTypeFlags \"Light\"\n"
                                  "Version 232\n"},
        {"Model \"Model::Empty\"", "Culling \"CullingOff\"\nMultiLayer 0\nMultiTake 0\n"
                                   "NodeAttributeName \"Geometry::EmptyMesh\"\nShading 89\nVersion 232\n"},
        {"Model \"Model::Tri\"", "Culling \"CullingOff\"\nGeometryVersion 124\nMultiLayer 0\nMultiTake 0\n"
                                 "NodeAttributeName \"Geometry::TriShape\"\nPolygonVertexIndex 0 1 -3\nShading 89\n"
                                 "Version 232\nVertices 0 0 0 1 0 0 0 1 0\n"},
    };
    std::string outline = Write();
    for (const Case& c : kOn)
        EXPECT_EQ(Block(outline, c.header), c.block) << c.header << "\n" << outline;
    EXPECT_FALSE(Has(outline, "Model \"Model::Scene\"")) << "the root node has no record";
    const std::string cam = Block(outline, "Model \"Model::Cam\"");
    // The camera is checked by parts because most of its values are left at the camera's defaults.
    // The newline put before cam lets a part that begins with one match the block's first line as
    // well.
    for (const char* part : {"\nGeometryVersion 124\n", "\nLookAt ", "\nPosition ", "\nUp ", "\nShowInfoOnMoving ",
                             "\nShowAudio ", "\nAudioColor ", "\nCameraOrthoZoom ", "\nTypeFlags \"Camera\"\n",
                             "\nNodeAttributeName \"NodeAttribute::Eye\"\n"})
        EXPECT_TRUE(Has("\n" + cam, part)) << part << "\n" << cam;
    const std::string text = Text();
    EXPECT_EQ(Order(text, "Model: \"Model::Tri\""),
              "Version Properties60 MultiLayer MultiTake Shading Culling Vertices PolygonVertexIndex GeometryVersion "
              "NodeAttributeName ")
        << text.substr(text.find("Model: \"Model::Tri"), 900);
    EXPECT_EQ(Order(text, "Model: \"Model::Cam\""),
              "Version Properties60 MultiLayer MultiTake Shading Culling TypeFlags GeometryVersion Position Up LookAt "
              "ShowInfoOnMoving ShowAudio AudioColor CameraOrthoZoom NodeAttributeName ");

    // Without the model setting a mesh becomes a null without name; cameras, lights and skeletons stay whole.
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Model", false);
    outline = Write();
    EXPECT_EQ(Block(outline, "Model \"Model::Tri\""),
              "Culling \"CullingOff\"\nMultiLayer 0\nMultiTake 0\nShading 89\nTypeFlags \"Null\"\nVersion 232\n");
    EXPECT_EQ(Block(outline, "Model \"Model::Lamp\""), kOn[4].block);
    EXPECT_EQ(Block(outline, "Model \"Model::Cam\""), cam);
}

TEST_F(ZozWriterZoz6ObjectsTest, StorableAndUnattachedAttributesGetRecordsOfTheirOwn)
{
    ZozNurbsCurve* curve = ZozNurbsCurve::Create(mScene, "Path");
    curve->SetOrder(4);
    curve->InitControlPoints(4, ZozNurbsCurve::eOpen);
    // x counts up and the weight is 1, so a written point tells its index: point 2 is 2 0 0 1.
    for (int i = 0; i < 4; ++i)
        curve->SetControlPointAt(ZozVector4(i, 0, 0, 1), i);
    Node("PathNode", curve);
    // Given to no node, so its record cannot come from writing a model.
    ZozCamera::Create(mScene, "Loose");
    ZozGenericNode::Create(mScene, "Helper");
    const std::string outline = Write();
    // The curve's node has nothing of it; the curve record holds its common records before "Type".
    EXPECT_FALSE(Has(Block(outline, "Model \"Model::PathNode\""), "NodeAttributeName")) << outline;
    const std::string path = Block(outline, "Geometry \"Geometry::Path\"");
    for (const char* part : {"Dimension 3\n", "Form \"Open\"\n", "Order 4\n", "Rational 0\n",
                             "Points 0 0 0 1 1 0 0 1 2 0 0 1 3 0 0 1\n", "NodeAttributeName \"Geometry::Path\"\n"})
        EXPECT_TRUE(Has(path, part)) << part << "\n" << path;
    EXPECT_EQ(Order(Text(), "Geometry: \"Geometry::Path\""),
              "Properties60 GeometryVersion Type NurbsCurveVersion Order Dimension Form Rational Points KnotVector "
              "NodeAttributeName ");
    // A camera on no node: only its name, for want of a node to take flags from.
    EXPECT_EQ(Block(outline, "NodeAttribute \"NodeAttribute::Loose\""), "NodeAttributeName \"NodeAttribute::Loose\"\n");
    EXPECT_EQ(Order(Text(), "GenericNode: \"Helper\""), "Version Properties60 ");
}

TEST_F(ZozWriterZoz6ObjectsTest, SwitcherInItsModelAndSubdivisionMeshesInRecordsOfTheirOwn)
{
    ZozCameraSwitcher* switcher = ZozCameraSwitcher::Create(mScene, "Switch");
    switcher->SetDefaultCameraIndex(2);
    switcher->AddCameraName("Left");
    switcher->AddCameraName("Right");
    Node("Switcher", switcher);
    ZozSubDiv* subdiv = ZozSubDiv::Create(mScene, "Sub");
    subdiv->InitSubdivLevel(2);
    subdiv->SetCurrentLevel(1);
    ZozNode* node = Node("SubNode", subdiv);
    ZozMesh* cage = ZozMesh::Create(mScene, "Cage");
    // The three points are left unset and are expected as nine zeros.
    cage->InitControlPoints(3);
    node->AddNodeAttribute(cage);
    // Set again after the cage was added, so the test does not lean on which of the two attributes
    // AddNodeAttribute leaves as the node's own.
    node->SetNodeAttribute(subdiv);

    const std::string outline = Write();
    // The block has two Version records, as the order check below shows: one before the properties
    // and one that opens the switcher's part. The text searched for here ends before them, at
    // Name.
    EXPECT_TRUE(Has(Block(outline, "Model \"Model::Switcher\""),
                    "CameraId 2\nCameraIndexName \"Left\" \"Right\"\nCameraName 100\nCulling \"CullingOff\"\n"
                    "MultiLayer 0\nMultiTake 0\nName \"Model::Camera Switcher\"\n"))
        << outline;
    EXPECT_EQ(Order(Text(), "Model: \"Model::Switcher\""),
              "Version Properties60 MultiLayer MultiTake Shading Culling Version Name CameraId CameraName "
              "CameraIndexName NodeAttributeName ");
    // The subdivision node's block stops after "Culling"; the surface and its mesh have records.
    EXPECT_FALSE(Has(Block(outline, "Model \"Model::SubNode\""), "NodeAttributeName")) << outline;
    // The smoothness was not set above, so the expected value is read from the object instead of
    // being spelled out as a number.
    EXPECT_EQ(Block(outline, "Geometry \"Geometry::Sub\""),
              "CurrentLevel 1\nGeometryVersion 100\nLevelCount 2\nNodeAttributeName \"Geometry::Sub\"\nSmoothness " +
                  std::to_string(int(subdiv->GetDisplaySmoothness())) + "\n");
    EXPECT_TRUE(Has(Block(outline, "Geometry \"Geometry::Cage\""), "Vertices 0 0 0 0 0 0 0 0 0\n")) << outline;
}

TEST_F(ZozWriterZoz6ObjectsTest, CurvedKindsInTheirOrderAndStereoCameraFlags)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "Sheet");
    nurbs->SetOrder(2, 2);
    // U and V are given different forms and counts, so an exchange of the two would show in the
    // Form record.
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 3, ZozNurbs::ePeriodic);
    Node("SheetNode", nurbs);
    ZozPatch* patch = ZozPatch::Create(mScene, "Patch");
    patch->InitControlPoints(4, ZozPatch::eBSpline, 4, ZozPatch::eLinear);
    Node("PatchNode", patch);
    ZozNurbsSurface* surface = ZozNurbsSurface::Create(mScene, "Surface");
    surface->SetOrder(2, 2);
    // This kind is expected in a Geometry record of its own, while the NURBS and the patch above
    // are expected inside their node's Model block.
    surface->InitControlPoints(2, ZozNurbsSurface::eClosed, 2, ZozNurbsSurface::eOpen);
    surface->SetFlipNormals(true);
    Node("SurfaceNode", surface);
    ZozCameraStereo* stereo = ZozCameraStereo::Create(mScene, "Rig");
    ZozCamera* left = ZozCamera::Create(mScene, "LeftEye");
    ZozCamera* right = ZozCamera::Create(mScene, "RightEye");
    Node("LeftNode", left);
    Node("RightNode", right);
    stereo->SetLeftCamera(left);
    stereo->SetRightCamera(right);
    Node("RigNode", stereo);

    const std::string text = Text();
    EXPECT_EQ(Order(text, "Model: \"Model::SheetNode\""),
              "Version Properties60 MultiLayer MultiTake Shading Culling NurbVersion SurfaceDisplay NurbOrder "
              "Dimensions Step Form Points MultiplicityU MultiplicityV KnotVectorU KnotVectorV GeometryVersion "
              "NodeAttributeName ");
    EXPECT_EQ(Order(text, "Model: \"Model::PatchNode\""),
              "Version Properties60 MultiLayer MultiTake Shading Culling PatchVersion SurfaceDisplay PatchType "
              "Dimensions Step Closed UCapped VCapped Points GeometryVersion NodeAttributeName ");
    EXPECT_EQ(Order(text, "Geometry: \"Geometry::Surface\""),
              "Properties60 Type NurbsSurfaceVersion SurfaceDisplay NurbsSurfaceOrder Dimensions Step Form Points "
              "KnotVectorU KnotVectorV GeometryVersion FlipNormals NodeAttributeName ");
    const std::string outline = Write();
    EXPECT_TRUE(Has(Block(outline, "Model \"Model::SheetNode\""), "Form \"Open\" \"Periodic\"\n")) << outline;
    EXPECT_TRUE(Has(Block(outline, "Model \"Model::PatchNode\""), "PatchType \"BSpline\" \"Linear\"\n")) << outline;
    const std::string surfaceBlock = Block(outline, "Geometry \"Geometry::Surface\"");
    EXPECT_TRUE(Has(surfaceBlock, "FlipNormals 1\nForm \"Closed\" \"Open\"\n")) << surfaceBlock;
    // The rig's own flags, then each eye's, in one block.
    const std::string rig = Block(outline, "Model \"Model::RigNode\"");
    EXPECT_TRUE(Has(rig, "TypeFlags \"CameraStereo\"\nTypeFlags \"Camera\"\nTypeFlags \"Camera\"\n")) << rig;
    EXPECT_FALSE(Has(rig, "PrecompFileContent")) << rig;
}

// A NURBS object asking for a flip goes out as the converter's flipped copy: U and V exchanged in the file, the
// scene's own object unchanged, and no copy left in the scene.
TEST_F(ZozWriterZoz6ObjectsTest, FlipRequestsWriteTheFlippedCopy)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "Sheet");
    // Orders, counts and forms differ between U and V: 3 and 2, 3 and 2, open and periodic. After
    // the flip the file must read 2 3, 2 3 and periodic, open, so an exchange left out of one of
    // these records cannot go unnoticed.
    nurbs->SetOrder(3, 2);
    nurbs->InitControlPoints(3, ZozNurbs::eOpen, 2, ZozNurbs::ePeriodic);
    // The knots are filled with 0, 1, 2 and so on, ascending as a knot vector must be, so the
    // converter gets a usable surface.
    for (int i = 0; i < nurbs->GetUKnotCount(); ++i)
        nurbs->GetUKnotVector()[i] = i;
    for (int i = 0; i < nurbs->GetVKnotCount(); ++i)
        nurbs->GetVKnotVector()[i] = i;
    nurbs->SetApplyFlipUV(true);
    Node("SheetNode", nurbs);
    // Taken before the write and compared after it: an equal count shows that the flipped copy is
    // gone from the scene again.
    const int objects = mScene->GetMemberCount();
    const std::string outline = Write();
    const std::string sheet = Block(outline, "Model \"Model::SheetNode\"");
    EXPECT_TRUE(Has(sheet, "Dimensions 2 3\n")) << sheet;
    EXPECT_TRUE(Has(sheet, "Form \"Periodic\" \"Open\"\n")) << sheet;
    EXPECT_TRUE(Has(sheet, "NurbOrder 2 3\n")) << sheet;
    EXPECT_EQ(nurbs->GetUCount(), 3);
    EXPECT_EQ(nurbs->GetUType(), ZozNurbs::eOpen);
    EXPECT_EQ(mScene->GetMemberCount(), objects);
}

TEST_F(ZozWriterZoz6ObjectsTest, ContainerEmbedsOnlyRegularFilesOnRequestAndPlugsNameTheirType)
{
    ZozContainer* container = ZozContainer::Create(mScene, "Box");
    // A path that exists but is not a regular file, so a check for mere existence would not be
    // enough to pass this test.
    container->TemplatePath.Set(ZozString("/dev/null"));
    ZozControlSetPlug::Create(mScene, "Plug");
    // First without the setting, which is then turned on for the second write: the container's
    // block must be the same both times.
    EXPECT_EQ(Block(Write(), "Container \"Container::Box\""), "Version 100\n");
    // Asked for, a device is still not embedded: reading it could block or never end.
    mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|EMBEDDED", true);
    const std::string outline = Write();
    EXPECT_EQ(Block(outline, "Container \"Container::Box\""), "Version 100\n");
    EXPECT_EQ(Block(outline, "ControlSetPlug \"ControlSetPlug::Plug\""), "MultiLayer 0\nType \"ControlSetPlug\"\n")
        << outline;
}

// ---- Mesh records

TEST_F(ZozWriterZoz6ObjectsTest, PolygonEndsPivotAndSmoothness)
{
    // Two quads sharing the edge between points 2 and 3. The last corner c of a polygon is stored
    // as -c - 1, so the 3 becomes -4 and the 5 becomes -6.
    ZozMesh* quads =
        Mesh("Quads", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0}, {0, 1, 2, 3, -1, 3, 2, 4, 5, -1});
    ZozAMatrix pivot;
    // The pivot moves the written points by 1 in x: point 1 at 1 0 0 comes out as 2 0 0.
    pivot.SetT(ZozVector4(1, 0, 0, 0));
    quads->SetPivot(pivot);
    ZozMesh* smooth = Triangle("Smooth");
    // Value 1 is expected to leave no smoothness record at all, value 2 to bring Smoothness and
    // the subdivision records listed below.
    smooth->SetMeshSmoothness(ZozMesh::ESmoothness(1));
    ZozMesh* smoother = Triangle("Smoother");
    smoother->SetMeshSmoothness(ZozMesh::ESmoothness(2));
    const std::string outline = Write();
    const std::string block = Block(outline, "Model \"Model::Quads\"");
    EXPECT_TRUE(Has(block, "\nVertices 1 0 0 2 0 0 2 1 0 1 1 0 3 0 0 3 1 0\n")) << block;
    EXPECT_TRUE(Has(block, "\nPolygonVertexIndex 0 1 2 -4 3 2 4 -6\n")) << block;
    EXPECT_FALSE(Has(Block(outline, "Model \"Model::Smooth\""), "Smoothness"));
    const std::string smoothed = Block(outline, "Model \"Model::Smoother\"");
    EXPECT_TRUE(Has(smoothed, "\nSmoothness 2\n")) << smoothed;
    for (const char* name : {"PreviewDivisionLevels", "RenderDivisionLevels", "DisplaySubdivisions", "BoundaryRule",
                             "PreserveBorders", "PreserveHardEdges", "PropagateEdgeHardness"})
        EXPECT_TRUE(Has(smoothed, std::string(name) + " ")) << name;
}

// ---- Layer elements

TEST_F(ZozWriterZoz6ObjectsTest, ElementKindsModesAndWords)
{
    ZozMesh* mesh = Triangle();
    ZozNode* node = mesh->GetNode(0);
    mesh->CreateLayer();
    ZozLayer* layer = mesh->GetLayer(0);
    auto* normals = ZozLayerElementNormal::Create(mesh, "N");
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    // The fourth component, 7, must not reach the file: the expected record is Normals 0 0 1.
    normals->GetDirectArray().Add(ZozVector4(0, 0, 1, 7));
    for (int i = 0; i < 3; ++i)
        normals->GetIndexArray().Add(0);
    layer->SetNormals(normals);
    auto* groups = ZozLayerElementPolygonGroup::Create(mesh, "G");
    groups->SetMappingMode(ZozLayerElement::eByPolygon);
    groups->SetReferenceMode(ZozLayerElement::eIndex);
    groups->GetIndexArray().Add(5);
    layer->SetPolygonGroups(groups);
    auto* uvs = ZozLayerElementUV::Create(mesh, "map1");
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    uvs->GetDirectArray().Add(ZozVector2(0.5, 0.25));
    uvs->GetIndexArray().Add(0);
    layer->SetUVs(uvs, ZozLayerElement::eTextureDiffuse);
    auto* hole = ZozLayerElementHole::Create(mesh, "");
    hole->SetMappingMode(ZozLayerElement::eByPolygon);
    hole->GetDirectArray().Add(true);
    layer->SetLayerElementOfType(hole, ZozLayerElement::eHole);
    auto* materials = ZozLayerElementMaterial::Create(mesh, "");
    materials->SetMappingMode(ZozLayerElement::eAllSame);
    materials->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    // Two indices under an all-same mapping, so that the check further down can tell whether just
    // one is written.
    materials->GetIndexArray().Add(2);
    materials->GetIndexArray().Add(3);
    layer->SetMaterials(materials);
    // Two textures: an id is the texture's place among the node's textures (the loose one joins the node when
    // the element takes it, after the other), and -1 stays -1.
    ZozTexture* connected = ZozTexture::Create(mScene, "Wood");
    ZozTexture* loose = ZozTexture::Create(mScene, "Stone");
    // Connected before the element takes the loose one, so "Wood" is texture 0 of the node and
    // "Stone" becomes texture 1.
    node->mRootProperty.ConnectSrcObject(connected);
    auto* textures = ZozLayerElementTexture::Create(mesh, "");
    textures->SetMappingMode(ZozLayerElement::eByPolygon);
    textures->SetBlendMode(ZozLayerElementTexture::eScreen);
    // The direct array holds them the other way round, Stone at 0 and Wood at 1. The indices 1, 0,
    // -1 therefore mean Wood, Stone, none, and written as places among the node's textures that is
    // 0 1 -1. Plain copying of the indices would give 1 0 -1.
    textures->GetDirectArray().Add(loose);
    textures->GetDirectArray().Add(connected);
    textures->GetIndexArray().Add(1);
    textures->GetIndexArray().Add(0);
    textures->GetIndexArray().Add(-1);
    layer->SetTextures(ZozLayerElement::eTextureDiffuse, textures);
    auto* emissive = ZozLayerElementTexture::Create(mesh, "");
    emissive->SetMappingMode(ZozLayerElement::eAllSame);
    // In index mode no texture object is given that could be looked up, and the 4 is expected as
    // it stands.
    emissive->SetReferenceMode(ZozLayerElement::eIndex);
    emissive->SetBlendMode(ZozLayerElementTexture::EBlendMode(40));
    emissive->GetIndexArray().Add(4);
    layer->SetTextures(ZozLayerElement::eTextureEmissive, emissive);

    const std::string block = Block(Write(), "Model \"Model::Tri\"");
    const char* const kParts[] = {
        "LayerElementNormal 0\n  MappingInformationType \"ByPolygonVertex\"\n  Name \"N\"\n  Normals 0 0 1\n"
        "  NormalsIndex 0 0 0\n  ReferenceInformationType \"IndexToDirect\"\n  Version 101\n",
        "LayerElementPolygonGroup 0\n  MappingInformationType \"ByPolygon\"\n  Name \"G\"\n  PolygonGroup 5\n"
        "  ReferenceInformationType \"Index\"\n  Version 101\n",
        "LayerElementUV 0\n  MappingInformationType \"ByPolygonVertex\"\n  Name \"map1\"\n"
        "  ReferenceInformationType \"IndexToDirect\"\n  UV 0.5 0.25\n  UVIndex 0\n  Version 101\n",
        "LayerElementHole 0\n  Hole 1\n  MappingInformationType \"ByPolygon\"\n  Name \"\"\n"
        "  ReferenceInformationType \"Direct\"\n  Version 100\n",
        "LayerElementMaterial 0\n  MappingInformationType \"AllSame\"\n  Materials ",
        "LayerElementTexture 0\n  BlendMode \"Screen\t\"\n  MappingInformationType \"ByPolygon\"\n  Name \"\"\n"
        "  ReferenceInformationType \"IndexToDirect\"\n  TextureAlpha 1\n  TextureId 0 1 -1\n  Version 101\n",
        "LayerElementEmissive_Textures 0\n  BlendMode \"Normal\"\n  MappingInformationType \"AllSame\"\n  Name \"\"\n"
        "  ReferenceInformationType \"Index\"\n  TextureAlpha 1\n  TextureId 4\n  Version 101\n",
    };
    for (const char* part : kParts)
        EXPECT_TRUE(Has(block, part)) << part << "\n---\n" << block;
    // A texture is found among the given node's textures only; an index outside the element finds none.
    ZozOwned<ZozWriter> writer(
        ZozCreateWriterZoz6(*mManager, *mExporter, ZozWriterZoz6::eBINARY, 3, mExporter->GetStatus()));
    auto& zoz6 = static_cast<ZozWriterZoz6&>(*writer);
    // The last argument is a position in the element's index array: position 0 holds index 1,
    // which is Wood, the node's texture 0. Position 2 holds -1 and position 9 lies past the end,
    // and both give -1.
    EXPECT_EQ(zoz6.MapLayeredTextureIndexToConnectionIndex(node, textures, 0), 0);
    EXPECT_EQ(zoz6.MapLayeredTextureIndexToConnectionIndex(Node("Bare"), textures, 0), -1);
    EXPECT_EQ(zoz6.MapLayeredTextureIndexToConnectionIndex(node, textures, 2), -1);
    EXPECT_EQ(zoz6.MapLayeredTextureIndexToConnectionIndex(node, textures, 9), -1);
    EXPECT_EQ(zoz6.MapLayeredTextureIndexToConnectionIndex(nullptr, textures, 0), -1);
    // An all-same element writes one material.
    const size_t materialAt = block.find("  Materials ") + 12;
    // The 12 is the length of the text looked for, so materialAt is where the first value starts.
    // With one value the line ends before the next blank, which belongs to the following line's
    // indent; a second value would put a blank first.
    EXPECT_GT(block.find(' ', materialAt), block.find('\n', materialAt)) << block;
    // Entries in their fixed order: normal, material, polygon group, hole, then each channel's texture and UV.
    std::string order;
    // The four blanks pick out the Type records nested two levels down, in the entries of a Layer
    // block. The name starts 10 characters on, after the blanks, the word, one more blank and the
    // quote.
    for (size_t at = block.find("    Type \""); at != std::string::npos; at = block.find("    Type \"", at + 1))
        order += block.substr(at + 10, block.find('"', at + 10) - at - 10) + " ";
    EXPECT_EQ(order, "LayerElementNormal LayerElementMaterial LayerElementPolygonGroup LayerElementHole "
                     "LayerElementTexture LayerElementUV LayerElementEmissive_Textures ");
}

TEST_F(ZozWriterZoz6ObjectsTest, SkippedElementsLeaveNoGapAndNoEntry)
{
    struct Case
    {
        bool colours;
        const char* written;
        const char* skipped;
    };
    const Case kCases[] = {
        {false, "LayerElementUV 0\n", "LayerElementUV 1"},
        {true, "LayerElementColor 0\n", "LayerElementColor 1"},
    };
    for (const Case& c : kCases) {
        // Both cases build a mesh under the name Tri, so each needs a scene of its own. The
        // framework's SetUp before the test and TearDown after it still pair up with these two
        // calls.
        TearDown();
        SetUp();
        ZozMesh* mesh = Triangle();
        for (int l = 0; l < 2; ++l) {
            mesh->CreateLayer();
            // Layer 0 gets the reference mode that is passed over and layer 1 the one that is
            // written. The single element in the file must then have the number 0, counted among
            // the written ones and not by its layer.
            const auto reference = l == 0 ? ZozLayerElement::eIndex : ZozLayerElement::eDirect;
            if (c.colours) {
                auto* colours = ZozLayerElementVertexColor::Create(mesh, "");
                colours->SetMappingMode(ZozLayerElement::eByControlPoint);
                colours->SetReferenceMode(reference);
                colours->GetDirectArray().Add(ZozColor(1, 0, 0, 1));
                mesh->GetLayer(l)->SetVertexColors(colours);
            } else {
                auto* uvs = ZozLayerElementUV::Create(mesh, "");
                uvs->SetMappingMode(ZozLayerElement::eByControlPoint);
                uvs->SetReferenceMode(reference);
                uvs->GetDirectArray().Add(ZozVector2(1, 0));
                mesh->GetLayer(l)->SetUVs(uvs, ZozLayerElement::eTextureDiffuse);
            }
        }
        const std::string block = Block(Write(), "Model \"Model::Tri\"");
        EXPECT_TRUE(Has(block, c.written)) << block;
        EXPECT_FALSE(Has(block, c.skipped)) << block;
        // The first layer holds only the passed-over element: its block stays, without an entry.
        const std::string word = c.colours ? "LayerElementColor" : "LayerElementUV";
        EXPECT_TRUE(Has(block, "Layer 0\n  Version 100\nLayer 1\n  LayerElement\n    Type \"" + word +
                                   "\"\n    TypedIndex 0\n  Version 100\n"))
            << block;
    }
}

TEST_F(ZozWriterZoz6ObjectsTest, UserDataColumnsByStorageType)
{
    ZozMesh* mesh = Triangle();
    mesh->CreateLayer();
    ZozArray<ZozDataType> types;
    types.Add(ZozIntDT);
    types.Add(ZozDoubleDT);
    types.Add(ZozStringDT);
    ZozArray<const char*> names;
    names.Add("a");
    names.Add("b");
    names.Add("c");
    ZozLayerElementUserData* data = ZozLayerElementUserData::Create(mesh, "data", 3, types, names);
    data->SetMappingMode(ZozLayerElement::eByControlPoint);
    // Makes room for three rows in each column, one per control point, before SetAt fills them;
    // the string column is not filled.
    data->ResizeAllDirectArrays(3);
    // The columns come back as void pointers, so the cast has to match the type given for that
    // column: int for 0, double for 1.
    auto& ints = *static_cast<ZozLayerElementArrayTemplate<int>*>(data->GetDirectArrayVoid(0));
    auto& doubles = *static_cast<ZozLayerElementArrayTemplate<double>*>(data->GetDirectArrayVoid(1));
    for (int i = 0; i < 3; ++i) {
        ints.SetAt(i, i + 1);
        doubles.SetAt(i, i + 0.5);
    }
    mesh->GetLayer(0)->SetLayerElementOfType(data, ZozLayerElement::eUserData);
    const std::string block = Block(Write(), "Model \"Model::Tri\"");
    // A column the file cannot hold keeps its place with no values.
    for (const char* part : {"LayerElementUserData 0\n  MappingInformationType \"ByVertice\"\n  Name \"data\"\n",
                             "  UserDataArray\n    UserData 1 2 3\n    UserDataName \"a\"\n",
                             "  UserDataArray\n    UserData 0.5 1.5 2.5\n    UserDataName \"b\"\n",
                             "  UserDataArray\n    UserData\n    UserDataName \"c\"\n",
                             "  UserDataId 3\n  Version 101\n", "    Type \"LayerElementUserData\"\n"})
        EXPECT_TRUE(Has(block, part)) << part << "\n" << block;
}

TEST_F(ZozWriterZoz6ObjectsTest, BlendModeWords)
{
    struct Case
    {
        int mode;
        const char* word;
    };
    // The words for 12 and 17 end in a tab, which is part of what is written. Value 40 is expected
    // to come out as "Normal".
    const Case kCases[] = {{12, "\"Screen\t\""}, {17, "\"Hardlight\t\""}, {31, "\"MaxBlend\""}, {40, "\"Normal\""}};
    ZozMesh* mesh = Triangle();
    for (const Case& c : kCases) {
        if (mesh->GetLayerCount() == 0)
            mesh->CreateLayer();
        auto* texture = ZozLayerElementTexture::Create(mesh, "");
        texture->SetReferenceMode(ZozLayerElement::eIndex);
        texture->SetBlendMode(ZozLayerElementTexture::EBlendMode(c.mode));
        mesh->GetLayer(0)->SetTextures(ZozLayerElement::eTextureDiffuse, texture);
        const std::string block = Block(Write(), "Model \"Model::Tri\"");
        EXPECT_TRUE(Has(block, std::string("BlendMode ") + c.word + "\n")) << c.mode << "\n" << block;
    }
}

TEST_F(ZozWriterZoz6ObjectsTest, OldTargetsWriteEdgeSmoothingFromACopy)
{
    // Four edges for each quad, less the one they share, make the seven counted below.
    ZozMesh* mesh =
        Mesh("Quads", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0}, {0, 1, 2, 3, -1, 3, 2, 4, 5, -1});
    mesh->CreateLayer();
    auto* smoothing = ZozLayerElementSmoothing::Create(mesh, "");
    smoothing->SetMappingMode(ZozLayerElement::eByPolygon);
    // The values are groups held as bits: 1 and 2 have none in common (1 & 2 is 0), which makes
    // the edge between the polygons hard.
    smoothing->GetDirectArray().Add(1);
    smoothing->GetDirectArray().Add(2);
    mesh->GetLayer(0)->SetSmoothing(smoothing);

    // The older target comes first, so the checks after it can show that the conversion to edges
    // worked on a copy and left the scene's element by polygon.
    const std::string old = Block(Write("ZOZ200611"), "Model \"Model::Quads\"");
    EXPECT_TRUE(Has(old, "LayerElementSmoothing 0\n  MappingInformationType \"ByEdge\"\n  Name \"\"\n"
                         "  ReferenceInformationType \"Direct\"\n  Smoothing "))
        << old;
    EXPECT_TRUE(Has(old, "  Version 101\n")) << old;
    // Seven edges as flags: the shared edge joins polygons without a common group, so it alone is hard.
    const size_t values = old.find("  Smoothing ") + 12;
    const std::string flags = old.substr(values, old.find('\n', values) - values);
    // Seven one-digit flags and the six blanks between them. The next check finds the first and
    // the last 0 in the same place, so there is no second hard edge.
    EXPECT_EQ(flags.size(), 13u) << flags;
    EXPECT_EQ(flags.find('0'), flags.rfind('0')) << flags;
    EXPECT_EQ(smoothing->GetMappingMode(), ZozLayerElement::eByPolygon);
    ASSERT_EQ(smoothing->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(smoothing->GetDirectArray().GetAt(1), 2);
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 0) << "the scene's mesh gained no edges";

    // Written as it stands in the scene, by polygon with the groups 1 and 2, under version 102
    // instead of 101.
    const std::string current = Block(Write("ZOZ201000"), "Model \"Model::Quads\"");
    EXPECT_TRUE(Has(current, "LayerElementSmoothing 0\n  MappingInformationType \"ByPolygon\"\n  Name \"\"\n"
                             "  ReferenceInformationType \"Direct\"\n  Smoothing 1 2\n  Version 102\n"))
        << current;
    EXPECT_EQ(smoothing->GetMappingMode(), ZozLayerElement::eByPolygon);
}

// ---- Shapes

TEST_F(ZozWriterZoz6ObjectsTest, ShapeOffsetsIndicesAndNormals)
{
    // Normals by polygon vertex through an index array.
    // Four points in two triangles 0 1 2 and 2 1 3, and a fifth no polygon uses.
    ZozMesh* mesh = Mesh("Base", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 9, 9, 0}, {0, 1, 2, -1, 2, 1, 3, -1});
    // The shift of 5 in x must not show up in the offsets; a 5 there would mean that the pivot was
    // applied to one side of the difference alone.
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(5, 0, 0, 0));
    mesh->SetPivot(pivot);
    mesh->CreateLayer();
    auto* normals = ZozLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    normals->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    for (int i = 0; i < 6; ++i)
        normals->GetDirectArray().Add(ZozVector4(0, 0, 1, 0));
    // Reversed, so corner k uses normal 5 - k. A writer that passed over the index array would
    // read the wrong normal.
    for (int index : {5, 4, 3, 2, 1, 0})
        normals->GetIndexArray().Add(index);
    mesh->GetLayer(0)->SetNormals(normals);
    ZozBlendShape* blend = ZozBlendShape::Create(mScene, "Blend");
    mesh->AddDeformer(blend);

    // Starts from a copy of the base's points and normals, then changes the given points and, if
    // normalAt is not negative, one entry of the direct array. That entry becomes 0 1 1, which
    // against the base's 0 0 1 is an offset of 0 1 0.
    auto target = [&](const char* name, const std::vector<std::pair<int, ZozVector4>>& moves, int normalAt) {
        ZozShape* shape = ZozShape::Create(mScene, name);
        shape->InitControlPoints(5);
        for (int i = 0; i < 5; ++i)
            shape->SetControlPointAt(mesh->GetControlPoints()[i], i);
        for (const auto& move : moves)
            shape->SetControlPointAt(move.second, move.first);
        shape->CreateLayer();
        auto* shapeNormals = ZozLayerElementNormal::Create(shape, "");
        *shapeNormals = *normals;
        if (normalAt >= 0)
            shapeNormals->GetDirectArray().SetAt(normalAt, ZozVector4(0, 1, 1, 0));
        shape->GetLayer(0)->SetNormals(shapeNormals);
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, name);
        blend->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape);
        return shape;
    };
    // A target without moves still gets one entry, point 0 with zero offsets.
    target("Same", {}, -1);
    // Point 1's first corner is polygon vertex 1, whose index points at normal 4; point 3's at normal 0; point
    // 4 has no corner and so no normal offset.
    target("Moved", {{1, ZozVector4(1, 2, 0)}, {3, ZozVector4(1, 1, NAN)}, {4, ZozVector4(9, 9, 1)}}, 4);
    // Built by hand rather than by target, which fills in five points: this one has a single point
    // and an index that says it stands for point 2 of the base.
    ZozShape* sparse = ZozShape::Create(mScene, "Sparse");
    sparse->InitControlPoints(1);
    sparse->SetControlPointAt(ZozVector4(0, 1, 3), 0);
    sparse->AddControlPointIndex(2);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "Sparse");
    blend->AddBlendShapeChannel(channel);
    channel->AddTargetShape(sparse);

    const std::string block = Block(Write(), "Model \"Model::Base\"");
    EXPECT_TRUE(Has(block, "Shape \"Same\"\n  Indexes 0\n  Normals 0 0 0\n  Vertices 0 0 0\n")) << block;
    // A NaN moves its point; the pivot carries it into every coordinate of the offset.
    EXPECT_TRUE(
        Has(block,
            "Shape \"Moved\"\n  Indexes 1 3 4\n  Normals 0 1 0 0 0 0 0 0 0\n  Vertices 0 2 0 nan nan nan 0 0 1\n") ||
        Has(block,
            "Shape \"Moved\"\n  Indexes 1 3 4\n  Normals 0 1 0 0 0 0 0 0 0\n  Vertices 0 2 0 -nan -nan -nan 0 0 1\n"))
        << block;
    // The sparse target names its own point and, being relative, holds its offset, which a pivot translation
    // leaves as it is; its normals cannot be matched to the base's.
    EXPECT_TRUE(Has(block, "Shape \"Sparse\"\n  Indexes 2\n  Normals 0 0 0\n  Vertices 0 1 3\n")) << block;
}

TEST_F(ZozWriterZoz6ObjectsTest, WeightedMapCountsAndRelations)
{
    ZozGeometryWeightedMap* map = ZozGeometryWeightedMap::Create(mScene, "Map");
    // Three sources by two destinations. Source 1 is given no relation and is expected to have no
    // IndexMapping record.
    ZozWeightedMapping mapping(3, 2);
    mapping.Add(0, 1, 0.5);
    mapping.Add(2, 0, 1.0);
    mapping.Add(2, 1, 0.25);
    map->SetValues(&mapping);
    // An IndexMapping record reads source, number of relations, then destination and weight in
    // pairs: 2 2 0 1 1 0.25 is source 2 with two relations, weight 1 to destination 0 and 0.25 to
    // destination 1.
    const std::string block = Block(Write(), "GeometryWeightedMap \"GeometryWeightedMap::Map\"");
    EXPECT_EQ(block,
              "DestinationCount 2\nIndexMapping 0 1 1 0.5\nIndexMapping 2 2 0 1 1 0.25\nSourceCount 3\nVersion 100\n");
}

} // namespace
