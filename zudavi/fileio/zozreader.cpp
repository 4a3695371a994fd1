/*
 * Gives file readers their common ground: neutral answers for optional queries, and working
 * helpers for the steps formats share. Opening a ZozFile ends in the derived reader's path-based
 * FileOpen, through a temporary copy when the file has no existing path. A default render
 * resolution is stored by one call and handed out by another, with mIsOK telling whether there is
 * one. The plug-in calls pass scene and parameters to the manager's plug-ins and turn a missing
 * one into a user notification.
 */
#include "zudavi/fileio/zozreader.h"

#include <cstdio>
#include <cstring>

#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zozreaderservices.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozplugin.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// Goes before each name, not between names, so a list starts on a new line.
const char kReaderNameSeparator[] = "\n    ";
// Ties the detail text to its entry: AddEntry and AddDetail in PluginsRead must use the same
// number.
const int kMissingPluginEntry = 7;

} // namespace

ZozReader::ZozReader(ZozManager& manager, int pluginId, ZozStatus& status)
    : mStatus(status), mManager(manager), mDefaultRenderResolution(ZozMakeOwned<ZozIODefaultRenderResolution>()),
      mPluginId(pluginId)
{
}

ZozReader::~ZozReader()
{
    // Covers a reader destroyed without FileClose. The derived part is already gone here, so its
    // FileClose can't be called.
    RemoveTemporaryCopy();
}

void ZozReader::GetVersion(int& major, int& minor, int& revision)
{
    major = minor = revision = 0;
}

bool ZozReader::FileOpen(ZozStream* /*stream*/, void* /*streamData*/)
{
    return false;
}

void ZozReader::PluginReadParameters(ZozObject& /*parameters*/) {}

bool ZozReader::FileOpen(char* fileName, EFileOpenSpecialFlags /*flags*/)
{
    // The flags are dropped: a reader that does not override this overload does its ordinary open
    // whatever was asked.
    return FileOpen(fileName);
}

bool ZozReader::GetAxisInfo(ZozAxisSystem* /*axisSystem*/, ZozSystemUnit* /*systemUnit*/)
{
    return false;
}

bool ZozReader::GetStatistics(ZozStatistics* /*statistics*/)
{
    return false;
}

bool ZozReader::GetFrameRate(ZozTime::EMode& mode)
{
    // The mode is set even though the answer is false, so the caller never holds an uninitialised
    // value.
    mode = ZozTime::eDefaultMode;
    return false;
}

ZozDocumentInfo* ZozReader::GetSceneInfo()
{
    return nullptr;
}

ZozArray<ZozTakeInfo*>* ZozReader::GetTakeInfo()
{
    return nullptr;
}

bool ZozReader::GetDefaultRenderResolution(ZozString& cameraName, ZozString& resolutionMode, double& width,
                                           double& height)
{
    // On false the four outputs keep what the caller put in them.
    if (!mDefaultRenderResolution->mIsOK)
        return false;
    cameraName = mDefaultRenderResolution->mCameraName;
    resolutionMode = mDefaultRenderResolution->mResolutionMode;
    width = mDefaultRenderResolution->mResolutionW;
    height = mDefaultRenderResolution->mResolutionH;
    return true;
}

ZozIOSettings* ZozReader::GetIOSettings()
{
    return mIOSettings;
}

void ZozReader::SetIOSettings(ZozIOSettings* settings)
{
    mIOSettings = settings;
}

void ZozReader::SetProgressHandler(ZozProgress* /*progress*/) {}

void ZozReader::SetEmbeddingExtractionFolder(const char* /*folder*/) {}

void ZozReader::SetEmbeddedFileCallback(ZozEmbeddedFileCallback* /*callback*/) {}

bool ZozReader::SupportsStreams() const
{
    return false;
}

bool ZozReader::FileOpen(ZozFile* file)
{
    if (!file)
        return false;
    const char* path = file->GetFilePathName();
    // The cast selects the char* overload, which the derived reader implements; it must not write
    // through the pointer, since the text belongs to the file object.
    if (path && *path && ZozFileUtils::Exist(path))
        return FileOpen(const_cast<char*>(path));

    // A private file (mkstemp, 0600) in the temporary folder, never a guessed name that another user could
    // have placed first.
    RemoveTemporaryCopy();
    ZozString copyName;
    FILE* copy = ZozPathUtils::CreateTemporaryFile(nullptr, "kzozreader", "wb", copyName);
    if (!copy)
        return false;
    // Noted before any byte is copied, so the file can be removed however the open turns out.
    mTemporaryCopy = copyName;
    // The caller may have read from the file already; the copy has to start at its first byte. The
    // old position is not restored.
    file->Seek(0, ZozFile::eBegin);
    char buffer[32768];
    for (;;) {
        // With full reads, 70000 bytes arrive as 32768, 32768 and 4464, and the next read gives 0
        // and ends the loop.
        size_t read = file->Read(buffer, sizeof buffer);
        if (read == 0 || std::fwrite(buffer, 1, read, copy) < read)
            break;
    }
    // Must come before the open by path: until then the last bytes may still sit in the stdio
    // buffer.
    std::fclose(copy);
    return FileOpen(const_cast<char*>(mTemporaryCopy.Buffer()));
}

