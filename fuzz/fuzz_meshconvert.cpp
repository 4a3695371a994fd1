// Bytes become a mesh under a node: the first byte a point count, the next a flag byte (bit 0: the mesh gets a
// skin, bit 1: the node is turned and moved), then per polygon a size byte and that many point bytes, any of
// which may name a point outside the mesh. Point coordinates come from the bytes too, so degenerate and
// parallel triangles occur. The ray query (with and without culling) and the node box run on it and must stay
// inside their arrays.
#include <cstdint>
#include <initializer_list>

#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    static zudavi::ZozScene* scene = zudavi::ZozScene::Create(manager, "fuzz");
    if (size < 2)
        return 0;
    zudavi::ZozNode* node = zudavi::ZozNode::Create(scene, "node");
    scene->GetRootNode()->AddChild(node);
    zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(scene, "mesh");
    node->SetNodeAttribute(mesh);
    const int points = data[0] % 32;
    const uint8_t flags = data[1];
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i) {
        const uint8_t b = data[(2 + i) % size];
        mesh->SetControlPointAt(zudavi::ZozVector4((b & 3) - 1.0, ((b >> 2) & 3) - 1.0, ((b >> 4) & 3) - 1.0, 1.0), i);
    }
    if (flags & 1)
        mesh->AddDeformer(zudavi::ZozSkin::Create(scene, "skin"));
    if (flags & 2) {
        node->LclRotation.Set(zudavi::ZozDouble3(data[size - 1], 30.0, 0.0));
        node->LclTranslation.Set(zudavi::ZozDouble3(1.0, -2.0, 0.5));
    }
    size_t at = 2;
    while (at < size) {
        // Mostly triangles, so the ray query takes part.
        const int corners = data[at] & 0x80 ? data[at] % 9 : 3;
        ++at;
        mesh->BeginPolygon();
        for (int c = 0; c < corners && at < size; ++c, ++at)
            // 0xF0 and above stand for negative and far points.
            mesh->AddPolygon(data[at] >= 0xF0 ? int(data[at]) - 0x100 : data[at] % 40);
        mesh->EndPolygon();
    }

    const zudavi::ZozVector4 origin(0.1 * (data[0] % 7), 0.1 * (flags % 5), 5.0);
    const zudavi::ZozVector4 direction(0.01 * (data[size - 1] % 11) - 0.05, 0.0, -1.0);
    zudavi::ZozVector4 point, minimum, maximum, centre;
    for (const zudavi::ZozTime& time : {zudavi::ZozTime(0), zudavi::ZozTime(zudavi::ZozTime::sInfinite)}) {
        node->EvaluateRayIntersectionPoint(point, origin, direction, false, time);
        node->EvaluateRayIntersectionPoint(point, origin, direction, true, time);
        node->EvaluateGlobalBoundingBoxMinMaxCenter(minimum, maximum, centre, time);
    }
    node->Destroy(true);
    return 0;
}
