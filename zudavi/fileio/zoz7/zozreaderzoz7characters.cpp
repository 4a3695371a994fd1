// Constraint and character records of a ZOZ 7 read. Every record is looked up by name and has a default, so
// a record that is missing, repeated or short changes only what it names.

#include <cstring>

#include "zudavi/fileio/zoz7/zozreaderzoz7characters.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

namespace {

const char kCharactersConstraintImport[] = "Import|AdvOptGrp|FileFormat|Zoz|Constraint";

bool CharactersEndsWith(const char* text, const char* suffix)
{
    const size_t length = std::strlen(text);
    const size_t tail = std::strlen(suffix);
    return length >= tail && std::strcmp(text + length - tail, suffix) == 0;
}

// Three doubles of the named record, each missing one keeping its default.
void CharactersRead3(ZozIO& io, const char* name, double* values)
{
    if (!io.FieldReadBegin(name))
        return;
    for (int c = 0; c < 3 && io.FieldReadGetRemain() > 0; ++c)
        values[c] = io.FieldReadD();
    io.FieldReadEnd();
}

ZozVector4 CharactersReadOffset(ZozIO& io, const char* x, const char* y, const char* z, double defaultValue)
{
    return ZozVector4(io.FieldReadD(x, defaultValue), io.FieldReadD(y, defaultValue), io.FieldReadD(z, defaultValue),
                      1.0);
}

void CharactersSetMirror(ZozProperty& property, const ZozVector4& value)
{
    if (property.IsValid())
        property.Set(ZozDouble3(value.mData[0], value.mData[1], value.mData[2]));
}

// An older parent constraint keeps its first source's offsets in one record of six values: rotation, then
// translation. Anything but six values is left alone.
void CharactersReadParentOffset(ZozIO& io, ZozConstraint& constraint)
{
    if (io.FieldReadI("Version", 0) != 101 || !io.FieldReadBegin("Offset"))
        return;
    double values[6];
    const bool six = io.FieldReadGetCount() == 6;
    for (int i = 0; six && i < 6; ++i)
        values[i] = io.FieldReadD();
    io.FieldReadEnd();
    if (!six)
        return;
    const ZozPropertyHandle root = constraint.mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        const char* name = handle.GetName();
        if (!CharactersEndsWith(name, ".Offset R"))
            continue;
        ZozProperty rotation(handle);
        rotation.Set(ZozDouble3(values[0], values[1], values[2]));
        ZozString translationName(name, std::strlen(name) - std::strlen(".Offset R"));
        translationName += ".Offset T";
        ZozProperty translation(root.Find(translationName.Buffer(), true));
        if (translation.IsValid())
            translation.Set(ZozDouble3(values[3], values[4], values[5]));
        return;
    }
}

} // namespace

const Zoz7CharacterRecord kZoz7CharacterSlots[5] = {
    {"REFERENCE", ZozCharacter::eCharacterReference},
    {"LEFT_FLOOR", ZozCharacter::eCharacterLeftFloorContact},
    {"RIGHT_FLOOR", ZozCharacter::eCharacterRightFloorContact},
    {"LEFT_HANDFLOOR", ZozCharacter::eCharacterLeftHandFloorContact},
    {"RIGHT_HANDFLOOR", ZozCharacter::eCharacterRightHandFloorContact},
};

const Zoz7CharacterRecord kZoz7CharacterGroups[11] = {
    {"BASE", ZozCharacter::eGroupBase},         {"AUXILIARY", ZozCharacter::eGroupAuxiliary},
    {"SPINE", ZozCharacter::eGroupSpine},       {"NECK", ZozCharacter::eGroupNeck},
    {"ROLL", ZozCharacter::eGroupRoll},         {"SPECIAL", ZozCharacter::eGroupSpecial},
    {"LEFTHAND", ZozCharacter::eGroupLeftHand}, {"RIGHTHAND", ZozCharacter::eGroupRightHand},
    {"LEFTFOOT", ZozCharacter::eGroupLeftFoot}, {"RIGHTFOOT", ZozCharacter::eGroupRightFoot},
    {"PROPS", ZozCharacter::eGroupProps},
};

bool ReadConstraint(ZozReaderZoz7_Impl& reader, ZozConstraint& constraint)
{
    if (!reader.GetImportBool(kCharactersConstraintImport, true))
        return false;
    reader.ReadPropertiesAndFlags(constraint);
    if (constraint.GetConstraintType() == ZozConstraint::eParent)
        CharactersReadParentOffset(*reader.mIO, constraint);
    return true;
}

