#pragma once
// Validates a scene after a read: the node hierarchy has no cycle, animation data is well formed, and the index
// arrays, modes and sizes of geometries, layer elements, skins, shapes and selection nodes stay inside their
// bounds. Each finding is reported as a text into the caller's status (code 8, the text itself) and detail
// list; with reset on, bad layer elements are emptied and bad skins destroyed.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozlayerelement.h"

namespace zudavi {

class ZozCluster;
class ZozNurbs;
class ZozNurbsCurve;
class ZozNurbsSurface;
class ZozScene;
class ZozStatus;

class ZozSceneCheckUtility
{
public:
    // A bit set; bits outside these select nothing.
    enum ECheckMode {
        eCheckNodeCycles = 0x1,
        // Each of these two also runs the global settings check.
        eCheckEmptyAnimLayers = 0x2,
        eCheckAnimCurveKeys = 0x4,
        eCheckPolygonVertices = 0x8,
        // Any one of bits 4 to 15.
        eCheckLayerElements = 0xfff0,
        eCheckSkins = 0x10000,
        // Only together with eCheckSkins.
        eCheckClusters = 0x20000,
        eCheckShapes = 0x40000,
        // Only beside a bit of the geometry mask.
        eCheckSelectionNodes = 0x80000
    };

    // Any of the three may be null; they belong to the caller, and so do the strings added to the list.
    ZozSceneCheckUtility(const ZozScene* scene, ZozStatus* status = nullptr, ZozArray<ZozString*>* details = nullptr);
    ~ZozSceneCheckUtility() = default;
    ZozSceneCheckUtility(const ZozSceneCheckUtility&) = delete;
    ZozSceneCheckUtility& operator=(const ZozSceneCheckUtility&) = delete;

    // True when the scene passed. The data checks run even after a cycle was found.
    bool Validate(ECheckMode mode = eCheckNodeCycles, bool reset = false);
    // One geometry, with the reset flag of the last Validate call; false for a null geometry.
    bool Validate(ZozGeometry* geometry, int mode);

    // Each answers true on a finding that counts.
    bool HaveCycles();
    bool HaveInvalidData(int mode);
    bool AnimationHaveInvalidData(int mode);
    bool AnimationHaveEmptyLayers();
    bool AnimationHaveInvalidCurveData();
    bool GlobalSettingsHaveInvalidData();

    bool MeshHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& objectName);
    bool NurbsHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& objectName);
    bool LineHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& objectName);
    // Layer elements and skins, common to meshes, NURBS objects and lines.
    bool GeometryHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& prefix);
    // The point count takes part in no rule: cluster indices are left to the deformers' own guards.
    bool ClusterHaveInvalidData(ZozCluster* cluster, const ZozString& label, int controlPointCount);
    bool ShapeHaveInvalidData();
    bool SelectionNodeHaveInvalidData();

    // Every layer element of the geometry or shape; a material count below 0 skips the material elements.
    bool LayersHaveInvalidData(ZozGeometryBase* geometry, const ZozString& prefix, int materialCount);
    // Reference rule: 0 any, 1 must be direct, 2 must be index-to-direct. True when the element is bad and was
    // not repaired.
    template <typename T>
    bool CheckLayerElement(ZozLayerElementTemplate<T>* element, int expected, const char* kindName,
                           const ZozString& label, int referenceRule);
    // Empties both arrays and appends the notice to the message; answers !mResetBadData.
    template <typename T> bool ResetLayerElement(ZozLayerElementTemplate<T>* element, ZozString& message);

    // The number of values an element of that mapping needs on the geometry.
    static int ExpectedNbItems(const ZozGeometryBase* geometry, ZozLayerElement::EMappingMode mapping);

    // True when the value is valid; an invalid one is reported after the label.
    bool CheckMappingMode(ZozLayerElement::EMappingMode mapping, const ZozString& label);
    bool CheckReferenceMode(ZozLayerElement::EReferenceMode reference, const ZozString& label);
    bool CheckSurfaceMode(int mode, const ZozString& label);
    // The NURBS surface and curve types alike; a curve passes an empty kind name.
    bool CheckSurfaceType(int type, const ZozString& label, const char* kindName);
    static bool ValidateMappingMode(ZozLayerElement::EMappingMode mapping) { return unsigned(mapping) < 6; }
    static bool ValidateReferenceMode(ZozLayerElement::EReferenceMode reference) { return unsigned(reference) < 3; }
    static bool ValidateSurfaceMode(int mode) { return unsigned(mode) < 5; }

    // The NURBS data rules, without reporting: true when the object passes. Orders 1 to 24, knot counts within
    // the control points plus the order (and the type's extra), both knot vectors present; a surface also needs
    // valid knots and at least U x V control points.
    static bool ValidateObjectData(const ZozNurbs* nurbs);
    static bool ValidateObjectData(const ZozNurbsSurface* surface);
    static bool ValidateObjectData(const ZozNurbsCurve* curve);

private:
    // A cluster's label, made at its first finding: the checks of a sound cluster build no text.
    class ClusterLabel;
    bool ClusterFindings(ZozCluster* cluster, ClusterLabel& label);
    // The checks of ShapeHaveInvalidData and SelectionNodeHaveInvalidData over members already listed.
    bool ShapesHaveInvalidData(const ZozArray<ZozObject*>& shapes);
    bool SelectionNodesHaveInvalidData(const ZozArray<ZozObject*>& nodes);
    // Message, then status code 8 with the text taken literally, then a new detail string.
    void Report(const ZozString& text);
    // The element check's tail: the reset when asked, then the report.
    template <typename T> bool ReportElement(ZozLayerElementTemplate<T>* element, ZozString text);
    // Every element of one kind, counted again before each; an expected count below 0 stands for the one
    // that the element's mapping asks.
    template <typename Count, typename Get>
    bool CheckElementKind(ZozGeometryBase* geometry, const ZozString& prefix, const char* labelFormat,
                          const char* kindName, int referenceRule, int expected, Count count, Get get);

    const ZozScene* mScene;
    ZozStatus* mStatus;
    ZozArray<ZozString*>* mDetails;
    ZozString mMessage;
    bool mResetBadData = false;
    // Set while the elements of a shape are checked: counted as read, -1 allowed in their index arrays.
    bool mShapeElements = false;
};

inline ZozSceneCheckUtility::ECheckMode operator|(ZozSceneCheckUtility::ECheckMode a,
                                                  ZozSceneCheckUtility::ECheckMode b)
{
    return ZozSceneCheckUtility::ECheckMode(int(a) | int(b));
}

} // namespace zudavi
