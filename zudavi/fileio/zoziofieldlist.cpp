#include "zudavi/fileio/zoziofieldlist.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozbase64.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zoziofieldzlib.h"

namespace zudavi {

namespace {

uint32_t Swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

uint32_t Load32(const unsigned char* p, bool swap)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return swap ? Swap32(v) : v;
}

uint64_t Load64(const unsigned char* p, bool swap)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return swap ? __builtin_bswap64(v) : v;
}

} // namespace

// ---- ZozIOFieldInstance

ZozIOFieldInstance::ZozIOFieldInstance() noexcept = default;

namespace {

// Walks over more pooled instances than this ask for the next ones' memory ahead.
constexpr int kInstancesAskedFrom = 256;

} // namespace

ZozIOFieldInstance::~ZozIOFieldInstance()
{
    Reset();
    ZozFree(mInfo.mSpareScratch);
}

void ZozIOFieldInstance::ReleaseBlocks()
{
    FieldInfo& info = mInfo;
    if (info.mHeapOffsetsUsed)
        ZozFree(info.mHeapOffsets);
    if (info.mOwnsBytes)
        ZozFree(info.mBytes);
    if (info.mScratch) {
        if (info.mScratchRoom <= kKeptScratchRoom && info.mScratchRoom > info.mSpareScratchRoom) {
            // Mostly the next record of the instance took the spare, and there is none to free.
            if (info.mSpareScratch)
                ZozFree(info.mSpareScratch);
            info.mSpareScratch = info.mScratch;
            info.mSpareScratchRoom = info.mScratchRoom;
        } else {
            ZozFree(info.mScratch);
        }
    }
    info.mAsciiMore.Clear();
    info.mHeapOffsets = nullptr;
    info.mHeapOffsetsUsed = false;
    info.mBytes = nullptr;
    info.mOwnsBytes = false;
    info.mScratch = nullptr;
    info.mScratchRoom = 0;
}

int ZozIOFieldInstance::GetValueCount() const
{
    return mInfo.mBytes ? mInfo.mValueCount : mInfo.mAsciiCount;
}

void ZozIOFieldInstance::AddValue(const char* token)
{
    if (mInfo.mBytes || !token)
        return;
    FieldInfo& info = mInfo;
    const int inlineCount = int(sizeof(info.mAsciiInline) / sizeof(info.mAsciiInline[0]));
    if (info.mAsciiCount < inlineCount) {
        info.mAsciiInline[info.mAsciiCount++] = token;
        return;
    }
    if (info.mAsciiCount < INT_MAX && info.mAsciiMore.Add(token) >= 0)
        ++info.mAsciiCount;
}

namespace {

// The payload bytes of each type code whose values have one size; 0 for the others.
constexpr struct FixedPayloads
{
    unsigned char mBytes[256] = {};
    constexpr FixedPayloads()
    {
        mBytes[(unsigned char)'C'] = mBytes[(unsigned char)'Z'] = 1;
        mBytes[(unsigned char)'Y'] = 2;
        mBytes[(unsigned char)'I'] = mBytes[(unsigned char)'F'] = 4;
        mBytes[(unsigned char)'D'] = mBytes[(unsigned char)'L'] = 8;
    }
} kFixedPayloads;

// Where each value of the bytes begins, value k's first payload byte stored through store(k, offset) for k from
// 1; false when a code is unknown or a value does not lie wholly inside the bytes.
template <typename Store>
[[gnu::always_inline]] inline bool WalkValueBytes(const unsigned char* p, int count, long long size, bool swap,
                                                  Store store)
{
    if (count <= 0)
        return size >= 0;
    long long position = 0;
    for (int k = 0;;) {
        if (position >= size)
            return false;
        // Texts first: most records are mostly texts.
        const unsigned char code = p[position];
        const unsigned char fixed = kFixedPayloads.mBytes[code];
        if (code == 'S' || code == 'R') {
            if (position + 5 > size)
                return false;
            position += 5 + (long long)Load32(p + position + 1, swap);
        } else if (fixed) {
            position += 1 + fixed;
        } else if (code == 'b' || code == 'c' || code == 'd' || code == 'f' || code == 'h' || code == 'i' ||
                   code == 'l') {
            if (position + 13 > size)
                return false;
            position += 13 + (long long)Load32(p + position + 9, swap);
        } else {
            return false;
        }
        if (++k == count)
            return position <= size;
        store(k, position + 1);
    }
}

} // namespace

bool ZozIOFieldInstance::SetBufferValues(int count, int size, char* bytes, bool swap, bool owns)
{
    FieldInfo& info = mInfo;
    // Take the bytes first, so that they are freed with the instance whatever follows.
    if (info.mOwnsBytes && info.mBytes != reinterpret_cast<unsigned char*>(bytes))
        ZozFree(info.mBytes);
    info.mBytes = reinterpret_cast<unsigned char*>(bytes);
    info.mOwnsBytes = owns;
    info.mByteSize = size;
    info.mValueCount = 0;
    if (info.mHeapOffsetsUsed) {
        ZozFree(info.mHeapOffsets);
        info.mHeapOffsetsUsed = false;
    }
    info.mHeapOffsets = nullptr;
    if (count <= 0)
        return true;
    // Every value takes at least two bytes, so a larger count cannot be true and must not size the offsets.
    if (size < 0 || !bytes || count > size / 2)
        return false;
    if (count > 1 && (count > 8 || size > 255)) {
        // count is an int: the product fits.
        info.mHeapOffsets = static_cast<uint32_t*>(ZozMallocOrNull(size_t(count) * sizeof(uint32_t)));
        if (!info.mHeapOffsets)
            return false;
        info.mHeapOffsetsUsed = true;
        info.mHeapOffsets[0] = 1;
    }
    info.mValueCount = count;
    const bool walked =
        info.mHeapOffsetsUsed
            ? WalkValueBytes(info.mBytes, count, size, swap,
                             [offsets = info.mHeapOffsets](int k, long long offset) { offsets[k] = uint32_t(offset); })
            // Inline offsets serve records under 256 bytes only, so each offset fits its byte.
            : WalkValueBytes(info.mBytes, count, size, swap, [offsets = info.mInlineOffsets](int k, long long offset) {
                  offsets[k] = (unsigned char)offset;
              });
    if (!walked) {
        // A record whose values do not all lie in its bytes offers none of them.
        info.mValueCount = 0;
        return false;
    }
    return true;
}

inline bool ZozIOFieldInstance::SetFreshBufferValues(int count, int size, char* bytes, bool swap)
{
    FieldInfo& info = mInfo;
    assert(!info.mBytes && !info.mOwnsBytes && !info.mHeapOffsetsUsed && !info.mHeapOffsets && !info.mValueCount);
    // Records of many values, or of long values, take their offsets on the heap: that is the long way's.
    if (count > 1 && (count > 8 || size > 255))
        return SetBufferValues(count, size, bytes, swap, false);
    info.mBytes = reinterpret_cast<unsigned char*>(bytes);
    info.mByteSize = size;
    if (count <= 0)
        return true;
    if (size < 0 || !bytes || count > size / 2)
        return false;
    info.mValueCount = count;
    if (!WalkValueBytes(info.mBytes, count, size, swap, [offsets = info.mInlineOffsets](int k, long long offset) {
            offsets[k] = (unsigned char)offset;
        })) {
        info.mValueCount = 0;
        return false;
    }
    return true;
}

// ---- value getters

namespace {

template <typename T> T LoadSwapped(const unsigned char* p, bool swap)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    if (swap && sizeof(T) > 1) {
        unsigned char* b = reinterpret_cast<unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T) / 2; ++i) {
            unsigned char t = b[i];
            b[i] = b[sizeof(T) - 1 - i];
            b[sizeof(T) - 1 - i] = t;
        }
    }
    return value;
}

// Floats whose binary exponent lies below the second lowest (logb below -125) read as 0, as doubles do
// (ZozIOFlushD); NaN and the infinities stay.
float FlushF(float value)
{
    return value != 0.0f && std::fabs(value) < 0x1p-125f ? 0.0f : value;
}

// The whole range of the C conversions without their undefined corners; the width cut is made by the caller.
unsigned long long TokenUnsigned(const char* token)
{
    return token ? std::strtoull(token, nullptr, 10) : 0;
}

