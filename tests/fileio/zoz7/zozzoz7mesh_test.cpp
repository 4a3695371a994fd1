// Mesh records and layer elements of ZOZ 7 files: the words, hand-written text fixtures with damaged arrays and
// the status each gives, the "Layer" records, and cubes carrying every element kind written and read back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// "Name: *n {\n a: values\n}" with n the number of comma-separated values.
std::string MeshArray(const char* name, const std::string& values)
{
    // An empty list counts as 0. Otherwise there is one value more than there are commas, so
    // "0,1,2,-4" is written as *4. The declared count thus agrees with the list, and the damage in
    // the fixtures lies in the values or in how many there are.
    int count = values.empty() ? 0 : 1;
    for (char c : values)
        count += c == ',' ? 1 : 0;
    return std::string("\t\t") + name + ": *" + std::to_string(count) + " {\n\t\t\ta: " + values + "\n\t\t}\n";
}

// One element record with its frame and inner records.
std::string MeshElement(const char* record, int version, const char* mapping, const char* reference,
                        const std::string& inner)
{
    // The record number is fixed at 0, so a layer entry reaches this element with typed index 0.
    // The inner text is inserted as it is and must end its own lines, as MeshArray does.
    return std::string("\t\t") + record + ": 0 {\n\t\t\tVersion: " + std::to_string(version) +
           "\n\t\t\tName: \"\"\n\t\t\tMappingInformationType: \"" + mapping + "\"\n\t\t\tReferenceInformationType: \"" +
           reference + "\"\n" + inner + "\t\t}\n";
}

// Names an element record by type and number. The entry has effect inside a Layer record, so its
// text is passed on to MeshLayer. A negative index can be given to build a damaged file.
std::string MeshLayerEntry(const char* type, int index)
{
    return std::string("\t\t\tLayerElement:  {\n\t\t\t\tType: \"") + type +
           "\"\n\t\t\t\tTypedIndex: " + std::to_string(index) + "\n\t\t\t}\n";
}

// The entries are joined in the order given, which matters to the test where earlier entries
// append the layers that later ones land on.
std::string MeshLayer(int number, const std::string& entries)
{
    return "\t\tLayer: " + std::to_string(number) + " {\n\t\t\tVersion: 100\n" + entries + "\t\t}\n";
}

// A quad on four points (four corners), then the body's own records.
std::string QuadFile(const std::string& body, const char* polygons = "0,1,2,-4")
{
    // The twelve vertex values make points 0 to 3. The last corner of a polygon is stored as minus
    // the point number minus one, so "0,1,2,-4" is a quad ending on point 3.
    return Zoz7Ascii(Zoz7AsciiPreamble("Geometry") + "Objects:  {\n\tGeometry: 42, \"Geometry::Quad\", \"Mesh\" {\n" +
                     MeshArray("Vertices", "0,0,0,1,0,0,1,1,0,0,1,0") + MeshArray("PolygonVertexIndex", polygons) +
                     "\t\tGeometryVersion: 124\n" + body + "\t}\n}\n");
}

// Null when the scene holds no mesh, which is what a refused file leaves. Tests that import
// several times into one scene destroy the mesh after each pass, as it would otherwise still be
// there for the next search.
ZozMesh* FirstMesh(ZozDocument& document)
{
    const ZozCriteria meshes = ZozCriteria::ObjectType(ZozMesh::ClassId);
    return document.mRootProperty.GetSrcObjectCount(meshes) > 0
               ? static_cast<ZozMesh*>(document.mRootProperty.GetSrcObject(meshes, 0))
               : nullptr;
}

const char* const kRelaxed = "Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck";

// The reader takes the strict flag when it is made, so the relaxed setting goes in before the file is opened.
class Zoz7MeshReadTest : public Zoz7ReadTest
{
protected:
    // Repeats the steps of an import with the setting put in between. It returns false without
    // importing when the file does not open.
    bool ImportChecked(const std::string& bytes, bool relaxed)
    {
        // The old importer was given a pointer to the old stream, so it has to go before the
        // stream is replaced.
        if (mImporter)
            mImporter->Destroy();
        mStream = std::make_unique<MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mManager, "");
        // The settings must exist before a flag can be put into them, and this happens ahead of
        // Initialize, where the reader is made.
        mImporter->SetOrCreateIOSettings(nullptr, false);
        mImporter->GetIOSettings()->SetBoolProp(kRelaxed, relaxed);
        mOpened = mImporter->Initialize(mStream.get(), nullptr, 0);
        return mOpened && mImporter->Import(mScene);
    }
};

} // namespace

// Pins the words down exactly, since the file format depends on their spelling. Values outside the
// enumerations fall back to a default word, and words that are unknown or differ in case fall back
// to a default mode. A null mapping word is accepted too.
TEST(Zoz7LayerElementWords, ExactWordsInBothDirections)
{
    EXPECT_STREQ(GetMappingModeToken(ZozLayerElement::eNone), "NoMappingInformation");
    EXPECT_STREQ(GetMappingModeToken(ZozLayerElement::EMappingMode(9)), "NoMappingInformation");
    EXPECT_STREQ(GetMappingModeToken(ZozLayerElement::eByControlPoint), "ByVertice");
    EXPECT_STREQ(GetMappingModeToken(ZozLayerElement::eByEdge), "ByEdge");
    EXPECT_EQ(ConvertMappingModeToken("ByPolygonVertex"), ZozLayerElement::eByPolygonVertex);
    EXPECT_EQ(ConvertMappingModeToken("AllSame"), ZozLayerElement::eAllSame);
    EXPECT_EQ(ConvertMappingModeToken("bypolygon"), ZozLayerElement::eNone);
    EXPECT_EQ(ConvertMappingModeToken(nullptr), ZozLayerElement::eNone);
    EXPECT_STREQ(GetReferenceModeToken(ZozLayerElement::EReferenceMode(7)), "Direct");
    EXPECT_EQ(ConvertReferenceModeToken("IndexToDirect"), ZozLayerElement::eIndexToDirect);
    EXPECT_EQ(ConvertReferenceModeToken("Index"), ZozLayerElement::eIndex);
    EXPECT_EQ(ConvertReferenceModeToken("index"), ZozLayerElement::eDirect);
    // The tab belongs to the word. "Screen" without it is not recognised further down and reads as
    // the normal mode, so trimming these words would lose blend modes.
    EXPECT_STREQ(GetBlendModeToken(17), "Hardlight\t");
    EXPECT_STREQ(GetBlendModeToken(40), "Normal");
    EXPECT_EQ(ConvertBlendModeToken("Screen\t"), ZozLayerElementTexture::eScreen);
    EXPECT_EQ(ConvertBlendModeToken("Screen"), ZozLayerElementTexture::eNormal);
    EXPECT_EQ(ConvertBlendModeToken("Translucent"), ZozLayerElementTexture::eNormal);
    EXPECT_EQ(ConvertBlendModeToken("MaxBlend"), ZozLayerElementTexture::eMaxBlend);
}

