// The object layout of 5.8.0 files: definitions, objects by type, producer cameras and connections; and the
// default channel values a record hands its node's properties.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <cstring>

#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// Reads whole files and checks what reaches the scene, from the hierarchy down to single channel
// values. The first three tests use files marked 5.8.0, where records are listed under "Objects"
// and get their parents from the "Connections" block, and look at children, counts and camera
// settings. The others use records with channel blocks and look at the node's properties. The last
// two read each record alone, copy its values out, then read all the records from one file and
// demand the same values, so anything carried over from one record to the next shows as a
// difference.
const char kObjectFile[] = "Definitions: {\n"
                           "\tObjectType: \"Model\" {\n\t}\n"
                           "\tObjectType: \"GenericNode\" {\n\t}\n"
                           "\tObjectType: \"Model\" {\n\t}\n"
                           "}\n"
                           "Objects: {\n"
                           "\tModel: \"Model::A\", \"Null\" {\n\t\tType: \"Null\"\n\t}\n"
                           "\tModel: \"Model::B\", \"Null\" {\n\t}\n"
                           "\tModel: \"Model::Producer Top\", \"Camera\" {\n\t\tType: \"Camera\"\n\t}\n"
                           "\tGenericNode: \"GenericNode::G\", \"\" {\n\t\tVersion: 100\n\t}\n"
                           "\tTexture: \"Texture::T\", \"\" {\n\t}\n"
                           "}\n"
                           "Connections: {\n"
                           "\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                           "\tConnect: \"OO\", \"Model::B\", \"Model::A\"\n"
                           "\tConnect: \"OO\", \"Model::B\", \"Model::A\"\n"
                           "\tConnect: \"OP\", \"Model::B\", \"Model::A\", \"NoSuchProperty\"\n"
                           "\tConnect: \"XX\", \"Model::A\", \"Model::B\"\n"
                           "\tConnect: \"OO\", \"Model::Producer Top\", \"Model::A\"\n"
                           "\tConnect: \"OO\", \"Model::Nobody\", \"Model::A\"\n"
                           "}\n";

TEST_F(Zoz5ReadTest, ObjectLayoutSectionsAndConnections)
{
    // The file holds entries the reader must get past without failing: "Model" defined twice, the
    // B to A link given twice, a link to a property that does not exist, the connection kind "XX"
    // and a link from "Model::Nobody", which no object declares.
    ASSERT_TRUE(Read(Zoz5Ascii(kObjectFile, "5.8.0"))) << Message();
    EXPECT_FALSE(mReader->mIO == nullptr);
    EXPECT_EQ(Children(mScene->GetRootNode()), "A");
    // The repeated connection adds B only once, and the "XX" line does not turn the pair round.
    EXPECT_EQ(Children(Node("A")), "B");
    EXPECT_EQ(mScene->GetNodeCount(), 3); // the root, A and B: the producer node is gone
    EXPECT_EQ(mScene->GetGenericNodeCount(), 1);
    // The file has a "Texture" object but no definition for that type, and no texture arrives in
    // the scene.
    EXPECT_EQ(mScene->GetTextureCount(), 0);
    EXPECT_EQ(mScene->GetRootNode()->FindChild("Producer Top", true, false), nullptr);
    // The producer camera is kept by the scene's camera settings instead of by a node, which is
    // why its connection to A adds no child.
    ASSERT_NE(mScene->GetCameraSettings().GetCameraProducerTop(), nullptr);
    // Nodes of this layout carry no child names; "Model::Scene" maps the root.
    EXPECT_EQ(Node("A")->GetChildNameCount(), 0u);
}