long long TokenSigned(const char* token)
{
    return token ? std::strtoll(token, nullptr, 10) : 0;
}

double TokenDouble(const char* token)
{
    return token ? std::strtod(token, nullptr) : 0.0;
}

template <typename T> T* Placeholder()
{
    static T sPlaceholder{};
    return &sPlaceholder;
}

template <typename T> ZozIOFieldArray<T> Failed()
{
    return ZozIOFieldArray<T>{0, Placeholder<T>()};
}

// The array code of each element type.
template <typename T> constexpr int kLargestCount = int(0x7FFFFFFF / sizeof(T));

} // namespace

const char* ZozIOFieldInstance::Token(int k) const
{
    const FieldInfo& info = mInfo;
    const int inlineCount = int(sizeof(info.mAsciiInline) / sizeof(info.mAsciiInline[0]));
    if (info.mBytes || k < 0 || k >= info.mAsciiCount)
        return nullptr;
    return k < inlineCount ? info.mAsciiInline[k] : info.mAsciiMore[k - inlineCount];
}

unsigned char* ZozIOFieldInstance::NewScratch(size_t size)
{
    FieldInfo& info = mInfo;
    // The record's earlier scratch goes: what it handed out is valid until this read only. Most records read
    // one array or text, and hold none yet.
    if (info.mScratch) {
        ZozFree(info.mScratch);
        info.mScratch = nullptr;
        info.mScratchRoom = 0;
    }
    const size_t room = size ? size : 1;
    if (info.mSpareScratch && info.mSpareScratchRoom >= room) {
        info.mScratch = info.mSpareScratch;
        info.mScratchRoom = info.mSpareScratchRoom;
        info.mSpareScratch = nullptr;
        info.mSpareScratchRoom = 0;
        return info.mScratch;
    }
    info.mScratch = static_cast<unsigned char*>(ZozMallocOrNull(room));
    if (info.mScratch)
        info.mScratchRoom = room;
    return info.mScratch;
}

char ZozIOFieldInstance::GetValueType(int k) const
{
    if (const unsigned char* p = Payload(k, 0))
        return char(p[-1]);
    if (const char* token = Token(k))
        return token[0] == '*' ? 'a' : 'S';
    return 'S';
}

char ZozIOFieldInstance::GetValueCH(int k, bool) const
{
    if (const unsigned char* p = Payload(k, 1))
        return p[-1] == 'C' ? char(p[0]) : 0;
    const char* token = Token(k);
    return token ? token[0] : 0;
}

namespace {

bool HasZeroByte(uint64_t word)
{
    return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
}

bool HasZeroByte(uint32_t word)
{
    return ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
}

// A text of 1 to 16 bytes without a zero, read in two overlapping words (or three bytes) that cover it and lie
// inside it, and written back the same way: most texts of a record are that short.
class ShortText
{
public:
    // False when the text is longer or holds a zero.
    bool Load(const unsigned char* text, size_t length)
    {
        mLength = length;
        if (length >= 8 && length <= 16) {
            std::memcpy(&mHead, text, 8);
            std::memcpy(&mTail, text + length - 8, 8);
            return !HasZeroByte(mHead) && !HasZeroByte(mTail);
        }
        if (length >= 4 && length < 8) {
            uint32_t head, tail;
            std::memcpy(&head, text, 4);
            std::memcpy(&tail, text + length - 4, 4);
            mHead = head;
            mTail = tail;
            return !HasZeroByte(head) && !HasZeroByte(tail);
        }
        if (length >= 1 && length < 4) {
            mHead = text[0];
            mMiddle = text[length / 2];
            mTail = text[length - 1];
            return mHead != 0 && mMiddle != 0 && mTail != 0;
        }
        return false;
    }
    void Store(char* out) const
    {
        if (mLength >= 8) {
            std::memcpy(out, &mHead, 8);
            std::memcpy(out + mLength - 8, &mTail, 8);
        } else if (mLength >= 4) {
            const uint32_t head = uint32_t(mHead), tail = uint32_t(mTail);
            std::memcpy(out, &head, 4);
            std::memcpy(out + mLength - 4, &tail, 4);
        } else {
            out[0] = char(mHead);
            out[mLength / 2] = char(mMiddle);
            out[mLength - 1] = char(mTail);
        }
    }

private:
    uint64_t mHead = 0;
    uint64_t mTail = 0;
    uint64_t mMiddle = 0;
    size_t mLength = 0;
};

} // namespace

namespace {

// memcpy of length bytes, without the call for the few bytes of a name or a class: two overlapping words (or
// bytes) that lie inside both ranges.
[[gnu::always_inline]] inline void CopyBytes(char* out, const unsigned char* from, size_t length)
{
    if (length >= 8 && length <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + length - 8, &tail, 8);
    } else if (length >= 4 && length < 8) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + length - 4, &tail, 4);
    } else if (length >= 1 && length < 4) {
        const unsigned char first = from[0], middle = from[length / 2], last = from[length - 1];
        out[0] = char(first);
        out[length / 2] = char(middle);
        out[length - 1] = char(last);
    } else if (length > 16) {
        std::memcpy(out, from, length);
    }
}

// GetValueC's answer for the payload p of a text value of a record whose bytes end at end, when it is the empty
// text or a short text without a zero and the list's current block has room for it; else null, with nothing
// reserved.
[[gnu::always_inline]] inline const char* ShortTextInBlock(const unsigned char* p, const unsigned char* end, bool swap,
                                                           ZozIOFieldList* list)
{
    if (p[-1] != 'S')
        return nullptr;
    const uint32_t stored = LoadSwapped<uint32_t>(p, swap);
    if (stored == 0)
        return "";
    const unsigned char* text = p + 4;
    ShortText shortText;
    if (stored > size_t(end - text) || !shortText.Load(text, stored))
        return nullptr;
    char* out = list->ReserveTextInBlock(stored);
    if (out)
        shortText.Store(out);
    return out;
}

} // namespace

const char* ZozIOFieldInstance::GetValueC(int k, bool swap, ZozIOFieldList* list)
{
    // A short text into the room left in the list's current block, with no call on the way.
    if (list) {
        if (const unsigned char* p = Payload(k, 4)) {
            if (const char* text = ShortTextInBlock(p, mInfo.mBytes + mInfo.mByteSize, swap, list))
                return text;
        }
    }
    return CopyText(k, swap, list);
}

void ZozIOFieldInstance::GetValuesC(int k, unsigned int count, bool swap, ZozIOFieldList* list, const char** texts)
{
    const FieldInfo& info = mInfo;
    if (!list || !info.mBytes) {
        for (unsigned int i = 0; i < count; ++i)
            texts[i] = GetValueC(k + int(i), swap, list);
        return;
    }
    // Payload's bounds and offsets, held here: a text's copy stores through a char pointer, after which the
    // members would be loaded anew. No read below changes them.
    const unsigned char* const bytes = info.mBytes;
    const unsigned char* const end = bytes + info.mByteSize;
    const int values = info.mValueCount;
    const uint32_t* const heapOffsets = info.mHeapOffsetsUsed ? info.mHeapOffsets : nullptr;
    unsigned char inlineOffsets[8];
    std::memcpy(inlineOffsets, info.mInlineOffsets, sizeof(inlineOffsets));
    for (unsigned int i = 0; i < count; ++i) {
        const int v = k + int(i);
        const char* text = nullptr;
        if (v >= 0 && v < values) {
            const int offset = v == 0 ? 1 : heapOffsets ? int(heapOffsets[v]) : int(inlineOffsets[v]);
            if ((long long)offset + 4 <= end - bytes)
                text = ShortTextInBlock(bytes + offset, end, swap, list);
        }
        texts[i] = text ? text : CopyText(v, swap, list);
    }
}

const char* ZozIOFieldInstance::CopyText(int k, bool swap, ZozIOFieldList* list)
{
    if (!mInfo.mBytes) {
        const char* token = Token(k);
        return token ? token : "";
    }
    const unsigned char* p = Payload(k, 4);
    if (!p || p[-1] != 'S')
        return "";
    const uint32_t stored = LoadSwapped<uint32_t>(p, swap);
    if (stored == 0 || stored > 0x7FFFFFFF)
        return "";
    const unsigned char* text = p + 4;
    const size_t room = size_t(mInfo.mBytes + mInfo.mByteSize - text);
    const size_t length = stored > room ? room : size_t(stored);
    const unsigned char* zero = static_cast<const unsigned char*>(std::memchr(text, 0, length));
    if (zero)
        return CopyCutText(text, length, zero, list);
    char* out = list ? list->ReserveText(length) : CopyRoom(length, nullptr);
    if (!out)
        return "";
    std::memcpy(out, text, length);
    return out;
}

