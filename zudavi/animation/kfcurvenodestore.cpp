// Curve-node trees as nested "Channel" records: each holds its curve's records, its child channels, its layer
// fields and chain ("LayerChannel") and its time warp as a nick number of the process-wide time-warp set.

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/kfcurvenoderecycler.h"
#include "zudavi/animation/kfcurvesettings.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"

#include <cstring>

namespace zudavi {

namespace {

// Runs f with the curve's view of io; false without a record stream.
template <typename F> bool NodeStoreWithStream(ZozIO* io, F& f)
{
    // The callback is a plain function pointer, so f travels through the untyped context by
    // address and is cast back to its own type inside.
    auto with = ZozServices<ZozCurveServices>::Get().mWithRecordStream;
    if (!io || !with)
        return false;
    return with(
        io, [](KFCurveRecordStream& stream, void* context) { (*static_cast<F*>(context))(stream); }, &f);
}

// A null a matches nothing; b must not be null.
bool NodeStoreIs(const char* a, const char* b)
{
    return a && std::strcmp(a, b) == 0;
}

// The short names depend on the data type, not on the node's name. NodeStoreFindTarget maps the
// same letters back to the types when reading.
const char* NodeStoreChannelName(const KFCurveNode& node, bool shortNames)
{
    if (shortNames) {
        KDataType* type = node.GetDataType();
        if (type == KDataTypeLclTranslation::DataType)
            return "T";
        if (type == KDataTypeLclRotation::DataType)
            return "R";
        if (type == KDataTypeLclScaling::DataType)
            return "S";
    }
    return node.GetName();
}

// The child a stored channel lands in: by data type for the one-letter transform names, then by name ignoring
// case, then by the name without a "(...)" suffix and up to two blanks before it.
KFCurveNode* NodeStoreFindTarget(KFCurveNode& parent, const char* name)
{
    KDataType* type = nullptr;
    if (NodeStoreIs(name, "R"))
        type = KDataTypeLclRotation::DataType;
    else if (NodeStoreIs(name, "S"))
        type = KDataTypeLclScaling::DataType;
    else if (NodeStoreIs(name, "T"))
        type = KDataTypeLclTranslation::DataType;
    // If no child has the type, the letter itself is still tried as a name below.
    if (type)
        if (KFCurveNode* found = parent.Find(type))
            return found;
    int index = parent.Find(name);
    if (index >= 0)
        return parent.Get(index);
    const char* bracket = std::strchr(name, '(');
    if (!bracket)
        return nullptr;
    // For "Size  (mm)" the bracket is at 6 and two blanks are dropped, leaving "Size". A third
    // blank would stay part of the name.
    size_t length = size_t(bracket - name);
    for (int blanks = 0; blanks < 2 && length > 0 && name[length - 1] == ' '; ++blanks)
        --length;
    ZozString cut(name, length);
    index = parent.Find(cut.Buffer());
    return index >= 0 ? parent.Get(index) : nullptr;
}

// A template copy of node as its layer node, reading the "LayerChannel" record just begun. A layer chain the
// node already had is replaced: the file's chain is the one read.
KFCurveNode* NodeStoreReadLayer(KFCurveRecordStream& stream, KFCurveNode& node, bool onlyDefaults)
{
    // The layer gets its object layer before its record is read, because the child channels read
    // into it look there for the node whose name record they share. The closing ReadEnd belongs to
    // the ReadBegin made by the caller.
    KFCurveNode* layer = KFCurveNodeCreate(&node);
    node.LayerSet(layer, true);
    layer->ObjectLayerSet(node.ObjectLayerGet());
    layer->ZozInternalRetrieve(stream, onlyDefaults, true, false);
    stream.ReadEnd();
    return layer;
}

} // namespace

// Writes the node and, by recursion, everything below it. Children go out as "Channel" whatever
// blockName is. Fields left out here are those the reader can do without.
bool KFCurveNode::ZozStore(KFCurveRecordStream& stream, bool onlyDefaults, bool shortNames, bool skipUserName,
                           const char* blockName, bool writeColor, int version)
{
    stream.WriteBegin(blockName);
    stream.WriteS(NodeStoreChannelName(*this, shortNames));
    stream.WriteBlockBegin();
    if (!skipUserName && std::strcmp(GetTimeWarpName(), GetName()) != 0) {
        stream.WriteBegin("UserName");
        stream.WriteS(GetTimeWarpName());
        stream.WriteEnd();
    }
    int nick = 0;
    // A time warp is written only if the process-wide set knows it. The number means something
    // only in connection with that set, and the reader takes 0 as no warp.
    if (mTimeWarp && KFCurve_FindNickNumberFromTW(nick, mTimeWarp)) {
        stream.WriteBegin("TimeWarpID");
        stream.WriteI(nick);
        stream.WriteEnd();
    }
    if (mFCurve)
        mFCurve->ZozStore(stream, onlyDefaults, writeColor, version);
    for (int i = 0; i < mNodes.GetCount(); ++i)
        mNodes[i]->ZozStore(stream, onlyDefaults, shortNames, skipUserName, "Channel", writeColor, version);
    if (mLayerID != 0) {
        stream.WriteBegin("LayerID");
        stream.WriteI(mLayerID);
        stream.WriteEnd();
    }
    if (mLayerType != KFCL_NOLAYER) {
        stream.WriteBegin("LayerType");
        stream.WriteI(mLayerType);
        stream.WriteEnd();
    }
    // Each layer writes the next one in turn, so this single call stores the whole chain. Layers
    // are left out when only defaults are stored, and their colour is not written.
    if (mLayer && !onlyDefaults)
        mLayer->ZozStore(stream, false, shortNames, skipUserName, "LayerChannel", false, version);
    stream.WriteBlockEnd();
    stream.WriteEnd();
    return true;
}

// Reads a record into this existing node, which takes over the stored name and keeps its data
// type. Returns false and changes nothing if the next record is not a "Channel".
bool KFCurveNode::ZozRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool create, bool readColor)
{
    if (!stream.ReadBegin("Channel"))
        return false;
    const ZozString name(stream.ReadS());
    // The new record starts with one reference, which the node's own takes over.
    NameInfo* info = NameInfo::Create(name.Buffer(), name.Buffer(), GetDataType());
    SetNameInfo(info);
    info->Release();
    bool result = ZozInternalRetrieve(stream, onlyDefaults, create, readColor);
    stream.ReadEnd();
    return result;
}

