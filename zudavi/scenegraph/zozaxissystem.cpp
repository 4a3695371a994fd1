/*
 * Holds a coordinate convention as three signed axes and translates it from enums and three-letter
 * text and into matrices. Handedness is not stored: it is the product of the three signs and the
 * sign of the axis permutation. The enum constructor solves that product for the coordinate sign,
 * and GetCoorSystem multiplies it out again. GetMatrix writes the axes as rows, and
 * GetConversionMatrix combines the matrices of two systems.
 */
#include "zudavi/scenegraph/zozaxissystem.h"

#include <cstring>

namespace zudavi {

// Indices 0 X, 1 Y, 2 Z; constant-initialised, so they hold before any code runs.
constinit const ZozAxisSystem ZozAxisSystem::VomadiZUp(2, 1, 1, -1, 0, 1);
constinit const ZozAxisSystem ZozAxisSystem::VomadiYUp(1, 1, 2, 1, 0, 1);
// Holds the same six numbers as VomadiZUp, so operator== cannot tell the two apart; the same goes
// for VomadiYUp, Zedirozizovuz and OpenGL.
constinit const ZozAxisSystem ZozAxisSystem::Kelvar(2, 1, 1, -1, 0, 1);
constinit const ZozAxisSystem ZozAxisSystem::Zedirozizovuz(1, 1, 2, 1, 0, 1);
constinit const ZozAxisSystem ZozAxisSystem::OpenGL(1, 1, 2, 1, 0, 1);
// The axes of OpenGL with the coordinate axis reversed: the permutation sign 1 times the signs 1,
// 1 and -1 gives -1, which is left-handed.
constinit const ZozAxisSystem ZozAxisSystem::DirectX(1, 1, 2, 1, 0, -1);
constinit const ZozAxisSystem ZozAxisSystem::Lightwave(1, 1, 2, 1, 0, -1);

ZozAxisSystem::ZozAxisSystem(EUpVector up, EFrontVector front, ECoordSystem handedness) : ZozAxisSystem()
{
    // Widened before negating, because the negation of the smallest int does not fit in an int.
    long long upMagnitude = up < 0 ? -(long long)up : (long long)up;
    long long frontMagnitude = front < 0 ? -(long long)front : (long long)front;
    // Outside the model: the host may pass anything.
    if (upMagnitude < 1 || upMagnitude > 3 || frontMagnitude < 1 || frontMagnitude > 2)
        return;
    mUpAxis = int(upMagnitude) - 1;
    mUpSign = up < 0 ? -1 : 1;
    int candidates[2];
    for (int axis = 0, count = 0; axis < 3; ++axis) {
        if (axis != mUpAxis)
            candidates[count++] = axis;
    }
    // The front takes one leftover axis and the coordinate axis the other. For up Z the candidates
    // are X and Y; a front of -2 picks Y with sign -1 and leaves X. Right-handed then gives 1 * -1
    // * 1 * -1 = 1 for the coordinate sign, the same numbers as VomadiZUp.
    mFrontAxis = candidates[frontMagnitude - 1];
    mFrontSign = front < 0 ? -1 : 1;
    mCoordAxis = candidates[2 - frontMagnitude];
    // Makes the handedness exactly the one asked for.
    mCoordSign = (handedness == eRightHanded ? 1 : -1) * PermutationSign(mUpAxis, mFrontAxis) * mUpSign * mFrontSign;
}

ZozAxisSystem::ZozAxisSystem(EPreDefinedAxisSystem system) : ZozAxisSystem()
{
    switch (system) {
    case eVomadiZUp:
        *this = VomadiZUp;
        break;
    case eVomadiYUp:
        *this = VomadiYUp;
        break;
    case eKelvar:
        *this = Kelvar;
        break;
    case eOpenGL:
        *this = OpenGL;
        break;
    case eDirectX:
        *this = DirectX;
        break;
    case eLightwave:
        *this = Lightwave;
        break;
    // eZedirozizovuz lands here too; the delegated default constructor has already set its values.
    default:
        break;
    }
}

bool ZozAxisSystem::operator==(const ZozAxisSystem& other) const
{
    return mUpAxis == other.mUpAxis && mUpSign == other.mUpSign && mFrontAxis == other.mFrontAxis &&
           mFrontSign == other.mFrontSign && mCoordAxis == other.mCoordAxis && mCoordSign == other.mCoordSign;
}

int ZozAxisSystem::PermutationSign(int upAxis, int frontAxis)
{
    // Neighbouring axes flip the sign of the difference. Up 1 and front 2 give d = -1 and the
    // result 1, the order (0, 1, 2); up 2 and front 0 give d = 2 and also 1, the order (1, 2, 0).
    // Equal axes give 0.
    int d = upAxis - frontAxis;
    int sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
    return sign * (d == 1 || d == -1 ? -1 : 1);
}

ZozAxisSystem::EUpVector ZozAxisSystem::GetUpVector(int& sign) const
{
    sign = mUpSign;
    return EUpVector(mUpAxis + 1);
}

ZozAxisSystem::EFrontVector ZozAxisSystem::GetFrontVector(int& sign) const
{
    sign = mFrontSign;
    if (mFrontAxis == 0)
        return eParityEven;
    if (mFrontAxis == 2)
        return eParityOdd;
    // Y as front is the first leftover axis when up is X and the second when up is Z. X is always
    // the first and Z always the last, so those cases need no look at the up axis.
    return mUpAxis == 0 ? eParityEven : eParityOdd;
}

ZozAxisSystem::ECoordSystem ZozAxisSystem::GetCoorSystem() const
{
    int h = PermutationSign(mUpAxis, mFrontAxis) * mUpSign * mFrontSign * mCoordSign;
    return h == 1 ? eRightHanded : eLeftHanded;
}

bool ZozAxisSystem::ParseAxisSystem(const char* text, ZozAxisSystem& out)
{
    if (!text || std::strlen(text) != 3)
        return false;
    int codes[3];
    for (int i = 0; i < 3; ++i) {
        char c = text[i];
        // Codes start at 1 so that each axis can carry a sign: 'x' becomes 1 and 'Y' becomes -2.
        if (c >= 'x' && c <= 'z')
            codes[i] = c - 'x' + 1;
        else if (c >= 'X' && c <= 'Z')
            codes[i] = -(c - 'X' + 1);
        else
            return false;
    }
    int a = codes[0], b = codes[1], c = codes[2];
    auto magnitude = [](int v) { return v < 0 ? -v : v; };
    auto signOf = [](int v) { return v < 0 ? -1 : 1; };
    // Each axis may be named once, whatever its case, so "xXz" is refused.
    if (magnitude(a) == magnitude(b) || magnitude(c) == magnitude(a) || magnitude(c) == magnitude(b))
        return false;
    int coordAxis = magnitude(a) - 1;
    int upAxis = magnitude(b) - 1;
    int frontAxis = magnitude(c) - 1;
    double cv[3] = {0, 0, 0}, uv[3] = {0, 0, 0}, fv[3] = {0, 0, 0};
    cv[coordAxis] = signOf(a);
    uv[upAxis] = signOf(b);
    fv[frontAxis] = signOf(c);
    double cross[3] = {cv[1] * fv[2] - cv[2] * fv[1], cv[2] * fv[0] - cv[0] * fv[2], cv[0] * fv[1] - cv[1] * fv[0]};
    double d = cross[0] * uv[0] + cross[1] * uv[1] + cross[2] * uv[2];
    int frontSign = signOf(c);
    if ((a > 0 && d > 0) || (a < 0 && d <= 0))
        frontSign = -frontSign;
    int upSign = signOf(b);
    int m = PermutationSign(upAxis, frontAxis) * upSign * frontSign;
    out = ZozAxisSystem(upAxis, upSign, frontAxis, frontSign, coordAxis, d > 0 ? m : -m);
    return true;
}

void ZozAxisSystem::GetMatrix(ZozAMatrix& matrix) const
{
    double* m = matrix;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0;
    m[15] = 1.0;
    // Every constructor keeps the axes in 0..2; the settings read them back clamped.
    auto put = [m](int row, int axis, int sign) {
        if (axis >= 0 && axis <= 2)
            m[4 * row + axis] = sign;
    };
    // VomadiZUp gives the rows (1, 0, 0), (0, 0, 1) and (0, -1, 0).
    put(0, mCoordAxis, mCoordSign);
    put(1, mUpAxis, mUpSign);
    put(2, mFrontAxis, mFrontSign);
}

void ZozAxisSystem::GetConversionMatrix(const ZozAxisSystem& source, ZozMatrix& out) const
{
    ZozAMatrix a, b;
    source.GetMatrix(a);
    GetMatrix(b);
    // From VomadiZUp to OpenGL, b is the identity and the result is the inverse of a, with rows
    // (1, 0, 0), (0, 0, -1) and (0, 1, 0). The source's up, the row vector (0, 0, 1), becomes (0,
    // 1, 0).
    out = ZozMatrix(b * a.Inverse());
}

} // namespace zudavi
