/*
 * Holds the record stream readers of three format generations to one set of assertions, with their
 * few differences kept as flags in a table. Each test walks the table, builds a reader through the
 * row's factory function and compares its answers with the flags. Failures are read from the
 * status object given to the factory, because the reader reports into it long after construction.
 * Manager and importer live for one test, each reader for one pass of the loop.
 */
#include "zudavi/fileio/zozrecordstreamreader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"

namespace {

using namespace zudavi;

using MakeReader = ZozReader* (*)(ZozManager&, ZozImporter&, int, ZozStatus&);

// What the shared shell answers where the generations differ.
struct Case
{
    const char* mName;
    MakeReader mMake;
    bool mClosesWithMessage;      // "File not opened", or the bare failure text
    ZozTime::EMode mUnreadMode;   // GetFrameRate's answer before any file, asked with eRate24
    bool mDropsStreamFailingOpen; // a stream that opened nothing is let go
};

const Case kCases[] = {
    {"zoz5", CreateReaderZoz5, false, ZozTime::eDefaultMode, false},
    {"zoz6", CreateReaderZoz6, true, ZozTime::eRate24, true}, // no mode: the caller's stays
    {"zoz7", CreateReaderZoz7, true, ZozTime::eRate30, true}, // the default global settings' mode
};

class ZozRecordStreamReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mImporter = ZozImporter::Create(mManager, "");
    }
    void TearDown() override
    {
        // Reverse order of creation: the importer was created with the manager.
        mImporter->Destroy();
        mManager->Destroy();
    }

    // The factory returns the base reader type and the cast is unchecked, so a row's factory must
    // make a ZozRecordStreamReader. Callers declare the status before the reader, so the reader is
    // destroyed first.
    ZozOwned<ZozRecordStreamReader> Make(const Case& c, ZozStatus& status)
    {
        return ZozOwned<ZozRecordStreamReader>(
            static_cast<ZozRecordStreamReader*>(c.mMake(*mManager, *mImporter, 0, status)));
    }

    ZozManager* mManager = nullptr;
    ZozImporter* mImporter = nullptr;
};

TEST_F(ZozRecordStreamReaderTest, UnopenedReaderAnswersNeutrally)
{
    // A status given a code but no message yields the default text for eFailure, which rows
    // without the message flag must report.
    ZozStatus bare;
    bare.SetCode(ZozStatus::eFailure);
    const std::string bareText = bare.GetErrorString();
    for (const Case& c : kCases) {
        ZozStatus status;
        ZozOwned<ZozRecordStreamReader> reader = Make(c, status);
        EXPECT_FALSE(reader->IsFileOpen()) << c.mName;
        EXPECT_EQ(reader->GetImportMode(), 0) << c.mName;
        // Nonzero starting values: a GetVersion that left its outputs alone would sum to 27.
        int major = 9, minor = 9, revision = 9;
        reader->GetVersion(major, minor, revision);
        EXPECT_EQ(major + minor + revision, 0) << c.mName;

        EXPECT_FALSE(reader->FileClose()) << c.mName;
        EXPECT_EQ(status.GetCode(), ZozStatus::eFailure) << c.mName;
        EXPECT_EQ(std::string(status.GetErrorString()), c.mClosesWithMessage ? "File not opened" : bareText) << c.mName;

        EXPECT_FALSE(reader->FileOpen(static_cast<char*>(nullptr))) << c.mName;
        EXPECT_STREQ(status.GetErrorString(), "Invalid file name") << c.mName;

        // The result is true when the reader supplies a real mode other than the one passed in. So
        // eDefaultMode and an untouched eRate24 both give false, and eRate30 gives true.
        ZozTime::EMode mode = ZozTime::eRate24;
        EXPECT_EQ(reader->GetFrameRate(mode),
                  c.mUnreadMode != ZozTime::eDefaultMode && c.mUnreadMode != ZozTime::eRate24)
            << c.mName;
        EXPECT_EQ(mode, c.mUnreadMode) << c.mName;
        ZozAxisSystem axes;
        EXPECT_FALSE(reader->GetAxisInfo(&axes, nullptr)) << c.mName;
        EXPECT_TRUE(reader->SupportsStreams()) << c.mName;
    }
}

TEST_F(ZozRecordStreamReaderTest, StreamThatIsNoFileFailsToOpen)
{
    for (const Case& c : kCases) {
        ZozStatus status;
        ZozOwned<ZozRecordStreamReader> reader = Make(c, status);
        zudavi_test::MemoryStream stream(std::string("not a scene file at all, only words"));
        EXPECT_FALSE(reader->FileOpen(&stream, nullptr)) << c.mName;
        EXPECT_TRUE(status.Error()) << c.mName;
        // Rows without the flag are held to the error alone.
        if (c.mDropsStreamFailingOpen) {
            EXPECT_FALSE(reader->IsFileOpen()) << c.mName;
            EXPECT_EQ(reader->GetImportMode(), 0) << c.mName;
        }
    }
}

} // namespace
