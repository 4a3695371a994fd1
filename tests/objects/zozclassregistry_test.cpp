#include "zudavi/objects/zozclassregistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zudavi/objects/zozclassidinfo.h"

using namespace zudavi;

namespace {

ZozObject* const kMade = reinterpret_cast<ZozObject*>(uintptr_t(0xA0));

ZozObject* Allocate(ZozManager&, const char*, const ZozObject*)
{
    return kMade;
}

ZozManager& FakeManager()
{
    static char sBytes[16];
    return *reinterpret_cast<ZozManager*>(sBytes);
}

// One manager's registry over the shared class set; every test leaves the set empty.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZozClassRegistry::GetZozClassCount(), 0);
        mObject = mRegistry.RegisterClass("ZozObject", ZozClassId(), &Allocate, "Object", nullptr);
        mNode = mRegistry.RegisterClass("ZozNode", mObject, &Allocate, "Model", nullptr);
        mPose = mRegistry.RegisterClass("ZozPose", mObject, &Allocate, "Pose", nullptr);
        mCharacterPose = mRegistry.RegisterClass("ZozCharacterPose", mPose, &Allocate, "Pose", "CharacterPose");
        mHelper = mRegistry.RegisterClass("ZozHelper", mObject, nullptr, nullptr, nullptr);
    }

    void TearDown() override { ZozClassRegistry::ReleaseAllClasses(); }

    static std::vector<std::string> Walk()
    {
        std::vector<std::string> names;
        for (ZozClassId id = ZozClassRegistry::GetNextZozClass(ZozClassId()); id.IsValid();
             id = ZozClassRegistry::GetNextZozClass(id))
            names.push_back(id.GetName());
        return names;
    }

    ZozClassRegistry mRegistry;
    ZozClassId mObject, mNode, mPose, mCharacterPose, mHelper;
};

TEST_F(Registry, FindsClassesByNameAndWalksInNameOrder)
{
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 5);
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozNode") == mNode);
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozHelper") == mHelper);
    EXPECT_FALSE(ZozClassRegistry::FindClass("zoznode").IsValid()); // byte-wise
    EXPECT_FALSE(ZozClassRegistry::FindClass("").IsValid());
    EXPECT_FALSE(ZozClassRegistry::FindClass(nullptr).IsValid());
    EXPECT_EQ(Walk(), (std::vector<std::string>{"ZozCharacterPose", "ZozHelper", "ZozNode", "ZozObject", "ZozPose"}));
    EXPECT_TRUE(mCharacterPose.GetParent() == mPose);
    EXPECT_TRUE(mCharacterPose.Is(mObject));
    EXPECT_EQ(mNode.Create(FakeManager(), "n", nullptr), kMade);
}

TEST_F(Registry, FileClassesMatchBothOwnWords)
{
    struct Case
    {
        const char* mType;
        const char* mSubType;
        const char* mExpected; // class name, or "" for none
    };
    const Case kCases[] = {
        {"Pose", "CharacterPose", "ZozCharacterPose"},
        {"Pose", "", "ZozPose"},
        {"Pose", nullptr, "ZozPose"},
        {"Model", "", "ZozNode"},
        {"Object", "", "ZozObject"},
        {"Model", "CharacterPose", ""},
        {"pose", "", ""},
        {"", "", ""}, // a class registered without a type name is not indexed
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(mRegistry.FindZozFileClass(c.mType, c.mSubType).GetName(), c.mExpected)
            << c.mType << "/" << (c.mSubType ? c.mSubType : "(null)");
    EXPECT_EQ(mRegistry.GetFileClassCount(), 4);

    // A registry of another manager starts empty and indexes what it is given.
    ZozClassRegistry other;
    EXPECT_FALSE(other.FindZozFileClass("Model", "").IsValid());
    EXPECT_TRUE(other.IndexFileClass(mNode));
    EXPECT_FALSE(other.IndexFileClass(mNode));
    EXPECT_FALSE(other.IndexFileClass(ZozClassId()));
    EXPECT_TRUE(other.FindZozFileClass("Model", "") == mNode);
}

TEST_F(Registry, ASecondClassUnderATakenNameIsNotInTheSet)
{
    ZozClassId second = mRegistry.RegisterClass("ZozNode", mObject, nullptr, "Model", nullptr);
    EXPECT_TRUE(second.IsValid());
    EXPECT_TRUE(second != mNode);
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 5);
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozNode") == mNode);
    EXPECT_TRUE(mRegistry.FindZozFileClass("Model", "") == mNode);
    EXPECT_FALSE(ZozClassRegistry::GetNextZozClass(second).IsValid());

    // Unregistering the second class leaves the first one's entries alone.
    mRegistry.UnregisterClass(second);
    EXPECT_FALSE(second.IsValid());
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozNode") == mNode);
    EXPECT_TRUE(mRegistry.FindZozFileClass("Model", "") == mNode);
}

