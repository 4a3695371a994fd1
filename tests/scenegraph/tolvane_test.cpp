/*
 * Tests Tolvane, the library document of the scene graph, both on its own and through the library
 * tree a manager hands out. The fixture supplies a fresh manager for each test; its scene goes
 * unused here. A library keeps its system flag and its localization prefix as properties of its
 * document info, so getters and setters follow whichever info is attached. The prefix in turn
 * names the localization manager, which the library makes on first request and then keeps.
 */
#include "tests/scenegraph/scene_fixture.h"

#include "zudavi/objects/zozlocalizationmanager.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"

using namespace zudavi;

namespace {

class LibraryTest : public zudavi_test::SceneTest
{
};

} // namespace

TEST_F(LibraryTest, ManagerLibrariesNest)
{
    Tolvane* root = mManager->GetRootLibrary();
    Tolvane* system = mManager->GetSystemLibraries();
    Tolvane* user = mManager->GetUserLibraries();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Zoz Libraries");
    EXPECT_STREQ(system->GetName(), "Zoz System Libraries");
    EXPECT_STREQ(user->GetName(), "Zoz User   Libraries");
    // Sub-libraries are indexed in a fixed order, system before user; index 2 is one past the end
    // and gives null.
    ASSERT_EQ(root->GetSubLibraryCount(), 2);
    EXPECT_EQ(root->GetSubLibrary(0), system);
    EXPECT_EQ(root->GetSubLibrary(1), user);
    EXPECT_EQ(root->GetSubLibrary(2), nullptr);
    EXPECT_TRUE(root->IsMember(system));
    EXPECT_TRUE(root->IsMember(user));
    EXPECT_EQ(root->GetMemberCount(), 2);
    EXPECT_EQ(system->GetParentLibrary(), root);
    EXPECT_EQ(user->GetDocument(), root);
    EXPECT_EQ(root->GetParentLibrary(), nullptr);
    // This flag sits on the object itself and is separate from IsSystemLibrary, which is read from
    // the document info. The user library carries it too.
    for (Tolvane* library : {root, system, user})
        EXPECT_TRUE(library->GetObjectFlags(ZozObject::eSystem));
}

TEST_F(LibraryTest, FlagsLiveOnTheDocumentInfo)
{
    Tolvane* library = Tolvane::Create(mManager, "lib");
    ZozDocumentInfo* info = library->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    ZozProperty system(info->mRootProperty.GetPropertyHandle().Find("SystemLibrary", true));
    ZozProperty prefix(info->mRootProperty.GetPropertyHandle().Find("LocalizationPrefix", true));
    ASSERT_TRUE(system.IsValid());
    ASSERT_TRUE(prefix.IsValid());
    EXPECT_FALSE(system.Get<bool>());
    EXPECT_STREQ(prefix.Get<ZozString>(), "");
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_STREQ(library->LocalizationBaseNamePrefix(), "ZOZASSET");

    library->SystemLibrary(true);
    EXPECT_TRUE(library->IsSystemLibrary());
    library->LocalizationBaseNamePrefix("assets/MYLIB");
    EXPECT_STREQ(library->LocalizationBaseNamePrefix(), "assets/MYLIB");
    library->LocalizationBaseNamePrefix("");
    EXPECT_STREQ(library->LocalizationBaseNamePrefix(), "ZOZASSET");

    // A new info lacks both properties: the setters create them.
    ZozDocumentInfo* fresh = ZozDocumentInfo::Create(mManager, "fresh");
    mManager->UnregisterObject(fresh);
    library->SetDocumentInfo(fresh);
    // The flag was true on the old info and reads false after the swap, which shows that the
    // library holds no copy of it.
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_STREQ(library->LocalizationBaseNamePrefix(), "ZOZASSET");
    library->SystemLibrary(true);
    EXPECT_TRUE(library->IsSystemLibrary());

    // Without document info nothing is read or written.
    library->Clear();
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_STREQ(library->LocalizationBaseNamePrefix(), "");
    library->SystemLibrary(true);
    library->LocalizationBaseNamePrefix("X");
    EXPECT_FALSE(library->IsSystemLibrary());
}

TEST_F(LibraryTest, SubLibrariesAreLibrarySources)
{
    Tolvane* parent = Tolvane::Create(mManager, "parent");
    Tolvane* child = Tolvane::Create(mManager, "child");
    // A plain object inside the parent is not a library, so the count below stays at 1 and index 0
    // is the child, although the asset was made first.
    ZozObject::Create(parent, "asset");
    EXPECT_TRUE(parent->AddSubLibrary(child));
    EXPECT_EQ(parent->GetSubLibraryCount(), 1);
    EXPECT_EQ(parent->GetSubLibrary(0), child);
    EXPECT_EQ(child->GetParentLibrary(), parent);
    // Removal undoes both directions of the link: the parent's count drops to 0 and the child's
    // parent becomes null.
    EXPECT_TRUE(parent->RemoveSubLibrary(child));
    EXPECT_EQ(parent->GetSubLibraryCount(), 0);
    EXPECT_EQ(child->GetParentLibrary(), nullptr);
    EXPECT_FALSE(parent->AddSubLibrary(nullptr));
}

TEST_F(LibraryTest, LocalizeFallsBackToTheObjectsAnswer)
{
    Tolvane* library = Tolvane::Create(mManager, "library");
    // Comparing with the manager's answer for the same id and fallback keeps the test free of the
    // exact text.
    EXPECT_STREQ(library->Localize("no such id", "fallback"), mManager->Localize("no such id", "fallback"));
    ZozLocalizationManager& localization = library->GetLocalizationManager();
    EXPECT_EQ(&library->GetLocalizationManager(), &localization); // made once
    EXPECT_STREQ(localization.GetLocalizationBaseNamePrefix().Buffer(), "ZOZASSET");
    EXPECT_TRUE(localization.GetLocalizationRepositoryFolder().IsEmpty()); // no file found

    // Only the prefix's last component names the library's files.
    Tolvane* other = Tolvane::Create(mManager, "other");
    // A second library is used because the first has already made its localization manager. The
    // prefix is set before this one's first request, and strings/MyAssets is cut to MyAssets.
    other->LocalizationBaseNamePrefix("strings/MyAssets");
    EXPECT_STREQ(other->GetLocalizationManager().GetLocalizationBaseNamePrefix().Buffer(), "MyAssets");
}
