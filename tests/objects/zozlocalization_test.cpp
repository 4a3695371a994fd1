/*
 * Exercises the message table of ZozLocalization and its exchange with XLIFF files. Entries come
 * in through AddLocalizedMessage or LoadXLIFF and are read back by id or by index, and whole
 * tables are compared as one string. The file tests work in a temporary directory and swap
 * libxml2's process-wide entity loader for one that records and refuses whatever is not an .xlf
 * document, so a stray load shows up in a shared list. The last test saves a table and loads it
 * again to see what survives.
 */
#include "zudavi/objects/zozlocalization.h"

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>
#include <string>
#include <vector>

#include "tests/objects/temp_dir.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozxmlutils.h"

using namespace zudavi;

namespace {

// Asks for index 0, 1, 2 and so on until the lookup returns false, so the string pins the order
// and number of entries as well as their texts. An entry without a source shows as two bars in a
// row, as in "quit||Quitter;".
std::string Entries(const ZozLocalization& localization)
{
    std::string out;
    ZozString id, source, target;
    for (int i = 0; localization.GetLocalizedMessageByIndex(i, &id, &source, &target); ++i)
        out += std::string(id.Buffer()) + "|" + source.Buffer() + "|" + target.Buffer() + ";";
    return out;
}

// FILE, EN and FR are matched without regard to case: the units below are expected to load for
// "fr" just as if the tag and languages were in lower case.
const char kGood[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
  <FILE source-language="EN" target-language="fr" datatype="ZOZ">
    <body>
      <trans-unit id="open"><source>Open</source><target>Ouvrir</target></trans-unit>
      <trans-unit id="close"><target xml:lang="de">Schliessen</target><target>Fermer</target></trans-unit>
      <trans-unit><source xml:lang="en">Save</source><target xml:lang="FR">Enregistrer</target></trans-unit>
      <trans-unit id="quit"><source xml:lang="de">Beenden</source><target>Quitter</target></trans-unit>
    </body>
  </FILE>
</xliff>
)";

// The documents themselves load through the entity loader too; any other load (a DTD or an external
// entity) is recorded and refused.
std::vector<std::string> gExternalLoads;
// A libxml2 loader is a plain function without a user pointer, so the loader to forward to and the
// list of refused names have to be globals.
xmlExternalEntityLoader gDefaultLoader = nullptr;
xmlParserInputPtr RecordingLoader(const char* url, const char* id, xmlParserCtxtPtr context)
{
    std::string name = url ? url : "";
    // The length check also keeps size() - 4 from wrapping round for short or empty names.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xlf") == 0)
        return gDefaultLoader(url, id, context);
    gExternalLoads.push_back(name);
    return nullptr;
}

class XliffFiles : public zudavi_test::TempDir
{
protected:
    void SetUp() override
    {
        TempDir::SetUp();
        // The loader is one setting for the whole process, so the previous one is kept here and
        // put back in TearDown; otherwise later tests would run with the recording one.
        mPreviousLoader = xmlGetExternalEntityLoader();
        // Must be set before the recording loader goes in, which forwards .xlf documents through
        // this pointer.
        gDefaultLoader = mPreviousLoader;
        xmlSetExternalEntityLoader(RecordingLoader);
        gExternalLoads.clear();
    }
    void TearDown() override
    {
        xmlSetExternalEntityLoader(mPreviousLoader);
        TempDir::TearDown();
    }
    xmlExternalEntityLoader mPreviousLoader = nullptr;
};

} // namespace

TEST(ZozLocalization, LookupFallsBackToTheDefaultOrTheIdItself)
{
    ZozLocalization localization("fr");
    EXPECT_STREQ(localization.GetLocaleName(), "fr");
    EXPECT_TRUE(localization.AddLocalizedMessage("yes", "Yes", "Oui"));
    // A null target is refused with false, while the next call, with neither id nor source,
    // returns true yet stores nothing. The count therefore stays at 1.
    EXPECT_FALSE(localization.AddLocalizedMessage("no", "No", nullptr));
    EXPECT_TRUE(localization.AddLocalizedMessage("", "", "lost")); // nothing to key it by
    EXPECT_EQ(localization.GetLocalizedCount(), 1);

    EXPECT_STREQ(localization.GetLocalizedMessage("yes"), "Oui");
    EXPECT_TRUE(localization.HasLocalizedMessage("yes"));
    const char* unknown = "unknown";
    // Compares addresses, not texts: an unknown id comes back as the caller's own pointer, so the
    // result lives no longer than the argument did.
    EXPECT_EQ(localization.GetLocalizedMessage(unknown), unknown);
    EXPECT_STREQ(localization.GetLocalizedMessage(unknown, "default"), "default");
    const char* empty = "";
    EXPECT_EQ(localization.GetLocalizedMessage(empty), empty);
    EXPECT_EQ(localization.GetLocalizedMessage(nullptr), nullptr);
    EXPECT_FALSE(localization.HasLocalizedMessage(""));
}

