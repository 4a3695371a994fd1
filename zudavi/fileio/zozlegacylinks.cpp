// Cluster record pieces and legacy "Link" records shared by the ZOZ 5 and ZOZ 7 readers.

#include "zudavi/fileio/zozlegacylinks.h"

#include <algorithm>
#include <climits>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

// Entry 0 is not compared, since 0 is also the answer for a word that matches nothing; words[0]
// therefore acts as the default. With a count of 3, only entries 1 and 2 are tested.
int ZozWordIndexNoCase(const char* word, const char* const* words, int count)
{
    const ZozString text(word);
    for (int i = 1; i < count; ++i)
        if (text.CompareNoCase(words[i]) == 0)
            return i;
    return 0;
}

// Copies at most n numbers and returns how many it copied, leaving the rest of the destination as
// it was. A float array is widened element by element; other types are read as doubles.
int ZozCopyRecordDoubles(ZozIO& io, double* destination, int n)
{
    int count = 0;
    if (io.FieldReadGetType() == 'f') {
        const float* values = io.FieldReadArrayF(count);
        count = std::min(count, n);
        for (int i = 0; i < count; ++i)
            destination[i] = double(values[i]);
        return count;
    }
    const double* values = io.FieldReadArrayD(count);
    count = std::min(count, n);
    std::copy(values, values + count, destination);
    return count;
}

// False means the record is absent, and the matrix is then untouched.
bool ZozReadMatrixRecord(ZozIO& io, const char* name, ZozMatrix& matrix)
{
    if (!io.FieldReadBegin(name))
        return false;
    double* values = matrix;
    // Cleared first, so a record with fewer than 16 numbers leaves zeros and not old values in the
    // remaining cells.
    std::fill(values, values + 16, 0.0);
    const char type = io.FieldReadGetType();
    if (type == 'd' || type == 'a' || type == 'f') {
        ZozCopyRecordDoubles(io, values, 16);
    } else {
        // Other types are taken as a plain list of values, read one by one. The cap keeps a longer
        // record from running past the 16 cells.
        const int count = std::min(io.FieldReadGetRemain(), 16);
        for (int i = 0; i < count; ++i)
            values[i] = io.FieldReadD();
    }
    io.FieldReadEnd();
    return true;
}

// Without a Mode record the cluster gets eNormalize, but a record with an unlisted word gives mode
// 0. The index is cast straight to ELinkMode, so the order of sLinkModeWords has to match the
// enum.
void ZozReadClusterLinkMode(ZozIO& io, ZozCluster& cluster)
{
    cluster.SetLinkMode(ZozCluster::eNormalize);
    if (io.FieldReadBegin("Mode")) {
        cluster.SetLinkMode(ZozCluster::ELinkMode(ZozWordIndexNoCase(io.FieldReadS(), ZozCluster::sLinkModeWords, 3)));
        io.FieldReadEnd();
    }
}

void ZozReadClusterUserData(ZozIO& io, ZozCluster& cluster)
{
    if (!io.FieldReadBegin("UserData"))
        return;
    // Both texts stay valid while the record is open: the cluster copies them.
    const char* id = io.FieldReadS();
    const char* data = io.FieldReadS();
    cluster.SetUserData(id, data);
    io.FieldReadEnd();
}

namespace {

// Returns a string by value. The callers pass its Buffer() on directly, and that pointer is good
// only until the end of the calling statement.
ZozString LinkNodeName(const char* name, const ZozLegacyLinkRules& rules)
{
    return rules.mStripPrefix ? ZozObject::StripPrefix(name) : ZozString(name);
}

} // namespace

