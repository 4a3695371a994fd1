#include "zudavi/objects/zozobject.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "tests/support/scoped_services.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozlistener.h"
#include "zudavi/objects/zozmessage.h"
#include "zudavi/objects/zozmessageemitter.h"
#include "zudavi/objects/zozperipheral.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

using namespace zudavi;
using zudavi_test::ManagerTest;
using zudavi_test::RecordingChild;
using zudavi_test::RecordingObject;

namespace {

class ZozObjectTest : public ManagerTest
{
};

} // namespace

TEST_F(ZozObjectTest, NewObjectIsConstructedSavableLoadedAndLocked)
{
    RecordingObject* object = NewRecording("a");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetAllObjectFlags(), 0x25u);
    EXPECT_TRUE(object->ContentIsLoaded());
    EXPECT_TRUE(object->ContentIsLocked());
    EXPECT_EQ(object->GetZozManager(), mManager);
    EXPECT_EQ(object->GetRuntimeClassId(), RecordingObject::ClassId);
    EXPECT_FALSE(object->IsRuntimePlug());
    EXPECT_EQ(mManager->GetObject(mManager->GetObjectCount() - 1), object);
    object->Destroy();
}

TEST_F(ZozObjectTest, RecursiveDestroyThroughAConnectionCycleDestroysEachObjectOnce)
{
    // a <- b <- c <- a: each is a source of the next, as files can connect them; a recursive destroy comes
    // back to the first object while it is still on its way out.
    const int before = mManager->GetObjectCount();
    ZozObject* a = ZozObject::Create(mManager, "a");
    ZozObject* b = ZozObject::Create(mManager, "b");
    ZozObject* c = ZozObject::Create(mManager, "c");
    a->mRootProperty.ConnectSrcObject(b);
    b->mRootProperty.ConnectSrcObject(c);
    c->mRootProperty.ConnectSrcObject(a);
    a->Destroy(true);
    EXPECT_EQ(mManager->GetObjectCount(), before);
}

TEST_F(ZozObjectTest, UniqueIdsCountUpAcrossManagersAndAreNeverReused)
{
    RecordingObject* a = NewRecording("a");
    uint64_t first = a->GetUniqueID();
    a->Destroy();
    ZozManager* other = ZozManager::Create();
    ZozObject* b = RecordingObject::Create(other, "b");
    RecordingObject* c = NewRecording("c");
    // The second manager's libraries took ids too, so only the order is fixed.
    EXPECT_GT(b->GetUniqueID(), first);
    EXPECT_EQ(c->GetUniqueID(), b->GetUniqueID() + 1);
    other->Destroy();
}

TEST_F(ZozObjectTest, NullNameIsEmpty)
{
    RecordingObject* object = NewRecording(nullptr);
    EXPECT_STREQ(object->GetName(), "");
    EXPECT_STREQ(object->GetInitialName(), "");
}

TEST_F(ZozObjectTest, NameOnlyStripsOnlyALeadingNamespace)
{
    struct Case
    {
        const char* name;
        const char* nameSpace;
        const char* expected;
    };
    const Case cases[] = {
        {"ns:foo", "ns", "foo"},        // namespace, separator, short name
        {"foo", "ns", "foo"},           // no namespace in the name: unchanged (was "oo")
        {"a:ns:foo", "ns", "a:ns:foo"}, // the namespace text elsewhere stays
        {"ns", "ns", "ns"},             // nothing after the namespace
        {"foo", "", "foo"},             // empty namespace
        {"x:y:foo", "x:y", "foo"},
    };
    RecordingObject* object = NewRecording("");
    for (const Case& c : cases) {
        object->SetName(c.name);
        object->SetNameSpace(c.nameSpace);
        EXPECT_STREQ(object->GetNameOnly(), c.expected) << c.name << " in " << c.nameSpace;
        EXPECT_STREQ(object->GetNameWithoutNameSpacePrefix(), c.name);
        EXPECT_STREQ(object->GetNameSpaceOnly(), c.nameSpace);
    }
}

TEST_F(ZozObjectTest, PrefixesAndInitialNames)
{
    RecordingObject* object = NewRecording("first");
    object->SetName("second");
    EXPECT_STREQ(object->GetInitialName(), "first");
    EXPECT_STREQ(object->GetName(), "second");
    object->SetInitialName("third");
    EXPECT_STREQ(object->GetInitialName(), "third");
    EXPECT_STREQ(object->GetName(), "third");

    EXPECT_STREQ(object->GetNameWithNameSpacePrefix(), "Rec::third");
    EXPECT_STREQ(object->GetNameSpacePrefix(), "Rec::");
    // Inherited from the parent class.
    RecordingChild* child = RecordingChild::Create(mManager, "kid");
    EXPECT_STREQ(child->GetNameWithNameSpacePrefix(), "Rec::kid");
    ZozObject* plain = ZozObject::Create(mManager, "plain");
    EXPECT_STREQ(plain->GetNameWithNameSpacePrefix(), "plain");

    EXPECT_STREQ(ZozObject::StripPrefix("Model::Arm"), "Arm");
    EXPECT_STREQ(ZozObject::StripPrefix("Arm"), "Arm");
    EXPECT_STREQ(ZozObject::StripPrefix(ZozString("a::b::c")), "b::c");
    EXPECT_STREQ(ZozObject::RemovePrefix("a:b::c"), "c");
    EXPECT_STREQ(ZozObject::RemovePrefix("abc"), "abc");
}

TEST_F(ZozObjectTest, NameSpaceArrayIsLastPartFirst)
{
    RecordingObject* object = NewRecording("n");
    object->SetNameSpace("a:b:c");
    ZozArray<ZozString*> parts = object->GetNameSpaceArray(':');
    ASSERT_EQ(parts.GetCount(), 3);
    EXPECT_STREQ(*parts[0], "c");
    EXPECT_STREQ(*parts[2], "a");
    ZozArrayDelete(parts);
}

TEST_F(ZozObjectTest, FlagsAndSelection)
{
    RecordingObject* object = NewRecording("a");
    object->SetSelected(true);
    EXPECT_TRUE(object->GetSelected());
    EXPECT_TRUE(object->GetObjectFlags(ZozObject::EObjectFlag(ZozObject::eSelected | ZozObject::eSystem)));
    object->SetObjectFlags(ZozObject::eSavable, false);
    EXPECT_EQ(object->GetAllObjectFlags(), 0x29u);
    object->SetSelected(false);
    EXPECT_FALSE(object->GetObjectFlags(ZozObject::eSelected));
}

TEST_F(ZozObjectTest, UserDataKeepsOneRecordPerKey)
{
    RecordingObject* object = NewRecording("a");
    int one = 1, two = 2;
    object->SetUserDataPtr(7, &one);
    object->SetUserDataPtr(8, nullptr);
    object->SetUserDataPtr(7, &two);
    EXPECT_EQ(object->GetUserDataPtr(7), &two);
    EXPECT_EQ(object->GetUserDataPtr(8), nullptr);
    EXPECT_EQ(object->GetUserDataPtr(9), nullptr);
}

