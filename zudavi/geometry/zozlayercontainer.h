#pragma once
// A node attribute that holds an ordered list of layers of elements.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozLayerContainer : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLayerContainer, ZozNodeAttribute)

protected:
    ZozLayerContainer(ZozManager& manager, const char* name);
    ~ZozLayerContainer() override;
};

} // namespace zudavi
