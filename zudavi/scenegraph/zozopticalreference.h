#pragma once
// Marks a node as an optical reference; it carries nothing beyond the attribute's colour.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozOpticalReference : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozOpticalReference, ZozNodeAttribute)

public:
    ZozStringList GetTypeFlags() const override;
    ZozNodeAttribute::EType GetAttributeType() const override { return ZozNodeAttribute::eOpticalReference; }

protected:
    ZozOpticalReference(ZozManager& manager, const char* name);
    ~ZozOpticalReference() override;
};

} // namespace zudavi