TEST_F(ZozObjectTest, PropertiesInheritFromTheClassTemplate)
{
    RecordingObject* a = NewRecording("a");
    RecordingObject* b = NewRecording("b");
    EXPECT_EQ(a->Weight.Get(), 1.0);
    a->Weight.Set(5.0);
    EXPECT_EQ(a->Weight.Get(), 5.0);
    EXPECT_EQ(b->Weight.Get(), 1.0);
    EXPECT_EQ(a->GetFlatPropertyCount(), 3);
    EXPECT_TRUE(a->GetClassRootProperty().IsValid());

    EXPECT_TRUE(a->ResetProperties());
    EXPECT_EQ(a->Weight.Get(), 1.0);
}

TEST_F(ZozObjectTest, LastInstanceDropsTheClassTemplateAndTheNextBuildsANewOne)
{
    RecordingObject* object = NewRecording("a");
    ZozPropertyHandle* templateRoot = RecordingObject::ClassId.GetRootClassDefaultPropertyHandle();
    ASSERT_NE(templateRoot, nullptr);
    EXPECT_TRUE(templateRoot->Valid());
    EXPECT_EQ(RecordingObject::ClassId.GetInstanceRef(), 1);
    object->Destroy();
    EXPECT_FALSE(templateRoot->Valid());
    EXPECT_EQ(RecordingObject::ClassId.GetInstanceRef(), 0);

    object = NewRecording("b");
    EXPECT_TRUE(templateRoot->Valid());
    EXPECT_EQ(object->Weight.Get(), 1.0);
    EXPECT_EQ(object->Caption.Get(), ZozString("none"));
}

TEST_F(ZozObjectTest, CopyActsOnlyBetweenObjectsOfExactlyOneClass)
{
    RecordingObject* source = NewRecording("source");
    source->SetNameSpace("ns");
    source->Weight.Set(3.0);
    source->Caption.Set(ZozString("copied"));
    RecordingObject* target = NewRecording("target");
    RecordingObject* referenced = NewRecording("referenced");
    source->Target.Set(referenced);

    target->Copy(*source);
    EXPECT_STREQ(target->GetName(), "source");
    EXPECT_STREQ(target->GetNameSpaceOnly(), "ns");
    EXPECT_EQ(target->Weight.Get(), 3.0);
    EXPECT_EQ(target->Caption.Get(), ZozString("copied"));
    // Object references are not copied.
    EXPECT_EQ(target->Target.Get(), nullptr);
    EXPECT_TRUE(*target == *source);

    RecordingChild* child = RecordingChild::Create(mManager, "child");
    child->Weight.Set(9.0);
    target->Copy(*child);
    EXPECT_EQ(target->Weight.Get(), 3.0);
    EXPECT_FALSE(target->Copyable(*child));
    EXPECT_FALSE(target->Copyable(*target));
}

TEST_F(ZozObjectTest, EqualityComparesValuesByNameAndTypeIgnoringReferences)
{
    RecordingObject* a = NewRecording("a");
    RecordingObject* b = NewRecording("b");
    EXPECT_TRUE(*a == *b);
    b->Weight.Set(2.0);
    EXPECT_TRUE(*a != *b);
    a->Weight.Set(2.0);
    a->Target.Set(b);
    EXPECT_TRUE(*a == *b);

    // Same properties added in another order: found by name and data type.
    ZozProperty::Create(a, ZozIntDT, "x");
    ZozProperty::Create(a, ZozIntDT, "y").Set(4);
    ZozProperty::Create(b, ZozIntDT, "y").Set(4);
    ZozProperty::Create(b, ZozIntDT, "x");
    EXPECT_TRUE(*a == *b);
    RecordingChild* child = RecordingChild::Create(mManager, "c");
    EXPECT_FALSE(*child == *a);
}

TEST_F(ZozObjectTest, ClonesAreCopiesOrReferences)
{
    RecordingObject* source = NewRecording("source");
    source->Weight.Set(4.0);
    EXPECT_EQ(source->Clone(ZozObject::ECloneType(2)), nullptr);

    ZozObject* copy = source->Clone(ZozObject::eDeepClone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<RecordingObject*>(copy)->Weight.Get(), 4.0);
    EXPECT_FALSE(copy->IsAReferenceTo());

    ZozObject* reference = source->Clone(ZozObject::eReferenceClone);
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->IsAReferenceTo());
    EXPECT_EQ(reference->GetReferenceTo(), source);
    EXPECT_EQ(source->GetReferencedByCount(), 1);
    EXPECT_EQ(source->GetReferencedBy(0), reference);
    source->Weight.Set(6.0);
    EXPECT_EQ(static_cast<RecordingObject*>(reference)->Weight.Get(), 6.0); // inherits from the source's page
    reference->Destroy();
    EXPECT_FALSE(source->IsReferencedBy());
}

TEST_F(ZozObjectTest, SettingAPropertyEmitsTheChangedEvent)
{
    struct Handler : ZozEventHandler
    {
        int GetHandledEventTypeId() const override { return ZozObjectPropertyChanged::GetClassTypeId(); }
        void HandleEvent(const ZozEventBase& event) override
        {
            mNames.push_back(static_cast<const ZozObjectPropertyChanged&>(event).mProperty.GetName().Buffer());
        }
        std::vector<std::string> mNames;
    };
    RecordingObject* object = NewRecording("a");
    Handler* handler = new Handler;
    object->AddListener(handler);
    object->Weight.Set(1.0); // the template's value while inheriting: nothing stored, nothing told
    object->Weight.Set(2.0);
    object->Caption.Get();
    ASSERT_EQ(handler->mNames.size(), 1u);
    EXPECT_EQ(handler->mNames[0], "Weight");
    EXPECT_STREQ(ZozObjectPropertyChanged(object->Weight).GetEventName(), "ZozObjectPropertyChanged");

    // Set request, set, get, in that order.
    std::vector<int> types;
    for (const RecordingObject::PropertyRecord& record : object->mProperties)
        types.push_back(record.mType);
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1, 2}));
    object->Destroy(); // takes the handler with it
}

TEST_F(ZozObjectTest, RefusedPropertyAccessChangesNothing)
{
    RecordingObject* object = NewRecording("a");
    object->mRefuseSet = true;
    EXPECT_FALSE(object->Weight.ZozProperty::Set(3.0));
    object->mRefuseSet = false;
    object->mRefuseGet = true;
    EXPECT_EQ(object->Weight.Get(), 0.0);
    object->mRefuseGet = false;
    EXPECT_EQ(object->Weight.Get(), 1.0);
}

TEST_F(ZozObjectTest, UrlNeedsAUrlProperty)
{
    RecordingObject* object = NewRecording("a");
    EXPECT_FALSE(object->SetUrl("/x.png"));
    EXPECT_STREQ(object->GetUrl(), "");
    ZozProperty::Create(object, ZozUrlDT, "Url");
    EXPECT_TRUE(object->SetUrl("/x.png"));
    EXPECT_STREQ(object->GetUrl(), "/x.png");
}

