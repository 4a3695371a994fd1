// The parts of a ZOZ 6 geometry block besides its own fields and layer elements: the legacy "Link" influences
// older files keep inside the geometry, the "Shape" targets rebuilt from their offsets into blend-shape channels,
// and the patch-type words and weighted maps of the writer's records.

#include <memory>

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/fileio/zozpatchtype.h"
#include "zudavi/fileio/zozshapechannelread.h"
#include "zudavi/fileio/zozweightedmaprecords.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

namespace {

// A record's values held whole for a pass over them after the read.
template <typename T> class Zoz6ShapesRun : public ZozIOArrayTarget
{
public:
    void* Reserve(int count) override
    {
        mValues.reset(new T[size_t(count)]);
        return mValues.get();
    }
    // The entered record's values from the cursor on; their number.
    int Read(ZozIO& io)
    {
        mCount = io.FieldReadRunInto(*this, static_cast<const T*>(nullptr));
        return mCount;
    }
    const T* Values() const { return mValues.get(); }
    int Count() const { return mCount; }

private:
    std::unique_ptr<T[]> mValues;
    int mCount = 0;
};

ZozLegacyLinkRules Zoz6ShapesLinkRules(ZozStatus& status, int points)
{
    ZozLegacyLinkRules rules;
    // Only a skin the read makes takes the clusters; the matrices are multiplied from the values read.
    rules.mStripPrefix = false;
    rules.mReuseSkin = false;
    rules.mAffineAssociate = false;
    rules.mPointCount = points;
    rules.mStatus = &status;
    return rules;
}

// The element's normals; null when it has no direct array (the accessor's throw stays inside the read).
ZozLayerElementArrayTemplate<ZozVector4>* Zoz6ShapesNormalValues(ZozLayerElementNormal* element)
{
    return element ? element->FindDirectArray() : nullptr;
}

} // namespace

