// Opens arbitrary bytes as a binary ZOZ file with both record-word widths, opens every section and walks every
// field, instance and block as deep as the reader goes, so damaged frames and levels trip the sanitizers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

namespace {

void Walk(zudavi::ZozIO& io, int depth)
{
    int fields = io.FieldGetCount();
    for (int field = 0; field < fields; ++field) {
        const char* name = io.FieldGetName(field);
        int instances = io.FieldGetInstanceCount(name);
        for (int instance = 0; instance < instances; ++instance) {
            if (!io.FieldReadBegin(field, instance))
                continue;
            io.FieldReadGetCount();
            io.FieldReadGetRemain();
            if (io.FieldReadIsBlock() && io.FieldReadBlockBegin()) {
                Walk(io, depth + 1);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // An exact copy, so that reading past the given length is caught.
    std::vector<uint8_t> bytes(data, data + size);
    for (zudavi::ZozIO::BinaryType type : {zudavi::ZozIO::eBinary64, zudavi::ZozIO::eBinary32}) {
        zudavi::ZozStatus status;
        zudavi::ZozIO io(type, status);
        io.Zoz7Support(true);
        if (!io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, false, false))
            continue;
        int sections = io.ProjectGetExtensionSectionCount() + 1;
        for (int section = 0; section < sections; ++section) {
            status.Clear();
            if (!io.ProjectOpenSection(section))
                continue;
            Walk(io, 0);
            io.FieldReadResetPosition();
            io.ProjectCloseSection();
        }
        io.ProjectClose();
    }
    return 0;
}
