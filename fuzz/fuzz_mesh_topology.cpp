// Bytes become a mesh: the first byte a point count, then per polygon a size byte and that many point bytes, any
// of which may name a point outside the mesh. The edge, normal, tangent, removal and split operations run on it
// and must stay inside their arrays.
#include <cstdint>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zudavi::ZozManager* manager = zudavi::ZozManager::Create();
    if (size == 0)
        return 0;
    zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(manager, "fuzz");
    const int points = data[0] % 32;
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->SetControlPointAt(zudavi::ZozVector4(i % 5, (i * 7) % 3, (i * 3) % 4, 1), i);
    size_t at = 1;
    while (at < size) {
        int corners = data[at++] % 9;
        mesh->BeginPolygon();
        for (int c = 0; c < corners && at < size; ++c, ++at)
            // 0xF0 and above stand for negative and far points.
            mesh->AddPolygon(data[at] >= 0xF0 ? int(data[at]) - 0x100 : data[at] % 40);
        mesh->EndPolygon();
    }

    mesh->BuildMeshEdgeArray();
    mesh->BeginGetMeshEdgeIndexForPolygon();
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        for (int c = 0; c < mesh->GetPolygonSize(p); ++c)
            mesh->GetMeshEdgeIndexForPolygon(p, c);
    mesh->EndGetMeshEdgeIndexForPolygon();
    zudavi::ZozMesh::ComponentMap edgeToPolygon;
    zudavi::ZozMesh::ComponentMap polygonToEdge;
    mesh->ComputeComponentMaps(edgeToPolygon, polygonToEdge);
    mesh->AddMeshEdgeIndexForPolygon(0, 0);

    zudavi::ZozLayerElementSmoothing* smoothing = mesh->CreateElementSmoothing();
    smoothing->SetMappingMode(size % 2 ? zudavi::ZozLayerElement::eByEdge : zudavi::ZozLayerElement::eByPolygon);
    for (int i = 0; i < mesh->GetMeshEdgeCount(); ++i)
        smoothing->GetDirectArray().Add(int(data[i % size] & 1));
    mesh->GenerateNormals(true, false, false);
    mesh->CheckIfVertexNormalsCCW();
    zudavi::ZozLayerElementUV* uvs = mesh->CreateElementUV("map");
    uvs->SetMappingMode(zudavi::ZozLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(zudavi::ZozLayerElement::eIndexToDirect);
    uvs->GetDirectArray().Add(zudavi::ZozVector2(0.5, 0.25));
    for (int i = 0; i < mesh->GetPolygonVertexCount(); ++i)
        uvs->GetIndexArray().Add(int(data[i % size] % 3) - 1);
    mesh->GenerateTangentsData("map", true);

    mesh->SplitPoints();
    mesh->RemoveBadPolygons();
    if (mesh->GetPolygonCount() > 0)
        mesh->RemovePolygon(int(data[size - 1]) % mesh->GetPolygonCount());
    zudavi::ZozArray<int> merge;
    mesh->BuildMergeList(merge);
    mesh->Destroy();
    return 0;
}