TEST_F(ZozObjectTest, MessagesGoToTheManagersEmitter)
{
    struct Listener : ZozMessageListener
    {
        void ReceiveLogMessage(ZozMessage* message) override
        {
            ZozString text;
            message->Get("Text", text);
            mTexts.push_back(text.Buffer());
        }
        std::vector<std::string> mTexts;
    } listener;
    mManager->GetMessageEmitter().AddListener(&listener);
    RecordingObject* object = NewRecording("a");
    ZozMessage* message = ZozMessage::Create("ZozLogMsg:Info");
    message->Add("Text", "hello");
    object->EmitMessage(message); // the emitter owns and destroys it
    ASSERT_EQ(listener.mTexts.size(), 1u);
    EXPECT_EQ(listener.mTexts[0], "hello");
    mManager->GetMessageEmitter().RemoveListener(&listener);

    EXPECT_STREQ(object->Localize("id", "fallback"), "fallback");
    EXPECT_STREQ(object->Localize("id"), "id");
}

namespace {

// Counts the calls and answers as told.
class CountingPeripheral : public ZozPeripheral
{
public:
    bool Reset() override { return true; }
    bool UnloadContentOf(ZozObject*) override
    {
        ++mUnloads;
        return mAgrees;
    }
    bool LoadContentOf(ZozObject*) override
    {
        ++mLoads;
        return mAgrees;
    }
    bool CanUnloadContentOf(ZozObject*) override { return true; }
    bool CanLoadContentOf(ZozObject*) override { return true; }
    void InitializeConnectionsOf(ZozObject*) override {}
    void UninitializeConnectionsOf(ZozObject*) override {}

    int mLoads = 0;
    int mUnloads = 0;
    bool mAgrees = true;
};

} // namespace

TEST_F(ZozObjectTest, ContentUnloadHonoursTheLockCount)
{
    CountingPeripheral peripheral;
    RecordingObject* object = NewRecording("a");
    EXPECT_EQ(object->ContentUnload(), 0); // no peripheral
    EXPECT_EQ(object->ContentLoad(), 0);

    object->mPeripheral = &peripheral;
    object->ContentIncrementLockCount();
    EXPECT_EQ(object->ContentUnload(), 0); // 2 -> 1, content stays
    EXPECT_EQ(peripheral.mUnloads, 0);
    peripheral.mAgrees = false;
    EXPECT_EQ(object->ContentUnload(), 0); // the peripheral refuses
    EXPECT_TRUE(object->ContentIsLoaded());
    peripheral.mAgrees = true;
    EXPECT_EQ(object->ContentUnload(), 1);
    EXPECT_FALSE(object->ContentIsLoaded());
    EXPECT_EQ(object->mContentClears, 1);
    EXPECT_EQ(object->ContentUnload(), 2);

    EXPECT_EQ(object->ContentLoad(), 1);
    EXPECT_TRUE(object->ContentIsLoaded());
    EXPECT_EQ(object->ContentLoad(), 2);
    EXPECT_EQ(peripheral.mLoads, 1);
    EXPECT_EQ(object->ContentDecrementLockCount(), 1);
    EXPECT_EQ(object->ContentDecrementLockCount(), 0);
    EXPECT_EQ(object->ContentDecrementLockCount(), 0);
    object->mPeripheral = nullptr;
}

// The object sources of a class collected in one pass are what the filtered count and fetch by index give: in
// connection order, duplicates kept, properties and objects of other classes left out.
TEST_F(ZozObjectTest, SourceObjectsCollectedAsCountedAndFetched)
{
    RecordingObject* container = NewRecording("container");
    std::vector<RecordingObject*> members;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "member" + std::to_string(i);
        members.push_back(i % 3 == 0 ? RecordingChild::Create(mManager, name.c_str())
                                     : RecordingObject::Create(mManager, name.c_str()));
    }
    for (size_t i = 0; i < members.size(); ++i)
        ASSERT_TRUE(container->mRootProperty.ConnectSrcObject(members[(i * 7) % members.size()]));
    ASSERT_TRUE(container->mRootProperty.ConnectSrcObject(members[3]));
    ZozProperty property = ZozProperty::Create(members[1], ZozIntDT, "Linked", "");
    ASSERT_TRUE(container->mRootProperty.ConnectSrcProperty(property));
    for (const ZozClassId& classId : {RecordingChild::ClassId, RecordingObject::ClassId, ZozObject::ClassId}) {
        const ZozCriteria criteria = ZozCriteria::ObjectType(classId);
        // Collected first, before the count makes a view of the long list.
        ZozArray<ZozObject*> got;
        const int collected = container->mRootProperty.GetSrcObjects(criteria, got);
        std::vector<ZozObject*> expected;
        for (int i = 0, count = container->mRootProperty.GetSrcObjectCount(criteria); i < count; ++i)
            expected.push_back(container->mRootProperty.GetSrcObject(criteria, i));
        ASSERT_EQ(collected, int(expected.size()));
        ASSERT_EQ(got.GetCount(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(got[int(i)], expected[i]) << classId.GetName() << " " << i;
    }
    ZozArray<ZozObject*> none;
    EXPECT_EQ(ZozProperty().GetSrcObjects(ZozCriteria::ObjectType(RecordingObject::ClassId), none), 0);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(ZozObjectTest, CreateInAContainerConnectsToItsRoot)
{
    RecordingObject* container = NewRecording("container");
    RecordingObject* child = NewRecording("child", container);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(container->mRootProperty.IsConnectedSrcObject(child));
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(), 1);
    EXPECT_EQ(RecordingObject::Create(static_cast<ZozObject*>(nullptr), "x"), nullptr);
    EXPECT_EQ(RecordingObject::Create(static_cast<ZozManager*>(nullptr), "x"), nullptr);

    // Destroying cuts every connection of the object.
    child->Destroy();
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(), 0);
}

// The connect protocol as objects see it: both owners, the source's first, at every step.
TEST_F(ZozObjectTest, ConnectDstSendsEveryStepToBothOwnersSourceFirst)
{
    RecordingObject* src = NewRecording("src");
    RecordingObject* dst = NewRecording("dst");
    EXPECT_TRUE(src->mRootProperty.ConnectDstObject(dst));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(dst->ConnectTypes(), (std::vector<int>{0, 1, 2}));
    for (const RecordingObject::ConnectRecord& record : src->mConnects) {
        EXPECT_EQ(record.mDirection, 1);
        EXPECT_EQ(record.mSrc, src->mRootProperty);
        EXPECT_EQ(record.mDst, dst->mRootProperty);
    }

    src->mConnects.clear();
    dst->mConnects.clear();
    EXPECT_TRUE(dst->mRootProperty.DisconnectSrcObject(src));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(dst->ConnectTypes(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(src->mConnects[0].mDirection, 0);
}

TEST_F(ZozObjectTest, RefusedConnectAndDisconnectChangeNothing)
{
    RecordingObject* src = NewRecording("src");
    RecordingObject* dst = NewRecording("dst");
    src->mRefuseConnectRequest = true;
    EXPECT_FALSE(dst->mRootProperty.ConnectSrcObject(src));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{0}));
    EXPECT_TRUE(dst->mConnects.empty()); // the source refused before the destination was asked
    EXPECT_FALSE(dst->mRootProperty.IsConnectedSrcObject(src));

    src->mRefuseConnectRequest = false;
    dst->mRefuseConnectRequest = true;
    src->mConnects.clear();
    EXPECT_FALSE(dst->mRootProperty.ConnectSrcObject(src));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{0}));
    EXPECT_EQ(dst->ConnectTypes(), (std::vector<int>{0}));

    dst->mRefuseConnectRequest = false;
    ASSERT_TRUE(dst->mRootProperty.ConnectSrcObject(src));
    src->mRefuseDisconnectRequest = true;
    src->mConnects.clear();
    EXPECT_FALSE(dst->mRootProperty.DisconnectSrcObject(src));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{3}));
    EXPECT_TRUE(dst->mRootProperty.IsConnectedSrcObject(src));
    src->mRefuseDisconnectRequest = false;
}

