/*
 * Wraps libxml2 for reading and writing XML. The parse functions hand out only the root element;
 * its document is released whole when freeXmlDoc gets one of its nodes. Attributes are read
 * through FindAttribute, and the number and boolean readers convert the text from getStringProp.
 * The writer builds a tree in memory, a stack of open elements deciding where the next piece goes,
 * and nothing reaches the disk before Save. A failed step clears a flag that is not set again, so
 * a caller may check once at the end.
 */
#include "zudavi/objects/zozxmlutils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <strings.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozarray.h"

namespace zudavi {

namespace {

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

const char* C(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

bool SameNameNoCase(const xmlChar* a, const char* b)
{
    return a && b && xmlStrcasecmp(a, X(b)) == 0;
}

} // namespace

void ZozXmlCleanupParser()
{
    // No other code in the process, other libraries included, may be using libxml2 when this runs,
    // since the state it frees is shared.
    xmlCleanupParser();
}

void XmlHelper::Error(const char* format, ...)
{
    std::fputs("Error: ", stdout);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
}

int XmlHelper::SafeParseOptions(int options)
{
    // Entity substitution and DTD loading would let a file pull in other files; huge input lifts the
    // parser's depth and size limits, on which the recursive walks rely.
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_HUGE |
                 XML_PARSE_XINCLUDE);
    // This flag forbids, so it is added where the others are removed: options 0 become
    // XML_PARSE_NONET alone.
    return options | XML_PARSE_NONET;
}

xmlNodePtr XmlHelper::getFileRootNode(const char* path, int options, xmlParserCtxtPtr context)
{
    if (!path)
        return nullptr;
    options = SafeParseOptions(options);
    xmlDocPtr document =
        context ? xmlCtxtReadFile(context, path, nullptr, options) : xmlReadFile(path, nullptr, options);
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    // A document may come without a root, for instance in recovery mode. The caller would have no
    // node to free it by, so it is freed here.
    if (!root) {
        if (document)
            xmlFreeDoc(document);
        Error("Cannot read file %s", path);
    }
    return root;
}

xmlNodePtr XmlHelper::getBufferRootNode(const char* text, int options, xmlParserCtxtPtr context)
{
    if (!text)
        return nullptr;
    options = SafeParseOptions(options);
    xmlDocPtr document = context ? xmlCtxtReadDoc(context, X(text), nullptr, nullptr, options)
                                 : xmlReadDoc(X(text), nullptr, nullptr, options);
    xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
    if (!root && document)
        xmlFreeDoc(document);
    return root;
}

void XmlHelper::freeXmlDoc(xmlNodePtr node)
{
    if (node && node->doc)
        xmlFreeDoc(node->doc);
}

void XmlHelper::freeXmlDoc(xmlDocPtr document)
{
    if (document)
        xmlFreeDoc(document);
}

namespace {

// Entity references lead through their children into the document's entity declarations, whose links run back
// into one another; only nodes of the element tree itself are walked.
bool IsTreeNode(xmlNodePtr node)
{
    // The document node is not listed, so a walk has to start at an element such as the root;
    // started at the document it ends without a callback.
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default:
        return false;
    }
}

} // namespace

void XmlHelper::recurseRead(xmlNodePtr node, ReadCallback callback, void* userData)
{
    // Pre-order and without recursion, so nesting depth costs no stack. Only elements are entered, so every
    // node reached below the start has its element as parent and the climb back always ends at the start.
    if (!node || !callback)
        return;
    xmlNodePtr current = node;
    for (;;) {
        // The order counts: the type test keeps entity references from the callback, while text
        // and comments reach it but are not entered. Children and siblings are read after the
        // callback returns, so it must not free or unlink the node.
        bool enter = IsTreeNode(current) && callback(current, userData) && current->type == XML_ELEMENT_NODE &&
                     current->children;
        if (current == node && !enter)
            return;
        if (enter) {
            current = current->children;
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling. If a holds b and d, and b holds c,
        // the walk from c climbs to b and moves to d; from d it climbs to a, the start, and ends.
        while (current != node && !current->next)
            current = current->parent;
        if (current == node)
            return;
        current = current->next;
    }
}

xmlNodePtr XmlHelper::findFirstChild(xmlNodePtr node, const char* name)
{
    if (!node)
        return nullptr;
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && SameNameNoCase(child->name, name))
            return child;
    return nullptr;
}

bool XmlHelper::isTag(xmlNodePtr node, const char* name)
{
    return node && SameNameNoCase(node->name, name);
}

