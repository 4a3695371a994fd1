// Decodes arbitrary bytes as values: once as one record's property bytes in either byte order, through every
// getter and array getter of the record, and once as a binary ZOZ file at both record-word widths, through every
// typed read of every record, so no getter can read outside the bytes or leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"

namespace {

// Calls each getter on its own index and ignores the results; what counts is which bytes are
// touched on the way.
void EveryGetter(zudavi::ZozIOFieldInstance& instance, bool swap)
{
    int size = 0;
    // Runs from one before the first value to one past the last: with three values, k goes from -1
    // to 3, so both invalid neighbours are asked for as well.
    for (int k = -1; k <= instance.GetValueCount(); ++k) {
        instance.GetValueType(k);
        instance.GetValueCH(k, swap);
        instance.GetValueC(k, swap);
        instance.GetValueI(k, swap);
        instance.GetValueUI(k, swap);
        instance.GetValueLL(k, swap);
        instance.GetValueULL(k, swap);
        instance.GetValueShort(k, swap);
        instance.GetValueUShort(k, swap);
        instance.GetValueByte(k, swap);
        instance.GetValueUByte(k, swap);
        instance.GetValueF(k, swap);
        instance.GetValueD(k, swap);
        instance.GetValueR(k, swap, &size);
        instance.GetValueArrayI(k, swap, nullptr);
        instance.GetValueArrayUI(k, swap, nullptr);
        instance.GetValueArrayLL(k, swap, nullptr);
        instance.GetValueArrayULL(k, swap, nullptr);
        instance.GetValueArrayShort(k, swap, nullptr);
        instance.GetValueArrayUShort(k, swap, nullptr);
        instance.GetValueArraySBytes(k, swap, nullptr);
        instance.GetValueArrayBytes(k, swap, nullptr);
        instance.GetValueArrayB(k, swap, nullptr);
        instance.GetValueArrayF(k, swap, nullptr);
        instance.GetValueArrayD(k, swap, nullptr);
    }
}

// Each read runs over all the values of the record from the first.
void EveryRead(zudavi::ZozIO& io, int field, int instance)
{
    using Read = void (*)(zudavi::ZozIO&);
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can
    // drive them all.
    static const Read reads[] = {
        [](zudavi::ZozIO& io) { io.FieldReadCH(); },
        [](zudavi::ZozIO& io) { io.FieldReadC(); },
        [](zudavi::ZozIO& io) { io.FieldReadB(); },
        [](zudavi::ZozIO& io) { io.FieldReadI(); },
        [](zudavi::ZozIO& io) { io.FieldReadUI(); },
        [](zudavi::ZozIO& io) { io.FieldReadLL(); },
        [](zudavi::ZozIO& io) { io.FieldReadULL(); },
        [](zudavi::ZozIO& io) { io.FieldReadShort(); },
        [](zudavi::ZozIO& io) { io.FieldReadUByte(); },
        [](zudavi::ZozIO& io) { io.FieldReadF(); },
        [](zudavi::ZozIO& io) { io.FieldReadD(); },
        [](zudavi::ZozIO& io) { io.FieldReadT(); },
        [](zudavi::ZozIO& io) {
            int size;
            io.FieldReadR(&size);
        },
        [](zudavi::ZozIO& io) {
            // All array reads share one round, so in a record with few values the later ones start
            // where the earlier ones stopped.
            int count;
            io.FieldReadArrayB(count);
            io.FieldReadArrayBytes(count);
            io.FieldReadArraySBytes(count);
            io.FieldReadArrayShort(count);
            io.FieldReadArrayUShort(count);
            io.FieldReadArrayI(count);
            io.FieldReadArrayUI(count);
            io.FieldReadArrayLL(count);
            io.FieldReadArrayULL(count);
            io.FieldReadArrayF(count);
            io.FieldReadArrayD(count);
            io.FieldReadGetType();
        },
    };
    for (Read read : reads) {
        // The record is opened again for each kind of read, which puts the position back on its
        // first value.
        if (!io.FieldReadBegin(field, instance))
            return;
        // Counts down to zero inclusive, one read more than there are values: a record of three is
        // read four times, the last time past its end.
        for (int k = io.FieldReadGetCount(); k >= 0; --k)
            read(io);
    }
}

// Recurses into each nested block; between the block's begin and end, the same io answers for the
// fields inside it.
void Walk(zudavi::ZozIO& io)
{
    int fields = io.FieldGetCount();
    for (int field = 0; field < fields; ++field) {
        int instances = io.FieldGetInstanceCount(io.FieldGetName(field));
        for (int instance = 0; instance < instances; ++instance) {
            EveryRead(io, field, instance);
            // EveryRead leaves the record read to its end, so it is opened afresh before its block
            // is entered. The block's end is called only when its begin succeeded, which keeps the
            // levels paired for the caller's loop.
            if (io.FieldReadBegin(field, instance) && io.FieldReadBlockBegin()) {
                Walk(io);
                io.FieldReadBlockEnd();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes are the least that give a value count and one property byte; the upper bound is
    // 256 KiB.
    if (size < 2 || size > (1u << 18))
        return 0;
    for (bool swap : {false, true}) {
        // An exact copy: the first byte is the value count, the rest the property bytes.
        std::vector<char> bytes(data + 1, data + size);
        // Declared after the bytes, so it is destroyed before them.
        zudavi::ZozIOFieldInstance instance;
        // The count is any number from 0 to 255 and need not fit the bytes: a two-byte input
        // starting with 5 announces five values in a single byte.
        if (instance.SetBufferValues(data[0], int(bytes.size()), bytes.data(), swap, false))
            EveryGetter(instance, swap);
    }
    // Here the first byte is file content again, not a count; both widths read this one copy.
    std::vector<uint8_t> file(data, data + size);
    for (zudavi::ZozIO::BinaryType type : {zudavi::ZozIO::eBinary64, zudavi::ZozIO::eBinary32}) {
        zudavi::ZozStatus status;
        zudavi::ZozIO io(type, status);
        io.Zoz7Support(true);
        if (io.ProjectOpen(file.data(), unsigned(file.size()), nullptr))
            Walk(io);
    }
    return 0;
}
