#pragma once
// A blend shape deformer: its channels are its ZozBlendShapeChannel sources, the geometry it deforms its first
// ZozGeometry destination.

#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

class ZozBlendShapeChannel;
class ZozGeometry;

class ZozBlendShape : public ZozDeformer
{
    ZOZOBJECT_DECLARE(ZozBlendShape, ZozDeformer)

public:
    EDeformerType GetDeformerType() const override { return eBlendShape; }
    ZozStringList GetTypeFlags() const override;

    // True when already attached there; otherwise leaves the current geometry and joins the new one.
    bool SetGeometry(ZozGeometry* geometry);
    ZozGeometry* GetGeometry() const;

    bool AddBlendShapeChannel(ZozBlendShapeChannel* channel);
    // The channel when a connection was removed, else null.
    ZozBlendShapeChannel* RemoveBlendShapeChannel(ZozBlendShapeChannel* channel);
    int GetBlendShapeChannelCount() const;
    ZozBlendShapeChannel* GetBlendShapeChannel(int index);
    const ZozBlendShapeChannel* GetBlendShapeChannel(int index) const;
    // Disconnects every channel; the channels stay alive.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;

protected:
    ZozBlendShape(ZozManager& manager, const char* name);
    ~ZozBlendShape() override;
};

// The setter rule of the blend-shape hierarchy: keep the first destination of the class when it is the target,
// otherwise disconnect it and connect the target (a null target only disconnects).
bool ZozReplaceFirstDestination(ZozObject& object, const ZozClassId& classId, ZozObject* target);

} // namespace zudavi
