// The records every geometry of this generation carries (materials, textures, links, shapes, texture layers),
// NURBS and patches, and the shape names of this generation, given to shapes and their curve nodes for the
// length of a write. Lists go out as runs of scalar values: the layout has no array records.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozclustermatriceswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozshaperecordwriter.h"
#include "zudavi/fileio/zozsurfacegridwriter.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

using E = ZozLayerElement;

template <typename T> ZozLayerElementArrayTemplate<T>* Zoz5GWDirect(ZozLayerElementTemplate<T>* element)
{
    return element ? element->FindDirectArray() : nullptr;
}

// Sixteen values, row after row (row 3 holds the translation).
void Zoz5GWWriteMatrix(ZozIO& io, const char* name, const ZozAMatrix& matrix)
{
    io.FieldWriteBegin(name);
    io.FieldWriteRunD(16, static_cast<const double*>(matrix));
    io.FieldWriteEnd();
}

void Zoz5GWMovedIndices(const ZozVector4* first, const ZozVector4* second, int count, std::vector<int>& indices)
{
    for (int i = 0; first && second && i < count; ++i)
        if (ZozShapePointMoved(first[i], second[i]))
            indices.push_back(i);
}

// The first normal element's normals when it maps by control point, directly, one per point of the geometry.
ZozLayerElementArrayTemplate<ZozVector4>* Zoz5GWPointNormals(ZozGeometryBase& geometry)
{
    ZozLayer* layer = geometry.GetLayer(0, E::eNormal);
    ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals || normals->GetMappingMode() != E::eByControlPoint || normals->GetReferenceMode() != E::eDirect)
        return nullptr;
    auto* direct = Zoz5GWDirect(normals);
    return direct && direct->GetCount() == geometry.GetControlPointsCount() ? direct : nullptr;
}

// As many knots as the counts and orders ask for; those an order set later left unallocated go out as 0, so
// that the record still matches its "Dimensions" and "NurbOrder".
void Zoz5GWWriteKnots(ZozIO& io, const char* name, int count, int readable, const double* knots)
{
    io.FieldWriteBegin(name);
    io.FieldWriteRunD(knots ? readable : 0, knots);
    for (int i = knots ? readable : 0; i < count; ++i)
        io.FieldWriteD(0.0);
    io.FieldWriteEnd();
}

// The nodes of the tree, each after every node below it.
std::vector<ZozNode*> Zoz5GWNodesBottomUp(ZozNode* root)
{
    std::vector<ZozNode*> order;
    std::vector<ZozNode*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        ZozNode* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (ZozNode* child = node->GetChild(i))
                pending.push_back(child);
    }
    return std::vector<ZozNode*>(order.rbegin(), order.rend());
}

std::vector<ZozString> Zoz5GWStackNames(ZozScene& scene)
{
    std::vector<ZozString> names;
    const ZozCriteria stacks = ZozCriteria::ObjectType(ZozAnimStack::ClassId);
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(stacks); i < count; ++i)
        if (ZozObject* stack = scene.mRootProperty.GetSrcObject(stacks, i))
            names.emplace_back(stack->GetName());
    return names;
}

} // namespace

bool ZozWriterZoz5::WriteGeometry(ZozGeometry& geometry)
{
    return WriteGeometry(geometry, geometry);
}

bool ZozWriterZoz5::WriteGeometry(ZozGeometry& geometry, ZozGeometry& holder)
{
    for (int i = 0, count = holder.GMC(0, nullptr); i < count; ++i)
        if (ZozSurfaceMaterial* material = holder.GM(i, 0, nullptr))
            WriteSurfaceMaterial(*material);

    for (int l = 0, layers = geometry.GetLayerCount(); l < layers; ++l) {
        ZozLayer* layer = geometry.GetLayer(l);
        if (!Zoz5GWDirect(layer ? layer->GetTextures(E::eTextureDiffuse) : nullptr))
            continue;
        for (int a = 0, count = geometry.GTC(unsigned(l), E::eTextureDiffuse); a < count; ++a) {
            ZozTexture* texture = geometry.GT(a, unsigned(l), E::eTextureDiffuse);
            // Only file textures have a record in this layout.
            if (texture && texture->GetRuntimeClassId().Is(ZozFileTexture::ClassId))
                WriteTexture(*static_cast<ZozFileTexture*>(texture));
        }
    }

    if (geometry.GetDeformerCount(ZozDeformer::eSkin) > 0)
        if (auto* skin = static_cast<ZozSkin*>(geometry.GetDeformer(0, ZozDeformer::eSkin)))
            for (int c = 0; c < skin->GetClusterCount(); ++c)
                if (ZozCluster* cluster = skin->GetCluster(c))
                    WriteLink(*cluster);

    if (geometry.GetDeformerCount(ZozDeformer::eBlendShape) > 0)
        if (auto* blendShape = static_cast<ZozBlendShape*>(geometry.GetDeformer(0, ZozDeformer::eBlendShape)))
            for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
                ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                // Only the first target of each channel: in-between shapes have no place in this layout.
                if (ZozShape* shape = channel ? channel->GetTargetShape(0) : nullptr)
                    WriteShape(*shape, ZozString(shape->GetName()), geometry);
            }

    WriteGeometryLayer(geometry);
    return true;
}

