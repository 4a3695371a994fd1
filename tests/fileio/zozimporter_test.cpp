/*
 * Tests the importer and the exporter with doubles in place of the real ZOZ readers and writers.
 * The fixture registers the factories of the doubles, then creates the manager, so importers and
 * exporters made from it end up with a TestReader or TestWriter. The global gScript links both
 * sides: a test sets results in it before a call, and the doubles log there what they were asked.
 * The files are genuine record streams, made by WriteZoz or by the writer double, so version
 * probing runs on real headers. Threaded tests read the log once the worker has ended.
 */
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/memory_stream.h"
#include "tests/support/scoped_services.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozthread.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozstatistics.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// What the doubles saw and are told to do; reset by the fixture.
struct Script
{
    // Gets one entry per FileOpen call, failed ones included, so a reader that is opened twice
    // shows up twice.
    std::vector<int> mProbes;
    int mReadCalls = 0;
    bool mReadResult = true;
    // Reported in place of the file's own major version when not -1.
    int mMajorOverride = -1;
    bool mSupportsStreams = false;
    bool mWriteResult = true;
    bool mCreateResult = true;
    // Holds the version string found in the writer at each FileCreate; it is empty when the
    // exporter was given none.
    std::vector<std::string> mVersionsGiven;
    std::vector<double> mRatesGiven;
    // Receives the text of the "Author" record, not that of a "Creator" record.
    std::string mLastCreator;
    int mWriters = 0;
    ZozStatistics* mStatistics = nullptr;
};
// It is global because the factories are plain function pointers with no argument that could carry
// a test's own state.
Script gScript;

class CountingStatistics : public ZozStatistics
{
public:
    bool AddItem(ZozString& name, int count) override { return AppendItem(name, count); }
};

// A reader of one generation: opens the record stream (64-bit words first, then 32-bit), reports its
// version, and reads the one "Author" record the writer double wrote (every
// binary section opens with a "Creator" record of its own).
class TestReader : public ZozReader
{
public:
    TestReader(ZozManager& manager, int pluginId, ZozStatus& status, int generation)
        : ZozReader(manager, pluginId, status), mGeneration(generation)
    {
    }
    // The file may be closed already; FileClose tests mIO for null, so a second call does no harm.
    ~TestReader() override { FileClose(); }

    bool FileOpen(char* fileName) override
    {
        // Logged ahead of the attempt and outside the loop: a failed probe counts, and trying both
        // word sizes still gives one entry.
        gScript.mProbes.push_back(mGeneration);
        for (ZozIO::BinaryType type : {ZozIO::eBinary64, ZozIO::eBinary32}) {
            // The stream fails sticky: each attempt starts from a clean status.
            mStatus.Clear();
            // The assignment also drops the stream whose open failed in the pass before.
            mIO = ZozMakeOwned<ZozIO>(type, mStatus);
            mIO->Zoz7Support(true);
            if (mIO->ProjectOpen(fileName, this))
                return true;
        }
        // A null mIO is how IsFileOpen, GetReadOptions and Read tell that no file is open, so a
        // failed stream must not stay here.
        mIO.reset();
        return false;
    }
    bool FileOpen(ZozStream* stream, void* data) override
    {
        gScript.mProbes.push_back(mGeneration);
        mStatus.Clear();
        // Unlike the file overload, this one tries 64-bit words alone, so a stream needs the bytes
        // of a file of version 7500 or above.
        mIO = ZozMakeOwned<ZozIO>(ZozIO::eBinary64, mStatus);
        mIO->Zoz7Support(true);
        if (mIO->ProjectOpen(stream, data, this))
            return true;
        mIO.reset();
        return false;
    }
    using ZozReader::FileOpen;
    bool FileClose() override
    {
        if (mIO)
            mIO->ProjectClose();
        mIO.reset();
        return true;
    }
    bool IsFileOpen() override { return mIO != nullptr; }
    void GetVersion(int& major, int& minor, int& revision) override
    {
        // Without an open file the number 0 is converted. An override below replaces the major
        // part alone: a 7500 file with override 6 reports 6, 5, 0.
        int version = mIO ? mIO->GetFileVersionNumber() : 0;
        ZozIO::ProjectConvertVersionNumber(version, major, minor, revision);
        if (gScript.mMajorOverride >= 0)
            major = gScript.mMajorOverride;
    }
    bool GetStatistics(ZozStatistics* statistics) override
    {
        if (!statistics)
            return false;
        // AddItem takes its name by non-const reference, so the strings need to be variables and
        // not temporaries.
        ZozString models("Model"), geometry("Geometry");
        statistics->AddItem(models, 3);
        statistics->AddItem(geometry, 5);
        return true;
    }
    bool GetReadOptions(bool) override { return mIO != nullptr; }
    bool Read(ZozDocument*) override
    {
        // Counted before the checks, so a read that fails through mReadResult is counted as well.
        ++gScript.mReadCalls;
        if (!mIO || !gScript.mReadResult) {
            mStatus.SetCode(ZozStatus::eInvalidFile, "Reader failed");
            return false;
        }
        bool found = mIO->FieldReadBegin("Author");
        if (found) {
            gScript.mLastCreator = mIO->FieldReadC();
            mIO->FieldReadEnd();
        }
        // A file that lacks the record makes the read fail without an error in the status.
        return found;
    }
    bool SupportsStreams() const override { return gScript.mSupportsStreams; }

