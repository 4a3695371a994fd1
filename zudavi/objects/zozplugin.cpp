/*
 * Links plug-ins into a container's circular list and takes each one through initialisation and
 * termination. The link node is a member of the plug-in, so the container and the plug-in each
 * undo the link when they are destroyed, in whichever order that happens.
 */
#include "zudavi/objects/zozplugin.h"

#include "zudavi/objects/zozobject.h"

namespace zudavi {

ZozPluginContainer::~ZozPluginContainer()
{
    while (mHead.IsLinked()) {
        // Unlinking the first node brings the next one to the front, so the loop ends when the
        // head is alone.
        Node* node = mHead.mNext;
        node->Unlink();
        node->mItem = nullptr;
    }
}

void ZozPluginContainer::Register(ZozPlugin& plugin)
{
    plugin.mLink.mItem = &plugin;
    // In a circular list the place before the head is the last one, which keeps registration
    // order.
    plugin.mLink.InsertBefore(&mHead);
}

void ZozPluginContainer::Unregister(ZozPlugin& plugin)
{
    for (Node* node = mHead.mNext; node != &mHead; node = node->mNext) {
        if (node->mItem == &plugin) {
            node->Unlink();
            node->mItem = nullptr;
            return;
        }
    }
}

ZozPlugin::ZozPlugin(const ZozPluginDef& definition, ZozModule module) : mDefinition(definition), mModule(module) {}

ZozPlugin::~ZozPlugin()
{
    if (mLink.IsLinked())
        mLink.Unlink();
    mLink.mItem = nullptr;
}

bool ZozPlugin::Initialize(const ZozPluginData& data)
{
    if (mInitialized)
        return true;
    mData = data;
    // Made before SpecificInitialize, so the plug-in can already use its settings there.
    mSettings = ZozObject::Create(data.mManager, sSettingsName);
    mInitialized = SpecificInitialize();
    // A plug-in that failed is dropped by its strategy and never terminated: its settings go now.
    if (!mInitialized && mSettings) {
        mSettings->Destroy(false);
        mSettings = nullptr;
    }
    return mInitialized;
}

bool ZozPlugin::Terminate()
{
    if (!mInitialized)
        return false;
    // The settings object still exists during this call and is destroyed afterwards, whatever the
    // answer.
    bool result = SpecificTerminate();
    if (mSettings)
        mSettings->Destroy(false);
    mSettings = nullptr;
    mInitialized = false;
    return result;
}

void ZozPlugin::WriteBegin(ZozScene&) {}
void ZozPlugin::WriteParameters(ZozObject&) {}
void ZozPlugin::WriteEnd(ZozScene&) {}
void ZozPlugin::ReadBegin(ZozScene&) {}
void ZozPlugin::ReadParameters(ZozObject&) {}
void ZozPlugin::ReadEnd(ZozScene&) {}

} // namespace zudavi
