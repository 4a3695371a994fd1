/*
 * Checks a scene, or one geometry, for damaged data and reports each finding as text to a status
 * and an optional list of details. Validate picks the groups by mode bits: a walk of the node tree
 * for cycles, then animation, geometries with their skins, clusters and layer elements, shapes,
 * selection nodes and global settings. The Have... methods return true for a bad find, while the
 * Validate..., Check...Mode and CheckSurfaceType methods return true for a good value. Findings
 * about data mostly pass through Report. With mResetBadData set, the checks also change the scene:
 * they empty bad layer elements and destroy bad skins.
 */
#include "zudavi/utilities/zozscenecheckutility.h"

#include <cstdarg>
#include <cstdio>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"

namespace zudavi {

namespace {

// Groups that decide whether the data checks and the geometry pass run at all.
constexpr int kSceneCheckDataMask = 0x7fffe;
// Bits 3 to 18, which is the data mask without bits 1 and 2. Each geometry bit is thus also a data
// bit, so the scene-wide Validate cannot miss the geometry pass when one of them is set.
constexpr int kSceneCheckGeometryMask = 0x7fff8;

// The attribute lets GCC and Clang check the arguments against the format at compile time: the
// format is parameter 1 and the values start at parameter 2.
ZozString SceneCheckFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Texts are bounded as every formatted engine text is.
ZozString SceneCheckFormat(const char* format, ...)
{
    // vsnprintf writes at most 1023 characters and a closing zero here, so a longer text is cut,
    // not written past the end.
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // A negative result is an encoding error that leaves the buffer's content unspecified, so it
    // is made an empty text before a string is built from it.
    if (written < 0)
        buffer[0] = 0;
    return ZozString(buffer);
}

// Whether any value lies outside [lowest, highest]. No early exit inside a run, so the loop vectorises; runs
// stop the walk soon after the first bad value.
bool SceneCheckAnyOutside(const int* values, int count, int lowest, int highest)
{
    // The run length balances the two aims: the inner loop has no branch out, and the test after
    // each run ends the walk. With 10000 values the runs are 0 to 4095, 4096 to 8191 and 8192 to
    // 9999; a bad value at 5000 means the third run is not read.
    constexpr int kRun = 4096;
    for (int start = 0; start < count; start += kRun) {
        int end = count - start < kRun ? count : start + kRun;
        bool bad = false;
        // The single | evaluates both comparisons without a branch, which keeps the loop free of
        // jumps. When highest is below lowest, as with bounds 0 and -1, no value can pass.
        for (int i = start; i < end; ++i)
            bad |= (values[i] < lowest) | (values[i] > highest);
        if (bad)
            return true;
    }
    return false;
}

// The same over an index array, through a read hold; value by value when the buffer is held elsewhere.
bool SceneCheckIndicesOutside(ZozLayerElementArrayTemplate<int>& indices, int lowest, int highest)
{
    // The count is taken before the lock, and an empty array returns at once, so no hold is taken
    // for nothing.
    int count = indices.GetCount();
    if (count <= 0)
        return false;
    // The null pointer carries no data; its type tells the call which element type is wanted. A
    // null result means that no hold was gained, and the slower loop below reads the values
    // instead.
    int* values = indices.GetLocked(static_cast<int*>(nullptr), ZozLayerElementArray::eReadLock);
    if (values) {
        bool bad = SceneCheckAnyOutside(values, count, lowest, highest);
        // The hold has to be given back before the return, whatever the scan found. The result is
        // therefore kept in a variable and not returned straight from the scan.
        indices.Release(&values);
        return bad;
    }
    for (int i = 0; i < count; ++i) {
        int value = indices.GetAt(i);
        if (value < lowest || value > highest)
            return true;
    }
    return false;
}

// An element read from a file may lack its direct array: such an element holds no direct values, and the check
// goes on.
template <typename T> int SceneCheckDirectCount(ZozLayerElementTemplate<T>& element)
{
    ZozLayerElementArrayTemplate<T>* direct = element.FindDirectArray();
    return direct ? direct->GetCount() : 0;
}

// Leaves the index array alone; an element without a direct array has nothing to clear.
template <typename T> void SceneCheckClearDirect(ZozLayerElementTemplate<T>& element)
{
    if (ZozLayerElementArrayTemplate<T>* direct = element.FindDirectArray())
        direct->Clear();
}

// A checked downcast: null goes in and comes out as null, and an object of another class also
// gives null. Callers can thus use one null test for both cases.
template <typename T> T* SceneCheckAs(ZozObject* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

// Half-open bounds as inclusive ones: a bound of 0 admits nothing.
bool SceneCheckOutsideBound(const ZozArray<int>& values, int bound)
{
    // For a bound of 5 the accepted values are 0 to 4. For a bound of 0 the range becomes 0 to -1,
    // so each stored value counts as outside, while an empty array still passes.
    return values.GetCount() > 0 && SceneCheckAnyOutside(values.GetArray(), values.GetCount(), 0, bound - 1);
}

} // namespace

// The message prefix of one cluster, put together only when a finding asks for it, so that a skin
// with many good clusters costs no string work. It keeps pointers to the caller's strings, which
// must outlive it. Once made, mLabel points at its own mMade, so hand the object on by reference:
// a copy would still point into the source.
class ZozSceneCheckUtility::ClusterLabel
{
public:
    explicit ClusterLabel(const ZozString& label) : mLabel(&label) {}
    ClusterLabel(const ZozString& prefix, int skin, int cluster) : mPrefix(&prefix), mSkin(skin), mCluster(cluster) {}