// The order of the steps matters. The curve comes before the children, because a node with a curve
// gets no new ones. The layer ID comes before the time warp, which depends on it, and the layer
// type is corrected last, when the number of children is known.
bool KFCurveNode::ZozInternalRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool create, bool readColor)
{
    // The record stream refuses a block past its nesting limit (and says so in its status); what was read
    // above stays.
    if (!stream.ReadBlockBegin())
        return false;
    ZozTimeWarpNameRetrieve(stream);
    if (mFCurve) {
        KFCurveCreate(stream, mFCurve, onlyDefaults, readColor);
    } else if (KFCurve* curve =
                   KFCurveCreate(stream, nullptr, onlyDefaults, readColor, &KFCurveNodeRecycler::MakeCurve)) {
        // A node that already has children keeps no curve of its own. The curve's records have
        // been read by then, so the curve is just destroyed.
        if (mNodes.GetCount() == 0)
            FCurveSet(curve);
        else
            curve->Destroy();
    }
    mLayerID = stream.ReadI("LayerID", 0);
    SetLayerType(stream.ReadI("LayerType", 0));
    // Each call reads one child, passing over those that cannot land, and the loop ends when no
    // "Channel" record is left.
    while (KFCurveNodeCreate(stream, this, onlyDefaults, create, readColor)) {
    }
    RetrieveLayerAndTimeWarp(stream, onlyDefaults);
    stream.ReadBlockEnd();
    CorrectLayerType(stream.GetCurrentSectionVersion());
    return true;
}

bool KFCurveNode::ZozTimeWarpNameRetrieve(KFCurveRecordStream& stream)
{
    if (stream.ReadBegin("UserName")) {
        const char* name = stream.ReadS();
        // An empty name leaves the present one in place. A missing record is no error either: the
        // result is true in both cases.
        if (name && name[0])
            SetTimeWarpName(name);
        stream.ReadEnd();
    }
    return true;
}

