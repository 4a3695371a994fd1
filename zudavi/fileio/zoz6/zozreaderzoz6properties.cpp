// Property blocks of ZOZ 6 files: a "Properties60" block (or "Properties70" in files of the template target) of
// "Property" records, each found on the object (or its node attribute) by full name or made, its flags synced
// with the letters and its value read by the storage type the property has.

#include <cstring>

#include "zudavi/base/zozhash.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozbinarytarget.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozpropertyvaluereads.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

namespace {

const ZozPropertyFlags::EFlags kZoz6CreatedFlag = ZozPropertyFlags::EFlags(0x8);
// Blocks of at least this many rows on objects other than nodes find their properties through a name cache.
const int kZoz6BatchRecords = 16;
const char kZoz6BlobCorrupted[] = "Error decoding binary data chunk. The file may be corrupted.";

// A blob value: its size, then the raw chunks of "BinaryData" records in the row's block. A size above what
// the file could hold is damage; chunks that fall short leave a zero tail. False keeps the property's value.
bool Zoz6ReadBlob(ZozIO& io, ZozStatus& status, ZozBlob& blob)
{
    const int size = io.FieldReadI();
    if (size <= 0)
        return false;
    const long long length = io.GetInputLength();
    if (length > 0 && size > length) {
        status.SetCode(ZozStatus::eFailure, "%s", kZoz6BlobCorrupted);
        return false;
    }
    if (!io.FieldReadBlockBegin())
        return false;
    ZozBinaryBlobTarget target;
    bool ok = target.Initialize(size);
    int missing = size;
    for (int record = 0, count = io.FieldGetInstanceCount("BinaryData"); ok && missing > 0 && record < count;
         ++record) {
        if (!io.FieldReadBegin("BinaryData", record))
            break;
        while (ok && missing > 0 && io.FieldReadGetRemain() > 0) {
            int chunk = 0;
            const void* bytes = io.FieldReadR(&chunk);
            if (!bytes || chunk <= 0) {
                status.SetCode(ZozStatus::eFailure, "%s", kZoz6BlobCorrupted);
                ok = false;
                break;
            }
            const int take = chunk < missing ? chunk : missing;
            ok = target.AppendData(static_cast<const char*>(bytes), take);
            missing -= take;
        }
        io.FieldReadEnd();
    }
    io.FieldReadBlockEnd();
    if (!ok)
        return false;
    static const char kZeros[256] = {};
    while (missing > 0) {
        const int take = missing < int(sizeof kZeros) ? missing : int(sizeof kZeros);
        target.AppendData(kZeros, take);
        missing -= take;
    }
    blob = target.GetBlob();
    return true;
}

// Items separated by "~": one at the very end adds nothing, one at the start an empty first item.
void Zoz6AddEnumItems(ZozProperty& property, const char* text)
{
    const char* start = text;
    for (const char* p = text; *p; ++p) {
        if (*p != '~')
            continue;
        property.AddEnumValue(ZozString(start, size_t(p - start)).Buffer());
        start = p + 1;
    }
    if (*start)
        property.AddEnumValue(start);
}

// Set asks whether the value equals the one it overrides below the page. A property the row has just made has
// nothing below (its id is new to the family), so for it the question is left out: the write is the same.
// On a quiet owner (ZozNode::HearsNoSet) the set request and the set that a property's set sends it do nothing, so the
// write alone is the same set.
template <typename T>
void Zoz6Set(ZozProperty& property, T value, EZozType type, bool created = false, bool quiet = false)
{
    if (quiet)
        ZozPropertyHandle(property.GetPropertyHandle()).Set(&value, type, !created);
    else
        property.Set(&value, type, !created);
}

// The value fields by the property's own storage type; the enum value read is kept for the items.
void Zoz6ReadValue(ZozIO& io, ZozStatus& status, ZozProperty& property, EZozType storage, int& enumValue, bool created,
                   bool quiet)
{
    switch (storage) {
    case eZozChar:
        Zoz6Set(property, io.FieldReadByte(), storage, created, quiet);
        break;
    case eZozUChar:
        Zoz6Set(property, io.FieldReadUByte(), storage, created, quiet);
        break;
    case eZozShort:
        Zoz6Set(property, io.FieldReadShort(), storage, created, quiet);
        break;
    case eZozUShort:
        Zoz6Set(property, io.FieldReadUShort(), storage, created, quiet);
        break;
    case eZozUInt:
        Zoz6Set(property, io.FieldReadUI(), storage, created, quiet);
        break;
    case eZozLongLong:
        Zoz6Set(property, io.FieldReadLL(), storage, created, quiet);
        break;
    case eZozULongLong:
        Zoz6Set(property, io.FieldReadULL(), storage, created, quiet);
        break;
    case eZozHalfFloat:
        Zoz6Set(property, ZozHalfFloat(io.FieldReadF()), storage, created, quiet);
        break;
    case eZozBool:
        Zoz6Set(property, io.FieldReadB(), storage, created, quiet);
        break;
    case eZozInt:
        Zoz6Set(property, io.FieldReadI(), storage, created, quiet);
        break;
    case eZozFloat:
        Zoz6Set(property, io.FieldReadF(), storage, created, quiet);
        break;
    case eZozDouble:
        Zoz6Set(property, io.FieldReadD(), storage, created, quiet);
        break;
    case eZozDouble2:
    case eZozDouble3:
    case eZozDouble4:
    case eZozDouble4x4: {
        double values[16] = {};
        const unsigned count = storage == eZozDouble2   ? 2
                               : storage == eZozDouble3 ? 3
                               : storage == eZozDouble4 ? 4
                                                        : 16;
        io.FieldReadDn(values, count);
        if (quiet)
            ZozPropertyHandle(property.GetPropertyHandle()).Set(values, storage, !created);
        else
            property.Set(values, storage, !created);
        break;
    }
    case eZozEnum:
    case eZozEnumStringList:
        enumValue = io.FieldReadI();
        Zoz6Set(property, enumValue, eZozInt, created, quiet);
        break;
    case eZozString:
        Zoz6Set(property, ZozString(io.FieldReadS()), storage, created, quiet);
        break;
    case eZozTime:
        Zoz6Set(property, io.FieldReadT(), storage, created, quiet);
        break;
    case eZozBlob: {
        ZozBlob blob;
        if (Zoz6ReadBlob(io, status, blob))
            property.Set(&blob, eZozBlob);
        break;
    }
    case eZozDistance:
        Zoz6Set(property, ZozReadDistanceValue(io), storage, created, quiet);
        break;
    case eZozDateTime: {
        ZozString text(io.FieldReadC());
        ZozDateTime date;
        if (ZozParseDateTimeValue(text.Buffer(), date))
            property.Set(&date, eZozDateTime);
        break;
    }
    default:
        break;
    }
}

// The two limits of a user row of storage types 1 to 12, each in the value's own field kind.
void Zoz6ReadLimits(ZozIO& io, EZozType storage, double& low, double& high)
{
    switch (storage) {
    case eZozChar:
        low = io.FieldReadByte();
        high = io.FieldReadByte();
        break;
    case eZozUChar:
        low = io.FieldReadUByte();
        high = io.FieldReadUByte();
        break;
    case eZozShort:
        low = io.FieldReadShort();
        high = io.FieldReadShort();
        break;
    case eZozUShort:
        low = io.FieldReadUShort();
        high = io.FieldReadUShort();
        break;
    case eZozUInt:
        low = io.FieldReadUI();
        high = io.FieldReadUI();
        break;
    case eZozLongLong:
        low = double(io.FieldReadLL());
        high = double(io.FieldReadLL());
        break;
    case eZozULongLong:
        low = double(io.FieldReadULL());
        high = double(io.FieldReadULL());
        break;
    case eZozHalfFloat:
    case eZozFloat:
        low = io.FieldReadF();
        high = io.FieldReadF();
        break;
    case eZozBool:
        low = io.FieldReadB();
        high = io.FieldReadB();
        break;
    case eZozInt:
        low = io.FieldReadI();
        high = io.FieldReadI();
        break;
    case eZozDouble:
        low = io.FieldReadD();
        high = io.FieldReadD();
        break;
    default:
        break;
    }
}

// Limits of a user row, for storage types 1 to 12; the items of an enum. made: the entry the row's add gave, when
// nothing has run on the page since.
void Zoz6ReadUserExtras(ZozIO& io, ZozProperty& property, EZozType storage, int enumValue, bool created, bool quiet,
                        const ZozPropertyEntry* made)
{
    if (storage == eZozEnum || storage == eZozEnumStringList) {
        ZozString items(io.FieldReadS());
        Zoz6AddEnumItems(property, items.Buffer());
        // Items added after the value would leave it unset.
        Zoz6Set(property, enumValue, eZozInt, false, quiet);
        return;
    }
    if (storage < eZozChar || storage > eZozDouble)
        return;
    double low = 0.0;
    double high = 0.0;
    // Every number read past a record's last value is zero, so a row that ends with its value (a user value
    // written without limits) has both limits zero without reading them.
    if (io.FieldReadGetRemain() > 0)
        Zoz6ReadLimits(io, storage, low, high);
    // SetMinLimit and SetMaxLimit: every storage type above takes double limits, and both land on the description
    // the property's page finds first along its chain, found here once for the two. The id of a property the row
    // has made is new to the family: only the page's own entry can hold it.
    const ZozPropertyHandle handle = property.GetPropertyHandle();
    ZozPropertyPage* page = handle.GetPage();
    const ZozPropertyEntry* own = made ? made : created ? page->GetOwnEntry(handle.GetId()) : nullptr;
    if (ZozPropertyInfo* info =
            created ? (own ? own->mInfo : nullptr)
                    : page->GetPropertyItem(static_cast<const ZozPropertyInfo*>(nullptr), handle.GetId())) {
        info->SetMinMaxLimits(low, high);
    }
}

// The created mark and the letters' flags on a property the row has just made, in one change: a new entry holds
// no flag, and its mask covers every bit, so nothing below it shows through and every letter is a bit to set.
// Its id is new to every page of the family, so no page below holds an entry whose flags the change could equal:
// the comparison with them is left out, which makes the same change.
ZozPropertyFlags::EFlags Zoz6CreatedFlags(const PropertiesFlagText& flags)
{
    const unsigned wanted = (flags.mAnimatable ? unsigned(ZozPropertyFlags::eAnimatable) : 0u) |
                            (flags.mUser ? unsigned(ZozPropertyFlags::eUserDefined) : 0u) |
                            (flags.mAnimated ? unsigned(ZozPropertyFlags::eAnimated) : 0u) |
                            (flags.mHidden ? unsigned(ZozPropertyFlags::eHidden) : 0u);
    return ZozPropertyFlags::EFlags(kZoz6CreatedFlag | wanted);
}

void Zoz6ApplyCreatedFlags(ZozProperty& property, const PropertiesFlagText& flags)
{
    const ZozPropertyHandle handle = property.GetPropertyHandle();
    handle.GetPage()->ModifyFlags(handle.GetId(), Zoz6CreatedFlags(flags), true, false);
}

// The row's name as PropertiesCut leaves it and the index's name for it (what MakeName makes of the name left),
// from one measure of the text.
ZozPropertyNameIndex::Name Zoz6RowName(const char* text, ZozString& cut)
{
    const char* name = text;
    size_t length = strnlen(text, kPropertiesNameLimit + 1);
    if (length > kPropertiesNameLimit) {
        cut = ZozString(text, kPropertiesNameLimit);
        name = cut.Buffer();
        length = kPropertiesNameLimit;
    }
    if (length == 0 || std::memchr(name, '|', length))
        return ZozPropertyNameIndex::Name{name, 0, 0, false};
    return ZozPropertyNameIndex::Name{name, length, ZozHashText(name, length), true};
}

} // namespace

