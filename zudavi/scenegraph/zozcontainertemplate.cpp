#include "zudavi/scenegraph/zozcontainertemplate.h"

#include <cstdio>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozxmlutils.h"

namespace zudavi {

namespace {

const char kTemplatesTag[] = "templates";
const char kTemplateTag[] = "template";
const char kExtendsTag[] = "extends";
const char kTemplateAttribute[] = "template";

// Template files are a few lines; anything near this size is not one.
constexpr long kMaxTemplateFileBytes = 16L << 20;

// Element names compare exactly, case included.
bool IsElementNamed(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The attribute's text as written, entity references unexpanded; empty for a null node or name, or a missing
// attribute.
ZozString TemplateAttribute(xmlNodePtr node, const char* name)
{
    if (!node || !name)
        return ZozString();
    return XmlHelper::getStringProp(node, name, "");
}

// The whole file as a C string; false when it cannot be read whole. The parse goes through the XML helpers'
// buffer form: it keeps their safe options and, unlike their file form, prints nothing on a failure.
bool ReadTemplateText(const char* path, ZozArray<char>& text)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bool good = std::fseek(file, 0, SEEK_END) == 0;
    const long size = good ? std::ftell(file) : -1;
    good = good && size >= 0 && size <= kMaxTemplateFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (good) {
        text.Resize(int(size) + 1);
        good = std::fread(text.GetArray(), 1, size_t(size), file) == size_t(size);
        text[int(size)] = '\0';
    }
    std::fclose(file);
    return good;
}

} // namespace

struct ZozContainerTemplate::ParsedDocument
{
    xmlDocPtr mDocument = nullptr;
};

ZOZOBJECT_IMPLEMENT(ZozContainerTemplate)

ZozContainerTemplate::ZozContainerTemplate(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozContainerTemplate::~ZozContainerTemplate()
{
    // Destruct has released both unless construction stopped half-way.
    ReleaseParsedDocument();
    mParsedDocument.reset();
    ClearExtendTemplatePath();
}

void ZozContainerTemplate::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    if (!mParsedDocument)
        mParsedDocument = ZozMakeOwned<ParsedDocument>();
}

void ZozContainerTemplate::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const ZozString empty;
    ContainerTemplateName.StaticInit(this, "containerTemplateName", ZozStringDT, empty, forceSet);
    ContainerTemplatePath.StaticInit(this, "containerTemplatePath", ZozStringDT, empty, forceSet);
    ContainerTemplatePackageName.StaticInit(this, "containerTemplatePackageName", ZozStringDT, empty, forceSet);
    ContainerTemplateVersion.StaticInit(this, "containerTemplateVersion", ZozStringDT, empty, forceSet);
}

void ZozContainerTemplate::Destruct(bool recursive)
{
    ReleaseParsedDocument();
    mParsedDocument.reset();
    ClearExtendTemplatePath();
    ParentClass::Destruct(recursive);
}

void ZozContainerTemplate::ReleaseParsedDocument()
{
    if (mParsedDocument && mParsedDocument->mDocument) {
        XmlHelper::freeXmlDoc(mParsedDocument->mDocument);
        mParsedDocument->mDocument = nullptr;
    }
}

void ZozContainerTemplate::ParseTemplateFile(const char* path, ZozArray<ZozString*>& list)
{
    ReleaseParsedDocument();
    if (!path || !mParsedDocument)
        return;
    ZozArray<char> text;
    if (!ReadTemplateText(path, text))
        return;
    // Errors stay libxml2's own and are not printed: a bad file only appends nothing.
    xmlNodePtr root = XmlHelper::getBufferRootNode(text.GetArray(), XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!root)
        return;
    mParsedDocument->mDocument = root->doc;
    if (!IsElementNamed(root, kTemplatesTag))
        return;
    for (xmlNodePtr group = root->children; group; group = group->next) {
        if (!IsElementNamed(group, kTemplateTag))
            continue;
        for (xmlNodePtr extends = group->children; extends; extends = extends->next) {
            if (!IsElementNamed(extends, kExtendsTag))
                continue;
            ZozOwned<ZozString> value = ZozMakeOwned<ZozString>(TemplateAttribute(extends, kTemplateAttribute));
            list.Add(value.get());
            value.release();
        }
    }
}

void ZozContainerTemplate::AddExtendTemplatePath(const char* path)
{
    ZozOwned<ZozString> copy = ZozMakeOwned<ZozString>(path ? path : "");
    mExtendTemplatePaths.Add(copy.get());
    copy.release();
}

const char* ZozContainerTemplate::GetExtendTemplatePathAt(unsigned int index) const
{
    if (index >= unsigned(mExtendTemplatePaths.GetCount()))
        return nullptr;
    return mExtendTemplatePaths[int(index)]->Buffer();
}

void ZozContainerTemplate::ClearExtendTemplatePath()
{
    ZozArrayDelete(mExtendTemplatePaths);
}

} // namespace zudavi
