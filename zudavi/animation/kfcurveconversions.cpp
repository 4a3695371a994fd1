// Conversions between Bezier slopes, auto values and TCB parameters of a cubic key, in double.
//
// An auto value blends the slopes towards the two neighbours: 100 follows the slope on its own side, -100 the
// other one, 0 their mean; beyond +-500 an overshoot of 1000 x ((|auto| - 500) / 500)^2 is added.

#include "zudavi/animation/kfcurve.h"
#include "zudavi/base/zozconstants.h"

#include <cmath>

namespace zudavi {

namespace {

// Converts the shape of a cubic key between Bezier slopes, the auto values that blend neighbouring
// slopes, and TCB parameters. Two helpers, each the inverse of the other, hold the arithmetic for
// one side of a key; the right side reuses them with the two slopes swapped and the tie flag set.
// The ForKey functions that deal with auto values first take the two neighbour slopes from the
// curve, then hand over to the functions that work on plain numbers. Results come back through
// reference parameters, some of which are also read as input.
constexpr double kAutoTolerance = 1e-5;
constexpr double kEpsilon = kZozEpsilon;

double Square(double x)
{
    return x * x;
}

// Slope from key a to key b: the value difference in float, the time difference in seconds rounded to float.
double Slope(KFCurve* curve, int a, int b)
{
    float dv = curve->KeyGetValue(b) - curve->KeyGetValue(a);
    float dt = float(KFCurve::SecondsBetween(curve->KeyGetTime(a), curve->KeyGetTime(b)));
    return double(dv / dt);
}

// The Bezier of the side whose own slope is mine, the other side's slope other; tieGreater makes equal slopes
// count as mine > other for the overshoot sign.
double BezierFromAuto(double autoValue, double mine, double other, bool tieGreater)
{
    if (std::fabs(autoValue - 100.0) < kAutoTolerance)
        return mine;
    if (std::fabs(autoValue + 100.0) < kAutoTolerance)
        return other;
    // The weights sum to 2, hence the final half. With mine 2, other 4 and an auto value of 50
    // this is (1.5 x 2 + 0.5 x 4) x 0.5 = 2.5.
    double base = ((100.0 + autoValue) / 100.0 * mine + (100.0 - autoValue) / 100.0 * other) * 0.5;
    // Only exactly equal slopes are affected by tieGreater. The left side passes false and the
    // right side true, so on a straight run the overshoots of the two sides get opposite signs.
    bool greater = tieGreater && std::fabs(mine - other) < kAutoTolerance ? mine >= other : mine > other;
    // The square starts from 0 at 500, so the overshoot joins the blend without a jump. With mine
    // 2, other 1 and an auto value of 750 the blend is 5.25 and the overshoot 0.25 x 1000, giving
    // 255.25.
    if (autoValue > 500.0)
        return base + Square((autoValue - 500.0) / 500.0) * (greater ? 1000.0 : -1000.0);
    if (autoValue < -500.0)
        return base + Square((autoValue + 500.0) / -500.0) * (greater ? -1000.0 : 1000.0);
    return base;
}

// The inverse of BezierFromAuto.
double AutoFromBezier(double& bezier, double mine, double other, bool tieGreater)
{
    // hi and lo are the blends at auto values 500 and -500, the limits of the linear zone. A slope
    // beyond either one contains overshoot and needs the quadratic.
    double hi = 0.5 * (6.0 * mine - 4.0 * other);
    double lo = 0.5 * (6.0 * other - 4.0 * mine);
    if (std::fabs(hi) < kAutoTolerance)
        hi = 0.0;
    if (std::fabs(lo) < kAutoTolerance)
        lo = 0.0;
    // bezier is a reference, so a slope this close to zero also becomes exactly 0 in the caller's
    // variable.
    if (std::fabs(bezier) < kAutoTolerance)
        bezier = 0.0;
    bool greater = tieGreater && std::fabs(mine - other) < kAutoTolerance ? mine >= other : mine > other;
    bool plusZone = greater ? bezier > hi : bezier < hi;
    bool minusZone = greater ? bezier < lo : bezier > lo;
    if (plusZone || minusZone) {
        // t is the signed overshoot scale that BezierFromAuto would have used in this zone.
        // Expanding blend plus overshoot minus bezier in powers of the auto value gives the
        // coefficients a, b and c.
        double t = plusZone ? (greater ? 1000.0 : -1000.0) : (greater ? -1000.0 : 1000.0);
        double a = t / 250000.0;
        double b = (mine - other) / 200.0 + (plusZone ? -t / 250.0 : t / 250.0);
        double c = (mine + other) / 2.0 + t - bezier;
        double discriminant = b * b - 4.0 * a * c;
        // Rounding can push a discriminant that should be zero slightly below it; the clamp keeps
        // the square root from returning NaN.
        double root = std::sqrt(discriminant > 0.0 ? discriminant : 0.0);
        double r1 = (-b + root) / (2.0 * a);
        double r2 = (-b - root) / (2.0 * a);
        // The parabola also has a root on the wrong side of the limit, so the outer one is taken.
        // For mine 2, other 1 and bezier 255.25 the roots are 750 and 248.75, and 750 is the value
        // that produced the slope.
        return plusZone ? std::fmax(r1, r2) : std::fmin(r1, r2);
    }
    // With equal slopes the linear zone shrinks to a single point where every auto value gives the
    // same slope; 0 is chosen and the division by zero below is avoided.
    if (std::fabs(mine - other) < kAutoTolerance)
        return 0.0;
    return (200.0 * bezier - 100.0 * mine - 100.0 * other) / (mine - other);
}

} // namespace

// An end key has a neighbour on one side only, so the missing slope copies the existing one. On a
// curve with a single key no slope is computed and toLeft takes whatever toRight held on entry, so
// callers must initialise toRight.
void KFCURVE_ComputeToLeftAndToRight(double& toLeft, double& toRight, KFCurve* curve, int key)
{
    int n = curve->KeyGetCount();
    if (key < n - 1)
        toRight = Slope(curve, key, key + 1);
    if (key > 0)
        toLeft = Slope(curve, key - 1, key);
    if (key == 0)
        toLeft = toRight;
    else if (key == n - 1)
        toRight = toLeft;
}

// Both results are the same slope, limited to three times the slope of either adjoining segment
// and to the chord between the neighbours. At three times a segment's slope the Bezier control
// point just reaches the neighbour's value. End keys get 0.
void KFCURVE_ComputeProgressiveClampedTangents(double& left, double& right, KFCurve* curve, int key)
{
    int n = curve->KeyGetCount();
    double s = 0.0;
    if (key > 0 && key < n - 1) {
        int p = key - 1;
        int q = key + 1;
        auto seconds = [curve](int a, int b) {
            return double(float(KFCurve::SecondsBetween(curve->KeyGetTime(a), curve->KeyGetTime(b))));
        };
        auto difference = [curve](int a, int b) { return double(curve->KeyGetValue(b) - curve->KeyGetValue(a)); };
        double sL = 3.0 * difference(p, key) / seconds(p, key);
        double sR = 3.0 * difference(key, q) / seconds(key, q);
        double c = difference(p, q) / seconds(p, q);
        bool pL = sL >= 0.0;
        bool pR = sR >= 0.0;
        bool pC = c >= 0.0;
        // If the three slopes disagree in sign the key is a peak or a dip and stays flat.
        // Otherwise the one nearest zero wins: values 0, 1, 10 at one-second steps give 3, 27 and
        // 5, so 3.
        if (pL == pR && pC == pL)
            s = sR >= 0.0 ? std::fmin(c, std::fmin(sR, sL)) : std::fmax(c, std::fmax(sR, sL));
    }
    left = s;
    right = s;
}

void KFCURVE_ComputeLeftBezierFromAuto(double& bezier, double& autoValue, double& toLeft, double& toRight)
{
    bezier = BezierFromAuto(autoValue, toLeft, toRight, false);
}

void KFCURVE_ComputeRightBezierFromAuto(double& bezier, double& autoValue, double& toLeft, double& toRight)
{
    // Seen from the right side the own slope is toRight, so the two are swapped; AutoFromBezier
    // needs the same swap and tie flag to stay the inverse.
    bezier = BezierFromAuto(autoValue, toRight, toLeft, true);
}

void KFCURVE_ComputeBezierFromAuto(double& leftBezier, double& rightBezier, double& leftAuto, double& rightAuto,
                                   double& toLeft, double& toRight)
{
    KFCURVE_ComputeLeftBezierFromAuto(leftBezier, leftAuto, toLeft, toRight);
    KFCURVE_ComputeRightBezierFromAuto(rightBezier, rightAuto, toLeft, toRight);
}

void KFCURVE_ComputeLeftAutoFromBezier(double& autoValue, double& bezier, double& toLeft, double& toRight)
{
    autoValue = AutoFromBezier(bezier, toLeft, toRight, false);
}

void KFCURVE_ComputeRightAutoFromBezier(double& autoValue, double& bezier, double& toLeft, double& toRight)
{
    autoValue = AutoFromBezier(bezier, toRight, toLeft, true);
}

void KFCURVE_ComputeAutoFromBezier(double& leftAuto, double& rightAuto, double& leftBezier, double& rightBezier,
                                   double& toLeft, double& toRight)
{
    KFCURVE_ComputeLeftAutoFromBezier(leftAuto, leftBezier, toLeft, toRight);
    KFCURVE_ComputeRightAutoFromBezier(rightAuto, rightBezier, toLeft, toRight);
}

void KFCURVE_ComputeBezierFromAutoForKey(double& leftBezier, double& rightBezier, double& leftAuto, double& rightAuto,
                                         KFCurve* curve, int key)
{
    // An empty curve has no key to measure, so the answer is 0 before any key is read.
    if (curve->KeyGetCount() == 0) {
        leftBezier = rightBezier = 0.0;
        return;
    }
    double toLeft = 0.0, toRight = 0.0;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, key);
    KFCURVE_ComputeBezierFromAuto(leftBezier, rightBezier, leftAuto, rightAuto, toLeft, toRight);
}

