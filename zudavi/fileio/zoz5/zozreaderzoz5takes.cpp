// Takes: the options pass lists them with their spans, the animation pass turns each selected take into a stack
// with one layer, "Layer0", holding the keys of the legacy curves its records carry.

#include <cstring>
#include <exception>
#include <string>

#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvenodenameindex.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zoztakefile.h"
#include "zudavi/fileio/zoztakeoptionsread.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalcamerasettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

const char kZoz5TakesCurrent[] = "Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name";
const char kZoz5TakesMerge[] = "Import|AdvOptGrp|FileFormat|Zoz|Merge_Layer_and_Timewarp";

// The legacy library resolves time-warp numbers through one process-wide set: it must not outlive the take body
// that set it, whichever way the body is left.
struct Zoz5TimeWarpGuard
{
    explicit Zoz5TimeWarpGuard(ZozMultiMap* set) { ZozAnimUtilities::SetTimeWarpSet(set); }
    ~Zoz5TimeWarpGuard() { ZozAnimUtilities::SetTimeWarpSet(nullptr); }
    Zoz5TimeWarpGuard(const Zoz5TimeWarpGuard&) = delete;
    Zoz5TimeWarpGuard& operator=(const Zoz5TimeWarpGuard&) = delete;
};

// Every curve-node record of the current block as children of parent; the stream moves on with each record,
// so the instance count bounds the walk.
void Zoz5ReadChannels(ZozIO& io, ZozAnimUtilities::CurveNodeIntfce& parent)
{
    for (int i = 0, count = io.FieldGetInstanceCount("Channel"); i <= count; ++i)
        if (!ZozAnimUtilities::CreateCurveNode(&io, parent, false).GetHandle())
            break;
}

} // namespace

Zoz5TimeWarpHolds::~Zoz5TimeWarpHolds()
{
    // A holder's end releases its link: the warp goes when no other link holds it.
    for (int i = 0; i < mHolders.GetCount(); ++i)
        mHolders[i]->Destroy();
}

void Zoz5TimeWarpHolds::Keep()
{
    for (int i = 0; i < mHolders.GetCount(); ++i) {
        mHolders[i]->TimeWarpDetach();
        mHolders[i]->Destroy();
    }
    mHolders.Clear();
}

void Zoz5TimeWarpHolds::Hold(KFCurveNode* warp)
{
    KFCurveNode* holder = warp ? KFCurveNodeCreate("TimeWarpHold", static_cast<KDataType*>(nullptr)) : nullptr;
    if (!holder)
        return;
    mHolders.Add(holder);
    holder->TimeWarpSet(warp);
}

ZozString ZozReaderZoz5::TakeFolderPath() const
{
    // Only the reader's own stream, opened by path, has a folder: a borrowed or byte stream reads no take file.
    return mIO && mIO == mOpenedIO ? mOpenedPath : ZozString();
}

void ZozReaderZoz5::ReadTakeOptions()
{
    ZozIO& io = *mIO;
    const ZozString folder = TakeFolderPath();
    ZozReadTakeOptions(io, mIOSettings, mTakeInfos, false, [&](ZozTakeInfo& take) {
        if (!io.FieldReadBegin("FileName")) {
            TakesReadValues(io, take);
            return;
        }
        const ZozString path = TakesFilePath(folder, io.FieldReadS());
        io.FieldReadEnd();
        ZozTakeFileReader takeFile(ZozIO::eBinary32);
        if (takeFile.Open(path, this, false))
            TakesReadValues(takeFile.GetIO(), take);
        else if (io.IsEmbedded())
            TakesReadValues(io, take);
    });
}

