// "Connections": one "Connect" record per link, naming both ends by their full names; and the repairs after a
// read into a scene, in their fixed order, that turn this generation's model into the one in memory.

#include <algorithm>
#include <cstring>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozscenefixups.h"
#include "zudavi/fileio/zozscenerepairs.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozclasslivecount.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/utilities/zozmaterialconverter.h"
#include "zudavi/utilities/zozrenamingstrategy.h"

namespace zudavi {

namespace {

const char kZoz6ConnectionsKeepProducer[] = "Import|AdvOptGrp|FileFormat|Zoz|KeepProducerCamSrcObj";

bool Zoz6ConnectionsIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

ZozProperty Zoz6ConnectionsFind(ZozObject* object, const char* name)
{
    if (!object || !name)
        return ZozProperty();
    return ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

// A deformer, a weighted map, and a texture bound for a light or camera node go to the node's attribute.
void Zoz6ConvertConnectionSrcDst(ZozObject* source, ZozObject*& destination)
{
    if (!source || !Zoz6ConnectionsIsA(destination, ZozNode::ClassId))
        return;
    ZozNode* node = static_cast<ZozNode*>(destination);
    const bool redirect = Zoz6ConnectionsIsA(source, ZozDeformer::ClassId) ||
                          Zoz6ConnectionsIsA(source, ZozGeometryWeightedMap::ClassId) ||
                          (Zoz6ConnectionsIsA(source, ZozTexture::ClassId) && (node->GetLight() || node->GetCamera()));
    if (redirect)
        destination = node->mRootProperty.GetSrcObject<ZozNodeAttribute>(0);
}

template <typename T> int Zoz6ConnectionsCount(ZozObject& owner)
{
    return owner.mRootProperty.GetSrcObjectCount<T>();
}

template <typename T> T* Zoz6ConnectionsSource(ZozObject& owner, int index)
{
    return owner.mRootProperty.GetSrcObject<T>(index);
}

// A subdivision's node holds its base mesh second and, with more than two attributes, its finest mesh last.
void Zoz6SetSubdivisionMeshes(ZozScene& scene)
{
    for (int i = 0, count = Zoz6ConnectionsCount<ZozSubDiv>(scene); i < count; ++i) {
        ZozSubDiv* subdiv = Zoz6ConnectionsSource<ZozSubDiv>(scene, i);
        ZozNode* node = subdiv ? subdiv->GetNode(0) : nullptr;
        if (!node)
            continue;
        const int attributes = node->GetNodeAttributeCount();
        auto meshAt = [&](int index) -> ZozMesh* {
            ZozNodeAttribute* attribute = index >= 0 ? node->GetNodeAttributeByIndex(index) : nullptr;
            return Zoz6ConnectionsIsA(attribute, ZozMesh::ClassId) ? static_cast<ZozMesh*>(attribute) : nullptr;
        };
        if (ZozMesh* base = meshAt(1))
            subdiv->SetBaseMesh(base);
        if (attributes > 2)
            if (ZozMesh* finest = meshAt(attributes - 1))
                subdiv->SetFinestMesh(finest);
    }
}

// The spot angles under their old names.
void Zoz6UpgradeLegacyLightAngles(ZozScene& scene)
{
    for (int i = 0, count = Zoz6ConnectionsCount<ZozLight>(scene); i < count; ++i) {
        ZozLight* light = Zoz6ConnectionsSource<ZozLight>(scene, i);
        if (!light)
            continue;
        static const char* const kAngles[][2] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
        for (const auto& pair : kAngles) {
            ZozProperty legacy(light->mRootProperty.GetPropertyHandle().Find(pair[0], true));
            ZozProperty angle(light->mRootProperty.GetPropertyHandle().Find(pair[1], true));
            if (legacy.IsValid() && angle.IsValid())
                angle.CopyValue(legacy);
        }
    }
}

// Every character of this generation keeps its rolls in the legacy sense: turned once.
void Zoz6UpgradeLegacyCharacterRolls(ZozScene& scene)
{
    for (int i = 0, count = Zoz6ConnectionsCount<ZozCharacter>(scene); i < count; ++i) {
        ZozCharacter* character = Zoz6ConnectionsSource<ZozCharacter>(scene, i);
        if (!character)
            continue;
        for (ZozProperty* roll :
             {static_cast<ZozProperty*>(&character->LeftLegRoll), static_cast<ZozProperty*>(&character->RightLegRoll),
              static_cast<ZozProperty*>(&character->LeftForeArmRoll),
              static_cast<ZozProperty*>(&character->RightForeArmRoll)})
            character->InverseProperty(*roll);
    }
}

} // namespace

bool ZozReaderZoz6_Impl::ReadConnectionSection(ZozDocument* document)
{
    ZozIO& io = *mIO;
    if (!ZozEnterRecordBlock(io, "Connections"))
        return true;
    for (int i = 0, count = io.FieldGetInstanceCount("Connect"); i < count; ++i) {
        if (!io.FieldReadBegin("Connect", i))
            break;
        // Compared in place: every tag is two letters, so a longer word is no tag whatever its length.
        const char* tag = io.FieldReadS();
        auto is = [tag](const char* word) { return std::strcmp(tag, word) == 0; };
        const bool oo = is("OO") || is("OD");
        const bool po = is("PO");
        const bool op = is("OP");
        const bool pp = is("PP");
        const bool ep = is("EP");
        if (!oo && !po && !op && !pp && !ep) {
            io.FieldReadEnd();
            continue;
        }
        ZozObject* source = nullptr;
        ZozProperty sourceProperty;
        if (ep) {
            io.FieldReadS();
            source = document;
        } else {
            source = FindMapped(io.FieldReadS());
            // A missing source leaves its property name unread: the next value names the destination.
            if ((po || pp) && source) {
                sourceProperty = Zoz6ConnectionsFind(source, io.FieldReadS());
                if (!sourceProperty.IsValid())
                    source = nullptr;
            }
        }
        ZozObject* destination = FindMapped(io.FieldReadS());
        ZozProperty destinationProperty;
        if (op || pp || ep) {
            ZozString name(io.FieldReadS());
            const bool special = op && (name == "Background Texture" || name == "Foreground Texture");
            if (special)
                Zoz6ConvertConnectionSrcDst(source, destination);
            destinationProperty = Zoz6ConnectionsFind(destination, name.Buffer());
            if (!destinationProperty.IsValid() && !special)
                destination = nullptr;
        } else if (oo) {
            Zoz6ConvertConnectionSrcDst(source, destination);
        }
        if (source && destination) {
            if (sourceProperty.IsValid() && destinationProperty.IsValid()) {
                if (!destinationProperty.IsConnectedSrcProperty(sourceProperty))
                    destinationProperty.ConnectSrcProperty(sourceProperty);
            } else if (sourceProperty.IsValid()) {
                if (!destination->mRootProperty.IsConnectedSrcProperty(sourceProperty))
                    destination->mRootProperty.ConnectSrcProperty(sourceProperty);
            } else if (destinationProperty.IsValid()) {
                if (!destinationProperty.IsConnectedSrcObject(source))
                    destinationProperty.ConnectSrcObject(source);
            } else if (!destination->mRootProperty.IsConnectedSrcObject(source)) {
                destination->mRootProperty.ConnectSrcObject(source);
            }
        }
        io.FieldReadEnd();
    }
    ZozLeaveRecordBlock(io);
    return true;
}

void ZozReaderZoz6_Impl::ReadCameraSwitcher(ZozScene& scene)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Switcher"))
        return;
    if (io.FieldReadBlockBegin()) {
        if (ZozCameraSwitcher* switcher = scene.GetCameraSettings().GetCameraSwitcher())
            ReadCameraSwitcher(*switcher);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// In this order: a step reads what the steps before it settled (the switcher's indices count the cameras that
// stay).
void ZozReaderZoz6_Impl::RunSceneFixUps(ZozScene& scene)
{
    TakeProducerCamerasAndSwitcher(scene);
    scene.ReindexMaterialConnections();
    scene.BuildTextureLayersDirectArray();
    // The fix changes only marked nodes, and every node under the cleared scene's root came from a record of this
    // read: without a marked one the walk over the tree would find nothing to fix.
    if (mInheritTypeMarked)
        scene.FixInheritType(scene.GetRootNode());
    ReorderCameraSwitcherIndices(scene);
    RebuildTrimRegions(scene);
    Zoz6SetSubdivisionMeshes(scene);
    ConvertShapeDeformProperty(scene);
    {
        // With no geometry alive the converter does its first step alone.
        ZozMaterialConverter converter(mManager);
        converter.ConnectTexturesToMaterials(scene);
    }
    RebuildLayeredTextureAlphas(scene);
    {
        ZozRenamingStrategyZoz6 renaming;
        renaming.DecodeScene(&scene);
    }
    Zoz6UpgradeLegacyLightAngles(scene);
    Zoz6UpgradeLegacyCharacterRolls(scene);
    ZozReverseSceneConstraintLinks(scene);
    ZozCopyProducerCameraPositions(scene);
}

// True when no node of the set can have a camera or a switcher for its attribute: no switcher lives, and every
// live camera is one of the scene's producer cameras, none of them connected to a node of the set. The live
// counts span every manager, but this read's own objects are among them, so an equal count leaves none out.
bool ZozReaderZoz6_Impl::NoReadNodeHoldsCamera(const ZozGlobalCameraSettings& cameras) const
{
    if (!ZozClassHasNoLiveObject(ZozCameraSwitcher::ClassId.GetClassIdInfo()))
        return false;
    const ZozCamera* const producers[] = {cameras.GetCameraProducerPerspective(), cameras.GetCameraProducerFront(),
                                          cameras.GetCameraProducerBack(),        cameras.GetCameraProducerLeft(),
                                          cameras.GetCameraProducerRight(),       cameras.GetCameraProducerTop(),
                                          cameras.GetCameraProducerBottom()};
    int held = 0;
    for (size_t p = 0; p < sizeof producers / sizeof producers[0]; ++p) {
        const ZozCamera* camera = producers[p];
        if (!camera || std::find(producers, producers + p, camera) != producers + p)
            continue;
        ++held;
        const ZozPropertyHandle root = camera->mRootProperty.GetPropertyHandle();
        for (int d = 0, count = root.GetDstCount(nullptr); d < count; ++d) {
            const void* owner = root.GetDst(nullptr, d).GetPageDataPtr();
            for (int n = 0; n < mNodeSet.GetCount(); ++n)
                if (static_cast<const ZozObject*>(mNodeSet[n]) == owner)
                    return false;
        }
    }
    return ZozClassLiveCount(ZozCamera::ClassId) == held;
}

// Producer cameras become the scene's own and their nodes go; a switcher becomes the scene's switcher.
void ZozReaderZoz6_Impl::TakeProducerCamerasAndSwitcher(ZozScene& scene)
{
    ZozGlobalCameraSettings& cameras = scene.GetCameraSettings();
    const bool keep = GetImportBool(kZoz6ConnectionsKeepProducer, false);
    // With no camera or switcher on any node read, the walk below would only fetch every node's attribute (a cold
    // page per node) to find nothing; the set's order is read by that walk alone.
    if (NoReadNodeHoldsCamera(cameras))
        return;
    // The node set is kept by name.
    std::stable_sort(mNodeSet.GetArray(), mNodeSet.GetArray() + mNodeSet.GetCount(),
                     [](ZozNode* a, ZozNode* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    ZozArray<int> producers;
    for (int i = 0; i < mNodeSet.GetCount(); ++i) {
        ZozNode* node = mNodeSet[i];
        // GetCamera and GetCameraSwitcher, from one fetch of the default attribute: only the camera's copy can
        // change what the node holds, and then it is fetched again.
        const ZozNodeAttribute* attribute = node->GetNodeAttribute();
        if (ZozCamera* camera = static_cast<ZozCamera*>(
                ZozNode::AttributeOfType(attribute, ZozNodeAttribute::eCamera, ZozCamera::ClassId))) {
            if (cameras.CopyProducerCamera(node->GetName(), camera, keep))
                producers.Add(i);
            attribute = node->GetNodeAttribute();
        }
        if (ZozCameraSwitcher* switcher = static_cast<ZozCameraSwitcher*>(
                ZozNode::AttributeOfType(attribute, ZozNodeAttribute::eCameraSwitcher, ZozCameraSwitcher::ClassId))) {
            ZozCameraSwitcher* current = cameras.GetCameraSwitcher();
            ZozNode* held = current ? current->GetNode(0) : nullptr;
            if (held && current != switcher)
                DropHeldSwitcherNode(*held, producers, i);
            cameras.SetCameraSwitcher(switcher);
        }
    }
    for (int k = producers.GetCount() - 1; k >= 0; --k) {
        ZozNode* node = mNodeSet[producers[k]];
        mNodeSet.RemoveAt(producers[k]);
        UnmapObject((ZozString("Model::") + node->GetName()).Buffer());
        node->Destroy(false);
    }
}

// Taking another switcher destroys the node of the one held: it leaves the object map and the node set first,
// and the indices into the set that follow it (the producers noted, the walk's own) move down.
void ZozReaderZoz6_Impl::DropHeldSwitcherNode(ZozNode& held, ZozArray<int>& producers, int& walk)
{
    UnmapObject((ZozString("Model::") + held.GetName()).Buffer());
    for (int k = 0; k < mNodeSet.GetCount(); ++k) {
        if (mNodeSet[k] != &held)
            continue;
        mNodeSet.RemoveAt(k);
        for (int p = 0; p < producers.GetCount(); ++p)
            if (producers[p] > k)
                --producers[p];
        if (k < walk)
            --walk;
        return;
    }
}

void ZozReaderZoz6_Impl::ConvertShapeDeformProperty(ZozScene& scene)
{
    for (int g = 0, count = Zoz6ConnectionsCount<ZozGeometry>(scene); g < count; ++g) {
        ZozGeometry* geometry = Zoz6ConnectionsSource<ZozGeometry>(scene, g);
        if (!geometry)
            continue;
        for (int d = 0, deformers = geometry->GetDeformerCount(ZozDeformer::eBlendShape); d < deformers; ++d) {
            auto* blend = static_cast<ZozBlendShape*>(geometry->GetDeformer(d, ZozDeformer::eBlendShape));
            for (int c = 0, channels = blend ? blend->GetBlendShapeChannelCount() : 0; c < channels; ++c) {
                ZozBlendShapeChannel* channel = blend->GetBlendShapeChannel(c);
                ZozShape* shape = channel ? channel->GetTargetShape(0) : nullptr;
                if (shape)
                    MoveShapeChannelProperty(scene, *shape, *channel, *geometry);
            }
        }
    }
}

} // namespace zudavi
