// Geometry of ZOZ 6 files on read: mesh records, layer elements and "Layer" records, legacy links, shapes, and
// the curved kinds, from hand-written ASCII and binary files.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fileio/zoz6/zoz6_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"

using namespace zudavi;
using zudavi_test::Zoz6File;

namespace {

// A mesh node "M" holding the fields.
std::string MeshModel(const std::string& fields)
{
    // The fields are spliced in as they stand, so each must be a whole line with its own newline;
    // otherwise the closing brace would land on the last field's line. Version 232 is the same
    // value the binary test writes by hand.
    return "\tModel: \"Model::M\", \"Mesh\" {\n\t\tVersion: 232\n" + fields + "\t}\n";
}

// Four points of a unit square and the two triangles (0, 1, 2), (2, 3, 0).
const char* const kSquare = "\t\tVertices: 0,0,0, 1,0,0, 1,1,0, 0,1,0\n"
                            "\t\tPolygonVertexIndex: 0,1,-3,2,3,-1\n";

// Every import gets a new importer and stream, while the settings object is made once and shared
// by later imports. The two lookups answer null rather than failing, so a test can also use them
// to show that a geometry was refused.
class Zoz6Geometry : public zudavi_test::Zoz6ReadTest
{
protected:
    // The relaxed setting is taken when the reader is made, before the file opens.
    bool ImportModels(const std::string& models, bool relaxed = false)
    {
        // Strict is the default, so a test that says nothing about the mode also runs the element
        // count checks.
        return ImportFile(Zoz6File("Model", models), relaxed);
    }
    bool ImportFile(const std::string& file, bool relaxed)
    {
        // The old importer was initialized on the old stream, which the next assignment frees, so
        // the importer has to go first. Tests that import twice depend on this order.
        if (mImporter)
            mImporter->Destroy();
        mStream = std::make_unique<zudavi_test::MemoryStream>(file);
        mImporter = ZozImporter::Create(mManager, "");
        // Created on the first import and kept afterwards, so whatever one import sets is still
        // there for the next.
        if (!mSettings)
            mSettings = ZozIOSettings::Create(mManager, "IOSRoot");
        // Written on every import, false included: the settings object is reused, and a strict
        // import after a relaxed one would otherwise stay relaxed.
        mSettings->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", relaxed);
        // Import runs only when Initialize succeeded, and a failure of either gives false. True
        // does not mean that all geometry was kept: several tests assert true and then find a
        // refused element or a missing attribute, with the reason in the status.
        return mImporter->Initialize(mStream.get(), nullptr, 0, mSettings) && mImporter->Import(mScene);
    }
    ZozMesh* Mesh(const char* name = "M")
    {
        // Null covers three cases: no such node, a node without an attribute, and an attribute of
        // another class. The class is checked before the cast, so the result can be used as a mesh
        // without a further test.
        ZozNode* node = Node(name);
        ZozNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
        return attribute && attribute->GetClassId().Is(ZozMesh::ClassId) ? static_cast<ZozMesh*>(attribute) : nullptr;
    }
    // Null until the first call of ImportFile.
    ZozIOSettings* mSettings = nullptr;

    template <typename T> T* Geometry(const char* name)
    {
        // Finds geometry that has no node, by walking the objects connected to the scene's root
        // property. Name and class must both match, and the first match wins. Names are given
        // without their prefix: the record "Geometry::C" is looked up as "C".
        for (int i = 0, count = mScene->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
            ZozObject* object = mScene->mRootProperty.GetSrcObject(i);
            if (std::strcmp(object->GetName(), name) == 0 && object->GetClassId().Is(T::ClassId))
                return static_cast<T*>(object);
        }
        return nullptr;
    }
};

TEST_F(Zoz6Geometry, MeshRecordsBuildPointsPolygonsEdgesAndSubdivision)
{
    // Thirteen vertex values make four triples and one value over. In the corner list a negative
    // value ends a polygon and stands for -value - 1: -3 is point 2 and -1 is point 0. The closing
    // 1,2 has no such end and forms the open third polygon.
    const std::string fields = std::string("\t\tVertices: 0,0,0, 1,0,0, 1,1,0, 0,1,0, 9\n") +
                               "\t\tPolygonVertexIndex: 0,1,-3,2,3,-1,1,2\n"
                               "\t\tEdges: 0,1,2\n"
                               "\t\tSmoothness: 2\n\t\tPreviewDivisionLevels: 3\n\t\tRenderDivisionLevels: 4\n"
                               "\t\tDisplaySubdivisions: 1\n\t\tPreserveBorders: 1\n";
    ASSERT_TRUE(ImportModels(MeshModel(fields))) << Message();
    ZozMesh* mesh = Mesh();
    ASSERT_TRUE(mesh);
    // The value after the last full triple makes no point.
    ASSERT_EQ(mesh->GetControlPointsCount(), 4);
    // The expected fourth component is copied from the point itself, so only x, y and z are really
    // compared.
    EXPECT_EQ(mesh->GetControlPointAt(2), ZozVector4(1, 1, 0, mesh->GetControlPointAt(2).mData[3]));
    // Two triangles and an open last polygon.
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->GetPolygonSize(0), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 0), 2);
    // The last corner of 2,3,-1: the stored -1 decodes to -(-1) - 1 = 0.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 0);
    EXPECT_EQ(mesh->GetPolygonSize(2), 2);
    ASSERT_EQ(mesh->GetMeshEdgeCount(), 3);
    EXPECT_EQ(mesh->GetMeshEdgeArray()[2], 2);
    EXPECT_EQ(int(mesh->GetMeshSmoothness()), 2);
    EXPECT_EQ(mesh->GetMeshPreviewDivisionLevels(), 3);
    EXPECT_EQ(mesh->GetMeshRenderDivisionLevels(), 4);
    EXPECT_TRUE(mesh->GetDisplaySubdivisions());
    EXPECT_TRUE(mesh->GetPreserveBorders());
}

