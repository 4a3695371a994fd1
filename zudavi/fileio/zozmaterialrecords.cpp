/*
 * Chooses and creates the material object for a stored record, and reads the parts of the body
 * that lie around its property block. The header comes first because its model selects the class.
 * The version it returns is kept until the end, when the legacy conversion works on property
 * values that must have been read by then.
 */
#include "zudavi/fileio/zozmaterialrecords.h"

#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

// Records up to this version keep a Lambert material's values in their legacy properties.
constexpr int kMaterialRecordsLegacyVersion = 101;

bool MaterialRecordsIsMaterial(const ZozObject* object)
{
    return object && object->GetClassId().Is(ZozSurfaceMaterial::ClassId);
}

// A class is made only when it is a material: a name from the file must not make any other object.
ZozSurfaceMaterial* MaterialRecordsMakeByClass(ZozManager& manager, const ZozClassId& classId, const char* name)
{
    if (!classId.Is(ZozSurfaceMaterial::ClassId))
        return nullptr;
    ZozObject* made = manager.CreateNewObjectFromClassId(classId, name);
    if (MaterialRecordsIsMaterial(made))
        return static_cast<ZozSurfaceMaterial*>(made);
    // The caller only gets null and could not dispose of the wrong object, so it is destroyed
    // here.
    if (made)
        made->Destroy();
    return nullptr;
}

} // namespace

ZozSurfaceMaterial* ZozMakeSurfaceMaterial(ZozManager& manager, const char* name, const ZozString& model,
                                           ZozSurfaceMaterial* reference, const ZozMaterialRules& rules)
{
    // A reference decides alone: the model is ignored, and a failed clone gives null rather than a
    // material made by model.
    if (reference) {
        ZozObject* clone = reference->Clone(ZozObject::eReferenceClone);
        if (MaterialRecordsIsMaterial(clone)) {
            if (rules.mCloneTakesInitialName)
                clone->SetInitialName(name);
            clone->SetName(name);
            return static_cast<ZozSurfaceMaterial*>(clone);
        }
        if (clone)
            clone->Destroy();
        return nullptr;
    }
    const ZozClassId definition = manager.FindClass("DOROSurfaceMaterialDefinition");
    // A registered definition class goes before the model, so even "Phong" then yields that class.
    if (definition.IsValid())
        return MaterialRecordsMakeByClass(manager, definition, name);
    if (model.CompareNoCase("Phong") == 0 || model.CompareNoCase("Blinn") == 0)
        return ZozSurfacePhong::Create(&manager, name);
    if (model.CompareNoCase("Lambert") == 0)
        return ZozSurfaceLambert::Create(&manager, name);
    if (rules.mModelMayNameClass) {
        const ZozClassId named = manager.FindClass(model.Buffer());
        if (named.IsValid())
            return MaterialRecordsMakeByClass(manager, named, name);
    }
    ZozSurfaceMaterial* material = ZozSurfaceMaterial::Create(&manager, name);
    // The plain material keeps the unrecognised model's name, which would otherwise be lost.
    if (material)
        material->ShadingModel.Set(model);
    return material;
}

int ZozReadMaterialHeader(ZozIO& io, const char* subtype, ZozString& model)
{
    // A record without a version counts as 100, which is within the legacy limit of 101, so a
    // Lambert read from it takes the conversion.
    const int version = io.FieldReadI("Version", 100);
    model = subtype ? subtype : "";
    if (model.IsEmpty())
        model = io.FieldReadS("ShadingModel", "Phong");
    return version;
}

void ZozReadMaterialMultiLayer(ZozIO& io, ZozSurfaceMaterial& material)
{
    material.MultiLayer.Set(io.FieldReadI("MultiLayer", 0) != 0);
}

void ZozFinishLegacyMaterial(ZozSurfaceMaterial& material, int version)
{
    if (version <= kMaterialRecordsLegacyVersion && material.GetClassId().Is(ZozSurfaceLambert::ClassId))
        ZozTakeLegacyMaterialValues(material);
}

} // namespace zudavi
