#pragma once
// Loads a document from a file or a stream through the registered readers.

#include "zudavi/fileio/zoziobase.h"

namespace zudavi {

class ZozFile;
class ZozStream;

class ZozImporter : public ZozIOBase
{
    ZOZOBJECT_DECLARE(ZozImporter, ZozIOBase)

public:
    ZozFile* GetFile() const { return mFile; }
    ZozStream* GetStream() const { return mStream; }
    void* GetStreamData() const { return mStreamData; }

protected:
    ZozImporter(ZozManager& manager, const char* name);
    ~ZozImporter() override;

private:
    ZozFile* mFile = nullptr;
    ZozStream* mStream = nullptr;
    void* mStreamData = nullptr;
};

} // namespace zudavi
