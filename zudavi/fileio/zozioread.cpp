/*
 * Reads the records of a binary or text ZOZ stream through a cursor kept in three places: the
 * current list, the read position of its current field, and the value cursor of that record. A
 * reader begins a record by name or index, takes its values in order and ends it, which moves the
 * field on to its next record; entering a block makes the child list current until the block is
 * ended. Arrays come back as pointers or go into the caller's storage. While a batch is open, such
 * storage may be filled by pool threads, and it is complete only after a join. Work that needs the
 * filled arrays is queued as join tasks, which run on the reading thread.
 */
#include "zudavi/fileio/zozio.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozthread.h"
#include "zudavi/fileio/zozcachedfile.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozencryptedfile.h"
#include "zudavi/fileio/zozioarrayjoin.h"
#include "zudavi/fileio/zoziofieldinflatepool.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zoziofieldzlib.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

// ---- record reading

namespace {

// The record a read at the cursor reads. Every value read asks for it, and a call costs as much as the look-up.
[[gnu::always_inline]] inline ZozIOFieldInstance* CurrentInstance(ZozIOFieldList* list)
{
    // Null when no list is entered, no field has been begun, or the field has no record at its
    // read position. The value readers turn this into zero, an empty text or an empty array
    // instead of failing.
    ZozIOField* field = list ? list->GetCurrentField() : nullptr;
    return field ? field->GetReadCurrent() : nullptr;
}

// Value k as GetValueD gives it: a double stored as one, the usual value of the rows that read doubles, without
// the call.
[[gnu::always_inline]] inline double ReadValueD(const ZozIOFieldInstance& instance, int k, bool swap)
{
    double value;
    return instance.GetStoredD(k, swap, &value) ? value : instance.GetValueD(k, swap);
}

bool BeginInstance(ZozIOFieldList* list, ZozIOField* field, int index)
{
    if (!field)
        return false;
    // The field becomes the current one even if it has no record left. Value reads after a false
    // answer then find no record, not the one begun before.
    list->SetCurrentField(index);
    ZozIOFieldInstance* instance = field->GetReadCurrent();
    if (!instance)
        return false;
    // The cursor stays with the record, so without this a record begun a second time would
    // continue behind the values read earlier.
    instance->mValueCursor = 0;
    return true;
}

} // namespace

bool ZozIO::FieldReadBeginNamed(const char* name, size_t length)
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    // Most names a reader asks for and misses are told apart by their bit without a call.
    if (!list || !list->MayHoldField(name, length))
        return false;
    // index is left unset here; BeginInstance looks at the field first and uses the index only
    // when one was found.
    int index;
    ZozIOField* field = list->FindField(name, length, &index);
    return BeginInstance(list, field, index);
}

bool ZozIO::FieldReadBegin(const char* name, int instance)
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    if (!list)
        return false;
    int index;
    ZozIOField* field = list->FindField(name, &index);
    if (!field || instance < 0 || instance >= field->GetInstanceCount())
        return false;
    // This moves the field's own read position, so reading by name goes on from here: after
    // instance 2 and FieldReadEnd, the next FieldReadBegin of that name gets instance 3.
    field->SetReadCurrent(instance);
    return BeginInstance(list, field, index);
}

bool ZozIO::FieldReadBegin(int field, int instance)
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    ZozIOField* found = list ? list->GetField(field) : nullptr;
    if (!found || instance < 0 || instance >= found->GetInstanceCount())
        return false;
    found->SetReadCurrent(instance);
    return BeginInstance(list, found, field);
}

// Moves on by one record however many of its values were read, which is how a loop over
// FieldReadBegin with one name visits all its records. After a block, call this behind
// FieldReadBlockEnd, when the list that holds the record is current again.
void ZozIO::FieldReadEnd()
{
    ZozIOField* field = mImpl->mCurrentList ? mImpl->mCurrentList->GetCurrentField() : nullptr;
    if (field)
        field->IncReadCurrent();
}

bool ZozIO::FieldReadIsBlock()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance && instance->GetExtensionPosition() != 0;
}