void KFCURVE_ComputeAutoFromBezierForKey(double& leftAuto, double& rightAuto, double& leftBezier, double& rightBezier,
                                         KFCurve* curve, int key)
{
    if (curve->KeyGetCount() == 0) {
        leftAuto = rightAuto = 0.0;
        return;
    }
    double toLeft = 0.0, toRight = 0.0;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, key);
    KFCURVE_ComputeAutoFromBezier(leftAuto, rightAuto, leftBezier, rightBezier, toLeft, toRight);
}

void KFCURVE_ComputeLeftBezierFromAutoForKey(double& bezier, double& autoValue, KFCurve* curve, int key)
{
    if (curve->KeyGetCount() == 0) {
        bezier = 0.0;
        return;
    }
    double toLeft = 0.0, toRight = 0.0;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, key);
    KFCURVE_ComputeLeftBezierFromAuto(bezier, autoValue, toLeft, toRight);
}

void KFCURVE_ComputeRightBezierFromAutoForKey(double& bezier, double& autoValue, KFCurve* curve, int key)
{
    if (curve->KeyGetCount() == 0) {
        bezier = 0.0;
        return;
    }
    double toLeft = 0.0, toRight = 0.0;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, key);
    KFCURVE_ComputeRightBezierFromAuto(bezier, autoValue, toLeft, toRight);
}

