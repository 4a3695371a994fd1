#pragma once
// A manager per test (it makes the curve pools), curves built from tables, and a recorder of curve events.

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi_test {

inline zudavi::ZozTime Sec(double seconds)
{
    return zudavi::ZozTime(int64_t(std::llround(seconds * double(zudavi::ZozTime::sTicksPerSecond))));
}

constexpr int kCubicUser = zudavi::KFCURVE_INTERPOLATION_CUBIC | zudavi::KFCURVE_TANGEANT_USER;
constexpr int kCubicAuto = zudavi::KFCURVE_INTERPOLATION_CUBIC | zudavi::KFCURVE_TANGEANT_AUTO;
constexpr int kCubicTCB = zudavi::KFCURVE_INTERPOLATION_CUBIC | zudavi::KFCURVE_TANGEANT_TCB;
constexpr int kLinear = zudavi::KFCURVE_INTERPOLATION_LINEAR;
constexpr int kConstant = zudavi::KFCURVE_INTERPOLATION_CONSTANT;

// One key of a table: seconds, value, flags and the two data words.
struct KeyRow
{
    double mSeconds;
    float mValue;
    int mFlags = kCubicAuto | zudavi::KFCURVE_GENERIC_TIME_INDEPENDENT;
    float mData0 = 0.0f;
    float mData1 = 0.0f;
};

// Every event a curve dispatches, in order.
struct EventRecorder
{
    std::vector<zudavi::KFCurveEvent> mEvents;
    static void Callback(zudavi::KFCurve*, zudavi::KFCurveEvent* event, void* object)
    {
        static_cast<EventRecorder*>(object)->mEvents.push_back(*event);
    }
    void Listen(zudavi::KFCurve& curve) { curve.CallbackRegister(&Callback, this); }
};

class KFCurveTest : public ::testing::Test
{
protected:
    void SetUp() override { mManager = zudavi::ZozManager::Create(); }
    void TearDown() override
    {
        for (zudavi::KFCurve* curve : mCurves)
            curve->Destroy();
        if (mManager)
            mManager->Destroy();
    }

    zudavi::KFCurve* NewCurve()
    {
        mCurves.push_back(zudavi::KFCurveCreate());
        return mCurves.back();
    }

    zudavi::KFCurve* Build(std::initializer_list<KeyRow> rows)
    {
        zudavi::KFCurve* curve = NewCurve();
        for (const KeyRow& row : rows) {
            zudavi::KFCurveKey key(Sec(row.mSeconds), row.mValue, row.mFlags, row.mData0, row.mData1);
            curve->KeyAdd(key.mTime, key);
        }
        return curve;
    }

    zudavi::ZozManager* mManager = nullptr;
    std::vector<zudavi::KFCurve*> mCurves;
    // Members, so that they outlive the curves' destruction events.
    EventRecorder mRecorder;
    EventRecorder mOther;
};

} // namespace zudavi_test
