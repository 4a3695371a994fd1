// A host loads a fifth-generation file with a take through the C interface and finds the take as a stack holding
// "Layer0" with the file's keys, and its camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_api/exposescene.h"
#include "host_api/tolvane.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

// Keys at 1 s and 3 s; legacy times count 46186158000 to the second.
const char kZoz5TakeFile[] = "; ZOZ 5.0.0 project file\n; ----------------------------------------\n\n"
                             "Model: \"Model::Hip\" {\n\tVersion: 232\n}\n"
                             "Model: \"Model::Lens\" {\n\tVersion: 232\n\tType: \"Camera\"\n\tVersion: 210\n"
                             "\tFocalLength: 20\n}\n"
                             "Takes: {\n\tCurrent: \"Walk\"\n\tTake: \"Walk\" {\n"
                             "\t\tModel: \"Model::Hip\" {\n\t\t\tVersion: 1.1\n"
                             "\t\t\tChannel: \"Transform\" {\n\t\t\t\tChannel: \"T\" {\n"
                             "\t\t\t\t\tChannel: \"X\" {\n\t\t\t\t\t\tDefault: 1\n\t\t\t\t\t\tKeyVer: 4005\n"
                             "\t\t\t\t\t\tKeyCount: 2\n\t\t\t\t\t\tKey: 46186158000,1,L,138558474000,2,L\n"
                             "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n";

// Stacks and layers have separate C functions for length and copy, so the caller passes the
// matching pair. Handle is deduced from all three arguments, which makes mixing a stack with layer
// functions a compile error. One byte is added for the terminator.
template <typename Handle> std::string NameOf(Handle* handle, int (*length)(Handle*), bool (*copy)(Handle*, char*, int))
{
    std::vector<char> buffer(size_t(length(handle)) + 1);
    copy(handle, buffer.data(), int(buffer.size()));
    return buffer.data();
}

TEST(LoadZoz5Takes, TheTakeIsAStackWithLayer0AndTheKeys)
{
    std::string bytes = kZoz5TakeFile;
    ExposeScene* scene = ExposeScene_LoadZozFromBytes(bytes.data(), int(bytes.size()), false);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(ExposeScene_GetNumberOfAnimationStacks(scene), 1);
    // The take Walk becomes the only stack and keeps its name. The file names no layer, so Layer0
    // is supplied by the loader.
    ExposeAnimationStack* stack = ExposeScene_GetAnimationStackAtIndex(scene, 0);
    EXPECT_EQ(NameOf(stack, &ExposeAnimationStack_GetLengthOfName, &ExposeAnimationStack_CopyNameToBuffer), "Walk");
    ASSERT_EQ(ExposeAnimationStack_GetNumberOfAnimationLayers(stack), 1);
    ExposeAnimationLayer* layer = ExposeAnimationStack_GetAnimationLayerAtIndex(stack, 0);
    EXPECT_EQ(NameOf(layer, &ExposeAnimationLayer_GetLengthOfName, &ExposeAnimationLayer_CopyNameToBuffer), "Layer0");
    // Hip is the first model in the file and therefore child 0 of the root.
    ExposeNode* hip = ExposeNode_GetChildAtIndex(ExposeScene_GetRootNode(scene), 0);
    // Component 0 is X, the only channel that has keys in the file.
    ExposeAnimationCurve* curve = ExposeNode_GetLclTranslationCurve(hip, layer, 0);
    // The count must be confirmed before the copy, which fills arrays of exactly two entries and
    // receives no size.
    ASSERT_EQ(ExposeAnimationCurve_GetNumberOfKeys(curve), 2);
    long long times[2] = {0, 0};
    float values[2] = {0, 0};
    // Times come back in milliseconds: 46186158000 / 46186158000 is 1 second, or 1000, and
    // 138558474000 / 46186158000 is 3 seconds, or 3000. Null is passed for the last buffer, which
    // this test does not need.
    ExposeAnimationCurve_CopyKeyDataToBuffer(curve, times, values, nullptr);
    EXPECT_EQ(times[0], 1000);
    EXPECT_EQ(times[1], 3000);
    EXPECT_FLOAT_EQ(values[1], 2.0f);
    // The camera has no keys, so it is checked through the scene itself instead of the take.
    zudavi::ZozNode* lens = scene->GetScene()->GetRootNode()->FindChild("Lens", true, false);
    ASSERT_TRUE(lens && lens->GetCamera());
    EXPECT_DOUBLE_EQ(lens->GetCamera()->FocalLength.Get(), 20.0);
    ExposeScene_Destroy(scene);
}

} // namespace
