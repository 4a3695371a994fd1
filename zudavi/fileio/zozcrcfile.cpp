/*
 * Computes a CRC-32 over the whole chained file with a 256-entry table built at construction. A
 * reading layer compares the final register with a fixed residue, while a writing layer reads its
 * own output back on Close and appends the complement.
 */
#include "zudavi/fileio/zozcrcfile.h"

namespace zudavi {

ZozCRCFile::ZozCRCFile(long long startOffset, ZozChainedFile* next, ZozFile::EMode mode, bool ownsNext)
    : ZozChainedFile(startOffset, next, mode, ownsNext)
{
    MakeCrcTable();
}

void ZozCRCFile::MakeCrcTable()
{
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t remainder = b << 24;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder & 0x80000000u) ? (remainder << 1) ^ 0x04C11DB7u : remainder << 1;
        mTable[b] = remainder;
    }
}

uint32_t ZozCRCFile::Update(uint32_t crc, const unsigned char* bytes, size_t size) const
{
    // The register's top byte, mixed with the input byte, picks the entry that stands for eight
    // single-bit steps.
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ mTable[(bytes[i] ^ (crc >> 24)) & 0xFF];
    return crc;
}

uint32_t ZozCRCFile::ReadCrc()
{
    long long position = Tell();
    Seek(0, ZozFile::eEnd);
    long long size = Tell();
    Seek(0, ZozFile::eBegin);
    uint32_t crc = 0xFFFFFFFFu;
    // At least four reads, so that a file too short to hold a CRC never checks good by accident.
    long long reads = size < 4 ? 4 : size;
    for (long long i = 0; i < reads; ++i) {
        unsigned char byte = 0;
        // A failed read gives 0, which differs from the residue, so CheckCrc turns down an empty
        // or unreadable file.
        if (Read(&byte, 1) != 1) {
            crc = 0;
            break;
        }
        crc = Update(crc, &byte, 1);
    }
    Seek(position, ZozFile::eBegin);
    return crc;
}

bool ZozCRCFile::CheckCrc()
{
    return mMode == eModeReading && ReadCrc() == kResidue;
}

bool ZozCRCFile::Close()
{
    if (mMode == eModeWriting) {
        uint32_t crc = ~ReadCrc();
        unsigned char bytes[4] = {(unsigned char)(crc >> 24), (unsigned char)(crc >> 16), (unsigned char)(crc >> 8),
                                  (unsigned char)crc};
        // ReadCrc put the position back where it was, so the end must be sought again before
        // appending.
        Seek(0, ZozFile::eEnd);
        Write(bytes, sizeof bytes);
    }
    return ZozChainedFile::Close();
}

} // namespace zudavi
