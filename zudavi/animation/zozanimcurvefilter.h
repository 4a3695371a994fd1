#pragma once
// The base of the curve filters: small operation objects that rewrite the keys of animation curves in place.
// Every filter has a time span limiting the keys it touches and two families of operations, NeedApply and Apply,
// at five levels: a stack, an object within a stack, a curve node, an array of curves and one curve. The upper
// levels only gather curves for the array level, which by default hands each curve to the single-curve level.
//
// Filters are plain objects owned by their user; one thread at a time.

#include "zudavi/base/zoztime.h"

namespace zudavi {

class KFCurve;
class ZozAnimCurve;
class ZozAnimCurveNode;
class ZozAnimStack;
class ZozIOSettings;
class ZozObject;
class ZozRotationOrder;
class ZozStatus;
class ZozVector4;
struct KFCurveTangeantInfo;
struct ZozAnimCurveTangentInfo;

// Calls the filters make into the import and export settings, in the one shape of zudavi/base/zozservices.h:
// reached by ZozServices<ZozAnimCurveFilterServices>::Get(), installed by the built-in registration unit.
struct ZozAnimCurveFilterServices
{
    // ZozIOSettings::GetDoubleProp; null answers the default.
    double (*mGetDoubleProp)(ZozIOSettings& settings, const char* path, double defaultValue) = nullptr;
};

class ZozAnimCurveFilter
{
public:
    // Open ends of the span: one tick inside the 64-bit range on the negative side.
    static constexpr int64_t sMinusInfinity = ZozTime::sMinusInfinite;
    static constexpr int64_t sPlusInfinity = ZozTime::sInfinite;

    ZozAnimCurveFilter() = default;
    virtual ~ZozAnimCurveFilter();
    ZozAnimCurveFilter(const ZozAnimCurveFilter&) = default;
    ZozAnimCurveFilter& operator=(const ZozAnimCurveFilter&) = default;

    // The kind's display name; null in the base.
    virtual const char* GetName() const;

    virtual bool NeedApply(ZozAnimStack* stack, ZozStatus* status = nullptr);
    virtual bool NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr);
    virtual bool NeedApply(ZozAnimCurveNode& node, ZozStatus* status = nullptr);
    // Asks every curve and answers true whatever they said.
    virtual bool NeedApply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr);
    virtual bool NeedApply(ZozAnimCurve& curve, ZozStatus* status = nullptr);

    virtual bool Apply(ZozAnimStack* stack, ZozStatus* status = nullptr);
    virtual bool Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr);
    virtual bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr);
    // Applies to every curve and answers true whatever they did; the status tells of the last curve.
    virtual bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr);
    virtual bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) = 0;

    // The span back to the whole time line.
    virtual void Reset();
    // Called with the stretch being worked on; nothing here.
    virtual void UpdateProgressInformation(ZozTime start, ZozTime stop);

    ZozTime GetStartTime() const { return mStart; }
    void SetStartTime(ZozTime start) { mStart = start; }
    ZozTime GetStopTime() const { return mStop; }
    void SetStopTime(ZozTime stop) { mStop = stop; }

    // The first and last key inside the span (floor and ceiling of the span ends); -1 without keys.
    int GetStartKey(ZozAnimCurve& curve) const;
    int GetStopKey(ZozAnimCurve& curve) const;
    // The engines behind the non-null curves, packed; nothing when either array is null.
    void GetKFCurvesFromAnimCurve(ZozAnimCurve** curves, int count, KFCurve** out, int& outCount) const;
    // The whole turns per axis (plus a half turn each when b is nearer a's alternate form) that bring Euler
    // triple a nearest to b; true for the alternate form, when a caller takes offset.y - y for the y value.
    // offset's fourth component is left as it is.
    static bool GetContinuousOffset(ZozRotationOrder& order, ZozVector4& offset, ZozVector4& a, ZozVector4& b);

    ZozTime mStart = ZozTime(sMinusInfinity);
    ZozTime mStop = ZozTime(sPlusInfinity);
};

// The tangent record between the engine's layout and the curve's; both hold the same six members in order.
ZozAnimCurveTangentInfo ZozToNewTangentData(const KFCurveTangeantInfo& info);
KFCurveTangeantInfo ZozToOldTangentData(const ZozAnimCurveTangentInfo& info);

// The engine of a curve, or null for a curve without one.
KFCurve* ZozAnimCurveFilterEngineOf(ZozAnimCurve* curve);
// Puts the keys of three rebuilt Euler curves back into the inputs over [start, stop], the rebuilt values turned by
// the whole turns that meet the inputs at start (when the inputs have keys before it) and the inputs' keys after
// stop turned to meet the rebuilt values there.
void ZozAnimCurveFilterReplaceEuler(ZozRotationOrder& order, KFCurve* const inputs[3], KFCurve* const rebuilt[3],
                                    ZozTime start, ZozTime stop);
// A new empty curve in the scene of like; null when like is in no scene. The caller destroys it.
ZozAnimCurve* ZozAnimCurveFilterCreateCurve(ZozAnimCurve& like, const char* name);
// Clears the status (when given) and sets code 1 with the message.
void ZozAnimCurveFilterFail(ZozStatus* status, const char* message);

} // namespace zudavi
