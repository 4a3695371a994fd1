// The takes, the animated-channel flags of textures and materials, the curve-node forcing of the oldest export
// version, camera records and the camera switcher.

#include <cstring>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoztakefile.h"
#include "zudavi/fileio/zoztakeselection.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

namespace {

constexpr const char* kZoz5WTakeDashes = "----------------------------------------------------";

// The position of a word is the numeric value of the format, so entries must not be reordered. The
// first one also serves as the fallback.
const char* const kZoz5WCameraFormats[] = {"Custom",  "D1 NTSC", "NTSC",    "PAL",     "D1 PAL",     "HD",
                                           "640x480", "320x200", "320x240", "128x128", "Full Screen"};
// This table follows the same rule for aperture formats: index equals enum value, and "Custom"
// stands for anything unknown.
const char* const kZoz5WApertureFormats[] = {"Custom",
                                             "16mm Theatrical",
                                             "Super 16mm",
                                             "35mm Academy",
                                             "35mm TV Projection",
                                             "35mm Full Aperture",
                                             "35mm 1.85 Projection",
                                             "35mm Anamorphic",
                                             "70mm Projection",
                                             "VistaVision",
                                             "Dynavision",
                                             "Imax"};

// The table length is deduced from the array, so adding a word needs no change here. With the
// eleven camera formats, 3 gives "PAL", while 0, -1 and 11 all give "Custom".
template <size_t N> const char* Zoz5WWord(const char* const (&words)[N], int value)
{
    return value > 0 && size_t(value) < N ? words[value] : words[0];
}

void Zoz5WComments(ZozIO& io, const char* title)
{
    io.WriteComments(title);
    io.WriteComments(kZoz5WTakeDashes);
    io.WriteComments("");
}

void Zoz5WVector(ZozIO& io, const char* name, const ZozDouble3& value)
{
    // The stream takes a pointer to three doubles, so the components are first copied into a plain
    // array.
    const double values[3] = {value[0], value[1], value[2]};
    io.FieldWrite3D(name, values);
}

// The X-Y-Z rule: a three-component channel is animated when one of its components is.
bool Zoz5WAnimated(ZozObject* object, const char* property)
{
    // The search ends at the first animated component: a key on Y alone marks the whole channel as
    // animated.
    for (const char* channel : {"X", "Y", "Z"})
        if (ZozAnimUtilities::IsChannelAnimated(object, property, channel))
            return true;
    return false;
}

ZozCameraSwitcher* Zoz5WSwitcher(ZozScene& scene)
{
    return scene.GetCameraSettings().GetCameraSwitcher();
}

ZozNode* Zoz5WSwitcherNode(ZozScene& scene)
{
    ZozCameraSwitcher* switcher = Zoz5WSwitcher(scene);
    // Both the switcher and its node may be missing, so callers must be ready for null.
    return switcher ? switcher->GetNode(0) : nullptr;
}

bool Zoz5WZeroSpan(const ZozTimeSpan& span)
{
    // Two zero ends mean that the span was never set. A span from 0 to 5 seconds does not count as
    // zero, because its stop differs from 0.
    return span.GetStart().Get() == 0 && span.GetStop().Get() == 0;
}

// The span a take records: its own unless both ends are 0, which takes the computed interval and keeps it.
ZozTimeSpan Zoz5WTakeSpan(ZozTimeSpan& stored, const ZozTimeSpan& computed)
{
    // One end different from 0 is enough to keep the stored span unchanged.
    if (stored.GetStart().Get() != 0 || stored.GetStop().Get() != 0)
        return stored;
    // The parameter is a reference into the take information, so the computed span is stored in
    // the scene and a later write finds it there.
    stored = computed;
    return computed;
}

// Walks all descendants of the object's root property and gathers the curve nodes they have on the
// layer. It adds to the list it is given, so two objects can be collected into one list.
void Zoz5WCollectViews(ZozObject& object, ZozAnimLayer* layer, ZozArray<ZozAnimCurveNode*>& nodes)
{
    ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    // This call is paired with EndCreateOrFindProperty after the loop, so the loop must not be
    // left by a return.
    root.BeginCreateOrFindProperty();
    for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
        ZozProperty property(h);
        // A curve node is a source of its property: most properties have none, which the plain count says.
        if (property.GetSrcCount() == 0)
            continue;
        // Passing false asks for an existing curve node without creating one, so collecting does
        // not add animation to the scene. A node reached through several properties is listed
        // once, and its channels are written once.
        if (ZozAnimCurveNode* node = property.GetCurveNode(layer, false))
            if (nodes.Find(node) < 0)
                nodes.Add(node);
    }
    root.EndCreateOrFindProperty();
}

} // namespace