bool ZozIO::FieldReadBlockBegin()
{
    ZozIOFieldList* list = mImpl->mCurrentList;
    ZozIOField* field = list ? list->GetCurrentField() : nullptr;
    ZozIOFieldInstance* instance = field ? field->GetReadCurrent() : nullptr;
    if (!instance || instance->GetExtensionPosition() == 0)
        return false;
    // Counts the levels above the current one; the child would lie one deeper. With two parents
    // the depth is 2 and the child's is 3, which must stay below kMaxDepth.
    int depth = 0;
    for (ZozIOFieldList* parent = list->GetParentFieldList(); parent; parent = parent->GetParentFieldList())
        ++depth;
    // A block must lie after its level's start and within the nesting any writer makes, so a walk always ends.
    bool parsed = false;
    if (depth + 1 < kMaxDepth && instance->GetExtensionPosition() > list->GetPosition()) {
        try {
            ZozIOFieldList* child = list->CreateChildFieldList(instance->GetExtensionPosition(), field->GetBlockKind());
            // The limit is set before parsing, so the child level is bounded by the end of the
            // record that holds it.
            child->SetLimit(instance->GetEndPosition());
            parsed = child->Parse();
        } catch (const std::bad_alloc&) {
            parsed = false;
        }
    }
    if (!parsed) {
        // The current list is still the parent here, so after a false answer the caller must not
        // call FieldReadBlockEnd: that would leave the parent's level instead.
        list->DeleteChildFieldList();
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", mImpl->mFileName.Buffer());
        return false;
    }
    mImpl->mCurrentList = list->GetChildFieldList();
    // Readers mostly enter the blocks of a field's records one after another, with this block's work between.
    // Only levels read in memory ask: a text level's block is read again from its text.
    const int next = field->GetReadCurrentIndex() + 1;
    if (list->GetWindow() && next < field->GetInstanceCount()) {
        list->AskForBlock(*field->GetInstance(next));
        // The record after it is asked for its own memory first: the block it tells of is asked for next time.
        if (next + 1 < field->GetInstanceCount())
            ZozIOFieldList::AskForInstance(field->GetInstance(next + 1));
    }
    return true;
}

void ZozIO::FieldReadBlockEnd()
{
    // The outermost list has no parent, so a call too many changes nothing there.
    ZozIOFieldList* list = mImpl->mCurrentList;
    ZozIOFieldList* parent = list ? list->GetParentFieldList() : nullptr;
    if (!parent)
        return;
    // The parent becomes current before the child is deleted, so mCurrentList never points at a
    // freed list. Array pointers obtained inside the block must not be used after this.
    mImpl->mCurrentList = parent;
    parent->DeleteChildFieldList();
}

void ZozIO::FieldReadResetPosition()
{
    if (mImpl->mCurrentList)
        mImpl->mCurrentList->ResetPosition();
}

int ZozIO::FieldGetCount()
{
    return mImpl->mCurrentList ? mImpl->mCurrentList->GetFieldCount() : 0;
}

const char* ZozIO::FieldGetName(int field)
{
    return mImpl->mCurrentList ? mImpl->mCurrentList->GetFieldName(field) : "";
}

// Counts the records of that name in the current list, whereas FieldReadGetCount counts the values
// within the current record.
int ZozIO::FieldGetInstanceCount(const char* name)
{
    ZozIOField* field = mImpl->mCurrentList ? mImpl->mCurrentList->FindField(name) : nullptr;
    return field ? field->GetInstanceCount() : 0;
}

int ZozIO::FieldGetIndex(const char* name)
{
    int index = -1;
    if (mImpl->mCurrentList)
        mImpl->mCurrentList->FindField(name, &index);
    return index;
}

// The position moves with FieldReadEnd and with a FieldReadBegin that names an instance. The
// answer is -1 when the list has no such field.
int ZozIO::FieldGetReadIndex(const char* name)
{
    ZozIOField* field = mImpl->mCurrentList ? mImpl->mCurrentList->FindField(name) : nullptr;
    return field ? field->GetReadCurrentIndex() : -1;
}

int ZozIO::FieldGetInstanceCount(int field)
{
    ZozIOField* found = mImpl->mCurrentList ? mImpl->mCurrentList->GetField(field) : nullptr;
    return found ? found->GetInstanceCount() : 0;
}

const ZozIOFieldInstance* ZozIO::FieldPeekInstance(int field, int instance) const
{
    // A look only: neither the field's read position nor the record's value cursor changes, so it
    // can be used in the middle of a read.
    const ZozIOField* found = mImpl->mCurrentList ? mImpl->mCurrentList->GetField(field) : nullptr;
    return found && instance >= 0 && instance < found->GetInstanceCount() ? found->GetInstance(instance) : nullptr;
}

int ZozIO::FieldReadGetCount()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance ? instance->GetValueCount() : 0;
}

int ZozIO::FieldReadGetRemain()
{
    // The cursor also moves when a read goes past the last value, so this can be negative: a
    // record of 3 values gives -2 after FieldReadSn with a count of 5. Test for more than zero,
    // not for non-zero.
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance ? instance->GetValueCount() - instance->mValueCursor : 0;
}

} // namespace zudavi

namespace zudavi {

// ---- reading values

ZozIOFieldInstance* ZozIO::CurrentReadInstance() const
{
    return CurrentInstance(mImpl->mCurrentList);
}

char ZozIO::FieldReadGetType()
{
    // The type of the value the next read would take; the cursor stays. Without a record the
    // answer is 'S'.
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    return instance ? instance->GetValueType(instance->mValueCursor) : 'S';
}

void ZozIO::CheckValidityOfFieldName(const char*) {}

// The unnamed form reads at the cursor and moves on; the named form begins the next unread record of the name,
// reads from its first value, and moves the field on.
#define ZOZ_READ_SCALAR(Type, Operation, Getter)                                                                       \
    Type ZozIO::Operation()                                                                                            \
    {                                                                                                                  \
        ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);                                           \
        if (!instance)                                                                                                 \
            return {};                                                                                                 \
        return static_cast<Type>(instance->Getter(instance->mValueCursor++, mImpl->mSwap));                            \
    }                                                                                                                  \
    Type ZozIO::Operation(const char* name, Type defaultValue)                                                         \
    {                                                                                                                  \
        if (!FieldReadBegin(name))                                                                                     \
            return defaultValue;                                                                                       \
        Type value = Operation();                                                                                      \
        FieldReadEnd();                                                                                                \
        return value;                                                                                                  \
    }