    int mGeneration;
    ZozOwned<ZozIO> mIO;
};

// Writes a header of the version it was asked for and one record.
class TestWriter : public ZozWriter
{
public:
    TestWriter(ZozManager& manager, int pluginId, ZozStatus& status, int mode)
        : ZozWriter(manager, pluginId, status), mMode(mode)
    {
        // Counting in the constructor shows how many writers the exporter asked for, whether or
        // not they went on to create a file.
        ++gScript.mWriters;
    }
    bool FileCreate(char* fileName) override
    {
        // The version is logged before the scripted refusal, so a failed create leaves an entry
        // too.
        gScript.mVersionsGiven.push_back(mFileExportVersion.Buffer());
        if (!gScript.mCreateResult) {
            mStatus.SetCode(ZozStatus::eFailure, "Cannot create");
            return false;
        }
        ZozIOFileHeaderInfo info;
        // Just "ZOZ201400" selects 7400; other strings, the empty one included, give 7700. The
        // next line derives the word size from that number, so 7400 is written with 32-bit words
        // and 7700 with 64-bit ones, the same split that WriteZoz uses.
        info.mFileVersion = mFileExportVersion == "ZOZ201400" ? 7400 : 7700;
        mIO = ZozMakeOwned<ZozIO>(info.mFileVersion >= 7500 ? ZozIO::eBinary64 : ZozIO::eBinary32, mStatus);
        mIO->Zoz7Support(true);
        return mIO->ProjectCreate(fileName, this, mMode != 0, false, &info);
    }
    using ZozWriter::FileCreate;
    bool FileClose() override
    {
        if (mIO)
            mIO->ProjectClose();
        mIO.reset();
        return true;
    }
    bool IsFileOpen() override { return mIO != nullptr; }
    void GetWriteOptions() override {}
    bool Write(ZozDocument*) override
    {
        // The rate is read here and not in FileCreate, so it shows what the exporter had passed on
        // by the time of writing.
        gScript.mRatesGiven.push_back(mResamplingRate);
        if (!gScript.mWriteResult) {
            mStatus.SetCode(ZozStatus::eInvalidFile, "Writer failed");
            // The failing path closes the file itself, so after Write the stream is closed
            // whatever the result.
            FileClose();
            return false;
        }
        mIO->FieldWriteBegin("Author");
        mIO->FieldWriteC("writer double");
        mIO->FieldWriteEnd();
        return FileClose();
    }
    bool PreprocessScene(ZozScene&) override { return true; }
    bool PostprocessScene(ZozScene&) override { return true; }

    int mMode;
    ZozOwned<ZozIO> mIO;
};

