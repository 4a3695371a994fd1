// Skin, cluster and blend-shape channel records written and read back, hand-written deformer records, and the
// legacy "Link" records of geometry blocks.

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/record_bytes.h"
#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// The rotation is in degrees and the scale is uniform. Products and inverses of such matrices stay
// free of shear, so a transform stored relative to its link can be multiplied back to the same
// translation, rotation and scale.
ZozAMatrix DeformerTrs(double tx, double ry, double s)
{
    return ZozAMatrix(ZozVector4(tx, 2.0, -1.0), ZozVector4(10.0, ry, 5.0), ZozVector4(s, s, s));
}

// Compares all sixteen elements through the matrix's conversion to a flat array of doubles. The
// tolerance leaves room for the rounding of an inverse and a product, which a cluster transform
// goes through on its way to the file and back.
void ExpectMatrixNear(const ZozAMatrix& actual, const ZozAMatrix& expected, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(static_cast<const double*>(actual)[i], static_cast<const double*>(expected)[i], 1e-9)
            << what << " [" << i << "]";
}

// Picks by position among the objects of class T connected to the document's root property. The
// criterion on T::ClassId is what makes the unchecked cast valid, so the two must name the same
// class. Tests check CountOf or the returned pointer before they use the object.
template <typename T> T* FirstOf(ZozDocument* document, int index = 0)
{
    ZozObject* object = document->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(T::ClassId), index);
    return static_cast<T*>(object);
}

template <typename T> int CountOf(ZozDocument* document)
{
    return document->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(T::ClassId));
}