// The unsigned kinds use the getter of the signed kind and cast the result, so the bits survive:
// an int of -1 reads as 4294967295. The default of a named form stands only for a missing record;
// it does not replace a value missing within one.
ZOZ_READ_SCALAR(char, FieldReadCH, GetValueCH)
ZOZ_READ_SCALAR(int, FieldReadI, GetValueI)
ZOZ_READ_SCALAR(unsigned int, FieldReadUI, GetValueI)
ZOZ_READ_SCALAR(long long, FieldReadLL, GetValueLL)
ZOZ_READ_SCALAR(short, FieldReadShort, GetValueShort)
ZOZ_READ_SCALAR(unsigned short, FieldReadUShort, GetValueShort)
ZOZ_READ_SCALAR(signed char, FieldReadByte, GetValueByte)
ZOZ_READ_SCALAR(unsigned char, FieldReadUByte, GetValueByte)
ZOZ_READ_SCALAR(float, FieldReadF, GetValueF)
#undef ZOZ_READ_SCALAR

double ZozIO::FieldReadD()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return 0.0;
    return ReadValueD(*instance, instance->mValueCursor++, mImpl->mSwap);
}

double ZozIO::FieldReadD(const char* name, double defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    double value = FieldReadD();
    FieldReadEnd();
    return value;
}

unsigned long long ZozIO::FieldReadULL()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return 0;
    // Binary: the stored bits; text: strtoll, so values above the signed range saturate.
    return (unsigned long long)instance->GetValueLL(instance->mValueCursor++, mImpl->mSwap);
}

unsigned long long ZozIO::FieldReadULL(const char* name, unsigned long long defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    unsigned long long value = FieldReadULL();
    FieldReadEnd();
    return value;
}

bool ZozIO::FieldReadB()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return false;
    // Read as an integer, so any value other than zero is true.
    return instance->GetValueI(instance->mValueCursor++, mImpl->mSwap) != 0;
}

bool ZozIO::FieldReadB(const char* name, bool defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    bool value = FieldReadB();
    FieldReadEnd();
    return value;
}

const char* ZozIO::FieldReadC()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return "";
    // The text is not copied here. A caller that needs it longer than the current level should
    // make its own copy.
    return instance->GetValueC(instance->mValueCursor++, mImpl->mSwap, mImpl->mCurrentList);
}

const char* ZozIO::FieldReadC(const char* name, const char* defaultValue)
{
    if (!FieldReadBegin(name))
        return defaultValue;
    const char* value = FieldReadC();
    FieldReadEnd();
    return value;
}

const char* ZozIO::FieldReadS()
{
    return FieldReadC();
}

void ZozIO::FieldReadSn(const char** values, unsigned int count)
{
    if (!values)
        return;
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance) {
        // Every slot gets an empty text, so callers need not test for null.
        for (unsigned int i = 0; i < count; ++i)
            values[i] = "";
        return;
    }
    const int k = instance->mValueCursor;
    // The cursor moves by the full count in one step, even if the record holds fewer values.
    instance->mValueCursor = k + int(count);
    instance->GetValuesC(k, count, mImpl->mSwap, mImpl->mCurrentList, values);
}

const char* ZozIO::FieldReadS(const char* name, const char* defaultValue)
{
    return FieldReadC(name, defaultValue);
}

ZozTime ZozIO::FieldReadT()
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return ZozTime(0);
    // The cursor is not moved yet, because the type of the value must be known before it is
    // decided how to read it.
    int k = instance->mValueCursor;
    bool ticks;
    // A binary value tells its own type: 'L' is a count of ticks, anything else is seconds. Text
    // does not tell them apart this way, so the version of the current section decides, and
    // outside a section the value is taken as seconds.
    if (mImpl->mBinary)
        ticks = instance->GetValueType(k) == 'L';
    else
        ticks = ProjectGetCurrentSection() != -1 && ProjectGetCurrentSectionVersion() >= 2001;
    if (!ticks) {
        ZozTime time;
        // A stored 1.5 becomes a time of one and a half seconds. This path reads by index, so it
        // moves the cursor itself; the tick path leaves that to FieldReadLL.
        time.SetSecondDouble(instance->GetValueD(k, mImpl->mSwap));
        ++instance->mValueCursor;
        return time;
    }
    long long value = FieldReadLL();
    // Only tick counts are converted from the older time base; seconds do not depend on it.
    return ZozTime(NeedTCConversion() ? ZozTCFromLegacy(value) : value);
}

