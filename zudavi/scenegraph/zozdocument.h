#pragma once
// The collection that is read into and written from: document info, take records and root members.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozDocument : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozDocument, ZozCollection)

protected:
    ZozDocument(ZozManager& manager, const char* name);
    ~ZozDocument() override;
};

} // namespace zudavi
