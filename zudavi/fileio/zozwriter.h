#pragma once
// The base of every file writer. The exporter drives a writer only through these virtual operations, in this
// order. A writer reports into the exporter's status and reads its options from the exporter's IO settings.

#include <functional>

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozscenerenamer.h"

namespace zudavi {

class ZozManager;
class ZozStatus;
class ZozStream;
class ZozObject;
class ZozDocument;
class ZozScene;
class ZozNode;
class ZozIO;
class ZozProgress;
class ZozIOSettings;
class ZozEmbeddedFileCallback;
class ZozExporter;

class ZozWriter
{
public:
    enum EInfoRequest {
        eInfoExtension = 0,
        eInfoDescriptions = 1,
        // The writable versions of the sub-format given as the second argument, and the lists parallel to it.
        eInfoVersions = 2,
        eInfoCompatibleDescriptions = 3,
        eInfoUILabels = 4,
        // Whether the format is an ZOZ format: a pointer to a one-byte boolean.
        eReserved1 = 0xFBFB
    };

    ZozWriter(ZozManager& manager, int pluginId, ZozStatus& status);
    ZozWriter(const ZozWriter&) = delete;
    ZozWriter& operator=(const ZozWriter&) = delete;
    virtual ~ZozWriter();

    virtual bool FileCreate(char* fileName) = 0;
    virtual bool FileCreate(ZozStream* stream, void* streamData);
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    virtual void GetWriteOptions() = 0;
    virtual bool Write(ZozDocument* document) = 0;
    virtual bool PreprocessScene(ZozScene& scene) = 0;
    virtual bool PostprocessScene(ZozScene& scene) = 0;
    virtual void PluginWriteParameters(ZozObject& parameters);
    // The selected node at the end of a chain of only children below the root; null otherwise.
    virtual ZozNode* FindRootNode(ZozScene& scene);
    // Appends "\n    " and each name holding a blank, a tab or a line feed; true when none does.
    virtual bool CheckSpaceInNodeNameRecursive(ZozNode* node, ZozString& names);
    virtual ZozIOSettings* GetIOSettings();
    virtual void SetIOSettings(ZozIOSettings* settings);
    virtual void SetProgressHandler(ZozProgress* progress);
    virtual void SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback);
    virtual bool SupportsStreams() const;

    bool IsGenuine() const;
    bool SetFileExportVersion(const ZozString& version);
    const ZozString& GetFileExportVersion() const { return mFileExportVersion; }
    void PluginsWriteBegin(ZozScene& scene);
    // One "PluginParameters" record per plug-in; the id is written only when writeId is true.
    void PluginsWrite(ZozIO& io, bool writeId);
    void PluginsWriteEnd(ZozScene& scene);
    // The export events around a write of the document, the scene's preparation and the plug-ins' begin and
    // end around the body; what the preparation changed is put back on every way out, a throw included.
    bool WritePrepared(ZozDocument* document, ZozScene* scene, const std::function<bool()>& body);

    double GetResamplingRate() const { return mResamplingRate; }
    ZozSceneRenamer::ERenamingMode GetRenamingMode() const { return mRenamingMode; }
    // Set by the exporter before the file is created: a file created by path goes to a new temporary file
    // beside its target, which the record stream names here, and the exporter puts it in the target's place
    // only once the write answered true. Streams and memory blocks are written as before.
    void SetReplaceTargetOnSuccess(bool replace) { mReplaceTargetOnSuccess = replace; }
    bool ReplacesTargetOnSuccess() const { return mReplaceTargetOnSuccess; }
    void SetCreatedFiles(const char* temporary, const char* target)
    {
        mCreatedTemporary = temporary;
        mCreatedTarget = target;
    }
    const ZozString& GetCreatedTemporary() const { return mCreatedTemporary; }
    const ZozString& GetCreatedTarget() const { return mCreatedTarget; }

    ZozStatus& GetStatus() { return mStatus; }
    ZozManager& GetZozManager() { return mManager; }
    int GetPluginId() const { return mPluginId; }

protected:
    ZozStatus& mStatus;
    ZozManager& mManager;
    ZozString mFileExportVersion;
    // Frames per second.
    double mResamplingRate = 0.0;
    ZozSceneRenamer::ERenamingMode mRenamingMode = ZozSceneRenamer::eNone;
    int mPluginId;
    ZozIOSettings* mIOSettings = nullptr;
    bool mReplaceTargetOnSuccess = false;
    ZozString mCreatedTemporary;
    ZozString mCreatedTarget;

private:
    // The exporter writes the renaming mode and the resampling rate directly.
    friend class ZozExporter;
};

} // namespace zudavi