ZozTime ZozIO::FieldReadT(const char* name)
{
    if (!FieldReadBegin(name))
        return ZozTime(0);
    ZozTime value = FieldReadT();
    FieldReadEnd();
    return value;
}

ZozTimeSpan ZozIO::FieldReadTS()
{
    // Two statements and not two constructor arguments: C++ does not fix the order in which
    // arguments are evaluated, and start and stop could be swapped.
    ZozTime start = FieldReadT();
    ZozTime stop = FieldReadT();
    return ZozTimeSpan(start, stop);
}

ZozTimeSpan ZozIO::FieldReadTS(const char* name)
{
    if (!FieldReadBegin(name))
        return ZozTimeSpan(ZozTime(0), ZozTime(0));
    ZozTimeSpan value = FieldReadTS();
    FieldReadEnd();
    return value;
}

void ZozIO::FieldReadFn(float* values, unsigned int count)
{
    if (!values)
        return;
    // One look for the record serves every value.
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    for (unsigned int i = 0; i < count; ++i)
        values[i] = instance ? instance->GetValueF(instance->mValueCursor++, mImpl->mSwap) : 0.0f;
}

namespace {

// A named record of count values, or the defaults when the record is missing.
template <typename T>
void ZozIOReadNamedValues(ZozIO& io, void (ZozIO::*read)(T*, unsigned int), const char* name, T* values,
                          const T* defaults, unsigned int count)
{
    // Without the record and without defaults the values stay as the caller had them. Defaults
    // stand in for a whole record only, not for single values missing at its end.
    if (!io.FieldReadBegin(name)) {
        for (unsigned int i = 0; values && defaults && i < count; ++i)
            values[i] = defaults[i];
        return;
    }
    (io.*read)(values, count);
    io.FieldReadEnd();
}

} // namespace

void ZozIO::FieldReadFn(const char* name, float* values, const float* defaults, unsigned int count)
{
    // The function read has two overloads; the explicit template argument fixes the parameter type
    // and so selects the unnamed one.
    ZozIOReadNamedValues<float>(*this, &ZozIO::FieldReadFn, name, values, defaults, count);
}

void ZozIO::FieldRead3F(float* values)
{
    FieldReadFn(values, 3);
}
void ZozIO::FieldRead3F(const char* name, float* values, const float* defaults)
{
    FieldReadFn(name, values, defaults, 3);
}
void ZozIO::FieldRead4F(float* values)
{
    FieldReadFn(values, 4);
}
void ZozIO::FieldRead4F(const char* name, float* values, const float* defaults)
{
    FieldReadFn(name, values, defaults, 4);
}

void ZozIO::FieldReadDn(double* values, unsigned int count)
{
    if (!values)
        return;
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    // A missing record gives zeros in every slot, so the caller never sees values it did not set.
    if (!instance) {
        for (unsigned int i = 0; i < count; ++i)
            values[i] = 0.0;
        return;
    }
    const bool swap = mImpl->mSwap;
    for (unsigned int i = 0; i < count; ++i)
        values[i] = ReadValueD(*instance, instance->mValueCursor++, swap);
}

void ZozIO::FieldReadDn(const char* name, double* values, const double* defaults, unsigned int count)
{
    ZozIOReadNamedValues<double>(*this, &ZozIO::FieldReadDn, name, values, defaults, count);
}

void ZozIO::FieldRead3D(double* values)
{
    FieldReadDn(values, 3);
}
void ZozIO::FieldRead3D(const char* name, double* values, const double* defaults)
{
    FieldReadDn(name, values, defaults, 3);
}
void ZozIO::FieldRead4D(double* values)
{
    FieldReadDn(values, 4);
}
void ZozIO::FieldRead4D(const char* name, double* values, const double* defaults)
{
    FieldReadDn(name, values, defaults, 4);
}

const void* ZozIO::FieldReadR(int* size)
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance) {
        // The size is optional, but when asked for it is also set on failure, so it agrees with
        // the null pointer.
        if (size)
            *size = 0;
        return nullptr;
    }
    return instance->GetValueR(instance->mValueCursor++, mImpl->mSwap, size);
}

const void* ZozIO::FieldReadR(const char* name, int* size)
{
    if (!FieldReadBegin(name)) {
        if (size)
            *size = 0;
        return nullptr;
    }
    const void* value = FieldReadR(size);
    FieldReadEnd();
    return value;
}