void ZozReader::RemoveTemporaryCopy()
{
    if (mTemporaryCopy.IsEmpty())
        return;
    std::remove(mTemporaryCopy.Buffer());
    // An empty name means there is no copy, so FileClose and then the destructor can both call
    // this and the file is removed once.
    mTemporaryCopy = "";
}

bool ZozReader::CheckDuplicateNodeNames(ZozNode* root, ZozString& names)
{
    const ZozReaderServices& services = ZozServices<ZozReaderServices>::Get();
    // Without a root or an installed finder nothing is searched, and the result is the same as for
    // unique names.
    if (!root || !services.mFindDuplicateNodeNames)
        return true;
    ZozArray<ZozNode*> duplicates;
    services.mFindDuplicateNodeNames(root, duplicates);
    if (duplicates.GetCount() == 0)
        return true;
    for (int i = 0; i < duplicates.GetCount(); ++i) {
        const char* name = duplicates[i]->GetName();
        bool seen = false;
        // The finder lists each repeat: three nodes called "A" give two entries, and only the
        // first adds the name. The scan back over earlier entries makes the cost quadratic in the
        // duplicates.
        for (int j = 0; j < i && !seen; ++j)
            seen = std::strcmp(duplicates[j]->GetName(), name) == 0;
        if (!seen) {
            names += kReaderNameSeparator;
            names += name;
        }
    }
    return false;
}

bool ZozReader::IsGenuine() const
{
    ZozIOPluginRegistry* registry = mManager.GetIOPluginRegistry();
    // A manager without a registry makes the reader count as not genuine.
    return registry && registry->ReaderIsGenuine(mPluginId);
}

void ZozReader::SetDefaultRenderResolution(const char* cameraName, const char* resolutionMode, double width,
                                           double height)
{
    // Tests the flag, not the values: even a zero width stored by the first call shuts out later
    // ones. Callers that want such values refused must check them beforehand.
    if (mDefaultRenderResolution->mIsOK)
        return;
    mDefaultRenderResolution->mCameraName = cameraName ? cameraName : "";
    mDefaultRenderResolution->mResolutionMode = resolutionMode ? resolutionMode : "";
    mDefaultRenderResolution->mResolutionW = width;
    mDefaultRenderResolution->mResolutionH = height;
    mDefaultRenderResolution->mIsOK = true;
}

void ZozReader::PluginsReadBegin(ZozScene& scene)
{
    ZozArray<ZozPlugin*> plugins = mManager.GetPlugins();
    // Begin and end go to every plug-in of the manager, whether or not the file names it;
    // PluginsRead addresses just one.
    for (int i = 0; i < plugins.GetCount(); ++i)
        plugins[i]->ReadBegin(scene);
}

void ZozReader::PluginsRead(const char* name, const char* version)
{
    ZozPlugin* plugin = mManager.FindPlugin(name, version);
    if (plugin) {
        ZozString objectName = ZozString(name ? name : "") + " Parameters";
        ZozObject* parameters = ZozObject::Create(&mManager, objectName.Buffer());
        // The plug-in was found, so this failure ends the call without the missing plug-in notice.
        if (!parameters)
            return;
        // The derived reader fills the object from the file, then the plug-in takes its values
        // from it. With the base's empty PluginReadParameters the plug-in gets the object as
        // created.
        PluginReadParameters(*parameters);
        plugin->ReadParameters(*parameters);
        // The object lives only for this call; a plug-in must not hold on to it after
        // ReadParameters.
        parameters->Destroy();
        return;
    }
    // A missing plug-in is only a warning: the status is left alone and reading goes on. Without a
    // notification object it passes silently.
    ZozUserNotification* notification = mManager.GetUserNotification();
    if (!notification)
        return;
    notification->AddEntry(kMissingPluginEntry, ZozString("Missing ZOZ Plug-in Extension"),
                           ZozString("An ZOZ extension plug-in used during the import process is missing."),
                           ZozAccumulatorEntry::eWarning);
    ZozString detail = ZozString("The ZOZ plug-in cannot locate ZOZ plug-in extension ") + (name ? name : "") +
                       " version " + (version ? version : "") +
                       " that is associated with this file. The import process will continue without it, which "
                       "may cause unexpected results.";
    notification->AddDetail(kMissingPluginEntry, detail);
}

void ZozReader::PluginsReadEnd(ZozScene& scene)
{
    ZozArray<ZozPlugin*> plugins = mManager.GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i)
        plugins[i]->ReadEnd(scene);
}

} // namespace zudavi