TEST_F(Zoz6Geometry, OutOfRangeCornersRejectTheMeshInEveryModeAndEdgesAreReported)
{
    // Two points allow the indices 0 and 1, but -3 decodes to 2. The whole mesh is refused,
    // leaving node "M" without an attribute, and the relaxed setting makes no difference. The
    // import's return value is left unchecked here; the status is what counts.
    for (bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed);
        ImportModels(MeshModel("\t\tVertices: 0,0,0, 1,0,0\n\t\tPolygonVertexIndex: 0,1,-3\n"), relaxed);
        ASSERT_TRUE(Node("M"));
        EXPECT_EQ(Mesh(), nullptr);
        EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
        EXPECT_EQ(Message(), "[Mesh] Bad value in array (PolygonVertexIndex) would cause an out of bounds access");
    }
    // An edge at the corner count is not kept; the mesh is.
    ImportModels(MeshModel(std::string(kSquare) + "\t\tEdges: 0,6,5\n"));
    // The square has six corners, so edges may hold 0 to 5, and 6 is the first bad value. Its slot
    // is kept and reads 0, so the 5 after it stays at position 2. Unlike a bad corner, this costs
    // only the one value.
    ASSERT_TRUE(Mesh());
    EXPECT_EQ(Message(), "[Mesh] Bad value in array (Edges) would cause an out of bounds access");
    EXPECT_EQ(Mesh()->GetMeshEdgeArray()[1], 0);
    EXPECT_EQ(Mesh()->GetMeshEdgeArray()[2], 5);
}

// A normal element of the square mapped by polygon vertex, reference index to direct, with 4 normals.
std::string NormalElement(const std::string& index)
{
    // Four normals make 0 to 3 the valid indices, and the six corners of the square make six the
    // right number of them. The index text can therefore break either the range or the count on
    // its own. The "Layer" record is needed for the element to be reachable through GetLayer(0).
    return "\t\tLayerElementNormal: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"N\"\n"
           "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
           "\t\t\tNormals: 0,0,1, 0,0,1, 0,0,1, 0,1,0\n\t\t\tNormalsIndex: " +
           index +
           "\n\t\t}\n\t\tLayer: 0 {\n\t\t\tVersion: 100\n\t\t\tLayerElement:  {\n"
           "\t\t\t\tType: \"LayerElementNormal\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t}\n";
}

TEST_F(Zoz6Geometry, IndexValuesAreCheckedInEveryModeAndCountsOnlyWhenStrict)
{
    const char* const kRange = "[LayerElement] Bad value in array (NormalsIndex) would cause an out of bounds access";
    const char* const kCount = "[LayerElement] Bad number of elements in array (NormalsIndex)";
    // mKept is how many indices survive, with 0 meaning that the element was refused. The value -1
    // is accepted as an index, but -2 is not, and 4 is one past the last normal. Range errors
    // refuse the element in both modes. Three indices for six corners refuse it only when strict;
    // the relaxed read keeps the three as they are.
    const struct
    {
        const char* mIndex;
        bool mRelaxed;
        int mKept;
        const char* mMessage;
    } kCases[] = {
        {"0,1,2,3,-1,0", false, 6, ""},   {"0,1,2,3,4,0", false, 0, kRange}, {"0,1,2,3,-2,0", false, 0, kRange},
        {"0,1,2,3,4,0", true, 0, kRange}, {"0,1,2", false, 0, kCount},       {"0,1,2", true, 3, ""},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(std::string(row.mIndex) + (row.mRelaxed ? " relaxed" : " strict"));
        // The import succeeds for every row, since a bad element costs neither the mesh nor the
        // file. The refusal shows only in the emptied arrays and the message.
        ASSERT_TRUE(ImportModels(MeshModel(kSquare + NormalElement(row.mIndex)), row.mRelaxed)) << Message();
        ASSERT_TRUE(Mesh());
        ZozLayerElementNormal* normals = Mesh()->GetLayer(0) ? Mesh()->GetLayer(0)->GetNormals() : nullptr;
        ASSERT_TRUE(normals);
        EXPECT_STREQ(normals->GetName(), "N");
        EXPECT_EQ(normals->GetIndexArray().GetCount(), row.mKept);
        // A refused element keeps no values at all, but stays in its layer.
        EXPECT_EQ(normals->GetDirectArray().GetCount(), row.mKept ? 4 : 0);
        EXPECT_EQ(Message(), row.mMessage);
        // Only a kept element has a fourth normal to read. It is the one that differs from the
        // others, so it also shows that the values were not shifted.
        if (row.mKept)
            EXPECT_EQ(normals->GetDirectArray().GetAt(3), ZozVector4(0, 1, 0, 0));
    }
}