// The values of the first "Deformer" record of the subtype's named array, read from a binary file.
std::vector<double> DeformerArray(const std::string& bytes, const char* subtype, const char* record)
{
    // Stays empty when the file does not open, when no record of that subtype has the named array,
    // or when that array has no values. Callers therefore check the size before they index it.
    std::vector<double> out;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    // ProjectOpen takes a writable pointer, so it works on a copy that lives as long as the io
    // object needs it.
    std::string copy = bytes;
    if (!io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr))
        return out;
    if (io.FieldReadBegin("Objects") && io.FieldReadBlockBegin()) {
        const int count = io.FieldGetInstanceCount("Deformer");
        // Stops at the first record that yields values. A record of the right subtype without the
        // array does not end the search.
        for (int i = 0; i < count && out.empty(); ++i) {
            if (!io.FieldReadBegin("Deformer", i))
                continue;
            // The header fields come in a fixed order: id, name, subtype. The first two are read
            // only to reach the third, as in: 7, "Deformer::S", "Skin".
            io.FieldReadLL();
            io.FieldReadS();
            // The block is opened only for the wanted subtype. For any other record just the
            // header is read, and the FieldReadEnd below still has to close it.
            if (std::string(io.FieldReadS()) == subtype && io.FieldReadBlockBegin()) {
                if (io.FieldReadBegin(record)) {
                    int n = 0;
                    const double* values = io.FieldReadArrayD(n);
                    // The values are copied into the vector while the record is still open, so the
                    // result does not depend on the io object, which is closed before the return.
                    out.assign(values, values + n);
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.ProjectClose();
    return out;
}

// Writes the test's scene and reads it back into a second scene of the same manager.
class Zoz7DeformerRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Source");
        mExporter = ZozExporter::Create(mManager, "");
        // The exporter is initialized on a stream of its own and never exports here. It serves as
        // the object that ZozWriterZoz7 is built on and as the holder of the status that Write
        // clears and reports.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        // The exporter goes first, since it was created from the manager.
        mExporter->Destroy();
        mManager->Destroy();
    }

    // Runs the writer directly instead of through the exporter, so that a test can choose both the
    // file form and the version. Returns the finished file as bytes.
    std::string Write(ZozWriterZoz7::EExportMode mode, const char* version)
    {
        // One exporter serves every write of a test, so an error left by an earlier write must not
        // show up in this one.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        // The record stream is fetched once FileCreate has opened the file. A fixed creation time,
        // set before the scene is written, keeps the clock out of the output.
        writer.GetRecordStream()->SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        EXPECT_TRUE(writer.Write(mScene)) << mExporter->GetStatus().GetErrorString();
        // The bytes are taken only after the close, so whatever closing the file still puts out is
        // part of the result.
        writer.FileClose();
        return stream.mBytes;
    }

    // Imports into a new scene, which the caller may destroy once it has checked it. Failures are
    // recorded as non-fatal, so a scene comes back even then and the caller's own count checks
    // decide whether to go on.
    ZozScene* Read(const std::string& bytes)
    {
        ZozScene* back = ZozScene::Create(mManager, "Back");
        MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        EXPECT_TRUE(importer->Initialize(&stream, nullptr, 0));
        EXPECT_TRUE(importer->Import(back)) << importer->GetStatus().GetErrorString();
        importer->Destroy();
        return back;
    }

    // Hangs the node under the root of the source scene, where the write finds it as part of the
    // node tree.
    ZozNode* Node(const char* name)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        return node;
    }

    // A node with a mesh of four points, skinned by one cluster on a bone.
    ZozSkin* SkinnedMesh(ZozSkin::EType type)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "Body");
        // The points the clusters and blend indices name, and an additive cluster (the only mode with an
        // associate model): the read's scene check drops a skin it finds inconsistent.
        mesh->InitControlPoints(4);
        for (int i = 0; i < 4; ++i)
            mesh->SetControlPointAt(ZozVector4(i, 0.0, 0.0, 1.0), i);
        Node("BodyNode")->SetNodeAttribute(mesh);
        ZozSkin* skin = ZozSkin::Create(mScene, "Skin");
        skin->SetSkinningType(type);
        skin->SetDeformAccuracy(25.0);
        // Sizes the index and weight arrays; the loop below writes through their raw pointers, so
        // the count has to be set first.
        skin->SetControlPointIWCount(3);
        for (int i = 0; i < 3; ++i) {
            // The indices run 3, 2, 1 against weights 0.25, 0.5, 0.75. With the order descending,
            // a reader that sorted the indices or replaced them with positions would be noticed.
            skin->GetControlPointIndices()[i] = 3 - i;
            skin->GetControlPointBlendWeights()[i] = 0.25 * (i + 1);
        }
        mesh->AddDeformer(skin);
        ZozCluster* cluster = ZozCluster::Create(mScene, "Cluster");
        cluster->SetLinkMode(ZozCluster::eAdditive);
        // The comma inside the value shows that the text form keeps the string whole instead of
        // splitting it into two fields.
        cluster->SetUserData("Id", "Data, with comma");
        cluster->AddControlPointIndex(0, 0.5);
        // Point 2 sits at position 1 of the index array, so an index cannot be mistaken for its
        // own position when it is read back.
        cluster->AddControlPointIndex(2, 1.0);
        // The four matrices differ from each other, so a mix-up between any two of them fails the
        // comparison after reading.
        cluster->SetTransformMatrix(DeformerTrs(1.0, 30.0, 1.0));
        cluster->SetTransformLinkMatrix(DeformerTrs(-3.0, 45.0, 2.0));
        cluster->SetTransformAssociateModelMatrix(DeformerTrs(0.5, -20.0, 1.0));
        // Setting this matrix is also what makes IsTransformParentSet true. A cluster that never
        // gets one writes no "TransformParent" record.
        cluster->SetTransformParentMatrix(DeformerTrs(4.0, 90.0, 1.0));
        cluster->SetLink(Node("Bone"));
        cluster->SetAssociateModel(Node("Associate"));
        skin->AddCluster(cluster);
        return skin;
    }

    // A member and not a local of SetUp, because the exporter initialized on it lives until
    // TearDown.
    MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
};

struct DeformerFileCase
{
    ZozWriterZoz7::EExportMode mMode;
    const char* mVersion;
};
// The binary and text forms of two versions that both carry the skinning type. The oldest version,
// which leaves it out, has a test of its own.
const DeformerFileCase kDeformerFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ201300"},
    {ZozWriterZoz7::eASCII, "ZOZ201300"},
    {ZozWriterZoz7::eBINARY, "ZOZ202000"},
    {ZozWriterZoz7::eASCII, "ZOZ202000"},
};

} // namespace

