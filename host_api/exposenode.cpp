/*
 * Lets a host program work with scene-graph nodes through C functions: it reads hierarchy, names,
 * transforms, curves, skeleton and material data, adds materials and sets the shading mode. A call
 * enters an extern "C" function, goes through TolvaneHandled or TolvaneHandledVoid and reaches one
 * ExposeNode method, which asks the engine node. Results come back as plain values, as doubles in
 * the host's buffer or as a newly allocated wrapper that shares this wrapper's scene. Turning the
 * local rotation into pre-rotation is a two-step job for C++ callers: Begin fills _storedRotation
 * and End reads it, so both must run in that order on the same wrapper.
 */
#include "host_api/exposenode.h"
#include "host_api/exposehandles.h"

#include <cstdio>

#include "host_api/exposeanimationcurve.h"
#include "host_api/exposeanimationlayer.h"
#include "host_api/exposemesh.h"
#include "host_api/exposesurfacematerial.h"
#include "host_api/hostbuffers.h"
#include "host_api/hostguard.h"
#include "host_api/nutils.h"
#include "host_api/tolvane.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

// Prints the line and leaves the answer to the caller, because the neutral result differs by
// method: 0 for a count, -1 for a rotation order, null for a wrapper.
bool NodePresent(const char* method, const ZozNode* node)
{
    if (node)
        return true;
    std::printf("ERROR: ExposeNode::%s _node is null\n", method);
    return false;
}

// The engine indexes its two pivot sets by the number, so only 0 and 1 may reach it.
bool NodePivotSetAccepted(const char* method, int pivotSet)
{
    // The cast serves only this question; callers cast the number again once it has passed.
    // GetLocalRotation and SetPreRotation hand in an EPivotSet, which converts to int on the way
    // and is tested the same way.
    if (ZozNode::IsValidPivotSet(static_cast<ZozNode::EPivotSet>(pivotSet)))
        return true;
    std::printf("ERROR: ExposeNode::%s pivot set %d is neither 0 nor 1\n", method, pivotSet);
    return false;
}

// Tests for null only. The size cannot be tested from a bare pointer, so the host must provide as
// many doubles as the calling method writes, or reads in the case of SetPreRotation.
bool NodeBufferPresent(const char* method, const double* buffer)
{
    if (buffer)
        return true;
    std::printf("ERROR: ExposeNode::%s buffer is null\n", method);
    return false;
}

// The time at which the evaluator applies no animation layer: the transform of the properties' own values.
constexpr ZozTime kNodeUntimed{ZozTime::sInfinite};

// Seconds may be fractional: 0.5 means half a second, whatever the scene's frame rate.
ZozTime NodeTimeOfSeconds(double seconds)
{
    ZozTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Indexed by channel number, so channel 1 asks for "Y". LclCurve refuses numbers outside 0 to 2
// before it reads the array.
const char* const kNodeChannelNames[3] = {"X", "Y", "Z"};

} // namespace

// Makes a new wrapper on each call, so two calls for one node give two handles, each with its own
// _storedRotation.
ExposeNode* ExposeNewNode(ExposeContext* scene, ZozNode* node)
{
    return new ExposeNode(scene, node);
}

// The stored rotation starts as zeros, which is what End writes when Begin has not run on this
// wrapper.
ExposeNode::ExposeNode(ExposeContext* scene, ZozNode* node)
    : ExposeBase(scene, eExposeNode), _node(node), _storedRotation(0.0, 0.0, 0.0, 0.0)
{
}

int ExposeNode::GetChildCount() const
{
    // A node without children and a handle without node both answer 0; only the printed line tells
    // them apart.
    if (!NodePresent("GetChildCount", _node))
        return 0;
    return _node->GetChildCount(false);
}

