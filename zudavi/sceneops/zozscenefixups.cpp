// Whole-scene fix-ups and measurements over the scene's nodes and node attributes.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvefilterconstantkeyreducer.h"
#include "zudavi/animation/zozanimcurvefilterscale.h"
#include "zudavi/animation/zozanimcurvefilterscalecompensate.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozsceneservices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zudavi {

namespace {

// A marked joint (read from an old node record) stored as not inheriting scale under a parent that is no joint.
bool SceneFixupNeedsInheritFix(ZozNode& node)
{
    // The mark alone is not enough: the node must also be a skeleton, and the test below needs a
    // parent, so a marked joint at the top is left alone.
    if (!node.mInheritTypeNeedsFix || !node.GetSkeleton())
        return false;
    ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
    node.GetTransformationInheritType(type);
    ZozNode* parent = node.GetParent();
    return type == ZozTransform::eInheritRrs && parent && !parent->GetSkeleton();
}

int SceneFixupAttributeType(ZozNode& node)
{
    // -1 stands for a node without attribute, so callers can compare the result without a null
    // test of their own.
    const ZozNodeAttribute* attribute = node.GetNodeAttribute();
    return attribute ? attribute->GetAttributeType() : -1;
}

// Serves three tests: a units scale too near zero to divide by, a parent scale too near zero to
// invert, and a factor so near one that scaling is skipped.
constexpr double kScaleCompensateTolerance = 1e-6;

double SceneFixupSetting(ZozIOSettings& settings, const char* path, double fallback)
{
    // The reader is a service entry that may be unset; the fallback then stands for the setting.
    const auto read = ZozServices<ZozAnimCurveFilterServices>::Get().mGetDoubleProp;
    return read ? read(settings, path, fallback) : fallback;
}

ZozTransform::EInheritType SceneFixupInheritType(const ZozNode& node)
{
    ZozTransform::EInheritType type = ZozTransform::eInheritRrSs;
    node.GetTransformationInheritType(type);
    return type;
}

// Compensates one node whose children are done; false when a stack stopped it before the end.
bool SceneFixupCompensate(ZozScene& scene, ZozNode& node, ZozIOSettings& settings)
{
    ZozNode* parent = node.GetParent();
    // False here makes the caller keep the inherit type. Only a node that does not inherit scale,
    // under a parent other than the scene root, is compensated.
    if (SceneFixupInheritType(node) != ZozTransform::eInheritRrs || !parent || parent == scene.GetRootNode())
        return false;
    double unitsScale = SceneFixupSetting(settings, "Import|AdvOptGrp|UnitsGrp|UnitsScale", 1.0);
    // The scale is a divisor below, so a value near zero becomes 1; the negated comparison catches
    // NaN too.
    if (!(std::fabs(unitsScale) > kScaleCompensateTolerance))
        unitsScale = 1.0;
    ZozNode* grandParent = parent->GetParent();

    const ZozDouble3 n = node.LclScaling.Get();
    ZozDouble3 q = parent->LclScaling.Get();
    bool parentScaleUnchanged = true;
    // Here the parent's static scaling is taken without the units scale. For node scaling 2,
    // parent scaling 4 and units scale 2, q is 4 / 2 = 2 and r is 2 / 2 = 1; without this branch r
    // would be 2 / 4 = 0.5.
    if (SceneFixupInheritType(*parent) != ZozTransform::eInheritRrs && grandParent != scene.GetRootNode()) {
        for (int a = 0; a < 3; ++a)
            q[a] /= unitsScale;
        parentScaleUnchanged = false;
    }
    ZozDouble3 r;
    for (int a = 0; a < 3; ++a)
        r[a] = n[a] / q[a];
    node.LclScaling.Set(r);

    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int si = 0; si < scene.mRootProperty.GetSrcObjectCount<ZozAnimStack>(); ++si) {
        ZozAnimStack* stack = scene.mRootProperty.GetSrcObject<ZozAnimStack>(si);
        // Only the first layer of each stack is compensated.
        ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
        if (!layer)
            return false;
        ZozAnimCurve* own[3];
        ZozAnimCurve* theirs[3];
        bool any = false;
        for (int a = 0; a < 3; ++a) {
            own[a] = node.LclScaling.GetCurve(layer, node.LclScaling.GetNameAsCStr(), kAxes[a], false);
            theirs[a] = parent->LclScaling.GetCurve(layer, parent->LclScaling.GetNameAsCStr(), kAxes[a], false);
            any = any || own[a] || theirs[a];
        }
        // With no curve on either side the static result is enough: an existing curve node gets r
        // in its channels, and none is created.
        if (!any) {
            if (ZozAnimCurveNode* curveNode = node.LclScaling.GetCurveNode(layer, false))
                for (unsigned a = 0; a < 3; ++a)
                    curveNode->GetChannel(a).Set(r[a]);
            continue;
        }
        // Per axis: 2 when the parent's curve has keys, whatever the node has; 1 when only the
        // node's own curve has keys; 0 when neither has. A curve without keys counts as no
        // animation.
        int mode[3];
        for (int a = 0; a < 3; ++a)
            mode[a] = theirs[a] && theirs[a]->KeyGetCount() > 0 ? 2 : own[a] && own[a]->KeyGetCount() > 0 ? 1 : 0;
        ZozAnimCurveNode* curveNode = node.LclScaling.GetCurveNode(layer, true);
        if (!curveNode)
            return false;
        for (unsigned a = 0; a < 3; ++a) {
            // Where the parent is animated the channel keeps the uncompensated n, because no
            // single r fits a changing parent scale and the filter below does the work. Other axes
            // take the static r.
            curveNode->GetChannel(a).Set(mode[a] == 2 ? n[a] : r[a]);
            // The filter for mode 2 writes into the node's own curve, so a node animated only
            // through its parent needs one first.
            if (!own[a])
                own[a] = curveNode->CreateCurve(curveNode->GetName(), a);
        }
        for (int a = 0; a < 3; ++a) {
            if (mode[a] == 0 || !own[a])
                continue;
            if (mode[a] == 1) {
                // The parent is constant on this axis, so the node's keys are divided by its
                // scale: q of 4 gives a factor of 0.25 and turns a key of 2 into 0.5. Near zero
                // the divisor is pushed out to the tolerance with its sign kept, so 0 becomes 1e-6
                // and the factor 1e6.
                double d = q[a];
                if (d >= 0.0 && d <= kScaleCompensateTolerance)
                    d = kScaleCompensateTolerance;
                else if (d < 0.0 && d >= -kScaleCompensateTolerance)
                    d = -kScaleCompensateTolerance;
                if (std::fabs(d - 1.0) > kScaleCompensateTolerance) {
                    ZozAnimCurveFilterScale scale;
                    scale.SetScale(1.0 / d);
                    scale.Apply(*own[a]);
                }
                continue;
            }
            // The node's curve goes first and the parent's second; the steps after the filter work
            // on the first.
            ZozAnimCurve* pair[2] = {own[a], theirs[a]};
            ZozAnimCurveFilterScaleCompensate compensate;
            // A failed filter skips key reduction and units scaling for this axis only; the
            // remaining axes and stacks go on.
            if (!compensate.Apply(pair, 2, settings))
                continue;
            ZozAnimCurveFilterConstantKeyReducer reducer;
            reducer.SetModes(false, settings);
            // The fallback is the tolerance the reducer already holds, so an absent setting leaves
            // it unchanged.
            reducer.SetValueTolerance(SceneFixupSetting(
                settings, "Import|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|CurveFilterCstKeyRedRPrec",
                reducer.GetValueTolerance()));
            reducer.SetKeepNotPureAutoKeys(false);
            reducer.Apply(*own[a]);
            // The parent's curve still contains the units scale that was divided out of q. Since n
            // / (p / u) equals n * u / p, multiplying the keys by u brings them in line with the
            // static r.
            if (!parentScaleUnchanged && std::fabs(unitsScale - 1.0) > kScaleCompensateTolerance) {
                ZozAnimCurveFilterScale scale;
                scale.SetScale(unitsScale);
                scale.Apply(*own[a]);
            }
        }
    }
    // Tells the caller that the inherit type can now be switched, with the static value and the
    // stacks both done.
    return true;
}

} // namespace

