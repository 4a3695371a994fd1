#pragma once
// Selects shading implementations by language and rendering interface, and tells shading objects apart.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozobjectfilter.h"

namespace zudavi {

class ZozCriteria;
class ZozObject;
struct ZozObjectServices;

class ZozImplementationFilter : public ZozObjectFilter
{
public:
    // Each stands for any value.
    static const char* sCHR_ANY_SHADING_API;
    static const char* sCHR_ANY_SHADING_API_VERSION;
    static const char* sCHR_ANY_SHADING_LANGUAGE;
    static const char* sCHR_ANY_SHADING_LANGUAGE_VERSION;

    ZozImplementationFilter(const char* shadingAPI = sCHR_ANY_SHADING_API,
                            const char* shadingAPIVersion = sCHR_ANY_SHADING_API_VERSION,
                            const char* shadingLanguage = sCHR_ANY_SHADING_LANGUAGE,
                            const char* shadingLanguageVersion = sCHR_ANY_SHADING_LANGUAGE_VERSION);
    ~ZozImplementationFilter() override = default;

    // Implementations only; every criterion other than "*" must equal its property byte for byte.
    bool Match(const ZozObject* object) const override;

    // Lights, surface materials and textures, with their derived classes.
    static bool IsShadingObject(const ZozObject* object);
    // Lights, surface materials, textures and environments, with their derived classes.
    static ZozCriteria Criteria();

private:
    ZozString mShadingAPI;
    ZozString mShadingAPIVersion;
    ZozString mShadingLanguage;
    ZozString mShadingLanguageVersion;
};

// Installs the filter's acceptance in the objects' services table.
void ZozFillImplementationFilterServices(ZozObjectServices& services);

} // namespace zudavi
