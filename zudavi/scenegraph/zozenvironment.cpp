/*
 * Looks the lighting property up afresh on each call and caches nothing, so a property added or
 * changed later counts at the next call.
 */
#include "zudavi/scenegraph/zozenvironment.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozEnvironment)

ZozEnvironment::ZozEnvironment(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozEnvironment::~ZozEnvironment() = default;

bool ZozEnvironment::ProvidesLighting() const
{
    const ZozPropertyHandle found = mRootProperty.GetPropertyHandle().Find("ProvidesLighting", true);
    if (!found.Valid())
        return false;
    return ZozProperty(found).Get<bool>();
}

} // namespace zudavi
