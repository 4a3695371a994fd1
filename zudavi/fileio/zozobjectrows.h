#pragma once
// The rows an object section dispatches its records from, for the reader of every generation that keeps its
// objects one record each: type word, subtype, how the object is made and of which class, the body reader, the
// import option the row needs and whether a failed body destroys the object. First match wins; a record no row
// takes becomes a runtime object of the root class.

#include <cstddef>

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/classtemplatemap.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozDocument;
class ZozManager;
class ZozObject;

// How a row makes its object.
enum class ZozObjectMake : unsigned char {
    eNothing,    // the record makes no object
    eTyped,      // an object of the row's class, cloned from the record's reference when that is one
    eRuntime,    // an object of the class the record's words name, derived from the row's class
    eNew,        // always new, neither cloned nor merged with a template
    eByCreation, // new and a member of the document from its creation (animation stacks and layers)
};

// The import option a row needs on; off, the row does not match and the rows after it decide.
enum class ZozObjectGate : unsigned char { eAlways, eShape, eAnimation, eAudio, eAnimationOrAudio };

// Reads the entered record's block, property block included, into an object of the row's class.
template <typename Reader> using ZozObjectBodyReader = bool (*)(Reader& reader, ZozObject& object);

template <typename Reader> struct ZozObjectRow
{
    const char* mType;
    // Null: any subtype.
    const char* mSubtype;
    ZozObjectMake mMake;
    const ZozClassId* mClass;
    // Null: the property block only.
    ZozObjectBodyReader<Reader> mBody;
    ZozObjectGate mGate;
    // A false body destroys the object.
    bool mDestroyOnFailure;
    // Outside a scene the row does not match.
    bool mSceneOnly;
};

// One record's header as an object section read it. Key is what the generation registers objects under: the
// file id, or the full name. Name is how the section holds the object's name: a string of its own, or a text of
// the record that stays valid while the record is read.
template <typename Key, typename Name = const ZozString&> struct ZozObjectRecord
{
    ZozDocument* mDocument;
    const ZozString& mType;
    const ZozString& mSubtype;
    Name mName;
    Key mKey;
    ZozObject* mReference;
};

// Body readers of a row from a free function or a member of the reader, over the row's class.
template <typename Reader, typename T, bool (*Read)(Reader&, T&)> bool ZozRowBody(Reader& reader, ZozObject& object)
{
    return Read(reader, static_cast<T&>(object));
}

template <typename Reader, typename T, bool (Reader::*Read)(T&)>
bool ZozRowMemberBody(Reader& reader, ZozObject& object)
{
    return (reader.*Read)(static_cast<T&>(object));
}

// Whether the option a gate names is on; absent options are on. Asked for every record a gated row takes: a reader
// that keeps answers gives the kept one while its settings stand as they were read.
template <typename Reader> bool ZozObjectGateOption(const Reader& reader, const char* path)
{
    if constexpr (requires { reader.GetImportBoolKept(path, true); })
        return reader.GetImportBoolKept(path, true);
    else
        return reader.GetImportBool(path, true);
}

template <typename Reader> bool ZozObjectGateIsOn(const Reader& reader, ZozObjectGate gate)
{
    static const char kShape[] = "Import|AdvOptGrp|FileFormat|Zoz|Shape";
    static const char kAnimation[] = "Import|AdvOptGrp|FileFormat|Zoz|Animation";
    static const char kAudio[] = "Import|AdvOptGrp|FileFormat|Zoz|Audio";
    switch (gate) {
    case ZozObjectGate::eShape:
        return ZozObjectGateOption(reader, kShape);
    case ZozObjectGate::eAnimation:
        return ZozObjectGateOption(reader, kAnimation);
    case ZozObjectGate::eAudio:
        return ZozObjectGateOption(reader, kAudio);
    case ZozObjectGate::eAnimationOrAudio:
        return ZozObjectGateOption(reader, kAnimation) || ZozObjectGateOption(reader, kAudio);
    case ZozObjectGate::eAlways:
        break;
    }
    return true;
}

// The index of the first row of the type word; N when no row has it.
template <typename Reader, std::size_t N>
std::size_t ZozFirstObjectRowOf(const ZozObjectRow<Reader> (&rows)[N], const ZozString& type)
{
    const char* refused = nullptr;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].mType == refused)
            continue;
        if (type == rows[i].mType)
            return i;
        refused = rows[i].mType;
    }
    return N;
}

