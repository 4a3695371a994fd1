#pragma once
// Control points with their layers; the base of shapes and geometry. Layer 0 is the default layer of the legacy
// accessors, and the element families create, find, count and remove elements of one kind across all layers.

#include "zudavi/base/zozvector4.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/geometry/zozlayercontainer.h"

namespace zudavi {

class ZozLayerElementUserData;
class ZozStatus;
class ZozStringList;

class ZozGeometryBase : public ZozLayerContainer
{
    ZOZOBJECT_DECLARE(ZozGeometryBase, ZozLayerContainer)

public:
    static const char* sBBoxMin;
    static const char* sBBoxMax;
    static const char* sPrimaryVisibility;
    static const char* sCastShadows;
    static const char* sReceiveShadows;

    ZozPropertyT<bool> PrimaryVisibility;
    ZozPropertyT<bool> CastShadows;
    ZozPropertyT<bool> ReceiveShadows;
    ZozPropertyT<ZozDouble3> BBoxMin;
    ZozPropertyT<ZozDouble3> BBoxMax;

    // Control points: homogeneous positions, w kept as given (curves and surfaces use it as a weight).
    virtual void InitControlPoints(int count);
    // Only with a layer 0: the point, then the normal when layer 0 has a normal element.
    virtual void SetControlPointAt(const ZozVector4& point, const ZozVector4& normal, int index,
                                   bool i2dSearch = false);
    // An index past the end grows the points to index + 1 first; a negative one changes nothing.
    virtual void SetControlPointAt(const ZozVector4& point, int index);
    // (0, 0, 0, 0) outside the points.
    virtual ZozVector4 GetControlPointAt(int index) const;
    virtual void SetControlPointNormalAt(const ZozVector4& normal, int index, bool i2dSearch = false);
    virtual int GetControlPointsCount() const { return mControlPoints.GetCount(); }
    // Null when there are none.
    virtual ZozVector4* GetControlPoints(ZozStatus* status = nullptr) const;
    virtual void SetControlPointCount(int count);
    // As InitControlPoints, but the points are left unwritten: for a reader that writes every byte of them.
    void InitControlPointsForOverwrite(int count);
    virtual int MemoryUsage() const;

    // Layer 0's normals, tangents and binormals.
    void InitNormals(int count = 0);
    void InitNormals(ZozGeometryBase* source);
    void InitTangents(int count = 0, int layer = 0, const char* name = "");
    void InitTangents(ZozGeometryBase* source, int layer = 0);
    void InitBinormals(int count = 0, int layer = 0, const char* name = "");
    void InitBinormals(ZozGeometryBase* source, int layer = 0);
    bool GetNormals(ZozLayerElementArrayTemplate<ZozVector4>** normals) const;
    bool GetNormalsIndices(ZozLayerElementArrayTemplate<int>** indices) const;
    bool GetTangents(ZozLayerElementArrayTemplate<ZozVector4>** tangents, int layer = 0) const;
    bool GetTangentsIndices(ZozLayerElementArrayTemplate<int>** indices, int layer = 0) const;
    bool GetBinormals(ZozLayerElementArrayTemplate<ZozVector4>** binormals, int layer = 0) const;
    bool GetBinormalsIndices(ZozLayerElementArrayTemplate<int>** indices, int layer = 0) const;

#define ZOZ_GEOMETRY_ELEMENT_FAMILY(Kind, Class)                                                                       \
    Class* CreateElement##Kind();                                                                                      \
    bool RemoveElement##Kind(Class* element);                                                                          \
    Class* GetElement##Kind(int index = 0);                                                                            \
    const Class* GetElement##Kind(int index = 0) const;                                                                \
    int GetElement##Kind##Count() const;

    ZOZ_GEOMETRY_ELEMENT_FAMILY(Normal, ZozLayerElementNormal)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(Binormal, ZozLayerElementBinormal)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(Tangent, ZozLayerElementTangent)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(Material, ZozLayerElementMaterial)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(PolygonGroup, ZozLayerElementPolygonGroup)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(VertexColor, ZozLayerElementVertexColor)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(Smoothing, ZozLayerElementSmoothing)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(VertexCrease, ZozLayerElementCrease)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(EdgeCrease, ZozLayerElementCrease)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(Hole, ZozLayerElementHole)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(UserData, ZozLayerElementUserData)
    ZOZ_GEOMETRY_ELEMENT_FAMILY(Visibility, ZozLayerElementVisibility)
#undef ZOZ_GEOMETRY_ELEMENT_FAMILY

    // UV sets: one per layer and channel 14..30; eUnknown stands for every channel, layers first.
    // Null when any UV element already has the name.
    ZozLayerElementUV* CreateElementUV(const char* name, ELayerType channel = ZozLayerElement::eTextureDiffuse);
    bool RemoveElementUV(ZozLayerElementUV* element);
    ZozLayerElementUV* GetElementUV(int index = 0, ELayerType channel = ZozLayerElement::eUnknown);
    const ZozLayerElementUV* GetElementUV(int index = 0, ELayerType channel = ZozLayerElement::eUnknown) const;
    int GetElementUVCount(ELayerType channel = ZozLayerElement::eUnknown) const;
    ZozLayerElementUV* GetElementUV(const char* name);
    const ZozLayerElementUV* GetElementUV(const char* name) const;
    void GetUVSetNames(ZozStringList& names) const;

    // Needs the content loaded; (0, 0, 0) twice without points.
    void ComputeBBox();

    ZozObject& Copy(const ZozObject& other) override;
    void Compact() override;
    void ContentClear() override;
    void ConstructProperties(bool forceSet) override;
    // Point count, the points as four doubles each, layer count and the layers' records.
    bool ContentWriteTo(ZozStream& stream) const override;
    // Counts are checked against the bytes left before they size anything; a short stream answers false.
    bool ContentReadFrom(const ZozStream& stream) override;

protected:
    ZozGeometryBase(ZozManager& manager, const char* name);
    ~ZozGeometryBase() override;

    // Fills every layer lacking the kind, answering the last one made; else appends a layer for it.
    ZozLayerElement* CreateElementOfType(ELayerType type, bool isUV = false);
    bool RemoveElementOfType(const ZozLayerElement* element, ELayerType type);
    ZozLayerElement* GetElementOfType(int index, ELayerType type) const;
    // The index-th filled UV slot, layers in order and channels 14..30 within each.
    ZozLayerElementUV* FindUV(int index, ELayerType channel) const;

    ZozArray<ZozVector4> mControlPoints;
};

} // namespace zudavi
