// The text form of the record writer: indentation, names, values with their separators and wrapping, raw
// blocks in Base64 and arrays in a block of their own.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zudavi/base/zozbase64.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"

namespace zudavi {

namespace {

// Array lines end between items once this many characters are on the line.
constexpr int kAsciiWriteArrayLineLimit = 2049;

// Returns true at the first character that would break a bare name, such as a separator, a blank
// or a line end. The double quote isn't in the list because SetToValidFieldName looks at quotes at
// both ends before it calls this. The name must not be null.
bool AsciiWriteNeedsQuotes(const char* name)
{
    for (const char* p = name; *p; ++p) {
        switch (*p) {
        case '@':
        case ':':
        case ';':
        case ',':
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            return true;
        default:
            break;
        }
    }
    return false;
}

// One array element in its text form; the buffer holds any of them.
int AsciiWriteElement(char* out, size_t size, signed char v)
{
    // The cast makes this a number: a signed char holding 'A' is written as 65, not as a letter.
    return std::snprintf(out, size, "%d", int(v));
}
int AsciiWriteElement(char* out, size_t size, unsigned char v)
{
    return std::snprintf(out, size, "%u", unsigned(v));
}
int AsciiWriteElement(char* out, size_t size, bool v)
{
    return std::snprintf(out, size, "%d", v ? 1 : 0);
}
int AsciiWriteElement(char* out, size_t size, short v)
{
    return std::snprintf(out, size, "%hd", v);
}
int AsciiWriteElement(char* out, size_t size, unsigned short v)
{
    return std::snprintf(out, size, "%hu", v);
}
int AsciiWriteElement(char* out, size_t size, int v)
{
    return std::snprintf(out, size, "%d", v);
}
int AsciiWriteElement(char* out, size_t size, unsigned int v)
{
    return std::snprintf(out, size, "%u", v);
}
int AsciiWriteElement(char* out, size_t size, long long v)
{
    return std::snprintf(out, size, "%lld", v);
}
int AsciiWriteElement(char* out, size_t size, unsigned long long v)
{
    return std::snprintf(out, size, "%llu", v);
}
int AsciiWriteElement(char* out, size_t size, float v)
{
    // Seven significant digits keep the float's conversion noise out of the text: 0.1f is written
    // as 0.1, not as 0.100000001.
    return std::snprintf(out, size, "%.7g", double(v));
}
int AsciiWriteElement(char* out, size_t size, double v)
{
    return std::snprintf(out, size, "%.15g", v);
}

// Array text is gathered here and written in large pieces.
class AsciiWriteSink
{
public:
    explicit AsciiWriteSink(ZozIO::InternalImpl& impl) : mImpl(impl) {}
    // Whatever is still gathered goes out when the sink leaves scope. Code that writes to the file
    // directly while a sink is alive must call Flush first, or its text lands ahead of the
    // gathered text.
    ~AsciiWriteSink() { Flush(); }
    AsciiWriteSink(const AsciiWriteSink&) = delete;
    AsciiWriteSink& operator=(const AsciiWriteSink&) = delete;

