/*
 * Tests the class identifiers: handles to a shared record that holds a class's name, parent,
 * allocator, file words and instance count. Most tests run on a small tree of five classes built
 * by the fixture and read values that are either a class's own or found by walking up the parent
 * chain. Because copies of a handle point to one record, a change made through one copy is seen
 * through the others. Records are released by an explicit Destroy, so each test destroys the ones
 * it creates itself.
 */
#include "zudavi/objects/zozclassid.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozpropertyhandle.h"

using namespace zudavi;

namespace {

// Records the arguments of the last allocator call; answers a marker object pointer.
struct AllocatorCall
{
    ZozManager* mManager = nullptr;
    std::string mName;
    const ZozObject* mFrom = nullptr;
    int mCalls = 0;
};
// Global because the allocator is a plain function pointer and can carry no state. A test that
// reads it must reset it first.
AllocatorCall gCall;

// Made-up addresses that serve as distinct return values. The tests compare them and must not
// dereference them.
ZozObject* const kMadeA = reinterpret_cast<ZozObject*>(uintptr_t(0xA0));
ZozObject* const kMadeB = reinterpret_cast<ZozObject*>(uintptr_t(0xB0));

// The recording allocator. It and AllocateB return different markers, so a result tells which one
// ran.
ZozObject* AllocateA(ZozManager& manager, const char* name, const ZozObject* from)
{
    gCall.mManager = &manager;
    // Building a std::string from a null pointer is undefined, so null is recorded as a visible
    // word.
    gCall.mName = name ? name : "(null)";
    gCall.mFrom = from;
    ++gCall.mCalls;
    return kMadeA;
}

// Leaves gCall untouched on purpose of the count: if mCalls does not move, AllocateA was not the
// one called.
ZozObject* AllocateB(ZozManager&, const char*, const ZozObject*)
{
    return kMadeB;
}

// Supplies an address that can be passed as a manager and compared later. No manager is
// constructed in these bytes, so nothing may call its methods.
ZozManager& FakeManager()
{
    static char sBytes[16];
    return *reinterpret_cast<ZozManager*>(sBytes);
}

// ZozObject (type "Object") <- ZozNode ("Model", prefix "Model::") <- ZozCamera (no words of its own)
// ZozObject <- ZozPose ("Pose", prefix "Pose::") <- ZozCharacterPose ("Pose", "CharacterPose")
class ClassTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Parents are built before their children, since a child's constructor takes the parent
        // handle.
        mRoot = ZozClassId("ZozObject", ZozClassId(), &AllocateA, "Object", nullptr);
        mNode = ZozClassId("ZozNode", mRoot, &AllocateA, "Model", nullptr);
        mNode.SetObjectTypePrefix("Model::");
        // Has neither allocator nor words, which makes it the case for inheritance and for Create
        // without an allocator.
        mCamera = ZozClassId("ZozCamera", mNode, nullptr);
        mPose = ZozClassId("ZozPose", mRoot, &AllocateA, "Pose", nullptr);
        mPose.SetObjectTypePrefix("Pose::");
        mCharacterPose = ZozClassId("ZozCharacterPose", mPose, &AllocateA, "Pose", "CharacterPose");
    }

    void TearDown() override
    {
        // Goes through pointers so that Destroy acts on the fixture's own handles and not on
        // copies of them.
        for (ZozClassId* id : {&mRoot, &mNode, &mCamera, &mPose, &mCharacterPose})
            id->Destroy();
    }

public:
    // Public because the case tables form pointers to these members as &ClassTree::mCamera. A
    // TEST_F body belongs to a derived class, and C++ does not let it name a protected member that
    // way.
    ZozClassId mRoot, mNode, mCamera, mPose, mCharacterPose;
};