namespace {

// Array reads that deliver nothing return this instead of null, one static item per type. Callers
// must go by the count and must not take a non-null pointer as a sign of data.
template <typename T> const T* ReadPlaceholder()
{
    static const T sPlaceholder{};
    return &sPlaceholder;
}

// The decoded path of FieldReadArrayInto: the stream's own buffer, then one copy into the target's items.
template <typename T> int FieldReadArrayIntoCopy(ZozIO& io, ZozIOArrayTarget& target, char)
{
    int count = 0;
    // The null pointer is never read; its type picks the overload.
    const T* values = io.FieldReadArray(count, static_cast<const T*>(nullptr));
    const int width = target.mWidth < 1 ? 1 : target.mWidth;
    if (count <= 0)
        return 0;
    // The array has been decoded and the cursor moved past it by now, so storage that cannot be
    // had loses this array for the caller, who gets 0.
    unsigned char* out = static_cast<unsigned char*>(target.Reserve(count));
    if (!out)
        return 0;
    const size_t itemBytes = size_t(width) * sizeof(T);
    const size_t stride = target.mStride > 0 ? size_t(target.mStride) : itemBytes;
    // A pending job may still be writing into this storage and would overwrite the copy, so it has
    // to finish first.
    io.SettleArrayStorage(out, size_t(count / width) * stride);
    // Tightly packed items go over in one copy; otherwise each goes to its own stride. Seven
    // doubles with width 3 and stride 32 put two items at offsets 0 and 32. Only whole items are
    // copied, while the answer is the 7 values of the array.
    if (stride == itemBytes) {
        std::memcpy(out, values, size_t(count / width) * itemBytes);
    } else {
        for (int i = 0; i < count / width; ++i)
            std::memcpy(out + size_t(i) * stride, values + size_t(i) * size_t(width), itemBytes);
    }
    return count;
}

template <typename T> ZozIOFieldArray<T> GetArray(ZozIOFieldInstance* instance, int k, bool swap, ZozIOFieldList* list)
{
    if constexpr (std::is_same_v<T, bool>)
        return instance->GetValueArrayB(k, swap, list);
    else
        return instance->GetValueArray<T>(k, swap, list);
}

} // namespace

template <typename T> const T* ZozIO::FieldReadArrayImpl(int& count, char code)
{
    count = 0;
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return ReadPlaceholder<T>();
    int k = instance->mValueCursor;
    char type = instance->GetValueType(k);
    // An array of another type leaves the cursor where it is, so the caller can ask again with a
    // different type. Text arrays all have the type 'a' and are accepted for every item type.
    if (type != code && !(type == 'a' && !mImpl->mBinary))
        return ReadPlaceholder<T>();
    // Moved before the array is decoded, so an array that yields nothing is passed over as well.
    ++instance->mValueCursor;
    ZozIOFieldArray<T> array = GetArray<T>(instance, k, mImpl->mSwap, mImpl->mCurrentList);
    if (array.mCount <= 0)
        return ReadPlaceholder<T>();
    count = array.mCount;
    return array.mArray;
}

template <typename T> int ZozIO::FieldReadArrayIntoImpl(ZozIOArrayTarget& target, char code)
{
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    // Text arrays, whose type is 'a', also end up here: the copying path accepts them.
    if (!instance || instance->GetValueType(instance->mValueCursor) != code)
        return FieldReadArrayIntoCopy<T>(*this, target, code);
    const int k = instance->mValueCursor;
    ZozIOArrayDeferral deferral(*this);
    // Only an open batch hands over the deferral. The count may then come back while the values
    // are still being inflated, so the storage must not be read before JoinArrays.
    const int count = instance->GetValueArrayInto(k, mImpl->mSwap, int(sizeof(T)), target, mImpl->mCurrentList,
                                                  mBatchOpen ? &deferral : nullptr);
    // A negative count means the values could not go directly into the target. The cursor has not
    // moved, so the copying path starts on the same array.
    if (count < 0)
        return FieldReadArrayIntoCopy<T>(*this, target, code);
    if (count > 0)
        ++instance->mValueCursor;
    return count;
}

// The current level counts too: 0 with no list entered, 1 in the outermost one.
int ZozIO::FieldReadLevelDepth() const
{
    int depth = 0;
    for (const ZozIOFieldList* list = mImpl->mCurrentList; list; list = list->GetParentFieldList())
        ++depth;
    return depth;
}

bool ZozIO::BeginArrayBatch()
{
    // Arrays of a level read from the file live in blocks of their records, which go with the level.
    if (mBatchOpen || mPoolRefused || !mImpl->mBinary || !mImpl->mCurrentList || !mImpl->mCurrentList->GetWindow())
        return false;
    // Where no pool can be had the read stays exactly the reading thread's.
    if (!mInflatePool && ZozIOInflatePool::WorkersFor(LLONG_MAX) <= 0)
        return false;
    mBatchOpen = true;
    mBatchFailed = false;
    mBatchDamaged = false;
    // Remembered so that RewindArrayBatch can take back what this batch used of the budget; the
    // same arrays would otherwise be charged twice when they are read again.
    mBatchInflated = mInflateBudget.GetInflated();
    // DeferArray accepts only arrays that lie in this level's memory.
    mBatchWindow = mImpl->mCurrentList->GetWindow();
    return true;
}

bool ZozIO::JoinArrays()
{
    // Waits for every pending job and runs the tasks that were waiting for them. The batch stays
    // open and a failure stays noted, so later calls answer false too until EndArrayBatch.
    JoinArraysThrough(mPendingCount);
    return !mBatchFailed;
}

