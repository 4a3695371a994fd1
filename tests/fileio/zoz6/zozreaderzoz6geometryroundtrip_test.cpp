// Meshes written by the ZOZ 6 writer (binary and ASCII, each registered version and the template target) and
// read back: points, polygons, layer elements and blend-shape targets come back equal.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Builds one small mesh by hand, exports it with each pair of writer and target version, imports
// the bytes into a new scene of the same manager and compares the result with the values it was
// built from. SetUp makes the manager and the source scene, and BuildGrid fills that scene. Write
// turns the scene into a byte string, and ReadBack turns a byte string into the mesh found under
// the node "Grid". The expected numbers are computed again in the test from the same formulas
// BuildGrid uses, so a change to one needs the same change to the other.
const char* const kWriters[] = {"ZOZ 6.0 binary (*.zoz)", "ZOZ 6.0 ascii (*.zoz)"};
// The comparison of smoothing below singles out "ZOZ200611" by this exact text. Another target
// that stores smoothing by edge must be added to that condition as well as to this list.
const char* const kVersions[] = {"ZOZ201000", "ZOZ200900", "ZOZ200611", "ZOZ200900v7"};

class Zoz6GeometryRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Source");
        BuildGrid();
    }
    // The source scene and the scenes made by ReadBack are not destroyed one by one; destroying
    // the manager is the only cleanup here.
    void TearDown() override { mManager->Destroy(); }

    // A 3 x 2 grid of points in two quads, with normals, diffuse UVs, colours, smoothing and one target.
    void BuildGrid()
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "GridShape");
        mesh->InitControlPoints(6);
        // The column is i % 3 and the row is the integer quotient i / 3, so point 5 is (2, 1,
        // 1.25). Each point has its own z, which makes swapped points show, and multiples of 0.25
        // are exact in binary, so they can be compared with EXPECT_EQ.
        for (int i = 0; i < 6; ++i)
            mesh->SetControlPointAt(ZozVector4(i % 3, i / 3, 0.25 * i), i);
        // Each pointer marks the first of four corners in kQuads: 0, 1, 4, 3 and then 1, 2, 5, 4.
        // The two quads share the edge between points 1 and 4.
        for (const int* quad : {kQuads, kQuads + 4}) {
            mesh->BeginPolygon();
            for (int c = 0; c < 4; ++c)
                mesh->AddPolygon(quad[c]);
            mesh->EndPolygon();
        }
        // Older targets store the smoothing by edge: the file must carry the edges it counts.
        mesh->BuildMeshEdgeArray();
        mesh->CreateLayer();
        ZozLayer* layer = mesh->GetLayer(0);
        auto* normals = ZozLayerElementNormal::Create(mesh, "");
        normals->SetMappingMode(ZozLayerElement::eByControlPoint);
        normals->SetReferenceMode(ZozLayerElement::eDirect);
        // The vectors are deliberately of differing length: normal 5 is (0, 0.5, 1, 0) and must
        // come back so, not scaled to unit length.
        for (int i = 0; i < 6; ++i)
            normals->GetDirectArray().Add(ZozVector4(0, 0.1 * i, 1, 0));
        layer->SetNormals(normals);
        auto* uvs = ZozLayerElementUV::Create(mesh, "DiffuseUV");
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        for (int i = 0; i < 6; ++i)
            uvs->GetDirectArray().Add(ZozVector2(0.5 * (i % 3), i / 3));
        // Mapping by polygon vertex needs one index for each of the eight corners. Reusing the
        // corner's point index gives point i the UV i, so both quads share the UVs along their
        // common edge.
        for (int corner : kQuads)
            uvs->GetIndexArray().Add(corner);
        layer->SetUVs(uvs, ZozLayerElement::eTextureDiffuse);
        auto* colors = ZozLayerElementVertexColor::Create(mesh, "");
        colors->SetMappingMode(ZozLayerElement::eByControlPoint);
        colors->SetReferenceMode(ZozLayerElement::eDirect);
        // Green 2.0 and blue -0.5 lie outside 0 to 1, so a step that clamps colours would make the
        // comparison fail.
        for (int i = 0; i < 6; ++i)
            colors->GetDirectArray().Add(ZozColor(0.1 * i, 2.0, -0.5, 1.0));
        layer->SetVertexColors(colors);
        auto* smoothing = ZozLayerElementSmoothing::Create(mesh, "");
        smoothing->SetMappingMode(ZozLayerElement::eByPolygon);
        smoothing->SetReferenceMode(ZozLayerElement::eDirect);
        // One value per polygon, in polygon order: the first quad is smooth and the second is not.
        smoothing->GetDirectArray().Add(1);
        smoothing->GetDirectArray().Add(0);
        layer->SetSmoothing(smoothing);

        ZozBlendShape* blend = ZozBlendShape::Create(mScene, "Face");
        mesh->AddDeformer(blend);
        ZozShape* shape = ZozShape::Create(mScene, "Face.Raise");
        shape->InitControlPoints(6);
        for (int i = 0; i < 6; ++i)
            shape->SetControlPointAt(mesh->GetControlPointAt(i), i);
        // The target starts as a copy of the mesh's points and only point 1 moves, from z 0.25 to
        // z 3. The test later checks one moved and one unmoved point.
        shape->SetControlPointAt(ZozVector4(1, 0, 3, 1), 1);
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "Raise");
        blend->AddBlendShapeChannel(channel);
        channel->AddTargetShape(shape);

        ZozNode* node = ZozNode::Create(mScene, "Grid");
        // ReadBack finds the mesh by this node's name, so the two must agree.
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mesh);
        mSource = mesh;
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
    // returns void. After a failure the bytes are still returned, and the caller stops if no mesh
    // can be read from them.
    std::string Write(const char* writer, const char* version)
    {
        const int id = mManager->GetIOPluginRegistry()->FindWriterIDByDescription(writer);
        EXPECT_GE(id, 0) << writer;
        MemoryStream stream;
        ZozExporter* exporter = ZozExporter::Create(mManager, "");
        EXPECT_TRUE(exporter->Initialize(&stream, nullptr, id)) << writer;
        EXPECT_TRUE(exporter->SetFileExportVersion(ZozString(version)));
        EXPECT_TRUE(exporter->Export(mScene)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        return stream.mBytes;
    }

    // Gives null when the node "Grid" or its attribute is absent or the attribute is no mesh. The
    // mesh belongs to a scene made for this call, so results of earlier passes are not mixed in,
    // and it is used after the importer and the stream are gone.
    ZozMesh* ReadBack(const std::string& bytes)
    {
        ZozScene* back = ZozScene::Create(mManager, "Back");
        MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        const bool read = importer->Initialize(&stream, nullptr, 0) && importer->Import(back);
        EXPECT_TRUE(read) << importer->GetStatus().GetErrorString();
        // Checked apart from the return value, so a read that reports success but leaves an error
        // in the status also fails.
        EXPECT_FALSE(importer->GetStatus().Error()) << importer->GetStatus().GetErrorString();
        importer->Destroy();
        ZozNode* node = back->FindNodeByName("Grid");
        ZozNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
        return attribute && attribute->GetClassId().Is(ZozMesh::ClassId) ? static_cast<ZozMesh*>(attribute) : nullptr;
    }

    // Serves as the polygon corners, the UV indices and the expected values of both.
    static constexpr int kQuads[8] = {0, 1, 4, 3, 1, 2, 5, 4};
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozMesh* mSource = nullptr;
};