// Makes twelve round trips, three skinning types in four file forms, and checks the same
// expectations after each.
TEST_F(Zoz7DeformerRoundTrip, SkinnedMeshInEveryModeAndFileForm)
{
    // Rigid is left out on purpose: it is also what a missing or unknown type reads as, so getting
    // it back would not show that the type was stored.
    const ZozSkin::EType kTypes[] = {ZozSkin::eLinear, ZozSkin::eDualQuaternion, ZozSkin::eBlend};
    for (ZozSkin::EType type : kTypes) {
        // Removes the previous type's mesh, skin and nodes; otherwise the next file would hold
        // more than one skin and the count of 1 would fail.
        mScene->Clear();
        SkinnedMesh(type);
        for (const DeformerFileCase& file : kDeformerFiles) {
            // Names the mode, version and type in each failure message, since the same checks run
            // twelve times.
            const std::string where = std::string(file.mVersion) +
                                      (file.mMode == ZozWriterZoz7::eASCII ? " text" : " binary") + " type " +
                                      std::to_string(int(type));
            ZozScene* back = Read(Write(file.mMode, file.mVersion));
            ASSERT_EQ(CountOf<ZozSkin>(back), 1) << where;
            ZozSkin* skin = FirstOf<ZozSkin>(back);
            EXPECT_EQ(skin->GetSkinningType(), type) << where;
            EXPECT_DOUBLE_EQ(skin->GetDeformAccuracy(), 25.0) << where;
            // Indices and blend weights are read back for blend skins only.
            if (type == ZozSkin::eBlend) {
                ASSERT_EQ(skin->GetControlPointIndicesCount(), 3) << where;
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(skin->GetControlPointIndices()[i], 3 - i) << where;
                    EXPECT_DOUBLE_EQ(skin->GetControlPointBlendWeights()[i], 0.25 * (i + 1)) << where;
                }
            }
            // The connections put the skin on the mesh and the cluster on the skin and the bone.
            ASSERT_TRUE(skin->GetGeometry()) << where;
            EXPECT_STREQ(skin->GetGeometry()->GetName(), "Body") << where;
            ASSERT_EQ(skin->GetClusterCount(), 1) << where;
            ZozCluster* cluster = skin->GetCluster(0);
            ASSERT_TRUE(cluster->GetLink()) << where;
            EXPECT_STREQ(cluster->GetLink()->GetName(), "Bone") << where;
            ASSERT_TRUE(cluster->GetAssociateModel()) << where;
            EXPECT_STREQ(cluster->GetAssociateModel()->GetName(), "Associate") << where;
            EXPECT_EQ(cluster->GetLinkMode(), ZozCluster::eAdditive) << where;
            EXPECT_STREQ(cluster->GetUserDataID(), "Id") << where;
            EXPECT_STREQ(cluster->GetUserData(), "Data, with comma") << where;
            ASSERT_EQ(cluster->GetControlPointIndicesCount(), 2) << where;
            EXPECT_EQ(cluster->GetControlPointIndices()[1], 2) << where;
            EXPECT_DOUBLE_EQ(cluster->GetControlPointWeights()[0], 0.5) << where;
            ZozAMatrix matrix;
            // The getter fills the matrix it is given and returns it, so one local serves all four
            // comparisons in turn.
            ExpectMatrixNear(cluster->GetTransformMatrix(matrix), DeformerTrs(1.0, 30.0, 1.0), where + " T");
            ExpectMatrixNear(cluster->GetTransformLinkMatrix(matrix), DeformerTrs(-3.0, 45.0, 2.0), where + " L");
            ExpectMatrixNear(cluster->GetTransformAssociateModelMatrix(matrix), DeformerTrs(0.5, -20.0, 1.0),
                             where + " A");
            EXPECT_TRUE(cluster->IsTransformParentSet()) << where;
            ExpectMatrixNear(cluster->GetTransformParentMatrix(matrix), DeformerTrs(4.0, 90.0, 1.0), where + " P");
            back->Destroy();
        }
    }
}

// Version ZOZ201100 has no place for the skinning type, the indices or the blend weights. The
// write still succeeds, but what comes back is a rigid skin without indices.
TEST_F(Zoz7DeformerRoundTrip, OldestVersionWritesABlendSkinThatReadsBackRigid)
{
    SkinnedMesh(ZozSkin::eBlend);
    const std::string text = Write(ZozWriterZoz7::eASCII, "ZOZ201100");
    EXPECT_EQ(text.find("SkinningType"), std::string::npos);
    EXPECT_EQ(text.find("BlendWeights"), std::string::npos);
    // The deform accuracy is still written in this version. The spelling "Acuracy" belongs to the
    // file format, and the hand-written records below use it as well.
    EXPECT_NE(text.find("Link_DeformAcuracy"), std::string::npos);
    for (const std::string& bytes : {text, Write(ZozWriterZoz7::eBINARY, "ZOZ201100")}) {
        ZozScene* back = Read(bytes);
        ASSERT_EQ(CountOf<ZozSkin>(back), 1);
        EXPECT_EQ(FirstOf<ZozSkin>(back)->GetSkinningType(), ZozSkin::eRigid);
        EXPECT_EQ(FirstOf<ZozSkin>(back)->GetControlPointIndicesCount(), 0);
        back->Destroy();
    }
}

