#pragma once
// Euler rotation orders and their axis tables.

namespace zudavi {

class ZozEuler
{
public:
    // Orders 0 to 5 rotate about the named axes in sequence, the first named
    // axis applied first; 6 is the spherical twist-and-swing parameterisation.
    enum EOrder : int {
        eOrderXYZ = 0,
        eOrderXZY = 1,
        eOrderYZX = 2,
        eOrderYXZ = 3,
        eOrderZXY = 4,
        eOrderZYX = 5,
        eSphericXYZ = 6
    };

    static constexpr int AxisTableSize = 6;
    // Axis indices (0 X, 1 Y, 2 Z) in rotation order, for orders 0 to 5.
    static constexpr int AxisTable[AxisTableSize][3] = {
        {0, 1, 2}, // XYZ
        {0, 2, 1}, // XZY
        {1, 2, 0}, // YZX
        {1, 0, 2}, // YXZ
        {2, 0, 1}, // ZXY
        {2, 1, 0}, // ZYX
    };

    // Gimbal threshold of the Euler XYZ extraction; 2^-19 unless replaced.
    static double mDegenerateThreshold;

    static bool IsParityOdd(EOrder order);
    static bool IsRepeat(EOrder order);
    static void SetDegenerateThreshold(double value);
};

} // namespace zudavi
