#pragma once
// Builds binary ZOZ files byte by byte, independently of the writer, so tests can compare against it and damage
// any part of it.

#include <cstdint>
#include <cstring>
#include <string>

#include "zudavi/fileio/zozioformat.h"

namespace zudavi_test {

// The creation time the frame fixtures write with, and its mangled form (minute, year, day, hundredths of the
// millisecond, month, second, hour), the key of the source-check scramble.
inline constexpr char kFixtureCreationTime[] = "2021-03-04 05:06:07:089";
inline constexpr char kFixtureMangledTime[] = "0620210408030705";

// The source-check scramble, kept apart from the writer's so the fixtures check it rather than repeat it.
inline void FixtureScramble(unsigned char* data, const unsigned char* key)
{
    unsigned char previous = 0;
    for (int i = 0; i < 16; ++i) {
        previous = i == 0 ? data[0] ^ key[0] ^ zudavi::kZozSourceCheckMask : previous ^ data[i] ^ key[i];
        data[i] = previous;
    }
}

// "FileId": the company constant scrambled with the mangled time.
inline std::string FixtureIdentifier()
{
    unsigned char bytes[16];
    std::memcpy(bytes, zudavi::kZozCompanyConstant, 16);
    FixtureScramble(bytes, reinterpret_cast<const unsigned char*>(kFixtureMangledTime));
    return std::string(reinterpret_cast<const char*>(bytes), 16);
}

// The block after a section's null record: time, encryption constant, time again over the company constant.
inline std::string FixtureSourceCheck()
{
    unsigned char bytes[16];
    std::memcpy(bytes, zudavi::kZozCompanyConstant, 16);
    const unsigned char* time = reinterpret_cast<const unsigned char*>(kFixtureMangledTime);
    FixtureScramble(bytes, time);
    FixtureScramble(bytes, zudavi::kZozEncryptionConstant);
    FixtureScramble(bytes, time);
    return std::string(reinterpret_cast<const char*>(bytes), 16);
}

inline std::string LittleEndian(uint64_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The 27-byte file header.
inline std::string FileHeader(uint32_t version, bool swap = false, const char* magic = "Vizezir ZOZ Binary  ")
{
    std::string bytes(magic, 20);
    bytes += '\0';
    bytes += '\x1A';
    bytes += swap ? '\x01' : '\0';
    std::string word = LittleEndian(version, 4);
    if (swap)
        word = std::string(word.rbegin(), word.rend());
    return bytes + word;
}

// Values: a type code and its payload.
inline std::string ValueI(int32_t value)
{
    return "I" + LittleEndian(uint32_t(value), 4);
}
inline std::string ValueS(const std::string& text)
{
    return "S" + LittleEndian(text.size(), 4) + text;
}
inline std::string ValueR(const std::string& bytes)
{
    return "R" + LittleEndian(bytes.size(), 4) + bytes;
}
inline std::string ValueArrayI(const std::string& elements, uint32_t count)
{
    return "i" + LittleEndian(count, 4) + LittleEndian(0, 4) + LittleEndian(elements.size(), 4) + elements;
}

class RecordBytes
{
public:
    RecordBytes(int wordSize, std::string prefix) : mWordSize(wordSize), mBytes(std::move(prefix)) {}

    // Starts a record and answers where it begins, for End.
    size_t Begin(const std::string& name, int count = 0, const std::string& values = std::string())
    {
        size_t at = mBytes.size();
        mBytes += LittleEndian(0, mWordSize);
        mBytes += LittleEndian(uint64_t(count), mWordSize);
        mBytes += LittleEndian(values.size(), mWordSize);
        mBytes += char(name.size());
        mBytes += name;
        mBytes += values;
        return at;
    }
    // The record's end offset becomes the current end of the bytes.
    void End(size_t at) { SetWord(at, mBytes.size()); }
    void SetWord(size_t at, uint64_t value) { mBytes.replace(at, size_t(mWordSize), LittleEndian(value, mWordSize)); }
    void Null() { mBytes.append(size_t(3 * mWordSize + 1), '\0'); }
    // The records every binary section starts with, written at the fixture's creation time.
    void SectionHeader()
    {
        End(Begin("FileId", 1, ValueR(FixtureIdentifier())));
        End(Begin("CreationTime", 1, ValueS(kFixtureCreationTime)));
        End(Begin("Creator", 1, ValueS(zudavi::kZozCreator)));
    }
    // A section footer: the source check, padding, the block and the code. The main section has start 0.
    // A section without header records gets a zero check.
    void Footer(uint64_t sectionStart, uint32_t version, bool check = true)
    {
        mBytes += check ? FixtureSourceCheck() : std::string(16, '\0');
        mBytes.append(16 - mBytes.size() % 16, '\0');
        uint64_t distance = sectionStart ? mBytes.size() - sectionStart : 0;
        std::string block(128, '\0');
        block.replace(0, 4, LittleEndian(distance, 4));
        block.replace(4, 4, LittleEndian(version, 4));
        mBytes += block;
        mBytes += std::string("\xF8\x5A\x8C\x6A\xDE\xF5\xD9\x7E\xEC\xE9\x0C\xE3\x75\x8F\x29\x0B", 16);
    }
    size_t Size() const { return mBytes.size(); }
    std::string& Bytes() { return mBytes; }

    // How many bytes the section header records take with the given word width.
    static size_t SectionHeaderSize(int wordSize)
    {
        RecordBytes b(wordSize, std::string());
        b.SectionHeader();
        return b.Size();
    }

private:
    int mWordSize;
    std::string mBytes;
};

} // namespace zudavi_test
