// A plug-in module for the tests: registers "Good" 1.0, which initialises and listens for PluginTestEvent, and
// "Failing" 1.0, which refuses to initialise. Every step it sees goes into a log that the tests read through
// ZozTestPluginLog.

#include <string>

#include "tests/modules/zoz_test_event.h"
#include "zudavi/objects/zozplugin.h"

using namespace zudavi;

namespace {

// Entries are appended in call order and never cleared here, so registering again while the module
// stays loaded continues the same text.
std::string gLog;
// Both plug-ins are created in ZOZPluginRegistration and deleted in ZOZPluginUnregistration; the
// pointers are null outside that span.
ZozPlugin* gGood = nullptr;
ZozPlugin* gFailing = nullptr;

class CountingHandler : public ZozEventHandler
{
public:
    int GetHandledEventTypeId() const override { return zudavi_test::PluginTestEvent::GetClassTypeId(); }
    void HandleEvent(const ZozEventBase&) override { gLog += "event;"; }
};

class TestPlugin : public ZozPlugin
{
public:
    TestPlugin(const char* name, bool succeeds, ZozModule module)
        : ZozPlugin(ZozPluginDef{name, "1.0"}, module), mSucceeds(succeeds)
    {
    }

protected:
    bool SpecificInitialize() override
    {
        gLog += "init " + std::string(GetDefinition().mName.Buffer()) + ";";
        // Only a plug-in that will succeed binds a handler, so "Failing" logs its init step but
        // adds no "event;" entries.
        if (mSucceeds && GetData().mEmitter)
            Bind(*GetData().mEmitter, new CountingHandler());
        return mSucceeds;
    }
    bool SpecificTerminate() override
    {
        gLog += "terminate " + std::string(GetDefinition().mName.Buffer()) + ";";
        return true;
    }
    bool SpecificAction() override { return false; }

private:
    bool mSucceeds;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) void ZOZPluginRegistration(ZozPluginContainer& container, ZozModule module)
{
    gLog += "register;";
    gGood = new TestPlugin("Good", true, module);
    gFailing = new TestPlugin("Failing", false, module);
    container.Register(*gGood);
    container.Register(*gFailing);
}

__attribute__((visibility("default"))) void ZOZPluginUnregistration(ZozPluginContainer& container, ZozModule)
{
    gLog += "unregister";
    // Asked before Unregister and delete, so the log shows the state in which the plug-in reached
    // this call.
    gLog += gGood->IsInitialized() ? " (still initialised);" : ";";
    // The container must let go of the plug-ins before they are deleted, or it would be left with
    // dangling references.
    container.Unregister(*gGood);
    container.Unregister(*gFailing);
    delete gGood;
    delete gFailing;
    gGood = gFailing = nullptr;
}

__attribute__((visibility("default"))) const char* ZozTestPluginLog()
{
    // Points into gLog, so a later append can invalidate it; copy the text to keep it.
    return gLog.c_str();
}

} // extern "C"