    const ZozString& Get()
    {
        // A ready label was set by the constructor and skips this step. Otherwise the first call
        // builds the text and later calls return the same string, so several findings on one
        // cluster format it once.
        if (!mLabel) {
            mMade = *mPrefix + SceneCheckFormat("[Skin(%d) Cluster(%d)]: ", mSkin, mCluster);
            mLabel = &mMade;
        }
        return *mLabel;
    }

private:
    const ZozString* mLabel = nullptr;
    const ZozString* mPrefix = nullptr;
    int mSkin = 0;
    int mCluster = 0;
    ZozString mMade;
};

// Keeps the three pointers without taking ownership. A null scene makes the scene-wide checks
// return no finding, and a null status or details list just drops that way of reporting.
ZozSceneCheckUtility::ZozSceneCheckUtility(const ZozScene* scene, ZozStatus* status, ZozArray<ZozString*>* details)
    : mScene(scene), mStatus(status), mDetails(details)
{
}

// The common exit for findings: it keeps the text as the last message, marks the status and adds a
// copy to the details. It returns nothing, so the caller has to note the finding in its own
// result.
void ZozSceneCheckUtility::Report(const ZozString& text)
{
    mMessage = text;
    // The text goes in as an argument of "%s" and not as the format, because it holds object names
    // from the scene and a percent sign in one would otherwise be read as a conversion.
    if (mStatus)
        mStatus->SetCode(ZozStatus::eSceneCheckFail, "%s", text.Buffer());
    if (mDetails) {
        // The owner holds the new string while Add may still throw. Only after the list has taken
        // the pointer is it released, and from then on whoever owns the details list has to free
        // it.
        ZozOwned<ZozString> detail = ZozMakeOwned<ZozString>(text);
        mDetails->Add(detail.get());
        detail.release();
    }
}

// ---- Top level ------------------------------------------------------------------------------------------------

bool ZozSceneCheckUtility::Validate(ECheckMode mode, bool reset)
{
    // Stored in a member because the steps that act on it, ReportElement and the skin removal, lie
    // several calls deeper. It stays set after the call.
    mResetBadData = reset;
    bool result = true;
    if (mode & eCheckNodeCycles)
        result = !HaveCycles();
    // Runs even when a cycle was found, so one call reports both kinds. The result is true only if
    // neither group found anything.
    if (mode & kSceneCheckDataMask) {
        bool invalid = HaveInvalidData(mode);
        result = result && !invalid;
    }
    return result;
}

// Checks one geometry without needing a scene. It does not set mResetBadData, so the value left by
// an earlier scene-wide Validate decides whether bad data is changed here. A null geometry is
// invalid, while a mode without geometry bits asks for nothing and passes.
bool ZozSceneCheckUtility::Validate(ZozGeometry* geometry, int mode)
{
    if (!geometry)
        return false;
    if (!(mode & kSceneCheckGeometryMask))
        return true;
    ZozString name(geometry->GetName());
    // All three are called and stored first, since joining the calls with || would stop at the
    // first finding. Each returns false at once for a geometry that is not of its kind.
    bool mesh = MeshHaveInvalidData(mode, geometry, name);
    bool nurbs = NurbsHaveInvalidData(mode, geometry, name);
    bool line = LineHaveInvalidData(mode, geometry, name);
    return !(mesh || nurbs || line);
}

// Depth-first walk from the root that finds a cycle when a child is still on the path leading to
// it. A child that is already finished is no cycle: a node reached through two parents is just not
// walked a second time. A null scene or one without a root has none.
bool ZozSceneCheckUtility::HaveCycles()
{
    if (!mScene)
        return false;
    // States: 0 not visited (also what a reachable node outside the scene's own set starts with), 1 on the
    // current path, 2 finished. An explicit stack, since a chain read from a file can be deeper than the call
    // stack. The children of the nodes on the path wait in one array, each frame owning a run of it.
    enum : unsigned char { eNotVisited = 0, eOnPath = 1, eFinished = 2 };
    // One node on the current path. mState is its slot in the marks, and mBegin to mEnd, the end
    // excluded, is its run in the shared children array, with mNext the next child to look at.
    struct Frame
    {
        ZozNode* mNode;
        int mState;
        int mBegin;
        int mNext;
        int mEnd;
    };
    ZozNodeMarks states;
    ZozArray<Frame> path;
    ZozArray<ZozNode*> children;
    // Marks the node as on the path and appends its children at the end of the shared array. If
    // the root has A and B, the array is [A, B] and its run is 0 to 2; entering A, whose child is
    // C, gives [A, B, C] and the run 2 to 3.
    auto enter = [&](ZozNode* node, int index) {
        states[index] = eOnPath;
        const int begin = children.GetCount();
        ZozAppendChildNodes(*node, children);
        path.Add(Frame{node, index, begin, begin, children.GetCount()});
    };
    bool found = false;
    if (ZozNode* root = mScene->GetRootNode())
        enter(root, states.SlotOf(root));
    while (path.GetCount() > 0) {
        // This reference points into path, which enter can grow. It must not be used after enter
        // is called, and so mNext is advanced before that call.
        Frame& frame = path[path.GetCount() - 1];
        // After a hit the loop goes on only to unwind: each remaining frame is popped here without
        // looking at further children.
        if (found || frame.mNext >= frame.mEnd) {
            states[frame.mState] = eFinished;
            // The frame on top owns the last run of the array, so cutting from mBegin removes just
            // its own children and leaves the parent's run as it was. In the example above,
            // finishing A brings back [A, B].
            children.RemoveRange(frame.mBegin, children.GetCount() - frame.mBegin);
            path.RemoveLast();
            continue;
        }
        ZozNode* child = children[frame.mNext++];
        const int index = states.SlotOf(child);
        if (states[index] == eOnPath)
            found = true;
        else if (states[index] == eNotVisited)
            enter(child, index);
    }
    // A cycle reaches the status only; the details list and mMessage are left as they were.
    if (found && mStatus)
        mStatus->SetCode(ZozStatus::eSceneCheckFail, "%s", "Cycle(s) detected in the scene graph");
    return found;
}

// Runs the data groups chosen by mode and returns true if one of them found something. In each
// step the call stands to the left of || result, so an earlier finding never keeps a later check
// from running.
bool ZozSceneCheckUtility::HaveInvalidData(int mode)
{
    if (!mScene)
        return false;
    bool result = false;
    if (mode & eCheckEmptyAnimLayers)
        result = AnimationHaveEmptyLayers() || result;
    if (mode & eCheckAnimCurveKeys)
        result = AnimationHaveInvalidCurveData() || result;
    if (mode & kSceneCheckGeometryMask) {
        // The scene's members read once off its connections, for all three kinds: a filtered view of them would
        // cost more to make than the checks of a scene without geometries. The checks add and remove no member.
        const ZozClassId classes[3] = {ZozGeometry::ClassId, ZozShape::ClassId, ZozSelectionNode::ClassId};
        // The lists follow the order of classes: index 0 holds the geometries, 1 the shapes and 2
        // the selection nodes. Both have to be changed together, since the casts below and in the
        // list checks rely on that order.
        ZozArray<ZozObject*> members[3];
        ZozAppendSourceObjects(mScene->mRootProperty, classes, members, 3);
        const ZozArray<ZozObject*>& geometries = members[0];
        for (int i = 0; i < geometries.GetCount(); ++i) {
            ZozGeometry* geometry = static_cast<ZozGeometry*>(geometries[i]);
            ZozNode* first = geometry->GetNode(0);
            ZozString name(first ? first->GetName() : "");
            // Builds the name used in messages. A nameless geometry is called after its first
            // node, so one used by three nodes, the first being "Wheel", becomes "Wheel (3)
            // references". The geometry's own name, if it has one, replaces all of that.
            int nodes = geometry->GetNodeCount();
            if (nodes >= 2)
                name = name + " (" + nodes + ") references";
            if (geometry->GetName()[0] != 0)
                name = geometry->GetName();
            bool mesh = MeshHaveInvalidData(mode, geometry, name);
            bool nurbs = NurbsHaveInvalidData(mode, geometry, name);
            bool line = LineHaveInvalidData(mode, geometry, name);
            result = mesh || nurbs || line || result;
        }
        if (mode & eCheckShapes)
            result = ShapesHaveInvalidData(members[1]) || result;
        if (mode & eCheckSelectionNodes)
            result = SelectionNodesHaveInvalidData(members[2]) || result;
    }
    // The global settings have no mode bit of their own here; either animation bit brings them in.
    if (mode & (eCheckEmptyAnimLayers | eCheckAnimCurveKeys))
        result = GlobalSettingsHaveInvalidData() || result;
    return result;
}

// ---- Scene-level checks ---------------------------------------------------------------------------------------

bool ZozSceneCheckUtility::AnimationHaveInvalidData(int mode)
{
    // The two animation checks on their own. Unlike the same steps in HaveInvalidData, this does
    // not go on to the global settings.
    bool result = false;
    if (mode & eCheckEmptyAnimLayers)
        result = AnimationHaveEmptyLayers() || result;
    if (mode & eCheckAnimCurveKeys)
        result = AnimationHaveInvalidCurveData() || result;
    return result;
}

bool ZozSceneCheckUtility::AnimationHaveEmptyLayers()
{
    if (!mScene)
        return false;
    bool result = false;
    const ZozProperty& root = mScene->mRootProperty;
    for (int si = 0; si < root.GetSrcObjectCount<ZozAnimStack>(); ++si) {
        ZozAnimStack* stack = root.GetSrcObject<ZozAnimStack>(si);
        int layers = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
        // Only stacks with at least two layers are looked at, so the single layer of a plain stack
        // may be empty without a finding. A null stack counts as having no layers and is skipped
        // as well.
        if (layers < 2)
            continue;
        for (int li = 0; li < layers; ++li) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(li);
            if (!layer || layer->mRootProperty.GetSrcObjectCount() > 0)
                continue;
            // The return value does count the layer, so a scene-wide Validate with this check on
            // returns false even when the status was never set.
            result = true;
            // Reported in the details only: an empty layer is no reason to mark the read.
            if (mDetails) {
                ZozOwned<ZozString> detail = ZozMakeOwned<ZozString>(
                    SceneCheckFormat("Empty AnimLayer %d on AnimStack(%d) [%s]", li, si, stack->GetName()));
                mDetails->Add(detail.get());
                detail.release();
            }
        }
    }
    return result;
}

// Reports at most one reason per curve, the first one met. A curve without keys passes. Two keys
// at the same time pass the order test and then fail as having no duration, but only if no curve
// before has been reported.
bool ZozSceneCheckUtility::AnimationHaveInvalidCurveData()
{
    if (!mScene)
        return false;
    bool result = false;
    const ZozProperty& root = mScene->mRootProperty;
    for (int ci = 0; ci < root.GetSrcObjectCount<ZozAnimCurve>(); ++ci) {
        ZozAnimCurve* curve = root.GetSrcObject<ZozAnimCurve>(ci);
        if (!curve)
            continue;
        int count = curve->KeyGetCount();
        const char* reason = nullptr;
        if (count >= 1) {
            // Starting with the first key's own time lets key 0 pass the order test, so the loop
            // needs no special case for it.
            ZozTime previous = curve->KeyGetTime(0);
            for (int k = 0; k < count && !reason; ++k) {
                // Only a step backwards counts: times 0, 10, 10 pass, while 0, 10, 5 stop at the
                // third key. The flag tests come after it, and the tangent mode is read only for
                // keys whose interpolation has bit 0x8.
                ZozTime time = curve->KeyGetTime(k);
                int interpolation = int(curve->KeyGetInterpolation(k));
                if (time.Get() < previous.Get())
                    reason = "Time value of key is not incremental";
                else if (!(interpolation & 0xe))
                    reason = "Unknown Interpolation flag";
                else if ((interpolation & 0x8) && !(int(curve->KeyGetTangentMode(k, false)) & 0xf00))
                    reason = "Unknown TangentMode flag";
                previous = time;
            }
        }
        // Only while no curve has made a finding, this one included.
        if (!reason && !result && count >= 2 && curve->KeyGetTime(count - 1).Get() - curve->KeyGetTime(0).Get() == 0)
            reason = "Duration is zero";
        if (reason) {
            Report(ZozString("[Animation Curve (") + ci + ")]: " + reason);
            result = true;
        }
    }
    return result;
}

bool ZozSceneCheckUtility::GlobalSettingsHaveInvalidData()
{
    const ZozGlobalSettings* settings = mScene ? mScene->GetGlobalSettings() : nullptr;
    if (!settings)
        return false;
    // One row for each setting. mLimit is the first value that is no longer accepted.
    struct Test
    {
        const char* mReason;
        int mValue;
        unsigned mLimit;
    };
    const Test tests[] = {
        {"Invalid TimeMode value", int(settings->GetTimeMode()), 19},
        {"Invalid TimeProtocol value", int(settings->GetTimeProtocol()), 3},
        {"Invalid SnapOnFrameMode value", int(settings->GetSnapOnFrameMode()), 4},
    };
    bool result = false;
    for (const Test& test : tests) {
        // The cast turns a negative value into a very large one, so one comparison covers both
        // ends: for a limit of 19, the values 0 to 18 pass, and 19 and -1 are both reported.
        if (unsigned(test.mValue) < test.mLimit)
            continue;
        Report(ZozString("[GlobalSettings]: ") + test.mReason + "(" + test.mValue + ")");
        result = true;
    }
    return result;
}

// ---- Geometry checks ------------------------------------------------------------------------------------------

bool ZozSceneCheckUtility::MeshHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& objectName)
{
    // Null for a geometry of another class, which is then no finding, so callers may pass whatever
    // geometry they have.
    ZozMesh* mesh = SceneCheckAs<ZozMesh>(geometry);
    if (!mesh)
        return false;
    int controlPoints = mesh->GetControlPointsCount();
    int polygons = mesh->GetPolygonCount();
    ZozString prefix = "Mesh(" + objectName + ") ";
    // Clears the last message, so that text from an object checked earlier does not linger for
    // this one.
    mMessage = "";
    bool result = GeometryHaveInvalidData(mode, mesh, prefix);
    if (mode & eCheckPolygonVertices) {
        const int* corners = mesh->GetPolygonVertices();
        int count = mesh->GetPolygonVertexCount();
        // Corners index the control points, so 8 points allow 0 to 7. A mesh with corners but no
        // control points gets the range 0 to -1, and its first corner already fails.
        if (corners && count > 0 && SceneCheckAnyOutside(corners, count, 0, controlPoints - 1)) {
            Report(prefix + "[PolygonVertices]: Bad value in index array");
            result = true;
        }
    }
    if (mode & eCheckLayerElements) {
        // Polygon groups are handled here and not in LayersHaveInvalidData because their accessors
        // are called on the mesh. The polygon count is passed as the expected number, so the
        // mapping mode does not decide it.
        result = CheckElementKind(
                     mesh, prefix, "[LayerElementPolygonGroup(%d)]: ", "polygongroup", 0, polygons,
                     [&] { return mesh->GetElementPolygonGroupCount(); },
                     [&](int n) { return mesh->GetElementPolygonGroup(n); }) ||
                 result;
    }
    return result;
}

