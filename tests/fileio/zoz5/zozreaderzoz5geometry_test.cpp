// Mesh, layer, link, NURBS, patch and shape records of ZOZ 5 files, with the checks that keep bad values out.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <cmath>
#include <functional>

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zoztexture.h"

using namespace zudavi;
using E = zudavi::ZozLayerElement;

namespace zudavi_test {
namespace {

// The corners of a unit square, points 0 to 3, so an index of 4 or more is out of range in the
// tests that use it.
const char kQuadPoints[] = "\tVertices: 0,0,0, 1,0,0, 1,1,0, 0,1,0\n";
// One texture record with an empty block. Tests that expect diffuse UVs put it in the model, as
// UVs without a texture aren't kept. Repeating it gives several textures of the same name.
const char kTexture[] = "\tTexture: \"Texture::T\" {\n\t}\n";

// Two ways lead to a mesh here. ReadOne runs a whole import and returns what ended up on the node.
// ReadMeshDirect stops after the mesh reader, for tests that look at textures while they are still
// on the layers. The static helpers turn the results into text, so that a whole array can be
// compared at once and a failure shows all of it.
class Zoz5GeometryTest : public Zoz5ReadTest
{
protected:
    // What the records give, before the scene check repairs or reports it.
    void SetUp() override
    {
        Zoz5ReadTest::SetUp();
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
    }
    // The attribute of node "N" in a flat file holding only it.
    template <typename T = ZozMesh> T* ReadOne(const std::string& body)
    {
        // The import itself is expected to succeed even for bad records: these are reported
        // through the status, and callers look at that and at the attribute.
        EXPECT_TRUE(Read(Zoz5Ascii(Zoz5Model("N", body)))) << Message();
        ZozNode* node = Node("N");
        // The cast isn't checked, so T has to agree with the "Type" in the body. Null means that
        // the node is missing or that its attribute was refused.
        return node ? static_cast<T*>(node->GetNodeAttribute()) : nullptr;
    }
    // The mesh of a model block read by the mesh reader alone, before the scene's post-processing moves its
    // textures to materials.
    ZozMesh* ReadMeshDirect(const std::string& body)
    {
        // The stream is opened on this memory, so the string is declared before the stream and
        // outlives it.
        std::string bytes = Zoz5Ascii(Zoz5Model("N", body));
        // The stream gets a status of its own. Status() is then left for the reader alone, and is
        // cleared before it starts, so what a test finds there comes from reading the mesh.
        ZozStatus lent;
        ZozIO io(ZozIO::eBinary32, lent);
        EXPECT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, true));
        // The flag marks the stream as holding the old layout, which this function has to say
        // itself because no importer has looked at the file.
        io.SetIsBeforeVersion6(true);
        // ReadMesh takes its fields from the block that is open, so the stream is moved inside the
        // model first.
        EXPECT_TRUE(io.FieldReadBegin("Model"));
        EXPECT_TRUE(io.FieldReadBlockBegin());
        Status().Clear();
        ZozReaderZoz5 reader(*mManager, *mImporter, 0, Status());
        reader.mIO = &io;
        // The manager holds the mesh, so it is still there after the local reader and stream are
        // gone.
        ZozMesh* mesh = ZozMesh::Create(mManager, "");
        const bool read = reader.ReadMesh(*mesh);
        // The stream is a local of this function and only lent to the reader, so it is taken back
        // before the reader is destroyed.
        reader.mIO = nullptr;
        return read ? mesh : nullptr;
    }
    // Writes corners with commas and polygons with bars, as in "0,1,2|2,3,4,5". A mesh without
    // polygons gives an empty string.
    static std::string Polygons(ZozMesh& mesh)
    {
        std::string text;
        for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
            text += p ? "|" : "";
            for (int c = 0; c < mesh.GetPolygonSize(p); ++c)
                text += (c ? "," : "") + std::to_string(mesh.GetPolygonVertex(p, c));
        }
        return text;
    }
    // Works on index arrays of any layer element, since it needs no more than GetCount and GetAt.
    template <typename A> static std::string Ints(const A& array)
    {
        std::string text;
        for (int i = 0; i < array.GetCount(); ++i)
            text += (i ? "," : "") + std::to_string(array.GetAt(i));
        return text;
    }
};

