/*
 * Reads the fog fields and single time markers from the current position of the record stream into
 * the scene's settings objects.
 */
#include "zudavi/fileio/zozscenesettingsread.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozobject.h"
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

bool ZozReadTimeMarker(ZozIO& io, ZozGlobalSettings::TimeMarker& marker)
{
    // The name stands ahead of the block and has to be read before the block is opened. When the
    // block does not open, the marker has already taken this name.
    marker.mName = ZozObject::StripPrefix(io.FieldReadS());
    if (!io.FieldReadBlockBegin())
        return false;
    marker.mTime = io.FieldReadT("Time");
    marker.mLoop = io.FieldReadI("Loop", 0) != 0;
    io.FieldReadBlockEnd();
    return true;
}

} // namespace zudavi
