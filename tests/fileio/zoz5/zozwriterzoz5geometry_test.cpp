// The geometry records of the fifth generation's writer: mesh fields, texture layers, NURBS, patches, shapes,
// links and the shape names around a write, each written into a "Model" block and read back as records.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

using E = ZozLayerElement;

// An element whose direct array was never made, as a damaged reader or host may leave one.
template <typename Kind> class NoDirectArray : public Kind
{
public:
    // Returns a bare pointer because the tests hand the element straight to a layer or geometry.
    // The caller gets an element whose index array exists and whose direct array was left unmade.
    static NoDirectArray* Make(ZozLayerContainer* owner)
    {
        // The guard holds the raw memory while the constructor runs, so a throw there would not
        // leak it. Once the owned pointer has the element the guard lets go, otherwise both would
        // free the same block.
        ZozBlockGuard block(sizeof(NoDirectArray));
        ZozOwned<NoDirectArray> element(new (block.Get()) NoDirectArray());
        block.Release();
        // Making the index array by hand leaves the direct array as the one missing part. A
        // failure in a test then points at the direct array and not at a second gap.
        element->mIndexArray = ZozMakeOwned<ZozLayerElementArrayTemplate<int>>(eZozInt);
        element->SetOwner(owner, 0);
        return element.release();
    }
};

// Runs single writer methods without a whole scene export. Write runs a body against a writer and
// keeps the result in mBytes and mOrder. Values then reopens mBytes to read the numbers of one
// record, so both members describe the latest Write only.
class Zoz5GeometryWrite : public Zoz5ReadTest
{
protected:
    // The base fixture goes first because mManager and mScene come from it. The node is hung under
    // the scene root so that geometry set on it, and materials added to it, are reached the way a
    // real scene would reach them.
    void SetUp() override
    {
        Zoz5ReadTest::SetUp();
        mExporter = ZozExporter::Create(mManager, "");
        mExporter->SetOrCreateIOSettings(nullptr, false);
        mNode = ZozNode::Create(mScene, "node");
        mScene->GetRootNode()->AddChild(mNode);
    }
    // Reverse order of SetUp: the exporter was created from the base fixture's manager, so it goes
    // before the base is torn down.
    void TearDown() override
    {
        mExporter->Destroy();
        Zoz5ReadTest::TearDown();
    }

    // What the body writes into a "Model" block, one record a line with its values, nested blocks indented.
    // Records of a name are listed together, names in alphabetical order; mOrder keeps the names in file order,
    // from a text write of the same body.
    std::string Write(const std::function<void(ZozWriterZoz5&)>& body)
    {
        // The body runs twice, first as text and then as binary. Whatever it sets in captured
        // variables is set twice, and a change it makes to the scene is already there on the
        // second run, so a body must give the same records both times.
        mOrder = Names(WriteBytes(body, false));
        mBytes = WriteBytes(body, true);
        const std::string outline = RecordOutline(mBytes, ZozIO::eBinary32, true);
        // The block's records, one level up.
        std::string out;
        // The search starts at the first line end, which drops the "Model" line itself. An outline
        // with nothing after that line gives an empty string, which is how tests check that
        // nothing was written.
        size_t at = outline.find('\n');
        while (at != std::string::npos && at + 1 < outline.size()) {
            const size_t end = outline.find('\n', at + 1);
            // Skips the line end at 'at' and two spaces of indent, and keeps the closing line end.
            // With 'at' 5 and the line "  A 1" ending at 11, it takes 4 characters from 8: "A 1"
            // and its line end.
            out += outline.substr(at + 3, end - at - 2);
            at = end;
        }
        return out;
    }
    // The record names of a text file's "Model" block in file order, nested blocks indented.
    static std::string Names(const std::string& text)
    {
        // Works on the raw text and not through a reader, because the binary outline sorts its
        // names and so cannot show the order in which the writer emitted them.
        std::string out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // A last line without a line end is still taken. The position then lands one past the
            // text, which ends the loop.
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            // The tab count is the nesting depth. Depth 0 holds the file's own records and the
            // "Model" line, depth 1 the fields the body wrote, so a name at depth 2 such as
            // Version comes out with two spaces.
            size_t depth = 0;
            while (depth < line.size() && line[depth] == '\t')
                ++depth;
            size_t colon = depth;
            // The cast matters: isalnum is undefined for a negative char, which a byte above 127
            // can be where char is signed.
            while (colon < line.size() && std::isalnum(static_cast<unsigned char>(line[colon])))
                ++colon;
            // Keeps only lines that read as tabs, a name and a colon. Lines that carry on a long
            // list of numbers, closing braces and blank lines fail one of these tests and add no
            // name.
            if (depth == 0 || colon == depth || colon >= line.size() || line[colon] != ':')
                continue;
            out += std::string(2 * (depth - 1), ' ') + line.substr(depth, colon - depth) + "\n";
        }
        return out;
    }
    // Builds the smallest file the writer methods can work in: a header, then one open "Model"
    // record with a block. The body's records land in that block, which is where Write, Names and
    // Values look for them.
    std::string WriteBytes(const std::function<void(ZozWriterZoz5&)>& body, bool binary)
    {
        // Stream and status are declared outside the inner scope because both are used after the
        // file object is gone: the status for its error, the stream for its bytes.
        MemoryStream stream;
        ZozStatus status;
        {
            ZozIO io(ZozIO::eBinary32, status);
            EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 5800, binary));
            EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
            EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
            io.SetIsBeforeVersion6(true);
            // Record, value and block have to be opened in this order and closed in reverse after
            // the body. A body that leaves a block of its own open would upset the closing calls
            // below.
            io.FieldWriteBegin("Model");
            io.FieldWriteS("Model::m");
            io.FieldWriteBlockBegin();
            ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
            // The writer only borrows the file object, which lives on this stack. The pointer is
            // taken back before the writer's destructor runs, and the writer, declared later, is
            // destroyed before the file object.
            writer.mIO = &io;
            body(writer);
            writer.mIO = nullptr;
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            EXPECT_TRUE(io.ProjectClose());
        }
        // Checked after closing, so errors from the closing calls count as well. The error text is
        // printed with the failure.
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
        return stream.mBytes;
    }
    std::string WriteMesh(ZozMesh& mesh)
    {
        return Write([&](ZozWriterZoz5& w) { w.WriteMesh(mesh); });
    }

    // The numbers of the record at the path inside the "Model" block of the last write.
    std::vector<double> Values(const std::vector<const char*>& path, int instance = 0)
    {
        // Any step that fails returns the list still empty. A missing record therefore shows up as
        // a size mismatch in ExpectNear, and a test can expect size 0 for a record that should be
        // absent.
        std::vector<double> values;
        ZozStatus status;
        ZozIO io(ZozIO::eBinary32, status);
        // Opening takes a writable buffer, so a copy is handed over and mBytes stays as written
        // for the next call.
        std::string copy = mBytes;
        if (!io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr) || !io.FieldReadBegin("Model") ||
            !io.FieldReadBlockBegin())
            return values;
        // Each name but the last is entered as a block. The instance applies to the first name
        // only: {"Link", "Transform"} with instance 1 opens the second Link and then the first
        // Transform inside it.
        for (size_t i = 0; i < path.size(); ++i) {
            const bool begun = i == 0 ? io.FieldReadBegin(path[i], instance) : io.FieldReadBegin(path[i]);
            if (!begun || (i + 1 < path.size() && !io.FieldReadBlockBegin()))
                return values;
        }
        // The type is asked for before each value because integers and reals need different read
        // calls. Integers are widened to double so that a single list type serves all the tests.
        for (int i = 0, n = io.FieldReadGetCount(); i < n; ++i)
            values.push_back(io.FieldReadGetType() == 'I' ? double(io.FieldReadI()) : io.FieldReadD());
        return values;
    }

    // Gives point i the position (i, 2i, 0), so a wrong index shows in the numbers: point 3 is 3 6
    // 0. The new mesh becomes the attribute of mNode, and a later call puts its own mesh in that
    // place.
    ZozMesh* Mesh(int points)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "mesh");
        mNode->SetNodeAttribute(mesh);
        mesh->InitControlPoints(points);
        for (int i = 0; i < points; ++i)
            mesh->SetControlPointAt(ZozVector4(i, 2 * i, 0, 1), i);
        return mesh;
    }
    // A triangle on 0, 1, 2 and a quad on 2, 3, 4, 5, in the groups given.
    ZozMesh* TriangleAndQuad(int firstGroup = -1, int secondGroup = -1)
    {
        // Six points, seven polygon corners and two polygons: the three counts differ on purpose,
        // so a record sized by the wrong one is noticed. Point 2 is shared by both polygons.
        ZozMesh* mesh = Mesh(6);
        mesh->BeginPolygon(-1, -1, firstGroup);
        for (int i : {0, 1, 2})
            mesh->AddPolygon(i);
        mesh->EndPolygon();
        mesh->BeginPolygon(-1, -1, secondGroup);
        for (int i : {2, 3, 4, 5})
            mesh->AddPolygon(i);
        mesh->EndPolygon();
        return mesh;
    }
    ZozLayerElementTexture* Textures(ZozGeometry& geometry, int layer, E::EMappingMode mapping,
                                     std::initializer_list<int> ids, int textures)
    {
        // Makes the layers up to and including the one asked for, so layer 2 on a bare geometry
        // creates 0, 1 and 2. Existing layers are kept.
        while (geometry.GetLayerCount() <= layer)
            geometry.CreateLayer();
        ZozLayerElementTexture* element = ZozLayerElementTexture::Create(&geometry, "");
        geometry.GetLayer(layer)->SetTextures(E::eTextureDiffuse, element);
        element->SetMappingMode(mapping);
        element->SetReferenceMode(E::eIndexToDirect);
        for (int i = 0; i < textures; ++i)
            element->GetDirectArray().Add(static_cast<ZozTexture*>(ZozFileTexture::Create(mScene, "")));
        // The ids are added without a check against the number of textures. Tests rely on this to
        // set up ids that name no texture, or too few or too many ids for the mapping.
        for (int id : ids)
            element->GetIndexArray().Add(id);
        return element;
    }

    // Created in SetUp and destroyed in TearDown. Its status object is the one handed to the
    // writers.
    ZozExporter* mExporter = nullptr;
    ZozNode* mNode = nullptr;
    // The binary form of the last Write. A test that needs numbers from one body has to read them
    // before it writes the next.
    std::string mBytes;
    std::string mOrder;
};