// A negative index closes its polygon and stands for -index - 1, so -3 is point 2 and -6 is point
// 5. Each index, closing or not, has to lie within the points, or the whole mesh is refused.
TEST_F(Zoz5GeometryTest, PolygonsAndPoints)
{
    struct Case
    {
        const char* mFields;
        // Compared for accepted meshes alone; the 0 in the refused cases isn't used.
        int mPoints;
        const char* mPolygons; // null: the mesh is refused
    };
    // The first row is the plain case: 0,1,-3 closes a triangle and 2,3,4,-6 a quad. In the second
    // no index is negative, and the end of the record closes the polygon. The next two have values
    // left over: seven make two points, and two make none. The last three each go out of range:
    // the smallest int, which can't be negated, then -4, which means point 3 of three, then a
    // plain 3 in the middle.
    const Case cases[] = {
        {"\tVertices: 0,0,0,1,0,0,2,0,0,3,0,0,4,0,0,5,0,0\n\tPolygonVertexIndex: 0,1,-3,2,3,4,-6\n", 6,
         "0,1,2|2,3,4,5"},
        {"\tVertices: 0,0,0,1,0,0,2,0,0\n\tPolygonVertexIndex: 0,1,2\n", 3, "0,1,2"},
        {"\tVertices: 0,0,0,1,0,0,2\n", 2, ""},
        {"\tVertices: 0,0\n", 0, ""},
        {"\tVertices: 0,0,0,1,0,0,2,0,0\n\tPolygonVertexIndex: 0,1,-2147483648\n", 0, nullptr},
        {"\tVertices: 0,0,0,1,0,0,2,0,0\n\tPolygonVertexIndex: 0,1,-4\n", 0, nullptr},
        {"\tVertices: 0,0,0,1,0,0,2,0,0\n\tPolygonVertexIndex: 0,3,-2\n", 0, nullptr},
    };
    for (const Case& c : cases) {
        ZozMesh* mesh = ReadOne(c.mFields);
        // A refused mesh leaves its node without an attribute, and the message names the array
        // that was at fault.
        if (!c.mPolygons) {
            EXPECT_EQ(mesh, nullptr) << c.mFields;
            EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange) << c.mFields;
            EXPECT_EQ(Message(), "Bad value in array (PolygonVertexIndex) would cause an out of bounds access");
            continue;
        }
        ASSERT_NE(mesh, nullptr) << c.mFields;
        EXPECT_EQ(mesh->GetControlPointsCount(), c.mPoints) << c.mFields;
        EXPECT_EQ(Polygons(*mesh), c.mPolygons) << c.mFields;
    }
    // Checks the values beside a cut-off remainder: of the seven numbers the last is dropped, and
    // point 1 is still 4,5,6.
    ZozMesh* mesh = ReadOne("\tVertices: 1,2,3,4,5,6,7\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_DOUBLE_EQ(mesh->GetControlPointAt(1).mData[2], 6.0);
}

// Covers the per-point and per-polygon data of the old layout, first with counts that fit and one
// bad index, then with counts that don't.
TEST_F(Zoz5GeometryTest, NormalsGroupsAndColours)
{
    // There are four normals for four points, and two groups for two polygons. The two colours are
    // used through four indices, one for each point, of which the 5 is out of range.
    ZozMesh* mesh = ReadOne(std::string(kQuadPoints) +
                            "\tPolygonVertexIndex: 0,1,-3,0,2,-4\n\tNormals: 0,0,1, 0,0,1, 0,1,0, 1,0,0\n"
                            "\tPolygonGroup: 4,7\n\tVertexColorInfo: {\n\t\tVersion: 100\n"
                            "\t\tMappingInformationType: \"ByVertice\"\n\t\tColors: 1,0,0,1, 0,1,0,1\n"
                            "\t\tColorIndex: 0,1,5,1\n\t}\n");
    ASSERT_NE(mesh, nullptr);
    ZozLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer->GetNormals(), nullptr);
    EXPECT_EQ(layer->GetNormals()->GetMappingMode(), E::eByControlPoint);
    EXPECT_DOUBLE_EQ(layer->GetNormals()->GetDirectArray().GetAt(3).mData[0], 1.0);
    EXPECT_EQ(mesh->GetPolygonGroup(1), 7);
    EXPECT_EQ(Ints(layer->GetPolygonGroups()->GetIndexArray()), "4,7");
    ZozLayerElementVertexColor* colors = layer->GetVertexColors();
    EXPECT_EQ(colors->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(colors->GetDirectArray().GetCount(), 2);
    // The index outside the colours became 0.
    EXPECT_EQ(Ints(colors->GetIndexArray()), "0,1,0,1");
    // Replacing the index doesn't fail the read, but it does leave an error in the status.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);

    // Groups of the wrong count are ignored; colours not matching the points are dropped.
    mesh = ReadOne(std::string(kQuadPoints) +
                   "\tPolygonVertexIndex: 0,1,-3\n\tPolygonGroup: 4,7\n\tVertexColorInfo: {\n"
                   "\t\tMappingInformationType: \"ByVertice\"\n\t\tColors: 1,0,0,1,0,1,0,1,9,9\n\t}\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPolygonGroup(0), 0);
    // Two groups were given for a single polygon. No element is made, and the polygon reports the
    // default group 0.
    EXPECT_EQ(mesh->GetLayer(0)->GetPolygonGroups(), nullptr);
    // The ten values hold two whole colours where four points need four. The element itself stays
    // on the layer, with nothing in it.
    EXPECT_EQ(mesh->GetLayer(0)->GetVertexColors()->GetDirectArray().GetCount(), 0);
}

// An index into the materials has to name one of the model's own, so the outcome depends on how
// many material records the model has.
TEST_F(Zoz5GeometryTest, MaterialAssignment)
{
    // Three polygons, so a "ByPolygon" assignment needs three indices.
    const std::string polygons = std::string(kQuadPoints) + "\tPolygonVertexIndex: 0,1,-3,0,2,-4,1,2,-4\n";
    ZozMesh* mesh = ReadOne("\tMaterial: \"Material::A\" {\n\t}\n\tMaterial: \"Material::B\" {\n\t}\n" + polygons +
                            "\tMaterialAssignation: \"ByPolygon\"\n\tMaterials: 1,0,2\n");
    ASSERT_NE(mesh, nullptr);
    ZozLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), E::eByPolygon);
    EXPECT_EQ(materials->GetDirectArray().GetCount(), 2);
    // There are two materials, so the 2 for the last polygon is out of range and becomes 0, with
    // an error in the status.
    EXPECT_EQ(Ints(materials->GetIndexArray()), "1,0,0");
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);

    // Without materials the index-to-direct element goes.
    mesh = ReadOne(polygons + "\tMaterialAssignation: \"ByPolygon\"\n\tMaterials: 0,0,0\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr);
    // Unlike a bad index, an assignment in a model without materials is dropped with no error.
    EXPECT_FALSE(Status().Error());
}

