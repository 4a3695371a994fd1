// The character records shared by the ZOZ readers. Every record is looked up by name and has a default, so a
// record that is missing, repeated or short changes only what it names.

#include "zudavi/fileio/zozcharacterlinkreader.h"

#include <cstring>

#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

namespace {

// Three doubles of the named record, each missing one keeping its value.
void CharacterLinkRead3(ZozIO& io, const char* name, double* values)
{
    // A record holding just 10 and 20, read over zeros, gives 10, 20, 0. An absent record leaves
    // the three values untouched, so callers must fill them beforehand.
    if (!io.FieldReadBegin(name))
        return;
    for (int c = 0; c < 3 && io.FieldReadGetRemain() > 0; ++c)
        values[c] = io.FieldReadD();
    io.FieldReadEnd();
}

ZozVector4 CharacterLinkReadOffset(ZozIO& io, const char* x, const char* y, const char* z, double defaultValue)
{
    // The components come from three separate fields, so one can be missing while the others are
    // read. The fourth component is fixed at 1.
    return ZozVector4(io.FieldReadD(x, defaultValue), io.FieldReadD(y, defaultValue), io.FieldReadD(z, defaultValue),
                      1.0);
}

void CharacterLinkSetMirror(ZozProperty& property, const ZozVector4& value)
{
    if (property.IsValid())
        property.Set(ZozDouble3(value.mData[0], value.mData[1], value.mData[2]));
}

} // namespace

// The array bound is repeated in the header, so a new row means changing both places.
const ZozCharacterRecord kZozCharacterSlots[5] = {
    {"REFERENCE", ZozCharacter::eCharacterReference},
    {"LEFT_FLOOR", ZozCharacter::eCharacterLeftFloorContact},
    {"RIGHT_FLOOR", ZozCharacter::eCharacterRightFloorContact},
    {"LEFT_HANDFLOOR", ZozCharacter::eCharacterLeftHandFloorContact},
    {"RIGHT_HANDFLOOR", ZozCharacter::eCharacterRightHandFloorContact},
};

// The numbers are EGroupId values held as int. ZozReadCharacterLinkGroup takes a group as int and
// casts it back.
const ZozCharacterRecord kZozCharacterGroups[11] = {
    {"BASE", ZozCharacter::eGroupBase},         {"AUXILIARY", ZozCharacter::eGroupAuxiliary},
    {"SPINE", ZozCharacter::eGroupSpine},       {"NECK", ZozCharacter::eGroupNeck},
    {"ROLL", ZozCharacter::eGroupRoll},         {"SPECIAL", ZozCharacter::eGroupSpecial},
    {"LEFTHAND", ZozCharacter::eGroupLeftHand}, {"RIGHTHAND", ZozCharacter::eGroupRightHand},
    {"LEFTFOOT", ZozCharacter::eGroupLeftFoot}, {"RIGHTFOOT", ZozCharacter::eGroupRightFoot},
    {"PROPS", ZozCharacter::eGroupProps},
};

