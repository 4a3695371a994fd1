// "AnimationStack", "AnimationLayer", "AudioLayer", "AnimationCurveNode" and "AnimationCurve" records of a ZOZ
// 7 write.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// Writes stacks, layers, audio layers, curve nodes and curves as records built around one shared
// helper. The helper writes the header, opens the block and writes the properties, and on success
// it leaves block and record open, so the caller can add its own data before closing both. A stack
// may add the scene thumbnail and a curve adds its keys. Curves for the 2011 form are checked for
// progressive clamp keys first, and where one is found a converted copy is stored in place of the
// scene's curve.
constexpr unsigned kZoz7ProgressiveClamp = 0x6000;

// Both bits of the mask must be set: a mode holding 0x2000 or 0x4000 alone gives false, one
// holding 0x6000 gives true.
bool Zoz7IsProgressiveClamp(const ZozAnimCurve& curve, int key)
{
    return (unsigned(curve.KeyGetTangentMode(key, true)) & kZoz7ProgressiveClamp) == kZoz7ProgressiveClamp;
}

} // namespace

// A true return leaves the block and the record open, and the caller must write the block end and
// then the record end. After false the caller must write neither, since any record end that is due
// has been written here.
template <class T> static bool Zoz7WritePropertiesOnlyRecord(ZozWriterZoz7_Impl& writer, T& object, const char* type)
{
    if (!writer.WriteObjectHeaderAndReferenceIfAny(object, type)) {
        if (object.GetTypeName())
            writer.mIO->FieldWriteEnd();
        return false;
    }
    writer.mIO->FieldWriteBlockBegin();
    writer.ProgressStep(object.GetName());
    writer.WriteObjectProperties(static_cast<ZozObject&>(object));
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozAnimStack& stack)
{
    if (!Zoz7WritePropertiesOnlyRecord(*this, stack, "AnimationStack"))
        return true;
    // Versions up to 2014 keep the scene thumbnail inside each stack.
    const int version = ExportVersion();
    ZozDocumentInfo* info = mTargetScene ? mTargetScene->GetDocumentInfo() : nullptr;
    ZozThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
    // The value -1 is tested by itself because it would otherwise pass the upper limit: 201400
    // gets the thumbnail, 201500 and -1 do not.
    if (version != -1 && version <= 201400 && thumbnail) {
        ProgressStep(thumbnail->GetName());
        WriteObjectProperties(static_cast<ZozObject&>(*thumbnail));
        WriteThumbnail(thumbnail);
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozAnimLayer& layer)
{
    if (Zoz7WritePropertiesOnlyRecord(*this, layer, "AnimationLayer")) {
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozAudioLayer& layer)
{
    if (Zoz7WritePropertiesOnlyRecord(*this, layer, "AudioLayer")) {
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozAnimCurveNode& curveNode)
{
    if (Zoz7WritePropertiesOnlyRecord(*this, curveNode, "AnimationCurveNode")) {
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozAnimCurve& curve)
{
    const int keyCount = curve.KeyGetCount();
    // This has to come before the header, so that a curve without keys leaves nothing in the file;
    // it still counts as success.
    if (keyCount == 0)
        return true;
    if (!Zoz7WritePropertiesOnlyRecord(*this, curve, "AnimationCurve"))
        return true;
    if (ExportVersion() != 201100) {
        curve.Store(mIO, false);
    } else {
        int first = 0;
        // Stops at the first progressive clamp key. With five keys and the first such key at index
        // 3, first becomes 3 and a copy is made; if it reaches 5 there is none and the curve is
        // stored directly.
        while (first < keyCount && !Zoz7IsProgressiveClamp(curve, first))
            ++first;
        if (first == keyCount) {
            curve.Store(mIO, true);
        } else {
            // The oldest key form has no progressive clamp: a copy carries those keys as user tangents with the
            // slopes the scene's curve evaluates there, and the scene's curve stays as it is.
            ZozAnimCurve* copy = curve.GetScene() ? ZozAnimCurve::Create(curve.GetScene(), curve.GetName())
                                                  : ZozAnimCurve::Create(curve.GetZozManager(), curve.GetName());
            if (copy) {
                ZozOwnedDestroyable<ZozAnimCurve> owned(copy);
                copy->CopyFrom(curve, true);
                copy->KeyModifyBegin();
                // Keys before first are already known to have no progressive clamp, so the loop
                // can start there.
                for (int i = first; i < copy->KeyGetCount(); ++i) {
                    if (!Zoz7IsProgressiveClamp(*copy, i))
                        continue;
                    const ZozTime time = copy->KeyGetTime(i);
                    copy->KeySetTangentMode(i, ZozAnimCurveDef::eTangentUser);
                    // The slopes come from the scene's curve, not the copy, because the copy's
                    // tangents are being changed as the loop runs.
                    copy->KeySetLeftDerivative(i, curve.EvaluateLeftDerivative(time));
                    copy->KeySetRightDerivative(i, curve.EvaluateRightDerivative(time));
                }
                copy->KeyModifyEnd();
                copy->Store(mIO, true);
            }
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
