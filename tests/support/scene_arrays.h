/*
 * Flattens a manager's mesh and cluster data into one string that tests can compare directly.
 * SceneArrays walks the objects by index and passes raw arrays to AppendArrayBytes, which frames
 * them with a tag and a size in bytes. Layer elements go through AppendElement and AppendArray,
 * which hold a read lock while the bytes are copied. Objects of other classes add nothing, so a
 * difference in them does not show. The bytes follow the memory layout of the build, so the string
 * is for comparing, not for storing.
 */
#pragma once
// The arrays a read put into a manager's objects, as one byte string: for every mesh its control points, corners,
// polygons and edges and its layers' normals, binormals, tangents, colours, UVs, smoothing and material indices;
// for every cluster its indices and weights. Two reads whose strings are equal made the same arrays, byte for
// byte, in objects of the same names, in the same order.

#include <cstring>
#include <string>

#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi_test {

// Three int corners of four bytes each come out as corners:12= followed by twelve raw bytes and a
// semicolon. The size in front keeps neighbouring arrays apart even when the data itself holds a
// semicolon or a zero byte. For a null pointer the given size is still written, with no bytes
// after it.
inline void AppendArrayBytes(std::string& out, const char* tag, const void* data, size_t bytes)
{
    out += tag;
    out += ':';
    out += std::to_string(bytes);
    out += '=';
    if (data && bytes)
        out.append(static_cast<const char*>(data), bytes);
    out += ';';
}

template <typename T>
void AppendArray(std::string& out, const char* tag, zudavi::ZozLayerElementArrayTemplate<T>& array)
{
    // A null result is written as size 0 and is not released; otherwise the lock lasts until the
    // bytes have been copied.
    T* data = array.GetLocked(zudavi::ZozLayerElementArray::eReadLock);
    AppendArrayBytes(out, tag, data, data ? size_t(array.GetCount()) * sizeof(T) : 0);
    if (data)
        array.Release(&data);
}

template <typename T> void AppendElement(std::string& out, const char* tag, zudavi::ZozLayerElementTemplate<T>* element)
{
    out += tag;
    // A missing element gives normals-; while one with two empty arrays gives normalsd:0=;i:0=; so
    // the two cases stay distinct.
    if (!element) {
        out += "-;";
        return;
    }
    AppendArray(out, "d", element->GetDirectArray());
    AppendArray(out, "i", element->GetIndexArray());
}

inline std::string SceneArrays(zudavi::ZozManager& manager)
{
    using namespace zudavi;
    std::string out;
    for (int i = 0; i < manager.GetObjectCount(); ++i) {
        ZozObject* object = manager.GetObject(i);
        if (object->GetClassId().Is(ZozMesh::ClassId)) {
            ZozMesh* mesh = static_cast<ZozMesh*>(object);
            out += "mesh ";
            out += mesh->GetName();
            AppendArrayBytes(out, "points", mesh->GetControlPoints(),
                             size_t(mesh->GetControlPointsCount()) * sizeof(ZozVector4));
            AppendArrayBytes(out, "corners", mesh->GetPolygonVertices(),
                             size_t(mesh->GetPolygonVertexCount()) * sizeof(int));
            out += "polygons " + std::to_string(mesh->GetPolygonCount()) + ";";
            AppendArrayBytes(out, "records", mesh->GetPolygonDefs(),
                             size_t(mesh->GetPolygonCount()) * sizeof(ZozMesh::PolygonDef));
            AppendArrayBytes(out, "edges", mesh->GetMeshEdgeArray(), size_t(mesh->GetMeshEdgeCount()) * sizeof(int));
            for (int l = 0; l < mesh->GetLayerCount(); ++l) {
                ZozLayer* layer = mesh->GetLayer(l);
                AppendElement(out, "normals", static_cast<ZozLayerElementTemplate<ZozVector4>*>(layer->GetNormals()));
                AppendElement(out, "binormals",
                              static_cast<ZozLayerElementTemplate<ZozVector4>*>(layer->GetBinormals()));
                AppendElement(out, "tangents", static_cast<ZozLayerElementTemplate<ZozVector4>*>(layer->GetTangents()));
                AppendElement(out, "colors", static_cast<ZozLayerElementTemplate<ZozColor>*>(layer->GetVertexColors()));
                AppendElement(
                    out, "uv",
                    static_cast<ZozLayerElementTemplate<ZozVector2>*>(layer->GetUVs(ZozLayerElement::eTextureDiffuse)));
                AppendElement(out, "smoothing", static_cast<ZozLayerElementTemplate<int>*>(layer->GetSmoothing()));
                ZozLayerElementMaterial* materials = layer->GetMaterials();
                out += "materials";
                // The direct array is left out because it holds pointers to materials, and those
                // can differ between two reads that made equal scenes.
                if (materials)
                    AppendArray(out, "i", materials->GetIndexArray());
                out += ';';
            }
        } else if (object->GetClassId().Is(ZozCluster::ClassId)) {
            ZozCluster* cluster = static_cast<ZozCluster*>(object);
            // Indices and weights run in parallel, so one count sizes both arrays.
            const size_t n = size_t(cluster->GetControlPointIndicesCount());
            out += "cluster ";
            out += cluster->GetName();
            AppendArrayBytes(out, "indices", cluster->GetControlPointIndices(), n * sizeof(int));
            AppendArrayBytes(out, "weights", cluster->GetControlPointWeights(), n * sizeof(double));
        }
    }
    return out;
}

} // namespace zudavi_test
