#pragma once
// A manager and a scene per test, and the helpers the document and scene tests share: objects made by class
// name (the classes of higher layers are known here only by name) and a recording table for the evaluator
// resets the scene graph asks of a higher layer.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/scoped_services.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi_test {

inline zudavi::ZozObject* NewOfClass(zudavi::ZozManager& manager, const char* className, const char* name,
                                     zudavi::ZozObject* container = nullptr)
{
    return manager.CreateNewObjectFromClassId(manager.FindClass(className), name, container);
}

// Records every evaluator reset (through the manager's table), restoring the table when it goes.
class RecordingResets
{
public:
    RecordingResets()
    {
        sEvaluators.clear();
        mManagerServices->mResetEvaluator = &ResetEvaluator;
        mManagerServices.Install();
    }

    static inline std::vector<zudavi::ZozObject*> sEvaluators;

private:
    static void ResetEvaluator(zudavi::ZozAnimEvaluator* evaluator)
    {
        sEvaluators.push_back(zudavi::ZozObjectOf(evaluator));
    }

    ZozScopedServices<zudavi::ZozManagerServices> mManagerServices;
};

class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "My Scene");
        ASSERT_NE(mScene, nullptr);
    }
    void TearDown() override { mManager->Destroy(); }

    zudavi::ZozObject* New(const char* className, const char* name, zudavi::ZozObject* container = nullptr)
    {
        return NewOfClass(*mManager, className, name, container);
    }
    // A member of the scene.
    zudavi::ZozObject* Member(const char* className, const char* name) { return New(className, name, mScene); }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
};

} // namespace zudavi_test
