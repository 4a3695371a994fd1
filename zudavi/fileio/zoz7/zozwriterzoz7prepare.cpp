// The scene preparation of a ZOZ 7 write: before it, objects and properties an older file version cannot hold
// are withheld or hidden and data those versions stored differently is converted; after it, everything the
// preparation changed is put back, so that saving leaves the scene as it was.

#include <mutex>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7prepare.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozoldertargetnames.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// These bounds are compared with <=, so a file of exactly that version still gets the treatment,
// and the steps add up: an export at 201200 skips the 2011 step but runs those for 2012, 2014,
// 2016 and 2018.
constexpr int kZoz7PrepareVersion2011 = 201100;
constexpr int kZoz7PrepareVersion2012 = 201200;
constexpr int kZoz7PrepareVersion2014 = 201400;
constexpr int kZoz7PrepareVersion2016 = 201600;
constexpr int kZoz7PrepareVersion2018 = 201800;

// Both settings are read with a default of true, so a write that does not set them carries audio
// and animation.
const char kZoz7PrepareAudioSetting[] = "Export|AdvOptGrp|Zoz|Audio";
const char kZoz7PrepareAnimationSetting[] = "Export|AdvOptGrp|Zoz|Animation";

// Area lights the preparation turned into point lights, each with the writer that turned it. Every writer of
// the process shares the list, so it is only ever touched under the lock, and a writer turns back only its own.
struct Zoz7AreaLight
{
    ZozLight* mLight;
    // Compared as an address and not dereferenced, so an entry can be matched without touching the
    // writer.
    const void* mWriter;
};
std::mutex gAreaLightsLock;
ZozArray<Zoz7AreaLight> gAreaLights;

// A name the object does not have gives an invalid property instead of an error, so callers must
// test IsValid() before they use the result.
ZozProperty Zoz7PrepareFind(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

// A null object counts as no match, which lets callers chain these tests without checking first.
bool Zoz7PrepareIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

// The character properties older files do not know, in the order they are hidden.
void Zoz7CharacterLegacyNames(ZozArray<const char*>& names, ZozString (&links)[8], ZozString (&modes)[8])
{
    // Static, because the list handed out below keeps raw pointers to these names after the
    // function has returned.
    static const char* const kRolls[8] = {"LeftUpLegRollEx", "LeftLegRollEx",     "RightUpLegRollEx",
                                          "RightLegRollEx",  "LeftArmRollEx",     "LeftForeArmRollEx",
                                          "RightArmRollEx",  "RightForeArmRollEx"};
    for (int i = 0; i < 8; ++i) {
        // The quotes are part of the property name: LeftLegRollEx gives "LeftLegRollEx"Link here
        // and LeftLegRollExMode on the next line.
        links[i] = ZozString("\"") + kRolls[i] + "\"Link";
        modes[i] = ZozString(kRolls[i]) + "Mode";
        names.Add(kRolls[i]);
        // The list points into the caller's two string arrays, so they must outlive it and stay
        // unchanged while it is in use. The eight rolls yield 24 names before the shared list is
        // appended.
        names.Add(links[i].Buffer());
        names.Add(modes[i].Buffer());
    }
    for (const char* name : kZozCharacterPropertiesOlderFilesLack)
        names.Add(name);
}

} // namespace

// Hides a property from the write and notes it for PostprocessScene. One that is already
// non-savable is skipped, so the undo cannot expose a property the user had hidden, and hiding the
// same property twice leaves a single entry.
void ZozWriterZoz7::StoreUnsupportedProperty(ZozObject* object, ZozProperty& property)
{
    if (!object || !property.IsValid() || property.GetFlag(ZozPropertyFlags::eNotSavable))
        return;
    property.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
    // The entry holds the object and the name, not the property itself; PostprocessScene looks the
    // property up again and frees the entry.
    mModifiedProperties.Add(ZozNew<ModifiedPropertyInfo>(ModifiedPropertyInfo{object, property.GetName()}));
}

