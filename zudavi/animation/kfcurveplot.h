#pragma once
// Baking layered curve nodes into plain curves: composing and inverting layer values by layer type, solving the
// value one layer must take, plotting the composed stack (densely or at the source key times) and merging
// stepped layers.
//
// Value sets hold four doubles, one per channel in child order: a node with more channels plots, composes and
// solves its first four.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zoztime.h"

namespace zudavi {

class KFCurve;
class KFCurveNode;

struct KSmartPlotOptions
{
    bool mSparsePlot = false;
    bool mBreakTangents = true;
    double mTangentTolerance = 1.0;
    // 1/120 s: the distance of the extra samples around each source key and the slope-measuring step.
    ZozTime mSampleWindow = ZozTime(1176000);
    bool mIncreaseFidelity = true;
    double mFidelityTolerance = 0.25;
    bool mFidelityBreaksTangents = true;
    int mFidelityDivisions = 2;
    // Read by nothing.
    bool mSpare = true;
    bool mKeepPlottedCurves = false;
};

struct KMergeLayerOptions
{
    ZozTime mStart = ZozTime(ZozTime::sMinusInfinite);
    ZozTime mStop = ZozTime(ZozTime::sInfinite);
    // 1/30 s.
    ZozTime mPlotPeriod = ZozTime(4704000);
    KSmartPlotOptions mSmartPlotOptions;
};

// A cursor over one channel's keys.
struct KFCurveSmartMergeInfos
{
    KFCurve* mCurve = nullptr;
    int mKeyIndex = 0;
};

// ==== Composition and solving ====
// out = a composed with b under the node's layer type; out may be a or b.
void AddValuesAlongLayerType(KFCurveNode* node, double* out, double* a, double* b);
void AddValuesAlongLayerType_KFCL_ADD(KFCurveNode* node, double* out, double* a, double* b);
void AddValuesAlongLayerType_KFCL_MULT(KFCurveNode* node, double* out, double* a, double* b);
void AddValuesAlongLayerType_KFCL_EULER_XYZ(KFCurveNode* node, double* out, double* a, double* b);
void AddValuesAlongLayerType_KFCL_QUAT(KFCurveNode* node, double* out, double* a, double* b);
// out = the inverse of in under the node's layer type; out may be in.
void InverseValuesAlongLayerType(KFCurveNode* node, double* out, double* in);
// The Euler XYZ angles that turn direction a - origin into b - origin. Always true.
bool AxisAlignmentInEulerAngle(double* origin, double* a, double* b, double* out);
// Composes into values the layers of the chain from node on, or only those the list of ids names.
void KFCurve_CandidateEvaluateInLayersRecursive(KFCurveNode* node, double* values, ZozTime time, ZozArray<int>* list,
                                                int index, int* hint);
// Sorts the chain's layers (or the listed ones) into those below and above the layer to solve.
void KFCurve_PrepareForSolving(KFCurveNode* node, ZozArray<int>* list, int layerId, ZozArray<KFCurveNode*>& below,
                               ZozArray<KFCurveNode*>& above);
// The value the solved layer must take so that below, it and above together give target.
void KFCurve_CandidateSolveInLayers(KFCurveNode* node, double* result, double* target, ZozTime time,
                                    ZozArray<KFCurveNode*>& below, ZozArray<KFCurveNode*>& above, int* hint,
                                    double* reference);

// ==== Plotting ====
// Mode bits of KFCurve_PlotInLayers.
enum : int {
    KFCURVE_PLOT_REMOVE_LAYERS = 0x2,
    KFCURVE_PLOT_ZERO_LAYERS = 0x4,
    KFCURVE_PLOT_REPLACE_RANGE = 0x8,
    KFCURVE_PLOT_REPLACE_CURVES = 0x10,
};
// Samples the composed layers of node from start at the period (the first sample after stop included) and
// places the curves by mode into a layer, into target, or both. A period of 0 or less, or more than
// 10,000,000 samples, plots nothing.
void KFCurve_PlotInLayers(KFCurveNode* node, ZozArray<int>* list, int layerId, int mode, ZozTime start, ZozTime stop,
                          ZozTime period, KFCurveNode* target, KFCurveNode* solveNode, bool useTimeWarp,
                          KSmartPlotOptions* options);
// The next source key time after time over blocks of four cursors per layer; the channels at that time go to
// channels. Plus infinity when no key is left.
ZozTime GetNextSmartPlotTime(ZozTime time, KFCurveSmartMergeInfos** cursors, int layerCount, ZozArray<int>* channels);
void KFCURVE_BreakTangentAt(int index, KFCurve* curve, KFCurve* plotted, ZozTime window, double tolerance);
void KFCURVE_BreakTangents(KFCurveNode* sparse, KFCurveNode* plotted, ZozTime window, double tolerance);
void KFCURVE_IncreaseFidelity(KFCurveNode* sparse, KFCurveNode* plotted, double tolerance, int divisions,
                              bool breakTangents, ZozTime window, double tangentTolerance, bool syncSiblings,
                              ZozArray<KFCurve*>* others, ZozArray<KFCurve*>* otherReferences);
void KFCURVE_IncreaseFidelityRecursive(ZozTime from, ZozTime to, KFCurve* curve, KFCurve* plotted, double tolerance,
                                       int divisions, bool breakTangents, ZozTime window, double tangentTolerance,
                                       bool syncSiblings, ZozArray<KFCurve*>* others,
                                       ZozArray<KFCurve*>* otherReferences);
void KFCURVE_IncreaseFidelityAddKey(ZozTime time, double value, KFCurve* curve, KFCurve* reference, bool breakTangents,
                                    ZozTime window, double tangentTolerance);
// Merges a stack of stepped layers into one stepped curve per channel of destination.
void KFCURVE_ConstantCurveMerge(KFCurveNode* destination, KFCurveNode* source, ZozTime start, ZozTime stop);

} // namespace zudavi