void ZozReadCharacterLinkGroup(ZozIO& io, int group, const std::function<void(int slot)>& readLink)
{
    const auto groupId = static_cast<ZozCharacter::EGroupId>(group);
    const int count = io.FieldGetInstanceCount("LINK");
    bool named = false;
    // Looks into the first record to decide how the whole group is read. If its name is empty once
    // the prefix is stripped, all the records go by position, even when later ones have names.
    if (count > 0 && io.FieldReadBegin("LINK", 0)) {
        named = io.FieldReadGetRemain() > 0 && !ZozObject::StripPrefix(io.FieldReadS()).IsEmpty();
        io.FieldReadEnd();
    }
    // The look at the first record has moved the read position, so it is reset before the records
    // are read from index 0.
    io.FieldReadResetPosition();
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBegin("LINK", i))
            continue;
        int slot = -1;
        if (named) {
            // Each name is searched with the group forced, whatever group the previous name was found in.
            ZozCharacter::EGroupId found = groupId;
            int index = -1;
            const ZozString name(ZozObject::StripPrefix(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : ""));
            if (ZozCharacter::FindCharacterGroupIndexByName(name.Buffer(), true, found, index))
                slot = ZozCharacter::GetCharacterGroupElementByIndex(found, index);
        } else if (i < ZozCharacter::GetCharacterGroupCount(groupId)) {
            // Record i takes element i of the group. In a group of 4 elements, a record at index 4
            // keeps slot -1 and is passed over.
            slot = ZozCharacter::GetCharacterGroupElementByIndex(groupId, i);
        }
        // The block is entered just for a known slot, and readLink must leave it as it found it,
        // since the block and the field are closed here. A name that occurs twice calls readLink
        // twice for the same slot.
        if (slot >= 0 && io.FieldReadBlockBegin()) {
            readLink(slot);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

void ZozReadCharacterLinkFields(ZozIO& io, ZozCharacterLink& link)
{
    const ZozString name(io.FieldReadS("NAME", ""));
    // An empty or missing name keeps the link's present template name, unlike the offsets below,
    // which fall back to their defaults.
    if (!name.IsEmpty()) {
        link.mTemplateName = name;
        if (link.mTemplateNameProperty.IsValid())
            link.mTemplateNameProperty.Set(name);
    }
    link.mOffsetT = CharacterLinkReadOffset(io, "TOFFSETX", "TOFFSETY", "TOFFSETZ", 0.0);
    link.mOffsetR = CharacterLinkReadOffset(io, "ROFFSETX", "ROFFSETY", "ROFFSETZ", 0.0);
    // Scaling defaults to 1, which changes nothing, where the other offsets default to 0.
    link.mOffsetS = CharacterLinkReadOffset(io, "SOFFSETX", "SOFFSETY", "SOFFSETZ", 1.0);
    link.mParentROffset = CharacterLinkReadOffset(io, "PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", 0.0);
    // The properties must follow the members: ZozCharacterLinkRefreshOffsets copies valid
    // properties back into the members, and a stale one would undo what was read here.
    CharacterLinkSetMirror(link.mOffsetTProperty, link.mOffsetT);
    CharacterLinkSetMirror(link.mOffsetRProperty, link.mOffsetR);
    CharacterLinkSetMirror(link.mOffsetSProperty, link.mOffsetS);
    CharacterLinkSetMirror(link.mParentROffsetProperty, link.mParentROffset);
    ZozReadCharacterLinkRotationSpace(io, link);
}

void ZozReadCharacterLinkRotationSpace(ZozIO& io, ZozCharacterLink& link)
{
    if (!io.FieldReadBegin("ROTATIONSPACE")) {
        // Just the flag is cleared. The rotations, order and limits of the link keep whatever they
        // held before.
        link.mHasRotationSpace = false;
        return;
    }
    link.mHasRotationSpace = true;
    if (io.FieldReadBlockBegin()) {
        // Starting from local zeros means that a missing or short record resets its components,
        // and does not keep the link's earlier ones.
        double pre[3] = {0.0, 0.0, 0.0};
        double post[3] = {0.0, 0.0, 0.0};
        CharacterLinkRead3(io, "PRE", pre);
        CharacterLinkRead3(io, "POST", post);
        link.mPreRotation = ZozVector4(pre[0], pre[1], pre[2], 1.0);
        link.mPostRotation = ZozVector4(post[0], post[1], post[2], 1.0);
        link.mAxisLength = io.FieldReadD("AXISLEN", 0.0);
        link.mRotationOrder = io.FieldReadI("ORDER", 0);
        link.mRotationLimits.SetMinActive(io.FieldReadI("XMINENABLE", 0) != 0, io.FieldReadI("YMINENABLE", 0) != 0,
                                          io.FieldReadI("ZMINENABLE", 0) != 0);
        link.mRotationLimits.SetMaxActive(io.FieldReadI("XMAXENABLE", 0) != 0, io.FieldReadI("YMAXENABLE", 0) != 0,
                                          io.FieldReadI("ZMAXENABLE", 0) != 0);
        double minimum[3] = {0.0, 0.0, 0.0};
        CharacterLinkRead3(io, "MIN", minimum);
        // The maximum starts as a copy of the minimum. With a MIN of 10, 20, 30 and no MAX, both
        // limits are 10, 20, 30; a MAX holding just 90 gives 90, 20, 30. MIN therefore has to be
        // read first.
        double maximum[3] = {minimum[0], minimum[1], minimum[2]};
        CharacterLinkRead3(io, "MAX", maximum);
        link.mRotationLimits.SetMin(ZozDouble3(minimum[0], minimum[1], minimum[2]));
        link.mRotationLimits.SetMax(ZozDouble3(maximum[0], maximum[1], maximum[2]));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

bool ZozSetParentConstraintOffsets(ZozConstraint& constraint, const double* values, bool contains)
{
    static const char kRotation[] = ".Offset R";
    const ZozPropertyHandle root = constraint.mRootProperty.GetPropertyHandle();
    // Walks the descendants of the root property and stops at the first match, so later properties
    // with a similar name are not touched.
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        const char* name = handle.GetName();
        const size_t length = std::strlen(name);
        const size_t tail = std::strlen(kRotation);
        const char* at = nullptr;
        // The length test keeps the pointer from falling before the start of a name shorter than
        // the ending. For "Foo.Offset R" the length is 12 and the ending 9, so the match is at 3.
        // With contains, "Foo.Offset Rx" matches at 3 as well.
        if (contains)
            at = std::strstr(name, kRotation);
        else if (length >= tail && std::strcmp(name + length - tail, kRotation) == 0)
            at = name + length - tail;
        if (!at)
            continue;
        ZozProperty rotation(handle);
        rotation.Set(ZozDouble3(values[0], values[1], values[2]));
        // Keeps the part before the match and adds the other ending: the first 3 characters of
        // "Foo.Offset R" give "Foo.Offset T".
        ZozString translationName(name, size_t(at - name));
        translationName += ".Offset T";
        ZozProperty translation(root.Find(translationName.Buffer(), true));
        // A missing translation property is not a failure: the rotation has been set, so the
        // result is still true.
        if (translation.IsValid())
            translation.Set(ZozDouble3(values[3], values[4], values[5]));
        return true;
    }
    return false;
}

} // namespace zudavi
