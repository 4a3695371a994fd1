#pragma once
// Plug-ins: objects made by a dynamic module, registered into a plug-in container when the module is loaded and
// unregistered before it is closed. The container only links them; the module creates and destroys them.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozemitter.h"
#include "zudavi/objects/zozevent.h"
#include "zudavi/objects/zozlistener.h"
#include "zudavi/objects/zozmodule.h"

namespace zudavi {

class ZozManager;
class ZozObject;
class ZozScene;
class ZozPlugin;
class ZozPluginContainer;

struct ZozPluginDef
{
    ZozString mName;
    ZozString mVersion;
};

// What a plug-in is given at initialisation.
struct ZozPluginData
{
    // Where the plug-in binds its event handlers.
    ZozEmitter* mEmitter = nullptr;
    ZozManager* mManager = nullptr;
    ZozPluginContainer* mContainer = nullptr;
};

// Links plug-ins in registration order. A plug-in is in at most one container at a time.
class ZozPluginContainer : public ZozEmitter
{
public:
    typedef ZozIntrusiveListNode<ZozPlugin> Node;

    ZozPluginContainer() = default;
    // Unlinks every plug-in without destroying any; then the emitter releases its handlers.
    virtual ~ZozPluginContainer();

    void Register(ZozPlugin& plugin);
    // Unlinks the plug-in if it is in the list; it is not destroyed.
    void Unregister(ZozPlugin& plugin);
    // The head of the circular list; its item is null.
    Node& GetPlugins() { return mHead; }
    const Node& GetPlugins() const { return mHead; }

private:
    Node mHead;
};

class ZozPlugin : public ZozListener
{
public:
    // Entry points a module exports, each called with the container and the module's handle.
    typedef void (*RegistrationFunc)(ZozPluginContainer& container, ZozModule module);
    static constexpr const char* sRegistrationName = "ZOZPluginRegistration";
    static constexpr const char* sUnregistrationName = "ZOZPluginUnregistration";
    static constexpr const char* sSettingsName = "PluginSettings";

    ZozPlugin(const ZozPluginDef& definition, ZozModule module);
    // Unlinks the plug-in from its container.
    virtual ~ZozPlugin();
    ZozPlugin(const ZozPlugin&) = delete;
    ZozPlugin& operator=(const ZozPlugin&) = delete;

    // True at once when already initialised; otherwise makes the settings object and answers (and keeps) the
    // result of SpecificInitialize.
    bool Initialize(const ZozPluginData& data);
    // False when not initialised; otherwise SpecificTerminate's answer, with the settings object destroyed.
    bool Terminate();
    bool IsInitialized() const { return mInitialized; }

    const ZozPluginDef& GetDefinition() const { return mDefinition; }
    ZozModule GetModuleHdl() const { return mModule; }
    const ZozPluginData& GetData() const { return mData; }
    ZozPluginData& GetData() { return mData; }
    // Null unless initialised.
    ZozObject* GetPluginSettings() const { return mSettings; }

    // Called by the readers and writers around an import or export; nothing in the base.
    virtual void WriteBegin(ZozScene& scene);
    virtual void WriteParameters(ZozObject& parameters);
    virtual void WriteEnd(ZozScene& scene);
    virtual void ReadBegin(ZozScene& scene);
    virtual void ReadParameters(ZozObject& parameters);
    virtual void ReadEnd(ZozScene& scene);

    // The container link: next, previous and the plug-in itself while registered.
    ZozPluginContainer::Node mLink;

protected:
    virtual bool SpecificInitialize() = 0;
    virtual bool SpecificTerminate() = 0;
    // Left to each plug-in; the engine never calls it.
    virtual bool SpecificAction() = 0;

private:
    bool mInitialized = false;
    ZozPluginData mData;
    ZozPluginDef mDefinition;
    ZozModule mModule;
    ZozObject* mSettings = nullptr;
};

} // namespace zudavi
