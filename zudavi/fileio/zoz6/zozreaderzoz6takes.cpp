// The animation of one take of a ZOZ 6 file's "Takes" section: a stack named after the take, its layers, and per
// animated property a curve node whose channels take the keys of the legacy "Channel" records read.

#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <string>

#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoztakefile.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

const char kZoz6TakesMerge[] = "Import|AdvOptGrp|FileFormat|Zoz|Merge_Layer_and_Timewarp";

// The words of the animated objects' records, tried before the registered classes' type words.
const char* const kZoz6TakesWords[] = {"Model", "Shader", "Renderer",   "Texture", "Material",   "Constraint",
                                       "Video", "Device", "Instrument", "Set",     "Story Take", "GenericObject"};

// Legacy curve reading resolves time-warp numbers through one process-wide set: one take is read at a time in
// the process, and the set is reset whichever way the take's body is left.
std::mutex& Zoz6TakesTimeWarpLock()
{
    static std::mutex lock;
    return lock;
}

struct Zoz6TakesTimeWarpGuard
{
    explicit Zoz6TakesTimeWarpGuard(ZozMultiMap* set) : mLock(Zoz6TakesTimeWarpLock())
    {
        ZozAnimUtilities::SetTimeWarpSet(set);
    }
    ~Zoz6TakesTimeWarpGuard() { ZozAnimUtilities::SetTimeWarpSet(nullptr); }
    Zoz6TakesTimeWarpGuard(const Zoz6TakesTimeWarpGuard&) = delete;
    Zoz6TakesTimeWarpGuard& operator=(const Zoz6TakesTimeWarpGuard&) = delete;

    std::lock_guard<std::mutex> mLock;
};

// The legacy time-warp nodes of one take, each held by a link of its own and let go with the take; a curve
// still linked to a warp keeps it.
class Zoz6TakesWarpHolds
{
public:
    Zoz6TakesWarpHolds() = default;
    Zoz6TakesWarpHolds(const Zoz6TakesWarpHolds&) = delete;
    Zoz6TakesWarpHolds& operator=(const Zoz6TakesWarpHolds&) = delete;
    ~Zoz6TakesWarpHolds()
    {
        for (int i = 0; i < mHolders.GetCount(); ++i)
            mHolders[i]->Destroy();
    }
    void Hold(KFCurveNode* warp)
    {
        KFCurveNode* holder = warp ? KFCurveNodeCreate("TimeWarpHold", static_cast<KDataType*>(nullptr)) : nullptr;
        if (!holder)
            return;
        mHolders.Add(holder);
        holder->TimeWarpSet(warp);
    }

private:
    ZozArray<KFCurveNode*> mHolders;
};

KFCurveNode* Zoz6TakesNode(ZozAnimUtilities::CurveNodeIntfce& node)
{
    return static_cast<KFCurveNode*>(node.GetHandle());
}

// The property a channel names: on the object, else (for a node) on its attribute. An object has a few
// channels against dozens of properties: a name index built for each lookup would cost more than the lookup.
ZozProperty Zoz6TakesFindProperty(ZozObject& object, const char* name)
{
    ZozProperty property(object.mRootProperty.GetPropertyHandle().Find(name, true));
    if (property.IsValid() || !object.GetClassId().Is(ZozNode::ClassId))
        return property;
    ZozNodeAttribute* attribute = static_cast<ZozNode&>(object).GetNodeAttribute();
    if (!attribute)
        return property;
    return ZozProperty(attribute->mRootProperty.GetPropertyHandle().Find(name, true));
}

// The take's time-warp curve that a legacy node's warp was read as, or null.
ZozAnimCurve* Zoz6TakesWarpCurve(KFCurveNode& legacy, ZozMultiMap& warpNodes, ZozMultiMap* takeWarps)
{
    KFCurveNode* warp = legacy.TimeWarpGet();
    if (!warp || !takeWarps)
        return nullptr;
    for (int i = 0; i < warpNodes.GetCount(); ++i) {
        uint64_t number = 0;
        if (warpNodes.GetFromIndex(i, &number) == uint64_t(uintptr_t(warp)))
            return reinterpret_cast<ZozAnimCurve*>(uintptr_t(takeWarps->Get(number)));
    }
    return nullptr;
}

