// Bind, rest and character poses and selection nodes and sets written and read back, and hand-written pose
// records with hostile counts, matrices and parents.

#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// Each round-trip test builds its objects in mScene, then loops over kPoseFiles: Write gives the
// bytes, Read turns them into a second scene, and the two are compared before that scene is
// destroyed. The objects built first serve as the expected values in each pass, so a loop body
// must leave them unchanged. The Zoz7PoseRead tests go round the writer and import literal records
// into mScene, which pins how the reader treats counts, short arrays and names that lead nowhere.
// Lookups go through the small helpers here, which select by class and index or by child name.
template <typename T> T* FirstOf(ZozDocument* document, int index = 0)
{
    return static_cast<T*>(document->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(T::ClassId), index));
}

// Uses the same criteria as FirstOf, so a count of n means that indices 0 to n - 1 are good for
// FirstOf. Tests assert the count first for that reason.
template <typename T> int CountOf(ZozDocument* document)
{
    return document->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(T::ClassId));
}

using PoseFile = zudavi_test::Zoz7File;

// Pairs both encodings with each version. The round-trip tests loop over the whole table, so a new
// row extends all of them at once.
const PoseFile kPoseFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"}, {ZozWriterZoz7::eASCII, "ZOZ202000"},  {ZozWriterZoz7::eBINARY, "ZOZ201800"},
    {ZozWriterZoz7::eASCII, "ZOZ201800"},  {ZozWriterZoz7::eBINARY, "ZOZ201100"}, {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

// Element i is seed + i in flat order: PoseMatrix(20.0) holds 20 to 35. No two elements of a
// matrix are equal, so a transposed, shifted or truncated one can't compare equal. The seeds in
// use give whole and half numbers, which a double holds exactly, so the tests can compare without
// a tolerance. The result isn't meant to be a usable transform.
ZozMatrix PoseMatrix(double seed)
{
    ZozMatrix matrix;
    for (int i = 0; i < 16; ++i)
        static_cast<double*>(matrix)[i] = seed + i;
    return matrix;
}

// Adds nothing to the shared fixture; the derived name gives these tests a suite of their own.
class Zoz7PoseRoundTrip : public zudavi_test::Zoz7RoundTripTest
{
};

// Looks at direct children only and returns the first match. A null parent gives null, because the
// loop condition tests it before asking for the child count.
ZozNode* ChildNamed(ZozNode* parent, const char* name)
{
    for (int i = 0; parent && i < parent->GetChildCount(); ++i)
        if (std::string(parent->GetChild(i)->GetName()) == name)
            return parent->GetChild(i);
    return nullptr;
}

} // namespace

