#include "zudavi/base/zozeuler.h"

namespace zudavi {

double ZozEuler::mDegenerateThreshold = 1.9073486328125e-06;

bool ZozEuler::IsParityOdd(EOrder order)
{
    // Bit n of 0x2A: XZY, YXZ and ZYX are odd.
    int value = static_cast<int>(order);
    if (value < 0 || value > 31)
        return false;
    return ((0x2A >> value) & 1) != 0;
}

bool ZozEuler::IsRepeat(EOrder)
{
    return false;
}

void ZozEuler::SetDegenerateThreshold(double value)
{
    mDegenerateThreshold = value;
}

} // namespace zudavi
