#pragma once
// The fog fields of a "FogOptions" block, which the ZOZ 5 and ZOZ 6 readers read alike; each reads the fog
// colour in its own form after them.

namespace zudavi {

class ZozGlobalLightSettings;
class ZozIO;

// "FlogEnable" (the word is spelled so in every file), "FogMode", "FogDensity", "FogStart" and "FogEnd".
void ZozReadFogFields(ZozIO& io, ZozGlobalLightSettings& light);

} // namespace zudavi