// Both poses hold the same two nodes with four different matrices, so an entry that lands in the
// wrong pose or under the wrong node shows up as a value mismatch.
TEST_F(Zoz7PoseRoundTrip, BindAndRestPosesKeepTheirEntries)
{
    ZozNode* hip = Node("Hip");
    ZozNode* knee = Node("Knee");
    ZozPose* bind = ZozPose::Create(mScene, "Bind");
    bind->SetIsBindPose(true);
    bind->Add(hip, PoseMatrix(1.0));
    bind->Add(knee, PoseMatrix(20.0));
    ZozPose* rest = ZozPose::Create(mScene, "Rest");
    rest->SetIsBindPose(false);
    // One entry is local and the other is not, so the flag has to survive per entry and not just
    // per pose.
    rest->Add(hip, PoseMatrix(-3.0), true);
    rest->Add(knee, PoseMatrix(0.5), false);
    for (const PoseFile& file : kPoseFiles) {
        // The std::string on the right makes this a string concatenation. It labels failures
        // "ZOZ201800 text" for ASCII and plain "ZOZ201800" for binary.
        const std::string where = file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
        const std::string bytes = Write(file);
        if (file.mMode == ZozWriterZoz7::eASCII) {
            // A bind pose writes no "Local"; a rest pose one per entry.
            int locals = 0;
            // Each search starts one past the last hit, or it would find the same one for ever.
            // The expected two both come from the rest pose, which writes the entry for the knee
            // as well, although its flag is false.
            for (size_t at = bytes.find("Local:"); at != std::string::npos; at = bytes.find("Local:", at + 1))
                ++locals;
            EXPECT_EQ(locals, 2) << where;
        }
        ZozScene* back = Read(bytes, where);
        ASSERT_EQ(CountOf<ZozPose>(back), 2) << where;
        for (int p = 0; p < 2; ++p) {
            ZozPose* read = FirstOf<ZozPose>(back, p);
            // The order in which poses come back isn't relied on; the name decides which original
            // to compare with.
            ZozPose* written = std::string(read->GetName()) == "Bind" ? bind : rest;
            EXPECT_EQ(read->IsBindPose(), written->IsBindPose()) << where;
            ASSERT_EQ(read->GetCount(), 2) << where;
            for (int i = 0; i < 2; ++i) {
                // The read nodes are other objects in another scene, so names are compared and not
                // pointers.
                EXPECT_STREQ(read->GetNode(i)->GetName(), written->GetNode(i)->GetName()) << where;
                for (int k = 0; k < 16; ++k)
                    EXPECT_EQ(static_cast<const double*>(read->GetMatrix(i))[k],
                              static_cast<const double*>(written->GetMatrix(i))[k])
                        << where;
                // For the bind pose the text form carries no "Local" at all, so the reader has to
                // arrive by itself at the value that Add gave when its last argument was left out.
                EXPECT_EQ(read->IsLocalMatrix(i), written->IsLocalMatrix(i)) << where << " " << i;
            }
        }
        back->Destroy();
    }
}

// The nodes are created in the pose's own scene, not in mScene. Translation sits on the parent,
// rotation and scaling on the child, so a channel attached to the wrong node is noticed.
TEST_F(Zoz7PoseRoundTrip, CharacterPosesKeepTheirNodesInBothForms)
{
    const int index = mScene->CreateCharacterPose("Stance");
    ASSERT_GE(index, 0);
    ZozCharacterPose* pose = mScene->GetCharacterPose(index);
    ASSERT_TRUE(pose->GetCharacter());
    ZozScene* poseScene = pose->GetPoseScene();
    ZozNode* hips = ZozNode::Create(poseScene, "Hips");
    // The checks below walk down from the pose scene's root, so the hierarchy must hang from it:
    // root, Hips, Spine.
    poseScene->GetRootNode()->AddChild(hips);
    ZozNode* spine = ZozNode::Create(poseScene, "Spine");
    hips->AddChild(spine);
    hips->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
    spine->LclRotation.Set(ZozDouble3(10.0, 0.0, -5.0));
    spine->LclScaling.Set(ZozDouble3(2.0, 2.0, 2.0));
    for (const PoseFile& file : kPoseFiles) {
        const std::string where = file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
        // Older files hold the pose scene as a nested fifth-generation document, newer ones as pose nodes.
        ZozScene* back = Read(Write(file), where);
        ASSERT_EQ(back->GetCharacterPoseCount(), 1) << where;
        ZozCharacterPose* read = back->GetCharacterPose(0);
        EXPECT_STREQ(read->GetName(), "Stance") << where;
        ZozNode* readHips = ChildNamed(read->GetPoseScene()->GetRootNode(), "Hips");
        ASSERT_TRUE(readHips) << where;
        ZozNode* readSpine = ChildNamed(readHips, "Spine");
        ASSERT_TRUE(readSpine) << where;
        // Each check picks a component with a telling value: y of (1, 2, 3), z of (10, 0, -5) and
        // x of the scaling.
        EXPECT_EQ(readHips->LclTranslation.Get()[1], 2.0) << where;
        EXPECT_EQ(readSpine->LclRotation.Get()[2], -5.0) << where;
        EXPECT_EQ(readSpine->LclScaling.Get()[0], 2.0) << where;
        back->Destroy();
    }
}