const char* ZozIOFieldInstance::CopyCutText(const unsigned char* text, size_t length, const unsigned char* zero,
                                            ZozIOFieldList* list)
{
    // name, 0, 1, class: handed out as class::name; else the text up to its first zero.
    const bool objectName = zero + 1 < text + length && zero[1] == 0x01;
    const size_t name = size_t(zero - text);
    const size_t type = objectName ? size_t(text + length - (zero + 2)) : 0;
    const size_t size = objectName ? type + 2 + name : name;
    char* out = CopyRoom(size, list);
    if (!out)
        return "";
    if (objectName) {
        CopyBytes(out, zero + 2, type);
        std::memcpy(out + type, "::", 2);
        CopyBytes(out + type + 2, text, name);
    } else {
        CopyBytes(out, text, name);
    }
    return out;
}

int ZozIOFieldInstance::GetValueI(int k, bool swap) const
{
    if (const unsigned char* p = Payload(k, 4))
        return LoadSwapped<int32_t>(p, swap);
    return int(uint32_t(TokenUnsigned(Token(k))));
}

unsigned int ZozIOFieldInstance::GetValueUI(int k, bool swap) const
{
    if (const unsigned char* p = Payload(k, 4))
        return LoadSwapped<uint32_t>(p, swap);
    return uint32_t(TokenUnsigned(Token(k)));
}

long long ZozIOFieldInstance::GetValueLL(int k, bool swap) const
{
    if (const unsigned char* p = Payload(k, 8))
        return LoadSwapped<int64_t>(p, swap);
    return TokenSigned(Token(k));
}

unsigned long long ZozIOFieldInstance::GetValueULL(int k, bool swap) const
{
    if (const unsigned char* p = Payload(k, 8))
        return LoadSwapped<uint64_t>(p, swap);
    return TokenUnsigned(Token(k));
}

short ZozIOFieldInstance::GetValueShort(int k, bool swap) const
{
    if (const unsigned char* p = Payload(k, 2))
        return LoadSwapped<int16_t>(p, swap);
    return short(TokenSigned(Token(k)));
}

unsigned short ZozIOFieldInstance::GetValueUShort(int k, bool swap) const
{
    if (const unsigned char* p = Payload(k, 2))
        return LoadSwapped<uint16_t>(p, swap);
    return (unsigned short)TokenUnsigned(Token(k));
}

signed char ZozIOFieldInstance::GetValueByte(int k, bool) const
{
    if (const unsigned char* p = Payload(k, 1))
        return (signed char)p[0];
    return (signed char)TokenSigned(Token(k));
}

unsigned char ZozIOFieldInstance::GetValueUByte(int k, bool) const
{
    if (const unsigned char* p = Payload(k, 1))
        return p[0];
    return (unsigned char)TokenSigned(Token(k));
}

float ZozIOFieldInstance::GetValueF(int k, bool swap) const
{
    if (mInfo.mBytes) {
        const unsigned char* p = Payload(k, 0);
        if (p && p[-1] == 'F' && Payload(k, 4))
            return FlushF(LoadSwapped<float>(p, swap));
        if (p && p[-1] == 'D' && Payload(k, 8))
            return FlushF(float(LoadSwapped<double>(p, swap)));
        return 0.0f;
    }
    const char* token = Token(k);
    return token ? FlushF(float(TokenDouble(token))) : 0.0f;
}

double ZozIOFieldInstance::GetValueD(int k, bool swap) const
{
    if (mInfo.mBytes) {
        double stored;
        if (GetStoredD(k, swap, &stored))
            return stored;
        const unsigned char* p = Payload(k, 4);
        if (p && p[-1] == 'F')
            return ZozIOFlushD(double(LoadSwapped<float>(p, swap)));
        return 0.0;
    }
    const char* token = Token(k);
    return token ? ZozIOFlushD(TokenDouble(token)) : 0.0;
}

const void* ZozIOFieldInstance::GetValueR(int k, bool swap, int* size)
{
    if (size)
        *size = 0;
    if (mInfo.mBytes) {
        const unsigned char* p = Payload(k, 4);
        if (!p)
            return nullptr;
        long long length = (long long)LoadSwapped<uint32_t>(p, swap);
        if (length <= 0 || length > mInfo.mBytes + mInfo.mByteSize - (p + 4))
            return nullptr;
        if (size)
            *size = int(length);
        return p + 4;
    }
    const char* token = Token(k);
    if (!token)
        return nullptr;
    size_t textLength = std::strlen(token);
    if (textLength == 0 || textLength > 0x7FFFFFFF)
        return nullptr;
    ZozOwnedBlock<unsigned char> decoded(static_cast<unsigned char*>(ZozMallocOrNull(textLength)));
    if (!decoded)
        return nullptr;
    ZozBase64Decoder decoder;
    int count = decoder.Decode(token, decoded.get(), int(textLength));
    if (count <= 0)
        return nullptr;
    unsigned char* out = NewScratch(size_t(count));
    if (!out)
        return nullptr;
    std::memcpy(out, decoded.get(), size_t(count));
    if (size)
        *size = count;
    return out;
}

bool ZozIOFieldInstance::TakeInflation(ZozIOFieldList* list, long long bytes)
{
    ZozIOInflateBudget* budget = list ? list->GetInflateBudget() : nullptr;
    if (!budget)
        return true;
    const ZozIOField* field = list->GetCurrentField();
    return budget->Take(bytes, list->GetReadFileLength(), field ? field->GetName() : "");
}