// The first row that takes the record; null when none does. Rows before first are passed over: a caller that
// knows no row before it has the record's type word (ZozFirstObjectRowOf) starts there, and with firstHasType
// also knows row first has that word, which is then not compared again.
template <typename Reader, std::size_t N>
const ZozObjectRow<Reader>* ZozFindObjectRow(const ZozObjectRow<Reader> (&rows)[N], const Reader& reader,
                                             const ZozString& type, const ZozString& subtype, bool isScene,
                                             std::size_t first = 0, bool firstHasType = false)
{
    // Rows of one type word stand together and mostly share one literal: a word the record's type did or did not
    // match is not compared again for the rows after it.
    const char* refused = nullptr;
    const char* accepted = firstHasType && first < N ? rows[first].mType : nullptr;
    for (std::size_t i = first; i < N; ++i) {
        const ZozObjectRow<Reader>& row = rows[i];
        if (row.mType == refused)
            continue;
        if (row.mType != accepted) {
            if (type != row.mType) {
                refused = row.mType;
                continue;
            }
            accepted = row.mType;
        }
        if ((!row.mSubtype || subtype == row.mSubtype) && (isScene || !row.mSceneOnly) &&
            ZozObjectGateIsOn(reader, row.mGate))
            return &row;
    }
    return nullptr;
}

// The row's object for a record, as its make says: null for the makes that are not a row's own (nothing and
// runtime) and when nothing could be made.
ZozObject* ZozMakeRowObject(ZozManager& manager, ZozObjectMake make, const ZozClassId& classId, const char* name,
                            ZozObject* reference, ClassTemplateMap& templates, ZozDocument* document);

// The object of a runtime class: the reference's clone or the reference itself when there is one, else a new
// object of the class merged with its class template. A runtime class makes objects of its base's class, which
// the exact-class check of the typed clone path would refuse. Null when nothing could be made.
ZozObject* ZozMakeRuntimeObject(ZozManager& manager, const ZozClassId& classId, const char* name, ZozObject* reference,
                                ClassTemplateMap& templates);

// Create-or-clone through the class registered under className when there is one, keeping the result only when
// it is of classId (what else it made goes again); without such a class, create-or-clone of classId itself.
ZozObject* ZozMakeThroughNamedClass(ZozManager& manager, const char* name, ZozObject* reference,
                                    const ZozClassId& classId, const char* className, ClassTemplateMap& templates);

// Whether the object is of the class or derives from it; false for null.
bool ZozObjectIsA(const ZozObject* object, const ZozClassId& classId);

void ZozDestroyRowObject(ZozObject& object);
// The class a record no row takes is a runtime class of: ZozObject's.
const ZozClassId& ZozRootObjectClass();

// Reads a made object's body (or only its property block); a false body with the row's flag destroys the object
// and answers null. spareReference leaves a reference object that stood in for the record's own alone.
template <typename Reader>
ZozObject* ZozReadRowBody(Reader& reader, const ZozObjectRow<Reader>& row, ZozObject& object, ZozObject* reference,
                          bool spareReference)
{
    const bool read = row.mBody ? row.mBody(reader, object) : reader.ReadPropertiesAndFlags(object);
    if (read || !row.mDestroyOnFailure)
        return &object;
    if (!spareReference || &object != reference)
        ZozDestroyRowObject(object);
    return nullptr;
}

// A record no special reader took: the first row that takes it decides. Rows of a make of their own go to the
// reader's ReadTypedObject, runtime rows and records no row takes to its ReadRuntimeObject with the base class.
// first and firstHasType as ZozFindObjectRow takes them.
template <typename Reader, typename Record, std::size_t N>
void ZozDispatchObjectRow(Reader& reader, const ZozObjectRow<Reader> (&rows)[N], const Record& record, bool isScene,
                          std::size_t first = 0, bool firstHasType = false)
{
    const ZozObjectRow<Reader>* row =
        ZozFindObjectRow(rows, reader, record.mType, record.mSubtype, isScene, first, firstHasType);
    if (!row)
        reader.ReadRuntimeObject(record, ZozRootObjectClass());
    else if (row->mMake == ZozObjectMake::eRuntime)
        reader.ReadRuntimeObject(record, *row->mClass);
    else if (row->mMake != ZozObjectMake::eNothing)
        reader.ReadTypedObject(record, *row);
}

} // namespace zudavi