// Damaged arrays in hand-written files: the status each leaves and what stays of the mesh and its element.
TEST_F(Zoz7MeshReadTest, MeshFixturesReportBadArrays)
{
    // One normal makes 0 the only index that reaches a value, and the two UV pairs below allow 0
    // and 1. The index lists in the table are chosen around these limits.
    const std::string normalsOne = MeshArray("Normals", "0,0,1");
    const std::string uvPairs = MeshArray("UV", "0,0,1,1");
    // The layer names both a normal and a UV element, though a case writes only one of them. The
    // other entry finds no record, and that is how the loop tells the two kinds apart.
    const std::string layer =
        MeshLayer(0, MeshLayerEntry("LayerElementNormal", 0) + MeshLayerEntry("LayerElementUV", 0));
    // Index mode with the shared layer appended. The lambdas refer to the strings above, so those
    // must outlive every call.
    auto normal = [&](const char* mapping, const std::string& arrays, int version = 101) {
        return MeshElement("LayerElementNormal", version, mapping, "IndexToDirect", arrays) + layer;
    };
    auto uv = [&](const std::string& index) {
        return MeshElement("LayerElementUV", 101, "ByPolygonVertex", "IndexToDirect", uvPairs + index) + layer;
    };
    // One damaged file and what it must leave behind: the status, whether the mesh survives and
    // how many index values remain. mField only labels the output.
    struct Case
    {
        const char* mField;
        std::string mBody;
        const char* mPolygons;
        bool mRelaxed;
        ZozStatus::EStatusCode mCode;
        const char* mMessage;
        bool mMesh;
        // Values left in the index array of layer 0's normal or UV element; -1: not looked at.
        int mIndices;
    };
    const char* const pviMessage = "[Mesh] Bad value in array (PolygonVertexIndex) would cause an out of bounds access";
    const char* const normalsRange =
        "[LayerElement] Bad value in array (NormalsIndex) would cause an out of bounds access";
    // With four corners, four points and one normal, three indices are too few: the strict read
    // reports this and empties the array, while the relaxed read keeps all three. Index -1 passes
    // by polygon corner but not by point, and -2 or 1 is refused in both reads. Corner -5 means
    // point 4 of a mesh that ends at 3, so no mesh is left. Edge values count corners, so 4 is out
    // of range, yet the mesh stays. A W list of three for four normals is reported in both reads.
    const Case kCases[] = {
        {"PolygonVertexIndex", "", "0,1,2,-5", false, ZozStatus::eIndexOutOfRange, pviMessage, false, -1},
        // The relaxed read refuses it too: the corners index the points later.
        {"PolygonVertexIndex", "", "0,1,2,-5", true, ZozStatus::eIndexOutOfRange, pviMessage, false, -1},
        {"PolygonVertexIndex", "", "0,1,2,-4", true, ZozStatus::eSuccess, "", true, -1},
        {"Edges", MeshArray("Edges", "0,4"), "0,1,2,-4", false, ZozStatus::eIndexOutOfRange,
         "[Mesh] Bad value in array (Edges) would cause an out of bounds access", true, -1},
        {"Edges", MeshArray("Edges", "0,-1"), "0,1,2,-4", true, ZozStatus::eIndexOutOfRange,
         "[Mesh] Bad value in array (Edges) would cause an out of bounds access", true, -1},
        {"NormalsIndex", normal("ByPolygonVertex", normalsOne + MeshArray("NormalsIndex", "0,0,0")), "0,1,2,-4", false,
         ZozStatus::eInvalidParameter, "[LayerElement] Bad number of elements in array (NormalsIndex)", true, 0},
        {"NormalsIndex", normal("ByPolygonVertex", normalsOne + MeshArray("NormalsIndex", "0,0,0")), "0,1,2,-4", true,
         ZozStatus::eSuccess, "", true, 3},
        {"NormalsIndex", normal("ByPolygonVertex", normalsOne + MeshArray("NormalsIndex", "0,-1,0,0")), "0,1,2,-4",
         false, ZozStatus::eSuccess, "", true, 4},
        {"NormalsIndex", normal("ByPolygonVertex", normalsOne + MeshArray("NormalsIndex", "0,-2,0,0")), "0,1,2,-4",
         false, ZozStatus::eIndexOutOfRange, normalsRange, true, 0},
        {"NormalsIndex", normal("ByPolygonVertex", normalsOne + MeshArray("NormalsIndex", "0,-2,0,0")), "0,1,2,-4",
         true, ZozStatus::eIndexOutOfRange, normalsRange, true, 0},
        {"NormalsIndex", normal("ByVertice", normalsOne + MeshArray("NormalsIndex", "0,-1,0,0")), "0,1,2,-4", false,
         ZozStatus::eIndexOutOfRange, normalsRange, true, 0},
        {"NormalsIndex", normal("ByVertice", normalsOne + MeshArray("NormalsIndex", "0,-2,0,0")), "0,1,2,-4", false,
         ZozStatus::eIndexOutOfRange, normalsRange, true, 0},
        {"NormalsIndex", normal("ByPolygonVertex", normalsOne + MeshArray("NormalsIndex", "0,0,1,0")), "0,1,2,-4", true,
         ZozStatus::eIndexOutOfRange, normalsRange, true, 0},
        {"UVIndex", uv(MeshArray("UVIndex", "0,1,2,0")), "0,1,2,-4", false, ZozStatus::eIndexOutOfRange,
         "[LayerElement] Bad value in array (UVIndex) would cause an out of bounds access", true, 0},
        {"UVIndex", uv(MeshArray("UVIndex", "0,1,2,0")), "0,1,2,-4", true, ZozStatus::eIndexOutOfRange,
         "[LayerElement] Bad value in array (UVIndex) would cause an out of bounds access", true, 0},
        {"UVIndex", uv(MeshArray("UVIndex", "0,1,1,0")), "0,1,2,-4", false, ZozStatus::eSuccess, "", true, 4},
        {"NormalsW",
         MeshElement("LayerElementNormal", 102, "ByVertice", "Direct",
                     MeshArray("Normals", "0,0,1,0,0,1,0,0,1,0,0,1") + MeshArray("NormalsW", "1,1,1")) +
             layer,
         "0,1,2,-4", false, ZozStatus::eInvalidParameter, "[LayerElement] Bad number of elements in array (NormalsW)",
         true, -1},
        {"NormalsW",
         MeshElement("LayerElementNormal", 102, "ByVertice", "Direct",
                     MeshArray("Normals", "0,0,1,0,0,1,0,0,1,0,0,1") + MeshArray("NormalsW", "1,1,1")) +
             layer,
         "0,1,2,-4", true, ZozStatus::eInvalidParameter, "[LayerElement] Bad number of elements in array (NormalsW)",
         true, -1},
        {"Normals",
         MeshElement("LayerElementNormal", 101, "ByVertice", "Direct", MeshArray("Normals", "0,0,1")) + layer,
         "0,1,2,-4", false, ZozStatus::eInvalidParameter, "[LayerElement] Bad number of elements in array (Normals)",
         true, -1},
    };
    for (const Case& c : kCases) {
        // The result is not checked, since many cases are meant to fail. The status and the
        // remaining mesh are compared instead.
        ImportChecked(QuadFile(c.mBody, c.mPolygons), c.mRelaxed);
        const std::string label = std::string(c.mField) + (c.mRelaxed ? " relaxed: " : " strict: ") + c.mBody;
        EXPECT_EQ(Status().GetCode(), c.mCode) << label << Message();
        // Rows that succeed carry an empty message only as a filler, so the text is compared for
        // failures alone.
        if (c.mCode != ZozStatus::eSuccess)
            EXPECT_EQ(Message(), c.mMessage) << label;
        ZozMesh* mesh = FirstMesh(*mScene);
        EXPECT_EQ(mesh != nullptr, c.mMesh) << label;
        if (mesh && c.mIndices >= 0) {
            ZozLayer* layer0 = mesh->GetLayer(0);
            ASSERT_TRUE(layer0) << label;
            // Null in the UV cases, because the layer's normal entry has no record there. The
            // count then comes from the UV element.
            ZozLayerElementTemplate<ZozVector4>* normals = layer0->GetNormals();
            const int indices = normals ? normals->GetIndexArray().GetCount()
                                        : layer0->GetUVs(ZozLayerElement::eTextureDiffuse)->GetIndexArray().GetCount();
            EXPECT_EQ(indices, c.mIndices) << label;
            // A bad index value drops the direct values together with the indices, so no normals
            // are left without a usable index. This is checked for normals only.
            if (c.mCode == ZozStatus::eIndexOutOfRange && normals)
                EXPECT_EQ(normals->GetDirectArray().GetCount(), 0) << label;
        }
        // Without this, the next case could find this mesh in the same scene.
        if (mesh)
            mesh->Destroy();
    }
}