TEST_F(Zoz6Geometry, ElementKindsReadTheirValuesAndModes)
{
    // One element of most kinds, all listed by layer 0, and a second smoothing element listed by
    // layer 1. Layer 1 also lists a kind that does not exist, which must not stop the read. The
    // two smoothing elements hold the same values 0,3 and differ in number and version, so their
    // results can be compared directly.
    const std::string elements =
        "\t\tLayerElementColor: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"ByVertice\"\n"
        "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tColors: 2,0,0,1, 0,1,0,1, 0,0,1,1, 1,1,1,-1\n\t\t}\n"
        "\t\tLayerElementUV: 0 {\n\t\t\tVersion: 101\n\t\t\tName: \"map1\"\n"
        "\t\t\tMappingInformationType: \"ByPolygonVertex\"\n\t\t\tReferenceInformationType: \"IndexToDirect\"\n"
        "\t\t\tUV: 0,0, 1,0, 1,1\n\t\t\tUVIndex: 0,1,2,2,1,0\n\t\t}\n"
        "\t\tLayerElementSmoothing: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
        "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tSmoothing: 0,3\n\t\t}\n"
        "\t\tLayerElementSmoothing: 1 {\n\t\t\tVersion: 102\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
        "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tSmoothing: 0,3\n\t\t}\n"
        "\t\tLayerElementEdgeCrease: 0 {\n\t\t\tVersion: 100\n\t\t\tName: \"Creased\"\n"
        "\t\t\tMappingInformationType: \"ByEdge\"\n\t\t\tReferenceInformationType: \"Direct\"\n"
        "\t\t\tEdgeCrease: 0.5\n\t\t}\n"
        "\t\tLayerElementMaterial: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"AllSame\"\n"
        "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tMaterials: 7\n\t\t}\n"
        "\t\tLayerElementTexture: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
        "\t\t\tReferenceInformationType: \"Direct\"\n\t\t\tBlendMode: \"Add\"\n\t\t\tTextureId: 0,0\n\t\t}\n"
        "\t\tLayerElementTexture: 1 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"AllSame\"\n"
        "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tBlendMode: \"Translucent\"\n"
        "\t\t\tTextureAlpha: 1.5\n\t\t\tTextureId: 3\n\t\t}\n"
        "\t\tLayerElementBumpTextures: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"AllSame\"\n"
        "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tBlendMode: \"Screen\t\"\n\t\t\tTextureId: 0\n"
        "\t\t}\n"
        "\t\tLayer: 0 {\n\t\t\tVersion: 100\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementColor\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementUV\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementSmoothing\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementEdgeCrease\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementTexture\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementBumpTextures\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t}\n"
        "\t\tLayer: 1 {\n\t\t\tVersion: 100\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementSmoothing\"\n\t\t\t\tTypedIndex: 1\n\t\t\t}\n"
        "\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementNoSuchKind\"\n\t\t\t\tTypedIndex: 0\n\t\t\t}\n"
        "\t\t}\n";
    // The crease count does not fit the square's edges: relaxed, so that the values stay as read.
    // A geometry record of its own. Materials and textures are reindexed to the node's objects (or dropped
    // without a node) after the read: the round trips check those.
    ASSERT_TRUE(ImportFile(
        Zoz6File("Geometry", "\tGeometry: \"Geometry::G\", \"Mesh\" {\n" + std::string(kSquare) + elements + "\t}\n"),
        true))
        << Message();
    // A geometry record has no node, so it is searched for among the scene's objects instead of
    // through Mesh().
    ZozMesh* mesh = Geometry<ZozMesh>("G");
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetLayerCount(), 2);
    ZozLayer* layer = mesh->GetLayer(0);
    ASSERT_TRUE(layer->GetVertexColors());
    // Colours are kept as read, beyond [0, 1] too.
    EXPECT_EQ(layer->GetVertexColors()->GetDirectArray().GetAt(0).mRed, 2.0);
    EXPECT_EQ(layer->GetVertexColors()->GetDirectArray().GetAt(3).mAlpha, -1.0);
    // UV sets are filed by texture channel, and a plain "LayerElementUV" is found under the
    // diffuse one. Its six indices 0,1,2,2,1,0 share three UV pairs.
    ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
    ASSERT_TRUE(uvs);
    EXPECT_STREQ(uvs->GetName(), "map1");
    EXPECT_EQ(uvs->GetDirectArray().GetCount(), 3);
    EXPECT_EQ(uvs->GetIndexArray().GetAt(3), 2);
    // Version 101 smoothing is read as bools, 102 as ints.
    EXPECT_EQ(layer->GetSmoothing()->GetDirectArray().GetAt(1), 1);
    EXPECT_EQ(mesh->GetLayer(1)->GetSmoothing()->GetDirectArray().GetAt(1), 3);
    EXPECT_STREQ(layer->GetEdgeCrease()->GetName(), "Creased");
    // One crease value is all there is, although the element is mapped by edge. The relaxed read
    // leaves it alone.
    EXPECT_EQ(layer->GetEdgeCrease()->GetDirectArray().GetAt(0), 0.5);
}