TEST(ZozLocalization, EntriesAreKeyedByIdOrSourceAndShareTheirTexts)
{
    ZozLocalization localization("de");
    // With an empty id the source text becomes the key, so "Cancel" shows up as both id and
    // source.
    localization.AddLocalizedMessage("", "Cancel", "Abbrechen");
    localization.AddLocalizedMessage("b", nullptr, "Ja");
    localization.AddLocalizedMessage("a", "Yes", "Ja");
    localization.AddLocalizedMessage("b", "Yes", "Jawohl"); // overwrites
    // "a" comes before "b" although it was added later, so the index follows the keys and not the
    // order of insertion. The second "b" replaces the first in place of adding an entry.
    EXPECT_EQ(Entries(localization), "Cancel|Cancel|Abbrechen;a|Yes|Ja;b|Yes|Jawohl;");
    localization.AddLocalizedMessage("c", nullptr, "Ja");
    EXPECT_EQ(localization.GetLocalizedMessage("a"), localization.GetLocalizedMessage("c")); // one pooled copy

    // Four entries are held by now, so 4 is the first index past the end. A failed lookup must
    // leave the output argument as it was, which the preset text shows.
    ZozString id("kept");
    EXPECT_FALSE(localization.GetLocalizedMessageByIndex(4, &id));
    EXPECT_FALSE(localization.GetLocalizedMessageByIndex(-1, &id));
    EXPECT_STREQ(id, "kept");
    EXPECT_TRUE(localization.GetLocalizedMessageByIndex(0, nullptr, nullptr, nullptr));
}

TEST_F(XliffFiles, ReadsTheTargetsOfTheMatchingFile)
{
    std::string path = Write("VUDIZE-fr.xlf", kGood);
    // This overload makes the localization itself and returns null on failure; the caller owns the
    // result and gives it back with ZozDelete.
    ZozLocalization* french = LoadXLIFF("fr", path.c_str());
    ASSERT_NE(french, nullptr);
    // "close" has no source of its own and inherits "Open"; the German target is skipped; the unit without
    // an id is keyed by its source; a source in another language clears the source text.
    EXPECT_EQ(Entries(*french), "Save|Save|Enregistrer;close|Open|Fermer;open|Open|Ouvrir;quit||Quitter;");
    ZozDelete(french);
    EXPECT_TRUE(gExternalLoads.empty());
}

TEST_F(XliffFiles, AnotherLanguagePairLoadsEmpty)
{
    // Each file element misses on one point: the first has source language "de", the second names
    // no source language, and the third targets "it". Finding no match is not an error, so the
    // load returns true with an empty table.
    std::string other = Write("other.xlf", R"(<xliff><file source-language="de" target-language="fr"><body>
        <trans-unit id="a"><source>A</source><target>B</target></trans-unit></body></file>
        <file target-language="fr"><body><trans-unit id="c"><target>D</target></trans-unit></body></file>
        <file source-language="en" target-language="it"><body><trans-unit id="e"><target>F</target></trans-unit>
        </body></file></xliff>)");
    ZozLocalization french("fr");
    EXPECT_TRUE(LoadXLIFF(&french, other.c_str()));
    EXPECT_EQ(french.GetLocalizedCount(), 0);
}

TEST_F(XliffFiles, MissingOrBrokenFilesAreRefused)
{
    std::string broken = Write("broken.xlf", "<xliff><file source-language=\"en\">");
    EXPECT_EQ(LoadXLIFF("fr", PathOf("absent.xlf").c_str()), nullptr);
    EXPECT_EQ(LoadXLIFF("fr", broken.c_str()), nullptr);
    // The cast picks the overload that fills an existing localization, as a bare nullptr would
    // also convert to a locale name.
    EXPECT_FALSE(LoadXLIFF(static_cast<ZozLocalization*>(nullptr), broken.c_str()));

    // Nesting past the parser's depth limit fails the parse before the recursive walk could see it.
    std::string deep = "<xliff>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_EQ(LoadXLIFF("fr", Write("deep.xlf", deep).c_str()), nullptr);
}