// One legacy node's curves into a curve node's channels: default values, keys and extrapolations.
void Zoz6TakesCollect(KFCurveNode& legacy, ZozAnimCurveNode& curveNode, ZozProperty& property, ZozMultiMap& warpNodes,
                      ZozMultiMap* takeWarps)
{
    const unsigned n = curveNode.GetChannelsCount();
    const unsigned c = unsigned(legacy.GetCount());
    const unsigned m = n == 1 ? 1 : (n < c ? n : c);
    if (ZozAnimCurve* warp = Zoz6TakesWarpCurve(legacy, warpNodes, takeWarps))
        if (!curveNode.mRootProperty.IsConnectedSrcObject(warp))
            curveNode.mRootProperty.ConnectSrcObject(warp);
    double values[16] = {};
    bool any = false;
    for (unsigned i = 0; i < m && i < 16; ++i) {
        KFCurveNode* holder = m == 1 ? &legacy : legacy.Get(int(i));
        KFCurve* curve = holder ? holder->FCurveGet() : nullptr;
        if (m == 1 && !curve && c > 0 && legacy.Get(0))
            curve = legacy.Get(0)->FCurveGet();
        if (!curve)
            continue;
        ZozAnimUtilities::CurveIntfce source(curve);
        values[i] = source.GetValue();
        any = true;
        ZozAnimCurve* target = curveNode.GetCurve(i, 0);
        if (!target && source.KeyGetCount() > 0)
            target = curveNode.CreateCurve(curveNode.GetName(), i);
        if (target)
            ZozAnimUtilities::CopyFrom(target, source);
    }
    if (!any)
        return;
    static const EZozType kTypes[] = {eZozUndefined, eZozDouble, eZozDouble2, eZozDouble3, eZozDouble4};
    const EZozType type = n < 5 ? kTypes[n] : (n == 16 ? eZozDouble4x4 : eZozUndefined);
    if (type != eZozUndefined && n <= 16)
        property.Set(values, type, true);
}

// "Layer" followed by k: the stack's layer number k, made when the stack has fewer.
ZozAnimLayer* Zoz6TakesLayer(ZozScene& scene, ZozAnimStack& stack, int k)
{
    if (k < stack.GetMemberCount<ZozAnimLayer>())
        return stack.GetMember<ZozAnimLayer>(k);
    ZozAnimLayer* layer = nullptr;
    while (stack.GetMemberCount<ZozAnimLayer>() <= k) {
        const std::string name = "Layer" + std::to_string(stack.GetMemberCount<ZozAnimLayer>());
        layer = ZozAnimLayer::Create(&scene, name.c_str());
        if (!layer)
            return nullptr;
        stack.AddMember(layer);
    }
    return layer;
}

bool Zoz6TakesHasPrefix(const char* name)
{
    for (const char* prefix : {"Constraint::", "GenericNode::", "Texture::", "Material::"})
        if (std::strstr(name, prefix))
            return true;
    return false;
}

// One take's reading state.
struct Zoz6TakeRead
{
    ZozReaderZoz6_Impl& mReader;
    ZozScene& mScene;
    ZozAnimStack& mStack;
    ZozAnimLayer* mBaseLayer;
    ZozMultiMap mWarpNodes{20};
    ZozMultiMap* mTakeWarps = nullptr;

    void ReadProperty(ZozProperty& property, KFCurveNode& legacy)
    {
        ZozAnimCurveNode* curveNode = mBaseLayer ? property.GetCurveNode(mBaseLayer, true) : nullptr;
        if (!curveNode || curveNode->GetChannelsCount() == 0)
            return;
        Zoz6TakesCollect(legacy, *curveNode, property, mWarpNodes, mTakeWarps);
        // Legacy layers 1, 2 ... go into the stack's layers of those numbers.
        ZozAnimUtilities::CurveNodeIntfce view(&legacy);
        for (int k = 1; k < 64; ++k) {
            ZozAnimUtilities::CurveNodeIntfce layerNode = view.GetLayer(k);
            if (!layerNode.GetHandle())
                break;
            ZozAnimLayer* layer = Zoz6TakesLayer(mScene, mStack, k);
            ZozAnimCurveNode* layered = layer ? property.GetCurveNode(layer, true) : nullptr;
            if (layered && layered->GetChannelsCount() > 0)
                Zoz6TakesCollect(*Zoz6TakesNode(layerNode), *layered, property, mWarpNodes, mTakeWarps);
        }
    }