TEST_F(Zoz6Geometry, CountChecksOfStrictReadsClearTheElement)
{
    // Six values for the square's two polygons: wrong, so the strict read clears the element.
    const std::string smoothing =
        "\t\tLayerElementSmoothing: 0 {\n\t\t\tVersion: 102\n\t\t\tMappingInformationType: \"ByPolygon\"\n"
        "\t\t\tSmoothing: 1,1,1,1,1,1\n\t\t}\n"
        "\t\tLayer: 0 {\n\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementSmoothing\"\n\t\t\t}\n\t\t}\n";
    // The import is strict by default, and ByPolygon mapping wants one value for each of the two
    // polygons. The record also leaves out its reference mode, yet the message checked below names
    // only the count.
    ASSERT_TRUE(ImportModels(MeshModel(kSquare + smoothing))) << Message();
    // The layer's entry gives no "TypedIndex", and the element numbered 0 is still found. The
    // conditions run left to right, so a missing mesh or layer fails the test instead of being
    // dereferenced.
    ASSERT_TRUE(Mesh() && Mesh()->GetLayer(0) && Mesh()->GetLayer(0)->GetSmoothing());
    EXPECT_EQ(Mesh()->GetLayer(0)->GetSmoothing()->GetDirectArray().GetCount(), 0);
    // The status holds an error even though the import returned true, so the return value alone
    // does not tell whether anything was dropped.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);
    EXPECT_EQ(Message(), "[LayerElement] Bad number of elements in array (Smoothing)");
}

TEST_F(Zoz6Geometry, LayerFallbacksAtTypedIndexZeroOnly)
{
    // Builds a layer whose two entries point at elements the mesh does not hold. With typed index
    // 0 the reader makes up an element for each; with 1 it leaves the slots empty.
    const auto layer = [](int typedIndex) {
        return "\t\tLayer: 0 {\n\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementMaterial\"\n"
               "\t\t\t\tTypedIndex: " +
               std::to_string(typedIndex) +
               "\n\t\t\t}\n\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementSpecularTextures\"\n"
               "\t\t\t\tTypedIndex: " +
               std::to_string(typedIndex) + "\n\t\t\t}\n\t\t}\n";
    };
    ASSERT_TRUE(ImportModels(MeshModel(kSquare + layer(0)))) << Message();
    ZozLayer* first = Mesh()->GetLayer(0);
    ASSERT_TRUE(first && first->GetMaterials());
    // The made-up elements differ: the material one applies to the whole mesh, and the texture one
    // uses direct reference. Code that relies on these defaults would notice a change in either.
    EXPECT_EQ(first->GetMaterials()->GetMappingMode(), ZozLayerElement::eAllSame);
    ASSERT_TRUE(first->GetTextures(ZozLayerElement::eTextureSpecular));
    EXPECT_EQ(first->GetTextures(ZozLayerElement::eTextureSpecular)->GetReferenceMode(), ZozLayerElement::eDirect);

    ASSERT_TRUE(ImportModels(MeshModel(kSquare + layer(1)))) << Message();
    ZozLayer* second = Mesh()->GetLayer(0);
    // The layer itself is still created; only its slots stay empty.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetMaterials(), nullptr);
    EXPECT_EQ(second->GetTextures(ZozLayerElement::eTextureSpecular), nullptr);
}