void ZozIO::JoinArraysThrough(int count)
{
    // In file order, so that a later array never stands in for an earlier one; a task runs as soon as its array
    // is in, while the later ones may still be inflating.
    int joined = 0;
    // Takes the first jobs off the list and closes the gap, keeping the rest in file order.
    auto drop = [this](int first) {
        std::memmove(mPending, mPending + first, size_t(mPendingCount - first) * sizeof(ZozIOInflateJob*));
        mPendingCount -= first;
    };
    try {
        for (; joined < count; ++joined) {
            ZozIOInflateJob* job = mPending[joined];
            mPending[joined] = nullptr;
            if (!mInflatePool->Join(job))
                mBatchFailed = true;
            // Tasks compare their own mark with this running total, so it must be raised before
            // RunJoinTasks is called.
            ++mJobsJoined;
            if (mJoinTasks)
                RunJoinTasks();
        }
    } catch (...) {
        // The job being handled goes as well. If the tasks after the second of three jobs throw,
        // joined is 1, two jobs are dropped and the third stays pending for a later join.
        drop(joined + 1);
        throw;
    }
    if (count > 0)
        drop(count);
    // Also reached with a count of 0, for tasks whose arrays were all joined earlier.
    RunJoinTasks();
}

namespace {

// Runs the task and frees it, on every way out. Once the batch has failed it is read again: what the task would
// build goes with it, so it is not run at all.
bool RunJoinTaskOnce(ZozIOJoinTask* task, bool batchFailed)
{
    ZozOwned<ZozIOJoinTask> owned(task);
    return batchFailed || owned->Run();
}

} // namespace

void ZozIO::RunJoinTasks()
{
    while (ZozIOJoinTask* task = mJoinTasks) {
        // Tasks are queued with marks that never decrease, so the first one that has to wait ends
        // the walk: none behind it can be ready.
        if (task->mAfterJobs > mJobsJoined)
            return;
        // Taken off the queue before it runs, because RunJoinTaskOnce frees it. If the task
        // throws, the queue no longer points at it.
        mJoinTasks = task->mNext;
        if (!mJoinTasks)
            mJoinTasksTail = nullptr;
        if (!RunJoinTaskOnce(task, mBatchFailed))
            mBatchFailed = true;
    }
}

// Takes ownership of the task in every case. With nothing to wait for it runs at once and the
// answer is its result; when queued, the answer is true and a later failure shows in JoinArrays.
bool ZozIO::AddJoinTask(ZozIOJoinTask* task, const void* key)
{
    if (!task)
        return true;
    if (!mBatchOpen || mPendingCount == 0)
        return RunJoinTaskOnce(task, mBatchFailed);
    task->mKey = key;
    // The task waits for every array deferred so far, not only its own. With 5 jobs deferred and 3
    // joined the mark is 5, and the task runs once two more are in.
    task->mAfterJobs = mJobsDeferred;
    task->mNext = nullptr;
    if (mJoinTasksTail)
        mJoinTasksTail->mNext = task;
    else
        mJoinTasks = task;
    mJoinTasksTail = task;
    return true;
}

void ZozIO::SettleJoinTasks(const void* key)
{
    // The last task with the key wins, since its mark is the highest. If none has the key, nothing
    // is waited for.
    long long after = -1;
    for (const ZozIOJoinTask* task = mJoinTasks; task; task = task->mNext)
        if (task->mKey == key)
            after = task->mAfterJobs;
    if (after < 0)
        return;
    // With a mark of 5 and 3 jobs joined, only the first 2 pending jobs are waited for and the
    // rest go on inflating. The range check keeps the count within the pending list.
    const long long count = after - mJobsJoined;
    JoinArraysThrough(count < 0 ? 0 : count > mPendingCount ? mPendingCount : int(count));
}

bool ZozIO::EndArrayBatch()
{
    // The result is taken before the flags are cleared, as JoinArrays answers from mBatchFailed.
    const bool whole = JoinArrays();
    mBatchOpen = false;
    mBatchFailed = false;
    mBatchWindow = nullptr;
    return whole;
}

// For reading the batch's arrays again. The pending jobs are joined first, so none still writes
// into the storage when the second read starts.
void ZozIO::RewindArrayBatch()
{
    EndArrayBatch();
    mInflateBudget.Restore(mBatchInflated);
}

int ZozIO::GetInflateWorkerCount() const
{
    return mInflatePool ? mInflatePool->GetWorkerCount() : 0;
}

void ZozIO::DrainArrays()
{
    if (mPendingCount > 0 || mJoinTasks) {
        // Marked as failed before joining, so the queued tasks are freed without being run. The
        // jobs themselves must still be waited for, because they write into storage the caller may
        // be about to release.
        mBatchFailed = true;
        JoinArrays();
    }
    mBatchOpen = false;
    mBatchFailed = false;
    mBatchWindow = nullptr;
}