    // The channels read below root: "Transform" holds "T", "R" and "S"; any other names a property.
    void ReadObject(ZozIO& io, ZozObject& object)
    {
        ZozTakesLegacyRoot root;
        KFCurveNode* rootNode = Zoz6TakesNode(root.mRoot);
        if (!rootNode)
            return;
        for (int i = 0, count = io.FieldGetInstanceCount("Channel"); i <= count; ++i)
            if (!ZozAnimUtilities::CreateCurveNode(&io, root.mRoot, false).GetHandle())
                break;
        for (int i = 0; i < rootNode->GetCount(); ++i) {
            KFCurveNode* channel = rootNode->Get(i);
            if (!channel)
                continue;
            const char* name = channel->GetName();
            if (name && std::strcmp(name, "Transform") == 0) {
                static const char* const kTransform[][2] = {
                    {"T", "Lcl Translation"}, {"R", "Lcl Rotation"}, {"S", "Lcl Scaling"}};
                for (int k = 0; k < channel->GetCount(); ++k) {
                    KFCurveNode* part = channel->Get(k);
                    const char* partName = part ? part->GetName() : nullptr;
                    for (const auto& pair : kTransform) {
                        if (!partName || std::strcmp(partName, pair[0]) != 0)
                            continue;
                        ZozProperty property = Zoz6TakesFindProperty(object, pair[1]);
                        if (property.IsValid())
                            ReadProperty(property, *part);
                    }
                }
                continue;
            }
            if (!name || !*name)
                continue;
            ZozProperty property = Zoz6TakesFindProperty(object, name);
            if (property.IsValid())
                ReadProperty(property, *channel);
        }
    }
};