// A file holds the cluster's transform relative to its link. With transform and link both L, the
// writer stores inverse(L) x L, the identity, and the reader gets L back as L x identity.
TEST_F(Zoz7DeformerRoundTrip, ClusterWhoseTransformIsItsLinkWritesIdentity)
{
    ZozCluster* cluster = ZozCluster::Create(mScene, "Cluster");
    cluster->SetLinkMode(ZozCluster::eNormalize);
    const ZozAMatrix link = DeformerTrs(2.0, 60.0, 1.5);
    cluster->SetTransformMatrix(link);
    cluster->SetTransformLinkMatrix(link);
    const std::string bytes = Write(ZozWriterZoz7::eBINARY, "ZOZ202000");
    // Reads the stored numbers straight from the record. An import would multiply the link back in
    // and hide whether the file really held the identity.
    const std::vector<double> transform = DeformerArray(bytes, "Cluster", "Transform");
    ASSERT_EQ(transform.size(), 16u);
    const ZozAMatrix identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(transform[size_t(i)], static_cast<const double*>(identity)[i], 1e-12) << i;
    EXPECT_EQ(DeformerArray(bytes, "Cluster", "TransformLink").size(), 16u);
    // Normalize writes no "Mode", no indices write no arrays, and an unset parent matrix is left out.
    const std::string text = Write(ZozWriterZoz7::eASCII, "ZOZ202000");
    EXPECT_EQ(text.find("Mode:"), std::string::npos);
    EXPECT_EQ(text.find("Indexes:"), std::string::npos);
    EXPECT_EQ(text.find("TransformParent"), std::string::npos);
    EXPECT_EQ(text.find("AssociateModel"), std::string::npos);
    ZozScene* back = Read(bytes);
    ASSERT_EQ(CountOf<ZozCluster>(back), 1);
    ZozCluster* read = FirstOf<ZozCluster>(back);
    ZozAMatrix matrix;
    ExpectMatrixNear(read->GetTransformMatrix(matrix), link, "T");
    // The file has no "Mode" record, so this value comes from the reader's fallback for a missing
    // one.
    EXPECT_EQ(read->GetLinkMode(), ZozCluster::eNormalize);
    EXPECT_FALSE(read->IsTransformParentSet());
}

TEST_F(Zoz7DeformerRoundTrip, BlendShapeChannelKeepsItsFullWeightsAndPercent)
{
    ZozMesh* mesh = ZozMesh::Create(mScene, "Face");
    Node("FaceNode")->SetNodeAttribute(mesh);
    ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "Shapes");
    mesh->AddDeformer(blendShape);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, "Smile");
    blendShape->AddBlendShapeChannel(channel);
    // The shapes are added in ascending order of full weight, and the checks below rely on the
    // same order after reading.
    ASSERT_TRUE(channel->AddTargetShape(ZozShape::Create(mScene, "Half"), 50.0));
    ASSERT_TRUE(channel->AddTargetShape(ZozShape::Create(mScene, "Full"), 100.0));
    // This value travels in the channel's property block. A "DeformPercent" record in the channel
    // itself is not used when reading, as a later test shows.
    channel->DeformPercent.Set(40.0);
    for (const DeformerFileCase& file : kDeformerFiles) {
        ZozScene* back = Read(Write(file.mMode, file.mVersion));
        ASSERT_EQ(CountOf<ZozBlendShapeChannel>(back), 1) << file.mVersion;
        ZozBlendShapeChannel* read = FirstOf<ZozBlendShapeChannel>(back);
        EXPECT_DOUBLE_EQ(read->DeformPercent.Get(), 40.0) << file.mVersion;
        // Only a lower bound, enough to make the two elements compared next valid.
        ASSERT_GE(read->GetFullWeightsCount(), 2) << file.mVersion;
        EXPECT_DOUBLE_EQ(read->GetTargetShapeFullWeights()[0], 50.0) << file.mVersion;
        EXPECT_DOUBLE_EQ(read->GetTargetShapeFullWeights()[1], 100.0) << file.mVersion;
        ASSERT_TRUE(read->GetBlendShapeDeformer()) << file.mVersion;
        EXPECT_STREQ(read->GetBlendShapeDeformer()->GetName(), "Shapes") << file.mVersion;
        EXPECT_EQ(CountOf<ZozBlendShape>(back), 1) << file.mVersion;
        back->Destroy();
    }
}

