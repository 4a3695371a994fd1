#pragma once
// Scene-wide settings the ZOZ 5 and ZOZ 6 readers read alike: the fog fields of "FogOptions" (each reads the fog
// colour in its own form after them) and one time marker of "Settings".

#include "zudavi/scenegraph/zozglobalsettings.h"

namespace zudavi {

class ZozGlobalLightSettings;
class ZozIO;

// "FlogEnable" (the word is spelled so in every file), "FogMode", "FogDensity", "FogStart" and "FogEnd".
void ZozReadFogFields(ZozIO& io, ZozGlobalLightSettings& light);

// The marker of the "TimeMarker" record begun last: its name without prefix, then "Time" and "Loop" from its
// block. False when the block does not open: the marker is then not to be kept.
bool ZozReadTimeMarker(ZozIO& io, ZozGlobalSettings::TimeMarker& marker);

} // namespace zudavi
