/*
 * Tests how a document manages its info object, members, root members, parent document, animation
 * stacks, take records, content loading and references to other documents. Membership is a
 * connection from an object to the document's root property, and most checks look at it from
 * either end: sources of the document, or destinations of the member. Animation stacks are members
 * found by class and name, while take records are kept by the document itself and survive when the
 * stacks leave. Content tests plug in a peripheral that the members reach through their document.
 */
#include "tests/scenegraph/scene_fixture.h"

#include <random>
#include <string>
#include <vector>

#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozperipheral.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;

namespace {

class DocumentTest : public zudavi_test::SceneTest
{
protected:
    // Searches the sources of the document's root property by class and name, so a stack that has
    // been disconnected from the document is not found even though it still exists.
    ZozObject* StackNamed(ZozDocument* document, const char* name)
    {
        return document->mRootProperty.FindSrcObject(ZozCriteria::ObjectType(mManager->FindClass("ZozAnimStack")),
                                                     name);
    }
    int StackCount(ZozDocument* document)
    {
        return document->GetMemberCount(ZozCriteria::ObjectType(mManager->FindClass("ZozAnimStack")));
    }
    static ZozTakeInfo Take(const char* name, const char* description)
    {
        ZozTakeInfo take;
        take.mName = name;
        take.mDescription = description;
        return take;
    }
};

} // namespace

TEST_F(DocumentTest, NewDocumentOwnsAnUnregisteredInfoAndNothingElse)
{
    // Taken before the document exists. The same number is expected afterwards, so neither the
    // document nor the info it brings along may raise the manager's count.
    int objects = mManager->GetObjectCount();
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ZozDocumentInfo* info = document->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), objects);
    EXPECT_EQ(document->GetMemberCount(), 0);
    EXPECT_FALSE(document->IsMember(info));
    EXPECT_EQ(document->GetPeripheral(), nullptr);
    EXPECT_EQ(document->GetTakeInfo("any"), nullptr);
    EXPECT_STREQ(document->Roots.GetName(), "SourceObject");
    EXPECT_STREQ(document->ActiveAnimStackName.Get(), "");
    // The XRef manager finds the same info object.
    EXPECT_EQ(ZozXRefManager::GetDocumentInfo(document), info);
    // The info stores the full file path, and the XRef lookup returns its folder:
    // "/work/src/scene.zoz" gives "/work/src".
    info->SrcDocumentUrl.Set(ZozString("/work/src/scene.zoz"));
    EXPECT_STREQ(XRefGetDocumentUrl(document, false), "/work/src");

    // Replacing the info destroys the old one; null is accepted.
    ZozDocumentInfo* other = ZozDocumentInfo::Create(mManager, "other");
    // Create registers the info with the manager, whereas the info a document makes for itself is
    // not registered. Unregistering puts the replacement in that same state before the document
    // takes it over.
    mManager->UnregisterObject(other);
    document->SetDocumentInfo(other);
    EXPECT_EQ(document->GetDocumentInfo(), other);
    document->SetDocumentInfo(nullptr);
    EXPECT_EQ(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(ZozXRefManager::GetDocumentInfo(document), nullptr);
}

TEST_F(DocumentTest, RootMembersAreTheSourcesOfSourceObject)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ZozObject* root = ZozObject::Create(document, "root");
    ZozObject* other = ZozObject::Create(document, "other");
    // Both objects are members of the document through Create, but only the one connected to Roots
    // counts as a root member. That is why the count below is 1 and index 1 gives null.
    EXPECT_TRUE(document->Roots.ConnectSrcObject(root));
    EXPECT_TRUE(document->IsRootMember(root));
    EXPECT_FALSE(document->IsRootMember(other));
    EXPECT_EQ(document->GetRootMemberCount(ZozCriteria::ObjectType(ZozObject::ClassId)), 1);
    EXPECT_EQ(document->GetRootMember(ZozCriteria::ObjectType(ZozObject::ClassId), 0), root);
    EXPECT_EQ(document->GetRootMember(ZozCriteria::ObjectType(ZozObject::ClassId), 1), nullptr);
}

