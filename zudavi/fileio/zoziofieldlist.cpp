#include "zudavi/fileio/zoziofieldlist.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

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

} // namespace

// ---- ZozIOFieldInstance

ZozIOFieldInstance::ZozIOFieldInstance() = default;

ZozIOFieldInstance::~ZozIOFieldInstance()
{
    if (mInfo.mHeapOffsetsUsed)
        ZozFree(mInfo.mHeapOffsets);
    if (mInfo.mOwnsBytes)
        ZozFree(mInfo.mBytes);
    ZozFree(mInfo.mScratch);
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

int ZozIOFieldInstance::GetValueOffset(int k) const
{
    assert(k >= 0 && k < mInfo.mValueCount);
    if (k == 0)
        return 1;
    return mInfo.mHeapOffsetsUsed ? int(mInfo.mHeapOffsets[k]) : int(mInfo.mInlineOffsets[k]);
}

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
        try {
            info.mHeapOffsets = static_cast<uint32_t*>(ZozMalloc(ZozAllocSize(uint64_t(count), sizeof(uint32_t))));
        } catch (const std::bad_alloc&) {
            info.mHeapOffsets = nullptr;
            return false;
        }
        info.mHeapOffsetsUsed = true;
        info.mHeapOffsets[0] = 1;
    }
    info.mValueCount = count;
    if (!WalkValues(count, size, swap)) {
        // A record whose values do not all lie in its bytes offers none of them.
        info.mValueCount = 0;
        return false;
    }
    return true;
}

