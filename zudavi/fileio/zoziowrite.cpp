/*
 * Writes named, nested records in a text form or a binary form, chosen by mBinary. A caller opens
 * a record with FieldWriteBegin, adds values, may nest further records between
 * FieldWriteBlockBegin and FieldWriteBlockEnd, and finishes with FieldWriteEnd. Single numbers
 * meet in WriteValue and texts in WriteString, while arrays and runs go through two templates that
 * take many elements in one call. The binary paths keep a value count and a byte size for the
 * current depth, and mFieldState tells whether a record is open. Refused input is reported through
 * mStatus.
 */
#include "zudavi/fileio/zozio.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozcachedfile.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozencryptedfile.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zoziofieldzlib.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

// Record words and frame numbers go to the file as they are held in memory.
static_assert(std::endian::native == std::endian::little, "the record writer stores little-endian words as held");

// ---- record writing

void ZozIO::FieldWriteBegin(const char* name)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mFieldState != 0)
        mStatus.SetCode(ZozStatus::eFailure, "Begin Field error: last field not closed");
    // Zero means no record is open and 1 means open without values. The value writers add to it,
    // so a record holding two scalars stands at 3.
    impl.mFieldState = 1;
    if (impl.mBinary) {
        const char* text = name ? name : "";
        size_t length = std::strlen(text);
        // Quotes around a name are dropped in the binary form. The length test keeps a name made
        // of a single quote from counting that quote as both ends.
        if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
            ++text;
            length -= 2;
        }
        if (length > 255) {
            // The length byte cannot say more; a cut name would read back as another record.
            mStatus.SetCode(ZozStatus::eFailure, "Record name longer than 255 bytes");
            return;
        }
        ZozChainedFile* file = impl.mTopFile;
        long long position = file->Tell();
        // The start of a record is kept as a file position, so a record that would begin beyond
        // the range of the file's word size is not written.
        if (!impl.FitsWord(position))
            return;
        // The previous record is completed first, because the lines below replace the start, count
        // and size kept for this depth with those of the new record.
        impl.BinaryCompleteLastField(position);
        impl.SetThisField(impl.mDepth, position);
        impl.SetNextField(impl.mDepth, 0);
        impl.SetValueCount(impl.mDepth, 0);
        impl.SetValueSize(impl.mDepth, 0);
        // Room for three words of up to 8 bytes, the length byte and 255 name bytes. The words go
        // out as zeros. With 4-byte words the name Count gives 12 + 1 + 5 = 18 bytes.
        unsigned char header[25 + 255] = {};
        size_t words = size_t(3 * impl.WordSize());
        header[words] = (unsigned char)length;
        std::memcpy(header + words + 1, text, length);
        size_t size = words + 1 + length;
        impl.CheckWrite(file->Write(header, size) == size);
    } else {
        impl.ASCIIWriteRecordName(name ? name : "");
    }
    impl.mLineIndent = impl.mIndentDepth * impl.mIndentDepth + 4;
    impl.mLineLength = impl.mLineIndent;
}

// Ends the text line and marks the record closed. The end of a binary record is not taken here:
// the next FieldWriteBegin passes its own start to BinaryCompleteLastField.
void ZozIO::FieldWriteEnd()
{
    if (!mImpl->CanWrite())
        return;
    mImpl->ASCIIWriteText("\n", 1);
    mImpl->mFieldState = 0;
}

void ZozIO::FieldWriteBlockBegin()
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    // Start, count and size are kept per depth, and the depth after the increment may be at most
    // kMaxDepth - 1. The text form does not move mDepth, so this limit does not apply to it.
    if (impl.mBinary && impl.mDepth >= kMaxDepth - 1) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : blocks nested too deep");
        return;
    }
    if (impl.mFieldState == 0)
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
    // The enclosing record counts as not open while its block is being filled; otherwise the first
    // FieldWriteBegin inside would report an unclosed record.
    impl.mFieldState = 0;
    if (impl.mBinary) {
        ++impl.mDepth;
        // The new level has no record yet; the first FieldWriteBegin inside it stores a real
        // position.
        impl.SetThisField(impl.mDepth, 0);
    }
    impl.ASCIIWriteText(" {\n", 3);
    ++impl.mIndentDepth;
}

