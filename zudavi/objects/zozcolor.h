#pragma once
// A colour of four doubles, each kept in [0, 1] by every constructor, Set and
// assignment (a NaN passes through unchanged). Default: opaque white.

#include "zudavi/base/zozvectortemplate.h"

namespace zudavi {

class ZozColor
{
public:
    ZozColor();
    ZozColor(double red, double green, double blue, double alpha);
    ZozColor(const ZozVectorTemplate3<double>& rgb, double alpha);
    ZozColor(const ZozVectorTemplate4<double>& rgba);
    ZozColor(const ZozColor& other);
    ~ZozColor() = default;

    void Set(double red, double green, double blue, double alpha);
    // All four in [0, 1]; a NaN component is not.
    bool IsValid() const;

    ZozColor& operator=(const ZozColor& other);
    // Red, green and blue; alpha is kept.
    ZozColor& operator=(const ZozVectorTemplate3<double>& rgb);
    ZozColor& operator=(const ZozVectorTemplate4<double>& rgba);

    // Every component within 1e-6.
    bool operator==(const ZozColor& other) const;
    bool operator!=(const ZozColor& other) const { return !(*this == other); }

    // 0 red, 1 green, 2 blue, 3 alpha; other indices are not checked.
    double& operator[](int index);
    const double& operator[](int index) const;

    double mRed;
    double mGreen;
    double mBlue;
    double mAlpha;
};

} // namespace zudavi
