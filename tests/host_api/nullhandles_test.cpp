// Every function of the C interface given null for each handle (and null for its pointers) answers its neutral
// result with one line, never a crash. The table holds one row per function of the header; a function added to
// the header without a row fails the completeness test by name.

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host_api/tolvane.h"

namespace {

enum class NullLine {
    eHandle,  // "ERROR: <function> handle is null\n", alone
    eNone,    // nothing printed (the Destroy functions, the functions without handle that refuse null silently)
    eAnyLines // a function without handle whose lines are its own Part's (the loads)
};

struct NullCase
{
    const char* mFunction;
    bool (*mCallIsNeutral)();
    NullLine mLine;
};

// A load refused from the start still gives a handle, only an invalid one.
bool InvalidAndDestroyed(ExposeScene* scene)
{
    bool neutral = scene && !ExposeScene_IsSceneValid(scene);
    ExposeScene_Destroy(scene);
    return neutral;
}

const NullCase kNullCases[] = {
    // Functions without handle.
    {"VexilLinker_LibraryAvailabilityTest", [] { return VexilLinker_LibraryAvailabilityTest() == 1; }, NullLine::eNone},
    {"ConvertFileToASCII", [] { return !ConvertFileToASCII(nullptr); }, NullLine::eAnyLines},
    {"ExposeScene_LoadZozFromFile", [] { return InvalidAndDestroyed(ExposeScene_LoadZozFromFile(nullptr, false)); },
     NullLine::eAnyLines},
    {"ExposeScene_LoadZozFromBytes",
     [] { return InvalidAndDestroyed(ExposeScene_LoadZozFromBytes(nullptr, 16, false)); }, NullLine::eAnyLines},
    {"Utility_ContinuesRotation",
     [] {
         Utility_ContinuesRotation(nullptr, nullptr, nullptr);
         return true;
     },
     NullLine::eNone},
    // Scene handle.
    {"ExposeScene_IsSceneValid", [] { return !ExposeScene_IsSceneValid(nullptr); }, NullLine::eHandle},
    {"ExposeScene_Destroy",
     [] {
         ExposeScene_Destroy(nullptr);
         return true;
     },
     NullLine::eNone},
    {"ExposeScene_GetRootNode", [] { return ExposeScene_GetRootNode(nullptr) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_GetNumberOfAnimationStacks", [] { return ExposeScene_GetNumberOfAnimationStacks(nullptr) == 0; },
     NullLine::eHandle},
    {"ExposeScene_GetAnimationStackAtIndex", [] { return ExposeScene_GetAnimationStackAtIndex(nullptr, 0) == nullptr; },
     NullLine::eHandle},
    {"ExposeScene_GetUpVector", [] { return ExposeScene_GetUpVector(nullptr) == -1; }, NullLine::eHandle},
    {"ExposeScene_GetFrontVector", [] { return ExposeScene_GetFrontVector(nullptr) == -1; }, NullLine::eHandle},
    {"ExposeScene_GetCoordSystem", [] { return ExposeScene_GetCoordSystem(nullptr) == -1; }, NullLine::eHandle},
    {"ExposeScene_SetUnitScaleToCm",
     [] {
         ExposeScene_SetUnitScaleToCm(nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_GetUnitScalingFactor", [] { return ExposeScene_GetUnitScalingFactor(nullptr) == 0.0f; },
     NullLine::eHandle},
    {"ExposeScene_SetLeftHandAxisSystem",
     [] {
         ExposeScene_SetLeftHandAxisSystem(nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_SetAxisSystem",
     [] {
         ExposeScene_SetAxisSystem(nullptr, 2, 2, 1, true);
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_GetOriginalUpAxis", [] { return ExposeScene_GetOriginalUpAxis(nullptr) == -1; }, NullLine::eHandle},
    {"ExposeScene_FindNodeWithName", [] { return ExposeScene_FindNodeWithName(nullptr, nullptr) == nullptr; },
     NullLine::eHandle},
    {"ExposeScene_FindNodeWithId", [] { return ExposeScene_FindNodeWithId(nullptr, 1) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_CreateShape", [] { return ExposeScene_CreateShape(nullptr, nullptr) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_CreateBlendShape", [] { return ExposeScene_CreateBlendShape(nullptr, nullptr) == nullptr; },
     NullLine::eHandle},
    {"ExposeScene_CreateBlendshapeChannel",
     [] { return ExposeScene_CreateBlendshapeChannel(nullptr, nullptr) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_RemoveNode", [] { return !ExposeScene_RemoveNode(nullptr, 1); }, NullLine::eHandle},
    {"ExposeScene_GetOutputFileBufferSize", [] { return ExposeScene_GetOutputFileBufferSize(nullptr) == 0; },
     NullLine::eHandle},
    {"ExposeScene_CopyOutputFileToBuffer",
     [] {
         ExposeScene_CopyOutputFileToBuffer(nullptr, nullptr, 8);
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_GetErrorOutputFileBufferSize", [] { return ExposeScene_GetErrorOutputFileBufferSize(nullptr) == 0; },
     NullLine::eHandle},
    {"ExposeScene_CopyErrorOutputFileToBuffer",
     [] {
         ExposeScene_CopyErrorOutputFileToBuffer(nullptr, nullptr, 8);
         return true;
     },
     NullLine::eHandle},
    // Node handle.
    {"ExposeNode_GetChildCount", [] { return ExposeNode_GetChildCount(nullptr) == 0; }, NullLine::eHandle},
    {"ExposeNode_GetChildAtIndex", [] { return ExposeNode_GetChildAtIndex(nullptr, 0) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_GetLengthOfName", [] { return ExposeNode_GetLengthOfName(nullptr) == 0; }, NullLine::eHandle},
    {"ExposeNode_CopyNameToBuffer", [] { return !ExposeNode_CopyNameToBuffer(nullptr, nullptr, 8); },
     NullLine::eHandle},
    {"ExposeNode_CopyLocalTransformToBuffer",
     [] {
         ExposeNode_CopyLocalTransformToBuffer(nullptr, nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetIsRotationPropertyActive", [] { return !ExposeNode_GetIsRotationPropertyActive(nullptr); },
     NullLine::eHandle},
    {"ExposeNode_CopyPrePostRotationToBuffer",
     [] {
         ExposeNode_CopyPrePostRotationToBuffer(nullptr, nullptr, 0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_CopyGeometricTransformationToBuffer",
     [] {
         ExposeNode_CopyGeometricTransformationToBuffer(nullptr, nullptr, 0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_CopyPivotTransformationToBuffer",
     [] {
         ExposeNode_CopyPivotTransformationToBuffer(nullptr, nullptr, 0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetRotationOrder", [] { return ExposeNode_GetRotationOrder(nullptr, 0) == -1; }, NullLine::eHandle},
    {"ExposeNode_GetLclTranslationCurve",
     [] { return ExposeNode_GetLclTranslationCurve(nullptr, nullptr, 0) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_GetLclRotationCurve", [] { return ExposeNode_GetLclRotationCurve(nullptr, nullptr, 0) == nullptr; },
     NullLine::eHandle},
    {"ExposeNode_GetLclScaleCurve", [] { return ExposeNode_GetLclScaleCurve(nullptr, nullptr, 0) == nullptr; },
     NullLine::eHandle},
    {"ExposeNode_GetUniqueID", [] { return ExposeNode_GetUniqueID(nullptr) == 0; }, NullLine::eHandle},
    {"ExposeNode_GetMesh", [] { return ExposeNode_GetMesh(nullptr) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_IsSkeletonBone", [] { return !ExposeNode_IsSkeletonBone(nullptr); }, NullLine::eHandle},
    {"ExposeNode_GetSkeletonType", [] { return ExposeNode_GetSkeletonType(nullptr) == -1; }, NullLine::eHandle},
    {"ExposeNode_GetSkeletonSize", [] { return ExposeNode_GetSkeletonSize(nullptr) == -1.0; }, NullLine::eHandle},
    {"ExposeNode_GetSkeletonLength", [] { return ExposeNode_GetSkeletonLength(nullptr) == -1.0; }, NullLine::eHandle},
    {"ExposeNode_EvaluateGlobalTransform",
     [] {
         ExposeNode_EvaluateGlobalTransform(nullptr, nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_EvaluateLocalTransform",
     [] {
         ExposeNode_EvaluateLocalTransform(nullptr, nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_EvaluateLocalTransformAtTime",
     [] {
         ExposeNode_EvaluateLocalTransformAtTime(nullptr, nullptr, 1.0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetLocalTranslation",
     [] {
         ExposeNode_GetLocalTranslation(nullptr, nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetLocalScaling",
     [] {
         ExposeNode_GetLocalScaling(nullptr, nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetMaterialCount", [] { return ExposeNode_GetMaterialCount(nullptr) == 0; }, NullLine::eHandle},
    {"ExposeNode_GetMaterialAt", [] { return ExposeNode_GetMaterialAt(nullptr, 0) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_AddMaterial",
     [] {
         ExposeNode_AddMaterial(nullptr, nullptr);
         return true;
     },
     NullLine::eHandle},
    {"SetShadingMode",
     [] {
         SetShadingMode(nullptr, 1);
         return true;
     },
     NullLine::eHandle},
    // Builder handle: a null builder is ignored silently, as an inert one is.
    {"CloneAnimator_New",
     [] {
         // Not a handle: a null stack name counts as empty and the builder is made.
         CloneAnimator* builder = CloneAnimator_New(30.0, 1.0, 1.0, nullptr);
         bool made = builder != nullptr;
         CloneAnimator_Destroy(builder);
         return made;
     },
     NullLine::eAnyLines},
    {"CloneAnimator_NewFromScene",
     [] {
         // The builder takes a null scene handle as an inert builder, which every call then ignores.
         CloneAnimator* builder = CloneAnimator_NewFromScene(nullptr);
         bool inert = builder && CloneAnimator_GetExposeScenePtr(builder, false) == nullptr;
         CloneAnimator_Destroy(builder);
         return inert;
     },
     NullLine::eNone},
    {"CloneAnimator_Destroy",
     [] {
         CloneAnimator_Destroy(nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_GetExposeScenePtr", [] { return CloneAnimator_GetExposeScenePtr(nullptr, true) == nullptr; },
     NullLine::eNone},
    {"CloneAnimator_SetNode", [] { return CloneAnimator_SetNode(nullptr, 0, nullptr, nullptr, 0, 1) == 0; },
     NullLine::eNone},
    {"CloneAnimator_SetNodeTransform",
     [] {
         CloneAnimator_SetNodeTransform(nullptr, 1, nullptr, nullptr, nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetNodeDOF",
     [] {
         CloneAnimator_SetNodeDOF(nullptr, 1, 0, nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_AddKeyBegin",
     [] {
         CloneAnimator_AddKeyBegin(nullptr, 1, 1, 1, 1);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_AddKey",
     [] {
         CloneAnimator_AddKey(nullptr, 1, 0.0, nullptr, nullptr, nullptr, 3, true, true, true, false);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetKey",
     [] {
         CloneAnimator_SetKey(nullptr, 1, 0, 0.0, nullptr, nullptr, nullptr, 3);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_AddKeyEnd",
     [] {
         CloneAnimator_AddKeyEnd(nullptr, 1);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_Export",
     [] { return !CloneAnimator_Export(nullptr, 0, nullptr, nullptr, false, false, false, 0, false); },
     NullLine::eNone},
    {"CloneAnimator_ConvertPivotAnimation",
     [] {
         CloneAnimator_ConvertPivotAnimation(nullptr, 0.0, false);
         return true;
     },
     NullLine::eNone},
};

TEST(TolvaneNullHandles, EveryFunctionAnswersNeutrallyWithItsLine)
{
    for (const NullCase& c : kNullCases) {
        testing::internal::CaptureStdout();
        bool neutral = c.mCallIsNeutral();
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(neutral) << c.mFunction;
        if (c.mLine == NullLine::eHandle) {
            EXPECT_EQ(printed, std::string("ERROR: ") + c.mFunction + " handle is null\n") << c.mFunction;
        } else if (c.mLine == NullLine::eNone) {
            EXPECT_EQ(printed, "") << c.mFunction;
        }
    }
}

// The rows and the header name the same functions: one row per declaration, no row for a function that is gone.
TEST(TolvaneNullHandles, TableCoversEveryFunctionOfTheHeader)
{
    // This file lies in tests/host_api of the source tree, beside which host_api holds the header.
    std::string source = __FILE__;
    std::string root = source.substr(0, source.rfind("/tests/host_api/"));
    std::ifstream header(root + "/host_api/tolvane.h");
    ASSERT_TRUE(header.good()) << root;
    const std::regex declaration(R"(^TOLVANE_API[^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\()");
    std::set<std::string> declared;
    for (std::string line; std::getline(header, line);) {
        std::smatch match;
        if (std::regex_search(line, match, declaration))
            declared.insert(match[1]);
    }
    std::set<std::string> rows;
    for (const NullCase& c : kNullCases)
        EXPECT_TRUE(rows.insert(c.mFunction).second) << "two rows for " << c.mFunction;
    for (const std::string& name : declared)
        EXPECT_TRUE(rows.count(name)) << "no null-handle row for " << name;
    for (const std::string& name : rows)
        EXPECT_TRUE(declared.count(name)) << "a row for " << name << ", which the header does not declare";
    EXPECT_GT(declared.size(), 60u);
}

} // namespace