TEST_F(DocumentTest, PathsRunFromTheRootDocument)
{
    struct Case
    {
        std::vector<const char*> chain;
        const char* path;
    };
    const Case kCases[] = {
        {{"Root"}, "Root"},
        {{"Root", "Child"}, "Root::Child"},
        {{"Root", "Child", "Leaf"}, "Root::Child::Leaf"},
    };
    for (const Case& c : kCases) {
        std::vector<ZozDocument*> documents;
        // The first name is created in the manager and each later one inside the document before
        // it, so the vector runs from the outermost document to the innermost.
        for (const char* name : c.chain)
            documents.push_back(documents.empty() ? ZozDocument::Create(mManager, name)
                                                  : ZozDocument::Create(documents.back(), name));
        ZozDocument* last = documents.back();
        EXPECT_STREQ(last->GetPathToRootDocument(), c.path);
        ZozArray<ZozDocument*> path;
        // The array goes in holding the innermost document and must come out with the root first
        // and that document last. For Root, Child, Leaf that makes three entries, in the order of
        // the chain.
        path.Add(last);
        last->GetDocumentPathToRootDocument(path);
        ASSERT_EQ(path.GetCount(), int(documents.size())) << c.path;
        for (size_t i = 0; i < documents.size(); ++i)
            EXPECT_EQ(path[int(i)], documents[i]) << c.path;
    }
}

TEST_F(DocumentTest, DocumentMovesBetweenParents)
{
    ZozDocument* first = ZozDocument::Create(mManager, "First");
    ZozDocument* second = ZozDocument::Create(mManager, "Second");
    ZozDocument* child = ZozDocument::Create(first, "Child");
    EXPECT_EQ(child->GetDocument(), first);
    EXPECT_TRUE(first->IsMember(child));

    child->SetDocument(second);
    EXPECT_EQ(child->GetDocument(), second);
    EXPECT_FALSE(first->IsMember(child));
    EXPECT_TRUE(second->IsMember(child));
    // A single destination shows that the move dropped the connection to the old parent instead of
    // adding a second one beside it.
    EXPECT_EQ(child->mRootProperty.GetDstObjectCount(), 1);
    EXPECT_STREQ(child->GetPathToRootDocument(), "Second::Child");

    // Adding it elsewhere as a member moves it too.
    EXPECT_TRUE(first->AddMember(child));
    EXPECT_EQ(child->GetDocument(), first);
    EXPECT_FALSE(second->IsMember(child));

    // A null parent detaches the child, which then is its own root, so its path shrinks from
    // "First::Child" to "Child".
    child->SetDocument(nullptr);
    EXPECT_EQ(child->GetDocument(), nullptr);
    EXPECT_STREQ(child->GetPathToRootDocument(), "Child");
}

TEST_F(DocumentTest, CreateAnimStackMakesOneStackWithOneLayer)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ZozStatus status;
    ASSERT_TRUE(document->CreateAnimStack("Take 001", &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    ZozObject* stack = StackNamed(document, "Take 001");
    ASSERT_NE(stack, nullptr);
    ZozClassId layerClass = mManager->FindClass("ZozAnimLayer");
    // The new stack comes with one layer, which is connected twice: as a source of the stack and
    // as a member of the document.
    ASSERT_EQ(stack->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(layerClass)), 1);
    ZozObject* layer = stack->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(layerClass), 0);
    EXPECT_STREQ(layer->GetName(), "Layer0");
    EXPECT_TRUE(document->IsMember(layer));

    // A name already in use is refused without adding a stack. The status argument is optional, so
    // the same refusal is repeated without one, and the stack count must still be 1.
    EXPECT_FALSE(document->CreateAnimStack("Take 001", &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "An AnimStack with this name already exists: Take 001");
    EXPECT_FALSE(document->CreateAnimStack("Take 001"));
    EXPECT_EQ(StackCount(document), 1);

    EXPECT_TRUE(document->CreateAnimStack("Take 002"));
    ZozArray<ZozString*> names;
    // A leftover entry shows that the call replaces the array's content: two names are expected
    // afterwards, not three.
    names.Add(ZozNew<ZozString>("stale"));
    document->FillAnimStackNameArray(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(*names[0], "Take 001");
    EXPECT_STREQ(*names[1], "Take 002");
    // The array holds pointers to strings that belong to the caller, who has to delete them.
    ZozArrayDelete(names);
    EXPECT_TRUE(document->FindTakeName("Take 002"));
    EXPECT_FALSE(document->FindTakeName("take 002"));

    EXPECT_TRUE(document->RemoveAnimStack("Take 001"));
    EXPECT_FALSE(document->RemoveAnimStack("Take 001"));
    EXPECT_EQ(StackCount(document), 1);
}

TEST_F(DocumentTest, CreateAnimStackReportsAFailedCreation)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    // Layers can no longer be made: the class loses its allocator.
    ZozClassId layerClass = mManager->FindClass("ZozAnimLayer");
    // With a null allocator the stack's layer cannot be made, so the whole call has to fail with a
    // status, not return a stack without a layer.
    mManager->Internal_OverrideZozClass(layerClass, nullptr);
    ZozStatus status;
    EXPECT_FALSE(document->CreateAnimStack("Take", &status));
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "Unable to create the the animation stack: Take");
    // Puts the real allocator back so that the manager's layer class works again after the test.
    mManager->Internal_OverrideZozClass(layerClass, &ZozAnimLayer::Allocate);
}