void* ZozIOFieldInstance::DecompressArray(const void* bytes, int length, int expectedSize, ZozIOFieldList* list)
{
    if (length < 0 || expectedSize < 0 || !bytes)
        return nullptr;
    // Deflate makes at most about 1032 bytes of output per input byte: a larger claim cannot be true and must
    // not size the allocation.
    if ((long long)expectedSize > (long long)length * 1032 + 64)
        return nullptr;
    if (!TakeInflation(list, expectedSize))
        return nullptr;
    unsigned char* out = NewScratch(size_t(expectedSize));
    if (!out)
        return nullptr;
    ZozFieldZlibBufferConsumer consumer(out, expectedSize);
    ZozIOFieldZlib zlib;
    int consumed;
    try {
        consumed = zlib.DecompressBuffer(consumer, bytes, length);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The whole stored stream, and exactly the expected bytes: no tail of undefined elements.
    if (consumed != length || consumer.GetWritten() != expectedSize)
        return nullptr;
    return out;
}

int ZozIOFieldInstance::GetValueArrayInto(int k, bool swap, int elementSize, ZozIOArrayTarget& target,
                                          ZozIOFieldList* list, ZozIOArrayDeferral* deferral)
{
    if (!mInfo.mBytes || (swap && elementSize > 1))
        return -1;
    const unsigned char* p = Payload(k, 12);
    if (!p || p[4] != 1)
        return -1;
    const int32_t count = LoadSwapped<int32_t>(p, swap);
    const int width = target.mWidth < 1 ? 1 : target.mWidth;
    if (count <= 0 || count > int(0x7FFFFFFF / elementSize))
        return 0;
    const long long byteSize = (long long)count * elementSize;
    const long long length = (long long)LoadSwapped<uint32_t>(p + 8, swap);
    const unsigned char* elements = p + 12;
    if (length > mInfo.mBytes + mInfo.mByteSize - elements)
        return 0;
    // Deflate makes at most about 1032 bytes of output per input byte: a larger count cannot be true and must
    // not size the caller's storage.
    if (byteSize > length * 1032 + 64)
        return 0;
    if (!TakeInflation(list, byteSize))
        return 0;
    target.mDeferrable = false;
    unsigned char* out = static_cast<unsigned char*>(target.Reserve(count));
    if (!out)
        return 0;
    const size_t itemBytes = size_t(width) * size_t(elementSize);
    const size_t stride = target.mStride > 0 ? size_t(target.mStride) : itemBytes;
    if (deferral)
        deferral->Count(length);
    // Bytes of a record's own block go with its level; only bytes read in memory for the whole tree may wait.
    if (deferral && target.mDeferrable && !mInfo.mOwnsBytes && list &&
        (!target.mCheckRange || deferral->MayCheckLater()) &&
        deferral->Defer(out, size_t(byteSize), itemBytes, stride, elements, int(length), list->GetWindow(), target)) {
        target.mDeferred = true;
        target.mGapsZeroed = ZozIOInflater::SpreadsInPlace(size_t(byteSize), itemBytes, stride, target.mGapsZeroable);
        return count;
    }
    if (deferral)
        deferral->Settle(out, size_t(byteSize) / itemBytes * stride);
    ZozIOFieldZlib zlib;
    if (zlib.DecompressBufferInto(out, size_t(byteSize), itemBytes, stride, elements, int(length),
                                  target.mGapsZeroable) != length) {
        if (deferral)
            deferral->NoteDamage();
        return 0;
    }
    target.mGapsZeroed = ZozIOInflater::SpreadsInPlace(size_t(byteSize), itemBytes, stride, target.mGapsZeroable);
    return count;
}

template <typename T> ZozIOFieldArray<T> ZozIOFieldInstance::GetValueArray(int k, bool swap, ZozIOFieldList* list)
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "array elements of 1 to 8 bytes");
    if (!mInfo.mBytes)
        return GetASCIIArrayValue<T>(k, list);
    const unsigned char* p = Payload(k, 12);
    if (!p || p[4] > 1)
        return Failed<T>();
    int32_t count = LoadSwapped<int32_t>(p, swap);
    if (count <= 0 || count > kLargestCount<T>)
        return Failed<T>();
    int byteSize = count * int(sizeof(T));
    long long length = (long long)LoadSwapped<uint32_t>(p + 8, swap);
    const unsigned char* elements = p + 12;
    if (length > mInfo.mBytes + mInfo.mByteSize - elements)
        return Failed<T>();
    unsigned char* out;
    if (p[4] == 1) {
        out = static_cast<unsigned char*>(DecompressArray(elements, int(length), byteSize, list));
        if (!out)
            return Failed<T>();
    } else {
        if (length != byteSize)
            return Failed<T>();
        out = NewScratch(size_t(byteSize));
        if (!out)
            return Failed<T>();
        std::memcpy(out, elements, size_t(byteSize));
    }
    if (swap && sizeof(T) > 1) {
        for (int i = 0; i < count; ++i) {
            unsigned char* e = out + size_t(i) * sizeof(T);
            for (size_t j = 0; j < sizeof(T) / 2; ++j) {
                unsigned char t = e[j];
                e[j] = e[sizeof(T) - 1 - j];
                e[sizeof(T) - 1 - j] = t;
            }
        }
    }
    return ZozIOFieldArray<T>{count, reinterpret_cast<T*>(out)};
}

ZozIOFieldArray<int> ZozIOFieldInstance::GetValueArrayI(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<int>(k, swap, list);
}
ZozIOFieldArray<unsigned int> ZozIOFieldInstance::GetValueArrayUI(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<unsigned int>(k, swap, list);
}
ZozIOFieldArray<long long> ZozIOFieldInstance::GetValueArrayLL(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<long long>(k, swap, list);
}
ZozIOFieldArray<unsigned long long> ZozIOFieldInstance::GetValueArrayULL(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<unsigned long long>(k, swap, list);
}
ZozIOFieldArray<short> ZozIOFieldInstance::GetValueArrayShort(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<short>(k, swap, list);
}
ZozIOFieldArray<unsigned short> ZozIOFieldInstance::GetValueArrayUShort(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<unsigned short>(k, swap, list);
}
ZozIOFieldArray<signed char> ZozIOFieldInstance::GetValueArraySBytes(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<signed char>(k, swap, list);
}
ZozIOFieldArray<unsigned char> ZozIOFieldInstance::GetValueArrayBytes(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<unsigned char>(k, swap, list);
}
ZozIOFieldArray<bool> ZozIOFieldInstance::GetValueArrayB(int k, bool swap, ZozIOFieldList* list)
{
    ZozIOFieldArray<unsigned char> bytes = GetValueArray<unsigned char>(k, swap, list);
    if (bytes.mCount == 0)
        return Failed<bool>();
    // Stored bytes other than 0 and 1 would not be valid bools.
    for (int i = 0; i < bytes.mCount; ++i)
        bytes.mArray[i] = bytes.mArray[i] ? 1 : 0;
    return ZozIOFieldArray<bool>{bytes.mCount, reinterpret_cast<bool*>(bytes.mArray)};
}
ZozIOFieldArray<float> ZozIOFieldInstance::GetValueArrayF(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<float>(k, swap, list);
}
ZozIOFieldArray<double> ZozIOFieldInstance::GetValueArrayD(int k, bool swap, ZozIOFieldList* list)
{
    return GetValueArray<double>(k, swap, list);
}

// The record stream reads arrays of every element type through the template.
template ZozIOFieldArray<signed char> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<unsigned char> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<short> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<unsigned short> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<int> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<unsigned int> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<long long> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<unsigned long long> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<float> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);
template ZozIOFieldArray<double> ZozIOFieldInstance::GetValueArray(int, bool, ZozIOFieldList*);

char* ZozIOFieldInstance::CopyRoom(size_t size, ZozIOFieldList* list)
{
    if (list)
        return list->ReserveText(size);
    unsigned char* out = NewScratch(size + 1);
    if (!out)
        return nullptr;
    out[size] = 0;
    return reinterpret_cast<char*>(out);
}

// ---- ZozIOField

ZozIOField::ZozIOField() = default;

ZozIOField::~ZozIOField()
{
    ZozFree(mName);
}

bool ZozIOField::Begin(const char* name, size_t length)
{
    Restart();
    if (length + 1 > mNameRoom) {
        char* grown = static_cast<char*>(ZozMallocOrNull(length + 1 < 32 ? 32 : length + 1));
        if (!grown)
            return false;
        ZozFree(mName);
        mName = grown;
        mNameRoom = length + 1 < 32 ? 32 : length + 1;
    }
    std::memcpy(mName, name, length);
    mName[length] = 0;
    mNameLength = length;
    mNameBit = ZozIOFieldNameBit(name, length);
    // From the name's length and its first and last bytes, in a few loads: names alike give kinds alike, and a
    // kind that two names share only costs a replay.
    uint64_t head = 0, tail = 0;
    if (length >= 8) {
        std::memcpy(&head, name, 8);
        std::memcpy(&tail, name + length - 8, 8);
    } else {
        for (size_t i = 0; i < length; ++i)
            head = head << 8 | static_cast<unsigned char>(name[i]);
    }
    const uint64_t kind = (head * 0x9E3779B97F4A7C15ull ^ tail) + length;
    mBlockKind = kind ? kind : 1;
    return true;
}

ZozIOFieldInstance* ZozIOField::GetInstance(int index) const
{
    assert(index >= 0 && index < mInstances.GetCount());
    return mInstances[index];
}

void ZozIOField::ResetPosition()
{
    mCurrent = 0;
    mReadCurrent = 0;
}

// ---- ZozIOFieldList

namespace {

// Most binary levels store a few short texts: the first block is small, the later ones large.
constexpr size_t kFirstTokenBlockSize = 4096;
constexpr size_t kTokenBlockSize = 64 * 1024;
// A kept text level gives back a buffer grown beyond this before it reads its next block.
constexpr long long kKeptAsciiBuffer = 256 * 1024;

// Up to size bytes, fewer only at the end of the file: a stream may hand a long read over in parts.
size_t ReadFully(ZozChainedFile& file, void* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        size_t piece = file.Read(static_cast<char*>(buffer) + got, size - got);
        if (piece == 0 || piece > size - got)
            break;
        got += piece;
    }
    return got;
}

} // namespace

ZozIOFieldList::ZozIOFieldList(ZozChainedFile* file, long long position, bool binary, bool swap, ZozIO::BinaryType type,
                               char* buffer)
    : mFile(file), mPosition(position), mBinary(binary), mSwap(swap), mBinaryType(type)
{
    if (binary && buffer) {
        mBuffer = buffer;
        mOwnsBuffer = false;
    }
    if (!binary) {
        mBuffer = static_cast<char*>(ZozMalloc(kAsciiBufferSize));
        mBuffer[0] = 0;
        mCapacity = kAsciiBufferSize;
    }
}

