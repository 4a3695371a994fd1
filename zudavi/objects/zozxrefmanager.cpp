/*
 * Turns file references, held as text in properties, into paths that exist. A document offers a
 * few folders, worked out from URLs on its information object; the manager adds a list of named
 * projects, each with one folder, searched in list order. A relative URL is tried in the
 * document's folders, then in the projects, and last by its bare file name in the projects.
 * GetFirstMatchingUrl goes through the same folders but takes an entry whose name merely begins as
 * asked.
 */
#include "zudavi/objects/zozxrefmanager.h"

#include <cstring>
#include <strings.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozfolder.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

const char* ZozXRefManager::sTemporaryFileProject = "TemporaryFileProject";
const char* ZozXRefManager::sConfigurationProject = "ConfigurationProject";
const char* ZozXRefManager::sLocalizationProject = "LocalizationProject";
const char* ZozXRefManager::sEmbeddedFileProject = "EmbeddedFileProject";

namespace {

// One property text can hold several URLs, and the index arguments count them from 0: in
// "a.png|b.png" index 1 is b.png.
const char kUrlSeparator[] = "|";

// The text of one of the information object's URL properties; empty without the object or the property.
ZozString DocumentInfoUrl(ZozDocument* document, const char* propertyName)
{
    ZozObject* info = ZozXRefManager::GetDocumentInfo(document);
    if (!info)
        return ZozString();
    ZozProperty property(info->mRootProperty.GetPropertyHandle().Find(propertyName, true));
    return property.IsValid() ? property.Get<ZozString>() : ZozString();
}

// The folder of the file, or the ".zom" media folder beside it.
ZozString FileFolder(const ZozString& url, bool mediaFolder)
{
    // Stays empty rather than gaining the slash added below, since callers take an empty string to
    // mean that the folder is not known.
    if (url.IsEmpty())
        return url;
    // For /work/car.abc the answers are /work/car.zom/ and, without mediaFolder, /work/.
    if (mediaFolder)
        return ZozPathUtils::Clean(ZozPathUtils::ChangeExtension(url, ".zom")) + "/";
    return ZozPathUtils::Clean(ZozPathUtils::GetFolderName(url) + "/");
}

// The folders a document knows, in search order: the embedded-media folder when there is one, then the last-saved
// folder and its media folder, then the source folder and its media folder, these four even when empty.
int DocumentBases(ZozDocument* document, ZozString (&bases)[5])
{
    int count = 0;
    ZozString embedded = XRefGetDocumentEmbeddedUrl(document);
    if (!embedded.IsEmpty())
        bases[count++] = embedded;
    bases[count++] = XRefGetDocumentLastSavedUrl(document, false);
    bases[count++] = XRefGetDocumentLastSavedUrl(document, true);
    bases[count++] = XRefGetDocumentUrl(document, false);
    bases[count++] = XRefGetDocumentUrl(document, true);
    return count;
}

} // namespace

ZozObject* ZozXRefManager::GetDocumentInfo(const ZozDocument* document)
{
    // The lookup is a function pointer in a service table and may be null; the result is then
    // null, as for a null document, and the folders built on it come out empty.
    auto documentInfo = ZozServices<ZozXRefManagerServices>::Get().mGetDocumentInfo;
    return document && documentInfo ? documentInfo(document) : nullptr;
}

ZozString XRefGetDocumentLastSavedUrl(ZozDocument* document, bool mediaFolder)
{
    // Mind the names: "DocumentUrl" holds the last-saved file, while XRefGetDocumentUrl reads
    // "SrcDocumentUrl".
    return FileFolder(DocumentInfoUrl(document, "DocumentUrl"), mediaFolder);
}

ZozString XRefGetDocumentUrl(ZozDocument* document, bool mediaFolder)
{
    return FileFolder(DocumentInfoUrl(document, "SrcDocumentUrl"), mediaFolder);
}

ZozString XRefGetDocumentEmbeddedUrl(ZozDocument* document)
{
    ZozString url = DocumentInfoUrl(document, "DocumentEmbeddedUrl");
    // This URL names a folder already, so no file name is cut off as FileFolder would do.
    return url.IsEmpty() ? url : ZozPathUtils::Clean(url) + "/";
}

ZozXRefManager::~ZozXRefManager()
{
    RemoveAllXRefProjects();
}

bool ZozXRefManager::AddXRefProject(const char* name, const char* url)
{
    return AddXRefProject(name, "", url);
}

