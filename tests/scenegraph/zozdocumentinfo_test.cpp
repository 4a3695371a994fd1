/*
 * Checks the document info object: which properties it builds and in what order, how its thumbnail
 * link behaves, and what copying and clearing do to its values. The fixture makes a fresh
 * ZozDocumentInfo under mManager before each test, and the tests drive it through its properties
 * and plain string members. A thumbnail is a connected object and not a stored value, so those
 * checks look at source counts and returned pointers.
 */
#include "tests/scenegraph/scene_fixture.h"

#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

using namespace zudavi;

namespace {

class DocumentInfoTest : public zudavi_test::SceneTest
{
protected:
    void SetUp() override
    {
        // The base set up runs first, because the info object is created under the mManager it
        // provides.
        SceneTest::SetUp();
        mInfo = ZozDocumentInfo::Create(mManager, "info");
    }
    ZozDocumentInfo* mInfo = nullptr;
};

} // namespace

TEST_F(DocumentInfoTest, PropertiesInPageOrder)
{
    // One expected property: its path from the root with the levels joined by a bar, its type
    // name, and two flags that are compared one by one.
    struct Row
    {
        const char* name;
        const char* type;
        bool isStatic;
        bool notSavable;
    };
    const Row kRows[] = {
        {"DocumentUrl", "Url", true, false},
        {"SrcDocumentUrl", "Url", true, false},
        {"Original", "Compound", false, false},
        {"Original|ApplicationVendor", "KString", true, false},
        {"Original|ApplicationName", "KString", true, false},
        {"Original|ApplicationVersion", "KString", true, false},
        {"Original|DateTime_GMT", "DateTime", true, false},
        {"Original|FileName", "KString", true, false},
        {"LastSaved", "Compound", false, false},
        {"LastSaved|ApplicationVendor", "KString", true, false},
        {"LastSaved|ApplicationName", "KString", true, false},
        {"LastSaved|ApplicationVersion", "KString", true, false},
        {"LastSaved|DateTime_GMT", "DateTime", true, false},
        {"DocumentEmbeddedUrl", "Url", true, true},
        {"SceneThumbnail", "object", true, true},
    };
    const ZozPropertyHandle& root = mInfo->mRootProperty.GetPropertyHandle();
    size_t row = 0;
    // The walk goes depth first, a compound before its members: row 2 is Original, rows 3 to 7 are
    // its five members, and row 8 is LastSaved. Moving or adding a property in the class needs the
    // same change in kRows.
    for (ZozPropertyHandle p = root.GetFirstDescendent(); p.Valid(); p = root.GetNextDescendent(p), ++row) {
        // Ends the test before kRows is read past its end, should the object have more properties
        // than the table.
        ASSERT_LT(row, std::size(kRows));
        ZozProperty property(p);
        const Row& r = kRows[row];
        EXPECT_STREQ(property.GetHierarchicalName(), r.name);
        EXPECT_STREQ(property.GetPropertyDataType().GetName(), r.type) << r.name;
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eStatic), r.isStatic) << r.name;
        EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eNotSavable), r.notSavable) << r.name;
    }
    // The opposite case: a walk that ends too early leaves row below the table's 15 entries.
    EXPECT_EQ(row, std::size(kRows));
    EXPECT_FALSE(mInfo->Original_DateTime_GMT.Get().isValid());
    EXPECT_STREQ(mInfo->mTitle, "");
    EXPECT_EQ(mInfo->GetSceneThumbnail(), nullptr);
}