// The factory signature has no room for a generation. As a template argument it yields a separate
// function for each of 5, 6 and 7, and each can be registered on its own.
template <int Generation> ZozReader* MakeReader(ZozManager& manager, ZozImporter&, int pluginId, ZozStatus& status)
{
    return ZozNew<TestReader>(manager, pluginId, status, Generation);
}

ZozWriter* MakeWriter(ZozManager& manager, ZozExporter&, int mode, int pluginId, ZozStatus& status)
{
    return ZozNew<TestWriter>(manager, pluginId, status, mode);
}

// Both lists end with a null pointer in place of a count.
const char* const kPluginExtensions[] = {"zzz", nullptr};
const char* const kPluginDescriptions[] = {"Plug-in (*.zzz)", nullptr};

void* PluginWriterInfo(ZozWriter::EInfoRequest request, int)
{
    // The casts drop const because the return type is a plain void pointer. Requests other than
    // these two are answered with null.
    switch (request) {
    case ZozWriter::eInfoExtension:
        return const_cast<const char**>(kPluginExtensions);
    case ZozWriter::eInfoDescriptions:
        return const_cast<const char**>(kPluginDescriptions);
    default:
        return nullptr;
    }
}

ZozWriter* PluginWriterCreate(ZozManager& manager, ZozExporter& exporter, int, int pluginId)
{
    // This signature has no status argument, so the writer reports into the exporter's own. Mode 1
    // makes TestWriter pass true to ProjectCreate, as WriteZoz does.
    return ZozNew<TestWriter>(manager, pluginId, exporter.GetStatus(), 1);
}

class ZozImportExportTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        gScript = Script();
        ZozIOPluginRegistryServices services;
        services.mCreateReaderZoz5 = &MakeReader<5>;
        services.mCreateReaderZoz6 = &MakeReader<6>;
        services.mCreateReaderZoz7 = &MakeReader<7>;
        services.mCreateWriterZoz7 = &MakeWriter;
        services.mCreateWriterZoz6 = &MakeWriter;
        // The services are installed before the manager is created and, in TearDown, removed after
        // it is destroyed, so they are in place for its whole life.
        mServices.emplace(services);
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
    }
    void TearDown() override
    {
        // The scene gets no Destroy call of its own; the manager it was created with is the one
        // object destroyed here.
        mManager->Destroy();
        mServices.reset();
        TempFolderTest::TearDown();
    }

    // A binary file of the version, with one record; a version the writers do not make is patched into the
    // header.
    std::string WriteZoz(const std::string& name, int version)
    {
        std::string path = At(name);
        ZozStatus status;
        ZozIOFileHeaderInfo info;
        // Versions above 7700 are first written as 7700 and changed afterwards: 8000 becomes a
        // regular 7700 file with 64-bit words whose number is then overwritten.
        info.mFileVersion = version > 7700 ? 7700 : version;
        ZozIO io(version >= 7500 ? ZozIO::eBinary64 : ZozIO::eBinary32, status);
        io.Zoz7Support(version >= 7000);
        EXPECT_TRUE(io.ProjectCreate(path.c_str(), nullptr, true, false, &info)) << status.GetErrorString();
        io.FieldWriteBegin("Author");
        io.FieldWriteC("test");
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
        if (version > 7700) {
            std::string bytes = ReadFile(path);
            uint32_t patched = uint32_t(version);
            // The version takes four bytes from offset 23 of the file, and nothing else in the
            // file changes.
            std::memcpy(&bytes[23], &patched, 4);
            WriteFile(path, bytes);
        }
        return path;
    }

    std::optional<zudavi_test::ZozScopedServices<ZozIOPluginRegistryServices>> mServices;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
};

} // namespace

