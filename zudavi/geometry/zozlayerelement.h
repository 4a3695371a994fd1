#pragma once
// Layer elements: the typed per-vertex, per-polygon and per-edge records of a geometry (normals, UVs, colours,
// material and texture assignments, smoothing and the rest). They are not objects: their layer container owns
// them, layers hold them in slots, and a reference count keeps one alive for its extra holders.

#include <cstdint>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/geometry/zozlayerelementarray.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

class ZozLayerContainer;
class ZozStream;
class ZozSurfaceMaterial;
class ZozTexture;

class ZozLayerElement
{
public:
    enum EType {
        eUnknown = 0,
        eNormal = 1,
        eBinormal = 2,
        eTangent = 3,
        eMaterial = 4,
        ePolygonGroup = 5,
        eUV = 6,
        eVertexColor = 7,
        eSmoothing = 8,
        eVertexCrease = 9,
        eEdgeCrease = 10,
        eHole = 11,
        eUserData = 12,
        eVisibility = 13,
        eTextureDiffuse = 14,
        eTextureDiffuseFactor,
        eTextureEmissive,
        eTextureEmissiveFactor,
        eTextureAmbient,
        eTextureAmbientFactor,
        eTextureSpecular,
        eTextureSpecularFactor,
        eTextureShininess,
        eTextureNormalMap,
        eTextureBump,
        eTextureTransparency,
        eTextureTransparencyFactor,
        eTextureReflection,
        eTextureReflectionFactor,
        eTextureDisplacement,
        eTextureDisplacementVector,
        eTypeCount
    };

    enum EMappingMode : int {
        eNone = 0,
        eByControlPoint = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eByEdge = 4,
        eAllSame = 5
    };
    enum EReferenceMode : int { eDirect = 0, eIndex = 1, eIndexToDirect = 2 };

    static const int sTypeNonTextureStartIndex = eNormal;
    static const int sTypeNonTextureCount = 13;
    static const int sTypeTextureStartIndex = eTextureDiffuse;
    static const int sTypeTextureEndIndex = eTextureDisplacementVector;
    static const int sTypeTextureCount = 17;

    // Node names of the kinds 1..13, then of the texture and UV elements of channels 14..30; each ends in null.
    static const char* const sNonTextureNames[sTypeNonTextureCount + 1];
    static const char* const sTextureNames[sTypeTextureCount + 1];
    static const char* const sTextureUVNames[sTypeTextureCount + 1];
    // The material property and the material data type that channel 14 + i drives. Both hold the addresses of
    // the material's name constants and data-type handles, which are read on use: the handles are filled by
    // every first manager and reset when the last one goes.
    static const char* const* const sTextureChannelNames[sTypeTextureCount];
    static const ZozDataType* const sTextureDataTypes[sTypeTextureCount];
    // The entries of the two tables above for a channel 14..30; null for another type.
    static const char* GetTextureChannelName(EType channel);
    static const ZozDataType* GetTextureDataType(EType channel);

    // Mapping and reference words of the files.
    static const char* GetMappingModeName(EMappingMode mode);
    static const char* GetReferenceModeName(EReferenceMode mode);

    ZozLayerElement(const ZozLayerElement&) = delete;
    ZozLayerElement& operator=(const ZozLayerElement&) = delete;

    virtual bool Clear() { return true; }
    virtual ~ZozLayerElement();
    // Leaves the current owner's element list and joins the new owner's; the base ignores the instance.
    virtual void SetOwner(ZozLayerContainer* owner, int instance = 0);
    virtual int MemorySize() const { return 0; }
    virtual bool ContentWriteTo(ZozStream& stream) const;
    virtual bool ContentReadFrom(const ZozStream& stream);

    // The release step: leaves the owner's list; destroyed unless another holder still counts.
    void Destroy();

    EMappingMode GetMappingMode() const { return mMappingMode; }
    void SetMappingMode(EMappingMode mode) { mMappingMode = mode; }
    EReferenceMode GetReferenceMode() const { return mReferenceMode; }
    void SetReferenceMode(EReferenceMode mode) { mReferenceMode = mode; }
    const char* GetName() const { return mName; }
    void SetName(const char* name) { mName = name; }
    // Null for an element made in no other way than its constructor.
    const ZozDataType* GetDataType() const { return mType; }
    ZozLayerContainer* GetOwner() const { return mOwner; }
    int GetReferenceCount() const { return mReferenceCount; }
    void IncrementReferenceCount() { ++mReferenceCount; }

    ZozString mName;

protected:
    ZozLayerElement() = default;

    // Frees the element's memory after its destructor.
    static void DestroyNow(ZozLayerElement* element);
    // Byte counts of very large arrays stay in the int that MemorySize answers.
    static int ClampedSize(int64_t bytes) { return bytes > INT32_MAX ? INT32_MAX : int(bytes); }
    // The common tail of every kind's Create: name, data type, arrays, owner.
    template <typename Kind>
    static Kind* FinishCreate(ZozOwned<Kind> element, ZozLayerContainer* owner, const char* name,
                              const ZozDataType* type);

    EMappingMode mMappingMode = eNone;
    EReferenceMode mReferenceMode = eDirect;
    const ZozDataType* mType = nullptr;
    ZozLayerContainer* mOwner = nullptr;
    int mReferenceCount = 0;

    friend class ZozLayer;
    friend class ZozLayerContainer;
};

