/*
 * Builds curve nodes from properties, edits the curves on their channels and turns a time into one
 * value per channel. The channels are the children of mChannels, and most methods walk that child
 * list afresh, so a channel's index is simply its position there. Where several curves sit on one
 * channel, evaluation, the animated test and the interval use the first one, which makes source
 * order significant. Evaluation goes straight through the channel curves, or through the legacy
 * view once a quaternion interpolation mode is set. ConstructProperties has to run before anything
 * touches the channels, and Destruct ends the key hints and the legacy view. The free functions at
 * the end gather the curves of a whole stack, or of one object within it.
 */
#include "zudavi/animation/zozanimcurvenode.h"

#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimevaluator.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozalloc.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozlinkhops.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zozscene.h"

#include <cstring>

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAnimCurveNode)

const char* ZozAnimCurveNode::sChannelsPropertyName = "d";

// CurveNodeLayoutRow picks the row, and CreateTypedCurveNode reads only as many entries as the
// channel count it returns, so the "-" fillers never become channel names. In the sixteen-channel
// row the names are single hexadecimal digits: channel 10 is "A".
const char* ZozAnimCurveNode::sMultiComponentChannelName[4][16] = {
    {"X", "Y", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
    {"X", "Y", "Z", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
    {"X", "Y", "Z", "W", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"},
    {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"},
};

namespace {

// The row of the channel-name table and the channel count of a storage type; row -1 for a single channel.
int CurveNodeLayoutRow(EZozType type, int& channels)
{
    switch (type) {
    case eZozDouble2:
        channels = 2;
        return 0;
    case eZozDouble3:
        channels = 3;
        return 1;
    case eZozDouble4:
        channels = 4;
        return 2;
    case eZozDouble4x4:
        channels = 16;
        return 3;
    default:
        channels = 1;
        return -1;
    }
}

// A match on either the data type or the short node name is enough, and the tests run in order, so
// a quaternion-typed property on a node named "R" gives 2, not 4. The name must not be null and is
// expected in its mapped form, "T" rather than "Lcl Translation".
int CurveNodeLegacyLayerType(const ZozDataType& type, const char* nodeName)
{
    if (type == ZozLocalTranslationDT || std::strcmp(nodeName, "T") == 0)
        return 1;
    if (type == ZozLocalRotationDT || std::strcmp(nodeName, "R") == 0)
        return 2;
    if (type == ZozLocalQuaternionDT)
        return 4;
    if (type == ZozLocalScalingDT || std::strcmp(nodeName, "S") == 0)
        return 3;
    return 0;
}

// An invalid channel gives null, so callers can pass the result of GetChannel unchecked. Curves
// after the first are not looked at.
ZozAnimCurve* CurveNodeFirstCurve(const ZozProperty& channel)
{
    return channel.IsValid() ? channel.GetSrcObject<ZozAnimCurve>(0) : nullptr;
}

} // namespace

ZozAnimCurveNode::ZozAnimCurveNode(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozAnimCurveNode::~ZozAnimCurveNode() = default;

void ZozAnimCurveNode::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
}

void ZozAnimCurveNode::ConstructProperties(bool forceSet)
{
    // The base class has to set up its properties first, since the channel compound is declared on
    // this object afterwards.
    ZozObject::ConstructProperties(forceSet);
    // Taken by position from the class template once it holds the compound, as a search by name would find it.
    mChannels = ZozProperty::CreateDeclared(this, ZozCompoundDT, sChannelsPropertyName, nullptr);
}

void ZozAnimCurveNode::Destruct(bool recursive)
{
    // Pointers handed out by GetLastKeyHint end here. Pointer and count are reset together,
    // because the count is what guards each access to the array.
    ZozFree(mLastKeyHints);
    mLastKeyHints = nullptr;
    mLastKeyHintCount = 0;
    ReleaseKFCurveNode();
    ZozObject::Destruct(recursive);
}

ZozObject& ZozAnimCurveNode::Copy(const ZozObject& other)
{
    // An object that fails the test leaves this node unchanged; the static_cast below depends on
    // that test. The key hints and the legacy view are not carried over, as they belong to each
    // node's own curves.
    if (!Copyable(other))
        return *this;
    ZozObject::Copy(other);
    const auto& source = static_cast<const ZozAnimCurveNode&>(other);
    mTypedChannelCount = source.mTypedChannelCount;
    mChannels.CopyValue(source.mChannels);
    mQuaternionInterpolation = source.mQuaternionInterpolation;
    return *this;
}

bool ZozAnimCurveNode::ConnectNotify(const ZozConnectEvent& event)
{
    // Only a finished connect or disconnect at this node's root, from another property, flushes that property;
    // the scene is looked for only then, as most notifications a node hears are of other kinds.
    if ((event.mType == ZozConnectEvent::eConnected || event.mType == ZozConnectEvent::eDisconnected) && event.mSrc &&
        event.mDst) {
        ZozProperty* flushed = nullptr;
        // The root may be either end of the connection, and the property at the other end is the
        // one whose cached evaluation is dropped. When both ends are this root, neither branch
        // matches and nothing is flushed.
        if (*event.mSrc == mRootProperty && *event.mDst != mRootProperty)
            flushed = event.mDst;
        else if (*event.mDst == mRootProperty && *event.mSrc != mRootProperty)
            flushed = event.mSrc;
        ZozScene* scene = flushed ? GetScene() : nullptr;
        if (ZozAnimEvaluator* evaluator = scene ? scene->GetAnimationEvaluator() : nullptr)
            evaluator->Flush(*flushed);
    }
    return ZozObject::ConnectNotify(event);
}

// ---- creation and names

const char* ZozAnimCurveNode::CurveNodeNameFrom(const char* name)
{
    // The result is either a literal or the argument itself, so it may live no longer than the
    // name passed in. CreateTypedCurveNode and Find copy it into a string for that reason.
    if (!name)
        return "";
    // Readers ask this of every property of an object: most names are none of the three, as their first letter
    // shows.
    if (name[0] != 'L')
        return name;
    if (std::strcmp(name, "Lcl Translation") == 0)
        return "T";
    if (std::strcmp(name, "Lcl Rotation") == 0)
        return "R";
    if (std::strcmp(name, "Lcl Scaling") == 0)
        return "S";
    return name;
}

// An eZozDouble3 property named "Lcl Translation" with the value (1, 2, 3) selects row 1 and three
// channels. The node is named "T", gets layer type 1, and receives the channels "X" = 1, "Y" = 2
// and "Z" = 3. Connecting the node to the property and to a layer is left to the caller.
ZozAnimCurveNode* ZozAnimCurveNode::CreateTypedCurveNode(ZozProperty& property, ZozScene* scene)
{
    if (!scene || !property.IsValid())
        return nullptr;
    ZozDataType dataType = property.GetPropertyDataType();
    int channels = 1;
    int row = CurveNodeLayoutRow(dataType.GetType(), channels);
    // The name is copied: the property's own may be the channel name below, in the node's own page.
    ZozString name(CurveNodeNameFrom(property.GetNameAsCStr()));
    if (!scene->GetZozManager())
        return nullptr;
    ZozAnimCurveNode* node = Create(static_cast<ZozObject*>(scene), name.Buffer());
    if (!node)
        return nullptr;
    node->mLayerType = CurveNodeLegacyLayerType(dataType, name.Buffer());
    if (row >= 0) {
        // Sixteen entries cover the largest layout, and starting at zero gives a defined channel
        // value for any component that Get does not write.
        double values[16] = {};
        property.Get(values, dataType.GetType());
        for (int i = 0; i < channels; ++i) {
            ZozProperty channel =
                ZozProperty::Create(node->mChannels, ZozDoubleDT, sMultiComponentChannelName[row][i], "");
            channel.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
            channel.Set(values[i]);
        }
    } else {
        // A single channel keeps the property's own data type and its unmapped name, so the value
        // is copied as it is instead of passing through doubles.
        ZozProperty channel = ZozProperty::Create(node->mChannels, dataType, property.GetNameAsCStr(), "");
        channel.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        channel.CopyValue(property);
    }
    // ResetChannels later uses this number as the count of channels to keep. It is at most 16, so
    // it fits the unsigned char.
    node->mTypedChannelCount = (unsigned char)channels;
    return node;
}

// ---- channels

unsigned int ZozAnimCurveNode::GetChannelsCount() const
{
    // Only direct children count as channels. Each call walks the list, which is why the loops
    // below fetch the count once and keep it.
    unsigned int count = 0;
    for (ZozPropertyHandle child = mChannels.GetPropertyHandle().GetChild(); child.Valid(); child = child.GetSibling())
        ++count;
    return count;
}

ZozProperty ZozAnimCurveNode::GetChannel(unsigned int index) const
{
    // An index past the last channel falls out of the loop and yields an invalid property, which
    // callers test with IsValid.
    unsigned int i = 0;
    for (ZozPropertyHandle child = mChannels.GetPropertyHandle().GetChild(); child.Valid();
         child = child.GetSibling(), ++i)
        if (i == index)
            return ZozProperty(child);
    return ZozProperty();
}

ZozProperty ZozAnimCurveNode::GetChannel(const char* name) const
{
    // The u suffix selects the index overload; a plain 0 would be ambiguous between unsigned int
    // and const char*.
    if (!name)
        return GetChannel(0u);
    if (!*name)
        return ZozProperty();
    for (ZozPropertyHandle child = mChannels.GetPropertyHandle().GetChild(); child.Valid(); child = child.GetSibling())
        if (std::strcmp(ZozProperty(child).GetNameAsCStr(), name) == 0)
            return ZozProperty(child);
    return ZozProperty();
}

int ZozAnimCurveNode::GetChannelIndex(const char* name) const
{
    // The 0 returned here does not prove that a channel exists: a node without channels gives it
    // too. GetChannel differs for an empty name, where it returns an invalid property.
    if (!name || !*name)
        return 0;
    int i = 0;
    for (ZozPropertyHandle child = mChannels.GetPropertyHandle().GetChild(); child.Valid();
         child = child.GetSibling(), ++i)
        if (std::strcmp(ZozProperty(child).GetNameAsCStr(), name) == 0)
            return i;
    return -1;
}

ZozString ZozAnimCurveNode::GetChannelName(int index) const
{
    if (index < 0 || unsigned(index) >= GetChannelsCount())
        return ZozString("");
    return GetChannel(unsigned(index)).GetName();
}

void ZozAnimCurveNode::ResetChannels()
{
    // Removal goes from the end, so the typed channels, created first, keep their positions. With
    // 3 typed channels out of 5, index 4 goes first and then index 3. The break stops the loop
    // from spinning forever on a channel that refuses to be destroyed.
    while (GetChannelsCount() > mTypedChannelCount) {
        ZozProperty last = GetChannel(GetChannelsCount() - 1);
        if (!last.Destroy())
            break;
    }
}

// ---- lookups and curves

ZozAnimCurveNode* ZozAnimCurveNode::Find(const char* name)
{
    // A null name maps to the empty string and so finds nothing. GetCurve and GetCurveCount rely
    // on this: their default null name makes them work on this node.
    ZozString mapped(CurveNodeNameFrom(name));
    if (mapped.IsEmpty())
        return nullptr;
    if (std::strncmp(mapped.Buffer(), GetName(), std::strlen(GetName())) == 0)
        return this;
    return Find(this, mapped);
}

// Searches depth first, the node itself before its source nodes, and returns the first hit. Both
// names are mapped before comparison, so "Lcl Rotation" and "R" match either way round. No record
// of visited nodes is kept, so the links between nodes must not form a loop.
ZozAnimCurveNode* ZozAnimCurveNode::Find(ZozAnimCurveNode* node, const ZozString& name)
{
    if (!node)
        return nullptr;
    if (std::strcmp(CurveNodeNameFrom(node->GetName()), CurveNodeNameFrom(name.Buffer())) == 0)
        return node;
    int count = node->mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>();
    for (int i = 0; i < count; ++i)
        if (ZozAnimCurveNode* hit = Find(node->mRootProperty.GetSrcObject<ZozAnimCurveNode>(i), name))
            return hit;
    return nullptr;
}

int ZozAnimCurveNode::GetCurveCount(unsigned int channel, const char* nodeName)
{
    // A name that finds no node falls back to this node instead of giving 0, as it does in
    // GetCurve. CreateCurve has no such fallback.
    ZozAnimCurveNode* node = Find(nodeName);
    ZozProperty property = (node ? node : this)->GetChannel(channel);
    return property.IsValid() ? property.GetSrcObjectCount<ZozAnimCurve>() : 0;
}

ZozAnimCurve* ZozAnimCurveNode::GetCurve(unsigned int channel, unsigned int index, const char* nodeName)
{
    ZozAnimCurveNode* node = Find(nodeName);
    return GetCurve(channel, index, node ? node : this);
}

ZozAnimCurve* ZozAnimCurveNode::GetCurve(unsigned int channel, unsigned int index, ZozAnimCurveNode* node)
{
    if (!node)
        return nullptr;
    ZozProperty property = node->GetChannel(channel);
    if (!property.IsValid() || index >= unsigned(property.GetSrcObjectCount<ZozAnimCurve>()))
        return nullptr;
    return property.GetSrcObject<ZozAnimCurve>(int(index));
}

bool ZozAnimCurveNode::ConnectToChannel(ZozProperty& channel, ZozAnimCurve* curve, bool inFront)
{
    if (!curve || !channel.IsValid())
        return false;
    if (!inFront)
        return channel.ConnectSrcObject(curve);
    // Connecting appends, so putting a curve in front means detaching every source, connecting the
    // curve and reattaching the others in their old order: sources A, B with a new C become C, A,
    // B. Being first matters because evaluation reads only the first curve.
    ZozArray<ZozObject*> sources;
    while (channel.GetSrcObjectCount() > 0) {
        ZozObject* source = channel.GetSrcObject(0);
        sources.Add(source);
        // A source that cannot be disconnected would stay at index 0 and keep the loop from
        // ending.
        if (!channel.DisconnectSrcObject(source))
            break;
    }
    bool result = channel.ConnectSrcObject(curve);
    for (int i = 0; i < sources.GetCount(); ++i)
        channel.ConnectSrcObject(sources[i]);
    // Reports the connection of the new curve only, not that of the reattached sources.
    return result;
}

bool ZozAnimCurveNode::ConnectToChannel(ZozAnimCurve* curve, const char* channelName, bool inFront)
{
    ZozProperty channel = GetChannel(channelName);
    return ConnectToChannel(channel, curve, inFront);
}

bool ZozAnimCurveNode::ConnectToChannel(ZozAnimCurve* curve, unsigned int channel, bool inFront)
{
    ZozProperty property = GetChannel(channel);
    return ConnectToChannel(property, curve, inFront);
}

bool ZozAnimCurveNode::DisconnectFromChannel(ZozAnimCurve* curve, unsigned int channel)
{
    if (!curve || channel >= GetChannelsCount())
        return false;
    return GetChannel(channel).DisconnectSrcObject(curve);
}

// The curve is created in the scene of the object the method is called on; the node argument is
// only checked for null. The channel's value is read as a float and handed to the curve's engine,
// so a curve without keys starts from what the channel held. Curves of another class have no such
// engine and are left as created.
ZozAnimCurve* ZozAnimCurveNode::CreateCurveOn(ZozAnimCurveNode* node, ZozProperty channel)
{
    if (!node || !channel.IsValid())
        return nullptr;
    ZozAnimCurve* curve = ZozAnimCurve::Create(GetScene(), "");
    if (!curve)
        return nullptr;
    channel.ConnectSrcObject(curve);
    float value = channel.Get<float>();
    if (auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(curve)) {
        if (KFCurve* engine = keyed->GetKFCurve())
            engine->SetValue(value);
    }
    return curve;
}

ZozAnimCurve* ZozAnimCurveNode::CreateCurve(const char* nodeName, const char* channelName)
{
    // Creating needs an explicit node name, so a curve is never put on this node by default. A
    // null channel name still means the first channel, while an empty one gives null.
    if (!nodeName || !*nodeName)
        return nullptr;
    ZozAnimCurveNode* node = Find(nodeName);
    return node ? CreateCurveOn(node, node->GetChannel(channelName)) : nullptr;
}

ZozAnimCurve* ZozAnimCurveNode::CreateCurve(const char* nodeName, unsigned int channel)
{
    if (!nodeName || !*nodeName)
        return nullptr;
    ZozAnimCurveNode* node = Find(nodeName);
    return node ? CreateCurveOn(node, node->GetChannel(channel)) : nullptr;
}

// ---- state

bool ZozAnimCurveNode::IsComposite() const
{
    // A composite node only groups other nodes: it has source nodes, but neither curves on its
    // root nor channels of its own.
    return mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>() > 0 &&
           mRootProperty.GetSrcObjectCount<ZozAnimCurve>() == 0 && GetChannelsCount() == 0;
}

// Animated means that the first curve of some channel has at least one key; a connected curve
// without keys does not count. With recurse the source nodes are asked first and the node's own
// channels after them, and both loops stop at the first hit.
bool ZozAnimCurveNode::IsAnimated(bool recurse) const
{
    bool animated = false;
    if (recurse) {
        int count = mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>();
        for (int i = 0; i < count && !animated; ++i)
            animated = mRootProperty.GetSrcObject<ZozAnimCurveNode>(i)->IsAnimated(true);
    } else if (IsComposite()) {
        return false;
    }
    unsigned int channels = GetChannelsCount();
    for (unsigned int i = 0; i < channels && !animated; ++i)
        if (ZozAnimCurve* curve = CurveNodeFirstCurve(GetChannel(i)))
            animated = curve->KeyGetCount() > 0;
    return animated;
}

bool ZozAnimCurveNode::GetAnimationInterval(ZozTimeSpan& span) const
{
    bool any = false;
    int count = mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>();
    // The call stands left of the || so that it runs for every source node. The other way round,
    // the first hit would short-circuit the rest and their intervals would be missing from the
    // span.
    for (int i = 0; i < count; ++i)
        any = mRootProperty.GetSrcObject<ZozAnimCurveNode>(i)->GetAnimationInterval(span) || any;
    unsigned int channels = GetChannelsCount();
    for (unsigned int i = 0; i < channels; ++i) {
        ZozAnimCurve* curve = CurveNodeFirstCurve(GetChannel(i));
        // A fresh interval per channel keeps one curve's times from leaking into the next. The
        // caller's span is not cleared here, so its starting value matters.
        ZozTimeSpan interval;
        if (curve && curve->GetTimeInterval(interval)) {
            span.UnionAssignment(interval, 1);
            any = true;
        }
    }
    return any;
}

bool ZozAnimCurveNode::EvaluateChannels(ZozAnimCurveNode* node, double* values, unsigned int count, ZozTime time)
{
    // Evaluate takes no array size, so the room is checked here before the call. A count larger
    // than the number of channels is accepted.
    if (!node || !values || node->GetChannelsCount() > count)
        return false;
    node->Evaluate(values, time);
    return true;
}

void ZozAnimCurveNode::AllocateLastKeyHints()
{
    // Counting the channels walks the property tree: only the first evaluation needs it.
    if (mLastKeyHints)
        return;
    // A node without channels allocates nothing and is counted again on the next call. Once
    // allocated, the array is not resized when channels are added, since that could move it under
    // pointers GetLastKeyHint has given out.
    unsigned int channels = GetChannelsCount();
    if (channels > 0) {
        mLastKeyHints = static_cast<int*>(ZozCalloc(channels, sizeof(int)));
        mLastKeyHintCount = mLastKeyHints ? int(channels) : 0;
    }
}

int* ZozAnimCurveNode::GetLastKeyHint(unsigned int channel)
{
    AllocateLastKeyHints();
    return int(channel) < mLastKeyHintCount ? &mLastKeyHints[channel] : nullptr;
}

void ZozAnimCurveNode::Evaluate(double* values, ZozTime time)
{
    if (!values)
        return;
    AllocateLastKeyHints();
    // Any mode other than 0 takes the legacy view for the whole node, and the loop below is
    // skipped.
    if (mQuaternionInterpolation != 0) {
        EvaluateLegacy(values, time);
        return;
    }
    // The array must hold at least GetChannelsCount() values. Walking the siblings once avoids
    // GetChannel(i), which restarts from the first child each time: for 16 channels that would be
    // 1 + 2 + ... + 16 = 136 visits instead of 16.
    unsigned int i = 0;
    for (ZozPropertyHandle child = mChannels.GetPropertyHandle().GetChild(); child.Valid();
         child = child.GetSibling(), ++i) {
        ZozProperty channel(child);
        if (ZozAnimCurve* curve = CurveNodeFirstCurve(channel)) {
            // Channels added after the hints were allocated have no slot, so their curves are
            // evaluated with a null hint.
            int* hint = int(i) < mLastKeyHintCount ? &mLastKeyHints[i] : nullptr;
            values[i] = double(curve->Evaluate(time, hint));
        } else {
            // Without a curve, the value stored on the channel itself is the result.
            values[i] = channel.Get<double>();
        }
    }
}

void ZozAnimCurveNode::SetKFCurveNodeLayerType(ZozProperty& property)
{
    // Only the data type decides here, while CreateTypedCurveNode also goes by the node name. The
    // stored layer type is overwritten in every case, with 0 for other types.
    ZozDataType type = property.GetPropertyDataType();
    if (type == ZozLocalTranslationDT)
        mLayerType = 1;
    else if (type == ZozLocalRotationDT)
        mLayerType = 2;
    else if (type == ZozLocalQuaternionDT)
        mLayerType = 4;
    else if (type == ZozLocalScalingDT)
        mLayerType = 3;
    else
        mLayerType = 0;
}

ZozProperty ZozAnimCurveNode::GetSoleDstProperty() const
{
    // The property criteria admits every listed end that is a property but no object's root; a view kept for it
    // lists the same ends in the same order. A second such end settles the answer.
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    ZozPropertyPage* page = root.GetPage();
    const ZozConnectionPoint* point = page ? page->GetOwnPoint(root.GetId(), nullptr) : nullptr;
    if (!point)
        return ZozProperty();
    const ZozConnectionArray& list = point->GetConnectionList().mDestinations;
    const ZozConnectionPoint* sole = nullptr;
    int found = 0;
    ZozObject* owners[kZozLinkRun];
    ZozLinkEnd ends[kZozLinkRun];
    // Ends are read in runs of at most kZozLinkRun so that the fixed arrays suffice; the last run
    // is cut to what remains. Both loops stop at a second property end, since the answer is then
    // already settled.
    for (int first = 0, count = list.GetCount(); first < count && found < 2; first += kZozLinkRun) {
        const int run = count - first < kZozLinkRun ? count - first : kZozLinkRun;
        ZozReadLinkOwners(list, first, run, owners, ends);
        for (int j = 0; j < run && found < 2; ++j)
            if (ends[j] == ZozLinkEnd::eProperty && found++ == 0)
                sole = list[first + j].mPoint;
    }
    ZozPropertyPage* peerPage = nullptr;
    int peerId = -1;
    // No property end, more than one, or a point that cannot be turned into a page and id all give
    // the same invalid property.
    if (found != 1 || !ZozPropertyConnect::FromConnectionPoint(sole, &peerPage, &peerId))
        return ZozProperty();
    return ZozProperty(ZozPropertyHandle(peerPage, peerId));
}

void ZozAnimCurveNode::SyncKFCurveValue(ZozAnimCurve* curve, double value)
{
    // A null curve also ends here, as dynamic_cast of a null pointer gives null. The engine stores
    // floats, so the double is narrowed below.
    auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(curve);
    if (!keyed)
        return;
    if (KFCurve* engine = keyed->GetKFCurve())
        engine->SetValue(float(value));
}

void ZozAnimCurveNode::ReleaseOwnershipOfKFCurve(int channel)
{
    // Clears only the ownership mark and leaves the engine and the legacy view alone. Without
    // marks, or for a channel outside them, nothing happens.
    if (mOwnedKFCurve && channel >= 0 && channel < mOwnedKFCurveCount)
        mOwnedKFCurve[channel] = 0;
}

// ---- the stacks' curves

void GetAllAnimCurves(ZozAnimStack* stack, ZozArray<ZozAnimCurve*>& curves)
{
    if (!stack)
        return;
    // The list is emptied only after the null check, so a null stack leaves the caller's earlier
    // contents in place.
    curves.Clear();
    int layers = stack->GetMemberCount<ZozAnimLayer>();
    for (int l = 0; l < layers; ++l) {
        ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
        // Only nodes that are members of the layer are visited; a node reachable solely as a
        // source of another node is not descended into.
        int nodes = layer->GetMemberCount<ZozAnimCurveNode>();
        for (int n = 0; n < nodes; ++n) {
            ZozAnimCurveNode* node = layer->GetMember<ZozAnimCurveNode>(n);
            unsigned int channels = node->GetChannelsCount();
            for (unsigned int c = 0; c < channels; ++c) {
                int count = node->GetCurveCount(c);
                for (int k = 0; k < count; ++k)
                    curves.Add(ZozAnimCurveNode::GetCurve(c, unsigned(k), node));
            }
        }
    }
}

void GetAllAnimCurves(ZozObject* object, ZozAnimStack* stack, ZozArray<ZozAnimCurve*>& curves)
{
    if (!object || !stack)
        return;
    curves.Clear();
    int layers = stack->GetMemberCount<ZozAnimLayer>();
    for (int l = 0; l < layers; ++l) {
        ZozAnimLayer* layer = stack->GetMember<ZozAnimLayer>(l);
        ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
        // The walk covers nested properties as well but starts below the root, so the root
        // property itself is not asked for a node. It is repeated for each layer, which orders the
        // result by layer first and by property second.
        for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
            ZozProperty property(h);
            // A property without a curve node in this layer is skipped.
            ZozAnimCurveNode* node = property.GetCurveNode(layer, false);
            if (!node)
                continue;
            unsigned int channels = node->GetChannelsCount();
            for (unsigned int c = 0; c < channels; ++c) {
                int count = node->GetCurveCount(c);
                for (int k = 0; k < count; ++k)
                    curves.Add(ZozAnimCurveNode::GetCurve(c, unsigned(k), node));
            }
        }
    }
}

} // namespace zudavi
