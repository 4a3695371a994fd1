// Opens arbitrary bytes as a text ZOZ file and reads every field, instance and block as deep as the reader
// goes, each value as text, number, raw block and array, so odd tokens, markers and array blocks trip the
// sanitizers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

namespace {

void ReadValues(zudavi::ZozIO& io)
{
    for (int k = io.FieldReadGetCount(); k > 0; --k) {
        int count = 0;
        if (io.FieldReadGetType() == 'a') {
            io.FieldReadArrayD(count);
            io.FieldReadArrayI(count);
            io.FieldReadArrayB(count);
            io.FieldReadArrayF(count);
            io.FieldReadArrayLL(count);
            io.FieldReadArrayBytes(count);
            continue;
        }
        int size = 0;
        io.FieldReadR(&size);
    }
}

void Walk(zudavi::ZozIO& io, int depth)
{
    int fields = io.FieldGetCount();
    for (int field = 0; field < fields; ++field) {
        const char* name = io.FieldGetName(field);
        int instances = io.FieldGetInstanceCount(name);
        for (int instance = 0; instance < instances; ++instance) {
            if (!io.FieldReadBegin(field, instance))
                continue;
            ReadValues(io);
            if (io.FieldReadBegin(field, instance)) {
                io.FieldReadC();
                io.FieldReadD();
                io.FieldReadULL();
                io.FieldReadCH();
            }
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
        if (io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr)) {
            Walk(io, 0);
            io.ProjectClose();
        }
    }
    return 0;
}
