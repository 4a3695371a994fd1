#pragma once
// An object that stands for a scene environment and may declare that it provides lighting. Everything it holds
// arrives as dynamic properties, typically from a file.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozEnvironment : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozEnvironment, ZozObject)

public:
    // The value, read as bool, of a property named exactly "ProvidesLighting" directly under the root; false
    // without one.
    bool ProvidesLighting() const;

protected:
    ZozEnvironment(ZozManager& manager, const char* name);
    ~ZozEnvironment() override;
};

} // namespace zudavi