ExposeNode* ExposeNode::GetChildAtIndex(int index)
{
    if (!NodePresent("GetChildAtIndex", _node))
        return nullptr;
    // The result is wrapped without a null test, unlike GetMesh and GetMaterialAt. With 3
    // children, index 3 therefore gives a non-null handle, whose own GetChildCount prints its line
    // and returns 0. Null comes back only when this handle itself has no node.
    return new ExposeNode(GetScene(), _node->GetChild(index));
}

int ExposeNode::GetLengthOfName() const
{
    // No NodePresent here: the pointer goes to NUtils as it is, null included, and the same holds
    // for CopyNameToBuffer.
    return NUtils::GetLengthOfName(_node);
}

bool ExposeNode::CopyNameToBuffer(char* buffer, int size) const
{
    return NUtils::CopyNameToBuffer(buffer, size, _node);
}

void ExposeNode::CopyLocalTransformToBuffer(double* out) const
{
    if (!NodePresent("CopyLocalTransformToBuffer", _node) || !NodeBufferPresent("CopyLocalTransformToBuffer", out))
        return;
    // The order of the array is the layout the host reads: translation at 0 to 2, rotation at 3 to
    // 5, scaling at 6 to 8. The Y scale, for instance, lands at index 7. The fourth component of
    // each vector is left out.
    const ZozVector4 parts[3] = {_node->LclTranslation.Get(), _node->LclRotation.Get(), _node->LclScaling.Get()};
    HostCopyXYZ(out, parts, 3);
}

bool ExposeNode::GetIsRotationPropertyActive() const
{
    if (!NodePresent("GetIsRotationPropertyActive", _node))
        return false;
    return _node->RotationActive.Get();
}

void ExposeNode::CopyPrePostRotationToBuffer(double* out, int pivotSet) const
{
    const char* method = "CopyPrePostRotationToBuffer";
    // The tests run from left to right and stop at the first failure, so one refused call prints
    // one line. They all come before the first write, which keeps the host's buffer as it was.
    if (!NodePresent(method, _node) || !NodePivotSetAccepted(method, pivotSet) || !NodeBufferPresent(method, out))
        return;
    const auto set = static_cast<ZozNode::EPivotSet>(pivotSet);
    // Both rotations come from the same pivot set, pre-rotation at 0 to 2 and post-rotation at 3
    // to 5. Reading the other set takes a second call with the other number.
    const ZozVector4 parts[2] = {_node->GetPreRotation(set), _node->GetPostRotation(set)};
    HostCopyXYZ(out, parts, 2);
}

void ExposeNode::CopyGeometricTransformationToBuffer(double* out, int pivotSet) const
{
    const char* method = "CopyGeometricTransformationToBuffer";
    if (!NodePresent(method, _node) || !NodePivotSetAccepted(method, pivotSet) || !NodeBufferPresent(method, out))
        return;
    const auto set = static_cast<ZozNode::EPivotSet>(pivotSet);
    // Three vectors, so the buffer needs 9 doubles, where the pre/post rotation and pivot methods
    // need 6.
    const ZozVector4 parts[3] = {_node->GetGeometricTranslation(set), _node->GetGeometricRotation(set),
                                 _node->GetGeometricScaling(set)};
    HostCopyXYZ(out, parts, 3);
}

void ExposeNode::CopyPivotTransformationToBuffer(double* out, int pivotSet) const
{
    const char* method = "CopyPivotTransformationToBuffer";
    if (!NodePresent(method, _node) || !NodePivotSetAccepted(method, pivotSet) || !NodeBufferPresent(method, out))
        return;
    const auto set = static_cast<ZozNode::EPivotSet>(pivotSet);
    // The rotation pivot fills 0 to 2 and the scaling pivot 3 to 5; a swap here would still
    // compile and silently exchange them for the host.
    const ZozVector4 parts[2] = {_node->GetRotationPivot(set), _node->GetScalingPivot(set)};
    HostCopyXYZ(out, parts, 2);
}

