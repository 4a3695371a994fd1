#pragma once
// Small helpers over libxml2: reading documents and walking their elements, and a
// writer that builds one document element by element and saves it.

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"

// libxml2's handles, declared as libxml2 declares them, so that includers do not compile its headers; the helpers'
// own source and the code that walks the nodes include <libxml/tree.h>.
typedef struct _xmlNode xmlNode;
typedef xmlNode* xmlNodePtr;
typedef struct _xmlDoc xmlDoc;
typedef xmlDoc* xmlDocPtr;
typedef struct _xmlAttr xmlAttr;
typedef xmlAttr* xmlAttrPtr;
typedef struct _xmlParserCtxt xmlParserCtxt;
typedef xmlParserCtxt* xmlParserCtxtPtr;

namespace zudavi {

// Releases libxml2's process-wide parser state; the last manager calls it as it goes.
void ZozXmlCleanupParser();

class XmlHelper
{
public:
    // Answers whether to descend into the node's children.
    typedef bool (*ReadCallback)(xmlNodePtr node, void* userData);

    // Prints "Error: ", the filled format and a newline on standard output.
    static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Parsing never reaches the network, substitutes no entity and loads no DTD, whatever the options ask.
    // The root element, or null (printing "Error: Cannot read file <path>"). The caller frees the document.
    static xmlNodePtr getFileRootNode(const char* path, int options, xmlParserCtxtPtr context = nullptr);
    static xmlNodePtr getBufferRootNode(const char* text, int options, xmlParserCtxtPtr context = nullptr);
    // Frees the document that owns the node.
    static void freeXmlDoc(xmlNodePtr node);
    static void freeXmlDoc(xmlDocPtr document);

    // The callback on the node, then, when it answers true, on each child in document order.
    static void recurseRead(xmlNodePtr node, ReadCallback callback, void* userData);

    // Element names compare without regard to case.
    static xmlNodePtr findFirstChild(xmlNodePtr node, const char* name);
    static bool isTag(xmlNodePtr node, const char* name);
    static xmlNodePtr findFirstNode(xmlNodePtr node, const char* name);

    // Attribute names are exact; a prefixed name such as "xml:lang" matches the attribute with that prefix.
    // Values are read as written: entity references stay unexpanded.
    static bool hasProp(xmlNodePtr node, const char* name);
    static ZozString getStringProp(xmlNodePtr node, const char* name, const char* defaultValue = nullptr);
    static bool setStringProp(xmlNodePtr node, const char* name, const char* value);
    static float getFloatProp(xmlNodePtr node, const char* name, float defaultValue);
    static int getIntProp(xmlNodePtr node, const char* name, int defaultValue);
    // "true", "on", "yes", "enabled" and "false", "off", "no", "disabled", without regard to case.
    static bool getBoolProp(xmlNodePtr node, const char* name, bool defaultValue);

private:
    static int SafeParseOptions(int options);
    static xmlAttrPtr FindAttribute(xmlNodePtr node, const char* name);
};

// Writes one document. Once a step fails the writer is no longer good and every later step does nothing
// and answers false.
class EasyXmlWriter
{
public:
    EasyXmlWriter();
    ~EasyXmlWriter();
    EasyXmlWriter(const EasyXmlWriter&) = delete;
    EasyXmlWriter& operator=(const EasyXmlWriter&) = delete;

    // A new element under the open one (or under the root when none is open) that becomes the open one;
    // the first element made is the root.
    bool StartElement(const char* name);
    bool EndElement();
    // A child element holding the text, escaped on saving, left closed.
    bool WriteElement(const char* name, const char* text);
    bool WriteContent(const char* text);
    bool AddAttr(const char* name, const char* value);
    // Installs the element as root when there is none yet, and the document then owns it; false otherwise.
    bool SetRootNode(xmlNodePtr element);
    bool IsGood() const;
    // Encoding "utf-8", indented; true when bytes were written.
    bool Save(const char* path);

private:
    struct Record;
    xmlNodePtr ParentForNew() const;
    bool Fail();

    ZozOwned<Record> mRecord;
};

} // namespace zudavi