void ZozIO::FieldWriteBlockEnd()
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mBinary) {
        if (impl.mDepth <= 0) {
            mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : no block open");
            return;
        }
        // The list has to be closed while mDepth still names the block's own level, so the
        // decrement comes after it.
        impl.BinaryCloseFieldList();
        --impl.mDepth;
        --impl.mIndentDepth;
        return;
    }
    if (impl.mIndentDepth > 0)
        --impl.mIndentDepth;
    impl.ASCIIWriteIndent(0);
    impl.ASCIIWriteText("}", 1);
    impl.mFieldState = 0;
}

// Returns mIndentDepth because a block raises it in both forms, while mDepth moves only in the
// binary one.
int ZozIO::GetWriteBlockDepth() const
{
    return mImpl->mIndentDepth;
}

// ---- values

void ZozIO::WriteValue(char code, const void* payload, size_t size, bool integer, const char* text)
{
    // In binary a scalar is its type code followed by the payload bytes as they lie in memory, so
    // an int takes 5 bytes and a double 9, and the code byte is part of the size added to the
    // record. The callers pass at most 8 payload bytes, which fills the buffer exactly. The text
    // argument matters only in the text form.
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (impl.mFieldState == 0)
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
    if (impl.mBinary) {
        unsigned char bytes[9];
        bytes[0] = (unsigned char)code;
        std::memcpy(bytes + 1, payload, size);
        bool complete = impl.mTopFile->Write(bytes, size + 1) == size + 1;
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + (long long)size + 1);
        if (!complete || impl.mTopFile->GetLastError() != 0) {
            if (integer)
                mStatus.SetCode(ZozStatus::eFailure, "Write error");
            else
                mStatus.SetCode(ZozStatus::eFailure);
        }
    } else {
        impl.ASCIIWriteScalar(text ? text : "");
    }
    ++impl.mFieldState;
}

// The text of one value; numbers are formatted in the "C" locale the readers and writers run under.
#define ZOZ_VALUE_TEXT(format, value)                                                                                  \
    char text[64];                                                                                                     \
    if (!mImpl->mBinary)                                                                                               \
        std::snprintf(text, sizeof text, format, value);                                                               \
    else                                                                                                               \
        text[0] = 0

