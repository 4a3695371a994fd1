// "Shape" records: each becomes a target shape on a channel of one blend shape made for the geometry. A shape
// holds the base's points moved by the offsets of the points it lists; a mesh's shape also its normals.

#include <vector>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozshapechannelread.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi {

// Gives a geometry one blend shape and fills a target shape on it for each shape record the shared
// record reader hands back. ReadShape does the filling: it reads the index list first, copies the
// base's points, then adds position offsets and, for a mesh, normal offsets through that same
// list. Bad indices or counts set mStatus but do not stop the read, so the shape still ends up
// with the base's points.
bool ZozReaderZoz5::ReadGeometryShapes(ZozGeometry& geometry)
{
    ZozIO& io = *mIO;
    if (!GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|Shape", true))
        return true;
    ZozBlendShape* blendShape = ZozNewBlendShapeFor(mManager, geometry);
    if (!blendShape)
        return false;
    return ZozReadShapeRecords(
        io, mManager, *blendShape, [](const ZozString&, int) { return ZozString(); },
        [&](ZozShape& shape) { ReadShape(shape, geometry); });
}

bool ZozReaderZoz5::ReadShape(ZozShape& shape, ZozGeometry& base)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBlockBegin())
        return true;
    const int points = base.GetControlPointsCount();
    std::vector<int> indices;
    if (io.FieldReadBegin("Indexes")) {
        const int n = io.FieldReadGetCount();
        indices.reserve(size_t(n > 0 ? n : 0));
        bool bad = false;
        for (int i = 0; i < n; ++i) {
            const int v = io.FieldReadI();
            bad = bad || v < 0 || v >= points;
            // A bad index is stored as 0 rather than dropped, because the entry's place in the
            // list pairs it with its offset. With 4 points, the list 2, 9, 1 becomes 2, 0, 1, and
            // the third offset still reaches point 1.
            indices.push_back(v >= 0 && v < points ? v : 0);
        }
        io.FieldReadEnd();
        if (bad)
            mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", "Invalid parameter while reading shape indices");
    }

    shape.SetControlPointCount(points);
    ZozVector4* target = shape.GetControlPoints();
    const ZozVector4* source = base.GetControlPoints();
    // Offsets are added to this copy, so points that no index names stay where the base has them.
    for (int i = 0; target && source && i < points; ++i)
        target[i] = source[i];
    if (io.FieldReadBegin("Vertices")) {
        int n = io.FieldReadGetCount() / 3;
        if (shape.GetControlPointsCount() < n) {
            mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", "Invalid shape control points size");
            n = shape.GetControlPointsCount();
        }
        // Both limits must hold before the loop, which uses indices[i] unchecked. Twelve values
        // make 4 offsets; with only 3 indices, n drops to 3.
        if (int(indices.size()) < n) {
            mStatus.SetCode(ZozStatus::eInvalidParameter, "%s",
                            "Invalid shape control points size greater than indices array");
            n = int(indices.size());
        }
        for (int i = 0; target && i < n; ++i) {
            double offset[3];
            io.FieldRead3D(offset);
            for (int k = 0; k < 3; ++k)
                target[indices[size_t(i)]].mData[k] += offset[k];
        }
        io.FieldReadEnd();
    }

    if (base.GetAttributeType() == ZozNodeAttribute::eMesh &&
        GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|LayerElementNormal", true)) {
        if (shape.GetLayerCount() == 0)
            shape.CreateLayer();
        ZozLayer* layer = shape.GetLayer(0);
        const ZozLayer* baseLayer = base.GetLayer(0);
        const ZozLayerElementNormal* baseNormals = baseLayer ? baseLayer->GetNormals() : nullptr;
        // The field is opened before the element is chosen, since its presence alone is reason
        // enough to create one when the base has no normals.
        const bool offsets = io.FieldReadBegin("Normals");
        // The offsets apply to the base's normals: the shape takes a normal element holding them.
        ZozLayerElementNormal* normals = layer->GetNormals();
        if (!normals && (baseNormals || offsets))
            normals = static_cast<ZozLayerElementNormal*>(layer->CreateLayerElementOfType(ZozLayerElement::eNormal));
        if (normals) {
            normals->SetMappingMode(ZozLayerElement::eByControlPoint);
            normals->SetReferenceMode(ZozLayerElement::eDirect);
            ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
            // Taking the whole base array first leaves unlisted normals equal to the base's.
            if (baseNormals)
                direct = baseNormals->GetDirectArray();
            else if (direct.GetCount() == 0 && points > 0)
                direct.SetCount(points);
        }
        if (offsets) {
            const int n = io.FieldReadGetCount() / 3;
            const int count = normals ? normals->GetDirectArray().GetCount() : 0;
            for (int i = 0; i < n && i < int(indices.size()); ++i) {
                double offset[3];
                // The triple is read before the range test, so a skipped index still moves the
                // read on to the next offset. Without a normal element count is 0 and each offset
                // is skipped this way.
                io.FieldRead3D(offset);
                const int at = indices[size_t(i)];
                if (at >= count)
                    continue;
                ZozVector4 normal = normals->GetDirectArray().GetAt(at);
                for (int k = 0; k < 3; ++k)
                    normal.mData[k] += offset[k];
                normals->GetDirectArray().SetAt(at, normal);
            }
            io.FieldReadEnd();
        }
    }
    io.FieldReadBlockEnd();
    return true;
}

} // namespace zudavi
