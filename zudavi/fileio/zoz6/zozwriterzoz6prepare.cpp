// The scene preparation of a ZOZ 6 write and the restoration after it. Preparation hides what ZOZ 6 holds in
// another form or not at all, names unnamed objects, adds the legacy light angles and turns the constraint
// links round; restoration puts back everything but the names it gave and the name encoding, which last.
// Everything the two halves share is the writer's own state, so two writers never see each other's lists.

#include <cstring>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozoldertargetnames.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcachedeffect.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsubdeformer.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozmarker.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"
#include "zudavi/utilities/zozmaterialconverter.h"
#include "zudavi/utilities/zozrenamingstrategy.h"

namespace zudavi {

namespace {

// The order counts: Zoz6LeafRollName picks a limb by its position here. The same words also form
// the "RollEx" property names hidden on characters.
const char* const kZoz6LimbWords[8] = {"LeftUpLeg", "LeftLeg",     "RightUpLeg", "RightLeg",
                                       "LeftArm",   "LeftForeArm", "RightArm",   "RightForeArm"};

const char* const kZoz6FullRollExtraction[] = {"LeftLegFullRollExtraction", "RightLegFullRollExtraction",
                                               "LeftArmFullRollExtraction", "RightArmFullRollExtraction"};

// The forty leaf roll names: by roll number first, then by limb.
ZozString Zoz6LeafRollName(int index)
{
    // Index 0 gives "LeafLeftUpLegRoll1". Index 13 gives limb 13 % 8 = 5 and roll 13 / 8 + 1 = 2,
    // so "LeafLeftForeArmRoll2". The last index, 39, gives "LeafRightForeArmRoll5".
    ZozString name("Leaf");
    name += kZoz6LimbWords[index % 8];
    name += "Roll";
    name += index / 8 + 1;
    return name;
}

// The seven version strings whose targets get property replacement and texture moving.
bool Zoz6IsLegacyTarget(int version)
{
    // Matches exact numbers, not a range: 6100 or 201100 is not a legacy target, nor is the -1
    // that stands for a version string that could not be parsed.
    switch (version) {
    case 201000:
    case 200900:
    case 200611:
    case 200608:
    case 200602:
    case 6000:
    case 2005:
        return true;
    default:
        return false;
    }
}

// The "|" separator lets a full name with its parents reach a child of a compound, which the
// restoration needs for its stored names. The result may be invalid, so callers test IsValid()
// before using it.
ZozProperty Zoz6Find(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

// Looks no further than the first layer of the first stack. Null when the scene has no stack or
// that stack has no layer, and callers then leave curves alone.
ZozAnimLayer* Zoz6FirstLayer(ZozScene& scene)
{
    ZozAnimStack* stack = scene.mRootProperty.GetSrcObject<ZozAnimStack>(0);
    return stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
}

// The time markers go in "Version5" instead of the settings' property block.
const char* const kZoz6TimeMarkerProperties[] = {"CurrentTimeMarker", "TimeMarker"};

} // namespace

// The leading colon is part of the match: "Hero:LeafLeftArmRoll1" is found, while a plain
// "LeafLeftArmRoll1" is not. Find looks anywhere in the name, so text after the roll name does not
// prevent a match.
bool ZozWriterZoz6::IsLeafRoll(const ZozString& name)
{
    for (int i = 0; i < 40; ++i) {
        const ZozString probe = ZozString(":") + Zoz6LeafRollName(i);
        if (name.Find(probe.Buffer()) >= 0)
            return true;
    }
    return false;
}

// Records an object only if its flag was on. PostprocessScene can therefore turn the flag on for
// the whole list without making savable what was not savable before. A second call for the same
// object does nothing, since the flag is already off.
void ZozWriterZoz6::ClearSavable(ZozObject* object)
{
    if (!object || !object->GetObjectFlags(ZozObject::eSavable))
        return;
    object->SetObjectFlags(ZozObject::eSavable, false);
    mSavableCleared.push_back(object);
}

// A property that is already hidden is not recorded, so restoration does not reveal it and
// repeated calls leave a single record. The record is allocated here and freed either by
// ReplaceUnsupportedProperties with replace false or by ForgetPreparation.
void ZozWriterZoz6::StoreUnsupportedProperty(ZozObject* object, ZozProperty& property)
{
    if (!object || !property.IsValid() || property.GetFlag(ZozPropertyFlags::eNotSavable))
        return;
    // By full name, so that a child of a compound is found again.
    mModifiedProperties.Add(ZozNew<ModifiedPropertyInfo>(ModifiedPropertyInfo{object, property.GetHierarchicalName()}));
    property.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
}

// One method for both directions: with replace true it hides and records, with replace false it
// reveals what was recorded and empties the list. The second direction covers everything that went
// through StoreUnsupportedProperty, the character and control set properties included, and does
// not use the version.
void ZozWriterZoz6::ReplaceUnsupportedProperties(ZozScene* scene, bool replace, int version)
{
    if (!scene)
        return;
    ZozGlobalSettings* settings = scene->GetGlobalSettings();
    if (!replace) {
        // The time markers are among the records.
        for (int i = 0; i < mModifiedProperties.GetCount(); ++i) {
            ModifiedPropertyInfo* info = mModifiedProperties[i];
            // Found again by name, since no handle is kept. If the property no longer exists it is
            // passed over, but its record is still freed.
            ZozProperty property = Zoz6Find(*info->mObject, info->mName.Buffer());
            if (property.IsValid())
                property.ModifyFlag(ZozPropertyFlags::eNotSavable, false);
            ZozDelete(info);
        }
        mModifiedProperties.Clear();
        return;
    }
    for (int i = 0, count = scene->mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = scene->mRootProperty.GetSrcObject(i);
        if (!object)
            continue;
        // Hiding by data type applies below 201000 only. A target of exactly 201000 gets just the
        // name lists and the time markers further down.
        if (version < 201000) {
            const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
            for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
                 handle = root.GetNextDescendent(handle)) {
                ZozProperty property(handle);
                const ZozDataType type = property.GetPropertyDataType();
                const int storage = int(type.GetType());
                // Storage types 1 to 8 are hidden for each target that gets here; types 13, 21, 22
                // and 23 and compounds only below 200900. So for 200900 a property of type 5 is
                // hidden and one of type 13 stays, while for 200611 both are hidden.
                bool hide = storage >= 1 && storage <= 8;
                if (storage == 13 || storage == 21 || storage == 22 || storage == 23)
                    hide = version < 200900;
                else if (!hide)
                    hide = version < 200900 && type == ZozCompoundDT;
                if (hide)
                    StoreUnsupportedProperty(object, property);
            }
        }
        const char* const* names = nullptr;
        int nameCount = 0;
        static const char* const kNode[] = {"Visibility Inheritance"};
        static const char* const kVideo[] = {"ImageSequence", "ImageSequenceOffset"};
        static const char* const kLight[] = {"InnerAngle",    "OuterAngle",  "AreaLightShape", "LeftBarnDoor",
                                             "RightBarnDoor", "TopBarnDoor", "BottomBarnDoor", "EnableBarnDoor"};
        const ZozClassId classId = object->GetClassId();
        // At most one list applies to an object, the first whose class matches. These names are
        // hidden for each version this method is called with, whatever the data type of the
        // property.
        if (classId.Is(ZozNode::ClassId)) {
            names = kNode;
            nameCount = 1;
        } else if (classId.Is(ZozVideo::ClassId)) {
            names = kVideo;
            nameCount = 2;
        } else if (classId.Is(ZozLight::ClassId)) {
            names = kLight;
            nameCount = 8;
        }
        for (int n = 0; n < nameCount; ++n) {
            ZozProperty property = Zoz6Find(*object, names[n]);
            if (property.IsValid())
                StoreUnsupportedProperty(object, property);
        }
    }
    // Recorded like the others, so that a marker property the user had hidden stays hidden afterwards.
    if (settings) {
        for (const char* name : kZoz6TimeMarkerProperties) {
            ZozProperty marker = Zoz6Find(*settings, name);
            if (!marker.IsValid())
                continue;
            StoreUnsupportedProperty(settings, marker);
            // The marker's direct children are recorded one by one, each under its full name, so
            // that restoration can reveal those it hid and leave alone any that were hidden
            // before.
            for (ZozProperty child(marker.GetPropertyHandle().GetChild()); child.IsValid();
                 child = ZozProperty(child.GetPropertyHandle().GetSibling()))
                StoreUnsupportedProperty(settings, child);
        }
    }
}

// Gives each geometry a weight property named after the first target shape of each blend shape
// channel, with the channel's DeformPercent as its value. If that percent has a curve on the first
// layer, the weight gets a copy. Channels without a target shape are skipped, and a scene without
// shapes is left as it is.
void ZozWriterZoz6::ConvertShapePropertyToOldStyle(ZozScene& scene)
{
    if (scene.mRootProperty.GetSrcObjectCount<ZozShape>() == 0)
        return;
    ZozAnimLayer* layer = Zoz6FirstLayer(scene);
    ZozArray<ZozGeometry*> geometries = ZozSceneSourcesOf<ZozGeometry>(scene);
    for (int g = 0; g < geometries.GetCount(); ++g) {
        ZozGeometry* geometry = geometries[g];
        for (int d = 0, deformers = geometry->GetDeformerCount(ZozDeformer::eBlendShape); d < deformers; ++d) {
            auto* blendShape = static_cast<ZozBlendShape*>(geometry->GetDeformer(d, ZozDeformer::eBlendShape));
            for (int c = 0, channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0; c < channels; ++c) {
                ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                ZozShape* shape = channel ? channel->GetTargetShape(0) : nullptr;
                if (!shape)
                    continue;
                ZozString name(shape->GetName());
                // Only a property made here is listed in mShapeProperties, and only listed ones
                // are destroyed afterwards. One the geometry already had under that name takes the
                // new value and stays.
                if (!Zoz6Find(*geometry, name.Buffer()).IsValid()) {
                    geometry->CreateShapeChannelProperties(name);
                    mShapeProperties.push_back(ShapeProperty{geometry, name});
                }
                ZozProperty weight = Zoz6Find(*geometry, name.Buffer());
                if (!weight.IsValid())
                    continue;
                ZozProperty percent = channel->DeformPercent;
                weight.CopyValue(percent);
                // The false means that no curve node is made for a channel that is not animated;
                // further down, true asks for one on the weight, since there is then a curve to
                // hold.
                ZozAnimCurveNode* node = layer ? percent.GetCurveNode(layer, false) : nullptr;
                ZozAnimCurve* curve = node ? node->GetCurve(0u) : nullptr;
                if (!curve)
                    continue;
                ZozAnimCurveNode* target = weight.GetCurveNode(layer, true);
                ZozAnimCurve* copy = target ? target->GetCurve(0u) : nullptr;
                if (target && !copy)
                    copy = target->CreateCurve(target->GetName(), 0u);
                // The keys go into a curve of the weight's own, so that restoration can destroy it
                // without touching the channel's curve.
                if (copy)
                    copy->CopyFrom(*curve, true);
            }
        }
    }
}

void ZozWriterZoz6::ConvertShapePropertyToNewStyle(ZozScene& scene)
{
    // Only the weights the preparation made go, with or without a stack.
    ZozAnimLayer* layer = Zoz6FirstLayer(scene);
    for (const ShapeProperty& entry : mShapeProperties) {
        ZozProperty weight = Zoz6Find(*entry.mGeometry, entry.mName.Buffer());
        if (!weight.IsValid())
            continue;
        // The node and curve are reached through the weight, so they must be fetched before it is
        // destroyed. They are then destroyed separately, curve first.
        ZozAnimCurveNode* node = layer ? weight.GetCurveNode(layer, false) : nullptr;
        ZozAnimCurve* curve = node ? node->GetCurve(0u) : nullptr;
        weight.Destroy();
        if (curve)
            curve->Destroy();
        if (node)
            node->Destroy();
    }
    mShapeProperties.clear();
}

// Runs before the write and is undone by PostprocessScene, which depends on the lists filled here.
// The order of the steps counts: the shape weights and legacy angles are made before step 10, so
// its walk over all properties covers them too, and the names given in steps 5 to 7 exist before
// the encoding in step 14 goes over the scene.
bool ZozWriterZoz6::PreprocessScene(ZozScene& scene)
{
    // Drops any lists left from an earlier preparation without undoing what they describe.
    // PostprocessScene must therefore have run before the same writer prepares again, or those
    // changes stay in the scene.
    ForgetPreparation();
    mPrepared = true;
    // 1, 2: blend shapes as geometry weights; the deformer objects stay out of the file.
    ConvertShapePropertyToOldStyle(scene);
    const ZozClassId* withheld[] = {&ZozBlendShape::ClassId, &ZozBlendShapeChannel::ClassId, &ZozShape::ClassId,
                                    &ZozLine::ClassId, &ZozProceduralTexture::ClassId};
    // Only the flag changes and the objects stay connected, so the count taken before the loop and
    // the indices remain right.
    for (const ZozClassId* classId : withheld) {
        const ZozCriteria criteria = ZozCriteria::ObjectType(*classId);
        for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i)
            ClearSavable(scene.mRootProperty.GetSrcObject(criteria, i));
    }
    // 3: FK effectors of leaf roll bones, held under a name space.
    ZozArray<ZozMarker*> markers = ZozSceneSourcesOf<ZozMarker>(scene);
    for (int m = 0; m < markers.GetCount(); ++m) {
        ZozMarker* marker = markers[m];
        if (marker->GetType() != ZozMarker::eEffectorFK)
            continue;
        // Example: of three nodes, two are leaf rolls; those two are hidden and the marker stays.
        // If all three are, the marker is hidden too. A marker with no nodes has 0 equal to 0 and
        // is hidden as well.
        int counted = 0;
        const int nodes = marker->GetNodeCount();
        for (int n = 0; n < nodes; ++n) {
            ZozNode* node = marker->GetNode(n);
            if (node && IsLeafRoll(ZozString(node->GetName()))) {
                ClearSavable(node);
                ++counted;
            }
        }
        if (counted == nodes)
            ClearSavable(marker);
    }
    // 4: caches used only by cached effects.
    ZozArray<ZozCachedEffect*> effects = ZozSceneSourcesOf<ZozCachedEffect>(scene);
    for (int i = 0; i < effects.GetCount(); ++i)
        ClearSavable(effects[i]);
    ZozArray<ZozCache*> caches = ZozSceneSourcesOf<ZozCache>(scene);
    // The extra 1 is the scene, to which the cache is itself connected. A cache used by two cached
    // effects has three destinations and is hidden; with one more user it has four and stays. A
    // cache connected to the scene alone also meets the test, as 1 equals 0 + 1.
    for (int i = 0; i < caches.GetCount(); ++i)
        if (caches[i]->mRootProperty.GetDstObjectCount() ==
            caches[i]->mRootProperty.GetDstObjectCount<ZozCachedEffect>() + 1)
            ClearSavable(caches[i]);
    // 5 to 7: names for unnamed attributes, deformers and clusters; these last.
    ZozArray<ZozNodeAttribute*> attributes = ZozSceneSourcesOf<ZozNodeAttribute>(scene);
    for (int i = 0; i < attributes.GetCount(); ++i) {
        ZozNodeAttribute* attribute = attributes[i];
        if (*attribute->GetName())
            continue;
        // Takes the name of the first node the attribute hangs on. Without a node the number is
        // the attribute's place in the whole list, not a count of unnamed ones, so the third
        // attribute becomes "NodeAttribute 2".
        if (ZozNode* node = attribute->mRootProperty.GetDstObject<ZozNode>(0)) {
            attribute->SetName(node->GetName());
        } else {
            ZozString name("NodeAttribute ");
            name += i;
            attribute->SetName(name.Buffer());
        }
    }
    ZozArray<ZozDeformer*> deformers = ZozSceneSourcesOf<ZozDeformer>(scene);
    for (int i = 0; i < deformers.GetCount(); ++i) {
        ZozDeformer* deformer = deformers[i];
        ZozNodeAttribute* attribute = deformer->mRootProperty.GetDstObject<ZozNodeAttribute>(0);
        ZozNode* node = attribute ? attribute->mRootProperty.GetDstObject<ZozNode>(0) : nullptr;
        // A deformer that has a name, or that leads to no node through its attribute, keeps the
        // name it has, even an empty one.
        if (*deformer->GetName() || !node)
            continue;
        const ZozDeformer::EDeformerType type = deformer->GetDeformerType();
        // On a node "Arm", a skin becomes "Skin Arm" and a vertex cache "VertexCache Arm". Other
        // types get a single space as prefix, giving " Arm".
        const char* prefix = type == ZozDeformer::eSkin          ? "Skin "
                             : type == ZozDeformer::eVertexCache ? "VertexCache "
                                                                 : " ";
        deformer->SetName((ZozString(prefix) + node->GetName()).Buffer());
    }
    ZozArray<ZozSubDeformer*> clusters = ZozSceneSourcesOf<ZozSubDeformer>(scene);
    for (int i = 0; i < clusters.GetCount(); ++i) {
        // A cluster is named after the node it is linked to, not the one it deforms; without a
        // link it stays unnamed.
        ZozNode* link = clusters[i]->mRootProperty.GetSrcObject<ZozNode>(0);
        if (!*clusters[i]->GetName() && link)
            clusters[i]->SetName((ZozString("Cluster ") + link->GetName()).Buffer());
    }
    // 8: area lights as point lights, and the two legacy angle names with the angles' values and curves.
    ZozArray<ZozLight*> lights = ZozSceneSourcesOf<ZozLight>(scene);
    for (int i = 0; i < lights.GetCount(); ++i) {
        ZozLight* light = lights[i];
        // The light is remembered so that PostprocessScene can set it back to eArea. Lights that
        // were already point lights are not listed and so are not changed there.
        if (light->LightType.Get() == ZozLight::eArea) {
            light->LightType.Set(ZozLight::ePoint);
            mAreaLights.Add(light);
        }
        LightChange change{light, false, false};
        static const char* const kAngles[2][2] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
        for (int a = 0; a < 2; ++a) {
            bool found = false;
            // The found flag tells whether the light already had the legacy property. Only one
            // made here is marked in LightChange for destruction; an existing one takes the new
            // value and remains after the write.
            ZozProperty legacy = ZozProperty::Create(light, ZozDoubleDT, kAngles[a][0], "", true, &found);
            if (!legacy.IsValid())
                continue;
            (a == 0 ? change.mHotSpotMade : change.mConeAngleMade) = !found;
            legacy.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
            ZozProperty angle = Zoz6Find(*light, kAngles[a][1]);
            // Without the newer angle property there is nothing to copy, so the legacy one stays
            // with the value it has.
            if (!angle.IsValid())
                continue;
            legacy.CopyValue(angle);
            ZozAnimUtilities::ShareAnimCurves(legacy, angle, &scene);
        }
        mLightChanges.push_back(change);
    }
    // 9: constraint links turned round; the write names the constrained objects as the links' destinations.
    ZozTurnConstraintLinks(scene, mTurnedLinks);
    // 10: what the target version cannot hold.
    const int version = ZozFileVersionStrToInt(mFileExportVersion.Buffer());
    // A version string that cannot be parsed gives -1 and skips this step. The character and
    // control set steps below run for every version.
    if (Zoz6IsLegacyTarget(version)) {
        ReplaceUnsupportedProperties(&scene, true, version);
        ZozMaterialConverter(mManager).AssignTexturesToLayerElements(scene);
    }
    // 11, 12: character and control-set values of later versions.
    for (int i = 0, count = scene.GetCharacterCount(); i < count; ++i) {
        ZozCharacter* character = scene.GetCharacter(i);
        if (!character)
            continue;
        // Names the character does not have are passed over. The rest are recorded like the other
        // hidden properties, so restoration needs no list of its own for characters.
        auto hide = [&](const ZozString& name) {
            ZozProperty property = Zoz6Find(*character, name.Buffer());
            if (property.IsValid())
                StoreUnsupportedProperty(character, property);
        };
        // Three properties for each limb, such as "LeftArmRollEx", "LeftArmRollExLink" and
        // "LeftArmRollExMode", which makes 24 names for the eight limbs.
        for (const char* limb : kZoz6LimbWords) {
            const ZozString roll = ZozString(limb) + "RollEx";
            hide(roll);
            hide(roll + "Link");
            hide(roll + "Mode");
        }
        for (const char* name : kZozCharacterPropertiesOlderFilesLack)
            hide(ZozString(name));
        // Forty leaf rolls with three names each, so up to 120 properties are hidden on a
        // character.
        for (int l = 0; l < 40; ++l) {
            const ZozString leaf = Zoz6LeafRollName(l);
            hide(leaf);
            hide(leaf + "Link");
            hide(leaf + "Mode");
        }
        for (const char* name : kZoz6FullRollExtraction)
            hide(ZozString(name));
        // Each character given legacy values is listed, because PostprocessScene must call
        // RestoreValuesFromLegacySave on it. An early exit added between these two lines would
        // leave it with the legacy values.
        character->SetValuesForLegacySave(0);
        mLegacyCharacters.push_back(character);
    }
    ZozArray<ZozControlSetPlug*> plugs = ZozSceneSourcesOf<ZozControlSetPlug>(scene);
    for (int i = 0; i < plugs.GetCount(); ++i)
        for (int l = 0; l < 40; ++l) {
            // On a control set plug only the leaf roll property itself is hidden; no "Link" or
            // "Mode" names are looked for.
            ZozProperty property = Zoz6Find(*plugs[i], Zoz6LeafRollName(l).Buffer());
            if (property.IsValid())
                StoreUnsupportedProperty(plugs[i], property);
        }
    // 13: animation goes out per object in "Takes", not as objects; each object's flag word comes back.
    mAnimObjectsFlags.clear();
    const ZozClassId* animation[] = {&ZozAnimStack::ClassId, &ZozAnimLayer::ClassId,  &ZozAnimCurveNode::ClassId,
                                     &ZozAnimCurve::ClassId, &ZozAudioLayer::ClassId, &ZozAudio::ClassId};
    for (const ZozClassId* classId : animation) {
        const ZozCriteria criteria = ZozCriteria::ObjectType(*classId);
        for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
            ZozObject* object = scene.mRootProperty.GetSrcObject(criteria, i);
            if (!object)
                continue;
            // The flag word has to be saved before eSavable is cleared. Unlike ClearSavable, this
            // records objects that were not savable too, since the whole word is put back. With
            // the flag off, the generic loop of WriteObjectProperties passes these objects over.
            mAnimObjectsFlags.push_back(SavedFlags{object, object->GetAllObjectFlags()});
            object->SetObjectFlags(ZozObject::eSavable, false);
        }
    }
    // 14: the ZOZ 6 name encoding, which lasts.
    ZozRenamingStrategyZoz6().EncodeScene(&scene);
    return true;
}