bool ZozWriterZoz5::WriteNurb(ZozNurbs& source)
{
    // A NURBS asking for flipped U and V or flipped links is written as a flipped working copy, made with the
    // writer's manager and destroyed once written; when the converter refuses, the NURBS itself is written.
    struct Flipped
    {
        ZozNurbs* mCopy = nullptr;
        ~Flipped()
        {
            if (!mCopy)
                return;
            // The copy's deformers are clones of its own. Destroying it takes its skins with their clusters and
            // its blend shapes, but would leave the blend shapes' channels and shapes behind in the manager.
            std::vector<ZozObject*> owned;
            for (int b = 0; b < mCopy->GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
                auto* blendShape = static_cast<ZozBlendShape*>(mCopy->GetDeformer(b, ZozDeformer::eBlendShape));
                for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
                    ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                    for (int t = 0; channel && t < channel->GetTargetShapeCount(); ++t)
                        owned.push_back(channel->GetTargetShape(t));
                    owned.push_back(channel);
                }
            }
            mCopy->Destroy();
            for (size_t i = 0; i < owned.size(); ++i)
                if (owned[i] && std::find(owned.begin(), owned.begin() + long(i), owned[i]) == owned.begin() + long(i))
                    owned[i]->Destroy();
        }
    } flipped;
    if (source.GetApplyFlipUV() || source.GetApplyFlipLinks())
        flipped.mCopy =
            ZozGeometryConverter(&mManager).FlipNurbs(&source, source.GetApplyFlipUV(), source.GetApplyFlipLinks());
    ZozNurbs& nurbs = flipped.mCopy ? *flipped.mCopy : source;
    // Without points nothing at all: such a model reads back as an empty mesh.
    if (nurbs.GetControlPointsCount() <= 0)
        return true;
    mIO->FieldWriteS("Type", "Nurb");
    // The copy belongs to no node: the node's materials are the source's.
    WriteGeometry(nurbs, source);
    mIO->FieldWriteI("NurbVersion", 100);
    ZozWriteSurfaceGridFrame(*mIO, nurbs, "NurbOrder");
    WriteControlPoints("Points", nurbs, true);
    mIO->FieldWriteBegin("MultiplicityU");
    mIO->FieldWriteRunI(nurbs.GetUCount(), nurbs.GetUMultiplicityVector());
    mIO->FieldWriteEnd();
    mIO->FieldWriteBegin("MultiplicityV");
    mIO->FieldWriteRunI(nurbs.GetVCount(), nurbs.GetVMultiplicityVector());
    mIO->FieldWriteEnd();
    Zoz5GWWriteKnots(*mIO, "KnotVectorU", nurbs.GetUKnotCount(), nurbs.GetUKnotReadableCount(), nurbs.GetUKnotVector());
    Zoz5GWWriteKnots(*mIO, "KnotVectorV", nurbs.GetVKnotCount(), nurbs.GetVKnotReadableCount(), nurbs.GetVKnotVector());
    mIO->FieldWriteI("Materials", source.GMC(0, nullptr));
    return true;
}

bool ZozWriterZoz5::WritePatchType(ZozPatch& /*patch*/, int type)
{
    if (const char* word = ZozPatchTypeWord(type))
        mIO->FieldWriteS(word);
    return true;
}

bool ZozWriterZoz5::WritePatch(ZozPatch& patch)
{
    if (patch.GetControlPointsCount() <= 0)
        return true;
    mIO->FieldWriteS("Type", "Patch");
    WriteGeometry(patch);
    mIO->FieldWriteI("PatchVersion", 100);
    ZozWritePatchGridFrame(*mIO, patch);
    WriteControlPoints("Points", patch, false);
    mIO->FieldWriteI("Materials", patch.GMC(0, nullptr));
    return true;
}

void ZozWriterZoz5::FindShapeValidIndices(const ZozArray<ZozVector4>& first, const ZozArray<ZozVector4>& second,
                                          ZozArray<int>& indices)
{
    std::vector<int> moved;
    const int count = first.GetCount() < second.GetCount() ? first.GetCount() : second.GetCount();
    Zoz5GWMovedIndices(first.GetArray(), second.GetArray(), count, moved);
    for (const int index : moved)
        indices.Add(index);
}

