#pragma once
// Fixture that saves the process-wide time state (global mode and its row, protocol, custom
// rate and name, timecode-definition flag) and puts it back after each test.

#include <cstring>
#include <gtest/gtest.h>

#include "zudavi/base/zoztime.h"

namespace zudavi_test {

class TimeStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mTimeObject = zudavi::ZozTime::gsTimeObject;
        mMode = zudavi::ZozTime::gsGlobalTimeMode;
        mProtocol = zudavi::ZozTime::gsGlobalTimeProtocol;
        mCustomRate = zudavi::gTimeModeList.mList[zudavi::ZozTime::eCustom].mRate;
        std::memcpy(mCustomName, zudavi::gTimeModeList.mCustomName, sizeof(mCustomName));
        mDefinition = zudavi::ZozTCGetDefinition();
    }

    void TearDown() override
    {
        zudavi::ZozTime::gsTimeObject = mTimeObject;
        zudavi::ZozTime::gsGlobalTimeMode = mMode;
        zudavi::ZozTime::gsGlobalTimeProtocol = mProtocol;
        zudavi::gTimeModeList.mList[zudavi::ZozTime::eCustom].mRate = mCustomRate;
        std::memcpy(zudavi::gTimeModeList.mCustomName, mCustomName, sizeof(mCustomName));
        zudavi::ZozTCSetDefinition(mDefinition);
    }

private:
    zudavi::ZozTimeModeObject* mTimeObject = nullptr;
    int mMode = 0;
    int mProtocol = 0;
    double mCustomRate = 0.0;
    char mCustomName[zudavi::ZozTimeModeList::sCustomNameSize] = {};
    int mDefinition = 0;
};

} // namespace zudavi_test
