#pragma once
// An animation curve node: ties an animated property to the curves that drive it in one layer. Its channels are
// the children of its compound property "d"; each channel has its curves as sources, and the node is a source
// of the property it animates. For the older file formats and quaternion interpolation it can build a legacy
// view of itself whose curves are the channel curves' own engines.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

class ZozAnimCurve;
class ZozAnimStack;
class ZozScene;
class KFCurveNode;

class ZozAnimCurveNode : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozAnimCurveNode, ZozObject)

public:
    // Channel names by channel layout: two, three, four and sixteen doubles; "-" beyond a row's channels.
    static const char* sMultiComponentChannelName[4][16];
    static const char* sChannelsPropertyName;

    // The node for an animatable property, named after it and with one channel per component holding the
    // property's value; neither connected to the property nor to a layer. Null without scene or for an invalid
    // property.
    static ZozAnimCurveNode* CreateTypedCurveNode(ZozProperty& property, ZozScene* scene);
    // "Lcl Translation" "T", "Lcl Rotation" "R", "Lcl Scaling" "S", null "", any other name itself.
    static const char* CurveNodeNameFrom(const char* name);
    // False for a null node or array, or a node of more channels than count.
    static bool EvaluateChannels(ZozAnimCurveNode* node, double* values, unsigned int count, ZozTime time);

    unsigned int GetChannelsCount() const;
    ZozProperty GetChannel(unsigned int index) const;
    // Null: the first channel; "": an invalid property.
    ZozProperty GetChannel(const char* name) const;
    // 0 for a null or empty name; -1 when absent.
    int GetChannelIndex(const char* name) const;
    ZozString GetChannelName(int index) const;
    // Keeps the typed channels and destroys the later ones.
    void ResetChannels();

    ZozAnimCurveNode* Find(const char* name);
    static ZozAnimCurveNode* Find(ZozAnimCurveNode* node, const ZozString& name);

    int GetCurveCount(unsigned int channel, const char* nodeName = nullptr);
    ZozAnimCurve* GetCurve(unsigned int channel, unsigned int index = 0, const char* nodeName = nullptr);
    static ZozAnimCurve* GetCurve(unsigned int channel, unsigned int index, ZozAnimCurveNode* node);
    bool ConnectToChannel(ZozAnimCurve* curve, const char* channelName, bool inFront = false);
    bool ConnectToChannel(ZozAnimCurve* curve, unsigned int channel, bool inFront = false);
    static bool ConnectToChannel(ZozProperty& channel, ZozAnimCurve* curve, bool inFront = false);
    bool DisconnectFromChannel(ZozAnimCurve* curve, unsigned int channel);
    // A new curve in the node's scene on the channel of the named node, valued like the channel.
    ZozAnimCurve* CreateCurve(const char* nodeName, const char* channelName);
    ZozAnimCurve* CreateCurve(const char* nodeName, unsigned int channel = 0);

    bool IsComposite() const;
    bool IsAnimated(bool recurse = false) const;
    // Widens the span by the intervals of the curves and of the child nodes; true when any contributed.
    bool GetAnimationInterval(ZozTimeSpan& span) const;
    // One double per channel.
    void Evaluate(double* values, ZozTime time);
    // The search hint Evaluate passes to the channel's curve (allocated, one per channel, on first use); null
    // for a channel added after that. Stable until the node is destructed, so an evaluator that walks the
    // channels itself can keep it.
    int* GetLastKeyHint(unsigned int channel);

    // The legacy view; owned by the node while it exists.
    KFCurveNode* GetKFCurveNode(bool noCreate = false);
    KFCurveNode* ReleaseKFCurveNode();
    void SetKFCurveNodeLayerType(ZozProperty& property);
    // GetDstProperty(0) of the root when GetDstPropertyCount() is 1, else an invalid property: the root's listed
    // destinations read once, without a query, for a pass over every node of a loaded scene.
    ZozProperty GetSoleDstProperty() const;
    int GetKFCurveNodeLayerType() const { return mLayerType; }
    // 0 to 4; false, changing nothing, above.
    bool SetQuaternionInterpolation(unsigned short mode);
    unsigned short GetQuaternionInterpolation() const { return mQuaternionInterpolation; }
    unsigned int SyncChannelsWithKFCurve();
    static void SyncKFCurveValue(ZozAnimCurve* curve, double value);
    void ReleaseOwnershipOfKFCurve(int channel);

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
    bool ConnectNotify(const ZozConnectEvent& event) override;

    ZozProperty mChannels;

protected:
    ZozAnimCurveNode(ZozManager& manager, const char* name);
    ~ZozAnimCurveNode() override;

private:
    void AllocateLastKeyHints();
    void ResetKFCurveNode();
    // Writes the values through the legacy view, built when missing; nothing when it cannot be built.
    void EvaluateLegacy(double* values, ZozTime time);
    ZozAnimCurve* CreateCurveOn(ZozAnimCurveNode* node, ZozProperty channel);

    unsigned char mTypedChannelCount = 0;
    KFCurveNode* mKFCurveNode = nullptr;
    // One byte per channel: 1 where the legacy view holds an engine the node made for it.
    unsigned char* mOwnedKFCurve = nullptr;
    int mOwnedKFCurveCount = 0;
    int mLayerType = 0;
    unsigned short mQuaternionInterpolation = 0;
    int* mLastKeyHints = nullptr;
    int mLastKeyHintCount = 0;
};

// A curve node acts, besides what every object does, only once a connect or disconnect is done.
template <>
struct ZozConnectNotifySteps<ZozAnimCurveNode>
    : std::integral_constant<uint32_t, ZozConnectNotifyType(ZozConnectEvent::eConnected) |
                                           ZozConnectNotifyType(ZozConnectEvent::eDisconnected) |
                                           ZozConnectNotifyStepsOf<ZozAnimCurveNode::ParentClass>()>
{
};

// Every curve of every channel of every curve node of the stack's layers, in order; a curve on several
// channels once per connection.
void GetAllAnimCurves(ZozAnimStack* stack, ZozArray<ZozAnimCurve*>& curves);
// The same for the curve nodes of the object's properties.
void GetAllAnimCurves(ZozObject* object, ZozAnimStack* stack, ZozArray<ZozAnimCurve*>& curves);

} // namespace zudavi
