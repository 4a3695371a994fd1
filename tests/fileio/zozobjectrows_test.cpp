// Finding the row an object record dispatches to: the search passes over the words of rows it has already
// compared by their pointers, and must find the row a compare of every row's words in order finds, whether the
// rows of one word share one literal or spell it in separate ones.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zudavi/fileio/zozobjectrows.h"

using namespace zudavi;

namespace {

struct OptionsReader
{
    bool mShape = true;
    bool mAnimation = true;
    bool mAudio = true;
    bool GetImportBool(const char* name, bool fallback) const
    {
        if (std::strstr(name, "Shape"))
            return mShape;
        if (std::strstr(name, "Animation"))
            return mAnimation;
        if (std::strstr(name, "Audio"))
            return mAudio;
        return fallback;
    }
};

using Row = ZozObjectRow<OptionsReader>;

// Words as separate arrays, so that rows of one word share a pointer or, for the copies, do not.
const char kModel[] = "Model";
const char kModelAgain[] = "Model";
const char kGeometry[] = "Geometry";
const char kGeometryAgain[] = "Geometry";
const char kDeformer[] = "Deformer";
const char kStack[] = "AnimationStack";

constexpr ZozObjectMake kMake = ZozObjectMake::eTyped;

const Row kRows[] = {
    {kModel, "Camera", kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, true},
    {kModel, nullptr, kMake, nullptr, nullptr, ZozObjectGate::eShape, false, false},
    {kModelAgain, "Light", kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, false},
    {kModelAgain, nullptr, kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, false},
    {kGeometry, "Mesh", kMake, nullptr, nullptr, ZozObjectGate::eShape, false, false},
    {kGeometryAgain, "Mesh", kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, true},
    {kGeometry, "Shape", kMake, nullptr, nullptr, ZozObjectGate::eAnimation, false, false},
    {kGeometry, nullptr, kMake, nullptr, nullptr, ZozObjectGate::eAudio, false, false},
    {kDeformer, "Skin", kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, true},
    {kModel, "Late", kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, false},
    {kDeformer, nullptr, kMake, nullptr, nullptr, ZozObjectGate::eAnimationOrAudio, false, false},
    {kStack, nullptr, kMake, nullptr, nullptr, ZozObjectGate::eAnimation, false, false},
    {kGeometryAgain, nullptr, kMake, nullptr, nullptr, ZozObjectGate::eAlways, false, false},
};

// The first row from first whose words compare equal and whose option and document allow it.
const Row* PlainFind(const OptionsReader& reader, const char* type, const char* subtype, bool isScene,
                     std::size_t first)
{
    for (std::size_t i = first; i < sizeof(kRows) / sizeof(kRows[0]); ++i) {
        const Row& row = kRows[i];
        if (std::strcmp(type, row.mType) != 0)
            continue;
        if (row.mSubtype && std::strcmp(subtype, row.mSubtype) != 0)
            continue;
        if (row.mSceneOnly && !isScene)
            continue;
        if (!ZozObjectGateIsOn(reader, row.mGate))
            continue;
        return &row;
    }
    return nullptr;
}

TEST(ZozObjectRowsTest, FindsTheRowEveryWordCompareFinds)
{
    const char* types[] = {"Model", "model", "Geometry", "Deformer", "AnimationStack", "Other", ""};
    const char* subtypes[] = {"", "Camera", "Light", "Mesh", "Shape", "Skin", "Late", "Other"};
    int found = 0;
    for (const char* type : types) {
        for (const char* subtype : subtypes) {
            for (int options = 0; options < 8; ++options) {
                OptionsReader reader;
                reader.mShape = (options & 1) != 0;
                reader.mAnimation = (options & 2) != 0;
                reader.mAudio = (options & 4) != 0;
                for (bool isScene : {false, true}) {
                    const ZozString typeText(type);
                    const ZozString subtypeText(subtype);
                    const std::size_t firstOfType = ZozFirstObjectRowOf(kRows, typeText);
                    for (std::size_t first : {std::size_t(0), firstOfType, std::size_t(3), std::size_t(6)}) {
                        const Row* expected = PlainFind(reader, type, subtype, isScene, first);
                        const Row* row = ZozFindObjectRow(kRows, reader, typeText, subtypeText, isScene, first);
                        EXPECT_EQ(row, expected) << "type " << type << ", subtype " << subtype << ", options "
                                                 << options << ", scene " << isScene << ", from row " << first;
                        found += row != nullptr;
                    }
                    // Told that the type's first row has its word, the search finds what comparing it finds.
                    const Row* known =
                        ZozFindObjectRow(kRows, reader, typeText, subtypeText, isScene, firstOfType, true);
                    EXPECT_EQ(known, PlainFind(reader, type, subtype, isScene, firstOfType))
                        << "type " << type << ", subtype " << subtype << ", options " << options << ", scene "
                        << isScene << ", from its first row";
                }
            }
        }
    }
    // The table's cases reach rows, not only misses.
    EXPECT_GT(found, 100);
}

} // namespace