bool ZozIO::DeferArray(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
                       const unsigned char* window, const ZozIOArrayTarget& target)
{
    // False anywhere in this function means the array was not taken on and the caller has to
    // inflate it itself.
    if (!mBatchOpen || !window || window != mBatchWindow)
        return false;
    if (!mInflatePool) {
        if (mPoolRefused)
            return false;
        const int workers = ZozIOInflatePool::WorkersFor(mBatchCompressed);
        if (workers <= 0) {
            // Too few compressed bytes yet; a one-processor machine never has workers.
            if (ZozIOInflatePool::sForcedWorkers < 0 && ZozGetProcessorCount() <= 1)
                mPoolRefused = true;
            return false;
        }
        // Without memory for the pool the read keeps to its own thread, as it would without workers.
        try {
            mInflatePool = ZozMakeOwned<ZozIOInflatePool>(workers);
        } catch (const std::bad_alloc&) {
            mInflatePool.reset();
        }
        // A pool that could not be started is not tried again: the flag also makes BeginArrayBatch
        // refuse from now on.
        if (!mInflatePool || !mInflatePool->IsReady()) {
            mInflatePool.reset();
            mPoolRefused = true;
            return false;
        }
    }
    // Room is made before the job is submitted, so a running job always has a slot to be joined
    // from. The list grows from 16 to 32 to 64 and so on; if that fails, the old list stays in
    // use.
    if (mPendingCount == mPendingRoom) {
        const int room = mPendingRoom < 16 ? 16 : mPendingRoom * 2;
        auto grown = static_cast<ZozIOInflateJob**>(ZozReallocOrNull(mPending, size_t(room) * sizeof(void*)));
        if (!grown)
            return false;
        mPending = grown;
        mPendingRoom = room;
    }
    // A job into storage that one still arriving inflates in place writes after it, or it would be overwritten.
    ZozIOInflateJob* after = nullptr;
    // Searched from the newest job backwards, so the latest one that overlaps is found. The span
    // counts the gaps between items: 56 bytes in items of 24 with stride 32 cover 2 * 32 + 8 = 72
    // bytes.
    for (int i = mPendingCount; i-- > 0 && !after;)
        if (ZozIOInflatePool::WritesInPlace(mPending[i], out, total / itemBytes * stride + total % itemBytes))
            after = mPending[i];
    const ZozIOInflateCheck check{target.mLowest, target.mBound};
    ZozIOInflateJob* job = mInflatePool->Submit(out, total, itemBytes, stride, data, size,
                                                target.mCheckRange ? &check : nullptr, target.mGapsZeroable, after);
    if (!job)
        return false;
    mPending[mPendingCount++] = job;
    // AddJoinTask takes its mark from this total, so a task added after this array waits for it.
    ++mJobsDeferred;
    return true;
}

// Must be called before the reading thread writes into storage that a pending job may use. One
// overlap joins all the jobs, after which none is left to look at.
void ZozIO::SettleArrayStorage(const void* out, size_t bytes)
{
    for (int i = 0; i < mPendingCount; ++i)
        if (ZozIOInflatePool::WritesInPlace(mPending[i], out, bytes)) {
            JoinArrays();
            return;
        }
}

int ZozIO::FieldReadArrayInto(ZozIOArrayTarget& target, const double*)
{
    return FieldReadArrayIntoImpl<double>(target, 'd');
}

int ZozIO::FieldReadArrayInto(ZozIOArrayTarget& target, const int*)
{
    return FieldReadArrayIntoImpl<int>(target, 'i');
}

namespace {

template <typename T> T ZozIORunValue(const ZozIOFieldInstance& instance, int k, bool swap)
{
    if constexpr (std::is_same_v<T, double>)
        return instance.GetValueD(k, swap);
    else if constexpr (std::is_same_v<T, bool>)
        return instance.GetValueI(k, swap) != 0;
    else
        return instance.GetValueI(k, swap);
}

} // namespace

template <typename T> int ZozIO::FieldReadRunIntoImpl(ZozIOArrayTarget& target)
{
    // Reads values stored one by one, from the cursor to the end of the record, unlike
    // FieldReadArrayInto, which takes one array value.
    ZozIOFieldInstance* instance = CurrentInstance(mImpl->mCurrentList);
    if (!instance)
        return 0;
    const int first = instance->mValueCursor;
    const int count = instance->GetValueCount() - first;
    if (count <= 0)
        return 0;
    // The storage is sized by values the record holds, never by a count the file states.
    unsigned char* out = static_cast<unsigned char*>(target.Reserve(count));
    if (!out)
        return 0;
    const int width = target.mWidth < 1 ? 1 : target.mWidth;
    const int items = count / width;
    const size_t stride = target.mStride > 0 ? size_t(target.mStride) : size_t(width) * sizeof(T);
    const bool swap = mImpl->mSwap;
    SettleArrayStorage(out, size_t(items) * stride);
    int k = first;
    for (int i = 0; i < items; ++i) {
        T* item = reinterpret_cast<T*>(out + size_t(i) * stride);
        for (int j = 0; j < width; ++j)
            item[j] = ZozIORunValue<T>(*instance, k++, swap);
    }
    // The cursor ends behind the last whole item: 7 values read from the start with width 3 leave
    // it at 6, while the count returned is 7.
    instance->mValueCursor = k;
    return count;
}