TEST_F(Registry, UnregisterRemovesFromBothSets)
{
    ZozClassId pose = mCharacterPose;
    mRegistry.UnregisterClass(pose);
    EXPECT_FALSE(pose.IsValid());
    EXPECT_FALSE(ZozClassRegistry::FindClass("ZozCharacterPose").IsValid());
    EXPECT_FALSE(mRegistry.FindZozFileClass("Pose", "CharacterPose").IsValid());
    EXPECT_TRUE(mRegistry.FindZozFileClass("Pose", "").IsValid());
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 4);
    // The retired record is still readable through old copies, and makes nothing.
    EXPECT_STREQ(mCharacterPose.GetName(), "ZozCharacterPose");
    EXPECT_EQ(mCharacterPose.Create(FakeManager(), "p", nullptr), nullptr);
    EXPECT_FALSE(mCharacterPose.Is(mPose));

    ZozClassId invalid;
    mRegistry.UnregisterClass(invalid);
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 4);
}

TEST_F(Registry, AnIdMadeElsewhereCanJoinTheClassSet)
{
    ZozClassId outside("ZozOutside", mObject, nullptr);
    EXPECT_TRUE(ZozClassRegistry::RegisterClass(outside));
    EXPECT_FALSE(ZozClassRegistry::RegisterClass(ZozClassId()));
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozOutside") == outside);
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 6);
    // Release destroys it like the others.
}

// Ids kept past the release (static members, criteria) name the same class again once it is registered again,
// and read retired records in between rather than freed memory.
TEST_F(Registry, ReleaseRetiresRecordsThatTheNextRegistrationRevives)
{
    ZozClassId keptNode = mNode;
    ZozClassId keptCharacterPose = mCharacterPose;
    mNode.ClassInstanceIncRef();
    mNode.ClassInstanceDecRef();
    ZozClassRegistry::ReleaseAllClasses();
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 0);
    EXPECT_FALSE(ZozClassRegistry::GetNextZozClass(ZozClassId()).IsValid());
    EXPECT_STREQ(keptNode.GetName(), "ZozNode");
    EXPECT_STREQ(keptNode.GetZozFileTypeName(), "Model");
    EXPECT_FALSE(keptNode.Is(mObject));
    EXPECT_FALSE(keptCharacterPose.Is(mObject));
    EXPECT_EQ(keptNode.Create(FakeManager(), "n", nullptr), nullptr);

    ZozClassRegistry next;
    ZozClassId object = next.RegisterClass("ZozObject", ZozClassId(), &Allocate, "Object", nullptr);
    ZozClassId pose = next.RegisterClass("ZozPose", object, &Allocate, "Pose", nullptr);
    ZozClassId characterPose = next.RegisterClass("ZozCharacterPose", pose, &Allocate, "Pose", "CharacterPose");
    ZozClassId node = next.RegisterClass("ZozNode", object, &Allocate, "Model", nullptr);
    node.SetObjectTypePrefix("Model::");
    EXPECT_TRUE(node == keptNode);
    EXPECT_TRUE(characterPose == keptCharacterPose);
    EXPECT_TRUE(keptCharacterPose.Is(object));
    EXPECT_STREQ(keptNode.GetObjectTypePrefix(), "Model::");
    EXPECT_EQ(keptNode.Create(FakeManager(), "n", nullptr), kMade);
    EXPECT_TRUE(next.FindZozFileClass("Pose", "CharacterPose") == keptCharacterPose);
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 4);

    // A new class name gets a new record; an old name revives once only.
    ZozClassId twin = next.RegisterClass("ZozNode", object, nullptr, nullptr, nullptr);
    EXPECT_TRUE(twin != node);
}