// The tolerance is for values that went through a rotation or a matrix product and need not be
// exact.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Stops before the loop could index past the shorter list. The assertion leaves this helper
    // only, so the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "value " << i;
}

TEST_F(Zoz5GeometryWrite, MeshFieldsInTableOrder)
{
    ZozMesh* mesh = TriangleAndQuad();
    // A polygon's last point index i is stored as -i - 1, which marks the end without a separate
    // count. The triangle 0 1 2 becomes 0 1 -3 and the quad 2 3 4 5 becomes 2 3 4 -6.
    EXPECT_EQ(WriteMesh(*mesh), "GeometryUVInfo\n"
                                "  MappingInformationType \"NoMappingInformation\"\n"
                                "  Version 240\n"
                                "GeometryVersion 123\n"
                                "MaterialAssignation \"AllSame\"\n"
                                "Materials 0\n"
                                "PolygonVertexIndex 0 1 -3 2 3 4 -6\n"
                                "Vertices 0 0 0 1 2 0 2 4 0 3 6 0 4 8 0 5 10 0\n");
    // The outline above is alphabetical and would pass with the fields in any order, so the order
    // needs this check of its own.
    EXPECT_EQ(mOrder, "GeometryVersion\nVertices\nMaterialAssignation\nMaterials\nPolygonVertexIndex\nGeometryUVInfo\n"
                      "  Version\n  MappingInformationType\n");
}

TEST_F(Zoz5GeometryWrite, SurfacesWithoutPointsWriteNothing)
{
    // None of the three gets control points. The later calls expect true as well as empty output:
    // having nothing to write is not an error for a NURBS or a patch.
    ZozMesh* mesh = ZozMesh::Create(mScene, "");
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "");
    ZozPatch* patch = ZozPatch::Create(mScene, "");
    // Even a skin and a material stay out of the file.
    mNode->SetNodeAttribute(mesh);
    mNode->AddMaterial(ZozSurfacePhong::Create(mScene, "phong"));
    ZozSkin* skin = ZozSkin::Create(mScene, "");
    ZozCluster* cluster = ZozCluster::Create(mScene, "");
    cluster->SetLink(mNode);
    skin->AddCluster(cluster);
    mesh->AddDeformer(skin);
    EXPECT_EQ(WriteMesh(*mesh), "");
    EXPECT_EQ(Write([&](ZozWriterZoz5& w) { EXPECT_TRUE(w.WriteNurb(*nurbs)); }), "");
    EXPECT_EQ(Write([&](ZozWriterZoz5& w) { EXPECT_TRUE(w.WritePatch(*patch)); }), "");
}

TEST_F(Zoz5GeometryWrite, PivotMovesPointsAndTurnsNormals)
{
    ZozMesh* mesh = Mesh(1);
    mesh->SetControlPointAt(ZozVector4(1, 0, 0, 1), 0);
    mesh->InitNormals();
    ZozLayerElementArrayTemplate<ZozVector4>* normals = nullptr;
    ASSERT_TRUE(mesh->GetNormals(&normals));
    normals->SetAt(0, ZozVector4(1, 0, 0, 0));
    // Scale by 2, turn 90 degrees about Z, move by (1, 2, 3).
    ZozAMatrix pivot(ZozVector4(1, 2, 3, 0), ZozVector4(0, 0, 90, 0), ZozVector4(2, 2, 2, 0));
    mesh->SetPivot(pivot);
    WriteMesh(*mesh);
    // Traced for the point (1, 0, 0): scaling gives (2, 0, 0), the turn gives (0, 2, 0), the move
    // gives (1, 4, 3).
    ExpectNear(Values({"Vertices"}), {1, 4, 3});
    // The normal takes the turn alone: (1, 0, 0) becomes (0, 1, 0). A scaled normal would have
    // length 2 and a moved one would carry the 1 2 3.
    ExpectNear(Values({"Normals"}), {0, 1, 0});
    // The scene keeps its own values.
    EXPECT_EQ(mesh->GetControlPointAt(0), ZozVector4(1, 0, 0, 1));
}

TEST_F(Zoz5GeometryWrite, PolygonGroupsOnlyWhenTheyDiffer)
{
    ZozMesh* same = TriangleAndQuad(5, 5);
    // Both polygons have group 5, which is a real group and not the default -1, and still no
    // record appears. Having groups is not enough, they have to differ.
    EXPECT_EQ(WriteMesh(*same).find("PolygonGroup"), std::string::npos);
    ZozMesh* differ = TriangleAndQuad(5, 7);
    WriteMesh(*differ);
    // When the record is written it holds one number per polygon, in polygon order.
    ExpectNear(Values({"PolygonGroup"}), {5, 7});
}