TEST_F(ZozImportExportTest, ProbesPickTheGeneration)
{
    struct Case
    {
        int mVersion;
        int mGeneration;
        int mMajor;
        // Probes run from the oldest generation up, and the accepted one appears a second time for
        // the real opening: 6100 gives 5, 6, 6. The rows 7400 and 7500 expect the same probes
        // although the first file has 32-bit words and the second 64-bit ones.
        std::vector<int> mProbes;
    };
    const Case kCases[] = {
        {5800, 5, 5, {5, 5}},
        {6100, 6, 6, {5, 6, 6}},
        {7400, 7, 7, {5, 6, 7, 7}},
        {7500, 7, 7, {5, 6, 7, 7}},
    };
    for (const Case& c : kCases) {
        // The log grows with each open, so without this reset the probes of the previous version
        // would still be in it.
        gScript = Script();
        std::string path = WriteZoz("v" + std::to_string(c.mVersion) + ".zoz", c.mVersion);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        ASSERT_TRUE(importer->Initialize(path.c_str())) << c.mVersion << importer->GetStatus().GetErrorString();
        // The cast holds because the three registered reader factories make TestReader objects.
        EXPECT_EQ(static_cast<TestReader*>(importer->GetReader())->mGeneration, c.mGeneration) << c.mVersion;
        EXPECT_EQ(gScript.mProbes, c.mProbes) << c.mVersion;
        int major = 0, minor = 0, revision = 0;
        importer->GetFileVersion(major, minor, revision);
        EXPECT_EQ(major, c.mMajor) << c.mVersion;
        EXPECT_TRUE(importer->IsZOZ());
        EXPECT_TRUE(importer->IsNativeExtension());
        ZozString history;
        EXPECT_TRUE(importer->Import(mScene)) << c.mVersion;
        // This is the text WriteZoz stored, so the import got as far as the record itself.
        EXPECT_EQ(gScript.mLastCreator, "test");
        EXPECT_STREQ(mScene->GetDocumentInfo()->SrcDocumentUrl.Get().Buffer(), path.c_str());
        importer->Destroy();
    }
}

TEST_F(ZozImportExportTest, MajorAboveSevenIsRefused)
{
    // The header says 8000; the reader reports major 8 whatever the header extension says.
    std::string path = WriteZoz("v8000.zoz", 8000);
    // The override reaches all the probing readers, since they share the one script.
    gScript.mMajorOverride = 8;
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    EXPECT_FALSE(importer->Initialize(path.c_str()));
    EXPECT_EQ(importer->GetStatus().GetCode(), ZozStatus::eInvalidFileVersion);
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "ZOZ File version 8 is not supported in this product");
    // A refused file leaves no reader behind, even though one had been opened for it.
    EXPECT_EQ(importer->GetReader(), nullptr);
    // The probe accepted major 8: the ZOZ 7 reader was made and opened, then refused.
    EXPECT_EQ(gScript.mProbes, (std::vector<int>{5, 6, 7, 7}));
    importer->Destroy();
}

TEST_F(ZozImportExportTest, VersionsAndFileFacts)
{
    std::string path = WriteZoz("facts.zoz", 7500);
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    struct Case
    {
        int mOverride;
        int mMajor;
    };
    // Majors 1 to 4 are raised to 5 and lose their minor and revision. The file is a 7500 one, so
    // with override 1 the reader still reports minor 5, and the zero sum below shows that the
    // importer cleared it. Majors 0 and 6 pass unchanged.
    for (const Case& c : {Case{1, 5}, Case{4, 5}, Case{0, 0}, Case{6, 6}}) {
        gScript.mMajorOverride = c.mOverride;
        ASSERT_TRUE(importer->Initialize(path.c_str()));
        // The start values of -1 occur in no expected result, so an argument left unset would be
        // noticed.
        int major = -1, minor = -1, revision = -1;
        importer->GetFileVersion(major, minor, revision);
        EXPECT_EQ(major, c.mMajor) << c.mOverride;
        if (c.mOverride >= 1 && c.mOverride <= 4) {
            EXPECT_EQ(minor + revision, 0);
        }
    }
    // The progress total is the sum of the statistics.
    ZozStatistics statistics;
    ASSERT_TRUE(importer->GetStatistics(&statistics));
    // The call succeeds, yet nothing is added to the plain ZozStatistics passed in.
    EXPECT_EQ(statistics.GetNbItems(), 0);
    EXPECT_FALSE(importer->GetStatistics(nullptr));
    ZozTime::EMode mode = ZozTime::eRate24;
    EXPECT_FALSE(importer->GetFrameRate(mode));
    ZozAxisSystem axes;
    ZozSystemUnit unit;
    // TestReader does not override an axis query, so the system and unit compared here are what
    // comes back without one.
    EXPECT_TRUE(importer->GetAxisInfo(&axes, &unit));
    EXPECT_TRUE(axes == ZozAxisSystem::VomadiYUp);
    EXPECT_TRUE(unit == ZozSystemUnit::cm);
    EXPECT_FALSE(importer->GetAxisInfo(nullptr, &unit));
    EXPECT_EQ(importer->GetAnimStackCount(), 0);
    EXPECT_EQ(importer->GetTakeInfo(-1), nullptr);
    // With no animation stacks, index 0 is out of range just as -1 is.
    EXPECT_EQ(importer->GetTakeInfo(0), nullptr);
    ZozString camera, resolution;
    double width = 0, height = 0;
    EXPECT_FALSE(importer->GetDefaultRenderResolution(camera, resolution, width, height));
    importer->Destroy();
}

