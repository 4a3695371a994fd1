/*
 * Implements properties as handles, a page and an id, on top of the page that stores their data.
 * Reads and writes first ask the owning object, which can refuse them once it is initialised, and
 * then reach the page. Connect and disconnect calls meet in one protocol that asks the owners of
 * both ends, changes the graph and reports the outcome; the object variants run it on the object's
 * root property. Animation is reached through a table of service functions, and a missing entry
 * makes the lookup answer null or an undefined value.
 */
#include "zudavi/objects/zozproperty.h"

#include <cstring>

#include "zudavi/base/zozservices.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertyinfo.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozpropertyreadrun.h"

namespace zudavi {

// GetHierarchicalName joins levels with this text and HasDefaultValue hands it to the search that
// splits them again, so both must use the same one.
const char* ZozProperty::sHierarchicalSeparator = "|";

namespace {

typedef ZozPropertyServices::ENotifyType ENotifyType;

const ZozPropertyServices& PropertyServices()
{
    return ZozServices<ZozPropertyServices>::Get();
}

// Most owners pass reads: their answer is known without asking them.
bool OwnerPassesGets(const ZozObject* owner)
{
    // A null owner answers false here, so callers deal with a page without an owner themselves.
    return owner && owner->PassesPropertyGets();
}

// The stored type of a connect request: an origin and a link kind are always present.
ZozConnection::EType StoredConnectionType(ZozConnection::EType requested)
{
    // A request that names an origin but no link kind keeps its origin and gains eLinkA; one that
    // names neither gains eOriginB and eLinkA. Bits outside the two masks pass through unchanged.
    uint32_t type = requested;
    if ((type & ZozConnection::eOriginMask) == 0)
        type |= ZozConnection::eOriginB;
    if ((type & ZozConnection::eLinkKindMask) == 0)
        type |= ZozConnection::eLinkA;
    return ZozConnection::EType(type);
}

// GetZozObject of the property, read here without the calls it takes: every connect and disconnect asks it of both
// ends.
ZozObject* PageOwner(const ZozProperty& property)
{
    const ZozPropertyPage* page = property.GetPropertyHandle().GetPage();
    return page ? static_cast<ZozObject*>(page->GetDataPtr()) : nullptr;
}

// What the handles' ConnectSrc and ConnectDst (or DisconnectSrc and DisconnectDst) do, whichever end the call was
// made on: both ask the destination's page, without a call of the handle.
bool ChangeLink(bool connect, const ZozPropertyHandle& src, const ZozPropertyHandle& dst, ZozConnection::EType type)
{
    // An end without a page makes the change fail before anything is touched. The type matters for
    // connecting alone.
    ZozPropertyPage* srcPage = src.GetPage();
    ZozPropertyPage* dstPage = dst.GetPage();
    if (!srcPage || !dstPage)
        return false;
    return connect ? dstPage->ConnectSrc(dst.GetId(), srcPage, src.GetId(), type)
                   : dstPage->DisconnectSrc(dst.GetId(), srcPage, src.GetId());
}

// One end's owner and the steps it hears: those its class's ConnectNotify acts on, at the ends it holds. An
// object holds an end it owns and an end that is its root (the two differ only for a page handed another owner),
// so an owner of both ends hears a step at either end twice, as the source's owner and as the destination's.
class ConnectListener
{
public:
    ConnectListener(ZozObject* owner, const ZozProperty& src, const ZozProperty& dst, const ZozObject* srcOwner,
                    const ZozObject* dstOwner)
        : mOwner(owner)
    {
        if (!owner)
            return;
        // An end counts as held by either test. When one object has both ends, both flags are true
        // and the two listeners built for the link each hear both ends.
        const bool ownsSource = owner == srcOwner || owner->mRootProperty == src;
        const bool ownsDestination = owner == dstOwner || owner->mRootProperty == dst;
        // Source bits stand at even positions and destination bits one above them. Shifting the
        // destination part right by one lays it over the source part: a destination bit of value 2
        // becomes 1, the bit of the same step at the source. Tell then needs a single test for
        // either end.
        const uint32_t steps = owner->GetConnectNotifySteps();
        // One bit per event type and direction, at the even positions.
        mHeard = (ownsSource ? steps & kZozConnectNotifyAtSource : 0) |
                 (ownsDestination ? (steps & kZozConnectNotifyAtDestination) >> 1 : 0);
    }

    // The steps heard, as ZozConnectNotifyBit gives them for the source end.
    uint32_t Heard() const { return mHeard; }

    // Tells the owner one step, the event's, whose bit is given; a property without an owner, or an owner whose
    // ConnectNotify does nothing at the step, accepts it.
    bool Tell(const ZozConnectEvent& event, uint32_t bit) const
    {
        // A null owner leaves mHeard at 0, so the call below is reached with an owner in hand.
        if (!(mHeard & bit))
            return true;
        return mOwner->ConnectNotify(event);
    }

private:
    // Not owned; may be null.
    ZozObject* mOwner;
    uint32_t mHeard = 0;
};

ZozProperty RootOf(const ZozObject* object)
{
    return object ? object->mRootProperty : ZozProperty();
}

// The ends that are objects' root properties. Before the first manager registers the classes the class is
// invalid and nothing matches.
ZozCriteria ObjectCriteria()
{
    return ZozCriteria::ObjectType(ZozObject::ClassId);
}

// The object criteria narrowed by the caller's; an empty criteria narrows nothing.
ZozCriteria ObjectCriteria(const ZozCriteria& criteria)
{
    if (!criteria.GetQuery())
        return ObjectCriteria();
    // This && is the criteria's own operator and builds a combined criteria, not a bool. The test
    // above keeps a criteria without a query out of the combination.
    return ObjectCriteria() && criteria;
}

// An empty criteria filters nothing.
ZozConnectionPointFilter* FilterOf(const ZozCriteria& criteria)
{
    // The filter is reached through the criteria's query, so callers keep the criteria in place
    // while they use the filter.
    ZozQuery* query = criteria.GetQuery();
    return query ? query->GetFilter() : nullptr;
}

// A value of one storage type for reading into, released with the scope.
class PropertyScratchValue
{
public:
    explicit PropertyScratchValue(EZozType type) : mType(type), mValue(ZozTypeAllocate(type)) {}
    ~PropertyScratchValue() { ZozTypeDeallocate(mType, mValue); }
    // The destructor frees mValue, so a copy would free the same storage a second time.
    PropertyScratchValue(const PropertyScratchValue&) = delete;
    PropertyScratchValue& operator=(const PropertyScratchValue&) = delete;

