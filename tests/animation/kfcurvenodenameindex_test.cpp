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

TEST_F(KFCurveNodeTest, NameIndexKeysPromiseTheSameAnswers)
{
    // Trees of one to three channels from a few names and types, each made twice over (equal trees of other
    // nodes); one index is rebuilt over them in a random order.
    const char* const kNames[] = {"T", "X", "x", "Y", "Visibility", "Transform"};
    std::mt19937 random(85);
    struct Tree
    {
        KFCurveNode* mRoot;
        std::string mShape;
    };
    std::vector<Tree> trees;
    for (int shape = 0; shape < 12; ++shape) {
        std::vector<int> picks;
        for (int i = 0, count = 1 + int(random() % 3); i < count; ++i)
            picks.push_back(int(random() % 7));
        for (int copy = 0; copy < 2; ++copy) {
            KFCurveNode* root = Keep(KFCurveNodeCreate("temp", "temp", nullptr));
            std::string description;
            for (int pick : picks) {
                KFCurveNode* child = pick == 6
                                         ? FCurveNodeCreateFromDataType(KDataTypeLclTranslation::DataType,
                                                                        KDataTypeLclTranslation::DataType->GetName())
                                         : KFCurveNodeCreate(kNames[pick], kNames[pick], nullptr);
                root->Add(child);
                description += std::to_string(pick) + ",";
            }
            trees.push_back(Tree{root, description});
        }
    }
    const char* const kQueries[] = {"T", "t", "X", "x", "Y", "Z", "Visibility", "Transform", "Lcl Translation", "R"};
    auto answers = [&](const KFCurveNodeNameIndex& index) {
        std::string found;
        for (const char* query : kQueries)
            found += index.Find(query) ? '1' : '0';
        return found;
    };
    KFCurveNodeNameIndex index;
    EXPECT_EQ(index.GetAnswerKey(), 0u);
    std::vector<std::pair<uint64_t, std::string>> seen;
    std::string lastShape;
    uint64_t lastKey = 0;
    for (int step = 0; step < 400; ++step) {
        const Tree& tree = trees[random() % trees.size()];
        index.Rebuild(tree.mRoot);
        const uint64_t key = index.GetAnswerKey();
        ASSERT_NE(key, 0u) << step;
        // The same names and types as the build before keep its key; others take a new one.
        if (step > 0)
            EXPECT_EQ(key == lastKey, tree.mShape == lastShape) << step << " " << tree.mShape << " " << lastShape;
        for (const auto& [otherKey, otherAnswers] : seen)
            if (otherKey == key)
                EXPECT_EQ(answers(index), otherAnswers) << step;
        seen.emplace_back(key, answers(index));
        lastShape = tree.mShape;
        lastKey = key;
        // No tree promises nothing, and the next build still compares with the last tree.
        if (step % 7 == 0) {
            index.Rebuild(nullptr);
            EXPECT_EQ(index.GetAnswerKey(), 0u);
        }
    }
    // Another index never gives a key of this one.
    KFCurveNodeNameIndex other(trees[0].mRoot);
    for (const auto& entry : seen)
        EXPECT_NE(other.GetAnswerKey(), entry.first);
}