TEST_F(ZozImportExportTest, ImporterFailures)
{
    // One importer goes through all the failures below, which also shows that a failed Initialize
    // does not spoil a later one.
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    EXPECT_FALSE(importer->Initialize(""));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Uninitialized filename");
    EXPECT_FALSE(importer->Import(mScene));

    // Another format's reader is not part of this system.
    std::string obj = At("mesh.obj");
    WriteFile(obj, "v 0 0 0\n");
    EXPECT_FALSE(importer->Initialize(obj.c_str()));
    // The detected format stays readable although Initialize failed.
    EXPECT_EQ(importer->GetFileFormat(), 2);
    EXPECT_FALSE(importer->IsZOZ());
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Unexpected file type");

    // A file no probe can open.
    std::string junk = At("junk.zoz");
    WriteFile(junk, "not a scene");
    EXPECT_FALSE(importer->Initialize(junk.c_str()));
    EXPECT_EQ(importer->GetStatus().GetCode(), ZozStatus::eFailure);

    // Streams need a reader that reads them.
    zudavi_test::MemoryStream stream(ReadFile(WriteZoz("stream.zoz", 7500)));
    EXPECT_FALSE(importer->Initialize(&stream, nullptr, 0));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Reader doesn't support streams");
    // The cast picks the stream overload; a bare null could also mean a file name.
    EXPECT_FALSE(importer->Initialize(static_cast<ZozStream*>(nullptr), nullptr, 0));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "Uninitialized filename");
    gScript.mSupportsStreams = true;
    // The same stream object is used again, so the refusal above must leave it readable from its
    // start.
    EXPECT_TRUE(importer->Initialize(&stream, nullptr, 0)) << importer->GetStatus().GetErrorString();
    EXPECT_TRUE(importer->Import(mScene));

    // A failed read still names the source, and the import can be repeated.
    std::string path = WriteZoz("fail.zoz", 7400);
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    // Set after Initialize, so the file opens normally and the failure comes from Read.
    gScript.mReadResult = false;
    EXPECT_FALSE(importer->Import(mScene));
    EXPECT_EQ(importer->GetStatus().GetCode(), ZozStatus::eInvalidFile);
    EXPECT_STREQ(mScene->GetDocumentInfo()->SrcDocumentUrl.Get().Buffer(), path.c_str());
    gScript.mReadResult = true;
    EXPECT_TRUE(importer->Import(mScene));
    // The three are the stream import, the failed read and its repeat. The import after the empty
    // file name is absent, so it never reached a reader.
    EXPECT_EQ(gScript.mReadCalls, 3);

    importer->SetEmbeddingExtractionFolder(nullptr);
    // A null folder reads back as an empty string and not as null.
    EXPECT_STREQ(importer->GetEmbeddingExtractionFolder(), "");
    importer->SetEmbeddingExtractionFolder("media");
    EXPECT_STREQ(importer->GetEmbeddingExtractionFolder(), "media");
    EXPECT_FALSE(importer->GetImportOptions(static_cast<ZozIO*>(nullptr)));
    EXPECT_STREQ(importer->GetStatus().GetErrorString(), "File not created");
    EXPECT_FALSE(importer->Import(mScene, static_cast<ZozIO*>(nullptr)));
    importer->Destroy();
}

