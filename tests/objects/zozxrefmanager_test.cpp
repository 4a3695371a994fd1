/*
 * Checks how references to external files become paths on disk: through named project folders,
 * through the folders of a document, and by matching the start of a file name. The tests create
 * real files below a temporary root, resolve a url and compare the out parameter, often after a
 * failure too, since it then holds a defined rest. For documents, a service hook supplies an
 * information object whose url properties decide which folders are searched before the projects.
 * Many tests add files between two lookups, so the order of those steps shows which place wins.
 */
#include "zudavi/objects/zozxrefmanager.h"

#include <optional>

#include <sys/stat.h>

#include "tests/objects/manager_fixture.h"
#include "tests/support/scoped_services.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"

using namespace zudavi;

namespace {

class XRefFolderTest : public zudavi_test::TempFolderTest
{
protected:
    // mkdir makes one level at a time, so a parent must be made before its child. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void MakeFolder(const std::string& name) const { ASSERT_EQ(mkdir(At(name).c_str(), 0700), 0) << name; }
    void Touch(const std::string& name) const { WriteFile(At(name), "x"); }
};

} // namespace

TEST(ZozXRefManagerProjects, AddUpdatesByNameAndRemoveKeepsOrder)
{
    ZozXRefManager xref;
    EXPECT_TRUE(xref.AddXRefProject("a", "/p/a/"));
    EXPECT_TRUE(xref.AddXRefProject("b", "png", "/p/b"));
    EXPECT_TRUE(xref.AddXRefProject("c", "/p//c"));
    // A known name gets the new url in its old place: the count stays 3 and "a" stays at index 0.
    EXPECT_TRUE(xref.AddXRefProject("a", "/p/a2"));
    ASSERT_EQ(xref.GetXRefProjectCount(), 3);
    EXPECT_STREQ(xref.GetXRefProjectUrl("a"), "/p/a2");
    EXPECT_STREQ(xref.GetXRefProjectUrl(2), "/p/c"); // stored cleaned

    EXPECT_TRUE(xref.RemoveXRefProject("b"));
    EXPECT_FALSE(xref.RemoveXRefProject("b"));
    // Later projects move down to close the gap: "c" goes from index 2 to 1, which makes index 2
    // the first one out of range below.
    ASSERT_EQ(xref.GetXRefProjectCount(), 2);
    EXPECT_STREQ(xref.GetXRefProjectName(0), "a");
    EXPECT_STREQ(xref.GetXRefProjectName(1), "c");

    EXPECT_EQ(xref.GetXRefProjectUrl("A"), nullptr); // names are case-sensitive
    EXPECT_EQ(xref.GetXRefProjectUrl("unknown"), nullptr);
    EXPECT_EQ(xref.GetXRefProjectName(-1), nullptr);
    EXPECT_EQ(xref.GetXRefProjectUrl(2), nullptr);

    xref.RemoveAllXRefProjects();
    EXPECT_EQ(xref.GetXRefProjectCount(), 0);
}

TEST(ZozXRefManagerProjects, WellKnownNames)
{
    EXPECT_STREQ(ZozXRefManager::sTemporaryFileProject, "TemporaryFileProject");
    EXPECT_STREQ(ZozXRefManager::sConfigurationProject, "ConfigurationProject");
    EXPECT_STREQ(ZozXRefManager::sLocalizationProject, "LocalizationProject");
    EXPECT_STREQ(ZozXRefManager::sEmbeddedFileProject, "EmbeddedFileProject");
}