// A pose of a character alone: its scene holds no node, which the older nested form must still take.
TEST_F(Zoz7PoseRoundTrip, CharacterPoseWithoutNodesKeepsItsCharacter)
{
    ZozCharacterPose* pose = mScene->GetCharacterPose(mScene->CreateCharacterPose("Blank"));
    ASSERT_TRUE(pose && pose->GetCharacter());
    // The link gets a template name and no node, since this pose has none to offer. The name is
    // thus what proves that the character was read.
    ZozCharacterLink named;
    named.mTemplateName = "LeftHandTemplate";
    ASSERT_TRUE(pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterLeftHand, named, true));
    for (const PoseFile& file : kPoseFiles) {
        const std::string where = file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
        ZozScene* back = Read(Write(file), where);
        ASSERT_EQ(back->GetCharacterPoseCount(), 1) << where;
        ZozCharacterPose* read = back->GetCharacterPose(0);
        EXPECT_EQ(read->GetRootNode()->GetChildCount(), 0) << where;
        ZozCharacterLink link;
        // The character is tested before it is used, and GetCharacterLink must report success
        // before the link it filled is looked at.
        ASSERT_TRUE(read->GetCharacter() &&
                    read->GetCharacter()->GetCharacterLink(ZozCharacter::eCharacterLeftHand, &link))
            << where;
        EXPECT_STREQ(link.mTemplateName.Buffer(), "LeftHandTemplate") << where;
        back->Destroy();
    }
}

// Vertex indices go in as 3, 1, so a reader or writer that sorted them would fail, and the sole
// polygon index is 0, so a zero must not be taken for "no index".
TEST_F(Zoz7PoseRoundTrip, SelectionNodesAndSetsKeepTheirLists)
{
    ZozNode* arm = Node("Arm");
    ZozNode* leg = Node("Leg");
    ZozSelectionNode* picked = ZozSelectionNode::Create(mScene, "Picked");
    picked->SetSelectionObject(arm);
    picked->mIsTheNodeInSet = true;
    picked->mVertexIndexArray.Add(3);
    picked->mVertexIndexArray.Add(1);
    picked->mPolygonIndexArray.Add(0);
    ZozSelectionNode* empty = ZozSelectionNode::Create(mScene, "Empty");
    empty->SetSelectionObject(leg);
    ZozSelectionSet* set = ZozSelectionSet::Create(mScene, "Set");
    set->AddMember(picked);
    set->AddMember(leg);
    for (const PoseFile& file : kPoseFiles) {
        const std::string where = file.mVersion + std::string(file.mMode == ZozWriterZoz7::eASCII ? " text" : "");
        const std::string bytes = Write(file);
        if (file.mMode == ZozWriterZoz7::eASCII) {
            // Members are written as a class prefix and a name. The set mixes a selection node
            // with a plain node, hence the two prefixes.
            EXPECT_NE(bytes.find("Member: \"SelectionNode::Picked\""), std::string::npos) << where;
            EXPECT_NE(bytes.find("Member: \"Model::Leg\""), std::string::npos) << where;
            // A node without indices writes none of the lists.
            EXPECT_EQ(bytes.find("EdgeIndexArray"), std::string::npos) << where;
        }
        ZozScene* back = Read(bytes, where);
        ASSERT_EQ(CountOf<ZozSelectionNode>(back), 2) << where;
        ZozSelectionNode* read = FirstOf<ZozSelectionNode>(back);
        // With two selection nodes asserted above, if the first isn't "Picked" the second must be,
        // so index 1 is valid here.
        if (std::string(read->GetName()) != "Picked")
            read = FirstOf<ZozSelectionNode>(back, 1);
        EXPECT_TRUE(read->mIsTheNodeInSet) << where;
        ASSERT_EQ(read->mVertexIndexArray.GetCount(), 2) << where;
        EXPECT_EQ(read->mVertexIndexArray[0], 3) << where;
        EXPECT_EQ(read->mVertexIndexArray[1], 1) << where;
        EXPECT_EQ(read->mEdgeIndexArray.GetCount(), 0) << where;
        ASSERT_EQ(read->mPolygonIndexArray.GetCount(), 1) << where;
        ASSERT_TRUE(read->GetSelectionObject()) << where;
        EXPECT_STREQ(read->GetSelectionObject()->GetName(), "Arm") << where;
        ASSERT_EQ(CountOf<ZozSelectionSet>(back), 1) << where;
        ZozSelectionSet* readSet = FirstOf<ZozSelectionSet>(back);
        EXPECT_EQ(readSet->GetMemberCount(), 2) << where;
        // Compares with the selection node found in the same scene: the set has to refer to that
        // very object and not to a duplicate of it.
        EXPECT_TRUE(readSet->IsMember(read)) << where;
        back->Destroy();
    }
}