TEST_F(ZozImportExportTest, SettingsAreMadeWhenNoneAreGiven)
{
    std::string path = WriteZoz("settings.zoz", 7500);
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    ZozIOSettings* owned = importer->GetIOSettings();
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned->GetName(), "IOSRoot");
    ZozIOSettings* given = ZozIOSettings::Create(mManager, "IOSRoot");
    given->SetStringProp("Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name", ZozString("Take 001"));
    // The given settings take the place of the ones the importer had made, so owned is not used
    // from here on.
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, given));
    EXPECT_EQ(importer->GetIOSettings(), given);
    // The name comes from the Current_Take_Name property set above.
    EXPECT_STREQ(importer->GetActiveAnimStackName().Buffer(), "Take 001");
    importer->SetIOSettings(nullptr);
    // Passing null clears the settings; no new ones are made in their place.
    EXPECT_EQ(importer->GetIOSettings(), nullptr);
    importer->Destroy();
    // Borrowed settings outlive the importer.
    EXPECT_TRUE(given->GetProperty("Import").IsValid());
}

TEST_F(ZozImportExportTest, ThreadedImportPolledToItsEnd)
{
    std::string path = WriteZoz("threaded.zoz", 7500);
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    bool result = false;
    EXPECT_FALSE(importer->IsImporting(result));
    // With true as second argument the return value tells that the import has started. Its outcome
    // arrives later through the argument of IsImporting.
    ASSERT_TRUE(importer->Import(mScene, true));
    int polls = 0;
    while (importer->IsImporting(result)) {
        // The value is ignored; the call just exercises reading the progress while the worker may
        // be running.
        importer->GetProgress();
        ZozSleep(10);
        // At 10 ms a poll this allows about 1000 seconds, after which a stuck worker fails the
        // test and does not block it forever.
        ASSERT_LT(++polls, 100000);
    }
    EXPECT_TRUE(result);
    EXPECT_EQ(importer->GetProgress(), 100.0f);
    // Destroying right after a start waits for the worker.
    ASSERT_TRUE(importer->Import(mScene, true));
    importer->Destroy();
    // The second read is counted only if Destroy let the worker finish.
    EXPECT_EQ(gScript.mReadCalls, 2);
}