// The record says "ByPolygon" but holds an index for each corner of the triangle, and the element
// is stored by polygon vertex. Three UVs are given, so the index 7 is replaced by 0.
TEST_F(Zoz5GeometryTest, DiffuseUVs)
{
    const std::string fields = std::string(kQuadPoints) +
                               "\tPolygonVertexIndex: 0,1,-3\n\tGeometryUVInfo: {\n\t\tVersion: 240\n"
                               "\t\tMappingInformationType: \"ByPolygon\"\n\t\tTextureUV: 0,0,1,0,1,1\n"
                               "\t\tTextureUVVerticeIndex: 2,1,7\n\t}\n";
    // Read directly, because a whole import would move the texture to a material and the last
    // check on this mesh looks for it on the layer.
    ZozMesh* mesh = ReadMeshDirect(kTexture + fields);
    ASSERT_NE(mesh, nullptr);
    ZozLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(E::eTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->GetMappingMode(), E::eByPolygonVertex);
    EXPECT_EQ(uvs->GetDirectArray().GetCount(), 3);
    EXPECT_DOUBLE_EQ(uvs->GetDirectArray().GetAt(2).mData[1], 1.0);
    EXPECT_EQ(Ints(uvs->GetIndexArray()), "2,1,0");
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);
    // The texture goes to layer 0 when the model has no extra layer.
    EXPECT_EQ(mesh->GTC(0, E::eTextureDiffuse), 1);

    // The same fields without the texture record give no diffuse UVs at all.
    mesh = ReadOne(fields);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(E::eTextureDiffuse), nullptr);
}

// The legacy words for UVs per face, without "MappingInformationType": the values are stored by polygon, one per
// polygon, whatever the field holds beyond. Written by the record stream and by hand, read the whole way.
TEST_F(Zoz5GeometryTest, LegacyFaceUVsStayByPolygon)
{
    // The word is written once by a call on the stream and once as text. The two have to say the
    // same thing, as both files are held to the same expectations.
    struct Case
    {
        const char* mLabel;
        std::function<void(ZozIO&)> mWord;
        const char* mText;
    };
    const Case kCases[] = {
        {"TextureType", [](ZozIO& io) { io.FieldWriteC("TextureType", "ByFace"); }, "\t\tTextureType: \"ByFace\"\n"},
        {"UVType", [](ZozIO& io) { io.FieldWriteI("UVType", 2); }, "\t\tUVType: 2\n"},
    };
    for (const Case& c : kCases) {
        // Builds the same model as the text below: one texture, the four points, two triangles and
        // the UV block.
        const std::string binary = Zoz5Binary(5800, [&](ZozIO& io) {
            Zoz5WriteModel(io, "N", [&](ZozIO& model) {
                model.FieldWriteBegin("Texture");
                model.FieldWriteS("Texture::T");
                model.FieldWriteBlockBegin();
                model.FieldWriteBlockEnd();
                model.FieldWriteEnd();
                const double points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
                model.FieldWriteDn("Vertices", points, 12);
                // The indices go one by one into a single open field, whereas the points and UVs
                // are written as whole arrays.
                model.FieldWriteBegin("PolygonVertexIndex");
                for (int index : {0, 1, -3, 0, 2, -4})
                    model.FieldWriteI(index);
                model.FieldWriteEnd();
                model.FieldWriteBegin("GeometryUVInfo");
                model.FieldWriteBlockBegin();
                c.mWord(model);
                // Three UV pairs for two polygons: the pair of 9s is the surplus that must not be
                // stored. The fractions are exact in binary, so the text and the binary file give
                // equal numbers.
                const double uvs[] = {0.25, 0.5, 0.75, 1.0, 9.0, 9.0};
                model.FieldWriteDn("TextureUV", uvs, 6);
                model.FieldWriteBlockEnd();
                model.FieldWriteEnd();
            });
        });
        const std::string text = Zoz5Ascii(Zoz5Model("N", std::string(kTexture) + kQuadPoints +
                                                              "\tPolygonVertexIndex: 0,1,-3,0,2,-4\n"
                                                              "\tGeometryUVInfo: {\n" +
                                                              c.mText + "\t\tTextureUV: 0.25,0.5,0.75,1,9,9\n\t}\n"));
        // Each word is checked in both encodings through the whole import, after which the UVs
        // still have to be on layer 0.
        for (const std::string* bytes : {&binary, &text}) {
            ASSERT_TRUE(Read(*bytes)) << c.mLabel << Message();
            ZozMesh* mesh = Node("N") ? Node("N")->GetMesh() : nullptr;
            ASSERT_TRUE(mesh && mesh->GetLayer(0)) << c.mLabel;
            ZozLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(E::eTextureDiffuse);
            ASSERT_NE(uvs, nullptr) << c.mLabel;
            EXPECT_EQ(uvs->GetMappingMode(), E::eByPolygon) << c.mLabel;
            EXPECT_EQ(uvs->GetReferenceMode(), E::eDirect) << c.mLabel;
            // One UV for each of the two triangles, (0.25, 0.5) and (0.75, 1). A count of 3 would
            // mean that the surplus was kept, and 6 that the UVs had been spread over the corners.
            ASSERT_EQ(uvs->GetDirectArray().GetCount(), 2) << c.mLabel;
            EXPECT_DOUBLE_EQ(uvs->GetDirectArray().GetAt(0).mData[1], 0.5) << c.mLabel;
            EXPECT_DOUBLE_EQ(uvs->GetDirectArray().GetAt(1).mData[0], 0.75) << c.mLabel;
        }
    }
}