TEST_F(Zoz6Geometry, LinksMakeOneSkinWithProductMatrices)
{
    // Bone1 fills in every field, Bone2 gives only a mode and Bone3 nothing at all, so the last
    // two show that indexes, weights and matrices may be missing. The square has points 0 to 3,
    // which puts index 7 out of range.
    const std::string links = "\t\tLink: \"Model::Bone1\" {\n\t\t\tMode: \"additive\"\n"
                              "\t\t\tUserData: \"Id\", \"Data\"\n\t\t\tIndexes: 0,2,7\n\t\t\tWeights: 0.5,1,0.25\n"
                              "\t\t\tTransform: 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1\n"
                              "\t\t\tTransformLink: 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1\n\t\t}\n"
                              "\t\tLink: \"Model::Bone2\" {\n\t\t\tMode: \"TOTAL1\"\n\t\t}\n"
                              "\t\tLink: \"Model::Bone3\" {\n\t\t}\n";
    ASSERT_TRUE(ImportModels(MeshModel(kSquare + links))) << Message();
    ZozMesh* mesh = Mesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 1);
    auto* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 3);
    ZozCluster* first = skin->GetCluster(0);
    // The link name keeps its "Model::" prefix, unlike the names that nodes and geometries are
    // looked up by.
    EXPECT_STREQ(first->GetLinkName(), "Model::Bone1");
    EXPECT_EQ(first->GetLinkMode(), ZozCluster::eAdditive);
    EXPECT_EQ(skin->GetCluster(1)->GetLinkMode(), ZozCluster::eTotalOne);
    // A link without "Mode" gets the normalizing mode.
    EXPECT_EQ(skin->GetCluster(2)->GetLinkMode(), ZozCluster::eNormalize);
    EXPECT_STREQ(first->GetUserDataID(), "Id");
    ASSERT_EQ(first->GetControlPointIndicesCount(), 3);
    // Influences index the control points: one outside them is read as 0.
    EXPECT_EQ(first->GetControlPointIndices()[2], 0);
    // The weight of the replaced index is kept. Point 0 therefore appears twice in this cluster,
    // with 0.5 and with 0.25, and the index and weight arrays stay the same length.
    EXPECT_EQ(first->GetControlPointWeights()[2], 0.25);
    ZozAMatrix transform;
    first->GetTransformMatrix(transform);
    // Both matrices are pure translations, so their product moves by the sum: (1,0,0) and (0,2,0)
    // give (1,2,0). For such matrices the order of the factors makes no difference, so this check
    // does not settle it.
    EXPECT_EQ(transform.GetT(), ZozVector4(1, 2, 0, 1));
}

TEST_F(Zoz6Geometry, ShapesBecomeChannelsOfOneBlendShape)
{
    // The first shape has three indexes but four offsets, and two of those indexes, -1 and 4, lie
    // outside the square's four points. The second shape is well formed and must not suffer from
    // the first.
    const std::string shapes = "\t\tShape: \"Smile.Mouth\" {\n\t\t\tIndexes: 1,-1,4\n"
                               "\t\t\tVertices: 0,0,1, 0,0,2, 0,0,3, 0,0,4\n\t\t}\n"
                               "\t\tShape: \"Frown.Mouth2\" {\n\t\t\tIndexes: 3\n\t\t\tVertices: 0,5,0\n\t\t}\n";
    ASSERT_TRUE(ImportModels(MeshModel(kSquare + shapes))) << Message();
    ZozMesh* mesh = Mesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eBlendShape), 1);
    auto* blendShape = static_cast<ZozBlendShape*>(mesh->GetDeformer(0, ZozDeformer::eBlendShape));
    // The part before the dot in the first shape's name goes to the blend shape, and the part
    // after it names the channel. The later "Frown" does not rename the blend shape; only "Mouth2"
    // is taken from that record.
    EXPECT_STREQ(blendShape->GetName(), "Smile");
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 2);
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(1)->GetName(), "Mouth2");
    ZozShape* smile = blendShape->GetBlendShapeChannel(0)->GetTargetShape(0);
    ASSERT_TRUE(smile);
    EXPECT_STREQ(smile->GetName(), "Smile.Mouth");
    ASSERT_EQ(smile->GetControlPointsCount(), 4);
    // Indices -1 and 4 read as 0; the fourth offset has no index and is dropped.
    EXPECT_EQ(smile->GetControlPointAt(1).mData[2], 1.0);
    // Shapes hold full positions, the mesh point plus its offsets, and offsets for the same point
    // add up. Indices -1 and 4 both fall on point 0, whose z becomes 0 + 2 + 3 = 5.
    EXPECT_EQ(smile->GetControlPointAt(0).mData[2], 5.0);
    ZozShape* frown = blendShape->GetBlendShapeChannel(1)->GetTargetShape(0);
    // Point 3 of the square is (0,1,0), so an offset of 5 in y gives 6.
    EXPECT_EQ(frown->GetControlPointAt(3).mData[1], 6.0);
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);
    EXPECT_EQ(Message(), "[Shape] Bad number of elements in array (Control Points)");

    // Without "Shape" records the blend shape is not kept.
    ASSERT_TRUE(ImportModels(MeshModel(kSquare))) << Message();
    EXPECT_EQ(Mesh()->GetDeformerCount(ZozDeformer::eBlendShape), 0);
}

TEST_F(Zoz6Geometry, ShapeIndexOutsideThePointsIsReported)
{
    // Index 4 is one past the last point of the square. The shape has no "Vertices" at all, and
    // the bad index is still what gets reported. In the test above, the count error is the one
    // left in the status.
    ASSERT_TRUE(ImportModels(MeshModel(kSquare + std::string("\t\tShape: \"S\" {\n\t\t\tIndexes: 4\n\t\t}\n"))));
    EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_EQ(Message(), "Bad value in array (Shape) would cause an out of bounds access");
}

// A NURBS node "S" of 2 x 2 points, order 2, open forms, with the fields replacing its defaults.
std::string NurbsModel(const std::string& dimensions, const std::string& points, const std::string& rest)
{
    // Dimensions and points are put after their keys, while rest has to consist of whole lines
    // with their newlines. The U form is written in lower case on purpose, and the test below
    // expects it to read as open.
    return "\tModel: \"Model::S\", \"Nurb\" {\n\t\tNurbVersion: 200\n\t\tNurbOrder: 2,2\n"
           "\t\tForm: \"open\", \"Open\"\n\t\tDimensions: " +
           dimensions + "\n\t\tPoints: " + points + "\n" + rest + "\t}\n";
}