void ZozIO::FieldWriteCH(char value)
{
    // The text form writes the escape when the character has one; the binary form stores the
    // character itself.
    const char* escape = ZozAsciiEscapeFor(value);
    char text[2] = {value, 0};
    WriteValue('C', &value, 1, false, escape ? escape : text);
}
void ZozIO::FieldWriteByte(signed char value)
{
    ZOZ_VALUE_TEXT("%d", int(value));
    WriteValue('Z', &value, 1, true, text);
}
void ZozIO::FieldWriteUByte(unsigned char value)
{
    ZOZ_VALUE_TEXT("%u", unsigned(value));
    WriteValue('Z', &value, 1, true, text);
}
void ZozIO::FieldWriteShort(short value)
{
    ZOZ_VALUE_TEXT("%hd", value);
    WriteValue('Y', &value, 2, true, text);
}
void ZozIO::FieldWriteUShort(unsigned short value)
{
    ZOZ_VALUE_TEXT("%hu", value);
    WriteValue('Y', &value, 2, true, text);
}
void ZozIO::FieldWriteI(int value)
{
    ZOZ_VALUE_TEXT("%d", value);
    WriteValue('I', &value, 4, true, text);
}
void ZozIO::FieldWriteUI(unsigned int value)
{
    ZOZ_VALUE_TEXT("%u", value);
    WriteValue('I', &value, 4, true, text);
}
// Widened to a 4-byte int, so in the file a bool looks the same as FieldWriteI of 0 or 1.
void ZozIO::FieldWriteB(bool value)
{
    int stored = value ? 1 : 0;
    ZOZ_VALUE_TEXT("%d", stored);
    WriteValue('I', &stored, 4, true, text);
}
void ZozIO::FieldWriteLL(long long value)
{
    ZOZ_VALUE_TEXT("%lld", value);
    WriteValue('L', &value, 8, true, text);
}
void ZozIO::FieldWriteULL(unsigned long long value)
{
    ZOZ_VALUE_TEXT("%llu", value);
    WriteValue('L', &value, 8, true, text);
}
void ZozIO::FieldWriteF(float value)
{
    // "%f" without its trailing zeros and point: 2 for 2.0, 0 for 1e-7.
    char text[64] = {};
    if (!mImpl->mBinary) {
        int length = std::snprintf(text, sizeof text, "%f", double(value));
        // A text without a point, such as inf, is left alone. Otherwise zeros are cut until
        // another character stops the loop: 2.500000 becomes 2.5, and 100.000000 becomes 100
        // because the point shields the zeros before it.
        if (length > 0 && length < int(sizeof text) && std::strchr(text, '.')) {
            while (length > 0 && text[length - 1] == '0')
                text[--length] = 0;
            if (length > 0 && text[length - 1] == '.')
                text[--length] = 0;
        }
    }
    WriteValue('F', &value, 4, false, text);
}
// Fifteen significant digits can lose the last bits in text: the sum 0.1 + 0.2 is written as 0.3.
// The binary form keeps all 8 bytes.
void ZozIO::FieldWriteD(double value)
{
    ZOZ_VALUE_TEXT("%.15g", value);
    WriteValue('D', &value, 8, false, text);
}
#undef ZOZ_VALUE_TEXT
// Writes separate scalars, each with its own type code, and not an array. A null pointer writes no
// values and sets no status.
void ZozIO::FieldWriteFn(const float* values, unsigned int count)
{
    for (unsigned int i = 0; values && i < count; ++i)
        FieldWriteF(values[i]);
}
void ZozIO::FieldWrite3F(const float* values)
{
    FieldWriteFn(values, 3);
}
void ZozIO::FieldWrite4F(const float* values)
{
    FieldWriteFn(values, 4);
}
void ZozIO::FieldWriteDn(const double* values, unsigned int count)
{
    for (unsigned int i = 0; values && i < count; ++i)
        FieldWriteD(values[i]);
}
void ZozIO::FieldWrite3D(const double* values)
{
    FieldWriteDn(values, 3);
}
void ZozIO::FieldWrite4D(const double* values)
{
    FieldWriteDn(values, 4);
}

// A time has two stored forms with different type codes: integer ticks as L inside a project
// section of version 2001 or higher, and seconds as D elsewhere. NeedTCConversion decides whether
// the ticks first pass through ZozTCToLegacy.
void ZozIO::FieldWriteT(ZozTime time)
{
    if (ProjectGetCurrentSection() != -1 && ProjectGetCurrentSectionVersion() >= 2001) {
        long long ticks = NeedTCConversion() ? ZozTCToLegacy(time.Get()) : time.Get();
        FieldWriteLL(ticks);
    } else {
        FieldWriteD(time.GetSecondDouble());
    }
}

// Adds two values to the open record, start before stop, so a reader has to take them in that
// order.
void ZozIO::FieldWriteTS(ZozTimeSpan span)
{
    FieldWriteT(span.GetStart());
    FieldWriteT(span.GetStop());
}