// Records which channels of each texture and material are animated, in maps keyed by object
// address. WriteTexture and WriteSurfaceMaterial read these maps, so this has to run before them,
// and the objects must stay at their addresses in between.
void ZozWriterZoz5::FindAnimatedChannels(ZozScene& scene)
{
    // Results of an earlier scene are freed first; otherwise old addresses could be matched with
    // new objects.
    ClearAnimatedChannels();
    for (int i = 0, count = scene.GetTextureCount(); i < count; ++i) {
        ZozTexture* texture = scene.GetTexture(i);
        if (!texture)
            continue;
        ZozOwned<Zoz5TextureChannelFlags> flags = ZozMakeOwned<Zoz5TextureChannelFlags>();
        flags->mTranslation = Zoz5WAnimated(texture, "Translation");
        flags->mRotation = Zoz5WAnimated(texture, "Rotation");
        flags->mScaling = Zoz5WAnimated(texture, "Scaling");
        // The map stores the address as a plain integer. After a successful Add the map is
        // responsible for the structure and the local owner lets go; if Add fails, the local owner
        // frees it at the end of the iteration.
        if (mTextureFlags.Add(uint64_t(uintptr_t(texture)), uint64_t(uintptr_t(flags.get()))))
            flags.release();
    }
    for (int i = 0, count = scene.GetMaterialCount(); i < count; ++i) {
        ZozSurfaceMaterial* material = scene.GetMaterial(i);
        if (!material)
            continue;
        ZozOwned<Zoz5MaterialChannelFlags> flags = ZozMakeOwned<Zoz5MaterialChannelFlags>();
        flags->mAmbient = Zoz5WAnimated(material, "Ambient");
        flags->mDiffuse = Zoz5WAnimated(material, "Diffuse");
        flags->mSpecular = Zoz5WAnimated(material, "Specular");
        flags->mEmissive = Zoz5WAnimated(material, "Emissive");
        if (mMaterialFlags.Add(uint64_t(uintptr_t(material)), uint64_t(uintptr_t(flags.get()))))
            flags.release();
    }
}

void ZozWriterZoz5::ClearAnimatedChannels()
{
    // The maps know nothing of what their integers point to, so each structure is deleted by hand
    // before Clear drops the last trace of its address.
    for (int i = 0; i < mTextureFlags.GetCount(); ++i)
        ZozDelete(reinterpret_cast<Zoz5TextureChannelFlags*>(uintptr_t(mTextureFlags.GetFromIndex(i))));
    for (int i = 0; i < mMaterialFlags.GetCount(); ++i)
        ZozDelete(reinterpret_cast<Zoz5MaterialChannelFlags*>(uintptr_t(mMaterialFlags.GetFromIndex(i))));
    mTextureFlags.Clear();
    mMaterialFlags.Clear();
}

