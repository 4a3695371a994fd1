// The fields a reader asks for by name, found in one pass: with the names' lengths measured once or each time,
// exactly the fields a search by name finds.
#include <gtest/gtest.h>

#include <string>

#include "tests/fileio/zoz5/zoz5_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zoz5blockfields.h"
#include "zudavi/fileio/zozio.h"

using namespace zudavi;

namespace {

// Writes one binary block and reads it back three ways: through both forms of Zoz5BlockFields and
// through FieldReadD by name, which serves as the reference for each index.
TEST(Zoz5BlockFieldsTest, MeasuredNamesFindWhatTheSearchByNameFinds)
{
    std::string bytes = zudavi_test::Zoz5Binary(5800, [](ZozIO& io) {
        io.FieldWriteBegin("Limits");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("tauto", 4);
        io.FieldWriteI("RAUTO", 5);
        io.FieldWriteD("TXDefault", 2.5);
        io.FieldWriteI("TAutoX", 9);
        io.FieldWriteI("Other", 7);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    ZozStatus status;
    ZozIO io(ZozIO::eBinary32, status);
    ASSERT_TRUE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, true));
    ASSERT_TRUE(io.FieldReadBegin("Limits"));
    ASSERT_TRUE(io.FieldReadBlockBegin());
    // TAuto differs from the written tauto in case alone, SAuto is absent, and TAut is only the
    // start of a written name.
    static const char* const kNames[6] = {"TAuto", "RAuto", "SAuto", "TXDefault", "Other", "TAut"};
    static const Zoz5FieldNames<6> kMeasured(kNames);
    const Zoz5BlockFields<6> measured(io, kMeasured);
    const Zoz5BlockFields<6> plain(io, kNames);
    for (int k = 0; k < 6; ++k) {
        // No written value is -1, so a field that is not found shows itself by the default.
        const double byName = io.FieldReadD(kNames[k], -1.0);
        EXPECT_EQ(measured.ReadD(k, -1.0), byName) << kNames[k];
        EXPECT_EQ(plain.ReadD(k, -1.0), byName) << kNames[k];
        EXPECT_EQ(kMeasured.mLengths[k], std::string(kNames[k]).size());
    }
    // Fixed values keep the loop's agreement from hiding a shared miss: TAuto must give the 4 of
    // tauto, and absent SAuto the default.
    EXPECT_EQ(measured.ReadI(0, -1), 4);
    EXPECT_EQ(measured.ReadI(2, -1), -1);
    EXPECT_EQ(measured.ReadD(3, -1.0), 2.5);
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
}

} // namespace