// A default handle has no record. Getters answer empty strings, null or 0, setters that return a
// result answer false, and none of the calls makes the handle valid.
TEST(ZozClassIdInvalid, AnswersNeutralValues)
{
    ZozClassId invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_STREQ(invalid.GetName(), "");
    EXPECT_FALSE(invalid.GetParent().IsValid());
    // Two invalid handles are equal, yet neither "is" the other: Is needs a real class, while ==
    // compares identity.
    EXPECT_FALSE(invalid.Is(ZozClassId()));
    EXPECT_TRUE(invalid == ZozClassId());
    EXPECT_FALSE(invalid != ZozClassId());
    EXPECT_STREQ(invalid.GetZozFileTypeName(), "");
    EXPECT_STREQ(invalid.GetZozFileTypeName(true), "");
    EXPECT_STREQ(invalid.GetZozFileSubTypeName(), "");
    EXPECT_STREQ(invalid.GetObjectTypePrefix(), "");
    EXPECT_EQ(invalid.GetRootClassDefaultPropertyHandle(), nullptr);
    EXPECT_EQ(invalid.GetInstanceRef(), 0);
    EXPECT_EQ(invalid.ClassInstanceIncRef(), 0);
    EXPECT_EQ(invalid.ClassInstanceDecRef(), 0);
    EXPECT_EQ(invalid.Create(FakeManager(), "x", nullptr), nullptr);
    EXPECT_FALSE(invalid.Override(&AllocateB));
    EXPECT_FALSE(invalid.SetZozFileTypeName("Model"));
    EXPECT_FALSE(invalid.SetZozFileSubTypeName("Sub"));
    // This setter returns nothing, so its lack of effect is checked by reading the prefix back.
    invalid.SetObjectTypePrefix("Model::");
    EXPECT_STREQ(invalid.GetObjectTypePrefix(), "");
    invalid.Destroy();
    EXPECT_FALSE(invalid.IsValid());
}

