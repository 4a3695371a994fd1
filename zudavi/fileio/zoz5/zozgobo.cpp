/*
 * Compares two gobos member by member, reading both and changing neither.
 */
#include "zudavi/fileio/zoz5/zozgobo.h"

namespace zudavi {

bool ZozGobo::SharesImage(const ZozGobo& other) const
{
    // Equal paths with even one differing switch give false.
    return mPath == other.mPath && mDrawGroundProjection == other.mDrawGroundProjection &&
           mDrawVolumetricLight == other.mDrawVolumetricLight &&
           mDrawFrontFacingVolumetricLight == other.mDrawFrontFacingVolumetricLight;
}

} // namespace zudavi
