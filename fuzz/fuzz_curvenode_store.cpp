// Reads arbitrary bytes as a ZOZ file at both record-word widths and builds curve-node trees from the "Channel"
// records of its top level, with a time-warp set installed, then evaluates them, so that no stored channel
// block can make the reader recurse without end, read outside its records, hang or leak.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozmanager.h"

namespace {

// One value per curve of the tree: what a plain evaluation writes.
int CurveCount(const zudavi::KFCurveNode& node)
{
    int count = node.FCurveGet() ? 1 : 0;
    for (int i = 0; i < node.GetCount(); ++i)
        count += CurveCount(*node.Get(i));
    return count;
}

void Exercise(zudavi::KFCurveNode& node)
{
    std::vector<double> values(size_t(CurveCount(node)) + 1, 0.0);
    int hint = 0;
    for (int i = -1; i < 4; ++i)
        node.Evaluate(values.data(), zudavi::ZozTime(int64_t(i) * 70560000), &hint);
    node.KeyGetCount(true);
    zudavi::KFCURVE_IsAllSameInterpolation(&node, 2, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    (void)manager;
    std::vector<uint8_t> file(data, data + size);
    // A warp that stored nick numbers 1 and 2 name; the trees read link it.
    zudavi::KFCurveNode* warp = zudavi::KFCurveNodeCreate("Warp", zudavi::KDataTypeTimeWarp::DataType);
    warp->FCurveSet(zudavi::KFCurveCreate());
    // The holder keeps one reference, so the trees' releases never destroy the warp; it goes with the holder.
    zudavi::KFCurveNode* holder = zudavi::KFCurveNodeCreate("Holder", nullptr, nullptr);
    holder->TimeWarpSet(warp);
    zudavi::ZozMultiMap set(8);
    set.Add(1, uint64_t(uintptr_t(warp)));
    zudavi::KFCurve_SetTWSet(&set);
    for (zudavi::ZozIO::BinaryType type : {zudavi::ZozIO::eBinary64, zudavi::ZozIO::eBinary32}) {
        zudavi::ZozStatus status;
        zudavi::ZozIO io(type, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(file.data(), unsigned(file.size()), nullptr))
            continue;
        // Into a parent whose children the records may land in, then as new roots.
        zudavi::KFCurveNode* parent = zudavi::KFCurveNodeCreate("Model", nullptr, nullptr);
        parent->Add(zudavi::FCurveNodeCreateFromDataType(zudavi::KDataTypeLclTranslation::DataType, "T"));
        for (int i = 0; i < 16 && zudavi::KFCurveNodeCreate(&io, parent, false, true, true); ++i) {
        }
        Exercise(*parent);
        io.FieldReadResetPosition();
        for (int i = 0; i < 16; ++i) {
            zudavi::KFCurveNode* root = zudavi::KFCurveNodeCreate(&io, false, true);
            if (!root)
                break;
            Exercise(*root);
            root->Destroy();
        }
        parent->Destroy();
    }
    zudavi::KFCurve_SetTWSet(nullptr);
    holder->Destroy();
    return 0;
}