// Reads only the layer fields, the layer chain and the time warp, for a record whose block is
// already open; curve and children are not touched.
bool KFCurveNode::ZozLayerAndTimeWarpRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool, bool)
{
    mLayerID = stream.ReadI("LayerID", 0);
    SetLayerType(stream.ReadI("LayerType", 0));
    RetrieveLayerAndTimeWarp(stream, onlyDefaults);
    CorrectLayerType(stream.GetCurrentSectionVersion());
    return true;
}

void KFCurveNode::RetrieveLayerAndTimeWarp(KFCurveRecordStream& stream, bool onlyDefaults)
{
    if (stream.ReadBegin("LayerChannel"))
        NodeStoreReadLayer(stream, *this, onlyDefaults);
    const int nick = stream.ReadI("TimeWarpID", 0);
    if (nick == 0)
        return;
    // A number the set does not know is ignored, and the node keeps the warp it had.
    KFCurveNode* warp = KFCurve_FindTWFromNickNumber(nick);
    if (!warp)
        return;
    const char* name = GetName();
    const bool channel = NodeStoreIs(name, "X") || NodeStoreIs(name, "Y") || NodeStoreIs(name, "Z");
    // On layer 0, a warp stored with an X, Y or Z channel is set on its parent. A channel of
    // another name, one on a higher layer or one without a parent takes the warp itself.
    KFCurveNode* owner = mParent && mLayerID == 0 && channel ? mParent : this;
    // A link that would make the warp reach its own node is refused there.
    owner->TimeWarpSet(warp);
}

// Overrides the layer type read from the file where the node's type or name settles it. A rotation
// is Euler exactly when it has three children; translations add and scalings multiply, whatever
// was stored.
void KFCurveNode::CorrectLayerType(int sectionVersion)
{
    KDataType* type = GetDataType();
    const char* name = GetName();
    // Most channels are one letter: a name shorter than a word cannot hold it, and is not searched for it.
    const size_t length = std::strlen(name);
    auto holds = [&](const char* word, size_t wordLength) { return length >= wordLength && std::strstr(name, word); };
    if (type == KDataTypeLclRotation::DataType || NodeStoreIs(name, "R")) {
        if (mNodes.GetCount() == 3)
            mLayerType = KFCL_EULER_XYZ;
        else if (mLayerType == KFCL_EULER_XYZ)
            mLayerType = KFCL_NOLAYER;
    }
    if (type == KDataTypeLclTranslation::DataType || NodeStoreIs(name, "T") || holds("Translation", 11))
        mLayerType = KFCL_ADD;
    if (type == KDataTypeLclScaling::DataType || NodeStoreIs(name, "S") || holds("Scaling", 7))
        mLayerType = KFCL_MULT;
    // For this section version, a typed transform whose name merely contains its letter loses its
    // layer type again. A rotation node named "Lcl Rotation" holds an R but is not "R", so it ends
    // as KFCL_NOLAYER even with three children.
    if (sectionVersion == 4000 && mLayerType != KFCL_NOLAYER) {
        auto misnamed = [&](char letter, const char* exact, KDataType* expected) {
            return std::strchr(name, letter) && !NodeStoreIs(name, exact) && type == expected;
        };
        if (misnamed('R', "R", KDataTypeLclRotation::DataType) ||
            misnamed('T', "T", KDataTypeLclTranslation::DataType) || misnamed('S', "S", KDataTypeLclScaling::DataType))
            mLayerType = KFCL_NOLAYER;
    }
}