TEST_F(Zoz5GeometryWrite, EmptyPolygonKeepsTheEndsMarked)
{
    ZozMesh* mesh = Mesh(5);
    // Three polygons are begun and the middle one gets no points, so the mesh counts three while
    // only two have corners.
    mesh->BeginPolygon();
    for (int i : {0, 1, 2})
        mesh->AddPolygon(i);
    mesh->BeginPolygon();
    mesh->BeginPolygon();
    for (int i : {2, 3, 4})
        mesh->AddPolygon(i);
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    WriteMesh(*mesh);
    // The empty polygon adds no number and must leave its neighbour alone. Marking the last
    // written value again would turn -3 back into 2 and join the triangle to the polygon after it.
    ExpectNear(Values({"PolygonVertexIndex"}), {0, 1, -3, 2, 3, -5});
}

TEST_F(Zoz5GeometryWrite, MaterialAssignment)
{
    ZozMesh* mesh = TriangleAndQuad();
    // By polygon there is one index for each of the two polygons. Only the second is changed, so
    // the mesh asks for materials 0 and 1.
    mesh->InitMaterialIndices(E::eByPolygon);
    ZozLayerElementArrayTemplate<int>* indices = nullptr;
    ASSERT_TRUE(mesh->GetMaterialIndices(&indices));
    indices->SetAt(1, 1);
    // No material on the node: zeros, one per polygon.
    std::string written = WriteMesh(*mesh);
    EXPECT_NE(written.find("MaterialAssignation \"ByPolygon\"\nMaterials 0 0\n"), std::string::npos) << written;
    // With two materials on the node, index 1 has a material to name and the mesh's own indices go
    // out. Before this the same mesh wrote 0 0.
    mNode->AddMaterial(ZozSurfacePhong::Create(mScene, "a"));
    mNode->AddMaterial(ZozSurfacePhong::Create(mScene, "b"));
    WriteMesh(*mesh);
    ExpectNear(Values({"Materials"}), {0, 1});
    // By control point, a direct element gives the last material for every point.
    ZozLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    element->SetMappingMode(E::eByControlPoint);
    element->SetReferenceMode(E::eDirect);
    written = WriteMesh(*mesh);
    // There are six ones because there are six points, and the value is 1 because that is the
    // index of the second and last material on the node.
    EXPECT_NE(written.find("MaterialAssignation \"ByVertice\"\nMaterials 1 1 1 1 1 1\n"), std::string::npos) << written;
}

TEST_F(Zoz5GeometryWrite, TextureModeAndIds)
{
    ZozMesh* mesh = TriangleAndQuad();
    // Two textures and one id per polygon, in swapped order, so ids that were written as a plain
    // count 0 1 would be caught.
    ZozLayerElementTexture* textures = Textures(*mesh, 0, E::eByPolygon, {1, 0}, 2);
    std::string written = WriteMesh(*mesh);
    EXPECT_NE(written.find("TextureId 1 0\nTextureMode \"ByPolygon\"\n"), std::string::npos) << written;
    // mOrder belongs to the latest write, so each order check has to come straight after the write
    // it is about.
    EXPECT_NE(mOrder.find("Materials\nTextureMode\nTextureId\nPolygonVertexIndex\n"), std::string::npos) << mOrder;
    textures->SetMappingMode(E::eAllSame);
    written = WriteMesh(*mesh);
    // TextureMode followed at once by PolygonVertexIndex shows that the ids are left out: one
    // texture for the whole mesh needs no list, although the element still holds two ids.
    EXPECT_NE(mOrder.find("Materials\nTextureMode\nPolygonVertexIndex\n"), std::string::npos) << mOrder;
    EXPECT_NE(written.find("TextureMode \"ByModel\"\n"), std::string::npos) << written;
    textures->SetMappingMode(E::eByControlPoint);
    written = WriteMesh(*mesh);
    // By control point has no word among the texture modes, so neither the mode nor the ids are
    // written.
    EXPECT_EQ(written.find("TextureMode"), std::string::npos) << written;
    EXPECT_EQ(written.find("TextureId"), std::string::npos);
}

TEST_F(Zoz5GeometryWrite, DiffuseUVs)
{
    ZozMesh* mesh = TriangleAndQuad();
    ZozLayerElementUV* uvs = mesh->CreateElementUV("uv");
    ASSERT_NE(uvs, nullptr);
    uvs->SetMappingMode(E::eByPolygonVertex);
    uvs->SetReferenceMode(E::eIndexToDirect);
    uvs->GetDirectArray().Add(ZozVector2(0.25, 0.5));
    uvs->GetDirectArray().Add(ZozVector2(1, 0));
    // Seven indices, one for each polygon corner: three for the triangle and four for the quad.
    // The two UV values are shared among them.
    for (int i : {0, 1, 0, 1, 0, 1, 1})
        uvs->GetIndexArray().Add(i);
    // Mapping by polygon vertex is written as "ByPolygon" in the UV block, while the vertex
    // colours use "ByPolygonVertex" for the same mapping. The two words must not be merged.
    EXPECT_NE(WriteMesh(*mesh).find("GeometryUVInfo\n"
                                    "  MappingInformationType \"ByPolygon\"\n"
                                    "  TextureUV 0.25 0.5 1 0\n"
                                    "  TextureUVVerticeIndex 0 1 0 1 0 1 1\n"
                                    "  Version 240\n"),
              std::string::npos);
    EXPECT_NE(
        mOrder.find("GeometryUVInfo\n  Version\n  MappingInformationType\n  TextureUV\n  TextureUVVerticeIndex\n"),
        std::string::npos);
    // By control point the values go out alone; an unknown mapping goes out as none.
    uvs->SetMappingMode(E::eByControlPoint);
    std::string written = WriteMesh(*mesh);
    EXPECT_NE(written.find("  MappingInformationType \"ByVertice\"\n  TextureUV 0.25 0.5 1 0\n"), std::string::npos);
    // The index array still holds its seven entries here. The mapping alone decides that they stay
    // out of the file.
    EXPECT_EQ(written.find("TextureUVVerticeIndex"), std::string::npos);
    // By polygon is a valid mapping of the element, but the UV block has no word for it, and the
    // word "ByPolygon" already stands for polygon vertices.
    uvs->SetMappingMode(E::eByPolygon);
    EXPECT_NE(WriteMesh(*mesh).find("\"NoMappingInformation\""), std::string::npos);
}

