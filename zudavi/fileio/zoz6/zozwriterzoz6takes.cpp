// The "Takes" section of a ZOZ 6 write: one "Take" per animation stack, and in it the animated objects'
// curves on the stack's first layer as trees of legacy "Channel" records.

#include <cstring>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoztakeselection.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

constexpr const char* kZoz6TakeDashes = "----------------------------------------------------";

// Curves alone do not make a node animated: at least one must hold a key. The search ends at the
// first such curve.
bool Zoz6CurveNodeHasKeys(ZozAnimCurveNode& node)
{
    for (unsigned c = 0, channels = node.GetChannelsCount(); c < channels; ++c)
        for (int k = 0, count = node.GetCurveCount(c); k < count; ++k)
            if (ZozAnimCurve* curve = node.GetCurve(c, unsigned(k)))
                if (curve->KeyGetCount() > 0)
                    return true;
    return false;
}

// Gives the first node that carries the scene's camera switcher, or null when there is no
// switcher. The take writer uses it both for the time interval and for the switcher's own
// channels.
ZozNode* Zoz6SwitcherNode(ZozScene& scene)
{
    ZozCameraSwitcher* switcher = scene.GetCameraSettings().GetCameraSwitcher();
    return switcher ? switcher->GetNode(0) : nullptr;
}

// One legacy view stored and released; its time warp first, so the curves name their warp by key.
void Zoz6StoreView(ZozAnimCurveNode* node, ZozIO* io, ZozMultiMap& timeWarps)
{
    ZozAnimUtilities::CurveNodeIntfce view = ZozAnimUtilities::GrabCurveNode(node);
    if (view.GetHandle()) {
        ZozAnimUtilities::ConnectTimeWarp(node, view, timeWarps);
        ZozAnimUtilities::StoreCurveNode(view, io);
    }
    // The release pairs with the grab above and runs even when the view has no handle.
    ZozAnimUtilities::ReleaseCurveNode(node);
}

// The objects HasSomeFCurves answers true for on the layer, found from the layer's curve nodes at once rather
// than by asking every property of every object.
void Zoz6CollectAnimated(ZozAnimLayer* layer, ZozSet<const ZozObject*>& animated)
{
    // Clearing first means that a null layer yields an empty set, so callers then write no object
    // records.
    animated.Clear();
    for (int c = 0, count = layer ? layer->GetMemberCount<ZozAnimCurveNode>() : 0; c < count; ++c) {
        ZozAnimCurveNode* node = layer->GetMember<ZozAnimCurveNode>(c);
        if (!node || !Zoz6CurveNodeHasKeys(*node))
            continue;
        // One curve node can drive properties of several objects, so the owner of each destination
        // is inserted. An object driven by several curve nodes still has a single entry.
        for (int d = 0, properties = node->mRootProperty.GetDstPropertyCount(); d < properties; ++d)
            if (const ZozObject* owner = node->mRootProperty.GetDstProperty(d).GetZozObject())
                animated.Insert(owner);
    }
}

// Whether a node lies in the tree below root (root included).
bool Zoz6InTree(const ZozNode* node, const ZozNode& root)
{
    // The walk climbs the parent links. The cap of 1048576 steps ends it with false should the
    // links ever form a loop.
    for (int depth = 0; node && depth < (1 << 20); node = node->GetParent(), ++depth)
        if (node == &root)
            return true;
    return false;
}