void KFCURVE_ComputeLeftAutoFromBezierForKey(double& autoValue, double& bezier, KFCurve* curve, int key)
{
    if (curve->KeyGetCount() == 0) {
        autoValue = 0.0;
        return;
    }
    double toLeft = 0.0, toRight = 0.0;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, key);
    KFCURVE_ComputeLeftAutoFromBezier(autoValue, bezier, toLeft, toRight);
}

void KFCURVE_ComputeRightAutoFromBezierForKey(double& autoValue, double& bezier, KFCurve* curve, int key)
{
    if (curve->KeyGetCount() == 0) {
        autoValue = 0.0;
        return;
    }
    double toLeft = 0.0, toRight = 0.0;
    KFCURVE_ComputeToLeftAndToRight(toLeft, toRight, curve, key);
    KFCURVE_ComputeRightAutoFromBezier(autoValue, bezier, toLeft, toRight);
}

// tension is read as well as written: unless the two segment slopes are nearly equal, its value on
// entry is kept and bias and continuity are solved to fit it.
void KFCURVE_ComputeTCBFromBezierForKey(double& tension, double& continuity, double& bias, double leftDerivative,
                                        double rightDerivative, KFCurve* curve, int key)
{
    int n = curve->KeyGetCount();
    if (n == 0) {
        tension = continuity = bias = 0.0;
        return;
    }
    double left = leftDerivative;
    double right = rightDerivative;
    auto slope = [curve](int a, int b) {
        return double(curve->KeyGetValue(b) - curve->KeyGetValue(a)) /
               KFCurve::SecondsBetween(curve->KeyGetTime(a), curve->KeyGetTime(b));
    };
    double e = key > 0 ? slope(key - 1, key) : 0.0;
    double f = key < n - 1 ? slope(key, key + 1) : 0.0;
    // An end key has no segment on its outer side, so that slope and derivative count as 0 and the
    // inner derivative is halved.
    if (key == 0) {
        e = 0.0;
        left = 0.0;
        right *= 0.5;
    }
    if (key == n - 1) {
        f = 0.0;
        right = 0.0;
        left *= 0.5;
    }
    // The general solution below divides by e - f, so nearly equal slopes take their own branch.
    if (std::fabs(f - e) < kEpsilon) {
        double d = right - left;
        if (std::fabs(d) < kEpsilon) {
            tension = continuity = bias = 0.0;
            return;
        }
        continuity = (left + right) / d;
        bias = 1.0;
        double g = (e + f) * (1.0 - continuity);
        tension = (g - left) / g;
        return;
    }
    // The equations divide by 1 - tension, so a tension within 0.01 of 1 is replaced by 0 first.
    if (std::fabs(tension - 1.0) < 0.01)
        tension = 0.0;
    // The sum of the two derivatives does not depend on continuity, so it yields bias alone. With
    // e 1, f 3, both derivatives 1.5 and tension 0, bias is (3 - 4) / -2 = 0.5.
    bias = ((left + right) / (1.0 - tension) - (e + f)) / (e - f);
    // h is the difference of the derivatives over 1 - tension, and continuity is its only other
    // unknown. In the same example h is 3 - 3 - 1 + 1 = 0, so continuity is 0.
    double h = 2.0 * right / (1.0 - tension) - f - e - bias * (e - f);
    continuity = h;
    if (std::fabs(h) > kEpsilon)
        continuity = h / (e - f + (e + f) * bias);
}

} // namespace zudavi
