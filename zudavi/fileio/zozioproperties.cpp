// "Properties70" blocks, read and written the same way by every file generation: one "P" record per property,
// found or created on the object, its flags set from the letters and its value read by the storage type the
// property has.

#include "zudavi/fileio/zozioproperties.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>
#include <typeinfo>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/fileio/zozbinarydatareader.h"
#include "zudavi/fileio/zozbinarytarget.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziobinarydata.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zoziotypenames.h"
#include "zudavi/fileio/zozpropertyflagletters.h"
#include "zudavi/fileio/zozpropertyvaluereads.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// Blocks of at least this many records find their properties through the page's name index.
const int kPropertiesBatchRecords = 16;
// The flag a property created by the reader carries.
const ZozPropertyFlags::EFlags kPropertiesCreatedFlag = ZozPropertyFlags::EFlags(0x8);

bool PropertiesIsUserLimitType(EZozType type)
{
    return (type >= eZozChar && type <= eZozHalfFloat) || type == eZozInt || type == eZozDouble;
}

template <typename T> T PropertiesPropertyValue(const ZozProperty& property, EZozType type)
{
    T value{};
    property.Get(&value, type);
    return value;
}

// A limit converted to an integer type, saturated where the double does not fit.
template <typename T> T PropertiesLimitAs(double value)
{
    if (std::isnan(value))
        return T(0);
    if (value <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (value >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(value);
}

void PropertiesWriteUserLimits(ZozIO& io, ZozProperty& property, EZozType type)
{
    if (PropertiesIsUserLimitType(type)) {
        const bool usableMin = property.HasMinLimit() && property.GetMinLimit() != -HUGE_VAL;
        const bool usableMax = property.HasMaxLimit() && property.GetMaxLimit() != HUGE_VAL;
        if (!usableMin && !usableMax) {
            const double value = PropertiesPropertyValue<double>(property, eZozDouble);
            property.SetLimits(value, value);
        }
        ZozIOWritePropertyLimits(io, type, property.GetMinLimit(), property.GetMaxLimit());
    }
}

} // namespace

namespace {

// The flag word the letters ask for, lock and mute bits included.
unsigned PropertiesWantedFlags(const PropertiesFlagText& flags)
{
    return (flags.mAnimatable ? unsigned(ZozPropertyFlags::eAnimatable) : 0u) |
           (flags.mUser ? unsigned(ZozPropertyFlags::eUserDefined) : 0u) |
           (flags.mAnimated ? unsigned(ZozPropertyFlags::eAnimated) : 0u) |
           (flags.mHidden ? unsigned(ZozPropertyFlags::eHidden) : 0u) | (unsigned(flags.mLocked) << 7) |
           (unsigned(flags.mMuted) << 11);
}

// ZozProperty::Create(parent, type, name, "", false), then the created flag and the letters' flags as
// PropertiesApplyFlags sets them, in one add. A new entry has every bit masked and none set, and no page below
// holds its id, so each bit the letters ask for differs and is set: set together, they leave the same word.
// A value given (of the type's storage type) is then written as the handle writes it. Invalid when the parent is
// not held. parentFound: the parent was just found in its page, which has not changed since.
ZozProperty PropertiesCreate(const ZozPropertyHandle& parent, const ZozDataType& type, const char* name,
                             const PropertiesFlagText& flags, const double* value, EZozType valueType, bool parentFound)
{
    if (!parent.Valid())
        return ZozProperty();
    ZozPropertyPage* page = parent.GetPage();
    int id = -1;
    page->AddFlagged(parent.GetId(), name, type.GetPage(), "",
                     ZozPropertyFlags::EFlags(unsigned(kPropertiesCreatedFlag) | PropertiesWantedFlags(flags)), &id,
                     nullptr, value, valueType, parentFound);
    return ZozProperty(ZozPropertyHandle(page, id));
}

// Whether the sets of an object's rows go unheard, so that a row's write is the handle's write alone. A set asks
// the page's owner (PropertyNotify) before and tells it after: ZozObject's own answer passes the request and
// emits to the handlers, ZozNode's flushes an evaluator first, but only for a node with destinations. Only those
// exact classes are known here (a subclass may hear more), and only an owner without handlers or destinations.
// Reading the rows adds, writes and flags properties only, which changes none of it: the answer holds for the
// whole block.
bool PropertiesQuietOwner(const ZozObject& object, const ZozPropertyPage* page)
{
    if (!page || page->GetDataPtr() != &object || object.HasListeners())
        return false;
    return typeid(object) == typeid(ZozAnimCurveNode) || ZozNode::HearsNoSet(object);
}

// The parent the last path was found under, by its text. The rows of a compound come one after another: while
// the page's chain stamp stays, every search through the page answers as before, and the parent is not searched
// for again. A child added under the found parent leaves the answer too (its id is above every id held, so no
// part of the path can find it first), so the add moves the kept stamp along with the page's.
// A parent that had no child when it was found (a fresh object's compound, whose rows make every child) has since
// only the children added under it: a name that none of them holds is no child of it, without a walk of the page
// for each row.
struct PropertiesLastParent
{
    static constexpr int kKeptChildren = 8;

    // The stamps passed in are the page's chain stamp as it is now.
    bool Holds(uint64_t stamp, const char* name, size_t length) const
    {
        return mKnown && length == mLength && stamp == mStamp && std::memcmp(mName, name, length) == 0;
    }
    // Only a parent found is kept, and only a text of the usual length.
    void Keep(uint64_t stamp, const char* name, size_t length, const ZozPropertyHandle& found)
    {
        mKnown = found.Valid() && length < sizeof mName;
        if (!mKnown)
            return;
        std::memcpy(mName, name, length);
        mLength = length;
        mHandle = found;
        mStamp = stamp;
        mChildCount = found.GetChild().Valid() ? -1 : 0;
    }
    // Whether the kept parent surely holds no child of this exact name; false when it is not known.
    bool HoldsNoChild(uint64_t stamp, const char* name) const
    {
        if (!mKnown || mChildCount < 0 || stamp != mStamp)
            return false;
        // The children's names as they were added, which is what the page answers for them: the stamp says that
        // nothing has renamed or removed one since.
        for (int i = 0; i < mChildCount; ++i)
            if (std::strcmp(mChildren[i], name) == 0)
                return false;
        return true;
    }
    // A child of that name was added under the kept parent, the page's stamp being before when the add began.
    void Added(const ZozPropertyPage* page, uint64_t before, const ZozProperty& child, const char* name)
    {
        if (!mKnown || before != mStamp) {
            mChildCount = -1;
            return;
        }
        mStamp = page->GetChainStamp();
        if (mChildCount < 0)
            return;
        const size_t length = std::strlen(name);
        if (child.IsValid() && child.GetPropertyHandle().GetPage() == page && mChildCount < kKeptChildren &&
            length < sizeof mChildren[0])
            std::memcpy(mChildren[mChildCount++], name, length + 1);
        else
            mChildCount = -1;
    }

    bool mKnown = false;
    size_t mLength = 0;
    char mName[256];
    ZozPropertyHandle mHandle;
    uint64_t mStamp = 0;
    // The names of the children the kept parent holds, each added since it was found childless; -1 when not
    // known.
    int mChildCount = -1;
    char mChildren[kKeptChildren][32];
};

} // namespace

namespace {

// PropertiesApplyFlags for a property whose flags read as current.
void PropertiesApplyFlagsOver(ZozProperty& property, unsigned current, const PropertiesFlagText& flags,
                              bool lockAndMute)
{
    const unsigned kMask = ZozPropertyFlags::eAnimatable | ZozPropertyFlags::eUserDefined |
                           ZozPropertyFlags::eAnimated | ZozPropertyFlags::eHidden |
                           (lockAndMute ? 0x780u | 0x7800u : 0u);
    const unsigned wanted = PropertiesWantedFlags(flags);
    unsigned differs = (current ^ wanted) & kMask;
    for (unsigned bit = 1; differs != 0; bit <<= 1) {
        if (!(differs & bit))
            continue;
        property.ModifyFlag(ZozPropertyFlags::EFlags(bit), (wanted & bit) != 0);
        differs &= ~bit;
    }
}

// The entry that answers the flags and the description of a property the object inherits whole: the object's page
// holds no entry of its own for it, and the page below, which stands alone, holds it. Null otherwise.
const ZozPropertyEntry* PropertiesInheritedEntry(const ZozPropertyPage* page, const ZozPropertyHandle& handle)
{
    const ZozPropertyPage* below = page ? page->GetInstanceOf() : nullptr;
    if (!below || below->GetInstanceOf() || handle.GetPage() != page || page->GetOwnEntry(handle.GetId()))
        return nullptr;
    return below->GetOwnEntry(handle.GetId());
}

} // namespace

void PropertiesApplyFlags(ZozProperty& property, const PropertiesFlagText& flags, bool lockAndMute)
{
    PropertiesApplyFlagsOver(property, unsigned(property.GetFlags()), flags, lockAndMute);
}

const char* PropertiesCut(const char* text, ZozString& cut)
{
    if (strnlen(text, kPropertiesNameLimit + 1) <= kPropertiesNameLimit)
        return text;
    cut = ZozString(text, kPropertiesNameLimit);
    return cut.Buffer();
}

bool PropertiesNoValue(const ZozDataType& type)
{
    return type == ZozEventDT || type == ZozActionDT || type == ZozCompoundDT;
}

bool ZozIOHasUserLimits(EZozType type)
{
    return PropertiesIsUserLimitType(type);
}

void ZozIOWritePropertyLimits(ZozIO& io, EZozType type, double min, double max)
{
    switch (type) {
    case eZozChar:
        io.FieldWriteByte(PropertiesLimitAs<signed char>(min));
        io.FieldWriteByte(PropertiesLimitAs<signed char>(max));
        break;
    case eZozUChar:
        io.FieldWriteUByte(PropertiesLimitAs<unsigned char>(min));
        io.FieldWriteUByte(PropertiesLimitAs<unsigned char>(max));
        break;
    case eZozShort:
        io.FieldWriteShort(PropertiesLimitAs<short>(min));
        io.FieldWriteShort(PropertiesLimitAs<short>(max));
        break;
    case eZozUShort:
        io.FieldWriteUShort(PropertiesLimitAs<unsigned short>(min));
        io.FieldWriteUShort(PropertiesLimitAs<unsigned short>(max));
        break;
    case eZozUInt:
        io.FieldWriteUI(PropertiesLimitAs<unsigned int>(min));
        io.FieldWriteUI(PropertiesLimitAs<unsigned int>(max));
        break;
    case eZozLongLong:
        io.FieldWriteLL(PropertiesLimitAs<long long>(min));
        io.FieldWriteLL(PropertiesLimitAs<long long>(max));
        break;
    case eZozULongLong:
        io.FieldWriteULL(PropertiesLimitAs<unsigned long long>(min));
        io.FieldWriteULL(PropertiesLimitAs<unsigned long long>(max));
        break;
    case eZozInt:
        io.FieldWriteI(PropertiesLimitAs<int>(min));
        io.FieldWriteI(PropertiesLimitAs<int>(max));
        break;
    default:
        io.FieldWriteD(min);
        io.FieldWriteD(max);
        break;
    }
}

void ZozIOWritePropertyValue(ZozIO& io, ZozProperty& property, EZozType type)
{
    switch (type) {
    case eZozChar:
        io.FieldWriteByte(PropertiesPropertyValue<signed char>(property, type));
        break;
    case eZozUChar:
        io.FieldWriteUByte(PropertiesPropertyValue<unsigned char>(property, type));
        break;
    case eZozShort:
        io.FieldWriteShort(PropertiesPropertyValue<short>(property, type));
        break;
    case eZozUShort:
        io.FieldWriteUShort(PropertiesPropertyValue<unsigned short>(property, type));
        break;
    case eZozUInt:
        io.FieldWriteUI(PropertiesPropertyValue<unsigned int>(property, type));
        break;
    case eZozLongLong:
        io.FieldWriteLL(PropertiesPropertyValue<long long>(property, type));
        break;
    case eZozULongLong:
        io.FieldWriteULL(PropertiesPropertyValue<unsigned long long>(property, type));
        break;
    case eZozHalfFloat:
        io.FieldWriteF(PropertiesPropertyValue<ZozHalfFloat>(property, type).value());
        break;
    case eZozBool:
        io.FieldWriteB(PropertiesPropertyValue<bool>(property, type));
        break;
    case eZozInt:
        io.FieldWriteI(PropertiesPropertyValue<int>(property, type));
        break;
    case eZozFloat:
        io.FieldWriteF(PropertiesPropertyValue<float>(property, type));
        break;
    case eZozDouble:
        io.FieldWriteD(PropertiesPropertyValue<double>(property, type));
        break;
    case eZozDouble2:
    case eZozDouble3:
    case eZozDouble4:
    case eZozDouble4x4: {
        double values[16] = {};
        property.Get(values, type);
        io.FieldWriteDn(values, unsigned(ZozTypeComponentCount(type)));
        break;
    }
    case eZozEnum:
    case eZozEnumStringList:
        io.FieldWriteI(PropertiesPropertyValue<int>(property, eZozEnum));
        break;
    case eZozString:
        io.FieldWriteS(PropertiesPropertyValue<ZozString>(property, type));
        break;
    case eZozTime:
        io.FieldWriteT(PropertiesPropertyValue<ZozTime>(property, type));
        break;
    case eZozBlob: {
        ZozBinaryBlobReader reader(PropertiesPropertyValue<ZozBlob>(property, type));
        ZozIOWriteBinaryData(io, reader);
        break;
    }
    case eZozDistance: {
        const ZozDistance distance = PropertiesPropertyValue<ZozDistance>(property, type);
        io.FieldWriteF(distance.value());
        io.FieldWriteS(distance.unitName());
        break;
    }
    case eZozDateTime:
        io.FieldWriteS(PropertiesPropertyValue<ZozDateTime>(property, type).toString());
        break;
    default:
        // References, compounds and events carry no value.
        break;
    }
}

namespace {

// The manager's answer for a row's label or type word, through the reader's memo when it keeps one. With cut,
// the word is looked for as PropertiesCut leaves it, and cut only when the memo does not hold it.
ZozIOTypeNames::Answer PropertiesTypeOf(const ZozIOReadContext& context, const char* word, ZozString* cut)
{
    ZozIOTypeNames* memo = context.mTypeNames;
    if (!memo)
        return ZozIOTypeNames::AnswerFor(context.mManager.GetDataTypeFromName(cut ? PropertiesCut(word, *cut) : word));
    return cut ? memo->LookCut(context.mManager, word, *cut) : memo->Look(context.mManager, word);
}

} // namespace

bool ZozIOReadProperties(const ZozIOReadContext& context, ZozObject& object)
{
    ZozIO& io = context.mIO;
    if (!io.FieldReadBegin("Properties70"))
        return true;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return true;
    }
    ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    // The batch indexes every property of the object by name: worth it for long blocks only, while short ones
    // (most objects write a few records against dozens of properties) find theirs directly.
    // The block's level stays open throughout (a blob's chunks open and close their own), so the field found
    // once serves every record.
    const int records = io.FieldGetIndex("P");
    const int count = io.FieldGetInstanceCount(records);
    const bool batch = count >= kPropertiesBatchRecords;
    if (batch)
        root.BeginCreateOrFindProperty();
    // Hold a name or type word only when it is cut.
    ZozString nameCut, typeCut;
    ZozPropertyPage* page = root.GetPage();
    PropertiesLastParent lastParent;
    const bool quiet = PropertiesQuietOwner(object, page);
    for (int i = 0; i < count; ++i) {
        if (!io.FieldReadBegin(records, i))
            break;
        // The record's texts stay valid together while its block is open: read in place, copied only when cut.
        const char* texts[4];
        io.FieldReadSn(texts, 4);
        const char* name = PropertiesCut(texts[0], nameCut);
        const char* label = texts[2];
        const char* flagText = texts[3];

        // The label as it stands, the type word as cut.
        ZozIOTypeNames::Answer rowType;
        if (*label)
            rowType = PropertiesTypeOf(context, label, nullptr);
        if (!rowType.mType.Valid())
            rowType = PropertiesTypeOf(context, texts[1], &typeCut);
        const ZozDataType& type = rowType.mType;
        if (!type.Valid() || !*name) {
            io.FieldReadEnd();
            continue;
        }
        const bool noValue = rowType.mNoValue;
        PropertiesFlagText flags = PropertiesParseFlags(flagText);

        // A path is found part by part, so its parent is found first and the last part is asked of it: the
        // parent serves the creation too. Without a parent there is no property, and none is created.
        ZozProperty property;
        // Made here with its flags, which need no second look.
        bool created = false;
        // On a quiet owner a new property's value would be written through the handle right after the add, and
        // no page below holds the new id (ids come from the chain's one counter), so the write finds nothing to
        // compare with: the add makes the value itself. Its fields are read first; a record whose property is not
        // made is left whole either way.
        bool valueRead = false;
        double rowValue[16];
        const auto create = [&](const ZozPropertyHandle& parent, const char* childName, bool parentFound) {
            const EZozType storage = quiet && !noValue ? rowType.mStorage : eZozUndefined;
            valueRead = storage != eZozUndefined && ZozReadPlainValue(io, storage, rowValue);
            created = true;
            return PropertiesCreate(parent, type, childName, flags, valueRead ? rowValue : nullptr, storage,
                                    parentFound);
        };
        const char* bar = std::strrchr(name, '|');
        if (bar) {
            const size_t parentLength = size_t(bar - name);
            // The searches below only look, so the stamp stays until the add. Without a page nothing is found.
            const uint64_t stamp = page ? page->GetChainStamp() : 0;
            ZozPropertyHandle parentHandle;
            if (lastParent.Holds(stamp, name, parentLength)) {
                parentHandle = lastParent.mHandle;
            } else {
                char local[256];
                ZozString longParent;
                const char* parentName = local;
                if (parentLength < sizeof local) {
                    std::memcpy(local, name, parentLength);
                    local[parentLength] = '\0';
                } else {
                    longParent = ZozString(name, parentLength);
                    parentName = longParent.Buffer();
                }
                parentHandle = root.Find(parentName, "|", true);
                lastParent.Keep(stamp, name, parentLength, parentHandle);
            }
            ZozProperty parent(parentHandle);
            if (parent.IsValid()) {
                if (!lastParent.HoldsNoChild(stamp, bar + 1))
                    property = ZozProperty(parentHandle.Find(bar + 1, true));
                // The search asked the parent for a child of this exact name: none, so creation need not ask
                // again. The parent was found through the page as it stands (the kept one under the stamp it was
                // found at), so the add need not look for it either.
                if (!property.IsValid()) {
                    property = create(parentHandle, bar + 1, true);
                    lastParent.Added(page, stamp, property, bar + 1);
                }
            }
        } else {
            property = ZozProperty(root.Find(name, true));
            if (!property.IsValid()) {
                property = create(root, name, false);
            }
        }
        if (!property.IsValid()) {
            io.FieldReadEnd();
            continue;
        }
        // A property found that the object inherits whole (most rows of a class's properties) reads its flags
        // and its description from the one entry below: its flags word is what the merge of the chain gives, and
        // setting flags adds only flags above it.
        const ZozPropertyEntry* inherited =
            created ? nullptr : PropertiesInheritedEntry(page, property.GetPropertyHandle());
        if (inherited)
            PropertiesApplyFlagsOver(property, unsigned(inherited->mPropertyFlags.GetFlags()), flags, true);
        else if (!created)
            PropertiesApplyFlags(property, flags);

        if (!noValue) {
            // A property made here has the row's type, by which its value was read into the add.
            const EZozType storage =
                created     ? rowType.mStorage
                : inherited ? ZozPropertyHandle(inherited->mInfo ? inherited->mInfo->mTypeInfo : nullptr, 0).GetType()
                            : property.GetPropertyDataType().GetType();
            // On a quiet owner a set is the handle's write alone (see PropertiesQuietOwner): the owner's two
            // notifications, which would find nothing to do, are left out.
            ZozPropertyHandle handle = property.GetPropertyHandle();
            const bool direct = quiet && handle.GetPage() == page;
            const auto write = [&](const void* data, EZozType valueType) {
                if (direct)
                    handle.Set(data, valueType, true);
                else
                    property.Set(data, valueType);
            };
            int enumValue = 0;
            // A value the add made is read already: only the limits are left.
            switch (valueRead ? eZozUndefined : storage) {
            case eZozChar: {
                signed char v = io.FieldReadByte();
                write(&v, eZozChar);
                break;
            }
            case eZozUChar: {
                unsigned char v = io.FieldReadUByte();
                write(&v, eZozUChar);
                break;
            }
            case eZozShort: {
                short v = io.FieldReadShort();
                write(&v, eZozShort);
                break;
            }
            case eZozUShort: {
                unsigned short v = io.FieldReadUShort();
                write(&v, eZozUShort);
                break;
            }
            case eZozUInt: {
                unsigned int v = io.FieldReadUI();
                write(&v, eZozUInt);
                break;
            }
            case eZozLongLong: {
                long long v = io.FieldReadLL();
                write(&v, eZozLongLong);
                break;
            }
            case eZozULongLong: {
                unsigned long long v = io.FieldReadULL();
                write(&v, eZozULongLong);
                break;
            }
            case eZozHalfFloat: {
                ZozHalfFloat v(io.FieldReadF());
                write(&v, eZozHalfFloat);
                break;
            }
            case eZozBool: {
                bool v = io.FieldReadB();
                write(&v, eZozBool);
                break;
            }
            case eZozInt: {
                int v = io.FieldReadI();
                write(&v, eZozInt);
                break;
            }
            case eZozFloat: {
                float v = io.FieldReadF();
                write(&v, eZozFloat);
                break;
            }
            case eZozDouble: {
                double v = io.FieldReadD();
                write(&v, eZozDouble);
                break;
            }
            case eZozDouble2:
            case eZozDouble3:
            case eZozDouble4:
            case eZozDouble4x4: {
                double v[16] = {};
                unsigned count = storage == eZozDouble2   ? 2
                                 : storage == eZozDouble3 ? 3
                                 : storage == eZozDouble4 ? 4
                                                          : 16;
                io.FieldReadDn(v, count);
                write(v, storage);
                break;
            }
            case eZozEnum:
            case eZozEnumStringList:
                enumValue = io.FieldReadI();
                write(&enumValue, eZozEnum);
                break;
            case eZozString: {
                ZozString v(io.FieldReadS());
                write(&v, eZozString);
                break;
            }
            case eZozTime: {
                ZozTime v = io.FieldReadT();
                write(&v, eZozTime);
                break;
            }
            case eZozBlob: {
                ZozBinaryBlobTarget target;
                if (ZozIOReadBinaryData(context, target))
                    write(&target.GetBlob(), eZozBlob);
                break;
            }
            case eZozDistance: {
                ZozDistance v = ZozReadDistanceValue(io);
                write(&v, eZozDistance);
                break;
            }
            case eZozDateTime: {
                ZozString text(io.FieldReadS());
                ZozDateTime v;
                if (ZozParseDateTimeValue(text.Buffer(), v))
                    write(&v, eZozDateTime);
                break;
            }
            default:
                break;
            }

            // A writer that left the limits out leaves nothing after the value: no limits of 0 and 0 then.
            if (flags.mUser) {
                int remain = io.FieldReadGetRemain();
                // The integer types read their limits in the value's own type, the others as doubles.
                auto limits = [&](auto read) {
                    if (remain < 2)
                        return;
                    double low = double(read());
                    double high = double(read());
                    property.SetMinLimit(low);
                    property.SetMaxLimit(high);
                };
                switch (storage) {
                case eZozChar:
                    limits([&] { return io.FieldReadByte(); });
                    break;
                case eZozUChar:
                    limits([&] { return io.FieldReadUByte(); });
                    break;
                case eZozShort:
                    limits([&] { return io.FieldReadShort(); });
                    break;
                case eZozUShort:
                    limits([&] { return io.FieldReadUShort(); });
                    break;
                case eZozUInt:
                    limits([&] { return io.FieldReadUI(); });
                    break;
                case eZozULongLong:
                    limits([&] { return io.FieldReadULL(); });
                    break;
                case eZozInt:
                    limits([&] { return io.FieldReadI(); });
                    break;
                case eZozHalfFloat:
                case eZozBool:
                case eZozFloat:
                case eZozDouble:
                    limits([&] { return io.FieldReadD(); });
                    break;
                case eZozEnum:
                case eZozEnumStringList:
                    if (remain >= 1) {
                        ZozString entries(io.FieldReadS());
                        const char* start = entries.Buffer();
                        for (const char* p = start;; ++p) {
                            if (*p != '~' && *p != '\0')
                                continue;
                            if (p > start)
                                property.AddEnumValue(ZozString(start, size_t(p - start)).Buffer());
                            if (*p == '\0')
                                break;
                            start = p + 1;
                        }
                        property.Set(&enumValue, eZozEnum);
                    }
                    break;
                default:
                    break;
                }
            }
        }
        io.FieldReadEnd();
    }
    if (batch)
        root.EndCreateOrFindProperty();
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

// ---- Writing

char ZozGetCharFromFlags(int flags)
{
    if (flags >= 1 && flags <= 9)
        return char('0' + flags);
    if (flags >= 10 && flags <= 14)
        return char('a' + flags - 10);
    return 0;
}

void ZozIOWriteProperty(ZozIO& io, ZozProperty& property)
{
    if (!property.IsValid() || property.GetFlag(ZozPropertyFlags::eNotSavable))
        return;
    const ZozDataType dataType = property.GetPropertyDataType();
    const uint32_t flags = uint32_t(property.GetFlags());
    const bool animatable = (flags & ZozPropertyFlags::eAnimatable) != 0;
    const bool user = (flags & ZozPropertyFlags::eUserDefined) != 0;

    io.FieldWriteBegin("P");
    io.FieldWriteS(property.GetHierarchicalName());
    const char* typeName = animatable ? dataType.GetName() : ZozGetDataTypeNameForIO(dataType);
    const char* ownName = dataType.GetName();
    io.FieldWriteS(typeName);
    io.FieldWriteS(strcasecmp(ownName, typeName) == 0 ? "" : ownName);

    // "A+UHL5M5" at most, and its terminator.
    char letters[10] = {};
    int n = ZozPutPropertyFlagLetters(flags, letters);
    if (const int locked = int((flags & ZozPropertyFlags::eLockedAll) >> 7)) {
        letters[n++] = 'L';
        if (char digit = ZozGetCharFromFlags(locked))
            letters[n++] = digit;
    }
    if (const int muted = int((flags & ZozPropertyFlags::eMutedAll) >> 11)) {
        letters[n++] = 'M';
        if (char digit = ZozGetCharFromFlags(muted))
            letters[n++] = digit;
    }
    io.FieldWriteS(letters);

    const EZozType type = dataType.GetType();
    ZozIOWritePropertyValue(io, property, type);
    if (animatable && user)
        PropertiesWriteUserLimits(io, property, type);
    if (user && (type == eZozEnum || type == eZozEnumStringList)) {
        // Built whole before it is stored: the string type keeps no spare room.
        std::string joined;
        for (int i = 0, count = property.GetEnumCount(); i < count; ++i) {
            if (i > 0)
                joined += '~';
            if (const char* entry = property.GetEnumValue(i))
                joined += entry;
        }
        io.FieldWriteS(joined.c_str());
    }
    io.FieldWriteEnd();
}

} // namespace zudavi