TEST_F(Zoz5GeometryWrite, VertexColorsOnlyWhenConsistent)
{
    // One element state and the mapping word it should produce. A null word means the whole
    // VertexColorInfo record has to be absent.
    struct Case
    {
        E::EMappingMode mapping;
        E::EReferenceMode reference;
        int colors;
        int indices;
        const char* expected;
    };
    // A direct element needs as many colours as its mapping has places: 6 for the points. An
    // indexed one needs as many indices, 7 for the corners, and then a single colour is enough.
    const Case cases[] = {
        {E::eByControlPoint, E::eDirect, 6, 0, "\"ByVertice\""},
        {E::eByPolygonVertex, E::eIndexToDirect, 1, 7, "\"ByPolygonVertex\""},
        {E::eByControlPoint, E::eDirect, 5, 0, nullptr},         // one colour short
        {E::eByPolygonVertex, E::eIndexToDirect, 7, 6, nullptr}, // indices decide, one short
        {E::eByPolygon, E::eDirect, 2, 0, nullptr},              // no word for the mapping
        {E::eByControlPoint, E::eIndex, 6, 6, nullptr},          // no such reference here
    };
    ZozMesh* mesh = TriangleAndQuad();
    ZozLayerElementVertexColor* element = mesh->CreateElementVertexColor();
    for (const Case& c : cases) {
        // The same element serves every case, so both arrays are emptied first. Colours or indices
        // left from the case before would change the counts being tested.
        element->GetDirectArray().Clear();
        element->GetIndexArray().Clear();
        element->SetMappingMode(c.mapping);
        element->SetReferenceMode(c.reference);
        for (int i = 0; i < c.colors; ++i)
            element->GetDirectArray().Add(ZozColor(0.5, 0.25, 0, 1));
        for (int i = 0; i < c.indices; ++i)
            element->GetIndexArray().Add(0);
        const std::string written = WriteMesh(*mesh);
        const size_t at = written.find("VertexColorInfo\n");
        if (!c.expected) {
            EXPECT_EQ(at, std::string::npos) << c.colors << " " << c.indices;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << c.colors << " " << c.indices;
        // The search starts at the colour record because GeometryUVInfo, listed earlier, has a
        // MappingInformationType and a Version of its own.
        EXPECT_NE(written.find(std::string("  MappingInformationType ") + c.expected + "\n  Version 100\n", at),
                  std::string::npos);
        // An index count of zero picks the direct form, in which the ColorIndex record is missing
        // altogether and not just empty.
        EXPECT_NE(mOrder.find(c.indices
                                  ? "VertexColorInfo\n  Version\n  MappingInformationType\n  Colors\n  ColorIndex\n"
                                  : "VertexColorInfo\n  Version\n  MappingInformationType\n  Colors\n"),
                  std::string::npos);
        // Four numbers for each colour: 24 for the six direct colours, 4 for the single indexed
        // one.
        EXPECT_EQ(Values({"VertexColorInfo", "Colors"}).size(), size_t(4 * c.colors));
        // In the direct case the path leads nowhere, Values returns an empty list, and the size
        // matches the index count of 0.
        EXPECT_EQ(Values({"VertexColorInfo", "ColorIndex"}).size(), size_t(c.indices));
    }
}

TEST_F(Zoz5GeometryWrite, ElementsWithoutDirectArrayArePassedOver)
{
    ZozMesh* mesh = TriangleAndQuad();
    // CreateLayer returns the index of the new layer. The mesh had none, so this is layer 0, the
    // one that the mesh's own normal, colour and UV records come from.
    ZozLayer* layer = mesh->GetLayer(mesh->CreateLayer());
    layer->SetNormals(NoDirectArray<ZozLayerElementNormal>::Make(mesh));
    layer->SetVertexColors(NoDirectArray<ZozLayerElementVertexColor>::Make(mesh));
    auto* uvs = NoDirectArray<ZozLayerElementUV>::Make(mesh);
    // The mapping is one that the UV block does have a word for. The "NoMappingInformation"
    // expected below can then only come from the missing array.
    uvs->SetMappingMode(E::eByPolygonVertex);
    layer->SetUVs(uvs, E::eTextureDiffuse);
    // Layers 0 and 1 hold textures; layer 1's element is broken.
    Textures(*mesh, 0, E::eAllSame, {0}, 1);
    mesh->CreateLayer();
    auto* broken = NoDirectArray<ZozLayerElementTexture>::Make(mesh);
    mesh->GetLayer(1)->SetTextures(E::eTextureDiffuse, broken);
    // Declared outside the assertion because the macro wraps its statement in a block, and the
    // text is needed after it.
    std::string written;
    ASSERT_NO_THROW(written = WriteMesh(*mesh));
    EXPECT_EQ(written.find("Normals"), std::string::npos);
    EXPECT_EQ(written.find("VertexColorInfo"), std::string::npos);
    EXPECT_NE(written.find("\"NoMappingInformation\""), std::string::npos);
    // The broken layer leaves its record empty.
    EXPECT_NE(written.find("GeometryLayer\n  LayerIndex 0\nGeometryUVInfo"), std::string::npos) << written;
    // Starts as true, so the false expected below must have come from the call. WriteMesh goes
    // through without throwing, and the failure of the broken layer is seen by calling
    // WriteGeometryLayer directly.
    bool result = true;
    ASSERT_NO_THROW(Write([&](ZozWriterZoz5& w) { result = w.WriteGeometryLayer(*mesh); }));
    EXPECT_FALSE(result);
}

TEST_F(Zoz5GeometryWrite, TextureLayersBeyondTheFirst)
{
    ZozMesh* mesh = TriangleAndQuad();
    // A mesh writes the textures of layer 0 in its own TextureMode and TextureId fields. The layer
    // records therefore begin with layer 1, which gets LayerIndex 0.
    Textures(*mesh, 0, E::eAllSame, {0}, 1);
    // Layer 1: by polygon, id 5 names no texture of the layer.
    Textures(*mesh, 1, E::eByPolygon, {1, 5}, 2)->SetBlendMode(ZozLayerElementTexture::eAdd);
    ZozLayerElementUV* uvs = ZozLayerElementUV::Create(mesh, "");
    mesh->GetLayer(1)->SetUVs(uvs, E::eTextureDiffuse);
    uvs->SetMappingMode(E::eByControlPoint);
    uvs->SetReferenceMode(E::eIndexToDirect);
    // Three UV values but six indices, one per point. Index 3 is one past the last value, which
    // tests the same fallback as texture id 5.
    for (int i = 0; i < 3; ++i)
        uvs->GetDirectArray().Add(ZozVector2(i, 1));
    for (int i : {0, 1, 2, 3, 2, 1})
        uvs->GetIndexArray().Add(i);
    // Layer 2: all same, its UVs by control point with a count that does not match the points.
    Textures(*mesh, 2, E::eAllSame, {0}, 1);
    ZozLayerElementUV* short_ = ZozLayerElementUV::Create(mesh, "");
    mesh->GetLayer(2)->SetUVs(short_, E::eTextureDiffuse);
    short_->SetMappingMode(E::eByControlPoint);
    short_->GetDirectArray().Add(ZozVector2(0, 0));
    bool result = false;
    // This body changes the scene: the first run alters the mapping of layer 2's UVs, and the
    // second run finds it already altered. Both have to write the same records.
    const std::string written = Write([&](ZozWriterZoz5& w) { result = w.WriteGeometryLayer(*mesh); });
    EXPECT_TRUE(result);
    // Numbers that name nothing are written as 0: the ids 1 5 become 1 0, and the UV indices 0 1 2
    // 3 2 1 become 0 1 2 0 2 1. UVCount counts pairs, so three UVs give six numbers.
    EXPECT_EQ(written, "GeometryLayer\n"
                       "  LayerIndex 0\n"
                       "  LayerTextureInfo\n"
                       "    TextureBlendMode 1\n"
                       "    TextureId 1 0\n"
                       "    TextureIdCount 2\n"
                       "    TextureMode 6\n"
                       "    UV 0 1 1 1 2 1\n"
                       "    UVCount 3\n"
                       "    UVId 0 1 2 0 2 1\n"
                       "    UVIdCount 6\n"
                       "    UVMode 4\n"
                       "GeometryLayer\n"
                       "  LayerIndex 1\n"
                       "  LayerTextureInfo\n"
                       "    TextureBlendMode 0\n"
                       "    TextureId 0\n"
                       "    TextureIdCount 1\n"
                       "    TextureMode 2\n"
                       "    UVMode 0\n");
    // Both records share these names. They differ only in the UV part, where a mode of 0 ends the
    // block without counts or values.
    const std::string ids =
        "  LayerTextureInfo\n    TextureBlendMode\n    TextureMode\n    TextureIdCount\n    TextureId\n";
    EXPECT_EQ(mOrder, "GeometryLayer\n  LayerIndex\n" + ids +
                          "    UVMode\n    UVCount\n    UV\n    UVIdCount\n    UVId\nGeometryLayer\n  LayerIndex\n" +
                          ids + "    UVMode\n");
    // The repair stays in the scene.
    EXPECT_EQ(short_->GetMappingMode(), E::eNone);
}

TEST_F(Zoz5GeometryWrite, TextureLayerThatDoesNotFit)
{
    // One way in which layer 1 can fail to fit. Layer 0 is sound in each case, so the expected
    // record and the false result come from layer 1 alone.
    struct Case
    {
        E::EMappingMode mapping;
        E::EReferenceMode reference;
        // The list only refers to its elements. They live as long as the array of cases it is
        // initialised in, so a Case must not be copied to somewhere that outlives that array.
        std::initializer_list<int> ids;
    };
    const Case cases[] = {
        {E::eByPolygon, E::eIndexToDirect, {0}},         // one id for two polygons
        {E::eAllSame, E::eIndexToDirect, {0, 0}},        // two ids for all same
        {E::eAllSame, E::eDirect, {}},                   // no ids to write
        {E::eByControlPoint, E::eIndexToDirect, {0, 0}}, // no code for the mapping
    };
    for (const Case& c : cases) {
        // A new mesh for each case, so that nothing set or repaired on the layers of one case
        // reaches the next.
        ZozMesh* mesh = TriangleAndQuad();
        Textures(*mesh, 0, E::eAllSame, {0}, 1);
        // The helper sets index-to-direct, so the mode of the case has to be put in afterwards.
        Textures(*mesh, 1, c.mapping, c.ids, 1)->SetReferenceMode(c.reference);
        bool result = true;
        // The record is begun and numbered before the texture part is judged. A layer that does
        // not fit still leaves its LayerIndex, which keeps the numbers of later records in step.
        EXPECT_EQ(Write([&](ZozWriterZoz5& w) { result = w.WriteGeometryLayer(*mesh); }),
                  "GeometryLayer\n  LayerIndex 0\n");
        EXPECT_FALSE(result);
    }
    // A patch's first texture layer has no other place: two layers, two records; by polygon does not fit.
    ZozPatch* patch = ZozPatch::Create(mScene, "");
    // Here layer 0 is expected to have a record, unlike on a mesh, so LayerIndex equals the
    // layer's own number. The second has LayerIndex 1 and no texture part.
    Textures(*patch, 0, E::eAllSame, {0}, 1);
    Textures(*patch, 1, E::eByPolygon, {0}, 1);
    bool result = true;
    EXPECT_EQ(Write([&](ZozWriterZoz5& w) { result = w.WriteGeometryLayer(*patch); }),
              "GeometryLayer\n  LayerIndex 0\n  LayerTextureInfo\n    TextureBlendMode 0\n    TextureId 0\n"
              "    TextureIdCount 1\n    TextureMode 2\nGeometryLayer\n  LayerIndex 1\n");
    EXPECT_FALSE(result);
}

TEST_F(Zoz5GeometryWrite, FindShapeValidIndices)
{
    // Index 2 holds a NaN in both arrays. As a NaN compares unequal to itself, the point is
    // reported as changed although both sides look alike.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZozArray<ZozVector4> first, second;
    for (const ZozVector4& p :
         {ZozVector4(0, 0, 0, 1), ZozVector4(1, 0, 0, 1), ZozVector4(nan, 0, 0, 1), ZozVector4(0, 0, 3, 7)})
        first.Add(p);
    // Against the first array, points 0 and 3 differ only in w, point 1 differs in y, and the
    // fifth has no partner. Only the points that both arrays have can be reported.
    for (const ZozVector4& p : {ZozVector4(0, 0, 0, 0), ZozVector4(1, 0.5, 0, 1), ZozVector4(nan, 0, 0, 1),
                                ZozVector4(0, 0, 3, 1), ZozVector4(9, 9, 9, 9)})
        second.Add(p);
    ZozArray<int> indices;
    // A marker already in the output, which must still be first afterwards. A caller that wants
    // only new indices has to pass an empty array.
    indices.Add(-1);
    ZozWriterZoz5::FindShapeValidIndices(first, second, indices);
    // w is no position; a NaN never equals; the output is appended to.
    ASSERT_EQ(indices.GetCount(), 3);
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 2);
}

