/*
 * Implements the class and answers GetTypeFlags with the single flag "Marker", in a list built
 * afresh for each call.
 */
#include "zudavi/scenegraph/zozopticalreference.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozOpticalReference)

ZozOpticalReference::ZozOpticalReference(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozOpticalReference::~ZozOpticalReference() = default;

ZozStringList ZozOpticalReference::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Marker");
    return flags;
}

} // namespace zudavi
