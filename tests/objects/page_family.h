#pragma once
// A page family as the object road builds it: a class template page, a first
// instance that declares the properties and pushes them into the template, and
// a second instance made afterwards.
//
//   0 root "MyClass"
//   1 "Visibility"  Number (double 1.0), animatable
//   2 "Size"        Integer (int 3)
//   3 "Group"       Compound
//   4   "Inner"     Number (double 0.5), hidden
//   5 "Mode"        Enum (0), items "a", "b"

#include <gtest/gtest.h>

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozsymbol.h"

namespace zudavi_test {

using namespace zudavi;

class PageFamilyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZozStringSymbol::AllocateGlobalStringSymbolMap();
        mNumber = ZozDataType::Create("Number", eZozDouble);
        mInteger = ZozDataType::Create("Integer", eZozInt);
        mCompound = ZozDataType::Create("Compound", eZozUndefined);
        mEnum = ZozDataType::Create("Enum", eZozEnum);

        mTemplate = ZozPropertyHandle::Create("MyClass", eZozUndefined);
        mFirst = ZozPropertyHandle::Create(mTemplate);
        mFirst.BeginCreateOrFindProperty();
        mVisibility = Declare(mFirst, "Visibility", mNumber, 1.0);
        mVisibility.ModifyFlags(ZozPropertyFlags::eAnimatable, true);
        mSize = mFirst.Add("Size", mInteger);
        int three = 3;
        mSize.Set(&three, eZozInt, false);
        mGroup = mFirst.Add("Group", mCompound);
        mInner = Declare(mGroup, "Inner", mNumber, 0.5);
        mInner.ModifyFlags(ZozPropertyFlags::eHidden, true);
        mMode = mFirst.Add("Mode", mEnum);
        mMode.AddEnumValue("a");
        mMode.AddEnumValue("b");
        mFirst.PushPropertiesToParentInstance();
        mFirst.EndCreateOrFindProperty();
        mSecond = ZozPropertyHandle::Create(mTemplate);
    }

    void TearDown() override
    {
        for (ZozPropertyHandle* handle : {&mSecond, &mFirst, &mTemplate, &mNumber, &mInteger, &mCompound, &mEnum})
            handle->Destroy();
        ZozStringSymbol::FreeGlobalStringSymbolMap();
    }

    static ZozPropertyHandle Declare(ZozPropertyHandle parent, const char* name, const ZozPropertyHandle& type,
                                     double value)
    {
        ZozPropertyHandle property = parent.Add(name, type);
        property.Set(&value, eZozDouble, false);
        return property;
    }

    // The same property seen through another page of the family.
    static ZozPropertyHandle On(const ZozPropertyHandle& page, const ZozPropertyHandle& property)
    {
        return ZozPropertyHandle(page.GetPage(), property.GetId());
    }

    static double Number(const ZozPropertyHandle& property)
    {
        double value = -1.0;
        EXPECT_TRUE(property.Get(&value, eZozDouble)) << property.GetName();
        return value;
    }

    static bool SetNumber(ZozPropertyHandle property, double value, bool check = true)
    {
        return property.Set(&value, eZozDouble, check);
    }

    static bool HasOwnEntry(const ZozPropertyHandle& property)
    {
        return property.GetPage()->GetOwnEntry(property.GetId()) != nullptr;
    }

    ZozPropertyHandle mNumber, mInteger, mCompound, mEnum;
    ZozPropertyHandle mTemplate, mFirst, mSecond;
    ZozPropertyHandle mVisibility, mSize, mGroup, mInner, mMode;
};

} // namespace zudavi_test