// Fixes the descendants only; the node passed in is never tested itself.
void ZozScene::FixInheritType(ZozNode* node)
{
    if (!node)
        return;
    // Depth first without the call stack: a node's children wait on the stack in reverse, so each child is fixed
    // before its own children and they before its next sibling, as a recursive walk would. Fixing a node changes
    // no links, so the children can be read when their parent is reached.
    ZozArray<ZozNode*> pending;
    ZozAppendChildNodes(*node, pending);
    std::reverse(pending.GetArray(), pending.GetArray() + pending.GetCount());
    while (pending.GetCount() > 0) {
        ZozNode* child = pending.RemoveLast();
        if (SceneFixupNeedsInheritFix(*child))
            child->SetTransformationInheritType(ZozTransform::eInheritRSrs);
        // Only the entries from here on are reversed. With C, B waiting and A's children a1, a2
        // appended, the array becomes C, B, a2, a1, so a1 is next and B keeps its place.
        const int first = pending.GetCount();
        ZozAppendChildNodes(*child, pending);
        std::reverse(pending.GetArray() + first, pending.GetArray() + pending.GetCount());
    }
}

void ZozScene::ConvertNurbsSurfaceToNurbs()
{
    // The conversion is supplied by a service; when it is unset the scene stays as it is.
    auto convert = ZozServices<ZozSceneServices>::Get().mConvertNurbsSurfaceToNurbsInPlace;
    if (!convert)
        return;
    for (int i = 0; i < GetNodeCount(); ++i)
        if (ZozNode* node = GetNode(i); node && SceneFixupAttributeType(*node) == ZozNodeAttribute::eNurbsSurface)
            convert(*node);
}