// Three models of the object layout in a loop that no connection ties to the scene: a strict read fails on the
// loop as on one below the root, a relaxed read cuts one link so no node is its own ancestor.
TEST_F(Zoz5ReadTest, DetachedLoopsFailStrictAndAreCutRelaxed)
{
    std::string objects;
    for (const char* name : {"A", "TstCA", "TstCB", "TstCC"})
        objects += std::string("\tModel: \"Model::") + name + "\", \"Null\" {\n\t}\n";
    // The first name of a connection is the child and the second the parent, so TstCB is the
    // parent of TstCA, TstCC of TstCB and TstCA of TstCC. A alone is tied to the scene.
    const std::string file = Zoz5Ascii("Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\nObjects: {\n" + objects +
                                           "}\nConnections: {\n"
                                           "\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                                           "\tConnect: \"OO\", \"Model::TstCA\", \"Model::TstCB\"\n"
                                           "\tConnect: \"OO\", \"Model::TstCB\", \"Model::TstCC\"\n"
                                           "\tConnect: \"OO\", \"Model::TstCC\", \"Model::TstCA\"\n}\n",
                                       "5.8.0");
    for (bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed ? "relaxed" : "strict");
        Settings().SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", relaxed);
        // The expected result is the flag itself: the strict pass must fail and the relaxed pass
        // must succeed on the same text.
        EXPECT_EQ(Read(file), relaxed) << Message();
        if (!relaxed) {
            EXPECT_EQ(Status().GetCode(), ZozStatus::eSceneCheckFail);
            EXPECT_STREQ(Status().GetErrorString(), "Cycle(s) detected in the scene graph");
        }
        // The count below runs in both passes, so after the failed strict read, too, the three
        // nodes must be there with their loop opened.
        int roots = 0;
        for (int i = 0; i < mScene->GetNodeCount(); ++i) {
            ZozNode* node = mScene->GetNode(i);
            if (std::strncmp(node->GetName(), "TstC", 4) != 0)
                continue;
            int steps = 0;
            // Counts the ancestors up to the top, up to the node itself or up to four. A chain of
            // three gives 0, 1 or 2 steps; four are reached only if the walk runs into a loop that
            // does not hold the starting node. An unbroken loop of three also stops at 2, on
            // meeting the node again, and is told apart by the count of roots.
            for (ZozNode* walk = node->GetParent(); walk && walk != node && steps < 4; walk = walk->GetParent())
                ++steps;
            EXPECT_LT(steps, 3) << node->GetName();
            roots += node->GetParent() == nullptr;
        }
        // One node without a parent means exactly one of the three links was cut. An unbroken loop
        // would give 0, and a second cut would give 2.
        EXPECT_EQ(roots, 1);
    }
}

// Taking the second switcher destroys the node of the first; the connections that name it find nothing.
TEST_F(Zoz5ReadTest, SecondSwitcherLeavesNoStaleNode)
{
    // S1 and S2 are both of the switcher type and both are connected to A, so the first connection
    // names a node that is gone by the time connections are handled.
    const std::string file =
        Zoz5Ascii("Definitions: {\n\tObjectType: \"Model\" {\n\t}\n}\n"
                  "Objects: {\n"
                  "\tModel: \"Model::S1\", \"CameraSwitcher\" {\n\t\tType: \"CameraSwitcher\"\n\t}\n"
                  "\tModel: \"Model::S2\", \"CameraSwitcher\" {\n\t\tType: \"CameraSwitcher\"\n\t}\n"
                  "\tModel: \"Model::A\", \"Null\" {\n\t}\n"
                  "}\n"
                  "Connections: {\n"
                  "\tConnect: \"OO\", \"Model::A\", \"Model::Scene\"\n"
                  "\tConnect: \"OO\", \"Model::S1\", \"Model::A\"\n"
                  "\tConnect: \"OO\", \"Model::S2\", \"Model::A\"\n"
                  "}\n",
                  "5.8.0");
    ASSERT_TRUE(Read(file)) << Message();
    ZozCameraSwitcher* held = mScene->GetCameraSettings().GetCameraSwitcher();
    ASSERT_NE(held, nullptr);
    // The settings hold a single switcher and the later record wins.
    EXPECT_STREQ(held->GetNode()->GetName(), "S2");
    // The connection of S1 is passed over without failing the read, and A has S2 as its only
    // child.
    EXPECT_EQ(Children(Node("A")), "S2");
}