TEST_F(Zoz5GeometryWrite, ShapeOffsetsAfterThePivot)
{
    ZozMesh* mesh = Mesh(4);
    ZozShape* shape = ZozShape::Create(mScene, "Up");
    // The shape has as many points as the mesh and only point 2 is moved, by one unit in y. The
    // record should hold that single index and its offset, not four full positions.
    shape->InitControlPoints(4);
    for (int i = 0; i < 4; ++i)
        shape->SetControlPointAt(mesh->GetControlPointAt(i) + (i == 2 ? ZozVector4(0, 1, 0, 0) : ZozVector4()), i);
    ZozShape* same = ZozShape::Create(mScene, "Same");
    same->InitControlPoints(4);
    for (int i = 0; i < 4; ++i)
        same->SetControlPointAt(mesh->GetControlPointAt(i), i);
    ZozShape* other = ZozShape::Create(mScene, "Other");
    other->InitControlPoints(3);
    // The record takes its name from the argument "S" and not from the shape, so all three shapes
    // can be compared with the same expected text.
    auto write = [&](ZozShape& s) { return Write([&](ZozWriterZoz5& w) { w.WriteShape(s, ZozString("S"), *mesh); }); };
    const std::string moved = write(*shape);
    EXPECT_EQ(moved, "Shape \"S\"\n  Indexes 2\n  Normals 0 0 0\n  Vertices 0 1 0\n");
    EXPECT_EQ(mOrder, "Shape\n  Indexes\n  Vertices\n  Normals\n");
    // Writing again gives the same record: the shape is not changed by writing.
    EXPECT_EQ(write(*shape), moved);
    // A shape that moves nothing, or whose point count differs from the mesh (3 against 4), still
    // gets a record. It holds index 0 with zero offsets, so the lists are not empty.
    const char* zero = "Shape \"S\"\n  Indexes 0\n  Normals 0 0 0\n  Vertices 0 0 0\n";
    EXPECT_EQ(write(*same), zero);
    EXPECT_EQ(write(*other), zero);
    ZozAMatrix pivot(ZozVector4(5, 5, 5, 0), ZozVector4(), ZozVector4(2, 2, 2, 0));
    mesh->SetPivot(pivot);
    write(*shape);
    // Both sides take the pivot before they are subtracted. Point 2 of the mesh goes from y 4 to
    // 13 and that of the shape from 5 to 15, so the offset is 2: the scale counts and the move
    // cancels out.
    ExpectNear(Values({"Shape", "Vertices"}), {0, 2, 0});
    // A patch base has no normals to offset.
    ZozPatch* patch = ZozPatch::Create(mScene, "");
    patch->InitControlPoints(2, ZozPatch::eLinear, 2, ZozPatch::eLinear);
    ZozShape* flat = ZozShape::Create(mScene, "Flat");
    flat->InitControlPoints(4);
    EXPECT_EQ(Write([&](ZozWriterZoz5& w) { w.WriteShape(*flat, ZozString("P"), *patch); }),
              "Shape \"P\"\n  Indexes 0\n  Vertices 0 0 0\n");
}

