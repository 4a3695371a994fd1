#pragma once
// Record pieces the readers of every generation share for skinning and polygons: matrices, link modes and user data
// of cluster records, the legacy "Link" records that older geometry records hold in place of skin and cluster
// objects, and the control point a stored polygon corner names. What differs between the generations is passed
// in as rules.

#include <climits>

namespace zudavi {

class ZozCluster;
class ZozGeometry;
class ZozIO;
class ZozManager;
class ZozMatrix;
class ZozStatus;

// The index of the word in the table, compared without regard to case; 0 (the table's unwritten default) for
// any other word.
int ZozWordIndexNoCase(const char* word, const char* const* words, int count);

// The values of the entered record's array, as float64, into the first min(count, n) slots of destination;
// the number copied. Float arrays are widened.
int ZozCopyRecordDoubles(ZozIO& io, double* destination, int n);

// A matrix record: up to 16 values in row order, the rest 0, an array or a list of values alike. Without the
// record the matrix keeps what it holds, and the answer is false.
bool ZozReadMatrixRecord(ZozIO& io, const char* name, ZozMatrix& matrix);
// "Mode": a link mode word without regard to case; normalize for any other word or none.
void ZozReadClusterLinkMode(ZozIO& io, ZozCluster& cluster);
// "UserData": an id and a data string.
void ZozReadClusterUserData(ZozIO& io, ZozCluster& cluster);

// The control point a stored corner names: polygon ends are stored complemented, the most negative int standing
// for 2147483646 (outside every mesh). Inline: a mesh read calls it for every corner, twice.
inline int ZozCornerPoint(int v)
{
    return v >= 0 ? v : (v == INT_MIN ? 2147483646 : -v - 1);
}

// How a generation reads its "Link" records.
struct ZozLegacyLinkRules
{
    // Node names lose a class prefix up to the first "::".
    bool mStripPrefix = false;
    // The geometry's first skin takes the clusters when it has one; otherwise only a skin the read made does.
    bool mReuseSkin = false;
    // The associate model matrix is rebuilt from the cluster's affine link and associate model matrices
    // rather than multiplied from the values read.
    bool mAffineAssociate = false;
    // At least 0: each "Indexes" value must name one of this many control points; a bad one becomes 0 with
    // status code 3.
    int mPointCount = -1;
    ZozStatus* mStatus = nullptr;
};

// "Indexes" sizes the influences from its values; "Weights" fills as many weights as both records hold. Lists
// of values, not arrays: each count is the record's own number of values.
void ZozReadLinkInfluences(ZozIO& io, ZozCluster& cluster, const ZozLegacyLinkRules& rules);
// One "Link" record, its field begun: the link name, then the block's mode, user data, influences and matrices.
bool ZozReadLegacyLink(ZozIO& io, ZozCluster& cluster, const ZozLegacyLinkRules& rules);
// Every "Link" record of the current block becomes a new cluster, in record order, of one skin.
bool ZozReadLegacyGeometryLinks(ZozIO& io, ZozManager& manager, ZozGeometry& geometry, const ZozLegacyLinkRules& rules);

// The file holds inverse(L) x T and inverse(L) x A; the cluster keeps T = L x F and A = L x G. The associate
// model name is read only where the record names it (a legacy link).
void ZozReadClusterMatrices(ZozIO& io, ZozCluster& cluster, bool associateName, const ZozLegacyLinkRules& rules);

} // namespace zudavi
