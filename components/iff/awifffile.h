/*
 * Callers work through an abstract file object whose tag, size and type parameters do not depend
 * on the file width, while a template parameterised on the FL kind supplies the implementation and
 * two thin classes bind it to 32 or 64 bits. Reading can be driven by the caller, chunk by chunk
 * and group by group, or by parseKernel, with handlers set beforehand as plain functions or as a
 * callback object. Writing can go to the FL handle or, when the buffering switch is on, involve
 * buffers held in static members. Those statics belong to no single file object, so work on one
 * file can affect another.
 */
#pragma once
// The IFF file interface used by the cache data files, with its 32-bit (FOR4) and 64-bit (FOR8) classes over
// the FL layer, the parse driver's callback object and the buffers of the buffered writing mode. Sizes at this
// interface are 32 bits in both classes; a 64-bit size that does not fit is refused (FL code 16), never cut.

#include <cstdint>

#include "components/iff/awflibwrapper.h"
#include "components/iff/awifftag.h"
#include "components/iff/flfile.h"

class awIffFile;

// A subclass overrides only the handlers it needs, since each numbered virtual has a body
// returning 0. The unnumbered methods are not virtual: they are the fixed entry points, and the
// selected set decides which numbered handler they reach. With set 2 selected, a form goes to
// iffVFormMethod2; a following setMethodsToUse(5) returns -1 and set 2 stays in force.
class awIffParserCallback
{
public:
    virtual ~awIffParserCallback() = default;
    virtual int iffVListMethod1(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVFormMethod1(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    // Leaf handlers receive a 64-bit size instead of a type, so the parameter can carry the full
    // length of a FOR8 chunk even where the 32-bit sizes of awIffFile could not.
    virtual int iffVLeafMethod1(awIffFile*, const awIffTag&, std::uint64_t) { return 0; }
    virtual int iffVListMethod2(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVFormMethod2(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVLeafMethod2(awIffFile*, const awIffTag&, std::uint64_t) { return 0; }
    virtual int iffVListMethod3(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVFormMethod3(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVLeafMethod3(awIffFile*, const awIffTag&, std::uint64_t) { return 0; }
    virtual int iffVListMethod4(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVFormMethod4(awIffFile*, const awIffTag&, const awIffTag&) { return 0; }
    virtual int iffVLeafMethod4(awIffFile*, const awIffTag&, std::uint64_t) { return 0; }

    // Selects method set 1 to 4; anything else is refused with -1 and the selection is kept.
    int setMethodsToUse(int i);
    int iffListMethod(awIffFile* file, const awIffTag& tag, const awIffTag& type);
    int iffFormMethod(awIffFile* file, const awIffTag& tag, const awIffTag& type);
    int iffLeafMethod(awIffFile* file, const awIffTag& tag, std::uint64_t size);

private:
    // Zero lies outside the accepted range 1 to 4, so it marks an object for which no set has been
    // selected, and setMethodsToUse cannot bring it back.
    int mMethodSet = 0;
};

// Holds one tagged run of bytes in memory. Copying is deleted because mBytes is a raw pointer, and
// a member-wise copy would leave two objects referring to the same storage.
class awIffBuffer
{
public:
    awIffBuffer();
    ~awIffBuffer();
    awIffBuffer(const awIffBuffer&) = delete;
    awIffBuffer& operator=(const awIffBuffer&) = delete;

    awIffTag mTag;
    unsigned char* mBytes = nullptr;
    // Both counts are signed, so one buffer can describe at most 2147483647 bytes, although
    // copyToBuffer takes an unsigned count.
    int mUsed = 0;
    int mCapacity = 0;

    // Static, hence one value for the whole program and not one per buffer; creating or destroying
    // a single awIffBuffer does not give it a fresh copy.
    static int fsIndex;
    static int fsTotalSize;
};

typedef int (*awIffGroupCallback)(awIffFile* file, const awIffTag& tag, const awIffTag& type);
typedef int (*awIffLeafCallback)(awIffFile* file, const awIffTag& tag, std::uint64_t size);

// Non-const tag, size and type references are results filled in for the caller, while const ones
// are inputs to a write. Copying is deleted, so a file object is passed by pointer or reference.
class awIffFile
{
public:
    // Names a group tag without fixing its width. Because getTag is virtual, the same kind can
    // give a different tag in each concrete class, and code holding an awIffFile pointer need not
    // know which one it has.
    enum VomadiIffTag {
        kVomadiForm = 0,
        kVomadiCatalogue = 1,
        kVomadiList = 2,
    };

    awIffFile() = default;
    virtual ~awIffFile() = default;
    awIffFile(const awIffFile&) = delete;
    awIffFile& operator=(const awIffFile&) = delete;

    virtual bool open(const char* path, const char* mode, long creator, long type) = 0;
    virtual bool reopen(const char* path, const char* mode) = 0;
    virtual bool isActive() const = 0;
    virtual bool fileError() const = 0;
    virtual int close() = 0;
    virtual int quickClose() = 0;
    virtual int flush() = 0;
    // Offsets here and in tell are 64-bit and signed, unlike size, whose int result ends at
    // 2147483647.
    virtual int seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t tell() = 0;
    virtual int size() = 0;
    virtual void setTmp(int flag) = 0;
    virtual int isTtyFile() = 0;
    virtual unsigned read(void* buffer, unsigned n) = 0;
    virtual unsigned get(void* buffer, unsigned n) = 0;
    virtual void* beginRead(unsigned n) = 0;
    virtual unsigned unread(const void* bytes, unsigned n) = 0;
    virtual unsigned unget(const void* bytes, unsigned n) = 0;
    virtual unsigned write(const void* bytes, unsigned n) = 0;
    virtual unsigned put(const void* bytes, unsigned n) = 0;
    virtual void* beginWrite(unsigned n) = 0;
    virtual int endWrite(unsigned n) = 0;
    virtual void* insertBytes(int n) = 0;
    virtual int beginGet(awIffTag& tag, unsigned& size) = 0;
    virtual int endGet() = 0;
    virtual void* sharedGet(unsigned n) = 0;
    virtual int beginPut(const awIffTag& tag, unsigned size) = 0;
    virtual int endPut() = 0;
    virtual int beginPut(const awIffTag& tag) = 0;
    virtual void* getChunk(awIffTag& tag, unsigned& size) = 0;
    virtual void* readChunk(awIffTag& tag, unsigned& size) = 0;
    virtual int putChunk(const awIffTag& tag, unsigned size, const void* data) = 0;
    virtual void* getTypedChunk(awIffTag& tag, unsigned& size, awIffTag& type) = 0;
    virtual void* readTypedChunk(awIffTag& tag, unsigned& size, awIffTag& type) = 0;
    virtual int putTypedChunk(const awIffTag& tag, unsigned size, const void* data, const awIffTag& type) = 0;
    virtual void* beginWriteBufferedChunk(const awIffTag& tag, unsigned size) = 0;
    virtual int endWriteBufferedChunk(unsigned size) = 0;
    virtual int beginReadGroup(awIffTag& tag, awIffTag& type) = 0;
    virtual int endReadGroup() = 0;
    virtual int beginWriteGroup(const awIffTag& tag, const awIffTag& type) = 0;
    virtual int endWriteGroup() = 0;
    virtual int skipGroup() = 0;
    virtual char* getString(char* buffer, int length) = 0;
    virtual int putString(const char* text) = 0;
    virtual int putString(const char* text, unsigned length) = 0;
    virtual int memoryInfo(int& overhead) = 0;
    virtual awIffTag getTag(VomadiIffTag kind) const = 0;
    virtual void setIsImage(unsigned flag) = 0;
    virtual unsigned isImage() const = 0;
    virtual int parseKernel() = 0;
    virtual int copyToBuffer(const void* bytes, unsigned n) = 0;
    virtual int flushBuffer(int index, bool keepOpen) = 0;
    virtual int flushBuffers(bool switchToDirect) = 0;

    void setFormCallback(awIffGroupCallback callback) { mFormCallback = callback; }
    void setListCallback(awIffGroupCallback callback) { mListCallback = callback; }
    void setLeafCallback(awIffLeafCallback callback) { mLeafCallback = callback; }
    // Only the pointer is stored, so the callback object must stay alive for as long as a parse
    // may use it.
    void setParserCallback(awIffParserCallback* callback) { mParserCallback = callback; }

    // Changes the flag and nothing else: data already buffered are neither written nor released
    // here. That takes flushBuffers and freeBuffers.
    static void setBufferingMode(bool on) { fsNeedToBufferData = on; }
    static void freeBuffers();
    // The cursor and the remaining count are taken by reference as a pair and must describe the
    // same bytes. The value comes back through its own parameter, so a stored false is not
    // confused with a false return.
    static bool popbool(const unsigned char*& cursor, unsigned& left, bool& value);
    static bool popTbyte(const unsigned char*& cursor, unsigned& left, unsigned char& value);
    static bool popTuInt32(const unsigned char*& cursor, unsigned& left, std::uint32_t& value);

    static bool fsNeedToBufferData;
    // An array of pointers, not of objects, so the array can be reallocated without moving any
    // awIffBuffer. Being in the non-template base, it is shared by 32-bit and 64-bit files alike.
    static awIffBuffer** fsBuffers;
    static int fsBufferCount;

protected:
    awIffGroupCallback mFormCallback = nullptr;
    awIffGroupCallback mListCallback = nullptr;
    awIffLeafCallback mLeafCallback = nullptr;
    awIffParserCallback* mParserCallback = nullptr;
};

template <class K> class awIffFileKind : public awIffFile
{
public:
    awIffFileKind() = default;
    ~awIffFileKind() override;

    bool open(const char* path, const char* mode, long creator, long type) override;
    bool reopen(const char* path, const char* mode) override;
    // The null test is the whole check, so any code that gives up the handle must also reset
    // mFile, or the object would still report itself active.
    bool isActive() const override { return mFile != nullptr; }
    bool fileError() const override;
    int close() override;
    int quickClose() override;
    int flush() override;
    int seek(std::int64_t offset, int whence) override;
    std::int64_t tell() override;
    int size() override;
    void setTmp(int flag) override;
    int isTtyFile() override;
    unsigned read(void* buffer, unsigned n) override;
    unsigned get(void* buffer, unsigned n) override;
    void* beginRead(unsigned n) override;
    unsigned unread(const void* bytes, unsigned n) override;
    unsigned unget(const void* bytes, unsigned n) override;
    unsigned write(const void* bytes, unsigned n) override;
    unsigned put(const void* bytes, unsigned n) override;
    void* beginWrite(unsigned n) override;
    int endWrite(unsigned n) override;
    void* insertBytes(int n) override;
    int beginGet(awIffTag& tag, unsigned& size) override;
    int endGet() override;
    void* sharedGet(unsigned n) override;
    int beginPut(const awIffTag& tag, unsigned size) override;
    int endPut() override;
    int beginPut(const awIffTag& tag) override;
    void* getChunk(awIffTag& tag, unsigned& size) override;
    void* readChunk(awIffTag& tag, unsigned& size) override;
    int putChunk(const awIffTag& tag, unsigned size, const void* data) override;
    void* getTypedChunk(awIffTag& tag, unsigned& size, awIffTag& type) override;
    void* readTypedChunk(awIffTag& tag, unsigned& size, awIffTag& type) override;
    int putTypedChunk(const awIffTag& tag, unsigned size, const void* data, const awIffTag& type) override;
    void* beginWriteBufferedChunk(const awIffTag& tag, unsigned size) override;
    int endWriteBufferedChunk(unsigned size) override;
    int beginReadGroup(awIffTag& tag, awIffTag& type) override;
    int endReadGroup() override;
    int beginWriteGroup(const awIffTag& tag, const awIffTag& type) override;
    int endWriteGroup() override;
    int skipGroup() override;
    char* getString(char* buffer, int length) override;
    int putString(const char* text) override;
    int putString(const char* text, unsigned length) override;
    int memoryInfo(int& overhead) override;
    awIffTag getTag(VomadiIffTag kind) const override;
    // The flag is kept as given and not reduced to 0 or 1: after setIsImage(4), isImage returns 4.
    // Callers should test for nonzero.
    void setIsImage(unsigned flag) override { mIsImage = flag; }
    unsigned isImage() const override { return mIsImage; }
    int parseKernel() override;
    int copyToBuffer(const void* bytes, unsigned n) override;
    int flushBuffer(int index, bool keepOpen) override;
    int flushBuffers(bool switchToDirect) override;

    // Writes one chunk whose data are produced in place: fill(destination, context, from, count) makes data
    // bytes from..from+count-1 of the n, straight into the write-behind buffer when they fit there, else in
    // cache-sized pieces written one after the other.
    typedef void (*awIffFill)(unsigned char* destination, const void* context, std::size_t from, std::size_t count);
    // The fill function may be called several times, so it must work from its offset and not
    // assume it starts at 0. If 10 bytes were made in pieces of 4, the calls would be (0, 4), (4,
    // 4) and (8, 2). It returns nothing and so cannot report a failure. Not being virtual, this
    // method is reached through the template class, not through awIffFile.
    int putChunkFilled(const awIffTag& tag, unsigned n, awIffFill fill, const void* context);

protected:
    flcore::File<K>* mFile = nullptr;
    unsigned mIsImage = 0;

    // Static members of a template exist once per instantiation: all 32-bit files share one group
    // state and all 64-bit files share another.
    static bool fsInGroup;
    static awIffTag fsGroupTag;
    static awIffTag fsGroupType;
};

// These declarations stop including files from instantiating the template implicitly, so the
// out-of-line members must come from one explicit instantiation of each kind. Using a further kind
// requires its own instantiation.
extern template class awIffFileKind<FLkind32>;
extern template class awIffFileKind<FLkind64>;

class awIffFile4 : public awIffFileKind<FLkind32>
{
public:
    awIffFile4() = default;
    // A constructor cannot return open's result, so check isActive after using this form. The
    // mFlib member is already constructed when the body calls open.
    awIffFile4(const char* path, const char* mode, long creator, long type) { open(path, mode, creator, type); }
    virtual void initInheritance(_FLfile* handle);
    // Copies the next chunk or group of source into destination: 0 copied, 1 nothing more, -1 failed.
    static int copy(awIffFile4* source, awIffFile4* destination);

protected:
    awFlibWrapper mFlib;
};

// Lacks the copy and initInheritance members of awIffFile4; those take 32-bit objects or a plain
// _FLfile handle.
class awIffFile8 : public awIffFileKind<FLkind64>
{
public:
    awIffFile8() = default;
    awIffFile8(const char* path, const char* mode, long creator, long type) { open(path, mode, creator, type); }

protected:
    awFlibWrapper8 mFlib;
};