bool ZozXRefManager::AddXRefProject(const char* name, const char* extension, const char* url)
{
    int index = FindProject(name);
    ZozXRefManagerProject* project;
    // A known name is updated in place and keeps its position, so adding a project again changes
    // its folder but not the search order.
    if (index >= 0) {
        project = mProjects[index];
    } else {
        project = ZozNew<ZozXRefManagerProject>();
        mProjects.Add(project);
    }
    project->mName = name;
    project->mExtension = extension;
    project->mUrl = ZozPathUtils::Clean(url);
    return true;
}

bool ZozXRefManager::AddXRefProject(ZozDocument* document)
{
    if (!document)
        return false;
    ZozString folder = DocumentInfoUrl(document, "DocumentEmbeddedUrl");
    if (folder.IsEmpty())
        folder = XRefGetDocumentUrl(document, true);
    if (folder.IsEmpty())
        return false;
    // The document's name is the key: a second document with the same name replaces the first
    // one's folder.
    return AddXRefProject(ZozObjectOf(document)->GetName(), "", folder);
}

bool ZozXRefManager::RemoveXRefProject(const char* name)
{
    int index = FindProject(name);
    if (index < 0)
        return false;
    ZozDelete(mProjects.RemoveAt(index));
    return true;
}

void ZozXRefManager::RemoveAllXRefProjects()
{
    ZozArrayDelete(mProjects);
}

const char* ZozXRefManager::GetXRefProjectName(int index) const
{
    if (index < 0 || index >= mProjects.GetCount())
        return nullptr;
    // The pointer leads into the project's own string: copy it before the project is removed or
    // added again.
    return mProjects[index]->mName.Buffer();
}

const char* ZozXRefManager::GetXRefProjectUrl(int index) const
{
    if (index < 0 || index >= mProjects.GetCount())
        return nullptr;
    return mProjects[index]->mUrl.Buffer();
}

const char* ZozXRefManager::GetXRefProjectUrl(const char* name)
{
    // The cast selects the const overload; without it this method would call itself without end.
    return static_cast<const ZozXRefManager*>(this)->GetXRefProjectUrl(name);
}

const char* ZozXRefManager::GetXRefProjectUrl(const char* name) const
{
    return GetXRefProjectUrl(FindProject(name));
}

int ZozXRefManager::FindProject(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < mProjects.GetCount(); ++i)
        if (mProjects[i]->mName == name)
            return i;
    return -1;
}

int ZozXRefManager::GetUrlCount(const char* text)
{
    if (!text)
        return 0;
    return ZozString(text).GetTokenCount(kUrlSeparator);
}

int ZozXRefManager::GetUrlCount(const ZozProperty& property)
{
    return GetUrlCount(property.Get<ZozString>());
}

ZozString ZozXRefManager::GetUrl(const ZozProperty& property, int index)
{
    ZozString url = property.Get<ZozString>().GetToken(index, kUrlSeparator);
    return url.IsEmpty() ? url : ZozPathUtils::Clean(url);
}

bool ZozXRefManager::IsRelativeUrl(const ZozProperty& property, int index)
{
    return ZozPathUtils::IsRelative(GetUrl(property, index));
}

bool ZozXRefManager::UrlExist(const char* url)
{
    return ZozFileUtils::Exist(url) || ZozPathUtils::Exist(url);
}

bool ZozXRefManager::GetResolvedUrl(const char* url, ZozString& resolved) const
{
    if (!url)
        return false;
    if (!ZozPathUtils::IsRelative(url)) {
        // The cleaned URL is handed back even when nothing exists there. It is written before url
        // is read again, so url must not point into resolved.
        resolved = ZozPathUtils::Clean(url);
        return UrlExist(url);
    }
    for (int i = 0; i < mProjects.GetCount(); ++i) {
        ZozString candidate = ZozPathUtils::Bind(mProjects[i]->mUrl, url, false);
        if (UrlExist(candidate)) {
            resolved = ZozPathUtils::Clean(candidate);
            return true;
        }
    }
    // Found nowhere: the bare file name gets one more try, and is what the caller is left with.
    ZozString fileName = ZozPathUtils::GetFileName(url, true);
    // For "maps/wood.png" the second round looks for wood.png in the projects. There the file name
    // equals the URL, so the recursion ends after one step.
    if (!fileName.IsEmpty() && fileName != url)
        return GetResolvedUrl(fileName, resolved);
    resolved = ZozPathUtils::Clean(url);
    return false;
}

