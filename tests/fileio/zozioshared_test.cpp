// The record streams that open a path one after the other while a shared open offers it read through that one
// open: a file removed after the first open still reads for the second, and once the offer ends each stream
// opens the path for itself again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/fileio/io_fixture.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

using zudavi::ZozIO;
using zudavi::ZozIOSharedOpen;
using zudavi::ZozStatus;

namespace {

class ZozIOSharedOpenTest : public zudavi_test::TempFolderTest
{
protected:
    // Opens path with a stream of its own and reads the record the file holds; -1 when it does not open.
    int ReadCount(const std::string& path)
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(path.c_str(), nullptr, false, true, nullptr))
            return -1;
        const int count = io.FieldReadBegin("Count") ? io.FieldReadI() : -2;
        io.ProjectClose();
        return count;
    }
};

TEST_F(ZozIOSharedOpenTest, StreamsInTurnReadThroughTheOneOpen)
{
    const std::string bytes =
        zudavi_test::WriteFile(ZozIO::eBinary64, 7700, [](ZozIO& io) { io.FieldWriteI("Count", 42); });
    const std::string path = At("shared.zoz");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    ZozIOSharedOpen shared(path.c_str());
    shared.Offer();
    EXPECT_EQ(ReadCount(path), 42);
    ASSERT_EQ(unlink(path.c_str()), 0);
    // The file is gone from the folder, and still open for the next stream.
    EXPECT_EQ(ReadCount(path), 42);
    // Another path is not served.
    EXPECT_EQ(ReadCount(At("other.zoz")), -1);
    shared.Withdraw();
    EXPECT_EQ(ReadCount(path), -1);
}

TEST_F(ZozIOSharedOpenTest, AStreamStillReadingKeepsTheOpenToItself)
{
    const std::string bytes =
        zudavi_test::WriteFile(ZozIO::eBinary64, 7700, [](ZozIO& io) { io.FieldWriteI("Count", 5); });
    const std::string path = At("busy.zoz");
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    ZozIOSharedOpen shared(path.c_str());
    shared.Offer();
    ZozStatus status;
    ZozIO first(ZozIO::eBinary64, status);
    first.Zoz7Support(true);
    ASSERT_TRUE(first.ProjectOpen(path.c_str(), nullptr, false, true, nullptr));
    // While the first reads, a second opens the file for itself: both read their own positions.
    EXPECT_EQ(ReadCount(path), 5);
    ASSERT_TRUE(first.FieldReadBegin("Count"));
    EXPECT_EQ(first.FieldReadI(), 5);
    first.ProjectClose();
    shared.Withdraw();
}

} // namespace