namespace {

// The knot bound of one direction: cp + order, plus order - 1 when periodic, plus 1 when closed, in each
// class's own numbering of the types.
bool KnotCountFits(int64_t knots, int64_t controlPoints, int64_t order, bool periodic, bool closed)
{
    // For 4 control points of order 4, an open direction allows 8 knots, a closed one 9 and a
    // periodic one 11. This is an upper bound only, and fewer knots pass. The 64-bit types keep
    // the sum from overflowing for large counts.
    int64_t bound = controlPoints + order + (periodic ? order - 1 : 0) + (closed ? 1 : 0);
    return knots >= 0 && knots <= bound;
}

// The NURBS rule, shared by ZozNurbs and ZozNurbsSurface (types 0 periodic, 1 closed, 2 open).
template <typename T> bool ValidateNurbs(const T* nurbs)
{
    if (!nurbs)
        return false;
    // The orders are held unsigned, so a negative one becomes huge and fails the upper limit of
    // 24. They are checked first because the knot bounds below are computed from them.
    const unsigned int uOrder = nurbs->GetUOrder();
    const unsigned int vOrder = nurbs->GetVOrder();
    if (uOrder < 1 || uOrder > 24 || vOrder < 1 || vOrder > 24)
        return false;
    // This is the count over the whole surface, not per direction, which makes the bound generous:
    // a net of 4 by 4 points with order 4 allows 20 knots in an open U direction.
    const int64_t cp = nurbs->GetControlPointsCount();
    if (!KnotCountFits(nurbs->GetUKnotCount(), cp, uOrder, nurbs->GetUType() == 0, nurbs->GetUType() == 1))
        return false;
    if (!KnotCountFits(nurbs->GetVKnotCount(), cp, vOrder, nurbs->GetVType() == 0, nurbs->GetVType() == 1))
        return false;
    // Both vectors have to exist, even where the knot counts passed.
    return nurbs->GetUKnotVector() && nurbs->GetVKnotVector();
}

} // namespace

