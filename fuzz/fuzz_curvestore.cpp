// Reads arbitrary bytes as a binary ZOZ file at both record-word widths and builds a keyed curve from its top
// level, then evaluates it, keys it and deletes ranges of it, so that no stored curve can make the curve engine
// read outside its keys, hang or leak.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozmanager.h"

namespace {

void Exercise(zudavi::KFCurve& curve)
{
    int n = curve.KeyGetCount();
    zudavi::ZozTime first = n > 0 ? curve.KeyGetTime(0) : zudavi::ZozTime(0);
    zudavi::ZozTime last = n > 0 ? curve.KeyGetTime(n - 1) : zudavi::ZozTime(0);
    int hint = 0;
    for (int i = -2; i <= n + 1; ++i) {
        zudavi::ZozTime t = first + zudavi::ZozTime(int64_t(i) * 1411 * 1000);
        curve.Evaluate(t, &hint);
        curve.EvaluateLeftDerivative(t);
        curve.EvaluateRightDerivative(t);
    }
    curve.Evaluate(last + zudavi::ZozTime(141120000));
    curve.CheckCurve();
    for (int i = 0; i + 1 < n && i < 8; ++i) {
        zudavi::ZozTime a, b;
        curve.FindPeaks(i, a, b);
    }
    curve.KeyInsert(first + zudavi::ZozTime(705600));
    curve.KeyAdd(last + zudavi::ZozTime(141120000));
    n = curve.KeyGetCount();
    if (n > 2)
        curve.Delete(curve.KeyGetTime(1), curve.KeyGetTime(n / 2), false);
    curve.Delete(first, last, true);
    curve.KeyClear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    // The curve pools live with a manager; one for the whole run.
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    (void)manager;
    std::vector<uint8_t> file(data, data + size);
    for (zudavi::ZozIO::BinaryType type : {zudavi::ZozIO::eBinary64, zudavi::ZozIO::eBinary32}) {
        zudavi::ZozStatus status;
        zudavi::ZozIO io(type, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(file.data(), unsigned(file.size()), nullptr))
            continue;
        for (bool colour : {false, true}) {
            io.FieldReadResetPosition();
            zudavi::KFCurve* curve = zudavi::KFCurveCreate(&io, false, colour);
            if (!curve)
                break;
            Exercise(*curve);
            curve->Destroy();
        }
    }
    return 0;
}