int ExposeNode::GetRotationOrder(int pivotSet) const
{
    if (!NodePresent("GetRotationOrder", _node) || !NodePivotSetAccepted("GetRotationOrder", pivotSet))
        return -1;
    // The engine call answers through its reference parameter, so the variable starts with a
    // defined order. The -1 above marks a refused call, since 0 or more can be a real order.
    ZozEuler::EOrder order = ZozEuler::eOrderXYZ;
    _node->GetRotationOrder(static_cast<ZozNode::EPivotSet>(pivotSet), order);
    return int(order);
}

// Shared by the three curve getters, which differ only in the property they point to. The pointer
// to member is resolved against this node, so one body serves translation, rotation and scaling.
// An unknown channel or a missing curve returns null without a printed line.
ExposeAnimationCurve* ExposeNode::LclCurve(const char* method, LclProperty property, ExposeAnimationLayer* layer,
                                           int channel)
{
    if (!NodePresent(method, _node))
        return nullptr;
    if (channel < 0 || channel > 2)
        return nullptr;
    // A null layer handle finds no curve, like a handle without layer.
    ZozAnimLayer* animLayer = layer ? layer->GetLayer() : nullptr;
    ZozProperty& lcl = _node->*property;
    // The curve is looked up by the property's own name plus the channel name: for channel 2 of
    // LclRotation that is the rotation property's name and "Z". The final false keeps the lookup
    // from creating a curve, so a query does not alter the scene.
    ZozAnimCurve* curve = lcl.GetCurve(animLayer, lcl.GetNameAsCStr(), kNodeChannelNames[channel], false);
    return curve ? new ExposeAnimationCurve(GetScene(), curve) : nullptr;
}

ExposeAnimationCurve* ExposeNode::GetLclTranslationCurve(ExposeAnimationLayer* layer, int channel)
{
    return LclCurve("GetLclTranslationCurve", &ZozNode::LclTranslation, layer, channel);
}

ExposeAnimationCurve* ExposeNode::GetLclRotationCurve(ExposeAnimationLayer* layer, int channel)
{
    return LclCurve("GetLclRotationCurve", &ZozNode::LclRotation, layer, channel);
}

ExposeAnimationCurve* ExposeNode::GetLclScaleCurve(ExposeAnimationLayer* layer, int channel)
{
    return LclCurve("GetLclScaleCurve", &ZozNode::LclScaling, layer, channel);
}

unsigned long long ExposeNode::GetUniqueID() const
{
    // 0 stands for a handle without node.
    if (!NodePresent("GetUniqueID", _node))
        return 0;
    return _node->GetUniqueID();
}

ExposeMesh* ExposeNode::GetMesh()
{
    if (!NodePresent("GetMesh", _node))
        return nullptr;
    // Tested before wrapping, so the host gets null rather than a wrapper around nothing.
    ZozMesh* mesh = _node->GetMesh();
    return mesh ? new ExposeMesh(GetScene(), mesh) : nullptr;
}

// Prints nothing for a node that is no bone. A host can ask this first and so avoid the line that
// SkeletonFor prints for the same node.
bool ExposeNode::IsSkeletonBone() const
{
    if (!NodePresent("IsSkeletonBone", _node))
        return false;
    return _node->GetSkeleton() != nullptr;
}

// Null has two causes, a missing node or a node without skeleton, and each prints its own line
// under the calling method's name. Callers only need to test the result and must not print again.
ZozSkeleton* ExposeNode::SkeletonFor(const char* method) const
{
    if (!NodePresent(method, _node))
        return nullptr;
    ZozSkeleton* skeleton = _node->GetSkeleton();
    if (!skeleton)
        std::printf("ERROR: ExposeNode::%s _node is not a skeleton bone\n", method);
    return skeleton;
}

int ExposeNode::GetSkeletonType() const
{
    const ZozSkeleton* skeleton = SkeletonFor("GetSkeletonType");
    // The order matters: the null test must come before the call on the skeleton. All three
    // failures give -1, but an unset type does so without a line, because SkeletonFor has
    // succeeded by then.
    if (!skeleton || !skeleton->GetSkeletonTypeIsSet())
        return -1;
    return int(skeleton->GetSkeletonType());
}

