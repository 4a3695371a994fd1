#pragma once
// The base of the deformers connected to geometry: skins, blend shapes and vertex caches. A deformer is a source
// of the geometry it deforms.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozDeformer : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozDeformer, ZozObject)

public:
    // eUnknown also means any type in the geometry's lookups.
    enum EDeformerType { eUnknown = 0, eSkin = 1, eBlendShape = 2, eVertexCache = 3 };

    void Construct(const ZozObject* from) override;
    ZozStringList GetTypeFlags() const override { return ZozStringList(); }
    virtual EDeformerType GetDeformerType() const { return eUnknown; }

    // Stored for the ZOZ 5 reader's "MultiLayer" field.
    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    ZozDeformer(ZozManager& manager, const char* name);
    ~ZozDeformer() override;

    bool mMultiLayer = false;
};

} // namespace zudavi
