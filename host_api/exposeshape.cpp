#include "host_api/exposeshape.h"

#include <cstdio>

ExposeShape::ExposeShape(ExposeScene* scene, zudavi::ZozShape* shape) : ExposeBase(scene), _shape(shape)
{
    if (!shape)
        std::printf("Error: ExposeShape::ExposeShape shape is null\n");
}
