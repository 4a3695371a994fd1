// Characters of the flat layout ("CHARACTER" records of the main section) with their slot links, solver rows and
// control sets, and the "Constraints" record that lists them. The writer writes every element an older reader
// expects even when its slot is empty; a link's node is named only when it belongs to the scene written.

#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/fileio/zozcharacterlinkwriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Elements of this version and below are the ones every reader of the layout knows.
constexpr int kZoz5WCharacterOldestElement = 4000;
// The control set's groups are the character's in the same order, without the props.
constexpr int kZoz5WCharacterControlSetGroups = 10;

bool Zoz5WCharacterOwnNode(const ZozNode* node, const ZozScene& scene)
{
    return node && node->GetScene() == &scene;
}

// The named field with a block around write.
template <typename Write> void Zoz5WCharacterBlock(ZozIO& io, const char* name, Write write)
{
    io.FieldWriteBegin(name);
    io.FieldWriteBlockBegin();
    write();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

// The elements of a group as "LINK" records valued with the element's name: with full, every element of the
// oldest version and every set one, else only set ones. write gets the slot and whether the element is old.
template <typename IsSet, typename Write>
void Zoz5WCharacterGroup(ZozIO& io, int group, bool full, IsSet isSet, Write write)
{
    const auto groupId = static_cast<ZozCharacter::EGroupId>(group);
    for (int i = 0, count = ZozCharacter::GetCharacterGroupCount(groupId); i < count; ++i) {
        const int slot = ZozCharacter::GetCharacterGroupElementByIndex(groupId, i);
        const bool old = ZozCharacter::GetCharacterGroupVersionByIndex(groupId, i) <= kZoz5WCharacterOldestElement;
        if (full ? !(old || isSet(slot)) : !isSet(slot))
            continue;
        io.FieldWriteBegin("LINK");
        const char* name = ZozCharacter::GetCharacterGroupNameByIndex(groupId, i);
        io.FieldWriteS(name ? name : "");
        io.FieldWriteBlockBegin();
        write(slot, full && old);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
}

// The value of a solver row's property as a double: integers, booleans, doubles, enumerations and one
// component of a three-double; 0 for any other type.
double Zoz5WCharacterValue(const ZozProperty& property, int component)
{
    switch (property.GetPropertyDataType().GetType()) {
    case eZozInt:
    case eZozEnum:
        return double(property.Get<int>());
    case eZozBool:
        return property.Get<bool>() ? 1.0 : 0.0;
    case eZozDouble:
        return property.Get<double>();
    case eZozDouble3:
        return component >= 0 && component <= 2 ? property.Get<ZozDouble3>()[component] : 0.0;
    default:
        return 0.0;
    }
}

} // namespace

bool ZozWriterZoz5::WriteCharacter(ZozScene& scene, int index)
{
    ZozCharacter* character = scene.GetCharacter(index);
    if (!mIO || !character)
        return true;
    ZozIO& io = *mIO;
    io.FieldWriteB("CHARACTERIZE", true);
    // The locks are the editor's state of the moment, not the character's: always written off.
    io.FieldWriteB("LOCK_XFORM", false);
    io.FieldWriteB("LOCK_PICK", false);
    io.FieldWriteS("CONSTRAINT", character->GetNameWithNameSpacePrefix());
    const ZozCharacter::EInputType inputType = character->GetInputType();
    io.FieldWriteI("INPUTOUTPUTTYPE", int(inputType));
    io.FieldWriteI("ACTORINDEX", -1);
    int inputIndex = -1;
    if (inputType == ZozCharacter::eInputCharacter) {
        const ZozObject* input = character->GetInputObject();
        for (int i = 0, count = scene.GetCharacterCount(); i < count && inputIndex < 0; ++i)
            if (input && scene.GetCharacter(i) == input)
                inputIndex = i;
    }
    io.FieldWriteI("CHARACTERINDEX", inputIndex);
    for (const ZozCharacterRecord& record : kZozCharacterSlots)
        Zoz5WCharacterBlock(io, record.mName, [&] { WriteCharacterLink(*character, record.mNumber, scene, true); });
    for (const ZozCharacterRecord& record : kZozCharacterGroups)
        Zoz5WCharacterBlock(io, record.mName,
                            [&] { WriteCharacterLinkGroup(*character, record.mNumber, scene, true); });
    Zoz5WCharacterBlock(io, "FILTERSET", [&] { WriteFilterSet(*character); });
    Zoz5WCharacterBlock(io, "GAMEMODEPARENT",
                        [&] { WriteCharacterLinkGroup(*character, ZozCharacter::eGroupGameModeParent, scene, true); });
    Zoz5WCharacterBlock(io, "MB_CONTROLSET", [&] {
        if (ZozControlSet* controlSet = character->GetControlSet())
            WriteControlSet(*controlSet, scene, true);
    });
    return true;
}

bool ZozWriterZoz5::WriteCharacter(ZozScene& scene)
{
    if (!mIO)
        return true;
    for (int i = 0, count = scene.GetCharacterCount(); i < count; ++i)
        Zoz5WCharacterBlock(*mIO, "CHARACTER", [&] { WriteCharacter(scene, i); });
    return true;
}

bool ZozWriterZoz5::WriteCharacterLink(ZozCharacter& character, int slot, ZozScene& scene, bool full)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    ZozCharacterLink link;
    const bool set = character.GetCharacterLink(static_cast<ZozCharacter::ENodeId>(slot), &link) &&
                     ZozCharacterLinkIsWritten(link, scene);
    if (!set && !full)
        return true;
    if (set) {
        // A node of another scene would name a stranger of the same name when read back.
        if (Zoz5WCharacterOwnNode(link.mNode, scene))
            io.FieldWriteS("MODEL", link.mNode->GetNameWithNameSpacePrefix());
        if (!link.mTemplateName.IsEmpty())
            io.FieldWriteS("NAME", link.mTemplateName);
        ZozCharacterLinkRefreshOffsets(link);
    }
    const ZozVector4 t = set ? link.mOffsetT : ZozVector4(0.0, 0.0, 0.0, 1.0);
    const ZozVector4 r = set ? link.mOffsetR : ZozVector4(0.0, 0.0, 0.0, 1.0);
    const ZozVector4 s = set ? link.mOffsetS : ZozVector4(1.0, 1.0, 1.0, 1.0);
    ZozWriteCharacterLinkOffset(io, "TOFFSETX", "TOFFSETY", "TOFFSETZ", t);
    ZozWriteCharacterLinkOffset(io, "ROFFSETX", "ROFFSETY", "ROFFSETZ", r);
    ZozWriteCharacterLinkOffset(io, "SOFFSETX", "SOFFSETY", "SOFFSETZ", s);
    // In place of a second run of the same nine offsets, which readers pass over, the fields they know beyond
    // them: the parent rotation offset and the rotation space then survive a round trip.
    if (set) {
        ZozWriteCharacterLinkOffset(io, "PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", link.mParentROffset);
        if (link.mHasRotationSpace)
            ZozWriteCharacterLinkRotationSpace(io, link);
    }
    return true;
}