TEST_F(Zoz5GeometryWrite, ShapeNormalOffsets)
{
    ZozMesh* mesh = Mesh(3);
    ZozShape* shape = ZozShape::Create(mScene, "Up");
    shape->InitControlPoints(3);
    // Only point 1 moves, so only index 1 is in the record and only its normal offset is written.
    for (int i = 0; i < 3; ++i)
        shape->SetControlPointAt(mesh->GetControlPointAt(i) + ZozVector4(0, 0, i == 1 ? 1 : 0, 0), i);
    // Mesh and shape get the same normals apart from point 1 of the shape, which has 0.5 in place
    // of 1. The pointers are cast to the common base so that one loop can fill both.
    for (ZozGeometryBase* geometry : {static_cast<ZozGeometryBase*>(mesh), static_cast<ZozGeometryBase*>(shape)}) {
        geometry->InitNormals(3);
        ZozLayerElementArrayTemplate<ZozVector4>* normals = nullptr;
        ASSERT_TRUE(geometry->GetNormals(&normals));
        for (int i = 0; i < 3; ++i)
            normals->SetAt(i, ZozVector4(0, 0, geometry == shape && i == 1 ? 0.5 : 1, 0));
    }
    Write([&](ZozWriterZoz5& w) { w.WriteShape(*shape, ZozString("Up"), *mesh); });
    // The offset is shape minus mesh: 0.5 - 1 gives -0.5.
    ExpectNear(Values({"Shape", "Normals"}), {0, 0, -0.5});
    // By polygon vertex the normals do not follow the points: zeros.
    mesh->GetLayer(0)->GetNormals()->SetMappingMode(E::eByPolygonVertex);
    Write([&](ZozWriterZoz5& w) { w.WriteShape(*shape, ZozString("Up"), *mesh); });
    ExpectNear(Values({"Shape", "Normals"}), {0, 0, 0});
}

TEST_F(Zoz5GeometryWrite, LinksAndSkin)
{
    ZozMesh* mesh = TriangleAndQuad();
    // The cluster's link and its associate model are two different nodes, so the test can tell
    // which name ends up in which record.
    ZozNode* bone = ZozNode::Create(mScene, "bone");
    ZozNode* model = ZozNode::Create(mScene, "model");
    mScene->GetRootNode()->AddChild(bone);
    mScene->GetRootNode()->AddChild(model);
    ZozSkin* skin = ZozSkin::Create(mScene, "");
    ZozCluster* clusters[3];
    // The loop variable is a reference to the pointer, so the new cluster is stored in the array
    // and not in a copy.
    for (ZozCluster*& cluster : clusters) {
        cluster = ZozCluster::Create(mScene, "");
        skin->AddCluster(cluster);
    }
    mesh->AddDeformer(skin);
    ZozCluster& first = *clusters[0];
    first.SetLink(bone);
    // Normalize writes no word.
    first.SetLinkMode(ZozCluster::eNormalize);
    // The count comes first because it sizes both arrays. The writes by index below need that
    // room.
    first.SetControlPointIWCount(2);
    first.GetControlPointIndices()[0] = 4;
    first.GetControlPointIndices()[1] = 1;
    first.GetControlPointWeights()[0] = 0.25;
    first.GetControlPointWeights()[1] = 1;
    first.SetTransformMatrix(ZozAMatrix(ZozVector4(1, 0, 0, 0), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    first.SetTransformLinkMatrix(ZozAMatrix(ZozVector4(0, 2, 0, 0), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    first.SetUserData("id", "data");
    // The second has no link: no record. The third is additive, with an associate model and a parent matrix.
    ZozCluster& third = *clusters[2];
    third.SetLink(bone);
    third.SetLinkMode(ZozCluster::eAdditive);
    third.SetAssociateModel(model);
    // The name set on the cluster differs from the name of the node, "model". The record is
    // expected to carry the cluster's own.
    third.SetAssociateModelName("remembered");
    third.SetTransformAssociateModelMatrix(ZozAMatrix(ZozVector4(0, 0, 3, 0), ZozVector4(), ZozVector4(1, 1, 1, 0)));
    third.SetTransformParentMatrix(ZozAMatrix());
    // Renamed after the link was set: the Link record has to carry the name the node has at the
    // time of writing.
    bone->SetName("renamed");
    bool linked = true;
    // Done before the mesh is written, because this Write replaces mBytes and mOrder as well.
    Write([&](ZozWriterZoz5& w) { linked = w.WriteLink(*clusters[1]); });
    EXPECT_FALSE(linked);
    WriteMesh(*mesh);
    // The links come before the fields of the mesh, so the part up to GeometryVersion holds just
    // them. Two Link records for three clusters show that the unlinked one left no trace, and the
    // first has no Mode.
    EXPECT_EQ(mOrder.substr(0, mOrder.find("GeometryVersion")), "Link\n"
                                                                "  UserData\n"
                                                                "  Indexes\n"
                                                                "  Weights\n"
                                                                "  Transform\n"
                                                                "  TransformLink\n"
                                                                "Link\n"
                                                                "  Mode\n"
                                                                "  UserData\n"
                                                                "  Indexes\n"
                                                                "  Weights\n"
                                                                "  Transform\n"
                                                                "  TransformLink\n"
                                                                "  AssociateModel\n"
                                                                "    Transform\n"
                                                                "  TransformParent\n");
    const std::string written = RecordOutline(mBytes, ZozIO::eBinary32, true);
    // The bare "Indexes" and "Weights" come from the third cluster, which influences no points:
    // the records are there but without values. The match includes the line end, so the first
    // cluster's lists cannot satisfy it.
    for (const char* part : {"Link \"renamed\"\n", "UserData \"id\" \"data\"\n", "Indexes 4 1\n", "Weights 0.25 1\n",
                             "Mode \"Additive\"\n", "AssociateModel \"remembered\"\n", "Indexes\n", "Weights\n"})
        EXPECT_NE(written.find(part), std::string::npos) << part;
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Transform is written relative to the link: the cluster's move (1, 0, 0) seen from a link at
    // (0, 2, 0) gives (1, -2, 0). The move sits in the last four numbers.
    ExpectNear(Values({"Link", "Transform"}), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, 0, 1});
    ExpectNear(Values({"Link", "TransformLink"}), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1});
    // Instance 1 is the third cluster, since the second wrote no record. Its matrices were left
    // unset, and the result is the identity.
    ExpectNear(Values({"Link", "Transform"}, 1), identity);
    ExpectNear(Values({"Link", "AssociateModel", "Transform"}, 1), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1});
    ExpectNear(Values({"Link", "TransformParent"}, 1), identity);
    // The link name is remembered as written.
    EXPECT_STREQ(first.GetLinkName(), "renamed");
}

TEST_F(Zoz5GeometryWrite, NurbsFields)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "");
    mNode->SetNodeAttribute(nurbs);
    mNode->AddMaterial(ZozSurfacePhong::Create(mScene, "a"));
    // The order has to be set before the control points, because the knot vectors get their size
    // there from both the order and the count.
    nurbs->SetOrder(2, 2);
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::ePeriodic);
    nurbs->SetStep(3, 4);
    nurbs->SetSurfaceMode(ZozGeometry::eLowNoNormals);
    for (int i = 0; i < 4; ++i)
        nurbs->SetControlPointAt(ZozVector4(i, 0, 1, 0.5 + i), i);
    ZozAMatrix pivot(ZozVector4(0, 10, 0, 0), ZozVector4(), ZozVector4(1, 1, 1, 0));
    nurbs->SetPivot(pivot);
    const std::string written = Write([&](ZozWriterZoz5& w) { w.WriteNurb(*nurbs); });
    // The open U direction has 2 + 2 = 4 knots, count plus order, and the periodic V direction has
    // one more. The pivot adds 10 to y and leaves w alone, so the first point 0 0 1 0.5 is written
    // as 0 10 1 0.5.
    EXPECT_EQ(written, "Dimensions 2 2\n"
                       "Form \"Open\" \"Periodic\"\n"
                       "KnotVectorU 0 0 0 0\n"
                       "KnotVectorV 0 0 0 0 0\n"
                       "Material \"Material::a\"\n"
                       "  Alpha 1\n"
                       "  Ambient 0.2 0.2 0.2\n"
                       "  Diffuse 0.8 0.8 0.8\n"
                       "  Emissive 0 0 0\n"
                       "  Reflectivity 1\n"
                       "  ShadingModel \"phong\"\n"
                       "  Shininess 20\n"
                       "  Specular 0.2 0.2 0.2\n"
                       "  Version 100\n"
                       "Materials 1\n"
                       "MultiplicityU 1 1\n"
                       "MultiplicityV 1 1\n"
                       "NurbOrder 2 2\n"
                       "NurbVersion 100\n"
                       "Points 0 10 1 0.5 1 10 1 1.5 2 10 1 2.5 3 10 1 3.5\n"
                       "Step 3 4\n"
                       "SurfaceDisplay 1 3 4\n"
                       "Type \"Nurb\"\n");
    // The node's material goes out as its record right after the type, before the surface's fields.
    EXPECT_EQ(mOrder, "Type\nMaterial\n  Version\n  ShadingModel\n  Ambient\n  Diffuse\n  Specular\n  Emissive\n"
                      "  Shininess\n  Alpha\n  Reflectivity\nNurbVersion\nSurfaceDisplay\nNurbOrder\nDimensions\nStep\n"
                      "Form\nPoints\nMultiplicityU\nMultiplicityV\nKnotVectorU\nKnotVectorV\nMaterials\n");
}