xmlNodePtr XmlHelper::findFirstNode(xmlNodePtr node, const char* name)
{
    if (!node)
        return nullptr;
    if (node->type == XML_ELEMENT_NODE && SameNameNoCase(node->name, name))
        return node;
    return findFirstChild(node, name);
}

xmlAttrPtr XmlHelper::FindAttribute(xmlNodePtr node, const char* name)
{
    // Some node kinds, such as attributes, are libxml2 structures without a properties list, so
    // the type is tested before the list is read.
    if (!node || !name || node->type != XML_ELEMENT_NODE)
        return nullptr;
    const char* colon = std::strchr(name, ':');
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        const char* local = C(attribute->name);
        const char* prefix = attribute->ns && attribute->ns->prefix ? C(attribute->ns->prefix) : nullptr;
        // "xml:lang" splits into a prefix of length 3 and the local name "lang"; the length test
        // rejects a longer prefix that merely begins with "xml". A name without a colon finds only
        // unprefixed attributes, so "lang" misses xml:lang.
        if (colon) {
            size_t prefixLength = size_t(colon - name);
            if (prefix && std::strlen(prefix) == prefixLength && std::strncmp(prefix, name, prefixLength) == 0 &&
                std::strcmp(local, colon + 1) == 0)
                return attribute;
        } else if (!prefix && std::strcmp(local, name) == 0) {
            return attribute;
        }
    }
    return nullptr;
}

bool XmlHelper::hasProp(xmlNodePtr node, const char* name)
{
    return FindAttribute(node, name) != nullptr;
}

ZozString XmlHelper::getStringProp(xmlNodePtr node, const char* name, const char* defaultValue)
{
    xmlAttrPtr attribute = FindAttribute(node, name);
    // The default stands in for a missing attribute only; one that is present but empty gives an
    // empty string.
    if (!attribute)
        return ZozString(defaultValue ? defaultValue : "");
    // Not inline: entity references are kept as written, never expanded.
    xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 0);
    ZozString result(value ? C(value) : "");
    if (value)
        xmlFree(value);
    return result;
}

bool XmlHelper::setStringProp(xmlNodePtr node, const char* name, const char* value)
{
    return node && name && value && xmlSetProp(node, X(name), X(value)) != nullptr;
}

float XmlHelper::getFloatProp(xmlNodePtr node, const char* name, float defaultValue)
{
    if (!hasProp(node, name))
        return defaultValue;
    float value = 0;
    // A leading number is enough: "2cm" gives 2, while "cm" gives the default. The temporary
    // string lives until sscanf is done, so its buffer stays valid.
    return std::sscanf(getStringProp(node, name).Buffer(), "%f", &value) == 1 ? value : defaultValue;
}

int XmlHelper::getIntProp(xmlNodePtr node, const char* name, int defaultValue)
{
    if (!hasProp(node, name))
        return defaultValue;
    int value = 0;
    return std::sscanf(getStringProp(node, name).Buffer(), "%d", &value) == 1 ? value : defaultValue;
}

bool XmlHelper::getBoolProp(xmlNodePtr node, const char* name, bool defaultValue)
{
    if (!hasProp(node, name))
        return defaultValue;
    ZozString text = getStringProp(node, name);
    // The whole text has to equal a word: "1" falls through both lists to the default.
    for (const char* word : {"true", "on", "yes", "enabled"})
        if (strcasecmp(text.Buffer(), word) == 0)
            return true;
    for (const char* word : {"false", "off", "no", "disabled"})
        if (strcasecmp(text.Buffer(), word) == 0)
            return false;
    return defaultValue;
}

// The document owns the nodes; mOpen and mRoot only point at them. mOpen ends with the innermost
// open element, and mRoot stays set after that element is closed.
struct EasyXmlWriter::Record
{
    xmlDocPtr mDocument = nullptr;
    xmlNodePtr mRoot = nullptr;
    ZozArray<xmlNodePtr> mOpen;
    bool mGood = false;
};

EasyXmlWriter::EasyXmlWriter() : mRecord(ZozNew<Record>())
{
    mRecord->mDocument = xmlNewDoc(X("1.0"));
    mRecord->mGood = mRecord->mDocument != nullptr;
}

EasyXmlWriter::~EasyXmlWriter()
{
    if (mRecord->mDocument)
        xmlFreeDoc(mRecord->mDocument);
}

