#pragma once
// Loads one document from an ZOZ file, a file object or a host stream. The importer picks the reader through
// the plug-in registry, opens the file with it at initialisation (so version, axes, units, frame rate and
// statistics are known before the import), and drives it through one read, on the calling thread or on a
// thread of its own.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoziobase.h"
#include "zudavi/fileio/zozioimportexport.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozstatistics.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozsystemunit.h"

namespace zudavi {

class ZozFile;
class ZozStream;
class ZozReader;
class ZozIO;
class ZozIOSharedOpen;
class ZozIOFileHeaderInfo;
class ZozDocument;
class ZozDocumentInfo;
class ZozTakeInfo;
class ZozThread;
class ZozEmbeddedFileCallback;

class ZozImporter : public ZozIOBase
{
    ZOZOBJECT_DECLARE(ZozImporter, ZozIOBase)

public:
    // 0 parses the file for the options; anything else does not.
    enum EStreamOptionsGeneration { eParseFile = 0, eDoNotParseFile = 1 };

    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

    // Each answers true when the file was opened.
    bool Initialize(const char* fileName, int format = -1, ZozIOSettings* settings = nullptr) override;
    virtual bool Initialize(ZozStream* stream, void* streamData, int format = -1, ZozIOSettings* settings = nullptr);
    // Settings given are borrowed; with none, owned ones are made (named "IOSRoot") unless noCreate.
    virtual void SetOrCreateIOSettings(ZozIOSettings* settings, bool noCreate);
    // The file is owned from now on.
    bool Initialize(ZozFile* file, int format = -1, ZozIOSettings* settings = nullptr);

    void Reset();
    // Null opens by file name.
    bool FileOpen(ZozFile* file = nullptr);
    bool FileOpen(ZozStream* stream, void* streamData);
    void FileClose();

    void SetIOSettings(ZozIOSettings* settings) { SetOrCreateIOSettings(settings, true); }
    ZozIOSettings* GetIOSettings() const { return mIOSettings; }
    void ParseForGlobalSettings(bool state) { mParseForGlobalSettings = state; }
    void ParseForStatistics(bool state) { mParseForStatistics = state; }
    bool GetParseForGlobalSettings() const { return mParseForGlobalSettings; }
    bool GetParseForStatistics() const { return mParseForStatistics; }

    // Non-blocking: answers at once; poll IsImporting for the end and the result.
    bool Import(ZozDocument* document, bool nonBlocking = false);
    // True while the thread runs; once it ended, the thread is released, result set and the answer false.
    bool IsImporting(bool& result);
    float GetProgress(ZozString* status = nullptr) { return mProgress.GetProgress(status); }
    void SetProgressCallback(ZozProgressCallback callback, void* userData = nullptr)
    {
        mProgress.SetProgressCallback(callback, userData);
    }
    void SetEmbeddingExtractionFolder(const char* folder);
    const char* GetEmbeddingExtractionFolder() const { return mEmbeddingExtractionFolder.Buffer(); }
    void SetEmbeddedFileReadCallback(ZozEmbeddedFileCallback* callback) { mEmbeddedFileCallback = callback; }
    ZozEmbeddedFileCallback* GetEmbeddedFileReadCallback() const { return mEmbeddedFileCallback; }

    bool GetImportOptions(EStreamOptionsGeneration generation = eParseFile);
    // The embedded ZOZ 5 document of an open record stream.
    bool GetImportOptions(ZozIO* io);
    bool Import(ZozDocument* document, ZozIO* io);

    int GetAnimStackCount();
    ZozTakeInfo* GetTakeInfo(int index);
    ZozString GetActiveAnimStackName();
    // Still owned by the importer.
    ZozDocumentInfo* GetSceneInfo();

    // Major versions 1 to 4 are reported as 5.0.0.
    void GetFileVersion(int& major, int& minor, int& revision);
    bool GetAxisInfo(ZozAxisSystem* axisSystem, ZozSystemUnit* systemUnit);
    bool GetFrameRate(ZozTime::EMode& mode);
    bool GetStatistics(ZozStatistics* statistics);
    bool GetDefaultRenderResolution(ZozString& cameraName, ZozString& resolutionMode, double& width, double& height);
    ZozIOFileHeaderInfo* GetFileHeaderInfo() const { return mHeaderInfo.get(); }
    ZozFile* GetFile() const { return mFile.get(); }
    ZozStream* GetStream() const { return mStream; }
    void* GetStreamData() const { return mStreamData; }
    int GetFileFormat() const { return mFileFormat; }
    ZozReader* GetReader() const { return mReader.get(); }
    // While the importer makes its reader, which it then opens at once: a format probe that opened the source
    // just as the importer would may stay open and be that reader, and the importer does not open it again.
    bool AwaitsReaderOpen() const { return mAwaitsReaderOpen; }
    void SetReaderOpenedByProbe() { mReaderOpenedByProbe = true; }
    bool IsZOZ();
    bool IsNativeExtension();

protected:
    ZozImporter(ZozManager& manager, const char* name);
    ~ZozImporter() override;

private:
    bool OpenedWithReader();
    // FileOpen(ZozFile*) once the file, and for a path the shared open, are set.
    bool FileOpenReader();
    // The registry's reader for the format, into mReader; true when a probe already opened it.
    bool CreateFormatReader();
    bool TakeFileFacts();
    bool EnsureOptionsRead();
    void GetImportOptionsInfo();
    bool ImportProcess(ZozDocument* document);
    void DeleteTakeInfos();
    void DestroySceneInfo();
    static void ImportThread(void* record);

    int mFileFormat = -1;
    ZozOwned<ZozReader> mReader;
    ZozString mEmbeddingExtractionFolder;
    bool mParseForGlobalSettings = false;
    ZozAxisSystem mAxisSystem;
    ZozSystemUnit mSystemUnit;
    ZozTime::EMode mFrameRate = ZozTime::eDefaultMode;
    bool mParseForStatistics = true;
    ZozStatistics mStatistics;
    ZozIOThread mThread;
    ZozProgress mProgress;
    ZozOwned<ZozFile> mFile;
    ZozStream* mStream = nullptr;
    void* mStreamData = nullptr;
    bool mOptionsRead = false;
    ZozArray<ZozTakeInfo*> mTakeInfos;
    ZozDocumentInfo* mSceneInfo = nullptr;
    ZozString mActiveAnimStackName;
    int mMajorVersion = 0;
    int mMinorVersion = 0;
    int mRevisionVersion = 0;
    ZozOwned<ZozIOFileHeaderInfo> mHeaderInfo;
    ZozIOSettings* mIOSettings = nullptr;
    bool mIOSettingsBorrowed = true;
    ZozEmbeddedFileCallback* mEmbeddedFileCallback = nullptr;
    // A file opened by path: the one open its probes and reader share, kept as long as the reader.
    ZozOwned<ZozIOSharedOpen> mSharedOpen;
    bool mAwaitsReaderOpen = false;
    bool mReaderOpenedByProbe = false;
};

} // namespace zudavi