// A compressed "Vertices" array that the inflate bound refuses leaves the mesh without points, so its corners
// then fault too: the status keeps the refusal, the first error of the load, and names the later fault after it.
TEST_F(Zoz7ReadTest, InflateRefusalStaysTheNamedCause)
{
    // Zeros past the 64 MiB floor compress, at the best level, to a file far below the floor's share.
    const std::vector<double> points(size_t(3) * ((64 << 20) / 24 + 1), 0.0);
    // A single triangle whose last corner, -3, stands for point 2. It would be valid if the points
    // had been read.
    const int corners[] = {0, 1, -3};
    const std::string file = zudavi_test::Zoz7Binary(7500, [&](ZozIO& io) {
        // Compression is chosen before any array is written, as the refusal under test concerns
        // compressed arrays only.
        io.CompressArrays(true);
        io.CompressLevel(9);
        zudavi_test::Zoz7WritePreamble(io, {"Geometry"});
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Geometry");
        io.FieldWriteLL(42);
        io.FieldWriteS("Geometry::Tri");
        io.FieldWriteS("Mesh");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Vertices");
        io.FieldWriteArrayD(int(points.size()), points.data());
        io.FieldWriteEnd();
        io.FieldWriteBegin("PolygonVertexIndex");
        io.FieldWriteArrayI(3, corners);
        io.FieldWriteEnd();
        // The ends close in reverse order: the Geometry block and record, then the Objects block
        // and record.
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    // The file must stay below 262144 bytes, as 256 times that is 64 MiB. A larger file would no
    // longer show that the fixed floor is the bound that refuses the array.
    ASSERT_LT(file.size() * 256, size_t(64) << 20);
    EXPECT_TRUE(Import(file));
    // The code is the one of the later corner fault, while the text starts with the refusal. Code
    // and message therefore have to be checked together.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_EQ(Message(), "Compressed array in record Vertices refused: the load would inflate past 67108864 bytes; "
                         "[Mesh] Bad value in array (PolygonVertexIndex) would cause an out of bounds access");
}

TEST_F(Zoz7ReadTest, MeshPolygonsEdgesAndPoints)
{
    // A quad then a triangle; seven values of "Vertices" make two points, so the file names the points 0 to 6.
    ASSERT_TRUE(Import(QuadFile(MeshArray("Edges", "0,1,6"), "0,1,2,-4,1,2,-1")));
    // The corners read as 0,1,2,3 and 1,2,0, because -4 ends the quad on point 3 and -1 ends the
    // triangle on point 0. Hence corner 2 of polygon 1 is point 0.
    ZozMesh* mesh = FirstMesh(*mScene);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(0), 4);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 0);
    ASSERT_EQ(mesh->GetMeshEdgeCount(), 3);
    // Edge values are positions in the list of seven corners, so 6 is the highest one allowed
    // here.
    EXPECT_EQ(mesh->GetMeshEdgeArray()[2], 6);
    EXPECT_EQ(Status().GetCode(), ZozStatus::eSuccess) << Message();
    mesh->Destroy();

    // The last polygon may be left open.
    ASSERT_TRUE(Import(QuadFile("", "0,1,-3,2,3")));
    mesh = FirstMesh(*mScene);
    ASSERT_TRUE(mesh);
    // In "0,1,-3,2,3" the value -3 closes a triangle on point 2. The remaining 2 and 3 have no
    // closing value and still form a polygon of two corners, starting at position 3.
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonSize(0), 3);
    EXPECT_EQ(mesh->GetPolygonSize(1), 2);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(1), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 2), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), 3);
    mesh->Destroy();

    // The most negative value ends a polygon on point 2147483646: refused, as the mesh has four points.
    Import(QuadFile("", "0,1,2,-2147483648"));
    // The import's own result is not looked at. What counts is that no mesh is left and that the
    // status names the range error.
    EXPECT_FALSE(FirstMesh(*mScene));
    EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
}