double ExposeNode::GetSkeletonSize() const
{
    ZozSkeleton* skeleton = SkeletonFor("GetSkeletonSize");
    // -1.0 marks the failure, which SkeletonFor has already reported.
    return skeleton ? skeleton->Size.Get() : -1.0;
}

double ExposeNode::GetSkeletonLength() const
{
    ZozSkeleton* skeleton = SkeletonFor("GetSkeletonLength");
    return skeleton ? skeleton->LimbLength.Get() : -1.0;
}

void ExposeNode::EvaluateGlobalTransform(double* out) const
{
    if (!NodePresent("EvaluateGlobalTransform", _node) || !NodeBufferPresent("EvaluateGlobalTransform", out))
        return;
    // Uses the source pivot set, like the local evaluations below. For a node whose global
    // position is (1, 2, 3), out[12], out[13] and out[14] receive 1, 2 and 3.
    HostCopyMatrix(out, _node->EvaluateGlobalTransform(kNodeUntimed, ZozNode::eSourcePivotSet, false, false));
}

void ExposeNode::EvaluateLocalTransform(double* out) const
{
    if (!NodePresent("EvaluateLocalTransform", _node) || !NodeBufferPresent("EvaluateLocalTransform", out))
        return;
    // The result is relative to the parent, and as a matrix it also takes in pivots and
    // pre-rotation, which CopyLocalTransformToBuffer leaves out.
    HostCopyMatrix(out, _node->EvaluateLocalTransform(kNodeUntimed, ZozNode::eSourcePivotSet, false, false));
}

void ExposeNode::EvaluateLocalTransform(double* out, double seconds) const
{
    if (!NodePresent("EvaluateLocalTransform", _node) || !NodeBufferPresent("EvaluateLocalTransform", out))
        return;
    // Differs from the overload above in the time alone. Passing 0.0 is not the same as leaving
    // the time out: it evaluates the animation at second 0.
    HostCopyMatrix(out,
                   _node->EvaluateLocalTransform(NodeTimeOfSeconds(seconds), ZozNode::eSourcePivotSet, false, false));
}

void ExposeNode::GetLocalTranslation(double* out) const
{
    if (!NodePresent("GetLocalTranslation", _node) || !NodeBufferPresent("GetLocalTranslation", out))
        return;
    // Reads the property directly, so an animated node gives its static value here; the timed
    // EvaluateLocalTransform gives the animated one. The single vector is passed as an array of
    // one.
    const ZozVector4 translation = _node->LclTranslation.Get();
    HostCopyXYZ(out, &translation, 1);
}

void ExposeNode::GetLocalScaling(double* out) const
{
    if (!NodePresent("GetLocalScaling", _node) || !NodeBufferPresent("GetLocalScaling", out))
        return;
    const ZozVector4 scaling = _node->LclScaling.Get();
    HostCopyXYZ(out, &scaling, 1);
}

int ExposeNode::GetMaterialCount() const
{
    if (!NodePresent("GetMaterialCount", _node))
        return 0;
    return _node->GetMaterialCount();
}

ExposeSurfaceMaterial* ExposeNode::GetMaterialAt(int index)
{
    if (!NodePresent("GetMaterialAt", _node))
        return nullptr;
    // The engine's null decides whether the index is valid, so there is no separate comparison
    // with GetMaterialCount. The line is a WARNING, where a missing node is an ERROR.
    ZozSurfaceMaterial* material = _node->GetMaterial(index);
    if (!material) {
        std::printf("WARNING: ExposeNode::GetMaterialAt invalid index\n");
        return nullptr;
    }
    return new ExposeSurfaceMaterial(GetScene(), material);
}

