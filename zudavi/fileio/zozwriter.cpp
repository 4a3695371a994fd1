/*
 * Holds what file writers have in common: defaults for optional operations, checks on the node
 * tree, the calls to the plug-ins and the bracket around a write. WritePrepared sets the order:
 * pre-export event, scene preparation, the plug-ins' begin, the body, their end, scene
 * postprocessing, post-export event. PluginsWrite is not part of that bracket; it passes each
 * plug-in's parameter object to the virtual PluginWriteParameters. Manager and status are held by
 * reference and must outlive the writer.
 */
#include "zudavi/fileio/zozwriter.h"

#include <cstring>

#include "zudavi/fileio/zozexportevents.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozplugin.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

const char kWriterNameSeparator[] = "\n    ";

} // namespace

ZozWriter::ZozWriter(ZozManager& manager, int pluginId, ZozStatus& status)
    : mStatus(status), mManager(manager), mPluginId(pluginId)
{
}

ZozWriter::~ZozWriter() = default;

// Answers false to match SupportsStreams; a writer that takes streams has to override both.
bool ZozWriter::FileCreate(ZozStream* /*stream*/, void* /*streamData*/)
{
    return false;
}

void ZozWriter::PluginWriteParameters(ZozObject& /*parameters*/) {}

ZozNode* ZozWriter::FindRootNode(ZozScene& scene)
{
    ZozNode* root = scene.GetRootNode();
    if (!root || root->GetChildCount() != 1)
        return nullptr;
    // A tree holds no cycles, so the walk down a chain of only children ends.
    ZozNode* node = root->GetChild(0);
    while (node) {
        // The first selected node from the top wins: with root, A and B in a chain and only B
        // selected the answer is B, with A selected it is A. If A is unselected and has two
        // children, the walk ends in null.
        if (node->GetSelected())
            return node;
        if (node->GetChildCount() != 1)
            return nullptr;
        node = node->GetChild(0);
    }
    return nullptr;
}

// Visits a parent before its children and only ever appends to names, so one string can gather the
// results of several calls. A null node counts as having a good name.
bool ZozWriter::CheckSpaceInNodeNameRecursive(ZozNode* node, ZozString& names)
{
    if (!node)
        return true;
    bool clean = true;
    const char* name = node->GetName();
    if (std::strpbrk(name, " \t\n")) {
        names += kWriterNameSeparator;
        names += name;
        clean = false;
    }
    // Every child is checked, whatever the earlier results.
    int count = node->GetChildCount();
    for (int i = 0; i < count; ++i)
        if (!CheckSpaceInNodeNameRecursive(node->GetChild(i), names))
            clean = false;
    return clean;
}

ZozIOSettings* ZozWriter::GetIOSettings()
{
    return mIOSettings;
}

void ZozWriter::SetIOSettings(ZozIOSettings* settings)
{
    mIOSettings = settings;
}

void ZozWriter::SetProgressHandler(ZozProgress* /*progress*/) {}

void ZozWriter::SetEmbeddedFileCallback(ZozEmbeddedFileCallback* /*callback*/) {}

bool ZozWriter::SupportsStreams() const
{
    return false;
}

bool ZozWriter::IsGenuine() const
{
    ZozIOPluginRegistry* registry = mManager.GetIOPluginRegistry();
    return registry && registry->WriterIsGenuine(mPluginId);
}

// Takes any text and answers true; whether the format knows the version is not judged here.
bool ZozWriter::SetFileExportVersion(const ZozString& version)
{
    mFileExportVersion = version;
    return true;
}

void ZozWriter::PluginsWriteBegin(ZozScene& scene)
{
    ZozArray<ZozPlugin*> plugins = mManager.GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i)
        plugins[i]->WriteBegin(scene);
}

void ZozWriter::PluginsWrite(ZozIO& io, bool writeId)
{
    ZozArray<ZozPlugin*> plugins = mManager.GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) {
        ZozPlugin* plugin = plugins[i];
        const ZozPluginDef& definition = plugin->GetDefinition();
        ZozString objectName = definition.mName + " Parameters";
        ZozObject* parameters = ZozObject::Create(&mManager, objectName.Buffer());
        // Without a parameter object the plug-in gets no record, and the loop goes on with the
        // next one.
        if (!parameters)
            continue;
        // The plug-in fills the object before the record begins, so the block below can be written
        // from finished values.
        plugin->WriteParameters(*parameters);
        io.FieldWriteBegin("PluginParameters");
        // The object's identity, as the ZOZ 7 writer numbers the objects it writes.
        if (writeId)
            io.FieldWriteLL(static_cast<long long>(parameters->GetUniqueID()));
        io.FieldWriteC(definition.mName.Buffer());
        io.FieldWriteC(definition.mVersion.Buffer());
        io.FieldWriteBlockBegin();
        PluginWriteParameters(*parameters);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        // The object exists only to carry the parameters into this record; left alive, one more
        // would stay with the manager after each write.
        parameters->Destroy();
    }
}

void ZozWriter::PluginsWriteEnd(ZozScene& scene)
{
    ZozArray<ZozPlugin*> plugins = mManager.GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i)
        plugins[i]->WriteEnd(scene);
}

bool ZozWriter::WritePrepared(ZozDocument* document, ZozScene* scene, const std::function<bool()>& body)
{
    mManager.EmitPluginsEvent(ZozEventPreExport(document));
    // Postprocessing sits in a destructor so that it also runs when the body throws.
    // PostprocessScene must not let an exception out: destructors are noexcept by default, so that
    // would end the program.
    struct PostprocessGuard
    {
        ZozWriter* mWriter;
        ZozScene* mScene;
        ~PostprocessGuard()
        {
            if (mScene)
                mWriter->PostprocessScene(*mScene);
        }
    };
    bool result = false;
    {
        // Set up ahead of PreprocessScene, so that a preparation that throws halfway is followed
        // by postprocessing too.
        PostprocessGuard guard{this, scene};
        if (scene) {
            PreprocessScene(*scene);
            PluginsWriteBegin(*scene);
        }
        // A false result changes nothing in the order: the plug-ins' end, the postprocessing and
        // the event still follow. A throw skips the plug-ins' end and the event.
        result = body();
        if (scene)
            PluginsWriteEnd(*scene);
    }
    // Sent after the inner scope has closed, so listeners meet the scene after its postprocessing.
    mManager.EmitPluginsEvent(ZozEventPostExport(document));
    return result;
}

} // namespace zudavi
