#pragma once
// The template file a container follows: name, path, package, version and the templates it extends. Template
// files are small XML documents: a "templates" root whose "template" elements list "extends" elements, each
// naming an extended template in its attribute "template".

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozContainerTemplate : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozContainerTemplate, ZozObject)

public:
    ZozPropertyT<ZozString> ContainerTemplateName;
    ZozPropertyT<ZozString> ContainerTemplatePath;
    ZozPropertyT<ZozString> ContainerTemplatePackageName;
    ZozPropertyT<ZozString> ContainerTemplateVersion;

    // Releases the document parsed before, parses the file and appends a new string per "extends" element, in
    // document order; the caller owns them (ZozArrayDelete). Only the file itself is read: no network, no DTD, no
    // entity substitution, so "&x;" stays as written. A file that does not parse, or whose root is not exactly
    // "templates", appends nothing; nothing is printed here. The extended paths are text: whoever turns one into
    // a file name keeps it inside the template folder. This template's own path list is not changed.
    void ParseTemplateFile(const char* path, ZozArray<ZozString*>& list);

    void AddExtendTemplatePath(const char* path);
    int GetExtendTemplateCount() const { return mExtendTemplatePaths.GetCount(); }
    // Null outside the list.
    const char* GetExtendTemplatePathAt(unsigned int index) const;
    void ClearExtendTemplatePath();

    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

protected:
    ZozContainerTemplate(ZozManager& manager, const char* name);
    ~ZozContainerTemplate() override;

private:
    struct ParsedDocument;

    void ReleaseParsedDocument();

    // The document of the last parse, kept until the next parse or the destruction.
    ZozOwned<ParsedDocument> mParsedDocument;
    ZozArray<ZozString*> mExtendTemplatePaths;
};

} // namespace zudavi