TEST_F(ZozImportExportTest, ExportsCreateTheFileAnew)
{
    std::string path = At("out.zoz");
    ZozExporter* exporter = ZozExporter::Create(mManager, "");
    ASSERT_TRUE(exporter->Initialize(path.c_str()));
    EXPECT_EQ(exporter->GetFileFormat(), 0);
    EXPECT_TRUE(exporter->IsZOZ());
    ASSERT_NE(exporter->GetIOSettings(), nullptr);
    ASSERT_TRUE(exporter->Export(mScene)) << exporter->GetStatus().GetErrorString();
    // The writer lives no longer than the export, which is why mWriters rises with each one.
    EXPECT_EQ(exporter->GetWriter(), nullptr);
    // With the file gone, the second export passes the existence check only by creating it again,
    // without another Initialize.
    std::remove(path.c_str());
    EXPECT_TRUE(exporter->SetFileExportVersion(ZozString("ZOZ201400")));
    ASSERT_TRUE(exporter->Export(mScene));
    EXPECT_TRUE(ZozFileUtils::Exist(path.c_str()));
    EXPECT_EQ(gScript.mWriters, 2);
    EXPECT_EQ(gScript.mVersionsGiven, (std::vector<std::string>{"", "ZOZ201400"}));
    EXPECT_STREQ(mScene->GetDocumentInfo()->DocumentUrl.Get().Buffer(), path.c_str());
    EXPECT_STREQ(mScene->GetDocumentInfo()->SrcDocumentUrl.Get().Buffer(), path.c_str());

    // What was written reads back.
    ZozImporter* importer = ZozImporter::Create(mManager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    // TestWriter turned "ZOZ201400" into 7400, which reads back as 7, 4 and 0: 7000 + 400 + 0.
    EXPECT_EQ(major * 1000 + minor * 100 + revision, 7400);
    EXPECT_TRUE(importer->Import(mScene));
    EXPECT_EQ(gScript.mLastCreator, "writer double");
    importer->Destroy();

    // The resampling rate goes over only above the double epsilon.
    exporter->SetResamplingRate(2.220446049250313e-16);
    ASSERT_TRUE(exporter->Export(mScene));
    exporter->SetResamplingRate(24.0);
    ASSERT_TRUE(exporter->Export(mScene));
    // Four exports in order: two with no rate set, one at the epsilon and one at 24.
    EXPECT_EQ(gScript.mRatesGiven, (std::vector<double>{0.0, 0.0, 0.0, 24.0}));
    exporter->Destroy();
}

TEST_F(ZozImportExportTest, ExporterFailuresAndOptions)
{
    ZozExporter* exporter = ZozExporter::Create(mManager, "");
    // Unlike the importer, the exporter accepts an empty name here and fails in Export.
    ASSERT_TRUE(exporter->Initialize(""));
    EXPECT_FALSE(exporter->Export(mScene));
    EXPECT_EQ(exporter->GetStatus().GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");

    std::string path = At("fail.zoz");
    ASSERT_TRUE(exporter->Initialize(path.c_str()));
    gScript.mCreateResult = false;
    EXPECT_FALSE(exporter->Export(mScene));
    // The writer had set "Cannot create", but the exporter's own message replaces it. A failure in
    // Write, tested next, keeps the writer's text.
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");
    gScript.mCreateResult = true;
    gScript.mWriteResult = false;
    EXPECT_FALSE(exporter->Export(mScene));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "Writer failed");
    EXPECT_FALSE(exporter->Export(nullptr));

    // Another format's writer, or one that cannot write streams.
    ASSERT_TRUE(exporter->Initialize(At("mesh.obj").c_str()));
    // Detection succeeds for this extension, so again the failure waits until Export.
    EXPECT_EQ(exporter->GetFileFormat(), 7);
    EXPECT_FALSE(exporter->Export(mScene));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");
    EXPECT_FALSE(exporter->GetExportOptions());
    zudavi_test::MemoryStream stream;
    ASSERT_TRUE(exporter->Initialize(&stream, nullptr, 1));
    EXPECT_FALSE(exporter->Export(mScene));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");

    // With -1 the format comes from the extension, and a name without one falls back to format 0.
    ASSERT_TRUE(exporter->Initialize(At("noextension").c_str(), -1));
    EXPECT_EQ(exporter->GetFileFormat(), 0);
    // An explicit id wins over the extension: the name ends in .zoz, yet the version list is that
    // of format 4.
    ASSERT_TRUE(exporter->Initialize(At("six.zoz").c_str(), 4));
    EXPECT_EQ(
        std::vector<std::string>(exporter->GetCurrentWritableVersions(), exporter->GetCurrentWritableVersions() + 3),
        (std::vector<std::string>{"ZOZ201000", "ZOZ200900", "ZOZ200611"}));
    EXPECT_EQ(exporter->GetCurrentWritableVersions()[3], nullptr);
    EXPECT_TRUE(exporter->GetExportOptions());
    EXPECT_FALSE(exporter->GetExportOptions(static_cast<ZozIO*>(nullptr)));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");
    EXPECT_FALSE(exporter->Export(mScene, static_cast<ZozIO*>(nullptr)));
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");

    // The reference is to the exporter's own header, so it shows the effect of each setter call
    // below.
    ZozIODefaultRenderResolution& resolution = exporter->GetFileHeaderInfo()->mDefaultRenderResolution;
    // Each of these three calls has one unusable argument: an empty resolution name, a zero width
    // and a negative height. All are ignored, so mIsOK stays false.
    exporter->SetDefaultRenderResolution(ZozString("cam"), ZozString(""), 640, 480);
    exporter->SetDefaultRenderResolution(ZozString("cam"), ZozString("Fixed"), 0, 480);
    exporter->SetDefaultRenderResolution(ZozString("cam"), ZozString("Fixed"), 640, -1);
    EXPECT_FALSE(resolution.mIsOK);
    exporter->SetDefaultRenderResolution(ZozString("cam"), ZozString("Fixed"), 640, 480);
    EXPECT_TRUE(resolution.mIsOK);
    EXPECT_EQ(resolution.mResolutionW, 640);

    // The definition is set through a static call and belongs to no single exporter; still,
    // destroying this one puts it back to 127.
    ZozExporter::TCSetDefinition(0);
    EXPECT_EQ(ZozTCGetDefinition(), 0);
    exporter->Destroy();
    EXPECT_EQ(ZozTCGetDefinition(), 127);
}

TEST_F(ZozImportExportTest, ThreadedExport)
{
    std::string path = At("threaded.zoz");
    ZozExporter* exporter = ZozExporter::Create(mManager, "");
    ASSERT_TRUE(exporter->Initialize(path.c_str()));
    ASSERT_TRUE(exporter->Export(mScene, true));
    bool result = false;
    while (exporter->IsExporting(result))
        ZozSleep(10);
    EXPECT_TRUE(result);
    EXPECT_TRUE(ZozFileUtils::Exist(path.c_str()));
    ASSERT_TRUE(exporter->Export(mScene, true));
    exporter->Destroy();
    // The count is read after Destroy, which has to wait for the second export to have made its
    // writer.
    EXPECT_EQ(gScript.mWriters, 2);
}

TEST_F(ZozImportExportTest, HeaderMarksWritersThatPluginsRegistered)
{
    int firstId = -1, count = 0;
    mManager->GetIOPluginRegistry()->RegisterWriter(&PluginWriterCreate, &PluginWriterInfo, firstId, count);
    // The explicit id 17 used below depends on this value, so the test stops here if the registry
    // hands out another.
    ASSERT_EQ(firstId, 17);
    ZozExporter* exporter = ZozExporter::Create(mManager, "");
    ASSERT_TRUE(exporter->Initialize(At("detected.zzz").c_str()));
    // The extension .zzz is found through the list that PluginWriterInfo returns.
    EXPECT_EQ(exporter->GetFileFormat(), 17);
    // The record stream writes its own extension; the id picks the plug-in's writer.
    std::string plugin = At("plugin.zoz");
    ASSERT_TRUE(exporter->Initialize(plugin.c_str(), 17));
    // The answer follows the writer's id and not the file name, which ends in .zoz.
    EXPECT_FALSE(exporter->IsZOZ());
    ASSERT_TRUE(exporter->Export(mScene)) << exporter->GetStatus().GetErrorString();
    std::string genuine = At("genuine.zoz");
    ASSERT_TRUE(exporter->Initialize(genuine.c_str()));
    ASSERT_TRUE(exporter->Export(mScene));
    exporter->Destroy();
    // TestWriter produces both files, so the marker can only depend on how the writer was
    // registered.
    EXPECT_NE(ReadFile(plugin).find("FlagIOPlugin"), std::string::npos);
    EXPECT_EQ(ReadFile(genuine).find("FlagIOPlugin"), std::string::npos);
}

TEST_F(ZozImportExportTest, ClearingTheManagerTwiceWithAnImportersOwnSettings)
{
    // Their own settings are system objects that Clear keeps, and importer and exporter take them along when
    // Clear destroys them: the second Clear must not meet freed settings.
    ZozImporter::Create(mManager, "")->SetOrCreateIOSettings(nullptr, false);
    // Neither pointer is kept, because Clear destroys both objects and a later Destroy call would
    // hit freed memory.
    ZozExporter::Create(mManager, "")->SetOrCreateIOSettings(nullptr, false);
    const int before = mManager->GetObjectCount();
    mManager->Clear();
    mManager->Clear();
    EXPECT_LT(mManager->GetObjectCount(), before);
}