void Zoz6TakesReadLayers(ZozIO& io, ZozTakeInfo& take)
{
    if (!io.FieldReadBegin("LayerNames"))
        return;
    if (io.FieldReadBlockBegin()) {
        io.FieldReadI("Version", 0);
        for (int i = 0, count = io.FieldGetInstanceCount("LN"); i < count; ++i) {
            if (!io.FieldReadBegin("LN", i))
                break;
            ZozOwned<ZozTakeLayerInfo> layer = ZozMakeOwned<ZozTakeLayerInfo>();
            layer->mId = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
            layer->mName = io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "";
            take.mLayerInfoList.Add(layer.release());
            io.FieldReadEnd();
        }
        take.mCurrentLayer = io.FieldReadI("CurrentLayer", -1);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// Each "TW" record's legacy warp is kept by number for the channels that name it, and copied into a curve of the
// scene that the take's time-warp set holds under the same number.
void Zoz6TakesReadWarps(ZozIO& io, ZozScene& scene, ZozMultiMap& warpNodes, ZozMultiMap* takeWarps,
                        Zoz6TakesWarpHolds& holds)
{
    if (!io.FieldReadBegin("TimeWarps"))
        return;
    if (io.FieldReadBlockBegin()) {
        io.FieldReadI("Version", 0);
        for (int i = 0, count = io.FieldGetInstanceCount("TW"); i < count; ++i) {
            if (!io.FieldReadBegin("TW", i))
                break;
            const int number = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
            if (io.FieldReadBlockBegin()) {
                ZozAnimUtilities::CurveNodeIntfce warp = ZozAnimUtilities::CreateCurveNode(&io);
                if (KFCurveNode* node = Zoz6TakesNode(warp)) {
                    holds.Hold(node);
                    warpNodes.Add(uint64_t(int64_t(number)), uint64_t(uintptr_t(node)));
                    const char* warpName = warp.GetTimeWarpName();
                    ZozAnimCurve* curve = takeWarps && node->FCurveGet()
                                              ? ZozAnimCurve::Create(&scene, warpName ? warpName : "")
                                              : nullptr;
                    if (curve) {
                        ZozAnimUtilities::CurveIntfce source(node->FCurveGet());
                        ZozAnimUtilities::CopyFrom(curve, source);
                        takeWarps->Add(uint64_t(int64_t(number)), uint64_t(uintptr_t(curve)));
                    }
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

// The take's keys moved to its import offset: by the offset when relative, else so the animation starts there.
void Zoz6TakesShift(ZozScene& scene, ZozAnimStack& stack, ZozTakeInfo& take)
{
    ZozTime shift = take.mImportOffset;
    if (take.mImportOffsetType != ZozTakeInfo::eRelative) {
        // The start of the whole take: the root's interval covers every node below it.
        ZozTimeSpan all{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};
        ZozNode* root = scene.GetRootNode();
        const bool keyed = root && root->GetAnimationInterval(all, &stack, 0) && all.GetStart() <= all.GetStop();
        // Nothing animated: nothing to move.
        shift = keyed ? take.mImportOffset - all.GetStart() : ZozTime(0);
    }
    ZozShiftTakeCurves(scene, stack, take, shift);
}

// The take's block from io: layer names, time warps, the scene thumbnail and the animated objects' records, all
// records of one word before the next word's.
void Zoz6TakesReadBody(ZozReaderZoz6_Impl& reader, ZozIO& io, ZozScene& scene, ZozAnimStack& stack, ZozAnimLayer* base,
                       ZozTakeInfo& take)
{
    Zoz6TakesReadLayers(io, take);
    Zoz6TakeRead state{reader, scene, stack, base};
    state.mTakeWarps = scene.AddTakeTimeWarpSet(take.mImportName.Buffer());
    Zoz6TakesWarpHolds holds;
    Zoz6TakesReadWarps(io, scene, state.mWarpNodes, state.mTakeWarps, holds);
    Zoz6TakesTimeWarpGuard guard(&state.mWarpNodes);
    ZozDocumentInfo* info = scene.GetDocumentInfo();
    if (info && !info->GetSceneThumbnail())
        if (ZozThumbnail* thumbnail = reader.ReadThumbnail(); thumbnail && !info->SetSceneThumbnail(thumbnail))
            thumbnail->Destroy();
    const bool merge = reader.GetImportBool(kZoz6TakesMerge, false);

    std::set<std::string> words;
    auto readWord = [&](const char* word) {
        if (!word || !*word || !words.insert(word).second)
            return;
        for (int i = 0, count = io.FieldGetInstanceCount(word); i < count; ++i) {
            if (!io.FieldReadBegin(word, i))
                break;
            const ZozString name(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
            ZozObject* object = reader.FindMapped(name.Buffer());
            if (object && !Zoz6TakesHasPrefix(name.Buffer()) && !object->GetClassId().Is(ZozNode::ClassId))
                object = nullptr;
            if (object && io.FieldReadBlockBegin()) {
                state.ReadObject(io, *object);
                if (merge)
                    ZozAnimUtilities::MergeLayerAndTimeWarp(object, base);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    };
    for (const char* word : kZoz6TakesWords)
        readWord(word);
    for (ZozClassId id = reader.mManager.GetNextZozClass(ZozClassId()); id.IsValid();
         id = reader.mManager.GetNextZozClass(id))
        readWord(id.GetZozFileTypeName());
}

} // namespace

bool ZozReaderZoz6_Impl::ReadTakeAnimation(ZozScene& scene, ZozTakeInfo& take)
{
    ZozAnimStack* stack = scene.mRootProperty.FindSrcObject<ZozAnimStack>(take.mName.Buffer());
    if (!stack)
        stack = ZozAnimStack::Create(&scene, take.mName.Buffer());
    if (!stack)
        return false;
    stack->Reset(&take);
    ZozAnimLayer* base = stack->GetMember<ZozAnimLayer>(0);
    if (!base) {
        base = ZozAnimLayer::Create(&scene, "Base Layer");
        if (base)
            stack->AddMember(base);
    }
    const ZozStatus before = mStatus;
    ZozIO& io = *mIO;
    bool read = true;
    try {
        bool fromFile = false;
        if (io.FieldReadBegin("FileName")) {
            const ZozString path = TakesFilePath(mOpenedPath, io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
            io.FieldReadEnd();
            // Only a plain name beside the file read is opened; otherwise, or when it is not there, the take's
            // own block holds the animation.
            ZozTakeFileReader takeFile(ZozIO::eBinary32);
            if (!path.IsEmpty() && takeFile.Open(path, mReader, false)) {
                Zoz6TakesReadBody(*this, takeFile.GetIO(), scene, *stack, base, take);
                fromFile = true;
            }
        }
        if (!fromFile)
            Zoz6TakesReadBody(*this, io, scene, *stack, base, take);
        Zoz6TakesShift(scene, *stack, take);
    } catch (const std::exception&) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", io.GetFilename());
        read = false;
    }
    mStatus += before;
    return read;
}

} // namespace zudavi
