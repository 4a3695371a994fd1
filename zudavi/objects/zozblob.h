#pragma once
// A byte buffer shared by reference count: copies share the bytes and the
// count, and only Modify on a shared blob, Assign and construction from data
// copy bytes. The count is a plain integer: blobs that share a buffer belong
// to one thread.

namespace zudavi {

class ZozBlob
{
public:
    ZozBlob();
    // Room for size bytes, not initialised; a size below 1 gives an empty blob.
    explicit ZozBlob(int size);
    // A copy of size bytes; a size below 1 gives an empty blob.
    ZozBlob(const void* data, int size);
    ZozBlob(const ZozBlob& other);
    ~ZozBlob();

    ZozBlob& operator=(const ZozBlob& other);
    void Assign(const void* data, int size);
    void Clear();

    // Equal sizes and equal bytes.
    bool operator==(const ZozBlob& other) const;
    bool operator!=(const ZozBlob& other) const { return !(*this == other); }

    // Writable bytes: a shared blob first takes its own copy. Null when empty.
    void* Modify();
    const void* Access() const { return mData; }
    int Size() const { return mSize; }

private:
    void Release();
    void Share(const ZozBlob& other);
    void Allocate(int size);

    int* mRefCount;
    void* mData;
    int mSize;
};

} // namespace zudavi