void ZozIO::WriteString(const char* value)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (!value) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : NULL value");
        return;
    }
    size_t length = std::strlen(value);
    // The stored length is a 32-bit word, so a longer text could not be described.
    if (length > UINT32_MAX) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : string too long");
        return;
    }
    if (impl.mFieldState == 0)
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
    if (impl.mBinary) {
        // An object name class::name is stored as name, 0, 1, class.
        const char* separator = std::strstr(value, "::");
        // Swapping the parts keeps the length, since the two marks replace the two colons:
        // Model::Cube has 11 characters and is stored as Cube, 0, 1, Model, which is 4 + 2 + 5 =
        // 11 bytes. The split is at the first separator, so A::B::C is stored as B::C, 0, 1, A.
        uint32_t stored = uint32_t(length);
        unsigned char head[5] = {'S'};
        std::memcpy(head + 1, &stored, 4);
        ZozChainedFile* file = impl.mTopFile;
        bool complete = file->Write(head, 5) == 5;
        if (separator) {
            const char* name = separator + 2;
            size_t nameLength = length - size_t(name - value);
            size_t typeLength = size_t(separator - value);
            const unsigned char marks[2] = {0, 1};
            // The write stands before && so that it still runs when an earlier piece fell short.
            complete = file->Write(name, nameLength) == nameLength && complete;
            complete = file->Write(marks, 2) == 2 && complete;
            complete = file->Write(value, typeLength) == typeLength && complete;
        } else {
            complete = file->Write(value, length) == length && complete;
        }
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 5 + (long long)length);
        impl.CheckWrite(complete);
    } else {
        impl.ASCIIWriteString(value);
    }
    ++impl.mFieldState;
}

void ZozIO::FieldWriteC(const char* value)
{
    WriteString(value);
}
void ZozIO::FieldWriteS(const char* value)
{
    WriteString(value);
}
void ZozIO::FieldWriteS(const ZozString& value)
{
    WriteString(value.Buffer());
}
void ZozIO::FieldWriteObjectReference(const char* value)
{
    WriteString(value);
}

// The largest block FieldWriteR takes as one value; a caller with more data has to split it. In
// text the limit depends on mZoz7Support.
int ZozIO::GetFieldRMaxChunkSize() const
{
    if (mImpl->mBinary)
        return 2147483647;
    return mImpl->mZoz7Support ? 2688 : 762;
}

// Adds one raw block as a single value. In binary that is the code R, a 32-bit length and the
// bytes, so 100 bytes of data add 105 to the record. A size of 0 is accepted, but data must be
// non-null even then.
void ZozIO::FieldWriteR(const void* data, int size)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return;
    if (size > GetFieldRMaxChunkSize()) {
        mStatus.SetCode(ZozStatus::eFailure, "Raw data size too large for current file mode");
        return;
    }
    if (size < 0) {
        // The length word cannot hold it.
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : negative size");
        return;
    }
    if (!data) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : NULL value");
        return;
    }
    if (impl.mFieldState == 0) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
        return;
    }
    if (impl.mBinary) {
        unsigned char head[5] = {'R'};
        uint32_t stored = uint32_t(size);
        std::memcpy(head + 1, &stored, 4);
        bool complete = impl.mTopFile->Write(head, 5) == 5;
        complete = impl.mTopFile->Write(data, size_t(size)) == size_t(size) && complete;
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 5 + size);
        impl.CheckWrite(complete);
    } else {
        impl.ASCIIWriteRawBlock(data, size);
    }
    ++impl.mFieldState;
}

// Writes only the head of a raw block; the caller sends the bytes itself. The size is already
// added to the record here, so exactly that many bytes have to follow. In the text form nothing is
// written and only the value is counted.
bool ZozIO::BinaryWriteRawSize(int size)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return false;
    if (size < 0) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : negative size");
        return false;
    }
    if (impl.mFieldState == 0) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "Write field error : Field not opened");
        return false;
    }
    if (impl.mBinary) {
        unsigned char head[5] = {'R'};
        uint32_t stored = uint32_t(size);
        std::memcpy(head + 1, &stored, 4);
        impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
        impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 5 + size);
        impl.CheckWrite(impl.mTopFile->Write(head, 5) == 5);
    }
    ++impl.mFieldState;
    return !mStatus.Error();
}

