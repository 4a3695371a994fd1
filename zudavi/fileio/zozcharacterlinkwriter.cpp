// The character link records shared by the ZOZ writers.

#include "zudavi/fileio/zozcharacterlinkwriter.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// An invalid mirror leaves the member as it is, so a link without properties is written from its
// own values.
void CharacterLinkRefresh(const ZozProperty& mirror, ZozVector4& value)
{
    if (!mirror.IsValid())
        return;
    const ZozDouble3 read = mirror.Get<ZozDouble3>();
    value = ZozVector4(read[0], read[1], read[2], 1.0);
}

void CharacterLinkWrite3(ZozIO& io, const char* name, const double* values)
{
    // The three numbers share one record in x, y, z order, the layout that the reader's
    // CharacterLinkRead3 expects.
    io.FieldWriteBegin(name);
    for (int c = 0; c < 3; ++c)
        io.FieldWriteD(values[c]);
    io.FieldWriteEnd();
}

} // namespace

bool ZozCharacterLinkIsWritten(const ZozCharacterLink& link, const ZozScene& scene)
{
    // The node has to belong to this very scene. A node of another scene counts as unset, unless
    // the link has a template name.
    return (link.mNode && link.mNode->GetScene() == &scene) || !link.mTemplateName.IsEmpty();
}

void ZozCharacterLinkRefreshOffsets(ZozCharacterLink& link)
{
    // Call this before writing the offsets, because ZozWriteCharacterLinkOffset writes the vector
    // it is given and does not look at the properties.
    CharacterLinkRefresh(link.mOffsetTProperty, link.mOffsetT);
    CharacterLinkRefresh(link.mOffsetRProperty, link.mOffsetR);
    CharacterLinkRefresh(link.mOffsetSProperty, link.mOffsetS);
    CharacterLinkRefresh(link.mParentROffsetProperty, link.mParentROffset);
}

void ZozWriteCharacterLinkOffset(ZozIO& io, const char* x, const char* y, const char* z, const ZozVector4& value)
{
    io.FieldWriteD(x, value.mData[0]);
    io.FieldWriteD(y, value.mData[1]);
    io.FieldWriteD(z, value.mData[2]);
}

void ZozWriteCharacterLinkRotationSpace(ZozIO& io, const ZozCharacterLink& link)
{
    // Written whatever mHasRotationSpace says, so the decision is the caller's. The reader takes
    // the record's presence as that flag, so writing it turns the flag on at the next read.
    io.FieldWriteBegin("ROTATIONSPACE");
    io.FieldWriteBlockBegin();
    CharacterLinkWrite3(io, "PRE", link.mPreRotation.mData);
    CharacterLinkWrite3(io, "POST", link.mPostRotation.mData);
    io.FieldWriteD("AXISLEN", link.mAxisLength);
    io.FieldWriteI("ORDER", link.mRotationOrder);
    const ZozLimits& limits = link.mRotationLimits;
    // The flags are stored as 1 or 0, and the reader takes any nonzero value as active.
    io.FieldWriteI("XMINENABLE", limits.GetMinXActive() ? 1 : 0);
    io.FieldWriteI("YMINENABLE", limits.GetMinYActive() ? 1 : 0);
    io.FieldWriteI("ZMINENABLE", limits.GetMinZActive() ? 1 : 0);
    io.FieldWriteI("XMAXENABLE", limits.GetMaxXActive() ? 1 : 0);
    io.FieldWriteI("YMAXENABLE", limits.GetMaxYActive() ? 1 : 0);
    io.FieldWriteI("ZMAXENABLE", limits.GetMaxZActive() ? 1 : 0);
    // The limits are copied into plain arrays because CharacterLinkWrite3 takes a pointer to three
    // doubles.
    const double minimum[3] = {limits.GetMin()[0], limits.GetMin()[1], limits.GetMin()[2]};
    const double maximum[3] = {limits.GetMax()[0], limits.GetMax()[1], limits.GetMax()[2]};
    CharacterLinkWrite3(io, "MIN", minimum);
    CharacterLinkWrite3(io, "MAX", maximum);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

} // namespace zudavi