bool EasyXmlWriter::Fail()
{
    mRecord->mGood = false;
    return false;
}

xmlNodePtr EasyXmlWriter::ParentForNew() const
{
    int open = mRecord->mOpen.GetCount();
    // After the last EndElement new elements still go under the root, which keeps the document to
    // a single root: start a, end, start b puts b inside a. Null comes back only before there is a
    // root.
    return open > 0 ? mRecord->mOpen[open - 1] : mRecord->mRoot;
}

bool EasyXmlWriter::StartElement(const char* name)
{
    if (!mRecord->mGood)
        return false;
    if (!name)
        return Fail();
    xmlNodePtr element = xmlNewDocNode(mRecord->mDocument, nullptr, X(name), nullptr);
    if (!element)
        return Fail();
    if (xmlNodePtr parent = ParentForNew()) {
        if (!xmlAddChild(parent, element)) {
            xmlFreeNode(element);
            return Fail();
        }
    } else {
        xmlDocSetRootElement(mRecord->mDocument, element);
        mRecord->mRoot = element;
    }
    // The element is in the tree by now; if it cannot be pushed, the document still frees it.
    if (mRecord->mOpen.Add(element) < 0)
        return Fail();
    return true;
}

bool EasyXmlWriter::EndElement()
{
    if (!mRecord->mGood)
        return false;
    if (mRecord->mOpen.GetCount() == 0)
        return Fail();
    mRecord->mOpen.RemoveLast();
    return true;
}

bool EasyXmlWriter::WriteElement(const char* name, const char* text)
{
    if (!mRecord->mGood)
        return false;
    xmlNodePtr parent = ParentForNew();
    if (!parent || !name)
        return Fail();
    xmlNodePtr element = xmlNewDocNode(mRecord->mDocument, nullptr, X(name), nullptr);
    if (!element)
        return Fail();
    // The element is not pushed on mOpen, so an AddAttr that follows goes to the enclosing open
    // element.
    if (!xmlAddChild(parent, element)) {
        xmlFreeNode(element);
        return Fail();
    }
    if (text && *text) {
        // A text node is escaped when saved; element content given to xmlNewDocNode would be parsed instead.
        xmlNodePtr content = xmlNewDocText(mRecord->mDocument, X(text));
        if (!content || !xmlAddChild(element, content)) {
            if (content)
                xmlFreeNode(content);
            return Fail();
        }
    }
    return true;
}

bool EasyXmlWriter::WriteContent(const char* text)
{
    if (!mRecord->mGood)
        return false;
    int open = mRecord->mOpen.GetCount();
    if (open == 0 || !text)
        return Fail();
    xmlNodePtr content = xmlNewDocText(mRecord->mDocument, X(text));
    // libxml2 may merge the text into a text node that ends the element and free content, so
    // content must not be used after success.
    if (!content || !xmlAddChild(mRecord->mOpen[open - 1], content)) {
        if (content)
            xmlFreeNode(content);
        return Fail();
    }
    return true;
}

bool EasyXmlWriter::AddAttr(const char* name, const char* value)
{
    if (!mRecord->mGood)
        return false;
    int open = mRecord->mOpen.GetCount();
    if (open == 0 || !name || !value || !xmlSetProp(mRecord->mOpen[open - 1], X(name), X(value)))
        return Fail();
    return true;
}

bool EasyXmlWriter::SetRootNode(xmlNodePtr element)
{
    if (!mRecord->mGood)
        return false;
    if (!element)
        return Fail();
    // A second root is refused without spoiling the writer, and the element stays the caller's to
    // free.
    if (mRecord->mRoot)
        return false;
    xmlDocSetRootElement(mRecord->mDocument, element);
    // The element is not opened: StartElement and WriteElement add below it, but AddAttr and
    // WriteContent fail until a StartElement.
    mRecord->mRoot = element;
    return true;
}

bool EasyXmlWriter::IsGood() const
{
    return mRecord->mGood;
}

bool EasyXmlWriter::Save(const char* path)
{
    if (!mRecord->mGood || !mRecord->mRoot || !path)
        return false;
    int indent = xmlIndentTreeOutput;
    // libxml2 indents only when this global is nonzero as well as the format argument, so it is
    // set for the save and then put back.
    xmlIndentTreeOutput = 1;
    int written = xmlSaveFormatFileEnc(path, mRecord->mDocument, "utf-8", 1);
    xmlIndentTreeOutput = indent;
    if (written <= 0)
        return Fail();
    return true;
}

} // namespace zudavi