// Opens a record whose value is the object name, then its block, and leaves both open for the
// object's own records; FieldWriteObjectEnd has to follow. When a type name is given, its Type
// record is the first in the block.
void ZozIO::FieldWriteObjectBegin(const char* fieldName, const char* objectName, const char* typeName)
{
    FieldWriteBegin(fieldName);
    FieldWriteS(objectName);
    FieldWriteBlockBegin();
    if (typeName)
        FieldWriteS("Type", typeName);
}

// Closes in reverse order, the block before the record that holds it.
void ZozIO::FieldWriteObjectEnd()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

void ZozIO::FieldWriteBlockBegin(const char*) {}

// The whole-record forms: begin, the value form, end.
#define ZOZ_WHOLE_RECORD(Operation, Type)                                                                              \
    void ZozIO::Operation(const char* name, Type value)                                                                \
    {                                                                                                                  \
        FieldWriteBegin(name);                                                                                         \
        Operation(value);                                                                                              \
        FieldWriteEnd();                                                                                               \
    }
// The inner call has no name argument, so it selects the value form by the type of the value.
// FieldWriteEnd runs even when the value was refused, so the record does not stay open into the
// next one.
ZOZ_WHOLE_RECORD(FieldWriteCH, char)
ZOZ_WHOLE_RECORD(FieldWriteByte, signed char)
ZOZ_WHOLE_RECORD(FieldWriteUByte, unsigned char)
ZOZ_WHOLE_RECORD(FieldWriteShort, short)
ZOZ_WHOLE_RECORD(FieldWriteUShort, unsigned short)
ZOZ_WHOLE_RECORD(FieldWriteI, int)
ZOZ_WHOLE_RECORD(FieldWriteUI, unsigned int)
ZOZ_WHOLE_RECORD(FieldWriteB, bool)
ZOZ_WHOLE_RECORD(FieldWriteLL, long long)
ZOZ_WHOLE_RECORD(FieldWriteULL, unsigned long long)
ZOZ_WHOLE_RECORD(FieldWriteF, float)
ZOZ_WHOLE_RECORD(FieldWriteD, double)
ZOZ_WHOLE_RECORD(FieldWrite3F, const float*)
ZOZ_WHOLE_RECORD(FieldWrite4F, const float*)
ZOZ_WHOLE_RECORD(FieldWrite3D, const double*)
ZOZ_WHOLE_RECORD(FieldWrite4D, const double*)
ZOZ_WHOLE_RECORD(FieldWriteT, ZozTime)
ZOZ_WHOLE_RECORD(FieldWriteTS, ZozTimeSpan)
ZOZ_WHOLE_RECORD(FieldWriteC, const char*)
ZOZ_WHOLE_RECORD(FieldWriteS, const char*)
ZOZ_WHOLE_RECORD(FieldWriteS, const ZozString&)
ZOZ_WHOLE_RECORD(FieldWriteObjectReference, const char*)
#undef ZOZ_WHOLE_RECORD

void ZozIO::FieldWriteFn(const char* name, const float* values, unsigned int count)
{
    // Null values or a count of 0 leave a record with a name and no values.
    FieldWriteBegin(name);
    FieldWriteFn(values, count);
    FieldWriteEnd();
}

void ZozIO::FieldWriteDn(const char* name, const double* values, unsigned int count)
{
    FieldWriteBegin(name);
    FieldWriteDn(values, count);
    FieldWriteEnd();
}

void ZozIO::FieldWriteR(const char* name, const void* data, int size)
{
    FieldWriteBegin(name);
    FieldWriteR(data, size);
    FieldWriteEnd();
}

// ---- arrays

