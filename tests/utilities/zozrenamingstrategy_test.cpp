/*
 * Checks how the renaming strategies make names unique, escape characters, mark letter case and
 * undo all this, first on single strings and then on whole scenes. A strategy object remembers the
 * names it has encoded, so the order of calls on one instance decides which name gets a number;
 * decoding strips the markers again. The number given to the name "Scene" by the ZOZ 6 strategy is
 * shared by the whole process instead, which is why its test runs in a forked child. The scene
 * tests encode or decode through a walk and then read back names, initial names and name spaces.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zoznamehandler.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozrenamingstrategy.h"

namespace {

using namespace zudavi;
using Utils = ZozRenamingStrategyUtils;

// One row drives three independent checks on the same input: encoding, decoding and unescaping.
// The expected return values have no column, since each call answers whether it changed the name,
// which follows from comparing two columns.
struct NameCase
{
    // Names of one group are encoded in order by one strategy.
    int group;
    const char* input;
    const char* encoded;
    const char* nameSpace;
    // DecodeString of the input.
    const char* decoded;
    // DecodeNonAlpha of the input.
    const char* plain;
};

// Rows of a group must stay together and in order, because a change of group starts a new strategy
// with an empty registry. In group 1 the first "A" stays, the second becomes "A_ncl1_1" and the
// third "A_ncl1_2". Decoding strips a closing "(digits)", even with no digits inside, so
// "Cube(12)" gives "Cube" and "(7)" gives an empty name, while "Cube(1a)" stays.
const NameCase kNameCases[] = {
    {1, "A", "A", "", "A", "A"},
    {1, "A", "A_ncl1_1", "", "A", "A"},
    {1, "A", "A_ncl1_2", "", "A", "A"},
    // Generated names are not looked up again.
    {2, "A_ncl1_1", "A_ncl1_1", "", "A", "A_ncl1_1"},
    {2, "A", "A", "", "A", "A"},
    {2, "A", "A_ncl1_1", "", "A", "A"},
    // The registry is case-sensitive.
    {3, "A", "A", "", "A", "A"},
    {3, "a", "a", "", "a", "a"},
    {4, "ns:Cube", "ns:Cube", "ns", "ns:Cube", "ns:Cube"},
    {4, "a:b:c", "a:b:c", "a:b", "a:b:c", "a:b:c"},
    {5, "Cube_ncl1_3", "Cube_ncl1_3", "", "Cube", "Cube_ncl1_3"},
    {5, "Cube(12)", "Cube(12)", "", "Cube", "Cube(12)"},
    {5, "Cube(1a)", "Cube(1a)", "", "Cube(1a)", "Cube(1a)"},
    {5, "(7)", "(7)", "", "", "(7)"},
    {5, "Cube()", "Cube()", "", "Cube", "Cube()"},
    {5, "a)b(1", "a)b(1", "", "a)b(1", "a)b(1"},
    {5, "Cube_ncl1_2_ncl2_ul1", "Cube_ncl1_2_ncl2_ul1", "", "cube", "Cube_ncl1_2_ncl2_ul1"},
    // Case numbers saturate instead of overflowing; a negative number is a 32-bit pattern.
    {5, "Cube_ncl2_ul99999999999999999999", "Cube_ncl2_ul99999999999999999999", "", "cube",
     "Cube_ncl2_ul99999999999999999999"},
    {5, "cube_ncl2_lu-1", "cube_ncl2_lu-1", "", "CUBE", "cube_ncl2_lu-1"},
    // Escapes: decoded when well formed, else left as written.
    {6, "aZOZASC032b", "aZOZASC032b", "", "aZOZASC032b", "a b"},
    {6, "ZOZCHR000E9", "ZOZCHR000E9", "", "ZOZCHR000E9", "\xC3\xA9"},
    {6, "ZOZASZOZASC067067", "ZOZASZOZASC067067", "", "ZOZASZOZASC067067", "C"},
    {6, "ZOZASC000ZOZASC065", "ZOZASC000ZOZASC065", "", "ZOZASC000ZOZASC065", "ZOZASC000A"},
    {6, "ZOZASC000", "ZOZASC000", "", "ZOZASC000", "ZOZASC000"},
    {6, "ZOZASC999", "ZOZASC999", "", "ZOZASC999", "ZOZASC999"},
    {6, "ZOZASC1", "ZOZASC1", "", "ZOZASC1", "ZOZASC1"},
    {6, "ZOZCHR0D800", "ZOZCHR0D800", "", "ZOZCHR0D800", "ZOZCHR0D800"},
    {6, "ZOZCHR00G41", "ZOZCHR00G41", "", "ZOZCHR00G41", "ZOZCHR00G41"},
};

TEST(ZozRenamingStrategy, NameTable)
{
    std::unique_ptr<ZozRenamingStrategyZoz5> strategy;
    // No row uses group 0, so the first row always creates a strategy.
    int group = 0;
    for (const NameCase& c : kNameCases) {
        if (c.group != group) {
            strategy = std::make_unique<ZozRenamingStrategyZoz5>();
            group = c.group;
        }
        ZozNameHandler encoded(c.input);
        EXPECT_EQ(strategy->EncodeString(encoded), std::strcmp(c.input, c.encoded) != 0) << c.input;
        EXPECT_STREQ(encoded.GetCurrentName(), c.encoded) << c.input;
        // The name space is everything before the last colon, so "a:b:c" gives "a:b"; the name
        // itself keeps its prefix.
        EXPECT_STREQ(encoded.GetNameSpace(), c.nameSpace) << c.input;

        // A new decoder for each row, working on the raw input and not on the encoded result
        // above.
        ZozRenamingStrategyZoz6 decoder;
        ZozNameHandler decoded(c.input);
        EXPECT_EQ(decoder.DecodeString(decoded), std::strcmp(c.input, c.decoded) != 0) << c.input;
        EXPECT_STREQ(decoded.GetCurrentName(), c.decoded) << c.input;

        ZozString plain(c.input);
        // ZOZASC takes three decimal digits and ZOZCHR five hexadecimal ones. A decoded character
        // can complete another escape: in "ZOZASZOZASC067067" the inner ZOZASC067 becomes "C",
        // which leaves "ZOZASC067", and that becomes "C" in turn.
        Utils::DecodeNonAlpha(plain);
        EXPECT_STREQ(plain.Buffer(), c.plain) << c.input;
    }
}

TEST(ZozRenamingStrategy, SceneNamesCountAcrossTheProcess)
{
    // The counter is process-wide: only a fresh process shows it from 1.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed expectation in the child would be recorded in the child's own memory, so
        // mismatches are counted and handed over as the exit status.
        int failures = 0;
        const auto encode6 = [&](const char* name, const char* expected, bool skip) {
            // A new strategy for each call, so a rising number cannot come from the registry of
            // one instance.
            ZozRenamingStrategyZoz6 strategy;
            ZozNameHandler handler(name);
            strategy.EncodeString(handler, skip);
            failures += std::strcmp(handler.GetCurrentName(), expected) != 0;
        };
        encode6("Scene", "Scene_ncl1_1", false);
        encode6("sCeNe", "sCeNe_ncl1_2", false);
        // Neither the skipped call, nor "Scenery", nor the ZOZ 5 strategy uses up a number: the
        // last "SCENE" gets 3, right after the 2 of "sCeNe". The match ignores case but the
        // spelling is kept.
        encode6("Scene", "Scene", true);
        encode6("Scenery", "Scenery", false);
        ZozRenamingStrategyZoz5 zoz5;
        ZozNameHandler handler("Scene");
        zoz5.EncodeString(handler, false);
        failures += std::strcmp(handler.GetCurrentName(), "Scene") != 0;
        encode6("SCENE", "SCENE_ncl1_3", false);
        // _exit() leaves at once, so the child neither goes on with the remaining tests nor runs
        // exit handlers. Six checks at most fit easily in the eight bits of an exit status.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read and fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ZozRenamingStrategy, OneRegistryServesEveryClass)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "scene");
    // Node, mesh and shape share one name on purpose. The node is encoded first and keeps "Cube",
    // so the others show whether their class uses the same registry.
    ZozNode* node = ZozNode::Create(scene, "Cube");
    scene->GetRootNode()->AddChild(node);
    ZozMesh* mesh = ZozMesh::Create(scene, "Cube");
    node->SetNodeAttribute(mesh);
    ZozShape* shape = ZozShape::Create(scene, "Cube");
    ZozNode* spaced = ZozNode::Create(scene, "ns:Thing");

    ZozRenamingStrategyZoz6 zoz6;
    EXPECT_TRUE(zoz6.EncodeScene(scene));
    EXPECT_STREQ(node->GetName(), "Cube");
    EXPECT_STREQ(mesh->GetName(), "Cube_ncl1_1");
    // ZOZ 6 leaves shapes alone; ZOZ 5 does not.
    EXPECT_STREQ(shape->GetName(), "Cube");
    EXPECT_STREQ(spaced->GetNameSpaceOnly().Buffer(), "ns");
    EXPECT_TRUE(zoz6.DecodeScene(scene));
    EXPECT_STREQ(mesh->GetName(), "Cube");
    // Decoding clears every name space.
    EXPECT_STREQ(spaced->GetNameSpaceOnly().Buffer(), "");
    // Only the separate name space is cleared; the prefix inside the name stays.
    EXPECT_STREQ(spaced->GetName(), "ns:Thing");

    // The mesh is "Cube" again after decoding and this strategy starts with an empty registry, so
    // the numbers begin at 1 once more, now with the shape as second duplicate.
    ZozRenamingStrategyZoz5 zoz5;
    EXPECT_TRUE(zoz5.EncodeScene(scene));
    EXPECT_STREQ(mesh->GetName(), "Cube_ncl1_1");
    EXPECT_STREQ(shape->GetName(), "Cube_ncl1_2");
    EXPECT_FALSE(zoz5.DecodeScene(nullptr));
    manager->Destroy();
}

// The decode walk over names with and without markers: what each object answers afterwards.
TEST(ZozRenamingStrategy, DecodeWalkAnswers)
{
    // The table holds a pointer into this string, so it has to outlive the cases.
    const std::string longName(300, 'n');
    // Text that merely resembles a marker stays: "_ncl" has no number, "a_ncl3_b" is no known kind
    // and "ab)" has no opening bracket. In "MiXeD_ncl2_ul1" the 1 sets bit 0 alone, so just the
    // first letter is lowered.
    const struct
    {
        const char* name;
        const char* decoded;
    } cases[] = {
        {"", ""},
        {"Plain", "Plain"},
        {"plain", "plain"},
        {"a_ncl3_b", "a_ncl3_b"},
        {"_ncl", "_ncl"},
        {"ab)", "ab)"},
        {"Cube(3)", "Cube"},
        {"Cube_ncl1_4", "Cube"},
        {"MiXeD_ncl2_ul1", "miXeD"},
        {longName.c_str(), longName.c_str()},
    };
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "scene");
    std::vector<ZozNode*> nodes;
    for (const auto& c : cases) {
        ZozNode* node = ZozNode::Create(scene, c.name);
        // Given to names without a marker too, to show that the walk clears the name space even
        // where the name stays.
        node->SetNameSpace("ns");
        // Nodes are stored in table order, so one index serves both lists below.
        nodes.push_back(node);
    }
    // One object renamed before the walk keeps its initial name either way.
    ZozNode* renamed = ZozNode::Create(scene, "Initial");
    renamed->SetName("Kept");
    ZozNode* renamedMarked = ZozNode::Create(scene, "Initial");
    renamedMarked->SetName("Kept_ncl1_2");

    ZozRenamingStrategyZoz6 zoz6;
    EXPECT_TRUE(zoz6.DecodeScene(scene));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_STREQ(nodes[i]->GetName(), cases[i].decoded) << i;
        // Decoding changes the current name; the initial name keeps its marker.
        EXPECT_STREQ(nodes[i]->GetInitialName(), cases[i].name) << i;
        EXPECT_STREQ(nodes[i]->GetNameSpaceOnly().Buffer(), "") << i;
    }
    EXPECT_STREQ(renamed->GetName(), "Kept");
    EXPECT_STREQ(renamed->GetInitialName(), "Initial");
    EXPECT_STREQ(renamedMarked->GetName(), "Kept");
    EXPECT_STREQ(renamedMarked->GetInitialName(), "Initial");

    // A second walk finds nothing left to decode; a later rename and a new initial name behave as ever.
    ZozRenamingStrategyZoz5 zoz5;
    // The names lost their markers and the name spaces were emptied in the first walk, so false
    // here means nothing was changed.
    EXPECT_FALSE(zoz5.DecodeScene(scene));
    EXPECT_STREQ(nodes[1]->GetName(), "Plain");
    nodes[1]->SetName("Other");
    EXPECT_STREQ(nodes[1]->GetName(), "Other");
    EXPECT_STREQ(nodes[1]->GetInitialName(), "Plain");
    nodes[1]->SetInitialName("Fresh");
    // A new initial name replaces the current name as well, whereas SetName() leaves the initial
    // one alone.
    EXPECT_STREQ(nodes[1]->GetName(), "Fresh");
    manager->Destroy();
}

// Members gathered before the decode walk: the walk over them names every object as a walk of its own does, and
// a connection changed since the gathering makes the walk read the scene again, so members that joined are
// decoded and members that left are not visited.
TEST(ZozRenamingStrategy, DecodeWalkOverGatheredMembers)
{
    // Fills a scene with four nodes, a mesh on each and one shape, and lists them in a fixed
    // order. Two scenes built this way can be compared object by object.
    auto build = [](ZozScene* scene, std::vector<ZozObject*>& objects) {
        const char* const names[] = {"Cube_ncl1_1", "Plain", "Box(2)", "MiXeD_ncl2_ul1"};
        for (const char* name : names) {
            ZozNode* node = ZozNode::Create(scene, name);
            node->SetNameSpace("ns");
            scene->GetRootNode()->AddChild(node);
            ZozMesh* mesh = ZozMesh::Create(scene, name);
            node->SetNodeAttribute(mesh);
            objects.push_back(node);
            objects.push_back(mesh);
        }
        // The shape goes last because the test later destroys the object at the back of the list.
        objects.push_back(ZozShape::Create(scene, "Shape_ncl1_3"));
    };
    // Joins names and name spaces into one text, so a single comparison covers both for every
    // listed object.
    auto names = [](const std::vector<ZozObject*>& objects) {
        std::string text;
        for (const ZozObject* object : objects)
            text += std::string(object->GetName()) + "/" + object->GetNameSpaceOnly().Buffer() + ",";
        return text;
    };

    ZozManager* manager = ZozManager::Create();
    ZozScene* plainScene = ZozScene::Create(manager, "plain");
    ZozScene* gatheredScene = ZozScene::Create(manager, "gathered");
    std::vector<ZozObject*> plainObjects;
    std::vector<ZozObject*> gatheredObjects;
    build(plainScene, plainObjects);
    build(gatheredScene, gatheredObjects);
    {
        const ZozRenamedMembers members(*gatheredScene);
        // The four nodes made by build() and the scene's root node.
        EXPECT_EQ(members.GetNodes().GetCount(), 5);
        EXPECT_EQ(ZozRenamingStrategyZoz5().DecodeScene(plainScene), true);
        EXPECT_EQ(ZozRenamingStrategyZoz5().DecodeScene(gatheredScene, members), true);
        EXPECT_EQ(names(gatheredObjects), names(plainObjects));
        // Members of another scene are not taken for this one's.
        ZozNode* other = ZozNode::Create(plainScene, "Other_ncl1_1");
        // The members belong to the other scene, so plainScene has to be read itself. Its earlier
        // names are decoded already, which leaves Other_ncl1_1 as the reason for the true answer.
        EXPECT_TRUE(ZozRenamingStrategyZoz5().DecodeScene(plainScene, members));
        EXPECT_STREQ(other->GetName(), "Other");
    }
    {
        const ZozRenamedMembers members(*gatheredScene);
        // Both changes come after the gathering. A walk that trusted the old list would miss this
        // node and visit the shape destroyed on the next line.
        ZozNode* joined = ZozNode::Create(gatheredScene, "Joined_ncl1_2");
        gatheredObjects.back()->Destroy();
        gatheredObjects.pop_back();
        EXPECT_TRUE(ZozRenamingStrategyZoz5().DecodeScene(gatheredScene, members));
        EXPECT_STREQ(joined->GetName(), "Joined");
    }
    manager->Destroy();
}

// The encode walk: a name space found in one name is given to that object only.
TEST(ZozRenamingStrategy, EncodeWalkNameSpacesStayWithTheirObject)
{
    ZozManager* manager = ZozManager::Create();
    ZozScene* scene = ZozScene::Create(manager, "scene");
    // Encoded ahead of the plain names, so a name space left over from this object would show up
    // on the next one.
    ZozNode* spaced = ZozNode::Create(scene, "a:b:Long name here");
    ZozNode* plain = ZozNode::Create(scene, "x");
    ZozNode* twin = ZozNode::Create(scene, "x");
    ZozNode* deep = ZozNode::Create(scene, "p:q");

    ZozRenamingStrategyZoz6 zoz6;
    EXPECT_TRUE(zoz6.EncodeScene(scene));
    EXPECT_STREQ(spaced->GetName(), "a:b:Long name here");
    EXPECT_STREQ(spaced->GetNameSpaceOnly().Buffer(), "a:b");
    EXPECT_STREQ(plain->GetName(), "x");
    EXPECT_STREQ(plain->GetNameSpaceOnly().Buffer(), "");
    EXPECT_STREQ(twin->GetName(), "x_ncl1_1");
    EXPECT_STREQ(twin->GetNameSpaceOnly().Buffer(), "");
    // The number goes into the current name only.
    EXPECT_STREQ(twin->GetInitialName(), "x");
    EXPECT_STREQ(deep->GetNameSpaceOnly().Buffer(), "p");
    manager->Destroy();
}

// One call of EncodeNonAlpha() with the name it should leave; as in the name table, the return
// value follows from comparing input and expected.
struct NonAlphaCase
{
    const char* input;
    // When true, a digit in front is escaped: "1a" becomes "ZOZASC049a", since 49 is the code of
    // "1". When false it stays.
    bool firstLetter;
    // Further characters to leave unescaped, also in first position, as "_a_" shows. In character
    // mode they are read as whole characters and not as bytes.
    const char* permitted;
    // True escapes byte by byte with decimal ZOZASC codes, so the two bytes C3 A9 give 195 and
    // 169. False reads UTF-8 and writes one ZOZCHR code for the character, 000E9.
    bool byteMode;
    const char* expected;
};

// The five hexadecimal digits of ZOZCHR end at FFFFF, and F4 80 80 80 is U+100000, one above that,
// so it has no escape. The cut-off sequence E2 82 is escaped as two separate bytes.
const NonAlphaCase kNonAlphaCases[] = {
    {"a b", true, "", true, "aZOZASC032b"},
    {"1a", true, "", true, "ZOZASC049a"},
    {"1a", false, "", true, "1a"},
    {"_a_", true, "_", true, "_a_"},
    {"\xC3\xA9", false, "", true, "ZOZASC195ZOZASC169"},
    // A letter beyond ASCII may start a name in character mode, whatever the process locale says.
    {"\xC3\xA9t\xC3\xA9", true, "", false, "\xC3\xA9tZOZCHR000E9"},
    {"a\xC3\xA9", true, "\xC3\xA9", false, "a\xC3\xA9"},
    // A bad byte is a character of its own value; planes above U+FFFFF stay as they are.
    {"a\xFF", true, "", false, "aZOZCHR000FF"},
    {"a\xE2\x82", true, "", false, "aZOZCHR000E2ZOZCHR00082"},
    {"a\xF4\x80\x80\x80", true, "", false, "a\xF4\x80\x80\x80"},
    {"abc", true, "", false, "abc"},
};

TEST(ZozRenamingStrategy, NonAlphaEscapes)
{
    // The locale belongs to the whole process, so it is set here instead of relying on what ran
    // before.
    std::setlocale(LC_ALL, "C");
    for (const NonAlphaCase& c : kNonAlphaCases) {
        ZozString name(c.input);
        EXPECT_EQ(Utils::EncodeNonAlpha(name, c.firstLetter, c.permitted, c.byteMode),
                  std::strcmp(c.input, c.expected) != 0)
            << c.expected;
        EXPECT_STREQ(name.Buffer(), c.expected);
    }
    // Decoding needs no mode: the ZOZCHR code is written back as UTF-8, here two bytes.
    ZozString back("aZOZCHR000E9");
    EXPECT_TRUE(Utils::DecodeNonAlpha(back));
    EXPECT_STREQ(back.Buffer(), "a\xC3\xA9");
}

TEST(ZozRenamingStrategy, CaseMarkerAndPrefixes)
{
    ZozString name("cube");
    // The name takes the spelling of the second argument, and the marker records how to get back.
    // Letter 0 must go from upper to lower, which sets bit 0 and gives "ul1".
    EXPECT_TRUE(Utils::EncodeCaseInsensitive(name, "Cube"));
    EXPECT_STREQ(name.Buffer(), "Cube_ncl2_ul1");
    ZozString mixed("CuBe");
    // In "cUbE" letters 1 and 3 must be lowered, 2 + 8 = 10, and letters 0 and 2 raised, 1 + 4 =
    // 5, hence "ul10lu5". Decoding applies both masks and restores "CuBe".
    EXPECT_TRUE(Utils::EncodeCaseInsensitive(mixed, "cUbE"));
    EXPECT_STREQ(mixed.Buffer(), "cUbE_ncl2_ul10lu5");
    EXPECT_TRUE(Utils::DecodeCaseInsensitive(mixed));
    EXPECT_STREQ(mixed.Buffer(), "CuBe");
    ZozString same("Cube");
    // No marker is made for equal names, for names of different length, or for names that differ
    // by more than case.
    EXPECT_FALSE(Utils::EncodeCaseInsensitive(same, "Cube"));
    EXPECT_FALSE(Utils::EncodeCaseInsensitive(same, "Cubes"));
    EXPECT_FALSE(Utils::EncodeCaseInsensitive(same, "Cuba"));
    // Position 31 does not fit the marker's numbers.
    ZozString longName(std::string(31, 'x').append("a").c_str());
    EXPECT_FALSE(Utils::EncodeCaseInsensitive(longName, std::string(31, 'x').append("A").c_str()));
    EXPECT_STREQ(longName.Buffer(), std::string(31, 'x').append("a").c_str());

    EXPECT_STREQ(Utils::NoPrefixName("Model::Cube").Buffer(), "Cube");
    // The cut is at the first "::", so later ones stay in the name.
    EXPECT_STREQ(Utils::NoPrefixName("A::B::C").Buffer(), "B::C");
    EXPECT_STREQ(Utils::NoPrefixName("Cube").Buffer(), "Cube");
    ZozString duplicate("Cube");
    // The number comes from the caller here; no registry is involved.
    EXPECT_TRUE(Utils::EncodeDuplicate(duplicate, 4));
    EXPECT_STREQ(duplicate.Buffer(), "Cube_ncl1_4");
}

} // namespace
