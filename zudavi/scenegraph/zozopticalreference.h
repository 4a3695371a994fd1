#pragma once
// A node attribute that marks a node as an optical reference.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozOpticalReference : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozOpticalReference, ZozNodeAttribute)

protected:
    ZozOpticalReference(ZozManager& manager, const char* name);
    ~ZozOpticalReference() override;
};

} // namespace zudavi