const char* const kFourPoints = "0,0,0,1, 1,0,0,1, 0,1,0,1, 1,1,0,1";

TEST_F(Zoz6Geometry, NurbsChecksAndKnotCounts)
{
    // An open direction needs points plus order knots, here 2 + 2 = 4.
    const char* const kKnots = "\t\tKnotVectorU: 0,0,1,1\n\t\tKnotVectorV: 0,0,1,1\n";
    // An empty message means that the surface is kept. The refused rows each break one rule: a
    // knot short, fifteen values where points take four each, a weight of 0, three multiplicities
    // for two points. For -2,-2 the product is 4 and fits the four points, so the sign has to be
    // checked on each dimension. The product of 100000,100000 is 10000000000, beyond a 32-bit int,
    // so it must not be computed in one or used to allocate.
    const struct
    {
        std::string mDimensions;
        std::string mPoints;
        std::string mRest;
        const char* mMessage;
    } kCases[] = {
        {"2,2", kFourPoints, kKnots, ""},
        // Surplus knots are taken by NURBS.
        {"2,2", kFourPoints, "\t\tKnotVectorU: 0,0,1,1,2\n\t\tKnotVectorV: 0,0,1,1\n", ""},
        {"2,2", kFourPoints, "\t\tKnotVectorU: 0,0,1\n", "[Nurbs] Bad number of elements in array (U Knot)"},
        {"2,2", "0,0,0,1, 1,0,0,1, 0,1,0,1, 1,1,0", kKnots, "[Nurbs] Unknown ControlPoints Type"},
        {"2,2", "0,0,0,1, 1,0,0,0, 0,1,0,1, 1,1,0,1", kKnots, "[Nurbs] Invalid ControlPoint Weight component value"},
        {"2,2", kFourPoints, "\t\tMultiplicityU: 1,1,1\n", "[Nurbs] Bad number of elements in array (Multiplicity U)"},
        {"0,4", "", "", "[Nurbs] Unknown ControlPoints Type"},
        {"-2,-2", kFourPoints, "", "[Nurbs] Unknown ControlPoints Type"},
        // A grid no file of sixteen values describes is not sized.
        {"100000,100000", kFourPoints, "", "[Nurbs] Unknown ControlPoints Type"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.mDimensions + " / " + row.mPoints + " / " + row.mRest);
        // A refused surface does not fail the import, and its node "S" stays, only without an
        // attribute.
        ASSERT_TRUE(ImportModels(NurbsModel(row.mDimensions, row.mPoints, row.mRest))) << Message();
        ASSERT_TRUE(Node("S"));
        ZozNodeAttribute* attribute = Node("S")->GetNodeAttribute();
        const bool valid = !*row.mMessage;
        EXPECT_EQ(attribute != nullptr, valid);
        if (*row.mMessage)
            EXPECT_EQ(Message(), row.mMessage);
        // Refused rows end here, since there is no surface to look at. The second condition also
        // covers a row that should have been kept but was not, which the check above has already
        // reported.
        if (!valid || !attribute)
            continue;
        auto* nurbs = static_cast<ZozNurbs*>(attribute);
        EXPECT_EQ(nurbs->GetUCount(), 2);
        EXPECT_EQ(nurbs->GetUType(), ZozNurbs::eOpen);
        EXPECT_EQ(nurbs->GetUKnotCount(), 4);
        // In the row with the knots 0,0,1,1,2 the count is still 4 and the last knot is 1, so the
        // surplus value is cut off at the end.
        EXPECT_EQ(nurbs->GetUKnotVector()[3], 1.0);
        EXPECT_EQ(nurbs->GetControlPointAt(3), ZozVector4(1, 1, 0, 1));
    }
}