bool ZozWriterZoz5::WriteCharacterLinkGroup(ZozCharacter& character, int group, ZozScene& scene, bool full)
{
    if (!mIO)
        return true;
    auto isSet = [&](int slot) {
        ZozCharacterLink link;
        return character.GetCharacterLink(static_cast<ZozCharacter::ENodeId>(slot), &link) &&
               ZozCharacterLinkIsWritten(link, scene);
    };
    Zoz5WCharacterGroup(*mIO, group, full, isSet,
                        [&](int slot, bool old) { WriteCharacterLink(character, slot, scene, old); });
    return true;
}

bool ZozWriterZoz5::WriteFilterSet(ZozCharacter& character)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    const ZozPropertyHandle root = character.mRootProperty.GetPropertyHandle();
    for (int row = 0, rows = ZozCharacter::GetPropertyInfoCount(); row < rows; ++row) {
        const char* valueName = nullptr;
        const char* modeName = nullptr;
        const char* solverName = nullptr;
        const char* secondModeName = nullptr;
        ZozCharacter::EPropertyUnit unit = ZozCharacter::ePropertyUnit0;
        int component = 0;
        ZozCharacter::GetPropertyInfo(valueName, modeName, unit, component, solverName, secondModeName, row);
        double value = 0.0, minimum = 0.0, maximum = 0.0;
        const ZozProperty valueProperty(valueName ? root.Find(valueName, true) : ZozPropertyHandle());
        if (valueProperty.IsValid()) {
            value = Zoz5WCharacterValue(valueProperty, component);
            minimum = valueProperty.HasMinLimit() ? valueProperty.GetMinLimit() : 0.0;
            maximum = valueProperty.HasMaxLimit() ? valueProperty.GetMaxLimit() : 0.0;
        }
        int mode = 0;
        const ZozProperty modeProperty(modeName ? root.Find(modeName, true) : ZozPropertyHandle());
        if (modeProperty.IsValid()) {
            const EZozType type = modeProperty.GetPropertyDataType().GetType();
            if (type == eZozBool)
                mode = modeProperty.Get<bool>() ? 1 : 0;
            else if (type == eZozEnum)
                mode = modeProperty.Get<int>();
        }
        Zoz5WCharacterBlock(io, "PARAM", [&] {
            io.FieldWriteS("NAME", solverName ? solverName : "");
            io.FieldWriteI("MODE", mode);
            io.FieldWriteD("MIN", minimum);
            io.FieldWriteD("MAX", maximum);
            io.FieldWriteD("VALUE0", value);
        });
    }
    return true;
}