// ---- Hand-written records

namespace {

// Wraps the records in the preamble and an "Objects" block, so that a test spells out only the
// deformers it is about.
std::string DeformerFile(const std::string& records)
{
    return Zoz7Ascii(Zoz7AsciiPreamble("Deformer") + "Objects:  {\n" + records + "}\n");
}

// Adds nothing to Zoz7ReadTest, from which Import, Message and mScene come; it only gives these
// tests a suite name of their own.
class Zoz7DeformerRead : public Zoz7ReadTest
{
};

} // namespace

TEST_F(Zoz7DeformerRead, SkinTypeWordsAndBlendWeights)
{
    struct Case
    {
        const char* mBody;
        ZozSkin::EType mType;
        // Expected number of indices after reading. It is 0 for every type but blend, even where
        // the record has an "Indexes" array, as the "LINEAR" case shows.
        int mCount;
        // Expected weights, of which only the first mCount are compared. Elements not listed in a
        // case are zero.
        double mWeights[3];
    };
    // The type words match regardless of case, as "dualquaternion", "LINEAR" and "blend" show, and
    // an unknown word such as "Twisted" gives rigid.
    const Case kCases[] = {
        // The type is read from version 101 only.
        {"Version: 100\nSkinningType: \"Blend\"\n", ZozSkin::eRigid, 0, {}},
        {"Version: 101\nSkinningType: \"dualquaternion\"\n", ZozSkin::eDualQuaternion, 0, {}},
        {"Version: 101\nSkinningType: \"LINEAR\"\nIndexes: *2 {\na: 1,2\n}\n", ZozSkin::eLinear, 0, {}},
        {"Version: 101\nSkinningType: \"Twisted\"\n", ZozSkin::eRigid, 0, {}},
        // Three indices, two weights: the third weight is 0.
        {"Version: 101\nSkinningType: \"Blend\"\nIndexes: *3 {\na: 4,5,6\n}\nBlendWeights: *2 {\na: 0.5,0.75\n}\n",
         ZozSkin::eBlend,
         3,
         {0.5, 0.75, 0.0}},
        // More weights than indices: the extra ones are dropped.
        {"Version: 101\nSkinningType: \"blend\"\nIndexes: *1 {\na: 4\n}\nBlendWeights: *2 {\na: 0.5,0.75\n}\n",
         ZozSkin::eBlend,
         1,
         {0.5}},
        {"Version: 101\nSkinningType: \"Blend\"\nIndexes: *2 {\na: 4,5\n}\n", ZozSkin::eBlend, 2, {0.0, 0.0}},
    };
    for (const Case& c : kCases) {
        mScene->Clear();
        // The accuracy record follows every body, so each case also shows that it is read whatever
        // the version, type or arrays before it.
        ASSERT_TRUE(Import(DeformerFile(std::string("Deformer: 7, \"Deformer::S\", \"Skin\" {\n") + c.mBody +
                                        "Link_DeformAcuracy: 12.5\n}\n")))
            << c.mBody << Message();
        ASSERT_EQ(CountOf<ZozSkin>(mScene), 1) << c.mBody;
        ZozSkin* skin = FirstOf<ZozSkin>(mScene);
        EXPECT_EQ(skin->GetSkinningType(), c.mType) << c.mBody;
        EXPECT_DOUBLE_EQ(skin->GetDeformAccuracy(), 12.5) << c.mBody;
        ASSERT_EQ(skin->GetControlPointIndicesCount(), c.mCount) << c.mBody;
        for (int i = 0; i < c.mCount; ++i)
            EXPECT_DOUBLE_EQ(skin->GetControlPointBlendWeights()[i], c.mWeights[i]) << c.mBody << " " << i;
    }
}