TEST_F(DocumentTest, TakeInfoIsStoredOnlyForAStackAndResetsIt)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    // The document has no stack named "Walk" yet, so the record is refused and nothing may be
    // stored. The same name is accepted below once the stack exists.
    EXPECT_FALSE(document->SetTakeInfo(Take("Walk", "none")));
    EXPECT_EQ(document->GetTakeInfo("Walk"), nullptr);

    ASSERT_TRUE(document->CreateAnimStack("Walk"));
    EXPECT_TRUE(document->SetTakeInfo(Take("Walk", "first")));
    EXPECT_TRUE(document->SetTakeInfo(Take("Walk", "second")));
    ZozTakeInfo* stored = document->GetTakeInfo("Walk");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->mDescription, "second");
    EXPECT_EQ(document->GetTakeInfo("walk"), nullptr);

    // One record, overwritten; the stack was reset with the stored record.
    ZozDocument* copy = ZozDocument::Create(mManager, "copy");
    copy->Copy(*document);
    EXPECT_NE(copy->GetTakeInfo("Walk"), nullptr);
    // The stack is held as a plain object here, so its description is looked up by property name.
    // Finding "second" shows that the later record was written through to the stack, not only kept
    // in the document.
    ZozProperty description(
        StackNamed(document, "Walk")->mRootProperty.GetPropertyHandle().Find("Description", "|", true));
    ASSERT_TRUE(description.IsValid());
    EXPECT_STREQ(description.Get<ZozString>().Buffer(), "second");
}

// The record is stored when FindTakeName finds the name, and resets the stack FindAnimStack finds, over random
// documents: stacks of repeated names among other members, stacks that left, names no stack has.
TEST_F(DocumentTest, TakeInfoResetsTheStackTheTwoFindsName)
{
    // Stacks draw from the first four names only, while nodes and lookups may use all five. "Walk
    // " with its trailing space therefore never belongs to a stack and must not be matched to
    // "Walk".
    const char* const kNames[] = {"A", "B", "Walk", "Run", "Walk "};
    // The fixed seed gives the same sequence of documents in each run, so a failing round can be
    // repeated.
    std::mt19937 rng(5318u);
    int stored = 0;
    int refused = 0;
    for (int round = 0; round < 40; ++round) {
        ZozDocument* document = ZozDocument::Create(mManager, "doc");
        std::vector<ZozAnimStack*> stacks;
        for (int i = 0, count = int(rng() % 7); i < count; ++i) {
            if (rng() % 2)
                ZozNode::Create(document, kNames[rng() % 5]);
            stacks.push_back(ZozAnimStack::Create(document, kNames[rng() % 4]));
            // A stack that leaves the document stays in the vector. It is still compared below,
            // which proves that a record never reaches a stack outside the document.
            if (rng() % 5 == 0)
                document->mRootProperty.DisconnectSrcObject(stacks.back());
        }
        for (int t = 0; t < 4; ++t) {
            const char* name = kNames[rng() % 5];
            // Built from round and lookup, such as "3/2", so text left by an earlier record cannot
            // be mistaken for the one written now.
            const std::string description = std::to_string(round) + "/" + std::to_string(t);
            // The expected answer and the stack to be reset are both looked up before SetTakeInfo
            // runs, so the call cannot influence what it is checked against.
            const bool expected = document->FindTakeName(ZozString(name));
            ZozObject* reset = StackNamed(document, name);
            std::vector<std::string> before;
            for (ZozAnimStack* stack : stacks)
                before.push_back(stack->Description.Get().Buffer());
            ASSERT_EQ(document->SetTakeInfo(Take(name, description.c_str())), expected) << round << " " << name;
            (expected ? stored : refused) += 1;
            for (size_t i = 0; i < stacks.size(); ++i) {
                const std::string now = stacks[i]->Description.Get().Buffer();
                // Only the stack found by name may carry the new text. Others, including further
                // stacks of the same name, must keep what they had, and after a refusal that goes
                // for all of them.
                EXPECT_EQ(now, expected && stacks[i] == reset ? description : before[i]) << round << " " << i;
            }
        }
        document->Destroy();
    }
    // The 160 lookups must include more than 20 of each outcome; otherwise the loop could pass
    // while hardly testing one of them.
    EXPECT_GT(stored, 20);
    EXPECT_GT(refused, 20);
}