// Writes the "Takes" section: for each selected take its time spans, then the channels of models,
// textures and materials on the take's first layer. Spans that were not set are computed here and
// kept in the scene.
bool ZozWriterZoz5::WriteAnimation(ZozScene& scene)
{
    ZozIO& io = *mIO;
    ZozArray<ZozString*> names;
    scene.FillAnimStackNameArray(names);
    // The array holds allocated strings. This guard frees them on leaving the function, and as it
    // is declared after the array it is destroyed before it.
    struct NamesRelease
    {
        ZozArray<ZozString*>& mNames;
        ~NamesRelease() { ZozArrayDelete(mNames); }
    } release{names};

    Zoz5WComments(io, "Takes and animation section");
    io.FieldWriteBegin("Takes");
    io.FieldWriteBlockBegin();
    io.FieldWriteS("Current", scene.ActiveAnimStackName.Get());
    ZozDocumentInfo* info = scene.GetDocumentInfo();
    // A take has no thumbnail of its own here: the one of the scene is repeated in every take.
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
    ZozNode* switcherNode = Zoz5WSwitcherNode(scene);
    bool result = true;
    for (int i = 0; i < names.GetCount(); ++i) {
        const ZozString& name = *names[i];
        ZozTakeInfo* take = nullptr;
        // A take that is not selected, or that has no take information, is passed over without
        // affecting the result.
        if (!ZozSelectTakeToWrite(scene, name, take) || !take)
            continue;
        io.FieldWriteBegin("Take");
        io.FieldWriteS(name);
        io.FieldWriteBlockBegin();
        io.FieldWriteS("FileName", ZozTakeFileName(name.Buffer(), false));
        ZozAnimStack* stack = scene.mRootProperty.FindSrcObject<ZozAnimStack>(name.Buffer());
        // Only the first layer of the stack is written; further layers do not reach the file.
        ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
        // A selected take without a stack or layer ends the loop with a false result. Its record
        // is closed here and the section after the loop, so the nesting stays correct even then.
        if (!layer) {
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            result = false;
            break;
        }
        // The interval starts inverted, from plus to minus infinity, so the first union simply
        // takes over the other span: joined with 0 to 2 seconds it becomes 0 to 2 seconds.
        ZozTimeSpan interval{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
        // The animation is searched for its extent only when at least one of the two spans is
        // unset, as nothing else needs it.
        if (Zoz5WZeroSpan(take->mLocalTimeSpan) || Zoz5WZeroSpan(take->mReferenceTimeSpan)) {
            ZozTimeSpan span;
            if (switcherNode && switcherNode->GetAnimationInterval(span, stack, 0))
                interval.UnionAssignment(span);
            if (ZozNode* root = scene.GetRootNode(); root && root->GetAnimationInterval(span, stack, 0))
                interval.UnionAssignment(span);
        }
        // Still inverted means that no animation was found or that none was looked for. The
        // default is then 0 to 1 second; a take with both spans set ignores it.
        if (interval.GetStart() > interval.GetStop()) {
            ZozTime second;
            second.SetTime(0, 0, 1, 0, 0, ZozTime::eDefaultMode);
            interval.Set(ZozTime(0), second);
        }
        // The two spans are decided separately: an unset local span takes the computed interval
        // while a reference span that is set stays as it is.
        io.FieldWriteTS("LocalTime", Zoz5WTakeSpan(take->mLocalTimeSpan, interval));
        io.FieldWriteTS("ReferenceTime", Zoz5WTakeSpan(take->mReferenceTimeSpan, interval));
        if (!take->mDescription.IsEmpty())
            io.FieldWriteS("Comments", take->mDescription);
        if (thumbnail)
            WriteThumbnail(thumbnail);
        Zoz5WComments(io, "Models animation");
        // The camera switcher's node gets its record on its own, ahead of the node tree.
        if (switcherNode)
            WriteTakeNode(*switcherNode, layer, "Model", false);
        // The root is only the starting point: the overload begins with its children, so the root
        // gets no "Model" record.
        if (ZozNode* root = scene.GetRootNode())
            WriteAnimation(*root, layer);
        Zoz5WComments(io, "Textures animation");
        for (int t = 0, count = scene.GetTextureCount(); t < count; ++t)
            if (ZozTexture* texture = scene.GetTexture(t))
                WriteTakeNode(*texture, layer, "Texture", false);
        Zoz5WComments(io, "Materials animation");
        // Only materials pass true, which turns on the rescaling of shininess in the inner
        // overload.
        for (int m = 0, count = scene.GetMaterialCount(); m < count; ++m)
            if (ZozSurfaceMaterial* material = scene.GetMaterial(m))
                WriteTakeNode(*material, layer, "Material", true);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return result;
}

bool ZozWriterZoz5::WriteAnimation(ZozNode& node, ZozAnimLayer* layer)
{
    // Pre-order without recursion: a deep chain of children cannot exhaust the call stack.
    ZozArray<ZozNode*> pending;
    // Children are pushed last to first, so the first child is popped first. With children A and
    // B, where A has a child C, the records come out as A, C, B.
    for (int i = node.GetChildCount() - 1; i >= 0; --i)
        pending.Add(node.GetChild(i));
    while (pending.GetCount() > 0) {
        ZozNode* next = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        if (!next)
            continue;
        WriteTakeNode(*next, layer, "Model", false);
        for (int i = next->GetChildCount() - 1; i >= 0; --i)
            pending.Add(next->GetChild(i));
    }
    return true;
}

// Collects the curve nodes of an object, turns them into the curve views the format stores, and
// has the overload write them as the record's block. An object without animation still gets a
// record, with an empty channel list.
bool ZozWriterZoz5::WriteTakeNode(ZozObject& object, ZozAnimLayer* layer, const char* recordName, bool shininess)
{
    ZozIO& io = *mIO;
    io.FieldWriteBegin(recordName);
    io.FieldWriteS(object.GetNameWithNameSpacePrefix());
    ZozArray<ZozAnimCurveNode*> nodes;
    // Without a layer nothing is collected, and the record holds just its name and version.
    if (layer) {
        Zoz5WCollectViews(object, layer, nodes);
        // The reader gives a node's channels to its attribute too: a switcher's index, a camera's lens.
        if (object.GetClassId().Is(ZozNode::ClassId))
            if (ZozNodeAttribute* attribute = static_cast<ZozNode&>(object).GetNodeAttribute())
                Zoz5WCollectViews(*attribute, layer, nodes);
    }
    // A curve node that offers no view is left out, so the inner overload can use every entry
    // without a null test.
    ZozArray<KFCurveNode*> views;
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (KFCurveNode* view = nodes[i]->GetKFCurveNode(false))
            views.Add(view);
    WriteTakeNode(views, shininess);
    // The views are given back only after they have been written. The loop runs over the curve
    // nodes rather than the views, so each node is released once.
    for (int i = 0; i < nodes.GetCount(); ++i)
        nodes[i]->ReleaseKFCurveNode();
    io.FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteTakeNode(const ZozArray<KFCurveNode*>& views, bool shininess)
{
    ZozIO& io = *mIO;
    io.FieldWriteBlockBegin();
    io.FieldWriteD("Version", 1.1);
    // Files of this generation keep a material's shininess on the 0 to 100 scale; the scene keeps 0 to 1.
    KFCurve* scaled = nullptr;
    // The search stops at the first view that yields a shininess curve. When the flag is false it
    // does not start, and the curves stay as they are.
    for (int i = 0; shininess && !scaled && i < views.GetCount(); ++i)
        if (KFCurveNode* found = views[i]->FindRecursive("Shininess"))
            scaled = found->FCurveGet();
    // The curve is scaled in place, so a value of 0.2 is stored in the file as 20. Since this is
    // the scene's own curve, the opposite scaling has to follow once the channels are stored.
    if (scaled)
        scaled->KeyScaleValueAndTangeant(false, 100.0f);
    // The version of the stored curves depends on the file version: 4004 before version 6,
    // otherwise 4005.
    const int version = io.IsBeforeVersion6() ? 4004 : 4005;
    for (int i = 0; i < views.GetCount(); ++i)
        views[i]->ZozStore(&io, false, true, true, "Channel", true, version);
    if (scaled)
        scaled->KeyScaleValueAndTangeant(false, 0.01f);
    io.FieldWriteBlockEnd();
    return true;
}

// Makes sure that a node and everything below it have curve nodes for translation, rotation and
// scaling. Unlike the take writer it includes the starting node, and it changes the scene.
void ZozWriterZoz5::ForceKFCurveNodesOnTRS(ZozNode* node)
{
    if (!node)
        return;
    ZozArray<ZozNode*> pending;
    pending.Add(node);
    while (pending.GetCount() > 0) {
        ZozNode* next = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        // Passing true creates the curve node when it is missing; the returned pointer is not
        // needed.
        next->LclTranslation.GetCurveNode(true);
        next->LclRotation.GetCurveNode(true);
        next->LclScaling.GetCurveNode(true);
        // Null children are filtered out before they are pushed, so a popped entry needs no test.
        for (int i = next->GetChildCount() - 1; i >= 0; --i)
            if (ZozNode* child = next->GetChild(i))
                pending.Add(child);
    }
}

bool ZozWriterZoz5::WriteCamera(ZozCamera& camera, bool omitType)
{
    ZozIO& io = *mIO;
    // The name "Type" occurs twice in a full record: first as this text, later as the number of
    // the projection type. The flag drops only the text.
    if (!omitType)
        io.FieldWriteS("Type", "Camera");
    io.FieldWriteS("TypeFlags", "Camera");
    io.FieldWriteI("Version", 220);
    // A camera without node has no name of its own in this layout: the empty name.
    ZozNode* node = camera.GetNode(0);
    io.FieldWriteS("Name", node ? node->GetNameWithNameSpacePrefix() : ZozString());
    Zoz5WVector(io, "Position", camera.Position.Get());
    Zoz5WVector(io, "Up", camera.UpVector.Get());
    Zoz5WVector(io, "LookAt", camera.InterestPosition.Get());
    io.FieldWriteD("Roll", camera.Roll.Get());
    io.FieldWriteD("TurnTable", camera.TurnTable.Get());
    io.FieldWriteI("Type", int(camera.ProjectionType.Get()));
    io.FieldWriteS("FormatName", Zoz5WWord(kZoz5WCameraFormats, int(camera.GetFormat())));
    io.FieldWriteI("AspectType", int(camera.AspectRatioMode.Get()));
    io.FieldWriteD("AspectW", camera.AspectWidth.Get());
    io.FieldWriteD("AspectH", camera.AspectHeight.Get());
    io.FieldWriteD("PixelRatio", camera.GetPixelRatio());
    io.FieldWriteD("NearPlane", camera.NearPlane.Get());
    io.FieldWriteD("FarPlane", camera.FarPlane.Get());
    io.FieldWriteI("CameraLock", camera.LockMode.Get() ? 1 : 0);
    io.FieldWriteS("ApertureFormat", Zoz5WWord(kZoz5WApertureFormats, int(camera.GetApertureFormat())));
    io.FieldWriteI("ApertureMode", int(camera.GetApertureMode()));
    io.FieldWriteBegin("CameraAperture");
    io.FieldWriteD(camera.GetApertureWidth());
    io.FieldWriteD(camera.GetApertureHeight());
    io.FieldWriteEnd();
    io.FieldWriteD("SqueezeRatio", camera.GetSqueezeRatio());
    io.FieldWriteD("FocalLength", camera.FocalLength.Get());
    // The field called "Aperture" holds the field of view; the physical aperture size is in
    // "CameraAperture" above.
    io.FieldWriteD("Aperture", camera.FieldOfView.Get());
    io.FieldWriteD("FieldOfViewXProperty", camera.FieldOfViewX.Get());
    io.FieldWriteD("FieldOfViewYProperty", camera.FieldOfViewY.Get());
    io.FieldWriteD("OpticalCenterXProperty", camera.OpticalCenterX.Get());
    io.FieldWriteD("OpticalCenterYProperty", camera.OpticalCenterY.Get());
    // The name is the one WriteMedia gave this camera, so that method has to run first. A camera
    // without a background clip has no "Media" field at all.
    const char* media = camera.GetBackgroundMediaName();
    if (media && *media)
        io.FieldWriteS("Media", media);
    io.FieldWriteI("ViewFrustumPlane", int(camera.ViewFrustumBackPlaneMode.Get()));
    io.FieldWriteI("ForegroundTransparent", camera.ShowFrontplate.Get() ? 1 : 0);
    io.FieldWriteD("BackgroundTreshold", camera.BackgroundAlphaTreshold.Get());
    // Four flags are packed into one number: fit image 1, center 2, keep ratio 4 and crop 8. Fit
    // image together with keep ratio gives 5.
    io.FieldWriteI("DisplayMode", (camera.BackPlateFitImage.Get() ? 1 : 0) + (camera.BackPlateCenter.Get() ? 2 : 0) +
                                      (camera.BackPlateKeepRatio.Get() ? 4 : 0) + (camera.BackPlateCrop.Get() ? 8 : 0));
    io.FieldWriteD("ViewFrustumPlaneDistance", camera.BackPlaneDistance.Get());
    io.FieldWriteI("ViewFrustumPlaneDistanceMode", int(camera.BackPlaneDistanceMode.Get()));
    // These switches are written as booleans, while others such as "CameraLock" go out as the
    // integers 1 and 0. The kind of value belongs to the layout of each field.
    io.FieldWriteB("ViewLookAt", camera.ViewCameraToLookAt.Get());
    io.FieldWriteB("ViewFrustum", camera.ViewFrustumNearFarPlane.Get());
    io.FieldWriteB("ShowGrid", camera.ShowGrid.Get());
    io.FieldWriteB("ShowAzimut", camera.ShowAzimut.Get());
    io.FieldWriteB("ShowName", camera.ShowName.Get());
    io.FieldWriteB("ShowInfoOnMoving", camera.ShowInfoOnMoving.Get());
    io.FieldWriteB("ShowTimeCode", camera.ShowTimeCode.Get());
    io.FieldWriteB("DisplaySafeArea", camera.DisplaySafeArea.Get());
    io.FieldWriteI("SafeAreaStyle", int(camera.SafeAreaDisplayStyle.Get()));
    io.FieldWriteB("DisplaySafeAreaOnRender", camera.DisplaySafeAreaOnRender.Get());
    io.FieldWriteB("ShowAudio", camera.ShowAudio.Get());
    Zoz5WVector(io, "BackGroundColor", camera.BackgroundColor.Get());
    Zoz5WVector(io, "AudioColor", camera.AudioColor.Get());
    io.FieldWriteI("UseFrameColor", camera.UseFrameColor.Get() ? 1 : 0);
    Zoz5WVector(io, "FrameColor", camera.FrameColor.Get());
    io.FieldWriteBegin("CameraAndLens");
    io.FieldWriteBlockBegin();
    // The values have no names: on or off, focus source, angle and distance are told apart by
    // position. The two fields below work the same way.
    io.FieldWriteBegin("DepthOfField");
    io.FieldWriteI(camera.UseDepthOfField.Get() ? 1 : 0);
    io.FieldWriteI(int(camera.FocusSource.Get()));
    io.FieldWriteD(camera.FocusAngle.Get());
    io.FieldWriteD(camera.FocusDistance.Get());
    io.FieldWriteEnd();
    io.FieldWriteBegin("Antialiasing");
    io.FieldWriteI(camera.UseAntialiasing.Get() ? 1 : 0);
    io.FieldWriteI(int(camera.AntialiasingMethod.Get()));
    io.FieldWriteD(camera.AntialiasingIntensity.Get());
    io.FieldWriteEnd();
    io.FieldWriteBegin("OverSampling");
    io.FieldWriteI(camera.FrameSamplingCount.Get());
    io.FieldWriteI(int(camera.FrameSamplingType.Get()));
    io.FieldWriteI(camera.UseAccumulationBuffer.Get() ? 1 : 0);
    io.FieldWriteEnd();
    // Written as the flag itself, while the reader takes 0 as true: a round trip inverts it, as files expect.
    io.FieldWriteI("UseOverSamplingTime", camera.UseRealTimeDOFAndAA.Get() ? 1 : 0);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

bool ZozWriterZoz5::WriteCameraSwitcher(ZozScene& scene)
{
    // A scene without cameras gets no "Switcher" section, and that counts as success.
    const int cameras = scene.mRootProperty.GetSrcObjectCount<ZozCamera>();
    if (cameras == 0)
        return true;
    ZozIO& io = *mIO;
    io.FieldWriteBegin("Switcher");
    io.FieldWriteBlockBegin();
    // The switcher node is optional; without it the section still lists the cameras.
    if (ZozNode* node = Zoz5WSwitcherNode(scene))
        WriteNodeParameters(*node);
    // All names go into one field in the order the scene lists its cameras, and a null entry
    // leaves no gap.
    io.FieldWriteBegin("CameraIndexName");
    for (int i = 0; i < cameras; ++i)
        if (ZozCamera* camera = scene.mRootProperty.GetSrcObject<ZozCamera>(i))
            io.FieldWriteS(camera->GetNameWithNameSpacePrefix());
    io.FieldWriteEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return true;
}

// Writes the switcher's own fields into a block the caller has opened. Only the camera index comes
// from the switcher; the other values are fixed.
bool ZozWriterZoz5::WriteCameraSwitcher(ZozCameraSwitcher& switcher)
{
    ZozIO& io = *mIO;
    io.FieldWriteS("AnimationMode", "Global");
    io.FieldWriteI("Version", 100);
    io.FieldWriteS("Name", "Camera Switcher");
    io.FieldWriteI("CameraId", switcher.GetDefaultCameraIndex());
    io.FieldWriteI("CameraName", 100);
    return true;
}

} // namespace zudavi
