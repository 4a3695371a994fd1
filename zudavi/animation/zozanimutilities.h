#pragma once
// Static operations on animation that belong to no one object: questions (is an object or a channel animated,
// are two curves equal), curve resampling, and the bridge to the legacy curve-node tree that the ZOZ 5 and 6
// readers and writers work with, through two small handle types that keep the legacy types out of sight.

#include "zudavi/animation/zozanimcurvebase.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

namespace zudavi {

class ZozAnimCurve;
class ZozAnimCurveNode;
class ZozAnimLayer;
class ZozAnimStack;
class ZozProperty;
class ZozScene;
class ZozIO;
class ZozMultiMap;
class ZozObject;

class ZozAnimUtilities
{
public:
    // One stack to cut out of a source stack.
    struct ZozAnimSplitDef
    {
        ZozString mName;
        ZozTime mStart;
        ZozTime mStop;
    };

    // A legacy curve node, not owned: dropping the handle leaves the node alive. A null handle answers neutral
    // values and changes nothing.
    class CurveNodeIntfce
    {
    public:
        CurveNodeIntfce(void* handle = nullptr) : mHandle(handle) {}

        void* GetHandle() { return mHandle; }
        const char* GetTimeWarpName() const;
        CurveNodeIntfce GetTimeWarp();
        CurveNodeIntfce GetLayer(int index);
        int GetCount();
        // Child index, or null past the children.
        void* GetHandle(unsigned int index);
        // The curve of the node itself (-1) or of child index; null otherwise.
        void* GetCurveHandle(int index);
        void SetCurveHandle(void* curve, int index);
        CurveNodeIntfce FindRecursive(const char* name);

    private:
        void* mHandle;
    };

    // An object curve of the keyed kind or a raw legacy curve, not owned.
    class CurveIntfce
    {
    public:
        // A raw legacy curve.
        CurveIntfce(void* handle) : mHandle(handle), mIsObjectCurve(false) {}
        // An object curve; the handle stays null for a curve of another kind.
        CurveIntfce(ZozAnimCurve* curve);

        float GetValue();
        void SetValue(float value);
        int KeyGetCount();
        void* GetCurveHandle();
        // An object curve adopts the engine curve; a raw curve changes nothing.
        void SetCurveHandle(void* curve);
        int GetPreExtrapolation();
        int GetPostExtrapolation();
        int GetPreExtrapolationCount();
        int GetPostExtrapolationCount();
        bool IsObjectCurve() const { return mIsObjectCurve; }
        // The object curve or the raw curve itself.
        void* GetHandle() const { return mHandle; }

    private:
        void* mHandle;
        bool mIsObjectCurve;
    };

    // An animatable property of the object has a curve with a key.
    static bool IsAnimated(ZozObject* object);
    // The named channel of the named property has a first curve with a key.
    static bool IsChannelAnimated(ZozObject* object, const char* propertyName, const char* channelName);
    // Equal default values and keys (times, values, kinds and tangent data) within double epsilon.
    static bool CompareCurves(ZozAnimCurve* a, ZozAnimCurve* b);

    // destination = source sampled at start, start + period, ... up to stop (and at stop with addStopKey), in
    // the given kind, or in the second form in the kind of the source key at or before each sample; in place,
    // [start, stop] of curve at the period, the start moved onto the grid with snapStart. A period not above 0,
    // an empty span or more samples than a resampling makes (kZozAnimMaxResampleCount) does nothing.
    static void Resample(ZozAnimCurve& source, ZozAnimCurve& destination, const ZozTime& start, const ZozTime& stop,
                         const ZozTime& period, ZozAnimCurveDef::EInterpolationType interpolation,
                         ZozAnimCurveDef::ETangentMode tangentMode, bool addStopKey);
    static void Resample(ZozAnimCurve& source, ZozAnimCurve& destination, const ZozTime& start, const ZozTime& stop,
                         const ZozTime& period, bool addStopKey);
    static void Resample(ZozAnimCurve& curve, const ZozTime& period, ZozTime start, ZozTime stop, bool snapStart);

    // The source's curves connected (shared, not copied) to the destination's curve node in every layer of the
    // scene where the source has one.
    static void ShareAnimCurves(ZozProperty& destination, ZozProperty& source, ZozScene* scene);
    // One new stack per split holding the source stack's layers and the keys start <= t <= stop, not shifted.
    // 0 done, 1 bad input, 2 an object could not be made, 3 done with a composite curve node passed over.
    static int SplitAnimationIntoMultipleStacks(ZozScene* scene, const ZozArray<ZozAnimSplitDef*>& splits,
                                                const ZozAnimStack* source, ZozArray<ZozAnimStack*>& created);
    // The legacy node's time warp becomes the one of timeWarps numbered as the node's curve in its take's set.
    static void ConnectTimeWarp(ZozAnimCurveNode* node, CurveNodeIntfce& legacyNode, ZozMultiMap& timeWarps);
    // The layers and time warp of each property's legacy view in the layer baked into its curves.
    static void MergeLayerAndTimeWarp(ZozObject* object, ZozAnimLayer* layer);

    // The time-warp set legacy curves resolve their references through; null removes it.
    static void SetTimeWarpSet(ZozMultiMap* set);
    static CurveNodeIntfce CreateCurveNode(const char* name);
    // From the current ZOZ 5 or 6 record.
    static CurveNodeIntfce CreateCurveNode(ZozIO* io);
    static CurveNodeIntfce CreateCurveNode(ZozIO* io, CurveNodeIntfce& parent, bool flag);
    // A "TimeWarp" node on the curve's engine, named after the curve (or name when the curve has none), whose
    // reference the caller holds.
    static CurveNodeIntfce CreateTimeWarpNode(ZozAnimCurve* curve, const char* name);
    static CurveNodeIntfce GrabCurveNode(ZozAnimCurveNode* node);
    static void ReleaseCurveNode(ZozAnimCurveNode* node);
    static void RestrieveCurveNode(CurveNodeIntfce& node, ZozIO* io);
    // As ZOZ 6 "Channel" records, key format 4005.
    static void StoreCurveNode(CurveNodeIntfce& node, ZozIO* io);
    // A leaf's curve is detached first and survives; a node with children goes as a whole.
    static void DestroyCurveNode(CurveNodeIntfce& node);
    static void DestroyCurve(CurveIntfce& curve);
    // The source's engine curve into the destination's, keys included.
    static void CopyFrom(ZozAnimCurve* destination, CurveIntfce& source);
};

} // namespace zudavi
