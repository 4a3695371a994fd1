#pragma once
// The metadata of a document: title, author, file locations and its thumbnail.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozDocumentInfo : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozDocumentInfo, ZozObject)

protected:
    ZozDocumentInfo(ZozManager& manager, const char* name);
    ~ZozDocumentInfo() override;
};

} // namespace zudavi
