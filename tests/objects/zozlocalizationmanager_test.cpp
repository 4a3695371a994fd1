#include "zudavi/objects/zozlocalizationmanager.h"

#include <gtest/gtest.h>
#include <string>

#include "tests/objects/temp_dir.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozlocalization.h"

using namespace zudavi;

namespace {

std::string Xliff(const char* locale, const char* target)
{
    return std::string("<xliff><file source-language=\"en\" target-language=\"") + locale +
           "\"><body><trans-unit id=\"hello\"><target>" + target + "</target></trans-unit></body></file></xliff>";
}

class ZozLocalizationManagerTest : public zudavi_test::TempDir
{
protected:
    void SetUp() override
    {
        TempDir::SetUp();
        mManager.SetLocalizationBaseNamePrefix("VUDIZE");
        mManager.SetLocalizationRepositoryFolder(mPath.c_str());
    }

    std::string KnownLocales()
    {
        std::string out;
        for (int i = 0; i < mManager.GetKnownLocaleCount(); ++i)
            out += std::string(mManager.GetKnownLocale(i)) + ";";
        return out;
    }

    ZozLocalizationManager mManager;
};

} // namespace

TEST_F(ZozLocalizationManagerTest, ScansTheFolderAndMakesEnglishCurrent)
{
    Write("VUDIZE-fr.xlf", Xliff("fr", "Bonjour"));
    Write("VUDIZE-en.xlf", Xliff("en", "Hello!"));
    Write("vudize-ES.xlf", Xliff("es", "Hola")); // the prefix compares without regard to case
    Write("VUDIZE-it.XLF", Xliff("it", "Ciao")); // the extension compares exactly
    Write("VUDIZE-.xlf", "");                    // no locale between the separators
    Write("VUDIZE-a..b.xlf", "");                // a refused locale name
    Write("OTHER-de.xlf", Xliff("de", "Hallo"));

    EXPECT_EQ(KnownLocales(), "en;ES;fr;");
    EXPECT_STREQ(mManager.GetKnownLocale(3), "");
    EXPECT_STREQ(mManager.GetKnownLocale(-1), "");
    ZozLocalization* current = mManager.GetCurrentLocalization();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->GetLocalizedMessage("hello"), "Hello!");

    // The lookup ignores case; the file is the one the scan found.
    EXPECT_TRUE(mManager.SetCurrentLocalization("FR"));
    EXPECT_STREQ(mManager.GetCurrentLocalization()->GetLocaleName(), "fr");
    EXPECT_STREQ(mManager.GetCurrentLocalization()->GetLocalizedMessage("hello"), "Bonjour");
    EXPECT_EQ(mManager.GetLocalization("fr"), mManager.GetCurrentLocalization()); // loaded once
    EXPECT_TRUE(mManager.SetCurrentLocalization("Fr"));

    // A locale with no file changes nothing.
    EXPECT_FALSE(mManager.SetCurrentLocalization("it"));
    EXPECT_EQ(mManager.GetLocalization("it"), nullptr);
    EXPECT_STREQ(mManager.GetCurrentLocalization()->GetLocaleName(), "fr");
}

TEST_F(ZozLocalizationManagerTest, FileNamesAndUnsafeLocaleNames)
{
    EXPECT_STREQ(mManager.GetLocalizationFileName("fr"), (mPath + "/VUDIZE-fr.xlf").c_str());
    ZozLocalizationManager plain;
    EXPECT_STREQ(plain.GetLocalizationBaseNamePrefix(), "");
    EXPECT_STREQ(plain.GetLocalizationRepositoryFolder(), "");
    plain.SetLocalizationBaseNamePrefix("");
    plain.SetLocalizationRepositoryFolder(nullptr);
    plain.SetLocalizationBaseNamePrefix("P");
    // Without a folder the file is looked for where the scan looks: "./".
    EXPECT_STREQ(plain.GetLocalizationFileName("de"), ZozPathUtils::Bind("./", "P-de.xlf"));

    // A file that a refused name would reach must stay out of reach.
    Write("VUDIZE-x.xlf", Xliff("x", "reached"));
    std::filesystem::create_directory(PathOf("sub"));
    for (const char* name : {"../x", "sub/../x", "..", "a/b", "a\\b", "/etc/passwd", ""}) {
        EXPECT_STREQ(mManager.GetLocalizationFileName(name), "") << name;
        EXPECT_EQ(mManager.GetLocalization(name), nullptr) << name;
        EXPECT_FALSE(mManager.SetCurrentLocalization(name)) << name;
    }
    EXPECT_EQ(mManager.GetLocalization(nullptr), nullptr);
    EXPECT_FALSE(ZozLocalizationManager::IsValidLocaleName("a..b"));
    EXPECT_TRUE(ZozLocalizationManager::IsValidLocaleName("pt-BR.x"));
}

TEST_F(ZozLocalizationManagerTest, LoadsOnDemandRetriesAndResets)
{
    EXPECT_EQ(mManager.GetKnownLocaleCount(), 0);
    EXPECT_EQ(mManager.GetCurrentLocalization(), nullptr);

    // Unknown at the scan, loaded from its file later and then known.
    Write("VUDIZE-DE.xlf", Xliff("DE", "Hallo"));
    ZozLocalization* german = mManager.GetLocalization("DE");
    ASSERT_NE(german, nullptr);
    EXPECT_STREQ(german->GetLocalizedMessage("hello"), "Hallo");
    EXPECT_EQ(KnownLocales(), "DE;");

    // Known but unreadable: null, and tried again once the file is sound.
    Write("VUDIZE-fr.xlf", "<xliff>");
    mManager.ResetKnownLocales();
    EXPECT_EQ(KnownLocales(), "DE;fr;");
    EXPECT_EQ(mManager.GetLocalization("fr"), nullptr);
    Write("VUDIZE-fr.xlf", Xliff("fr", "Salut"));
    ASSERT_NE(mManager.GetLocalization("fr"), nullptr);
    EXPECT_STREQ(mManager.GetLocalization("fr")->GetLocalizedMessage("hello"), "Salut");
}