TEST_F(Zoz5GeometryWrite, NurbsKnotsNeverReadPastTheirVector)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "");
    // With order 2 and two points in each direction, both knot vectors get four entries. The last
    // one in U is set to 1 to mark where the real knots end.
    nurbs->SetOrder(2, 2);
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::eOpen);
    nurbs->GetUKnotVector()[3] = 1;
    // A larger order afterwards asks for more knots than the vectors hold.
    nurbs->SetOrder(3, 4);
    Write([&](ZozWriterZoz5& w) { w.WriteNurb(*nurbs); });
    // Order 3 asks for 2 + 3 = 5 knots in U: the four that exist, with the 1 in its place, and a 0
    // for the missing one. V asks for 2 + 4 = 6 and gets two zeros added.
    ExpectNear(Values({"KnotVectorU"}), {0, 0, 0, 1, 0});
    ExpectNear(Values({"KnotVectorV"}), {0, 0, 0, 0, 0, 0});
}

TEST_F(Zoz5GeometryWrite, FlippedNurbsWrittenFromACopy)
{
    ZozNurbs* nurbs = ZozNurbs::Create(mScene, "surface");
    mNode->SetNodeAttribute(nurbs);
    mNode->AddMaterial(ZozSurfacePhong::Create(mScene, "a"));
    // Order and count differ between the two directions, so a swap of U and V is visible in the
    // file.
    nurbs->SetOrder(2, 3);
    nurbs->InitControlPoints(2, ZozNurbs::eOpen, 3, ZozNurbs::eOpen);
    for (int i = 0; i < 6; ++i)
        nurbs->SetControlPointAt(ZozVector4(i, 0, 0, 1), i);
    nurbs->SetApplyFlipUV(true);
    // A skin and a blend shape: the copy's clones of them go with it.
    ZozSkin* skin = ZozSkin::Create(mScene, "");
    ZozCluster* cluster = ZozCluster::Create(mScene, "");
    cluster->SetLink(mNode);
    skin->AddCluster(cluster);
    nurbs->AddDeformer(skin);
    ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "");
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "");
    ZozShape* shape = ZozShape::Create(mScene, "Up");
    shape->InitControlPoints(6);
    ASSERT_TRUE(channel->AddTargetShape(shape, 100));
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    nurbs->AddDeformer(blendShape);
    // Taken once everything has been created. The two calls to Write below run their bodies four
    // times, so four flipped copies with their clones have to be gone when the count is compared.
    const int objects = mManager->GetObjectCount();
    Write([&](ZozWriterZoz5& w) { w.WriteNurb(*nurbs); });
    // Dimensions and order are both swapped: 2 by 3 in the scene, 3 by 2 in the file. The number
    // of points stays 6, which gives 24 numbers.
    ExpectNear(Values({"Dimensions"}), {3, 2});
    ExpectNear(Values({"NurbOrder"}), {3, 2});
    EXPECT_EQ(Values({"Points"}).size(), 24u);
    // The link still names the scene's node, so the cloned cluster of the copy kept its link.
    EXPECT_NE(Write([&](ZozWriterZoz5& w) { w.WriteNurb(*nurbs); }).find("Link \"node\""), std::string::npos);
    // The shape's points were never set. The surface points have x from 0 to 5, so five of the six
    // differ and the one at the origin is left out.
    EXPECT_EQ(Values({"Shape", "Indexes"}).size(), 5u);
    // The node's materials still count, the copy is gone and the scene's NURBS is untouched.
    ExpectNear(Values({"Materials"}), {1});
    // A copy, or a clone of its skin, cluster, blend shape, channel or shape, that stayed behind
    // would raise this count.
    EXPECT_EQ(mManager->GetObjectCount(), objects);
    // Only the copy's own clones went: the scene's deformers keep theirs.
    ASSERT_EQ(nurbs->GetDeformerCount(ZozDeformer::eBlendShape), 1);
    ASSERT_EQ(blendShape->GetBlendShapeChannel(0), channel);
    EXPECT_EQ(channel->GetTargetShape(0), shape);
    EXPECT_STREQ(shape->GetName(), "Up");
    EXPECT_EQ(skin->GetCluster(0), cluster);
    EXPECT_EQ(nurbs->GetUCount(), 2);
    EXPECT_TRUE(nurbs->GetApplyFlipUV());
}