bool ZozIO::FieldWriteArrayValidate(int n, const void* data, int s, int stride, int elementSize)
{
    // Tests shared by the array writers, run before the first byte goes out; on false the caller
    // must write nothing. Null data passes only with a count of 0. The products use 64 bits, since
    // 65536 items of 65536 elements would wrap to 0 in 32. For 8-byte elements the byte limit is
    // reached before the element limit, at 268435455 elements.
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return false;
    const char* message = nullptr;
    if (impl.mFieldState == 0)
        message = "Write field error : Field not opened";
    else if (n < 0)
        message = "Write Array Count : negative count";
    else if (!data && n > 0)
        message = "Write Field Error : NULL pointer received";
    else if (!impl.mZoz7Support)
        message = "Write field error : Arrays are not supported in ZOZ files versions prior to 7.0";
    else if (s < 1)
        message = "Write Array Error : Size must be at least one";
    else if ((long long)n * s > (1LL << 30))
        message = "Write Array Error : Attempt to write too many entries in the array";
    else if ((long long)n * s * elementSize > 0x7FFFFFFFLL)
        // The byte length word cannot say more.
        message = "Write Array Error : Attempt to write too many entries in the array";
    else if (stride < 0)
        message = "Write Array Error : negative stride";
    if (message) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", message);
        return false;
    }
    return true;
}

// Writes n items of s elements as one value: the code, three 32-bit words for element count,
// compression flag and byte length, then the data. The stride is the distance in bytes from one
// item to the next, and 0 means packed. Uncompressed, 1000 float triples give the words 3000, 0
// and 12000.
template <typename T> void ZozIO::FieldWriteArrayImpl(char code, int n, const T* data, int s, int stride)
{
    static_assert(std::is_trivially_copyable_v<T>, "array elements are written as they lie in memory");
    if (!FieldWriteArrayValidate(n, data, s, stride, int(sizeof(T))))
        return;
    InternalImpl& impl = *mImpl;
    const int itemBytes = s * int(sizeof(T));
    if (stride == 0)
        stride = itemBytes;
    if (!impl.mBinary) {
        impl.ASCIIWriteArray(n, data, s, stride);
        ++impl.mFieldState;
        return;
    }
    ZozChainedFile* file = impl.mTopFile;
    const uint32_t raw = uint32_t(n) * uint32_t(itemBytes);
    // Below 1024 raw bytes an array is stored plain, however low CompressMinimumSize is set.
    const bool compress = CompressArrays() && (long long)raw >= (long long)CompressMinimumSize() && raw >= 1024;
    unsigned char head[13];
    head[0] = (unsigned char)code;
    uint32_t words[3] = {uint32_t(n) * uint32_t(s), compress ? 1u : 0u, raw};
    std::memcpy(head + 1, words, 12);
    bool complete = file->Write(head, 1) == 1;
    // The three words begin here, just after the code byte. The position is kept because the
    // length may have to be rewritten once the data is out.
    long long position = file->Tell();
    complete = file->Write(head + 1, 12) == 12 && complete;
    long long written = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    if (compress) {
        ZozIOFieldZlib& zlib = impl.mDeflater;
        ZozIOFieldZlibFileConsumer consumer(file);
        int result = 0;
        try {
            zlib.CompressionLevel(CompressLevel());
            result = zlib.CompressBuffer(consumer, bytes, n, int(sizeof(T)), stride == itemBytes ? 0 : stride, s);
        } catch (const std::bad_alloc&) {
            result = -1;
        }
        // Only arrays of at least 1024 raw bytes get here, so a result of 0 cannot stand for an
        // empty input and counts as failure, like running out of memory.
        if (result <= 0) {
            mStatus.SetCode(ZozStatus::eFailure, "Error writing compressed array data");
            return;
        }
        written = result;
    } else if (stride == itemBytes) {
        if (raw)
            complete = file->Write(bytes, raw) == raw && complete;
        written = raw;
    } else {
        // Items with gaps between them are written one at a time, which keeps the gap bytes out of
        // the file.
        for (int item = 0; item < n; ++item)
            complete =
                file->Write(bytes + (long long)item * stride, size_t(itemBytes)) == size_t(itemBytes) && complete;
        written = raw;
    }
    // The length word went out as the raw size. If 12000 bytes deflate to 5000, the words are
    // written again with 5000; then the file returns to its end, or the next write would land on
    // the array data.
    if (written != (long long)raw) {
        long long end = file->Tell();
        words[2] = uint32_t(written);
        file->Seek(position, ZozFile::eBegin);
        complete = file->Write(words, 12) == 12 && complete;
        file->Seek(end, ZozFile::eBegin);
    }
    // An array counts as one value whatever its length. Its size is the 13 bytes of code and words
    // plus the bytes actually stored.
    impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + 1);
    impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + 13 + written);
    ++impl.mFieldState;
    impl.CheckWrite(complete);
}

