/*
 * Tests a container and the template object created with it, above all how a template file is
 * parsed into a list of extend paths. The fixture gives each test a fresh manager, container and
 * template. Its Parse helper writes a text to a temporary file, lets the template read it and
 * returns the strings found as plain values. The parse tests cover name matching, malformed input,
 * and entity declarations whose content must not reach the result.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"

using namespace zudavi;

namespace {

class ContainerTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the manager's whole life lies
        // inside that of the base fixture.
        TempFolderTest::SetUp();
        mManager = ZozManager::Create();
        mContainer = ZozContainer::Create(mManager, "Rig.main");
        // Stops the set-up here, before a null container is dereferenced on the next line.
        ASSERT_NE(mContainer, nullptr);
        mTemplate = mContainer->mContainerTemplate;
        ASSERT_NE(mTemplate, nullptr);
    }
    void TearDown() override
    {
        // Destroying the manager is the only clean-up: the container and its template are not
        // destroyed separately.
        mManager->Destroy();
        TempFolderTest::TearDown();
    }

    // The strings one parse of the text appends.
    std::vector<std::string> Parse(const std::string& text)
    {
        // The path is the same for each call, so a new text has to replace the previous one
        // completely; the table test calls this once per case.
        const std::string path = At("parsed.template");
        WriteFile(path, text);
        ZozArray<ZozString*> list;
        mTemplate->ParseTemplateFile(path.c_str(), list);
        std::vector<std::string> result;
        for (int i = 0; i < list.GetCount(); ++i)
            result.push_back(list[i]->Buffer());
        // The caller owns the strings that parsing appends. They are copied into the result before
        // this call frees them.
        ZozArrayDelete(list);
        return result;
    }

    ZozManager* mManager = nullptr;
    ZozContainer* mContainer = nullptr;
    ZozContainerTemplate* mTemplate = nullptr;
};

TEST_F(ContainerTest, NewContainerHasItsTemplate)
{
    EXPECT_STREQ(mContainer->TemplateName.Get().Buffer(), "");
    EXPECT_STREQ(mContainer->ViewName.Get().Buffer(), "");
    const char* names[] = {"templateName", "templatePath", "templateVersion", "viewName"};
    ZozPropertyHandle property = mContainer->mRootProperty.GetPropertyHandle().GetChild();
    // Checks the first four properties in order; the loop does not require that the list ends
    // there.
    for (const char* name : names) {
        ASSERT_TRUE(property.Valid()) << name;
        EXPECT_STREQ(property.GetName(), name);
        property = property.GetSibling();
    }
    EXPECT_STREQ(mTemplate->GetName(), mContainer->GetName());
    EXPECT_EQ(mTemplate->GetZozManager(), mManager);
    // Not connected: it lives with the manager.
    EXPECT_EQ(mTemplate->mRootProperty.GetDstObjectCount(), 0);
    EXPECT_EQ(mContainer->mRootProperty.GetSrcObjectCount(), 0);
    EXPECT_STREQ(mTemplate->ContainerTemplatePackageName.Get().Buffer(), "");
    EXPECT_EQ(mTemplate->GetExtendTemplateCount(), 0);
}

TEST_F(ContainerTest, CreatePropertyAnswersAnExistingOne)
{
    ZozProperty first = mContainer->CreateProperty("extra", ZozIntDT, "Extra");
    // Creating under a name already in use returns the existing property, even though the label
    // passed differs.
    ZozProperty second = mContainer->CreateProperty("extra", ZozIntDT, "Again");
    ASSERT_TRUE(first.IsValid());
    EXPECT_TRUE(first == second);
}

TEST_F(ContainerTest, ExtendPathListIsOwnedAndChecked)
{
    mTemplate->AddExtendTemplatePath("base.template");
    mTemplate->AddExtendTemplatePath("more.template");
    ASSERT_EQ(mTemplate->GetExtendTemplateCount(), 2);
    EXPECT_STREQ(mTemplate->GetExtendTemplatePathAt(1), "more.template");
    EXPECT_EQ(mTemplate->GetExtendTemplatePathAt(2), nullptr);
    // The largest unsigned value. A bounds check that added one to the index would wrap round to 0
    // and accept it.
    EXPECT_EQ(mTemplate->GetExtendTemplatePathAt(unsigned(-1)), nullptr);
    mTemplate->ClearExtendTemplatePath();
    EXPECT_EQ(mTemplate->GetExtendTemplateCount(), 0);
}

// One input text with the paths expected from it, in document order; the label identifies the case
// when it fails.
struct ParseCase
{
    const char* mLabel;
    const char* mText;
    std::vector<std::string> mExpected;
};

// Element and attribute names match by exact case. An extends element without the template
// attribute still yields an entry, an empty string, so {"", ""} differs from {}, which means that
// no entry was found.
const ParseCase kParseCases[] = {
    {"two extends",
     "<templates><template name='a'><extends template='base.template'/>text<!-- c -->"
     "<extends template='more.template'/></template></templates>",
     {"base.template", "more.template"}},
    {"wrong root", "<other><template><extends template='x'/></template></other>", {}},
    {"root name case", "<TEMPLATES><template><extends template='x'/></template></TEMPLATES>", {}},
    {"child name case", "<templates><Template><Extends template='x'/></Template></templates>", {}},
    {"extends outside a template", "<templates><extends template='x'/><template/></templates>", {}},
    {"missing attribute", "<templates><template><extends/><extends Template='y'/></template></templates>", {"", ""}},
    {"two templates",
     "<templates><template><extends template='a'/></template><template><extends template='b'/>"
     "</template></templates>",
     {"a", "b"}},
    {"not xml", "<templates><template>", {}},
    {"empty file", "", {}},
    {"internal entity stays as written",
     "<!DOCTYPE templates [<!ENTITY x 'expanded'>]><templates><template><extends template='&x;'/></template>"
     "</templates>",
     {"&x;"}},
    {"nested entities stay as written",
     "<!DOCTYPE templates [<!ENTITY a 'aa'><!ENTITY b '&a;&a;'>]>"
     "<templates><template><extends template='&b;'/></template></templates>",
     {"&b;"}},
    {"unreachable DTD is not fetched",
     "<!DOCTYPE templates SYSTEM 'http://192.0.2.1/templates.dtd'><templates><template>"
     "<extends template='z'/></template></templates>",
     {"z"}},
};

TEST_F(ContainerTest, ParseTemplateFileCases)
{
    for (const ParseCase& c : kParseCases)
        EXPECT_EQ(Parse(c.mText), c.mExpected) << c.mLabel;
    // Parsing leaves the template's own list alone.
    EXPECT_EQ(mTemplate->GetExtendTemplateCount(), 0);
}

TEST_F(ContainerTest, EntityExplosionIsNeverExpanded)
{
    // Level 0 holds ten letters and each later level refers ten times to the one before, so e8
    // would expand to 10 x 10^8 = 1,000,000,000 characters from a very short text.
    std::string declarations = "<!ENTITY e0 'aaaaaaaaaa'>";
    for (int level = 1; level < 9; ++level) {
        declarations += "<!ENTITY e" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i)
            declarations += "&e" + std::to_string(level - 1) + ";";
        declarations += "'>";
    }
    const std::vector<std::string> found = Parse("<!DOCTYPE templates [" + declarations +
                                                 "]><templates><template><extends template='&e8;'/></template>"
                                                 "</templates>");
    // Refused by the parser, or kept as written: never expanded.
    EXPECT_TRUE(found.empty() || found == std::vector<std::string>{"&e8;"});
}

TEST_F(ContainerTest, ExternalEntityFileIsNeverRead)
{
    const std::string secret = At("secret.txt");
    // The text acts as a marker: if it turns up in a result, the external file was read.
    WriteFile(secret, "TOP-SECRET-TEXT");
    const std::string prologue = "<!DOCTYPE templates [<!ENTITY x SYSTEM 'file://" + secret + "'>]>";
    const std::vector<std::string> inAttribute =
        Parse(prologue + "<templates><template><extends template='&x;'/></template></templates>");
    const std::vector<std::string> inContent =
        Parse(prologue + "<templates><template><extends template='ok'>&x;</extends></template></templates>");
    // XML does not allow external entity references in attribute values, so a parser may reject
    // this document. The loop therefore accepts an empty list as well as entries without the
    // marker.
    for (const std::string& text : inAttribute)
        EXPECT_EQ(text.find("TOP-SECRET"), std::string::npos);
    // Here the reference stands in element content, outside the attribute, so the path must still
    // be found.
    EXPECT_EQ(inContent, std::vector<std::string>{"ok"});
}

TEST_F(ContainerTest, ParsingTwiceKeepsTheCallersEarlierStrings)
{
    const std::string path = At("a.template");
    WriteFile(path, "<templates><template><extends template='one'/></template></templates>");
    ZozArray<ZozString*> list;
    mTemplate->ParseTemplateFile(path.c_str(), list);
    mTemplate->ParseTemplateFile(path.c_str(), list);
    // A missing file and a null path append nothing and leave the two earlier entries in place.
    mTemplate->ParseTemplateFile(At("missing.template").c_str(), list);
    mTemplate->ParseTemplateFile(nullptr, list);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list[1]->Buffer(), "one");
    // One call frees the strings of both successful parses, since they were appended to the same
    // list.
    ZozArrayDelete(list);
}

} // namespace