// Object counterpart of StoreUnsupportedProperty, with the same guard: an object that is already
// non-savable is not listed. Audio withheld for the version and again for the setting is thus
// listed once, and the stack pass in PreprocessScene can take an object off the list by removing
// one entry.
void ZozWriterZoz7::MakeNonSavableAndRemember(ZozObject* object)
{
    if (!object || !object->GetObjectFlags(ZozObject::eSavable))
        return;
    object->SetObjectFlags(ZozObject::eSavable, false);
    mModifiedObjects.Add(object);
}

// A missing property is passed over, so callers can run a whole list of names on an object that
// has just some of them.
void ZozWriterZoz7::HideProperty(ZozObject& object, const char* name)
{
    ZozProperty property = Zoz7PrepareFind(object, name);
    if (property.IsValid())
        StoreUnsupportedProperty(&object, property);
}

template <class T> void ZozWriterZoz7::WithholdAll(const ZozArray<T*>& objects)
{
    for (int i = 0; i < objects.GetCount(); ++i)
        MakeNonSavableAndRemember(objects[i]);
}

// Works in three stages that depend on their order: the version steps, then the audio and
// animation settings, then a pass over the stacks that may take back part of what the settings
// withheld. Changes are recorded in the three lists, in PrepareUndo or in the shared area light
// list, and PostprocessScene reads all of them to restore the scene.
bool ZozWriterZoz7::PreprocessScene(ZozScene& scene)
{
    // Made at the first write and kept afterwards; PostprocessScene empties the record but does
    // not release it.
    if (!mPrepareUndo)
        mPrepareUndo = ZozMakeOwned<PrepareUndo>();
    PrepareUndo& undo = *mPrepareUndo;
    // A preparation that was not undone yet (a second call without the work after) is undone first.
    if (undo.mPrepared)
        PostprocessScene(scene);
    const int v = ZozFileVersionStrToInt(mFileExportVersion.Buffer());
    undo.mVersion = v;
    // Set before the first change to the scene, so a later call finds the mark however far this
    // one got.
    undo.mPrepared = true;

    if (v <= kZoz7PrepareVersion2011) {
        ConvertShapePropertyToOldStyle(scene);
        // The loop runs over a copy of the scene's sources, so it does not depend on the
        // connection list staying still while objects are changed.
        ZozArray<ZozObject*> objects;
        for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(); i < count; ++i)
            if (ZozObject* object = scene.mRootProperty.GetSrcObject(i))
                objects.Add(object);
        for (int i = 0; i < objects.GetCount(); ++i) {
            ZozObject* object = objects[i];
            if (Zoz7PrepareIsA(object, ZozBlendShape::ClassId) ||
                Zoz7PrepareIsA(object, ZozBlendShapeChannel::ClassId) || Zoz7PrepareIsA(object, ZozShape::ClassId) ||
                Zoz7PrepareIsA(object, ZozLine::ClassId) || Zoz7PrepareIsA(object, ZozProceduralTexture::ClassId)) {
                // Listed, unlike the objects the user had made non-savable: only these get the flag back.
                MakeNonSavableAndRemember(object);
            } else if (Zoz7PrepareIsA(object, ZozNode::ClassId)) {
                HideProperty(*object, "Visibility Inheritance");
            } else if (Zoz7PrepareIsA(object, ZozVideo::ClassId)) {
                HideProperty(*object, "ImageSequence");
                HideProperty(*object, "ImageSequenceOffset");
            } else if (Zoz7PrepareIsA(object, ZozLight::ClassId)) {
                auto* light = static_cast<ZozLight*>(object);
                // Only lights that are area lights at this moment are listed, so a light that was
                // a point light before does not become an area light afterwards. The area and barn
                // door properties below are hidden on all lights, whatever their type.
                if (light->LightType.Get() == ZozLight::eArea) {
                    light->LightType.Set(ZozLight::ePoint);
                    std::lock_guard<std::mutex> lock(gAreaLightsLock);
                    gAreaLights.Add(Zoz7AreaLight{light, this});
                }
                for (const char* name : {"AreaLightShape", "LeftBarnDoor", "RightBarnDoor", "TopBarnDoor",
                                         "BottomBarnDoor", "EnableBarnDoor"})
                    HideProperty(*light, name);
            }
        }
    }

    if (v <= kZoz7PrepareVersion2012) {
        // The layers of all stacks are gathered once, because each light angle below has to look
        // for its animation in every one of them.
        ZozArray<ZozAnimLayer*> layers;
        ZozArray<ZozAnimStack*> stacks = ZozSceneSourcesOf<ZozAnimStack>(scene);
        for (int s = 0; s < stacks.GetCount(); ++s)
            for (int l = 0, count = stacks[s]->GetMemberCount<ZozAnimLayer>(); l < count; ++l)
                if (ZozAnimLayer* layer = stacks[s]->GetMember<ZozAnimLayer>(l))
                    layers.Add(layer);
        ZozArray<ZozLight*> lights = ZozSceneSourcesOf<ZozLight>(scene);
        for (int i = 0; i < lights.GetCount(); ++i) {
            ZozLight* light = lights[i];
            // Each pair is the legacy name followed by the current one. The value and animation of
            // InnerAngle go out as HotSpot, those of OuterAngle as Cone angle.
            static const char* const kAngles[][2] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
            for (const auto& pair : kAngles) {
                ZozProperty angle = Zoz7PrepareFind(*light, pair[1]);
                bool found = false;
                // An existing property of that name is reused and sets found; the undo then
                // restores it instead of destroying it.
                ZozProperty legacy = ZozProperty::Create(light, ZozDoubleDT, pair[0], "", true, &found);
                if (!legacy.IsValid() || !angle.IsValid())
                    continue;
                // The value and the animatable flag are captured before the lines below overwrite
                // them, since the undo has no other source for them.
                PrepareUndo::PropertyChange change{light,
                                                   ZozString(pair[0]),
                                                   !found,
                                                   legacy.Get<double>(),
                                                   legacy.GetFlag(ZozPropertyFlags::eAnimatable),
                                                   {}};
                legacy.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
                legacy.CopyValue(angle);
                // The legacy name carries the angle's animation: the same curve nodes, in every layer.
                for (int l = 0; l < layers.GetCount(); ++l) {
                    ZozAnimCurveNode* node = angle.GetCurveNode(layers[l], false);
                    // A node that was connected already is not recorded, so the undo disconnects
                    // just the links made here and leaves the user's own in place.
                    if (node && !legacy.IsConnectedSrcObject(node) && legacy.ConnectSrcObject(node))
                        change.mSharedCurveNodes.push_back(node);
                }
                undo.mProperties.push_back(change);
                // Hidden after its value and curve nodes have been passed on, so the file carries
                // the angle under the legacy name alone.
                StoreUnsupportedProperty(light, angle);
            }
        }
        ZozArray<const char*> names;
        // Declared beside the name list because it points into these strings, and kept outside the
        // loop so that one list serves all characters.
        ZozString links[8], modes[8];
        Zoz7CharacterLegacyNames(names, links, modes);
        // Characters belong to the scene by creation, not by a connection.
        for (int i = 0, count = scene.GetCharacterCount(); i < count; ++i) {
            ZozCharacter* character = scene.GetCharacter(i);
            if (!character)
                continue;
            for (int n = 0; n < names.GetCount(); ++n)
                HideProperty(*character, names[n]);
            // Has its counterpart in RestoreValuesFromLegacySave, which PostprocessScene calls for
            // the characters recorded on the next line.
            character->SetValuesForLegacySave(0);
            undo.mLegacyCharacters.push_back(character);
        }
    }

    if (v <= kZoz7PrepareVersion2014) {
        // The turned links are recorded in mLinks, from which ZozRestoreConstraintLinks puts them
        // back after the write.
        ZozTurnConstraintLinks(scene, undo.mLinks);
    }

    if (v <= kZoz7PrepareVersion2016) {
        WithholdAll(ZozSceneSourcesOf<ZozAudio>(scene));
        WithholdAll(ZozSceneSourcesOf<ZozAudioLayer>(scene));
    }

    if (v <= kZoz7PrepareVersion2018) {
        ZozArray<ZozShape*> shapes = ZozSceneSourcesOf<ZozShape>(scene);
        for (int i = 0; i < shapes.GetCount(); ++i) {
            HideProperty(*shapes[i], "AbsoluteMode");
            HideProperty(*shapes[i], "LegacyStyle");
        }
    }

    const bool withAudio = mImpl->Setting(kZoz7PrepareAudioSetting, true);
    if (!withAudio) {
        WithholdAll(ZozSceneSourcesOf<ZozAudioLayer>(scene));
        WithholdAll(ZozSceneSourcesOf<ZozAudio>(scene));
    }
    // Withholds the whole chain from stack to curve. The pass below may bring back a stack that is
    // needed for its audio, together with its first layer.
    if (!mImpl->Setting(kZoz7PrepareAnimationSetting, true)) {
        WithholdAll(ZozSceneSourcesOf<ZozAnimStack>(scene));
        WithholdAll(ZozSceneSourcesOf<ZozAnimLayer>(scene));
        WithholdAll(ZozSceneSourcesOf<ZozAnimCurveNode>(scene));
        WithholdAll(ZozSceneSourcesOf<ZozAnimCurve>(scene));
    }

    ZozArray<ZozAnimStack*> stacks = ZozSceneSourcesOf<ZozAnimStack>(scene);
    for (int s = 0; s < stacks.GetCount(); ++s) {
        ZozAnimStack* stack = stacks[s];
        // The index is negative both for a stack that is still savable and for one the user had
        // made non-savable. The latter is therefore not revived below and falls out at the savable
        // test.
        const int withheld = mModifiedObjects.Find(stack);
        // With animation off and audio on, a stack that holds audio layers must still go out. It
        // leaves the list as well: its flag is already back to the earlier value, so nothing
        // remains to undo.
        if (withheld >= 0 && withAudio && stack->GetMemberCount<ZozAudioLayer>() > 0) {
            stack->SetObjectFlags(ZozObject::eSavable, true);
            mModifiedObjects.RemoveAt(withheld);
        }
        if (!stack->GetObjectFlags(ZozObject::eSavable))
            continue;
        ZozAnimLayer* first = stack->GetMember<ZozAnimLayer>(0);
        const int layerWithheld = first ? mModifiedObjects.Find(first) : -1;
        // The revived stack needs one animation layer. With animation off, audio on, and a stack
        // of layers A and B plus an audio layer, the stack and A go out, B stays withheld and no
        // new layer is made.
        if (layerWithheld >= 0) {
            first->SetObjectFlags(ZozObject::eSavable, true);
            mModifiedObjects.RemoveAt(layerWithheld);
            continue;
        }
        if (first && first->GetObjectFlags(ZozObject::eSavable))
            continue;
        // A stack always starts with a savable layer: a new one goes in front of the others for the write.
        ZozAnimLayer* base = ZozAnimLayer::Create(&scene, "Base Layer");
        if (!base)
            continue;
        // Noted at once, so that PostprocessScene destroys the layer after the write.
        mAddedObjects.Add(base);
        // Copied before any removal, because removing a member shifts the indices of those behind
        // it.
        ZozArray<ZozAnimLayer*> former;
        for (int l = 0, count = stack->GetMemberCount<ZozAnimLayer>(); l < count; ++l)
            former.Add(stack->GetMember<ZozAnimLayer>(l));
        for (int l = 0; l < former.GetCount(); ++l)
            stack->RemoveMember(former[l]);
        // With all former layers out, the new one takes the first place and the others follow in
        // their old order: A, B becomes Base Layer, A, B. Destroying the new layer later leaves A,
        // B again.
        stack->AddMember(base);
        for (int l = 0; l < former.GetCount(); ++l)
            stack->AddMember(former[l]);
    }
    return true;
}