TEST_F(Zoz7DeformerRead, ClusterModesMatricesAndMissingRecords)
{
    ASSERT_TRUE(Import(DeformerFile("Deformer: 7, \"SubDeformer::A\", \"Cluster\" {\n"
                                    "Mode: \"ADDITIVE\"\n"
                                    "Indexes: *3 {\na: 0,1,2\n}\nWeights: *1 {\na: 0.5\n}\n"
                                    // Twelve values: the last row reads as zeros.
                                    "Transform: *12 {\na: 1,0,0,0,0,1,0,0,0,0,1,0\n}\n"
                                    "TransformParent: *16 {\na: 1,0,0,0,0,1,0,0,0,0,1,0,7,8,9,1\n}\n"
                                    "}\n"
                                    "Deformer: 8, \"SubDeformer::B\", \"Cluster\" {\n"
                                    "Mode: \"Total1\"\nIndexes: *2 {\na: 3,4\n}\n}\n"
                                    "Deformer: 9, \"SubDeformer::C\", \"Cluster\" {\nMode: \"Other\"\n}\n"
                                    "Deformer: 10, \"SubDeformer::D\", \"Cluster\" {\n}\n")))
        << Message();
    ASSERT_EQ(CountOf<ZozCluster>(mScene), 4);
    // The index follows the order of the records in the text, so 0 to 3 are the clusters A to D.
    ZozCluster* a = FirstOf<ZozCluster>(mScene, 0);
    EXPECT_EQ(a->GetLinkMode(), ZozCluster::eAdditive);
    ASSERT_EQ(a->GetControlPointIndicesCount(), 3);
    EXPECT_DOUBLE_EQ(a->GetControlPointWeights()[0], 0.5);
    // Three indices but a single weight: the first point gets 0.5 and the others 0.
    EXPECT_DOUBLE_EQ(a->GetControlPointWeights()[2], 0.0);
    // The stored transform keeps what the getter can rebuild; the link stayed the identity.
    ZozAMatrix matrix;
    a->GetTransformMatrix(matrix);
    EXPECT_DOUBLE_EQ(matrix.Get(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(matrix.Get(3, 0), 0.0);
    EXPECT_TRUE(a->IsTransformParentSet());
    // Matrices are stored row by row with the translation in the last row. That row is 7, 8, 9, 1
    // here, so element (3, 1) is 8.
    EXPECT_DOUBLE_EQ(a->GetTransformParentMatrix(matrix).Get(3, 1), 8.0);
    ZozCluster* b = FirstOf<ZozCluster>(mScene, 1);
    EXPECT_EQ(b->GetLinkMode(), ZozCluster::eTotalOne);
    ASSERT_EQ(b->GetControlPointIndicesCount(), 2);
    // With no "Weights" record at all, the indices are kept and every weight is 0.
    EXPECT_DOUBLE_EQ(b->GetControlPointWeights()[1], 0.0);
    // An unknown word and a missing "Mode" both give normalize, though a new cluster is additive.
    EXPECT_EQ(FirstOf<ZozCluster>(mScene, 2)->GetLinkMode(), ZozCluster::eNormalize);
    EXPECT_EQ(FirstOf<ZozCluster>(mScene, 3)->GetLinkMode(), ZozCluster::eNormalize);
    EXPECT_FALSE(FirstOf<ZozCluster>(mScene, 3)->IsTransformParentSet());
}

TEST_F(Zoz7DeformerRead, TransformReadsAsLinkTimesTransform)
{
    // T' = translation (1, 0, 0), L = translation (0, 5, 0): the cluster's transform is L x T'.
    ASSERT_TRUE(Import(DeformerFile("Deformer: 7, \"SubDeformer::A\", \"Cluster\" {\n"
                                    "Transform: *16 {\na: 1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1\n}\n"
                                    "TransformLink: *16 {\na: 1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1\n}\n"
                                    "AssociateModel:  {\nTransform: *16 {\na: 2,0,0,0,0,2,0,0,0,0,2,0,0,0,0,1\n}\n}\n"
                                    "}\n")))
        << Message();
    ZozCluster* cluster = FirstOf<ZozCluster>(mScene);
    ASSERT_TRUE(cluster);
    ZozAMatrix matrix;
    cluster->GetTransformMatrix(matrix);
    EXPECT_NEAR(matrix.Get(3, 0), 1.0, 1e-12);
    // The 5 comes from the link alone. Were the stored transform taken as it is, this element
    // would be 0.
    EXPECT_NEAR(matrix.Get(3, 1), 5.0, 1e-12);
    cluster->GetTransformAssociateModelMatrix(matrix);
    EXPECT_NEAR(matrix.Get(0, 0), 2.0, 1e-12);
    // The associate model's matrix is also multiplied by the link from the left. Its scale of 2
    // tells the order: the other way round, the link's translation of 5 would be doubled to 10.
    EXPECT_NEAR(matrix.Get(3, 1), 5.0, 1e-12);
}

TEST_F(Zoz7DeformerRead, ChannelFullWeightsAndTheShapeSetting)
{
    const std::string file =
        Zoz7Ascii(Zoz7AsciiPreamble("Deformer") +
                  "Objects:  {\n"
                  "Deformer: 7, \"Deformer::B\", \"BlendShape\" {\nVersion: 100\n}\n"
                  "Deformer: 8, \"SubDeformer::C\", \"BlendShapeChannel\" {\nVersion: 100\nDeformPercent: 75\n"
                  "FullWeights: *3 {\na: 10,20,30\n}\n}\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    ASSERT_EQ(CountOf<ZozBlendShapeChannel>(mScene), 1);
    ZozBlendShapeChannel* channel = FirstOf<ZozBlendShapeChannel>(mScene);
    // The three full weights are kept although the file connects no shapes to the channel.
    ASSERT_EQ(channel->GetFullWeightsCount(), 3);
    EXPECT_DOUBLE_EQ(channel->GetTargetShapeFullWeights()[2], 30.0);
    // "DeformPercent" comes from the property block only.
    EXPECT_DOUBLE_EQ(channel->DeformPercent.Get(), ZozBlendShapeChannel::sDeformPercentDefault);
    mScene->Clear();
    // Imports the same text again with the shape setting switched off. Since the first import
    // produced a channel from it, the zero counts below can only come from the setting.
    ASSERT_TRUE(Import(file, [](ZozIOSettings& settings) {
        settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Shape", false);
    })) << Message();
    EXPECT_EQ(CountOf<ZozBlendShapeChannel>(mScene), 0);
    EXPECT_EQ(CountOf<ZozBlendShape>(mScene), 0);
}

// ---- Legacy links

namespace {

// Reads the geometry block of the first "Geometry" record of the text through the legacy-link reader.
class Zoz7LegacyLinks : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    // Opens the text down to the inside of the geometry record and calls ReadGeometryLinks there,
    // without importing a scene. The result comes through the geometry argument, because a
    // function that uses ASSERT_TRUE must return void. Null settings stand for a reader without
    // any.
    void ReadLinks(const std::string& records, ZozGeometry& geometry, ZozIOSettings* settings = nullptr)
    {
        ZozStatus status;
        // Only the manager and the status are real here. The settings and the io object are put
        // into the reader's members by hand, and both have to outlive the call that reads the
        // links.
        ZozReaderZoz7_Impl reader(*mManager, nullptr, nullptr, status);
        reader.mIOSettings = settings;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        std::string bytes = Zoz7Ascii("Objects:  {\nGeometry: 5, \"Geometry::G\", \"Mesh\" {\n" + records + "}\n}\n");
        ASSERT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr)) << status.GetErrorString();
        reader.mIO = &io;
        ASSERT_TRUE(io.FieldReadBegin("Objects") && io.FieldReadBlockBegin());
        // The "Geometry" block must be the open one when the links are read, since the "Link"
        // records lie directly inside it.
        ASSERT_TRUE(io.FieldReadBegin("Geometry") && io.FieldReadBlockBegin());
        // True is expected even when the links are kept out by an existing skin or by the setting:
        // skipping them is not an error.
        EXPECT_TRUE(ReadGeometryLinks(reader, geometry));
        // Closes what was opened in reverse order: the geometry's block and record, then those of
        // "Objects".
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        io.FieldReadBlockEnd();
        io.FieldReadEnd();
        io.ProjectClose();
    }

    ZozManager* mManager = nullptr;
};

// The older layout: values follow the record name as a plain comma list, without the "*n" count
// and inner block of newer arrays. The first link has fewer weights than indices and a parent
// matrix one value short, and the second has an empty block.
const char kTwoLinks[] = "Link: \"Model::Arm\" {\n"
                         "Mode: \"Total1\"\nUserData: \"U\", \"V\"\n"
                         "Indexes: 1,3,5\nWeights: 0.25,0.5\n"
                         "Transform: 1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1\n"
                         "TransformLink: 1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1\n"
                         "AssociateModel: \"Model::Hand\" {\nTransform: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,3,1\n}\n"
                         "TransformParent: 1,0,0,0,0,1,0,0,0,0,1,0,9,0,0\n"
                         "}\n"
                         "Link: \"Model::Leg\" {\n}\n";

} // namespace