TEST_F(Zoz6Geometry, CurvedGeometryRecords)
{
    const std::string objects =
        // Without "Form" a curve of 4 points and order 3 counts as open: 7 knots. Its type is none of the three,
        // which the final check of a strict read refuses: the file is read relaxed.
        "\tGeometry: \"Geometry::C\", \"NurbsCurve\" {\n\t\tOrder: 3\n\t\tDimension: 3\n\t\tRational: 1\n"
        "\t\tPoints: 0,0,0,1, 1,0,0,1, 2,0,0,1, 3,0,0,1\n\t\tKnotVector: 0,0,0,1,2,2,2\n\t}\n"
        "\tGeometry: \"Geometry::Bad\", \"NurbsCurve\" {\n\t\tOrder: 3\n\t\tForm: \"Closed\"\n"
        "\t\tPoints: 0,0,0,1, 1,0,0,1, 2,0,0,1, 3,0,0,1\n\t\tKnotVector: 0,0,0,1,2,2,2\n\t}\n"
        "\tGeometry: \"Geometry::Surf\", \"NurbsSurface\" {\n\t\tNurbsSurfaceOrder: 2,2\n"
        "\t\tForm: \"Periodic\", \"Open\"\n\t\tDimensions: 2,2\n\t\tPoints: " +
        std::string(kFourPoints) +
        "\n\t\tKnotVectorU: 0,0,1,1,2,3\n\t\tKnotVectorV: 0,0,1,1\n\t\tFlipNormals: 1\n\t}\n"
        "\tGeometry: \"Geometry::Trim\", \"TrimNurbsSurface\" {\n\t\tTrimmedNurbVersion: 100\n\t}\n"
        "\tGeometry: \"Geometry::Trim2\", \"TrimNurbsSurface\" {\n\t\tFlipNormals: 1\n\t}\n";
    // Surplus patch point values are ignored, missing ones refuse the patch.
    const std::string patch =
        "\tModel: \"Model::P\", \"Patch\" {\n\t\tPatchType: \"bspline\", \"Linear\"\n"
        "\t\tDimensions: 2,2\n\t\tClosed: 1,0\n\t\tPoints: 0,0,0, 1,0,0, 0,1,0, 1,1,0, 7,8,9, 10\n\t}\n"
        "\tModel: \"Model::Short\", \"Patch\" {\n\t\tDimensions: 2,2\n"
        "\t\tPoints: 0,0,0, 1,0,0\n\t}\n";
    ASSERT_TRUE(ImportFile(Zoz6File("Geometry,Model", objects + patch), true)) << Message();
    auto* curve = Geometry<ZozNurbsCurve>("C");
    ASSERT_TRUE(curve) << Message();
    EXPECT_EQ(curve->GetKnotCount(), 7);
    EXPECT_EQ(curve->GetKnotVector()[3], 1.0);
    // This curve has the same points and the same seven knots as "C", which pass when the curve
    // counts as open, but it declares itself closed and is refused.
    EXPECT_EQ(Geometry<ZozNurbsCurve>("Bad"), nullptr);
    // A surface wants its knot counts exactly (a periodic U of 2 points and order 2 has 5).
    EXPECT_EQ(Geometry<ZozNurbsSurface>("Surf"), nullptr);
    // The trimmed surface that gives "TrimmedNurbVersion: 100" is not made, while the one without
    // a version is.
    EXPECT_EQ(Geometry<ZozTrimNurbsSurface>("Trim"), nullptr);
    ASSERT_TRUE(Geometry<ZozTrimNurbsSurface>("Trim2"));
    EXPECT_TRUE(Geometry<ZozTrimNurbsSurface>("Trim2")->GetFlipNormals());
    ASSERT_TRUE(Node("P") && Node("P")->GetNodeAttribute());
    // The cast has no class check of its own and relies on the record being written as a "Patch".
    auto* read = static_cast<ZozPatch*>(Node("P")->GetNodeAttribute());
    EXPECT_EQ(read->GetUType(), ZozPatch::eBSpline);
    EXPECT_EQ(read->GetVType(), ZozPatch::eLinear);
    EXPECT_TRUE(read->GetUClosed());
    // Patch points are read as triples and get a weight of 1. Four points take the first twelve
    // values, so 7,8,9 and 10 are the surplus.
    EXPECT_EQ(read->GetControlPointAt(3), ZozVector4(1, 1, 0, 1));
    // Patches are never padded with made-up points.
    ASSERT_TRUE(Node("Short"));
    EXPECT_EQ(Node("Short")->GetNodeAttribute(), nullptr);
}

TEST_F(Zoz6Geometry, BinaryMeshReadsLikeText)
{
    // The same square as in the text tests, written field by field. Each begin needs its matching
    // end in reverse order, because a record's values and nested block lie between the two.
    const std::string bytes = zudavi_test::Zoz6Binary([](ZozIO& io) {
        io.FieldWriteBegin("Definitions");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("ObjectType");
        io.FieldWriteS("Model");
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Model");
        io.FieldWriteS("Model::M");
        io.FieldWriteS("Mesh");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Version", 232);
        const double points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        io.FieldWriteBegin("Vertices");
        // The count is in points, not values: 4 points of 3 doubles cover the twelve entries of
        // the array.
        io.FieldWriteRunD(4, points, 3);
        io.FieldWriteEnd();
        const int corners[] = {0, 1, -3, 2, 3, -1};
        io.FieldWriteBegin("PolygonVertexIndex");
        io.FieldWriteRunI(6, corners);
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    // This goes through the base fixture's Import instead of ImportFile, so the relaxed setting of
    // this class plays no part.
    ASSERT_TRUE(Import(bytes)) << Message();
    ZozMesh* mesh = Mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetControlPointsCount(), 4);
    EXPECT_EQ(mesh->GetControlPointAt(3).mData[1], 1.0);
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 1), 3);
}