TEST_F(ZozObjectTest, FailedConnectSendsNoConnectedOrDisconnected)
{
    RecordingObject* src = NewRecording("src");
    RecordingObject* dst = NewRecording("dst");
    // Nothing to disconnect: the handle fails, so no done event.
    EXPECT_FALSE(dst->mRootProperty.DisconnectSrcObject(src));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{3, 4}));
    EXPECT_EQ(dst->ConnectTypes(), (std::vector<int>{3, 4}));

    // Connecting to an invalid property: the owner side is asked and told it is connecting, never connected.
    src->mConnects.clear();
    EXPECT_FALSE(src->mRootProperty.ConnectDst(ZozProperty()));
    EXPECT_EQ(src->ConnectTypes(), (std::vector<int>{0, 1}));
}

using zudavi_test::NewOfClass;

TEST_F(ZozObjectTest, DocumentSpreadsToEverythingBelowWhenTheDocumentConnects)
{
    ZozObject* document = NewOfClass(*mManager, "ZozDocument", "doc");
    ASSERT_NE(document, nullptr);
    RecordingObject* top = NewRecording("top");
    RecordingObject* below = NewRecording("below", top);
    RecordingObject* referenced = NewRecording("referenced");
    top->Target.Set(referenced); // a source of a property below the root
    EXPECT_EQ(top->GetDocument(), nullptr);

    ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(top));
    EXPECT_EQ(ZozObjectOf(top->GetDocument()), document);
    EXPECT_EQ(ZozObjectOf(below->GetDocument()), document);
    EXPECT_EQ(ZozObjectOf(referenced->GetDocument()), document);
    EXPECT_EQ(ZozObjectOf(top->GetRootDocument()), document);
    EXPECT_EQ(ZozObjectOf(document->GetRootDocument()), document);

    // Created inside an object that is in a document: it joins the document.
    RecordingObject* late = NewRecording("late", below);
    EXPECT_EQ(ZozObjectOf(late->GetDocument()), document);

    top->SetDocument(nullptr);
    EXPECT_EQ(top->GetDocument(), nullptr);
    EXPECT_EQ(ZozObjectOf(below->GetDocument()), document);
}

TEST_F(ZozObjectTest, ConnectingFromTheObjectsSideAdoptsNoDocument)
{
    ZozObject* document = NewOfClass(*mManager, "ZozDocument", "doc");
    RecordingObject* top = NewRecording("top");
    RecordingObject* below = NewRecording("below", top);
    ASSERT_TRUE(top->mRootProperty.ConnectDstObject(document));
    EXPECT_EQ(ZozObjectOf(top->GetDocument()), document);
    EXPECT_EQ(below->GetDocument(), nullptr);
}

TEST_F(ZozObjectTest, AnObjectStaysInItsFirstDocument)
{
    ZozObject* first = NewOfClass(*mManager, "ZozDocument", "first");
    ZozObject* second = NewOfClass(*mManager, "ZozDocument", "second");
    RecordingObject* object = NewRecording("object", first);
    object->SetDocument(ZozObjectAs<ZozDocument>(second));
    EXPECT_EQ(ZozObjectOf(object->GetDocument()), first);
    EXPECT_FALSE(object->mRootProperty.IsConnectedDstObject(second));
}

TEST_F(ZozObjectTest, RootDocumentOfNestedDocuments)
{
    ZozObject* outer = NewOfClass(*mManager, "ZozScene", "outer");
    ZozObject* inner = NewOfClass(*mManager, "ZozDocument", "inner", outer);
    RecordingObject* object = NewRecording("object", inner);
    EXPECT_EQ(ZozObjectOf(object->GetDocument()), inner);
    EXPECT_EQ(ZozObjectOf(object->GetRootDocument()), outer);
    EXPECT_EQ(ZozObjectOf(object->GetScene()), nullptr); // the scene is not a direct destination
    EXPECT_EQ(ZozObjectOf(inner->GetScene()), outer);
    RecordingObject* loose = NewRecording("loose");
    EXPECT_EQ(loose->GetRootDocument(), nullptr);
}

TEST_F(ZozObjectTest, ClassIdentityOfBuiltInObjects)
{
    ZozObject* node = NewOfClass(*mManager, "ZozNode", "arm");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetNameWithNameSpacePrefix(), "Model::arm");
    ZozObject* mesh = NewOfClass(*mManager, "ZozMesh", "m");
    EXPECT_STREQ(mesh->GetNameWithNameSpacePrefix(), "Geometry::m");
    EXPECT_STREQ(mesh->GetTypeName(), "Mesh");
    ZozObject* settings = NewOfClass(*mManager, "ZozGlobalSettings", "g");
    EXPECT_STREQ(settings->GetNameWithNameSpacePrefix(), "g");
    EXPECT_EQ(ZozObject::Create(mManager, "base")->GetClassId(), ZozObject::ClassId);
}

namespace {

bool AcceptsNamedB(const ZozImplementationFilter&, ZozObject& implementation)
{
    return implementation.GetName()[0] == 'b';
}

} // namespace

TEST_F(ZozObjectTest, ImplementationsAreDestinationsOfTheRoot)
{
    RecordingObject* object = NewRecording("shader user");
    ZozObject* a = NewOfClass(*mManager, "ZozImplementation", "a");
    ZozObject* b = NewOfClass(*mManager, "ZozImplementation", "b");
    ZozObject* other = NewOfClass(*mManager, "ZozImplementation", "other");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(object->AddImplementation(ZozObjectAs<ZozImplementation>(a)));
    EXPECT_TRUE(object->AddImplementation(ZozObjectAs<ZozImplementation>(b)));
    object->mRootProperty.ConnectDstObject(NewRecording("not an implementation"));
    EXPECT_EQ(object->GetImplementationCount(), 2);
    EXPECT_EQ(ZozObjectOf(object->GetImplementation(1)), b);
    EXPECT_EQ(object->GetImplementation(2), nullptr);

    EXPECT_FALSE(object->SetDefaultImplementation(ZozObjectAs<ZozImplementation>(other)));
    EXPECT_TRUE(object->SetDefaultImplementation(ZozObjectAs<ZozImplementation>(b)));
    EXPECT_EQ(ZozObjectOf(object->GetDefaultImplementation()), b);

    // With a filter: only accepted ones count, in destination order.
    const ZozImplementationFilter* filter = reinterpret_cast<const ZozImplementationFilter*>(object);
    {
        ZozObjectServices services;
        services.mImplementationFilterAccepts = AcceptsNamedB;
        zudavi_test::ZozScopedServices<ZozObjectServices> scoped(services);
        EXPECT_EQ(object->GetImplementationCount(filter), 1);
        EXPECT_EQ(ZozObjectOf(object->GetImplementation(0, filter)), b);
        EXPECT_EQ(object->GetImplementation(1, filter), nullptr);
    }

    EXPECT_TRUE(object->RemoveImplementation(ZozObjectAs<ZozImplementation>(b)));
    EXPECT_FALSE(object->HasDefaultImplementation());
    EXPECT_EQ(object->GetImplementationCount(), 1);
}

