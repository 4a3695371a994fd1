#pragma once
// Writes ZOZ files through a record stream into memory and opens them again, for the record stream's tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/fileio/record_bytes.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi_test {

// Runs the writer over a stream, with the file header and no header extension, and answers the file's bytes.
// The body writes the records of the main section.
template <typename Body> std::string WriteFile(zudavi::ZozIO::BinaryType type, int version, Body body)
{
    MemoryStream stream;
    zudavi::ZozStatus status;
    {
        zudavi::ZozIO io(type, status);
        io.Zoz7Support(true);
        EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, version));
        // A fixed creation time, so the section header records and the source check come out the same each run.
        io.SetCreationTime(zudavi::ZozString(kFixtureCreationTime));
        EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
        EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
        body(io);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

// A stream reading a file held in memory, with its main section open.
class ReadBack
{
public:
    ReadBack(std::string bytes, zudavi::ZozIO::BinaryType type)
        : mBytes(std::move(bytes)), mIO(std::make_unique<zudavi::ZozIO>(type, mStatus))
    {
        mIO->Zoz7Support(true);
        mOpened = mIO->ProjectOpen(mBytes.data(), unsigned(mBytes.size()), nullptr);
    }

    zudavi::ZozIO& IO() { return *mIO; }

    std::string mBytes;
    zudavi::ZozStatus mStatus;
    std::unique_ptr<zudavi::ZozIO> mIO;
    bool mOpened = false;
};

inline int WordSize(zudavi::ZozIO::BinaryType type)
{
    return type == zudavi::ZozIO::eBinary32 ? 4 : 8;
}

inline int VersionFor(zudavi::ZozIO::BinaryType type)
{
    return type == zudavi::ZozIO::eBinary32 ? 7400 : 7700;
}

} // namespace zudavi_test
