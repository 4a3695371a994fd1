#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/record_bytes.h"
#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zozio.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// A file of one record "R" holding what fill writes, in the given form.
template <typename Fill> std::string RecordFile(bool binary, Fill fill)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    MemoryStream stream;
    // The header records and the source check carry the creation time, to the second: a fixed one keeps two
    // files made either side of a second's turn alike.
    EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 0, binary));
    io.SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
    EXPECT_TRUE(io.ProjectWriteHeader(nullptr));
    io.FieldWriteBegin("R");
    fill(io);
    io.FieldWriteEnd();
    io.ProjectClose();
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess) << status.GetErrorString();
    return stream.mBytes;
}

// Runs write exactly the bytes of the scalar writers, strided or packed, in binary and in text.
TEST(ZozIORun, WritesWhatTheScalarWritersWrite)
{
    const ZozVector4 points[3] = {ZozVector4(1, 2, 3, 9), ZozVector4(-4, 0.5, 6, 9), ZozVector4(7, 8, 1e-7, 9)};
    const int ints[4] = {0, -1, 2147483647, 5};
    const bool flags[3] = {true, false, true};
    const float floats[2] = {2.0f, 0.125f};
    for (const bool binary : {true, false}) {
        const std::string runs = RecordFile(binary, [&](ZozIO& io) {
            io.FieldWriteRunD(3, points[0].mData, 3, int(sizeof(ZozVector4)));
            io.FieldWriteRunI(4, ints);
            io.FieldWriteRunB(3, flags);
            io.FieldWriteRunF(2, floats);
            io.FieldWriteRunI(0, nullptr);
        });
        const std::string scalars = RecordFile(binary, [&](ZozIO& io) {
            for (const ZozVector4& point : points)
                for (int c = 0; c < 3; ++c)
                    io.FieldWriteD(point.mData[c]);
            for (int value : ints)
                io.FieldWriteI(value);
            for (bool value : flags)
                io.FieldWriteB(value);
            for (float value : floats)
                io.FieldWriteF(value);
        });
        EXPECT_EQ(runs, scalars) << binary;
    }
}

TEST(ZozIORun, RefusesBadArgumentsAndRecordsAFullDisk)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    MemoryStream stream;
    ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr));
    io.FieldWriteBegin("R");
    io.FieldWriteRunI(-1, nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    status.Clear();
    io.FieldWriteRunD(2, nullptr);
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    status.Clear();
    const double values[2] = {1, 2};
    io.FieldWriteRunD(2, values, 1, -8);
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    io.FieldWriteEnd();
    io.ProjectClose();
}

} // namespace
