// The row-name index must answer exactly what the page's own search answers, for every class's built-in
// properties and for properties made on an instance, whatever case or order they come in.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "zudavi/fileio/zozpropertynameindex.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertyinfo.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozsymbol.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznull.h"

using namespace zudavi;

namespace {

class PropertyNameIndexTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    // The names right under the root, and variants of them that differ by case, by a tail or by a path.
    static std::vector<std::string> QueriesFor(const ZozObject& object)
    {
        std::vector<std::string> queries = {"", "User", "user", "Missing", "A|B"};
        const ZozPropertyPage* page = object.mRootProperty.GetPropertyHandle().GetPage();
        for (int id = page->NextChild(0, 0); id != -1; id = page->NextChild(0, id)) {
            std::string name = page->GetName(id);
            queries.push_back(name);
            std::string upper = name, lower = name;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            queries.push_back(upper);
            queries.push_back(lower);
            queries.push_back(name + "x");
            queries.push_back(name + "|" + name);
        }
        return queries;
    }

    static void ExpectSameAnswers(ZozPropertyNameIndex& index, const ZozObject& object, const char* what)
    {
        const ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
        for (const std::string& query : QueriesFor(object)) {
            const ZozPropertyHandle expected = root.Find(query.c_str(), "|", true);
            const ZozPropertyHandle found = index.Find(root, query.c_str());
            EXPECT_EQ(found.GetPage(), expected.GetPage()) << what << " '" << query << "'";
            EXPECT_EQ(found.GetId(), expected.GetId()) << what << " '" << query << "'";
        }
    }

    ZozManager* mManager = nullptr;
};

TEST_F(PropertyNameIndexTest, AnswersAsThePageSearchForEveryClass)
{
    ZozPropertyNameIndex index;
    int classes = 0;
    for (ZozClassId id = mManager->GetNextZozClass(ZozClassId()); id.IsValid(); id = mManager->GetNextZozClass(id)) {
        ZozObject* first = mManager->CreateNewObjectFromClassId(id, "first");
        if (!first)
            continue;
        ZozObject* second = mManager->CreateNewObjectFromClassId(id, "second");
        ASSERT_NE(second, nullptr) << id.GetName();
        ++classes;
        const char* name = id.GetName();
        ExpectSameAnswers(index, *first, name);
        ExpectSameAnswers(index, *second, name);

        // Made as a reader makes them: told to the index, or not.
        const ZozPropertyHandle root = second->mRootProperty.GetPropertyHandle();
        const char* made[] = {"User", "user", "User", "USER"};
        for (int i = 0; i < 4; ++i) {
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            ZozProperty property = ZozProperty::Create(second, i % 2 ? ZozIntDT : ZozDoubleDT, made[i], "", false);
            if (i != 3)
                index.NoteCreated(root, property.GetPropertyHandle(), stamp);
            ExpectSameAnswers(index, *second, name);
        }
        // A second property under a built-in name, and a limit on a built-in one (its description then lives
        // on the instance's page, over the class's).
        const ZozPropertyPage* page = root.GetPage();
        const int builtIn = page->NextChild(0, 0);
        if (builtIn != -1) {
            const std::string builtInName = page->GetName(builtIn);
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            ZozProperty again = ZozProperty::Create(second, ZozDoubleDT, builtInName.c_str(), "", false);
            index.NoteCreated(root, again.GetPropertyHandle(), stamp);
            ExpectSameAnswers(index, *second, name);
            ZozProperty(ZozPropertyHandle(root.GetPage(), builtIn)).SetLabel("Changed");
            ZozProperty(ZozPropertyHandle(root.GetPage(), builtIn)).SetMinLimit(1.0);
            ExpectSameAnswers(index, *second, name);
        }
        // In a creation batch the page's name cache answers.
        ZozPropertyHandle(root).BeginCreateOrFindProperty();
        ExpectSameAnswers(index, *second, name);
        ZozPropertyHandle(root).EndCreateOrFindProperty();
        ExpectSameAnswers(index, *first, name);
        second->Destroy();
        first->Destroy();
    }
    EXPECT_GT(classes, 50);
}