bool ZozSceneCheckUtility::ValidateObjectData(const ZozNurbs* nurbs)
{
    return ValidateNurbs(nurbs);
}

// Adds two demands to the shared rule: the surface's own knot test, and enough control points for
// the full U by V net. ValidateNurbs runs first and also guards the calls that follow.
bool ZozSceneCheckUtility::ValidateObjectData(const ZozNurbsSurface* surface)
{
    if (!surface || !ValidateNurbs(surface) || !surface->IsValidKnots())
        return false;
    // Widened before multiplying, since counts such as 50000 by 50000 give 2500000000, which does
    // not fit a 32-bit int. More points than the net needs are accepted.
    return int64_t(surface->GetControlPointsCount()) >= int64_t(surface->GetUCount()) * surface->GetVCount();
}

// The one-direction form of the rule. The types are compared by the curve's own enumerators and
// not by the numbers used for surfaces, and a missing knot vector is not tested.
bool ZozSceneCheckUtility::ValidateObjectData(const ZozNurbsCurve* curve)
{
    if (!curve)
        return false;
    const int order = curve->GetOrder();
    if (order < 1 || order > 24)
        return false;
    return KnotCountFits(curve->GetKnotCount(), curve->GetControlPointsCount(), order,
                         curve->GetType() == ZozNurbsCurve::ePeriodic, curve->GetType() == ZozNurbsCurve::eClosed);
}