bool ZozXRefManager::GetResolvedUrl(const ZozProperty& property, int index, ZozString& resolved) const
{
    ZozObject* owner = property.GetZozObject();
    return GetResolvedUrl(GetUrl(property, index), owner ? owner->GetDocument() : nullptr, resolved);
}

bool ZozXRefManager::GetResolvedUrl(const char* url, ZozDocument* document, ZozString& resolved) const
{
    if (!url || !*url) {
        resolved = ZozString();
        return false;
    }
    if (!document) {
        if (ZozPathUtils::IsRelative(url))
            return GetResolvedUrl(url, resolved);
        resolved = url;
        return UrlExist(url);
    }
    ZozString bases[5];
    int baseCount = DocumentBases(document, bases);
    // The document's folders come before the projects, so a file beside the document wins over one
    // of the same name in a project.
    if (ZozPathUtils::IsRelative(url)) {
        for (int i = 0; i < baseCount; ++i) {
            ZozString candidate = ZozPathUtils::Bind(bases[i], url, false);
            if (UrlExist(candidate)) {
                resolved = candidate;
                return true;
            }
        }
        return GetResolvedUrl(url, resolved);
    }
    if (UrlExist(url)) {
        resolved = url;
        return true;
    }
    // A missing absolute URL may be a moved file: try it relative to each document folder.
    for (int i = 0; i < baseCount; ++i)
        if (GetResolvedUrl(XRefGetRelativePath(bases[i], url), resolved))
            return true;
    // The tries above went through the projects and may have left a bare file name in resolved, so
    // the URL as given is put back.
    resolved = url;
    return false;
}

bool ZozXRefManager::GetFirstMatchingUrl(const char* url, const char* extension, ZozDocument* document,
                                         ZozString& matched) const
{
    if (!url)
        return false;
    // FindFirstMatchingUrl is given extensions without their dot, so ".png" and "png" ask for the
    // same.
    if (extension && *extension == '.')
        ++extension;
    // An absolute URL is looked for in its own folder only, not in the document's or the
    // projects'.
    if (!ZozPathUtils::IsRelative(url))
        return FindFirstMatchingUrl(ZozPathUtils::GetFolderName(url), ZozPathUtils::GetFileName(url, true), extension,
                                    matched);
    // Without an information object the bases would be empty strings, so they are skipped.
    if (GetDocumentInfo(document)) {
        ZozString bases[5];
        int baseCount = DocumentBases(document, bases);
        for (int i = 0; i < baseCount; ++i)
            if (FindFirstMatchingUrl(bases[i], url, extension, matched))
                return true;
    }
    for (int i = 0; i < mProjects.GetCount(); ++i)
        if (FindFirstMatchingUrl(mProjects[i]->mUrl, url, extension, matched))
            return true;
    return false;
}

ZozString XRefGetRelativePath(const char* from, const char* to)
{
    return ZozPathUtils::GetRelativePath(ZozPathUtils::Clean(from), ZozPathUtils::Clean(to));
}

bool FindFirstMatchingUrl(const char* folder, const char* pattern, const char* extension, ZozString& matched)
{
    ZozString subFolder = ZozPathUtils::GetFolderName(pattern);
    ZozString name = ZozPathUtils::GetFileName(pattern, true);
    ZozString base = subFolder != pattern ? ZozPathUtils::Bind(folder, subFolder, true) : ZozString(folder);
    base = ZozPathUtils::Resolve(base);

    ZozFolder entries;
    if (!entries.Open(base))
        return false;
    // Only this many characters are compared, without regard to case: "wood" takes Wood_01.png,
    // and an empty name fits whatever the folder holds.
    size_t nameLength = size_t(name.GetLen());
    do {
        // In a do loop, continue goes on to the condition, so Next still advances.
        if (entries.GetEntryType() == 1)
            continue;
        ZozString entry = entries.GetEntryName();
        if (strncasecmp(entry, name, nameLength) != 0)
            continue;
        // A null extension accepts any, whereas an empty one accepts only entries whose extension
        // is empty.
        if (extension && strcasecmp(entries.GetEntryExtension(), extension) != 0)
            continue;
        // The first hit in the folder's listing order wins; no closer match is sought.
        matched = ZozPathUtils::Bind(base, entry, true);
        return true;
    } while (entries.Next());
    return false;
}

} // namespace zudavi
