/*
 * Moves the fog fields from the record stream into the light settings, with false or zero as the
 * fallback; the mode number is cast as read.
 */
#include "zudavi/fileio/zozfogfieldsread.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozgloballightsettings.h"

namespace zudavi {

void ZozReadFogFields(ZozIO& io, ZozGlobalLightSettings& light)
{
    light.SetFogEnable(io.FieldReadB("FlogEnable", false));
    light.SetFogMode(ZozGlobalLightSettings::EFogMode(io.FieldReadI("FogMode", 0)));
    light.SetFogDensity(io.FieldReadD("FogDensity", 0.0));
    light.SetFogStart(io.FieldReadD("FogStart", 0.0));
    light.SetFogEnd(io.FieldReadD("FogEnd", 0.0));
}

} // namespace zudavi
