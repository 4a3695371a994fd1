// Protection of binary ZOZ files: the section header records and the source check made from the creation time,
// the scrambled password record, the key block and the enciphered layer stacked after the header extension.
// None of it is secret: a file carries everything that undoes it.

#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozcrcfile.h"
#include "zudavi/fileio/zozencryptedfile.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"

namespace zudavi {

namespace {

// A field as a magnitude (the most negative value as the largest positive one) within its range.
int ProtectionClamp(int value, int low, int high)
{
    // INT_MIN has no positive counterpart in an int, so it is replaced before the sign is dropped.
    // With a range of 1 to 12, a month of -3 gives 3, 0 gives 1 and 40 gives 12.
    int magnitude = value == INT_MIN ? INT_MAX : value < 0 ? -value : value;
    return magnitude < low ? low : magnitude > high ? high : magnitude;
}

// Both creation-time texts are printed from this limited copy, so their field widths hold whatever
// mCreationTime contains.
struct ProtectionTime
{
    int mYear, mMonth, mDay, mHour, mMinute, mSecond, mMillisecond;
};

// Each field is limited by itself, not by the calendar: day 31 passes for any month. The printf
// widths used later are only minimums, so an unlimited value such as year 12345 would shift every
// character after it.
ProtectionTime ProtectionLimited(const ZozLocalTime& time)
{
    return ProtectionTime{ProtectionClamp(time.mYear, 0, 9999),      ProtectionClamp(time.mMonth, 1, 12),
                          ProtectionClamp(time.mDay, 1, 31),         ProtectionClamp(time.mHour, 0, 23),
                          ProtectionClamp(time.mMinute, 0, 59),      ProtectionClamp(time.mSecond, 0, 59),
                          ProtectionClamp(time.mMillisecond, 0, 999)};
}

// One decimal number of the creation-time text, saturating; false when none stands there.
bool ProtectionNumber(const char*& p, int& value)
{
    // The caller's pointer moves along with the parse, so after success it stands on the first
    // character behind the digits. On failure the value keeps what it held.
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    // Once v exceeds INT_MAX it stops growing, which keeps it far inside a long long, but the
    // remaining digits are still passed over. "99999999999" gives INT_MAX and the next separator
    // is still found.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v > INT_MAX ? v : v * 10 + (*p - '0');
    if (v > INT_MAX)
        v = INT_MAX;
    value = negative ? -int(v) : int(v);
    return true;
}

// The password scrambler; answers whether a scrambled byte came out zero.
bool ProtectionScramble(const unsigned char* in, size_t length, char* out)
{
    bool zero = false;
    unsigned char previous = 0;
    for (size_t i = 0; i < length; ++i) {
        // The first byte only gets the mask; each later one is mixed with a key byte, repeating
        // after five, and with the scrambled byte before it. Such a byte comes out zero exactly
        // when the key byte XOR the input equals the previous output.
        previous = i == 0 ? in[0] ^ kZozPasswordMask : (unsigned char)kZozPasswordKey[i % 5] ^ in[i] ^ previous;
        out[i] = char(previous);
        zero = zero || previous == 0;
    }
    return zero;
}

} // namespace

// ---- creation time and source check

ZozString ZozIO::GetCreationTime() const
{
    // 5 March 2024, 7:08:09 and 10 milliseconds gives "2024-03-05 07:08:09:010". SetCreationTime
    // parses this form back to the same fields.
    ProtectionTime t = ProtectionLimited(mImpl->mCreationTime);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.mYear, t.mMonth, t.mDay, t.mHour,
                  t.mMinute, t.mSecond, t.mMillisecond);
    return ZozString(text);
}

ZozString ZozIO::GetMangledCreationTime() const
{
    // Thanks to the limits this is always 16 digits: minute, year, day, hundredths of a second,
    // month, second, hour. 5 March 2024, 7:08:09 and 10 milliseconds gives "0820240501030907". The
    // source check uses the characters as its key, so a change of order or width would make
    // existing files fail the test.
    ProtectionTime t = ProtectionLimited(mImpl->mCreationTime);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%04d%02d%02d%02d%02d%02d", t.mMinute, t.mYear, t.mDay, t.mMillisecond / 10,
                  t.mMonth, t.mSecond, t.mHour);
    return ZozString(text);
}