TEST_F(DocumentInfoTest, ThumbnailIsTheOnlySource)
{
    ZozThumbnail* first = ZozThumbnail::Create(mManager, "first");
    ZozThumbnail* second = ZozThumbnail::Create(mManager, "second");
    EXPECT_TRUE(mInfo->SetSceneThumbnail(first));
    EXPECT_EQ(mInfo->GetSceneThumbnail(), first);
    EXPECT_TRUE(mInfo->SetSceneThumbnail(second));
    EXPECT_EQ(mInfo->GetSceneThumbnail(), second);
    // Two thumbnails were set in turn and one source remains, so setting replaces the earlier link
    // and does not add to it.
    EXPECT_EQ(mInfo->SceneThumbnail.GetSrcObjectCount(), 1);
    EXPECT_EQ(mInfo->SceneThumbnail.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    // A null thumbnail fails and leaves the property without source.
    EXPECT_FALSE(mInfo->SetSceneThumbnail(nullptr));
    EXPECT_EQ(mInfo->SceneThumbnail.GetSrcObjectCount(), 0);
    // An object of another class is not a thumbnail.
    mInfo->SceneThumbnail.ConnectSrcObject(ZozObject::Create(mManager, "plain"));
    // The plain object was connected straight to the property, past the setter, so the getter
    // itself has to check the class of what it finds.
    EXPECT_EQ(mInfo->GetSceneThumbnail(), nullptr);
}

TEST_F(DocumentInfoTest, ClearKeepsTheDocumentUrls)
{
    mInfo->DocumentUrl.Set(ZozString("/a/scene.zoz"));
    mInfo->SrcDocumentUrl.Set(ZozString("/b/source.zoz"));
    mInfo->DocumentEmbeddedUrl.Set(ZozString("/a/scene.zom/"));
    mInfo->Original_ApplicationName.Set(ZozString("Maker"));
    mInfo->Original_FileName.Set(ZozString("source.zoz"));
    mInfo->Original_DateTime_GMT.Set(ZozDateTime(1, 2, 2020, 3, 4, 5, 6));
    mInfo->LastSaved_ApplicationVersion.Set(ZozString("7"));
    mInfo->LastSaved_DateTime_GMT.Set(ZozDateTime(1, 2, 2021, 3, 4, 5, 6));
    mInfo->mTitle = "Title";
    mInfo->mAuthor = "Author";
    mInfo->mComment = "Comment";
    ZozThumbnail* thumbnail = ZozThumbnail::Create(mManager, "thumb");
    mInfo->SetSceneThumbnail(thumbnail);

    // The copy is taken before Clear, while the source still holds its values and its thumbnail
    // link. Without that link the null check on the copy would prove nothing.
    ZozDocumentInfo* copy = ZozDocumentInfo::Create(mManager, "copy");
    copy->Copy(*mInfo);
    EXPECT_STREQ(copy->mAuthor, "Author");
    EXPECT_STREQ(copy->Original_ApplicationName.Get(), "Maker");
    // Reference properties are not copied.
    EXPECT_EQ(copy->GetSceneThumbnail(), nullptr);

    mInfo->Clear();
    EXPECT_STREQ(mInfo->DocumentUrl.Get(), "/a/scene.zoz");
    EXPECT_STREQ(mInfo->SrcDocumentUrl.Get(), "/b/source.zoz");
    // Unlike the two URLs above, the embedded one is emptied. It is also the URL that the property
    // table marks as not savable.
    EXPECT_STREQ(mInfo->DocumentEmbeddedUrl.Get(), "");
    EXPECT_STREQ(mInfo->Original_ApplicationName.Get(), "");
    EXPECT_STREQ(mInfo->Original_FileName.Get(), "");
    EXPECT_FALSE(mInfo->Original_DateTime_GMT.Get().isValid());
    EXPECT_STREQ(mInfo->LastSaved_ApplicationVersion.Get(), "");
    EXPECT_FALSE(mInfo->LastSaved_DateTime_GMT.Get().isValid());
    EXPECT_STREQ(mInfo->mTitle, "");
    EXPECT_STREQ(mInfo->mAuthor, "");
    EXPECT_STREQ(mInfo->mComment, "");
    EXPECT_EQ(mInfo->GetSceneThumbnail(), nullptr);
    // Detached, not destroyed.
    EXPECT_STREQ(thumbnail->GetName(), "thumb");
}
