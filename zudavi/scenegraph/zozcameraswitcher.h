#pragma once
// A node attribute that switches between cameras over time.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozCameraSwitcher : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozCameraSwitcher, ZozNodeAttribute)

protected:
    ZozCameraSwitcher(ZozManager& manager, const char* name);
    ~ZozCameraSwitcher() override;
};

} // namespace zudavi
