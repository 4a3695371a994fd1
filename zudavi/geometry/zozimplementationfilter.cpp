/*
 * Decides whether a shading implementation fits a requested language, rendering interface and
 * their versions, and tells which classes count as shading objects. The constructor stores four
 * criteria, and Match holds each against the corresponding property of the implementation.
 * ZozFillImplementationFilterServices hands Match to the objects' services table as a callback, so
 * a caller there needs only the filter and the object.
 */
#include "zudavi/geometry/zozimplementationfilter.h"

#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozenvironment.h"
#include "zudavi/scenegraph/zozlight.h"

namespace zudavi {

const char* ZozImplementationFilter::sCHR_ANY_SHADING_API = "*";
const char* ZozImplementationFilter::sCHR_ANY_SHADING_API_VERSION = "*";
const char* ZozImplementationFilter::sCHR_ANY_SHADING_LANGUAGE = "*";
const char* ZozImplementationFilter::sCHR_ANY_SHADING_LANGUAGE_VERSION = "*";

namespace {

// A criterion of exactly "*" admits any value.
bool ZozCriterionAdmits(const ZozString& criterion, const ZozPropertyT<ZozString>& property)
{
    return criterion == "*" || criterion == property.Get();
}

} // namespace

// Null is replaced before it reaches ZozString and does not act as a wildcard; only a criterion of
// "*" does.
ZozImplementationFilter::ZozImplementationFilter(const char* shadingAPI, const char* shadingAPIVersion,
                                                 const char* shadingLanguage, const char* shadingLanguageVersion)
    : mShadingAPI(shadingAPI ? shadingAPI : ""), mShadingAPIVersion(shadingAPIVersion ? shadingAPIVersion : ""),
      mShadingLanguage(shadingLanguage ? shadingLanguage : ""),
      mShadingLanguageVersion(shadingLanguageVersion ? shadingLanguageVersion : "")
{
}

bool ZozImplementationFilter::Match(const ZozObject* object) const
{
    // The class test also guards the static cast below, since objects of other classes have none
    // of these properties.
    if (!object || !object->GetClassId().Is(ZozImplementation::ClassId))
        return false;
    const ZozImplementation& implementation = *static_cast<const ZozImplementation*>(object);
    return ZozCriterionAdmits(mShadingLanguage, implementation.Language) &&
           ZozCriterionAdmits(mShadingLanguageVersion, implementation.LanguageVersion) &&
           ZozCriterionAdmits(mShadingAPI, implementation.RenderAPI) &&
           ZozCriterionAdmits(mShadingAPIVersion, implementation.RenderAPIVersion);
}

bool ZozImplementationFilter::IsShadingObject(const ZozObject* object)
{
    if (!object)
        return false;
    // Environments are not accepted here although Criteria includes them, so the two cannot be
    // swapped for one another.
    const ZozClassId classId = object->GetClassId();
    return classId.Is(ZozLight::ClassId) || classId.Is(ZozSurfaceMaterial::ClassId) || classId.Is(ZozTexture::ClassId);
}

ZozCriteria ZozImplementationFilter::Criteria()
{
    return ZozCriteria::ObjectType(ZozLight::ClassId) || ZozCriteria::ObjectType(ZozSurfaceMaterial::ClassId) ||
           ZozCriteria::ObjectType(ZozTexture::ClassId) || ZozCriteria::ObjectType(ZozEnvironment::ClassId);
}

void ZozFillImplementationFilterServices(ZozObjectServices& services)
{
    // The lambda captures nothing: the filter arrives with each call, so one table entry serves
    // them all.
    services.mImplementationFilterAccepts = [](const ZozImplementationFilter& filter, ZozObject& implementation) {
        return filter.Match(&implementation);
    };
}

} // namespace zudavi
