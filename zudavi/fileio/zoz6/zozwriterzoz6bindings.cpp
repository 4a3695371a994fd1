// Binding, implementation, collection, document and constraint records of a ZOZ 6 write: the bodies inside each
// object's block. A character's record carries its slots after the properties: five single slots, then the
// groups, each slot a "LINK" with its offsets and rotation space.

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozbindingentrieswriter.h"
#include "zudavi/fileio/zozcharacterlinkwriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozconstraintparent.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Group elements above this format version are newer than ZOZ 6 files can hold.
constexpr int kZoz6NewestGroupElement = 2016499;

// One row of the two tables below. The number is a slot id in kZoz6CharacterSlots, cast to ENodeId
// when the link is fetched, but a group id in kZoz6CharacterGroups, cast to EGroupId, so a row
// moved from one table to the other would compile and name the wrong thing.
struct Zoz6BindingsCharacterRecord
{
    const char* mName;
    int mNumber;
};

// Each row becomes a named block of its own, holding the link fields directly with no "LINK"
// record around them.
const Zoz6BindingsCharacterRecord kZoz6CharacterSlots[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 96}, {"RIGHT_HANDFLOOR", 97},
};
// Blocks come out in table order, which is not the order of the ids: "NECK" with 9 stands between
// "SPINE" with 2 and "ROLL" with 3.
const Zoz6BindingsCharacterRecord kZoz6CharacterGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},       {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7},
};

// Whether the setting's skip list names one of the two description properties.
bool Zoz6BindingsSkipped(ZozIOSettings* settings, const ZozBindingTable& table)
{
    // Without settings the property stays default-constructed and the check below answers that
    // nothing is skipped.
    ZozProperty skipped =
        settings ? settings->GetProperty("Export|AdvOptGrp|Zoz|Embedded_Skipped_Properties") : ZozProperty();
    if (!skipped.IsValid())
        return false;
    const ZozString relative = table.DescRelativeURL.GetHierarchicalName();
    const ZozString absolute = table.DescAbsoluteURL.GetHierarchicalName();
    // The list is held as child properties: each child's string value, not its own name, is
    // compared with the full hierarchical names, and one match for either URL property is enough.
    for (ZozProperty child(skipped.GetPropertyHandle().GetChild()); child.IsValid();
         child = ZozProperty(child.GetPropertyHandle().GetSibling())) {
        const ZozString name = child.Get<ZozString>();
        if (name == relative || name == absolute)
            return true;
    }
    return false;
}

// Writes the fields of one link into the block the caller has opened. A missing link, or one that
// ZozCharacterLinkIsWritten turns down for this scene, adds nothing, so the caller's block stays
// empty.
void Zoz6BindingsWriteLink(ZozIO& io, ZozCharacter& character, int slot, const ZozScene& scene)
{
    ZozCharacterLink* link = character.GetCharacterLinkPtr(static_cast<ZozCharacter::ENodeId>(slot));
    if (!link || !ZozCharacterLinkIsWritten(*link, scene))
        return;
    if (!link->mTemplateName.IsEmpty())
        io.FieldWriteS("NAME", link->mTemplateName);
    // Has to run before the four offset writes, which read their values from this same link.
    ZozCharacterLinkRefreshOffsets(*link);
    ZozWriteCharacterLinkOffset(io, "TOFFSETX", "TOFFSETY", "TOFFSETZ", link->mOffsetT);
    ZozWriteCharacterLinkOffset(io, "ROFFSETX", "ROFFSETY", "ROFFSETZ", link->mOffsetR);
    ZozWriteCharacterLinkOffset(io, "SOFFSETX", "SOFFSETY", "SOFFSETZ", link->mOffsetS);
    ZozWriteCharacterLinkOffset(io, "PARENTROFFSETX", "PARENTROFFSETY", "PARENTROFFSETZ", link->mParentROffset);
    if (link->mHasRotationSpace)
        ZozWriteCharacterLinkRotationSpace(io, *link);
}

