/*
 * Tests a layer that keeps a CRC-32 in the last four bytes of a file. When reading, CheckCrc
 * compares the content with the stored value; when writing, Close appends the value for what was
 * written. Both sit on a chained file that the test opens first and owns itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zozcrcfile.h"

using zudavi::ZozChainedFile;
using zudavi::ZozCRCFile;
using zudavi::ZozFile;

namespace {

class ZozCRCFileTest : public zudavi_test::TempFolderTest
{
protected:
    bool Check(const std::string& content)
    {
        std::string path = At("crc.bin");
        WriteFile(path, content);
        ZozChainedFile* root = zudavi::ZozNew<ZozChainedFile>(0, nullptr, ZozFile::EMode(0), true);
        bool opened = root->Open(path.c_str(), ZozFile::eReadOnly, true, 8);
        ZozCRCFile crc(0, root, ZozFile::eReadOnly, false);
        bool good = opened && crc.CheckCrc();
        zudavi::ZozDelete(root);
        return good;
    }
};

TEST_F(ZozCRCFileTest, ChecksTheStoredCrc)
{
    const std::string check = "123456789";
    // The CRC-32/BZIP2 of the check text is FC 89 19 18, stored most significant first.
    EXPECT_TRUE(Check(check + "\xFC\x89\x19\x18"));
    // Flips the lowest bit of each of the 13 bytes in turn, so damage to the text and damage to
    // the stored value must both be noticed.
    for (size_t i = 0; i < check.size() + 4; ++i) {
        std::string damaged = check + "\xFC\x89\x19\x18";
        damaged[i] = char(damaged[i] ^ 0x01);
        EXPECT_FALSE(Check(damaged)) << "byte " << i;
    }
    // Content shorter than the four stored bytes fails the check.
    EXPECT_FALSE(Check(""));
    EXPECT_FALSE(Check("\xFF"));
}

TEST_F(ZozCRCFileTest, ClosingAWriterAppendsTheCrc)
{
    std::string path = At("out.bin");
    {
        // The inner scope ends the root's life before the file is read back below.
        ZozChainedFile root(0, nullptr, ZozFile::EMode(0), false);
        ASSERT_TRUE(root.Open(path.c_str(), ZozFile::eCreateReadWrite, true, 0));
        ZozCRCFile crc(0, &root, ZozFile::eCreateReadWrite, false);
        EXPECT_EQ(crc.Write("123456789", 9), 9u);
        EXPECT_TRUE(crc.Close());
    }
    EXPECT_EQ(ReadFile(path), std::string("123456789\xFC\x89\x19\x18"));
    EXPECT_TRUE(Check(ReadFile(path)));
}

} // namespace