// A reader's searches alternate between an object and its attribute, with other pages now and then: what the
// index keeps for the pages it searched last must follow properties made (told or not), limits set, a third
// page searched in between, and objects destroyed and made again, perhaps at the same address.
TEST_F(PropertyNameIndexTest, FollowsChangesWhileAlternatingBetweenPages)
{
    ZozPropertyNameIndex index;
    ZozObject* node = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node");
    ZozObject* null = mManager->CreateNewObjectFromClassId(ZozNull::ClassId, "null");
    ZozObject* other = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "other");
    ASSERT_TRUE(node && null && other);
    for (int round = 0; round < 24; ++round) {
        ZozObject* target = round % 2 ? null : node;
        const ZozPropertyHandle root = target->mRootProperty.GetPropertyHandle();
        ExpectSameAnswers(index, *node, "node");
        ExpectSameAnswers(index, *null, "null");
        const std::string name = "Row" + std::to_string(round % 5);
        const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
        ZozProperty made = ZozProperty::Create(target, ZozDoubleDT, name.c_str(), "", false);
        if (round % 3 != 0)
            index.NoteCreated(root, made.GetPropertyHandle(), stamp);
        ExpectSameAnswers(index, *target, "made");
        if (round % 4 == 1)
            ExpectSameAnswers(index, *other, "other");
        if (round % 4 == 2)
            made.SetMinLimit(1.0);
        ExpectSameAnswers(index, *node, "node");
        ExpectSameAnswers(index, *null, "null");
        if (round % 6 == 5) {
            null->Destroy();
            null = mManager->CreateNewObjectFromClassId(ZozNull::ClassId, "null");
            ASSERT_NE(null, nullptr);
        }
    }
    other->Destroy();
    null->Destroy();
    node->Destroy();
}

// A creation told with the name made for the search before it (its hash kept) is found as one told without it,
// also for names the index does not answer itself (a path, made under the root whole).
TEST_F(PropertyNameIndexTest, CreationsToldWithTheirSearchNameAnswerAsThePage)
{
    ZozPropertyNameIndex told, plain;
    ZozObject* node = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node");
    ZozObject* twin = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "twin");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(twin, nullptr);
    const char* made[] = {"User0", "User1", "Lcl Translation", "A|B", "User0", "Deep|Path|Name"};
    for (const char* name : made) {
        for (ZozObject* object : {node, twin}) {
            ZozPropertyNameIndex& index = object == node ? told : plain;
            const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
            const ZozPropertyNameIndex::Name search = ZozPropertyNameIndex::MakeName(name);
            EXPECT_EQ(index.Find(root, search).GetId(), root.Find(name, "|", true).GetId()) << name;
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            ZozProperty property = ZozProperty::Create(object, ZozDoubleDT, name, "", false);
            ASSERT_TRUE(property.IsValid()) << name;
            if (object == node)
                index.NoteCreated(root, property.GetPropertyHandle(), stamp, search);
            else
                index.NoteCreated(root, property.GetPropertyHandle(), stamp);
        }
        ExpectSameAnswers(told, *node, name);
        ExpectSameAnswers(plain, *twin, name);
    }
    twin->Destroy();
    node->Destroy();
}

