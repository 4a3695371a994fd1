/*
 * Exercises both directions of the XML code: helpers that find elements and read typed attributes
 * in a libxml2 tree, and a writer that builds a document step by step and saves it. The reading
 * test parses one small text and runs its lookups on that tree until it frees it. The writer tests
 * follow the order the writer needs: a root before a save, and a start before its end.
 */
#include "zudavi/objects/zozxmlutils.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string>

#include "tests/objects/temp_dir.h"

using namespace zudavi;

namespace {

class EasyXmlWriterTest : public zudavi_test::TempDir
{
};

} // namespace

TEST(XmlHelper, ReadsElementsAndAttributes)
{
    // Element names differ in case from the lookups below, and lang occurs only with a prefix, so
    // a lookup that dropped the prefix would show up.
    xmlNodePtr root = XmlHelper::getBufferRootNode(R"(<Root xmlns:x="urn:x" xml:lang="fr" x:lang="x" n="12" f="2.5"
        bad="abc" b1="YES" b2="Disabled" b3="maybe"><!-- c --><Child id="1"><g/></Child><child id="2"/></Root>)",
                                                   0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(XmlHelper::isTag(root, "root"));
    // The search includes the node it starts from, so asking for the root's own name gives the
    // root back.
    EXPECT_EQ(XmlHelper::findFirstNode(root, "ROOT"), root);
    xmlNodePtr child = XmlHelper::findFirstChild(root, "CHILD");
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(XmlHelper::getStringProp(child, "id"), "1");
    EXPECT_EQ(XmlHelper::findFirstNode(root, "child"), child);
    EXPECT_EQ(XmlHelper::findFirstChild(root, "missing"), nullptr);

    EXPECT_STREQ(XmlHelper::getStringProp(root, "xml:lang"), "fr");
    EXPECT_STREQ(XmlHelper::getStringProp(root, "x:lang"), "x");
    EXPECT_FALSE(XmlHelper::hasProp(root, "lang")); // only prefixed forms exist
    EXPECT_STREQ(XmlHelper::getStringProp(root, "absent", "dflt"), "dflt");
    EXPECT_STREQ(XmlHelper::getStringProp(root, "absent"), "");
    EXPECT_EQ(XmlHelper::getIntProp(root, "n", -1), 12);
    EXPECT_EQ(XmlHelper::getIntProp(root, "bad", -1), -1);
    EXPECT_EQ(XmlHelper::getFloatProp(root, "f", 0), 2.5f);
    EXPECT_EQ(XmlHelper::getFloatProp(root, "absent", 7), 7.0f);

    struct Case
    {
        const char* name;
        bool defaultValue;
        bool expected;
    };
    // b1 and b2 carry defaults opposite to the expected results, which shows that their text was
    // read. "maybe" is neither a yes nor a no, so b3 falls back to its default.
    const Case kCases[] = {{"b1", false, true}, {"b2", true, false}, {"b3", true, true}, {"absent", false, false}};
    for (const Case& c : kCases)
        EXPECT_EQ(XmlHelper::getBoolProp(root, c.name, c.defaultValue), c.expected) << c.name;

    EXPECT_TRUE(XmlHelper::setStringProp(root, "n", "13"));
    EXPECT_EQ(XmlHelper::getIntProp(root, "n", -1), 13);

    int visited = 0;
    // The visitor captures nothing, so the count travels through the data pointer. Its answer
    // governs only the children: Child answers false and loses g, yet its sibling is still
    // visited.
    XmlHelper::recurseRead(
        root,
        [](xmlNodePtr node, void* data) {
            ++*static_cast<int*>(data);
            return !XmlHelper::isTag(node, "child");
        },
        &visited);
    EXPECT_EQ(visited, 4); // root, comment, Child, child; not g, below a node that answered false
    // Neither root nor child may be used after this.
    XmlHelper::freeXmlDoc(root);

    EXPECT_EQ(XmlHelper::getBufferRootNode("<unclosed>", 0), nullptr);
}

TEST_F(EasyXmlWriterTest, BuildsAndSavesADocument)
{
    std::string path = PathOf("out.xml");
    {
        EasyXmlWriter writer;
        // This refusal leaves the writer usable, unlike the failed EndElement in the last test.
        EXPECT_FALSE(writer.Save(path.c_str())); // no root yet
        ASSERT_TRUE(writer.StartElement("a"));
        EXPECT_TRUE(writer.AddAttr("k", "v&\""));
        // Content is taken as plain text, so the ampersand of an entity already written out is
        // escaped again and &amp; is saved as &amp;amp;.
        EXPECT_TRUE(writer.WriteElement("b", "1 < 2 &amp;"));
        EXPECT_TRUE(writer.StartElement("c"));
        EXPECT_TRUE(writer.WriteContent("text"));
        EXPECT_TRUE(writer.EndElement());
        EXPECT_TRUE(writer.EndElement());
        EXPECT_TRUE(writer.StartElement("d")); // under the root once nothing is open
        EXPECT_TRUE(writer.EndElement());
        xmlNodePtr other = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("r"));
        EXPECT_FALSE(writer.SetRootNode(other)); // there is a root already
        EXPECT_TRUE(writer.IsGood());
        // A refused node still belongs to the caller, who has to free it.
        xmlFreeNode(other);
        ASSERT_TRUE(writer.Save(path.c_str()));
    }
    EXPECT_EQ(Read(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<a k=\"v&amp;&quot;\">\n"
                          "  <b>1 &lt; 2 &amp;amp;</b>\n"
                          "  <c>text</c>\n"
                          "  <d/>\n"
                          "</a>\n");
}

TEST(EasyXmlWriter, AFailedStepStopsTheWriter)
{
    EasyXmlWriter writer;
    EXPECT_TRUE(writer.IsGood());
    EXPECT_FALSE(writer.EndElement()); // nothing open
    // The failure sticks: StartElement would succeed on a fresh writer but is refused from here
    // on.
    EXPECT_FALSE(writer.IsGood());
    EXPECT_FALSE(writer.StartElement("a"));
    EXPECT_FALSE(writer.WriteContent("x"));
    EXPECT_FALSE(writer.Save("/tmp/never-written.xml"));
}