// A translation takes its values only from a channel with the right number of sub-channels: three
// set it, while five or none leave all of it at 0 instead of filling part of it.
TEST_F(Zoz5ReadTest, DefaultChannelsSetValuesByChannelCount)
{
    auto channels = [](int count) {
        std::string text = "\tChannel: \"T\" {\n";
        // Defaults count up from 7, so with three channels X is 7 and Z is 9, neither of which can
        // be mistaken for the untouched 0.
        for (int i = 0; i < count; ++i)
            text +=
                "\t\tChannel: \"C" + std::to_string(i) + "\" {\n\t\t\tDefault: " + std::to_string(i + 7) + "\n\t\t}\n";
        return text + "\t}\n";
    };
    struct Case
    {
        int mCount;
        bool mSet;
    };
    const Case cases[] = {{3, true}, {5, false}, {0, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model("N", channels(c.mCount))))) << Message();
        ZozNode* node = Node("N");
        const ZozDouble3 t = node->LclTranslation.Get();
        EXPECT_DOUBLE_EQ(t[0], c.mSet ? 7.0 : 0.0) << c.mCount;
        EXPECT_DOUBLE_EQ(t[2], c.mSet ? 9.0 : 0.0) << c.mCount;
        // Defaults only: no curve node is made on the way.
        EXPECT_EQ(node->LclTranslation.GetCurveNode(false), nullptr);
    }
    // A single-channel legacy node hands over its own value.
    ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model("N", "\tChannel: \"Visibility\" {\n\t\tDefault: 0.25\n\t}\n"))));
    EXPECT_DOUBLE_EQ(Node("N")->Visibility.Get(), 0.25);
}

TEST_F(Zoz5ReadTest, DefaultChannelsOfManyRecordsReadAsEachAlone)
{
    // Nested channels get the same single tab as outer ones, so the braces alone carry the depth
    // in these texts.
    auto channel = [](const std::string& name, const std::string& inside) {
        return "\tChannel: \"" + name + "\" {\n" + inside + "\t}\n";
    };
    // Gives three channels the values base, base + 1 and base + 2. The bases used below lie at
    // least 3 apart, so no two triples share a number and a value left over from another record
    // can be traced to its body.
    auto axes = [&](const char* a, const char* b, const char* c, double base) {
        return channel(a, "\t\tDefault: " + std::to_string(base) + "\n") +
               channel(b, "\t\tDefault: " + std::to_string(base + 1) + "\n") +
               channel(c, "\t\tDefault: " + std::to_string(base + 2) + "\n");
    };
    // Trees of changing shape one after the other: the same names at other depths, a name met twice, more or
    // fewer channels than the last record, and none.
    const std::string bodies[] = {
        channel("Transform", channel("T", axes("X", "Y", "Z", 1)) + channel("S", axes("X", "Y", "Z", 4))),
        channel("T", axes("X", "Y", "Z", 7)) + channel("R", axes("X", "Y", "Z", 10)),
        channel("X", axes("T", "R", "S", 13)) + channel("Visibility", "\t\tDefault: 0.5\n"),
        channel("T", axes("X", "Y", "Z", 16) + channel("W", "\t\tDefault: 2\n")),
        "",
        channel("T", axes("x", "Y", "Z", 19)) + channel("T", axes("X", "Y", "Z", 22)),
        channel("Transform", channel("T", axes("X", "Y", "Z", 25))),
        channel("R", axes("X", "Y", "Z", 28)) + channel("T", axes("X", "Y", "Z", 31)),
        // Curves with keys and a colour before the plain ones of the next record.
        channel("T", channel("X", "\t\tDefault: 34\n\t\tKeyVer: 4005\n\t\tKeyCount: 3\n\t\tKey: 0,1,L,1,2,L,2,3,L\n"
                                  "\t\tColor: 0.1,0.2,0.3\n") +
                         channel("Y", "\t\tDefault: 35\n\t\tKeyVer: 4005\n\t\tKeyCount: 1\n\t\tKey: 0,9,L\n") +
                         channel("Z", "\t\tDefault: 36\n")),
    };
    // Taken from the array, so a body added above joins both the single reads and the common file.
    const int count = int(sizeof bodies / sizeof bodies[0]);
    // Flattens a node to ten numbers: translation at 0 to 2, rotation at 3 to 5, scaling at 6 to 8
    // and visibility at 9. The result is a copy and outlives the node, which matters because
    // further reads follow.
    auto values = [](ZozNode* node) {
        std::vector<double> all;
        for (ZozPropertyT<ZozDouble3>* property : {&node->LclTranslation, &node->LclRotation, &node->LclScaling})
            for (int i = 0; i < 3; ++i)
                all.push_back(property->Get()[i]);
        all.push_back(node->Visibility.Get());
        return all;
    };
    std::vector<std::vector<double>> alone;
    std::string together;
    for (int i = 0; i < count; ++i) {
        const std::string name = "N" + std::to_string(i);
        // The same record text goes into the common file below, so a difference can come only from
        // the records around it.
        ASSERT_TRUE(Read(Zoz5Ascii(Zoz5Model(name, bodies[i])))) << Message();
        alone.push_back(values(Node(name.c_str())));
        together += Zoz5Model(name, bodies[i]);
    }
    // Twice over, so that every shape follows every other.
    for (int i = 0; i < count; ++i)
        together += Zoz5Model("M" + std::to_string(i), bodies[i]);
    ASSERT_TRUE(Read(Zoz5Ascii(together))) << Message();
    for (int i = 0; i < count; ++i) {
        for (const char* prefix : {"N", "M"}) {
            const std::string name = prefix + std::to_string(i);
            ZozNode* node = Node(name.c_str());
            ASSERT_NE(node, nullptr) << name;
            // The doubles are compared exactly, which holds because both reads parse the same
            // digits.
            EXPECT_EQ(values(node), alone[size_t(i)]) << name;
        }
    }
    // Fixed numbers are needed beside the comparison, since a reader that set nothing in either
    // read would pass it. Index 0 is the X translation of the body nested under "Transform", and
    // index 3 is the X rotation of the second body, which starts at 10.
    EXPECT_DOUBLE_EQ(alone[0][0], 1.0);
    EXPECT_DOUBLE_EQ(alone[1][3], 10.0);
}

