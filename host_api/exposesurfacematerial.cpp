#include "host_api/exposesurfacematerial.h"

ExposeSurfaceMaterial::ExposeSurfaceMaterial(ExposeScene* scene, zudavi::ZozSurfaceMaterial* material)
    : ExposeBase(scene), _material(material)
{
}