// What the index listed for an object's page at an earlier stamp is kept while the page's descriptions stand:
// values and flags written over the class's add entries without descriptions. A property made without telling
// the index, one destroyed, and a child made under a class property each change the descriptions, and every
// answer after each step is the page's own.
TEST_F(PropertyNameIndexTest, KeepsItsListThroughOverridesAndNotThroughNewDescriptions)
{
    ZozPropertyNameIndex index;
    ZozNode* node = static_cast<ZozNode*>(mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node"));
    ASSERT_NE(node, nullptr);
    const ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
    ZozProperty user;
    const std::function<void()> steps[] = {
        [&] { node->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0)); },
        [&] { node->Visibility.ModifyFlag(ZozPropertyFlags::eHidden, true); },
        [&] {
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            user = ZozProperty::Create(node, ZozDoubleDT, "User", "", false);
            index.NoteCreated(root, user.GetPropertyHandle(), stamp);
        },
        [&] { node->LclRotation.Set(ZozDouble3(4.0, 5.0, 6.0)); },
        [&] { ZozProperty::Create(node, ZozIntDT, "Untold", "", false); },
        [&] { node->LclScaling.Set(ZozDouble3(2.0, 2.0, 2.0)); },
        [&] { ZozProperty::Create(node->LclTranslation, ZozDoubleDT, "Child", "", false); },
        [&] { node->Visibility.ModifyFlag(ZozPropertyFlags::eHidden, false); },
        [&] { ASSERT_TRUE(user.Destroy()); },
        [&] { node->LclTranslation.Set(ZozDouble3(0.0, 0.0, 0.0)); },
        [&] { ZozProperty::Create(node, ZozDoubleDT, "User", "", false); },
    };
    int step = 0;
    for (const std::function<void()>& change : steps) {
        ExpectSameAnswers(index, *node, ("before step " + std::to_string(step)).c_str());
        change();
        ExpectSameAnswers(index, *node, ("after step " + std::to_string(step)).c_str());
        EXPECT_EQ(index.Find(root, "Untold").GetId(), root.Find("Untold", "|", true).GetId()) << step;
        EXPECT_EQ(index.Find(root, "User").GetId(), root.Find("User", "|", true).GetId()) << step;
        ++step;
    }
    node->Destroy();
}