// The animation interval of a node tree on the stack's first layer, as the node's own walk finds it: the union
// of the layer's curve nodes that drive a property of a node of the tree or of such a node's attribute. The walk
// asks every property of every node for its sources; here each of the layer's curve nodes is asked for the
// properties it drives, which are few.
bool Zoz6TreeInterval(const ZozNode& root, ZozAnimStack& stack, ZozTimeSpan& span)
{
    // The span starts inverted, with the largest 64-bit time as start and its negative as stop, so
    // that the first interval merged in sets both ends. It stays inverted when nothing is found,
    // and callers must then go by the return value.
    span.Set(ZozTime(static_cast<int64_t>(0x7FFFFFFFFFFFFFFFll)), ZozTime(static_cast<int64_t>(0x8000000000000001ull)));
    ZozAnimLayer* layer = stack.GetMemberCount<ZozAnimLayer>() > 0 ? stack.GetMember<ZozAnimLayer>(0) : nullptr;
    if (!layer)
        return false;
    bool found = false;
    for (int i = 0, count = layer->mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>(); i < count; ++i) {
        ZozAnimCurveNode* curveNode = layer->mRootProperty.GetSrcObject<ZozAnimCurveNode>(i);
        if (!curveNode)
            continue;
        bool driven = false;
        for (int d = 0, dsts = curveNode->mRootProperty.GetDstPropertyCount(); d < dsts && !driven; ++d) {
            const ZozProperty property = curveNode->mRootProperty.GetDstProperty(d);
            // The walk reads the properties below an object's root, not the root itself.
            if (!property.IsValid() || property.GetPropertyHandle().GetId() == 0)
                continue;
            ZozObject* owner = property.GetZozObject();
            if (!owner)
                continue;
            // Curve nodes that drive any other kind of object, such as a material or a texture, do
            // not count towards the interval.
            if (owner->GetClassId().Is(ZozNode::ClassId)) {
                driven = Zoz6InTree(static_cast<ZozNode*>(owner), root);
            } else if (owner->GetClassId().Is(ZozNodeAttribute::ClassId)) {
                // The walk reads the attribute that each node of the tree names as its own.
                auto* attribute = static_cast<ZozNodeAttribute*>(owner);
                // An attribute can be shared by several nodes, and one of them in the tree is
                // enough. A node that lists this attribute but names another as its own does not
                // count.
                for (int n = 0, nodes = attribute->GetNodeCount(); n < nodes && !driven; ++n) {
                    ZozNode* node = attribute->GetNode(n);
                    driven = node && node->GetNodeAttribute() == attribute && Zoz6InTree(node, root);
                }
            }
        }
        if (driven)
            found = curveNode->GetAnimationInterval(span) || found;
    }
    return found;
}

} // namespace

// Tells for a single object what Zoz6CollectAnimated finds for a whole layer: whether one of its
// properties has a curve node with at least one key there. A null object or layer answers false.
bool HasSomeFCurves(ZozObject* object, ZozAnimLayer* layer)
{
    if (!object || !layer)
        return false;
    const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        // A curve node is a source of its property: most properties have none, which the plain count says.
        if (property.GetSrcCount() == 0)
            continue;
        ZozAnimCurveNode* node = property.GetCurveNode(layer, false);
        if (node && Zoz6CurveNodeHasKeys(*node))
            return true;
    }
    return false;
}

// Stores the curve nodes of one object on one layer in two passes: first the three transform
// properties, grouped in a "Transform" channel, then the others in property order. It tests for
// curve nodes, not for keys, so callers that want only animated objects must filter beforehand.
// The three unnamed parameters have no effect.
bool ZozWriterZoz6::WriteFCurves(ZozObject& object, ZozAnimLayer* layer, const char*, bool, bool)
{
    if (!layer)
        return true;
    static const char* const kTransform[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    ZozAnimCurveNode* transform[3] = {};
    const ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        ZozProperty property(root.Find(kTransform[i], "|", true));
        // The slots keep the order of kTransform, so translation, rotation and scaling are stored
        // in that order wherever they stand in the object. A missing property or curve node leaves
        // its slot null.
        transform[i] = property.IsValid() ? property.GetCurveNode(layer, false) : nullptr;
        any = any || transform[i];
    }
    // The channel is opened only when a slot is filled, so an object without transform curves gets
    // no empty "Transform" block.
    if (any) {
        mStream->FieldWriteBegin("Channel");
        mStream->FieldWriteS("Transform");
        mStream->FieldWriteBlockBegin();
        for (ZozAnimCurveNode* node : transform)
            if (node)
                Zoz6StoreView(node, mStream, mTimeWarps);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        ZozAnimCurveNode* node = property.GetSrcCount() > 0 ? property.GetCurveNode(layer, false) : nullptr;
        // The walk meets the transform properties again. Without this comparison their curves
        // would be stored a second time, outside the "Transform" channel.
        if (!node || node == transform[0] || node == transform[1] || node == transform[2])
            continue;
        Zoz6StoreView(node, mStream, mTimeWarps);
    }
    return true;
}