// Writes one "LINK" record per group element that passes the filter, inside the group block opened
// by Zoz6BindingsWriteCharacter. Rejected elements leave no record, unlike the single slots, whose
// blocks are written even when empty.
void Zoz6BindingsWriteLinkGroup(ZozIO& io, ZozCharacter& character, int group, const ZozScene& scene)
{
    const auto groupId = static_cast<ZozCharacter::EGroupId>(group);
    for (int i = 0, count = ZozCharacter::GetCharacterGroupCount(groupId); i < count; ++i) {
        const ZozCharacter::ENodeId slot = ZozCharacter::GetCharacterGroupElementByIndex(groupId, i);
        ZozCharacterLink link;
        // The filter runs before "LINK" is opened, so that nothing has to be taken back. An
        // element of version 2016499 is still written, one of 2016500 is left out. The local copy
        // serves this test alone; Zoz6BindingsWriteLink fetches the link again by slot.
        if (!character.GetCharacterLink(slot, &link) || !ZozCharacterLinkIsWritten(link, scene) ||
            ZozCharacter::GetCharacterGroupVersionByIndex(groupId, i) > kZoz6NewestGroupElement)
            continue;
        io.FieldWriteBegin("LINK");
        io.FieldWriteS(ZozCharacter::GetCharacterGroupNameByIndex(groupId, i));
        io.FieldWriteBlockBegin();
        Zoz6BindingsWriteLink(io, character, slot, scene);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
}

// Expects the character's record to be open with its properties already written, and adds three
// flags as 0 or 1, then the single slots, then the groups.
void Zoz6BindingsWriteCharacter(ZozIO& io, ZozCharacter& character, const ZozScene& scene)
{
    io.FieldWriteI("CHARACTERIZE", character.Characterize.Get() ? 1 : 0);
    io.FieldWriteI("LOCK_XFORM", character.LockXForm.Get() ? 1 : 0);
    io.FieldWriteI("LOCK_PICK", character.LockPick.Get() ? 1 : 0);
    for (const Zoz6BindingsCharacterRecord& record : kZoz6CharacterSlots) {
        io.FieldWriteBegin(record.mName);
        io.FieldWriteBlockBegin();
        Zoz6BindingsWriteLink(io, character, record.mNumber, scene);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    // A group block is opened and closed even if none of its elements is written, so all the names
    // in the table appear for each character.
    for (const Zoz6BindingsCharacterRecord& record : kZoz6CharacterGroups) {
        io.FieldWriteBegin(record.mName);
        io.FieldWriteBlockBegin();
        Zoz6BindingsWriteLinkGroup(io, character, record.mNumber, scene);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
}

} // namespace

bool ZozWriterZoz6::WriteImplementationBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    return WriteObjectPropertiesAndFlags(&object);
}

// Writes version, properties and binding entries, then, for a binary stream with embedding
// switched on, the description files themselves. A false result comes from a file that could not
// be embedded; the rest of the body is written all the same.
bool ZozWriterZoz6::WriteBindingTableBody(ZozObject& object)
{
    auto& table = static_cast<ZozBindingTable&>(object);
    mStream->FieldWriteI("Version", 100);
    ZozProperty relative = table.DescRelativeURL;
    ZozProperty absolute = table.DescAbsoluteURL;
    // Fills an empty relative URL from the absolute one. This must come before the properties are
    // written, or the record would carry the empty value. It changes the table itself, and a
    // relative URL that is already set is kept.
    if (relative.IsValid() && absolute.IsValid() && table.DescRelativeURL.Get().IsEmpty() &&
        !table.DescAbsoluteURL.Get().IsEmpty())
        table.DescRelativeURL.Set(ZozString(mStream->GetRelativeFilePath(table.DescAbsoluteURL.Get().Buffer())));
    WriteObjectPropertiesAndFlags(&object);
    ZozWriteBindingEntries(*mStream, table);
    // Description files are read from names a loaded file may have given: only when the host asks for it.
    if (!Setting("Export|AdvOptGrp|Zoz|EMBEDDED", false) || !mStream->IsBinary() ||
        Zoz6BindingsSkipped(mIOSettings, table))
        return true;
    // The absolute property wins as soon as it holds one URL; otherwise the relative one is used.
    // If both are empty the loop below does not run and the result is true.
    const ZozProperty& urls = ZozXRefManager::GetUrlCount(absolute) > 0 ? absolute : relative;
    const ZozXRefManager& xrefs = GetZozManager().GetXRefManager();
    bool ok = true;
    mStream->FieldWriteI("Version", 100);
    for (int i = 0, count = ZozXRefManager::GetUrlCount(urls); i < count; ++i) {
        mStream->FieldWriteBegin("File");
        mStream->FieldWriteBlockBegin();
        ZozString resolved;
        // A URL that does not resolve leaves an empty "File" block and does not turn the result
        // false.
        if (xrefs.GetResolvedUrl(urls, i, resolved)) {
            const ZozString relativeName = mStream->GetRelativeFilePath(resolved.Buffer());
            mStream->FieldWriteS("Filename", resolved);
            mStream->FieldWriteS("RelativeFilename", relativeName);
            mStream->FieldWriteBegin("Content");
            // The write stands left of the && so that it still runs after an earlier failure: if
            // the first of two files fails and the second succeeds, the second is embedded and the
            // result is false.
            if (ZozIsEmbeddableFile(resolved, relativeName))
                ok = mStream->FieldWriteEmbeddedFile(resolved, relativeName, ZozBindingTable::ClassId) && ok;
            else
                ok = false;
            mStream->FieldWriteEnd();
        }
        mStream->FieldWriteBlockEnd();
        mStream->FieldWriteEnd();
    }
    return ok;
}

// Shares the entries writer with the binding table through their common base, but has no URLs to
// fill in and no files to embed.
bool ZozWriterZoz6::WriteBindingOperatorBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(&object);
    ZozWriteBindingEntries(*mStream, static_cast<ZozBindingTableBase&>(object));
    return true;
}