    void* Get() const { return mValue; }

private:
    EZozType mType;
    void* mValue;
};

// Storage types whose values CopyValue and CompareValue can move: a size, and not a reference.
bool IsCopyableType(EZozType type)
{
    return type != eZozReference && ZozTypeSizeOf(type) != 0;
}

// Hands out a reference to one static value shared by all callers that have nothing to evaluate;
// it must be left as it is, because a change would show up in the next caller's result.
ZozPropertyValue& UndefinedValue()
{
    static ZozPropertyValue sValue;
    return sValue;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Identity, creation and destruction

ZozProperty::ZozProperty(const ZozProperty& parent, const char* name, const ZozDataType& type, const char* label)
{
    // Without a name the handle stays as default construction left it, and the property is
    // invalid.
    if (!name)
        return;
    // The label goes on the description before it joins the page: no search for it afterwards.
    mPropertyHandle = ZozPropertyHandle(parent.mPropertyHandle).Add(name, type, label);
}

ZozObject* ZozProperty::GetZozObject() const
{
    return static_cast<ZozObject*>(mPropertyHandle.GetPageDataPtr());
}

ZozDataType ZozProperty::GetPropertyDataType() const
{
    return ZozDataType(mPropertyHandle.GetTypeInfo());
}

ZozProperty ZozProperty::Create(const ZozProperty& parent, const ZozDataType& type, const char* name, const char* label,
                                bool findExisting, bool* found)
{
    // Cleared before the first return, so a failed call also answers that nothing was found.
    if (found)
        *found = false;
    if (!parent.IsValid() || !name)
        return ZozProperty();
    // A property already there under this name is returned as it is: the requested type and label
    // are not applied to it, so a caller that cares about the type has to check it.
    if (findExisting) {
        ZozPropertyHandle existing = parent.mPropertyHandle.Find(name, true);
        if (existing.Valid()) {
            if (found)
                *found = true;
            return ZozProperty(existing);
        }
    }
    return ZozProperty(parent, name, type, label);
}

ZozProperty ZozProperty::Create(ZozObject* object, const ZozDataType& type, const char* name, const char* label,
                                bool findExisting, bool* found)
{
    if (found)
        *found = false;
    if (!object)
        return ZozProperty();
    return Create(RootOf(object), type, name, label, findExisting, found);
}

// One pointer per thread, so a run started on one thread does not affect declarations made on
// another. While it is null, CreateDeclared searches by name like Create.
thread_local ZozDeclarationRun* ZozDeclarationRun::sCurrent = nullptr;

// Declares a property, skipping the search by name when a run can replay what an earlier instance
// declared. The run's list holds pairs of parent id and property id in the order of declaration.
// With the list 0, 1, 0, 2 the first call under parent 0 takes id 1 and moves mNext from 0 to 2;
// the second takes id 2 and moves it to 4. Each id is checked against the template before use, and
// the first mismatch ends the replay for the rest of the run.
ZozProperty ZozProperty::CreateDeclared(const ZozProperty& parent, const ZozDataType& type, const char* name,
                                        bool* found, bool* staticHeld)
{
    if (staticHeld)
        *staticHeld = false;
    ZozDeclarationRun* run = ZozDeclarationRun::sCurrent;
    const ZozPropertyHandle& at = parent.mPropertyHandle;
    // A parent on another page than the run's takes the ordinary way and neither uses up nor
    // records a pair, so the run stays in step with its own page.
    if (!run || !name || at.GetPage() != run->mPage)
        return Create(parent, type, name, "", true, found);
    if (run->mReplay) {
        const ZozArray<int>& pairs = *run->mReplay;
        // Both halves of a pair must be there, hence the + 1 in the bound; a list that has run out
        // counts as a mismatch.
        if (run->mNext + 1 < pairs.GetCount() && pairs[run->mNext] == at.GetId()) {
            const int id = pairs[run->mNext + 1];
            const ZozPropertyEntry* entry = run->mTemplate->GetOwnEntry(id);
            // The entry or its description may be missing; held is then null and the comparison
            // below fails instead of reading through a null pointer.
            const char* held = entry && entry->mInfo ? entry->mInfo->mName.GetText() : nullptr;
            // The parent and the name must both agree. An id taken on trust would hand back a
            // different property when the declarations come in another order.
            if (entry && entry->mParentId == at.GetId() && held && std::strcmp(held, name) == 0) {
                // Moves past the parent id and the property id together.
                run->mNext += 2;
                if (found)
                    *found = true;
                // The template stands alone, so its word is what every bit reads as when this page holds
                // no entry of its own for the id.
                if (staticHeld && !run->mTemplate->GetInstanceOf() && !at.GetPage()->GetOwnEntry(id))
                    *staticHeld = (entry->mPropertyFlags.GetFlags() & ZozPropertyFlags::eStatic) != 0;
                // The handle joins this object's own page with the recorded id; nothing is added
                // to the page.
                return ZozProperty(ZozPropertyHandle(at.GetPage(), id));
            }
        }
        // Declared otherwise than the first instance did: the rest is searched for.
        run->mReplay = nullptr;
        return Create(parent, type, name, "", true, found);
    }
    ZozProperty property = Create(parent, type, name, "", true, found);
    // The pair is recorded whether the property was made or found, since a replay has to meet the
    // same sequence of calls. An invalid property has no id to record.
    if (run->mRecord && property.IsValid()) {
        run->mRecord->Add(at.GetId());
        run->mRecord->Add(property.mPropertyHandle.GetId());
    }
    return property;
}

ZozProperty ZozProperty::CreateDeclared(ZozObject* object, const ZozDataType& type, const char* name, bool* found,
                                        bool* staticHeld)
{
    if (found)
        *found = false;
    if (staticHeld)
        *staticHeld = false;
    if (!object)
        return ZozProperty();
    return CreateDeclared(RootOf(object), type, name, found, staticHeld);
}

ZozProperty ZozProperty::CreateFrom(const ZozProperty& parent, ZozProperty& reference, bool findExisting)
{
    if (!parent.IsValid())
        return ZozProperty();
    const char* name = reference.GetNameAsCStr();
    // A property found by name is returned untouched: limits, flags and enumeration items of the
    // reference are copied just to a property made here.
    if (findExisting) {
        ZozPropertyHandle existing = parent.mPropertyHandle.Find(name, true);
        if (existing.Valid())
            return ZozProperty(existing);
    }

    ZozProperty property(parent, name, reference.GetPropertyDataType(), "");
    property.SetLabel(reference.GetLabel());
    // Limits are carried over as doubles. A type that cannot take them in that form is left
    // without limits, even if the reference reports some.
    if (reference.HasMinLimit() && property.SupportSetLimitAsDouble())
        property.SetMinLimit(reference.GetMinLimit());
    if (reference.HasMaxLimit() && property.SupportSetLimitAsDouble())
        property.SetMaxLimit(reference.GetMaxLimit());
    // In this order; 0x8 has no name of its own.
    static const uint32_t kCopiedFlags[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x40, 0x20};
    // Each flag is written with the value it has on the reference, clear ones included, so a flag
    // the new property started with is cleared when the reference lacks it.
    for (uint32_t flag : kCopiedFlags) {
        ZozPropertyFlags::EFlags bit = ZozPropertyFlags::EFlags(flag);
        property.ModifyFlag(bit, reference.GetFlag(bit));
    }
    for (int i = 0, count = reference.GetEnumCount(); i < count; ++i) {
        if (const char* text = reference.GetEnumValue(i))
            property.AddEnumValue(text);
    }
    return property;
}

ZozProperty ZozProperty::CreateFrom(ZozObject* object, ZozProperty& reference, bool findExisting)
{
    if (!object)
        return ZozProperty();
    return CreateFrom(RootOf(object), reference, findExisting);
}

bool ZozProperty::Destroy()
{
    // Links are cut through the connect protocol while the property still exists, so the owners at
    // both ends can hear of it. The result is that of destroying the handle alone; a refused
    // disconnect does not stop the destruction.
    DisconnectAllSrc();
    DisconnectAllDst();
    return mPropertyHandle.Destroy();
}

bool ZozProperty::DestroyRecursively()
{
    // Asks for the first child again after each removal instead of stepping to a sibling, because
    // the child just destroyed can no longer lead to the next one.
    for (ZozProperty child(mPropertyHandle.GetChild()); child.IsValid();
         child = ZozProperty(mPropertyHandle.GetChild())) {
        // A child that nothing removes would be found again for ever.
        if (!child.DestroyRecursively())
            break;
    }
    return Destroy();
}

// Removes the descendants and keeps the property itself. It stops at the first child that cannot
// be destroyed and answers false; children removed before that stay removed.
bool ZozProperty::DestroyChildren()
{
    if (!IsValid())
        return false;
    for (ZozProperty child(mPropertyHandle.GetChild()); child.IsValid();
         child = ZozProperty(mPropertyHandle.GetChild())) {
        if (!child.DestroyRecursively())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Names, labels and flags

const char* ZozProperty::GetNameAsCStr() const
{
    if (!IsValid())
        return "";
    // Id 0 is the root property of a page, and its name is the object's name. A root whose page
    // has no owner falls through to the name stored in the page.
    if (mPropertyHandle.GetId() == 0) {
        ZozObject* owner = GetZozObject();
        if (owner)
            return owner->GetName();
    }
    return mPropertyHandle.GetName();
}

ZozString ZozProperty::GetHierarchicalName() const
{
    // A property C under B under A gives "A|B|C". The recursion ends below the root, so the
    // object's name is not part of the path; it is the whole answer when the root itself is asked.
    ZozPropertyHandle parent = mPropertyHandle.GetParent();
    if (!parent.Valid() || parent.GetId() == 0)
        return GetName();
    return ZozProperty(parent).GetHierarchicalName() + sHierarchicalSeparator + GetNameAsCStr();
}

bool ZozProperty::SetLabel(const ZozString& label)
{
    return mPropertyHandle.SetLabel(label.Buffer());
}

ZozString ZozProperty::GetLabel(bool nameIfNoLabel) const
{
    const char* label = mPropertyHandle.GetLabel();
    // An empty label counts as no label. It is returned as an empty string unless the caller asked
    // for the name in its place.
    if (label[0] != 0 || !nameIfNoLabel)
        return ZozString(label);
    return GetName();
}

bool ZozProperty::ModifyFlag(ZozPropertyFlags::EFlags flags, bool value)
{
    return mPropertyHandle.ModifyFlags(flags, value);
}

ZozPropertyFlags::EFlags ZozProperty::GetFlags() const
{
    return mPropertyHandle.GetFlags();
}

bool ZozProperty::GetFlag(ZozPropertyFlags::EFlags flags) const
{
    // With several bits in flags, one that is set is enough for true.
    return (GetFlags() & flags) != 0;
}

ZozPropertyFlags::EInheritType ZozProperty::GetFlagInheritType(ZozPropertyFlags::EFlags flags) const
{
    return mPropertyHandle.GetFlagsInheritType(flags, false);
}

bool ZozProperty::SetFlagInheritType(ZozPropertyFlags::EFlags flags, ZozPropertyFlags::EInheritType type)
{
    return mPropertyHandle.SetFlagsInheritType(flags, type);
}

bool ZozProperty::ModifiedFlag(ZozPropertyFlags::EFlags flags) const
{
    // Narrower than Modified: a flag has to be eOverridden, while Modified accepts any state other
    // than eInherited.
    return IsValid() && mPropertyHandle.GetFlagsInheritType(flags, true) == ZozPropertyFlags::eOverridden;
}

ZozPropertyFlags::EFlags ZozProperty::GetModifiedFlags() const
{
    return IsValid() ? mPropertyHandle.GetOverriddenFlags() : ZozPropertyFlags::EFlags(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Value inheritance

ZozPropertyFlags::EInheritType ZozProperty::GetValueInheritType() const
{
    return mPropertyHandle.GetValueInheritType(false);
}

bool ZozProperty::SetValueInheritType(ZozPropertyFlags::EInheritType type)
{
    return mPropertyHandle.SetValueInheritType(type);
}

bool ZozProperty::Modified() const
{
    return IsValid() && mPropertyHandle.GetValueInheritType(true) != ZozPropertyFlags::eInherited;
}

// Tells whether a property still has its default value by following the chain of templates. An
// inherited value is a default and an override on the property itself is not; in between, the same
// property is looked up on the object's template and the question is put again there.
bool ZozProperty::HasDefaultValue(ZozProperty& property)
{
    // Also ends the recursion when a template has no property at the path that was searched.
    if (!property.IsValid())
        return true;
    const ZozPropertyHandle& handle = property.mPropertyHandle;
    if (handle.GetValueInheritType(true) == ZozPropertyFlags::eInherited)
        return true;
    if (handle.GetValueInheritType(false) == ZozPropertyFlags::eOverridden)
        return false;
    // The value comes from a template that overrides a deeper one.
    if (!property.GetZozObject())
        return false;
    // With no template left there is nothing the value could differ from.
    if (!handle.IsAReferenceTo())
        return true;
    ZozProperty referencedRoot = RootOf(static_cast<ZozObject*>(handle.GetReferenceTo()));
    // Ids are not compared between the two pages: the template's property is found by its path of
    // names, such as "A|B", starting from the template's root.
    ZozProperty referenced(
        referencedRoot.mPropertyHandle.Find(property.GetHierarchicalName().Buffer(), sHierarchicalSeparator, true));
    return HasDefaultValue(referenced);
}

// ---------------------------------------------------------------------------------------------------------------
// Limits, enumeration items and user items

bool ZozProperty::SupportSetLimitAsDouble() const
{
    if (!IsValid())
        return false;
    // Names the types that refuse a limit given as one double. A type not listed is taken to
    // accept it, so a new type that cannot must be added here.
    switch (mPropertyHandle.GetType()) {
    case eZozDouble4:
    case eZozDouble4x4:
    case eZozString:
    case eZozTime:
    case eZozReference:
    case eZozBlob:
    case eZozDistance:
    case eZozDateTime:
        return false;
    default:
        return true;
    }
}

bool ZozProperty::SetMinLimit(double min)
{
    return SupportSetLimitAsDouble() && mPropertyHandle.SetMin(&min, eZozDouble);
}

bool ZozProperty::SetMaxLimit(double max)
{
    return SupportSetLimitAsDouble() && mPropertyHandle.SetMax(&max, eZozDouble);
}

bool ZozProperty::SetLimits(double min, double max)
{
    if (!SupportSetLimitAsDouble())
        return false;
    bool minSet = SetMinLimit(min);
    // SetMaxLimit stands first in the &&, so the upper limit is tried even when the lower one was
    // refused. True needs both, and false can mean that one of them was set.
    return SetMaxLimit(max) && minSet;
}

bool ZozProperty::HasMinLimit() const
{
    return mPropertyHandle.HasMin();
}

bool ZozProperty::HasMaxLimit() const
{
    return mPropertyHandle.HasMax();
}

double ZozProperty::GetMinLimit() const
{
    double min = 0.0;
    // No limit and a limit of 0 both read as 0.0; HasMinLimit tells them apart.
    return mPropertyHandle.GetMin(&min, eZozDouble) ? min : 0.0;
}

double ZozProperty::GetMaxLimit() const
{
    double max = 0.0;
    // As with the lower limit, 0.0 also stands for no limit, so HasMaxLimit has to be asked as
    // well.
    return mPropertyHandle.GetMax(&max, eZozDouble) ? max : 0.0;
}

int ZozProperty::GetEnumCount() const
{
    return mPropertyHandle.GetEnumCount();
}

void ZozProperty::AddEnumValuesOnce(std::initializer_list<const char*> items)
{
    // One item is enough to skip the whole list, so a repeated declaration adds no duplicates, and
    // a list that was partly filled before is not completed.
    if (GetEnumCount() != 0)
        return;
    for (const char* item : items)
        AddEnumValue(item);
}

int ZozProperty::AddEnumValue(const char* text)
{
    return mPropertyHandle.AddEnumValue(text);
}

void ZozProperty::InsertEnumValue(int index, const char* text)
{
    mPropertyHandle.InsertEnumValue(index, text);
}

void ZozProperty::SetEnumValue(int index, const char* text)
{
    mPropertyHandle.SetEnumValue(index, text);
}

void ZozProperty::RemoveEnumValue(int index)
{
    mPropertyHandle.RemoveEnumValue(index);
}

const char* ZozProperty::GetEnumValue(int index) const
{
    return mPropertyHandle.GetEnumValue(index);
}

bool ZozProperty::SetUserTag(int tag)
{
    return mPropertyHandle.SetUserTag(tag);
}

int ZozProperty::GetUserTag() const
{
    return mPropertyHandle.GetUserTag();
}

bool ZozProperty::SetUserDataPtr(void* data)
{
    return mPropertyHandle.SetUserData(data);
}

void* ZozProperty::GetUserDataPtr() const
{
    return mPropertyHandle.GetUserData();
}

// ---------------------------------------------------------------------------------------------------------------
// Values

bool ZozProperty::Notify(ZozPropertyServices::ENotifyType type) const
{
    // Reads and writes are announced only once construction has finished.
    ZozObject* owner = GetZozObject();
    // True means go ahead, and it is the answer whenever nobody is to be asked. The shortcut for
    // owners that pass reads applies to eGet alone: a set request and a finished set still reach
    // an initialised owner.
    if (!owner || (type == ZozPropertyServices::eGet && OwnerPassesGets(owner)) ||
        !owner->GetObjectFlags(ZozObject::eInitialized))
        return true;
    // PropertyNotify is given a copy because this method is const. The cast below it carries the
    // number over as it is, so both enumerations must give the same value to each kind of
    // notification.
    ZozProperty self(*this);
    return owner->PropertyNotify(ZozObject::EPropertyNotifyType(type), self);
}

bool ZozProperty::NotifySetRequest()
{
    return Notify(ZozPropertyServices::eSetRequest);
}

bool ZozProperty::NotifySet()
{
    return Notify(ZozPropertyServices::eSet);
}

bool ZozProperty::NotifyGet() const
{
    return Notify(ZozPropertyServices::eGet);
}

bool ZozProperty::Set(const void* value, const EZozType& type, bool checkValueEquality)
{
    // A refusal by the owner comes before the write, so the stored value is unchanged.
    if (!IsValid() || !NotifySetRequest())
        return false;
    if (!mPropertyHandle.Set(value, type, checkValueEquality))
        return false;
    // The value is already stored at this point. An owner that answers false here makes Set return
    // false without undoing the write, so false does not prove that the old value is still there.
    return NotifySet();
}

bool ZozProperty::Get(void* value, const EZozType& type) const
{
    if (!IsValid())
        return false;
    const ZozPropertyPage* page = mPropertyHandle.GetPage();
    const ZozObject* owner = static_cast<const ZozObject*>(page->GetDataPtr());
    // A page without an owner is not caught by the first test, but NotifyGet answers true for it,
    // so the read goes on.
    if (!OwnerPassesGets(owner) && !NotifyGet())
        return false;
    // The handle's read, without its call.
    const ZozPropertyValue* held = page->FindValue(mPropertyHandle.GetId());
    // When the page has no value for this id the answer is false and the caller's buffer is not
    // written.
    return held && held->Get(value, type);
}

// Decides once, for many reads, whether the owner may be left out. The page and the value finder
// are set just when that is allowed; otherwise both keep their defaults, which is how the run
// shows that it cannot read directly.
ZozPropertyReadRun::ZozPropertyReadRun(const ZozProperty& property)
{
    const ZozPropertyPage* page = property.GetPropertyHandle().GetPage();
    if (!page)
        return;
    // The owner's part of ZozProperty::Get: a page without an owner, or one that passes reads, is read directly.
    const ZozObject* owner = static_cast<const ZozObject*>(page->GetDataPtr());
    if (!owner || OwnerPassesGets(owner)) {
        mPage = page;
        mValues = ZozPropertyPage::ValueFinder(*page);
    }
}

bool ZozProperty::CopyValue(const ZozProperty& source)
{
    EZozType type = mPropertyHandle.GetType();
    // The types must be equal, as nothing is converted in a copy. References are turned away too:
    // SetObjectReference handles those as connections.
    if (type != source.mPropertyHandle.GetType() || !IsCopyableType(type))
        return false;
    PropertyScratchValue value(type);
    // A refused read leaves the type's zero value, which is then written.
    source.Get(value.Get(), type);
    // Goes through Set, so the owner of this property can refuse the copy and hears of it. The
    // last argument asks for the equality check, as the new value may match the one held.
    return Set(value.Get(), type, true);
}

bool ZozProperty::CompareValue(const ZozProperty& other) const
{
    EZozType type = mPropertyHandle.GetType();
    // A type that cannot be compared answers false, even for a property compared with itself.
    if (!IsCopyableType(type))
        return false;
    PropertyScratchValue mine(type);
    PropertyScratchValue theirs(type);
    // A refused or unconvertible read counts as the type's zero value.
    Get(mine.Get(), type);
    // The other value is read in this property's type, not its own. When the types differ, the
    // answer can depend on which of the two properties is asked.
    other.Get(theirs.Get(), type);
    return ZozTypeCompare(mine.Get(), theirs.Get(), type);
}

// Points a reference property at an object. The reference is a connection from the object's root
// property and not a stored value, so the steps of Set are repeated here around a disconnect and a
// connect.
bool ZozProperty::SetObjectReference(ZozObject* object)
{
    if (!NotifySetRequest())
        return false;
    // The old object goes first, so that the new one becomes source object 0, the one Get returns.
    // Sources that are not objects stay connected.
    DisconnectAllSrcObject();
    // A null object is turned down by ConnectSrcObject. The call then ends here with false, with
    // the former object already disconnected and no eSet notification sent.
    if (!ConnectSrcObject(object))
        return false;
    // The handle's Set is not used for a reference, so the property is marked as overridden
    // explicitly.
    SetValueInheritType(ZozPropertyFlags::eOverridden);
    return NotifySet();
}

template <>
ZozPropertyT<ZozObject*>& ZozPropertyT<ZozObject*>::Declare(bool found, bool staticHeld, ZozObject* const& value,
                                                            bool force, ZozPropertyFlags::EFlags flags)
{
    // A property that was found keeps its flags and its reference unless force is set; the
    // defaults are for one that has just been made.
    if (!found || force) {
        ModifyFlag(flags, true);
        SetObjectReference(value);
    }
    // staticHeld says that eStatic already reads as set, which saves writing the flag again for
    // each further instance.
    if (!staticHeld || force)
        ModifyFlag(ZozPropertyFlags::eStatic, true);
    return *this;
}

template <> ZozPropertyT<ZozObject*>& ZozPropertyT<ZozObject*>::Set(ZozObject* const& value)
{
    SetObjectReference(value);
    return *this;
}

template <> ZozObject* ZozPropertyT<ZozObject*>::Get() const
{
    // A refused read and an empty reference both give null, so a caller cannot tell them apart.
    if (!NotifyGet())
        return nullptr;
    return GetSrcObject(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Connections

bool ZozProperty::RunConnectProtocol(EConnectStep step, ZozConnectEvent::EDirection direction, ZozProperty src,
                                     ZozProperty dst, ZozConnection::EType type)
{
    // Runs in a fixed order: both owners get the request, then the under-way event, then the graph
    // changes, then both get the completed event. A refusal counts at the request alone, while
    // nothing has changed yet; the answers to the later events are not looked at. If the graph
    // change fails, the owners have heard that it was under way and hear nothing more.
    const bool connect = step == eConnect;
    ZozObject* srcOwner = PageOwner(src);
    ZozObject* dstOwner = PageOwner(dst);

    // One listener per end. When one object owns both ends, both listeners have the same owner,
    // and it is told each step it acts on twice.
    const ConnectListener srcListener(srcOwner, src, dst, srcOwner, dstOwner);
    const ConnectListener dstListener(dstOwner, src, dst, srcOwner, dstOwner);

    const ZozConnectEvent::EType request =
        connect ? ZozConnectEvent::eConnectRequest : ZozConnectEvent::eDisconnectRequest;
    const ZozConnectEvent::EType underWay = connect ? ZozConnectEvent::eConnecting : ZozConnectEvent::eDisconnecting;
    const ZozConnectEvent::EType completed = connect ? ZozConnectEvent::eConnected : ZozConnectEvent::eDisconnected;
    // Asked for the source end in all three cases, for both listeners: the constructor of
    // ConnectListener has already moved the destination bits onto these positions.
    const uint32_t requestBit = ZozConnectNotifyBit(request, direction, false);
    const uint32_t underWayBit = ZozConnectNotifyBit(underWay, direction, false);
    const uint32_t completedBit = ZozConnectNotifyBit(completed, direction, false);
    // An owner that acts on none of the steps accepts each of them as it is: with two such owners, or none, the
    // graph change is all there is to make.
    if (!((srcListener.Heard() | dstListener.Heard()) & (requestBit | underWayBit | completedBit)))
        return ChangeLink(connect, src.mPropertyHandle, dst.mPropertyHandle, type);

    // The event points at the by-value parameters of this call, so an owner must not keep those
    // pointers after ConnectNotify returns.
    ZozConnectEvent event(request, direction, &src, &dst);
    // The source's owner is asked first; if it refuses, the destination's owner is not asked.
    if (!srcListener.Tell(event, requestBit) || !dstListener.Tell(event, requestBit))
        return false;

    // The same event object serves all three steps, so its type has to be changed before each
    // round.
    event.mType = underWay;
    srcListener.Tell(event, underWayBit);
    dstListener.Tell(event, underWayBit);

    const bool done = ChangeLink(connect, src.mPropertyHandle, dst.mPropertyHandle, type);

    // Owners react to the done event (an object joins the document it was connected to), so it is sent only
    // when the graph did change.
    if (done) {
        event.mType = completed;
        srcListener.Tell(event, completedBit);
        dstListener.Tell(event, completedBit);
    }
    return done;
}

bool ZozProperty::ConnectSrc(const ZozProperty& src, ZozConnection::EType type)
{
    // The ends go in as source then destination, whichever side made the call. The direction alone
    // tells the owners on which end it was made.
    return RunConnectProtocol(eConnect, ZozConnectEvent::eOnDestination, src, *this, StoredConnectionType(type));
}

bool ZozProperty::ConnectDst(const ZozProperty& dst, ZozConnection::EType type)
{
    return RunConnectProtocol(eConnect, ZozConnectEvent::eOnSource, *this, dst, StoredConnectionType(type));
}

bool ZozProperty::DisconnectSrc(const ZozProperty& src)
{
    // No type is needed to remove a link, so eNone is passed as it is, without the bits
    // StoredConnectionType would add.
    return RunConnectProtocol(eDisconnect, ZozConnectEvent::eOnDestination, src, *this, ZozConnection::eNone);
}

bool ZozProperty::DisconnectDst(const ZozProperty& dst)
{
    return RunConnectProtocol(eDisconnect, ZozConnectEvent::eOnSource, *this, dst, ZozConnection::eNone);
}

bool ZozProperty::IsConnectedSrc(const ZozProperty& src) const
{
    return mPropertyHandle.IsConnectedSrc(src.mPropertyHandle);
}

bool ZozProperty::IsConnectedDst(const ZozProperty& dst) const
{
    return mPropertyHandle.IsConnectedDst(dst.mPropertyHandle);
}

int ZozProperty::GetSrcCount() const
{
    return mPropertyHandle.GetSrcCount(nullptr);
}

int ZozProperty::GetSrcCount(const ZozCriteria& criteria) const
{
    // The criteria is reduced to its filter. An empty one gives null, which counts all sources
    // just as the overload without a criteria does.
    return mPropertyHandle.GetSrcCount(FilterOf(criteria));
}

ZozProperty ZozProperty::GetSrc(int index) const
{
    return ZozProperty(mPropertyHandle.GetSrc(nullptr, index));
}

ZozProperty ZozProperty::GetSrc(const ZozCriteria& criteria, int index) const
{
    return ZozProperty(mPropertyHandle.GetSrc(FilterOf(criteria), index));
}

int ZozProperty::GetDstCount() const
{
    return mPropertyHandle.GetDstCount(nullptr);
}

int ZozProperty::GetDstCount(const ZozCriteria& criteria) const
{
    return mPropertyHandle.GetDstCount(FilterOf(criteria));
}

ZozProperty ZozProperty::GetDst(int index) const
{
    return ZozProperty(mPropertyHandle.GetDst(nullptr, index));
}

ZozProperty ZozProperty::GetDst(const ZozCriteria& criteria, int index) const
{
    return ZozProperty(mPropertyHandle.GetDst(FilterOf(criteria), index));
}

// Searches the sources that pass the criteria, in their order, for an exact match of the name.
// firstIndex counts within that filtered list, so a search for the next match continues from a
// position among the same filtered sources, not among all of them.
ZozProperty ZozProperty::FindSrc(const ZozCriteria& criteria, const char* name, int firstIndex) const
{
    if (!name)
        return ZozProperty();
    // A negative start is treated as 0, and a start at or past the count finds nothing.
    for (int i = firstIndex < 0 ? 0 : firstIndex, count = GetSrcCount(criteria); i < count; ++i) {
        ZozProperty src = GetSrc(criteria, i);
        // For a root property GetNameAsCStr gives the object's name, which is what lets
        // FindSrcObject search for objects by name.
        if (src.IsValid() && std::strcmp(src.GetNameAsCStr(), name) == 0)
            return src;
    }
    return ZozProperty();
}

ZozProperty ZozProperty::FindDst(const ZozCriteria& criteria, const char* name, int firstIndex) const
{
    if (!name)
        return ZozProperty();
    // The same walk over the destinations, with the same treatment of a negative or too large
    // start.
    for (int i = firstIndex < 0 ? 0 : firstIndex, count = GetDstCount(criteria); i < count; ++i) {
        ZozProperty dst = GetDst(criteria, i);
        if (dst.IsValid() && std::strcmp(dst.GetNameAsCStr(), name) == 0)
            return dst;
    }
    return ZozProperty();
}

namespace {

// The point the handle's connection lookups read, or null.
const ZozConnectionPoint* OwnPointOfHandle(const ZozPropertyHandle& handle)
{
    ZozPropertyPage* page = handle.GetPage();
    return page ? page->GetOwnPoint(handle.GetId(), nullptr) : nullptr;
}

// GetSrcCount() (sources) or GetDstCount() of the property with that handle, read from its point in one step.
int ListedPeerCount(const ZozPropertyHandle& handle, bool sources)
{
    const ZozConnectionPoint* point = OwnPointOfHandle(handle);
    // A property without a connection point has no peers, so the teardown loops that start at
    // count - 1 begin at -1 and do nothing.
    return point ? (sources ? point->GetSrcCount() : point->GetDstCount()) : 0;
}

// GetSrc(index) (sources) or GetDst(index) of the property with that handle, read from its point in one step: a
// teardown disconnects every peer of every object's root this way.
ZozProperty ListedPeerProperty(const ZozPropertyHandle& handle, bool sources, int index)
{
    const ZozConnectionPoint* point = OwnPointOfHandle(handle);
    const ZozConnectionPoint* peer = point ? (sources ? point->GetSrc(index) : point->GetDst(index)) : nullptr;
    ZozPropertyPage* peerPage = nullptr;
    int peerId = -1;
    // A missing point and a peer without a page both end here as an invalid property, which the
    // protocol then rejects for lack of a page.
    if (!ZozPropertyConnect::FromConnectionPoint(peer, &peerPage, &peerId))
        return ZozProperty();
    return ZozProperty(ZozPropertyHandle(peerPage, peerId));
}

} // namespace

bool ZozProperty::DisconnectAllSrc()
{
    bool all = true;
    // Goes from the last index down because each disconnect takes a peer out of the list. With
    // three peers the indices are 2, 1, 0, and each still names an untouched peer; counting up
    // would skip one after every removal. The call stands before && all, so the remaining peers
    // are tried even after one has refused.
    for (int i = ListedPeerCount(mPropertyHandle, true) - 1; i >= 0; --i)
        all = DisconnectSrc(ListedPeerProperty(mPropertyHandle, true, i)) && all;
    return all;
}

bool ZozProperty::DisconnectAllSrc(const ZozCriteria& criteria)
{
    bool all = true;
    // The filtered list shrinks in the same way, so this too runs downwards. Sources that the
    // criteria leaves out stay connected.
    for (int i = GetSrcCount(criteria) - 1; i >= 0; --i)
        all = DisconnectSrc(GetSrc(criteria, i)) && all;
    return all;
}

bool ZozProperty::DisconnectAllDst()
{
    bool all = true;
    // Same order and same reason as for the sources: removing the last peer leaves the lower
    // indices as they were.
    for (int i = ListedPeerCount(mPropertyHandle, false) - 1; i >= 0; --i)
        all = DisconnectDst(ListedPeerProperty(mPropertyHandle, false, i)) && all;
    return all;
}

bool ZozProperty::DisconnectAllDst(const ZozCriteria& criteria)
{
    bool all = true;
    // The count is taken once, before the first removal, which is enough because the loop moves
    // towards 0.
    for (int i = GetDstCount(criteria) - 1; i >= 0; --i)
        all = DisconnectDst(GetDst(criteria, i)) && all;
    return all;
}

void ZozProperty::ClearConnectCache()
{
    mPropertyHandle.ClearConnectCache();
}

// Objects

bool ZozProperty::ConnectSrcObject(ZozObject* object, ZozConnection::EType type)
{
    // ConnectSrc, without its call: a file joins most of its objects this way.
    return object && RunConnectProtocol(eConnect, ZozConnectEvent::eOnDestination, object->mRootProperty, *this,
                                        StoredConnectionType(type));
}

bool ZozProperty::ConnectDstObject(ZozObject* object, ZozConnection::EType type)
{
    // An object takes part in a connection through its root property. A null object answers false
    // before any owner is asked.
    return object && ConnectDst(RootOf(object), type);
}

bool ZozProperty::IsConnectedSrcObject(const ZozObject* object) const
{
    return object && mPropertyHandle.IsConnectedSrc(object->mRootProperty.mPropertyHandle);
}

bool ZozProperty::IsConnectedDstObject(const ZozObject* object) const
{
    return object && mPropertyHandle.IsConnectedDst(object->mRootProperty.mPropertyHandle);
}

bool ZozProperty::DisconnectSrcObject(ZozObject* object)
{
    return object && DisconnectSrc(RootOf(object));
}

bool ZozProperty::DisconnectDstObject(ZozObject* object)
{
    return object && DisconnectDst(RootOf(object));
}

int ZozProperty::GetSrcObjectCount() const
{
    // Counts the sources that are root properties of objects; links from other properties are left
    // out. The index in GetSrcObject counts within this same selection.
    return GetSrcCount(ObjectCriteria());
}

int ZozProperty::GetSrcObjectCount(const ZozCriteria& criteria) const
{
    return GetSrcCount(ObjectCriteria(criteria));
}

ZozObject* ZozProperty::GetSrcObject(int index) const
{
    // An index without a match gives an invalid property, and its object is null.
    return GetSrc(ObjectCriteria(), index).GetZozObject();
}

ZozObject* ZozProperty::GetSrcObject(const ZozCriteria& criteria, int index) const
{
    return GetSrc(ObjectCriteria(criteria), index).GetZozObject();
}

// Gathers all matching source objects in one pass, where calling GetSrcObject for each index would
// apply the filter anew each time. The objects are appended: what the array held before stays, and
// the return value counts the added entries alone.
int ZozProperty::GetSrcObjects(const ZozCriteria& criteria, ZozArray<ZozObject*>& objects) const
{
    ZozPropertyPage* page = mPropertyHandle.GetPage();
    ZozConnectionPoint* point = page ? page->GetOwnPoint(mPropertyHandle.GetId(), nullptr) : nullptr;
    if (!point)
        return 0;
    // Kept in a local, because the filter passed to the collection below is taken from it.
    const ZozCriteria objectCriteria = ObjectCriteria(criteria);
    ZozArray<ZozConnectionPoint*> peers;
    const int count = point->CollectFilteredSrc(FilterOf(objectCriteria), peers);
    for (int i = 0; i < count; ++i) {
        ZozPropertyPage* peerPage = nullptr;
        int peerId = -1;
        // As GetSrc hands each peer out: a peer without a record is an invalid property, which has no object.
        ZozPropertyConnect::FromConnectionPoint(peers[i], &peerPage, &peerId);
        // Added even when null, so the number of new entries equals the returned count. Callers
        // have to expect null among them.
        objects.Add(ZozProperty(ZozPropertyHandle(peerPage, peerId)).GetZozObject());
    }
    return count;
}

ZozObject* ZozProperty::FindSrcObject(const char* name, int firstIndex) const
{
    return FindSrc(ObjectCriteria(), name, firstIndex).GetZozObject();
}

ZozObject* ZozProperty::FindSrcObject(const ZozCriteria& criteria, const char* name, int firstIndex) const
{
    return FindSrc(ObjectCriteria(criteria), name, firstIndex).GetZozObject();
}

bool ZozProperty::DisconnectAllSrcObject()
{
    // Cuts the links to objects and leaves those to other properties, which is what
    // SetObjectReference relies on.
    return DisconnectAllSrc(ObjectCriteria());
}

bool ZozProperty::DisconnectAllSrcObject(const ZozCriteria& criteria)
{
    return DisconnectAllSrc(ObjectCriteria(criteria));
}

int ZozProperty::GetDstObjectCount() const
{
    return GetDstCount(ObjectCriteria());
}

int ZozProperty::GetDstObjectCount(const ZozCriteria& criteria) const
{
    return GetDstCount(ObjectCriteria(criteria));
}

ZozObject* ZozProperty::GetDstObject(int index) const
{
    return GetDst(ObjectCriteria(), index).GetZozObject();
}

ZozObject* ZozProperty::GetDstObject(const ZozCriteria& criteria, int index) const
{
    return GetDst(ObjectCriteria(criteria), index).GetZozObject();
}

ZozObject* ZozProperty::FindDstObject(const char* name, int firstIndex) const
{
    return FindDst(ObjectCriteria(), name, firstIndex).GetZozObject();
}

ZozObject* ZozProperty::FindDstObject(const ZozCriteria& criteria, const char* name, int firstIndex) const
{
    return FindDst(ObjectCriteria(criteria), name, firstIndex).GetZozObject();
}

bool ZozProperty::DisconnectAllDstObject()
{
    return DisconnectAllDst(ObjectCriteria());
}

bool ZozProperty::DisconnectAllDstObject(const ZozCriteria& criteria)
{
    return DisconnectAllDst(ObjectCriteria(criteria));
}

// Properties

bool ZozProperty::ConnectSrcProperty(const ZozProperty& property)
{
    // eNone leaves the choice open; ConnectSrc passes it through StoredConnectionType, so the link
    // is stored with eOriginB and eLinkA unless eNone itself carries such bits.
    return ConnectSrc(property, ZozConnection::eNone);
}

bool ZozProperty::ConnectDstProperty(const ZozProperty& property)
{
    return ConnectDst(property, ZozConnection::eNone);
}

bool ZozProperty::IsConnectedSrcProperty(const ZozProperty& property) const
{
    return IsConnectedSrc(property);
}

bool ZozProperty::IsConnectedDstProperty(const ZozProperty& property) const
{
    return IsConnectedDst(property);
}

bool ZozProperty::DisconnectSrcProperty(const ZozProperty& property)
{
    return DisconnectSrc(property);
}

bool ZozProperty::DisconnectDstProperty(const ZozProperty& property)
{
    return DisconnectDst(property);
}

int ZozProperty::GetSrcPropertyCount() const
{
    // Uses the property criteria where the object calls use the object type, so an index from one
    // group of calls must not be used in the other.
    return GetSrcCount(ZozCriteria::IsProperty());
}

int ZozProperty::GetDstPropertyCount() const
{
    return GetDstCount(ZozCriteria::IsProperty());
}

ZozProperty ZozProperty::GetSrcProperty(int index) const
{
    return GetSrc(ZozCriteria::IsProperty(), index);
}

ZozProperty ZozProperty::GetDstProperty(int index) const
{
    return GetDst(ZozCriteria::IsProperty(), index);
}

ZozProperty ZozProperty::FindSrcProperty(const char* name, int firstIndex) const
{
    return FindSrc(ZozCriteria::IsProperty(), name, firstIndex);
}

ZozProperty ZozProperty::FindDstProperty(const char* name, int firstIndex) const
{
    return FindDst(ZozCriteria::IsProperty(), name, firstIndex);
}

// ---------------------------------------------------------------------------------------------------------------
// Animation

ZozAnimEvaluator* ZozProperty::GetAnimationEvaluator() const
{
    // The evaluator is found through the owning object, so a property without an owner has none,
    // and the evaluation calls below fall back to their empty answers.
    ZozObject* owner = GetZozObject();
    if (!owner || !PropertyServices().mGetAnimationEvaluator)
        return nullptr;
    return PropertyServices().mGetAnimationEvaluator(*owner);
}

ZozPropertyValue& ZozProperty::EvaluateValue(const ZozTime& time, bool reevaluate)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    // The method returns a reference and cannot answer null, so the shared undefined value stands
    // in when there is no evaluator or no service for it.
    if (!evaluator || !PropertyServices().mGetPropertyValue)
        return UndefinedValue();
    return PropertyServices().mGetPropertyValue(*evaluator, *this, time, reevaluate);
}

const ZozPropertyValue* ZozProperty::EvaluateStateValue(const ZozTime& time, bool reevaluate)
{
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    // Returns a pointer, so the lack of an evaluator shows as null here, unlike in EvaluateValue.
    if (!evaluator || !PropertyServices().mGetPropertyEvalStateValue)
        return nullptr;
    return PropertyServices().mGetPropertyEvalStateValue(*evaluator, *this, time, reevaluate);
}

ZozAnimCurveNode* ZozProperty::GetCurveNode(ZozAnimLayer* layer, bool create)
{
    const ZozPropertyServices& services = PropertyServices();
    if (!IsValid() || !GetZozObject() || !layer)
        return nullptr;
    ZozAnimCurveNode* node = nullptr;
    // The evaluator is asked first for the node on this layer. Without an evaluator the node stays
    // null, and the call goes straight to making one if create is set.
    ZozAnimEvaluator* evaluator = GetAnimationEvaluator();
    if (evaluator && services.mGetPropertyCurveNode)
        node = services.mGetPropertyCurveNode(*evaluator, *this, *layer);
    // Reached with a null node alone, so a node the evaluator knows is returned and not doubled.
    if (!node && create && services.mCreateCurveNode)
        node = services.mCreateCurveNode(*layer, *this);
    return node;
}

ZozAnimCurveNode* ZozProperty::GetCurveNode(bool create)
{
    // The null stack together with true asks for the current stack of the owner's scene, with the
    // first stack as the next choice.
    return GetCurveNodeOfStack(nullptr, true, create);
}

ZozAnimCurveNode* ZozProperty::GetCurveNode(ZozAnimStack* stack, bool create)
{
    // The given stack is used. With false, a null stack skips the current one and goes straight to
    // the first.
    return GetCurveNodeOfStack(stack, false, create);
}

// Picks a layer and passes the work to GetCurveNode for that layer. An owner that is itself a
// layer is used directly; otherwise the layer is the base layer of a stack, chosen in the order
// given stack, current stack if allowed, first stack. Each step is tried just while no stack has
// been found.
ZozAnimCurveNode* ZozProperty::GetCurveNodeOfStack(ZozAnimStack* stack, bool currentStack, bool create)
{
    const ZozPropertyServices& services = PropertyServices();
    ZozObject* owner = GetZozObject();
    // An owner outside a scene has no stacks to choose from. A missing mIsInScene service counts
    // the same as being outside.
    if (!IsValid() || !owner || !services.mIsInScene || !services.mIsInScene(*owner))
        return nullptr;
    // This comes before the choice of a stack, so for a layer's own properties the stack argument
    // has no effect.
    if (ZozAnimLayer* layer = services.mAsAnimLayer ? services.mAsAnimLayer(*owner) : nullptr)
        return GetCurveNode(layer, create);
    if (!stack && currentStack && services.mGetCurrentAnimationStack)
        stack = services.mGetCurrentAnimationStack(*owner);
    if (!stack && services.mGetFirstAnimationStack)
        stack = services.mGetFirstAnimationStack(*owner);
    // No stack from any step, or no service to ask for its base layer: there is nowhere to look
    // for a node or to make one.
    if (!stack || !services.mGetBaseLayer)
        return nullptr;
    ZozAnimLayer* baseLayer = services.mGetBaseLayer(*stack);
    return baseLayer ? GetCurveNode(baseLayer, create) : nullptr;
}

// Asks for a new node without looking for one that is already there; GetCurveNode with create set
// is the call that looks first.
ZozAnimCurveNode* ZozProperty::CreateCurveNode(ZozAnimLayer* layer)
{
    if (!layer || !IsValid() || !PropertyServices().mCreateCurveNode)
        return nullptr;
    return PropertyServices().mCreateCurveNode(*layer, *this);
}

bool ZozProperty::IsAnimated(ZozAnimLayer* layer)
{
    // Passes create as false, so asking whether a property is animated makes no node. Without a
    // layer, the one GetCurveNode picks through the current or first stack is used.
    ZozAnimCurveNode* node = layer ? GetCurveNode(layer, false) : GetCurveNode(false);
    return node && PropertyServices().mIsAnimated && PropertyServices().mIsAnimated(*node, false);
}

ZozAnimCurve* ZozProperty::GetCurve(ZozAnimLayer* layer, const char* nodeName, const char* channel, bool create)
{
    const ZozPropertyServices& services = PropertyServices();
    // An empty node name is turned away like a null one, before GetCurveNode could make a node for
    // a call that is bound to fail.
    if (!nodeName || nodeName[0] == 0 || !layer || !IsValid())
        return nullptr;
    // GetCurveNode already makes a missing node when create is set.
    ZozAnimCurveNode* node = GetCurveNode(layer, create);
    if (!node || !services.mGetChannelIndex)
        return nullptr;
    int channelIndex = services.mGetChannelIndex(*node, channel);
    // A negative index means the node has no such channel. Channels are not made here, so this
    // gives null even with create set, and a node made just above stays.
    if (channelIndex < 0)
        return nullptr;
    ZozAnimCurve* curve = services.mGetCurve ? services.mGetCurve(*node, unsigned(channelIndex), 0, nodeName) : nullptr;
    // Looks for the curve first and makes one just when none was found, so repeated calls with
    // create set get the existing curve back.
    if (!curve && create && services.mCreateCurve)
        curve = services.mCreateCurve(*node, nodeName, channel);
    return curve;
}

} // namespace zudavi