    // Copies the text into the buffer, emptying the buffer first when the new piece doesn't fit.
    // Pieces therefore reach the file in the order they were put.
    void Put(const char* text, size_t length)
    {
        if (mUsed + length > sizeof mBuffer)
            Flush();
        // A piece larger than the whole buffer goes straight through. The flush above has already
        // run in that case, since such a length exceeds the buffer even when nothing is gathered.
        if (length > sizeof mBuffer) {
            mImpl.ASCIIWriteText(text, length);
            return;
        }
        std::memcpy(mBuffer + mUsed, text, length);
        mUsed += length;
    }
    void Put(char c) { Put(&c, 1); }
    void Flush()
    {
        if (mUsed)
            mImpl.ASCIIWriteText(mBuffer, mUsed);
        mUsed = 0;
    }

private:
    ZozIO::InternalImpl& mImpl;
    char mBuffer[65536];
    size_t mUsed = 0;
};

// Past the line width the line ends after the value that crossed it, and the next one starts indented.
void AsciiWriteWrap(ZozIO::InternalImpl& impl)
{
    if (impl.mLineLength <= impl.mLineWidth)
        return;
    impl.ASCIIWriteText("\n", 1);
    char spaces[256];
    std::memset(spaces, ' ', sizeof spaces);
    // The indent is written in pieces of at most 256 spaces, so an indent of 600 takes three
    // writes: 256, 256 and 88.
    for (int count = impl.mLineIndent; count > 0;) {
        int piece = count < int(sizeof spaces) ? count : int(sizeof spaces);
        impl.ASCIIWriteText(spaces, size_t(piece));
        count -= piece;
    }
    // The indent counts as used columns, so the next value has only mLineWidth minus mLineIndent
    // left before the line wraps again.
    impl.mLineLength = impl.mLineIndent;
}

} // namespace

// The text helpers here all write through this method, which does nothing in binary mode, when
// writing isn't possible or for an empty text. A short write reaches CheckWrite as false.
void ZozIO::InternalImpl::ASCIIWriteText(const char* text, size_t length)
{
    if (mBinary || !CanWrite() || length == 0)
        return;
    CheckWrite(mTopFile->Write(text, length) == length);
}

// Writes one tab per level of mIndentDepth plus extra; a sum of zero or less writes nothing.
// ASCIIWriteArray passes 1 to set its values one level deeper than its closing brace.
void ZozIO::InternalImpl::ASCIIWriteIndent(int extra)
{
    int count = mIndentDepth + extra;
    if (count <= 0 || mBinary || !CanWrite())
        return;
    char tabs[64];
    std::memset(tabs, '\t', sizeof tabs);
    while (count > 0) {
        int piece = count < int(sizeof tabs) ? count : int(sizeof tabs);
        ASCIIWriteText(tabs, size_t(piece));
        count -= piece;
    }
}

// Completes a half-quoted name instead of quoting it again: "ab with only the opening quote gets a
// closing one, and ab" gets an opening one. A lone quote counts as opening only and becomes an
// empty quoted pair. Unquoted names get quotes only when they need them, so a:b is quoted and ab
// stays bare. Null and empty both give an empty text.
ZozString ZozIO::InternalImpl::SetToValidFieldName(const char* name)
{
    if (!name || !*name)
        return ZozString(name ? name : "");
    size_t length = std::strlen(name);
    bool opens = name[0] == '"';
    bool closes = length > 1 && name[length - 1] == '"';
    if (opens)
        return closes ? ZozString(name) : ZozString(name) + "\"";
    if (name[length - 1] == '"')
        return ZozString("\"") + name;
    if (AsciiWriteNeedsQuotes(name))
        return ZozString("\"") + name + "\"";
    return ZozString(name);
}

void ZozIO::InternalImpl::ASCIIWriteRecordName(const char* name)
{
    ASCIIWriteIndent(0);
    ZozString text = SetToValidFieldName(name);
    ASCIIWriteText(text.Buffer(), size_t(text.GetLen()));
    ASCIIWriteText(": ", 2);
}

// Writes one value already in text form. An mFieldState above 1 means the record has a value
// before this one, so a comma goes first.
void ZozIO::InternalImpl::ASCIIWriteScalar(const char* text)
{
    char buffer[1024];
    int length = std::snprintf(buffer, sizeof buffer, "%s%s", mFieldState > 1 ? "," : "", text);
    if (length < 0)
        return;
    // snprintf returns the length the full text would have had. Without this limit a longer text
    // would make the write below read past the buffer; with it, the text is cut to 1023
    // characters.
    if (length >= int(sizeof buffer))
        length = int(sizeof buffer) - 1;
    ASCIIWriteText(buffer, size_t(length));
    mLineLength += length;
    AsciiWriteWrap(*this);
}

// Writes the value as runs of plain characters with the escapes between them, so text without
// escapes goes out in one write. The value must not be null.
void ZozIO::InternalImpl::ASCIIWriteString(const char* value)
{
    bool first = mFieldState <= 1;
    ASCIIWriteText(first ? "\"" : ", \"", first ? 1 : 3);
    size_t length = 0;
    const char* run = value;
    for (const char* p = value; *p; ++p) {
        const char* escape = ZozAsciiEscapeFor(*p);
        // Each source character counts once, even when its escape is longer, so mLineLength
        // follows the value's own length rather than the written one.
        ++length;
        if (!escape)
            continue;
        ASCIIWriteText(run, size_t(p - run));
        ASCIIWriteText(escape, std::strlen(escape));
        // The next run starts after the escaped character, which its escape has replaced.
        run = p + 1;
    }
    ASCIIWriteText(run, std::strlen(run));
    ASCIIWriteText("\"", 1);
    // A string is never split; the record goes on on a new line after it.
    mLineLength += int(length) + (first ? 2 : 4);
    AsciiWriteWrap(*this);
}

// Encodes the whole block before writing, so a failed encoding sets the status and leaves no
// half-open quote in the file. A size of zero or less writes an empty quoted pair.
void ZozIO::InternalImpl::ASCIIWriteRawBlock(const void* data, int size)
{
    ZozString text;
    if (size > 0 && ZozBase64Encoder().Encode(data, size, text) < 0) {
        mStatus->SetCode(ZozStatus::eInsufficientMemory);
        return;
    }
    bool first = mFieldState <= 1;
    ASCIIWriteText(first ? "\"" : ",\n \"", first ? 1 : 4);
    ASCIIWriteText(text.Buffer(), size_t(text.GetLen()));
    ASCIIWriteText("\"", 1);
    mLineLength += text.GetLen() + (first ? 2 : 4);
}

// Writes n items of s elements each, with stride counting the bytes from one item to the next, so
// one component can be picked out of interleaved structures. A stride of 0 means tightly packed:
// three doubles per item give 24 bytes.
template <typename T> void ZozIO::InternalImpl::ASCIIWriteArray(int n, const T* data, int s, int stride)
{
    if (mBinary || !CanWrite())
        return;
    if (stride == 0)
        stride = s * int(sizeof(T));
    AsciiWriteSink sink(*this);
    char text[64];
    if (mFieldState > 1)
        sink.Put(',');
    // The header gives the element count, not the item count: n = 2 and s = 3 write *6. The cast
    // comes before the multiplication so that a large product doesn't overflow int.
    int length = std::snprintf(text, sizeof text, "*%lld {\n", (long long)n * s);
    sink.Put(text, size_t(length));
    // The count starts from what the line and the header already hold, so the first line of values
    // ends sooner than later ones. With mLineLength 10 and the header for 6 elements (5
    // characters) it starts at 15, then 18 after the "a: " prefix.
    long long counter = mLineLength + length;
    // ASCIIWriteIndent bypasses the sink, so the header must reach the file before it.
    sink.Flush();
    ASCIIWriteIndent(1);
    sink.Put("a: ", 3);
    counter += 3;
    if (counter >= kAsciiWriteArrayLineLimit) {
        sink.Put('\n');
        counter = 0;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    for (int item = 0; item < n; ++item) {
        // The offset is computed in 64 bits, since item times stride can pass the int range in a
        // large array.
        const unsigned char* at = bytes + (long long)item * stride;
        for (int e = 0; e < s; ++e) {
            T value;
            // Copied bytewise because a caller's stride may leave the element unaligned for T.
            std::memcpy(&value, at + size_t(e) * sizeof(T), sizeof(T));
            if (e > 0) {
                sink.Put(',');
                ++counter;
            }
            int written = AsciiWriteElement(text, sizeof text, value);
            sink.Put(text, size_t(written));
            counter += written;
        }
        // Commas stand between elements and between items but not after the last one: two items of
        // three give 1,2,3,4,5,6.
        if (item + 1 < n) {
            sink.Put(',');
            ++counter;
        }
        // Checked only after a whole item and its comma, so an item is never split and a line may
        // run past the limit by part of an item.
        if (counter >= kAsciiWriteArrayLineLimit) {
            sink.Put('\n');
            counter = 0;
        }
    }
    // A count of 0 means the line has just been ended, and another line end would leave an empty
    // line. With no items the count still holds the prefix, so that line is ended here.
    if (counter > 0)
        sink.Put('\n');
    // The closing brace is written directly; left to the destructor, the last values would follow
    // it.
    sink.Flush();
    ASCIIWriteIndent(0);
    ASCIIWriteText("} ", 2);
    mLineLength = 2;
}

// The template is defined in this source file, so other files can link only to the element types
// instantiated here. A new type needs a line here and a matching AsciiWriteElement.
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const signed char*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const unsigned char*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const bool*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const short*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const unsigned short*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const int*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const unsigned int*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const long long*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const unsigned long long*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const float*, int, int);
template void ZozIO::InternalImpl::ASCIIWriteArray(int, const double*, int, int);

// ---- the text header and comments

namespace {

// The header line scanner: "%c" takes the next character, "%s" and "%d" skip white space first. Numbers
// saturate instead of overflowing.
class AsciiHeaderScan
{
public:
    // Keeps only the pointer: the text must end in a null character and outlive the scanner. A
    // failed read may already have moved past blanks or a sign, so trying another pattern takes a
    // new scanner.
    explicit AsciiHeaderScan(const char* text) : mAt(text) {}

