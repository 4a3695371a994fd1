#pragma once
// The base of what a node holds: nulls, skeletons, cameras, lights, geometry and the rest. An attribute is a source
// object of the root of every node that holds it, so one attribute may be instanced on several nodes.

#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozNode;

class ZozNodeAttribute : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozNodeAttribute, ZozObject)

public:
    // The numbers are file-format values.
    enum EType : int {
        eUnknown = 0,
        eNull = 1,
        eMarker = 2,
        eSkeleton = 3,
        eMesh = 4,
        eNurbs = 5,
        ePatch = 6,
        eCamera = 7,
        eCameraStereo = 8,
        eCameraSwitcher = 9,
        eLight = 10,
        eOpticalReference = 11,
        eOpticalMarker = 12,
        eNurbsCurve = 13,
        eTrimNurbsSurface = 14,
        eBoundary = 15,
        eNurbsSurface = 16,
        eShape = 17,
        eLODGroup = 18,
        eSubDiv = 19,
        eCachedEffect = 20,
        eLine = 21
    };

    static const char* sColor;
    static const ZozDouble3 sDefaultColor;

    // Mesh, NURBS, patch, NURBS curve, trimmed surface, boundary, NURBS surface, subdivision surface and line.
    static bool IsGeometryType(EType type) { return type >= 0 && type <= 21 && ((0x29E070u >> type) & 1u) != 0; }

    virtual EType GetAttributeType() const;
    // The nodes that hold this attribute: the ZozNode destinations of its root.
    int GetNodeCount() const;
    // Null unless 0 <= index < GetNodeCount().
    ZozNode* GetNode(int index = 0) const;

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<ZozDouble3> Color;

protected:
    ZozNodeAttribute(ZozManager& manager, const char* name);
    ~ZozNodeAttribute() override;
};

} // namespace zudavi