void ExposeNode::AddMaterial(ExposeSurfaceMaterial* material)
{
    if (!NodePresent("AddMaterial", _node))
        return;
    if (!material) {
        std::printf("ERROR: ExposeNode::AddMaterial material is null\n");
        return;
    }
    // A wrapper can exist and still hold no engine material, hence the second null test. The node
    // receives the engine material, not the wrapper.
    ZozSurfaceMaterial* zozSurface = material->GetZozSurfaceMaterial();
    if (!zozSurface) {
        std::printf("ERROR: ExposeNode::AddMaterial zozSurface is null\n");
        return;
    }
    _node->AddMaterial(zozSurface);
}

void ExposeNode::SetShadingMode(int mode)
{
    if (!NodePresent("SetShadingMode", _node))
        return;
    _node->SetShadingMode(static_cast<ZozNode::EShadingMode>(mode));
}

void ExposeNode::GetLocalRotation(double* out, double seconds, ZozNode::EPivotSet pivotSet) const
{
    const char* method = "GetLocalRotation";
    if (!NodePresent(method, _node) || !NodePivotSetAccepted(method, pivotSet) || !NodeBufferPresent(method, out))
        return;
    // Evaluates the rotation at the given time, where CopyLocalTransformToBuffer reads the static
    // property. The result is Euler degrees, three doubles.
    const ZozVector4 rotation = _node->EvaluateLocalRotation(NodeTimeOfSeconds(seconds), pivotSet, false, true);
    HostCopyXYZ(out, &rotation, 1);
}

void ExposeNode::SetPreRotation(const double* in, ZozNode::EPivotSet pivotSet)
{
    const char* method = "SetPreRotation";
    if (!NodePresent(method, _node) || !NodePivotSetAccepted(method, pivotSet) || !NodeBufferPresent(method, in))
        return;
    // Reads exactly three doubles from the caller's buffer; the fourth component is set to 1.0
    // here and is not taken from the input.
    _node->SetPreRotation(pivotSet, ZozVector4(in[0], in[1], in[2], 1.0));
}

void ExposeNode::SetLocalRotationAsPreRotationBegin()
{
    if (!NodePresent("SetLocalRotationAsPreRotationBegin", _node))
        return;
    // A copy: the evaluator's cached matrix changes with the next evaluation.
    const ZozAMatrix local =
        _node->EvaluateLocalTransform(NodeTimeOfSeconds(0.0), ZozNode::eSourcePivotSet, false, true);
    // Everything from here on changes the node, so the evaluation above has to come first: it must
    // see the pivots and pre-rotation as they were on entry.
    _node->SetRotationActive(true);
    _node->SetPivotState(ZozNode::eSourcePivotSet, ZozNode::ePivotStateActive);
    _node->SetPivotState(ZozNode::eDestinationPivotSet, ZozNode::ePivotStateActive);
    // The reset comes before the destination's rotation order and pre-rotation are written,
    // because running it later would discard them.
    _node->ResetPivotSet(ZozNode::eDestinationPivotSet);
    _node->SetRotationOrder(ZozNode::eDestinationPivotSet, ZozEuler::eOrderXYZ);
    // Kept in the wrapper because the source pre-rotation is zeroed on the next line and End needs
    // the value again. If the node's local rotation is (0, 90, 0) at second 0, the destination set
    // gets (0, 90, 0) now and the source set gets it in End.
    _storedRotation = local.GetR();
    _node->SetPreRotation(ZozNode::eSourcePivotSet, ZozVector4(0.0, 0.0, 0.0, 1.0));
    _node->SetPreRotation(ZozNode::eDestinationPivotSet, _storedRotation);
}

// Second half of the pair, meant for the wrapper on which Begin ran, as another wrapper on the
// same node has its own stored value. It does not evaluate again, so changes made to the node
// between the two calls do not alter what is written.
void ExposeNode::SetLocalRotationAsPreRotationEnd()
{
    if (!_node)
        return;
    _node->SetRotationActive(true);
    _node->SetRotationOrder(ZozNode::eSourcePivotSet, ZozEuler::eOrderXYZ);
    _node->SetPreRotation(ZozNode::eSourcePivotSet, _storedRotation);
}