// The typed base of every kind: a direct array of T and an index array of int.
template <typename T> class ZozLayerElementTemplate : public ZozLayerElement
{
public:
    ZozLayerElementArrayTemplate<T>& GetDirectArray();
    const ZozLayerElementArrayTemplate<T>& GetDirectArray() const;
    ZozLayerElementArrayTemplate<int>& GetIndexArray();
    const ZozLayerElementArrayTemplate<int>& GetIndexArray() const;
    // The direct array, or null for an element that has none (one read from a file without it), where
    // GetDirectArray throws: the question "has it values?" asked without an exception.
    ZozLayerElementArrayTemplate<T>* FindDirectArray() noexcept { return mDirectArray.get(); }
    const ZozLayerElementArrayTemplate<T>* FindDirectArray() const noexcept { return mDirectArray.get(); }

    bool Clear() override;
    int MemorySize() const override;
    bool ContentWriteTo(ZozStream& stream) const override;
    bool ContentReadFrom(const ZozStream& stream) override;
    virtual void AllocateArrays();

    // Copies the arrays the source's reference mode uses, and both modes.
    ZozLayerElementTemplate& operator=(const ZozLayerElementTemplate& other);

protected:
    ZozLayerElementTemplate() = default;
    ~ZozLayerElementTemplate() override;

    ZozOwned<ZozLayerElementArrayTemplate<T>> mDirectArray;
    ZozOwned<ZozLayerElementArrayTemplate<int>> mIndexArray;
};

extern template class ZozLayerElementTemplate<ZozVector4>;
extern template class ZozLayerElementTemplate<ZozVector2>;
extern template class ZozLayerElementTemplate<ZozColor>;
extern template class ZozLayerElementTemplate<int>;
extern template class ZozLayerElementTemplate<double>;
extern template class ZozLayerElementTemplate<bool>;
extern template class ZozLayerElementTemplate<ZozSurfaceMaterial*>;
extern template class ZozLayerElementTemplate<ZozTexture*>;
extern template class ZozLayerElementTemplate<void*>;

#define ZOZ_LAYER_ELEMENT_KIND(Class, ValueType)                                                                       \
    class Class : public ZozLayerElementTemplate<ValueType>                                                            \
    {                                                                                                                  \
    public:                                                                                                            \
        static Class* Create(ZozLayerContainer* owner, const char* name);                                              \
                                                                                                                       \
    protected:                                                                                                         \
        Class() = default;                                                                                             \
    }

ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementNormal, ZozVector4);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementBinormal, ZozVector4);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementTangent, ZozVector4);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementPolygonGroup, int);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementUV, ZozVector2);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementVertexColor, ZozColor);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementSmoothing, int);
// Vertex and edge creases alike.
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementCrease, double);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementHole, bool);
ZOZ_LAYER_ELEMENT_KIND(ZozLayerElementVisibility, bool);

#undef ZOZ_LAYER_ELEMENT_KIND

class ZozLayerElementTexture : public ZozLayerElementTemplate<ZozTexture*>
{
public:
    enum EBlendMode {
        eTranslucent,
        eAdd,
        eModulate,
        eModulate2,
        eOver,
        eNormal,
        eDissolve,
        eDarken,
        eColorBurn,
        eLinearBurn,
        eDarkerColor,
        eLighten,
        eScreen,
        eColorDodge,
        eLinearDodge,
        eLighterColor,
        eSoftLight,
        eHardLight,
        eVividLight,
        eLinearLight,
        ePinLight,
        eHardMix,
        eDifference,
        eExclusion,
        eSubtract,
        eDivide,
        eHue,
        eSaturation,
        eColor,
        eLuminosity,
        eOverlay,
        eMaxBlend,
        eBlendModeCount
    };

    // The writers' tokens of the 32 blend modes; two of them end in a tab.
    static const char* const sBlendModeTokens[eBlendModeCount];
    // "Normal" for a value outside the table.
    static const char* GetBlendModeToken(int mode);

    static ZozLayerElementTexture* Create(ZozLayerContainer* owner, const char* name);

    EBlendMode GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(EBlendMode mode) { mBlendMode = mode; }
    double GetAlpha() const { return mAlpha; }
    void SetAlpha(double alpha) { mAlpha = alpha; }

    // The blend mode and the alpha count 12 bytes.
    int MemorySize() const override;

protected:
    ZozLayerElementTexture() { mReferenceMode = eIndexToDirect; }

    EBlendMode mBlendMode = eTranslucent;
    double mAlpha = 1.0;
};

// The storage of a material element's direct array: it mirrors the materials connected to one node of the
// container, loading them on the first access that finds it empty and pushing its order back after every write.
class LayerElementArrayProxyImp : public LayerElementArrayImp
{
public:
    LayerElementArrayProxyImp() : LayerElementArrayImp(int(sizeof(void*))) {}
    ~LayerElementArrayProxyImp() override;

    void LockPostProcess() override;
    void UnlockPostProcess() override;

    void SetContainer(ZozLayerContainer* container, int instance)
    {
        mContainer = container;
        mInstance = instance;
    }
    ZozLayerContainer* GetContainer() const { return mContainer; }
    int GetInstance() const { return mInstance; }

private:
    ZozLayerContainer* mContainer = nullptr;
    int mInstance = 0;
};

class ZozLayerElementMaterial : public ZozLayerElementTemplate<ZozSurfaceMaterial*>
{
public:
    class LayerElementArrayProxy : public ZozLayerElementArrayTemplate<ZozSurfaceMaterial*>
    {
    public:
        explicit LayerElementArrayProxy(EZozType type);
        void SetContainer(ZozLayerContainer* container, int instance);
        LayerElementArrayProxyImp* GetProxyImplementation() const;
    };

    static ZozLayerElementMaterial* Create(ZozLayerContainer* owner, const char* name);

    // The proxy then shows the materials of the instance-th node the owner is attached to.
    void SetOwner(ZozLayerContainer* owner, int instance = 0) override;
    void AllocateArrays() override;
    virtual void SetInstance(int instance);

protected:
    ZozLayerElementMaterial() = default;
};

} // namespace zudavi
