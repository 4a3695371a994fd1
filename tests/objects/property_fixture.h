#pragma once
// Properties owned by stand-in objects. An owner is a plain record whose address is stored as its page's owner
// pointer; the owner services installed here answer for it as the object layer does for a real object, and log
// every notification in one shared list, so tests see the order across owners.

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

struct FakeOwner
{
    std::string name;
    ZozProperty root;
    bool constructed = true;
    bool acceptSetRequest = true;
    bool acceptGet = true;
    // The owner's answer to mPassesGets.
    bool passesGets = false;
    // Answers the request events; every other event is accepted.
    std::function<bool(const ZozConnectEvent&)> acceptConnect;
    std::vector<Notification>* log = nullptr;
};

inline ZozObject* AsObject(FakeOwner& owner)
{
    return reinterpret_cast<ZozObject*>(&owner);
}

// The owner entries answer from the fake owner records.
class FakeOwnerServices
{
public:
    typedef ZozPropertyServices::ENotifyType ENotifyType;

    static bool IsConstructed(const ZozObject& owner) { return Of(owner).constructed; }

    static bool PropertyNotify(ZozObject& owner, ENotifyType type, ZozProperty& property)
    {
        FakeOwner& fake = Of(owner);
        fake.log->push_back({&fake, int(type), 0, property, ZozProperty()});
        if (type == ZozPropertyServices::eSetRequest)
            return fake.acceptSetRequest;
        if (type == ZozPropertyServices::eGet)
            return fake.acceptGet;
        return true;
    }

    static bool PassesGets(const ZozObject& owner) { return Of(owner).passesGets; }

    static bool ConnectNotify(ZozObject& owner, const ZozConnectEvent& event)
    {
        FakeOwner& fake = Of(owner);
        fake.log->push_back(
            {&fake, 100 + int(event.GetType()), int(event.GetDirection()), event.GetSrc(), event.GetDst()});
        return !fake.acceptConnect || fake.acceptConnect(event);
    }

    static const char* GetName(const ZozObject& owner) { return Of(owner).name.c_str(); }
    static ZozProperty GetRootProperty(const ZozObject& owner) { return Of(owner).root; }

    // One record for the whole program: the criteria cache keys its queries by record address.
    static ZozClassId ObjectClass()
    {
        static ZozClassId sClass("ZozObject", ZozClassId(), nullptr, "Object");
        return sClass;
    }

    // Owner entries only: no animation.
    static ZozPropertyServices Table()
    {
        ZozPropertyServices table;
        table.mIsConstructed = &IsConstructed;
        table.mPropertyNotify = &PropertyNotify;
        table.mPassesGets = &PassesGets;
        table.mConnectNotify = &ConnectNotify;
        table.mGetName = &GetName;
        table.mGetRootProperty = &GetRootProperty;
        table.mGetObjectClassId = &ObjectClass;
        return table;
    }

private:
    static FakeOwner& Of(const ZozObject& owner)
    {
        return *reinterpret_cast<FakeOwner*>(const_cast<ZozObject*>(&owner));
    }
};

class PropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZozStringSymbol::AllocateGlobalStringSymbolMap();
        ZozQueryServices query;
        query.mGetOwnerClass = [](void*) { return FakeOwnerServices::ObjectClass(); };
        mQueryServices.emplace(query);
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
        mQueryServices.reset();
        ZozCriteria::FreeGlobalCache();
        ZozStringSymbol::FreeGlobalStringSymbolMap();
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
        mOwners.push_back(std::make_unique<FakeOwner>());
        FakeOwner& owner = *mOwners.back();
        owner.name = name;
        owner.log = &mLog;
        ZozPropertyHandle root =
            instanceOf.Valid() ? ZozPropertyHandle::Create(instanceOf) : ZozPropertyHandle::Create();
        root.SetPageDataPtr(&owner);
        owner.root = ZozProperty(root);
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
    std::optional<zudavi_test::ZozScopedServices<ZozPropertyServices>> mServices;
    std::optional<zudavi_test::ZozScopedServices<ZozQueryServices>> mQueryServices;
};

} // namespace zudavi_test
