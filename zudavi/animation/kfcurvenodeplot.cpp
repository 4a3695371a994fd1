// Plotting and merging of layered curve nodes, and the layer value composition and solving they rest on.

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurveplot.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zudavi {

// The walk reports through two flags. allSame starts true and could stay true for a node without
// any key, so hasKeys must also be set. A tree in which no key is found therefore gives false, and
// KFCurve_PlotInLayers samples it instead of taking its stepped shortcut.
bool KFCURVE_IsAllSameInterpolation(KFCurveNode* node, unsigned interpolation, bool includeLayers)
{
    bool allSame = true;
    bool hasKeys = false;
    IsAllSameInterpolationRecursive(node, interpolation, includeLayers, allSame, hasKeys);
    return allSame && hasKeys;
}

namespace {

// Sizes the value buffers on the stack. Arrays handed to the composing and solving functions need
// this many places, because a layer may be up to four channels wide.
constexpr int kPlotChannels = KFCurveNode::sMaxLayerChannels;
// 1/120 s.
const ZozTime kPlotMergeWindow = ZozTime(1176000);
// Upper bound on grid samples for one plot. KFCurve_PlotInLayers tests it before it allocates or
// changes anything, so a refused plot leaves the sources and the target as they were.
constexpr int64_t kPlotMaxSamples = 10000000;

// Lets unique_ptr give a curve back through its own Destroy call instead of delete.
struct PlotCurveDestroyer
{
    void operator()(KFCurve* curve) const { curve->Destroy(); }
};
using PlotOwnedCurve = std::unique_ptr<KFCurve, PlotCurveDestroyer>;

// The channels of a value set: the children (at most four), or the node's own curve.
int PlotChannelCount(const KFCurveNode* node)
{
    // Children win over an own curve: a node with six children counts 4, and a childless node with
    // a curve counts 1. A result of 0 makes the plot return early.
    const int children = node->GetCount();
    if (children > 0)
        return std::min(children, kPlotChannels);
    return node->FCurveGet() ? 1 : 0;
}

// The curve of channel c: the own curve of a node without children, else child c's.
KFCurve* PlotChannelCurve(const KFCurveNode* node, int c)
{
    if (node->GetCount() == 0)
        return c == 0 ? node->FCurveGet() : nullptr;
    return c < node->GetCount() ? node->Get(c)->FCurveGet() : nullptr;
}

// The values a layer evaluation writes, counted as the evaluation walks.
int PlotWrittenCount(const KFCurveNode* node)
{
    int count = node->FCurveGet() ? 1 : 0;
    // An Euler layer counts three values whatever its children hold, and the walk does not descend
    // into them. With an own curve as well, the count is 4, which still fits the small buffers.
    if (node->GetLayerType() == KFCL_EULER_XYZ)
        return count + 3;
    for (int i = 0; i < node->GetCount(); ++i)
        count += PlotWrittenCount(node->Get(i));
    return count;
}

// A layer's own values at time in four places, neutral where the layer writes nothing.
void PlotLayerValues(KFCurveNode* layer, double* values, ZozTime time, int* hint)
{
    // All four places are set before GetZeroValues is asked for the neutral ones, so a place it
    // leaves alone reads as 0 and not as stack garbage.
    for (int i = 0; i < kPlotChannels; ++i)
        values[i] = 0.0;
    layer->GetZeroValues(values);
    const int written = PlotWrittenCount(layer);
    // The evaluation gets a bare pointer and no width. A layer that writes more than four values
    // would run past the caller's array, so it goes through a buffer of the counted size, from
    // which the first four are copied.
    if (written <= kPlotChannels) {
        layer->EvaluateSpecificLayer(values, time, layer->GetLayerID(), hint);
        return;
    }
    std::vector<double> wide(size_t(written), 0.0);
    layer->EvaluateSpecificLayer(wide.data(), time, layer->GetLayerID(), hint);
    std::copy(wide.begin(), wide.begin() + kPlotChannels, values);
}

// The values a plain evaluation writes: one per curve of the tree.
int PlotTreeCurveCount(const KFCurveNode* node)
{
    // Unlike PlotWrittenCount, this gives Euler nodes no special treatment and descends into every
    // child, so a node with three curve children and no curve of its own counts 3.
    int count = node->FCurveGet() ? 1 : 0;
    for (int i = 0; i < node->GetCount(); ++i)
        count += PlotTreeCurveCount(node->Get(i));
    return count;
}

// The first value of a node (a time warp), whatever its width.
double PlotFirstValue(KFCurveNode* node, ZozTime time)
{
    // The count is raised to at least 1 so that reading the first value is valid. A tree without
    // curves takes the small buffer, whose first place starts at 0.
    const int count = std::max(PlotTreeCurveCount(node), 1);
    if (count <= kPlotChannels) {
        double values[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
        node->Evaluate(values, time);
        return values[0];
    }
    std::vector<double> wide(size_t(count), 0.0);
    node->Evaluate(wide.data(), time);
    return wide[0];
}

// Starts from the neutral values and folds the layers in from there, so values need not be set by
// the caller but must have four places. A null list composes the whole chain; otherwise the listed
// layer ids are used. The same hint may be passed from sample to sample.
void PlotCompose(KFCurveNode* node, double* values, ZozTime time, ZozArray<int>* list, int* hint)
{
    node->GetZeroValues(values);
    KFCurve_CandidateEvaluateInLayersRecursive(node, values, time, list, 0, hint);
}

// A key-less copy of node's structure with empty curves where it has curves.
ZozOwnedNode PlotEmptyCopy(KFCurveNode* node)
{
    return ZozOwnedNode(node->CloneTemplate(false, false, true, -1));
}

// Edits the attribute of the key in place, so the change event has to be raised here by hand. Only
// the one flag bit is set or cleared, and the other flags survive. Without an attribute to edit,
// the key stays as it is and no event is sent.
void PlotSetConstant(KFCurve* curve, int index, bool next)
{
    KPriFCurveKeyAttr* attr = curve->KeyGetAttrToEdit(index);
    if (!attr)
        return;
    attr->SetInterpolation(KFCURVE_INTERPOLATION_CONSTANT);
    attr->mFlags = next ? attr->mFlags | KFCURVE_CONSTANT_NEXT : attr->mFlags & ~KFCURVE_CONSTANT_NEXT;
    curve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, index);
}

// A stepped key at time of value: the attribute of an auto key made constant.
void PlotConstantKey(KFCurve* curve, ZozTime time, double value, bool next)
{
    KFCurveKey key(time, float(value),
                   KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO | KFCURVE_GENERIC_TIME_INDEPENDENT);
    // A negative index means that no key was added, and then there is no attribute to make
    // constant.
    const int index = curve->KeyAdd(time, key);
    if (index >= 0)
        PlotSetConstant(curve, index, next);
}

// The layer nodes of the chain from node on.
int PlotChainLength(KFCurveNode* node)
{
    int count = 0;
    for (KFCurveNode* layer = node; layer; layer = layer->LayerGet())
        ++count;
    return count;
}

// Tells whether the chain holds a layer with a higher id than layerId. The placement step of the
// plot uses it to decide if an absent layer has to be created between existing ones.
bool PlotChainHasAbove(KFCurveNode* node, int layerId)
{
    for (KFCurveNode* layer = node; layer; layer = layer->LayerGet())
        if (layer->GetLayerID() > layerId)
            return true;
    return false;
}

// Puts the layer's neutral values over the span from start to stop in each child curve. Children
// without a curve are passed over, and at most four are touched, since zeros has four places.
void PlotZeroLayer(KFCurveNode* layer, const double* zeros, ZozTime start, ZozTime stop)
{
    for (int c = 0; c < std::min(layer->GetCount(), kPlotChannels); ++c) {
        KFCurve* curve = layer->Get(c)->FCurveGet();
        if (!curve)
            continue;
        // The temporary curve gets no key, just the neutral value, set both as its value and as
        // its candidate. It stays owned here and is destroyed at the end of the pass, after
        // Replace has read it.
        PlotOwnedCurve temp(KFCurveCreate());
        temp->SetValue(float(zeros[c]));
        temp->CandidateSet(ZozTime(0), zeros[c]);
        curve->Replace(temp.get(), start, stop, false, true, ZozTime(0));
    }
}

} // namespace

// ==== Composition ====

void AddValuesAlongLayerType_KFCL_ADD(KFCurveNode* node, double* out, double* a, double* b)
{
    // Each place is read before it is written and depends on no other place, so out may be the
    // same array as a or b. The layer composition relies on this.
    for (int i = 0, n = PlotChannelCount(node); i < n; ++i)
        out[i] = a[i] + b[i];
}

void AddValuesAlongLayerType_KFCL_MULT(KFCurveNode* node, double* out, double* a, double* b)
{
    for (int i = 0, n = PlotChannelCount(node); i < n; ++i)
        out[i] = a[i] * b[i];
}

// Turns both angle triples into matrices, multiplies them with a on the left, and reads the angles
// back. Rotations do not commute, so swapping a and b changes the result. The product is finished
// before out is written, so out may be a or b.
void AddValuesAlongLayerType_KFCL_EULER_XYZ(KFCurveNode* node, double* out, double* a, double* b)
{
    // Three angles or nothing: a narrower node has no rotation to compose.
    if (PlotChannelCount(node) < 3)
        return;
    ZozAMatrix ma, mb;
    ma.SetR(ZozVector4(a[0], a[1], a[2]));
    mb.SetR(ZozVector4(b[0], b[1], b[2]));
    const ZozVector4 r = (ma * mb).GetR();
    for (int i = 0; i < 3; ++i)
        out[i] = r[i];
}

// Composes two quaternions with a as the left factor, and the order matters as it does for the
// Euler case. With fewer than four channels, out keeps its contents. The product is held apart
// from out, so the arrays may overlap.
void AddValuesAlongLayerType_KFCL_QUAT(KFCurveNode* node, double* out, double* a, double* b)
{
    if (PlotChannelCount(node) < 4)
        return;
    const ZozQuaternion q = ZozQuaternion(a[0], a[1], a[2], a[3]).Product(ZozQuaternion(b[0], b[1], b[2], b[3]));
    for (int i = 0; i < 4; ++i)
        out[i] = q[i];
}

// Picks the composition by the layer type of node, which also supplies the channel count. A node
// without layer type is treated as additive. An unknown type leaves out untouched, so when out is
// also the running value the layer has no effect.
void AddValuesAlongLayerType(KFCurveNode* node, double* out, double* a, double* b)
{
    switch (node->GetLayerType()) {
    case KFCL_NOLAYER:
    case KFCL_ADD:
        AddValuesAlongLayerType_KFCL_ADD(node, out, a, b);
        break;
    case KFCL_EULER_XYZ:
        AddValuesAlongLayerType_KFCL_EULER_XYZ(node, out, a, b);
        break;
    case KFCL_MULT:
        AddValuesAlongLayerType_KFCL_MULT(node, out, a, b);
        break;
    case KFCL_QUAT:
        AddValuesAlongLayerType_KFCL_QUAT(node, out, a, b);
        break;
    default:
        break;
    }
}

// Computes the values that cancel in under the node's own composition: an additive 30 gives -30,
// and a factor 4 gives 0.25. The solver calls it with out and in being the same array, which works
// because the matrix case finishes its result first and the others go place by place.
void InverseValuesAlongLayerType(KFCurveNode* node, double* out, double* in)
{
    const int n = PlotChannelCount(node);
    switch (node->GetLayerType()) {
    case KFCL_EULER_XYZ: {
        if (n < 3)
            return;
        ZozAMatrix m;
        m.SetR(ZozVector4(in[0], in[1], in[2]));
        const ZozVector4 r = m.Inverse().GetR();
        for (int i = 0; i < 3; ++i)
            out[i] = r[i];
        break;
    }
    case KFCL_MULT:
        for (int i = 0; i < n; ++i)
            out[i] = 1.0 / in[i];
        break;
    case KFCL_QUAT:
        if (n < 4)
            return;
        // Negating the vector part and keeping the fourth value gives the conjugate, which equals
        // the inverse for a quaternion of unit length.
        out[0] = -in[0];
        out[1] = -in[1];
        out[2] = -in[2];
        out[3] = in[3];
        break;
    case KFCL_NOLAYER:
    case KFCL_ADD:
        for (int i = 0; i < n; ++i)
            out[i] = -in[i];
        break;
    default:
        break;
    }
}

// Finds Euler angles that turn the direction from origin to a onto the direction from origin to b.
// The distances do not count, since both directions are normalized. The return value is true in
// every case.
bool AxisAlignmentInEulerAngle(double* origin, double* a, double* b, double* out)
{
    ZozVector4 u(a[0] - origin[0], a[1] - origin[1], a[2] - origin[2], 1.0);
    ZozVector4 v(b[0] - origin[0], b[1] - origin[1], b[2] - origin[2], 1.0);
    u.Normalize();
    v.Normalize();
    // The fourth place is set back to 1 on both vectors, matching opposite, so that the
    // comparisons below are decided by the three direction places.
    u[3] = 1.0;
    v[3] = 1.0;
    const ZozVector4 opposite(-v[0], -v[1], -v[2], 1.0);
    // Compare gives 0 for a match within the tolerance. Directions that are nearly the same need
    // no turn and get zero angles without going through a quaternion.
    if (u.Compare(v, 0.001) == 0) {
        out[0] = out[1] = out[2] = 0.0;
    } else if (u.Compare(opposite, 0.001) == 0) {
        out[0] = 180.0;
        out[1] = out[2] = 0.0;
    } else {
        ZozQuaternion q;
        q.GetQuaternionFromPositionToPosition(u, v);
        ZozVector4 angles;
        angles.SetXYZ(q);
        for (int i = 0; i < 3; ++i)
            out[i] = angles[i];
    }
    return true;
}

// Folds the layers into values, which must already hold a starting point. With a list, chain and
// list are walked side by side, and both must be in ascending id order. For a chain 0, 1, 2, 3 and
// a list 1, 3, layer 0 is skipped, 1 is applied, 2 is skipped and 3 is applied.
void KFCurve_CandidateEvaluateInLayersRecursive(KFCurveNode* node, double* values, ZozTime time, ZozArray<int>* list,
                                                int index, int* hint)
{
    // A walk, not a recursion: a chain may be long.
    KFCurveNode* layer = node;
    while (layer) {
        if (list) {
            // Once the list is used up no later layer can match, so the walk ends here. A negative
            // start index ends it at once.
            if (index < 0 || index >= list->GetCount())
                return;
            const int id = (*list)[index];
            // The listed id does not exist in the chain, because the walk is already past it. Only
            // the list moves on, and the same layer is tested against the next id.
            if (layer->GetLayerID() > id) {
                ++index;
                continue;
            }
            if (layer->GetLayerID() < id) {
                layer = layer->LayerGet();
                continue;
            }
            ++index;
        }
        double own[kPlotChannels];
        PlotLayerValues(layer, own, time, hint);
        // The running value is the left operand and the layer the right one, which fixes the order
        // for rotations. Each layer composes by its own type, so a chain may mix types.
        AddValuesAlongLayerType(layer, values, values, own);
        layer = layer->LayerGet();
    }
}

// Sorts the layers around layerId into below and above, which the solver needs to isolate one
// layer. For ids 0, 1, 2, 3 and layerId 1, below gets 0 and above gets 2 and 3. Layers are
// appended, so the caller passes empty arrays. A null node leaves both as they are.
void KFCurve_PrepareForSolving(KFCurveNode* node, ZozArray<int>* list, int layerId, ZozArray<KFCurveNode*>& below,
                               ZozArray<KFCurveNode*>& above)
{
    if (!node)
        return;
    // Phase 0 takes the layers below, 1 skips the solved one, 2 takes the ones above up to a layer 0.
    int phase = 0;
    auto take = [&](KFCurveNode* layer) {
        const int id = layer->GetLayerID();
        // Both tests run for the same layer, so a chain without the solved id still splits
        // correctly. With ids 0 and 2 and layerId 1, layer 2 moves the phase from 0 to 1 and on to
        // 2, and lands in above.
        if (phase == 0 && id >= layerId)
            phase = 1;
        if (phase == 1 && id != layerId)
            phase = 2;
        if (phase == 0) {
            below.Add(layer);
        } else if (phase == 2) {
            if (id == 0)
                return false;
            above.Add(layer);
        }
        return true;
    };
    if (!list) {
        for (KFCurveNode* layer = node; layer; layer = layer->LayerGet())
            if (!take(layer))
                return;
        return;
    }
    // Layers are taken in the order of the list, not of the chain, and ids without a layer are
    // passed over.
    for (int i = 0; i < list->GetCount(); ++i) {
        KFCurveNode* layer = node->LayerGet((*list)[i]);
        if (layer && !take(layer))
            return;
    }
}

// Finds the values one layer must hold so that the whole stack gives target. It composes the
// layers below and above separately and then strips them from the target by their inverses. In the
// additive case with 10 below, 5 above and target 30, the steps are -10 + 30 = 20 and 20 - 5 = 15,
// and 10 + 15 + 5 is 30 again.
void KFCurve_CandidateSolveInLayers(KFCurveNode* node, double* result, double* target, ZozTime time,
                                    ZozArray<KFCurveNode*>& below, ZozArray<KFCurveNode*>& above, int* hint,
                                    double* reference)
{
    double b[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
    double a[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
    node->GetZeroValues(b);
    node->GetZeroValues(a);
    double own[kPlotChannels];
    for (int i = 0; i < below.GetCount(); ++i) {
        PlotLayerValues(below[i], own, time, hint);
        AddValuesAlongLayerType(below[i], b, b, own);
    }
    for (int i = 0; i < above.GetCount(); ++i) {
        PlotLayerValues(above[i], own, time, hint);
        AddValuesAlongLayerType(above[i], a, a, own);
    }
    if (node->FCurveGet())
        result[0] = target[0];
    else
        for (int i = 0; i < std::min(node->GetCount(), kPlotChannels); ++i)
            result[i] = target[i];
    // The inverse of the layers below goes on the left and that of the layers above on the right,
    // mirroring their places in the stack. For rotations, a change of side would solve a different
    // equation. An empty side is skipped, as it would only contribute the neutral value.
    if (below.GetCount() > 0) {
        InverseValuesAlongLayerType(node, b, b);
        AddValuesAlongLayerType(node, result, b, result);
    }
    if (above.GetCount() > 0) {
        InverseValuesAlongLayerType(node, a, a);
        AddValuesAlongLayerType(node, result, result, a);
    }
    // One orientation has many angle triples, so the result is fitted to a reference triple in the
    // node's rotation order. The plot passes the preceding solved sample, which keeps the angles
    // from jumping between samples. Without a reference, a default vector is used.
    if (node->GetLayerType() == KFCL_EULER_XYZ && PlotChannelCount(node) >= 3) {
        ZozVector4 r(result[0], result[1], result[2]);
        const ZozVector4 ref = reference ? ZozVector4(reference[0], reference[1], reference[2]) : ZozVector4();
        ZozRotationOrder(node->GetRotationOrder()).V2VRef(r, r, ref);
        for (int i = 0; i < 3; ++i)
            result[i] = r[i];
    }
}

// ==== Plotting ====

ZozTime GetNextSmartPlotTime(ZozTime time, KFCurveSmartMergeInfos** cursors, int layerCount, ZozArray<int>* channels)
{
    // The cursors keep their key index between calls, so this is meant to be called with rising
    // times. Each cursor moves on by one key at most per call. When no cursor has a key left, the
    // result is infinite and channels keeps its former content.
    ZozTime result(ZozTime::sInfinite);
    if (!cursors)
        return result;
    for (int l = 0; l < layerCount; ++l) {
        KFCurveSmartMergeInfos* block = cursors[l];
        if (!block)
            continue;
        for (int j = 0; j < kPlotChannels; ++j) {
            KFCurveSmartMergeInfos& info = block[j];
            if (!info.mCurve || info.mKeyIndex >= info.mCurve->KeyGetCount())
                continue;
            ZozTime k = info.mCurve->KeyGetTime(info.mKeyIndex);
            if (k <= time) {
                ++info.mKeyIndex;
                if (info.mKeyIndex >= info.mCurve->KeyGetCount())
                    continue;
                k = info.mCurve->KeyGetTime(info.mKeyIndex);
            }
            // The earliest time wins and starts the list of channels keyed there.
            if (k < result) {
                // With channel 0 keyed at 10, then channels 1 and 2 at 5, the list becomes {0}, is
                // emptied for the earlier time, and ends as {1, 2} with 5 as the result.
                result = k;
                if (channels)
                    channels->Clear();
            }
            // The cursors of one channel in several layers share the index j, so a channel keyed
            // at this time in two layers is listed once.
            if (k == result && channels && channels->Find(j) < 0)
                channels->Add(j);
        }
    }
    return result;
}

// Measures the slopes of plotted one window before and after the key and compares them with the
// key's own derivatives. If either side is off by more than tolerance, both are replaced by the
// measured slopes. For a key value of 2, a plotted value of 1.9 before it and a window of 0.5 s,
// the left slope is 0.1 / 0.5 = 0.2 per second.
void KFCURVE_BreakTangentAt(int index, KFCurve* curve, KFCurve* plotted, ZozTime window, double tolerance)
{
    // A window of zero or less is refused because the slopes are divided by its length.
    if (!curve || !plotted || window <= ZozTime(0) || index < 0 || index >= curve->KeyGetCount())
        return;
    const ZozTime t = curve->KeyGetTime(index);
    const double v = curve->KeyGetValue(index);
    const double w = window.GetSecondDouble();
    double left = 0.0;
    bool broken = false;
    // The first key has no left side and the last key no right side. The absent side is not tested
    // and keeps a slope of 0, which is what gets written if the other side is broken.
    if (index > 0) {
        left = (v - plotted->Evaluate(t - window)) / w;
        broken = std::fabs(left - curve->KeyGetLeftDerivative(index)) > tolerance;
    }
    double right = 0.0;
    if (index < curve->KeyGetCount() - 1) {
        right = (plotted->Evaluate(t + window) - v) / w;
        if (std::fabs(right - curve->KeyGetRightDerivative(index)) > tolerance)
            broken = true;
    }
    if (!broken)
        return;
    const int flags = curve->KeyGetFlags(index);
    // The former tangent mode is cleared as a whole, since user tangents replace it, and the break
    // flag lets the two sides have different slopes.
    const int wanted = (flags & ~KFCURVE_TANGEANT_ALL) | KFCURVE_TANGEANT_USER | KFCURVE_GENERIC_BREAK;
    if (wanted != flags) {
        if (KPriFCurveKeyAttr* attr = curve->KeyGetAttrToEdit(index)) {
            attr->mFlags = wanted;
            curve->CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, index);
        }
    }
    curve->KeySetLeftDerivative(index, float(left));
    curve->KeySetRightDerivative(index, float(right));
}

// Walks both trees in step, so they must have the same shape. The child counts are compared at
// every level, and a mismatch skips that subtree. A node with an own curve ends the descent.
void KFCURVE_BreakTangents(KFCurveNode* sparse, KFCurveNode* plotted, ZozTime window, double tolerance)
{
    if (!sparse || !plotted || window <= ZozTime(0) || sparse->GetCount() != plotted->GetCount())
        return;
    if (KFCurve* curve = sparse->FCurveGet()) {
        if (KFCurve* reference = plotted->FCurveGet())
            for (int i = 0; i < curve->KeyGetCount(); ++i)
                KFCURVE_BreakTangentAt(i, curve, reference, window, tolerance);
        return;
    }
    for (int i = 0; i < sparse->GetCount(); ++i)
        KFCURVE_BreakTangents(sparse->Get(i), plotted->Get(i), window, tolerance);
}

void KFCURVE_IncreaseFidelityAddKey(ZozTime time, double value, KFCurve* curve, KFCurve* reference, bool breakTangents,
                                    ZozTime window, double tangentTolerance)
{
    if (!curve)
        return;
    const int index = curve->KeyInsert(time);
    if (index < 0)
        return;
    // The inserted key is given the wanted value explicitly. This must come before the tangent
    // step, because KFCURVE_BreakTangentAt reads the key's value to measure the slopes.
    curve->KeySetValueInPlace(index, float(value));
    curve->CallbackAddEvent(KFCURVEEVENT_KEYVALUE | KFCURVEEVENT_KEY, index);
    if (breakTangents)
        KFCURVE_BreakTangentAt(index, curve, reference, window, tangentTolerance);
}

// Tests the inner division points of a span and adds a key wherever curve strays from plotted by
// more than tolerance, then refines the part before that key. With a span from 0 to 4 s and four
// divisions, 1, 2 and 3 s are tested; after a key at 3 s, the part from 3 to 4 s is refined too.
void KFCURVE_IncreaseFidelityRecursive(ZozTime from, ZozTime to, KFCurve* curve, KFCurve* plotted, double tolerance,
                                       int divisions, bool breakTangents, ZozTime window, double tangentTolerance,
                                       bool syncSiblings, ZozArray<KFCurve*>* others,
                                       ZozArray<KFCurve*>* otherReferences)
{
    if (from >= to || !curve || !plotted || divisions < 2)
        return;
    const ZozTime step((to - from).Get() / divisions);
    // Refinement ends at steps of 1/120 s or less.
    if (step <= kPlotMergeWindow)
        return;
    for (int g = 0; g <= divisions - 2; ++g) {
        const ZozTime tg = from + ZozTime(step.Get() * g);
        const ZozTime tn = tg + step;
        const double plottedValue = plotted->Evaluate(tn);
        // The test is written as a negated greater-than so that a NaN difference counts as close
        // enough and adds no key.
        if (!(std::fabs(curve->Evaluate(tn) - plottedValue) > tolerance))
            continue;
        KFCURVE_IncreaseFidelityAddKey(tn, plottedValue, curve, plotted, breakTangents, window, tangentTolerance);
        // The sibling curves get a key at the same time, each with the value of its own reference,
        // so that the channels stay keyed together. The two arrays are matched by index, and the
        // shorter one sets the limit.
        if (syncSiblings && others && otherReferences) {
            for (int k = 0; k < std::min(others->GetCount(), otherReferences->GetCount()); ++k) {
                KFCurve* reference = (*otherReferences)[k];
                if (reference)
                    KFCURVE_IncreaseFidelityAddKey(tn, reference->Evaluate(tn), (*others)[k], reference, breakTangents,
                                                   window, tangentTolerance);
            }
        }
        KFCURVE_IncreaseFidelityRecursive(tg, tn, curve, plotted, tolerance, divisions, breakTangents, window,
                                          tangentTolerance, syncSiblings, others, otherReferences);
        if (g == divisions - 2)
            KFCURVE_IncreaseFidelityRecursive(tn, tn + step, curve, plotted, tolerance, divisions, breakTangents,
                                              window, tangentTolerance, syncSiblings, others, otherReferences);
    }
}

// Goes down both trees to the curves and refines the span between each pair of neighbouring keys.
// A curve with fewer than two keys has no span and stays as it is. The trees need equal child
// counts at each level.
void KFCURVE_IncreaseFidelity(KFCurveNode* sparse, KFCurveNode* plotted, double tolerance, int divisions,
                              bool breakTangents, ZozTime window, double tangentTolerance, bool syncSiblings,
                              ZozArray<KFCurve*>* others, ZozArray<KFCurve*>* otherReferences)
{
    if (!sparse || !plotted || sparse->GetCount() != plotted->GetCount())
        return;
    if (KFCurve* curve = sparse->FCurveGet()) {
        KFCurve* reference = plotted->FCurveGet();
        if (!reference)
            return;
        // The count is read again after each pair: the keys one pair inserts are visited as later pairs.
        for (int j = 1; j < curve->KeyGetCount(); ++j)
            KFCURVE_IncreaseFidelityRecursive(curve->KeyGetTime(j - 1), curve->KeyGetTime(j), curve, reference,
                                              tolerance, divisions, breakTangents, window, tangentTolerance,
                                              syncSiblings, others, otherReferences);
        return;
    }
    for (int i = 0; i < sparse->GetCount(); ++i) {
        // The lists are built anew for each child and leave the child itself out, since its own
        // curve already receives the key. A sibling is added only when both trees have a curve for
        // it, which keeps the two lists parallel.
        ZozArray<KFCurve*> siblings;
        ZozArray<KFCurve*> siblingReferences;
        if (syncSiblings) {
            for (int k = 0; k < sparse->GetCount(); ++k) {
                KFCurve* a = sparse->Get(k)->FCurveGet();
                KFCurve* b = plotted->Get(k)->FCurveGet();
                if (k != i && a && b) {
                    siblings.Add(a);
                    siblingReferences.Add(b);
                }
            }
        }
        KFCURVE_IncreaseFidelity(sparse->Get(i), plotted->Get(i), tolerance, divisions, breakTangents, window,
                                 tangentTolerance, syncSiblings, &siblings, &siblingReferences);
    }
}

// Writes one set of stepped keys for each source key time up to stop, holding the composed value
// of all layers. All the source curves are inspected at each time to decide whether one key can
// express the step or a second one is needed a window later.
void KFCURVE_ConstantCurveMerge(KFCurveNode* destination, KFCurveNode* source, ZozTime start, ZozTime stop)
{
    if (!destination || !source)
        return;
    const ZozTime window = kPlotMergeWindow;
    const int channels = PlotChannelCount(destination);
    // The search starts one tick early so that a key lying exactly on start is not passed over.
    ZozTime t = source->GetNextKeyTime(start - ZozTime(1), nullptr, true);
    int hint = -1;
    while (t <= stop) {
        double v[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
        PlotCompose(source, v, t, nullptr, &hint);
        bool onKey = true;
        bool standard = false;
        bool next = false;
        for (KFCurveNode* layer = source; layer; layer = layer->LayerGet()) {
            for (int c = 0, n = PlotChannelCount(layer); c < n; ++c) {
                KFCurve* curve = PlotChannelCurve(layer, c);
                if (!curve)
                    continue;
                const int count = curve->KeyGetCount();
                const double found = curve->KeyFind(t);
                const int index = int(found);
                // KeyFind gives a fractional position between keys. The curve has a key at this
                // time only if the position is a whole number and the key's time matches exactly.
                if (count == 0 || found < 0.0 || double(index) != found || curve->KeyGetTime(index) != t) {
                    onKey = false;
                    continue;
                }
                if (curve->KeyGetFlags(index) & KFCURVE_CONSTANT_NEXT)
                    next = true;
                else
                    standard = true;
            }
        }
        double w[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
        // If every curve is keyed here and all keys carry the next flag, one key with that flag is
        // enough. If the flag is mixed with plain keys or some curve has no key here, one key
        // cannot express both, so plain keys are written at t and at t + window, the second with
        // the value composed there.
        const bool second = next && (!onKey || standard);
        if (second)
            PlotCompose(source, w, t + window, nullptr, &hint);
        for (int c = 0; c < channels; ++c) {
            KFCurve* curve = PlotChannelCurve(destination, c);
            if (!curve)
                continue;
            PlotConstantKey(curve, t, v[c], next && onKey && !standard);
            if (second)
                PlotConstantKey(curve, t + window, w[c], false);
        }
        const ZozTime after = t + window;
        // Searching from the end of the window passes over source keys that fall inside it, so
        // they cannot collide with the second key.
        const ZozTime following = source->GetNextKeyTime(after, nullptr, true);
        // A search that hands back its own start time ends the merge. Otherwise the loop would
        // creep on one window at a time until stop.
        if (following == after)
            break;
        t = following;
    }
}

// Samples the composed layers, or the values solved for one layer, into result curves, then clears
// the sources as mode asks, and last puts the results into target and the layer layerId. Sampling
// must come before clearing, because it reads the sources. A null node, a period of zero or less,
// or a node without channels changes nothing.
void KFCurve_PlotInLayers(KFCurveNode* node, ZozArray<int>* list, int layerId, int mode, ZozTime start, ZozTime stop,
                          ZozTime period, KFCurveNode* target, KFCurveNode* solveNode, bool useTimeWarp,
                          KSmartPlotOptions* options)
{
    if (!node || period <= ZozTime(0))
        return;
    // The sample count decides the work and the key buffers: a period too fine for the range plots nothing.
    if (start <= stop) {
        // The 128-bit type keeps the difference of two distant times from overflowing. The extra 2
        // covers the sample at start and the one past stop: a range of 10 with period 3 gives 3 +
        // 2 = 5 samples, at 0, 3, 6, 9 and 12.
        const __int128 samples = (__int128(stop.Get()) - __int128(start.Get())) / period.Get() + 2;
        if (samples > kPlotMaxSamples)
            return;
    }
    const bool sparse = options && options->mSparsePlot;
    const ZozTime window = options ? options->mSampleWindow : kPlotMergeWindow;
    const bool single = node->GetCount() == 0 && node->FCurveGet();
    const int channels = PlotChannelCount(node);
    if (channels == 0)
        return;

    // The result curves, one per channel in channel order, owned here until a node takes them.
    PlotOwnedCurve results[kPlotChannels];
    // Moves the curves out of a working node into results. The holder is emptied right after, so
    // that the node, destroyed at the end of its scope, no longer refers to a curve owned here.
    auto detach = [&](KFCurveNode* from) {
        for (int c = 0; c < channels; ++c) {
            KFCurveNode* holder = single ? from : from->Get(c);
            results[c].reset(holder->FCurveGet());
            holder->FCurveSet(nullptr);
        }
    };

    // When all keys are stepped, merging the key times gives the result without sampling the grid.
    // This needs the whole chain, so a layer list rules it out.
    if (sparse && !list && KFCURVE_IsAllSameInterpolation(node, KFCURVE_INTERPOLATION_CONSTANT, !solveNode)) {
        ZozOwnedNode copy = PlotEmptyCopy(node);
        copy->CreateFCurve();
        KFCURVE_ConstantCurveMerge(copy.get(), node, start, stop);
        detach(copy.get());
    } else {
        const int layers = PlotChainLength(node);
        std::vector<KFCurveSmartMergeInfos> cursorStore;
        std::vector<KFCurveSmartMergeInfos*> cursors;
        ZozOwnedNode sparseNode;
        if (sparse) {
            // The store gets its full size before pointers into it are taken. Growing it later
            // would leave the entries of cursors dangling.
            cursorStore.resize(size_t(layers) * kPlotChannels);
            cursors.resize(size_t(layers));
            int l = 0;
            for (KFCurveNode* layer = node; layer; layer = layer->LayerGet(), ++l) {
                KFCurveSmartMergeInfos* block = &cursorStore[size_t(l) * kPlotChannels];
                cursors[size_t(l)] = block;
                if (layer->GetCount() == 0)
                    block[0].mCurve = layer->FCurveGet();
                else if (layer->GetCount() <= kPlotChannels)
                    for (int j = 0; j < layer->GetCount(); ++j)
                        block[j].mCurve = layer->Get(j)->FCurveGet();
            }
            sparseNode = PlotEmptyCopy(node);
        }
        // This node receives every sample, while the sparse one receives just those at source key
        // times. The full curves then serve as the reference for the tangent and fidelity steps.
        ZozOwnedNode plotNode = PlotEmptyCopy(node);
        KFCurveNode* timeWarp = useTimeWarp ? node->TimeWarpGet() : nullptr;
        ZozArray<KFCurveNode*> below;
        ZozArray<KFCurveNode*> above;
        if (solveNode)
            KFCurve_PrepareForSolving(node, list, layerId, below, above);
        // Starts with all channels, so that the first sample, at start, sets a key in each sparse
        // curve. Later it holds the channels keyed at the next source key time.
        ZozArray<int> channelList;
        for (int c = 0; c < channels; ++c)
            channelList.Add(c);

        const ZozTime infinite(ZozTime::sInfinite);
        ZozTime t = start;
        ZozTime next = start;
        ZozTime pre = next - window;
        ZozTime post = next + window;
        ZozTime previous = start - window;
        double reference[kPlotChannels] = {0.0, 0.0, 0.0, 1.0};
        const bool euler = plotNode->GetLayerType() == KFCL_EULER_XYZ && !solveNode && !single && channels >= 3;
        int hint = -1;
        while (start <= stop) {
            ZozTime s = t;
            if (sparse) {
                // Fits samples around the source keys in between the grid times. With period 10,
                // window 1 and a key at 14, the samples after 10 are 13, 14, 15 and 20. A
                // candidate must lie strictly after the last sample and before the grid time, so
                // no time is sampled twice.
                for (ZozTime candidate : {pre, next, post}) {
                    if (previous < candidate && candidate < t) {
                        s = candidate;
                        break;
                    }
                }
            }
            // A time warp changes the time at which the layers are read. The keys are still
            // written at the unwarped time s.
            ZozTime e = s;
            if (timeWarp)
                e.SetSecondDouble(PlotFirstValue(timeWarp, s));
            double values[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
            if (!solveNode) {
                PlotCompose(node, values, e, list, &hint);
            } else {
                double goal[kPlotChannels];
                PlotLayerValues(solveNode, goal, e, &hint);
                KFCurve_CandidateSolveInLayers(node, values, goal, e, below, above, &hint, reference);
                // The solved values become the reference for the next sample, which keeps solved
                // rotations continuous from one sample to the next.
                std::copy(values, values + kPlotChannels, reference);
            }
            const bool atSource = sparse && s == next;
            if (single) {
                if (atSource)
                    sparseNode->FCurveGet()->KeyAppendFast(s, float(values[0]));
                plotNode->FCurveGet()->KeyAppendFast(s, float(values[0]));
            } else {
                // Composed angles come from a matrix and may jump between equal triples, so they
                // are made continuous before the keys are written. Solved values are excluded
                // because the solver has already fitted them to the preceding sample.
                if (euler) {
                    ZozVector4 continuous;
                    plotNode->GetContinuousRotation(continuous, ZozVector4(values[0], values[1], values[2]), s);
                    for (int c = 0; c < 3; ++c)
                        values[c] = continuous[c];
                }
                // Only channels with a source key at this time get a sparse key, so a channel is
                // not keyed merely because another one is.
                if (atSource)
                    for (int i = 0; i < channelList.GetCount(); ++i)
                        if (KFCurve* curve = PlotChannelCurve(sparseNode.get(), channelList[i]))
                            curve->KeyAppendFast(s, float(values[channelList[i]]));
                // Appending requires rising times. The loop provides them: a candidate lies after
                // the last sample, and the grid time moves on only once it has been sampled.
                for (int c = 0; c < channels; ++c)
                    if (KFCurve* curve = PlotChannelCurve(plotNode.get(), c))
                        curve->KeyAppendFast(s, float(values[c]));
            }
            if (sparse) {
                // next and pre move on to the following key as soon as this one is sampled, while
                // post still belongs to the old key. It is moved separately, once it has been
                // reached, or the sample just after the old key would be lost.
                if (s >= next) {
                    next = GetNextSmartPlotTime(s, cursors.data(), layers, &channelList);
                    pre = next == infinite ? infinite : next - window;
                }
                if (s >= post)
                    post = next == infinite ? infinite : next + window;
            }
            const bool grid = !(s < t);
            previous = s;
            // The test comes after the keys are written, so the curves receive one sample beyond
            // stop and the span is covered up to its end.
            if (s > stop)
                break;
            if (grid)
                t = t + period;
        }
        if (sparse) {
            // Both steps compare the sparse curves with the full ones, so they have to run before
            // detach takes the curves out of either node.
            if (options->mBreakTangents)
                KFCURVE_BreakTangents(sparseNode.get(), plotNode.get(), window, options->mTangentTolerance);
            if (options->mIncreaseFidelity)
                KFCURVE_IncreaseFidelity(sparseNode.get(), plotNode.get(), options->mFidelityTolerance,
                                         options->mFidelityDivisions, options->mFidelityBreaksTangents, window,
                                         options->mTangentTolerance, false, nullptr, nullptr);
        }
        detach(!sparse || options->mKeepPlottedCurves ? plotNode.get() : sparseNode.get());
    }

    // Clearing the sources.
    if (mode & KFCURVE_PLOT_ZERO_LAYERS) {
        double zeros[kPlotChannels] = {0.0, 0.0, 0.0, 0.0};
        node->GetZeroValues(zeros);
        if (!list) {
            // Without a list, the layer that is about to receive the result is spared when a
            // replace mode is set, since the placement step below overwrites it.
            const bool skip = mode & (KFCURVE_PLOT_REPLACE_RANGE | KFCURVE_PLOT_REPLACE_CURVES);
            for (KFCurveNode* layer = node; layer; layer = layer->LayerGet())
                if (!(skip && layer->GetLayerID() == layerId))
                    PlotZeroLayer(layer, zeros, start, stop);
        } else {
            // Steps through chain and list together, as the composition does, so the list must be
            // in ascending order here too.
            int index = 0;
            for (KFCurveNode* layer = node; layer && index < list->GetCount();) {
                const int id = (*list)[index];
                if (layer->GetLayerID() < id) {
                    layer = layer->LayerGet();
                } else if (layer->GetLayerID() > id) {
                    ++index;
                } else {
                    PlotZeroLayer(layer, zeros, start, stop);
                    layer = layer->LayerGet();
                    ++index;
                }
            }
        }
    } else if ((mode & KFCURVE_PLOT_REMOVE_LAYERS) && list && list->GetCount() > 0) {
        // Remembers the last layer that stays in the chain, because the link to a removed layer
        // has to be redirected from there.
        KFCurveNode* before = nullptr;
        int index = 0;
        for (KFCurveNode* layer = node; layer && index < list->GetCount();) {
            const int id = (*list)[index];
            if (layer->GetLayerID() < id) {
                before = layer;
                layer = layer->LayerGet();
                continue;
            }
            if (layer->GetLayerID() > id) {
                ++index;
                continue;
            }
            ++index;
            KFCurveNode* following = layer->LayerGet();
            // This layer is about to take the plotted range, so it stays, along with its keys
            // outside that range.
            if ((mode & KFCURVE_PLOT_REPLACE_RANGE) && id == layerId) {
                before = layer;
            } else if (id == 0) {
                for (int c = 0; c < layer->GetCount(); ++c)
                    if (KFCurve* curve = layer->Get(c)->FCurveGet())
                        curve->KeyClear();
                before = layer;
            } else if (before) {
                // The chain is closed around the layer, and the layer is cut from its successors
                // before it is destroyed. For a chain 0, 1, 2 with 1 listed, 0 then links to 2. A
                // first layer has nothing before it to relink and stays.
                before->LayerSet(following, false);
                layer->LayerSet(nullptr, false);
                layer->Destroy();
            }
            layer = following;
        }
    }

    // Into the target; the layer below then takes copies, so that each curve has one owner.
    bool taken = false;
    if (target) {
        for (int c = 0; c < channels; ++c) {
            KFCurveNode* holder = single ? target : (c < target->GetCount() ? target->Get(c) : nullptr);
            if (!holder || !results[c])
                continue;
            // Ownership passes to the holder with release, so results must not destroy the curve
            // afterwards.
            holder->FCurveReplace(results[c].release());
            results[c].reset();
            taken = true;
            // The layer placement reads the curve again from the target.
            results[c].reset(nullptr);
        }
    }
    // Hands the caller a curve to own: the result itself if it is still here, else a copy of what
    // the target received. A result can be released once, so this is to be called once per
    // channel. It gives null when neither source has a curve.
    auto resultFor = [&](int c) -> KFCurve* {
        if (results[c])
            return results[c].release();
        if (!taken || !target)
            return nullptr;
        KFCurveNode* holder = single ? target : (c < target->GetCount() ? target->Get(c) : nullptr);
        KFCurve* placed = holder ? holder->FCurveGet() : nullptr;
        if (!placed)
            return nullptr;
        KFCurve* copy = KFCurveCreate();
        copy->CopyFrom(*placed, true);
        return copy;
    };

    // Without a replace mode the work is done, and results that no target took are destroyed with
    // their owners on return.
    if (!(mode & (KFCURVE_PLOT_REPLACE_RANGE | KFCURVE_PLOT_REPLACE_CURVES)))
        return;
    KFCurveNode* layer = node->LayerGet(layerId);
    // An absent layer is created only when a higher one exists, and is then looked up again by its
    // id. If there is still no layer, the results go nowhere but the target.
    if (!layer && PlotChainHasAbove(node, layerId)) {
        node->CreateLayerAt(layerId);
        layer = node->LayerGet(layerId);
    }
    if (!layer)
        return;
    if (mode & KFCURVE_PLOT_REPLACE_RANGE) {
        // A scratch node shaped like the layer carries the results, so that Replace can exchange
        // just the span from start to stop. Keys of the layer outside the span are meant to stay,
        // unlike in the whole-curve case below.
        ZozOwnedNode copy(layer->CloneTemplate(false, false, false, -1));
        for (int c = 0; c < channels; ++c) {
            KFCurveNode* holder = single ? copy.get() : (c < copy->GetCount() ? copy->Get(c) : nullptr);
            PlotOwnedCurve curve(resultFor(c));
            if (holder && curve)
                holder->FCurveReplace(curve.release());
        }
        layer->Replace(copy.get(), start, stop, false, true, ZozTime(0));
        return;
    }
    for (int c = 0; c < channels; ++c) {
        KFCurveNode* holder = single ? layer : (c < layer->GetCount() ? layer->Get(c) : nullptr);
        PlotOwnedCurve curve(resultFor(c));
        if (!holder || !curve)
            continue;
        // The color and the was-data value belong to the curve being replaced, so they are carried
        // over while it is still in place.
        if (KFCurve* current = holder->FCurveGet()) {
            curve->SetColor(current->GetColor());
            curve->SetWasData(current->GetWasData());
        }
        holder->FCurveReplace(curve.release());
    }
}

} // namespace zudavi
