/*
 * Loads plug-in modules, lets them register plug-ins in a container, and initialises those. Load
 * fills in the container and emitter, has SpecificLoad open the modules, then initialises what the
 * container lists; Unload terminates the plug-ins before SpecificUnload closes the modules that
 * hold their code. The manager's operations at the end create one strategy per request, keep it in
 * the manager's array, and walk that array to unload, search or send events.
 */
#include "zudavi/objects/zozloadingstrategy.h"

#include <sys/stat.h>
#include <unistd.h>

#include "zudavi/base/zozfolder.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

ZozPluginContainer& ContainerOf(ZozPluginData& data)
{
    // Needs a container in data; Load has replaced a null one before SpecificLoad or
    // SpecificUnload runs.
    return *data.mContainer;
}

// Calls the module's entry point of that name, when it has one.
bool CallEntry(ZozModule module, const char* name, ZozPluginContainer& container)
{
    void* entry = ZozModuleGetProc(module, name);
    if (!entry)
        return false;
    // Nothing checks the symbol's signature: the module must export it as a RegistrationFunc.
    reinterpret_cast<ZozPlugin::RegistrationFunc>(entry)(container, module);
    return true;
}

// Another user able to write a module, or the folder holding it, could run code in this process.
bool IsTrustedOwnerAndMode(const struct stat& info)
{
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return false;
    // Mode 0755 passes; 0775 fails on the group's write bit.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool IsTrustedFolder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && IsTrustedOwnerAndMode(info);
}

bool IsTrustedModuleFile(const char* path)
{
    struct stat info;
    // lstat describes a link itself, so a symbolic link fails S_ISREG.
    return lstat(path, &info) == 0 && S_ISREG(info.st_mode) && IsTrustedOwnerAndMode(info);
}

} // namespace

ZozLoadingStrategy::~ZozLoadingStrategy() = default;

ZozLoadingStrategy::EState ZozLoadingStrategy::Load(const ZozPluginData& data)
{
    mState = eNoneLoaded;
    mData = data;
    if (!mData.mEmitter)
        mData.mEmitter = this;
    if (!mData.mContainer)
        mData.mContainer = this;
    SpecificLoad(mData);

    Node& head = mData.mContainer->GetPlugins();
    ZozArray<ZozPlugin*> failed;
    int total = 0;
    // Failed plug-ins are only collected here, so that the list does not change while it is
    // walked.
    for (Node* node = head.mNext; node != &head; node = node->mNext) {
        ++total;
        if (!node->mItem->Initialize(mData)) {
            failed.MakeRoomForOne();
            failed.Add(node->mItem);
        }
    }
    // An empty container has no failures either, so it is tested before eAllLoaded. With three
    // plug-ins, one failure gives eSomeFailed and three give eAllFailed.
    if (total == 0)
        mState = eNoneLoaded;
    else if (failed.GetCount() == 0)
        mState = eAllLoaded;
    else
        mState = failed.GetCount() == total ? eAllFailed : eSomeFailed;
    for (int i = 0; i < failed.GetCount(); ++i)
        mData.mContainer->Unregister(*failed[i]);
    return mState;
}

void ZozLoadingStrategy::Unload()
{
    // Null until Load has run, so a strategy that was never loaded has nothing to undo.
    if (!mData.mContainer)
        return;
    Node& head = mData.mContainer->GetPlugins();
    for (Node* node = head.mNext; node != &head; node = node->mNext)
        node->mItem->Terminate();
    SpecificUnload(mData);
    mState = eNoneLoaded;
}

ZozScopedLoadingDirectory::ZozScopedLoadingDirectory(const char* folder, const char* extension)
    : mFolder(folder ? folder : ""), mExtension(extension ? extension : "")
{
}

ZozScopedLoadingDirectory::~ZozScopedLoadingDirectory()
{
    // Unload calls the virtual SpecificUnload, so it has to run in this destructor: by the time of
    // the base destructor the derived part and its module list are gone.
    Unload();
}

bool ZozScopedLoadingDirectory::SpecificLoad(ZozPluginData& data)
{
    if (mFolder.IsEmpty() || !IsTrustedFolder(mFolder))
        return false;
    ZozFolder folder;
    if (!folder.Open(mFolder)) {
        folder.Close();
        return false;
    }
    bool registered = false;
    do {
        // In this loop continue jumps to the condition, so a skipped entry still advances the
        // folder.
        if (mExtension != folder.GetEntryExtension())
            continue;
        ZozString path = mFolder + "/" + folder.GetEntryName();
        if (!IsTrustedModuleFile(path))
            continue;
        ZozModule module = ZozModuleLoad(path);
        if (!module)
            continue;
        mModules.MakeRoomForOne();
        if (!CallEntry(module, ZozPlugin::sRegistrationName, ContainerOf(data))) {
            // Not a plug-in module: nothing would ever close it.
            ZozModuleFree(module);
            continue;
        }
        mModules.Add(module);
        registered = true;
    } while (folder.Next());
    folder.Close();
    return registered;
}

