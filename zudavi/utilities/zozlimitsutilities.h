#pragma once
// A node's transform limits in the older vocabulary of ZOZ 5 files: per kind an automatic switch, an enable
// switch, a default, a minimum and a maximum, plus a rotation type, axis and axis length. Everything but the
// axis length lives in the node's own limits and pivot set.

#include "zudavi/base/zozvector4.h"

namespace zudavi {

class ZozLimits;
class ZozNode;

class ZozLimitsUtilities
{
public:
    enum EType : int { eTranslation = 0, eRotation = 1, eScaling = 2 };
    enum ERotationType : int { eSphericalRotation = 0, eEulerRotation = 1 };
    enum ERotationClampType : int { eRectangularClamp = 0, eEllipsoidClamp = 1 };

    explicit ZozLimitsUtilities(ZozNode* node);

    void SetAuto(EType type, bool automatic);
    bool GetAuto(EType type) const;
    void SetEnable(EType type, bool enable);
    bool GetEnable(EType type) const;
    void SetDefault(EType type, ZozVector4 value);
    ZozVector4 GetDefault(EType type) const;
    void SetMin(EType type, ZozVector4 value);
    ZozVector4 GetMin(EType type) const;
    void SetMax(EType type, ZozVector4 value);
    ZozVector4 GetMax(EType type) const;

    void SetRotationType(ERotationType type);
    ERotationType GetRotationType() const;
    ERotationClampType GetRotationClampType() const;
    void SetRotationAxis(ZozVector4 axis);
    ZozVector4 GetRotationAxis() const;
    void SetAxisLength(double length) { mAxisLength = length; }
    double GetAxisLength() const { return mAxisLength; }

    // Derives the automatic kinds of this object's node from the pose of the given node.
    void UpdateAutomatic(ZozNode* node);
    // The offset of the node's end point, picked among its children's local translations by category.
    ZozVector4 GetEndPointTranslation(ZozNode* node) const;
    // (0, 0, 0, 1), or the node geometry's farthest control point.
    ZozVector4 GetEndSite(ZozNode* node) const;

private:
    ZozLimits* Limits(EType type) const;

    ZozNode* mNode;
    double mAxisLength = 1.0;
};

} // namespace zudavi
