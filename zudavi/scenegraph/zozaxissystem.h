#pragma once
// A 3D coordinate convention: which axis points up, which to the front and which completes the frame, each with
// a direction. A scene's global settings hold one; readers report the system of a file through one; the host
// asks for conversions with one.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmatrix.h"

namespace zudavi {

class ZozGlobalSettings;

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