ZozIOFieldList::~ZozIOFieldList()
{
    DeleteChildFieldList();
    mSpare.reset();
    // Each instance's destructor frees what it holds: the clear need not reset them first.
    mInstancesUsed = 0;
    Clear();
    // Every pooled instance lives in one of the instance blocks.
    const int pooled = mInstancePool.GetCount();
    const bool askAhead = pooled > kInstancesAskedFrom;
    for (int i = 0; i < pooled; ++i) {
        if (askAhead && i + kInstancesAhead < pooled)
            AskForInstance(mInstancePool[i + kInstancesAhead]);
        mInstancePool[i]->~ZozIOFieldInstance();
    }
    for (int i = 0; i < mInstanceBlocks.GetCount(); ++i)
        ZozFree(mInstanceBlocks[i]);
    for (int i = 0; i < mFieldPool.GetCount(); ++i)
        ZozDelete(mFieldPool[i]);
    for (KindFields& kept : mKinds)
        for (int i = 0; i < kept.mPool.GetCount(); ++i)
            ZozDelete(kept.mPool[i]);
    ZozFree(mKeptTokenBlock);
    if (mOwnsBuffer)
        ZozFree(mBuffer);
}

void ZozIOFieldList::Clear()
{
    // A level of many records resets instances whose lines it last touched long ago: the next few are asked
    // for while one is reset. A small level's are still at hand.
    // Resets change neither the pool nor the count: both are read once.
    const int used = mInstancesUsed;
    ZozIOFieldInstance* const* pool = mInstancePool.GetArray();
    const bool askAhead = used > kInstancesAskedFrom;
    for (int i = 0; i < used; ++i) {
        if (askAhead && i + kInstancesAhead < used)
            AskForInstance(pool[i + kInstancesAhead]);
        pool[i]->Reset();
    }
    mInstancesUsed = 0;
    mFieldsUsed = 0;
    mReplaying = mMadeAt.GetCount() > 0;
    // A level cleared twice keeps no order to take back: the replay then inserts each field where it went.
    mFieldsDeferred = mReplaying;
    mLastOrder.Swap(mFields);
    mFields.RemoveRange(0, mFields.GetCount());
    mLastAdded = nullptr;
    mLastFound = nullptr;
    mNameBits = 0;
    mTokenBlockUsed = 0;
    // Most levels hold their texts in the kept block alone, or hold none.
    if (mTokenBlocks.GetCount() == 1 && mKeptTokenBlock && mTokenBlocks[0] == mKeptTokenBlock) {
        mTokenBlockSize = mKeptTokenBlockSize;
        return;
    }
    if (mTokenBlocks.GetCount() == 0 && !mKeptTokenBlock) {
        mTokenBlockSize = 0;
        return;
    }
    for (int i = 0; i < mTokenBlocks.GetCount(); ++i)
        if (mTokenBlocks[i] != mKeptTokenBlock)
            ZozFree(mTokenBlocks[i]);
    mTokenBlocks.RemoveRange(0, mTokenBlocks.GetCount());
    mTokenBlockSize = 0;
    if (mKeptTokenBlock && mTokenBlocks.Add(mKeptTokenBlock) >= 0) {
        mTokenBlockSize = mKeptTokenBlockSize;
    } else {
        ZozFree(mKeptTokenBlock);
        mKeptTokenBlock = nullptr;
    }
}

char* ZozIOFieldList::ReserveToken(size_t length)
{
    if (mTokenBlocks.GetCount() == 0 || mTokenBlockSize - mTokenBlockUsed < length + 1) {
        const bool first = mTokenBlocks.GetCount() == 0;
        const size_t ordinary = first ? kFirstTokenBlockSize : kTokenBlockSize;
        // A token longer than a block gets a block of its own; the current block stays the one to fill.
        const size_t size = length + 1 > ordinary ? length + 1 : ordinary;
        ZozOwnedBlock<char> block(static_cast<char*>(ZozMalloc(size)));
        if (!block || mTokenBlocks.Add(block.get()) < 0)
            return nullptr;
        char* stored = block.release();
        if (size > ordinary && mTokenBlocks.GetCount() > 1) {
            // Keep the partly filled block last, so later tokens go on filling it.
            const int last = mTokenBlocks.GetCount() - 1;
            mTokenBlocks[last] = mTokenBlocks[last - 1];
            mTokenBlocks[last - 1] = stored;
            stored[length] = 0;
            return stored;
        }
        if (first && size == ordinary && !mKeptTokenBlock) {
            mKeptTokenBlock = stored;
            mKeptTokenBlockSize = size;
        }
        mTokenBlockUsed = 0;
        mTokenBlockSize = size;
    }
    char* target = mTokenBlocks[mTokenBlocks.GetCount() - 1] + mTokenBlockUsed;
    target[length] = 0;
    mTokenBlockUsed += length + 1;
    return target;
}

const char* ZozIOFieldList::StoreToken(const char* token, size_t length)
{
    char* target = ReserveToken(length);
    if (target)
        std::memcpy(target, token, length);
    return target;
}

const char* ZozIOFieldList::GetFieldName(int index)
{
    if (index < 0 || index >= mFields.GetCount())
        return nullptr;
    return mFields[index]->GetName();
}

namespace {

// Levels of at most this many fields are searched field by field: a length compare tells most names apart, where
// a search of the index would compare texts.
constexpr int kScannedFieldCount = 8;

} // namespace

ZozIOField* ZozIOFieldList::FindHeldField(const char* name, size_t length, int* index)
{
    SettleFields();
    ZozIOField* field = nullptr;
    // The last field asked for, then the one the level made after it, then a search of the index. Names are
    // unique in a level without regard to case, so the first field whose name matches is the only one.
    if (mLastFound && mLastFound->NameIs(name, length)) {
        field = mLastFound;
    } else if (mLastFound && mLastFound->mMade + 1 < mFieldsUsed &&
               mFieldPool[mLastFound->mMade + 1]->NameIs(name, length)) {
        field = mFieldPool[mLastFound->mMade + 1];
    } else if (mFields.GetCount() <= kScannedFieldCount) {
        for (int i = 0; i < mFields.GetCount(); ++i) {
            if (mFields[i]->NameIs(name, length)) {
                field = mFields[i];
                break;
            }
        }
    } else {
        field = SearchIndex(name);
    }
    if (field)
        mLastFound = field;
    if (index)
        *index = field ? field->mIndex : -1;
    return field;
}