// The values go straight into mCreationTime as they stand; limits are applied only when a text is
// made from them. Fields that are not reached keep their former values, so "2024-03" changes the
// year and month alone.
void ZozIO::SetCreationTime(const ZozString& text)
{
    // "%d-%d-%d %d:%d:%d:%d": the fields up to the first that does not parse are taken.
    int* fields[7] = {&mImpl->mCreationTime.mYear,       &mImpl->mCreationTime.mMonth,  &mImpl->mCreationTime.mDay,
                      &mImpl->mCreationTime.mHour,       &mImpl->mCreationTime.mMinute, &mImpl->mCreationTime.mSecond,
                      &mImpl->mCreationTime.mMillisecond};
    const char separators[7] = {'-', '-', ' ', ':', ':', ':', 0};
    const char* p = text.Buffer();
    for (int i = 0; i < 7; ++i) {
        if (!ProtectionNumber(p, *fields[i]))
            return;
        if (i < 6) {
            // The blank between date and time is only checked here, not passed: ProtectionNumber
            // skips it, along with further spaces or tabs, before the hour.
            if (separators[i] == ' ') {
                if (*p != ' ' && *p != '\t' && *p != '\n')
                    return;
                continue;
            }
            if (*p != separators[i])
                return;
            ++p;
        }
    }
}

// Works in place on kZozSourceCheckSize bytes and reads as many from the key. Every byte is
// chained to the result before it, so a change in one input byte alters all the output bytes from
// there on.
void ZozIO::EncryptSourceCheck(unsigned char* data, const unsigned char* key)
{
    unsigned char previous = data[0] ^ key[0] ^ kZozSourceCheckMask;
    data[0] = previous;
    for (int i = 1; i < kZozSourceCheckSize; ++i) {
        previous = previous ^ data[i] ^ key[i];
        data[i] = previous;
    }
}

void ZozIO::DecryptSourceCheck(unsigned char* data, const unsigned char* key)
{
    unsigned char previous = data[0];
    data[0] = data[0] ^ key[0] ^ kZozSourceCheckMask;
    for (int i = 1; i < kZozSourceCheckSize; ++i) {
        // The stored byte is kept before it is overwritten, because the next step needs the
        // enciphered value and not the plain one. With a stored 0x50 before it and key 0x31, plain
        // 0x41 was stored as 0x20, and 0x50 ^ 0x31 ^ 0x20 gives 0x41 again.
        unsigned char current = data[i];
        data[i] = previous ^ key[i] ^ current;
        previous = current;
    }
}

// The block depends on the creation time held at the moment of the call, so that must still be the
// time ProjectWriteSectionHeader wrote; otherwise TestSourceCheck derives another key and answers
// false.
void ZozIO::CreateSourceCheck(unsigned char* block) const
{
    ZozString mangled = GetMangledCreationTime();
    const unsigned char* key = reinterpret_cast<const unsigned char*>(mangled.Buffer());
    std::memcpy(block, kZozCompanyConstant, kZozSourceCheckSize);
    EncryptSourceCheck(block, key);
    EncryptSourceCheck(block, kZozEncryptionConstant);
    EncryptSourceCheck(block, key);
}

// Undoes the three passes of CreateSourceCheck on the block and the single pass of
// ProjectWriteSectionHeader on the identifier. Both then hold the same constant if they were made
// with the same creation time. The work is done on copies, so the caller's bytes stay as read.
bool ZozIO::TestSourceCheck(const unsigned char* block, const unsigned char* identifier) const
{
    ZozString mangled = GetMangledCreationTime();
    const unsigned char* key = reinterpret_cast<const unsigned char*>(mangled.Buffer());
    unsigned char a[kZozSourceCheckSize], b[kZozSourceCheckSize];
    std::memcpy(a, block, sizeof a);
    std::memcpy(b, identifier, sizeof b);
    DecryptSourceCheck(a, key);
    DecryptSourceCheck(a, kZozEncryptionConstant);
    DecryptSourceCheck(a, key);
    DecryptSourceCheck(b, key);
    return std::memcmp(a, b, sizeof a) == 0;
}

