// The "Takes" section, the "GlobalSettings" record and the password of a ZOZ 7 write.

#include <cstring>
#include <string>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Stops at the first layer that owns a curve node. A null layer is passed over, and a node counts
// even if it holds no keys, since only the member count is asked.
bool Zoz7StackHasCurveNodes(ZozAnimStack& stack)
{
    for (int l = 0, layers = stack.GetMemberCount<ZozAnimLayer>(); l < layers; ++l) {
        ZozAnimLayer* layer = stack.GetMember<ZozAnimLayer>(l);
        if (layer && layer->GetMemberCount<ZozAnimCurveNode>() > 0)
            return true;
    }
    return false;
}

// The interval is passed by reference from node to node, so each call to GetAnimationInterval
// builds on the result of the one before it. A null layer counts as zero nodes, which keeps the
// inner loop from touching it.
void Zoz7WidenByCurveNodes(ZozAnimStack& stack, ZozTimeSpan& interval)
{
    for (int l = 0, layers = stack.GetMemberCount<ZozAnimLayer>(); l < layers; ++l) {
        ZozAnimLayer* layer = stack.GetMember<ZozAnimLayer>(l);
        for (int c = 0, count = layer ? layer->GetMemberCount<ZozAnimCurveNode>() : 0; c < count; ++c)
            if (ZozAnimCurveNode* curveNode = layer->GetMember<ZozAnimCurveNode>(c))
                curveNode->GetAnimationInterval(interval);
    }
}

} // namespace

void ZozWriterZoz7_Impl::WritePassword()
{
    ZozWriteSettingsPassword(mIO, mIOSettings);
}

void ZozWriterZoz7_Impl::WriteGlobalSettings(ZozGlobalSettings& settings)
{
    mIO->FieldWriteBegin("GlobalSettings");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 1000);
    ProgressStep(settings.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(settings));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

bool ZozWriterZoz7_Impl::WriteGlobalSettings(ZozDocument* document)
{
    // A document that is not a scene, or a scene without settings, writes nothing and still
    // returns true, so the result does not tell whether a record went out.
    if (document && document->GetRuntimeClassId().Is(ZozScene::ClassId))
        if (ZozGlobalSettings* settings = static_cast<ZozScene*>(document)->GetGlobalSettings())
            WriteGlobalSettings(*settings);
    return true;
}

void ZozWriterZoz7_Impl::WriteTakes(ZozDocument* document)
{
    if (!document || !document->GetRuntimeClassId().Is(ZozScene::ClassId))
        return;
    ZozScene& scene = *static_cast<ZozScene*>(document);
    ZozTimeSpan timelineDefault;
    if (const ZozGlobalSettings* settings = scene.GetGlobalSettings())
        settings->GetTimelineDefaultTimeSpan(timelineDefault);
    const int stackCount = document->mRootProperty.GetSrcObjectCount<ZozAnimStack>();

    ZozArray<bool> animated;
    // An entry is added for null and "Default" stacks as well, so that animated[i] in the second
    // loop speaks of the same stack as index i there. The null test comes first because the name
    // is read next.
    for (int i = 0; i < stackCount; ++i) {
        ZozAnimStack* stack = document->mRootProperty.GetSrcObject<ZozAnimStack>(i);
        animated.Add(stack && std::strcmp(stack->GetName(), "Default") != 0 && Zoz7StackHasCurveNodes(*stack));
    }
    // One interval for the whole section: each animated stack widens what the earlier ones gathered.
    ZozTimeSpan interval{ZozTime(ZozTime::sInfinite), ZozTime(ZozTime::sMinusInfinite)};

    mIO->WriteComments("Takes section");
    mIO->WriteComments("----------------------------------------------------");
    mIO->WriteComments("");
    mIO->FieldWriteBegin("Takes");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteS("Current", document->ActiveAnimStackName.Get());
    ZozDocumentInfo* info = document->GetDocumentInfo();
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
    for (int i = 0; i < stackCount; ++i) {
        ZozAnimStack* stack = document->mRootProperty.GetSrcObject<ZozAnimStack>(i);
        if (!stack || std::strcmp(stack->GetName(), "Default") == 0)
            continue;
        // The interval lives across iterations, so the order of the stacks matters: a stack
        // without curve nodes replaces the gathered span with the timeline default, and a later
        // animated stack goes on from that.
        if (animated[i])
            Zoz7WidenByCurveNodes(*stack, interval);
        else
            interval = timelineDefault;
        mIO->FieldWriteBegin("Take");
        mIO->FieldWriteS(stack->GetName());
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("FileName", ZozTakeFileName(stack->GetName(), false));
        // The section begins with an infinite start and a minus infinite stop, so the span is
        // still reversed if the curve nodes supplied nothing. Zero to one second is then used, and
        // it stays in place for the stacks that follow.
        if (interval.GetStop() < interval.GetStart()) {
            ZozTime second;
            second.SetTime(0, 0, 1, 0, 0, ZozTime::eDefaultMode);
            interval.Set(ZozTime(0), second);
        }
        // The gathered span stands in only if both ends are still default. With just LocalStart
        // changed, the stack's own pair is written, its default stop included. The reference span
        // below follows the same rule.
        const bool localDefault =
            ZozProperty::HasDefaultValue(stack->LocalStart) && ZozProperty::HasDefaultValue(stack->LocalStop);
        mIO->FieldWriteTS("LocalTime", localDefault ? interval : stack->GetLocalTimeSpan());
        const bool referenceDefault =
            ZozProperty::HasDefaultValue(stack->ReferenceStart) && ZozProperty::HasDefaultValue(stack->ReferenceStop);
        mIO->FieldWriteTS("ReferenceTime", referenceDefault ? interval : stack->GetReferenceTimeSpan());
        const ZozString description = stack->Description.Get();
        if (!description.IsEmpty())
            mIO->FieldWriteS("Comments", description);
        // The thumbnail belongs to the document, so each take written repeats it inside its own
        // block.
        if (thumbnail)
            WriteThumbnail(thumbnail);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

} // namespace zudavi