namespace zudavi_test {

struct Mixin
{
    virtual ~Mixin() = default;
    int mPadding = 0;
};

// Breaks the layout the object casts rely on: ZozObject is not the first base.
class ObjectSecond : public Mixin, public ZozObject
{
    ZOZOBJECT_DECLARE(ObjectSecond, ZozObject)

protected:
    ObjectSecond(ZozManager& manager, const char* name) : ZozObject(manager, name) {}
};

ZOZOBJECT_IMPLEMENT(ObjectSecond)

} // namespace zudavi_test

#ifndef NDEBUG
TEST_F(ZozObjectTest, AClassWithZozObjectNotFirstIsRefusedAtItsFirstObject)
{
    EXPECT_DEATH(zudavi_test::ObjectSecond::Allocate(*mManager, "second", nullptr), "sFirstBase");
}
#endif

namespace {

// Declares "First" and "Second", in the order sSwapped says, and "Extra" only when sExtra says: later instances
// of a class need not declare what the first did in the same order.
class ShiftingObject : public ZozObject
{
    ZOZOBJECT_DECLARE(ShiftingObject, ZozObject)

public:
    void ConstructProperties(bool forceSet) override
    {
        ParentClass::ConstructProperties(forceSet);
        if (sExtra)
            Extra.StaticInit(this, "Extra", ZozDoubleDT, 9.0, forceSet);
        if (sSwapped) {
            Second.StaticInit(this, "Second", ZozDoubleDT, 2.0, forceSet);
            First.StaticInit(this, "First", ZozDoubleDT, 1.0, forceSet);
        } else {
            First.StaticInit(this, "First", ZozDoubleDT, 1.0, forceSet);
            Second.StaticInit(this, "Second", ZozDoubleDT, 2.0, forceSet);
        }
    }

    ZozPropertyT<double> First;
    ZozPropertyT<double> Second;
    ZozPropertyT<double> Extra;
    static inline bool sSwapped = false;
    static inline bool sExtra = false;

protected:
    ShiftingObject(ZozManager& manager, const char* name) : ZozObject(manager, name) {}
};

ZOZOBJECT_IMPLEMENT(ShiftingObject)

} // namespace

// Every member binds to the property of its own name, however the later instances order their declarations.
TEST_F(ZozObjectTest, LaterInstancesBindEveryDeclarationByName)
{
    if (!mManager->FindClass("ShiftingObject").IsValid())
        ShiftingObject::ClassId =
            mManager->Internal_RegisterZozClass("ShiftingObject", ZozObject::ClassId, ShiftingObject::Allocate);
    struct Case
    {
        bool mSwapped;
        bool mExtra;
    };
    const Case kCases[] = {{false, false}, {true, false}, {false, true}, {true, true}, {false, false}};
    ShiftingObject::sSwapped = false;
    ShiftingObject::sExtra = false;
    ShiftingObject* first =
        static_cast<ShiftingObject*>(mManager->CreateNewObjectFromClassId(ShiftingObject::ClassId, "first"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "swapped " << c.mSwapped << " extra " << c.mExtra);
        ShiftingObject::sSwapped = c.mSwapped;
        ShiftingObject::sExtra = c.mExtra;
        auto* object =
            static_cast<ShiftingObject*>(mManager->CreateNewObjectFromClassId(ShiftingObject::ClassId, "later"));
        EXPECT_STREQ(object->First.GetNameAsCStr(), "First");
        EXPECT_STREQ(object->Second.GetNameAsCStr(), "Second");
        EXPECT_EQ(object->First.Get(), 1.0);
        EXPECT_EQ(object->Second.Get(), 2.0);
        EXPECT_EQ(object->First.GetPropertyHandle().GetId(), first->First.GetPropertyHandle().GetId());
        EXPECT_EQ(object->Second.GetPropertyHandle().GetId(), first->Second.GetPropertyHandle().GetId());
        if (c.mExtra) {
            EXPECT_STREQ(object->Extra.GetNameAsCStr(), "Extra");
            EXPECT_EQ(object->Extra.Get(), 9.0);
            EXPECT_TRUE(object->Extra.GetFlag(ZozPropertyFlags::eStatic));
        }
        object->Destroy();
    }
    first->Destroy();
    ShiftingObject::sSwapped = false;
    ShiftingObject::sExtra = false;
}

// A declaration taken by position marks its property static as one searched for does: through the template when
// the template holds the flag, with an override of the instance's own when the template's flag was cleared.
TEST_F(ZozObjectTest, ADeclarationByPositionReadsStaticAsASearchedOneDoes)
{
    if (!mManager->FindClass("ShiftingObject").IsValid())
        ShiftingObject::ClassId =
            mManager->Internal_RegisterZozClass("ShiftingObject", ZozObject::ClassId, ShiftingObject::Allocate);
    ShiftingObject::sSwapped = false;
    ShiftingObject::sExtra = false;
    auto make = [&](const char* name) {
        return static_cast<ShiftingObject*>(mManager->CreateNewObjectFromClassId(ShiftingObject::ClassId, name));
    };
    ShiftingObject* first = make("first");
    ShiftingObject* later = make("later");
    for (ZozProperty* property : {&later->First, &later->Second}) {
        EXPECT_TRUE(property->GetFlag(ZozPropertyFlags::eStatic)) << property->GetNameAsCStr();
        EXPECT_EQ(property->GetFlagInheritType(ZozPropertyFlags::eStatic), ZozPropertyFlags::eInherited);
    }
    EXPECT_EQ(later->mRootProperty.GetPropertyHandle().GetPage()->GetOwnEntry(later->First.GetPropertyHandle().GetId()),
              nullptr);

    // The template no longer says static for "First": the next instance says it for itself, and "Second" still
    // reads it from the template.
    ZozProperty templateFirst(later->GetClassRootProperty().GetPropertyHandle().Find("First", true));
    ASSERT_TRUE(templateFirst.IsValid());
    ASSERT_TRUE(templateFirst.ModifyFlag(ZozPropertyFlags::eStatic, false));
    ShiftingObject* third = make("third");
    EXPECT_TRUE(third->First.GetFlag(ZozPropertyFlags::eStatic));
    EXPECT_EQ(third->First.GetFlagInheritType(ZozPropertyFlags::eStatic), ZozPropertyFlags::eOverridden);
    EXPECT_TRUE(third->Second.GetFlag(ZozPropertyFlags::eStatic));
    EXPECT_EQ(third->Second.GetFlagInheritType(ZozPropertyFlags::eStatic), ZozPropertyFlags::eInherited);
    // An instance made before keeps reading the template.
    EXPECT_FALSE(later->First.GetFlag(ZozPropertyFlags::eStatic));
    third->Destroy();
    later->Destroy();
    first->Destroy();
}

