#pragma once
// The "Material" record's body as the generations that keep one record per object read it: the version, the
// shading model, the material made for it (a reference's clone, a registered definition class, or by model),
// its properties, and the legacy values of an old Lambert material.

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozsurfacematerial.h"

namespace zudavi {

class ZozManager;

// Where the generations make their materials differently.
struct ZozMaterialRules
{
    // A reference's clone takes the record's name as its initial name too.
    bool mCloneTakesInitialName;
    // A model that is neither Phong, Blinn nor Lambert may name a registered material class.
    bool mModelMayNameClass;
};

// The material for a record of that name and model; null when none could be made.
ZozSurfaceMaterial* ZozMakeSurfaceMaterial(ZozManager& manager, const char* name, const ZozString& model,
                                           ZozSurfaceMaterial* reference, const ZozMaterialRules& rules);

// "Version" (before the material is made, so that the legacy values can follow it) and the shading model the
// subtype gives, or "ShadingModel" when the subtype is empty.
int ZozReadMaterialHeader(ZozIO& io, const char* subtype, ZozString& model);
// After the material is made: "MultiLayer".
void ZozReadMaterialMultiLayer(ZozIO& io, ZozSurfaceMaterial& material);
// After the property block: an old Lambert material takes its values from their legacy properties.
void ZozFinishLegacyMaterial(ZozSurfaceMaterial& material, int version);

// The whole body into a new material; null when none could be made.
template <typename Reader>
ZozSurfaceMaterial* ZozReadMaterialRecord(Reader& reader, const char* name, const char* subtype,
                                          ZozSurfaceMaterial* reference, const ZozMaterialRules& rules)
{
    ZozIO& io = *reader.mIO;
    ZozString model;
    const int version = ZozReadMaterialHeader(io, subtype, model);
    ZozSurfaceMaterial* material = ZozMakeSurfaceMaterial(reader.mManager, name ? name : "", model, reference, rules);
    if (!material)
        return nullptr;
    ZozReadMaterialMultiLayer(io, *material);
    reader.ReadPropertiesAndFlags(*material);
    ZozFinishLegacyMaterial(*material, version);
    return material;
}

} // namespace zudavi