// Undoes the preparation list by list and empties each list once it is done. The result tells only
// whether the target version is below 200900, not whether anything was restored. An unreadable
// version counts as 6100 here and so gives true.
bool ZozWriterZoz6::PostprocessScene(ZozScene& scene)
{
    const int parsed = ZozFileVersionStrToInt(mFileExportVersion.Buffer());
    const int version = parsed == -1 ? 6100 : parsed;
    // Without a preparation, or on a second call after one, the scene is left alone and just the
    // version answer is given.
    if (!mPrepared)
        return version < 200900;
    for (ZozObject* object : mSavableCleared)
        object->SetObjectFlags(ZozObject::eSavable, true);
    mSavableCleared.clear();
    // Writes back the complete flag word, not just eSavable, so other flags changed on these
    // objects during the write are also set back.
    for (const SavedFlags& saved : mAnimObjectsFlags)
        saved.mObject->SetAllObjectFlags(saved.mFlags);
    mAnimObjectsFlags.clear();
    for (int i = 0; i < mAreaLights.GetCount(); ++i)
        mAreaLights[i]->LightType.Set(ZozLight::eArea);
    mAreaLights.Clear();
    // A light whose two legacy properties were there before has both marks false and keeps them.
    for (const LightChange& change : mLightChanges) {
        if (change.mHotSpotMade)
            Zoz6Find(*change.mLight, "HotSpot").Destroy();
        if (change.mConeAngleMade)
            Zoz6Find(*change.mLight, "Cone angle").Destroy();
    }
    mLightChanges.clear();
    for (ZozCharacter* character : mLegacyCharacters)
        character->RestoreValuesFromLegacySave();
    mLegacyCharacters.clear();
    // Called for every version, not just the legacy ones, because the character and control set
    // properties were hidden whatever the target. It comes before the shape weights are destroyed,
    // while properties recorded on the geometries can still be found by name.
    ReplaceUnsupportedProperties(&scene, false, version);
    if (version <= 201000)
        ZozMaterialConverter(mManager).ConnectTexturesToMaterials(scene);
    ConvertShapePropertyToNewStyle(scene);
    // The links back the way the scene had them, last link first.
    ZozRestoreConstraintLinks(mTurnedLinks);
    // Cleared last, once all the lists have been worked through; from here on a further call
    // returns early.
    mPrepared = false;
    return version < 200900;
}

// Forgets the records only: no flag, property, light or link in the scene is changed. To restore
// the scene, call PostprocessScene, which needs these lists and so cannot do its work after this.
void ZozWriterZoz6::ForgetPreparation()
{
    mSavableCleared.clear();
    mAnimObjectsFlags.clear();
    mAreaLights.Clear();
    mLightChanges.clear();
    mTurnedLinks.clear();
    mShapeProperties.clear();
    mLegacyCharacters.clear();
    // The array holds plain pointers to records this writer allocated, so each must be deleted
    // before the array is cleared. The other lists refer to scene objects, which are not the
    // writer's to delete.
    for (int i = 0; i < mModifiedProperties.GetCount(); ++i)
        ZozDelete(mModifiedProperties[i]);
    mModifiedProperties.Clear();
    mPrepared = false;
}

} // namespace zudavi