void ZozReadClusterMatrices(ZozIO& io, ZozCluster& cluster, bool associateName, const ZozLegacyLinkRules& rules)
{
    ZozMatrix transform, link;
    ZozReadMatrixRecord(io, "Transform", transform);
    ZozReadMatrixRecord(io, "TransformLink", link);
    // The cluster receives the link matrix times the Transform read from the record, so both
    // records have to be read before this line.
    cluster.SetTransformMatrix(ZozAMatrix(link * transform));
    cluster.SetTransformLinkMatrix(ZozAMatrix(link));

    if (io.FieldReadBegin("AssociateModel")) {
        if (associateName)
            cluster.SetAssociateModelName(LinkNodeName(io.FieldReadS(), rules).Buffer());
        // The model name is the record's own value and precedes the block, so it is read before
        // the block is opened.
        if (io.FieldReadBlockBegin()) {
            ZozMatrix associate;
            if (ZozReadMatrixRecord(io, "Transform", associate)) {
                if (rules.mAffineAssociate) {
                    // Both matrices come back rebuilt from translation, rotation and scaling before the product.
                    cluster.SetTransformAssociateModelMatrix(ZozAMatrix(associate));
                    ZozAMatrix affineLink, affineAssociate;
                    cluster.GetTransformLinkMatrix(affineLink);
                    cluster.GetTransformAssociateModelMatrix(affineAssociate);
                    cluster.SetTransformAssociateModelMatrix(affineLink * affineAssociate);
                } else {
                    cluster.SetTransformAssociateModelMatrix(ZozAMatrix(link * associate));
                }
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ZozMatrix parent;
    // Without the record the cluster keeps the parent matrix it had.
    if (ZozReadMatrixRecord(io, "TransformParent", parent))
        cluster.SetTransformParentMatrix(ZozAMatrix(parent));
}

void ZozReadLinkInfluences(ZozIO& io, ZozCluster& cluster, const ZozLegacyLinkRules& rules)
{
    // Lists of values here, not arrays: each count is the record's own number of values.
    if (io.FieldReadBegin("Indexes")) {
        const int n = io.FieldReadGetCount();
        // The cluster needs room for n entries before the index and weight pointers are taken.
        cluster.SetControlPointIWCount(n);
        int* indices = cluster.GetControlPointIndices();
        bool bad = false;
        for (int i = 0; i < n; ++i) {
            indices[i] = io.FieldReadI();
            // Deformers index the control points with these values.
            if (rules.mPointCount >= 0 && (indices[i] < 0 || indices[i] >= rules.mPointCount)) {
                // The entry is kept and pointed at 0, so that later indices stay paired with their
                // weights. With 8 points, -1 and 8 both become 0 while 7 stays. A negative
                // mPointCount turns the test off, and the status is set once, after the list is
                // read.
                indices[i] = 0;
                bad = true;
            }
        }
        io.FieldReadEnd();
        if (bad && rules.mStatus)
            rules.mStatus->SetCode(ZozStatus::eInvalidParameter, "%s", "Invalid parameter while reading link indices");
        if (n > 0 && io.FieldReadBegin("Weights")) {
            // Surplus weights are ignored. With 3 weights for 5 indices, the last two entries keep
            // what SetControlPointIWCount left there.
            const int given = std::min(n, io.FieldReadGetCount());
            double* weights = cluster.GetControlPointWeights();
            for (int i = 0; i < given; ++i)
                weights[i] = io.FieldReadD();
            io.FieldReadEnd();
        }
    }
}

// The link name is the record's value and has to be read before its block. A link without a block
// is accepted with just its name, and the result is true either way.
bool ZozReadLegacyLink(ZozIO& io, ZozCluster& cluster, const ZozLegacyLinkRules& rules)
{
    cluster.SetLinkName(LinkNodeName(io.FieldReadS(), rules).Buffer());
    if (!io.FieldReadBlockBegin())
        return true;
    ZozReadClusterLinkMode(io, cluster);
    ZozReadClusterUserData(io, cluster);
    ZozReadLinkInfluences(io, cluster, rules);

    ZozReadClusterMatrices(io, cluster, true, rules);
    io.FieldReadBlockEnd();
    return true;
}

bool ZozReadLegacyGeometryLinks(ZozIO& io, ZozManager& manager, ZozGeometry& geometry, const ZozLegacyLinkRules& rules)
{
    ZozSkin* skin = nullptr;
    // Taken before the loop, because an existing skin rules out adding a second one. Whether the
    // new clusters join that skin depends on mReuseSkin.
    const bool hadSkin = geometry.GetDeformerCount(ZozDeformer::eSkin) > 0;
    if (hadSkin && rules.mReuseSkin)
        skin = static_cast<ZozSkin*>(geometry.GetDeformer(0, ZozDeformer::eSkin));
    const int links = io.FieldGetInstanceCount("Link");
    for (int i = 0; i < links; ++i) {
        if (!io.FieldReadBegin("Link", i))
            break;
        ZozCluster* cluster = ZozCluster::Create(&manager, "");
        if (cluster)
            ZozReadLegacyLink(io, *cluster, rules);
        // Closed before the null test, so that a failed Create does not leave the Link record open
        // for the next pass.
        io.FieldReadEnd();
        if (!cluster)
            continue;
        // Made only when the first cluster exists, so a geometry without links gets no empty skin.
        // Later clusters join the same one.
        if (!skin && !hadSkin) {
            skin = ZozSkin::Create(&manager, "");
            if (skin)
                geometry.AddDeformer(skin);
        }
        if (skin)
            skin->AddCluster(cluster);
    }
    return true;
}

} // namespace zudavi