// Each GeometryLayer adds a layer after layer 0, so two of them make three. The first has its own
// ids for textures and UVs; the second uses one texture for everything and claims far more UVs
// than it has.
TEST_F(Zoz5GeometryTest, ExtraTextureLayers)
{
    std::string textures;
    for (int i = 0; i < 3; ++i)
        textures += kTexture;
    // Four triangles, to match the four texture ids and the four UV ids of the first extra layer.
    const std::string polygons = "\tPolygonVertexIndex: 0,1,-3,0,2,-4,1,2,-4,0,1,-4\n";
    ZozMesh* mesh = ReadMeshDirect(textures + kQuadPoints + polygons +
                                   "\tGeometryLayer: {\n\t\tLayerIndex: 0\n\t\tLayerTextureInfo: {\n"
                                   "\t\t\tTextureMode: 6\n\t\t\tTextureId: 2,0,2,1\n\t\t\tUVMode: 4\n\t\t\tUVCount: 3\n"
                                   "\t\t\tUV: 0,0,1,0,1,1\n\t\t\tUVId: 0,1,3,2\n\t\t}\n\t}\n"
                                   "\tGeometryLayer: {\n\t\tLayerTextureInfo: {\n\t\t\tTextureMode: 2\n"
                                   "\t\t\tTextureId: 1\n\t\t\tUVMode: 3\n\t\t\tUVCount: 2000000000\n\t\t\tUV: 0,0\n"
                                   "\t\t}\n\t}\n");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    ZozLayerElementTexture* layered = mesh->GetLayer(1)->GetTextures(E::eTextureDiffuse);
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->GetMappingMode(), E::eByPolygon);
    // The ids 2,0,2,1 are renumbered in the order in which they first appear: 2 takes slot 0, 0
    // takes slot 1, the second 2 finds slot 0 again, and 1 takes slot 2. The direct array
    // therefore holds the textures in the order 2,0,1.
    EXPECT_EQ(Ints(layered->GetIndexArray()), "0,1,0,2");
    ZozTexture* first = layered->GetDirectArray().GetAt(0);
    EXPECT_EQ(layered->GetDirectArray().GetCount(), 3);
    // The three texture records share one name and still become separate textures.
    EXPECT_NE(first, layered->GetDirectArray().GetAt(1));
    ZozLayerElementUV* uvs = mesh->GetLayer(1)->GetUVs(E::eTextureDiffuse);
    EXPECT_EQ(uvs->GetReferenceMode(), E::eIndexToDirect);
    // UV ids aren't renumbered. There are three UVs, so the 3 is out of range and becomes 0, while
    // the rest stay as they are.
    EXPECT_EQ(Ints(uvs->GetIndexArray()), "0,1,0,2");
    // A count field claiming more than its record holds reads what is there.
    EXPECT_EQ(mesh->GetLayer(2)->GetUVs(E::eTextureDiffuse)->GetDirectArray().GetCount(), 1);
    // The layer's single texture id serves the whole mesh.
    EXPECT_EQ(mesh->GetLayer(2)->GetTextures(E::eTextureDiffuse)->GetMappingMode(), E::eAllSame);
}

// The texture id on the model itself is the one far out of range; the id in the extra layer is a
// small one.
TEST_F(Zoz5GeometryTest, OldTextureLayersStayWithinTheModelTextures)
{
    // Two texture layers and ids far beyond the model's two textures: the correction stops at them.
    ZozMesh* mesh = ReadMeshDirect(std::string(kTexture) + kTexture + kQuadPoints +
                                   "\tGeometryVersion: 123\n\tPolygonVertexIndex: 0,1,-3\n"
                                   "\tTextureMode: \"ByPolygon\"\n\tTextureId: 2000000000\n"
                                   "\tGeometryLayer: {\n\t\tLayerTextureInfo: {\n\t\t\tTextureMode: 2\n"
                                   "\t\t\tTextureId: 1\n\t\t}\n\t}\n");
    ASSERT_NE(mesh, nullptr);
    ZozLayerElementTexture* textures = mesh->GetLayer(0)->GetTextures(E::eTextureDiffuse);
    ASSERT_NE(textures, nullptr);
    // The mesh has one triangle and so one index. The id of 2000000000 ends up as 0, which points
    // at the one texture in the array, and the status keeps the error.
    EXPECT_EQ(Ints(textures->GetIndexArray()), "0");
    EXPECT_EQ(textures->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);
}