int ZozIO::FieldReadRunInto(ZozIOArrayTarget& target, const double*)
{
    return FieldReadRunIntoImpl<double>(target);
}

int ZozIO::FieldReadRunInto(ZozIOArrayTarget& target, const int*)
{
    return FieldReadRunIntoImpl<int>(target);
}

int ZozIO::FieldReadRunInto(ZozIOArrayTarget& target, const bool*)
{
    return FieldReadRunIntoImpl<bool>(target);
}

const signed char* ZozIO::FieldReadArraySBytes(int& count)
{
    // Signed and unsigned readers of the same size share one type letter, since the stored bits
    // are the same.
    return FieldReadArrayImpl<signed char>(count, 'c');
}
const unsigned char* ZozIO::FieldReadArrayBytes(int& count)
{
    return FieldReadArrayImpl<unsigned char>(count, 'c');
}
const bool* ZozIO::FieldReadArrayB(int& count)
{
    const bool* items = FieldReadArrayImpl<bool>(count, 'b');
    // With nothing read, the copy from an earlier call is left alone.
    if (count == 0)
        return items;
    // The stream keeps its own copy of the last bool array.
    ZozFree(mImpl->mArrayScratch);
    mImpl->mArrayScratch = nullptr;
    mImpl->mArrayScratch = static_cast<unsigned char*>(ZozMallocOrNull(size_t(count)));
    // Without memory the caller sees an empty array, although the cursor has already moved past
    // it.
    if (!mImpl->mArrayScratch) {
        count = 0;
        return ReadPlaceholder<bool>();
    }
    std::memcpy(mImpl->mArrayScratch, items, size_t(count));
    // Valid until the next bool array with items is read, which frees this copy.
    return reinterpret_cast<const bool*>(mImpl->mArrayScratch);
}
const short* ZozIO::FieldReadArrayShort(int& count)
{
    return FieldReadArrayImpl<short>(count, 'h');
}
const unsigned short* ZozIO::FieldReadArrayUShort(int& count)
{
    return FieldReadArrayImpl<unsigned short>(count, 'h');
}
const int* ZozIO::FieldReadArrayI(int& count)
{
    return FieldReadArrayImpl<int>(count, 'i');
}
const unsigned int* ZozIO::FieldReadArrayUI(int& count)
{
    return FieldReadArrayImpl<unsigned int>(count, 'i');
}
const long long* ZozIO::FieldReadArrayLL(int& count)
{
    return FieldReadArrayImpl<long long>(count, 'l');
}
const unsigned long long* ZozIO::FieldReadArrayULL(int& count)
{
    return FieldReadArrayImpl<unsigned long long>(count, 'l');
}
const float* ZozIO::FieldReadArrayF(int& count)
{
    // Types are not converted: in a binary file an array of doubles asked for as floats gives a
    // count of 0 and stays unread, so FieldReadArrayD can still take it.
    return FieldReadArrayImpl<float>(count, 'f');
}
const double* ZozIO::FieldReadArrayD(int& count)
{
    return FieldReadArrayImpl<double>(count, 'd');
}
// In this family of overloads the unnamed pointer is never read. Its type alone selects the
// reader, which lets templates such as FieldReadArrayIntoCopy call one name for every item type.
const signed char* ZozIO::FieldReadArray(int& count, const signed char*)
{
    return FieldReadArraySBytes(count);
}
const unsigned char* ZozIO::FieldReadArray(int& count, const unsigned char*)
{
    return FieldReadArrayBytes(count);
}
const bool* ZozIO::FieldReadArray(int& count, const bool*)
{
    return FieldReadArrayB(count);
}
const short* ZozIO::FieldReadArray(int& count, const short*)
{
    return FieldReadArrayShort(count);
}
const unsigned short* ZozIO::FieldReadArray(int& count, const unsigned short*)
{
    return FieldReadArrayUShort(count);
}
const int* ZozIO::FieldReadArray(int& count, const int*)
{
    return FieldReadArrayI(count);
}
const unsigned int* ZozIO::FieldReadArray(int& count, const unsigned int*)
{
    return FieldReadArrayUI(count);
}
const long long* ZozIO::FieldReadArray(int& count, const long long*)
{
    return FieldReadArrayLL(count);
}
const unsigned long long* ZozIO::FieldReadArray(int& count, const unsigned long long*)
{
    return FieldReadArrayULL(count);
}
const float* ZozIO::FieldReadArray(int& count, const float*)
{
    return FieldReadArrayF(count);
}
const double* ZozIO::FieldReadArray(int& count, const double*)
{
    return FieldReadArrayD(count);
}
} // namespace zudavi
