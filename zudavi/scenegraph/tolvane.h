#pragma once
// The library document: reusable assets such as materials and textures, nested as sub-libraries.

#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

class Tolvane : public ZozDocument
{
    ZOZOBJECT_DECLARE(Tolvane, ZozDocument)

protected:
    Tolvane(ZozManager& manager, const char* name);
    ~Tolvane() override;
};

} // namespace zudavi