// Link records become clusters of a single skin, in file order. The first has all its fields, the
// second has just a mode, and the third has no block at all.
TEST_F(Zoz5GeometryTest, LinksMakeOneSkin)
{
    // There are three indices but two weights, and the 9 is beyond the four points. The matrices
    // are pure translations, held in the last row: (1,-2,0) for the transform, (0,2,0) for the
    // link and (0,0,3) for the associate model.
    const std::string link = "\tLink: \"Model::Bone\" {\n\t\tMode: \"ADDITIVE\"\n\t\tUserData: \"id\", \"data\"\n"
                             "\t\tIndexes: 0,3,9\n\t\tWeights: 0.5,1\n"
                             "\t\tTransform: 1,0,0,0,0,1,0,0,0,0,1,0,1,-2,0,1\n"
                             "\t\tTransformLink: 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1\n"
                             "\t\tAssociateModel: \"Model::Bone\" {\n"
                             "\t\t\tTransform: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,3,1\n\t\t}\n\t}\n";
    // The links stand before the points in the model, and the bone comes after the model. Checking
    // the indices and finding the bone therefore can't depend on the order in the file.
    const std::string file = Zoz5Ascii(Zoz5Model("N", link +
                                                          "\tLink: \"Model::Bone\" {\n\t\tMode: \"Normalize\"\n"
                                                          "\t}\n\tLink: \"Bone\"\n" +
                                                          kQuadPoints) +
                                       Zoz5Model("Bone"));
    ASSERT_TRUE(Read(file)) << Message();
    ZozMesh* mesh = static_cast<ZozMesh*>(Node("N")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 1);
    ZozSkin* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0, ZozDeformer::eSkin));
    // Each record makes its own cluster, although all three name the same bone.
    ASSERT_EQ(skin->GetClusterCount(), 3);
    ZozCluster* cluster = skin->GetCluster(0);
    EXPECT_STREQ(cluster->GetLinkName(), "Bone");
    // The mode was written in capitals, so the case of the word doesn't matter.
    EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive);
    EXPECT_STREQ(cluster->GetUserData(), "data");
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(cluster->GetControlPointIndices()[2], 0); // 9 is outside the four points
    EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[1], 1.0);
    // The third weight is absent from the record and reads as 0.
    EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[2], 0.0);
    ZozAMatrix transform, associate;
    cluster->GetTransformMatrix(transform);
    // The transform is stored relative to the link, so the two are combined on reading: (1,-2,0)
    // and (0,2,0) give (1,0,0).
    EXPECT_NEAR(transform.GetT().mData[0], 1.0, 1e-12);
    EXPECT_NEAR(transform.GetT().mData[1], 0.0, 1e-12);
    cluster->GetTransformAssociateModelMatrix(associate);
    // The associate matrix is combined with the link's in the same way: (0,0,3) and (0,2,0) give
    // (0,2,3).
    EXPECT_NEAR(associate.GetT().mData[1], 2.0, 1e-12);
    EXPECT_NEAR(associate.GetT().mData[2], 3.0, 1e-12);
    EXPECT_EQ(skin->GetCluster(1)->GetLinkMode(), ZozCluster::eNormalize);
    // A link without a block, and without the "Model::" prefix, still makes a cluster, with no
    // points in it.
    EXPECT_EQ(skin->GetCluster(2)->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(cluster->GetLink(), Node("Bone"));
}

