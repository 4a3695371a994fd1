#pragma once
// A target shape of a blend shape channel: control points, optional layers and, for a sparse shape, the base
// control points its entries stand for. Its channel is its first ZozBlendShapeChannel destination.

#include "zudavi/geometry/zozgeometrybase.h"

namespace zudavi {

class ZozBlendShapeChannel;
class ZozGeometry;

class ZozShape : public ZozGeometryBase
{
    ZOZOBJECT_DECLARE(ZozShape, ZozGeometryBase)

public:
    static const char* sLegacyStyle;
    static const char* sAbsoluteMode;
    static const bool sg_defaultLegacyStyle;
    static const bool sg_defaultAbsoluteMode;

    ZozPropertyT<bool> LegacyStyle;
    ZozPropertyT<bool> AbsoluteMode;

    EType GetAttributeType() const override { return eShape; }
    ZozStringList GetTypeFlags() const override;

    void SetLegacyStyle(bool legacy);
    bool IsLegacyStyle() const { return LegacyStyle.Get(); }
    void SetAbsoluteMode(bool absolute);
    // False while the shape is in the legacy style.
    bool IsAbsoluteMode() const;

    bool SetBlendShapeChannel(ZozBlendShapeChannel* channel);
    ZozBlendShapeChannel* GetBlendShapeChannel() const;
    // The channel's blend shape's geometry; null when a link of the chain is missing.
    ZozGeometry* GetBaseGeometry();

    int GetControlPointIndicesCount() const { return mControlPointIndices.GetCount(); }
    // Null while empty; callers may write up to the count.
    int* GetControlPointIndices() { return mControlPointIndices.GetArray(); }
    void SetControlPointIndicesCount(int count);
    // A negative index is ignored.
    void AddControlPointIndex(int index);
    // Frees the indices; the shape stays a target of its channel.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Compact() override;
    void ConstructProperties(bool forceSet) override;

protected:
    ZozShape(ZozManager& manager, const char* name);
    ~ZozShape() override;

    ZozArray<int> mControlPointIndices;
};

} // namespace zudavi
