#pragma once
// A cluster of a skin: one link node (its first ZozNode source), the control points it influences with one
// weight each, and the matrices captured at binding time.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmatrix.h"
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

    int GetControlPointIndicesCount() const { return mControlPointIndices.GetCount(); }
    // Null while empty; callers may write up to the count.
    int* GetControlPointIndices() { return mControlPointIndices.GetArray(); }
    double* GetControlPointWeights() { return mControlPointWeights.GetArray(); }
    // A negative index is ignored; the weight is kept as given.
    void AddControlPointIndex(int index, double weight);
    void SetControlPointIWCount(int count);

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
    ZozArray<int> mControlPointIndices;
    ZozArray<double> mControlPointWeights;
    ZozMatrix mTransform;
    ZozMatrix mTransformLink;
    ZozMatrix mTransformAssociateModel;
    ZozMatrix mTransformParent;
    bool mTransformParentSet = false;
};

} // namespace zudavi