// The grid size, the order, the forms, the number of values and the weights are checked against
// each other. A bad record still gives an attribute: what tells the cases apart is the message and
// whether control points were allocated.
TEST_F(Zoz5GeometryTest, NurbsRecords)
{
    // The type field makes the import create a NURBS attribute, which the cast in ReadOne relies
    // on.
    auto nurb = [](const std::string& fields) { return "\tType: \"Nurb\"\n" + fields; };
    // Writes n numbers, where every fourth is the weight w and the others are 0. A count that
    // isn't a multiple of four cuts the last point short.
    auto points = [](int n, const char* w) {
        std::string text = "\tPoints: ";
        for (int i = 0; i < n; ++i)
            text += std::string(i ? "," : "") + ((i % 4 == 3) ? w : "0");
        return text + "\n";
    };
    // 3 by 4 points with four values each need 48 numbers, the count that the good cases use.
    const std::string grid = "\tNurbOrder: 2,2\n\tDimensions: 3,4\n";
    struct Case
    {
        std::string mFields;
        const char* mMessage; // "" for none
        int mPoints;
    };
    // With 52 numbers the grid is allocated and the surplus is reported. The two weights show that
    // the limit itself, 0.00001, is refused and a value just above it accepted. The dimensions of
    // 2000000000 have a product that doesn't fit in an int. The order of 100000 fails even though
    // 16 numbers are right for 2 by 2 points. A short knot vector is reported after the points are
    // in place.
    const Case cases[] = {
        {grid + "\tForm: \"Open\",\"Periodic\"\n" + points(48, "1"), "", 12},
        // Too few values for the grid: nothing is allocated.
        {grid + points(47, "1"), "Control point definition error (wrong number of data)", 0},
        {grid + points(52, "1"), "Control point definition error (wrong number of data)", 12},
        {grid + points(48, "0.00001"), "Weight must be greater than 0 (invalid data)", 12},
        {grid + points(48, "0.0000101"), "", 12},
        {grid + "\tForm: \"Periodic\",\"Spiral\"\n" + points(48, "1"), "Type of nurb unknown", 12},
        {"\tDimensions: 2000000000,2000000000\n" + points(16, "1"),
         "Control point definition error (wrong number of data)", 0},
        {"\tNurbOrder: 100000,2\n\tDimensions: 2,2\n" + points(16, "1"),
         "Control point definition error (wrong number of data)", 0},
        {grid + points(48, "1") + "\tKnotVectorU: 1,2\n", "U knot vector definition error (wrong number of data)", 12},
    };
    for (const Case& c : cases) {
        ZozNurbs* nurbs = ReadOne<ZozNurbs>(nurb(c.mFields));
        ASSERT_NE(nurbs, nullptr) << c.mFields;
        EXPECT_EQ(nurbs->GetControlPointsCount(), c.mPoints) << c.mFields;
        EXPECT_EQ(Message(), c.mMessage) << c.mFields;
    }
    ZozNurbs* nurbs = ReadOne<ZozNurbs>(nurb("\tNurbVersion: 200\n\tForm: \"closed\",\"CLOSED\"\n" + grid +
                                             points(48, "2") + "\tMultiplicityV: 1,2,3,4\n"));
    ASSERT_NE(nurbs, nullptr);
    // "closed" in small letters is accepted, and with this NurbVersion it means a closed surface.
    EXPECT_EQ(nurbs->GetUType(), ZozNurbs::eClosed);
    EXPECT_EQ(nurbs->GetVMultiplicityVector()[3], 4);
    // The weight is kept in the fourth component just as the file gives it.
    EXPECT_DOUBLE_EQ(nurbs->GetControlPointAt(5).mData[3], 2.0);
    nurbs = ReadOne<ZozNurbs>(nurb("\tForm: \"Closed\",\"Open\"\n" + grid + points(48, "1")));
    // The same word without a NurbVersion gives a periodic surface, so the version has to be known
    // before the form is understood.
    EXPECT_EQ(nurbs->GetUType(), ZozNurbs::ePeriodic);
}

// Unlike the NURBS grid, a patch has three values for each point, and the reader fills in 1 as the
// fourth.
TEST_F(Zoz5GeometryTest, PatchRecords)
{
    ZozPatch* patch = ReadOne<ZozPatch>("\tType: \"Patch\"\n\tPatchType: \"bspline\",\"Curly\"\n\tDimensions: 2,2\n"
                                        "\tClosed: 1,0\n\tUCapped: 0,1\n\tPoints: 1,2,3, 4,5,6, 7,8,9, 10,11,12\n");
    ASSERT_NE(patch, nullptr);
    // The type is matched without regard to case, and the unknown "Curly" falls back to linear
    // with the read still succeeding.
    EXPECT_EQ(patch->GetUType(), ZozPatch::eBSpline);
    EXPECT_EQ(patch->GetVType(), ZozPatch::eLinear);
    EXPECT_TRUE(patch->GetUClosed());
    // UCapped holds a flag for each end; the 0,1 caps the second.
    EXPECT_TRUE(patch->GetUCappedSecond());
    EXPECT_DOUBLE_EQ(patch->GetControlPointAt(3).mData[2], 12.0);
    EXPECT_DOUBLE_EQ(patch->GetControlPointAt(3).mData[3], 1.0);

    // A "Points" record shorter than its grid: nothing is allocated.
    patch = ReadOne<ZozPatch>("\tType: \"Patch\"\n\tDimensions: 2,2\n\tPoints: 1,2,3\n");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->GetControlPointsCount(), 0);
    EXPECT_EQ(Message(), "Control point definition error (wrong number of data)");
}