// The next generation takes the last one's set back with its first revived record: every answer on the way, and
// at the end, is what a set filled one registration at a time gives, whether the classes come back all, some,
// in another order or beside new ones.
TEST_F(Registry, TheNextGenerationAnswersAsAFreshSet)
{
    ZozClassRegistry::ReleaseAllClasses();
    ZozClassRegistry next;
    ZozClassId helper = next.RegisterClass("ZozHelper", ZozClassId(), nullptr, nullptr, nullptr);
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 1);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"ZozHelper"}));
    EXPECT_FALSE(ZozClassRegistry::FindClass("ZozNode").IsValid());
    EXPECT_FALSE(ZozClassRegistry::FindClass("ZozPose").IsValid());
    ZozClassId fresh = next.RegisterClass("ZozAFresh", ZozClassId(), nullptr, nullptr, nullptr);
    ZozClassId node = next.RegisterClass("ZozNode", ZozClassId(), &Allocate, "Model", nullptr);
    EXPECT_TRUE(node == mNode);
    EXPECT_TRUE(helper == mHelper);
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozAFresh") == fresh);
    EXPECT_TRUE(ZozClassRegistry::FindClass("ZozNode") == mNode);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"ZozAFresh", "ZozHelper", "ZozNode"}));
    EXPECT_TRUE(ZozClassRegistry::GetNextZozClass(mNode) == ZozClassId());
    EXPECT_FALSE(ZozClassRegistry::GetNextZozClass(mPose).IsValid());
    ZozClassRegistry::ReleaseAllClasses();
    EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), 0);

    // All five again, in another order, with a look at the set between the registrations.
    ZozClassRegistry third;
    const char* const order[] = {"ZozPose", "ZozObject", "ZozCharacterPose", "ZozHelper", "ZozNode"};
    std::vector<std::string> expected;
    for (const char* name : order) {
        ZozClassId id = third.RegisterClass(name, ZozClassId(), &Allocate, nullptr, nullptr);
        EXPECT_FALSE(id.GetClassIdInfo()->mRetired) << name;
        expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Walk(), expected) << name;
        EXPECT_EQ(ZozClassRegistry::GetZozClassCount(), int(expected.size())) << name;
        EXPECT_TRUE(ZozClassRegistry::FindClass(name) == id) << name;
    }
    EXPECT_FALSE(ZozClassRegistry::FindClass("ZozAFresh").IsValid());
    ZozClassRegistry::ReleaseAllClasses();

    // Revived with no look until the end: what was not registered again is gone from the set.
    ZozClassRegistry fourth;
    fourth.RegisterClass("ZozNode", ZozClassId(), &Allocate, nullptr, nullptr);
    fourth.RegisterClass("ZozObject", ZozClassId(), &Allocate, nullptr, nullptr);
    ZozClassRegistry::SettleClasses();
    EXPECT_EQ(Walk(), (std::vector<std::string>{"ZozNode", "ZozObject"}));
    EXPECT_FALSE(ZozClassRegistry::FindClass("ZozHelper").IsValid());
    // Unregistering from the taken-back set removes only that record.
    ZozClassId gone = ZozClassRegistry::FindClass("ZozNode");
    fourth.UnregisterClass(gone);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"ZozObject"}));
}

TEST_F(Registry, DestroyOnARegistryRecordRetiresIt)
{
    ZozClassId kept = mHelper;
    ZozClassId helper = mHelper;
    helper.Destroy();
    EXPECT_FALSE(helper.IsValid());
    EXPECT_TRUE(kept.GetClassIdInfo()->mRetired);
    EXPECT_STREQ(kept.GetName(), "ZozHelper");
}

} // namespace