TEST_F(Zoz7ReadTest, WListsOfAnyLengthGiveTheVectorsTheyReach)
{
    const std::string layer = MeshLayer(0, MeshLayerEntry("LayerElementNormal", 0));
    // Four direct normals, one for each point, all with z = 1. The W list alone varies between the
    // cases.
    const std::string normals = MeshArray("Normals", "0,0,1,0,0,1,0,0,1,0,0,1");
    // A list of the wrong length is reported but still used as far as it goes. "0.5,0.25" leaves
    // the last two vectors with w = 0, and in the list of five the 9 has no vector to go to and is
    // dropped.
    const struct
    {
        const char* mW;
        bool mReported;
        double mExpected[4];
    } kCases[] = {
        {"0.5,0.25,0.75,2", false, {0.5, 0.25, 0.75, 2.0}},
        {"0.5,0.25", true, {0.5, 0.25, 0.0, 0.0}},
        {"0.5,0.25,0.75,2,9", true, {0.5, 0.25, 0.75, 2.0}},
    };
    for (const auto& c : kCases) {
        Import(QuadFile(
            MeshElement("LayerElementNormal", 102, "ByVertice", "Direct", normals + MeshArray("NormalsW", c.mW)) +
            layer));
        EXPECT_EQ(Status().GetCode(), c.mReported ? ZozStatus::eInvalidParameter : ZozStatus::eSuccess) << c.mW;
        ZozMesh* mesh = FirstMesh(*mScene);
        ASSERT_TRUE(mesh && mesh->GetLayer(0) && mesh->GetLayer(0)->GetNormals()) << c.mW;
        // The reference points into the mesh, so it must not be used after the Destroy at the end
        // of the pass.
        const auto& direct = mesh->GetLayer(0)->GetNormals()->GetDirectArray();
        ASSERT_EQ(direct.GetCount(), 4) << c.mW;
        for (int i = 0; i < 4; ++i) {
            // The z values show that a bad W list leaves the other components alone.
            EXPECT_EQ(direct.GetAt(i)[2], 1.0) << c.mW << " " << i;
            EXPECT_EQ(direct.GetAt(i)[3], c.mExpected[i]) << c.mW << " " << i;
        }
        mesh->Destroy();
    }
}