bool ZozSceneCheckUtility::NurbsHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& objectName)
{
    if (!geometry)
        return false;
    const char* kind = nullptr;
    ZozClassId classId = geometry->GetClassId();
    if (classId.Is(ZozNurbs::ClassId))
        kind = "Nurbs(";
    else if (classId.Is(ZozNurbsSurface::ClassId))
        kind = "NurbsSurface(";
    else if (classId.Is(ZozNurbsCurve::ClassId))
        kind = "NurbsCurve(";
    else if (classId.Is(ZozPatch::ClassId))
        kind = "Patch(";
    // Any other class, a mesh or a line for example, ends here without a finding. A patch goes on
    // but only gets the checks shared by all geometries, as no branch below applies to it.
    if (!kind)
        return false;
    ZozString prefix = kind + objectName + ") ";
    mMessage = "";
    bool result = GeometryHaveInvalidData(mode, geometry, prefix);
    bool dataOk = true;
    bool modesOk = true;
    if (classId.Is(ZozNurbs::ClassId)) {
        const ZozNurbs* nurbs = static_cast<const ZozNurbs*>(geometry);
        // The check stands left of && so that it runs and reports even after an earlier one has
        // failed. The same holds for the lines that follow.
        modesOk = CheckSurfaceMode(nurbs->GetSurfaceMode(), prefix) && modesOk;
        modesOk = CheckSurfaceType(nurbs->GetUType(), prefix, "U") && modesOk;
        modesOk = CheckSurfaceType(nurbs->GetVType(), prefix, "V") && modesOk;
        dataOk = ValidateObjectData(nurbs);
    } else if (classId.Is(ZozNurbsSurface::ClassId)) {
        const ZozNurbsSurface* surface = static_cast<const ZozNurbsSurface*>(geometry);
        modesOk = CheckSurfaceMode(surface->GetSurfaceMode(), prefix) && modesOk;
        modesOk = CheckSurfaceType(surface->GetUType(), prefix, "U") && modesOk;
        modesOk = CheckSurfaceType(surface->GetVType(), prefix, "V") && modesOk;
        dataOk = ValidateObjectData(surface);
    } else if (classId.Is(ZozNurbsCurve::ClassId)) {
        const ZozNurbsCurve* curve = static_cast<const ZozNurbsCurve*>(geometry);
        modesOk = CheckSurfaceType(curve->GetType(), prefix, "");
        dataOk = ValidateObjectData(curve);
    }
    result = result || !modesOk;
    // Closes with one summary message after the specific ones. For knot or order data that fails
    // ValidateObjectData it is the only message, as that method reports nothing itself.
    if (result || !dataOk) {
        // The prefix ends with a blank, so the text holds two.
        Report(prefix + " contains unexpected data values");
        return true;
    }
    return false;
}

// Checks two levels of indices: the index array points at control points, and the end points point
// at positions in the index array. Both checks run whatever mode holds, while mode steers only the
// shared geometry checks.
bool ZozSceneCheckUtility::LineHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& objectName)
{
    ZozLine* line = SceneCheckAs<ZozLine>(geometry);
    if (!line)
        return false;
    ZozString prefix = "Line(" + objectName + ") ";
    mMessage = "";
    bool result = GeometryHaveInvalidData(mode, line, prefix);
    const int cp = line->GetControlPointsCount();
    const int n = line->GetIndexArraySize();
    const int* indices = line->GetIndexArray()->GetArray();
    if (n != 0 && indices) {
        // A negative size counts as bad right away, and the loop is then not entered, so no entry
        // is read.
        bool bad = n < 0;
        for (int i = 0; i < n && !bad; ++i)
            bad = indices[i] < 0 || indices[i] >= cp;
        if (bad) {
            Report(prefix + "[PointIndex]: Bad value in index array");
            result = true;
        }
    }
    const int m = line->GetEndPointCount();
    const int* ends = line->GetEndPoints()->GetArray();
    if (m != 0 && ends) {
        bool bad = m < 0;
        // The limit is n, the length of the index array, and not the number of control points.
        // With 4 points and the indices 0, 1, 2, 3, 0, an end point of 4 is valid and 5 is not.
        for (int i = 0; i < m && !bad; ++i)
            bad = ends[i] < 0 || ends[i] >= n;
        if (bad) {
            Report(prefix + "[EndPointIndex]: Bad value in index array");
            result = true;
        }
    }
    return result;
}

// The part shared by meshes, NURBS kinds, patches and lines: layer elements first, then skins with
// their clusters. It adds the prefix to its messages but leaves the clearing of mMessage to the
// caller.
bool ZozSceneCheckUtility::GeometryHaveInvalidData(int mode, ZozGeometry* geometry, const ZozString& prefix)
{
    if (!geometry)
        return false;
    ZozNode* node = geometry->GetNode(0);
    // Taken from the first node that uses the geometry; materials on further nodes do not count,
    // and without a node the number is 0.
    int materialCount = node ? node->mRootProperty.GetSrcObjectCount<ZozSurfaceMaterial>() : 0;
    bool result = (mode & eCheckLayerElements) ? LayersHaveInvalidData(geometry, prefix, materialCount) : false;
    if (!(mode & eCheckSkins))
        return result;

    ZozArray<ZozSkin*> removal;
    // Fixed before the loop. This holds because no skin is destroyed while the loop runs; bad ones
    // are only collected in removal.
    int skins = geometry->GetDeformerCount(ZozDeformer::eSkin);
    for (int i = 0; i < skins; ++i) {
        ZozSkin* skin = SceneCheckAs<ZozSkin>(geometry->GetDeformer(i, ZozDeformer::eSkin, nullptr));
        if (!skin)
            continue;
        bool skinBad = false;
        int type = int(skin->GetSkinningType());
        if (unsigned(type) >= 4) {
            Report(prefix + SceneCheckFormat("[Skin(%d) Unknown Type (%d)]: ", i, type));
            skinBad = true;
        }
        // Clusters are reached through their skins, so eCheckClusters has no effect unless
        // eCheckSkins is set too.
        if (mode & eCheckClusters) {
            // The skin's clusters read once off its list, in the order of GetCluster; the findings add and remove
            // no cluster.
            ZozArray<ZozObject*> clusters;
            ZozAppendSourceObjects(skin->mRootProperty, ZozCluster::ClassId, clusters);
            for (int j = 0; j < clusters.GetCount(); ++j) {
                // The two indices are stored and turned into text only if ClusterFindings reports
                // something. The label refers to prefix, which lives through the whole loop.
                ClusterLabel label(prefix, i, j);
                if (ClusterFindings(static_cast<ZozCluster*>(clusters[j]), label))
                    skinBad = true;
            }
        }
        // A bad skin counts as a finding even when it is about to be destroyed, unlike a layer
        // element, whose emptying turns the result to false.
        result = result || skinBad;
        // Only a skin with findings of its own goes: a finding elsewhere on the geometry leaves a valid skin be.
        if (skinBad && mResetBadData)
            removal.Add(skin);
    }
    // After the loop, so that it never meets a destroyed skin.
    for (int i = 0; i < removal.GetCount(); ++i)
        removal[i]->Destroy(false);
    return result;
}