bool ZozWriterZoz5::WriteShape(ZozShape& shape, ZozString name, ZozGeometry& base)
{
    ZozAMatrix pivot;
    base.GetPivot(pivot);
    const bool identity = pivot == ZozAMatrix();
    const int baseCount = base.GetControlPointsCount();
    const ZozVector4* basePoints = base.GetControlPoints();
    const ZozVector4* shapePoints = shape.GetControlPoints();

    std::vector<int> indices;
    if (baseCount == shape.GetControlPointsCount())
        Zoz5GWMovedIndices(shapePoints, basePoints, baseCount, indices);
    // Nothing moved, or the shape does not match its base: one zero offset at point 0.
    const bool valid = !indices.empty();
    if (!valid)
        indices.assign(1, 0);
    const size_t n = indices.size();

    std::vector<double> offsets(n * 3, 0.0);
    for (size_t k = 0; valid && k < n; ++k)
        ZozShapeOffset(pivot, identity, shapePoints[indices[k]], basePoints[indices[k]], &offsets[k * 3]);

    ZozBeginShapeRecord(*mIO, name, int(n), indices.data(), offsets.data());

    if (base.GetAttributeType() == ZozNodeAttribute::eMesh) {
        std::vector<double> normals(n * 3, 0.0);
        ZozLayerElementArrayTemplate<ZozVector4>* baseArray = Zoz5GWPointNormals(base);
        ZozLayerElementArrayTemplate<ZozVector4>* shapeArray = baseArray ? Zoz5GWPointNormals(shape) : nullptr;
        ZozVector4* b =
            shapeArray && baseArray->GetCount() > 0 ? baseArray->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        ZozVector4* s =
            b && shapeArray->GetCount() > 0 ? shapeArray->GetLocked(ZozLayerElementArray::eReadLock) : nullptr;
        if (b && s) {
            const int baseNormals = baseArray->GetCount();
            const int shapeNormals = shapeArray->GetCount();
            for (size_t k = 0; k < n; ++k)
                if (indices[k] < baseNormals && indices[k] < shapeNormals)
                    ZozShapeOffset(pivot, identity, s[indices[k]], b[indices[k]], &normals[k * 3]);
        }
        if (s)
            shapeArray->Release(&s);
        if (b)
            baseArray->Release(&b);
        ZozWriteShapeNormals(*mIO, int(n), normals.data());
    }
    ZozEndShapeRecord(*mIO);
    return true;
}

bool ZozWriterZoz5::WriteLink(ZozCluster& cluster)
{
    ZozNode* link = cluster.GetLink();
    if (!link)
        return false;
    cluster.SetLinkName(link->GetName());
    mIO->FieldWriteBegin("Link");
    mIO->FieldWriteS(link->GetName());
    mIO->FieldWriteBlockBegin();
    const ZozCluster::ELinkMode mode = cluster.GetLinkMode();
    if (mode == ZozCluster::eAdditive || mode == ZozCluster::eTotalOne)
        mIO->FieldWriteS("Mode", ZozCluster::sLinkModeWords[mode]);
    mIO->FieldWriteBegin("UserData");
    mIO->FieldWriteS(cluster.GetUserDataID());
    mIO->FieldWriteS(cluster.GetUserData());
    mIO->FieldWriteEnd();
    const int count = cluster.GetControlPointIndicesCount();
    mIO->FieldWriteBegin("Indexes");
    mIO->FieldWriteRunI(count, cluster.GetControlPointIndices());
    mIO->FieldWriteEnd();
    mIO->FieldWriteBegin("Weights");
    mIO->FieldWriteRunD(count, cluster.GetControlPointWeights());
    mIO->FieldWriteEnd();
    ZozWriteClusterMatrices(*mIO, cluster, {&Zoz5GWWriteMatrix, cluster.GetAssociateModel() != nullptr, true});
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

void ZozWriterZoz5::ConvertShapeNamesToV5Format(ZozNode* root)
{
    for (ZozNode* node : Zoz5GWNodesBottomUp(root)) {
        ZozGeometry* geometry = node->GetGeometry();
        if (!geometry)
            continue;
        geometry->ClearTemporaryShapeNames();
        if (ZozScene* scene = node->GetScene())
            for (const ZozString& take : Zoz5GWStackNames(*scene))
                geometry->ConvertShapeNamesToV5Format(take);
    }
}

void ZozWriterZoz5::RevertShapeNamesToV6Format(ZozNode* root)
{
    for (ZozNode* node : Zoz5GWNodesBottomUp(root)) {
        ZozGeometry* geometry = node->GetGeometry();
        if (!geometry)
            continue;
        if (ZozScene* scene = node->GetScene())
            for (const ZozString& take : Zoz5GWStackNames(*scene))
                geometry->RevertShapeNamesToV6Format(take);
        geometry->ClearTemporaryShapeNames();
    }
}

} // namespace zudavi