bool ZozWriterZoz6::WriteCollectionBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteDocumentBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    return WriteObjectPropertiesAndFlags(&object);
}

// Common fields and properties come first for any constraint; character and parent constraints
// then add data of their own.
bool ZozWriterZoz6::WriteConstraintBody(ZozObject& object)
{
    auto& constraint = static_cast<ZozConstraint&>(object);
    mStream->FieldWriteS("Type", constraint.GetTypeName());
    mStream->FieldWriteI("MultiLayer", 0);
    WriteObjectPropertiesAndFlags(&object);
    const ZozConstraint::EType type = constraint.GetConstraintType();
    // Both the constraint type and the class id must match before the cast to ZozCharacter. The
    // scene is needed as well, because the link filter takes it by reference.
    if (type == ZozConstraint::eCharacter && object.GetClassId().Is(ZozCharacter::ClassId) && mScene) {
        Zoz6BindingsWriteCharacter(*mStream, static_cast<ZozCharacter&>(object), *mScene);
    } else if (type == ZozConstraint::eParent && object.GetClassId().Is(ZozConstraintParent::ClassId)) {
        auto& parent = static_cast<ZozConstraintParent&>(object);
        // The offsets are those of the first source. Without one the body ends after the
        // properties, with neither the second "Version" nor "Offset", and still counts as written.
        const ZozObject* source = parent.GetConstraintSource(0);
        if (!source)
            return true;
        const ZozVector4 rotation = parent.GetRotationOffset(source);
        const ZozVector4 translation = parent.GetTranslationOffset(source);
        mStream->FieldWriteI("Version", 101);
        // Nine numbers in a fixed order, rotation before translation: rotation (0, 90, 0) and
        // translation (1, 2, 3) give 0, 90, 0, 1, 2, 3, 0, 0, 0. The fourth component of each
        // vector is not written.
        mStream->FieldWriteBegin("Offset");
        for (int c = 0; c < 3; ++c)
            mStream->FieldWriteD(rotation.mData[c]);
        for (int c = 0; c < 3; ++c)
            mStream->FieldWriteD(translation.mData[c]);
        // Three more values the format keeps, always zero.
        for (int c = 0; c < 3; ++c)
            mStream->FieldWriteD(0.0);
        mStream->FieldWriteEnd();
    }
    return true;
}

} // namespace zudavi