TEST_F(XliffFiles, EntitiesAndDtdsAreNeitherExpandedNorLoaded)
{
    // Both files really exist, so if "SECRET" does not appear it is because they were not read and
    // not because they were absent.
    Write("secret.txt", "SECRET");
    Write("evil.dtd", "<!ENTITY ext SYSTEM \"secret.txt\">");
    std::string path = Write("VUDIZE-fr.xlf", R"(<?xml version="1.0"?>
<!DOCTYPE xliff SYSTEM "evil.dtd" [
  <!ENTITY local "EXPANDED">
  <!ENTITY file SYSTEM "secret.txt">
  <!ENTITY net SYSTEM "http://127.0.0.1:9/x">
]>
<xliff><file source-language="en" target-language="fr"><body>
  <trans-unit id="a"><source>A</source><target>&local;</target></trans-unit>
  <trans-unit id="b"><source>B</source><target>&file;</target></trans-unit>
  <trans-unit id="c"><source>C</source><target>&net;</target></trans-unit>
  <trans-unit id="d&local;"><source>D</source><target>kept &file;</target></trans-unit>
</body></file></xliff>)");
    ZozLocalization french("fr");
    ASSERT_TRUE(LoadXLIFF(&french, path.c_str()));
    // The targets of a, b and c consist of a reference alone, which leaves no text, so those units
    // are dropped. In d the plain text "kept " stays and the reference adds nothing, while the id
    // keeps its reference unexpanded as "d&local;".
    EXPECT_EQ(Entries(french), "d&local;|D|kept ;");
    EXPECT_TRUE(gExternalLoads.empty()) << gExternalLoads.front();

    // Not even when the caller asks for substitution and DTD loading.
    xmlNodePtr root = XmlHelper::getFileRootNode(path.c_str(), XML_PARSE_NOENT | XML_PARSE_DTDLOAD);
    ASSERT_NE(root, nullptr);
    // Gathers the text of the whole tree, so a substitution anywhere below the root would show.
    // The result is a copy of its own and needs xmlFree besides the release of the document.
    xmlChar* text = xmlNodeGetContent(root);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)).find("SECRET"), std::string::npos);
    xmlFree(text);
    XmlHelper::freeXmlDoc(root);
    EXPECT_TRUE(gExternalLoads.empty()) << gExternalLoads.front();
}

TEST_F(XliffFiles, EntityReferencesAreNotWalkedIntoTheirDeclarations)
{
    // The references' children lead into the declarations, whose links run into one another.
    std::string path = Write("VUDIZE-fr.xlf", R"(<!DOCTYPE x [<!ENTITY a "aa"><!ENTITY b "&a;">]><xliff>&b;</xliff>)");
    ZozLocalization french("fr");
    ASSERT_TRUE(LoadXLIFF(&french, path.c_str()));
    EXPECT_EQ(Entries(french), "");

    // This file element names no target language and is still read for "de". Unit a has only a
    // reference as its target and is dropped, and reading goes on with unit b.
    std::string inTarget = Write("VUDIZE-de.xlf", R"(<!DOCTYPE x [<!ENTITY a "aa"><!ENTITY b "&a;">]>
<xliff><file source-language="en"><body>
  <trans-unit id="a"><source>A</source><target>&b;</target></trans-unit>
  <trans-unit id="b"><source>B</source><target>kept</target></trans-unit>
</body></file></xliff>)");
    ZozLocalization german("de");
    ASSERT_TRUE(LoadXLIFF(&german, inTarget.c_str()));
    EXPECT_EQ(Entries(german), "b|B|kept;");
}

TEST_F(XliffFiles, SavedFilesReadBack)
{
    ZozLocalization french("fr");
    // The target holds "&lt;" as literal text, so it must come back as those four characters and
    // not as "<". That works only if the ampersand is itself escaped when saving.
    french.AddLocalizedMessage("amp", "A & <b>", "\"&lt;\" & <i>");
    french.AddLocalizedMessage("nosource", nullptr, "Sans");
    french.AddLocalizedMessage("empty", "Empty", "");
    std::string path = PathOf("VUDIZE-fr.xlf");
    ASSERT_TRUE(SaveXLIFF(&french, path.c_str()));
    std::string text = Read(path);
    EXPECT_NE(text.find("<file source-language=\"en\" target-language=\"fr\" datatype=\"ZOZ\">"), std::string::npos)
        << text;
    // Two spaces per level: file sits at two and body at four.
    EXPECT_NE(text.find("\n    <body>"), std::string::npos) << "indented: " << text;

    ZozLocalization back("fr");
    ASSERT_TRUE(LoadXLIFF(&back, path.c_str()));
    // An empty target has no text node and is not read back; the unit without a source inherits "Empty".
    EXPECT_EQ(Entries(back), "amp|A & <b>|\"&lt;\" & <i>;nosource|Empty|Sans;");

    // A table without entries still gives a complete file, with an xliff root, a file and a body
    // that has no units.
    ZozLocalization none("it");
    std::string emptyPath = PathOf("empty.xlf");
    ASSERT_TRUE(SaveXLIFF(&none, emptyPath.c_str()));
    xmlNodePtr root = XmlHelper::getFileRootNode(emptyPath.c_str(), 0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(XmlHelper::isTag(root, "xliff"));
    EXPECT_STREQ(XmlHelper::getStringProp(root, "version"), "1.2");
    xmlNodePtr file = XmlHelper::findFirstChild(root, "file");
    xmlNodePtr body = XmlHelper::findFirstChild(file, "body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(xmlFirstElementChild(body), nullptr);
    XmlHelper::freeXmlDoc(root);

    EXPECT_FALSE(SaveXLIFF(nullptr, path.c_str()));
    EXPECT_FALSE(SaveXLIFF(&french, ""));
    // Saving does not create the directory a path names, so this fails as the null localization
    // and the empty path do.
    EXPECT_FALSE(SaveXLIFF(&french, PathOf("missing/x.xlf").c_str()));
}