bool ZozIO::ProjectWriteSectionHeader()
{
    // Text files get no header records; the answer is then just the state of the stream.
    if (!mImpl->mBinary)
        return !mStatus.Error();
    // The key comes from the same limited time that is written as "CreationTime" below, so a
    // reader that parses that text arrives at the same key.
    ZozString mangled = GetMangledCreationTime();
    unsigned char identifier[kZozSourceCheckSize];
    std::memcpy(identifier, kZozCompanyConstant, sizeof identifier);
    EncryptSourceCheck(identifier, reinterpret_cast<const unsigned char*>(mangled.Buffer()));
    FieldWriteR("FileId", identifier, kZozSourceCheckSize);
    FieldWriteS("CreationTime", GetCreationTime());
    FieldWriteS("Creator", kZozCreator);
    return !mStatus.Error();
}

bool ZozIO::BinaryReadSectionHeader()
{
    InternalImpl& impl = *mImpl;
    ZozIOFieldList* list = impl.mCurrentList;
    if (!list)
        return false;
    unsigned char identifier[kZozSourceCheckSize] = {};
    bool haveIdentifier = false;
    if (FieldReadBegin("FileId")) {
        int size = 0;
        const void* bytes = FieldReadR(&size);
        // An identifier of another size counts as missing, though its record is still passed by
        // FieldReadEnd.
        if (bytes && size == kZozSourceCheckSize) {
            std::memcpy(identifier, bytes, sizeof identifier);
            haveIdentifier = true;
        }
        FieldReadEnd();
    } else if (FieldReadBegin("Source")) {
        // A shorter text is filled up with zeros by strncpy, and a longer one is cut at the
        // identifier's size.
        std::strncpy(reinterpret_cast<char*>(identifier), FieldReadC(), sizeof identifier);
        haveIdentifier = true;
        FieldReadEnd();
    }
    bool haveTime = false;
    if (FieldReadBegin("CreationTime")) {
        // This must come before TestSourceCheck, which makes its key from the stored creation
        // time.
        SetCreationTime(ZozString(FieldReadC()));
        haveTime = true;
        FieldReadEnd();
    }
    // The block after the list's null record.
    ZozChainedFile* file = impl.mTopFile;
    // The file position is put back after the block is read, so the reading of the section goes on
    // undisturbed.
    long long here = file->Tell();
    unsigned char block[kZozSourceCheckSize];
    // The null record takes three words and one byte, so with a word of 4 bytes the block starts
    // 13 bytes after the level's end.
    file->Seek(list->GetLevelEnd() + 3LL * impl.WordSize() + 1, ZozFile::eBegin);
    size_t read = file->Read(block, sizeof block);
    file->Seek(here, ZozFile::eBegin);
    if (haveIdentifier && haveTime)
        return read == sizeof block && TestSourceCheck(block, identifier);
    // One record without the other is refused. With neither, the section passes if nothing follows
    // its null record or if it is not the last one.
    if (haveIdentifier || haveTime)
        return false;
    bool last = impl.mCurrentSection >= impl.mSectionPositions.GetCount() - 1;
    return read == 0 || !last;
}

// ---- password

void ZozIO::EncryptPasswordV1(const ZozString& text, ZozString& out)
{
    int length = text.GetLen();
    if (length <= 0) {
        out.Clear();
        return;
    }
    // The result is built in a string of its own, so text and out may be the same object.
    ZozString result(text);
    ProtectionScramble(reinterpret_cast<const unsigned char*>(text.Buffer()), size_t(length),
                       const_cast<char*>(result.Buffer()));
    out = result;
}

