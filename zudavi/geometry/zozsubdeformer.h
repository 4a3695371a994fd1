#pragma once
// The base of the parts of a deformer: clusters and blend shape channels, each a source of its deformer.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSubDeformer : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSubDeformer, ZozObject)

public:
    enum ESubDeformerType { eUnknown = 0, eCluster = 1, eBlendShapeChannel = 2 };

    void Construct(const ZozObject* from) override;
    ZozStringList GetTypeFlags() const override { return ZozStringList(); }
    virtual ESubDeformerType GetSubDeformerType() const { return eUnknown; }

    // Stored for the ZOZ 5 reader's "MultiLayer" field.
    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    ZozSubDeformer(ZozManager& manager, const char* name);
    ~ZozSubDeformer() override;

    bool mMultiLayer = false;
};

} // namespace zudavi