TEST_F(Zoz7LegacyLinks, TwoLinksInAMeshWithoutSkinMakeOneSkin)
{
    ZozMesh* mesh = ZozMesh::Create(mManager, "G");
    ReadLinks(kTwoLinks, *mesh);
    ASSERT_EQ(mesh->GetDeformerCount(ZozDeformer::eSkin), 1);
    // Asking for the first deformer of type eSkin is what makes the cast valid; the count was
    // checked just before.
    auto* skin = static_cast<ZozSkin*>(mesh->GetDeformer(0, ZozDeformer::eSkin));
    ASSERT_EQ(skin->GetClusterCount(), 2);
    ZozCluster* arm = skin->GetCluster(0);
    // The link is kept as the name written in the record, prefix included. No nodes exist in this
    // test for it to refer to.
    EXPECT_STREQ(arm->GetLinkName(), "Model::Arm");
    EXPECT_STREQ(skin->GetCluster(1)->GetLinkName(), "Model::Leg");
    EXPECT_EQ(arm->GetLinkMode(), ZozCluster::eTotalOne);
    EXPECT_STREQ(arm->GetUserData(), "V");
    ASSERT_EQ(arm->GetControlPointIndicesCount(), 3);
    EXPECT_EQ(arm->GetControlPointIndices()[2], 5);
    EXPECT_DOUBLE_EQ(arm->GetControlPointWeights()[1], 0.5);
    // The third index has no weight in the record and gets 0.
    EXPECT_DOUBLE_EQ(arm->GetControlPointWeights()[2], 0.0);
    ZozAMatrix matrix;
    arm->GetTransformMatrix(matrix);
    EXPECT_NEAR(matrix.Get(3, 0), 1.0, 1e-12);
    // As in the newer records, the link is multiplied in: translation (0, 5, 0) with (1, 0, 0)
    // gives (1, 5, 0).
    EXPECT_NEAR(matrix.Get(3, 1), 5.0, 1e-12);
    EXPECT_STREQ(arm->GetAssociateModelName(), "Model::Hand");
    arm->GetTransformAssociateModelMatrix(matrix);
    // The associate model's translation (0, 0, 3) is combined with the link's (0, 5, 0) in the
    // same way, giving (0, 5, 3).
    EXPECT_NEAR(matrix.Get(3, 1), 5.0, 1e-12);
    EXPECT_NEAR(matrix.Get(3, 2), 3.0, 1e-12);
    // Fifteen values: the last one reads as 0.
    EXPECT_TRUE(arm->IsTransformParentSet());
    EXPECT_NEAR(arm->GetTransformParentMatrix(matrix).Get(3, 0), 9.0, 1e-12);
    // A link without a block gets normalize like any other.
    EXPECT_EQ(skin->GetCluster(1)->GetLinkMode(), ZozCluster::eNormalize);
}

// Covers two separate reasons for leaving the links out, each on its own mesh, so that neither can
// hide the other.
TEST_F(Zoz7LegacyLinks, AnExistingSkinOrTheSettingKeepsTheLinksOut)
{
    ZozMesh* skinned = ZozMesh::Create(mManager, "G");
    ZozSkin* existing = ZozSkin::Create(mManager, "Old");
    skinned->AddDeformer(existing);
    ReadLinks(kTwoLinks, *skinned);
    EXPECT_EQ(skinned->GetDeformerCount(ZozDeformer::eSkin), 1);
    // The skin had no clusters to begin with, so its mere presence is enough, and the links are
    // not added to it either.
    EXPECT_EQ(existing->GetClusterCount(), 0);

    ZozMesh* plain = ZozMesh::Create(mManager, "H");
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    // The importer never imports anything here. It only provides a settings object, so it has to
    // stay alive until ReadLinks has returned.
    importer->SetOrCreateIOSettings(nullptr, false);
    importer->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Link", false);
    ReadLinks(kTwoLinks, *plain, importer->GetIOSettings());
    // Counts deformers of every type, so not even an empty skin may be left behind.
    EXPECT_EQ(plain->GetDeformerCount(), 0);
    importer->Destroy();
}
