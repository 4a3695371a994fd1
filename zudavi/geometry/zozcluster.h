#pragma once
// A cluster of a skin: one link node (its first ZozNode source), the control points it influences with one
// weight each, and the matrices captured at binding time.

#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/geometry/zozsubdeformer.h"

namespace zudavi {

class ZozNode;

class ZozCluster : public ZozSubDeformer
{
    ZOZOBJECT_DECLARE(ZozCluster, ZozSubDeformer)

public:
    // The ZOZ words of the modes; eNormalize writes none.
    enum ELinkMode : int { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };
    static const char* const sLinkModeWords[3];
    static const char* sSrcModelReference;

    // The associate model, held as the property's single source.
    ZozPropertyT<ZozObject*> SrcModelReference;

    ESubDeformerType GetSubDeformerType() const override { return eCluster; }
    ZozStringList GetTypeFlags() const override;

    // Connects the node and stores its name; an earlier link stays connected and stays the one GetLink answers.
    void SetLink(const ZozNode* node);
    ZozNode* GetLink();
    const ZozNode* GetLink() const;
    const char* GetLinkName() const { return mLinkName; }
    void SetAssociateModel(ZozNode* node);
    ZozNode* GetAssociateModel() const;
    const char* GetAssociateModelName() const { return mAssociateModelName; }
    // The names legacy records give without a connection; the nodes are found by these names after the read.
    void SetLinkName(const char* name) { mLinkName = name; }
    void SetAssociateModelName(const char* name) { mAssociateModelName = name; }

    void SetUserData(const char* id, const char* data);
    const char* GetUserDataID() const { return mUserDataId; }
    const char* GetUserData() const { return mUserData; }
    // The data when id matches the stored one ignoring case, else "".
    const char* GetUserData(const char* id) const;

    void SetLinkMode(ELinkMode mode) { mLinkMode = mode; }
    ELinkMode GetLinkMode() const { return mLinkMode; }

    void SetTransformMatrix(const ZozAMatrix& matrix);
    void SetTransformLinkMatrix(const ZozAMatrix& matrix);
    void SetTransformAssociateModelMatrix(const ZozAMatrix& matrix);
    // Also marks the parent matrix as set.
    void SetTransformParentMatrix(const ZozAMatrix& matrix);
    bool IsTransformParentSet() const { return mTransformParentSet; }
    // Rebuilt from translation, rotation and scaling: shear and projection are dropped.
    ZozAMatrix& GetTransformMatrix(ZozAMatrix& matrix) const;
    ZozAMatrix& GetTransformLinkMatrix(ZozAMatrix& matrix) const;
    ZozAMatrix& GetTransformAssociateModelMatrix(ZozAMatrix& matrix) const;
    ZozAMatrix& GetTransformParentMatrix(ZozAMatrix& matrix) const;

    int GetControlPointIndicesCount() const { return mPairs.Count(); }
    // Null while empty; callers may write up to the count.
    int* GetControlPointIndices() { return mPairs.Indices(); }
    double* GetControlPointWeights() { return mPairs.Weights(); }
    // A negative index is ignored; the weight is kept as given.
    void AddControlPointIndex(int index, double weight);
    // Exactly count entries: those kept keep their pairs, new ones are zero; a negative count is ignored.
    void SetControlPointIWCount(int count);
    // The pairs of the two arrays whose index lies in 0 .. pointCount - 1, in their order, replacing those held
    // (a count of 0 or less empties the cluster). The storage is written once, by the copy, with no zero fill.
    void SetControlPointIW(const int* indices, const double* weights, int count, int pointCount);

    // Empty strings, link mode additive, identity matrices, no arrays, no link and no associate model.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;

protected:
    ZozCluster(ZozManager& manager, const char* name);
    ~ZozCluster() override;

    ZozString mLinkName;
    ZozString mAssociateModelName;
    ELinkMode mLinkMode = eAdditive;
    ZozString mUserDataId;
    ZozString mUserData;
    // The influenced points and their weights: two blocks of one capacity, count entries used in each.
    class Pairs
    {
    public:
        int Count() const { return mCount; }
        int* Indices() { return mCount > 0 ? mIndices.get() : nullptr; }
        double* Weights() { return mCount > 0 ? mWeights.get() : nullptr; }
        const int* Indices() const { return mCount > 0 ? mIndices.get() : nullptr; }
        const double* Weights() const { return mCount > 0 ? mWeights.get() : nullptr; }
        void Add(int index, double weight);
        void Resize(int count);
        void Assign(const int* indices, const double* weights, int count);
        void AssignWithin(const int* indices, const double* weights, int count, int pointCount);
        void Clear();

    private:
        // Room for count entries; what was held is dropped when the blocks must change.
        void MakeRoomAnew(int count);
        // Blocks of exactly capacity entries holding the first count pairs; unused slots are left unwritten.
        void Reallocate(int capacity, int count);

        ZozOwnedBlock<int> mIndices;
        ZozOwnedBlock<double> mWeights;
        int mCount = 0;
        int mCapacity = 0;
    };
    Pairs mPairs;
    ZozMatrix mTransform;
    ZozMatrix mTransformLink;
    ZozMatrix mTransformAssociateModel;
    ZozMatrix mTransformParent;
    bool mTransformParentSet = false;
};

} // namespace zudavi
