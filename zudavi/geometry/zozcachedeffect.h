#pragma once
// A node attribute that attaches a point cache to a node directly.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozCachedEffect : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozCachedEffect, ZozNodeAttribute)

public:
    EType GetAttributeType() const override { return eCachedEffect; }

protected:
    ZozCachedEffect(ZozManager& manager, const char* name);
    ~ZozCachedEffect() override;
};

} // namespace zudavi