// The C functions: each forwards to one method behind the exception barrier.

extern "C" {

int ExposeNode_GetChildCount(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetChildCount", node, 0, [&] { return node->GetChildCount(); });
}

ExposeNode* ExposeNode_GetChildAtIndex(ExposeNode* node, int index)
{
    // A bare nullptr has a type of its own, so the cast gives this argument the same pointer type
    // that the lambda returns.
    return TolvaneHandled("ExposeNode_GetChildAtIndex", node, static_cast<ExposeNode*>(nullptr),
                          [&] { return node->GetChildAtIndex(index); });
}

int ExposeNode_GetLengthOfName(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetLengthOfName", node, 0, [&] { return node->GetLengthOfName(); });
}

bool ExposeNode_CopyNameToBuffer(ExposeNode* node, char* buffer, int size)
{
    return TolvaneHandled("ExposeNode_CopyNameToBuffer", node, false,
                          [&] { return node->CopyNameToBuffer(buffer, size); });
}

void ExposeNode_CopyLocalTransformToBuffer(ExposeNode* node, double* out)
{
    // Nothing is returned, so the host learns of a refused call only from the printed line and
    // from a buffer that still holds its old values.
    TolvaneHandledVoid("ExposeNode_CopyLocalTransformToBuffer", node, [&] { node->CopyLocalTransformToBuffer(out); });
}

bool ExposeNode_GetIsRotationPropertyActive(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetIsRotationPropertyActive", node, false,
                          [&] { return node->GetIsRotationPropertyActive(); });
}

void ExposeNode_CopyPrePostRotationToBuffer(ExposeNode* node, double* out, int pivotSet)
{
    TolvaneHandledVoid("ExposeNode_CopyPrePostRotationToBuffer", node,
                       [&] { node->CopyPrePostRotationToBuffer(out, pivotSet); });
}

void ExposeNode_CopyGeometricTransformationToBuffer(ExposeNode* node, double* out, int pivotSet)
{
    TolvaneHandledVoid("ExposeNode_CopyGeometricTransformationToBuffer", node,
                       [&] { node->CopyGeometricTransformationToBuffer(out, pivotSet); });
}

void ExposeNode_CopyPivotTransformationToBuffer(ExposeNode* node, double* out, int pivotSet)
{
    TolvaneHandledVoid("ExposeNode_CopyPivotTransformationToBuffer", node,
                       [&] { node->CopyPivotTransformationToBuffer(out, pivotSet); });
}

int ExposeNode_GetRotationOrder(ExposeNode* node, int pivotSet)
{
    // -1 is also what the method gives for a missing node or a refused pivot set, so the host has
    // one value to test.
    return TolvaneHandled("ExposeNode_GetRotationOrder", node, -1, [&] { return node->GetRotationOrder(pivotSet); });
}

ExposeAnimationCurve* ExposeNode_GetLclTranslationCurve(ExposeNode* node, ExposeAnimationLayer* layer, int channel)
{
    // Replaced before the call, and the lambda captures by reference, so the method sees the
    // result of ExposeLive and not the host's raw argument. If that result is null, LclCurve looks
    // for a curve without a layer.
    layer = ExposeLive(layer);
    return TolvaneHandled("ExposeNode_GetLclTranslationCurve", node, static_cast<ExposeAnimationCurve*>(nullptr),
                          [&] { return node->GetLclTranslationCurve(layer, channel); });
}

ExposeAnimationCurve* ExposeNode_GetLclRotationCurve(ExposeNode* node, ExposeAnimationLayer* layer, int channel)
{
    layer = ExposeLive(layer);
    return TolvaneHandled("ExposeNode_GetLclRotationCurve", node, static_cast<ExposeAnimationCurve*>(nullptr),
                          [&] { return node->GetLclRotationCurve(layer, channel); });
}