// A shape record lists points and how far each one moves, while the finished shape holds all four
// points in full. Each case moves a single point up by 1 and leaves the others where the base has
// them.
TEST_F(Zoz5GeometryTest, ShapesOnFourPoints)
{
    const std::string base = std::string(kQuadPoints) + "\tPolygonVertexIndex: 0,1,2,-4\n"
                                                        "\tNormals: 0,0,1,0,0,1,0,0,1,0,0,1\n";
    struct Case
    {
        const char* mShape;
        int mMoved;          // the point moved by (0, 1, 0)
        const char* mStatus; // "" for none
    };
    // In the second case the index 7 is out of range and becomes 0, so point 0 is the one that
    // moves. In the third there are three offsets for two indices: point 1 moves, point 3 has an
    // offset of zero, and the 5,5,5 is left out.
    const Case cases[] = {
        {"\t\tIndexes: 2\n\t\tVertices: 0,1,0\n\t\tNormals: 1,0,0\n", 2, ""},
        {"\t\tIndexes: 7\n\t\tVertices: 0,1,0\n", 0, "Invalid parameter while reading shape indices"},
        {"\t\tIndexes: 1,3\n\t\tVertices: 0,1,0,0,0,0,5,5,5\n", 1,
         "Invalid shape control points size greater than indices array"},
    };
    for (const Case& c : cases) {
        // The shape is written ahead of the base points it is added to, so its place in the record
        // must not matter.
        ZozMesh* mesh = ReadOne("\tShape: \"Shape::Smile\" {\n" + std::string(c.mShape) + "\t}\n" + base);
        ASSERT_NE(mesh, nullptr) << c.mShape;
        ASSERT_EQ(mesh->GetShapeCount(), 1) << c.mShape;
        ZozShape* shape = mesh->GetShape(0, 0, 0);
        EXPECT_STREQ(shape->GetName(), "Smile");
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(shape->GetControlPointAt(i).mData[1],
                             mesh->GetControlPointAt(i).mData[1] + (i == c.mMoved ? 1.0 : 0.0))
                << c.mShape << " point " << i;
        EXPECT_EQ(Message(), c.mStatus) << c.mShape;
        // The shape holds the base's normals, with its offsets added.
        ZozLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetDirectArray().GetCount(), 4);
        // In the first case the offset (1,0,0) is added to the base normal (0,0,1) of point 2,
        // which gives (1,0,1). The other cases have no normals of their own, so the base's stay.
        EXPECT_DOUBLE_EQ(normals->GetDirectArray().GetAt(2).mData[0], c.mMoved == 2 ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(normals->GetDirectArray().GetAt(2).mData[2], 1.0);
    }
    ZozMesh* mesh = ReadOne(base);
    ASSERT_NE(mesh, nullptr);
    // A mesh without shape records still gets the blend shape deformer, with no shapes in it, so
    // code that looks for shapes has to count them and not the deformers.
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eBlendShape), 1);
    EXPECT_EQ(mesh->GetShapeCount(), 0);
}

// Typed layer elements and "Layer" records, as a 5.8.0 file of the object layout holds them.
TEST_F(Zoz5GeometryTest, VersionSixLayerElements)
{
    // The normals have one value too many, the UVs a mapping word that isn't taken and an index
    // beyond their two values, and the texture element a direct reference.
    const std::string body = std::string(kQuadPoints) +
                             "\tPolygonVertexIndex: 0,1,-3\n"
                             "\tLayerElementNormal: 0 {\n\t\tMappingInformationType: \"ByVertice\"\n"
                             "\t\tNormals: 0,0,1,0,0,1,0,0,1,0,0,1,9\n\t}\n"
                             "\tLayerElementUV: 0 {\n\t\tVersion: 101\n\t\tName: \"UVSet::map1\"\n"
                             "\t\tMappingInformationType: \"ByEdge\"\n"
                             "\t\tReferenceInformationType: \"IndexToDirect\"\n"
                             "\t\tUV: 0,0,1,1\n\t\tUVIndex: 1,0,4\n\t}\n"
                             "\tLayerElementTexture: 0 {\n\t\tReferenceInformationType: \"Direct\"\n"
                             "\t\tTextureAlpha: 1.5\n\t\tTextureId: 0\n\t}\n"
                             "\tLayer: 0 {\n\t\tLayerElement: {\n\t\t\tType: \"LayerElementNormal\"\n"
                             "\t\t\tTypedIndex: 0\n\t\t}\n\t\tLayerElement: {\n"
                             "\t\t\tType: \"LayerElementUV\"\n\t\t\tTypedIndex: 0\n\t\t}\n"
                             "\t\tLayerElement: {\n\t\t\tType: \"LayerElementTexture\"\n"
                             "\t\t\tTypedIndex: 0\n\t\t}\n\t}\n"
                             "\tLayer: 3 {\n\t\tLayerElement: {\n\t\t\tType: \"LayerElementNormal\"\n"
                             "\t\t}\n\t\tLayerElement: {\n\t\t\tType: \"LayerElementNormal\"\n"
                             "\t\t}\n\t}\n";
    // The object layout needs its sections: Definitions announces the type, Objects holds the
    // model, and Connections puts it under the scene.
    const std::string file = Zoz5Ascii("Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\nObjects: {\n"
                                       "\tModel: \"Model::N\", \"Mesh\" {\n" +
                                           body +
                                           "\t}\n}\nConnections: {\n\tConnect: \"OO\", \"Model::N\", "
                                           "\"Model::Scene\"\n}\n",
                                       "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    ASSERT_NE(Node("N"), nullptr);
    ZozMesh* mesh = static_cast<ZozMesh*>(Node("N")->GetNodeAttribute());
    ASSERT_NE(mesh, nullptr);
    // Layer 0 was there; "Layer" 3 appends 1 and 2 and reaches no layer of its number.
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    ZozLayer* layer = mesh->GetLayer(0);
    // Thirteen values make four normals, and the last value is dropped.
    EXPECT_EQ(layer->GetNormals()->GetDirectArray().GetCount(), 4);
    ZozLayerElementUV* uvs = layer->GetUVs(E::eTextureDiffuse);
    ASSERT_NE(uvs, nullptr);
    // The "UVSet::" prefix isn't part of the element's name.
    EXPECT_STREQ(uvs->GetName(), "map1");
    // "ByEdge" isn't accepted as a mapping for these UVs, so the mode is eNone, but the element
    // and its indices are kept.
    EXPECT_EQ(uvs->GetMappingMode(), E::eNone);
    EXPECT_EQ(Ints(uvs->GetIndexArray()), "1,0,0");
    // The direct texture element was dropped: a fresh all-same one takes its place.
    ZozLayerElementTexture* textures = layer->GetTextures(E::eTextureDiffuse);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->GetMappingMode(), E::eAllSame);
    EXPECT_EQ(textures->GetReferenceMode(), E::eDirect);
    // The elements named in the "Layer" 3 record are attached to neither of the two layers that it
    // caused to be added.
    EXPECT_EQ(mesh->GetLayer(1)->GetNormals(), nullptr);
    EXPECT_EQ(mesh->GetLayer(2)->GetNormals(), nullptr);
}

} // namespace
} // namespace zudavi_test

