#pragma once
// A chained layer that checks or appends a CRC-32 (the BZIP2 variant: no reflection, initial value and final
// complement all ones) kept in the last four bytes of the file, most significant byte first. Meant for a one-off
// check: it reads the whole file one byte at a time through the chain.

#include <cstdint>

#include "zudavi/fileio/zozchainedfile.h"

namespace zudavi {

class ZozCRCFile : public ZozChainedFile
{
public:
    // The register left by a file whose last four bytes are its own CRC.
    static constexpr uint32_t kResidue = 0xC704DD7B;

    ZozCRCFile(long long startOffset, ZozChainedFile* next, ZozFile::EMode mode, bool ownsNext);

    // The register after every byte of the file; the position is kept.
    uint32_t ReadCrc();
    // True for a reading layer whose file ends with its own CRC.
    bool CheckCrc();
    // A writing layer appends the CRC of everything written before closing.
    bool Close() override;

    // The register after the bytes, from the given start value.
    uint32_t Update(uint32_t crc, const unsigned char* bytes, size_t size) const;

private:
    void MakeCrcTable();

    uint32_t mTable[256];
};

} // namespace zudavi