void ZozScene::ConvertMeshNormals()
{
    for (int i = 0; i < GetNodeCount(); ++i) {
        ZozNode* node = GetNode(i);
        if (!node || SceneFixupAttributeType(*node) != ZozNodeAttribute::eMesh)
            continue;
        ZozMesh* mesh = node->GetMesh();
        if (!mesh)
            continue;
        // Normals mapped by polygon vertex on layer 0 are made again, by control point.
        const ZozLayer* layer = mesh->GetLayerCount() > 0 ? mesh->GetLayer(0) : nullptr;
        const ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
        // A mesh with no normals on layer 0, or with another mapping there, is left alone.
        if (normals && normals->GetMappingMode() == ZozLayerElement::eByPolygonVertex)
            mesh->GenerateNormals(true, true, false);
    }
}

void ZozScene::ConvertNurbsCurvesToNulls()
{
    // The node itself stays in the scene and loses only its attribute, so its children and
    // transform remain.
    for (int i = 0; i < GetNodeCount(); ++i)
        if (ZozNode* node = GetNode(i); node && SceneFixupAttributeType(*node) == ZozNodeAttribute::eNurbsCurve)
            node->SetNodeAttribute(nullptr);
}

void ZozScene::SyncShowPropertyForInstance()
{
    ZozIteratorSrcBase attributes(this, ZozNodeAttribute::ClassId);
    for (ZozObject* object = attributes.GetFirst(); object; object = attributes.GetNext()) {
        const ZozNodeAttribute* attribute = static_cast<const ZozNodeAttribute*>(object);
        const int count = attribute->GetNodeCount();
        // An attribute on a single node is not an instance and has nothing to agree with.
        if (count <= 1)
            continue;
        // One hidden node hides every node sharing the attribute: shown, shown, hidden ends as
        // hidden for all three. The answer needs a full pass before the first write, or early
        // nodes would miss a later hidden one.
        bool shown = true;
        for (int n = 0; n < count; ++n)
            if (ZozNode* node = attribute->GetNode(n))
                shown = shown && node->Show.Get();
        for (int n = 0; n < count; ++n)
            if (ZozNode* node = attribute->GetNode(n))
                node->Show.Set(shown);
    }
}

// Returns false with the outputs untouched when no node qualifies. If nodes qualify but none
// yields a box, it also returns false, with the outputs already overwritten by the starting
// values, so callers must check the result first.
bool ZozScene::ComputeBoundingBoxMinMaxCenter(ZozVector4& minimum, ZozVector4& maximum, ZozVector4& centre,
                                              bool selectedOnly, const ZozTime& time)
{
    ZozArray<ZozNode*> nodes;
    for (int i = 0; i < GetNodeCount(); ++i) {
        ZozNode* node = GetNode(i);
        if (node && node->Show.Get() && (!selectedOnly || node->GetSelected()))
            nodes.Add(node);
    }
    if (nodes.GetCount() == 0)
        return false;
    centre = ZozZeroVector4;
    // The inverted starting range lets the first box replace both ends. The fourth component
    // starts at 0 and is not touched by the merge, so the centre's is 0 too.
    minimum = ZozVector4(DBL_MAX, DBL_MAX, DBL_MAX, 0.0);
    maximum = ZozVector4(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    bool any = false;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZozVector4 low, high, middle;
        if (!nodes[i]->EvaluateGlobalBoundingBoxMinMaxCenter(low, high, middle, time))
            continue;
        for (int c = 0; c < 3; ++c) {
            // The corners are sorted per axis, so a box whose low and high are swapped still
            // widens the range correctly.
            const double smaller = low[c] < high[c] ? low[c] : high[c];
            const double larger = low[c] > high[c] ? low[c] : high[c];
            if (smaller < minimum[c])
                minimum[c] = smaller;
            if (larger > maximum[c])
                maximum[c] = larger;
        }
        any = true;
    }
    if (!any)
        return false;
    for (int c = 0; c < 4; ++c)
        centre[c] = (minimum[c] + maximum[c]) / 2.0;
    return true;
}

// A child's compensation divides by its parent's scaling and reads the parent's inherit type, both
// of which change when the parent is compensated. Parents first would therefore divide by an
// already altered scale.
void ZozScene::UpdateScaleCompensate(ZozNode* node, ZozIOSettings& settings)
{
    if (!node)
        return;
    // Children before their parent, in child order, over an explicit list: a right-to-left walk parents first,
    // run backwards.
    ZozArray<ZozNode*> pending;
    ZozArray<ZozNode*> order;
    pending.Add(node);
    while (pending.GetCount() > 0) {
        ZozNode* current = pending[pending.GetCount() - 1];
        pending.RemoveLast();
        order.Add(current);
        for (int i = 0; i < current->GetChildCount(); ++i)
            if (ZozNode* child = current->GetChild(i))
                pending.Add(child);
    }
    // For P with children A and B the list holds P, B, A, so this loop handles A, B, then P. The
    // inherit type changes only after a successful compensation.
    for (int i = order.GetCount() - 1; i >= 0; --i)
        if (SceneFixupCompensate(*this, *order[i], settings))
            order[i]->SetTransformationInheritType(ZozTransform::eInheritRSrs);
}

} // namespace zudavi