bool ZozWriterZoz5::WriteControlSet(ZozControlSet& controlSet, ZozScene& scene, bool full)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    io.FieldWriteI("TYPE", int(controlSet.GetType()));
    io.FieldWriteI("LOCK_XFORM", controlSet.GetLockTransform() ? 1 : 0);
    io.FieldWriteI("LOCK_PICK", controlSet.GetLock3DPick() ? 1 : 0);
    Zoz5WCharacterBlock(io, "REFERENCE",
                        [&] { WriteControlSetLink(controlSet, ZozCharacter::eCharacterReference, scene); });
    for (int g = 0; g < kZoz5WCharacterControlSetGroups; ++g) {
        const ZozCharacterRecord& record = kZozCharacterGroups[g];
        Zoz5WCharacterBlock(io, record.mName,
                            [&] { WriteControlSetLinkGroup(controlSet, record.mNumber, scene, full); });
    }
    Zoz5WCharacterBlock(io, "EFFECTOR", [&] {
        for (int id = 0; id < ZozEffector::sNodeIdCount; ++id)
            WriteEffector(controlSet, id, scene);
    });
    Zoz5WCharacterBlock(io, "EFFECTOR_AUX1", [&] {
        for (int id = 0; id < ZozEffector::sNodeIdCount; ++id)
            WriteEffectorAux(controlSet, id, scene);
    });
    return true;
}

bool ZozWriterZoz5::WriteControlSetLink(ZozControlSet& controlSet, int slot, ZozScene& scene)
{
    if (!mIO)
        return true;
    ZozControlSetLink link;
    if (!controlSet.GetControlSetLink(slot, &link))
        return true;
    if (Zoz5WCharacterOwnNode(link.mNode, scene))
        mIO->FieldWriteS("MODEL", link.mNode->GetNameWithNameSpacePrefix());
    if (!link.mName.IsEmpty())
        mIO->FieldWriteS("NAME", link.mName);
    return true;
}

bool ZozWriterZoz5::WriteControlSetLinkGroup(ZozControlSet& controlSet, int group, ZozScene& scene, bool full)
{
    if (!mIO)
        return true;
    auto isSet = [&](int slot) {
        ZozControlSetLink link;
        return controlSet.GetControlSetLink(slot, &link) &&
               (Zoz5WCharacterOwnNode(link.mNode, scene) || !link.mName.IsEmpty());
    };
    Zoz5WCharacterGroup(*mIO, group, full, isSet,
                        [&](int slot, bool) { WriteControlSetLink(controlSet, slot, scene); });
    return true;
}

bool ZozWriterZoz5::WriteEffector(ZozControlSet& controlSet, int id, ZozScene& scene)
{
    ZozEffector effector;
    if (!mIO || !controlSet.GetEffector(id, &effector) || !Zoz5WCharacterOwnNode(effector.mNode, scene))
        return true;
    ZozIO& io = *mIO;
    Zoz5WCharacterBlock(io, "LINK", [&] {
        io.FieldWriteS("NAME", ZozControlSet::GetEffectorNodeName(id));
        io.FieldWriteS("MODEL", effector.mNode->GetNameWithNameSpacePrefix());
        io.FieldWriteI("SHOW", effector.mShow ? 1 : 0);
        io.FieldWriteI("TACTIVE", effector.mTActive ? 1 : 0);
        io.FieldWriteI("RACTIVE", effector.mRActive ? 1 : 0);
        io.FieldWriteI("CANDIDATE_TACTIVE", effector.mCandidateTActive ? 1 : 0);
        io.FieldWriteI("CANDIDATE_RACTIVE", effector.mCandidateRActive ? 1 : 0);
    });
    return true;
}

bool ZozWriterZoz5::WriteEffectorAux(ZozControlSet& controlSet, int id, ZozScene& scene)
{
    ZozNode* node = nullptr;
    if (!mIO || !controlSet.GetEffectorAux(id, &node, ZozEffector::eAux1) || !Zoz5WCharacterOwnNode(node, scene))
        return true;
    ZozIO& io = *mIO;
    Zoz5WCharacterBlock(io, "LINK", [&] {
        io.FieldWriteS("NAME", ZozControlSet::GetEffectorNodeName(id));
        io.FieldWriteS("MODEL", node->GetNameWithNameSpacePrefix());
    });
    return true;
}

bool ZozWriterZoz5::WriteConstraint(ZozScene& scene)
{
    const int count = scene.GetCharacterCount();
    if (!mIO || count == 0)
        return true;
    ZozIO& io = *mIO;
    Zoz5WCharacterBlock(io, "Constraints", [&] {
        io.FieldWriteD("Version", 4.0);
        io.FieldWriteBegin("Group");
        io.FieldWriteS("Constraint Group");
        io.FieldWriteBlockBegin();
        for (int i = 0; i < count; ++i) {
            ZozCharacter* character = scene.GetCharacter(i);
            if (!character)
                continue;
            io.FieldWriteBegin("Constraint");
            io.FieldWriteS(character->GetNameWithNameSpacePrefix());
            io.FieldWriteBlockBegin();
            io.FieldWriteS("Type", "Character");
            io.FieldWriteB("MultiLayer", true);
            io.FieldWriteS("Flags", "Active");
            io.FieldWriteS("Description", "Character");
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        }
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    return true;
}

} // namespace zudavi