bool ReadCharacter(ZozReaderZoz7_Impl& reader, ZozCharacter& character)
{
    ZozIO& io = *reader.mIO;
    character.mVersion = io.FieldReadI("Version", 0);
    reader.ReadPropertiesAndFlags(character);
    character.LockXForm.Set(io.FieldReadB("LOCK_XFORM", false));
    character.LockPick.Set(io.FieldReadB("LOCK_PICK", false));
    for (const Zoz7CharacterRecord& record : kZoz7CharacterSlots) {
        if (!io.FieldReadBegin(record.mName))
            continue;
        if (io.FieldReadBlockBegin()) {
            ReadCharacterLink(reader, character, record.mNumber);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (const Zoz7CharacterRecord& record : kZoz7CharacterGroups) {
        if (!io.FieldReadBegin(record.mName))
            continue;
        if (io.FieldReadBlockBegin()) {
            ReadCharacterLinkGroup(reader, character, record.mNumber);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    return true;
}

void ReadCharacterLinkGroup(ZozReaderZoz7_Impl& reader, ZozCharacter& character, int group)
{
    ZozIO& io = *reader.mIO;
    const auto groupId = static_cast<ZozCharacter::EGroupId>(group);
    const int count = io.FieldGetInstanceCount("LINK");
    bool named = false;
    if (count > 0 && io.FieldReadBegin("LINK", 0)) {
        named = io.FieldReadGetRemain() > 0 && !ZozObject::StripPrefix(io.FieldReadS()).IsEmpty();
        io.FieldReadEnd();
    }
    io.FieldReadResetPosition();
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBegin("LINK", i))
            continue;
        int slot = -1;
        if (named) {
            // Each name is searched in the groups up to this one, whatever group the previous name was found in.
            ZozCharacter::EGroupId found = groupId;
            int index = -1;
            const ZozString name(ZozObject::StripPrefix(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : ""));
            if (ZozCharacter::FindCharacterGroupIndexByName(name.Buffer(), true, found, index))
                slot = ZozCharacter::GetCharacterGroupElementByIndex(found, index);
        } else if (i < ZozCharacter::GetCharacterGroupCount(groupId)) {
            slot = ZozCharacter::GetCharacterGroupElementByIndex(groupId, i);
        }
        if (slot >= 0 && io.FieldReadBlockBegin()) {
            ReadCharacterLink(reader, character, slot);
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
}

void ReadCharacterLink(ZozReaderZoz7_Impl& reader, ZozCharacter& character, int slot)
{
    ZozIO& io = *reader.mIO;
    ZozCharacterLink* link = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(slot));
    if (!link)
        return;
    const ZozString name(io.FieldReadS("NAME", ""));
    if (!name.IsEmpty()) {
        link->mTemplateName = name;
        if (link->mTemplateNameProperty.IsValid())
            link->mTemplateNameProperty.Set(name);
    }
    link->mOffsetT = CharactersReadOffset(io, "TOFFSETX", "TOFFSETY", "TOFFSETZ", 0.0);
    link->mOffsetR = CharactersReadOffset(io, "ROFFSETX", "ROFFSETY", "ROFFSETZ", 0.0);
    link->mOffsetS = CharactersReadOffset(io, "SOFFSETX", "SOFFSETY", "SOFFSETZ", 1.0);
    link->mParentROffset = CharactersReadOffset(io, "PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", 0.0);
    CharactersSetMirror(link->mOffsetTProperty, link->mOffsetT);
    CharactersSetMirror(link->mOffsetRProperty, link->mOffsetR);
    CharactersSetMirror(link->mOffsetSProperty, link->mOffsetS);
    CharactersSetMirror(link->mParentROffsetProperty, link->mParentROffset);
    ReadCharacterLinkRotationSpace(reader, *link);
}

void ReadCharacterLinkRotationSpace(ZozReaderZoz7_Impl& reader, ZozCharacterLink& link)
{
    ZozIO& io = *reader.mIO;
    if (!io.FieldReadBegin("ROTATIONSPACE")) {
        link.mHasRotationSpace = false;
        return;
    }
    link.mHasRotationSpace = true;
    if (io.FieldReadBlockBegin()) {
        double pre[3] = {0.0, 0.0, 0.0};
        double post[3] = {0.0, 0.0, 0.0};
        CharactersRead3(io, "PRE", pre);
        CharactersRead3(io, "POST", post);
        link.mPreRotation = ZozVector4(pre[0], pre[1], pre[2], 1.0);
        link.mPostRotation = ZozVector4(post[0], post[1], post[2], 1.0);
        link.mAxisLength = io.FieldReadD("AXISLEN", 0.0);
        link.mRotationOrder = io.FieldReadI("ORDER", 0);
        link.mRotationLimits.SetMinActive(io.FieldReadI("XMINENABLE", 0) != 0, io.FieldReadI("YMINENABLE", 0) != 0,
                                          io.FieldReadI("ZMINENABLE", 0) != 0);
        link.mRotationLimits.SetMaxActive(io.FieldReadI("XMAXENABLE", 0) != 0, io.FieldReadI("YMAXENABLE", 0) != 0,
                                          io.FieldReadI("ZMAXENABLE", 0) != 0);
        double minimum[3] = {0.0, 0.0, 0.0};
        CharactersRead3(io, "MIN", minimum);
        double maximum[3] = {minimum[0], minimum[1], minimum[2]};
        CharactersRead3(io, "MAX", maximum);
        link.mRotationLimits.SetMin(ZozDouble3(minimum[0], minimum[1], minimum[2]));
        link.mRotationLimits.SetMax(ZozDouble3(maximum[0], maximum[1], maximum[2]));
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

} // namespace zudavi