// Writes a "Model" record for each document node that has keys on the layer, either itself or
// through its attribute. It expects the enclosing "Take" block to be open already.
bool ZozWriterZoz6::WriteAnimation(ZozDocument* document, ZozAnimLayer* layer)
{
    if (!document)
        return false;
    ZozSet<const ZozObject*> animated;
    Zoz6CollectAnimated(layer, animated);
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount<ZozNode>(); i < count; ++i) {
        ZozNode* node = document->mRootProperty.GetSrcObject<ZozNode>(i);
        if (!node)
            continue;
        ZozNodeAttribute* attribute = node->GetNodeAttribute();
        // A node without keys of its own still needs a record when its attribute has some, for
        // instance when only a camera's settings are animated, because the attribute's channels
        // have no record of their own.
        if (!animated.Find(node) && !(attribute && animated.Find(attribute)))
            continue;
        mStream->FieldWriteBegin("Model");
        mStream->FieldWriteS(node->GetNameWithNameSpacePrefix());
        mStream->FieldWriteBlockBegin();
        mStream->FieldWriteD("Version", 1.1);
        WriteFCurves(*node, layer);
        // The attribute's channels follow the node's in the same block, with nothing between them
        // to mark the change of owner.
        if (attribute)
            WriteFCurves(*attribute, layer);
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    return true;
}