bool ZozReaderZoz6_Impl::ReadGeometryLinks(ZozGeometry& geometry)
{
    if (!GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Link", true))
        return true;
    // Deformers index the control points with the influences: a value outside them is read as 0.
    return ZozReadLegacyGeometryLinks(*mIO, mManager, geometry,
                                      Zoz6ShapesLinkRules(mStatus, geometry.GetControlPointsCount()));
}

bool ZozReaderZoz6_Impl::ReadLink(ZozCluster& cluster)
{
    return ZozReadLegacyLink(*mIO, cluster, Zoz6ShapesLinkRules(mStatus, -1));
}

bool ZozReaderZoz6_Impl::ReadGeometryShapes(ZozGeometry& geometry)
{
    ZozIO& io = *mIO;
    if (!GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Shape", true))
        return true;
    ZozBlendShape* blendShape = ZozNewBlendShapeFor(mManager, geometry);
    if (!blendShape)
        return false;
    ZozString blendShapeName;
    // "Blend.Channel": the first record names the blend shape.
    auto channelOf = [&blendShapeName](const ZozString& name, int record) {
        const int dot = name.ReverseFind('.');
        if (record == 0 && dot >= 0)
            blendShapeName = name.Left(size_t(dot));
        return dot >= 0 ? name.Mid(size_t(dot) + 1) : name;
    };
    if (!ZozReadShapeRecords(io, mManager, *blendShape, channelOf,
                             [&](ZozShape& shape) { ReadShape(shape, geometry); }))
        return false;
    blendShape->SetName(blendShapeName.Buffer());
    if (blendShape->GetBlendShapeChannelCount() == 0)
        blendShape->Destroy();
    return true;
}

bool ZozReaderZoz6_Impl::ReadShape(ZozShape& shape, ZozGeometry& geometry)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBlockBegin())
        return true;
    const int points = geometry.GetControlPointsCount();

    Zoz6ShapesRun<int> indices;
    if (io.FieldReadBegin("Indexes")) {
        indices.Read(io);
        int* values = const_cast<int*>(indices.Values());
        bool bad = false;
        for (int i = 0; i < indices.Count(); ++i)
            if (values[i] < 0 || values[i] >= points) {
                values[i] = 0;
                bad = true;
            }
        if (bad)
            mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                            "Bad value in array (Shape) would cause an out of bounds access");
        io.FieldReadEnd();
    }

    if (io.FieldReadBegin("Vertices")) {
        if (static_cast<ZozGeometryBase*>(&shape) != static_cast<ZozGeometryBase*>(&geometry)) {
            shape.SetControlPointCount(points);
            ZozVector4* target = shape.GetControlPoints();
            const ZozVector4* source = geometry.GetControlPoints();
            for (int i = 0; target && source && i < points; ++i)
                target[i] = source[i];
        }
        Zoz6ShapesRun<double> offsets;
        int n = offsets.Read(io) / 3;
        const int shapePoints = shape.GetControlPointsCount();
        if (shapePoints <= 0 || n > shapePoints) {
            mStatus.SetCode(ZozStatus::eInvalidParameter, "%s",
                            "[Shape] Bad number of elements in array (Control Points)");
            n = shapePoints > 0 ? shapePoints : 0;
        }
        if (n > indices.Count()) {
            mStatus.SetCode(ZozStatus::eInvalidParameter, "%s",
                            "[Shape] Bad number of elements in array (Control Points)");
            n = indices.Count();
        }
        ZozVector4* target = shape.GetControlPoints();
        // Every index is below the base's point count, which the shape's points copy.
        for (int i = 0; target && i < n; ++i) {
            const int at = indices.Values()[i];
            if (at >= shapePoints)
                continue;
            for (int c = 0; c < 3; ++c)
                target[at].mData[c] += offsets.Values()[size_t(i) * 3 + size_t(c)];
        }
        io.FieldReadEnd();
    }

    if (geometry.GetAttributeType() == ZozNodeAttribute::eMesh &&
        GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|LayerElementNormal", true)) {
        if (shape.GetLayerCount() == 0)
            shape.CreateLayer();
        ZozLayer* layer = shape.GetLayer(0);
        ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        if (layer && !normals) {
            normals = ZozLayerElementNormal::Create(&shape, "");
            layer->SetNormals(normals);
        }
        auto* values = Zoz6ShapesNormalValues(normals);
        if (normals) {
            normals->SetMappingMode(ZozLayerElement::eByControlPoint);
            normals->SetReferenceMode(ZozLayerElement::eDirect);
        }
        ZozLayer* baseLayer = geometry.GetLayer(0);
        auto* baseValues = Zoz6ShapesNormalValues(baseLayer ? baseLayer->GetNormals() : nullptr);
        if (values && baseValues && values != baseValues)
            *values = *baseValues;
        if (values && values->GetCount() > 0 && io.FieldReadBegin("Normals")) {
            Zoz6ShapesRun<double> offsets;
            const int n = offsets.Read(io) / 3;
            const int count = values->GetCount();
            // An offset without its index, or at a normal the element lacks, is not applied.
            for (int i = 0; i < n && i < indices.Count(); ++i) {
                const int at = indices.Values()[i];
                if (at < 0 || at >= count)
                    continue;
                ZozVector4 normal = values->GetAt(at);
                for (int c = 0; c < 3; ++c)
                    normal.mData[c] += offsets.Values()[size_t(i) * 3 + size_t(c)];
                values->SetAt(at, normal);
            }
            io.FieldReadEnd();
        }
    }
    io.FieldReadBlockEnd();
    return true;
}

int ZozReaderZoz6_Impl::ReadPatchType(ZozPatch&)
{
    return ZozPatchTypeOf(mIO->FieldReadC());
}

bool ZozReaderZoz6_Impl::ReadGeometryWeightedMap(ZozGeometryWeightedMap& map)
{
    // This generation's map records begin with a patch's version word, which says nothing.
    mIO->FieldReadI("PatchVersion", 100);
    return ZozReadWeightedMapRecords(*mIO, map);
}

} // namespace zudavi
