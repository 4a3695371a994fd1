#pragma once
// Writes one document to a file or a host stream through a writer chosen by writer id. Unlike the importer it
// touches nothing at initialisation: every export creates a fresh writer and a fresh file, and releases the
// writer at its end.

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zoziobase.h"
#include "zudavi/fileio/zozioimportexport.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozscenerenamer.h"

namespace zudavi {

class ZozStream;
class ZozWriter;
class ZozIO;
class ZozIOFileHeaderInfo;
class ZozDocument;
class ZozEmbeddedFileCallback;

class ZozExporter : public ZozIOBase
{
    ZOZOBJECT_DECLARE(ZozExporter, ZozIOBase)

public:
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

    // Neither variant touches a file.
    bool Initialize(const char* fileName, int format = -1, ZozIOSettings* settings = nullptr) override;
    virtual bool Initialize(ZozStream* stream, void* streamData, int format = -1, ZozIOSettings* settings = nullptr);
    virtual void SetOrCreateIOSettings(ZozIOSettings* settings, bool noCreate);

    // The file name, version text, resampling rate, renaming mode and format stay.
    void Reset();
    void FileClose();
    // Non-zero values give 127.
    static void TCSetDefinition(int definition);

    void SetIOSettings(ZozIOSettings* settings) { SetOrCreateIOSettings(settings, true); }
    ZozIOSettings* GetIOSettings() const { return mIOSettings; }

    // An empty version text is the writer's default.
    bool SetFileExportVersion(const ZozString& version, ZozSceneRenamer::ERenamingMode mode = ZozSceneRenamer::eNone);
    const ZozString& GetFileExportVersion() const { return mFileExportVersion; }
    // The chosen writer's null-terminated version list, or null.
    const char* const* GetCurrentWritableVersions();
    // Ignored unless width and height are above 0 and the mode is not empty.
    void SetDefaultRenderResolution(const ZozString& cameraName, const ZozString& resolutionMode, double width,
                                    double height);
    bool GetExportOptions();
    // The embedded ZOZ 5 document of an open record stream.
    bool GetExportOptions(ZozIO* io);
    void SetEmbeddedFileWriteCallback(ZozEmbeddedFileCallback* callback) { mEmbeddedFileCallback = callback; }
    ZozEmbeddedFileCallback* GetEmbeddedFileWriteCallback() const { return mEmbeddedFileCallback; }
    void SetProgressCallback(ZozProgressCallback callback, void* userData = nullptr)
    {
        mProgress.SetProgressCallback(callback, userData);
    }
    float GetProgress(ZozString* status = nullptr) { return mProgress.GetProgress(status); }
    // Frames per second; handed to the writer only when above the double epsilon in magnitude.
    void SetResamplingRate(double rate) { mResamplingRate = rate; }
    double GetResamplingRate() const { return mResamplingRate; }
    int GetFileFormat() const { return mFileFormat; }
    ZozIOFileHeaderInfo* GetFileHeaderInfo() const { return mHeaderInfo.get(); }
    ZozStream* GetStream() const { return mStream; }
    void* GetStreamData() const { return mStreamData; }
    ZozWriter* GetWriter() const { return mWriter.get(); }
    bool IsZOZ();

    // Non-blocking: answers at once; poll IsExporting for the end and the result.
    bool Export(ZozDocument* document, bool nonBlocking = false);
    bool IsExporting(bool& result);
    bool Export(ZozDocument* document, ZozIO* io);

protected:
    ZozExporter(ZozManager& manager, const char* name);
    ~ZozExporter() override;

private:
    bool FileCreate();
    bool ExportProcess(ZozDocument* document);
    bool CreateWriter();
    // Deletes the writer, which closes its file, and removes the temporary file it created, if any.
    void DiscardWriter();
    // Deletes the writer and, for a file created beside its target, puts the new file in the target's place when
    // the write succeeded, or removes it when not; answers the export's result.
    bool FinishWriter(bool written);

    int mFileFormat = -1;
    ZozOwned<ZozWriter> mWriter;
    ZozIOThread mThread;
    ZozProgress mProgress;
    ZozStream* mStream = nullptr;
    void* mStreamData = nullptr;
    ZozString mFileExportVersion;
    double mResamplingRate = 0.0;
    ZozSceneRenamer::ERenamingMode mRenamingMode = ZozSceneRenamer::eNone;
    ZozOwned<ZozIOFileHeaderInfo> mHeaderInfo;
    ZozIOSettings* mIOSettings = nullptr;
    bool mIOSettingsBorrowed = true;
    ZozEmbeddedFileCallback* mEmbeddedFileCallback = nullptr;
};

} // namespace zudavi
