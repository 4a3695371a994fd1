#pragma once
// The working object of an axis conversion: the signed permutation between two axis systems, a compact word
// describing it, and the conversions of vectors, transforms, rotations, per-axis flags and animated
// three-component properties that every conversion step is made of.

#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozproperty.h"

#include <cstddef>
#include <cstdint>

namespace zudavi {

class ZozAnimCurve;
class ZozAnimCurveNode;
class ZozAxisSystem;
class ZozLimits;

class ZozConversionMatrix
{
public:
    typedef ZozVectorTemplate3<double> Vector;

    // How a property's value and its curve nodes' default values are converted.
    struct ValueConversion
    {
        enum EKind { eTranslation, eRotation, eRotationXYZ, eScale, eVector };
        EKind mKind = eTranslation;
        // Used by eRotation only.
        ZozEuler::EOrder mFrom = ZozEuler::eOrderXYZ;
        ZozEuler::EOrder mTo = ZozEuler::eOrderXYZ;
    };

    ZozConversionMatrix(const ZozAxisSystem& source, const ZozAxisSystem& target);

    // C: rows are source axes, columns target axes; row vectors map to v * C.
    const ZozMatrix& GetMatrix() const { return mMatrix; }
    // Bits 0-5: the target axis of each source axis, two bits each; 6-8: the source axis arrives negated;
    // 9: the handedness differs.
    uint16_t GetAxisMap() const { return mAxisMap; }
    // c(j) and s(j) read from the axis map.
    int TargetAxis(int sourceAxis) const { return (mAxisMap >> (2 * sourceAxis)) & 3; }
    int Sign(int sourceAxis) const { return (mAxisMap >> (6 + sourceAxis)) & 1 ? -1 : 1; }
    bool HandednessChanges() const { return (mAxisMap & 0x200) != 0; }
    // No axis changes place; only signs may differ.
    bool KeepsAxes() const { return (mAxisMap & 0x3f) == 0x24; }

    Vector ConvertTranslation(Vector v) const;
    ZozMatrix ConvertTransform(const ZozMatrix& m) const;
    Vector ConvertEulerRotationXYZ(Vector r) const;
    // Defined in zudavi/sceneops/zozconversionmatrixbatch.cpp, beside the curve resampling that is its one user.
    // Converts count XYZ triples held as three rows of floats (triple i is rows[0][i], rows[1][i], rows[2][i]) in
    // place: the floats of ConvertEulerRotationXYZ's results, computed step for step on several triples at a time
    // with the C library's vector sines, cosines and arctangents (a triple whose result could round otherwise is
    // converted by ConvertEulerRotationXYZ itself). eLanesWidest takes the widest lanes the processor offers,
    // eLanesTwo the two that every x86-64 processor has; elsewhere every triple is converted one by one.
    enum ELanes { eLanesWidest, eLanesTwo };
    void ConvertEulerRotationsXYZ(float* const rows[3], size_t count, ELanes lanes = eLanesWidest) const;
    Vector ConvertEulerRotation(Vector r, ZozEuler::EOrder from, ZozEuler::EOrder to) const;
    // Converts the input side of a post-rotation only; k goes on its output side when the handedness changes.
    Vector CustomConvertPostRotation(Vector r, const ZozMatrix& k) const;
    // component c(j) = v[j], unsigned, and component c(j) = s(j) * v[j].
    Vector ConvertScale(Vector v) const;
    Vector ConvertVector(Vector v) const;

    // Moves each flag with its axis: the new flag of target axis c(j) is the old flag of source axis j. Signs
    // do not matter to a flag.
    template <typename Property> void ConvertXYZProperties(Property& px, Property& py, Property& pz) const
    {
        const bool old[3] = {px.Get(), py.Get(), pz.Get()};
        bool moved[3] = {old[0], old[1], old[2]};
        for (int j = 0; j < 3; ++j)
            moved[TargetAxis(j)] = old[j];
        px.Set(moved[0]);
        py.Set(moved[1]);
        pz.Set(moved[2]);
    }

    // Order 6 (spheric XYZ) stays; any other is replaced by the order whose first two axes are the targets of
    // its first two axes.
    ZozEuler::EOrder ConvertRotationOrder(ZozEuler::EOrder order) const;

    // Index vectors: q[c(j)] = +-(j + 1) tells each target component its source component and sign.
    Vector TranslationIndexVector() const;
    Vector ScaleIndexVector() const;
    Vector RotationIndexVector(ZozEuler::EOrder from, ZozEuler::EOrder to) const;
    Vector RotationIndexVectorXYZ() const;
    // The matching rule: the target component of source component j and whether it is negated.
    static void MatchIndex(const Vector& q, int sourceComponent, int& targetComponent, bool& negated);
    // Remaps minimum, maximum and both active-flag triples; on a negated component minimum and maximum are
    // negated and exchanged, and so are the two flags.
    static void ConvertLimits(ZozLimits& limits, const Vector& q);

    // Converts a property of three doubles and, when it is animatable, the curve nodes connected to it.
    // Defined, with every member below that reaches curves, in zudavi/sceneops/zozconversionmatrixcurves.cpp:
    // curve nodes and curves are a layer above the scene graph.
    void ConvertTranslationProperty(ZozProperty& p) const;
    void ConvertRotationProperty(ZozProperty& p, ZozEuler::EOrder from, ZozEuler::EOrder to) const;
    void ConvertRotationProperty(ZozProperty& p) const;
    void ConvertScaleProperty(ZozProperty& p) const;
    void ConvertVectorProperty(ZozProperty& p) const;

    // Every source of p that is a curve node, one entry each, ordered by object identity.
    static void GetCurveNodesFromProperty(ZozProperty& p, ZozArray<ZozAnimCurveNode*>& set);
    // Target channels (-1 where no component matches) and negations of source channels 0, 1, 2.
    static void ConvertAxes(int channels[3], bool negations[3], const Vector& q);

    // The channel move: defaults converted, curves moved to their target channels, negated ones keyed -1.
    void ConvertDouble3AnimCurveNode(ZozAnimCurveNode& node, const ValueConversion& conversion) const;
    // The resampling of an XYZ rotation whose axes change place: every curve keyed linearly at the union of the
    // key times, then unrolled.
    void ConvertXYZRotationAnimCurveNode(ZozAnimCurveNode& node) const;
    // The keys of the resampling: KeyInsert at the time, then KeySet linear, auto tangents with data 0, not
    // weighted, default weights and velocities. The second does so for count ascending times (ticks), one value
    // each, leaving the keys as the calls one by one would.
    static void SetLinearKey(ZozAnimCurve& curve, ZozTime time, float value);
    static void SetLinearKeys(ZozAnimCurve& curve, const int64_t* times, const float* values, int count);

private:
    enum ECurveHandling { eMoveChannels, eResample };
    Vector Convert(const ValueConversion& conversion, Vector v) const;
    Vector IndexVector(const ValueConversion& conversion) const;
    void ConvertDouble3Property(ZozProperty& p, const ValueConversion& conversion, ECurveHandling handling) const;
    void ConvertChannelDefaults(ZozAnimCurveNode& node, const ValueConversion& conversion) const;

    ZozMatrix mMatrix;
    uint16_t mAxisMap = 0;
    // C as a signed permutation, found once: for each axis i the source axis landing on it and its sign.
    bool mSignedPermutation = false;
    int mPermutationSource[3] = {0, 1, 2};
    double mPermutationSign[3] = {1.0, 1.0, 1.0};
};

} // namespace zudavi