namespace {

// The plain rules of documents, kept beside the engine: each object's document destinations in order (its
// document is the first), and its links to other objects (root to root, or an object as source of a property).
struct DocumentModel
{
    struct Link
    {
        int mSource;
        bool mToRoot;
    };
    std::vector<std::vector<int>> mDocuments; // per object, document numbers in destination order
    std::vector<std::vector<Link>> mLinks;    // per object, the objects that are its sources

    int DocumentOf(int object) const { return mDocuments[object].empty() ? -1 : mDocuments[object].front(); }
    // An object that joins (or is already in) a document hands it on to every source that is in none.
    void Spread(int object, int document)
    {
        for (const Link& link : mLinks[object])
            if (DocumentOf(link.mSource) < 0) {
                mDocuments[link.mSource].push_back(document);
                Spread(link.mSource, document);
            }
    }
};

} // namespace

TEST_F(ZozObjectTest, DocumentsFollowTheirRulesUnderRandomConnectsLeavesAndMoves)
{
    constexpr int kObjects = 9;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        ZozObject* documents[2] = {NewOfClass(*mManager, "ZozDocument", "a"),
                                   NewOfClass(*mManager, "ZozDocument", "b")};
        ASSERT_NE(documents[0], nullptr);
        ASSERT_NE(documents[1], nullptr);
        std::vector<RecordingObject*> objects;
        for (int i = 0; i < kObjects; ++i)
            objects.push_back(NewRecording("o"));
        DocumentModel model;
        model.mDocuments.resize(kObjects);
        model.mLinks.resize(kObjects);
        unsigned state = seed * 2654435761u;
        auto next = [&state](unsigned bound) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % bound;
        };
        for (int step = 0; step < 160; ++step) {
            const int x = int(next(kObjects));
            const int y = int(next(kObjects));
            const int d = int(next(2));
            switch (next(6)) {
            case 0:
            case 1: { // y becomes a source of x's root, or of x's Weight property
                const bool toRoot = next(2) == 0;
                if (toRoot && x == y)
                    break;
                ZozProperty& destination = toRoot ? objects[x]->mRootProperty : objects[x]->Weight;
                ASSERT_TRUE(destination.ConnectSrcObject(objects[y]));
                model.mLinks[x].push_back({y, toRoot});
                // Only a connection between roots, made by the destination, hands the destination's document on;
                // a source already in that document hands it on below again.
                const int document = model.DocumentOf(x);
                if (toRoot && document >= 0 && (model.DocumentOf(y) < 0 || model.DocumentOf(y) == document)) {
                    if (model.DocumentOf(y) < 0)
                        model.mDocuments[y].push_back(document);
                    model.Spread(y, document);
                }
                break;
            }
            case 2: // a property source: the document never goes through it
                objects[x]->Caption.ConnectSrcProperty(objects[y]->Weight);
                break;
            case 3: // a link goes
                if (!model.mLinks[x].empty()) {
                    const size_t at = next(unsigned(model.mLinks[x].size()));
                    const DocumentModel::Link link = model.mLinks[x][at];
                    ZozProperty& destination = link.mToRoot ? objects[x]->mRootProperty : objects[x]->Weight;
                    ASSERT_TRUE(destination.DisconnectSrcObject(objects[link.mSource]));
                    // The first of the pair's entries goes; which one is alike for the model.
                    model.mLinks[x].erase(model.mLinks[x].begin() + long(at));
                }
                break;
            case 4: { // x leaves its document
                objects[x]->SetDocument(nullptr);
                if (!model.mDocuments[x].empty())
                    model.mDocuments[x].erase(model.mDocuments[x].begin());
                break;
            }
            default: { // document d takes x in; a member is refused
                std::vector<int>& held = model.mDocuments[x];
                const bool member = std::find(held.begin(), held.end(), d) != held.end();
                EXPECT_EQ(documents[d]->mRootProperty.ConnectSrcObject(objects[x]), !member);
                if (!member) {
                    held.push_back(d);
                    if (model.DocumentOf(x) == d)
                        model.Spread(x, d);
                }
                break;
            }
            }
            for (int i = 0; i < kObjects; ++i) {
                const int expected = model.DocumentOf(i);
                EXPECT_EQ(ZozObjectOf(objects[i]->GetDocument()), expected < 0 ? nullptr : documents[expected])
                    << "seed " << seed << " step " << step << " object " << i;
                for (int k = 0; k < 2; ++k) {
                    int entries = 0;
                    for (int j = 0; j < objects[i]->mRootProperty.GetDstObjectCount(); ++j)
                        entries += objects[i]->mRootProperty.GetDstObject(j) == documents[k];
                    const std::vector<int>& held = model.mDocuments[i];
                    EXPECT_EQ(entries, int(std::count(held.begin(), held.end(), k)))
                        << "seed " << seed << " step " << step << " object " << i << " document " << k;
                }
            }
        }
        for (RecordingObject* object : objects)
            object->Destroy();
        documents[0]->Destroy();
        documents[1]->Destroy();
    }
}

// Owners whose ConnectNotify is ZozObject's are told only of the one step it acts on; an override is told of every
// step, whatever the class of the other end.
TEST_F(ZozObjectTest, ConnectStepsHeardFollowTheClassThatDeclaresConnectNotify)
{
    constexpr uint32_t kBase = ZozConnectNotifyBit(ZozConnectEvent::eConnected, ZozConnectEvent::eOnDestination, false);
    static_assert(ZozConnectNotifyStepsOf<ZozObject>() == kBase);
    static_assert(ZozConnectNotifyStepsOf<RecordingObject>() == kZozConnectNotifyAll);
    static_assert(ZozConnectNotifyStepsOf<RecordingChild>() == kZozConnectNotifyAll);
    static_assert(ZozConnectNotifyType(ZozConnectEvent::eConnecting) ==
                  (ZozConnectNotifyBit(ZozConnectEvent::eConnecting, ZozConnectEvent::eOnDestination, false) |
                   ZozConnectNotifyBit(ZozConnectEvent::eConnecting, ZozConnectEvent::eOnDestination, true) |
                   ZozConnectNotifyBit(ZozConnectEvent::eConnecting, ZozConnectEvent::eOnSource, false) |
                   ZozConnectNotifyBit(ZozConnectEvent::eConnecting, ZozConnectEvent::eOnSource, true)));

    ZozObject* plain = ZozObject::Create(mManager, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetConnectNotifySteps(), kBase);
    EXPECT_EQ(NewRecording("recording")->GetConnectNotifySteps(), kZozConnectNotifyAll);
    EXPECT_EQ(NewOfClass(*mManager, "RecordingChild", "child")->GetConnectNotifySteps(), kZozConnectNotifyAll);
}