// A told write of one property keeps the index's list only while that property's own entry holds no description
// that the list lacks: values and flags written over the class's, told, and writes that give the entry a
// description of another name or take a listed one away, each told as a write of the one property. Every answer
// after each step is the page's own.
TEST_F(PropertyNameIndexTest, WritesToldOfOnePropertyAnswerAsThePage)
{
    ZozPropertyNameIndex index;
    ZozNode* node = static_cast<ZozNode*>(mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node"));
    ASSERT_NE(node, nullptr);
    const ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
    ZozPropertyPage* page = root.GetPage();
    ZozProperty user;
    const auto idOf = [](const ZozProperty& property) { return property.GetPropertyHandle().GetId(); };
    // Each step gives the id it wrote, told with the stamp from before it, or -1 for a step not told.
    const std::function<int()> steps[] = {
        [&] {
            node->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
            return idOf(node->LclTranslation);
        },
        [&] {
            node->Visibility.ModifyFlag(ZozPropertyFlags::eHidden, true);
            return idOf(node->Visibility);
        },
        [&] {
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            user = ZozProperty::Create(node, ZozDoubleDT, "User", "", false);
            index.NoteCreated(root, user.GetPropertyHandle(), stamp);
            return -1;
        },
        [&] {
            user.Set(4.0);
            return idOf(user);
        },
        [&] {
            // A write told right after a creation that was not: the index's list is older than the write's stamp.
            ZozProperty::Create(node, ZozIntDT, "Untold", "", false);
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            node->LclRotation.Set(ZozDouble3(7.0, 8.0, 9.0));
            index.NoteWritten(root, idOf(node->LclRotation), stamp);
            return -1;
        },
        [&] {
            node->LclRotation.Set(ZozDouble3(4.0, 5.0, 6.0));
            return idOf(node->LclRotation);
        },
        [&] {
            // The class's description overridden on the node under another name.
            ZozPropertyInfo* info = page->ChangePropertyItemState(
                static_cast<const ZozPropertyInfo*>(nullptr), idOf(node->LclScaling), ZozPropertyFlags::eOverridden);
            EXPECT_NE(info, nullptr);
            if (info)
                info->mName = ZozStringSymbol("Renamed");
            return idOf(node->LclScaling);
        },
        [&] {
            node->LclScaling.Set(ZozDouble3(2.0, 2.0, 2.0));
            return idOf(node->LclScaling);
        },
        [&] {
            const int id = idOf(user);
            EXPECT_TRUE(user.Destroy());
            return id;
        },
        [&] {
            node->Visibility.ModifyFlag(ZozPropertyFlags::eHidden, false);
            return idOf(node->Visibility);
        },
    };
    int step = 0;
    for (const std::function<int()>& write : steps) {
        ExpectSameAnswers(index, *node, ("before step " + std::to_string(step)).c_str());
        const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
        const int id = write();
        if (id >= 0)
            index.NoteWritten(root, id, stamp);
        ExpectSameAnswers(index, *node, ("after step " + std::to_string(step)).c_str());
        for (const char* name : {"User", "Untold", "Renamed", "Lcl Scaling"})
            EXPECT_EQ(index.Find(root, name).GetId(), root.Find(name, "|", true).GetId()) << step << " " << name;
        ++step;
    }
    node->Destroy();
}

// The ZOZ 6 reader tells the index of a quiet node's pivot update as a write of QuaternionInterpolate alone: the
// update must leave the node's described entries as they were, and every answer after it must be the page's own,
// for a node of class values, one that holds the property's value itself and one with a property made before.
TEST_F(PropertyNameIndexTest, PivotUpdateToldAsOneWriteAnswersAsThePage)
{
    const auto described = [](const ZozPropertyPage& page) {
        std::string list;
        page.VisitOwnDescribedEntries(
            [](int id, const ZozPropertyEntry& entry, void* context) {
                const char* name = entry.mInfo->mName.GetText();
                *static_cast<std::string*>(context) +=
                    std::to_string(id) + " " + (name ? name : "") + " " + std::to_string(entry.mParentId) + "\n";
            },
            &list);
        return list;
    };
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        ZozPropertyNameIndex index;
        ZozNode* node = static_cast<ZozNode*>(mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node"));
        ASSERT_NE(node, nullptr);
        const ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
        if (kind == 1)
            node->QuaternionInterpolate.Set(eQuatInterpSlerp);
        ExpectSameAnswers(index, *node, "before the creation");
        if (kind == 2) {
            const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
            ZozProperty user = ZozProperty::Create(node, ZozDoubleDT, "User", "", false);
            index.NoteCreated(root, user.GetPropertyHandle(), stamp);
        }
        ExpectSameAnswers(index, *node, "before the update");
        const std::string before = described(*root.GetPage());
        const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
        node->UpdatePivotsAndLimitsFromProperties();
        index.NoteWritten(root, node->QuaternionInterpolate.GetPropertyHandle().GetId(), stamp);
        EXPECT_EQ(described(*root.GetPage()), before);
        ExpectSameAnswers(index, *node, "after the update");
        node->Destroy();
    }
}

// The symbol of a name is the one interning its text makes, for names that share slots and come back after
// others took their slot, and for names longer than a slot keeps.
TEST_F(PropertyNameIndexTest, SymbolsAreTheInternedTexts)
{
    ZozPropertyNameIndex index;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("Name" + std::to_string(i % 150) + (i % 3 ? "" : "x"));
    // Names about as long as a slot keeps, and longer.
    for (size_t length : {46, 47, 48, 49, 80})
        names.push_back(std::string(length, 'L'));
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : names) {
            const ZozStringSymbol symbol = index.SymbolOf(ZozPropertyNameIndex::MakeName(name.c_str()));
            EXPECT_TRUE(symbol == ZozStringSymbol(name.c_str())) << name;
            EXPECT_STREQ(symbol.GetText(), name.c_str());
        }
    }
}

} // namespace