TEST_F(DocumentTest, CopyAppendsTakeRecordsAndCopiesTheInfo)
{
    ZozDocument* source = ZozDocument::Create(mManager, "source");
    ZozDocument* target = ZozDocument::Create(mManager, "target");
    ASSERT_TRUE(source->CreateAnimStack("A"));
    ASSERT_TRUE(source->CreateAnimStack("B"));
    ASSERT_TRUE(target->CreateAnimStack("C"));
    EXPECT_TRUE(source->SetTakeInfo(Take("A", "a")));
    EXPECT_TRUE(source->SetTakeInfo(Take("B", "b")));
    EXPECT_TRUE(target->SetTakeInfo(Take("C", "c")));
    NullPeripheral peripheral;
    source->SetPeripheral(&peripheral);
    source->ActiveAnimStackName.Set(ZozString("B"));
    source->GetDocumentInfo()->mTitle = "Title";
    // Gives the target's info a value the source lacks. It must be empty after the copy, so the
    // info is overwritten as a whole, in contrast to the take records, where C stays beside A and
    // B.
    target->GetDocumentInfo()->mAuthor = "Author";

    target->Copy(*source);
    EXPECT_NE(target->GetTakeInfo("A"), nullptr);
    EXPECT_NE(target->GetTakeInfo("B"), nullptr);
    EXPECT_NE(target->GetTakeInfo("C"), nullptr);
    // The target needs records of its own, since a shared pointer would tie it to the source's
    // lifetime. The peripheral, by contrast, is the same pointer in both documents.
    EXPECT_NE(target->GetTakeInfo("A"), source->GetTakeInfo("A"));
    EXPECT_EQ(target->GetPeripheral(), source->GetPeripheral());
    EXPECT_STREQ(target->ActiveAnimStackName.Get(), "B");
    EXPECT_STREQ(target->GetDocumentInfo()->mTitle, "Title");
    EXPECT_STREQ(target->GetDocumentInfo()->mAuthor, "");
    // Members are not copied.
    EXPECT_EQ(StackCount(target), 1);
    // A document of another class is not copied from.
    ZozScene* scene = ZozScene::Create(mManager, "scene");
    scene->Copy(*source);
    EXPECT_EQ(scene->GetTakeInfo("A"), nullptr);

    target->Compact();
    EXPECT_NE(target->GetTakeInfo("C"), nullptr);
}

TEST_F(DocumentTest, ClearDropsTheInfoAndMembershipButKeepsTakes)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    ASSERT_TRUE(document->CreateAnimStack("Take"));
    EXPECT_TRUE(document->SetTakeInfo(Take("Take", "")));
    ZozObject* stack = StackNamed(document, "Take");
    // Clear disconnects the members but does not destroy them, so the stack pointer taken before
    // it can still be read below.
    document->Clear();
    EXPECT_EQ(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(document->GetMemberCount(), 0);
    EXPECT_NE(document->GetTakeInfo("Take"), nullptr);
    EXPECT_STREQ(stack->GetName(), "Take");
}

namespace {

// A peripheral answers per member, by the member's name: "done", "failed"; members already in the state asked
// for answer "nothing to do" without asking.
class NamePeripheral : public ZozPeripheral
{
public:
    bool Reset() override { return true; }
    bool UnloadContentOf(ZozObject* object) override { return Answer(object); }
    bool LoadContentOf(ZozObject* object) override { return Answer(object); }
    bool CanUnloadContentOf(ZozObject*) override { return true; }
    bool CanLoadContentOf(ZozObject*) override { return true; }
    void InitializeConnectionsOf(ZozObject*) override {}
    void UninitializeConnectionsOf(ZozObject*) override {}

private:
    // Succeeds for any name but "failed", so "idle" would succeed as well. A member that needs no
    // work must therefore not be asked at all, or it would raise the count.
    static bool Answer(ZozObject* object) { return std::string(object->GetName()) != "failed"; }
};

using ContentTest = DocumentTest;

} // namespace