// Older files keep a blend-shape weight as a property of the geometry named after the target
// shape. This copies each channel's percentage, and its curve if there is one, to such a property
// and then hides the channel's own. It relies on PreprocessScene having created mPrepareUndo.
void ZozWriterZoz7::ConvertShapePropertyToOldStyle(ZozScene& scene)
{
    PrepareUndo& undo = *mPrepareUndo;
    ZozAnimStack* stack = scene.mRootProperty.GetSrcObject<ZozAnimStack>(0);
    if (!stack)
        return;
    ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(0);
    if (scene.mRootProperty.GetSrcObjectCount<ZozShape>() == 0)
        return;
    ZozArray<ZozGeometry*> geometries = ZozSceneSourcesOf<ZozGeometry>(scene);
    for (int g = 0; g < geometries.GetCount(); ++g) {
        ZozGeometry* geometry = geometries[g];
        for (int d = 0, deformers = geometry->GetDeformerCount(ZozDeformer::eBlendShape); d < deformers; ++d) {
            auto* blendShape = static_cast<ZozBlendShape*>(geometry->GetDeformer(d, ZozDeformer::eBlendShape));
            if (!blendShape)
                continue;
            for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
                ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                if (!channel)
                    continue;
                ZozProperty percent = channel->DeformPercent;
                // Animation is taken from the first layer of the first stack. Without a layer the
                // values are still converted, but no curve is copied.
                ZozAnimCurveNode* node = layer ? percent.GetCurveNode(layer, false) : nullptr;
                ZozAnimCurve* curve = node ? node->GetCurve(0u) : nullptr;
                ZozShape* shape = channel->GetTargetShape(0);
                if (shape) {
                    ZozString name(shape->GetName());
                    // Asked before the property is created, since afterwards a new one could not
                    // be told from one the geometry already had.
                    const bool existed = Zoz7PrepareFind(*geometry, name.Buffer()).IsValid();
                    if (!existed)
                        geometry->CreateShapeChannelProperties(name);
                    ZozProperty old = Zoz7PrepareFind(*geometry, name.Buffer());
                    if (old.IsValid()) {
                        // Recorded before CopyValue, so the entry holds the former value. If two
                        // channels target shapes of the same name, the second finds the property
                        // of the first and records it as reused, with the first channel's value.
                        undo.mProperties.push_back(
                            PrepareUndo::PropertyChange{geometry,
                                                        name,
                                                        !existed,
                                                        old.Get<double>(),
                                                        old.GetFlag(ZozPropertyFlags::eAnimatable),
                                                        {}});
                        old.CopyValue(percent);
                        // Only a curve node made here takes the copy: animation the property had stays its own.
                        if (curve && !old.GetCurveNode(layer, false)) {
                            ZozAnimCurveNode* made = old.GetCurveNode(layer, true);
                            if (made) {
                                // Recorded before its curve is made, so the node is destroyed
                                // after the write even if CreateCurve gives nothing.
                                undo.mCreatedCurveNodes.push_back(made);
                                ZozAnimCurve* copy = made->CreateCurve(made->GetName(), 0u);
                                if (copy)
                                    copy->CopyFrom(*curve, true);
                            }
                        }
                    }
                }
                // The channel's own value and animation stay in the scene; the file does not carry them.
                StoreUnsupportedProperty(channel, percent);
                // The node and the curves of all its channels are withheld along with the
                // percentage, so no animation is written for a property the file lacks.
                if (node) {
                    for (unsigned ch = 0; ch < node->GetChannelsCount(); ++ch)
                        for (int k = 0, count = node->GetCurveCount(ch); k < count; ++k)
                            MakeNonSavableAndRemember(node->GetCurve(ch, unsigned(k)));
                    MakeNonSavableAndRemember(node);
                }
            }
        }
    }
}

