#pragma once
// The common base of the importer and the exporter: the status of the last operation, into which the readers
// and writers they create report directly, and the file name. IO objects are never written to files.

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozIOSettings;

class ZozIOBase : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozIOBase, ZozObject)

public:
    void Construct(const ZozObject* from) override;

    // Stores the file name and clears the status; the format and settings are not used at this level.
    virtual bool Initialize(const char* fileName, int format = -1, ZozIOSettings* settings = nullptr);
    virtual ZozString GetFileName();

    // The registry's detection by extension; the native format (0) when it finds nothing.
    int DetectReaderFileFormat(const char* path);
    int DetectWriterFileFormat(const char* path);

    ZozStatus& GetStatus() { return mStatus; }

protected:
    ZozIOBase(ZozManager& manager, const char* name);
    ~ZozIOBase() override;

    ZozStatus mStatus;
    ZozString mFileName;
};

} // namespace zudavi
