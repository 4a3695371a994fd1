/*
 * Checks how the header extension record of a binary ZOZ project is written and read back through
 * ZozIO. One route writes with ProjectCreate from a ZozIOFileHeaderInfo; the other builds the
 * record field by field, so that header version, encryption type and absent fields can be chosen
 * freely. Both return the file as a string, which the tests search directly or open again through
 * the fixture's Read. The opened stream stays in the fixture, so a test can compare what the info
 * received with what the stream itself reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/io_fixture.h"
#include "tests/support/time_state.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozwriter.h"
#include "zudavi/objects/zozmanager.h"

using zudavi::ZozIO;
using zudavi::ZozIOFileHeaderInfo;
using zudavi::ZozStatus;

namespace {

// A writer that writes nothing; genuine when its plug-in id is one the manager's registry made itself.
class StandInWriter : public zudavi::ZozWriter
{
public:
    using zudavi::ZozWriter::ZozWriter;
    bool FileCreate(char*) override { return false; }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    void GetWriteOptions() override {}
    bool Write(zudavi::ZozDocument*) override { return false; }
    bool PreprocessScene(zudavi::ZozScene&) override { return true; }
    bool PostprocessScene(zudavi::ZozScene&) override { return true; }
};

class ZozIOHeaderExtension : public zudavi_test::TimeStateTest
{
protected:
    // Writes through ProjectCreate with the info into memory, with a writer when asked: a genuine one, or one
    // the registry does not know, as a plug-in's.
    std::string Write(int version, ZozIOFileHeaderInfo* info, bool withWriter, bool genuine = true)
    {
        ZozStatus status;
        // The number width follows the version: 7700 and 7600 use the 64-bit form, 7400 the 32-bit
        // one. A caller must hand Read the matching type, which is why VersionsAndWriters repeats
        // this comparison.
        ZozIO io(version >= 7500 ? ZozIO::eBinary64 : ZozIO::eBinary32, status);
        // Changes the caller's info, so whatever version it held before is lost.
        info->mFileVersion = version;
        zudavi::ZozManager* manager = withWriter ? zudavi::ZozManager::Create() : nullptr;
        std::unique_ptr<StandInWriter> writer;
        if (manager)
            writer = std::make_unique<StandInWriter>(*manager, genuine ? 0 : -1, status);
        // The one-byte block is only the start of the memory buffer. ProjectClose reports the
        // final address and size, and it is that address which is copied from and freed below.
        EXPECT_TRUE(io.ProjectCreate(zudavi::ZozMalloc(1), 0, writer.get(), true, false, info));
        io.FieldWriteI("Body", 5);
        void* data = nullptr;
        size_t size = 0;
        io.ProjectClose(&data, &size);
        // The size is passed along because the bytes are binary and may hold zeros, which would
        // otherwise end the string early.
        std::string bytes(static_cast<char*>(data), size);
        zudavi::ZozFree(data);
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
        // The writer was constructed on the manager, so it has to go before the manager is
        // destroyed.
        writer.reset();
        if (manager)
            manager->Destroy();
        return bytes;
    }

    // Opens bytes with an info; the stream stays for queries.
    bool Read(std::string& bytes, ZozIOFileHeaderInfo& info, ZozIO::BinaryType type = ZozIO::eBinary64)
    {
        // A second call replaces the earlier stream but goes on using the same mStatus. The stream
        // is opened on the string's own buffer, and the tests keep that string alive while they
        // query mIO.
        mIO = std::make_unique<ZozIO>(type, mStatus);
        mIO->Zoz7Support(true);
        return mIO->ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, true, &info);
    }

    // Declared before mIO, so it is destroyed after the stream that was constructed with it.
    ZozStatus mStatus;
    std::unique_ptr<ZozIO> mIO;
};

TEST_F(ZozIOHeaderExtension, WrittenAndReadBack)
{
    ZozIOFileHeaderInfo written;
    written.mDefaultRenderResolution.mIsOK = true;
    written.mDefaultRenderResolution.mCameraName = "Camera";
    written.mDefaultRenderResolution.mResolutionMode = "Fixed";
    written.mDefaultRenderResolution.mResolutionW = 640;
    written.mDefaultRenderResolution.mResolutionH = 480;
    std::string bytes = Write(7700, &written, true);
    // Field names stand as plain text in the binary file, so a search of the raw bytes tells
    // whether a record was written at all. The plug-in flag must be absent here because the writer
    // is genuine.
    EXPECT_NE(bytes.find("ZOZHeaderExtension"), std::string::npos);
    EXPECT_NE(bytes.find("TCDefinition"), std::string::npos);
    EXPECT_EQ(bytes.find("FlagIOPlugin"), std::string::npos);

    ZozIOFileHeaderInfo info;
    ASSERT_TRUE(Read(bytes, info)) << mStatus.GetErrorString();
    // The version has to arrive in two places, the caller's info and the stream.
    EXPECT_EQ(info.mFileVersion, 7700);
    EXPECT_EQ(mIO->GetFileVersionNumber(), 7700);
    EXPECT_TRUE(info.mDefaultRenderResolution.mIsOK);
    EXPECT_STREQ(info.mDefaultRenderResolution.mCameraName, "Camera");
    EXPECT_STREQ(info.mDefaultRenderResolution.mResolutionMode, "Fixed");
    EXPECT_EQ(info.mDefaultRenderResolution.mResolutionH, 480.0);
    EXPECT_TRUE(info.mCreationTimeStampPresent);
    EXPECT_GE(info.mCreationTimeStamp.mYear, 2000);
    EXPECT_STREQ(info.mCreator, "ZUD AVI/ZOZ Plugins version 2020.2");
    EXPECT_FALSE(info.mIOPlugin);
    EXPECT_EQ(mIO->GetTCDefinition(), 127);
    // The main section begins after the extension record, with the section header records.
    EXPECT_EQ(mIO->FieldGetCount(), 4);
    // The main section's Creator carries a build suffix that the extension's Creator, checked
    // above, does not have.
    EXPECT_STREQ(mIO->FieldReadC("Creator", ""), "ZUD AVI/ZOZ Plugins version 2020.2 build=a3c94e170");
    EXPECT_EQ(mIO->FieldReadI("Body"), 5);
}

TEST_F(ZozIOHeaderExtension, VersionsAndWriters)
{
    // The last two members say which names must occur in the raw bytes. In these cases a 7700 file
    // has the flags block once a writer is given, while 7600 and 7400 files have it only for a
    // writer the registry does not know; TCDefinition appears only for 7700 with a writer.
    struct Case
    {
        int version;
        bool writer;
        bool genuine;
        bool otherFlags;
        bool tcDefinition;
    };
    const Case cases[] = {
        {7700, false, true, false, false}, {7700, true, true, true, true},   {7600, true, true, false, false},
        {7600, true, false, true, false},  {7400, true, false, true, false},
    };
    for (const Case& c : cases) {
        ZozIOFileHeaderInfo written;
        std::string bytes = Write(c.version, &written, c.writer, c.genuine);
        EXPECT_EQ(bytes.find("OtherFlags") != std::string::npos, c.otherFlags) << c.version;
        EXPECT_EQ(bytes.find("TCDefinition") != std::string::npos, c.tcDefinition) << c.version;
        size_t at = bytes.find("ZOZHeaderVersion");
        ASSERT_NE(at, std::string::npos);
        int headerVersion = 0;
        // The field name is 16 bytes long and one more byte stands before the value, so the 4-byte
        // integer begins 17 bytes after the match.
        std::memcpy(&headerVersion, bytes.data() + at + 17, 4);
        EXPECT_EQ(headerVersion, c.version == 7700 ? 1004 : 1003) << c.version;
        ZozIOFileHeaderInfo info;
        ASSERT_TRUE(Read(bytes, info, c.version >= 7500 ? ZozIO::eBinary64 : ZozIO::eBinary32));
        // The plug-in mark needs both a writer and an unknown id; without a writer the genuine
        // member has no effect.
        EXPECT_EQ(info.mIOPlugin, !c.genuine && c.writer) << c.version;
    }
}

// A header extension of the given header version, written record by record.
std::string CraftedExtension(int headerVersion, int encryption, bool withVersion)
{
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary64, status);
        // The stream is created for 7700 while the record states 7500, so a reader reporting 7500
        // must have taken it from the record.
        EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700));
        io.ProjectWrite_BeginFileHeader();
        io.FieldWriteBegin("ZOZHeaderExtension");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("ZOZHeaderVersion", headerVersion);
        if (withVersion)
            io.FieldWriteI("ZOZVersion", 7500);
        io.FieldWriteI("EncryptionType", encryption);
        // Width and height are left out on purpose of the block; the resolution still counts as
        // present when the header version allows it.
        io.FieldWriteBegin("CurrentCameraResolution");
        io.FieldWriteBlockBegin();
        io.FieldWriteC("CameraName", "Cam");
        io.FieldWriteC("CameraResolutionMode", "Mode");
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBegin("CreationTimeStamp");
        io.FieldWriteBlockBegin();
        // Header version 1003 gets a stamp version of 999, so that case shows a stamp being
        // ignored for its own version although the header version is high enough.
        io.FieldWriteI("Version", headerVersion == 1003 ? 999 : 1000);
        io.FieldWriteI("Year", 2024);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteC("Creator", "Someone");
        io.FieldWriteBegin("OtherFlags");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("FlagPLE", 1);
        // Zero differs from the 127 reported when the field is not taken, so the two outcomes can
        // be told apart.
        io.FieldWriteI("TCDefinition", 0);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.ProjectWrite_EndFileHeader();
        io.FieldWriteI("Body", 1);
        io.ProjectClose();
    }
    return stream.mBytes;
}

// The fields are the same in each case and only version numbers change, so the table shows where
// each part starts to count: the resolution at 1001, stamp and creator at 1002, the flags at 1003
// and TCDefinition at 1004.
TEST_F(ZozIOHeaderExtension, ReadThresholds)
{
    struct Case
    {
        int headerVersion;
        bool resolution;
        bool stamp;
        bool creator;
        bool flags;
        int tcDefinition;
    };
    const Case cases[] = {
        {1000, false, false, false, false, 127}, {1001, true, false, false, false, 127},
        {1002, true, true, true, false, 127},    {1003, true, false, true, true, 127}, // stamp version 999
        {1004, true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = CraftedExtension(c.headerVersion, 0, true);
        ZozIOFileHeaderInfo info;
        ASSERT_TRUE(Read(bytes, info)) << c.headerVersion << " " << mStatus.GetErrorString();
        EXPECT_EQ(info.mFileVersion, 7500);
        EXPECT_EQ(mIO->GetFileVersionNumber(), 7500);
        EXPECT_EQ(info.mDefaultRenderResolution.mIsOK, c.resolution) << c.headerVersion;
        EXPECT_EQ(info.mCreationTimeStampPresent, c.stamp) << c.headerVersion;
        EXPECT_EQ(info.mCreationTimeStamp.mYear, c.stamp ? 2024 : 0) << c.headerVersion;
        EXPECT_EQ(info.mCreator == "Someone", c.creator) << c.headerVersion;
        EXPECT_EQ(info.mPLE, c.flags) << c.headerVersion;
        EXPECT_EQ(mIO->GetTCDefinition(), c.tcDefinition) << c.headerVersion;
        // Parts that are ignored must still be stepped over correctly, or the main section would
        // not be found.
        EXPECT_EQ(mIO->FieldReadI("Body"), 1);
    }
}

TEST_F(ZozIOHeaderExtension, EncryptionAndMissingVersion)
{
    {
        std::string bytes = CraftedExtension(1004, 2, true);
        ZozIOFileHeaderInfo info;
        EXPECT_FALSE(Read(bytes, info));
        EXPECT_EQ(mStatus.GetCode(), ZozStatus::eFailure);
        EXPECT_STREQ(mStatus.GetErrorString(), "Encryption type is not supported");
    }
    {
        // An enciphered body needs its key block after the extension; a file without one is damaged.
        std::string bytes = CraftedExtension(1004, 1, true);
        ZozIOFileHeaderInfo info;
        EXPECT_FALSE(Read(bytes, info));
        EXPECT_EQ(mStatus.GetCode(), ZozStatus::eInvalidFile);
    }
    {
        std::string bytes = CraftedExtension(1004, 0, false);
        ZozIOFileHeaderInfo info;
        // A preset value proves that the reader resets the version to 0 when the field is absent,
        // and does not just leave it alone.
        info.mFileVersion = 1234;
        ASSERT_TRUE(Read(bytes, info));
        EXPECT_EQ(info.mFileVersion, 0);
        EXPECT_EQ(mIO->GetFileVersionNumber(), 0);
    }
    {
        // A damaged extension block fails the open.
        std::string bytes = CraftedExtension(1004, 0, true);
        size_t at = bytes.find("ZOZHeaderVersion") - 25;
        // Overwrites eight bytes in front of the name with a little-endian 5 and keeps the file
        // length. The explicit 8 is needed because the literal contains zeros and would otherwise
        // shrink to one byte, shifting everything after it.
        bytes.replace(at, 8, std::string("\x05\0\0\0\0\0\0\0", 8));
        ZozIOFileHeaderInfo info;
        EXPECT_FALSE(Read(bytes, info));
        EXPECT_EQ(mStatus.GetCode(), ZozStatus::eInvalidFile);
    }
}

} // namespace