void ZozScopedLoadingDirectory::SpecificUnload(ZozPluginData& data)
{
    for (int i = 0; i < mModules.GetCount(); ++i) {
        // The module's own code does the unregistering, so this call must come before the module
        // is freed.
        CallEntry(mModules[i], ZozPlugin::sUnregistrationName, ContainerOf(data));
        ZozModuleFree(mModules[i]);
    }
    // A second Unload, such as the destructor's, then finds no modules to close.
    mModules.Clear();
}

ZozScopedLoadingFileName::ZozScopedLoadingFileName(const char* path) : mPath(path ? path : "") {}

ZozScopedLoadingFileName::~ZozScopedLoadingFileName()
{
    Unload();
}

bool ZozScopedLoadingFileName::SpecificLoad(ZozPluginData& data)
{
    // A second load would overwrite the open handle and leave it unclosed.
    if (mModule)
        return false;
    // Kept also without the entry point: SpecificUnload closes it.
    mModule = ZozModuleLoad(mPath);
    if (!mModule)
        return false;
    return CallEntry(mModule, ZozPlugin::sRegistrationName, ContainerOf(data));
}

void ZozScopedLoadingFileName::SpecificUnload(ZozPluginData& data)
{
    if (!mModule)
        return;
    CallEntry(mModule, ZozPlugin::sUnregistrationName, ContainerOf(data));
    // If freeing fails the handle stays, and the next unload tries again.
    if (ZozModuleFree(mModule))
        mModule = nullptr;
}

// The manager's plug-in operations.

namespace {

bool KeepStrategy(ZozManager& manager, ZozOwned<ZozLoadingStrategy> strategy)
{
    ZozPluginData data;
    data.mManager = &manager;
    ZozLoadingStrategy::EState state = strategy->Load(data);
    ZozArray<ZozLoadingStrategy*>& strategies = manager.GetLoadingStrategies();
    strategies.MakeRoomForOne();
    // The array owns the strategy from here, even when its plug-ins all failed; UnloadPlugins
    // deletes it.
    strategies.Add(strategy.release());
    // Finding no plug-in at all also counts as success.
    return state != ZozLoadingStrategy::eAllFailed;
}

} // namespace

bool ZozManager::LoadPluginsDirectory(const char* folder, const char* extension)
{
    return KeepStrategy(*this, ZozOwned<ZozLoadingStrategy>(
                                   ZozNew<ZozScopedLoadingDirectory>(folder, extension ? extension : "dylib")));
}

bool ZozManager::LoadPlugin(const char* path)
{
    return KeepStrategy(*this, ZozOwned<ZozLoadingStrategy>(ZozNew<ZozScopedLoadingFileName>(path)));
}

bool ZozManager::UnloadPlugins()
{
    ZozArray<ZozLoadingStrategy*>& strategies = GetLoadingStrategies();
    for (int i = 0; i < strategies.GetCount(); ++i)
        strategies[i]->Unload();
    // Deletion waits until every strategy is unloaded, so all of them still exist while plug-ins
    // terminate.
    for (int i = 0; i < strategies.GetCount(); ++i)
        ZozDelete(strategies[i]);
    strategies.Clear();
    return true;
}

ZozArray<ZozPlugin*> ZozManager::GetPlugins() const
{
    // Collected afresh on each call, strategy by strategy in the order they were loaded; the
    // pointers are borrowed from the containers.
    ZozArray<ZozPlugin*> plugins;
    const ZozArray<ZozLoadingStrategy*>& strategies = GetLoadingStrategies();
    for (int i = 0; i < strategies.GetCount(); ++i) {
        const ZozPluginContainer::Node& head = static_cast<const ZozPluginContainer*>(strategies[i])->GetPlugins();
        for (const ZozPluginContainer::Node* node = head.mNext; node != &head; node = node->mNext) {
            plugins.MakeRoomForOne();
            plugins.Add(node->mItem);
        }
    }
    return plugins;
}

int ZozManager::GetPluginCount() const
{
    return GetPlugins().GetCount();
}

ZozPlugin* ZozManager::FindPlugin(const char* name, const char* version) const
{
    ZozArray<ZozPlugin*> plugins = GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) {
        const ZozPluginDef& definition = plugins[i]->GetDefinition();
        // A null argument matches only an empty string, not any value; the first match wins.
        if (definition.mName == (name ? name : "") && definition.mVersion == (version ? version : ""))
            return plugins[i];
    }
    return nullptr;
}

bool ZozManager::EmitPluginsEvent(const ZozEventBase& event)
{
    ZozArray<ZozLoadingStrategy*>& strategies = GetLoadingStrategies();
    for (int i = 0; i < strategies.GetCount(); ++i)
        strategies[i]->EmitEvent(event);
    return true;
}

} // namespace zudavi