ZozIOField* ZozIOFieldList::SearchIndex(const char* name) const
{
    int low = 0;
    int high = mFields.GetCount() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int order = strcasecmp(mFields[middle]->mName, name);
        if (order == 0)
            return mFields[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

namespace {

// A level's first instance block holds this many instances, each next one twice as many up to the largest.
constexpr int kFirstInstanceBlock = 8;
constexpr int kLargestInstanceBlock = 256;

} // namespace

ZozIOFieldInstance* ZozIOFieldList::MakeInstance()
{
    if (mInstanceBlockRoom == 0) {
        const int size = mInstanceBlockSize == 0                      ? kFirstInstanceBlock
                         : mInstanceBlockSize < kLargestInstanceBlock ? 2 * mInstanceBlockSize
                                                                      : kLargestInstanceBlock;
        ZozOwnedBlock<void> block(ZozMallocOrNull(size_t(size) * sizeof(ZozIOFieldInstance)));
        if (!block || mInstanceBlocks.Add(block.get()) < 0)
            return nullptr;
        mInstanceBlockNext = static_cast<ZozIOFieldInstance*>(block.release());
        mInstanceBlockRoom = size;
        mInstanceBlockSize = size;
    }
    ZozIOFieldInstance* made = new (mInstanceBlockNext) ZozIOFieldInstance();
    if (mInstancePool.Add(made) < 0) {
        made->~ZozIOFieldInstance();
        return nullptr;
    }
    ++mInstanceBlockNext;
    --mInstanceBlockRoom;
    ++mInstancesUsed;
    return made;
}

ZozIOField* ZozIOFieldList::NewField(const char* name, size_t length, ZozIOField* replayed)
{
    ZozIOField* field = replayed;
    int low = 0;
    if (field) {
        // The fields made so far are the last parse's, so the position is the one this field took then, and the
        // name it holds is already this one.
        if (mFieldsDeferred)
            return TakeReplayed(field);
        low = mMadeAt[mFieldsUsed];
        field->Restart();
        if (mFields.InsertAt(low, field) < 0)
            return nullptr;
    } else {
        SettleFields();
        mReplaying = false;
        // Before the first name that orders after it: names are unique in a level, compared without case.
        int high = mFields.GetCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (strcasecmp(mFields[middle]->mName, name) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        if (mFieldsUsed < mFieldPool.GetCount()) {
            field = mFieldPool[mFieldsUsed];
        } else {
            ZozOwned<ZozIOField> made = ZozMakeOwned<ZozIOField>();
            if (mFieldPool.Add(made.get()) < 0)
                return nullptr;
            field = made.release();
        }
        if (!field->Begin(name, length) || mFields.InsertAt(low, field) < 0)
            return nullptr;
        // What the next parse replays. The positions after this one were found among other fields than the
        // ones now before them: they go.
        if (mFieldsUsed < mMadeAt.GetCount())
            mMadeAt.RemoveRange(mFieldsUsed, mMadeAt.GetCount() - mFieldsUsed);
        if (mMadeAt.Add(low) < 0)
            mMadeAt.Clear();
    }
    field->mMade = mFieldsUsed++;
    TakeSlot(field);
    for (int i = low; i < mFields.GetCount(); ++i)
        mFields[i]->mIndex = i;
    return field;
}

void ZozIOFieldList::RebuildFields()
{
    mFieldsDeferred = false;
    // The same fields as the last parse's: the same order, and the same indexes.
    if (mLastOrder.GetCount() == mFieldsUsed) {
        mFields.Swap(mLastOrder);
        return;
    }
    // Each replayed field goes where it went then, among the same fields before it; the room was reserved.
    for (int i = 0; i < mFieldsUsed; ++i)
        mFields.InsertAt(mMadeAt[i], mFieldPool[i]);
    for (int i = 0; i < mFields.GetCount(); ++i)
        mFields[i]->mIndex = i;
}

void ZozIOFieldList::DropLastField(ZozIOField* field)
{
    SettleFields();
    mFields.RemoveAt(field->mIndex);
    for (int i = field->mIndex; i < mFields.GetCount(); ++i)
        mFields[i]->mIndex = i;
    field->mIndex = -1;
    --mFieldsUsed;
    // The place's bit stays set, for the field made there before it if any: that one is searched.
    ZozIOField*& slot = mSlotFields[__builtin_ctzll(field->mNameBit)];
    if (slot == field)
        slot = nullptr;
    if (mLastFound == field)
        mLastFound = nullptr;
    if (mLastAdded == field)
        mLastAdded = nullptr;
}

ZozIOField* ZozIOFieldList::AddField(const char* name)
{
    if (!name)
        return nullptr;
    return AddField(name, std::strlen(name));
}

ZozIOField* ZozIOFieldList::AddField(const char* name, size_t length)
{
    ZozIOField* field = nullptr;
    ZozIOField* replayed = nullptr;
    if (mLastAdded && mLastAdded->NameIs(name, length))
        field = mLastAdded;
    // A field the last parse made at this point was absent then, as it is now: no search.
    else if (!(replayed = ReplayedField(name, length)))
        field = FindField(name, length, nullptr);
    const bool made = !field;
    if (made)
        field = NewField(name, length, replayed);
    return field ? AddRecord(field, made) : nullptr;
}

ZozIOField* ZozIOFieldList::RefuseRecord(ZozIOField* field, bool made)
{
    // A field is never left without a record.
    if (made)
        DropLastField(field);
    return nullptr;
}

void ZozIOFieldList::ResetPosition()
{
    DeleteChildFieldList();
    mCurrentField = 0;
    for (int i = 0; i < mFields.GetCount(); ++i)
        mFields[i]->ResetPosition();
}

void ZozIOFieldList::Restart(long long position)
{
    mPosition = position;
    mCurrentField = 0;
    mLimit = 0;
    mLevelEnd = 0;
    mTextLength = 0;
    mLevelEnded = false;
    mTextCut = false;
    mLastLineOpenQuote = false;
    mLastLineEnded = true;
    mReadFileLength = -1;
    mReadPosition = 0;
    mTextDepth = 0;
    mPeekStop = -1;
    mPeekResult = -1;
    mWindow = nullptr;
    mWindowStart = 0;
    mWindowSize = 0;
    if (mBinary)
        return;
    if (!mBuffer || mCapacity > kKeptAsciiBuffer) {
        ZozFree(mBuffer);
        mBuffer = nullptr;
        mCapacity = 0;
        mBuffer = static_cast<char*>(ZozMalloc(kAsciiBufferSize));
        mCapacity = kAsciiBufferSize;
    }
    mBuffer[0] = 0;
}

void ZozIOFieldList::SelectKind(uint64_t kind)
{
    if (kind == 0 || kind == mKind)
        return;
    if (mKindChanges < kKindsAfterChanges) {
        ++mKindChanges;
        mKind = kind;
        return;
    }
    int slot = -1;
    int oldest = 0;
    for (int i = 0; i < kKeptKinds; ++i) {
        if (mKinds[i].mKind == kind) {
            slot = i;
            break;
        }
        if (mKinds[i].mUsed < mKinds[oldest].mUsed)
            oldest = i;
    }
    if (slot < 0) {
        bool seen = false;
        for (uint64_t met : mSeenKinds)
            seen = seen || met == kind;
        if (!seen) {
            mSeenKinds[mSeenNext] = kind;
            mSeenNext = (mSeenNext + 1) % kSeenKinds;
            mKind = kind;
            return;
        }
    }
    // The fields in use go where the kind's were, or where the oldest kind's were; the oldest kind's fields then
    // serve the new kind as fields never parsed.
    KindFields& kept = mKinds[slot >= 0 ? slot : oldest];
    mFieldPool.Swap(kept.mPool);
    mMadeAt.Swap(kept.mMadeAt);
    mLastOrder.Swap(kept.mLastOrder);
    kept.mKind = mKind;
    kept.mUsed = ++mKindClock;
    mKind = kind;
    if (slot < 0) {
        mMadeAt.RemoveAll();
        mLastOrder.RemoveAll();
    }
    // As the clear after the fields' last parse left them.
    mReplaying = mMadeAt.GetCount() > 0;
    mFieldsDeferred = mReplaying;
}

ZozIOFieldList* ZozIOFieldList::CreateChildFieldList(long long position, uint64_t kind)
{
    DeleteChildFieldList();
    ZozOwned<ZozIOFieldList> child = std::move(mSpare);
    if (child)
        child->Restart(position);
    else
        child = ZozMakeOwned<ZozIOFieldList>(mFile, position, mBinary, mSwap, mBinaryType);
    child->SelectKind(kind);
    if (mBinary && mWindow) {
        child->mWindow = mWindow;
        child->mWindowStart = mWindowStart;
        child->mWindowSize = mWindowSize;
    }
    child->mParent = this;
    mChild = child.release();
    return mChild;
}

void ZozIOFieldList::DeleteChild()
{
    ZozIOFieldList* child = mChild;
    mChild = nullptr;
    child->DeleteChildFieldList();
    child->Clear();
    child->mParent = nullptr;
    child->mWindow = nullptr;
    child->mWindowSize = 0;
    if (child->mBinary) {
        // A level read from the file holds its bytes; they go with the block.
        if (child->mBuffer && child->mOwnsBuffer)
            ZozFree(child->mBuffer);
        child->mBuffer = nullptr;
        child->mOwnsBuffer = true;
        child->mCapacity = 0;
    }
    if (mSpare)
        ZozDelete(child);
    else
        mSpare.reset(child);
}

bool ZozIOFieldList::Parse()
{
    bool parsed = false;
    try {
        if (!mBinary)
            parsed = AsciiParse();
        // A nested level read in memory, as BinaryParse parses it, without the calls on the way: most levels
        // are such.
        else if (mWindow && mBinaryType == ZozIO::eBinary64)
            parsed = WindowParseWords<8, false>();
        else if (mWindow && mBinaryType == ZozIO::eBinary32)
            parsed = WindowParseWords<4, false>();
        else if (mBinaryType == ZozIO::eBinary32)
            parsed = BinaryParse(4);
        else if (mBinaryType == ZozIO::eBinary64)
            parsed = BinaryParse(8);
    } catch (const std::bad_alloc&) {
        // Memory for a damaged or huge level fails the level; the records added so far stay.
        parsed = false;
    }
    // Never raises: the room for every replayed field was reserved as it was made.
    SettleFields();
    return parsed;
}

bool ZozIOFieldList::ReadWord(int wordSize, long long& word)
{
    if (wordSize == 4) {
        unsigned char bytes[4];
        if (mFile->Read(bytes, 4) != 4)
            return false;
        word = (long long)Load32(bytes, mSwap);
        return true;
    }
    unsigned char bytes[8];
    if (mFile->Read(bytes, 8) != 8)
        return false;
    word = (long long)Load64(bytes, mSwap);
    return true;
}

bool ZozIOFieldList::BinaryParse(int wordSize)
{
    if (mWindow)
        return WindowParse(wordSize, false);
    if (!mFile || !mFile->IsOpen())
        return true;
    long long fileSize = mFile->GetSize();

    // Pass 1: follow the end offsets of this level's own records to the null record.
    long long levelEnd = mPosition;
    long long recordPosition = mPosition;
    mFile->Seek(mPosition, ZozFile::eBegin);
    for (;;) {
        long long end;
        if (!ReadWord(wordSize, end))
            return false;
        if (end == 0)
            break;
        if (fileSize > 0 && end >= fileSize)
            return false;
        if (mLimit > 0 && end >= mLimit)
            return false;
        if (end <= recordPosition)
            return false;
        levelEnd = end;
        recordPosition = end;
        mFile->Seek(end, ZozFile::eBegin);
    }

    mLevelEnd = levelEnd;
    const long long span = levelEnd - mPosition;
    const long long headerSize = 3LL * wordSize + 1;
    // The null record must lie where a file can reach: its end is the last record's end plus its header.
    long long nullEnd;
    if (!ZozOffsetSum(levelEnd, headerSize, nullEnd))
        return false;
    // The caller's block stays the caller's: the level's bytes go into a block of its own.
    if (mOwnsBuffer)
        ZozFree(mBuffer);
    mBuffer = nullptr;
    mOwnsBuffer = true;
    mCapacity = 0;
    if (span <= kMaxSharedBuffer) {
        // Bytes the file shows in place are read there, as a read of them would give them, and the file is left
        // where that read would leave it.
        long long viewSize = 0;
        const unsigned char* view = mFile->GetReadView(viewSize);
        if (view && mPosition >= 0 && mPosition <= viewSize) {
            mWindowSize = std::min(span + headerSize, viewSize - mPosition);
            mWindowStart = mPosition;
            mWindow = view + mPosition;
            mFile->Seek(mPosition + mWindowSize, ZozFile::eBegin);
            return WindowParse(wordSize, true);
        }
        // The records and the null record after them in one read; the nested levels parse from these bytes.
        mBuffer = static_cast<char*>(ZozMallocOrNull(size_t(span + headerSize + 1)));
        if (mBuffer) {
            mCapacity = span + headerSize + 1;
            mFile->Seek(mPosition, ZozFile::eBegin);
            mWindowSize = (long long)ReadFully(*mFile, mBuffer, size_t(span + headerSize));
            mWindowStart = mPosition;
            mWindow = reinterpret_cast<const unsigned char*>(mBuffer);
            return WindowParse(wordSize, true);
        }
    }

    // Pass 2: read every record of the level, each record's properties into a block of its own.
    long long previousEnd = 0;
    recordPosition = mPosition;
    mFile->Seek(mPosition, ZozFile::eBegin);
    for (;;) {
        long long end, count, length;
        unsigned char nameLength = 0;
        char name[256];
        if (!ReadWord(wordSize, end) || !ReadWord(wordSize, count) || !ReadWord(wordSize, length) ||
            mFile->Read(&nameLength, 1) != 1)
            return false;
        if (end == 0)
            return true;
        if (end <= previousEnd || (wordSize == 8 && length < 0))
            return false;
        if (nameLength && mFile->Read(name, nameLength) != nameLength)
            return false;
        name[nameLength] = 0;
        long long properties;
        if (!ZozOffsetSum(recordPosition, headerSize + nameLength, properties))
            return false;
        // The header, the name and the property list all lie inside the record.
        if (end < properties || length > end - properties || count < 0 || count > 0x7FFFFFFF)
            return false;
        ZozIOField* field = AddField(name);
        if (!field)
            return false;
        if (count != 0) {
            char* bytes = static_cast<char*>(ZozMallocOrNull(size_t(length) + 1));
            if (!bytes)
                return false;
            ZozIOFieldInstance* instance = field->GetCurrent();
            // Handed over at once, so that the instance frees the block whatever follows.
            size_t got = mFile->Read(bytes, size_t(length));
            if (!instance->SetBufferValues(int(count), int(length), bytes, mSwap, true) || got != size_t(length))
                return false;
        }
        if (properties + length < end) {
            field->GetCurrent()->SetExtensionPosition(properties + length);
            field->GetCurrent()->SetEndPosition(end);
        }
        previousEnd = end;
        recordPosition = end;
        mFile->Seek(end, ZozFile::eBegin);
    }
}

void ZozIOFieldList::AskForBytes(long long begin, long long end) const
{
    // The first lines are enough: a parse of a longer block reads on in order, which the memory follows alone.
    constexpr long long kLine = 64;
    constexpr long long kMostBytes = 32 * kLine;
    const long long from = begin - mWindowStart;
    long long to = std::min(end - mWindowStart, mWindowSize);
    if (from < 0 || from >= to)
        return;
    to = std::min(to, from + kMostBytes);
    for (long long at = from; at < to; at += kLine)
        __builtin_prefetch(mWindow + at);
}

bool ZozIOFieldList::WindowParse(int wordSize, bool endKnown)
{
    if (wordSize == 4)
        return endKnown ? WindowParseWords<4, true>() : WindowParseWords<4, false>();
    return endKnown ? WindowParseWords<8, true>() : WindowParseWords<8, false>();
}

template <int kWordSize, bool kEndKnown> bool ZozIOFieldList::WindowParseWords()
{
    static_assert(kWordSize == 4 || kWordSize == 8, "record words are 32 or 64 bits wide");
    const auto word = [swap = mSwap](const unsigned char* at) {
        return kWordSize == 4 ? (long long)Load32(at, swap) : (long long)Load64(at, swap);
    };
    // The window stays as it is while the level parses; held here, it is not read again after each record.
    const unsigned char* const window = mWindow;
    const long long windowStart = mWindowStart;
    const long long windowSize = mWindowSize;
    const long long windowEnd = windowStart + windowSize;
    // Every record's end lies before the window's end and before the limit, if the level has one.
    const long long endBound = mLimit > 0 ? std::min(mLimit, windowEnd) : windowEnd;
    const long long headerSize = 3LL * kWordSize + 1;
    // Unless its end is known, the level's end offsets are followed as they are read, each record's end checked
    // before anything of the record is taken: every record lies inside the record holding the level, so inside
    // the outer level's bytes, and after the record before it, so the walk ends. A damaged level fails as a
    // whole, whatever records were taken before the damage.
    long long levelEnd = mPosition;
    long long recordPosition = mPosition;
    // Each record's end must lie past this: the end before it (0 at first) and, followed as they are read, the
    // record's own start, which is that end but for the first record.
    long long previousEnd = kEndKnown ? 0 : std::max(mPosition, 0LL);
    // Each record's header tells where the next begins, so a level of many large records waits on one line
    // after another: a level that may span more than a few blocks' worth asks for the bytes a stretch ahead of
    // the record read, in order, and the next headers are there when the walk reaches them.
    constexpr long long kAskedAhead = 4096;
    const long long levelRoom = endBound - mPosition;
    long long asked = levelRoom > 16 * kAskedAhead ? mPosition - windowStart : LLONG_MAX;
    for (;;) {
        const long long at = recordPosition - windowStart;
        // The three words and the name's length byte, all of which a record header holds, the null record's too.
        if (at < 0 || at > windowSize - headerSize) {
            // A null record cut short still tells where the followed level ends.
            if (!kEndKnown && at >= 0 && at <= windowSize - kWordSize && word(window + at) == 0)
                mLevelEnd = levelEnd;
            return false;
        }
        const unsigned char* header = window + at;
        if (asked != LLONG_MAX) {
            const long long wanted = std::min(at + kAskedAhead, windowSize);
            for (asked = std::max(asked, at); asked < wanted; asked += 64)
                __builtin_prefetch(window + asked);
        }
        const long long end = word(header);
        if (end == 0) {
            if (!kEndKnown)
                mLevelEnd = levelEnd;
            return true;
        }
        if (end <= previousEnd || (!kEndKnown && end >= endBound))
            return false;
        levelEnd = end;
        const long long count = word(header + kWordSize);
        const long long length = word(header + 2 * kWordSize);
        const unsigned char nameLength = header[3 * kWordSize];
        const long long properties = recordPosition + headerSize + nameLength;
        // A followed end lies inside the window, so a record whose name reaches past it fails the next check.
        if (kEndKnown && properties > windowEnd)
            return false;
        // The header, the name and the property list all lie inside the record; a length that is negative as a
        // signed word is larger than any record as an unsigned one.
        if (end < properties || (unsigned long long)length > (unsigned long long)(end - properties) ||
            (unsigned long long)count > 0x7FFFFFFFull)
            return false;
        // The name ends at its first zero, if it holds one. Field names hold none, so stored bytes that match the
        // last record's field or the replayed one, all of them, hold none either: only a name that matches neither
        // is looked at for a zero, and only one cut short by a zero is matched again.
        const char* stored = reinterpret_cast<const char*>(header + 3 * kWordSize + 1);
        ZozIOFieldInstance* instance;
        ZozIOField* replayed = nullptr;
        if (mLastAdded && mLastAdded->NameIs(stored, nameLength)) {
            instance = AddRecordInstance(mLastAdded, false);
        } else if ((replayed = ReplayedField(stored, nameLength))) {
            instance = AddReplayedRecord(replayed, stored, nameLength);
        } else {
            ShortText probe;
            const size_t nameSize =
                probe.Load(header + 3 * kWordSize + 1, nameLength) ? size_t(nameLength) : strnlen(stored, nameLength);
            if (nameSize != nameLength && mLastAdded && mLastAdded->NameIs(stored, nameSize)) {
                instance = AddRecordInstance(mLastAdded, false);
            } else if (nameSize != nameLength && (replayed = ReplayedField(stored, nameSize))) {
                instance = AddReplayedRecord(replayed, stored, nameSize);
            } else {
                char name[256];
                std::memcpy(name, stored, nameSize);
                name[nameSize] = 0;
                ZozIOField* field = AddField(name, nameSize);
                instance = field ? field->GetCurrent() : nullptr;
            }
        }
        if (!instance)
            return false;
        if (count != 0) {
            // A followed record lies inside the window with its properties.
            if (kEndKnown && properties + length > windowEnd)
                return false;
            // The instance reads these bytes and never writes or frees them.
            char* bytes = const_cast<char*>(reinterpret_cast<const char*>(header + headerSize + nameLength));
            if (!instance->SetFreshBufferValues(int(count), int(length), bytes, mSwap))
                return false;
        }
        if (properties + length < end) {
            instance->SetExtensionPosition(properties + length);
            instance->SetEndPosition(end);
        }
        previousEnd = end;
        recordPosition = end;
    }
}

bool ZozIOFieldList::SetPositionToFirstBlock(const char* name, long long& position)
{
    if (!mBinary)
        return AsciiSetPositionToFirstBlock(name);
    if (mBinaryType == ZozIO::eBinary32)
        return BinarySetPositionToFirstBlock(4, name, position);
    if (mBinaryType == ZozIO::eBinary64)
        return BinarySetPositionToFirstBlock(8, name, position);
    return false;
}

bool ZozIOFieldList::BinarySetPositionToFirstBlock(int wordSize, const char* name, long long& position)
{
    if (!mFile || !mFile->IsOpen() || !name)
        return false;
    mFile->Seek(mPosition, ZozFile::eBegin);
    long long end, count, length;
    unsigned char nameLength = 0;
    char read[256];
    if (!ReadWord(wordSize, end) || !ReadWord(wordSize, count) || !ReadWord(wordSize, length) ||
        mFile->Read(&nameLength, 1) != 1)
        return false;
    if (end == 0 || (nameLength && mFile->Read(read, nameLength) != nameLength))
        return false;
    read[nameLength] = 0;
    if (std::strcmp(read, name) != 0)
        return false;
    long long properties, after;
    if (!ZozOffsetSum(mPosition, 3LL * wordSize + 1 + nameLength, properties))
        return false;
    // The record's end and the null record after it must both be positions a file can have.
    if (length < 0 || end <= properties || length >= end - properties || !ZozOffsetSum(end, 3LL * wordSize + 1, after))
        return false;
    mPosition = properties + length;
    // The block lies inside its record.
    mLimit = end;
    position = end;
    long long next;
    mFile->Seek(end, ZozFile::eBegin);
    if (ReadWord(wordSize, next) && next == 0)
        position = after;
    return true;
}

bool* ZozIOFieldInstance::ConvertStoredItemArray(bool* items, int count, bool)
{
    if (count <= 0 || !items)
        return nullptr;
    auto* converted = static_cast<unsigned char*>(ZozMallocOrNull(size_t(count)));
    if (!converted)
        return nullptr;
    // Read as bytes: a stored item may hold any byte value, which is not a valid bool.
    const unsigned char* stored = reinterpret_cast<const unsigned char*>(items);
    for (int i = 0; i < count; ++i)
        converted[i] = stored[i] != 0 ? 1 : 0;
    ZozFree(mInfo.mScratch);
    mInfo.mScratch = converted;
    mInfo.mScratchRoom = size_t(count);
    return reinterpret_cast<bool*>(converted);
}

namespace {

// The raw element at value k's payload, or 0 when the element does not lie inside the property bytes.
template <typename T> T RawArrayElement(const ZozIOFieldInstance& instance, int k)
{
    T value{};
    if (k < 0 || k >= instance.GetValueCount())
        return value;
    const int offset = instance.GetValueOffset(k);
    if ((long long)offset + (long long)sizeof(T) > instance.GetByteSize())
        return value;
    std::memcpy(&value, instance.GetBytes() + offset, sizeof(T));
    return value;
}

template <typename T, typename Text> T ArrayElement(ZozIOFieldInstance& instance, int k, T* out, Text text)
{
    T value{};
    if (instance.GetBytes())
        value = RawArrayElement<T>(instance, k);
    else if (k >= 0 && k < instance.GetValueCount())
        value = text(k);
    if (out)
        *out = value;
    return value;
}

} // namespace

int get_array_value(ZozIOFieldInstance& instance, int k, int* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueI(i, false); });
}

unsigned int get_array_value(ZozIOFieldInstance& instance, int k, unsigned int* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueUI(i, false); });
}

