#pragma once
// A small preview image of a scene or document, kept in the document info.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozThumbnail : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozThumbnail, ZozObject)

protected:
    ZozThumbnail(ZozManager& manager, const char* name);
    ~ZozThumbnail() override;
};

} // namespace zudavi