TEST_F(Zoz7ReadTest, UserDataWithStringColumnIsPassedOver)
{
    // Two columns, of which the float one alone would not explain a refusal. The type names come
    // from the library's own type objects, so the record matches whatever those are called.
    const std::string userData = "\t\tLayerElementUserData: 0 {\n\t\t\tVersion: 101\n\t\t\tUserDataId: 3\n"
                                 "\t\t\tUserDataArray:  {\n\t\t\t\tUserDataType: \"" +
                                 std::string(ZozFloatDT.GetName()) +
                                 "\"\n\t\t\t\tUserDataName: \"f\"\n\t\t\t}\n"
                                 "\t\t\tUserDataArray:  {\n\t\t\t\tUserDataType: \"" +
                                 std::string(ZozStringDT.GetName()) +
                                 "\"\n\t\t\t\tUserDataName: \"s\"\n\t\t\t}\n\t\t}\n";
    // Follows the user data in the file. Reading its one value, for the one polygon, shows that
    // the reader went on correctly after passing over the element.
    const std::string visibility =
        MeshElement("LayerElementVisibility", 101, "ByPolygon", "Direct", MeshArray("Visibility", "1"));
    const std::string layer =
        MeshLayer(0, MeshLayerEntry("LayerElementUserData", 0) + MeshLayerEntry("LayerElementVisibility", 0));
    ASSERT_TRUE(Import(QuadFile(userData + visibility + layer)));
    ZozMesh* mesh = FirstMesh(*mScene);
    ASSERT_TRUE(mesh);
    ZozLayer* layer0 = mesh->GetLayer(0);
    ASSERT_TRUE(layer0);
    // The whole element is dropped, not just its string column, and the status stays a success.
    EXPECT_FALSE(layer0->GetUserData());
    ASSERT_TRUE(layer0->GetVisibility());
    EXPECT_EQ(layer0->GetVisibility()->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(Status().GetCode(), ZozStatus::eSuccess) << Message();
}

TEST_F(Zoz7ReadTest, LayerEntriesAppendLayersAndSkipBadIndices)
{
    // Four normals here and four UV pairs below, one for each point, so both records are valid and
    // a missing element can only come from the layer entries.
    const std::string normals =
        MeshElement("LayerElementNormal", 101, "ByVertice", "Direct", MeshArray("Normals", "0,0,1,0,0,1,0,0,1,0,0,1"));
    const std::string uvs =
        MeshElement("LayerElementUV", 101, "ByVertice", "Direct", MeshArray("UV", "0,0,1,0,1,1,0,1"));
    // Layer 2 of a mesh that has one: the first entry appends layer 1 and is passed over, the second appends
    // layer 2 and lands there. Typed index -1, and one past the records, attach nothing; a material and a
    // texture without records become all-same elements.
    const std::string layers =
        MeshLayer(2, MeshLayerEntry("LayerElementNormal", 0) + MeshLayerEntry("LayerElementUV", 0)) +
        MeshLayer(0, MeshLayerEntry("LayerElementNormal", -1) + MeshLayerEntry("LayerElementUV", 1) +
                         MeshLayerEntry("LayerElementMaterial", 0) + MeshLayerEntry("LayerElementTexture", 0)) +
        MeshLayer(1, MeshLayerEntry("LayerElementMaterial", 1) + MeshLayerEntry("LayerElementTexture", 1));
    ASSERT_TRUE(Import(QuadFile(normals + uvs + layers)));
    ZozMesh* mesh = FirstMesh(*mScene);
    ASSERT_TRUE(mesh);
    // The mesh starts with layer 0, and each of the two entries for layer 2 appended one more. The
    // normal entry was spent on creating layer 1, so no layer holds normals although their record
    // is in the file.
    ASSERT_EQ(mesh->GetLayerCount(), 3);
    EXPECT_FALSE(mesh->GetLayer(1)->GetNormals());
    EXPECT_FALSE(mesh->GetLayer(2)->GetNormals());
    ASSERT_TRUE(mesh->GetLayer(2)->GetUVs(ZozLayerElement::eTextureDiffuse));
    EXPECT_EQ(mesh->GetLayer(2)->GetUVs(ZozLayerElement::eTextureDiffuse)->GetDirectArray().GetCount(), 4);
    ZozLayer* layer0 = mesh->GetLayer(0);
    EXPECT_FALSE(layer0->GetNormals());
    EXPECT_FALSE(layer0->GetUVs(ZozLayerElement::eTextureDiffuse));
    // Typed index 0 gives a default material and texture even without a record. Index 1 on layer 1
    // gives none, as the last two checks show.
    ASSERT_TRUE(layer0->GetMaterials());
    EXPECT_EQ(layer0->GetMaterials()->GetMappingMode(), ZozLayerElement::eAllSame);
    EXPECT_EQ(layer0->GetMaterials()->GetReferenceMode(), ZozLayerElement::eDirect);
    ASSERT_TRUE(layer0->GetTextures(ZozLayerElement::eTextureDiffuse));
    EXPECT_EQ(layer0->GetTextures(ZozLayerElement::eTextureDiffuse)->GetMappingMode(), ZozLayerElement::eAllSame);
    EXPECT_FALSE(mesh->GetLayer(1)->GetMaterials());
    EXPECT_FALSE(mesh->GetLayer(1)->GetTextures(ZozLayerElement::eTextureDiffuse));
}

namespace {

// A cube of eight points and six quads carrying every element kind over two layers, written through the ZOZ 7
// writer and read back into the fixture's scene.
class Zoz7MeshRoundTrip : public Zoz7ReadTest
{
protected:
    // The exporter is initialised on mInit only to have settings and a status. The files
    // themselves go to a separate stream in Write.
    void SetUp() override
    {
        Zoz7ReadTest::SetUp();
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
        mSource = ZozScene::Create(mManager, "Source");
    }
    // The exporter goes first, before the base class tears down what it was created from.
    void TearDown() override
    {
        mExporter->Destroy();
        Zoz7ReadTest::TearDown();
    }

    std::string Write(ZozWriterZoz7::EExportMode mode, const char* version)
    {
        // Declared before the writer, so it outlives it. The bytes are copied out only after
        // FileClose, when the writer has finished with the stream.
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(mSource)) << mExporter->GetStatus().GetErrorString();
        writer.FileClose();
        return stream.mBytes;
    }

    // Kind must be the class that belongs to type, because the cast is not checked. Pass uv as
    // true for UV sets, which share their type values with the texture channels.
    template <typename Kind>
    Kind* Add(ZozLayer* layer, ZozLayerElement::EType type, ZozLayerElement::EMappingMode mapping,
              ZozLayerElement::EReferenceMode reference, const char* name, bool uv = false)
    {
        auto* element = static_cast<Kind*>(layer->CreateLayerElementOfType(type, uv));
        element->SetMappingMode(mapping);
        element->SetReferenceMode(reference);
        element->SetName(name);
        return element;
    }

    ZozMesh* Cube()
    {
        ZozMesh* mesh = ZozMesh::Create(mManager, "Cube");
        ZozNode* node = ZozNode::Create(mSource, "CubeNode");
        mSource->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(8);
        // The three low bits of the index are the coordinates, so point 5 lies at (1, 0, 1). Every
        // point differs, and a swapped or shifted point would show.
        for (int i = 0; i < 8; ++i)
            mesh->SetControlPointAt(ZozVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1.0), i);
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& face : faces) {
            mesh->BeginPolygon();
            for (int corner : face)
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
        // Needs the finished polygons, and the elements mapped by edge below count on the twelve
        // edges it finds.
        mesh->BuildMeshEdgeArray();
        mesh->SetMeshSmoothness(ZozMesh::eMedium);
        mesh->SetMeshPreviewDivisionLevels(2);
        mesh->SetPreserveBorders(true);
        ZozLayer* l0 = mesh->GetLayer(0);
        // Layer 0 is there already, and CreateLayer returns the index of the new one.
        ZozLayer* l1 = mesh->GetLayer(mesh->CreateLayer());
        using E = ZozLayerElement;

        // One normal for each of the 24 corners, six faces times four. Each has a w of its own, so
        // the versions that drop w can be told from those that keep it.
        auto* n0 = Add<ZozLayerElementNormal>(l0, E::eNormal, E::eByPolygonVertex, E::eDirect, "n0");
        for (int i = 0; i < 24; ++i)
            n0->GetDirectArray().Add(ZozVector4(0, 0, i, 0.25 * i));
        // Two values shared by eight points through the indices 0,1,0,1 and so on, which tests
        // index mode on mapping by point.
        auto* n1 = Add<ZozLayerElementNormal>(l1, E::eNormal, E::eByControlPoint, E::eIndexToDirect, "n1");
        n1->GetDirectArray().Add(ZozVector4(1, 0, 0, 1));
        n1->GetDirectArray().Add(ZozVector4(0, 1, 0, 1));
        for (int i = 0; i < 8; ++i)
            n1->GetIndexArray().Add(i % 2);
        auto* b0 = Add<ZozLayerElementBinormal>(l0, E::eBinormal, E::eByPolygonVertex, E::eIndexToDirect, "b0");
        b0->GetDirectArray().Add(ZozVector4(1, 2, 3, 4));
        b0->GetDirectArray().Add(ZozVector4(5, 6, 7, 8));
        for (int i = 0; i < 24; ++i)
            b0->GetIndexArray().Add(i % 2);
        auto* t1 = Add<ZozLayerElementTangent>(l1, E::eTangent, E::eByControlPoint, E::eDirect, "t1");
        for (int i = 0; i < 8; ++i)
            t1->GetDirectArray().Add(ZozVector4(i, 1, 0, -1));
        // Materials get indices only, one for each face. No direct values are added, which is why
        // the comparison later leaves them out.
        auto* m0 = Add<ZozLayerElementMaterial>(l0, E::eMaterial, E::eByPolygon, E::eIndexToDirect, "m0");
        for (int i = 0; i < 6; ++i)
            m0->GetIndexArray().Add(i % 3);
        // Holds two indices although the mapping is all-same. Only the first, 2, is expected back
        // from the file.
        auto* m1 = Add<ZozLayerElementMaterial>(l1, E::eMaterial, E::eAllSame, E::eIndexToDirect, "m1");
        m1->GetIndexArray().Add(2);
        m1->GetIndexArray().Add(0);
        auto* g0 = Add<ZozLayerElementPolygonGroup>(l0, E::ePolygonGroup, E::eByPolygon, E::eIndex, "g0");
        for (int i = 0; i < 6; ++i)
            g0->GetIndexArray().Add(i / 2);
        auto* c0 = Add<ZozLayerElementVertexColor>(l0, E::eVertexColor, E::eByControlPoint, E::eDirect, "c0");
        for (int i = 0; i < 8; ++i)
            c0->GetDirectArray().Add(ZozColor(0.125 * i, 0.5, 1, 0.75));
        // Index mode: no record is written for it, so no entry either.
        auto* c1 = Add<ZozLayerElementVertexColor>(l1, E::eVertexColor, E::eByControlPoint, E::eIndex, "c1");
        for (int i = 0; i < 8; ++i)
            c1->GetIndexArray().Add(0);
        auto* u0 = Add<ZozLayerElementUV>(l0, E::eTextureDiffuse, E::eByPolygonVertex, E::eIndexToDirect, "map1", true);
        for (int i = 0; i < 4; ++i)
            u0->GetDirectArray().Add(ZozVector2(i & 1, i >> 1));
        for (int i = 0; i < 24; ++i)
            u0->GetIndexArray().Add(i % 4);
        // A different channel from the one on layer 0, so that the test can see that the UV sets
        // are not mixed up when read.
        auto* u1 = Add<ZozLayerElementUV>(l1, E::eTextureDiffuseFactor, E::eByControlPoint, E::eDirect, "map2", true);
        for (int i = 0; i < 8; ++i)
            u1->GetDirectArray().Add(ZozVector2(0.5 * i, -i));
        auto* s0 = Add<ZozLayerElementSmoothing>(l0, E::eSmoothing, E::eByPolygon, E::eDirect, "s0");
        for (int i = 0; i < 6; ++i)
            s0->GetDirectArray().Add(i % 2);
        // Mapped by edge, hence twelve values against the six per face of s0. Both mappings of
        // smoothing are covered this way.
        auto* s1 = Add<ZozLayerElementSmoothing>(l1, E::eSmoothing, E::eByEdge, E::eDirect, "s1");
        for (int i = 0; i < 12; ++i)
            s1->GetDirectArray().Add(i % 3 == 0);
        // The two lists run in parallel: column 0 is "ints" and column 1 is "floats". The element
        // needs them when it is created, so it does not go through Add.
        ZozArray<ZozDataType> types;
        types.Add(ZozIntDT);
        types.Add(ZozFloatDT);
        ZozArray<const char*> names;
        names.Add("ints");
        names.Add("floats");
        ZozLayerElementUserData* d0 = ZozLayerElementUserData::Create(mesh, "d0", 7, types, names);
        d0->SetMappingMode(E::eByPolygon);
        d0->SetReferenceMode(E::eDirect);
        // The columns come back as untyped pointers. They are cast to the base array first and
        // then to the type of the column, which must match the list above.
        auto* ints = static_cast<ZozLayerElementArrayTemplate<int>*>(
            static_cast<ZozLayerElementArray*>(d0->GetDirectArrayVoid(0)));
        auto* floats = static_cast<ZozLayerElementArrayTemplate<float>*>(
            static_cast<ZozLayerElementArray*>(d0->GetDirectArrayVoid(1)));
        for (int i = 0; i < 6; ++i) {
            ints->Add(10 * i);
            floats->Add(0.5f * i);
        }
        // An element created by hand belongs to no layer until it is set here.
        l0->SetUserData(d0);
        auto* v0 = Add<ZozLayerElementVisibility>(l0, E::eVisibility, E::eByEdge, E::eDirect, "v0");
        for (int i = 0; i < 12; ++i)
            v0->GetDirectArray().Add(i % 2 == 0);
        auto* e0 = Add<ZozLayerElementCrease>(l0, E::eEdgeCrease, E::eByEdge, E::eDirect, "e0");
        for (int i = 0; i < 12; ++i)
            e0->GetDirectArray().Add(0.125 * i);
        auto* x1 = Add<ZozLayerElementCrease>(l1, E::eVertexCrease, E::eByControlPoint, E::eDirect, "x1");
        for (int i = 0; i < 8; ++i)
            x1->GetDirectArray().Add(0.25 * i);
        // Polygon 3 is the only hole, so a list read back shifted by one would be noticed.
        auto* h1 = Add<ZozLayerElementHole>(l1, E::eHole, E::eByPolygon, E::eDirect, "h1");
        for (int i = 0; i < 6; ++i)
            h1->GetDirectArray().Add(i == 3);
        return mesh;
    }

    // TearDown destroys it, while mInit, which it was initialised on, lives until the fixture
    // itself ends.
    ZozExporter* mExporter = nullptr;
    MemoryStream mInit;
    ZozScene* mSource = nullptr;
};