void ZozIO::DecryptPasswordV1(const ZozString& text, ZozString& out)
{
    int length = text.GetLen();
    if (length <= 0) {
        out.Clear();
        return;
    }
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.Buffer());
    ZozString result(text);
    char* bytes = const_cast<char*>(result.Buffer());
    bytes[0] = char(in[0] ^ kZozPasswordMask);
    // Chained to the stored byte before it, as ProtectionScramble did with its own output; the
    // loop therefore reads from in and never from the bytes already decoded.
    for (int i = 1; i < length; ++i)
        bytes[i] = char((unsigned char)kZozPasswordKey[i % 5] ^ in[i] ^ in[i - 1]);
    out = result;
}

bool ZozIO::WritePassword(const char* password)
{
    InternalImpl& impl = *mImpl;
    // One password per stream: the flag set at the end refuses a second one. A null password and a
    // text file are refused as well, without setting a status.
    if (impl.mPasswordProtected || !password || !impl.mBinary)
        return false;
    ZozString scrambled(password);
    // A zero byte would end the stored text early and the password would never match again.
    if (ProtectionScramble(reinterpret_cast<const unsigned char*>(password), std::strlen(password),
                           const_cast<char*>(scrambled.Buffer()))) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Password not supported");
        return false;
    }
    FieldWriteBegin("NodeId");
    FieldWriteS(scrambled);
    FieldWriteEnd();
    impl.mPasswordProtected = true;
    return !mStatus.Error();
}

void ZozIO::BinaryReadSectionPassword()
{
    InternalImpl& impl = *mImpl;
    // Cleared first, so a section without a password record does not keep the state of an earlier
    // one.
    impl.mStoredPassword.Clear();
    impl.mPasswordProtected = false;
    if (FieldReadBegin("NodeId") || FieldReadBegin("Param2a")) {
        impl.mStoredPassword = FieldReadC();
        FieldReadEnd();
        impl.mPasswordProtected = true;
    }
}

bool ZozIO::CheckPassword(const char* password)
{
    InternalImpl& impl = *mImpl;
    // Without a password every argument passes, null included.
    if (!impl.mPasswordProtected)
        return true;
    ZozString plain;
    DecryptPasswordV1(impl.mStoredPassword, plain);
    if (password && std::strcmp(plain.Buffer(), password) == 0) {
        // A match clears the flag, so later checks pass with any argument. A mismatch leaves it
        // set and the caller can try again.
        impl.mPasswordProtected = false;
        return true;
    }
    return false;
}

// ---- key block and CRC

bool ZozIO::WriteEncryptionKey(char* key)
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !key)
        return false;
    // The system's random source: no two files share a key, and the process's rand() sequence stays untouched.
    unsigned char block[kZozKeyBlockSize];
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on until the block is full.
    while (filled < sizeof block) {
        ssize_t got = getrandom(block + filled, sizeof block - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            mStatus.SetCode(ZozStatus::eFailure, "No random source for the key block");
            return false;
        }
        filled += size_t(got);
    }
    // The key is only a window within the block; ReadEncryptionKey cuts out the same window, so
    // the two must use the same offset and size. The caller provides room for kZozKeySize bytes,
    // which are filled even if the write below fails.
    std::memcpy(key, block + kZozKeyWindowOffset, kZozKeySize);
    bool complete = file->Write(block, sizeof block) == sizeof block;
    mImpl->CheckWrite(complete);
    return complete;
}

bool ZozIO::ReadEncryptionKey(char* key)
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !key)
        return false;
    unsigned char block[kZozKeyBlockSize];
    // A short read leaves the caller's key untouched.
    if (file->Read(block, sizeof block) != sizeof block)
        return false;
    std::memcpy(key, block + kZozKeyWindowOffset, kZozKeySize);
    return true;
}

bool ZozIO::CheckCRC()
{
    InternalImpl& impl = *mImpl;
    // True also stands for "nothing to check": text or unencrypted files, no open root file, or
    // access mode 1.
    if (impl.mAccessMode == 1 || !impl.mRootFile || !impl.mRootFile->IsOpen() || !impl.mBinary || !impl.mEncrypted)
        return true;
    ZozCRCFile crc(0, impl.mRootFile, ZozFile::eReadOnly, false);
    if (!crc.CheckCrc()) {
        mStatus.SetCode(ZozStatus::eFailure, "CRC check failed");
        return false;
    }
    return true;
}

} // namespace zudavi