TEST_F(ClassTree, IsWalksTheParentChain)
{
    // Member pointers pick the class by field, and this->* resolves them on the running fixture.
    struct Case
    {
        ZozClassId ClassTree::*mClass;
        ZozClassId ClassTree::*mOther;
        bool mExpected;
    };
    const Case kCases[] = {
        {&ClassTree::mCamera, &ClassTree::mCamera, true}, // itself
        {&ClassTree::mCamera, &ClassTree::mNode, true},   // parent
        {&ClassTree::mCamera, &ClassTree::mRoot, true},   // root
        {&ClassTree::mRoot, &ClassTree::mNode, false},    // the root is only itself
        {&ClassTree::mNode, &ClassTree::mCamera, false},  // not a descendant
        {&ClassTree::mCamera, &ClassTree::mPose, false},  // another branch
        {&ClassTree::mCharacterPose, &ClassTree::mPose, true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ((this->*c.mClass).Is(this->*c.mOther), c.mExpected)
            << (this->*c.mClass).GetName() << " is " << (this->*c.mOther).GetName();
    EXPECT_FALSE(mRoot.Is(ZozClassId()));
    EXPECT_FALSE(ZozClassId().Is(mRoot));
    EXPECT_TRUE(mCamera.GetParent() == mNode);
    EXPECT_FALSE(mRoot.GetParent().IsValid());
}

TEST_F(ClassTree, EqualityIsRecordIdentity)
{
    // Same name, parent and file type as mNode, but a record of its own, so it must compare
    // unequal. Wrapping mNode's record again, or copying the handle, gives an equal one.
    ZozClassId sameName("ZozNode", mRoot, nullptr, "Model", nullptr);
    EXPECT_TRUE(mNode != sameName);
    EXPECT_TRUE(ZozClassId(mNode.GetClassIdInfo()) == mNode);
    ZozClassId copy = mNode;
    EXPECT_TRUE(copy == mNode);
    sameName.Destroy();
}

TEST_F(ClassTree, FileWordsAndPrefixes)
{
    struct Case
    {
        ZozClassId ClassTree::*mClass;
        const char* mOwnType;
        const char* mInheritedType;
        const char* mSubType;
        const char* mPrefix;
    };
    // For ZozCamera the own type is empty while the inherited one is "Model". ZozCharacterPose was
    // given no prefix, so "Pose::" comes from its parent.
    const Case kCases[] = {
        {&ClassTree::mRoot, "Object", "Object", "", ""},
        {&ClassTree::mNode, "Model", "Model", "", "Model::"},
        {&ClassTree::mCamera, "", "Model", "", "Model::"}, // both inherited from the parent
        {&ClassTree::mCharacterPose, "Pose", "Pose", "CharacterPose", "Pose::"},
    };
    for (const Case& c : kCases) {
        const ZozClassId& id = this->*c.mClass;
        EXPECT_STREQ(id.GetZozFileTypeName(), c.mOwnType) << id.GetName();
        EXPECT_STREQ(id.GetZozFileTypeName(true), c.mInheritedType) << id.GetName();
        EXPECT_STREQ(id.GetZozFileSubTypeName(), c.mSubType) << id.GetName();
        EXPECT_STREQ(id.GetObjectTypePrefix(), c.mPrefix) << id.GetName();
    }
    // The subtype is never inherited.
    ZozClassId derived("ZozDerivedPose", mCharacterPose, nullptr);
    EXPECT_STREQ(derived.GetZozFileSubTypeName(), "");
    EXPECT_STREQ(derived.GetZozFileTypeName(true), "Pose");
    derived.Destroy();

    // With no word anywhere on the chain, the root's empty word.
    ZozClassId bare("Bare", ZozClassId(), nullptr);
    ZozClassId bareChild("BareChild", bare, nullptr);
    EXPECT_STREQ(bareChild.GetZozFileTypeName(true), "");
    EXPECT_STREQ(bareChild.GetObjectTypePrefix(), "");
    bareChild.Destroy();
    bare.Destroy();
}

// Changes a class that so far only inherited, so a word read back must be its own and no longer
// the parent's.
TEST_F(ClassTree, SettersReplaceOwnWords)
{
    EXPECT_TRUE(mCamera.SetZozFileTypeName("NodeAttribute"));
    EXPECT_TRUE(mCamera.SetZozFileSubTypeName("Camera"));
    mCamera.SetObjectTypePrefix("NodeAttribute::");
    EXPECT_STREQ(mCamera.GetZozFileTypeName(), "NodeAttribute");
    EXPECT_STREQ(mCamera.GetZozFileSubTypeName(), "Camera");
    EXPECT_STREQ(mCamera.GetObjectTypePrefix(), "NodeAttribute::");
    // An empty own prefix falls back to the parent's again.
    mCamera.SetObjectTypePrefix("");
    EXPECT_STREQ(mCamera.GetObjectTypePrefix(), "Model::");
    // Null is accepted and clears the own word; the plain getter then answers an empty string,
    // without looking at the parent.
    EXPECT_TRUE(mCamera.SetZozFileTypeName(nullptr));
    EXPECT_STREQ(mCamera.GetZozFileTypeName(), "");
}

TEST_F(ClassTree, CreateCallsTheAllocatorAndOverrideReplacesIt)
{
    // Clears what an earlier test may have recorded, as the call counts below start from 0.
    gCall = AllocatorCall();
    const ZozObject* source = reinterpret_cast<const ZozObject*>(uintptr_t(0x50));
    EXPECT_EQ(mNode.Create(FakeManager(), "Cube", source), kMadeA);
    EXPECT_EQ(gCall.mCalls, 1);
    EXPECT_EQ(gCall.mManager, &FakeManager());
    EXPECT_EQ(gCall.mName, "Cube");
    EXPECT_EQ(gCall.mFrom, source);

    EXPECT_EQ(mCamera.Create(FakeManager(), "Cam", nullptr), nullptr); // no allocator
    EXPECT_TRUE(mCamera.Override(&AllocateB));
    EXPECT_EQ(mCamera.Create(FakeManager(), "Cam", nullptr), kMadeB);

    // Every copy shares the record, so the override reaches them all.
    ZozClassId copy = mNode;
    EXPECT_TRUE(copy.Override(&AllocateB));
    EXPECT_EQ(mNode.Create(FakeManager(), "Cube", nullptr), kMadeB);
    // Still 1 from the first Create: the later calls went to AllocateB or to no allocator.
    EXPECT_EQ(gCall.mCalls, 1);
}

// Increment and decrement return the new count. Through two handles to one record it goes 0, 1, 2,
// 1.
TEST_F(ClassTree, InstanceCountAndTemplateHandleLiveInTheRecord)
{
    EXPECT_EQ(mNode.GetInstanceRef(), 0);
    EXPECT_EQ(mNode.ClassInstanceIncRef(), 1);
    ZozClassId copy = mNode;
    EXPECT_EQ(copy.ClassInstanceIncRef(), 2);
    EXPECT_EQ(mNode.ClassInstanceDecRef(), 1);
    EXPECT_EQ(mCamera.GetInstanceRef(), 0); // counts exactly this class

    // Points into the record itself, so a handle assigned through it is visible from the copy. The
    // page address is made up, and the last line puts an empty handle back so that it does not
    // stay in the record.
    ZozPropertyHandle* handle = mNode.GetRootClassDefaultPropertyHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->Valid());
    *handle = ZozPropertyHandle(reinterpret_cast<ZozPropertyPage*>(uintptr_t(0x40)), 0);
    EXPECT_TRUE(copy.GetRootClassDefaultPropertyHandle()->Valid());
    *handle = ZozPropertyHandle();
}

// Counts live allocations around two records. The final count is read while the handles are still
// in scope, so the memory must have been given back by Destroy and not by their destructors.
TEST(ZozClassIdLifetime, DestroyReturnsWhatTheConstructorTook)
{
    zudavi_test::ScopedCountingAllocator counting;
    ZozClassId root("ZozObject", ZozClassId(), nullptr, "Object", "Sub");
    ZozClassId child("Child", root, nullptr);
    root.SetObjectTypePrefix("Object::");
    EXPECT_GT(counting.Live(), 0);
    ZozClassId copy = child;
    child.Destroy();
    EXPECT_FALSE(child.IsValid());
    // Destroy clears the handle it is called on, not its copies. A copy that still reports valid
    // must not be used to reach the record.
    EXPECT_TRUE(copy.IsValid()); // copies keep the now stale pointer; the registry decides when that happens
    root.Destroy();
    EXPECT_EQ(counting.Live(), 0);
}

TEST(ZozClassIdLifetime, NullWordsBecomeEmpty)
{
    // Validity depends on having a record, not on its words, so a class without a name is still
    // valid.
    ZozClassId id(nullptr, ZozClassId(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(id.IsValid());
    EXPECT_STREQ(id.GetName(), "");
    EXPECT_STREQ(id.GetZozFileTypeName(), "");
    EXPECT_STREQ(id.GetZozFileSubTypeName(), "");
    id.Destroy();
}

// The comparators return a signed result as strcmp does. By type, the own file type decides first
// and the subtype breaks ties. If inherited words counted, ZozCamera and ZozNode would both read
// "Model" and compare equal.
TEST_F(ClassTree, CompareOrders)
{
    ZozClassIdCompareName byName;
    EXPECT_LT(byName(mCamera, mNode), 0); // "ZozCamera" < "ZozNode"
    EXPECT_EQ(byName(mNode, mNode), 0);
    ZozClassIdCompareTypeName byType;
    EXPECT_LT(byType(mNode, mPose), 0);          // "Model" < "Pose"
    EXPECT_LT(byType(mPose, mCharacterPose), 0); // same type, "" < "CharacterPose"
    EXPECT_LT(byType(mCamera, mNode), 0);        // own words only: "" < "Model"
}

} // namespace
