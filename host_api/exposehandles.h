#pragma once
// Every handle of the C interface that is alive, process-wide, with the kinds it may be taken as. A C function
// trusts a handle only when it is listed here as the kind the function asks for: null, a wrapper of a destroyed
// scene handle, a handle of another kind or a pointer this library never made are all answered as a null handle,
// and nothing is read through them. A handle joins the list as its object is made and leaves it as the object
// goes, so destroying a scene handle retires every wrapper it gave out. One hash look-up a call.

#include <type_traits>

class ExposeScene;
class CloneAnimator;
class ExposeNode;
class ExposeMesh;
class ExposeLayer;
class ExposeZozLayerElementUV;
class ExposeGeometryElementUV;
class ExposeLayerElementNormal;
class ExposeLayerElementMaterial;
class ExposeSurfaceMaterial;
class ExposeSurfaceMaterialLambert;
class ExposeSurfaceMaterialPhong;
class ExposeZozFileTexture;
class ExposeZozProperty;
class ExposeAnimationStack;
class ExposeAnimationLayer;
class ExposeAnimationCurve;
class ExposeAnimationCurveKey;
class ExposeBlendshape;
class ExposeBlendshapeChannel;
class ExposeShape;
class ExposeZozGeometry;
class ExposeStatus;

// One bit a handle class; a derived class's handle carries its bases' bits too.
enum EExposeKind : unsigned {
    eExposeScene = 1u << 0,
    eExposeBuilder = 1u << 1,
    eExposeNode = 1u << 2,
    eExposeMesh = 1u << 3,
    eExposeLayer = 1u << 4,
    eExposeLayerUV = 1u << 5,
    eExposeGeometryUV = 1u << 6,
    eExposeNormal = 1u << 7,
    eExposeElementMaterial = 1u << 8,
    eExposeMaterial = 1u << 9,
    eExposeLambert = eExposeMaterial | 1u << 10,
    eExposePhong = eExposeMaterial | 1u << 11,
    eExposeFileTexture = 1u << 12,
    eExposeProperty = 1u << 13,
    eExposeAnimStack = 1u << 14,
    eExposeAnimLayer = 1u << 15,
    eExposeAnimCurve = 1u << 16,
    eExposeCurveKey = 1u << 17,
    eExposeBlendshape = 1u << 18,
    eExposeChannel = 1u << 19,
    eExposeShape = 1u << 20,
    eExposeGeometry = 1u << 21,
    eExposeStatus = 1u << 22,
};

class ExposeHandles
{
public:
    // A handle made, with every kind it answers to; the same address again replaces the old entry.
    static void Add(const void* handle, unsigned kinds) noexcept;
    static void Remove(const void* handle) noexcept;
    // True when the handle lives and carries every bit of kind.
    static bool Is(const void* handle, unsigned kind) noexcept;
    static int GetCount() noexcept;
};

template <typename Handle> struct ExposeKindOf;
#define EXPOSE_KIND_OF(Handle, Kind)                                                                                   \
    template <> struct ExposeKindOf<Handle>                                                                            \
    {                                                                                                                  \
        static constexpr unsigned kKind = Kind;                                                                        \
    };
EXPOSE_KIND_OF(ExposeScene, eExposeScene)
EXPOSE_KIND_OF(CloneAnimator, eExposeBuilder)
EXPOSE_KIND_OF(ExposeNode, eExposeNode)
EXPOSE_KIND_OF(ExposeMesh, eExposeMesh)
EXPOSE_KIND_OF(ExposeLayer, eExposeLayer)
EXPOSE_KIND_OF(ExposeZozLayerElementUV, eExposeLayerUV)
EXPOSE_KIND_OF(ExposeGeometryElementUV, eExposeGeometryUV)
EXPOSE_KIND_OF(ExposeLayerElementNormal, eExposeNormal)
EXPOSE_KIND_OF(ExposeLayerElementMaterial, eExposeElementMaterial)
EXPOSE_KIND_OF(ExposeSurfaceMaterial, eExposeMaterial)
EXPOSE_KIND_OF(ExposeSurfaceMaterialLambert, eExposeLambert)
EXPOSE_KIND_OF(ExposeSurfaceMaterialPhong, eExposePhong)
EXPOSE_KIND_OF(ExposeZozFileTexture, eExposeFileTexture)
EXPOSE_KIND_OF(ExposeZozProperty, eExposeProperty)
EXPOSE_KIND_OF(ExposeAnimationStack, eExposeAnimStack)
EXPOSE_KIND_OF(ExposeAnimationLayer, eExposeAnimLayer)
EXPOSE_KIND_OF(ExposeAnimationCurve, eExposeAnimCurve)
EXPOSE_KIND_OF(ExposeAnimationCurveKey, eExposeCurveKey)
EXPOSE_KIND_OF(ExposeBlendshape, eExposeBlendshape)
EXPOSE_KIND_OF(ExposeBlendshapeChannel, eExposeChannel)
EXPOSE_KIND_OF(ExposeShape, eExposeShape)
EXPOSE_KIND_OF(ExposeZozGeometry, eExposeGeometry)
EXPOSE_KIND_OF(ExposeStatus, eExposeStatus)
#undef EXPOSE_KIND_OF

// The handle when it lives as its class's kind, else null: the one test every C function makes of a handle
// before the handle is touched. The pointer is compared, never followed.
template <typename Handle> Handle* ExposeLive(Handle* handle) noexcept
{
    return ExposeHandles::Is(handle, ExposeKindOf<std::remove_const_t<Handle>>::kKind) ? handle : nullptr;
}

// The same for a builder; a builder whose borrowed scene handle the host destroyed first is left inert, as one
// made without scene (cloneanimator.cpp).
CloneAnimator* ExposeLive(CloneAnimator* animator) noexcept;
