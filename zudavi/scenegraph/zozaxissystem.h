#pragma once
// A 3D coordinate convention: which axis points up, which to the front and which completes the frame, each with
// a direction. A scene's global settings hold one; readers report the system of a file through one; the host
// asks for conversions with one.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"

namespace zudavi {

class ZozConversionMatrix;
class ZozGlobalSettings;
class ZozNode;
class ZozNodeAttribute;
class ZozObject;
class ZozObjectsContainer;
class ZozScene;

class ZozAxisSystem
{
public:
    // The negated value points down the axis.
    enum EUpVector : int { eXAxis = 1, eYAxis = 2, eZAxis = 3 };
    // The first or the second of the two axes the up axis leaves over, in X, Y, Z order; negated points down it.
    enum EFrontVector : int { eParityEven = 1, eParityOdd = 2 };
    enum ECoordSystem : int { eRightHanded = 0, eLeftHanded = 1 };
    enum EPreDefinedAxisSystem : int {
        eVomadiZUp = 0,
        eVomadiYUp = 1,
        eKelvar = 2,
        eZedirozizovuz = 3,
        eOpenGL = 4,
        eDirectX = 5,
        eLightwave = 6
    };

    static const ZozAxisSystem VomadiZUp;
    static const ZozAxisSystem VomadiYUp;
    static const ZozAxisSystem Kelvar;
    static const ZozAxisSystem Zedirozizovuz;
    static const ZozAxisSystem OpenGL;
    static const ZozAxisSystem DirectX;
    static const ZozAxisSystem Lightwave;

    // Zedirozizovuz: Y up, Z front, X, right-handed.
    constexpr ZozAxisSystem() : ZozAxisSystem(1, 1, 2, 1, 0, 1) {}
    // Up outside +-1..3 or front outside +-1..2 gives Zedirozizovuz; any handedness but 0 is left-handed.
    ZozAxisSystem(EUpVector up, EFrontVector front, ECoordSystem handedness);
    // Values other than the six predefined systems give Zedirozizovuz.
    ZozAxisSystem(EPreDefinedAxisSystem system);
    ZozAxisSystem(const ZozAxisSystem& other) = default;
    ZozAxisSystem& operator=(const ZozAxisSystem& other) = default;
    constexpr virtual ~ZozAxisSystem() = default;

    bool operator==(const ZozAxisSystem& other) const;
    bool operator!=(const ZozAxisSystem& other) const { return !(*this == other); }

    // The up axis as 1, 2, 3; its direction in sign.
    EUpVector GetUpVector(int& sign) const;
    EFrontVector GetFrontVector(int& sign) const;
    ECoordSystem GetCoorSystem() const;

    // Three letters naming the coordinate, up and front axes; upper case points down an axis. On failure the
    // output is left as it was.
    static bool ParseAxisSystem(const char* text, ZozAxisSystem& out);

    // Rows: the signed coordinate, up and front axes; no translation.
    void GetMatrix(ZozAMatrix& matrix) const;
    // Re-expresses vectors of the source system in this one.
    void GetConversionMatrix(const ZozAxisSystem& source, ZozMatrix& out) const;

    // Defined in zudavi/sceneops/zozaxissystemconversion.cpp, with the private steps: they move curves, skin clusters.
    // The shallow conversion toward this system, from the system the scene's global settings report: the
    // root's children get new translations, translation animation, pre-rotations, rotation offsets and
    // translation limits; cameras and skin clusters below them and every pose's global entries follow; the
    // settings record this system last. Nothing happens for a null scene or when the systems are equal.
    void ConvertScene(ZozScene* scene) const;
    // The same below a root node that the root-node utility inserted, whose own rotation takes up the turn; a
    // node that is not such a root changes nothing.
    void ConvertScene(ZozScene* scene, ZozNode* rootNode) const;
    // Only the hierarchy step: neither poses nor global settings change.
    void ConvertChildren(ZozNode* node, const ZozAxisSystem& source) const;

    // Defined in zudavi/sceneops/zozaxissystemdeepconversion.cpp: it rewrites geometry, clusters and curves.
    // The deep conversion toward this system: every object connected to the scene, directly or through
    // others, is rewritten in this system's axes (nodes with pivots, limits and animation, attributes,
    // geometry with winding, poses, constraints, characters, clusters). The settings record this system before
    // any object changes. Nothing happens for a null scene or when the settings already report this system.
    // A geometry element without the direct array the conversion needs raises std::runtime_error before
    // anything changes.
    void DeepConvertScene(ZozScene* scene) const;

    // The six numbers as the settings and files store them: axis indices 0 X, 1 Y, 2 Z and signs.
    int GetUpAxis() const { return mUpAxis; }
    int GetUpSign() const { return mUpSign; }
    int GetFrontAxis() const { return mFrontAxis; }
    int GetFrontSign() const { return mFrontSign; }
    int GetCoordAxis() const { return mCoordAxis; }
    int GetCoordSign() const { return mCoordSign; }

private:
    friend class ZozGlobalSettings;
    constexpr ZozAxisSystem(int upAxis, int upSign, int frontAxis, int frontSign, int coordAxis, int coordSign)
        : mUpAxis(upAxis), mUpSign(upSign), mFrontAxis(frontAxis), mFrontSign(frontSign), mCoordAxis(coordAxis),
          mCoordSign(coordSign)
    {
    }
    void ConvertChildren(ZozNode* node, const ZozAxisSystem& source, bool rootMode) const;
    // conversion is GetConversionMatrix(source); vectors map as row vectors.
    void ConvertTProperty(const ZozObjectsContainer& gathered, const ZozAxisSystem& source) const;
    void ConvertCurveNodes(const ZozObjectsContainer& gathered, const ZozAxisSystem& source) const;
    void AdjustPreRotation(ZozNode* node, const ZozMatrix& conversion) const;
    void AdjustPivots(ZozNode* node, const ZozMatrix& conversion) const;
    void AdjustLimits(ZozNode* node, const ZozMatrix& conversion) const;
    void AdjustCamera(ZozNode* node, const ZozMatrix& conversion) const;
    void AdjustCluster(ZozNode* node, const ZozMatrix& conversion) const;
    void AdjustPoses(ZozScene* scene, const ZozMatrix& conversion) const;

    // The sign of the permutation (coordinate, up, front) of (0, 1, 2), from the up and front axes alone.
    static int PermutationSign(int upAxis, int frontAxis);

    int mUpAxis;
    int mUpSign;
    int mFrontAxis;
    int mFrontSign;
    int mCoordAxis;
    int mCoordSign;
};

} // namespace zudavi