TEST_F(Zoz5ReadTest, DefaultChannelsOfRepeatedShapesReadAsEachAlone)
{
    // The same channel names record after record (values differ), a channel named as a user property of the
    // record's own, and other shapes between.
    auto translation = [](int i) { return Zoz5Translation(i, i + 0.5, i + 0.25); };
    // Kind A has only a translation, B adds a user property with a channel for it, and any other
    // letter gives just a visibility. The number i changes the values but not the channel names.
    auto shape = [&](char kind, int i) {
        switch (kind) {
        case 'A':
            return translation(i);
        case 'B':
            // The channel uses the property's full stored name, "Weight (Number)". The property
            // itself says 1 and the channel 2 * i, so the result tells which of the two was
            // applied last.
            return translation(i) +
                   "\tUserProperty: {\n\t\tName: \"Weight\"\n\t\tType: \"Number\"\n\t\tValue: 1\n\t}\n" +
                   "\tChannel: \"Weight (Number)\" {\n\t\tDefault: " + std::to_string(i * 2) + "\n\t}\n";
        default:
            // Multiples of 0.125 are exact in binary and in the six decimals that to_string
            // writes, so nothing is lost to rounding.
            return "\tChannel: \"Visibility\" {\n\t\tDefault: " + std::to_string(0.125 * (i % 8)) + "\n\t}\n";
        }
    };
    auto values = [](ZozNode* node) {
        std::vector<double> all;
        for (int i = 0; i < 3; ++i)
            all.push_back(node->LclTranslation.Get()[i]);
        all.push_back(node->Visibility.Get());
        ZozProperty weight(node->mRootProperty.GetPropertyHandle().Find("Weight (Number)", true));
        // The -1 stands for a node without the property. No record can give it, as the channel
        // values are positive, so a weight that turned up on an A or C node would show.
        all.push_back(weight.IsValid() ? weight.Get<double>() : -1.0);
        return all;
    };
    // The order has runs of one shape (AAA, BB, CC) as well as changes from A to B, B to A, A to C
    // and C to A, so both reuse and replacement of a shape are met.
    const std::string kinds = "AAABBACCABBA";
    std::vector<std::vector<double>> alone;
    std::string together;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = "N" + std::to_string(i);
        // Counting from 1 gives neighbours of the same shape different values, so a record that
        // kept its predecessor's numbers would fail.
        const std::string record = Zoz5Model(name, shape(kinds[i], int(i) + 1));
        ASSERT_TRUE(Read(Zoz5Ascii(record))) << Message();
        alone.push_back(values(Node(name.c_str())));
        together += record;
    }
    ASSERT_TRUE(Read(Zoz5Ascii(together))) << Message();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = "N" + std::to_string(i);
        ZozNode* node = Node(name.c_str());
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(values(node), alone[i]) << name;
    }
    // Record 2 is an A with i = 3, so its X translation is 3. Record 3 is a B with i = 4, and its
    // weight of 8 shows the channel's value standing over the property's 1. Record 6 is a C with i
    // = 7, giving 0.125 * 7 = 0.875.
    EXPECT_DOUBLE_EQ(alone[2][0], 3.0);
    EXPECT_DOUBLE_EQ(alone[3][4], 8.0);
    EXPECT_DOUBLE_EQ(alone[6][3], 0.875);
}

} // namespace
} // namespace zudavi_test
