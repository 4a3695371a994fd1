// Characters of the flat layout ("CHARACTER" records of the main section) and of the object layout, with their
// slot links, solver rows and control sets, and the constraint objects of later files. A character's input is
// connected only after every character is read, so it may name one further down the file.

#include <climits>
#include <cmath>
#include <vector>

#include "zudavi/base/zozeuler.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozcharacterlinkreader.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Import option path that ReadConstraint checks before it reads anything.
const char kZoz5CharacterConstraint[] = "Import|AdvOptGrp|FileFormat|Zoz|Constraint";

// A double from a file as an int: NaN reads as 0 and anything beyond the range as its end.
int Zoz5CharacterTruncate(double value)
{
    // NaN has to be caught first: it fails both range tests below and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(value))
        return 0;
    // The limits are compared as doubles before the cast, because casting a double outside the int
    // range is undefined. So 3e9 gives INT_MAX, while -2.5 passes both tests and gives -2.
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

// An absent field and an empty one both come back as an empty string, which callers test before
// looking the name up in the node list.
ZozString Zoz5CharacterNamedValue(ZozIO& io, const char* name)
{
    return ZozObject::StripPrefix(io.FieldReadS(name, ""));
}

// An order outside the enumeration reads as the default.
void Zoz5CharacterKeepRotationOrder(ZozCharacterLink& link)
{
    // The last order accepted is eSphericXYZ; a negative number or a larger one becomes 0.
    if (link.mRotationOrder < 0 || link.mRotationOrder > ZozEuler::eSphericXYZ)
        link.mRotationOrder = 0;
}

// The records of a control set that name a slot or a group, in the order written.
const ZozCharacterRecord kZoz5CharacterControlSetGroups[] = {
    {"BASE", ZozCharacter::eGroupBase},         {"AUXILIARY", ZozCharacter::eGroupAuxiliary},
    {"SPINE", ZozCharacter::eGroupSpine},       {"NECK", ZozCharacter::eGroupNeck},
    {"ROLL", ZozCharacter::eGroupRoll},         {"SPECIAL", ZozCharacter::eGroupSpecial},
    {"LEFTHAND", ZozCharacter::eGroupLeftHand}, {"RIGHTHAND", ZozCharacter::eGroupRightHand},
    {"LEFTFOOT", ZozCharacter::eGroupLeftFoot}, {"RIGHTFOOT", ZozCharacter::eGroupRightFoot},
};

} // namespace

