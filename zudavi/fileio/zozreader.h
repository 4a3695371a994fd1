#pragma once
// The base of every file reader. The importer drives a reader only through these virtual operations, in
// this order; the base answers neutral values for what a format does not know. A reader reports into the
// importer's status and reads its options from the importer's IO settings.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozimportsettingsview.h"

namespace zudavi {

class ZozManager;
class ZozStatus;
class ZozStream;
class ZozFile;
class ZozObject;
class ZozDocument;
class ZozDocumentInfo;
class ZozScene;
class ZozNode;
class ZozAxisSystem;
class ZozSystemUnit;
class ZozTakeInfo;
class ZozStatistics;
class ZozProgress;
class ZozIOSettings;
class ZozEmbeddedFileCallback;
class ZozIODefaultRenderResolution;

// The import settings are the base a reader shares with the record readers of its generation.
class ZozReader : protected ZozImportSettingsView
{
public:
    enum EInfoRequest {
        eInfoExtension = 0,
        eInfoDescriptions = 1,
        // Whether the format is an ZOZ format: a pointer to a one-byte boolean.
        eReserved1 = 0xFBFB
    };
    // Bits of FileOpen(char*, EFileOpenSpecialFlags).
    enum EFileOpenSpecialFlags { eNone = 0, eParseForGlobalSettings = 1, eParseForStatistics = 2 };

    ZozReader(ZozManager& manager, int pluginId, ZozStatus& status);
    ZozReader(const ZozReader&) = delete;
    ZozReader& operator=(const ZozReader&) = delete;
    virtual ~ZozReader();

    virtual void GetVersion(int& major, int& minor, int& revision);
    virtual bool FileOpen(char* fileName) = 0;
    virtual bool FileOpen(ZozStream* stream, void* streamData);
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    virtual bool GetReadOptions(bool parseFileAsNeeded = true) = 0;
    virtual bool Read(ZozDocument* document) = 0;
    virtual void PluginReadParameters(ZozObject& parameters);
    virtual bool FileOpen(char* fileName, EFileOpenSpecialFlags flags);
    virtual bool GetAxisInfo(ZozAxisSystem* axisSystem, ZozSystemUnit* systemUnit);
    virtual bool GetStatistics(ZozStatistics* statistics);
    virtual bool GetFrameRate(ZozTime::EMode& mode);
    // Kept by the reader.
    virtual ZozDocumentInfo* GetSceneInfo();
    virtual ZozArray<ZozTakeInfo*>* GetTakeInfo();
    virtual bool GetDefaultRenderResolution(ZozString& cameraName, ZozString& resolutionMode, double& width,
                                            double& height);
    virtual ZozIOSettings* GetIOSettings();
    virtual void SetIOSettings(ZozIOSettings* settings);
    virtual void SetProgressHandler(ZozProgress* progress);
    virtual void SetEmbeddingExtractionFolder(const char* folder);
    virtual void SetEmbeddedFileCallback(ZozEmbeddedFileCallback* callback);
    virtual bool SupportsStreams() const;
    // For readers that open only by path: a file object without an existing path is copied to a private
    // temporary file, which is removed once the reader closes it or goes.
    virtual bool FileOpen(ZozFile* file);
    // Appends "\n    " and each duplicated node name once; true when no two nodes below root share a name.
    virtual bool CheckDuplicateNodeNames(ZozNode* root, ZozString& names);

    bool IsGenuine() const;
    // The first value found in a file wins; nothing is checked.
    void SetDefaultRenderResolution(const char* cameraName, const char* resolutionMode, double width, double height);
    void PluginsReadBegin(ZozScene& scene);
    void PluginsRead(const char* name, const char* version);
    void PluginsReadEnd(ZozScene& scene);

    ZozStatus& GetStatus() { return mStatus; }
    ZozManager& GetZozManager() { return mManager; }
    int GetPluginId() const { return mPluginId; }
    // A reader opened only to learn the file's version may leave out what its open reads past the header,
    // when the reader that then reads the file opens it the same way and reads that part again.
    void SetVersionProbe(bool probe) { mVersionProbe = probe; }
    bool IsVersionProbe() const { return mVersionProbe; }

protected:
    // Removes the temporary copy that FileOpen(ZozFile*) made, if any; derived readers call it from FileClose.
    void RemoveTemporaryCopy();

    ZozStatus& mStatus;
    ZozManager& mManager;
    // The default render resolution of the read file: the first one found wins.
    ZozOwned<ZozIODefaultRenderResolution> mDefaultRenderResolution;
    int mPluginId;

private:
    ZozString mTemporaryCopy;
    bool mVersionProbe = false;
};

} // namespace zudavi