TEST_F(ZozObjectTest, AnOverrideBesideAPlainObjectHearsEveryStepInOrder)
{
    struct Case
    {
        bool recordingIsSource;
        bool callOnSource; // ConnectDst and DisconnectDst, else ConnectSrc and DisconnectSrc
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << c.recordingIsSource << c.callOnSource);
        RecordingObject* recording = NewRecording("recording");
        ZozObject* plain = ZozObject::Create(mManager, "plain");
        ZozObject* src = c.recordingIsSource ? static_cast<ZozObject*>(recording) : plain;
        ZozObject* dst = c.recordingIsSource ? plain : static_cast<ZozObject*>(recording);
        const int direction = c.callOnSource ? 1 : 0;

        ASSERT_TRUE(c.callOnSource ? src->mRootProperty.ConnectDstObject(dst)
                                   : dst->mRootProperty.ConnectSrcObject(src));
        EXPECT_TRUE(dst->mRootProperty.IsConnectedSrcObject(src));
        ASSERT_TRUE(c.callOnSource ? src->mRootProperty.DisconnectDstObject(dst)
                                   : dst->mRootProperty.DisconnectSrcObject(src));
        EXPECT_EQ(recording->ConnectTypes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        for (const RecordingObject::ConnectRecord& record : recording->mConnects) {
            EXPECT_EQ(record.mDirection, direction);
            EXPECT_EQ(record.mSrc, src->mRootProperty);
            EXPECT_EQ(record.mDst, dst->mRootProperty);
        }

        // A refusal by the override still stops the connect, at either end.
        recording->mRefuseConnectRequest = true;
        recording->mConnects.clear();
        EXPECT_FALSE(dst->mRootProperty.ConnectSrcObject(src));
        EXPECT_EQ(recording->ConnectTypes(), (std::vector<int>{0}));
        EXPECT_FALSE(dst->mRootProperty.IsConnectedSrcObject(src));
        recording->Destroy();
        plain->Destroy();
    }
}

// An object that owns both ends hears each step twice, as the source's owner and as the destination's.
TEST_F(ZozObjectTest, AnOwnerOfBothEndsHearsEachStepTwice)
{
    RecordingObject* recording = NewRecording("recording");
    ASSERT_TRUE(recording->Target.ConnectSrcObject(recording));
    EXPECT_EQ(recording->ConnectTypes(), (std::vector<int>{0, 0, 1, 1, 2, 2}));

    // The same through a plain object: its own property as a destination of its root joins no document.
    ZozObject* document = NewOfClass(*mManager, "ZozDocument", "doc");
    ZozObject* plain = ZozObject::Create(mManager, "plain");
    ZozProperty own = ZozProperty::Create(plain, ZozReferenceObjectDT, "Own", "");
    ASSERT_TRUE(own.IsValid());
    ASSERT_TRUE(own.ConnectSrcObject(plain));
    EXPECT_EQ(plain->GetDocument(), nullptr);
    ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(plain));
    EXPECT_EQ(ZozObjectOf(plain->GetDocument()), document);
}

TEST_F(ZozObjectTest, DocumentSpreadsThroughPlainObjects)
{
    ZozObject* document = NewOfClass(*mManager, "ZozDocument", "doc");
    ZozObject* top = ZozObject::Create(mManager, "top");
    ZozObject* below = ZozObject::Create(top, "below");
    RecordingObject* deepest = NewRecording("deepest", below);
    ZozObject* referenced = ZozObject::Create(mManager, "referenced");
    deepest->Target.Set(referenced);
    ASSERT_EQ(below->GetDocument(), nullptr);

    deepest->mConnects.clear();
    ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(top));
    for (ZozObject* object : {top, below, static_cast<ZozObject*>(deepest), referenced})
        EXPECT_EQ(ZozObjectOf(object->GetDocument()), document) << object->GetName();
    // The deepest joined through its own connect to the document, made from its side.
    EXPECT_EQ(deepest->ConnectTypes(), (std::vector<int>{0, 1, 2}));

    // Made inside a plain member: it joins; connected from its own side to a member: it does not.
    ZozObject* late = ZozObject::Create(below, "late");
    EXPECT_EQ(ZozObjectOf(late->GetDocument()), document);
    ZozObject* outside = ZozObject::Create(mManager, "outside");
    ASSERT_TRUE(outside->mRootProperty.ConnectDstObject(below));
    EXPECT_EQ(outside->GetDocument(), nullptr);
}

// The document goes to the object sources in the order of the filtered list, counted once and fetched by index at
// each step, also when a source's SetDocument changes the list, and past sources that are not objects' roots; in
// a short list and in a long one.
TEST_F(ZozObjectTest, DocumentSpreadFetchesSourcesByIndexAsTheListChanges)
{
    for (int fillers : {0, 9}) {
        SCOPED_TRACE(fillers);
        ZozObject* document = NewOfClass(*mManager, "ZozDocument", "doc");
        RecordingObject* parent = NewRecording("parent");
        RecordingObject* property = NewRecording("property");
        std::vector<std::string> joined;
        std::vector<RecordingObject*> sources;
        for (const char* name : {"a", "b", "c", "d"}) {
            RecordingObject* source = NewRecording(name, parent);
            source->mOnSetDocument = [&joined, source](ZozDocument*) { joined.push_back(source->GetName()); };
            sources.push_back(source);
            if (sources.size() == 1) // a property source between the first two
                ASSERT_TRUE(parent->mRootProperty.ConnectSrcProperty(property->Weight));
        }
        std::vector<RecordingObject*> members;
        for (int i = 0; i < fillers; ++i) {
            members.push_back(NewRecording("member"));
            ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(members.back()));
            ASSERT_TRUE(parent->mRootProperty.ConnectSrcObject(members.back()));
        }
        // b takes a out: every later source moves down one, so the walk's third step finds d and c is passed.
        sources[1]->mOnSetDocument = [&joined, &sources, parent](ZozDocument*) {
            joined.push_back("b");
            EXPECT_TRUE(parent->mRootProperty.DisconnectSrcObject(sources[0]));
        };
        ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(parent));
        EXPECT_EQ(joined, (std::vector<std::string>{"a", "b", "d"}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sources[i]->GetDocument() != nullptr, i != 2) << i;
        EXPECT_EQ(property->GetDocument(), nullptr);

        // Nothing changes on the way: only the one source without a document is told, past the property source.
        joined.clear();
        RecordingObject* late = NewRecording("late");
        late->mOnSetDocument = [&joined](ZozDocument*) { joined.push_back("late"); };
        ASSERT_TRUE(late->mRootProperty.ConnectDstObject(parent)); // from its own side: it adopts nothing
        EXPECT_EQ(late->GetDocument(), nullptr);
        parent->SetDocument(ZozObjectAs<ZozDocument>(document));
        EXPECT_EQ(joined, (std::vector<std::string>{"c", "late"}));
        EXPECT_EQ(ZozObjectOf(late->GetDocument()), document);

        for (RecordingObject* object : sources)
            object->mOnSetDocument = nullptr;
        for (RecordingObject* object : sources)
            object->Destroy();
        for (RecordingObject* object : members)
            object->Destroy();
        late->Destroy();
        property->Destroy();
        parent->Destroy();
        document->Destroy();
    }
}

