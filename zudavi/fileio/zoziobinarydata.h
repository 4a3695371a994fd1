#pragma once
// Large byte values (blob properties, embedded files) as every file generation stores them: the byte count as
// the record's value, then a block of "BinaryData" records whose chunks hold the bytes in order.

namespace zudavi {

class ZozIO;
class ZozBinaryTarget;
class ZozBinaryDataReader;
struct ZozIOReadContext;

// The int value of the entered record sizes the target, then the chunks of its block fill it. False, with
// code 1 in the context's status, for a negative size, a size above what the chunks hold, a target that refuses
// the size, or a damaged chunk.
bool ZozIOReadBinaryData(const ZozIOReadContext& context, ZozBinaryTarget& target);
// The reader's size as the value of the record being written, then its bytes in chunks the stream allows.
void ZozIOWriteBinaryData(ZozIO& io, ZozBinaryDataReader& reader);

} // namespace zudavi