// Texture records, as the layer-element reader takes them from a file of value lists, before any node fix-up.
TEST(Zoz6GeometryTextures, TextureRecordsKeepBlendAlphaAndIds)
{
    // The alpha is passed as text so that nullptr can mean that the field is left out, which is
    // different from writing 0.
    const auto texture = [](ZozIO& io, int number, const char* reference, const char* blend, const char* alpha) {
        io.FieldWriteBegin("LayerElementTexture");
        io.FieldWriteI(number);
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Version", 101);
        io.FieldWriteS("MappingInformationType", "AllSame");
        io.FieldWriteS("ReferenceInformationType", reference);
        io.FieldWriteS("BlendMode", blend);
        if (alpha)
            io.FieldWriteD("TextureAlpha", std::stod(alpha));
        io.FieldWriteI("TextureId", 2);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    };
    // The element reader works on the fields of the block it stands in, so the records are wrapped
    // in a "Thing" block for the test to enter by hand. Layer 0 asks for typed index 0 and layer 1
    // for typed index 1.
    const std::string bytes = zudavi_test::Zoz6Binary([&](ZozIO& io) {
        io.FieldWriteBegin("Thing");
        io.FieldWriteBlockBegin();
        texture(io, 0, "Direct", "Add", "0.5");
        texture(io, 1, "IndexToDirect", "Translucent", "1.5");
        texture(io, 2, "Index", "Hardlight\t", nullptr);
        for (int typed : {0, 1}) {
            io.FieldWriteBegin("Layer");
            io.FieldWriteI(typed);
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("LayerElement");
            io.FieldWriteBlockBegin();
            io.FieldWriteS("Type", "LayerElementTexture");
            io.FieldWriteI("TypedIndex", typed);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ZozManager* manager = ZozManager::Create();
    {
        zudavi_test::MemoryStream stream(bytes);
        ZozStatus status;
        // The same status goes to the file object and to the read context, so the error check
        // after the read covers both.
        ZozIO io(ZozIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectOpen(&stream, nullptr, nullptr, false, true, nullptr));
        ASSERT_TRUE(io.FieldReadBegin("Thing") && io.FieldReadBlockBegin());
        ZozMesh* mesh = ZozMesh::Create(manager, "M");
        ZozIOReadContext context{io, *manager, status, true, nullptr, true};
        EXPECT_TRUE(ZozIOReadLayerElements(context, *mesh));
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
        ZozLayer* layer = mesh->GetLayer(0);
        ASSERT_TRUE(layer);
        // The direct element is not listed: typed index 0 is the second record.
        ZozLayerElementTexture* first = layer->GetTextures(ZozLayerElement::eTextureDiffuse);
        ASSERT_TRUE(first);
        // The alpha written as 1.5 comes out as 1.0, and "Translucent" reads as the normal blend
        // mode.
        EXPECT_EQ(first->GetAlpha(), 1.0);
        EXPECT_EQ(first->GetBlendMode(), ZozLayerElementTexture::eNormal);
        EXPECT_EQ(first->GetReferenceMode(), ZozLayerElement::eIndexToDirect);
        // The "TextureId" of 2 lands in the index array unchanged, because no node has remapped it
        // yet.
        EXPECT_EQ(first->GetIndexArray().GetAt(0), 2);
        ASSERT_TRUE(mesh->GetLayer(1));
        // Typed index 1 is the third record written, the one numbered 2: the skipped direct
        // element shifts the later ones down by one.
        ZozLayerElementTexture* second = mesh->GetLayer(1)->GetTextures(ZozLayerElement::eTextureDiffuse);
        ASSERT_TRUE(second);
        // Without "TextureAlpha" the alpha is 0; the blend word keeps its tab.
        EXPECT_EQ(second->GetAlpha(), 0.0);
        EXPECT_EQ(second->GetBlendMode(), ZozLayerElementTexture::eHardLight);
        EXPECT_EQ(second->GetReferenceMode(), ZozLayerElement::eIndex);
        // Leaves the block and record opened above in reverse order, then closes the file while
        // the stream it reads from still exists.
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        io.ProjectClose();
    }
    // The manager outlives the inner block, so the stream and the file object are gone before it
    // destroys the mesh it created.
    manager->Destroy();
}

} // namespace

// A file naming layer 0 three times placed its texture element three times in the one slot, so the release when
// the read drops it (the node has no texture to index) left it alive with no holder: the sanitizer's leak check
// failed here (a fuzzing find). Placed again, the element keeps its one holder and goes.
TEST_F(Zoz6Geometry, ALayerNamedAgainHoldsItsTextureOnce)
{
    // The same text is appended three times below, so every repeat names layer 0 and texture
    // element 0 again.
    const std::string layer = "\t\tLayer: 0 {\n\t\t\tLayerElement:  {\n\t\t\t\tType: \"LayerElementTexture\"\n"
                              "\t\t\t\tTypedIndex: 0\n\t\t\t}\n\t\t}\n";
    const std::string texture =
        "\t\tLayerElementTexture: 0 {\n\t\t\tVersion: 101\n\t\t\tMappingInformationType: \"AllSame\"\n"
        "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tTextureId: 0\n\t\t}\n";
    ASSERT_TRUE(ImportModels(MeshModel(kSquare + texture + layer + layer + layer))) << Message();
    ZozLayer* read = Mesh()->GetLayer(0);
    // The layer itself outlives the dropped texture element; only its diffuse slot ends up empty.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetTextures(ZozLayerElement::eTextureDiffuse), nullptr);
}
