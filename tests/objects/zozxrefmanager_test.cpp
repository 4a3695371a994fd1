#include "zudavi/objects/zozxrefmanager.h"

#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "zudavi/base/zozpathutils.h"

using namespace zudavi;

namespace {

class XRefFolderTest : public zudavi_test::TempFolderTest
{
protected:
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
    EXPECT_TRUE(xref.AddXRefProject("a", "/p/a2"));
    ASSERT_EQ(xref.GetXRefProjectCount(), 3);
    EXPECT_STREQ(xref.GetXRefProjectUrl("a"), "/p/a2");
    EXPECT_STREQ(xref.GetXRefProjectUrl(2), "/p/c"); // stored cleaned

    EXPECT_TRUE(xref.RemoveXRefProject("b"));
    EXPECT_FALSE(xref.RemoveXRefProject("b"));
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
    xref.AddXRefProject("empty", At("nothing").c_str());
    xref.AddXRefProject("p", At("P").c_str());

    ZozString resolved;
    EXPECT_FALSE(xref.GetResolvedUrl("tex/a.png", resolved));
    EXPECT_STREQ(resolved, "a.png"); // the bare name is what is left

    Touch("P/a.png");
    EXPECT_TRUE(xref.GetResolvedUrl("tex/a.png", resolved)); // by the bare-name retry
    EXPECT_EQ(std::string(resolved), At("P/a.png"));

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
    EXPECT_FALSE(xref.GetResolvedUrl(nullptr, resolved));
    EXPECT_STREQ(resolved, "untouched");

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
    EXPECT_TRUE(FindFirstMatchingUrl(At("d").c_str(), "Tex", "png", matched));
    EXPECT_EQ(std::string(matched), At("d/texture.PNG"));
    EXPECT_TRUE(FindFirstMatchingUrl(At("d").c_str(), "tex", "JPG", matched));
    EXPECT_EQ(std::string(matched), At("d/texture.jpg"));
    EXPECT_FALSE(FindFirstMatchingUrl(At("d").c_str(), "Tex", "tif", matched));
    // The empty extension accepts names without one only.
    EXPECT_FALSE(FindFirstMatchingUrl(At("d").c_str(), "texture", "", matched));
    EXPECT_TRUE(FindFirstMatchingUrl(At("d").c_str(), "sub/texb", "", matched));
    EXPECT_EQ(std::string(matched), At("d/sub/TEXB"));
    EXPECT_FALSE(FindFirstMatchingUrl(At("missing").c_str(), "Tex", nullptr, matched));
}

TEST(ZozXRefManagerPaths, RelativePathCleansBothEnds)
{
    EXPECT_STREQ(XRefGetRelativePath("/a//b/", "/a/b/c/d.png"), ZozPathUtils::GetRelativePath("/a/b", "/a/b/c/d.png"));
}