// Array codes are lower case where scalar codes are upper case. Signed and unsigned elements of
// the same width share one.
void ZozIO::FieldWriteArraySBytes(int n, const signed char* data, int s, int stride)
{
    FieldWriteArrayImpl('c', n, data, s, stride);
}
void ZozIO::FieldWriteArrayBytes(int n, const unsigned char* data, int s, int stride)
{
    FieldWriteArrayImpl('c', n, data, s, stride);
}
void ZozIO::FieldWriteArrayShort(int n, const short* data, int s, int stride)
{
    FieldWriteArrayImpl('h', n, data, s, stride);
}
void ZozIO::FieldWriteArrayUShort(int n, const unsigned short* data, int s, int stride)
{
    FieldWriteArrayImpl('h', n, data, s, stride);
}
void ZozIO::FieldWriteArrayI(int n, const int* data, int s, int stride)
{
    FieldWriteArrayImpl('i', n, data, s, stride);
}
void ZozIO::FieldWriteArrayUI(int n, const unsigned int* data, int s, int stride)
{
    FieldWriteArrayImpl('i', n, data, s, stride);
}
void ZozIO::FieldWriteArrayLL(int n, const long long* data, int s, int stride)
{
    FieldWriteArrayImpl('l', n, data, s, stride);
}
void ZozIO::FieldWriteArrayULL(int n, const unsigned long long* data, int s, int stride)
{
    FieldWriteArrayImpl('l', n, data, s, stride);
}
void ZozIO::FieldWriteArrayF(int n, const float* data, int s, int stride)
{
    FieldWriteArrayImpl('f', n, data, s, stride);
}
void ZozIO::FieldWriteArrayD(int n, const double* data, int s, int stride)
{
    FieldWriteArrayImpl('d', n, data, s, stride);
}

// ---- scalar runs

template <typename Stored, typename T> void ZozIO::FieldWriteRunImpl(char code, int n, const T* data, int s, int stride)
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(Stored) <= 8, "runs hold plain scalars");
    // Produces the same bytes as n times s single scalar calls, gathered into larger writes.
    // Stored is the type in the file and T the type in memory. A count of 0 returns ahead of the
    // checks, so null data is accepted then.
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite() || n == 0)
        return;
    const char* message = nullptr;
    if (impl.mFieldState == 0)
        message = "Write field error : Field not opened";
    else if (n < 0)
        message = "Write Run Error : negative count";
    else if (!data)
        message = "Write Field Error : NULL pointer received";
    else if (s < 1)
        message = "Write Run Error : Size must be at least one";
    else if (stride < 0)
        message = "Write Run Error : negative stride";
    else if ((long long)n * s > (1LL << 30))
        message = "Write Run Error : Attempt to write too many values in the record";
    if (message) {
        mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", message);
        return;
    }
    const long long itemBytes = (long long)s * (long long)sizeof(T);
    const long long step = stride == 0 ? itemBytes : stride;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    if (!impl.mBinary) {
        // Text goes through the scalar writers so that both forms format a number alike.
        for (int item = 0; item < n; ++item) {
            const unsigned char* at = bytes + item * step;
            for (int k = 0; k < s; ++k) {
                T value;
                // Copied out byte by byte because a caller's stride may leave the value unaligned
                // for its type.
                std::memcpy(&value, at + k * sizeof(T), sizeof(T));
                if constexpr (std::is_same_v<T, bool>)
                    FieldWriteB(value);
                else if constexpr (std::is_same_v<T, int>)
                    FieldWriteI(value);
                else if constexpr (std::is_same_v<T, float>)
                    FieldWriteF(value);
                else
                    FieldWriteD(value);
            }
        }
        return;
    }
    constexpr size_t kValueBytes = 1 + sizeof(Stored);
    unsigned char buffer[8192];
    size_t used = 0;
    ZozChainedFile* file = impl.mTopFile;
    bool complete = true;
    for (int item = 0; item < n; ++item) {
        const unsigned char* at = bytes + item * step;
        for (int k = 0; k < s; ++k) {
            // Flushed before a value that would not fit whole. At 5 bytes a value the buffer takes
            // 1638 of them, 8190 bytes, and at 9 bytes it takes 910.
            if (used + kValueBytes > sizeof buffer) {
                complete = file->Write(buffer, used) == used && complete;
                used = 0;
            }
            T value;
            std::memcpy(&value, at + k * sizeof(T), sizeof(T));
            const Stored stored = Stored(value);
            buffer[used] = (unsigned char)code;
            std::memcpy(buffer + used + 1, &stored, sizeof(Stored));
            used += kValueBytes;
        }
    }
    if (used)
        complete = file->Write(buffer, used) == used && complete;
    const long long values = (long long)n * s;
    // Here each scalar counts as its own value, unlike in an array: 100 items of 3 floats add 300
    // values and 1500 bytes.
    impl.SetValueCount(impl.mDepth, impl.GetValueCount(impl.mDepth) + values);
    impl.SetValueSize(impl.mDepth, impl.GetValueSize(impl.mDepth) + values * (long long)kValueBytes);
    // Held at INT_MAX so that long runs in one record cannot overflow the int.
    impl.mFieldState = int(std::min<long long>(impl.mFieldState + values, INT_MAX));
    if (!complete || file->GetLastError() != 0) {
        if (std::is_integral_v<Stored>)
            mStatus.SetCode(ZozStatus::eFailure, "Write error");
        else
            mStatus.SetCode(ZozStatus::eFailure);
    }
}