TEST_F(Zoz6GeometryRoundTrip, MeshWithElementsAndTargetReadsBackEqual)
{
    for (const char* writer : kWriters) {
        for (const char* version : kVersions) {
            SCOPED_TRACE(std::string(writer) + " " + version);
            ZozMesh* mesh = ReadBack(Write(writer, version));
            ASSERT_TRUE(mesh);
            ASSERT_EQ(mesh->GetControlPointsCount(), 6);
            for (int i = 0; i < 6; ++i) {
                const ZozVector4 point = mesh->GetControlPointAt(i);
                // Only x, y and z are compared; the fourth component is replaced by 1 on the side
                // that was read.
                EXPECT_EQ(ZozVector4(point.mData[0], point.mData[1], point.mData[2], 1),
                          ZozVector4(i % 3, i / 3, 0.25 * i, 1));
            }
            ASSERT_EQ(mesh->GetPolygonCount(), 2);
            // c / 4 is the polygon and c % 4 the corner in it: c = 6 is corner 2 of the second
            // quad, which is point 5.
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(mesh->GetPolygonVertex(c / 4, c % 4), kQuads[c]);
            ZozLayer* layer = mesh->GetLayer(0);
            ASSERT_TRUE(layer);
            ASSERT_TRUE(layer->GetNormals());
            ASSERT_EQ(layer->GetNormals()->GetDirectArray().GetCount(), 6);
            EXPECT_EQ(layer->GetNormals()->GetDirectArray().GetAt(5), ZozVector4(0, 0.5, 1, 0));
            ZozLayerElementUV* uvs = layer->GetUVs(ZozLayerElement::eTextureDiffuse);
            ASSERT_TRUE(uvs);
            EXPECT_STREQ(uvs->GetName(), "DiffuseUV");
            EXPECT_EQ(uvs->GetReferenceMode(), ZozLayerElement::eIndexToDirect);
            ASSERT_EQ(uvs->GetIndexArray().GetCount(), 8);
            // Index entry 6 is corner 2 of the second quad and refers to UV 5, whose value is 0.5
            // * 2 and 5 / 3, that is (1, 1).
            EXPECT_EQ(uvs->GetIndexArray().GetAt(6), 5);
            EXPECT_EQ(uvs->GetDirectArray().GetAt(5), ZozVector2(1.0, 1.0));
            ASSERT_TRUE(layer->GetVertexColors());
            // The red value is written as 0.1 * 3 because that product is not the same double as
            // 0.3, and the comparison is exact.
            EXPECT_EQ(layer->GetVertexColors()->GetDirectArray().GetAt(3), ZozColor(0.1 * 3, 2.0, -0.5, 1.0));
            // Older targets store smoothing by edge; the newer ones as written.
            ASSERT_TRUE(layer->GetSmoothing());
            if (std::string(version) != "ZOZ200611") {
                ASSERT_EQ(layer->GetSmoothing()->GetDirectArray().GetCount(), 2);
                EXPECT_EQ(layer->GetSmoothing()->GetDirectArray().GetAt(0), 1);
            } else {
                EXPECT_EQ(layer->GetSmoothing()->GetMappingMode(), ZozLayerElement::eByEdge);
                // The two quads have four edges each and share one, so seven edges are expected,
                // each with its own smoothing value.
                EXPECT_EQ(layer->GetSmoothing()->GetDirectArray().GetCount(), mesh->GetMeshEdgeCount());
            }
            ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eBlendShape), 1);
            auto* blend = static_cast<ZozBlendShape*>(mesh->GetDeformer(0, ZozDeformer::eBlendShape));
            EXPECT_STREQ(blend->GetName(), "Face");
            ASSERT_EQ(blend->GetBlendShapeChannelCount(), 1);
            EXPECT_STREQ(blend->GetBlendShapeChannel(0)->GetName(), "Raise");
            ZozShape* shape = blend->GetBlendShapeChannel(0)->GetTargetShape(0);
            ASSERT_TRUE(shape);
            ASSERT_EQ(shape->GetControlPointsCount(), 6);
            EXPECT_EQ(shape->GetControlPointAt(1).mData[2], 3.0);
            // Point 2 was not moved, so it must still have the mesh's z, 0.25 * 2, whichever way
            // the file stores a target.
            EXPECT_EQ(shape->GetControlPointAt(2).mData[2], 0.5);
        }
    }
}

} // namespace
