#include "host_api/exposelayerelementmaterial.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/hostguard.h"
#include "host_api/tolvane.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;

namespace {

// This class's lines carry no line end.
bool MaterialElementPresent(const char* method, const ZozLayerElementMaterial* element)
{
    if (element)
        return true;
    std::printf("ERROR:: ExposeLayerElementMaterial::%s _elementMaterial is null", method);
    return false;
}

// Made before the wrapper's members, so that the constructor itself cannot throw after the wrapper joined its
// scene handle's list: an element that cannot be made leaves a handle without element.
ZozLayerElementMaterial* MaterialElementMade(ZozMesh* mesh, const char* name) noexcept
{
    if (!mesh) {
        ExposeLayerElementMaterial::PrintNoMesh();
        return nullptr;
    }
    try {
        return ZozLayerElementMaterial::Create(mesh, name ? name : "");
    } catch (...) {
        std::printf("ERROR:: ExposeLayerElementMaterial::ExposeLayerElementMaterial element not made");
        return nullptr;
    }
}

} // namespace

ExposeLayerElementMaterial::ExposeLayerElementMaterial(ExposeContext* scene, ZozMesh* mesh, const char* name)
    : ExposeBase(scene, eExposeElementMaterial), _elementMaterial(scene, MaterialElementMade(mesh, name), mesh)
{
}

void ExposeLayerElementMaterial::PrintNoMesh()
{
    std::printf("ERROR:: ExposeLayerElementMaterial::ExposeLayerElementMaterial meshPtr is null");
}

void ExposeLayerElementMaterial::SetMappingMode(int mode)
{
    if (!MaterialElementPresent("SetMappingMode", _elementMaterial))
        return;
    _elementMaterial->SetMappingMode(ZozLayerElement::EMappingMode(mode));
}

void ExposeLayerElementMaterial::SetReferenceMode(int mode)
{
    if (!MaterialElementPresent("SetReferenceMode", _elementMaterial))
        return;
    _elementMaterial->SetReferenceMode(ZozLayerElement::EReferenceMode(mode));
}

void ExposeLayerElementMaterial::AddToIndexArray(int materialIndex)
{
    if (!MaterialElementPresent("AddToIndexArray", _elementMaterial))
        return;
    _elementMaterial->GetIndexArray().Add(materialIndex);
}

// The C functions: each forwards to one method behind the exception barrier; a null handle prints the line of
// a handle without element.

extern "C" {

void ExposeElementMaterial_SetMappingMode(ExposeLayerElementMaterial* material, int mode)
{
    TolvaneGuardedVoid("ExposeElementMaterial_SetMappingMode", [&] {
        if (MaterialElementPresent("SetMappingMode",
                                   ExposeLive(material) ? material->GetLayerElementMaterialPtr() : nullptr))
            material->SetMappingMode(mode);
    });
}

void ExposeElementMaterial_SetReferenceMode(ExposeLayerElementMaterial* material, int mode)
{
    TolvaneGuardedVoid("ExposeElementMaterial_SetReferenceMode", [&] {
        if (MaterialElementPresent("SetReferenceMode",
                                   ExposeLive(material) ? material->GetLayerElementMaterialPtr() : nullptr))
            material->SetReferenceMode(mode);
    });
}

void ExposeElementMaterial_AddToIndexArray(ExposeLayerElementMaterial* material, int materialIndex)
{
    TolvaneGuardedVoid("ExposeElementMaterial_AddToIndexArray", [&] {
        if (MaterialElementPresent("AddToIndexArray",
                                   ExposeLive(material) ? material->GetLayerElementMaterialPtr() : nullptr))
            material->AddToIndexArray(materialIndex);
    });
}

} // extern "C"