    bool Character(char& c)
    {
        if (!*mAt)
            return false;
        c = *mAt++;
        return true;
    }
    bool Word(ZozString& word)
    {
        SkipBlanks();
        const char* start = mAt;
        while (*mAt && !IsBlank(*mAt))
            ++mAt;
        if (mAt == start)
            return false;
        word = ZozString(start, size_t(mAt - start));
        return true;
    }
    bool Number(long long& value)
    {
        SkipBlanks();
        bool negative = *mAt == '-';
        if (*mAt == '-' || *mAt == '+')
            ++mAt;
        if (*mAt < '0' || *mAt > '9')
            return false;
        value = 0;
        // The limit is the largest value that can take any further digit without overflow. Once at
        // LLONG_MAX the value stays there for the remaining digits, and negating it still fits.
        for (; *mAt >= '0' && *mAt <= '9'; ++mAt)
            value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (*mAt - '0');
        if (negative)
            value = -value;
        return true;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void SkipBlanks()
    {
        while (IsBlank(*mAt))
            ++mAt;
    }
    const char* mAt;
};

struct AsciiHeaderOldVersion
{
    int mMajor;
    int mMinor;
    int mVersion;
};
// These versions have fixed numbers that the general formula in AsciiReadHeader doesn't always
// give: 4.5 is 4050 here, while the formula makes it 4500.
constexpr AsciiHeaderOldVersion kAsciiHeaderOldVersions[] = {
    {1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000}, {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050},
};

} // namespace

// Writes one comment line at the current indent. Null or empty text gives a line without the
// semicolon, and a binary file gets nothing. An earlier error is kept and stops the write.
void ZozIO::WriteComments(const char* text)
{
    InternalImpl& impl = *mImpl;
    if (!impl.mTopFile || mStatus.Error())
        return;
    if (!impl.mTopFile->IsOpen()) {
        mStatus.SetCode(ZozStatus::eFailure, "File not opened");
        return;
    }
    if (impl.mBinary)
        return;
    impl.ASCIIWriteIndent(0);
    if (text && *text) {
        // Written as it is: no character of a comment is formatting.
        impl.ASCIIWriteText(";", 1);
        impl.ASCIIWriteText(text, std::strlen(text));
    }
    impl.ASCIIWriteText("\n", 1);
    if (impl.mTopFile->GetLastError() != 0)
        mStatus.SetCode(ZozStatus::eFailure);
}

// The line's leading space follows the semicolon from WriteComments, giving the form
// AsciiReadHeader scans: semicolon, word, three numbers split by dots, then "project file".
void ZozIO::AsciiWriteHeader()
{
    int major, minor, revision;
    ProjectConvertVersionNumber(mImpl->mFileVersion, major, minor, revision);
    char line[96];
    std::snprintf(line, sizeof line, " ZOZ %d.%d.%d project file", major, minor, revision);
    mImpl->mCurrentSectionMode = 1;
    WriteComments(line);
    WriteComments(kZozAsciiHeaderRule);
    WriteComments("");
    mImpl->mCurrentSectionMode = 0;
}

// Peeks at the header line and sets mHeaderVersion and mFileVersion only when the line is
// accepted.
bool ZozIO::AsciiReadHeader()
{
    ZozChainedFile* file = mImpl->mTopFile;
    if (!file || !file->IsOpen())
        return false;
    long long start = file->Tell();
    char line[kZozAsciiHeaderLineMax + 1] = {};
    bool read = file->ReadString(line, sizeof line, false) != nullptr;
    // The position is restored before the result is looked at, so the caller finds the file where
    // it was on success and on failure.
    file->Seek(start, ZozFile::eBegin);
    if (!read || !line[0])
        return false;

    char semicolon = 0, dot1 = 0, dot2 = 0;
    ZozString word, project, file1;
    long long major = 0, minor = 0, revision = 0;
    AsciiHeaderScan full(line);
    bool three = full.Character(semicolon) && full.Word(word) && full.Number(major) && full.Character(dot1) &&
                 full.Number(minor) && full.Character(dot2) && full.Number(revision) && full.Word(project) &&
                 full.Word(file1);
    // A two-part version such as 4.5 fails the first scan at its third number, so the line is
    // scanned again from its start. Revision 0 and a dot are filled in so that the checks below
    // serve both forms.
    if (!three) {
        AsciiHeaderScan old(line);
        revision = 0;
        dot2 = '.';
        if (!(old.Character(semicolon) && old.Word(word) && old.Number(major) && old.Character(dot1) &&
              old.Number(minor) && old.Word(project) && old.Word(file1)))
            return false;
    }
    // The scans accept any character as a separator, so 7,1,0 gets this far and is refused here.
    if (semicolon != ';' || dot1 != '.' || dot2 != '.' || project.CompareNoCase("project") != 0 ||
        file1.CompareNoCase("file") != 0)
        return false;
    // A version part below zero names no version of this format.
    if (major < 0 || minor < 0 || revision < 0)
        return false;
    // Only two-part headers with this word use the table; a pair not listed there falls through to
    // the formula.
    if (!three && word == "Vudured") {
        for (const AsciiHeaderOldVersion& old : kAsciiHeaderOldVersions) {
            if (old.mMajor == major && old.mMinor == minor) {
                mImpl->mHeaderVersion = uint32_t(old.mVersion);
                mImpl->mFileVersion = old.mVersion;
                return true;
            }
        }
    }
    // Computed in 64 bits; the modulo keeps it within the header word, and the caller refuses what it can't read.
    long long version = major % 4294966 * 1000 + minor % 10 * 100 + revision % 100;
    mImpl->mHeaderVersion = uint32_t(version);
    // Version 7.1.2 becomes 7102. The largest result, 4294965999, fits the unsigned header word
    // but not an int, so mFileVersion is held at INT_MAX.
    mImpl->mFileVersion = version > INT_MAX ? INT_MAX : int(version);
    return true;
}

// Treats the text file as a single section starting at the current position. Both lists are
// cleared and filled together so that their indexes match, and mFileVersion must be set before the
// call.
bool ZozIO::ASCIIReadSectionPosition()
{
    mImpl->mSectionPositions.Clear();
    mImpl->mSectionVersions.Clear();
    mImpl->mSectionPositions.Add(mImpl->mTopFile ? mImpl->mTopFile->Tell() : 0);
    mImpl->mSectionVersions.Add(mImpl->mFileVersion);
    return true;
}

} // namespace zudavi