bool ZozReaderZoz5::ReadAnimation(ZozScene& scene)
{
    ZozIO& io = *mIO;
    bool result = true;
    mStacksByName.clear();
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozAnimStack>(); i < count; ++i) {
        ZozAnimStack* stack = scene.mRootProperty.GetSrcObject<ZozAnimStack>(i);
        mStacksByName.emplace(stack->GetName(), stack);
    }
    // Not empty from here on, so a stack of no known name is none.
    mStacksByName.emplace(std::string(), nullptr);
    if (io.FieldReadBegin("Takes")) {
        if (io.FieldReadBlockBegin()) {
            for (int i = 0, count = io.FieldGetInstanceCount("Take"); i < count; ++i) {
                if (!io.FieldReadBegin("Take"))
                    break;
                const ZozString name(io.FieldReadS());
                ZozTakeInfo* take = nullptr;
                for (int k = 0; !name.IsEmpty() && k < mTakeInfos.GetCount() && !take; ++k)
                    if (mTakeInfos[k]->mName == name)
                        take = mTakeInfos[k];
                bool lost = false;
                if (take && take->mSelect && io.FieldReadBlockBegin()) {
                    if (ReadTakeAnimation(scene, take))
                        scene.SetTakeInfo(*take);
                    else
                        result = false;
                    lost = mTakeStreamLost;
                    io.FieldReadBlockEnd();
                }
                io.FieldReadEnd();
                // A body the curve library gave up on may have left its records open: the rest of the section
                // cannot be found again from there.
                if (lost)
                    break;
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    mStacksByName.clear();
    const ZozString current = GetImportString(kZoz5TakesCurrent);
    if (scene.GetTakeInfo(current))
        scene.ActiveAnimStackName.Set(current);
    return result;
}

bool ZozReaderZoz5::ReadTakeAnimation(ZozScene& scene, ZozTakeInfo* take)
{
    mTakeStreamLost = false;
    if (!take)
        return false;
    ZozAnimStack* stack = ZozAnimStack::Create(&scene, take->mName.Buffer());
    if (!stack)
        return false;
    mStacksByName.emplace(stack->GetName(), stack);
    stack->Reset(take);
    if (ZozAnimLayer* layer = ZozAnimLayer::Create(&scene, "Layer0")) {
        mAnimLayer = layer;
        stack->AddMember(layer);
    }
    const ZozStatus before = mStatus;
    ZozIO& io = *mIO;
    bool read = false;
    try {
        if (io.FieldReadBegin("FileName")) {
            const ZozString path = TakesFilePath(TakeFolderPath(), io.FieldReadS());
            io.FieldReadEnd();
            // A take file beside the scene wins over a body the record may also hold.
            ZozTakeFileReader takeFile(ZozIO::eBinary32);
            if (takeFile.Open(path, this, false))
                read = ReadNodeAnimation(takeFile.GetIO(), scene, take);
            else if (io.IsEmbedded())
                read = ReadNodeAnimation(io, scene, take);
        } else {
            read = ReadNodeAnimation(io, scene, take);
        }
    } catch (const std::exception&) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", io.GetFilename());
        mTakeStreamLost = true;
        read = false;
    }
    if (read)
        TimeShiftNodeAnimation(scene, take);
    if (before.GetCode() == ZozStatus::eInvalidFile)
        mStatus = before;
    return read;
}

bool ZozReaderZoz5::ReadNodeAnimation(ZozIO& io, ZozScene& scene, ZozTakeInfo* take)
{
    if (!take)
        return false;
    // The scene's take sets number engine curves, which the writers and the time-warp connection read back: the
    // legacy warp nodes of the file stay in a set of this body, held while it is read and let go at its end
    // (a curve still linked to a warp keeps it).
    scene.AddTakeTimeWarpSet(take->mImportName.Buffer());
    ZozMultiMap timeWarps(20);
    Zoz5TimeWarpHolds holds;
    ReadTimeWarps(io, timeWarps, holds);
    Zoz5TimeWarpGuard guard(&timeWarps);
    ZozDocumentInfo* info = scene.GetDocumentInfo();
    if (info && !info->GetSceneThumbnail())
        if (ZozThumbnail* thumbnail = ReadThumbnail(); thumbnail && !info->SetSceneThumbnail(thumbnail))
            thumbnail->Destroy();

    ZozAnimStack* stack = TakeStack(scene, take->mImportName);
    ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
    if (!layer)
        return false;
    mAnimLayer = layer;
    const bool merge = GetImportBool(kZoz5TakesMerge, false);

    for (int i = 0, count = io.FieldGetInstanceCount("Model"); i < count; ++i) {
        if (!io.FieldReadBegin("Model"))
            break;
        if (ZozNode* node = TakeNode(scene, io.FieldReadS()); node && io.FieldReadBlockBegin()) {
            ReadAnimation(io, node);
            ZozGeometry* geometry = node->GetGeometry();
            if (geometry && mIO->IsBeforeVersion6())
                geometry->CleanShapeChannels(mAnimLayer);
            if (merge)
                ZozAnimUtilities::MergeLayerAndTimeWarp(node, mAnimLayer);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (int i = 0, count = io.FieldGetInstanceCount("GenericNode"); i < count; ++i) {
        if (!io.FieldReadBegin("GenericNode"))
            break;
        ZozGenericNode* generic = scene.GetGenericNode(ZozObject::StripPrefix(io.FieldReadS()).Buffer());
        if (generic && io.FieldReadBlockBegin()) {
            ReadAnimation(io, generic);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (int i = 0, count = io.FieldGetInstanceCount("Texture"); i < count; ++i) {
        if (!io.FieldReadBegin("Texture"))
            break;
        ZozTexture* texture = scene.GetTexture(ZozObject::StripPrefix(io.FieldReadS()).Buffer());
        if (texture && texture->GetClassId().Is(ZozFileTexture::ClassId) && io.FieldReadBlockBegin()) {
            ReadAnimation(io, texture);
            if (merge)
                ZozAnimUtilities::MergeLayerAndTimeWarp(texture, mAnimLayer);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (int i = 0, count = io.FieldGetInstanceCount("Material"); i < count; ++i) {
        if (!io.FieldReadBegin("Material"))
            break;
        ZozSurfaceMaterial* material = scene.GetMaterial(ZozObject::StripPrefix(io.FieldReadS()).Buffer());
        if (material && io.FieldReadBlockBegin()) {
            ReadAnimation(io, material);
            if (merge)
                ZozAnimUtilities::MergeLayerAndTimeWarp(material, mAnimLayer);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (int i = 0, count = io.FieldGetInstanceCount("Constraint"); i < count; ++i) {
        if (!io.FieldReadBegin("Constraint"))
            break;
        const ZozString name = ZozObject::StripPrefix(io.FieldReadS());
        ZozConstraint* constraint = scene.mRootProperty.FindSrcObject<ZozConstraint>(name.Buffer());
        if (constraint && io.FieldReadBlockBegin()) {
            ReadAnimation(io, constraint);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return true;
}

ZozNode* ZozReaderZoz5::TakeNode(ZozScene& scene, const char* value)
{
    const ZozString name = ZozObject::StripPrefix(value);
    if (name == "Camera Switcher" || name == "Model::Camera Switcher") {
        ZozCameraSwitcher* switcher = scene.GetCameraSettings().GetCameraSwitcher();
        return switcher ? switcher->GetNode(0) : nullptr;
    }
    // The flat layout maps nodes by their plain names, the object layout by the names as written.
    ZozObject* object = mObjectMap.Find(name.Buffer());
    if (!object)
        object = mObjectMap.Find((std::string("Model::") + name.Buffer()).c_str());
    if (!object || !object->GetClassId().Is(ZozNode::ClassId))
        return nullptr;
    return static_cast<ZozNode*>(object);
}

ZozAnimStack* ZozReaderZoz5::TakeStack(ZozScene& scene, const ZozString& name)
{
    // The first stack of the name, as a search of the scene's stacks finds it, without a walk per take.
    auto it = mStacksByName.find(name.Buffer());
    if (it != mStacksByName.end())
        return it->second;
    return mStacksByName.empty() ? scene.mRootProperty.FindSrcObject<ZozAnimStack>(name.Buffer()) : nullptr;
}

bool ZozReaderZoz5::ReadTimeWarps(ZozIO& io, ZozMultiMap& timeWarps)
{
    Zoz5TimeWarpHolds holds;
    const bool read = ReadTimeWarps(io, timeWarps, holds);
    holds.Keep();
    return read;
}

bool ZozReaderZoz5::ReadTimeWarps(ZozIO& io, ZozMultiMap& timeWarps, Zoz5TimeWarpHolds& holds)
{
    if (!io.FieldReadBegin("TimeWarps"))
        return true;
    if (io.FieldReadBlockBegin()) {
        io.FieldReadI("Version", 0);
        for (int i = 0, count = io.FieldGetInstanceCount("TW"); i < count; ++i) {
            if (!io.FieldReadBegin("TW"))
                break;
            const int number = io.FieldReadI();
            if (io.FieldReadBlockBegin()) {
                ZozAnimUtilities::CurveNodeIntfce warp = ZozAnimUtilities::CreateCurveNode(&io);
                if (warp.GetHandle()) {
                    // Held first, so that a refused entry and the end of the hold both let the node go.
                    holds.Hold(static_cast<KFCurveNode*>(warp.GetHandle()));
                    timeWarps.Add(uint64_t(int64_t(number)), uint64_t(uintptr_t(warp.GetHandle())));
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return true;
}

bool ZozReaderZoz5::ReadAnimation(ZozIO& io, ZozObject* object)
{
    if (!object)
        return false;
    ZozTakesLegacyRoot root;
    if (!root.mRoot.GetHandle())
        return false;
    Zoz5ReadChannels(io, root.mRoot);
    // Without a record no property finds its legacy node.
    if (root.mRoot.GetCount() == 0)
        return true;
    TransferObjectAnimation(root.mRoot, *object);
    // A node's record also holds the channels of its attribute (a switcher's "Camera Index", a camera's field of
    // view): they live on the attribute here, so it is walked too, or its animation would be lost.
    if (object->GetClassId().Is(ZozNode::ClassId))
        if (ZozNodeAttribute* attribute = static_cast<ZozNode*>(object)->GetNodeAttribute())
            TransferObjectAnimation(root.mRoot, *attribute);
    return true;
}

void ZozReaderZoz5::TransferObjectAnimation(ZozAnimUtilities::CurveNodeIntfce& root, ZozObject& object)
{
    const KFCurveNodeNameIndex legacyNodes(static_cast<KFCurveNode*>(root.GetHandle()));
    ZozPropertyHandle properties = object.mRootProperty.GetPropertyHandle();
    properties.BeginCreateOrFindProperty();
    for (ZozPropertyHandle h = properties.GetFirstDescendent(); h.Valid(); h = properties.GetNextDescendent(h)) {
        ZozProperty property(h);
        TransferAnimation(legacyNodes, property, false);
    }
    properties.EndCreateOrFindProperty();
}

bool ZozReaderZoz5::ReadAnimation(ZozIO& io, void* parent)
{
    ZozAnimUtilities::CurveNodeIntfce node(parent);
    if (!node.GetHandle())
        return false;
    Zoz5ReadChannels(io, node);
    return true;
}

bool ZozReaderZoz5::TimeShiftNodeAnimation(ZozScene& scene, ZozTakeInfo* take)
{
    if (!take)
        return true;
    ZozAnimStack* stack = TakeStack(scene, take->mImportName);
    if (!stack)
        return true;
    ZozTime shift = take->mImportOffset;
    if (take->mImportOffsetType != ZozTakeInfo::eRelative) {
        ZozTimeSpan all{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
        bool keyed = false;
        for (int l = 0, layers = stack->GetMemberCount<ZozAnimLayer>(); l < layers; ++l) {
            ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
            for (int n = 0, nodes = layer->GetMemberCount<ZozAnimCurveNode>(); n < nodes; ++n)
                keyed = layer->GetMember<ZozAnimCurveNode>(n)->GetAnimationInterval(all) || keyed;
        }
        // Without a key the start stays at the largest time: a shift from it would throw the take out of range,
        // and there is nothing to move.
        shift = keyed ? take->mImportOffset - all.GetStart() : ZozTime(0);
    }
    ZozShiftTakeCurves(scene, *stack, *take, shift);
    return true;
}

} // namespace zudavi
