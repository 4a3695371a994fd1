#pragma once
// Finds the files a scene refers to by URL (textures, videos, caches, shader files). Relative or missing URLs
// are resolved against the folders a document knows (extracted media, last save, source file and the ".zom"
// media folders beside them) and then against the named project folders. A URL property holds one or more URLs
// separated by "|". Resolution reads the file system each time and never changes it.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozProperty;
class ZozObject;
class ZozDocument;

// What the reference manager asks of the document layer.
struct ZozXRefManagerServices
{
    // How a document's information object is found. Null: a document has no information object, hence no folders.
    ZozObject* (*mGetDocumentInfo)(const ZozDocument* document) = nullptr;
};

struct ZozXRefManagerProject
{
    ZozString mName;
    ZozString mExtension;
    // Stored cleaned.
    ZozString mUrl;
};

class ZozXRefManager
{
public:
    static const char* sTemporaryFileProject;
    static const char* sConfigurationProject;
    static const char* sLocalizationProject;
    static const char* sEmbeddedFileProject;

    ZozXRefManager() = default;
    ZozXRefManager(const ZozXRefManager&) = delete;
    ZozXRefManager& operator=(const ZozXRefManager&) = delete;
    virtual ~ZozXRefManager();

    // Projects: names are unique (case-sensitive); adding an existing name updates it in place.
    bool AddXRefProject(const char* name, const char* url);
    bool AddXRefProject(const char* name, const char* extension, const char* url);
    // A project named after the document, on its embedded-media folder or else its source media folder.
    bool AddXRefProject(ZozDocument* document);
    bool RemoveXRefProject(const char* name);
    void RemoveAllXRefProjects();
    int GetXRefProjectCount() const { return mProjects.GetCount(); }
    // Null outside the list.
    const char* GetXRefProjectName(int index) const;
    const char* GetXRefProjectUrl(int index) const;
    const char* GetXRefProjectUrl(const char* name);
    const char* GetXRefProjectUrl(const char* name) const;

    // URLs of a property's text value; runs of separators give no empty URLs.
    static int GetUrlCount(const ZozProperty& property);
    static int GetUrlCount(const char* text);
    // Cleaned; empty out of range.
    static ZozString GetUrl(const ZozProperty& property, int index);
    static bool IsRelativeUrl(const ZozProperty& property, int index);
    // A file or a folder.
    static bool UrlExist(const char* url);

    // Against the document of the property's object, then the projects.
    bool GetResolvedUrl(const ZozProperty& property, int index, ZozString& resolved) const;
    bool GetResolvedUrl(const char* url, ZozDocument* document, ZozString& resolved) const;
    // Against the projects only. A relative URL found nowhere leaves its bare file name in resolved.
    bool GetResolvedUrl(const char* url, ZozString& resolved) const;
    // The first file whose name begins with the URL's file name (any case), in the document folders and then
    // the projects. A null extension accepts any, an empty one only names without one.
    bool GetFirstMatchingUrl(const char* url, const char* extension, ZozDocument* document, ZozString& matched) const;

    // The document's information object, through ZozXRefManagerServices; null for a null document.
    static ZozObject* GetDocumentInfo(const ZozDocument* document);

private:
    int FindProject(const char* name) const;

    ZozArray<ZozXRefManagerProject*> mProjects;
};

// The folders of a document, each empty when the document is null, has no information object, or the property
// is empty. With mediaFolder the ".zom" folder beside the file, with a trailing '/'; without, the file's folder.
ZozString XRefGetDocumentLastSavedUrl(ZozDocument* document, bool mediaFolder);
ZozString XRefGetDocumentUrl(ZozDocument* document, bool mediaFolder);
// With a trailing '/'.
ZozString XRefGetDocumentEmbeddedUrl(ZozDocument* document);
ZozString XRefGetRelativePath(const char* from, const char* to);
// The first file (never a folder) in folder, or in pattern's sub-folder of it, whose name begins with pattern's
// file name without regard to case, and whose extension equals extension (any case) when one is given.
bool FindFirstMatchingUrl(const char* folder, const char* pattern, const char* extension, ZozString& matched);

} // namespace zudavi
