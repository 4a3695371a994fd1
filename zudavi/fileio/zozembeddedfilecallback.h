#pragma once
// Application callbacks that take over the embedding and extraction of media files.

#include <cstddef>

#include "zudavi/fileio/zozcallback.h"

namespace zudavi {

class ZozEmbeddedFileCallback : public ZozCallback
{
    ZOZOBJECT_DECLARE(ZozEmbeddedFileCallback, ZozCallback)

public:
    // Receives the bytes of a media file found in a file being read.
    typedef State (*ReadFunction)(void* userData, ZozClassId dataHint, const char* fileName, const void* data,
                                  size_t size);
    // Supplies the bytes of a media file to embed; they stay the callback's.
    typedef State (*WriteFunction)(void* userData, ZozClassId dataHint, const char* fileName, const void** data,
                                   size_t* size);

    // The direction's entry index; a second call replaces the function, one listed for the other direction
    // gives -1 and registers nothing.
    int RegisterReadFunction(ReadFunction function, void* userData);
    int RegisterWriteFunction(WriteFunction function, void* userData);
    // eFailure without a function for the direction.
    State Trigger(const char* fileName, const void* data, size_t size);
    State Trigger(const char* fileName, const void** data, size_t* size);

    // Both entry indices, both lists and the data hint, when the source may be copied.
    ZozObject& Copy(const ZozObject& other) override;

    // No function is registered in either direction until one is.
    void Construct(const ZozObject* from) override;

protected:
    ZozEmbeddedFileCallback(ZozManager& manager, const char* name);
    ~ZozEmbeddedFileCallback() override;

private:
    int Register(int& entry, uint64_t function, void* userData);

    int mReadIndex = -1;
    int mWriteIndex = -1;
};

} // namespace zudavi