// Writes the whole section, one "Take" for each selected stack name. Within a take the order is
// file name, time spans, comment, time warps, thumbnail, then the channels of the switcher, the
// nodes and the four object groups. A document that is not a scene is refused before anything is
// written.
bool ZozWriterZoz6::WriteAnimation(ZozDocument* document)
{
    if (!document || !document->GetRuntimeClassId().Is(ZozScene::ClassId))
        return false;
    ZozScene& scene = *static_cast<ZozScene*>(document);
    mStream->WriteComments("Takes and animation section");
    mStream->WriteComments(kZoz6TakeDashes);
    mStream->WriteComments("");
    mStream->FieldWriteBegin("Takes");
    mStream->FieldWriteBlockBegin();
    mStream->FieldWriteS("Current", scene.ActiveAnimStackName.Get());

    ZozDocumentInfo* info = scene.GetDocumentInfo();
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
    ZozNode* switcher = Zoz6SwitcherNode(scene);
    ZozArray<ZozString*> names;
    // The array receives strings that this method must free, which ZozArrayDelete does at the end.
    // Failure inside the loop therefore leaves by break and not by return, so that the strings are
    // freed and the "Takes" block is closed.
    scene.FillAnimStackNameArray(names);
    bool result = true;
    for (int n = 0; n < names.GetCount() && result; ++n) {
        const ZozString name = names[n] ? *names[n] : ZozString();
        ZozTakeInfo* take = nullptr;
        // The call both decides whether the take is written and fills in its take info. The info
        // can still be null afterwards, which is tested below.
        if (!ZozSelectTakeToWrite(scene, name, take))
            continue;
        ZozAnimStack* stack = nullptr;
        // Stacks are matched to the name by exact text, and the first match wins. Without a match
        // the layer is null too, and the take ends up as a failure.
        for (int s = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozAnimStack>(); s < count && !stack; ++s) {
            ZozAnimStack* candidate = scene.mRootProperty.GetSrcObject<ZozAnimStack>(s);
            if (candidate && std::strcmp(candidate->GetName(), name.Buffer()) == 0)
                stack = candidate;
        }
        ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;

        mStream->FieldWriteBegin("Take");
        mStream->FieldWriteS(name);
        mStream->FieldWriteBlockBegin();
        mStream->FieldWriteS("FileName", ZozTakeFileName(name.Buffer(), true));
        if (!layer || !take) {
            // The take's records stay complete; the takes after it are not written.
            mStream->FieldWriteBlockEnd();
            mStream->FieldWriteEnd();
            result = false;
            break;
        }
        // The inverted start value works as the empty span for the unions below.
        ZozTimeSpan computed{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
        // A span whose start and stop are both 0 is taken as not set and gets computed. One from 0
        // to 1 second is kept as it is.
        const bool localZero = take->mLocalTimeSpan.GetStart().Get() == 0 && take->mLocalTimeSpan.GetStop().Get() == 0;
        const bool referenceZero =
            take->mReferenceTimeSpan.GetStart().Get() == 0 && take->mReferenceTimeSpan.GetStop().Get() == 0;
        if (localZero || referenceZero) {
            ZozTimeSpan part{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
            // The part is merged only when the tree has an interval, so an inverted span never
            // enters the union.
            if (switcher && Zoz6TreeInterval(*switcher, *stack, part))
                computed.UnionAssignment(part);
            part = ZozTimeSpan(ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite));
            if (scene.GetRootNode() && Zoz6TreeInterval(*scene.GetRootNode(), *stack, part))
                computed.UnionAssignment(part);
            // Still inverted means that neither tree is animated. The take then gets a span from 0
            // to 1 second.
            if (computed.GetStart() > computed.GetStop()) {
                ZozTime second;
                second.SetSecondDouble(1.0);
                computed = ZozTimeSpan(ZozTime(0), second);
            }
        }
        // The computed span is stored in the scene's own take info, so writing changes the scene.
        // The two spans are handled separately: with local 0 to 0 and reference 1 to 2 seconds,
        // only the local one is replaced.
        if (localZero)
            take->mLocalTimeSpan = computed;
        mStream->FieldWriteTS("LocalTime", take->mLocalTimeSpan);
        if (referenceZero)
            take->mReferenceTimeSpan = computed;
        mStream->FieldWriteTS("ReferenceTime", take->mReferenceTimeSpan);
        if (!take->mDescription.IsEmpty())
            mStream->FieldWriteS("Comments", take->mDescription);
        // The warps must precede every channel of the take, because Zoz6StoreView connects each
        // curve node to them through mTimeWarps.
        WriteTimeWarps(document, stack);
        WriteThumbnail(thumbnail);
        mStream->WriteComments("");
        mStream->WriteComments("Models animation");
        mStream->WriteComments(kZoz6TakeDashes);
        // The switcher's channels stand directly in the "Take" block, without a "Model" record
        // around them, and are written without a test for keys.
        if (switcher)
            WriteFCurves(*switcher, layer);
        WriteAnimation(document, layer);

        struct Group
        {
            const char* mTitle;
            const char* mWord;
            const ZozClassId* mClassId;
        };
        // The table fixes the order of the groups in the file. The class ids are held by address,
        // which is what the material test below compares.
        const Group groups[] = {{"Generic nodes animation", "GenericNode", &ZozGenericNode::ClassId},
                                {"Textures animation", "Texture", &ZozTexture::ClassId},
                                {"Materials animation", "Material", &ZozSurfaceMaterial::ClassId},
                                {"Constraints animation", "Constraint", &ZozConstraint::ClassId}};
        // One set serves all four groups, so each object costs a look-up instead of a walk over
        // its properties.
        ZozSet<const ZozObject*> animated;
        Zoz6CollectAnimated(layer, animated);
        for (const Group& group : groups) {
            mStream->WriteComments("");
            if (group.mClassId == &ZozSurfaceMaterial::ClassId)
                mStream->WriteComments("");
            // Title and dashes are written for every group, even when none of its objects is
            // animated; only the records depend on the set.
            mStream->WriteComments(group.mTitle);
            mStream->WriteComments(kZoz6TakeDashes);
            const ZozCriteria criteria = ZozCriteria::ObjectType(*group.mClassId);
            for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
                ZozObject* object = scene.mRootProperty.GetSrcObject(criteria, i);
                if (!object || !animated.Find(object))
                    continue;
                mStream->FieldWriteBegin(group.mWord);
                mStream->FieldWriteS(object->GetNameWithNameSpacePrefix());
                mStream->FieldWriteBlockBegin();
                mStream->FieldWriteD("Version", 1.1);
                WriteFCurves(*object, layer);
                mStream->FieldWriteBlockEnd();
                mStream->FieldWriteEnd();
            }
        }
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
        // Curve storage must not keep the writer's map past the take that set it.
        ZozAnimUtilities::SetTimeWarpSet(nullptr);
    }
    ZozArrayDelete(names);
    // This point is reached after a failed take as well, so the section is complete in the file
    // even when false is returned.
    mStream->FieldWriteBlockEnd();
    mStream->FieldWriteEnd();
    return result;
}

} // namespace zudavi
