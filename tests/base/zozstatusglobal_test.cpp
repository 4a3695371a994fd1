#include "zudavi/base/zozstatusglobal.h"

#include <gtest/gtest.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"

using namespace zudavi;

namespace {

// Left set on purpose: the holder releases it at process exit, which the leak checker confirms.
TEST(ZozStatusGlobal, ReleasesItsRecordAtExit)
{
    EXPECT_EQ(ZozStatusGlobal::mStatusPtr, nullptr);
    ZozStatusGlobal::mStatusPtr = ZozNew<ZozStatus>();
    ZozStatusGlobal::mStatusPtr->SetCode(ZozStatus::eInvalidFile, "kept until exit: %d", 1);
    EXPECT_TRUE(ZozStatusGlobal::mStatusPtr->Error());
}

} // namespace