void Zoz7ForgetAreaLights(const ZozWriterZoz7& writer)
{
    std::lock_guard<std::mutex> lock(gAreaLightsLock);
    // Runs from the end, so that removing an entry does not shift those still to be checked.
    for (int i = gAreaLights.GetCount() - 1; i >= 0; --i)
        if (gAreaLights[i].mWriter == &writer)
            gAreaLights.RemoveAt(i);
}

// Works from the recorded pointers and not from the scene, so the recorded objects must still
// exist. The lists are emptied on the way, and a second call, or one with no preparation before
// it, finds nothing to do.
bool ZozWriterZoz7::PostprocessScene(ZozScene& /*scene*/)
{
    {
        std::lock_guard<std::mutex> lock(gAreaLightsLock);
        for (int i = gAreaLights.GetCount() - 1; i >= 0; --i) {
            if (gAreaLights[i].mWriter != this)
                continue;
            // This writer's lights alone are turned back; another writer may be in the middle of
            // its own save and still need its lights as point lights.
            gAreaLights[i].mLight->LightType.Set(ZozLight::eArea);
            gAreaLights.RemoveAt(i);
        }
    }
    if (mPrepareUndo) {
        PrepareUndo& undo = *mPrepareUndo;
        for (ZozCharacter* character : undo.mLegacyCharacters)
            character->RestoreValuesFromLegacySave();
        undo.mLegacyCharacters.clear();
        ZozRestoreConstraintLinks(undo.mLinks);
        for (ZozObject* node : undo.mCreatedCurveNodes) {
            auto* curveNode = static_cast<ZozAnimCurveNode*>(node);
            // The curves are collected while the node can still be asked for them. AddUnique keeps
            // one that sits in several places from being destroyed twice.
            ZozArray<ZozAnimCurve*> curves;
            for (unsigned ch = 0; ch < curveNode->GetChannelsCount(); ++ch)
                for (int k = 0, count = curveNode->GetCurveCount(ch); k < count; ++k)
                    curves.AddUnique(curveNode->GetCurve(ch, unsigned(k)));
            curveNode->Destroy();
            for (int k = 0; k < curves.GetCount(); ++k)
                if (curves[k])
                    curves[k]->Destroy();
        }
        undo.mCreatedCurveNodes.clear();
        // Backwards, because a property can be recorded more than once. With a former value of 5
        // and two channels writing 30 and 70, the entries hold 5 and 30; undoing the last first
        // sets 30 and then 5, while forward order would leave 30.
        for (auto it = undo.mProperties.rbegin(); it != undo.mProperties.rend(); ++it) {
            ZozProperty property = Zoz7PrepareFind(*it->mObject, it->mName.Buffer());
            if (!property.IsValid())
                continue;
            // A property made for the write goes whole, so its value, flag and connections need no
            // separate undo.
            if (it->mCreated) {
                property.Destroy();
                continue;
            }
            for (ZozAnimCurveNode* node : it->mSharedCurveNodes)
                property.DisconnectSrcObject(node);
            property.Set(it->mValue);
            property.ModifyFlag(ZozPropertyFlags::eAnimatable, it->mAnimatable);
        }
        undo.mProperties.clear();
        undo.mPrepared = false;
    }
    // The list holds objects that were savable before the preparation, so setting the flag on all
    // of them is right.
    for (int i = 0; i < mModifiedObjects.GetCount(); ++i)
        mModifiedObjects[i]->SetObjectFlags(ZozObject::eSavable, true);
    mModifiedObjects.Clear();
    for (int i = 0; i < mAddedObjects.GetCount(); ++i)
        mAddedObjects[i]->Destroy();
    mAddedObjects.Clear();
    for (int i = 0; i < mModifiedProperties.GetCount(); ++i) {
        ModifiedPropertyInfo* info = mModifiedProperties[i];
        ZozProperty property = Zoz7PrepareFind(*info->mObject, info->mName.Buffer());
        if (property.IsValid())
            property.ModifyFlag(ZozPropertyFlags::eNotSavable, false);
        // Allocated in StoreUnsupportedProperty and freed here, whether or not the property was
        // still found.
        ZozDelete(info);
    }
    mModifiedProperties.Clear();
    return true;
}

} // namespace zudavi
