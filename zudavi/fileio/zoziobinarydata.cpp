// Large byte values in chunks: the size, then a block of "BinaryData" records. The size comes from the file and
// is trusted only as far as the chunks that follow it reach.

#include "zudavi/fileio/zoziobinarydata.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozbinarydatareader.h"
#include "zudavi/fileio/zozbinarytarget.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziorecordcontext.h"

namespace zudavi {

bool ZozIOReadBinaryData(const ZozIOReadContext& context, ZozBinaryTarget& target)
{
    ZozIO& io = context.mIO;
    ZozStatus& status = context.mStatus;
    const char kCannotWrite[] = "Error decoding binary data chunk. Cannot write data.";
    const char kCorrupted[] = "Error decoding binary data chunk. The file may be corrupted.";
    int size = io.FieldReadI();
    // No target holds a negative count of bytes.
    if (size < 0) {
        status.SetCode(ZozStatus::eFailure, "%s", kCannotWrite);
        return false;
    }
    // Without a block no chunk follows: the target gets nothing, whatever size the record declares.
    if (!io.FieldReadBlockBegin()) {
        if (!target.Initialize(0))
            status.SetCode(ZozStatus::eFailure, "%s", kCannotWrite);
        return false;
    }
    // The size comes from the file: it may not ask for more than the chunks that follow it hold.
    int records = io.FieldGetInstanceCount("BinaryData");
    long long available = 0;
    for (int record = 0; record < records && available < size; ++record) {
        if (!io.FieldReadBegin("BinaryData", record))
            break;
        // An empty or missing chunk counts nothing; the copy below reports it as a damaged chunk.
        while (io.FieldReadGetRemain() > 0 && available < size) {
            int length = 0;
            if (io.FieldReadR(&length) && length > 0)
                available += length;
        }
        io.FieldReadEnd();
    }
    if (available < size || !target.Initialize(size)) {
        status.SetCode(ZozStatus::eFailure, "%s", kCannotWrite);
        io.FieldReadBlockEnd();
        return false;
    }
    bool ok = true;
    long long remaining = size;
    for (int record = 0; ok && remaining > 0 && record < records; ++record) {
        if (!io.FieldReadBegin("BinaryData", record))
            break;
        while (remaining > 0 && io.FieldReadGetRemain() > 0) {
            int length = 0;
            const void* bytes = io.FieldReadR(&length);
            int take = length > 0 ? int(length < remaining ? length : remaining) : 0;
            if (!bytes || length < 1 || !target.AppendData(static_cast<const char*>(bytes), take)) {
                status.SetCode(ZozStatus::eFailure, "%s", kCorrupted);
                ok = false;
                break;
            }
            remaining -= take;
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    return ok;
}

void ZozIOWriteBinaryData(ZozIO& io, ZozBinaryDataReader& reader)
{
    const int size = reader.GetSize();
    io.FieldWriteI(size);
    io.FieldWriteBlockBegin();
    if (size > 0) {
        io.FieldWriteBegin("BinaryData");
        const int chunk = io.GetFieldRMaxChunkSize();
        const char* data = nullptr;
        int length = 0;
        while (reader.GetNextChunk(data, length, chunk))
            io.FieldWriteR(data, length);
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
}

} // namespace zudavi