template <typename T> std::string Zoz7RoundTripBytes(const ZozLayerElementArrayTemplate<T>& array)
{
    // Values are joined as raw bytes, so equality is exact, without tolerance, and one comparison
    // also covers the count. It suits types without padding bytes.
    std::string bytes;
    for (int i = 0; i < array.GetCount(); ++i) {
        T value = array.GetAt(i);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    return bytes;
}

// Modes, name, direct values (vectors without w unless withW) and index values agree.
template <typename T>
void ExpectSameElement(const ZozLayerElementTemplate<T>* read, const ZozLayerElementTemplate<T>* written,
                       const std::string& label, bool direct = true)
{
    // These return from this function only. The calling test goes on and must check the pointers
    // itself if it uses them afterwards.
    ASSERT_TRUE(read) << label;
    ASSERT_TRUE(written) << label;
    EXPECT_EQ(read->GetMappingMode(), written->GetMappingMode()) << label;
    EXPECT_EQ(read->GetReferenceMode(), written->GetReferenceMode()) << label;
    EXPECT_STREQ(read->GetName(), written->GetName()) << label;
    // Passing false skips the direct values, either because w may differ, as for vectors, or
    // because they are not part of the comparison, as for materials.
    if (direct)
        EXPECT_EQ(Zoz7RoundTripBytes(read->GetDirectArray()), Zoz7RoundTripBytes(written->GetDirectArray())) << label;
    EXPECT_EQ(Zoz7RoundTripBytes(read->GetIndexArray()), Zoz7RoundTripBytes(written->GetIndexArray())) << label;
}

void ExpectSameVectors(const ZozLayerElementTemplate<ZozVector4>* read,
                       const ZozLayerElementTemplate<ZozVector4>* written, bool withW, const std::string& label)
{
    // Repeated from ExpectSameElement, since a failed check in there would not stop this function
    // from using the pointers.
    ASSERT_TRUE(read) << label;
    ASSERT_TRUE(written) << label;
    ExpectSameElement(read, written, label, false);
    ASSERT_EQ(read->GetDirectArray().GetCount(), written->GetDirectArray().GetCount()) << label;
    for (int i = 0; i < read->GetDirectArray().GetCount(); ++i) {
        const ZozVector4 r = read->GetDirectArray().GetAt(i);
        const ZozVector4 w = written->GetDirectArray().GetAt(i);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r.mData[c], w.mData[c]) << label << " " << i;
        // When the version carries no w, the value read must be exactly 0, not the one in the
        // source.
        EXPECT_EQ(r.mData[3], withW ? w.mData[3] : 0.0) << label << " " << i;
    }
}

} // namespace