// Entry for a caller that already has a finished label. The last parameter is not used.
bool ZozSceneCheckUtility::ClusterHaveInvalidData(ZozCluster* cluster, const ZozString& label, int)
{
    ClusterLabel ready(label);
    return ClusterFindings(cluster, ready);
}

// The first four tests add up, so one cluster can give several messages. The two on the index
// array return at once: a negative size leaves nothing to walk, and the first negative index
// settles the matter. A null cluster is no finding.
bool ZozSceneCheckUtility::ClusterFindings(ZozCluster* cluster, ClusterLabel& label)
{
    if (!cluster)
        return false;
    bool found = false;
    int subType = int(cluster->GetSubDeformerType());
    if (subType != 1) {
        Report(label.Get() + "Unexpected deformer type (" + subType + ")");
        found = true;
    }
    int linkMode = int(cluster->GetLinkMode());
    if (unsigned(linkMode) >= 3) {
        Report(label.Get() + "Invalid LinkMode (" + linkMode + ")");
        found = true;
    }
    // What GetLink answers, read off the cluster's list without a view.
    const ZozObject* link = ZozFirstSourceObject(cluster->mRootProperty, ZozNode::ClassId);
    if (link && !link->GetClassId().Is(ZozNode::ClassId)) {
        Report(label.Get() + "Invalid Link object");
        found = true;
    }
    // An associated model goes with the additive mode only. A link mode out of range is also not
    // additive, so a cluster with mode 5 and such a model gets both messages.
    if (linkMode != ZozCluster::eAdditive && cluster->GetAssociateModel()) {
        Report(label.Get() + "AssociatedModel not expected for the current LinkMode (" + linkMode + ")");
        found = true;
    }
    int count = cluster->GetControlPointIndicesCount();
    if (count < 0) {
        Report(label.Get() + "Invalid size of internal arrays");
        return true;
    }
    const int* indices = cluster->GetControlPointIndices();
    for (int k = 0; indices && k < count; ++k) {
        if (indices[k] < 0) {
            Report(label.Get() + "Bad value in index array");
            return true;
        }
    }
    return found;
}

// Gathers the shapes itself for a call on its own. HaveInvalidData has them from its one pass over
// the connections and goes to ShapesHaveInvalidData directly.
bool ZozSceneCheckUtility::ShapeHaveInvalidData()
{
    if (!mScene)
        return false;
    ZozArray<ZozObject*> shapes;
    ZozAppendSourceObjects(mScene->mRootProperty, ZozShape::ClassId, shapes);
    return ShapesHaveInvalidData(shapes);
}

bool ZozSceneCheckUtility::ShapesHaveInvalidData(const ZozArray<ZozObject*>& shapes)
{
    bool result = false;
    for (int i = 0; i < shapes.GetCount(); ++i) {
        ZozShape* shape = static_cast<ZozShape*>(shapes[i]);
        ZozGeometry* base = shape->GetBaseGeometry();
        // A shape without a base gets 0 points, which makes the accepted range below -1 to -1:
        // only the marker for an unchanged point passes.
        int controlPoints = base ? base->GetControlPointsCount() : 0;
        int count = shape->GetControlPointIndicesCount();
        ZozString prefix = ZozString("Shape(") + shape->GetName() + ") ";
        mMessage = "";
        if (count < 0) {
            Report(prefix + "Unexpected size of the ControlPointIndices array");
            result = true;
        }
        // A negative count short-circuits the test below before the indices are read, so such a
        // shape with an array gets a second message without any read.
        const int* indices = shape->GetControlPointIndices();
        // -1 is the marker of a shape that leaves every point of its base as it is.
        if (count != 0 && indices && (count < 0 || SceneCheckAnyOutside(indices, count, -1, controlPoints - 1))) {
            Report(prefix + "[EndPointIndex]: Bad value in index array");
            result = true;
        }
        // Shapes have no node to take materials from, so the expected number is 0. The call stands
        // before || result to run after an index finding as well.
        result = LayersHaveInvalidData(shape, prefix, 0) || result;
    }
    return result;
}

bool ZozSceneCheckUtility::SelectionNodeHaveInvalidData()
{
    if (!mScene)
        return false;
    ZozArray<ZozObject*> nodes;
    ZozAppendSourceObjects(mScene->mRootProperty, ZozSelectionNode::ClassId, nodes);
    return SelectionNodesHaveInvalidData(nodes);
}

// Compares the stored vertex, edge and polygon indices with the counts of the selected mesh. A
// node that selects nothing by index is skipped before its prefix is built.
bool ZozSceneCheckUtility::SelectionNodesHaveInvalidData(const ZozArray<ZozObject*>& nodes)
{
    bool result = false;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        ZozSelectionNode* node = static_cast<ZozSelectionNode*>(nodes[i]);
        if (node->mVertexIndexArray.GetCount() == 0 && node->mEdgeIndexArray.GetCount() == 0 &&
            node->mPolygonIndexArray.GetCount() == 0)
            continue;
        ZozString prefix = ZozString("SelectionNode(") + node->GetName() + ") ";
        mMessage = "";
        // The selection may name the mesh itself or a node that carries it as its attribute. For
        // anything else there are no counts to compare with, so the node is passed over without a
        // finding.
        ZozObject* object = node->GetSelectionObject();
        ZozMesh* mesh = SceneCheckAs<ZozMesh>(object);
        if (!mesh) {
            ZozNode* owner = SceneCheckAs<ZozNode>(object);
            mesh = owner ? SceneCheckAs<ZozMesh>(owner->GetNodeAttribute()) : nullptr;
        }
        if (!mesh)
            continue;
        // Pairs each index list with its count and text. The lists are held by reference, so none
        // is copied.
        struct Test
        {
            const ZozArray<int>& mValues;
            int mBound;
            const char* mText;
        };
        const Test tests[] = {
            {node->mVertexIndexArray, mesh->GetControlPointsCount(), "[VertexIndex]: Bad value in index array"},
            {node->mEdgeIndexArray, mesh->GetMeshEdgeCount(), "[EdgesIndex]: Bad value in index array"},
            {node->mPolygonIndexArray, mesh->GetPolygonCount(), "[PolygoIndex]: Bad value in index array"},
        };
        for (const Test& test : tests) {
            if (SceneCheckOutsideBound(test.mValues, test.mBound)) {
                Report(prefix + test.mText);
                result = true;
            }
        }
    }
    return result;
}

