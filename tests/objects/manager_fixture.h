#pragma once
// A manager per test, and an object class that records every connect and property notification it receives
// and can refuse them.

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi_test {

class RecordingObject : public zudavi::ZozObject
{
    ZOZOBJECT_DECLARE(RecordingObject, zudavi::ZozObject)

public:
    struct ConnectRecord
    {
        int mType;
        int mDirection;
        zudavi::ZozProperty mSrc;
        zudavi::ZozProperty mDst;
    };
    struct PropertyRecord
    {
        int mType;
        zudavi::ZozProperty mProperty;
    };

    void ConstructProperties(bool forceSet) override;
    bool ConnectNotify(const zudavi::ZozConnectEvent& event) override;
    bool PropertyNotify(EPropertyNotifyType type, zudavi::ZozProperty& property) override;
    zudavi::ZozPeripheral* GetPeripheral() override { return mPeripheral; }
    void ContentClear() override { ++mContentClears; }
    // Runs the hook, when set, before ZozObject's.
    void SetDocument(zudavi::ZozDocument* document) override
    {
        if (mOnSetDocument)
            mOnSetDocument(document);
        ParentClass::SetDocument(document);
    }

    // Event types seen, in order.
    std::vector<int> ConnectTypes() const;

    zudavi::ZozPropertyT<double> Weight;
    zudavi::ZozPropertyT<zudavi::ZozString> Caption;
    zudavi::ZozPropertyT<zudavi::ZozObject*> Target;

    std::vector<ConnectRecord> mConnects;
    std::vector<PropertyRecord> mProperties;
    bool mRefuseConnectRequest = false;
    bool mRefuseDisconnectRequest = false;
    bool mRefuseSet = false;
    bool mRefuseGet = false;
    zudavi::ZozPeripheral* mPeripheral = nullptr;
    int mContentClears = 0;
    std::function<void(zudavi::ZozDocument*)> mOnSetDocument;

protected:
    RecordingObject(zudavi::ZozManager& manager, const char* name);
};

// A class derived from RecordingObject without properties of its own.
class RecordingChild : public RecordingObject
{
    ZOZOBJECT_DECLARE(RecordingChild, RecordingObject)

protected:
    RecordingChild(zudavi::ZozManager& manager, const char* name);
};

// Registers the test classes with the manager unless the current class registration already holds them.
void RegisterTestClasses(zudavi::ZozManager& manager);

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        RegisterTestClasses(*mManager);
    }
    void TearDown() override
    {
        if (mManager)
            mManager->Destroy();
    }

    RecordingObject* NewRecording(const char* name, zudavi::ZozObject* container = nullptr)
    {
        return container ? RecordingObject::Create(container, name) : RecordingObject::Create(mManager, name);
    }

    zudavi::ZozManager* mManager = nullptr;
};

} // namespace zudavi_test

namespace zudavi_test {

// Objects of the built-in classes of higher layers, made by class name as a reader makes them.
inline zudavi::ZozObject* NewOfClass(zudavi::ZozManager& manager, const char* className, const char* name,
                                     zudavi::ZozObject* container = nullptr)
{
    return manager.CreateNewObjectFromClassId(manager.FindClass(className), name, container);
}

} // namespace zudavi_test
