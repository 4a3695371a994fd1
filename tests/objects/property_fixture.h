#pragma once
// Properties owned by stand-in objects. An owner is an object made by hand whose page the test builds; it
// answers notifications as the test sets it to, and logs every notification in one shared list, so tests see the
// order across owners.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_services.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozsymbol.h"

namespace zudavi_test {

using namespace zudavi;

struct Notification
{
    const void* owner;
    int kind; // a ZozPropertyServices::ENotifyType, or 100 + a ZozConnectEvent::EType
    int direction;
    ZozProperty src; // the property for value notifications
    ZozProperty dst;
};

// A stand-in object made by hand on the test's manager: it answers notifications from its fields and logs them,
// and its root is a page the test builds.
class FakeOwner : public ZozObject
{
public:
    explicit FakeOwner(ZozManager& manager) : ZozObject(manager, "") { SetConstructed(true); }
    ~FakeOwner() override = default;

    bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property) override
    {
        log->push_back({this, int(type), 0, property, ZozProperty()});
        if (type == eSetRequest)
            return acceptSetRequest;
        if (type == eGet)
            return acceptGet;
        return true;
    }

    bool ConnectNotify(const ZozConnectEvent& event) override
    {
        log->push_back({this, 100 + int(event.GetType()), int(event.GetDirection()), event.GetSrc(), event.GetDst()});
        return !acceptConnect || acceptConnect(event);
    }

    // Construction finished: reads and writes are announced from then on.
    void SetConstructed(bool constructed) { SetObjectFlags(eInitialized, constructed); }
    // The owner is known to pass reads.
    void SetPassesGets(bool passes) { SetPassesPropertyGets(passes); }

    ZozProperty root;
    bool acceptSetRequest = true;
    bool acceptGet = true;
    // Answers the request events; every other event is accepted.
    std::function<bool(const ZozConnectEvent&)> acceptConnect;
    std::vector<Notification>* log = nullptr;
};

inline ZozObject* AsObject(FakeOwner& owner)
{
    return &owner;
}

class FakeOwnerServices
{
public:
    // The class every object end matches.
    static ZozClassId ObjectClass() { return ZozObject::ClassId; }

    // No animation: the stand-ins live outside any scene.
    static ZozPropertyServices Table() { return ZozPropertyServices(); }
};

class PropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager registers the object classes and owns the interned names.
        mManager = ZozManager::Create();
        mServices.emplace(FakeOwnerServices::Table());
    }

    void TearDown() override
    {
        for (auto& owner : mOwners)
            ZozPropertyHandle(owner->root.GetPropertyHandle()).Destroy();
        for (ZozPropertyHandle& page : mPages)
            page.Destroy();
        for (auto& type : mTypes)
            type.second.Destroy();
        mServices.reset();
        ZozCriteria::FreeGlobalCache();
        mOwners.clear();
        mManager->Destroy();
    }

    // A data type per storage type, made on first use.
    const ZozDataType& Type(EZozType type)
    {
        auto found = mTypes.find(type);
        if (found == mTypes.end())
            found = mTypes.emplace(type, ZozDataType::Create(("Type" + std::to_string(int(type))).c_str(), type)).first;
        return found->second;
    }

    // An owner with a free page of its own, or a page inheriting from instanceOf.
    FakeOwner& MakeOwner(const char* name, const ZozPropertyHandle& instanceOf = ZozPropertyHandle())
    {
        mOwners.push_back(std::make_unique<FakeOwner>(*mManager));
        FakeOwner& owner = *mOwners.back();
        owner.SetName(name);
        owner.log = &mLog;
        ZozPropertyHandle root =
            instanceOf.Valid() ? ZozPropertyHandle::Create(instanceOf) : ZozPropertyHandle::Create();
        root.SetPageDataPtr(static_cast<ZozObject*>(&owner));
        owner.root = ZozProperty(root);
        owner.mRootProperty = owner.root;
        return owner;
    }

    // A page that belongs to no object, as a class template's does.
    ZozProperty MakeFreePage()
    {
        mPages.push_back(ZozPropertyHandle::Create());
        return ZozProperty(mPages.back());
    }

    ZozProperty Add(const ZozProperty& parent, const char* name, EZozType type)
    {
        return ZozProperty::Create(parent, Type(type), name, "", false);
    }

    // The same property seen through another page of its family.
    static ZozProperty Through(const ZozProperty& root, const ZozProperty& property)
    {
        return ZozProperty(ZozPropertyHandle(root.GetPropertyHandle().GetPage(), property.GetPropertyHandle().GetId()));
    }

    // The connection type stored for the index-th source of a property.
    static uint32_t StoredSrcType(const ZozProperty& dst, int index)
    {
        const ZozPropertyHandle& handle = dst.GetPropertyHandle();
        ZozPropertyConnect* record =
            handle.GetPage()->GetPropertyItem(static_cast<const ZozPropertyConnect*>(nullptr), handle.GetId());
        return record ? uint32_t(record->mConnectionPoint.GetConnectionList().GetSrcType(index)) : 0;
    }

    std::vector<Notification> mLog;
    std::vector<std::unique_ptr<FakeOwner>> mOwners;
    std::vector<ZozPropertyHandle> mPages;
    std::map<EZozType, ZozDataType> mTypes;
    ZozManager* mManager = nullptr;
    std::optional<zudavi_test::ZozScopedServices<ZozPropertyServices>> mServices;
};

} // namespace zudavi_test