// ---- Layer elements -------------------------------------------------------------------------------------------

int ZozSceneCheckUtility::ExpectedNbItems(const ZozGeometryBase* geometry, ZozLayerElement::EMappingMode mapping)
{
    // One rule for the readers and the check.
    return ZozIOExpectedElementCount(geometry, mapping);
}

// Walks all elements of one kind. The count and the getter come as callables because each kind has
// its own accessors and element type. labelFormat needs exactly one %d, filled with the element's
// index. An expected number of 0 or more is used as given, and a negative one asks for a number
// per element. referenceRule is 0 for any reference mode, 1 for direct only and 2 for anything but
// direct.
template <typename Count, typename Get>
bool ZozSceneCheckUtility::CheckElementKind(ZozGeometryBase* geometry, const ZozString& prefix, const char* labelFormat,
                                            const char* kindName, int referenceRule, int expected, Count count, Get get)
{
    bool result = false;
    for (int n = 0; n < count(); ++n) {
        auto* element = get(n);
        if (!element)
            continue;
        // A shape's elements are counted as read: their items belong to a base geometry, which checks them when
        // the shape is applied to it.
        int wanted = expected >= 0    ? expected
                     : mShapeElements ? SceneCheckDirectCount(*element)
                                      : ExpectedNbItems(geometry, element->GetMappingMode());
        ZozString label = prefix + SceneCheckFormat(labelFormat, n);
        result = CheckLayerElement(element, wanted, kindName, label, referenceRule) || result;
    }
    return result;
}

// Runs CheckElementKind for each kind that the geometry base offers. The kinds called with -1 get
// their expected number from the mapping mode, or from their own direct count on a shape.
// Materials instead use materialCount, and a negative one leaves them out.
bool ZozSceneCheckUtility::LayersHaveInvalidData(ZozGeometryBase* geometry, const ZozString& prefix, int materialCount)
{
    if (!geometry)
        return false;
    ZozGeometryBase& g = *geometry;
    bool result = false;
    // Restored however the walk ends: a missing direct array ends it with an exception.
    struct ShapeElementsScope
    {
        bool& mFlag;
        const bool mOuter;
        ~ShapeElementsScope() { mFlag = mOuter; }
    } scope{mShapeElements, mShapeElements};
    // Set after the scope has saved the old value, so that the destructor brings that one back.
    // CheckElementKind and CheckLayerElement read the flag for the expected count and the lower
    // index bound.
    mShapeElements = geometry->GetClassId().Is(ZozShape::ClassId);
    if (materialCount >= 0)
        result = CheckElementKind(
                     geometry, prefix, "[LayerElementMaterial(%d)]: ", "material", 2, materialCount,
                     [&] { return g.GetElementMaterialCount(); }, [&](int n) { return g.GetElementMaterial(n); }) ||
                 result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementNormal(%d)]: ", "normals", 0, -1,
                 [&] { return g.GetElementNormalCount(); }, [&](int n) { return g.GetElementNormal(n); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementVertexColor(%d)]: ", "vertex color", 0, -1,
                 [&] { return g.GetElementVertexColorCount(); }, [&](int n) { return g.GetElementVertexColor(n); }) ||
             result;
    // The count and the getter have to be given the same argument, or n would run over a different
    // set from the one that was counted.
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementUV(%d)]: ", "uv", 0, -1,
                 [&] { return g.GetElementUVCount(ZozLayerElement::eUnknown); },
                 [&](int n) { return g.GetElementUV(n, ZozLayerElement::eUnknown); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementTangent(%d)]: ", "tangent", 0, -1,
                 [&] { return g.GetElementTangentCount(); }, [&](int n) { return g.GetElementTangent(n); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementBinormal(%d)]: ", "binormal", 0, -1,
                 [&] { return g.GetElementBinormalCount(); }, [&](int n) { return g.GetElementBinormal(n); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementVisibility(%d)]: ", "visibility", 0, -1,
                 [&] { return g.GetElementVisibilityCount(); }, [&](int n) { return g.GetElementVisibility(n); }) ||
             result;
    // From here on the kinds use rule 1: an element whose values are not direct is itself a
    // finding, whatever its indices hold.
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementSmoothing(%d)]: ", "smoothing", 1, -1,
                 [&] { return g.GetElementSmoothingCount(); }, [&](int n) { return g.GetElementSmoothing(n); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementVertexCrease(%d)]: ", "vertexcrease", 1, -1,
                 [&] { return g.GetElementVertexCreaseCount(); }, [&](int n) { return g.GetElementVertexCrease(n); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementEdgeCrease(%d)]: ", "edgecrease", 1, -1,
                 [&] { return g.GetElementEdgeCreaseCount(); }, [&](int n) { return g.GetElementEdgeCrease(n); }) ||
             result;
    result = CheckElementKind(
                 geometry, prefix, "[LayerElementHole(%d)]: ", "hole", 1, -1, [&] { return g.GetElementHoleCount(); },
                 [&](int n) { return g.GetElementHole(n); }) ||
             result;
    return result;
}