KFCurveNode* KFCurveNodeCreate(KFCurveRecordStream& stream, KFCurveNode* parent, bool onlyDefaults, bool create,
                               bool readColor)
{
    // Channels that cannot land are skipped one after the other: a file may hold any number of them.
    for (;; readColor = false) {
        if (!stream.ReadBegin("Channel"))
            return nullptr;
        // The stream keeps the text while this record is open; it is last read before the record's block.
        const char* name = stream.ReadS();
        // Only the status records the missing name; reading goes on with the record.
        if (name[0] == 0)
            stream.SetStatus(ZozStatus::eFailure, "Incomplete Animation data.");
        KFCurveNode* target = parent ? NodeStoreFindTarget(*parent, name) : nullptr;
        // A channel without a target is dropped when the parent has a curve, since such a node
        // takes no new children, or when the caller does not allow creation. ReadEnd closes its
        // record before the next one is tried.
        if (!target && ((parent && parent->FCurveGet()) || !create)) {
            stream.ReadEnd();
            continue;
        }
        // Owns a new node only while it has no parent. With one, Add takes it over below.
        ZozOwnedNode made;
        if (!target) {
            made.reset(KFCurveNodeRecycler::MakeChannel(name));
            target = made.get();
            // The node joins its parent before its record is read, because a time warp found in
            // there may have to go to that parent.
            if (parent)
                parent->Add(made.release());
        }
        target->ZozInternalRetrieve(stream, onlyDefaults, create, readColor);
        stream.ReadEnd();
        // A channel on a layer is tied to the child of the same name in the parent's object layer
        // and shares that child's name record. Without such a child it keeps its own.
        if (parent && target->GetLayerID() > 0) {
            if (KFCurveNode* objectLayer = parent->ObjectLayerGet()) {
                const int index = objectLayer->Find(target->GetName());
                if (index >= 0) {
                    KFCurveNode* same = objectLayer->Get(index);
                    target->ObjectLayerSet(same);
                    target->SetNameInfo(same->GetNameInfo());
                }
            }
        }
        made.release();
        return target;
    }
}

KFCurveNode* KFCurveNodeLayerCreate(KFCurveRecordStream& stream, KFCurveNode* node, bool onlyDefaults)
{
    if (!node || !stream.ReadBegin("LayerChannel"))
        return nullptr;
    return NodeStoreReadLayer(stream, *node, onlyDefaults);
}

// ---- the same through the record stream of the file layer

bool KFCurveNode::ZozStore(ZozIO* io, bool onlyDefaults, bool shortNames, bool skipUserName, const char* blockName,
                           bool writeColor, int version)
{
    // Stays false if the body never runs, so a missing io or stream service looks to the caller
    // like a failed store. The other ZozIO overloads work the same way, those that return a node
    // giving null.
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) {
        result = ZozStore(stream, onlyDefaults, shortNames, skipUserName, blockName, writeColor, version);
    };
    NodeStoreWithStream(io, body);
    return result;
}

bool KFCurveNode::ZozRetrieve(ZozIO* io, bool onlyDefaults, bool create, bool readColor)
{
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) { result = ZozRetrieve(stream, onlyDefaults, create, readColor); };
    NodeStoreWithStream(io, body);
    return result;
}

bool KFCurveNode::ZozInternalRetrieve(ZozIO* io, bool onlyDefaults, bool create, bool readColor)
{
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) {
        result = ZozInternalRetrieve(stream, onlyDefaults, create, readColor);
    };
    NodeStoreWithStream(io, body);
    return result;
}

bool KFCurveNode::ZozTimeWarpNameRetrieve(ZozIO* io)
{
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) { result = ZozTimeWarpNameRetrieve(stream); };
    NodeStoreWithStream(io, body);
    return result;
}

bool KFCurveNode::ZozLayerAndTimeWarpRetrieve(ZozIO* io, bool onlyDefaults, bool create, bool readColor)
{
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) {
        result = ZozLayerAndTimeWarpRetrieve(stream, onlyDefaults, create, readColor);
    };
    NodeStoreWithStream(io, body);
    return result;
}

KFCurveNode* KFCurveNodeCreate(ZozIO* io, KFCurveNode* parent, bool onlyDefaults, bool create, bool readColor)
{
    KFCurveNode* result = nullptr;
    auto body = [&](KFCurveRecordStream& stream) {
        result = KFCurveNodeCreate(stream, parent, onlyDefaults, create, readColor);
    };
    NodeStoreWithStream(io, body);
    return result;
}

KFCurveNode* KFCurveNodeCreate(ZozIO* io, bool onlyDefaults, bool readColor)
{
    // With no parent and creation allowed, no channel is skipped: the first "Channel" record
    // becomes the returned node.
    return KFCurveNodeCreate(io, nullptr, onlyDefaults, true, readColor);
}

KFCurveNode* KFCurveNodeLayerCreate(ZozIO* io, KFCurveNode* node, bool onlyDefaults)
{
    KFCurveNode* result = nullptr;
    auto body = [&](KFCurveRecordStream& stream) { result = KFCurveNodeLayerCreate(stream, node, onlyDefaults); };
    NodeStoreWithStream(io, body);
    return result;
}

} // namespace zudavi