// ---- Hand-written records

namespace {

class Zoz7PoseRead : public Zoz7ReadTest
{
};

} // namespace

// The record claims 2147483647 entries and holds three. The import must go by the blocks that are
// present, so the claimed count can't size or end anything.
TEST_F(Zoz7PoseRead, PoseEntriesTakeWhatIsThere)
{
    const std::string file =
        Zoz7Ascii(Zoz7AsciiPreamble("Model,Pose") +
                  "Objects:  {\nModel: 1, \"Model::A\", \"Null\" {\n}\n"
                  "Pose: 2, \"Pose::P\", \"RestPose\" {\nType: \"RestPose\"\nVersion: 100\nNbPoseNodes: 2147483647\n"
                  // Twelve values: four zeros follow.
                  "PoseNode:  {\nNode: 1\nMatrix: *12 {\na: 1,2,3,4,5,6,7,8,9,10,11,12\n}\nLocal: 1\n}\n"
                  // No "Matrix": identity; the root node is id 0.
                  "PoseNode:  {\nNode: 0\n}\n"
                  // An unknown node is skipped; more than 16 values read 16.
                  "PoseNode:  {\nNode: 77\nMatrix: *20 {\na: 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n}\n}\n"
                  "}\n}\n"
                  "Connections:  {\nC: \"OO\",1,0\n}\n");
    ASSERT_TRUE(Import(file)) << Message();
    ZozPose* pose = FirstOf<ZozPose>(mScene);
    ASSERT_TRUE(pose);
    EXPECT_TRUE(pose->IsRestPose());
    // Three blocks give two entries. The one for id 77 leaves no gap, and the root node follows
    // "A" at index 1.
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_STREQ(pose->GetNode(0)->GetName(), "A");
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    // Indices 0 to 11 expect 1 to 12, and indices 12 to 15 expect 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<const double*>(pose->GetMatrix(0))[i], i < 12 ? i + 1.0 : 0.0) << i;
    EXPECT_EQ(pose->GetNode(1), mScene->GetRootNode());
    // i % 5 == 0 holds for 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix stored flat.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<const double*>(pose->GetMatrix(1))[i], i % 5 == 0 ? 1.0 : 0.0) << i;
}

// Imports one body twice under different header versions, to show that the version alone decides
// how the PoseScene block is read. Unlike the poses above, its entries name nodes by string, so
// the same name can occur twice.
TEST_F(Zoz7PoseRead, CharacterPoseParentsAndOlderForm)
{
    const char* body = "Pose: 2, \"Pose::C\", \"CharacterPose\" {\nPoseScene:  {\nNbPoseNodes: 999999999\n"
                       "PoseNode:  {\nNode: \"A\"\nParent: \"RootNode\"\n}\n"
                       "PoseNode:  {\nNode: \"A\"\nParent: \"RootNode\"\n}\n"
                       // The latest "A" is the parent.
                       "PoseNode:  {\nNode: \"B\"\nParent: \"A\"\n"
                       "P: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",4,5,6\n}\n"
                       // A parent that names no earlier node: the root.
                       "PoseNode:  {\nNode: \"C\"\nParent: \"Nobody\"\n}\n"
                       "}\n}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(Zoz7AsciiPreamble("Pose") + "Objects:  {\n" + body + "}\n"))) << Message();
    ASSERT_EQ(mScene->GetCharacterPoseCount(), 1);
    ZozNode* root = mScene->GetCharacterPose(0)->GetPoseScene()->GetRootNode();
    // The root's children are both nodes called "A" and then "C"; "B" is below the second "A",
    // which is why child 0 must be empty and child 1 must not.
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(0)->GetChildCount(), 0);
    ASSERT_EQ(root->GetChild(1)->GetChildCount(), 1);
    ZozNode* b = root->GetChild(1)->GetChild(0);
    EXPECT_STREQ(b->GetName(), "B");
    EXPECT_EQ(b->LclTranslation.Get()[2], 6.0);
    EXPECT_TRUE(b->LclTranslation.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_STREQ(root->GetChild(2)->GetName(), "C");
    // Without this the pose of the first import would still be there, and the count of one below
    // would not speak for the second import.
    mScene->Clear();

    // Before 7300 the block is read as a nested fifth-generation document, which these records are not: none of
    // them is read, and the pose keeps an empty scene.
    ASSERT_TRUE(Import(Zoz7Ascii(Zoz7AsciiPreamble("Pose") + "Objects:  {\n" + body + "}\n", "7.2.0")));
    ASSERT_EQ(mScene->GetCharacterPoseCount(), 1);
    EXPECT_EQ(mScene->GetCharacterPose(0)->GetRootNode()->GetChildCount(), 0);
}

