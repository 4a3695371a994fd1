#include "zudavi/objects/zozxrefmanager.h"

#include <cstring>
#include <strings.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozfolder.h"
#include "zudavi/base/zozpathutils.h"

namespace zudavi {

const char* ZozXRefManager::sTemporaryFileProject = "TemporaryFileProject";
const char* ZozXRefManager::sConfigurationProject = "ConfigurationProject";
const char* ZozXRefManager::sLocalizationProject = "LocalizationProject";
const char* ZozXRefManager::sEmbeddedFileProject = "EmbeddedFileProject";

namespace {

const char kUrlSeparator[] = "|";

} // namespace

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

bool ZozXRefManager::UrlExist(const char* url)
{
    return ZozFileUtils::Exist(url) || ZozPathUtils::Exist(url);
}

bool ZozXRefManager::GetResolvedUrl(const char* url, ZozString& resolved) const
{
    if (!url)
        return false;
    if (!ZozPathUtils::IsRelative(url)) {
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
    if (!fileName.IsEmpty() && fileName != url)
        return GetResolvedUrl(fileName, resolved);
    resolved = ZozPathUtils::Clean(url);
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
    size_t nameLength = size_t(name.GetLen());
    do {
        if (entries.GetEntryType() == 1)
            continue;
        ZozString entry = entries.GetEntryName();
        if (strncasecmp(entry, name, nameLength) != 0)
            continue;
        if (extension && strcasecmp(entries.GetEntryExtension(), extension) != 0)
            continue;
        matched = ZozPathUtils::Bind(base, entry, true);
        return true;
    } while (entries.Next());
    return false;
}

} // namespace zudavi