TEST_F(ContentTest, LoadAndUnloadCountWhatTheMembersDid)
{
    struct Case
    {
        bool unload;
        // Members named "done" and "failed" start in the other state, "idle" in the state asked for.
        std::vector<const char*> members;
        int count;
        bool failure;
    };
    // The count covers members whose state really changed. In the second row "failed" adds
    // nothing, "done" adds 1 and "idle" is skipped, giving 1 with a failure: one failing member
    // does not stop those after it.
    const Case kCases[] = {
        {false, {"done", "idle", "done"}, 2, false},
        {false, {"failed", "done", "idle"}, 1, true},
        {true, {"done", "idle"}, 1, false},
        {true, {"failed", "failed"}, 0, true},
        {true, {"idle"}, 0, false},
    };
    NamePeripheral peripheral;
    for (const Case& c : kCases) {
        ZozDocument* document = ZozDocument::Create(mManager, "doc");
        document->SetPeripheral(&peripheral);
        for (const char* name : c.members) {
            ZozObject* member = ZozObject::Create(document, name);
            // When loading, "idle" starts loaded and the others unloaded; when unloading it is the
            // other way round. So "idle" is already where the call would bring it.
            bool startLoaded = std::string(name) == "idle" ? !c.unload : c.unload;
            member->SetObjectFlags(ZozObject::eContentLoaded, startLoaded);
            // No other user holds the content.
            if (startLoaded)
                member->ContentDecrementLockCount();
        }
        ZozStatus status;
        int count = c.unload ? document->UnloadContent(&status) : document->LoadContent(&status);
        EXPECT_EQ(count, c.count) << c.unload << " " << c.members.size();
        EXPECT_EQ(status.GetCode(), c.failure ? ZozStatus::eFailure : ZozStatus::eSuccess);
        if (c.failure) {
            // Loading and unloading report a failed member with the same text, so the second row,
            // which loads, expects it too.
            EXPECT_STREQ(status.GetErrorString(), "Failed to off-load one or more objects");
        }
    }
}

TEST_F(ContentTest, NoMembersOrNoPeripheral)
{
    ZozDocument* document = ZozDocument::Create(mManager, "doc");
    // Starts with a code that neither call sets, so a status left untouched can be told from one
    // that was cleared or filled in.
    ZozStatus status(ZozStatus::eInvalidFile);
    EXPECT_EQ(document->LoadContent(&status), 0);
    EXPECT_EQ(document->UnloadContent(&status), 0);
    // Without members the status is not even cleared.
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile);

    // One member is enough to get past the early return for an empty document, and the lack of a
    // peripheral then becomes an error.
    ZozObject* member = ZozObject::Create(document, "done");
    EXPECT_EQ(member->GetPeripheral(), nullptr);
    EXPECT_EQ(document->UnloadContent(&status), 0);
    EXPECT_EQ(status.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "There is no Off-load peripheral associated to the Document");
    // Without a status to fill in, the missing peripheral shows only as a count of 0.
    EXPECT_EQ(document->LoadContent(), 0);

    // Members reach the peripheral through their document.
    NullPeripheral peripheral;
    document->SetPeripheral(&peripheral);
    EXPECT_EQ(member->GetPeripheral(), document->GetPeripheral());
}

TEST_F(DocumentTest, ReferenceQueriesFollowReferenceClones)
{
    ZozDocument* library = ZozDocument::Create(mManager, "library");
    ZozDocument* scene = ZozDocument::Create(mManager, "scene");
    // The clone goes into a document inside the scene, so the queries have to look into nested
    // documents to find it from the scene.
    ZozDocument* nested = ZozDocument::Create(scene, "nested");
    ZozObject* original = ZozObject::Create(library, "original");
    ZozObject* clone = original->Clone(ZozObject::eReferenceClone, nested);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetReferenceTo(), original);

    ZozArray<ZozDocument*> documents;
    documents.Add(library);
    EXPECT_EQ(scene->GetReferencedDocuments(documents), 1);
    EXPECT_EQ(documents[0], library);
    EXPECT_EQ(library->GetReferencingDocuments(documents), 1);
    // The answer names the document that directly holds the clone, not the scene around it. Index
    // 0 held the library before this call, so the array is refilled, not appended to.
    EXPECT_EQ(documents[0], nested);
    EXPECT_EQ(library->GetReferencedDocuments(documents), 0);

    ZozArray<ZozObject*> objects;
    EXPECT_EQ(scene->GetReferencedObjects(library, objects), 1);
    EXPECT_EQ(objects[0], original);
    // Asking from the library's side returns the clone, while asking from the scene's side
    // returned the original: each query gives the object at the far or near end that its name
    // says.
    EXPECT_EQ(library->GetReferencingObjects(scene, objects), 1);
    EXPECT_EQ(objects[0], clone);
    // A null document matches nothing. The array still held the clone from the query before, so
    // the final count of 0 shows that these calls empty it as well.
    EXPECT_EQ(library->GetReferencingObjects(nullptr, objects), 0);
    EXPECT_EQ(scene->GetReferencedObjects(nullptr, objects), 0);
    EXPECT_EQ(objects.GetCount(), 0);
}