bool ZozIOFieldInstance::WalkValues(int count, int size, bool swap)
{
    FieldInfo& info = mInfo;
    const unsigned char* p = info.mBytes;
    long long position = 0;
    for (int k = 0; k < count; ++k) {
        if (position < 0 || position >= size)
            return false;
        if (k >= 1) {
            if (info.mHeapOffsetsUsed)
                info.mHeapOffsets[k] = uint32_t(position + 1);
            else
                info.mInlineOffsets[k] = (unsigned char)(position + 1);
        }
        long long step;
        switch (p[position]) {
        case 'C':
        case 'Z':
            step = 2;
            break;
        case 'Y':
            step = 3;
            break;
        case 'I':
        case 'F':
            step = 5;
            break;
        case 'D':
        case 'L':
            step = 9;
            break;
        case 'S':
        case 'R':
            if (position + 5 > size)
                return false;
            step = 5 + (long long)Load32(p + position + 1, swap);
            break;
        case 'b':
        case 'c':
        case 'd':
        case 'f':
        case 'h':
        case 'i':
        case 'l':
            if (position + 13 > size)
                return false;
            step = 13 + (long long)Load32(p + position + 9, swap);
            break;
        default:
            return false;
        }
        position += step;
    }
    return position <= size;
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

float FlushF(float value)
{
    return value != 0.0f && std::logb(value) < -125.0f ? 0.0f : value;
}

double FlushD(double value)
{
    return value != 0.0 && std::logb(value) < -1021.0 ? 0.0 : value;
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

const unsigned char* ZozIOFieldInstance::Payload(int k, int width) const
{
    if (!mInfo.mBytes || k < 0 || k >= mInfo.mValueCount)
        return nullptr;
    int offset = GetValueOffset(k);
    if ((long long)offset + width > mInfo.mByteSize)
        return nullptr;
    return mInfo.mBytes + offset;
}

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
    ZozFree(mInfo.mScratch);
    mInfo.mScratch = nullptr;
    try {
        mInfo.mScratch = static_cast<unsigned char*>(ZozMalloc(size ? size : 1));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return mInfo.mScratch;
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

const char* ZozIOFieldInstance::GetValueC(int k, bool swap)
{
    if (mInfo.mBytes) {
        const unsigned char* p = Payload(k, 4);
        if (!p || p[-1] != 'S')
            return "";
        long long length = (long long)LoadSwapped<uint32_t>(p, swap);
        if (length <= 0 || length > 0x7FFFFFFF)
            return "";
        const unsigned char* text = p + 4;
        long long room = mInfo.mBytes + mInfo.mByteSize - text;
        if (length > room)
            length = room;
        const unsigned char* zero = static_cast<const unsigned char*>(std::memchr(text, 0, size_t(length)));
        unsigned char* out;
        if (zero && zero + 1 < text + length && zero[1] == 0x01) {
            // name, 0, 1, class: handed out as class::name.
            size_t name = size_t(zero - text);
            size_t type = size_t(text + length - (zero + 2));
            out = NewScratch(type + 2 + name + 1);
            if (!out)
                return "";
            std::memcpy(out, zero + 2, type);
            std::memcpy(out + type, "::", 2);
            std::memcpy(out + type + 2, text, name);
            out[type + 2 + name] = 0;
        } else {
            out = NewScratch(size_t(length) + 1);
            if (!out)
                return "";
            std::memcpy(out, text, size_t(length));
            out[length] = 0;
        }
        return reinterpret_cast<const char*>(out);
    }
    const char* token = Token(k);
    return token ? token : "";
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
        const unsigned char* p = Payload(k, 0);
        if (p && p[-1] == 'D' && Payload(k, 8))
            return FlushD(LoadSwapped<double>(p, swap));
        if (p && p[-1] == 'F' && Payload(k, 4))
            return FlushD(double(LoadSwapped<float>(p, swap)));
        return 0.0;
    }
    const char* token = Token(k);
    return token ? FlushD(TokenDouble(token)) : 0.0;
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
    ZozOwnedBlock<unsigned char> decoded;
    try {
        decoded.reset(static_cast<unsigned char*>(ZozMalloc(textLength)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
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

void* ZozIOFieldInstance::DecompressArray(const void* bytes, int length, int expectedSize)
{
    if (length < 0 || expectedSize < 0 || !bytes)
        return nullptr;
    // Deflate makes at most about 1032 bytes of output per input byte: a larger claim cannot be true and must
    // not size the allocation.
    if ((long long)expectedSize > (long long)length * 1032 + 64)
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

int ZozIOFieldInstance::GetValueArrayInto(int k, bool swap, int elementSize, ZozIOArrayTarget& target)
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
    unsigned char* out = static_cast<unsigned char*>(target.Reserve(count));
    if (!out)
        return 0;
    const size_t itemBytes = size_t(width) * size_t(elementSize);
    const size_t stride = target.mStride > 0 ? size_t(target.mStride) : itemBytes;
    ZozIOFieldZlib zlib;
    if (zlib.DecompressBufferInto(out, size_t(byteSize), itemBytes, stride, elements, int(length)) != length)
        return 0;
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
        out = static_cast<unsigned char*>(DecompressArray(elements, int(length), byteSize));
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

// ---- ZozIOField

ZozIOField::ZozIOField() = default;

ZozIOField::~ZozIOField()
{
    for (int i = 0; i < mInstances.GetCount(); ++i)
        ZozDelete(mInstances[i]);
}

int ZozIOField::AddInstance()
{
    ZozOwned<ZozIOFieldInstance> instance;
    try {
        instance = ZozMakeOwned<ZozIOFieldInstance>();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int index = mInstances.Add(instance.get());
    if (index < 0)
        return -1;
    instance.release();
    mCurrent = index;
    return index;
}

ZozIOFieldInstance* ZozIOField::GetInstance(int index) const
{
    assert(index >= 0 && index < mInstances.GetCount());
    return mInstances[index];
}

ZozIOFieldInstance* ZozIOField::GetCurrent() const
{
    return mCurrent >= 0 && mCurrent < mInstances.GetCount() ? mInstances[mCurrent] : nullptr;
}

ZozIOFieldInstance* ZozIOField::GetReadCurrent() const
{
    return mReadCurrent >= 0 && mReadCurrent < mInstances.GetCount() ? mInstances[mReadCurrent] : nullptr;
}

void ZozIOField::ResetPosition()
{
    mCurrent = 0;
    mReadCurrent = 0;
}

// ---- ZozIOFieldList

ZozIOFieldList::ZozIOFieldList(ZozChainedFile* file, long long position, bool binary, bool swap, ZozIO::BinaryType type,
                               char* buffer)
    : mFields(20), mFile(file), mPosition(position), mBinary(binary), mSwap(swap), mBinaryType(type)
{
    if (binary) {
        mBuffer = buffer;
        mOwnsBuffer = buffer == nullptr;
    } else {
        mBuffer = static_cast<char*>(ZozMalloc(kAsciiBufferSize));
        mBuffer[0] = 0;
        mOwnsBuffer = true;
        mCapacity = kAsciiBufferSize;
    }
}

ZozIOFieldList::~ZozIOFieldList()
{
    DeleteChildFieldList();
    if (mOwnsBuffer)
        ZozFree(mBuffer);
    Clear();
}

void ZozIOFieldList::Clear()
{
    for (int i = 0; i < mFields.GetCount(); ++i)
        ZozDelete(reinterpret_cast<ZozIOField*>(mFields.GetFromIndex(i)));
    mFields.Clear();
    for (int i = 0; i < mTokenBlocks.GetCount(); ++i)
        ZozFree(mTokenBlocks[i]);
    mTokenBlocks.Clear();
    mTokenBlockUsed = 0;
    mTokenBlockSize = 0;
}

const char* ZozIOFieldList::StoreToken(const char* token, size_t length)
{
    constexpr size_t kTokenBlockSize = 64 * 1024;
    if (mTokenBlocks.GetCount() == 0 || mTokenBlockSize - mTokenBlockUsed < length + 1) {
        // A token longer than a block gets a block of its own; the current block stays the one to fill.
        const size_t size = length + 1 > kTokenBlockSize ? length + 1 : kTokenBlockSize;
        ZozOwnedBlock<char> block(static_cast<char*>(ZozMalloc(size)));
        if (!block || mTokenBlocks.Add(block.get()) < 0)
            return nullptr;
        char* stored = block.release();
        if (size > kTokenBlockSize && mTokenBlocks.GetCount() > 1) {
            // Keep the partly filled block last, so later tokens go on filling it.
            const int last = mTokenBlocks.GetCount() - 1;
            mTokenBlocks[last] = mTokenBlocks[last - 1];
            mTokenBlocks[last - 1] = stored;
            std::memcpy(stored, token, length);
            stored[length] = 0;
            return stored;
        }
        mTokenBlockUsed = 0;
        mTokenBlockSize = size;
    }
    char* target = mTokenBlocks[mTokenBlocks.GetCount() - 1] + mTokenBlockUsed;
    std::memcpy(target, token, length);
    target[length] = 0;
    mTokenBlockUsed += length + 1;
    return target;
}

ZozIOField* ZozIOFieldList::GetField(int index)
{
    if (index < 0 || index >= mFields.GetCount())
        return nullptr;
    return reinterpret_cast<ZozIOField*>(mFields.GetFromIndex(index));
}

const char* ZozIOFieldList::GetFieldName(int index)
{
    if (index < 0 || index >= mFields.GetCount())
        return nullptr;
    const char* name = nullptr;
    mFields.GetFromIndex(index, &name);
    return name;
}

ZozIOField* ZozIOFieldList::FindField(const char* name, int* index)
{
    int found = -1;
    ZozIOField* field = name ? reinterpret_cast<ZozIOField*>(mFields.Get(name, &found)) : nullptr;
    if (index)
        *index = field ? found : -1;
    return field;
}

ZozIOField* ZozIOFieldList::AddField(const char* name)
{
    ZozIOField* field = FindField(name);
    if (field)
        return field->AddInstance() >= 0 ? field : nullptr;
    ZozOwned<ZozIOField> created = ZozMakeOwned<ZozIOField>();
    if (created->AddInstance() < 0 || !mFields.Add(name, reinterpret_cast<uint64_t>(created.get())))
        return nullptr;
    return created.release();
}

ZozIOField* ZozIOFieldList::GetCurrentField()
{
    return GetField(mCurrentField);
}

void ZozIOFieldList::ResetPosition()
{
    DeleteChildFieldList();
    mCurrentField = 0;
    for (int i = 0; i < mFields.GetCount(); ++i)
        GetField(i)->ResetPosition();
}

ZozIOFieldList* ZozIOFieldList::CreateChildFieldList(long long position)
{
    DeleteChildFieldList();
    bool shareTail = mBinary && mBuffer && mCapacity > 0;
    ZozIOFieldList* child =
        ZozNew<ZozIOFieldList>(mFile, position, mBinary, mSwap, mBinaryType, shareTail ? mBuffer + mUsed : nullptr);
    if (shareTail)
        child->mCapacity = mCapacity - mUsed;
    mChild = child;
    child->mParent = this;
    return child;
}

void ZozIOFieldList::DeleteChildFieldList()
{
    ZozDelete(mChild);
    mChild = nullptr;
}

bool ZozIOFieldList::Parse()
{
    try {
        if (!mBinary)
            return AsciiParse();
        if (mBinaryType == ZozIO::eBinary32)
            return BinaryParse(4);
        if (mBinaryType == ZozIO::eBinary64)
            return BinaryParse(8);
        return false;
    } catch (const std::bad_alloc&) {
        // Memory for a damaged or huge level fails the level; the records added so far stay.
        return false;
    }
}

bool ZozIOFieldList::ReadWord(int wordSize, long long& word)
{
    if (wordSize == 4) {
        uint32_t v;
        if (mFile->Read(&v, 4) != 4)
            return false;
        word = (long long)(mSwap ? Swap32(v) : v);
        return true;
    }
    uint64_t v;
    if (mFile->Read(&v, 8) != 8)
        return false;
    word = (long long)(mSwap ? __builtin_bswap64(v) : v);
    return true;
}

bool ZozIOFieldList::BinaryParse(int wordSize)
{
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
    long long span = levelEnd - mPosition;
    bool shared = false;
    if (span <= kMaxSharedBuffer) {
        if (mCapacity > 0 && span >= mCapacity)
            return false;
        if (mOwnsBuffer) {
            ZozFree(mBuffer);
            mBuffer = nullptr;
            mCapacity = 0;
            try {
                mBuffer = static_cast<char*>(ZozMalloc(size_t(span + 1)));
            } catch (const std::bad_alloc&) {
                mBuffer = nullptr;
            }
        }
        // A buffer of unknown size is never written into.
        if (mBuffer && (mOwnsBuffer || mCapacity > 0)) {
            mCapacity = span + 1;
            mUsed = 0;
            shared = true;
        }
    }

    // Pass 2: read every record of the level.
    const long long headerSize = 3LL * wordSize + 1;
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
        long long properties = recordPosition + headerSize + nameLength;
        // The header, the name and the property list all lie inside the record.
        if (end < properties || length > end - properties || count < 0 || count > 0x7FFFFFFF)
            return false;
        ZozIOField* field = AddField(name);
        if (!field)
            return false;
        if (count != 0) {
            char* bytes;
            bool owns = !shared;
            if (shared) {
                if (length >= mCapacity - mUsed)
                    return false;
                bytes = mBuffer + mUsed;
                mUsed += length;
            } else {
                try {
                    bytes = static_cast<char*>(ZozMalloc(size_t(length) + 1));
                } catch (const std::bad_alloc&) {
                    return false;
                }
            }
            ZozIOFieldInstance* instance = field->GetCurrent();
            // Handed over at once, so that the instance frees an allocated block whatever follows.
            size_t got = mFile->Read(bytes, size_t(length));
            if (!instance->SetBufferValues(int(count), int(length), bytes, mSwap, owns) || got != size_t(length))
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
    long long properties = mPosition + 3LL * wordSize + 1 + nameLength;
    if (length < 0 || end <= properties || length >= end - properties)
        return false;
    mPosition = properties + length;
    // The block lies inside its record.
    mLimit = end;
    position = end;
    long long next;
    mFile->Seek(end, ZozFile::eBegin);
    if (ReadWord(wordSize, next) && next == 0)
        position = end + 3LL * wordSize + 1;
    return true;
}

} // namespace zudavi