// Judges one element in a fixed order: mapping, reference mode, the rule of its kind, then either
// the size of the direct array or the range of the indices. It stops at the first data finding, so
// an element is emptied at most once per check.
template <typename T>
bool ZozSceneCheckUtility::CheckLayerElement(ZozLayerElementTemplate<T>* element, int expected, const char* kindName,
                                             const ZozString& label, int referenceRule)
{
    if (!element)
        return false;
    ZozLayerElement::EMappingMode mapping = element->GetMappingMode();
    ZozLayerElement::EReferenceMode reference = element->GetReferenceMode();
    // An invalid mapping is reported and the checks go on.
    CheckMappingMode(mapping, label);
    int lowest = 0;
    // An element mapped to nothing has no items to compare, so it ends before its reference mode
    // is looked at.
    if (mapping == ZozLayerElement::eNone)
        return false;
    // A shape marks an item left as its base has it with -1, whatever the mapping.
    if (mShapeElements || mapping == ZozLayerElement::eByPolygonVertex || mapping == ZozLayerElement::eByPolygon ||
        mapping == ZozLayerElement::eByEdge)
        lowest = -1;
    // Kept for later: the rules of the kind are applied first, even to an unknown mode, and only
    // afterwards does an invalid mode end the check.
    bool referenceValid = CheckReferenceMode(reference, label);
    if (referenceRule == 1 && reference != ZozLayerElement::eDirect)
        return ReportElement(element, label + "Reference mode is not eDirect.");
    if (referenceRule == 2 && reference == ZozLayerElement::eDirect)
        return ReportElement(element, label + "Reference mode is not eIndexToDirect.");

    if (reference == ZozLayerElement::eDirect) {
        // An empty array passes as an element without values, and a surplus passes too. With 8
        // items expected, 6 values are reported, while 0, 8 and 10 are not.
        int direct = SceneCheckDirectCount(*element);
        if (direct != 0 && direct < expected)
            return ReportElement(element, label + "Reference mode is eDirect but " + kindName +
                                              " number of elements in the DirectArray (" + direct +
                                              ") is less than expected (" + expected + ").");
        return false;
    }
    // Already reported by CheckReferenceMode. Without a known mode it is unclear what the indices
    // would refer to, so they are not read.
    if (!referenceValid)
        return false;
    // Indices address the direct array here, so its length replaces the count from the mapping.
    // With 3 direct values on a mapping by polygon vertex, -1 to 2 pass and 3 is reported.
    if (reference == ZozLayerElement::eIndexToDirect)
        expected = SceneCheckDirectCount(*element);
    ZozLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
    if (indices.GetCount() == 0)
        return false;
    // With nothing to point into, only the lower bound applies.
    int highest = expected > 0 ? expected - 1 : INT32_MAX;
    if (!SceneCheckIndicesOutside(indices, lowest, highest))
        return false;
    return ReportElement(element, label + "Bad value in index array");
}

// The text is taken by value because the reset appends a sentence to it. The reset must come
// before Report, or the message would not say that the element was emptied. After a reset the
// result is false: the finding is reported, but does not count as bad data left in the scene.
template <typename T> bool ZozSceneCheckUtility::ReportElement(ZozLayerElementTemplate<T>* element, ZozString text)
{
    bool result = true;
    if (mResetBadData)
        result = ResetLayerElement(element, text);
    Report(text);
    return result;
}

// Empties both arrays together, so that no index is left pointing into a direct array that has
// lost its values. The note is appended even for a null element.
template <typename T>
bool ZozSceneCheckUtility::ResetLayerElement(ZozLayerElementTemplate<T>* element, ZozString& message)
{
    if (element) {
        SceneCheckClearDirect(*element);
        element->GetIndexArray().Clear();
    }
    message += " LayerElement has been emptied because of unexpected bad data.";
    // False while resetting is on, which ReportElement hands up as its own result.
    return !mResetBadData;
}

// ---- Mode checks ----------------------------------------------------------------------------------------------

bool ZozSceneCheckUtility::CheckMappingMode(ZozLayerElement::EMappingMode mapping, const ZozString& label)
{
    // Like the three checks after it, returns true for a good value and otherwise reports the
    // number as read, which is why it is cast to int for the text.
    if (ValidateMappingMode(mapping))
        return true;
    Report(label + "Invalid mapping mode(" + int(mapping) + ")");
    return false;
}

bool ZozSceneCheckUtility::CheckReferenceMode(ZozLayerElement::EReferenceMode reference, const ZozString& label)
{
    if (ValidateReferenceMode(reference))
        return true;
    Report(label + "Invalid reference mode(" + int(reference) + ")");
    return false;
}

bool ZozSceneCheckUtility::CheckSurfaceMode(int mode, const ZozString& label)
{
    if (ValidateSurfaceMode(mode))
        return true;
    Report(label + "Invalid surface mode(" + mode + ")");
    return false;
}

bool ZozSceneCheckUtility::CheckSurfaceType(int type, const ZozString& label, const char* kindName)
{
    // Accepts 0, 1 and 2; the cast makes a negative type fail as well. kindName names the
    // direction in the message, "U" or "V", and is empty for a curve.
    if (unsigned(type) < 3)
        return true;
    Report(label + "Invalid NURBS " + kindName + " type (" + type + ")");
    return false;
}

// The bodies of these two templates stand in this source file, so code in another one can link
// only against the types instantiated here. A new element type needs its own line below.
#define ZOZ_SCENE_CHECK_ELEMENT_TYPE(T)                                                                                \
    template bool ZozSceneCheckUtility::CheckLayerElement(ZozLayerElementTemplate<T>*, int, const char*,               \
                                                          const ZozString&, int);                                      \
    template bool ZozSceneCheckUtility::ResetLayerElement(ZozLayerElementTemplate<T>*, ZozString&);
ZOZ_SCENE_CHECK_ELEMENT_TYPE(ZozSurfaceMaterial*)
ZOZ_SCENE_CHECK_ELEMENT_TYPE(ZozVector4)
ZOZ_SCENE_CHECK_ELEMENT_TYPE(ZozColor)
ZOZ_SCENE_CHECK_ELEMENT_TYPE(ZozVector2)
ZOZ_SCENE_CHECK_ELEMENT_TYPE(bool)
ZOZ_SCENE_CHECK_ELEMENT_TYPE(int)
ZOZ_SCENE_CHECK_ELEMENT_TYPE(double)
#undef ZOZ_SCENE_CHECK_ELEMENT_TYPE

} // namespace zudavi