// An object's document is its first destination that is a document, in destination order, however many other
// destinations come before it.
TEST_F(DocumentTest, TheDocumentIsTheFirstDocumentAmongTheDestinations)
{
    for (int fillers : {0, 3, 7, 8, 12}) {
        ZozObject* object = New("ZozObject", "Member");
        ASSERT_NE(object, nullptr);
        for (int i = 0; i < fillers; ++i)
            ASSERT_TRUE(object->mRootProperty.ConnectDstObject(New("ZozObject", "Filler")));
        // Plain objects among the destinations are passed over, so without a document there is no
        // answer, however many fillers there are.
        EXPECT_EQ(object->GetDocument(), nullptr) << fillers;
        ZozDocument* first = ZozDocument::Create(mManager, "First");
        ZozDocument* second = ZozDocument::Create(mManager, "Second");
        ASSERT_TRUE(object->mRootProperty.ConnectDstObject(ZozObjectOf(first)));
        // Connecting from the object's side leaves the first document in place, unlike AddMember
        // or SetDocument, which move a child document. The object now has two documents, and the
        // order of connection decides.
        ASSERT_TRUE(object->mRootProperty.ConnectDstObject(ZozObjectOf(second)));
        EXPECT_EQ(object->GetDocument(), first) << fillers;
        EXPECT_EQ(object->mRootProperty.GetDstObject(ZozCriteria::ObjectType(ZozDocument::ClassId), 0),
                  ZozObjectOf(first))
            << fillers;
        // Once the first document is gone the second takes its place, so the answer follows the
        // current connections and is not remembered from the earlier call.
        ASSERT_TRUE(object->mRootProperty.DisconnectDstObject(ZozObjectOf(first)));
        EXPECT_EQ(object->GetDocument(), second) << fillers;
    }
}

// The document's guard is its only act beyond an object's: a second connect of a member to its root, made on the
// root, is refused; one made from the member's side is not.
TEST_F(DocumentTest, ConnectingAMemberToTheRootAgainIsRefused)
{
    // Checked at compile time: the document's step mask must contain the bit for connect requests
    // arriving at it as destination, because the refusal below depends on that notification.
    static_assert((ZozConnectNotifyStepsOf<ZozDocument>() &
                   ZozConnectNotifyBit(ZozConnectEvent::eConnectRequest, ZozConnectEvent::eOnDestination, true)) != 0);
    static_assert(ZozConnectNotifyStepsOf<ZozScene>() == ZozConnectNotifyStepsOf<ZozDocument>());
    ZozDocument* document = ZozDocument::Create(mManager, "Doc");
    // The mask reported by a live object must equal the compile-time one, here read through the
    // base object.
    EXPECT_EQ(ZozObjectOf(document)->GetConnectNotifySteps(), ZozConnectNotifyStepsOf<ZozDocument>());
    ZozNode* member = ZozNode::Create(mManager, "member");
    ZozProperty& root = ZozObjectOf(document)->mRootProperty;
    ASSERT_TRUE(root.ConnectSrcObject(member));
    EXPECT_FALSE(root.ConnectSrcObject(member));
    EXPECT_EQ(root.GetSrcObjectCount(), 1);
    EXPECT_EQ(member->GetDocument(), document);
    // The same pair is connected again from the other end and accepted. The root then lists the
    // member twice, so a source count is not a count of distinct members.
    EXPECT_TRUE(member->mRootProperty.ConnectDstObject(ZozObjectOf(document)));
    EXPECT_EQ(root.GetSrcObjectCount(), 2);
}