// Sources already in a document, of the spreading one or another, with few destinations or many, and property
// sources that the document's root lists, are passed; the others are told in list order, fetched by index once
// one has been told.
TEST_F(ZozObjectTest, DocumentSpreadPassesSourcesAlreadyInADocument)
{
    for (bool removeOnTheWay : {false, true}) {
        SCOPED_TRACE(removeOnTheWay);
        ZozObject* document = NewOfClass(*mManager, "ZozDocument", "doc");
        ZozObject* other = NewOfClass(*mManager, "ZozDocument", "other");
        RecordingObject* parent = NewRecording("parent");
        RecordingObject* holder = NewRecording("holder");
        std::vector<RecordingObject*> made;
        std::vector<std::string> joined;
        auto source = [&](const char* name) {
            RecordingObject* object = NewRecording(name);
            object->mOnSetDocument = [&joined, object](ZozDocument*) { joined.push_back(object->GetName()); };
            made.push_back(object);
            EXPECT_TRUE(parent->mRootProperty.ConnectSrcObject(object));
            return object;
        };
        RecordingObject* inOther = source("inOther");
        ASSERT_TRUE(other->mRootProperty.ConnectSrcObject(inOther));
        // A property source listing the document's root: no object's root, so nothing is told.
        ASSERT_TRUE(parent->mRootProperty.ConnectSrcProperty(holder->Weight));
        ASSERT_TRUE(document->mRootProperty.ConnectSrcProperty(holder->Weight));
        RecordingObject* crowded = source("crowded");
        for (int i = 0; i < 9; ++i) {
            made.push_back(NewRecording("filler"));
            ASSERT_TRUE(crowded->mRootProperty.ConnectDstObject(made.back()));
        }
        ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(crowded));
        RecordingObject* bare = source("bare");
        RecordingObject* alsoBare = source("alsoBare");
        RecordingObject* inDocument = source("inDocument");
        ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(inDocument));
        RecordingObject* last = source("last");
        joined.clear();
        if (removeOnTheWay)
            bare->mOnSetDocument = [&joined, parent, inOther](ZozDocument*) {
                joined.push_back("bare");
                EXPECT_TRUE(parent->mRootProperty.DisconnectSrcObject(inOther));
            };

        ASSERT_TRUE(document->mRootProperty.ConnectSrcObject(parent));
        // Once the first is told, the sources are fetched by index: with one gone before it, the next moves
        // into the index already passed.
        EXPECT_EQ(joined, removeOnTheWay ? (std::vector<std::string>{"bare", "last"})
                                         : (std::vector<std::string>{"bare", "alsoBare", "last"}));
        EXPECT_EQ(ZozObjectOf(inOther->GetDocument()), other);
        EXPECT_EQ(holder->GetDocument(), nullptr);
        for (RecordingObject* object : {crowded, bare, inDocument, last})
            EXPECT_EQ(ZozObjectOf(object->GetDocument()), document) << object->GetName();
        EXPECT_EQ(ZozObjectOf(alsoBare->GetDocument()), removeOnTheWay ? nullptr : document);

        for (RecordingObject* object : made)
            object->mOnSetDocument = nullptr;
        for (RecordingObject* object : made)
            object->Destroy();
        holder->Destroy();
        parent->Destroy();
        document->Destroy();
        other->Destroy();
    }
}

// An object's document is its first destination that is a document's root, past destinations that are other
// objects' roots or properties of a document; alike in a short destination list and a long one.
TEST_F(ZozObjectTest, DocumentIsTheFirstDocumentRootAmongTheDestinations)
{
    for (int others : {0, 9}) {
        SCOPED_TRACE(others);
        ZozObject* first = NewOfClass(*mManager, "ZozDocument", "first");
        ZozObject* second = NewOfClass(*mManager, "ZozDocument", "second");
        RecordingObject* object = NewRecording("object");
        RecordingObject* holder = NewRecording("holder");
        ZozProperty property = ZozProperty::Create(second, ZozIntDT, "Members");
        ASSERT_TRUE(property.IsValid());
        ASSERT_TRUE(property.ConnectSrcObject(object));
        ASSERT_TRUE(object->mRootProperty.ConnectDstObject(holder));
        std::vector<RecordingObject*> more;
        for (int i = 0; i < others; ++i) {
            more.push_back(NewRecording("other"));
            ASSERT_TRUE(object->mRootProperty.ConnectDstObject(more.back()));
        }
        EXPECT_EQ(object->GetDocument(), nullptr);
        ASSERT_TRUE(object->mRootProperty.ConnectDstObject(first));
        ASSERT_TRUE(object->mRootProperty.ConnectDstObject(second));
        EXPECT_EQ(ZozObjectOf(object->GetDocument()), first);
        EXPECT_EQ(object->GetScene(), nullptr);
        ASSERT_TRUE(object->mRootProperty.DisconnectDstObject(first));
        EXPECT_EQ(ZozObjectOf(object->GetDocument()), second);
        object->Destroy();
        holder->Destroy();
        for (RecordingObject* other : more)
            other->Destroy();
        first->Destroy();
        second->Destroy();
    }
}

// Given a document, an object spreads it to its sources exactly when its own document look-up, made before, finds
// that document or finds none: alike when the document is its first destination, alone or before others, and
// when the document's runtime class fails the class tests the look-up makes.
TEST_F(ZozObjectTest, SetDocumentSpreadsWhenTheLookUpFindsTheDocumentOrNone)
{
    enum EEnd { eTarget, eOther, ePlain };
    struct Case
    {
        std::vector<EEnd> mDestinations;
        bool mTargetFails;
        bool mSpreads;
    };
    const Case cases[] = {
        {{eTarget}, false, true},          {{eTarget}, true, true},          {{eTarget, eOther}, false, true},
        {{eTarget, eOther}, true, false},  {{eTarget, ePlain}, false, true}, {{eTarget, ePlain}, true, true},
        {{eOther, eTarget}, false, false}, {{ePlain, eTarget}, false, true}, {{ePlain, eTarget}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "destinations " << c.mDestinations.size() << " first "
                                          << int(c.mDestinations[0]) << " fails " << c.mTargetFails);
        ZozObject* target = NewOfClass(*mManager, "ZozDocument", "target");
        ZozObject* other = NewOfClass(*mManager, "ZozDocument", "other");
        RecordingObject* plain = NewRecording("plain");
        RecordingObject* object = NewRecording("object");
        RecordingObject* source = NewRecording("source");
        // Linked from the object's side, so that nothing is adopted on the way.
        for (EEnd end : c.mDestinations)
            ASSERT_TRUE(object->mRootProperty.ConnectDstObject(end == eTarget  ? target
                                                               : end == eOther ? other
                                                                               : plain));
        ASSERT_TRUE(source->mRootProperty.ConnectDstObject(object));
        if (c.mTargetFails)
            target->SetRuntimeClassId(RecordingObject::ClassId);
        ZozObject* found = ZozObjectOf(object->GetDocument());
        EXPECT_EQ(found == target || !found, c.mSpreads);
        bool told = false;
        source->mOnSetDocument = [&told](ZozDocument*) { told = true; };
        object->SetDocument(ZozObjectAs<ZozDocument>(target));
        EXPECT_EQ(told, c.mSpreads);
        EXPECT_EQ(source->mRootProperty.IsConnectedDstObject(target), c.mSpreads);
        EXPECT_EQ(object->mRootProperty.GetDstObjectCount(), int(c.mDestinations.size()));
        source->mOnSetDocument = nullptr;
        target->SetRuntimeClassId(ZozClassId());
        source->Destroy();
        object->Destroy();
        plain->Destroy();
        other->Destroy();
        target->Destroy();
    }
}
