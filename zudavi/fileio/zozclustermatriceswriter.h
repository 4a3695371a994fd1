#pragma once
// The matrices of a cluster's record. Every generation keeps the transform and the associate model's transform
// relative to the link (a reader multiplies the link back in); how a matrix goes out and whether the associate
// model is written differ by generation and are the caller's.

namespace zudavi {

class ZozAMatrix;
class ZozCluster;
class ZozIO;

struct ZozClusterMatrixForm
{
    // Writes one named matrix of sixteen values.
    void (*mWriteMatrix)(ZozIO& io, const char* name, const ZozAMatrix& matrix);
    // Whether an "AssociateModel" block follows, and whether the model's name opens it.
    bool mAssociate;
    bool mAssociateNamed;
};

// "Transform", "TransformLink", the "AssociateModel" block when the form asks for it, and "TransformParent"
// when the cluster has one.
void ZozWriteClusterMatrices(ZozIO& io, ZozCluster& cluster, const ZozClusterMatrixForm& form);

} // namespace zudavi