// Reads the characters of files before version 6 in two passes. The first creates each character
// and reads its record, keeping the input type and index aside; the second makes the control set
// plugs and connects the inputs, when every character exists. Later files return at once without
// any change.
bool ZozReaderZoz5::ReadCharacter(ZozScene& scene)
{
    if (!mIO || !mIO->IsBeforeVersion6())
        return true;
    ZozIO& io = *mIO;
    // What the second pass needs from each record. The index is -1 when the record names no input,
    // and is used as a position in the scene's character list.
    struct Read
    {
        ZozCharacter* mCharacter;
        int mInputType;
        int mInputIndex;
    };
    std::vector<Read> read;
    int unnamed = 0;
    for (int i = 0, count = io.FieldGetInstanceCount("CHARACTER"); i < count; ++i) {
        // The count was taken up front, so a record that cannot be opened ends the loop instead of
        // being retried.
        if (!io.FieldReadBegin("CHARACTER"))
            break;
        if (io.FieldReadBlockBegin()) {
            ZozString name;
            // The name is needed to create the character before its record is read. Looking for it
            // moves the read position, so the position is reset for ReadCharacter to start from
            // the beginning.
            if (io.FieldReadBegin("CONSTRAINT")) {
                name = ZozObject::StripPrefix(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
                io.FieldReadEnd();
                io.FieldReadResetPosition();
            } else {
                name = "Character";
                // Nameless characters are numbered from the second one on: "Character",
                // "Character1", "Character2".
                if (unnamed > 0)
                    name += ZozString(unnamed);
                ++unnamed;
            }
            const int index = scene.CreateCharacter(name.Buffer());
            // When the character cannot be created, its record is skipped, but the block and field
            // are still closed so the next record can be read.
            ZozCharacter* character = index >= 0 ? scene.GetCharacter(index) : nullptr;
            if (character) {
                Read entry{character, ZozCharacter::eInputNone, -1};
                ReadCharacter(*character, entry.mInputType, entry.mInputIndex);
                read.push_back(entry);
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    for (Read& entry : read) {
        ZozCharacter& character = *entry.mCharacter;
        ZozControlSet* controlSet = character.GetControlSet();
        // The plug made from the control set is the input only of a character whose input is a plug; an input
        // character keeps its own index.
        int plugIndex = -1;
        // A plug is made for every character whose control set has a type, whatever its input is;
        // whether it also becomes the input is decided below.
        if (controlSet && controlSet->GetType() != ZozControlSet::eNone) {
            // The plug takes the character's name: "Hero" gives "Hero_Ctrl".
            const ZozString plugName = ZozString(character.GetName()) + "_Ctrl";
            plugIndex = scene.CreateControlSetPlug(plugName.Buffer());
            if (ZozControlSetPlug* plug = plugIndex >= 0 ? scene.GetControlSetPlug(plugIndex) : nullptr)
                controlSet->ToPlug(plug);
        }
        const bool toPlug = entry.mInputType == ZozCharacter::eInputControlSetPlug;
        const int index = toPlug ? plugIndex : entry.mInputIndex;
        // The index stays -1 when no plug was made, and the range test then leaves the input
        // unset. An input type that is neither a plug nor a character, such as an actor, matches
        // no branch and nothing is connected.
        if (toPlug) {
            if (index >= 0 && index < scene.GetControlSetPlugCount())
                character.SetInput(ZozCharacter::eInputControlSetPlug, scene.GetControlSetPlug(index));
        } else if (entry.mInputType == ZozCharacter::eInputCharacter && index >= 0 &&
                   index < scene.GetCharacterCount()) {
            // A character is never its own input: the connection would be a cycle.
            ZozCharacter* input = scene.GetCharacter(index);
            if (input != &character)
                character.SetInput(ZozCharacter::eInputCharacter, input);
        }
    }
    return true;
}

// Reads one character from its open record, in either layout. The input type and index are written
// only for the flat layout and are handed back instead of applied, because the character they name
// may not exist yet.
bool ZozReaderZoz5::ReadCharacter(ZozCharacter& character, int& inputType, int& inputIndex)
{
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    const bool flat = io.IsBeforeVersion6();
    if (!flat)
        ReadProperties(&character);
    io.FieldReadB("CHARACTERIZE", false);
    io.FieldReadB("LOCK_XFORM", false);
    io.FieldReadB("LOCK_PICK", false);
    if (flat) {
        // The caller has already taken the name from this field, so the value is dropped here.
        io.FieldReadS("CONSTRAINT", "");
        inputType = io.FieldReadI("INPUTOUTPUTTYPE", int(character.GetInputType()));
        // The input type decides which field holds the index. A control set plug gets -1, since
        // its index is known only when the plug is created in the second pass.
        if (inputType == ZozCharacter::eInputActor)
            inputIndex = io.FieldReadI("ACTORINDEX", -1);
        else if (inputType == ZozCharacter::eInputCharacter)
            inputIndex = io.FieldReadI("CHARACTERINDEX", -1);
        else
            inputIndex = -1;
    }
    // Slots with a record of their own are read first and then the groups. Both tables pair a
    // record name with the number passed on to the link readers.
    for (const ZozCharacterRecord& record : kZozCharacterSlots)
        ZozReadRecordBlock(io, record.mName, [&] { ReadCharacterLink(character, record.mNumber); });
    for (const ZozCharacterRecord& record : kZozCharacterGroups)
        ZozReadRecordBlock(io, record.mName, [&] { ReadCharacterLinkGroup(character, record.mNumber); });
    // The filter set and control set below are read only from the flat layout.
    if (!flat)
        return true;
    ZozReadRecordBlock(io, "GAMEMODEPARENT",
                       [&] { ReadCharacterLinkGroup(character, ZozCharacter::eGroupGameModeParent); });
    ZozReadRecordBlock(io, "FILTERSET", [&] { ReadFilterSet(character); });
    // A character without a control set leaves that record unread.
    if (ZozControlSet* controlSet = character.GetControlSet()) {
        // The writer's word is the fallback: "CONTROLSET" wins wherever it stands.
        const char* word = io.FieldGetInstanceCount("CONTROLSET") > 0 ? "CONTROLSET" : "MB_CONTROLSET";
        ZozReadRecordBlock(io, word, [&] { ReadControlSet(*controlSet); });
    }
    return true;
}

// The shared group reader works out the slot number of each link in the group and hands it to
// ReadCharacterLink.
void ZozReaderZoz5::ReadCharacterLinkGroup(ZozCharacter& character, int group)
{
    ZozReadCharacterLinkGroup(*mIO, group, [&](int slot) { ReadCharacterLink(character, slot); });
}

// Fills a fresh link from the open record and stores it in the slot, so fields missing from the
// record get the defaults of a new link and not the slot's old values.
void ZozReaderZoz5::ReadCharacterLink(ZozCharacter& character, int slot)
{
    ZozIO& io = *mIO;
    ZozCharacterLink link;
    // Only the flat layout names the node by text here. The name is looked up in the reader's node
    // list, so the nodes must have been read before the characters.
    if (io.IsBeforeVersion6()) {
        const ZozString model = Zoz5CharacterNamedValue(io, "MODEL");
        if (!model.IsEmpty())
            link.mNode = mNodeList.Get(model.Buffer());
    }
    ZozReadCharacterLinkFields(io, link);
    // The order is checked after the shared reader has filled the link and before the character
    // receives it.
    Zoz5CharacterKeepRotationOrder(link);
    character.SetCharacterLink(static_cast<ZozCharacter::ENodeId>(slot), link, true);
}

// Reads only the rotation part of a link, with the same check on its order as a full link gets.
void ZozReaderZoz5::ReadCharacterLinkRotationSpace(ZozCharacterLink& link)
{
    ZozReadCharacterLinkRotationSpace(*mIO, link);
    Zoz5CharacterKeepRotationOrder(link);
}

// Applies the solver parameters to the character's properties. Each "PARAM" record carries a name
// that is translated into a value property, a mode property or both, with a component number for
// vectors. A name without a matching property changes nothing.
void ZozReaderZoz5::ReadFilterSet(ZozCharacter& character)
{
    ZozIO& io = *mIO;
    const ZozPropertyHandle root = character.mRootProperty.GetPropertyHandle();
    ZozReadEachRecordBlock(io, "PARAM", [&] {
        const ZozString name(io.FieldReadS("NAME", "PARAM"));
        const int mode = io.FieldReadI("MODE", 0);
        // "VALUE" serves as the fallback for "VALUE0": a record with only VALUE 0.2 gives 0.2, and
        // one that also has VALUE0 0.5 gives 0.5.
        const double plain = io.FieldReadD("VALUE", 0.0);
        const double value = io.FieldReadD("VALUE0", plain);
        const double minimum = io.FieldReadD("MIN", 0.0);
        const double maximum = io.FieldReadD("MAX", 0.0);
        // Both names start as null, and one that is still null after the translation gives an
        // invalid property, so that half of the record is skipped.
        const char* valueName = nullptr;
        const char* modeName = nullptr;
        ZozCharacter::EPropertyUnit unit = ZozCharacter::ePropertyUnit0;
        int component = 0;
        ZozCharacter::GetZozCharacterPropertyFromHVNProperty(valueName, modeName, unit, component, name.Buffer());
        ZozProperty valueProperty(valueName ? root.Find(valueName, true) : ZozPropertyHandle());
        if (valueProperty.IsValid()) {
            // The file keeps every value as a double, so it is converted to the type the property
            // really has: 2.9 is stored as 2 in an integer or enumeration, and a boolean is true
            // only above 0.
            switch (valueProperty.GetPropertyDataType().GetType()) {
            case eZozInt:
                valueProperty.Set(Zoz5CharacterTruncate(value));
                break;
            case eZozBool:
                valueProperty.Set(value > 0.0);
                break;
            case eZozDouble:
                valueProperty.Set(value);
                break;
            case eZozEnum:
                valueProperty.Set(Zoz5CharacterTruncate(value));
                break;
            case eZozDouble3:
                // A vector arrives one component per record, so the current value is read first
                // and only one component is replaced: component 1 with value 30 turns (10, 20, 5)
                // into (10, 30, 5). The range test keeps the index inside the three components.
                if (component >= 0 && component <= 2) {
                    ZozDouble3 current = valueProperty.Get<ZozDouble3>();
                    current[component] = value;
                    valueProperty.Set(current);
                }
                break;
            default:
                break;
            }
            // The limits belong to the whole property, so for a vector each component's record
            // sets them again and the last one read stays.
            valueProperty.SetLimits(minimum, maximum);
        }
        ZozProperty modeProperty(modeName ? root.Find(modeName, true) : ZozPropertyHandle());
        if (modeProperty.IsValid()) {
            const EZozType type = modeProperty.GetPropertyDataType().GetType();
            // A boolean mode is on only for exactly 1, so a 2 reads as off, while an enumeration
            // takes the number as it is. Other types are left alone.
            if (type == eZozBool)
                modeProperty.Set(mode == 1);
            else if (type == eZozEnum)
                modeProperty.Set(mode);
        }
    });
}

// Reads a control set's type and locks, then its links, then its effectors. The type and locks
// fall back to what the control set already has when their fields are absent.
void ZozReaderZoz5::ReadControlSet(ZozControlSet& controlSet)
{
    ZozIO& io = *mIO;
    const int type = io.FieldReadI("TYPE", int(controlSet.GetType()));
    // A type outside the enumeration reads as the default.
    controlSet.SetType(type >= ZozControlSet::eNone && type <= ZozControlSet::eIkOnly ? ZozControlSet::EType(type)
                                                                                      : ZozControlSet::eNone);
    // The locks are stored as integers; any number but 0 means locked.
    controlSet.SetLockTransform(io.FieldReadI("LOCK_XFORM", controlSet.GetLockTransform() ? 1 : 0) != 0);
    controlSet.SetLock3DPick(io.FieldReadI("LOCK_PICK", controlSet.GetLock3DPick() ? 1 : 0) != 0);
    // The reference is a single slot, so its record is read directly as a link and not through a
    // group.
    ZozReadRecordBlock(io, "REFERENCE", [&] { ReadControlSetLink(controlSet, ZozCharacter::eCharacterReference); });
    for (const ZozCharacterRecord& record : kZoz5CharacterControlSetGroups)
        ZozReadRecordBlock(io, record.mName, [&] { ReadControlSetLinkGroup(controlSet, record.mNumber); });
    // Both effector records wrap a list of "LINK" blocks, one per effector. The second list adds
    // auxiliary nodes and does not touch the effectors' switches.
    ZozReadRecordBlock(io, "EFFECTOR", [&] { ZozReadEachRecordBlock(io, "LINK", [&] { ReadEffector(controlSet); }); });
    ZozReadRecordBlock(io, "EFFECTOR_AUX1",
                       [&] { ZozReadEachRecordBlock(io, "LINK", [&] { ReadEffectorAux(controlSet); }); });
}

// Same division of work as for character links: the group reader finds the slot and
// ReadControlSetLink reads the record.
void ZozReaderZoz5::ReadControlSetLinkGroup(ZozControlSet& controlSet, int group)
{
    ZozReadCharacterLinkGroup(*mIO, group, [&](int slot) { ReadControlSetLink(controlSet, slot); });
}

// A link may have a node, a name or both. One that ends up empty is not stored, so the slot keeps
// what it had.
void ZozReaderZoz5::ReadControlSetLink(ZozControlSet& controlSet, int slot)
{
    ZozIO& io = *mIO;
    ZozControlSetLink link;
    const ZozString model = Zoz5CharacterNamedValue(io, "MODEL");
    if (!model.IsEmpty())
        link.mNode = mNodeList.Get(model.Buffer());
    const ZozString name(io.FieldReadS("NAME", ""));
    if (!name.IsEmpty())
        link.mName = name;
    if (!link.IsEmpty())
        controlSet.SetControlSetLink(slot, link);
}

// Updates one effector, found by its name. The record is dropped whole when the name has no id or
// when its model is missing or not in the node list, so the switches are never changed without a
// node.
void ZozReaderZoz5::ReadEffector(ZozControlSet& controlSet)
{
    ZozIO& io = *mIO;
    const int id = ZozControlSet::GetEffectorNodeId(ZozString(io.FieldReadS("NAME", "Unknown")).Buffer());
    if (id < 0)
        return;
    const ZozString model = Zoz5CharacterNamedValue(io, "MODEL");
    ZozNode* node = model.IsEmpty() ? nullptr : mNodeList.Get(model.Buffer());
    if (!node)
        return;
    ZozEffector effector;
    // The effector already in the control set is the starting point, so switches absent from the
    // record keep their state. If there is none, the local one is reset to defaults.
    if (!controlSet.GetEffector(id, &effector))
        effector = ZozEffector();
    effector.mNode = node;
    // Each switch falls back to its current state, passed as 1 or 0 because the file stores
    // integers.
    effector.mShow = io.FieldReadI("SHOW", effector.mShow ? 1 : 0) != 0;
    effector.mTActive = io.FieldReadI("TACTIVE", effector.mTActive ? 1 : 0) != 0;
    effector.mRActive = io.FieldReadI("RACTIVE", effector.mRActive ? 1 : 0) != 0;
    effector.mCandidateTActive = io.FieldReadI("CANDIDATE_TACTIVE", effector.mCandidateTActive ? 1 : 0) != 0;
    effector.mCandidateRActive = io.FieldReadI("CANDIDATE_RACTIVE", effector.mCandidateRActive ? 1 : 0) != 0;
    controlSet.SetEffector(id, effector);
}

// Attaches a further node to an effector as its first auxiliary. It needs a known effector name
// and a node from the list, as ReadEffector does, but reads no switches.
void ZozReaderZoz5::ReadEffectorAux(ZozControlSet& controlSet)
{
    ZozIO& io = *mIO;
    const int id = ZozControlSet::GetEffectorNodeId(ZozString(io.FieldReadS("NAME", "Unknown")).Buffer());
    if (id < 0)
        return;
    const ZozString model = Zoz5CharacterNamedValue(io, "MODEL");
    if (ZozNode* node = model.IsEmpty() ? nullptr : mNodeList.Get(model.Buffer()))
        controlSet.SetEffectorAux(id, node, ZozEffector::eAux1);
}

// Returns false only when the import option turns constraints off, which it does not by default.
// Otherwise the properties are read and the result is true, even when the extra offset record is
// absent or not used.
bool ZozReaderZoz5::ReadConstraint(ZozConstraint& constraint)
{
    if (!GetImportBool(kZoz5CharacterConstraint, true))
        return false;
    if (!mIO)
        return true;
    ZozIO& io = *mIO;
    ReadProperties(&constraint);
    // Only a parent constraint has the versioned offset record; other types are complete once
    // their properties are read.
    if (constraint.GetConstraintType() != ZozConstraint::eParent || !io.FieldReadBegin("Version"))
        return true;
    // An empty version field counts as 0 and so stops at the test below, which accepts exactly
    // 101.
    const int version = io.FieldReadGetRemain() > 0 ? io.FieldReadI() : 0;
    io.FieldReadEnd();
    if (version != 101)
        return true;
    // An absent or short record leaves the offsets it does not reach at 0.
    double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    if (io.FieldReadBegin("Offset")) {
        // With four values in the record, entries 0 to 3 are filled and 4 and 5 stay 0; anything
        // after the sixth value is not read.
        for (int c = 0; c < 6 && io.FieldReadGetRemain() > 0; ++c)
            values[c] = io.FieldReadD();
        io.FieldReadEnd();
    }
    ZozSetParentConstraintOffsets(constraint, values, true);
    return true;
}

} // namespace zudavi
