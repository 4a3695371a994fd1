// The listed curve-node tree answers every search as the tree's own recursive search does.

#include "zudavi/animation/kfcurvenodenameindex.h"

#include <random>
#include <string>
#include <vector>

#include "tests/animation/kfcurvenode_fixture.h"

using namespace zudavi;
using namespace zudavi_test;

TEST_F(KFCurveNodeTest, NameIndexFindsWhatTheRecursiveSearchFinds)
{
    // Names that differ only in case, in length by one, share a prefix, repeat at several depths, or stand for
    // a transform by its short name; the transforms are also made under their long names.
    const char* const kNames[] = {"T",   "R",     "S",      "t",  "X",  "x",   "Y",         "Visibility",
                                  "Vis", "visib", "Camera", "ab", "AB", "abc", "Intensity", ""};
    KDataType* const kTypes[] = {KDataTypeLclTranslation::DataType, KDataTypeLclRotation::DataType,
                                 KDataTypeLclScaling::DataType};
    std::mt19937 random(84);
    // One index rebuilt over every tree in turn, as a reader keeps one for all its records.
    KFCurveNodeNameIndex reused;
    for (int tree = 0; tree < 40; ++tree) {
        KFCurveNode* root = Keep(KFCurveNodeCreate("temp", "temp", nullptr));
        std::vector<KFCurveNode*> nodes{root};
        for (int i = 0, count = int(random() % 30); i < count; ++i) {
            KFCurveNode* parent = nodes[random() % nodes.size()];
            KFCurveNode* child = nullptr;
            if (random() % 4 == 0) {
                KDataType* type = kTypes[random() % 3];
                child = FCurveNodeCreateFromDataType(type, type->GetName());
            } else {
                const char* name = kNames[random() % (sizeof(kNames) / sizeof(kNames[0]))];
                child = KFCurveNodeCreate(name, name, nullptr);
            }
            parent->Add(child);
            nodes.push_back(child);
        }
        const KFCurveNodeNameIndex index(root);
        reused.Rebuild(root);
        std::vector<std::string> queries(std::begin(kNames), std::end(kNames));
        for (const char* extra : {"Lcl Translation", "lcl rotation", "LCL SCALING", "Lcl Scalin", "temp", "z"})
            queries.push_back(extra);
        for (const std::string& query : queries) {
            EXPECT_EQ(index.Find(query.c_str()), root->FindRecursive(query.c_str())) << tree << " '" << query << "'";
            KFCurveNode* expected = root->FindRecursive(query.c_str());
            EXPECT_EQ(reused.Find(query.c_str()), expected) << tree << " '" << query << "'";
            EXPECT_EQ(reused.Find(query.c_str(), query.size()), expected) << tree << " '" << query << "'";
        }
    }
    reused.Rebuild(nullptr);
    EXPECT_EQ(reused.Find("T", 1), nullptr);
    const KFCurveNodeNameIndex none(nullptr);
    EXPECT_EQ(none.Find("T"), nullptr);
    const KFCurveNodeNameIndex lone(Keep(KFCurveNodeCreate("temp", "temp", nullptr)));
    EXPECT_EQ(lone.Find(nullptr), nullptr);
    EXPECT_EQ(lone.Find("temp"), nullptr);
}
