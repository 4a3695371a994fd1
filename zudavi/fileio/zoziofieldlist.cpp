#include "zudavi/fileio/zoziofieldlist.h"

#include <cassert>
#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozchainedfile.h"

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

ZozIOFieldInstance::ZozIOFieldInstance() : mInfo(ZozNew<FieldInfo>()) {}

ZozIOFieldInstance::~ZozIOFieldInstance()
{
    for (int i = 0; i < mInfo->mAsciiValues.GetCount(); ++i)
        ZozFree(mInfo->mAsciiValues[i]);
    if (mInfo->mHeapOffsetsUsed)
        ZozFree(mInfo->mHeapOffsets);
    if (mInfo->mOwnsBytes)
        ZozFree(mInfo->mBytes);
    ZozFree(mInfo->mScratch);
    ZozDelete(mInfo);
}

int ZozIOFieldInstance::GetValueCount() const
{
    return mInfo->mBytes ? mInfo->mValueCount : mInfo->mAsciiValues.GetCount();
}

void ZozIOFieldInstance::AddValue(char* token)
{
    if (mInfo->mBytes || !token)
        return;
    ZozOwnedBlock<char> copy(ZozStrDup(token));
    if (mInfo->mAsciiValues.Add(copy.get()) >= 0)
        copy.release();
}

int ZozIOFieldInstance::GetValueOffset(int k) const
{
    assert(k >= 0 && k < mInfo->mValueCount);
    if (k == 0)
        return 1;
    return mInfo->mHeapOffsetsUsed ? int(mInfo->mHeapOffsets[k]) : int(mInfo->mInlineOffsets[k]);
}

bool ZozIOFieldInstance::SetBufferValues(int count, int size, char* bytes, bool swap, bool owns)
{
    FieldInfo& info = *mInfo;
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

bool ZozIOFieldList::AsciiParse()
{
    // The text form is read by the text parser; until it is present a text level reads as empty.
    return true;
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
        return false;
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
    position = end;
    long long next;
    mFile->Seek(end, ZozFile::eBegin);
    if (ReadWord(wordSize, next) && next == 0)
        position = end + 3LL * wordSize + 1;
    return true;
}

} // namespace zudavi
