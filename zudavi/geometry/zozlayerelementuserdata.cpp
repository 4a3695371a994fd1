/*
 * Builds, copies and tears down an element whose direct array holds untyped pointers to columns
 * allocated one by one. The type list given at construction drives the layout: AllocateArrays
 * makes the direct and index arrays and calls Init, which fills one slot per type, and later loops
 * walk types and slots by the same position. Since the slots are bare pointers, a copy needs
 * columns of its own, and Clear has to delete the columns itself. Methods that need the direct
 * array throw when it is not allocated.
 */
#include "zudavi/geometry/zozlayerelementuserdata.h"

#include <stdexcept>
#include <utility>

namespace zudavi {

namespace {

[[noreturn]] void UserDataThrowNoDirectArray()
{
    throw std::runtime_error("ZozLayerElementArrayTemplate - mDirectArray is NULL");
}

// These four types must stay in step with the cases of NewColumn and AssignColumn. A type accepted
// here but missing in NewColumn would get a slot that stays null.
bool HasColumnArray(EZozType type)
{
    return type == eZozBool || type == eZozInt || type == eZozFloat || type == eZozDouble;
}

template <typename V> ZozLayerElementArray* NewColumnOf(EZozType type)
{
    return ZozNew<ZozLayerElementArrayTemplate<V>>(type);
}

// Columns are kept as pointers to their array base.
ZozLayerElementArray* NewColumn(EZozType type)
{
    switch (type) {
    case eZozBool:
        return NewColumnOf<bool>(type);
    case eZozInt:
        return NewColumnOf<int>(type);
    case eZozFloat:
        return NewColumnOf<float>(type);
    case eZozDouble:
        return NewColumnOf<double>(type);
    default:
        return nullptr;
    }
}

template <typename V> void AssignColumnOf(void* destination, const void* source)
{
    // The slot was filled from a pointer to the array base, so the void pointer goes back to that
    // base first and only then down to the typed array. The downcast holds because NewColumn chose
    // V from the same storage type.
    auto* to = static_cast<ZozLayerElementArrayTemplate<V>*>(static_cast<ZozLayerElementArray*>(destination));
    auto* from = static_cast<const ZozLayerElementArrayTemplate<V>*>(static_cast<const ZozLayerElementArray*>(source));
    *to = *from;
}

void AssignColumn(EZozType type, void* destination, const void* source)
{
    if (!destination || !source)
        return;
    switch (type) {
    case eZozBool:
        AssignColumnOf<bool>(destination, source);
        break;
    case eZozInt:
        AssignColumnOf<int>(destination, source);
        break;
    case eZozFloat:
        AssignColumnOf<float>(destination, source);
        break;
    case eZozDouble:
        AssignColumnOf<double>(destination, source);
        break;
    default:
        break;
    }
}

} // namespace

ZozLayerElementUserData::ZozLayerElementUserData(int id, const ZozArray<ZozDataType>& types)
    : mId(id), mDataTypes(types)
{
}

ZozLayerElementUserData::~ZozLayerElementUserData()
{
    // Clear throws without a direct array, and a throw must not leave a destructor, so in that
    // case only the names are freed.
    if (mDirectArray) {
        Clear();
        return;
    }
    ZozArrayDelete(mDataNames);
}

ZozLayerElementUserData* ZozLayerElementUserData::Create(ZozLayerContainer* owner, const char* name, int id,
                                                         ZozArray<ZozDataType>& types, ZozArray<const char*>& names)
{
    // The guard keeps the raw block while the constructor runs, so a throw there still frees it.
    // Once the owned pointer has the element, the guard must let go or the memory would be freed
    // twice.
    ZozBlockGuard block(sizeof(ZozLayerElementUserData));
    ZozOwned<ZozLayerElementUserData> element(new (block.Get()) ZozLayerElementUserData(id, types));
    block.Release();
    element->CopyNames(names);
    element->mName = name ? name : "";
    // Set before AllocateArrays, which reads mType to choose the storage type of the direct array.
    element->mType = &ZozLayerElementUserDataDT;
    element->AllocateArrays();
    return Finish(std::move(element), owner);
}

ZozLayerElementUserData* ZozLayerElementUserData::Create(ZozLayerContainer* owner, const ZozLayerElementUserData& other)
{
    ZozBlockGuard block(sizeof(ZozLayerElementUserData));
    ZozOwned<ZozLayerElementUserData> element(new (block.Get()) ZozLayerElementUserData(other.mId, other.mDataTypes));
    block.Release();
    element->CopyFrom(other);
    return Finish(std::move(element), owner);
}

ZozLayerElementUserData* ZozLayerElementUserData::Finish(ZozOwned<ZozLayerElementUserData> element,
                                                         ZozLayerContainer* owner)
{
    element->SetOwner(owner, 0);
    return element.release();
}

void ZozLayerElementUserData::CopyNames(const ZozArray<const char*>& names)
{
    for (int i = 0; i < names.GetCount(); ++i) {
        // A null name becomes an empty string instead of being skipped, which keeps name i beside
        // column i. The string stays owned here until Add has returned.
        ZozOwned<ZozString> copy = ZozMakeOwned<ZozString>(names[i] ? names[i] : "");
        mDataNames.Add(copy.get());
        copy.release();
    }
}

void ZozLayerElementUserData::CopyFrom(const ZozLayerElementUserData& other)
{
    for (int i = 0; i < other.mDataNames.GetCount(); ++i) {
        ZozOwned<ZozString> copy = ZozMakeOwned<ZozString>(*other.mDataNames[i]);
        mDataNames.Add(copy.get());
        copy.release();
    }
    mType = &ZozLayerElementUserDataDT;
    // Creates empty columns from the type list the constructor copied. Taking over the source's
    // pointers instead would leave two elements deleting the same arrays.
    AllocateArrays();
    int columns = other.GetDirectArrayCount();
    for (int i = 0; i < columns && i < mDataTypes.GetCount(); ++i) {
        EZozType type = mDataTypes[i].GetType();
        if (HasColumnArray(type))
            AssignColumn(type, GetDirectArrayVoid(i), other.GetDirectArrayVoid(i));
    }
    // The copy stays addressable like its source: the modes and the shared index array come along.
    mMappingMode = other.mMappingMode;
    mReferenceMode = other.mReferenceMode;
    GetIndexArray() = other.GetIndexArray();
}

void ZozLayerElementUserData::AllocateArrays()
{
    EZozType type = mType ? mType->GetType() : eZozReference;
    mDirectArray.reset();
    mIndexArray.reset();
    mDirectArray = ZozMakeOwned<ZozLayerElementArrayTemplate<void*>>(type);
    mIndexArray = ZozMakeOwned<ZozLayerElementArrayTemplate<int>>(eZozInt);
    Init();
}

void ZozLayerElementUserData::Init()
{
    if (!mDirectArray)
        UserDataThrowNoDirectArray();
    int columns = mDataTypes.GetCount();
    mDirectArray->Resize(columns);
    for (int i = 0; i < columns; ++i) {
        // The column stays owned until its slot is reachable: when the lock is refused, the
        // continue below destroys it. An unsupported type gives a null column whose slot is still
        // written, so slot i keeps belonging to type i. For int, an unsupported type and double,
        // the slots hold array, null, array.
        ZozOwned<ZozLayerElementArray> column(NewColumn(mDataTypes[i].GetType()));
        void** buffer =
            static_cast<void**>(mDirectArray->GetLocked(ZozLayerElementArray::eReadWriteLock, eZozReference));
        if (!buffer)
            continue;
        buffer[i] = column.release();
        mDirectArray->Release(reinterpret_cast<void**>(&buffer), eZozReference);
    }
}

int ZozLayerElementUserData::GetDirectArrayCount() const
{
    if (!mDirectArray)
        UserDataThrowNoDirectArray();
    return mDirectArray->GetCount();
}

int ZozLayerElementUserData::GetArrayCount(int index) const
{
    if (!mDirectArray)
        UserDataThrowNoDirectArray();
    // A column that exists but is empty answers 0, which keeps it apart from the -1 of a column
    // without an array.
    if (index < 0 || index >= GetDirectArrayCount() || index >= mDataTypes.GetCount() ||
        !HasColumnArray(mDataTypes[index].GetType()))
        return -1;
    const void* column = GetDirectArrayVoid(index);
    return column ? static_cast<const ZozLayerElementArray*>(column)->GetCount() : -1;
}

void* ZozLayerElementUserData::GetDirectArrayVoid(int index, bool* ok)
{
    if (!mDirectArray)
        UserDataThrowNoDirectArray();
    if (index < 0 || index >= GetDirectArrayCount()) {
        if (ok)
            *ok = false;
        return nullptr;
    }
    if (ok)
        *ok = true;
    // The element operator yields its null fallback when the slot cannot be reached, so a refused
    // access looks like a column without an array, with ok still true.
    return (*mDirectArray)[index];
}

const void* ZozLayerElementUserData::GetDirectArrayVoid(int index, bool* ok) const
{
    return const_cast<ZozLayerElementUserData*>(this)->GetDirectArrayVoid(index, ok);
}

void ZozLayerElementUserData::ResizeAllDirectArrays(int n)
{
    for (int i = 0; i < GetDirectArrayCount() && i < mDataTypes.GetCount(); ++i) {
        if (!HasColumnArray(mDataTypes[i].GetType()))
            continue;
        if (void* column = GetDirectArrayVoid(i))
            static_cast<ZozLayerElementArray*>(column)->Resize(n);
    }
}

void ZozLayerElementUserData::RemoveFromAllDirectArrays(int index)
{
    for (int i = 0; i < GetDirectArrayCount() && i < mDataTypes.GetCount(); ++i) {
        if (!HasColumnArray(mDataTypes[i].GetType()))
            continue;
        ZozLayerElementArray* column = static_cast<ZozLayerElementArray*>(GetDirectArrayVoid(i));
        // The index is checked against each column's own length, because lengths may differ: with
        // 5 and 3 values, index 3 shortens the first column and leaves the second alone.
        if (!column || index < 0 || index >= column->GetCount())
            continue;
        // Room for the widest column value; type 0 removes in the stored type.
        alignas(16) unsigned char scratch[16];
        void* out = scratch;
        column->RemoveAt(index, &out, eZozUndefined);
    }
}

bool ZozLayerElementUserData::Clear()
{
    if (!mDirectArray)
        UserDataThrowNoDirectArray();
    int count = mDirectArray->GetCount();
    void** buffer = static_cast<void**>(mDirectArray->GetLocked(ZozLayerElementArray::eReadWriteLock, eZozReference));
    if (buffer) {
        for (int i = 0; i < count; ++i) {
            ZozDelete(static_cast<ZozLayerElementArray*>(buffer[i]));
            // Cleared at once: should the array itself stay (a reader holds it), nothing is freed twice.
            buffer[i] = nullptr;
        }
        mDirectArray->Release(reinterpret_cast<void**>(&buffer), eZozReference);
    }
    ZozArrayDelete(mDataNames);
    mDataTypes.Clear();
    // Comes after the deletions above, which need the direct array's pointers to reach the
    // columns.
    ZozLayerElementTemplate<void*>::Clear();
    return true;
}

int ZozLayerElementUserData::MemorySize() const
{
    // Summed in 64 bits, then clamped to the int result. Three columns with three names add 4 + 16
    // * 3 + 8 * 3 = 76 to the base figure.
    return ClampedSize(int64_t(ZozLayerElementTemplate<void*>::MemorySize()) + 4 + 16 * int64_t(mDataTypes.GetCount()) +
                       8 * int64_t(mDataNames.GetCount()));
}

ZozDataType ZozLayerElementUserData::GetColumnDataType(int column) const
{
    if (column < 0 || column >= mDataTypes.GetCount())
        return ZozDataType();
    return mDataTypes[column];
}

const char* ZozLayerElementUserData::GetColumnName(int column) const
{
    if (column < 0 || column >= mDataNames.GetCount())
        return nullptr;
    // The text belongs to the element's own string, so the pointer must not be used after Clear or
    // destruction.
    return *mDataNames[column];
}

} // namespace zudavi
