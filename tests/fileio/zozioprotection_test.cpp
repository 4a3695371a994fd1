/*
 * Exercises the cipher layer and the protections of project files: encipherment, passwords and the
 * source check tied to the creation time. Cipher tests stack an encrypted file over a chained file
 * on a memory stream and look at the raw bytes beneath. Project tests write a small file through
 * one ZozIO, close it, then open the bytes with another, in some cases after changing a byte at an
 * offset worked out from the record layout. What was written must be closed before its bytes are
 * examined.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/memory_stream.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozencryptedfile.h"
#include "zudavi/fileio/zozio.h"

using zudavi::ZozChainedFile;
using zudavi::ZozEncryptedFile;
using zudavi::ZozFile;
using zudavi::ZozIO;
using zudavi::ZozStatus;
using zudavi::ZozString;
using zudavi_test::MemoryStream;

namespace {

const char kKey[17] = "0123456789abcdef";

// Writes through a cipher layer over a stream, starting at the given offset of plain bytes.
std::string Encipher(const std::string& prefix, const std::string& body)
{
    // The prefix goes straight to the root and the layer starts right after it, so blocks count
    // from the end of the prefix. The layer is closed before the stream is read so that its last,
    // partly filled block is there too. Checks are EXPECT because Google Test allows ASSERT only
    // in functions returning void.
    MemoryStream stream;
    ZozChainedFile root(0, nullptr, ZozFile::EMode(0), true);
    EXPECT_TRUE(root.Open(&stream, nullptr, "w+b"));
    root.Write(prefix.data(), prefix.size());
    {
        ZozEncryptedFile layer(kKey, (long long)prefix.size(), &root, ZozFile::eCreateReadWrite, false);
        EXPECT_EQ(layer.Write(body.data(), body.size()), body.size());
        layer.Close();
    }
    return stream.mBytes;
}

TEST(ZozEncryptedFile, ReadsBackWhatWasWrittenByteByByte)
{
    std::string body;
    for (int i = 0; i < 100; ++i)
        body += char('A' + i % 26);
    std::string file = Encipher("plain", body);
    // Whole blocks after the plain prefix, none of the text in clear.
    EXPECT_EQ(file.size(), 5u + 112u);
    EXPECT_EQ(file.substr(0, 5), "plain");
    EXPECT_EQ(file.find("ABCDEFG"), std::string::npos);

    MemoryStream stream(file);
    ZozChainedFile root(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(root.Open(&stream, nullptr, "rb"));
    root.Seek(5);
    ZozEncryptedFile layer(kKey, 5, &root, ZozFile::eReadOnly, false);
    std::string read;
    char c;
    while (layer.Read(&c, 1) == 1)
        read += c;
    // The tail of the last block reads as zeros.
    EXPECT_EQ(read, body + std::string(12, '\0'));
    // Each of the seven blocks came from the file below once.
    EXPECT_EQ(layer.GetTransferCount(), 7);
    // Positions count from the start of the file below, prefix included, so this is character 30
    // of the text. The 7 bytes read from there cross from the second block into the third at
    // character 32.
    layer.Seek(5 + 30);
    char piece[8] = {};
    EXPECT_EQ(layer.Read(piece, 7), 7u);
    EXPECT_EQ(std::string(piece), body.substr(30, 7));
}

TEST(ZozEncryptedFile, PartialWritesKeepTheirBlock)
{
    std::string file = Encipher("", std::string(40, 'x'));
    MemoryStream stream(file);
    ZozChainedFile root(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(root.Open(&stream, nullptr, "r+b"));
    {
        ZozEncryptedFile layer(kKey, 0, &root, ZozFile::eCreateReadWrite, false);
        // Offsets 14 and 15 end the first block. A block is enciphered as a whole, so the layer
        // must load and decipher bytes 0 to 13 before writing it back, or they would be lost.
        layer.Seek(14);
        layer.Write("YZ", 2);
        layer.Close();
    }
    MemoryStream again(stream.mBytes);
    ZozChainedFile reader(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(reader.Open(&again, nullptr, "rb"));
    ZozEncryptedFile layer(kKey, 0, &reader, ZozFile::eReadOnly, false);
    char bytes[48];
    ASSERT_EQ(layer.Read(bytes, 48), 48u);
    EXPECT_EQ(std::string(bytes, 40), std::string(14, 'x') + "YZ" + std::string(24, 'x'));
}

TEST(ZozEncryptedFile, NothingBeyondTheStart)
{
    MemoryStream stream(std::string("abc"));
    ZozChainedFile root(0, nullptr, ZozFile::EMode(0), true);
    ASSERT_TRUE(root.Open(&stream, nullptr, "rb"));
    root.Seek(3);
    // The file ends exactly where the layer starts, so there is no block: the last index is -1 and
    // both kinds of read report the end.
    ZozEncryptedFile layer(kKey, 3, &root, ZozFile::eReadOnly, false);
    EXPECT_EQ(layer.FindLastBlockIndex(), -1);
    char c;
    EXPECT_EQ(layer.Read(&c, 1), 0u);
    char line[8];
    EXPECT_EQ(layer.ReadString(line, sizeof line), nullptr);
}

// An enciphered project written through a stream.
std::string WriteEnciphered(const char* password = nullptr)
{
    MemoryStream stream;
    ZozStatus status;
    {
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        EXPECT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr, true, true)) << status.GetErrorString();
        if (password) {
            EXPECT_TRUE(io.WritePassword(password));
            // A project takes its password once, so the second call is refused.
            EXPECT_FALSE(io.WritePassword(password));
        }
        io.FieldWriteObjectBegin("Objects", "Model::SecretCube");
        io.FieldWriteI("Value", 42);
        io.FieldWriteC("Name", "hidden text");
        io.FieldWriteObjectEnd();
        io.FieldWriteD("After", 2.5);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

TEST(ZozIOProtection, EncipheredRoundTrip)
{
    std::string file = WriteEnciphered();
    // The object's name and its text must not show in the bytes, but "ZOZHeaderExtension" must:
    // that record stays in clear, and DamagedEncipheredFiles navigates from it.
    EXPECT_EQ(file.find("SecretCube"), std::string::npos);
    EXPECT_EQ(file.find("hidden"), std::string::npos);
    EXPECT_NE(file.find("ZOZHeaderExtension"), std::string::npos);
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(file.data(), unsigned(file.size()), nullptr)) << status.GetErrorString();
    EXPECT_TRUE(io.IsEncrypted());
    EXPECT_FALSE(io.IsPasswordProtected());
    // Reads follow the nesting that was written: the object's name, then its block, and the
    // top-level field After only once the block is ended.
    ASSERT_TRUE(io.FieldReadBegin("Objects"));
    EXPECT_STREQ(io.FieldReadC(), "Model::SecretCube");
    ASSERT_TRUE(io.FieldReadBlockBegin());
    EXPECT_EQ(io.FieldReadI("Value"), 42);
    EXPECT_STREQ(io.FieldReadC("Name"), "hidden text");
    io.FieldReadBlockEnd();
    EXPECT_EQ(io.FieldReadD("After"), 2.5);
    EXPECT_FALSE(status.Error());
}

TEST(ZozIOProtection, TwoFilesNeverShareAKey)
{
    std::string a = WriteEnciphered();
    std::string b = WriteEnciphered();
    size_t key = a.find("ZOZHeaderExtension");
    ASSERT_NE(key, std::string::npos);
    EXPECT_NE(a.substr(a.size() - 200, 40), b.substr(b.size() - 200, 40));
}

TEST(ZozIOProtection, DamagedEncipheredFiles)
{
    std::string file = WriteEnciphered();
    size_t extension = file.find("ZOZHeaderExtension");
    ASSERT_NE(extension, std::string::npos);
    // The extension record's end word leads to its null record, and the key block follows that.
    long long extensionEnd = 0;
    // A record starts with three 8-byte words and a name length byte, so it begins 25 bytes before
    // its name, and its first word is the offset of its end. The null record there takes another
    // 25 bytes, which puts the key block at that end plus 25.
    std::memcpy(&extensionEnd, file.data() + extension - 25, 8);
    size_t keyBlock = size_t(extensionEnd) + 25;
    ASSERT_LT(keyBlock + 160, file.size());
    struct Case
    {
        const char* what;
        std::string bytes;
        bool crc;
        ZozStatus::EStatusCode code;
    };
    // The first case cuts the file 100 bytes into the key block. The second leaves it whole but
    // asks for a CRC it does not carry, which gives eFailure and not eInvalidFile.
    const Case cases[] = {
        {"short key block", file.substr(0, keyBlock + 100), false, ZozStatus::eInvalidFile},
        {"no CRC", file, true, ZozStatus::eFailure},
    };
    for (const Case& c : cases) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        std::string bytes = c.bytes;
        EXPECT_FALSE(io.ProjectOpen(bytes.data(), unsigned(bytes.size()), nullptr, c.crc)) << c.what;
        EXPECT_EQ(status.GetCode(), c.code) << c.what;
        EXPECT_NE(std::string(status.GetErrorString()), "") << c.what;
    }
}

TEST(ZozIOProtection, PasswordIsCheckedWithCase)
{
    std::string file = WriteEnciphered("Open Sesame");
    struct Case
    {
        const char* given;
        bool matches;
    };
    // Wrong case, a trailing blank, nothing, then the exact password. A match also clears the
    // protected flag, so each case opens the file anew with its own ZozIO.
    for (Case c :
         {Case{"open sesame", false}, Case{"Open Sesame ", false}, Case{"", false}, Case{"Open Sesame", true}}) {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(file.data(), unsigned(file.size()), nullptr));
        EXPECT_TRUE(io.IsPasswordProtected());
        EXPECT_EQ(io.CheckPassword(c.given), c.matches) << c.given;
        EXPECT_EQ(io.IsPasswordProtected(), !c.matches) << c.given;
    }
}

TEST(ZozIOProtection, PasswordsThatCannotBeStored)
{
    MemoryStream stream;
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    ASSERT_TRUE(io.ProjectCreate(&stream, nullptr, nullptr));
    // The first byte scrambles to zero.
    EXPECT_FALSE(io.WritePassword("\x82xyz"));
    // Refused as a parameter error, since scrambled text that starts with a zero byte would read
    // back as an empty C string.
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidParameter);
    io.ProjectClose();

    MemoryStream text;
    ZozStatus textStatus;
    ZozIO textIO(ZozIO::eBinary64, textStatus);
    // The last argument asks for a text project; a password is refused there and leaves no NodeId
    // in the output.
    ASSERT_TRUE(textIO.ProjectCreate(&text, nullptr, nullptr, false));
    EXPECT_FALSE(textIO.WritePassword("secret"));
    textIO.ProjectClose();
    EXPECT_EQ(text.mBytes.find("NodeId"), std::string::npos);
}

TEST(ZozIOProtection, ScramblersUndoThemselves)
{
    for (const char* text : {"a", "Open Sesame", "0123456789012345678901234567890"}) {
        ZozString scrambled, plain;
        ZozIO::EncryptPasswordV1(ZozString(text), scrambled);
        ZozIO::DecryptPasswordV1(scrambled, plain);
        EXPECT_STREQ(plain.Buffer(), text);
    }
    unsigned char data[16], key[16];
    for (int i = 0; i < 16; ++i) {
        data[i] = (unsigned char)(i * 37);
        key[i] = (unsigned char)(200 - i);
    }
    unsigned char copy[16];
    std::memcpy(copy, data, 16);
    // Works in place on the copy, so data stays as the reference. The inequality matters because a
    // pair of functions that did nothing would pass the final comparison.
    ZozIO::EncryptSourceCheck(copy, key);
    EXPECT_NE(std::memcmp(copy, data, 16), 0);
    ZozIO::DecryptSourceCheck(copy, key);
    EXPECT_EQ(std::memcmp(copy, data, 16), 0);
}

TEST(ZozIOProtection, SourceCheckFollowsTheCreationTime)
{
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    // The mangled form keeps two of the three millisecond digits, 089 giving 08, and so comes to
    // 16 characters: 06, 2021, 04, 08, 03, 07, 05. EncryptSourceCheck takes it as its 16-byte key.
    io.SetCreationTime(ZozString("2021-03-04 05:06:07:089"));
    EXPECT_STREQ(io.GetCreationTime().Buffer(), "2021-03-04 05:06:07:089");
    // Minute, year, day, hundredths, month, second, hour.
    EXPECT_STREQ(io.GetMangledCreationTime().Buffer(), "0620210408030705");
    unsigned char block[16];
    io.CreateSourceCheck(block);
    unsigned char identifier[16] = {0x86, 0x4B, 0x72, 0xFD, 0xF6, 0x96, 0xAC, 0xE0,
                                    0x3B, 0x5B, 0x18, 0xD0, 0x87, 0x96, 0xA5, 0x34};
    ZozString mangled = io.GetMangledCreationTime();
    ZozIO::EncryptSourceCheck(identifier, reinterpret_cast<const unsigned char*>(mangled.Buffer()));
    // The test uses the creation time held at the moment of the call, so the changed times below
    // break the match although neither array changes.
    EXPECT_TRUE(io.TestSourceCheck(block, identifier));
    // A changed digit of the time no longer matches the block made before.
    for (const char* tampered :
         {"2022-03-04 05:06:07:089", "2021-03-04 05:06:08:089", "2021-03-05 05:06:07:089", "2021-03-04 15:06:07:089"}) {
        io.SetCreationTime(ZozString(tampered));
        EXPECT_FALSE(io.TestSourceCheck(block, identifier)) << tampered;
    }
    // Fields are clamped before formatting.
    io.SetCreationTime(ZozString("-2147483648-13-0 24:60:61:1000"));
    EXPECT_STREQ(io.GetCreationTime().Buffer(), "9999-12-01 23:59:59:999");
}

} // namespace

namespace {

TEST(ZozIOProtection, EncipheredMemoryProjectKeepsItsLastBlock)
{
    ZozStatus status;
    void* data = nullptr;
    size_t size = 0;
    {
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        // The starting block comes from ZozMalloc and is not freed here. ProjectClose hands back
        // the final buffer with its size, and the test releases that one with ZozFree.
        ASSERT_TRUE(io.ProjectCreate(zudavi::ZozMalloc(1), 0, nullptr, true, true));
        io.FieldWriteI("Value", 77);
        io.ProjectClose(&data, &size);
    }
    ASSERT_NE(data, nullptr);
    std::string file(static_cast<char*>(data), size);
    zudavi::ZozFree(data);
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    ASSERT_TRUE(io.ProjectOpen(file.data(), unsigned(file.size()), nullptr)) << status.GetErrorString();
    EXPECT_EQ(io.FieldReadI("Value"), 77);
}

} // namespace

namespace {

class ZozIOSourceCheckFile : public zudavi_test::TempFolderTest
{
protected:
    // A binary project on disk with the section header records, one value and the source check.
    std::string WriteProject()
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        // Binary but not enciphered, so that records can be found by name in the file's bytes.
        EXPECT_TRUE(io.ProjectCreate(At("scene.zoz").c_str(), nullptr, true, false)) << status.GetErrorString();
        io.FieldWriteI("Value", 77);
        EXPECT_TRUE(io.ProjectClose());
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
        return ReadFile(At("scene.zoz"));
    }
};

// Where a record's first value begins: after its name length byte, its name and the value's type code.
size_t SourceCheckValueAt(const std::string& file, const char* name)
{
    // With the length byte in the search, a longer name ending in the same letters cannot match.
    // For FileId the value lies 1 + 6 + 1 = 8 bytes past the match.
    std::string key = std::string(1, char(std::strlen(name))) + name;
    size_t at = file.find(key);
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? 0 : at + key.size() + 1;
}

TEST_F(ZozIOSourceCheckFile, AChangedHeaderByteFailsTheOpen)
{
    const std::string good = WriteProject();
    // The block follows the null record (three 8-byte words and a name length) after the last top-level record.
    size_t value = good.find("\x05Value");
    ASSERT_NE(value, std::string::npos);
    uint64_t valueEnd = 0;
    // The match is at the name length byte, so the record's first word, its end offset, lies 24
    // bytes earlier.
    std::memcpy(&valueEnd, good.data() + value - 24, 8);
    const size_t check = size_t(valueEnd) + 25;
    ASSERT_LT(check + 16, good.size());
    const size_t time = SourceCheckValueAt(good, "CreationTime") + 4; // past the string's length
    const size_t creator = SourceCheckValueAt(good, "Creator") + 4;
    const size_t identifier = SourceCheckValueAt(good, "FileId") + 4; // past the raw length
    struct Case
    {
        const char* what;
        size_t at;
        char replacement; // 0: flip the low bit
        bool opens;
    };
    // The time, FileId and the check itself are protected; Creator is not, so a changed letter
    // there still opens. In "YYYY-MM-DD hh:mm:ss:mmm", offsets 3, 15 and 18 are the last digits of
    // year, minute and second.
    const Case cases[] = {
        {"as written", 0, 0, true},
        {"a year digit of CreationTime", time + 3, 0, false},
        {"a minute digit of CreationTime", time + 15, 0, false},
        {"a second digit of CreationTime", time + 18, 0, false},
        {"a FileId byte", identifier + 7, 0, false},
        {"a byte of the source check", check + 11, 0, false},
        {"a letter of Creator", creator + 2, 'x', true},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        // Offset 0 stands for no change. Flipping the low bit swaps a digit with its neighbour,
        // such as 6 with 7, so the time still parses and the failure must come from the check.
        if (c.at)
            bytes[c.at] = c.replacement ? c.replacement : char(bytes[c.at] ^ 1);
        if (c.at == time + 3 || c.at == time + 15 || c.at == time + 18)
            ASSERT_TRUE(bytes[c.at] >= '0' && bytes[c.at] <= '9') << c.what; // still a digit: it parses
        WriteFile(At("damaged.zoz"), bytes);
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        bool opened = io.ProjectOpen(At("damaged.zoz").c_str(), nullptr);
        EXPECT_EQ(opened, c.opens) << c.what;
        if (opened) {
            EXPECT_EQ(io.FieldReadI("Value"), 77) << c.what;
        } else {
            EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile) << c.what;
            EXPECT_EQ(std::string(status.GetErrorString()).rfind("File is corrupted ", 0), 0u) << c.what;
        }
        io.ProjectClose();
    }
}

TEST_F(ZozIOSourceCheckFile, ExtensionSectionsCarryTheirOwnCheck)
{
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectCreate(At("scene.zoz").c_str(), nullptr, true, false)) << status.GetErrorString();
        io.FieldWriteI("Value", 77);
        // The main section is closed before the extension section is created, which then gets
        // header records of its own, including a second CreationTime.
        io.ProjectCloseSection();
        ASSERT_TRUE(io.ProjectCreateExtensionSection());
        io.FieldWriteI("Extra", 5);
        io.ProjectClose();
        EXPECT_FALSE(status.Error()) << status.GetErrorString();
    }
    std::string bytes = ReadFile(At("scene.zoz"));
    // The literal is split because E is a hex digit and would otherwise become part of the escape;
    // the C of CreationTime below needs the same.
    size_t extension = bytes.find("\x05"
                                  "Extra");
    ASSERT_NE(extension, std::string::npos);
    // Searching backwards from Extra finds the extension's CreationTime; a forward search would
    // stop at the main section's.
    size_t time = bytes.rfind("\x0C"
                              "CreationTime",
                              extension);
    ASSERT_NE(time, std::string::npos);
    ASSERT_GT(time, bytes.find("\x05Value")); // the extension's own header records
    {
        ZozStatus status;
        ZozIO io(ZozIO::eBinary64, status);
        io.Zoz7Support(true);
        ASSERT_TRUE(io.ProjectOpen(At("scene.zoz").c_str(), nullptr, false, false)) << status.GetErrorString();
        ASSERT_EQ(io.ProjectGetExtensionSectionCount(), 1);
        ASSERT_TRUE(io.ProjectOpenExtensionSection(0)) << status.GetErrorString();
        EXPECT_EQ(io.FieldReadI("Extra"), 5);
        io.ProjectClose();
    }
    size_t digit = time + 13 + 1 + 4 + 3; // name, type code, length, then the year's last digit
    // A 9 goes down to 8 and other digits go up by one, so the character stays a digit.
    bytes[digit] = char(bytes[digit] == '9' ? '8' : bytes[digit] + 1);
    WriteFile(At("scene.zoz"), bytes);
    ZozStatus status;
    ZozIO io(ZozIO::eBinary64, status);
    io.Zoz7Support(true);
    // The main section is intact and still opens; the damage shows only when the extension section
    // is opened.
    ASSERT_TRUE(io.ProjectOpen(At("scene.zoz").c_str(), nullptr, false, false));
    EXPECT_FALSE(io.ProjectOpenExtensionSection(0));
    EXPECT_EQ(status.GetCode(), ZozStatus::eInvalidFile);
    io.ProjectClose();
}

} // namespace
