#pragma once
// Sections the readers of the generations that keep one record per object read alike: "Definitions" with its
// type words and property templates, and the document information of "SceneInfo". Reader is a generation's
// read state, with its record stream (mIO), manager (mManager), its thumbnail reader and its property reader.

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"

namespace zudavi {

class ZozDocument;
class ZozStatisticsZoz;
class ZozStatus;

// Enters the named record at the current level and its block; false, with the record left again, when either is
// missing.
bool ZozEnterRecordBlock(ZozIO& io, const char* name);
// Leaves the block and the record ZozEnterRecordBlock entered.
void ZozLeaveRecordBlock(ZozIO& io);

// Readies the stream for a document's read: the manager's cross-reference manager, the main section opened (or,
// on a stream inside it already that was not handed in, rewound), and for a stream not handed in the password
// checked. False with the status set when there is no stream ("File not opened"), the main section does not open
// ("File is corrupted") or the password is refused ("Wrong password").
bool ZozReadyReadStream(ZozIO* stream, bool handedIn, ZozManager& manager, const ZozString& password,
                        ZozStatus& status);

// The folder the stream extracts embedded media into, kept as the document information's "DocumentEmbeddedUrl"
// (the information made when the document has none); nothing without such a folder. An empty extractFolder
// leaves the stream's own choice.
void ZozKeepEmbeddedMediaFolder(ZozIO& io, ZozDocument& document, ZozManager& manager, const ZozString& extractFolder);

// Leaves count blocks with their records, innermost first: a chain of nested entries.
void ZozLeaveRecordBlocks(ZozIO& io, int count);

// One element of a document path: the first becomes the path's start, later ones are joined with "::"; last is
// always the element.
void ZozAppendDocumentPathElement(const char* element, bool isFirst, ZozString& first, ZozString& path,
                                  ZozString& last);

// The entered "MetaData" record's texts, when it is there.
void ZozReadDocumentMetaData(ZozIO& io, ZozDocumentInfo& info);

// A document information of kind "UserData" from the entered block: its thumbnail, its texts and its properties;
// null for another kind.
template <typename Reader> ZozDocumentInfo* ZozReadUserDataInfo(Reader& reader, const ZozString& type)
{
    if (type.CompareNoCase("UserData") != 0)
        return nullptr;
    ZozIO& io = *reader.mIO;
    ZozOwnedDestroyable<ZozDocumentInfo> info(ZozDocumentInfo::Create(&reader.mManager, ""));
    if (!info)
        return nullptr;
    // "Version" says nothing these readers use.
    io.FieldReadI("Version", 0);
    info->SetSceneThumbnail(reader.ReadThumbnail());
    ZozReadDocumentMetaData(io, *info);
    reader.ReadPropertiesAndFlags(*info);
    return info.release();
}

// The "SceneInfo" record at the current level, by the kind its "Type" names; null without one.
template <typename Reader> ZozDocumentInfo* ZozReadSceneInfoRecord(Reader& reader)
{
    ZozIO& io = *reader.mIO;
    if (!io.FieldReadBegin("SceneInfo"))
        return nullptr;
    ZozDocumentInfo* info = nullptr;
    if (io.FieldReadBlockBegin()) {
        ZozString type(io.FieldReadS("Type", ""));
        info = ZozReadUserDataInfo(reader, type);
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return info;
}

// The "Definitions" record at the current level: for each "ObjectType" record, entered, its type word handed to
// each, in file order.
template <typename Each> void ZozForEachObjectType(ZozIO& io, Each each)
{
    if (!ZozEnterRecordBlock(io, "Definitions"))
        return;
    io.FieldReadI("Version", 0);
    for (int i = 0, count = io.FieldGetInstanceCount("ObjectType"); i < count; ++i) {
        if (!io.FieldReadBegin("ObjectType", i))
            break;
        ZozString word(io.FieldReadS());
        each(word);
        io.FieldReadEnd();
    }
    ZozLeaveRecordBlock(io);
}

// "Definitions": each type word once into types, in file order ("Character" read as "Constraint"; with
// skipEmptyWords an empty word is passed over), and for each new word its "PropertyTemplate" records: the class
// the record names, when accept takes it, gets its template read by readTemplate (class, name in the file) with
// the record's block entered.
template <typename Accept, typename ReadTemplate>
void ZozReadDefinitionSection(ZozIO& io, ZozManager& manager, ZozStringList& types, bool skipEmptyWords, Accept accept,
                              ReadTemplate readTemplate)
{
    ZozForEachObjectType(io, [&](ZozString& word) {
        if (word == "Character")
            word = "Constraint";
        bool known = false;
        for (int k = 0; k < types.GetCount() && !known; ++k)
            known = word == types.GetStringAt(k);
        if (known || (skipEmptyWords && word.IsEmpty()))
            return;
        types.Add(word.Buffer());
        if (!io.FieldReadBlockBegin())
            return;
        for (int t = 0, templates = io.FieldGetInstanceCount("PropertyTemplate"); t < templates; ++t) {
            if (!io.FieldReadBegin("PropertyTemplate", t))
                break;
            ZozString className(io.FieldReadS());
            ZozClassId classId = manager.FindClass(className.Buffer());
            if (accept(classId) && io.FieldReadBlockBegin()) {
                readTemplate(classId, className);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    });
}

// The "Definitions" record at the current level: each type word with the count its block gives (0 without) into
// the statistics.
void ZozReadDefinitionCounts(ZozIO& io, ZozStatisticsZoz& statistics);

// A class's template object named name, made and at once taken off the manager's list: it is no object of the
// scene.
ZozObject* ZozMakeTemplateObject(ZozManager& manager, const ZozClassId& classId, const char* name);

} // namespace zudavi