TEST_F(Zoz5GeometryWrite, PatchFields)
{
    ZozPatch* patch = ZozPatch::Create(mScene, "");
    mNode->SetNodeAttribute(patch);
    // The type for V is a value outside the enumeration. It has no word, so PatchType below holds
    // "BSpline" for U alone, where a NURBS writes two words for its Form.
    patch->InitControlPoints(2, ZozPatch::eBSpline, 1, ZozPatch::EType(7));
    patch->SetStep(2, 5);
    patch->SetClosed(true, false);
    patch->SetUCapped(false, true);
    patch->SetVCapped(true, true);
    // The w of 9 should not reach the file: a patch writes three numbers per point, a NURBS four.
    patch->SetControlPointAt(ZozVector4(1, 2, 3, 9), 0);
    patch->SetControlPointAt(ZozVector4(4, 5, 6, 9), 1);
    EXPECT_EQ(Write([&](ZozWriterZoz5& w) { w.WritePatch(*patch); }), "Closed 1 0\n"
                                                                      "Dimensions 2 1\n"
                                                                      "Materials 0\n"
                                                                      "PatchType \"BSpline\"\n"
                                                                      "PatchVersion 100\n"
                                                                      "Points 1 2 3 4 5 6\n"
                                                                      "Step 2 5\n"
                                                                      "SurfaceDisplay 4 2 5\n"
                                                                      "Type \"Patch\"\n"
                                                                      "UCapped 0 1\n"
                                                                      "VCapped 1 1\n");
    // Points come almost last and Materials after them. The node has no material, so that record
    // holds 0, against 1 for the NURBS whose node has one.
    EXPECT_EQ(mOrder,
              "Type\nPatchVersion\nSurfaceDisplay\nPatchType\nDimensions\nStep\nClosed\nUCapped\nVCapped\nPoints\n"
              "Materials\n");
}

TEST_F(Zoz5GeometryWrite, ShapeNamesAroundAWrite)
{
    // A patch two levels down with two shapes, and a mesh with one; the take animates the patch's first shape.
    ZozNode* parent = ZozNode::Create(mScene, "parent");
    mScene->GetRootNode()->AddChild(parent);
    ZozNode* child = ZozNode::Create(mScene, "child");
    parent->AddChild(child);
    ZozPatch* patch = ZozPatch::Create(mScene, "");
    child->SetNodeAttribute(patch);
    // Two control points, the same as the mesh below, but every shape is still sized from its own
    // base in the loop.
    patch->InitControlPoints(2, ZozPatch::eLinear, 1, ZozPatch::eLinear);
    ZozMesh* mesh = Mesh(2);
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take 001");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "base");
    ZozShape* shapes[3];
    ZozBlendShapeChannel* channels[3];
    const char* names[3] = {"Smile", "Frown", "Blink"};
    for (int i = 0; i < 3; ++i) {
        ZozGeometry* base = i < 2 ? static_cast<ZozGeometry*>(patch) : mesh;
        // The first pass creates the patch's blend shape and the second finds it again, so both
        // shapes hang on one deformer. The third pass creates another for the mesh.
        ZozBlendShape* blendShape = base->GetDeformerCount(ZozDeformer::eBlendShape) > 0
                                        ? static_cast<ZozBlendShape*>(base->GetDeformer(0, ZozDeformer::eBlendShape))
                                        : ZozBlendShape::Create(mScene, "");
        // The count is still 0 when the blend shape was created just above, so it is attached
        // exactly once.
        if (base->GetDeformerCount(ZozDeformer::eBlendShape) == 0)
            base->AddDeformer(blendShape);
        channels[i] = ZozBlendShapeChannel::Create(mScene, "");
        shapes[i] = ZozShape::Create(mScene, names[i]);
        shapes[i]->InitControlPoints(base->GetControlPointsCount());
        ASSERT_TRUE(channels[i]->AddTargetShape(shapes[i], 100));
        ASSERT_TRUE(blendShape->AddBlendShapeChannel(channels[i]));
    }
    // Only the channel of the first shape gets a curve node. That node is where the shape's own
    // name is kept while the shape carries its numbered one.
    ZozAnimCurveNode* curveNode = layer->CreateCurveNode(channels[0]->DeformPercent);
    ASSERT_NE(curveNode, nullptr);

    std::string written;
    Write([&](ZozWriterZoz5& w) {
        // Converting and reverting both happen inside the body, so that its second run again
        // starts from the name "Smile". The patch's shapes are numbered, animated or not, while
        // the shape on the mesh keeps its name.
        w.ConvertShapeNamesToV5Format(mScene->GetRootNode());
        EXPECT_STREQ(shapes[0]->GetName(), "Shape 01");
        EXPECT_STREQ(shapes[1]->GetName(), "Shape 02");
        EXPECT_STREQ(shapes[2]->GetName(), "Blink");
        EXPECT_STREQ(curveNode->GetName(), "Smile");
        // Has to stand between the two calls, because the Shape records take whatever name the
        // shapes have at this moment.
        w.WritePatch(*patch);
        w.RevertShapeNamesToV6Format(mScene->GetRootNode());
    });
    // The names are read from the file's bytes because the scene already has the animated shape's
    // own name back.
    EXPECT_NE(RecordOutline(mBytes, ZozIO::eBinary32, true).find("Shape \"Shape 01\""), std::string::npos);
    EXPECT_NE(RecordOutline(mBytes, ZozIO::eBinary32, true).find("Shape \"Shape 02\""), std::string::npos);
    // The animated shape and its curve node get their names back.
    EXPECT_STREQ(shapes[0]->GetName(), "Smile");
    EXPECT_STREQ(curveNode->GetName(), "Shape 01 (Shape)");
    EXPECT_STREQ(shapes[2]->GetName(), "Blink");
}

TEST_F(Zoz5GeometryWrite, WholeWriteCarriesTheGeometryInItsModels)
{
    ZozMesh* mesh = TriangleAndQuad();
    ZozNode* other = ZozNode::Create(mScene, "surface");
    mScene->GetRootNode()->AddChild(other);
    ZozPatch* patch = ZozPatch::Create(mScene, "");
    other->SetNodeAttribute(patch);
    patch->InitControlPoints(2, ZozPatch::eLinear, 1, ZozPatch::eLinear);
    ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "");
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "");
    ZozShape* shape = ZozShape::Create(mScene, "Bulge");
    shape->InitControlPoints(2);
    ASSERT_TRUE(channel->AddTargetShape(shape, 100));
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    patch->AddDeformer(blendShape);
    // The curve node gives the shape's name somewhere to wait during the write, as in the test
    // before. The check of "Bulge" at the end depends on it.
    ZozAnimLayer::Create(ZozAnimStack::Create(mScene, "Take 001"), "base")->CreateCurveNode(channel->DeformPercent);

    MemoryStream stream;
    {
        // Here the writer opens and closes its own file, so nothing is lent to it. Converting and
        // restoring the shape names is left to Write as well.
        ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
        ASSERT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(mScene)) << mExporter->GetStatus().GetErrorString();
        EXPECT_TRUE(writer.FileClose());
    }
    // The full outline keeps its indentation, so the two spaces in the expected parts show that
    // the fields are inside a "Model" block and not beside it.
    const std::string outline = RecordOutline(stream.mBytes, ZozIO::eBinary32, true);
    for (const char* part :
         {"Model \"Model::node\"\n", "  GeometryVersion 123\n", "  PolygonVertexIndex 0 1 -3 2 3 4 -6\n",
          "Model \"Model::surface\"\n", "  Shape \"Shape 01\"\n", "  Type \"Patch\"\n"})
        EXPECT_NE(outline.find(part), std::string::npos) << part << "\n" << outline;
    // The shape's own name is back once the write is done.
    EXPECT_STREQ(shape->GetName(), "Bulge");
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
}

} // namespace
} // namespace zudavi_test