// A file before 7300 as another writer made it: the pose scene is fifth-generation records, read in place with
// its nodes, default channels, character and a pose scene of its own; the records after the pose still read.
TEST_F(Zoz7PoseRead, OlderFormReadsTheNestedScene)
{
    // These records have no ids and refer to each other by name. Hips lists Spine as a child
    // before the Spine record appears, so the link can't depend on the child having been read
    // already.
    const std::string inner = "Model: \"Model::Hips\" {\nVersion: 232\nChildren: \"Model::Spine\"\n"
                              "Channel: \"Transform\" {\nChannel: \"T\" {\nChannel: \"X\" {\nDefault: 1\n}\n}\n}\n}\n"
                              "Model: \"Model::Spine\" {\nVersion: 232\n}\n"
                              "CHARACTER: {\nBASE: {\nLINK: \"Hips\" {\nMODEL: \"Model::Hips\"\n}\n}\n}\n"
                              "SceneGenericPersistence: {\nPose: \"Pose::Inner\" {\nType: \"CharacterPose\"\n"
                              "PoseScene: {\nModel: \"Model::Leaf\" {\nVersion: 232\n}\n}\n}\n}\n";
    // "After" follows the pose inside the same Objects block. It is found only if the reader
    // leaves the nested scene exactly at its closing brace.
    const std::string body = "Pose: 2, \"Pose::C\", \"CharacterPose\" {\nPoseScene:  {\n" + inner + "}\n}\n" +
                             "Model: 3, \"Model::After\", \"Null\" {\n}\n";
    ASSERT_TRUE(Import(Zoz7Ascii(
        Zoz7AsciiPreamble("Pose,Model") + "Objects:  {\n" + body + "}\nConnections:  {\nC: \"OO\",3,0\n}\n", "7.2.0")))
        << Message();
    EXPECT_TRUE(mScene->GetRootNode()->FindChild("After", true, false));
    ASSERT_EQ(mScene->GetCharacterPoseCount(), 1);
    ZozCharacterPose* pose = mScene->GetCharacterPose(0);
    ZozNode* hips = ChildNamed(pose->GetPoseScene()->GetRootNode(), "Hips");
    ASSERT_TRUE(hips);
    EXPECT_TRUE(ChildNamed(hips, "Spine"));
    // The 1 comes from the nested channels Transform, T, X and their Default.
    EXPECT_EQ(hips->LclTranslation.Get()[0], 1.0);
    ZozCharacter* character = pose->GetCharacter();
    ASSERT_TRUE(character);
    ZozCharacterLink link;
    ASSERT_TRUE(character->GetCharacterLink(ZozCharacter::eCharacterHips, &link));
    // Pointer equality shows that the link was resolved to the node of this pose scene.
    EXPECT_EQ(link.mNode, hips);
    ASSERT_EQ(pose->GetPoseScene()->GetCharacterPoseCount(), 1);
    // Goes two pose scenes deep: from the outer pose to the one inside its scene, and from there
    // to "Leaf".
    EXPECT_TRUE(ChildNamed(pose->GetPoseScene()->GetCharacterPose(0)->GetPoseScene()->GetRootNode(), "Leaf"));
}
