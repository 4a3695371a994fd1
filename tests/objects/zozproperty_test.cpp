/*
 * Tests properties on pages: creating and finding them, names and labels, values, limits, flags,
 * enumeration items, destruction, typed members and runs of reads. The fixture makes FakeOwner
 * objects with a root property; a page may derive from a template page, and Through gives the same
 * property as seen from the derived page. Reads and writes on an owned page pass by the owner,
 * which records them in the shared mLog and can refuse them, so several tests clear the log before
 * the step they measure and set the accept switches back before reading values again.
 */
#include "zudavi/objects/zozproperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "property_fixture.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozpropertyreadrun.h"

namespace zudavi_test {

using namespace zudavi;

// ---------------------------------------------------------------------------------------------------------------
// Identity, creation, names

TEST_F(PropertyTest, InvalidPropertyAnswersNeutrally)
{
    // A default-made property has nothing behind it, yet each call below is allowed: it answers
    // false, zero, null or an empty name. HasDefaultValue is the exception and answers true.
    // Create with an invalid parent or a null object gives an invalid property again.
    ZozProperty invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_STREQ(invalid.GetNameAsCStr(), "");
    EXPECT_EQ(invalid.GetZozObject(), nullptr);
    EXPECT_FALSE(invalid.Set<double>(1.0));
    EXPECT_EQ(invalid.Get<double>(), 0.0);
    EXPECT_FALSE(invalid.Modified());
    EXPECT_FALSE(invalid.ModifiedFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_FALSE(invalid.SupportSetLimitAsDouble());
    EXPECT_FALSE(invalid.DestroyChildren());
    EXPECT_FALSE(invalid.Destroy());
    EXPECT_TRUE(ZozProperty::HasDefaultValue(invalid));
    EXPECT_FALSE(ZozProperty::Create(ZozProperty(), Type(eZozDouble), "A").IsValid());
    EXPECT_FALSE(ZozProperty::Create(static_cast<ZozObject*>(nullptr), Type(eZozDouble), "A").IsValid());
}

TEST_F(PropertyTest, CreateFindsAnExistingChildByExactName)
{
    FakeOwner& owner = MakeOwner("Owner");
    bool found = true;
    ZozProperty first = ZozProperty::Create(AsObject(owner), Type(eZozDouble), "Size", "", true, &found);
    EXPECT_TRUE(first.IsValid());
    EXPECT_FALSE(found);

    // Another data type does not matter; the name does, case-sensitively.
    ZozProperty again = ZozProperty::Create(AsObject(owner), Type(eZozString), "Size", "", true, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(again, first);
    ZozProperty other = ZozProperty::Create(AsObject(owner), Type(eZozDouble), "size", "", true, &found);
    EXPECT_FALSE(found);
    EXPECT_NE(other, first);

    // With the search switched off a second "Size" is created next to the first, so names under
    // one parent need not be unique and a handle, not a name, tells the two apart.
    ZozProperty second = ZozProperty::Create(AsObject(owner), Type(eZozDouble), "Size", "", false, &found);
    EXPECT_FALSE(found);
    EXPECT_NE(second, first);
    EXPECT_STREQ(second.GetNameAsCStr(), "Size");
    EXPECT_EQ(second.GetPropertyDataType(), Type(eZozDouble));
    EXPECT_EQ(first.GetZozObject(), AsObject(owner));
    EXPECT_TRUE(first < second);
    EXPECT_TRUE(second > first);
}

TEST_F(PropertyTest, ALabelGivenAtCreationIsAsOneSetRightAfter)
{
    // The label, and whether the page counts its descriptions as edited, for no label, the empty one and a text.
    const char* labels[] = {nullptr, "", "Dee"};
    for (const char* label : labels) {
        // HasEditedInfo is answered by the page, so the two ways of labelling need a page each; on
        // a shared page one label would hide the other's result.
        FakeOwner& given = MakeOwner("Given");
        FakeOwner& later = MakeOwner("Later");
        ZozProperty atCreation(given.root, "P", Type(eZozInt), label);
        ZozProperty afterwards(later.root, "P", Type(eZozInt), nullptr);
        if (label)
            ASSERT_TRUE(afterwards.SetLabel(ZozString(label)));
        const std::string text = label ? label : "(none)";
        EXPECT_EQ(atCreation.GetLabel(), afterwards.GetLabel()) << text;
        EXPECT_EQ(atCreation.GetPropertyHandle().GetPage()->HasEditedInfo(),
                  afterwards.GetPropertyHandle().GetPage()->HasEditedInfo())
            << text;
        // Null alone counts as no label; the empty string marks the page as edited just like
        // "Dee".
        EXPECT_EQ(atCreation.GetPropertyHandle().GetPage()->HasEditedInfo(), label != nullptr) << text;
    }
}

TEST_F(PropertyTest, NamesAndLabels)
{
    FakeOwner& owner = MakeOwner("Cube");
    ZozProperty compound = Add(owner.root, "A", eZozUndefined);
    ZozProperty child = Add(compound, "B", eZozDouble);
    ZozProperty grandChild = Add(child, "C", eZozDouble);

    EXPECT_STREQ(owner.root.GetNameAsCStr(), "Cube");
    EXPECT_EQ(owner.root.GetHierarchicalName(), "Cube");
    // The root's name is left out of the path of its descendants: the root itself answers "Cube",
    // but C below B below A answers "A|B|C" and not "Cube|A|B|C".
    EXPECT_EQ(compound.GetHierarchicalName(), "A");
    EXPECT_EQ(child.GetHierarchicalName(), "A|B");
    EXPECT_EQ(grandChild.GetHierarchicalName(), "A|B|C");

    // True asks for the name as a fallback when no label is set; false returns the label as
    // stored, here empty.
    EXPECT_EQ(child.GetLabel(true), "B");
    EXPECT_EQ(child.GetLabel(false), "");
    EXPECT_TRUE(child.SetLabel("Bee"));
    EXPECT_EQ(child.GetLabel(true), "Bee");
    ZozProperty labelled(compound, "D", Type(eZozInt), "Dee");
    EXPECT_EQ(labelled.GetLabel(), "Dee");

    // A page without owner names its root itself.
    ZozProperty free = MakeFreePage();
    EXPECT_STREQ(free.GetNameAsCStr(), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Values

TEST_F(PropertyTest, SetConvertsIntoTheStorageType)
{
    FakeOwner& owner = MakeOwner("Owner");
    ZozProperty integer = Add(owner.root, "I", eZozInt);
    ZozProperty text = Add(owner.root, "S", eZozString);
    ZozProperty real = Add(owner.root, "F", eZozFloat);

    EXPECT_TRUE(integer.Set<double>(2.0));
    EXPECT_EQ(integer.Get<int>(), 2);
    EXPECT_TRUE(text.Set<double>(2.0));
    EXPECT_EQ(text.Get<ZozString>(), "2.000000");

    EXPECT_TRUE(real.Set<float>(1.5f));
    // There is no conversion from string to float, so the set fails and the 1.5 stored before must
    // remain.
    EXPECT_FALSE(real.Set<ZozString>(ZozString("3")));
    EXPECT_EQ(real.Get<float>(), 1.5f);
    // A read into a type that does not convert gives the zero value; a scalar fills a tuple.
    EXPECT_EQ(integer.Get<ZozObject*>(), nullptr);
    EXPECT_EQ(integer.Get<ZozVectorTemplate3<double>>()[2], 2.0);
}

TEST_F(PropertyTest, OwnerHearsReadsAndWritesOnceConstructed)
{
    FakeOwner& owner = MakeOwner("Owner");
    ZozProperty value = Add(owner.root, "V", eZozDouble);

    // Before the owner counts as constructed, values are stored and read as usual but nothing is
    // logged.
    owner.SetConstructed(false);
    EXPECT_TRUE(value.Set<double>(1.0));
    EXPECT_EQ(value.Get<double>(), 1.0);
    EXPECT_TRUE(mLog.empty());

    owner.SetConstructed(true);
    EXPECT_TRUE(value.Set<double>(2.0));
    EXPECT_EQ(value.Get<double>(), 2.0);
    // The write gives two entries, a request before the value changes and a notice after it; the
    // read gives one.
    ASSERT_EQ(mLog.size(), 3u);
    EXPECT_EQ(mLog[0].kind, ZozPropertyServices::eSetRequest);
    EXPECT_EQ(mLog[1].kind, ZozPropertyServices::eSet);
    EXPECT_EQ(mLog[2].kind, ZozPropertyServices::eGet);
    EXPECT_EQ(mLog[1].src, value);

    mLog.clear();
    owner.acceptSetRequest = false;
    EXPECT_FALSE(value.Set<double>(3.0));
    ASSERT_EQ(mLog.size(), 1u); // no value-set notification
    owner.acceptSetRequest = true;
    owner.acceptGet = false;
    // The -1.0 shows that a refused read leaves the caller's buffer untouched. The typed Get has
    // no answer to return and gives 0.0 instead; the stored 2.0 is kept and comes back once reads
    // are accepted.
    double read = -1.0;
    EXPECT_FALSE(value.Get(&read, eZozDouble));
    EXPECT_EQ(read, -1.0);
    EXPECT_EQ(value.Get<double>(), 0.0);
    owner.acceptGet = true;
    EXPECT_EQ(value.Get<double>(), 2.0);
}

TEST_F(PropertyTest, ValueEqualityAgainstTheTemplate)
{
    ZozProperty templateRoot = MakeFreePage();
    ZozProperty declared = Add(templateRoot, "V", eZozDouble);
    declared.Set<double>(5.0);
    // The owner's page derives from the template page, so V holds no value of its own here and
    // reads 5.0 from there until it is set.
    FakeOwner& owner = MakeOwner("Owner", templateRoot.GetPropertyHandle());
    ZozProperty value = Through(owner.root, declared);

    EXPECT_EQ(value.GetValueInheritType(), ZozPropertyFlags::eInherited);
    EXPECT_FALSE(value.Set<double>(5.0)); // still inherits: nothing to do, and no value-set notification
    // Just the request is logged: the owner was asked before the comparison with the template
    // found nothing to change.
    ASSERT_EQ(mLog.size(), 1u);
    EXPECT_EQ(value.GetValueInheritType(), ZozPropertyFlags::eInherited);
    EXPECT_FALSE(value.Modified());

    EXPECT_TRUE(value.Set<double>(6.0));
    EXPECT_EQ(value.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    EXPECT_TRUE(value.Modified());
    EXPECT_FALSE(ZozProperty::HasDefaultValue(value));
    EXPECT_EQ(declared.Get<double>(), 5.0);

    EXPECT_TRUE(value.Set<double>(5.0)); // back to the template's value: inherits again
    EXPECT_EQ(value.GetValueInheritType(), ZozPropertyFlags::eInherited);
    EXPECT_TRUE(ZozProperty::HasDefaultValue(value));

    // Without the comparison the template's value is stored as an override.
    const double five = 5.0;
    EXPECT_TRUE(value.Set(&five, eZozDouble, false));
    EXPECT_EQ(value.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    EXPECT_TRUE(value.SetValueInheritType(ZozPropertyFlags::eInherited));
    // A value can go back to inheriting or be made an override, but not be marked as removed.
    // Making it an override again keeps the value seen so far, the inherited 5.0.
    EXPECT_FALSE(value.SetValueInheritType(ZozPropertyFlags::eRemoved));
    EXPECT_TRUE(value.SetValueInheritType(ZozPropertyFlags::eOverridden));
    EXPECT_EQ(value.Get<double>(), 5.0);
}

TEST_F(PropertyTest, HasDefaultValueOfATemplateOverridingADeeperOne)
{
    // base template <- class template (overrides the value) <- object page
    ZozProperty base = MakeFreePage();
    ZozProperty declared = Add(base, "V", eZozDouble);
    declared.Set<double>(1.0);
    mPages.push_back(ZozPropertyHandle::Create(base.GetPropertyHandle()));
    ZozProperty middle(mPages.back());
    Through(middle, declared).Set<double>(2.0);
    FakeOwner& owner = MakeOwner("Owner", middle.GetPropertyHandle());

    ZozProperty value = Through(owner.root, declared);
    // Modified sees the override of 2.0 in the middle page although the object's own page stores
    // nothing. HasDefaultValue measures the object against its class template, whose value is that
    // 2.0, and so answers true.
    EXPECT_TRUE(value.Modified());
    EXPECT_TRUE(ZozProperty::HasDefaultValue(value));
    // The same chain without an owner has no default to speak of.
    mPages.push_back(ZozPropertyHandle::Create(middle.GetPropertyHandle()));
    ZozProperty ownerless = Through(ZozProperty(mPages.back()), declared);
    EXPECT_FALSE(ZozProperty::HasDefaultValue(ownerless));

    // A reference answers as the referenced object: an object that overrides its class template's value has no
    // default, and neither has its reference, which inherits that value.
    FakeOwner& referenced = MakeOwner("Referenced", base.GetPropertyHandle());
    // A reference is an owner whose page derives from another object's page, so the 3.0 set on the
    // referenced object below reaches it by inheritance, replacing the 1.0 from base.
    FakeOwner& reference = MakeOwner("Reference", referenced.root.GetPropertyHandle());
    ZozProperty seen = Through(reference.root, declared);
    EXPECT_TRUE(ZozProperty::HasDefaultValue(seen));
    EXPECT_TRUE(Through(referenced.root, declared).Set<double>(3.0));
    EXPECT_EQ(seen.Get<double>(), 3.0);
    EXPECT_FALSE(ZozProperty::HasDefaultValue(seen));
}

TEST_F(PropertyTest, CopyValueNeedsOneStorageType)
{
    FakeOwner& owner = MakeOwner("Owner");
    ZozProperty f = Add(owner.root, "F", eZozFloat);
    ZozProperty d = Add(owner.root, "D", eZozDouble);
    ZozProperty a = Add(owner.root, "A", eZozDouble3);
    ZozProperty b = Add(owner.root, "B", eZozDouble3);
    ZozProperty r1 = Add(owner.root, "R1", eZozReference);
    ZozProperty r2 = Add(owner.root, "R2", eZozReference);

    f.Set<float>(1.0f);
    // Unlike Set, CopyValue does not convert: float into double is refused, double3 into double3
    // works.
    EXPECT_FALSE(d.CopyValue(f));
    a.Set(ZozVectorTemplate3<double>(1, 2, 3));
    EXPECT_TRUE(b.CopyValue(a));
    EXPECT_EQ(b.Get<ZozVectorTemplate3<double>>()[2], 3.0);
    // Equal types are not enough for references, which hold connected objects instead of a stored
    // value.
    EXPECT_FALSE(r2.CopyValue(r1));

    // A refused read copies the zero value.
    owner.acceptGet = false;
    EXPECT_TRUE(a.CopyValue(b));
    // Reads must be accepted again first, or the 0.0 below could come from the refusal and not
    // from the copy that overwrote (1, 2, 3).
    owner.acceptGet = true;
    EXPECT_EQ(a.Get<ZozVectorTemplate3<double>>()[2], 0.0);
}

TEST_F(PropertyTest, CompareValueConvertsToThisStorageType)
{
    FakeOwner& owner = MakeOwner("Owner");
    ZozProperty d = Add(owner.root, "D", eZozDouble);
    ZozProperty i = Add(owner.root, "I", eZozInt);
    ZozProperty s1 = Add(owner.root, "S1", eZozString);
    ZozProperty s2 = Add(owner.root, "S2", eZozString);
    ZozProperty r1 = Add(owner.root, "R1", eZozReference);
    ZozProperty r2 = Add(owner.root, "R2", eZozReference);
    ZozProperty nan = Add(owner.root, "N", eZozDouble);

    d.Set<double>(1.0);
    i.Set<int>(1);
    // The other value is converted to the type of the property asked: 1 becomes 1.0 in this line
    // and 1.0 becomes 1 in the next, so both orders agree.
    EXPECT_TRUE(d.CompareValue(i));
    EXPECT_TRUE(i.CompareValue(d));
    s1.Set(ZozString("a"));
    s2.Set(ZozString("A"));
    EXPECT_FALSE(s1.CompareValue(s2));
    // Two empty references do not compare equal, and a NaN differs even from itself, so comparing
    // a property with itself must still look at the value.
    EXPECT_FALSE(r1.CompareValue(r2));
    nan.Set<double>(std::nan(""));
    EXPECT_FALSE(nan.CompareValue(nan));
    // A value that does not convert counts as zero.
    d.Set<double>(0.0);
    EXPECT_TRUE(d.CompareValue(r1));
}

// ---------------------------------------------------------------------------------------------------------------
// Limits, enumeration items, user items, flags

TEST_F(PropertyTest, LimitsThroughDouble)
{
    FakeOwner& owner = MakeOwner("Owner");
    struct Case
    {
        EZozType type;
        bool supported;
    };
    // Support follows the data type. Three-component vectors accept a double limit but
    // four-component ones and matrices do not, nor do strings, times, references, blobs and
    // distances.
    const Case kCases[] = {
        {eZozDouble, true},         {eZozInt, true},       {eZozBool, true},       {eZozEnum, true},
        {eZozEnumStringList, true}, {eZozDouble3, true},   {eZozDouble4, false},   {eZozDouble4x4, false},
        {eZozString, false},        {eZozTime, false},     {eZozReference, false}, {eZozBlob, false},
        {eZozDistance, false},      {eZozDateTime, false},
    };
    for (const Case& c : kCases) {
        ZozProperty p = Add(owner.root, "L", c.type);
        EXPECT_EQ(p.SupportSetLimitAsDouble(), c.supported) << c.type;
        // On an unsupported type the setters answer false and no limit appears, which the
        // HasMaxLimit check confirms after SetLimits has tried to set both.
        EXPECT_EQ(p.SetMinLimit(1.5), c.supported) << c.type;
        EXPECT_EQ(p.SetLimits(-1.0, 4.0), c.supported) << c.type;
        EXPECT_EQ(p.HasMaxLimit(), c.supported) << c.type;
    }

    ZozProperty vector = Add(owner.root, "V", eZozDouble3);
    // An unset limit reads as 0.0, the same as a limit of zero, so HasMinLimit is needed to tell
    // them apart.
    EXPECT_EQ(vector.GetMinLimit(), 0.0);
    EXPECT_FALSE(vector.HasMinLimit());
    EXPECT_TRUE(vector.SetMinLimit(1.5));
    EXPECT_EQ(vector.GetMinLimit(), 1.5);
    ZozVectorTemplate3<double> min;
    EXPECT_TRUE(vector.GetPropertyHandle().GetMin(&min, eZozDouble3));
    EXPECT_EQ(min[2], 1.5);

    ZozProperty integer = Add(owner.root, "I", eZozInt);
    EXPECT_TRUE(integer.SetMaxLimit(2.7)); // truncated
    EXPECT_EQ(integer.GetMaxLimit(), 2.0);
    ZozProperty flag = Add(owner.root, "B", eZozBool);
    // For bool the double is not truncated: 0.25 is not zero, counts as true and reads back as
    // 1.0, where the int rule would have given 0.
    EXPECT_TRUE(flag.SetMaxLimit(0.25));
    EXPECT_EQ(flag.GetMaxLimit(), 1.0);
}

TEST_F(PropertyTest, EnumItemsAreSharedByThePageFamily)
{
    ZozProperty templateRoot = MakeFreePage();
    ZozProperty declared = Add(templateRoot, "Mode", eZozEnum);
    FakeOwner& owner = MakeOwner("Owner", templateRoot.GetPropertyHandle());
    ZozProperty mode = Through(owner.root, declared);

    EXPECT_EQ(mode.AddEnumValue("a"), 0);
    EXPECT_EQ(mode.AddEnumValue("c"), 1);
    // The list goes from (a, c) to (a, b, c) by the insert and to (a, b, d) by the set. Removing
    // index 0 below leaves (b, d), so index 2 is then out of range and gives null, as does -1.
    mode.InsertEnumValue(1, "b");
    mode.SetEnumValue(2, "d");
    // The changes were made through the owner's property but show in the template's: items belong
    // to the shared description and are not overridden for one page, unlike values and flags.
    EXPECT_EQ(declared.GetEnumCount(), 3);
    EXPECT_STREQ(declared.GetEnumValue(1), "b");
    EXPECT_STREQ(declared.GetEnumValue(2), "d");
    mode.RemoveEnumValue(0);
    EXPECT_STREQ(mode.GetEnumValue(0), "b");
    EXPECT_EQ(mode.GetEnumValue(2), nullptr);
    EXPECT_EQ(mode.GetEnumValue(-1), nullptr);

    ZozProperty number = Add(owner.root, "N", eZozDouble);
    EXPECT_EQ(number.AddEnumValue("x"), -1);
    EXPECT_EQ(number.GetEnumCount(), 0);

    // Tag and data pointer are shared in the same way. The pointer is stored bare, so what it
    // points to must outlive its use.
    EXPECT_TRUE(mode.SetUserTag(42));
    int marker = 0;
    EXPECT_TRUE(mode.SetUserDataPtr(&marker));
    EXPECT_EQ(declared.GetUserTag(), 42);
    EXPECT_EQ(declared.GetUserDataPtr(), &marker);
}

TEST_F(PropertyTest, FlagsOverrideTheTemplate)
{
    ZozProperty templateRoot = MakeFreePage();
    ZozProperty declared = Add(templateRoot, "V", eZozDouble);
    declared.ModifyFlag(ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eHidden, true);
    FakeOwner& owner = MakeOwner("Owner", templateRoot.GetPropertyHandle());
    ZozProperty value = Through(owner.root, declared);

    EXPECT_TRUE(value.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_TRUE(value.GetFlag(ZozPropertyFlags::eAnimated | ZozPropertyFlags::eHidden)); // any of the bits
    EXPECT_FALSE(value.GetFlag(ZozPropertyFlags::eAnimated));
    EXPECT_EQ(value.GetFlagInheritType(ZozPropertyFlags::eHidden), ZozPropertyFlags::eInherited);
    EXPECT_FALSE(value.ModifiedFlag(ZozPropertyFlags::eHidden));

    // Clearing counts as an override just as setting does. It affects this one bit on the owner's
    // page: eAnimatable is still inherited, which is why GetFlags gives that bit alone.
    EXPECT_TRUE(value.ModifyFlag(ZozPropertyFlags::eHidden, false));
    EXPECT_FALSE(value.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_TRUE(declared.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_EQ(value.GetFlagInheritType(ZozPropertyFlags::eHidden), ZozPropertyFlags::eOverridden);
    EXPECT_TRUE(value.ModifiedFlag(ZozPropertyFlags::eHidden));
    EXPECT_EQ(value.GetFlags(), ZozPropertyFlags::eAnimatable);

    EXPECT_TRUE(value.SetFlagInheritType(ZozPropertyFlags::eHidden, ZozPropertyFlags::eInherited));
    EXPECT_TRUE(value.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_FALSE(value.ModifiedFlag(ZozPropertyFlags::eHidden));
}

TEST_F(PropertyTest, CreateFromCopiesTheDescriptionButNotTheValue)
{
    FakeOwner& source = MakeOwner("Source");
    ZozProperty reference(source.root, "Mode", Type(eZozEnum), "The mode");
    reference.AddEnumValue("a");
    reference.AddEnumValue("b");
    reference.SetLimits(0.0, 1.0);
    reference.ModifyFlag(ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eNotSavable, true);
    reference.ModifyFlag(ZozPropertyFlags::EFlags(0x8), true);
    reference.ModifyFlag(ZozPropertyFlags::eLockedMember0, true); // not among the copied bits
    reference.Set<int>(1);

    FakeOwner& target = MakeOwner("Target");
    // Copies data type, name, label, limits, flags and enumeration items to a new property on the
    // target. The value is left out: the source holds 1 and the copy reads 0 until CopyValue is
    // called.
    ZozProperty copy = ZozProperty::CreateFrom(AsObject(target), reference);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_NE(copy, reference);
    EXPECT_STREQ(copy.GetNameAsCStr(), "Mode");
    EXPECT_EQ(copy.GetPropertyDataType(), Type(eZozEnum));
    EXPECT_EQ(copy.GetLabel(), "The mode");
    EXPECT_EQ(copy.GetMaxLimit(), 1.0);
    EXPECT_TRUE(copy.HasMinLimit());
    EXPECT_EQ(copy.GetFlags(),
              ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eNotSavable | ZozPropertyFlags::EFlags(0x8));
    ASSERT_EQ(copy.GetEnumCount(), 2);
    EXPECT_STREQ(copy.GetEnumValue(1), "b");
    EXPECT_EQ(copy.Get<int>(), 0);
    EXPECT_TRUE(copy.CopyValue(reference));
    EXPECT_EQ(copy.Get<int>(), 1);

    // By default an existing property of that name is returned; the false in the next call skips
    // the search and makes another one on the same owner.
    EXPECT_EQ(ZozProperty::CreateFrom(AsObject(target), reference), copy); // found again
    EXPECT_NE(ZozProperty::CreateFrom(target.root, reference, false), copy);
    EXPECT_FALSE(ZozProperty::CreateFrom(static_cast<ZozObject*>(nullptr), reference).IsValid());
}

// ---------------------------------------------------------------------------------------------------------------
// Destruction

TEST_F(PropertyTest, DestroyRemovesChildrenAndConnections)
{
    FakeOwner& owner = MakeOwner("Owner");
    ZozProperty compound = Add(owner.root, "A", eZozUndefined);
    ZozProperty b = Add(compound, "B", eZozDouble);
    Add(b, "C", eZozDouble);
    ZozProperty other = Add(owner.root, "Other", eZozDouble);
    // B becomes a source of a property outside the compound, so destroying B must also take the
    // connection off the surviving side.
    ASSERT_TRUE(other.ConnectSrc(b));

    EXPECT_TRUE(compound.DestroyChildren());
    EXPECT_TRUE(compound.IsValid());
    EXPECT_FALSE(compound.GetPropertyHandle().GetChild().Valid());
    EXPECT_EQ(other.GetSrcCount(), 0);
    EXPECT_TRUE(owner.root.GetPropertyHandle().Find("A", true).Valid());

    Add(compound, "D", eZozDouble);
    EXPECT_TRUE(compound.DestroyRecursively());
    EXPECT_FALSE(compound.IsValid());
    EXPECT_FALSE(owner.root.GetPropertyHandle().Find("A", true).Valid());
    EXPECT_EQ(owner.root.GetPropertyHandle().GetChild(), other.GetPropertyHandle());
}

// ---------------------------------------------------------------------------------------------------------------
// Typed members

enum class ESmallMode : unsigned char { eOff = 0, eOn = 1, eAuto = 2 };

TEST_F(PropertyTest, StaticInitDeclaresOnceWithDefaults)
{
    // The first instance declares into its own page, as an object's ConstructProperties does.
    FakeOwner& first = MakeOwner("First");
    // As long as the owner is not constructed, the declarations below send no notifications; the
    // empty mLog further down depends on it.
    first.SetConstructed(false);
    ZozPropertyT<double> size;
    // eStatic is not passed here; StaticInit adds it to the given flags.
    size.StaticInit(AsObject(first), "Size", Type(eZozDouble), 2.5, true, ZozPropertyFlags::eAnimatable);
    EXPECT_EQ(size.Get(), 2.5);
    EXPECT_EQ(size.GetFlags(), ZozPropertyFlags::eStatic | ZozPropertyFlags::eAnimatable);

    // A later declaration that finds the property keeps its value and only makes it static.
    FakeOwner& later = MakeOwner("Later", first.root.GetPropertyHandle());
    later.SetConstructed(false);
    ZozPropertyT<double> inherited;
    inherited.StaticInit(AsObject(later), "Size", Type(eZozDouble), 9.0, false, ZozPropertyFlags::eHidden);
    // Same id on two pages: Later's page finds Size through inheritance, so no second property is
    // made and the 9.0 and eHidden given here are dropped.
    EXPECT_EQ(inherited.GetPropertyHandle().GetId(), size.GetPropertyHandle().GetId());
    EXPECT_EQ(double(inherited), 2.5);
    EXPECT_FALSE(inherited.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_TRUE(inherited.GetFlag(ZozPropertyFlags::eStatic));

    // With force the default is stored as an override even when it equals the inherited value.
    ZozPropertyT<double> forced;
    forced.StaticInit(AsObject(later), "Size", Type(eZozDouble), 2.5, true);
    EXPECT_EQ(forced.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    EXPECT_TRUE(mLog.empty());

    // Children of a compound, enumerations of any width, chained sets.
    ZozPropertyT<ZozVectorTemplate3<double>> group;
    group.StaticInit(AsObject(first), "Group", Type(eZozDouble3), ZozVectorTemplate3<double>(1, 2, 3), false);
    ZozPropertyT<ESmallMode> mode;
    mode.StaticInit(group, "Mode", Type(eZozEnum), ESmallMode::eAuto, false);
    EXPECT_EQ(mode.GetHierarchicalName(), "Group|Mode");
    EXPECT_EQ(mode.Get(), ESmallMode::eAuto);
    EXPECT_EQ(mode.Set(ESmallMode::eOn).Get(), ESmallMode::eOn);
    // The qualified call is needed because the Get of ZozPropertyT hides the one of the base
    // class.
    EXPECT_EQ(mode.ZozProperty::Get<int>(), 1);
    ZozPropertyT<ZozString> text;
    text.StaticInit(AsObject(first), "Text", Type(eZozString), ZozString("abc"), false);
    EXPECT_EQ(text.Get(), "abc");
}

TEST_F(PropertyTest, ObjectReferenceHoldsOneSourceObject)
{
    FakeOwner& owner = MakeOwner("Owner");
    FakeOwner& target = MakeOwner("Target");
    FakeOwner& other = MakeOwner("Other");

    ZozPropertyT<ZozObject*> empty;
    empty.StaticInit(AsObject(owner), "Empty", Type(eZozReference), nullptr, false);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(empty.GetValueInheritType(), ZozPropertyFlags::eOverridden); // the page declared it
    EXPECT_TRUE(empty.GetFlag(ZozPropertyFlags::eStatic));

    ZozPropertyT<ZozObject*> link;
    link.StaticInit(AsObject(owner), "Link", Type(eZozReference), AsObject(target), false);
    EXPECT_EQ(link.Get(), AsObject(target));
    EXPECT_EQ(link.GetSrcObjectCount(), 1);

    mLog.clear();
    // Setting replaces the connected object and does not add a second one: the count stays 1 and
    // Target is no longer connected.
    link.Set(AsObject(other));
    EXPECT_EQ(link.Get(), AsObject(other));
    EXPECT_EQ(link.GetSrcObjectCount(), 1);
    EXPECT_FALSE(link.IsConnectedSrcObject(AsObject(target)));
    // Leave asked first, the value set announced last.
    ASSERT_FALSE(mLog.empty());
    EXPECT_EQ(mLog.front().kind, ZozPropertyServices::eSetRequest);
    // The final entry comes from the Get call above, so the notice that ends the Set is the one
    // before it.
    EXPECT_EQ(mLog.back().kind, ZozPropertyServices::eGet);
    EXPECT_EQ(mLog[mLog.size() - 2].kind, ZozPropertyServices::eSet);

    owner.acceptSetRequest = false;
    // Refused at the request, so Other stays connected. A refused read then gives null although
    // the connection is still there.
    link.Set(AsObject(target));
    EXPECT_TRUE(link.IsConnectedSrcObject(AsObject(other)));
    owner.acceptSetRequest = true;
    owner.acceptGet = false;
    EXPECT_EQ(link.Get(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Runs of reads

enum EReadRunMode : int { eReadRunOff = 0, eReadRunOn = 2 };

// A run of reads over an owner's page answers every read as ZozProperty::Get does: the same value, the same
// answer and the same notifications, whatever the owner says of reads, for its own properties as for those of
// another page, an ownerless page or none, in the stored type as in others.
TEST_F(PropertyTest, ReadRunAnswersAsGet)
{
    struct Case
    {
        const char* mName;
        bool mPassesGets;
        bool mConstructed;
        bool mAcceptGet;
    };
    // Only the first row has a run that reads directly, as the IsDirect check shows for Number. In
    // the other rows the owner must hear of reads, may refuse them, or is not constructed yet.
    const Case cases[] = {
        {"passes reads", true, true, true},
        {"told of reads", false, true, true},
        {"refuses reads", false, true, false},
        {"not constructed", false, false, false},
    };
    const EZozType readTypes[] = {eZozDouble, eZozInt, eZozBool, eZozEnum, eZozDouble3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ZozProperty classRoot = MakeFreePage();
        ZozProperty number = Add(classRoot, "Number", eZozDouble);
        ZozProperty count = Add(classRoot, "Count", eZozInt);
        ZozProperty mode = Add(classRoot, "Mode", eZozEnum);
        ZozProperty flag = Add(classRoot, "Flag", eZozBool);
        ZozProperty point = Add(classRoot, "Point", eZozDouble3);
        number.Set(1.5);
        count.Set(7);
        mode.Set(int(eReadRunOn));
        flag.Set(true);
        point.Set(ZozVectorTemplate3<double>(1, 2, 3));
        FakeOwner& owner = MakeOwner("Owner", classRoot.GetPropertyHandle());
        FakeOwner& other = MakeOwner("Other");
        ZozProperty elsewhere = Add(other.root, "Number", eZozDouble);
        elsewhere.Set(9.0);
        // Count is 7 on the class page and 8 on the owner's page, so a read that went straight to
        // the class value would be noticed.
        Through(owner.root, count).Set(8);
        owner.SetPassesGets(c.mPassesGets);
        owner.SetConstructed(c.mConstructed);
        owner.acceptGet = c.mAcceptGet;
        // The property elsewhere belongs to this owner and is refused in each case, including the
        // one where the run's own owner passes reads.
        other.acceptGet = false;

        // Five properties of the run's own page, one of another owner, one on the ownerless class
        // page and an invalid one. With five read types and four cases this makes 160 comparisons.
        const ZozProperty properties[] = {Through(owner.root, number),
                                          Through(owner.root, count),
                                          Through(owner.root, mode),
                                          Through(owner.root, flag),
                                          Through(owner.root, point),
                                          elsewhere,
                                          number,
                                          ZozProperty()};
        const ZozPropertyReadRun run(owner.root);
        EXPECT_EQ(run.IsDirect(properties[0]), c.mPassesGets);
        for (const ZozProperty& property : properties) {
            for (EZozType type : readTypes) {
                SCOPED_TRACE(std::string(property.IsValid() ? property.GetNameAsCStr() : "invalid") + " as " +
                             std::to_string(int(type)));
                // Room for the largest read, three doubles. Both buffers start with the same -1
                // pattern and are compared whole, so a byte written by one read and not by the
                // other shows up.
                double general[4] = {-1, -1, -1, -1};
                double direct[4] = {-1, -1, -1, -1};
                mLog.clear();
                const bool generalAnswer = property.Get(general, type);
                const std::vector<Notification> generalLog = mLog;
                mLog.clear();
                EXPECT_EQ(run.Get(property, direct, type), generalAnswer);
                EXPECT_EQ(std::memcmp(general, direct, sizeof general), 0);
                // Must stop here on a difference, because the loop indexes both logs by the size
                // of one.
                ASSERT_EQ(mLog.size(), generalLog.size());
                for (size_t i = 0; i < mLog.size(); ++i) {
                    EXPECT_EQ(mLog[i].owner, generalLog[i].owner);
                    EXPECT_EQ(mLog[i].kind, generalLog[i].kind);
                    EXPECT_EQ(mLog[i].src, generalLog[i].src);
                }
            }
            // The typed reads, with their zero values for a refused or failed read.
            mLog.clear();
            // The property is wrapped in each type in turn whatever it stores, so Point is also
            // read as bool and Number as a vector.
            const double d = ZozPropertyT<double>(property).Get();
            const int i = ZozPropertyT<int>(property).Get();
            const bool b = ZozPropertyT<bool>(property).Get();
            const EReadRunMode m = ZozPropertyT<EReadRunMode>(property).Get();
            const ZozVectorTemplate3<double> v = ZozPropertyT<ZozVectorTemplate3<double>>(property).Get();
            const size_t generalReads = mLog.size();
            mLog.clear();
            EXPECT_EQ(run.Get(ZozPropertyT<double>(property)), d);
            EXPECT_EQ(run.Get(ZozPropertyT<int>(property)), i);
            EXPECT_EQ(run.Get(ZozPropertyT<bool>(property)), b);
            EXPECT_EQ(run.Get(ZozPropertyT<EReadRunMode>(property)), m);
            const ZozVectorTemplate3<double> runV = run.Get(ZozPropertyT<ZozVectorTemplate3<double>>(property));
            EXPECT_TRUE(runV[0] == v[0] && runV[1] == v[1] && runV[2] == v[2]);
            EXPECT_EQ(mLog.size(), generalReads);
        }
    }
}

} // namespace zudavi_test