TEST_F(Zoz7MeshRoundTrip, CubeWithEveryKindOnTwoLayers)
{
    // Built once and written four times. It also serves as the reference for the comparisons, so
    // the loop must not change it.
    ZozMesh* cube = Cube();
    using E = ZozLayerElement;
    struct Case
    {
        ZozWriterZoz7::EExportMode mMode;
        const char* mVersion;
    };
    // Two versions, of which only the later one keeps w, each as binary and as text. The text
    // passes also show that the chosen numbers survive being written as digits.
    const Case kCases[] = {{ZozWriterZoz7::eBINARY, "ZOZ201300"},
                           {ZozWriterZoz7::eASCII, "ZOZ201300"},
                           {ZozWriterZoz7::eBINARY, "ZOZ202000"},
                           {ZozWriterZoz7::eASCII, "ZOZ202000"}};
    for (const Case& c : kCases) {
        const std::string label = std::string(c.mVersion) + (c.mMode == ZozWriterZoz7::eASCII ? " text" : " binary");
        const std::string bytes = Write(c.mMode, c.mVersion);
        ASSERT_TRUE(Import(bytes)) << label << Message();
        EXPECT_EQ(Status().GetCode(), ZozStatus::eSuccess) << label << Message();
        ZozMesh* mesh = FirstMesh(*mScene);
        ASSERT_TRUE(mesh) << label;
        ASSERT_EQ(mesh->GetControlPointsCount(), 8) << label;
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(mesh->GetControlPoints()[i].mData[k], cube->GetControlPoints()[i].mData[k]) << label;
        ASSERT_EQ(mesh->GetPolygonCount(), 6) << label;
        ASSERT_EQ(mesh->GetPolygonVertexCount(), 24) << label;
        // The count of 24 is asserted first, as memcmp reads that many values from both meshes.
        // The edges below follow the same pattern with 12.
        EXPECT_EQ(std::memcmp(mesh->GetPolygonVertices(), cube->GetPolygonVertices(), 24 * sizeof(int)), 0) << label;
        ASSERT_EQ(mesh->GetMeshEdgeCount(), 12) << label;
        EXPECT_EQ(std::memcmp(mesh->GetMeshEdgeArray(), cube->GetMeshEdgeArray(), 12 * sizeof(int)), 0) << label;
        EXPECT_EQ(mesh->GetMeshSmoothness(), ZozMesh::eMedium) << label;
        EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 2) << label;
        EXPECT_TRUE(mesh->GetPreserveBorders()) << label;

        ASSERT_EQ(mesh->GetLayerCount(), 2) << label;
        const bool withW = std::strcmp(c.mVersion, "ZOZ202000") == 0;
        ZozLayer* r0 = mesh->GetLayer(0);
        ZozLayer* r1 = mesh->GetLayer(1);
        ZozLayer* w0 = cube->GetLayer(0);
        ZozLayer* w1 = cube->GetLayer(1);
        ExpectSameVectors(r0->GetNormals(), w0->GetNormals(), withW, label + " normals 0");
        ExpectSameVectors(r1->GetNormals(), w1->GetNormals(), withW, label + " normals 1");
        ExpectSameVectors(r0->GetBinormals(), w0->GetBinormals(), withW, label + " binormals");
        ExpectSameVectors(r1->GetTangents(), w1->GetTangents(), withW, label + " tangents");
        ExpectSameElement(r0->GetMaterials(), w0->GetMaterials(), label + " materials 0", false);
        ASSERT_TRUE(r1->GetMaterials()) << label;
        // The four bytes are the integer 2 with the low byte first. The explicit length is needed
        // because the literal contains zeros. The second index of m1, 0, is not expected back.
        EXPECT_EQ(Zoz7RoundTripBytes(r1->GetMaterials()->GetIndexArray()), std::string("\2\0\0\0", 4)) << label;
        ExpectSameElement(r0->GetPolygonGroups(), w0->GetPolygonGroups(), label + " groups");
        ExpectSameElement(r0->GetVertexColors(), w0->GetVertexColors(), label + " colors");
        EXPECT_FALSE(r1->GetVertexColors()) << label;
        ExpectSameElement(r0->GetUVs(E::eTextureDiffuse), w0->GetUVs(E::eTextureDiffuse), label + " uv 0");
        ExpectSameElement(r1->GetUVs(E::eTextureDiffuseFactor), w1->GetUVs(E::eTextureDiffuseFactor), label + " uv 1");
        // The layer's UV set must come back on the diffuse factor channel alone, and not on the
        // default one as well.
        EXPECT_FALSE(r1->GetUVs(E::eTextureDiffuse)) << label;
        ExpectSameElement(r0->GetSmoothing(), w0->GetSmoothing(), label + " smoothing 0");
        ExpectSameElement(r1->GetSmoothing(), w1->GetSmoothing(), label + " smoothing 1");
        ExpectSameElement(r0->GetVisibility(), w0->GetVisibility(), label + " visibility");
        ExpectSameElement(r0->GetEdgeCrease(), w0->GetEdgeCrease(), label + " edge crease");
        ExpectSameElement(r1->GetVertexCrease(), w1->GetVertexCrease(), label + " vertex crease");
        ExpectSameElement(r1->GetHole(), w1->GetHole(), label + " hole");
        ZozLayerElementUserData* data = r0->GetUserData();
        ASSERT_TRUE(data) << label;
        EXPECT_EQ(data->GetId(), 7) << label;
        ASSERT_EQ(data->GetColumnCount(), 2) << label;
        EXPECT_STREQ(data->GetColumnName(1), "floats") << label;
        EXPECT_EQ(data->GetColumnDataType(0).GetType(), eZozInt) << label;
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(data->GetArrayCount(j), 6) << label;
        auto* floats = static_cast<ZozLayerElementArrayTemplate<float>*>(
            static_cast<ZozLayerElementArray*>(data->GetDirectArrayVoid(1)));
        // The sixth value was written as 0.5 times 5, so the float column is complete and was not
        // confused with the integers.
        EXPECT_EQ(floats->GetAt(5), 2.5f) << label;
        // The next pass imports into the same scene and must find its own mesh first.
        mesh->Destroy();
    }
}