void ZozIO::FieldWriteRunI(int n, const int* data, int s, int stride)
{
    FieldWriteRunImpl<int>('I', n, data, s, stride);
}

void ZozIO::FieldWriteRunB(int n, const bool* data, int s, int stride)
{
    FieldWriteRunImpl<int>('I', n, data, s, stride);
}

void ZozIO::FieldWriteRunF(int n, const float* data, int s, int stride)
{
    FieldWriteRunImpl<float>('F', n, data, s, stride);
}

void ZozIO::FieldWriteRunD(int n, const double* data, int s, int stride)
{
    FieldWriteRunImpl<double>('D', n, data, s, stride);
}

void ZozIO::FieldWriteArrayB(int n, const bool* data, int s, int stride)
{
    if (!FieldWriteArrayValidate(n, data, s, stride, 1))
        return;
    if (!mImpl->mBinary) {
        mImpl->ASCIIWriteArray(n, data, s, stride);
        ++mImpl->mFieldState;
        return;
    }
    // One byte per bool, 0 or 1, packed.
    size_t count = size_t(n) * size_t(s);
    if (stride == 0)
        stride = s;
    // One byte is requested even for no elements, because a null result is taken to mean that
    // memory ran out.
    ZozOwnedBlock<unsigned char> packed(static_cast<unsigned char*>(ZozMallocOrNull(count ? count : 1)));
    if (!packed) {
        mStatus.SetCode(ZozStatus::eInsufficientMemory);
        return;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // Works on the bytes behind the bools and turns a nonzero one into 1. With 2 elements per item
    // and a stride of 8, element 1 of item 3 is read from byte 25 and lands in packed byte 7.
    for (int item = 0; item < n; ++item)
        for (int e = 0; e < s; ++e)
            packed.get()[size_t(item) * size_t(s) + size_t(e)] = bytes[(long long)item * stride + e] ? 1 : 0;
    // The gaps are gone, so the copy is passed as n * s items of one element. That product fits an
    // int because the checks above cap it at 1 << 30.
    FieldWriteArrayImpl('b', n * s, reinterpret_cast<const unsigned char*>(packed.get()), 1, 0);
}
} // namespace zudavi