ExposeAnimationCurve* ExposeNode_GetLclScaleCurve(ExposeNode* node, ExposeAnimationLayer* layer, int channel)
{
    layer = ExposeLive(layer);
    return TolvaneHandled("ExposeNode_GetLclScaleCurve", node, static_cast<ExposeAnimationCurve*>(nullptr),
                          [&] { return node->GetLclScaleCurve(layer, channel); });
}

unsigned long long ExposeNode_GetUniqueID(ExposeNode* node)
{
    // 0ULL rather than 0 keeps the type equal to the method's unsigned long long.
    return TolvaneHandled("ExposeNode_GetUniqueID", node, 0ULL, [&] { return node->GetUniqueID(); });
}

ExposeMesh* ExposeNode_GetMesh(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetMesh", node, static_cast<ExposeMesh*>(nullptr),
                          [&] { return node->GetMesh(); });
}

bool ExposeNode_IsSkeletonBone(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_IsSkeletonBone", node, false, [&] { return node->IsSkeletonBone(); });
}

int ExposeNode_GetSkeletonType(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetSkeletonType", node, -1, [&] { return node->GetSkeletonType(); });
}

double ExposeNode_GetSkeletonSize(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetSkeletonSize", node, -1.0, [&] { return node->GetSkeletonSize(); });
}

double ExposeNode_GetSkeletonLength(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetSkeletonLength", node, -1.0, [&] { return node->GetSkeletonLength(); });
}

void ExposeNode_EvaluateGlobalTransform(ExposeNode* node, double* out)
{
    TolvaneHandledVoid("ExposeNode_EvaluateGlobalTransform", node, [&] { node->EvaluateGlobalTransform(out); });
}

void ExposeNode_EvaluateLocalTransform(ExposeNode* node, double* out)
{
    TolvaneHandledVoid("ExposeNode_EvaluateLocalTransform", node, [&] { node->EvaluateLocalTransform(out); });
}

// C linkage allows no overloads, so the timed form needs a name of its own, although both names
// lead to EvaluateLocalTransform.
void ExposeNode_EvaluateLocalTransformAtTime(ExposeNode* node, double* out, double seconds)
{
    TolvaneHandledVoid("ExposeNode_EvaluateLocalTransformAtTime", node,
                       [&] { node->EvaluateLocalTransform(out, seconds); });
}

void ExposeNode_GetLocalTranslation(ExposeNode* node, double* out)
{
    TolvaneHandledVoid("ExposeNode_GetLocalTranslation", node, [&] { node->GetLocalTranslation(out); });
}

void ExposeNode_GetLocalScaling(ExposeNode* node, double* out)
{
    TolvaneHandledVoid("ExposeNode_GetLocalScaling", node, [&] { node->GetLocalScaling(out); });
}

int ExposeNode_GetMaterialCount(ExposeNode* node)
{
    return TolvaneHandled("ExposeNode_GetMaterialCount", node, 0, [&] { return node->GetMaterialCount(); });
}

ExposeSurfaceMaterial* ExposeNode_GetMaterialAt(ExposeNode* node, int index)
{
    return TolvaneHandled("ExposeNode_GetMaterialAt", node, static_cast<ExposeSurfaceMaterial*>(nullptr),
                          [&] { return node->GetMaterialAt(index); });
}

void ExposeNode_AddMaterial(ExposeNode* node, ExposeSurfaceMaterial* material)
{
    // If this gives null, AddMaterial prints its "material is null" line and the node stays
    // unchanged.
    material = ExposeLive(material);
    TolvaneHandledVoid("ExposeNode_AddMaterial", node, [&] { node->AddMaterial(material); });
}

// Has no ExposeNode_ prefix, unlike the functions above. With C linkage the name alone identifies
// the function to the host, so it has to stay as it is.
void SetShadingMode(ExposeNode* node, int mode)
{
    TolvaneHandledVoid("SetShadingMode", node, [&] { node->SetShadingMode(mode); });
}

} // extern "C"
