// Opens arbitrary bytes as an enciphered binary ZOZ file, with and without the CRC check, checks a password and
// walks every field, instance and block through the cipher layer, so damaged key blocks, enciphered bodies,
// password records and source checks trip the sanitizers. The first byte picks the options.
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
            io.FieldReadC();
            int size = 0;
            io.FieldReadR(&size);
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
    if (size < 1 || size > (1u << 20))
        return 0;
    uint8_t options = data[0];
    // An exact copy, so that reading past the given length is caught.
    std::vector<uint8_t> bytes(data + 1, data + size);
    zudavi::ZozStatus status;
    zudavi::ZozIO io(zudavi::ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    if (io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, (options & 1) != 0)) {
        io.CheckPassword((options & 2) ? "Open Sesame" : "wrong");
        io.BinaryReadSectionHeader();
        Walk(io, 0);
        io.FieldReadResetPosition();
        io.ProjectCloseSection();
        for (int section = 1; section <= io.ProjectGetExtensionSectionCount(); ++section) {
            status.Clear();
            if (io.ProjectOpenSection(section)) {
                Walk(io, 0);
                io.ProjectCloseSection();
            }
        }
        io.ProjectClose();
    }
    return 0;
}