namespace zudavi_test {
namespace {

// The object forms of skins and clusters in a 5.8.0 file.
TEST_F(Zoz5GeometryTest, SkinAndClusterObjects)
{
    const std::string file =
        Zoz5Ascii("Definitions: {\n\tObjectType: \"Deformer\" {\n\t}\n}\nObjects: {\n"
                  "\tDeformer: \"Deformer::Skin\", \"Skin\" {\n\t\tVersion: 100\n\t\tMultiLayer: 1\n"
                  "\t\tLink_DeformAcuracy: 75\n\t}\n"
                  "\tDeformer: \"SubDeformer::Cluster\", \"Cluster\" {\n\t\tMode: \"total1\"\n\t\tIndexes: 0,4\n"
                  "\t\tWeights: 1\n\t\tTransform: 1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1\n"
                  "\t\tTransformLink: 1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1\n"
                  "\t\tAssociateModel: {\n\t\t\tTransform: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,3,1\n\t\t}\n\t}\n}\n",
                  "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    // The file has no connections, so the skin and the cluster aren't tied to a mesh or to each
    // other. They are looked up by type on the scene's root property.
    ZozSkin* skin = mScene->mRootProperty.GetSrcObject<ZozSkin>(0);
    ZozCluster* cluster = mScene->mRootProperty.GetSrcObject<ZozCluster>(0);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(cluster, nullptr);
    EXPECT_DOUBLE_EQ(skin->GetDeformAccuracy(), 75.0);
    EXPECT_TRUE(skin->GetMultiLayer());
    EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eTotalOne);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2);
    // One weight is given for two indices, and the second reads as 0.
    EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[1], 0.0);
    ZozAMatrix transform, associate;
    cluster->GetTransformMatrix(transform);
    // As with links, the transform is combined with the link's matrix: (1,0,0) and (0,2,0) give
    // (1,2,0), so Y is 2 although the transform's own Y is 0.
    EXPECT_NEAR(transform.GetT().mData[1], 2.0, 1e-12);
    cluster->GetTransformAssociateModelMatrix(associate);
    EXPECT_NEAR(associate.GetT().mData[1], 2.0, 1e-12);
    // The associate model's (0,0,3) is combined with the link's (0,2,0) too, which gives (0,2,3).
    EXPECT_NEAR(associate.GetT().mData[2], 3.0, 1e-12);
}

} // namespace
} // namespace zudavi_test

namespace zudavi_test {
namespace {

// One texture element named twice on a layer and once on another: each layer holds one, nothing leaks.
TEST_F(Zoz5GeometryTest, TextureElementNamedByTwoLayers)
{
    // A reference to texture element 0, used twice in layer 0 and once in layer 1.
    const std::string attach = "\t\t\tLayerElement: {\n\t\t\t\tType: \"LayerElementTexture\"\n\t\t\t\tTypedIndex: 0\n"
                               "\t\t\t}\n";
    const std::string file =
        Zoz5Ascii("Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\nObjects: {\n\tModel: \"Model::N\", \"Mesh\" {\n" +
                      std::string(kQuadPoints) +
                      "\t\tPolygonVertexIndex: 0,1,-3\n\t\tLayerElementTexture: 0 {\n\t\t\tBlendMode: \"Over\"\n"
                      "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tTextureId: 0\n\t\t}\n\t\tLayer: 0 {\n" +
                      attach + attach + "\t\t}\n\t\tLayer: 1 {\n" + attach +
                      "\t\t}\n\t}\n}\nConnections: {\n\tConnect: \"OO\", \"Model::N\", \"Model::Scene\"\n}\n",
                  "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    ZozMesh* mesh = static_cast<ZozMesh*>(Node("N") ? Node("N")->GetNodeAttribute() : nullptr);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    ZozLayerElementTexture* first = mesh->GetLayer(0)->GetTextures(E::eTextureDiffuse);
    ZozLayerElementTexture* second = mesh->GetLayer(1)->GetTextures(E::eTextureDiffuse);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two layers must not share one element, so the second has an object of its own.
    EXPECT_NE(first, second);
    // The blend mode from the record shows that layer 1 holds the element's content and not a
    // fresh default one.
    EXPECT_EQ(second->GetBlendMode(), ZozLayerElementTexture::eOver);
}

} // namespace
} // namespace zudavi_test
