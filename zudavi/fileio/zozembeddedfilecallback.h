#pragma once
// Application callbacks that take over the embedding and extraction of media files.

#include "zudavi/fileio/zozcallback.h"

namespace zudavi {

class ZozEmbeddedFileCallback : public ZozCallback
{
    ZOZOBJECT_DECLARE(ZozEmbeddedFileCallback, ZozCallback)

protected:
    ZozEmbeddedFileCallback(ZozManager& manager, const char* name);
    ~ZozEmbeddedFileCallback() override;
};

} // namespace zudavi