long long get_array_value(ZozIOFieldInstance& instance, int k, long long* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueLL(i, false); });
}

unsigned long long get_array_value(ZozIOFieldInstance& instance, int k, unsigned long long* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueULL(i, false); });
}

short get_array_value(ZozIOFieldInstance& instance, int k, short* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueShort(i, false); });
}

unsigned short get_array_value(ZozIOFieldInstance& instance, int k, unsigned short* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueUShort(i, false); });
}

signed char get_array_value(ZozIOFieldInstance& instance, int k, signed char* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueByte(i, false); });
}

unsigned char get_array_value(ZozIOFieldInstance& instance, int k, unsigned char* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueUByte(i, false); });
}

bool get_array_value(ZozIOFieldInstance& instance, int k, bool* out)
{
    // A stored byte, like a token, is true when it is not zero.
    bool value = ArrayElement<unsigned char>(instance, k, nullptr, [&](int i) {
                     return (unsigned char)(instance.GetValueUI(i, false) != 0);
                 }) != 0;
    if (out)
        *out = value;
    return value;
}

float get_array_value(ZozIOFieldInstance& instance, int k, float* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueF(i, false); });
}

double get_array_value(ZozIOFieldInstance& instance, int k, double* out)
{
    return ArrayElement(instance, k, out, [&](int i) { return instance.GetValueD(i, false); });
}

} // namespace zudavi