bool ZozReaderZoz6_Impl::ReadPropertiesAndFlags(ZozObject& object, bool attributeRows)
{
    if (mProgress && !mOutsideObjectSection)
        mProgress->Update(1.0f, object.GetName());
    return ReadProperties(object, attributeRows);
}

bool ZozReaderZoz6_Impl::ReadProperties(ZozObject& object, bool attributeRows)
{
    ZozIO& io = *mIO;
    bool labelled = true;
    if (!io.FieldReadBegin("Properties70")) {
        labelled = false;
        if (!io.FieldReadBegin("Properties60"))
            return false;
    }
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    ZozNodeAttribute* attribute = nullptr;
    bool quietNode = false;
    if (object.GetClassId().Is(ZozNode::ClassId)) {
        attribute = static_cast<ZozNode&>(object).GetNodeAttribute();
        // Reading the rows adds, writes and flags properties only, which changes none of what the answer reads, so
        // it holds for the whole block.
        quietNode = ZozNode::HearsNoSet(object);
    }
    // A node's rows are found through its class's name index, which a name cache over the block (a walk of
    // every property of the node and its attribute) only slows down. Other objects' pages are searched row by
    // row without it: a long block of theirs is worth the cache, as in the newer generation's reader.
    const int records = io.FieldGetIndex("Property");
    const int count = io.FieldGetInstanceCount(records);
    ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    const bool batch = !object.GetClassId().Is(ZozNode::ClassId) && count >= kZoz6BatchRecords;
    if (batch)
        root.BeginCreateOrFindProperty();
    ZozString nameCut, typeCut, labelCut;
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBegin(records, i))
            break;
        // The row's texts stay valid together while its block is open: read in place, copied only when cut, and
        // taken in one call, which finds the record once for all of them.
        const char* texts[4];
        io.FieldReadSn(texts, labelled ? 4 : 3);
        const ZozPropertyNameIndex::Name rowName = Zoz6RowName(texts[0], nameCut);
        const char* name = rowName.mText;
        Zoz6TypeNames::Answer rowType;
        if (labelled && *texts[2])
            rowType = mTypeNames.LookCut(mManager, texts[2], labelCut);
        if (!rowType.mType.Valid())
            rowType = mTypeNames.LookCut(mManager, texts[1], typeCut);
        const ZozDataType& type = rowType.mType;
        // The letters are read whole before the row may be skipped: the read changes nothing.
        bool attributeRow = false;
        const PropertiesFlagText flags = PropertiesParseFlags(texts[labelled ? 3 : 2], attributeRow);
        if (!type.Valid() || (attributeRow && !attributeRows)) {
            io.FieldReadEnd();
            continue;
        }

        ZozObject* target = attributeRow && attribute ? static_cast<ZozObject*>(attribute) : &object;
        ZozProperty property(mRowNames.Find(target->mRootProperty.GetPropertyHandle(), rowName));
        if (!property.IsValid() && !attributeRow && attribute) {
            ZozProperty onAttribute(mRowNames.Find(attribute->mRootProperty.GetPropertyHandle(), rowName));
            if (onAttribute.IsValid()) {
                property = onAttribute;
                target = attribute;
            }
        }
        bool created = false;
        // A property made under the root has its flags set as it is added, and on a quiet node its value.
        bool flagged = false;
        bool valueRead = false;
        double rowValue[16];
        const ZozPropertyEntry* made = nullptr;
        if (!property.IsValid()) {
            // A name the index could search holds no path.
            const char* bar = rowName.mPlain ? nullptr : std::strrchr(name, '|');
            ZozProperty parent;
            if (bar) {
                ZozString parentName(name, size_t(bar - name));
                parent = ZozProperty(target->mRootProperty.GetPropertyHandle().Find(parentName.Buffer(), "|", true));
            }
            if (parent.IsValid()) {
                property = ZozProperty::Create(parent, type, bar + 1, "", false);
            } else {
                // ZozProperty::Create(target, type, name, "", false), then the created flags, in one add.
                const ZozPropertyHandle root = target->mRootProperty.GetPropertyHandle();
                const uint64_t stamp = ZozPropertyNameIndex::StampOf(root);
                // A plain name is interned once for all the objects that carry it.
                int id = -1;
                const ZozStringSymbol symbol = rowName.mPlain ? mRowNames.SymbolOf(rowName) : ZozStringSymbol();
                // On a quiet node the row's value would be written through the handle right after the add, which
                // the add does itself: the fields are read first (a row skipped below is skipped whole).
                valueRead = !rowType.mNoValue && quietNode && target == &object && root.GetPage() &&
                            ZozReadPlainValue(io, rowType.mStorage, rowValue);
                made = root.GetPage()
                           ? root.GetPage()->AddFlagged(root.GetId(), name, type.GetPage(), "", Zoz6CreatedFlags(flags),
                                                        &id, rowName.mPlain ? &symbol : nullptr,
                                                        valueRead ? rowValue : nullptr, rowType.mStorage)
                           : nullptr;
                flagged = made != nullptr;
                property = ZozProperty(ZozPropertyHandle(root.GetPage(), id));
                if (property.IsValid())
                    mRowNames.NoteCreated(root, property.GetPropertyHandle(), stamp, rowName, made);
            }
            created = property.IsValid();
        }
        if (!property.IsValid()) {
            io.FieldReadEnd();
            continue;
        }
        // The writes of a found row on a quiet node reach only the row's own entry, which the name index is told:
        // its list of the node's descriptions stays without a check of every entry of the page.
        const bool told = !created && quietNode && target == &object &&
                          property.GetPropertyHandle().GetPage() == object.mRootProperty.GetPropertyHandle().GetPage();
        const uint64_t writtenFrom = told ? ZozPropertyNameIndex::StampOf(object.mRootProperty.GetPropertyHandle()) : 0;
        // This generation knows no lock or mute letters.
        if (!created)
            PropertiesApplyFlags(property, flags, false);
        else if (!flagged)
            Zoz6ApplyCreatedFlags(property, flags);
        if (!rowType.mNoValue) {
            // A property made from the row has the row's type.
            const EZozType storage = created ? rowType.mStorage : property.GetPropertyDataType().GetType();
            int enumValue = 0;
            // Only the node's own rows: an attribute hears its sets as it may.
            const bool quiet = quietNode && target == &object;
            if (!valueRead)
                Zoz6ReadValue(io, mStatus, property, storage, enumValue, created, quiet);
            if (flags.mUser)
                Zoz6ReadUserExtras(io, property, storage, enumValue, created, quiet, valueRead ? made : nullptr);
        }
        if (told)
            mRowNames.NoteWritten(object.mRootProperty.GetPropertyHandle(), property.GetPropertyHandle().GetId(),
                                  writtenFrom);
        io.FieldReadEnd();
    }
    if (batch)
        root.EndCreateOrFindProperty();
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

} // namespace zudavi