TEST_F(Zoz7MeshRoundTrip, WrittenRecords)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "Pair");
    ZozNode* node = ZozNode::Create(mSource, "PairNode");
    mSource->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(mesh);
    mesh->InitControlPoints(7);
    mesh->SetControlPointAt(ZozVector4(1, 2, 3, 9), 0);
    // The -1 is a separator of this test's own: it starts the next polygon and is not passed on as
    // a corner. The list gives a quad on points 0 to 3 and a triangle on 4 to 6.
    const int corners[] = {0, 1, 2, 3, -1, 4, 5, 6};
    mesh->BeginPolygon();
    for (int corner : corners) {
        if (corner < 0) {
            mesh->BeginPolygon();
            continue;
        }
        mesh->AddPolygon(corner);
    }
    // Moves the points by 10 along x. In the written text, point 0 turns from (1,2,3) into 11,2,3
    // and the untouched point 1 into 10,0,0.
    ZozAMatrix pivot;
    pivot.SetT(ZozVector4(10, 0, 0));
    mesh->SetPivot(pivot);
    const std::string text = Write(ZozWriterZoz7::eASCII, "ZOZ201300");
    // A quad then a triangle.
    EXPECT_NE(text.find("PolygonVertexIndex: *7 {\n\t\t\ta: 0,1,2,-4,4,5,-7"), std::string::npos) << text;
    // The pivot moves the points; no smoothness records below smoothness 2.
    EXPECT_NE(text.find("a: 11,2,3,10,0,0"), std::string::npos);
    // The whole text is searched, so no record of any name containing the word may appear.
    EXPECT_EQ(text.find("Smoothness"), std::string::npos);
    EXPECT_NE(text.find("GeometryVersion: 124"), std::string::npos);
}

// Arrays large enough to be compressed go straight from the stream into the mesh and its elements.
TEST_F(Zoz7MeshRoundTrip, CompressedArraysReadBackWhole)
{
    ZozMesh* grid = ZozMesh::Create(mManager, "Grid");
    ZozNode* node = ZozNode::Create(mSource, "GridNode");
    mSource->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(grid);
    // 30 by 30 quads on 31 by 31 points give 961 points and 3600 corners, all with values that are
    // easy to compute again.
    const int side = 30, row = side + 1;
    grid->InitControlPoints(row * row);
    for (int i = 0; i < row * row; ++i)
        grid->SetControlPointAt(ZozVector4(i % row, i / row, 0.5 * i, 1.0), i);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            grid->BeginPolygon();
            // Goes around the quad. For x = 0 and y = 0 the corners are 0, 1, 32 and 31.
            for (int corner : {y * row + x, y * row + x + 1, (y + 1) * row + x + 1, (y + 1) * row + x})
                grid->AddPolygon(corner);
        }
    ZozLayer* layer = grid->GetLayer(0);
    auto* normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(ZozLayerElement::eNormal));
    normals->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    // One normal for each of the 3600 corners. The values grow with the index, so a block of data
    // that is lost, repeated or out of place changes the comparison.
    for (int i = 0; i < grid->GetPolygonVertexCount(); ++i)
        normals->GetDirectArray().Add(ZozVector4(i, -i, 0.25 * i, 0.5));
    auto* uvs =
        static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
    uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
    for (int i = 0; i < row * row; ++i)
        uvs->GetDirectArray().Add(ZozVector2(i, 2 * i));
    // Each corner takes its point number as its UV index. There is one UV for each point, so the
    // indices stay within the 961 values.
    for (int i = 0; i < grid->GetPolygonVertexCount(); ++i)
        uvs->GetIndexArray().Add(grid->GetPolygonVertices()[i]);

    ASSERT_TRUE(Import(Write(ZozWriterZoz7::eBINARY, "ZOZ202000"))) << Message();
    EXPECT_EQ(Status().GetCode(), ZozStatus::eSuccess) << Message();
    ZozMesh* mesh = FirstMesh(*mScene);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetControlPointsCount(), row * row);
    // The last point is checked because a read that stops early would miss it. Its z is 0.5 times
    // 960, which is 480.
    EXPECT_EQ(mesh->GetControlPoints()[row * row - 1].mData[2], 0.5 * (row * row - 1));
    ASSERT_EQ(mesh->GetPolygonVertexCount(), 4 * side * side);
    ASSERT_TRUE(mesh->GetLayer(0));
    // This version keeps w, so the fourth component, 0.5 throughout, is compared as well.
    ExpectSameVectors(mesh->GetLayer(0)->GetNormals(), normals, true, "normals");
    ExpectSameElement(mesh->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse), uvs, "uvs");
}