TEST(ZozXRefManagerUrls, CountsUrlsOfAText)
{
    struct Case
    {
        const char* text;
        int count;
    };
    // Empty parts between bars do not count, so "|a.png|" holds one url, and null counts like an
    // empty text.
    const Case cases[] = {
        {"a.png|b.png", 2}, {"a.png||b.png", 2}, {"|a.png|", 1}, {"", 0}, {nullptr, 0}, {"a.png", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZozXRefManager::GetUrlCount(c.text), c.count) << (c.text ? c.text : "(null)");
}

TEST_F(XRefFolderTest, ProjectResolutionOfRelativeUrls)
{
    MakeFolder("P");
    MakeFolder("P/tex");
    ZozXRefManager xref;
    // This folder is never created. Being the first project, it shows that the search goes on to
    // the next one.
    xref.AddXRefProject("empty", At("nothing").c_str());
    xref.AddXRefProject("p", At("P").c_str());

    ZozString resolved;
    EXPECT_FALSE(xref.GetResolvedUrl("tex/a.png", resolved));
    EXPECT_STREQ(resolved, "a.png"); // the bare name is what is left

    // P/tex/a.png does not exist yet, so only the second try, with the folder part dropped, can
    // succeed.
    Touch("P/a.png");
    EXPECT_TRUE(xref.GetResolvedUrl("tex/a.png", resolved)); // by the bare-name retry
    EXPECT_EQ(std::string(resolved), At("P/a.png"));

    // With both files present, the full relative path wins over the bare name.
    Touch("P/tex/a.png");
    EXPECT_TRUE(xref.GetResolvedUrl("tex/a.png", resolved));
    EXPECT_EQ(std::string(resolved), At("P/tex/a.png"));

    EXPECT_TRUE(xref.GetResolvedUrl("tex", resolved)); // a folder counts
    EXPECT_EQ(std::string(resolved), At("P/tex"));
}

TEST_F(XRefFolderTest, ProjectResolutionOfAbsoluteAndNullUrls)
{
    Touch("abs.png");
    ZozXRefManager xref;
    ZozString resolved = "untouched";
    // A null url fails before the out parameter is written, unlike a missing file, whose path is
    // still handed back.
    EXPECT_FALSE(xref.GetResolvedUrl(nullptr, resolved));
    EXPECT_STREQ(resolved, "untouched");

    // The doubled slash is cleaned in the result. The overload that takes a document returns an
    // existing absolute path as it was given.
    std::string path = mRoot + "//abs.png";
    EXPECT_TRUE(xref.GetResolvedUrl(path.c_str(), resolved));
    EXPECT_EQ(std::string(resolved), At("abs.png"));
    EXPECT_FALSE(xref.GetResolvedUrl(At("missing.png").c_str(), resolved));
    EXPECT_EQ(std::string(resolved), At("missing.png"));
}

TEST_F(XRefFolderTest, FindFirstMatchingUrlByNameStartAndExtension)
{
    MakeFolder("d");
    MakeFolder("d/TexFolder.png"); // a folder never matches
    Touch("d/texture.PNG");
    Touch("d/texture.jpg");
    MakeFolder("d/sub");
    Touch("d/sub/TEXB");

    ZozString matched;
    // Case is ignored in the name start and in the extension: "Tex" with "png" finds texture.PNG.
    EXPECT_TRUE(FindFirstMatchingUrl(At("d").c_str(), "Tex", "png", matched));
    EXPECT_EQ(std::string(matched), At("d/texture.PNG"));
    EXPECT_TRUE(FindFirstMatchingUrl(At("d").c_str(), "tex", "JPG", matched));
    EXPECT_EQ(std::string(matched), At("d/texture.jpg"));
    EXPECT_FALSE(FindFirstMatchingUrl(At("d").c_str(), "Tex", "tif", matched));
    // The empty extension accepts names without one only.
    EXPECT_FALSE(FindFirstMatchingUrl(At("d").c_str(), "texture", "", matched));
    // The name start may carry a folder part: sub is entered below d, and texb is then matched
    // against TEXB.
    EXPECT_TRUE(FindFirstMatchingUrl(At("d").c_str(), "sub/texb", "", matched));
    EXPECT_EQ(std::string(matched), At("d/sub/TEXB"));
    EXPECT_FALSE(FindFirstMatchingUrl(At("missing").c_str(), "Tex", nullptr, matched));
}

TEST(ZozXRefManagerPaths, RelativePathCleansBothEnds)
{
    // The expected value comes from the path helper itself, so the check covers the cleaning of
    // /a//b/ to /a/b, whatever form the relative path takes.
    EXPECT_STREQ(XRefGetRelativePath("/a//b/", "/a/b/c/d.png"), ZozPathUtils::GetRelativePath("/a/b", "/a/b/c/d.png"));
}

namespace {

// Documents with an information object holding the three folder properties; any object stands in for the
// document, the hook tells which information object belongs to it.
class XRefDocumentTest : public XRefFolderTest
{
protected:
    void SetUp() override
    {
        XRefFolderTest::SetUp();
        mManager = ZozManager::Create();
        // The test classes must be registered before the first RecordingObject is created.
        zudavi_test::RegisterTestClasses(*mManager);
        mDocument = zudavi_test::RecordingObject::Create(mManager, "Doc");
        sInfo = zudavi_test::RecordingObject::Create(mManager, "Info");
        for (const char* name : {"DocumentUrl", "SrcDocumentUrl", "DocumentEmbeddedUrl"})
            ZozProperty::Create(sInfo, ZozUrlDT, name);
        ZozXRefManagerServices services;
        services.mGetDocumentInfo = &InfoOf;
        mServices.emplace(services);
    }
    void TearDown() override
    {
        // Teardown reverses SetUp: the service scope ends while the object InfoOf hands out still
        // exists, then the manager goes, then the folder.
        mServices.reset();
        mManager->Destroy();
        XRefFolderTest::TearDown();
    }

    // The hook receives only a document and no fixture, which is why sInfo is static. The argument
    // is ignored, so whichever document asks gets the same information object.
    static ZozObject* InfoOf(const ZozDocument*) { return sInfo; }

    ZozDocument* Document() const { return ZozObjectAs<ZozDocument>(mDocument); }
    void SetInfo(const char* name, const std::string& value)
    {
        // The name has to be one of the three properties created in SetUp.
        ZozProperty(sInfo->mRootProperty.GetPropertyHandle().Find(name, true)).Set(ZozString(value.c_str()));
    }

    ZozManager* mManager = nullptr;
    ZozObject* mDocument = nullptr;
    std::optional<zudavi_test::ZozScopedServices<ZozXRefManagerServices>> mServices;
    static inline ZozObject* sInfo = nullptr;
};

} // namespace

TEST_F(XRefDocumentTest, DocumentFolders)
{
    // Without any url set the answer is an empty text, not null, and a null document gives the
    // same.
    EXPECT_STREQ(XRefGetDocumentLastSavedUrl(Document(), false), "");
    EXPECT_STREQ(XRefGetDocumentEmbeddedUrl(nullptr), "");
    SetInfo("DocumentUrl", "/d//scene.zoz");
    SetInfo("SrcDocumentUrl", "/s/src.zoz");
    SetInfo("DocumentEmbeddedUrl", "/e/media/");
    // The flag chooses between the folder of the file and its media folder: /d//scene.zoz gives
    // /d, or /d/scene.zom/ with the trailing slash.
    EXPECT_STREQ(XRefGetDocumentLastSavedUrl(Document(), false), "/d");
    EXPECT_STREQ(XRefGetDocumentLastSavedUrl(Document(), true), "/d/scene.zom/");
    EXPECT_STREQ(XRefGetDocumentUrl(Document(), false), "/s");
    EXPECT_STREQ(XRefGetDocumentUrl(Document(), true), "/s/src.zom/");
    EXPECT_STREQ(XRefGetDocumentEmbeddedUrl(Document()), "/e/media/");

    ZozXRefManager xref;
    EXPECT_FALSE(xref.AddXRefProject(static_cast<ZozDocument*>(nullptr)));
    EXPECT_TRUE(xref.AddXRefProject(Document()));
    // The project takes the name of the document object, "Doc", and prefers the embedded folder.
    // That folder loses its trailing slash here, while the getter above returns it as stored.
    EXPECT_STREQ(xref.GetXRefProjectUrl("Doc"), "/e/media");
    SetInfo("DocumentEmbeddedUrl", "");
    // With no embedded folder, the media folder of SrcDocumentUrl takes over. The name is the
    // same, so the project is updated and the count stays 1.
    EXPECT_TRUE(xref.AddXRefProject(Document()));
    EXPECT_STREQ(xref.GetXRefProjectUrl("Doc"), "/s/src.zom");
    EXPECT_EQ(xref.GetXRefProjectCount(), 1);
}

TEST_F(XRefDocumentTest, RelativeUrlsResolveInTheDocumentFoldersFirst)
{
    MakeFolder("d");
    MakeFolder("d/scene.zom");
    MakeFolder("P");
    SetInfo("DocumentUrl", At("d/scene.zoz"));
    ZozXRefManager xref;
    xref.AddXRefProject("p", At("P").c_str());
    ZozString resolved;

    Touch("d/scene.zom/t.png");
    EXPECT_TRUE(xref.GetResolvedUrl("t.png", Document(), resolved));
    EXPECT_EQ(std::string(resolved), At("d/scene.zom/t.png"));
    Touch("d/t.png"); // the last-saved folder comes before its media folder
    EXPECT_TRUE(xref.GetResolvedUrl("t.png", Document(), resolved));
    EXPECT_EQ(std::string(resolved), At("d/t.png"));

    // Not in the document folders: the projects.
    Touch("P/only.png");
    EXPECT_TRUE(xref.GetResolvedUrl("only.png", Document(), resolved));
    EXPECT_EQ(std::string(resolved), At("P/only.png"));
    // An empty url fails and also clears the path left in resolved by the lookup before it.
    EXPECT_FALSE(xref.GetResolvedUrl("", Document(), resolved));
    EXPECT_STREQ(resolved, "");
}

TEST_F(XRefDocumentTest, AbsoluteUrlsResolveAsGivenOrRelativeToTheDocument)
{
    MakeFolder("d");
    MakeFolder("P");
    SetInfo("DocumentUrl", At("d/scene.zoz"));
    ZozXRefManager xref;
    xref.AddXRefProject("p", At("P").c_str());
    ZozString resolved;

    Touch("d/here.png");
    std::string unclean = mRoot + "/d/../d/here.png";
    EXPECT_TRUE(xref.GetResolvedUrl(unclean.c_str(), Document(), resolved));
    EXPECT_EQ(std::string(resolved), unclean); // unchanged

    // A file that moved: relative to the last-saved folder it is sub/moved.png, found in the project.
    MakeFolder("P/sub");
    Touch("P/sub/moved.png");
    EXPECT_TRUE(xref.GetResolvedUrl(At("d/sub/moved.png").c_str(), Document(), resolved));
    EXPECT_EQ(std::string(resolved), At("P/sub/moved.png"));

    std::string missing = At("d/missing.png");
    // Neither the path itself nor missing.png in the project exists. The result is the absolute
    // url as given, not the relative form tried on the way.
    EXPECT_FALSE(xref.GetResolvedUrl(missing.c_str(), Document(), resolved));
    EXPECT_EQ(std::string(resolved), missing);
    EXPECT_FALSE(xref.GetResolvedUrl(missing.c_str(), nullptr, resolved));
    EXPECT_EQ(std::string(resolved), missing);
}

TEST_F(XRefDocumentTest, FirstMatchingUrlInDocumentFoldersThenProjects)
{
    MakeFolder("d");
    MakeFolder("P");
    SetInfo("SrcDocumentUrl", At("d/scene.zoz"));
    ZozXRefManager xref;
    xref.AddXRefProject("p", At("P").c_str());
    Touch("P/texture.PNG");
    ZozString matched;
    // The document folder d exists but has no match yet, so the project is reached. The extension
    // works with a dot, as here, or without one, as below.
    EXPECT_TRUE(xref.GetFirstMatchingUrl("Tex", ".png", Document(), matched));
    EXPECT_EQ(std::string(matched), At("P/texture.PNG"));
    // Both folders now hold a match for "Tex", and the document folder wins.
    Touch("d/tex2.png");
    EXPECT_TRUE(xref.GetFirstMatchingUrl("Tex", "png", Document(), matched));
    EXPECT_EQ(std::string(matched), At("d/tex2.png"));
    // An absolute name start brings its own folder, so neither document nor project is needed. The
    // null extension accepts any, here PNG.
    EXPECT_TRUE(xref.GetFirstMatchingUrl(At("P/TEXT").c_str(), nullptr, nullptr, matched));
    EXPECT_EQ(std::string(matched), At("P/texture.PNG"));
    EXPECT_FALSE(xref.GetFirstMatchingUrl(nullptr, nullptr, Document(), matched));
    EXPECT_FALSE(xref.GetFirstMatchingUrl("Tex", "jpg", Document(), matched));
}

TEST_F(XRefDocumentTest, UrlsOfAProperty)
{
    ZozProperty urls = ZozProperty::Create(mDocument, ZozUrlDT, "Urls");
    // Of the four parts two are empty, which leaves a//b.png at index 0, read back cleaned, and
    // /c.png at index 1. An index past the end gives an empty text.
    urls.Set(ZozString("a//b.png||/c.png|"));
    EXPECT_EQ(ZozXRefManager::GetUrlCount(urls), 2);
    EXPECT_STREQ(ZozXRefManager::GetUrl(urls, 0), "a/b.png");
    EXPECT_STREQ(ZozXRefManager::GetUrl(urls, 1), "/c.png");
    EXPECT_STREQ(ZozXRefManager::GetUrl(urls, 2), "");
    EXPECT_TRUE(ZozXRefManager::IsRelativeUrl(urls, 0));
    EXPECT_FALSE(ZozXRefManager::IsRelativeUrl(urls, 1));
}

TEST_F(XRefDocumentTest, PropertyUrlsResolveAgainstTheOwnersDocument)
{
    MakeFolder("d");
    Touch("d/tex.png");
    SetInfo("DocumentUrl", At("d/scene.zoz"));
    // A real ZozDocument, unlike mDocument: the lookup starts from a property alone and has to
    // reach the document through the object that owns it.
    ZozObject* document = zudavi_test::NewOfClass(*mManager, "ZozDocument", "doc");
    ZozObject* texture = zudavi_test::RecordingObject::Create(document, "texture");
    ASSERT_NE(ZozObjectOf(texture->GetDocument()), nullptr);
    ZozProperty url = ZozProperty::Create(texture, ZozUrlDT, "FileName");
    url.Set(ZozString("other.png|tex.png"));

    // No project is added to this manager, so only the folder of DocumentUrl can supply the match.
    ZozXRefManager& xref = mManager->GetXRefManager();
    ZozString resolved;
    EXPECT_TRUE(xref.GetResolvedUrl(url, 1, resolved));
    EXPECT_EQ(std::string(resolved), At("d/tex.png"));
    EXPECT_FALSE(xref.GetResolvedUrl(url, 0, resolved));
    EXPECT_STREQ(resolved, "other.png");
}
