#pragma once
// Loading strategies: plug-in containers that open their modules, let them register their plug-ins and
// initialise those. The manager keeps one strategy per load request and owns it; a strategy owns (closes) the
// module handles it opened.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozplugin.h"

namespace zudavi {

class ZozLoadingStrategy : public ZozPluginContainer
{
public:
    enum EState {
        eAllLoaded = 0,
        // Also the state while loading and after unloading.
        eNoneLoaded = 1,
        eAllFailed = 2,
        eSomeFailed = 3
    };

    ZozLoadingStrategy() = default;
    ~ZozLoadingStrategy() override;

    // Opens the modules, initialises the plug-ins they registered and unregisters those that failed. A null
    // emitter or container in data stands for the strategy itself.
    EState Load(const ZozPluginData& data);
    // Terminates every plug-in, then closes the modules.
    void Unload();
    EState GetState() const { return mState; }

protected:
    virtual bool SpecificLoad(ZozPluginData& data) = 0;
    virtual void SpecificUnload(ZozPluginData& data) = 0;

private:
    EState mState = eNoneLoaded;
    ZozPluginData mData;
};

// Every file of one folder with a given extension. Only regular files (and a folder) owned by the process's
// user or by root and writable by no one else are considered, and never through a symbolic link.
class ZozScopedLoadingDirectory : public ZozLoadingStrategy
{
public:
    ZozScopedLoadingDirectory(const char* folder, const char* extension);
    ~ZozScopedLoadingDirectory() override;

protected:
    bool SpecificLoad(ZozPluginData& data) override;
    void SpecificUnload(ZozPluginData& data) override;

private:
    ZozString mFolder;
    ZozString mExtension;
    // In load order.
    ZozArray<ZozModule> mModules;
};

// One module file.
class ZozScopedLoadingFileName : public ZozLoadingStrategy
{
public:
    explicit ZozScopedLoadingFileName(const char* path);
    ~ZozScopedLoadingFileName() override;

protected:
    bool SpecificLoad(ZozPluginData& data) override;
    void SpecificUnload(ZozPluginData& data) override;

private:
    ZozModule mModule = nullptr;
    ZozString mPath;
};

} // namespace zudavi
