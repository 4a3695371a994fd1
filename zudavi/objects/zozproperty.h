#pragma once
// ZozProperty: the public face of one property, a freely copied handle to an entry of a property page through
// which the property is named, typed, read, written, flagged, limited, connected and animated. Copying or
// destroying a ZozProperty never touches the property. Reads and writes are announced to the owning object once
// it has finished construction; every connect and disconnect is announced to the owners of both ends.
// ZozPropertyT<T> is the typed property member that object classes declare in their ConstructProperties.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyflags.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertyvalue.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozObject;
class ZozProperty;
class ZozTime;
class ZozAnimEvaluator;
class ZozAnimStack;
class ZozAnimLayer;
class ZozAnimCurveNode;
class ZozAnimCurve;

// The record handed to the owners' ConnectNotify at each step of a connect or disconnect.
class ZozConnectEvent
{
public:
    enum EType : int32_t {
        eConnectRequest = 0,
        eConnecting = 1,
        eConnected = 2,
        eDisconnectRequest = 3,
        eDisconnecting = 4,
        eDisconnected = 5
    };
    // The end the call was made on: the destination for ConnectSrc and DisconnectSrc, the source for ConnectDst
    // and DisconnectDst. The source and destination fields name the two ends whatever the direction.
    enum EDirection : int32_t { eOnDestination = 0, eOnSource = 1 };

    ZozConnectEvent(EType type, EDirection direction, ZozProperty* src, ZozProperty* dst)
        : mType(type), mDirection(direction), mSrc(src), mDst(dst)
    {
    }

    EType GetType() const { return mType; }
    EDirection GetDirection() const { return mDirection; }
    ZozProperty& GetSrc() const { return *mSrc; }
    ZozProperty& GetDst() const { return *mDst; }

    EType mType;
    EDirection mDirection;
    ZozProperty* mSrc;
    ZozProperty* mDst;
};

// What properties ask of the animation layer above them; the owner's part is the object's own (ZozObject), and a
// property whose page has no owner takes part in everything as an ownerless one. Without these entries no
// property has an evaluator, a curve node or a curve. Each call is made only for a property that has an owner.
struct ZozPropertyServices
{
    // The numbers are those of the object's property notifications.
    enum ENotifyType : int32_t { eSetRequest = 0, eSet = 1, eGet = 2 };

    // The animation entries; a null one answers null, false or -1.
    // The evaluator of the owner's scene when the owner is in one, else its manager's default evaluator.
    ZozAnimEvaluator* (*mGetAnimationEvaluator)(const ZozObject& owner) = nullptr;
    // ZozAnimEvaluator::GetPropertyValue: the value stays the evaluator's. Null: an undefined value.
    ZozPropertyValue& (*mGetPropertyValue)(ZozAnimEvaluator& evaluator, ZozProperty& property, const ZozTime& time,
                                           bool reevaluate) = nullptr;
    // The value held by ZozAnimEvaluator::GetPropertyEvalState; null when there is no state.
    const ZozPropertyValue* (*mGetPropertyEvalStateValue)(ZozAnimEvaluator& evaluator, ZozProperty& property,
                                                          const ZozTime& time, bool reevaluate) = nullptr;
    // ZozAnimEvaluator::GetPropertyCurveNode.
    ZozAnimCurveNode* (*mGetPropertyCurveNode)(ZozAnimEvaluator& evaluator, ZozProperty& property,
                                               ZozAnimLayer& layer) = nullptr;
    // ZozAnimLayer::CreateCurveNode.
    ZozAnimCurveNode* (*mCreateCurveNode)(ZozAnimLayer& layer, ZozProperty& property) = nullptr;
    // ZozObject::GetScene is not null.
    bool (*mIsInScene)(const ZozObject& owner) = nullptr;
    // The owner itself when its class is ZozAnimLayer or derives from it, else null.
    ZozAnimLayer* (*mAsAnimLayer)(ZozObject& owner) = nullptr;
    // ZozScene::GetCurrentAnimationStack of the owner's scene; null when it has none.
    ZozAnimStack* (*mGetCurrentAnimationStack)(const ZozObject& owner) = nullptr;
    // The first ZozAnimStack source object of the owner's scene; null when it has none.
    ZozAnimStack* (*mGetFirstAnimationStack)(const ZozObject& owner) = nullptr;
    // The first ZozAnimLayer source object of the stack (its base layer); null when it has none.
    ZozAnimLayer* (*mGetBaseLayer)(ZozAnimStack& stack) = nullptr;
    // ZozAnimCurveNode::GetChannelIndex, GetCurve, CreateCurve and IsAnimated.
    int (*mGetChannelIndex)(ZozAnimCurveNode& node, const char* channel) = nullptr;
    ZozAnimCurve* (*mGetCurve)(ZozAnimCurveNode& node, unsigned int channel, unsigned int index,
                               const char* nodeName) = nullptr;
    ZozAnimCurve* (*mCreateCurve)(ZozAnimCurveNode& node, const char* nodeName, const char* channel) = nullptr;
    bool (*mIsAnimated)(ZozAnimCurveNode& node, bool recursive) = nullptr;
};

// The declarations (StaticInit) of one object's ConstructProperties, told by position. The first instance of a
// class records, in order, the parent and id of each property it declares on its own page; they all become the
// class template's. A later instance, whose page inherits from that template, declares the same properties in the
// same order: each declaration takes the recorded property when the template still holds it under that parent
// and name, which is what a search by name would find, without the search; the first that does not match ends
// the replay and the rest are searched for. Set up by ZozObject::Construct, one per object being constructed.
struct ZozDeclarationRun
{
    // The page the declarations go to; others are left alone.
    const ZozPropertyPage* mPage = nullptr;
    // Recording: (parent id, id) pairs appended. Replaying: the pairs and the template that holds them.
    ZozArray<int>* mRecord = nullptr;
    const ZozArray<int>* mReplay = nullptr;
    const ZozPropertyPage* mTemplate = nullptr;
    int mNext = 0;

    // The run of the object being constructed on this thread, or null.
    static thread_local ZozDeclarationRun* sCurrent;
};

class ZozProperty
{
public:
    // Joins the names of a child's ancestors in its hierarchical name.
    static const char* sHierarchicalSeparator;

    // Identity.
    ZozProperty() = default;
    ZozProperty(const ZozProperty& other) = default;
    explicit ZozProperty(const ZozPropertyHandle& handle) : mPropertyHandle(handle) {}
    // A new child of parent in parent's page; the label is set when it is not null.
    ZozProperty(const ZozProperty& parent, const char* name, const ZozDataType& type, const char* label);
    ~ZozProperty() = default;
    ZozProperty& operator=(const ZozProperty& other) = default;

    bool IsValid() const { return mPropertyHandle.Valid(); }
    bool operator==(const ZozProperty& other) const { return mPropertyHandle == other.mPropertyHandle; }
    bool operator!=(const ZozProperty& other) const { return mPropertyHandle != other.mPropertyHandle; }
    // By page address, then by id.
    bool operator<(const ZozProperty& other) const { return mPropertyHandle < other.mPropertyHandle; }
    bool operator>(const ZozProperty& other) const { return mPropertyHandle > other.mPropertyHandle; }
    const ZozPropertyHandle& GetPropertyHandle() const { return mPropertyHandle; }
    // The object recorded as the page's owner, or null.
    ZozObject* GetZozObject() const;
    ZozDataType GetPropertyDataType() const;

    // Creation and destruction. With findExisting, a direct child of that exact name is returned whatever its
    // data type, and found (when given) says so.
    static ZozProperty Create(const ZozProperty& parent, const ZozDataType& type, const char* name,
                              const char* label = "", bool findExisting = true, bool* found = nullptr);
    static ZozProperty Create(ZozObject* object, const ZozDataType& type, const char* name, const char* label = "",
                              bool findExisting = true, bool* found = nullptr);
    // A new child modelled on reference: name, data type, label, limits, flags and enum items, but not the value.
    static ZozProperty CreateFrom(const ZozProperty& parent, ZozProperty& reference, bool findExisting = true);
    static ZozProperty CreateFrom(ZozObject* object, ZozProperty& reference, bool findExisting = true);
    // Create with findExisting and no label, by position while a declaration run replays (ZozDeclarationRun).
    // staticHeld (when given) says that the property was taken by position and that this page already reads
    // it as static from the class template alone, so marking it static again would change nothing.
    static ZozProperty CreateDeclared(const ZozProperty& parent, const ZozDataType& type, const char* name, bool* found,
                                      bool* staticHeld = nullptr);
    static ZozProperty CreateDeclared(ZozObject* object, const ZozDataType& type, const char* name, bool* found,
                                      bool* staticHeld = nullptr);
    // Disconnects everything, then removes the property; on a root property the whole page goes.
    bool Destroy();
    bool DestroyRecursively();
    bool DestroyChildren();

    // Names and labels. A root property answers its owner's name.
    ZozString GetName() const { return ZozString(GetNameAsCStr()); }
    const char* GetNameAsCStr() const;
    // The names from the topmost property below the root down to this one, joined by the separator.
    ZozString GetHierarchicalName() const;
    bool SetLabel(const ZozString& label);
    ZozString GetLabel(bool nameIfNoLabel = false) const;

    // Flags.
    bool ModifyFlag(ZozPropertyFlags::EFlags flags, bool value);
    ZozPropertyFlags::EFlags GetFlags() const;
    // Any of the bits is set.
    bool GetFlag(ZozPropertyFlags::EFlags flags) const;
    ZozPropertyFlags::EInheritType GetFlagInheritType(ZozPropertyFlags::EFlags flags) const;
    bool SetFlagInheritType(ZozPropertyFlags::EFlags flags, ZozPropertyFlags::EInheritType type);
    // Overridden here or by a page between this one and the declaring page.
    bool ModifiedFlag(ZozPropertyFlags::EFlags flags) const;
    // Every bit for which ModifiedFlag holds, found in one walk of the pages instead of one walk per bit.
    ZozPropertyFlags::EFlags GetModifiedFlags() const;

    // Value inheritance.
    ZozPropertyFlags::EInheritType GetValueInheritType() const;
    bool SetValueInheritType(ZozPropertyFlags::EInheritType type);
    bool Modified() const;
    static bool HasDefaultValue(ZozProperty& property);

    // Limits, shared class-wide, converted through double.
    bool SupportSetLimitAsDouble() const;
    bool SetMinLimit(double min);
    bool SetMaxLimit(double max);
    bool SetLimits(double min, double max);
    bool HasMinLimit() const;
    bool HasMaxLimit() const;
    // 0 when no limit is stored.
    double GetMinLimit() const;
    double GetMaxLimit() const;

    // Enumeration items, shared class-wide.
    int GetEnumCount() const;
    int AddEnumValue(const char* text);
    // Adds the items only while the property has none: the items are shared by the class, so its first
    // declaration adds them and later ones leave them.
    void AddEnumValuesOnce(std::initializer_list<const char*> items);
    void InsertEnumValue(int index, const char* text);
    void SetEnumValue(int index, const char* text);
    void RemoveEnumValue(int index);
    const char* GetEnumValue(int index) const;

    // User items, shared class-wide.
    bool SetUserTag(int tag);
    int GetUserTag() const;
    bool SetUserDataPtr(void* data);
    void* GetUserDataPtr() const;

    // Values, converted between the given type and the property's storage type.
    bool Set(const void* value, const EZozType& type, bool checkValueEquality = true);
    bool Get(void* value, const EZozType& type) const;
    template <typename T> bool Set(const T& value) { return SetTyped(value, true); }
    // T's zero value when the read is refused or fails.
    template <typename T> T Get() const { return GetTyped<T>(); }
    // The owner's answers for property kinds whose value is not a stored value; true without a notified owner.
    bool NotifySetRequest();
    bool NotifySet();
    bool NotifyGet() const;
    bool CopyValue(const ZozProperty& source);
    bool CompareValue(const ZozProperty& other) const;

    // Connections to properties. This property is the destination in the Src calls and the source in the Dst
    // calls; a type without origin bit gets 0x2, one without link-kind bit 0x4.
    bool ConnectSrc(const ZozProperty& src, ZozConnection::EType type = ZozConnection::eNone);
    bool ConnectDst(const ZozProperty& dst, ZozConnection::EType type = ZozConnection::eNone);
    bool DisconnectSrc(const ZozProperty& src);
    bool DisconnectDst(const ZozProperty& dst);
    bool IsConnectedSrc(const ZozProperty& src) const;
    bool IsConnectedDst(const ZozProperty& dst) const;
    int GetSrcCount() const;
    int GetSrcCount(const ZozCriteria& criteria) const;
    // Invalid outside the list.
    ZozProperty GetSrc(int index = 0) const;
    ZozProperty GetSrc(const ZozCriteria& criteria, int index = 0) const;
    int GetDstCount() const;
    int GetDstCount(const ZozCriteria& criteria) const;
    ZozProperty GetDst(int index = 0) const;
    ZozProperty GetDst(const ZozCriteria& criteria, int index = 0) const;
    // The first end from firstIndex on whose name equals name exactly.
    ZozProperty FindSrc(const ZozCriteria& criteria, const char* name, int firstIndex = 0) const;
    ZozProperty FindDst(const ZozCriteria& criteria, const char* name, int firstIndex = 0) const;
    // From the last end to the first; true when every disconnect succeeded.
    bool DisconnectAllSrc();
    bool DisconnectAllSrc(const ZozCriteria& criteria);
    bool DisconnectAllDst();
    bool DisconnectAllDst(const ZozCriteria& criteria);
    void ClearConnectCache();

    // Connections to objects, through their root properties.
    bool ConnectSrcObject(ZozObject* object, ZozConnection::EType type = ZozConnection::eNone);
    bool ConnectDstObject(ZozObject* object, ZozConnection::EType type = ZozConnection::eNone);
    bool IsConnectedSrcObject(const ZozObject* object) const;
    bool IsConnectedDstObject(const ZozObject* object) const;
    bool DisconnectSrcObject(ZozObject* object);
    bool DisconnectDstObject(ZozObject* object);
    int GetSrcObjectCount() const;
    int GetSrcObjectCount(const ZozCriteria& criteria) const;
    ZozObject* GetSrcObject(int index = 0) const;
    ZozObject* GetSrcObject(const ZozCriteria& criteria, int index = 0) const;
    // Appends the object sources the criteria admits, in order: GetSrcObject(criteria, i) for each i below
    // GetSrcObjectCount(criteria) while the sources stay as they are, read in one pass that leaves no view of a
    // long list to keep in step afterwards. How many were appended.
    int GetSrcObjects(const ZozCriteria& criteria, ZozArray<ZozObject*>& objects) const;
    ZozObject* FindSrcObject(const char* name, int firstIndex = 0) const;
    ZozObject* FindSrcObject(const ZozCriteria& criteria, const char* name, int firstIndex = 0) const;
    bool DisconnectAllSrcObject();
    bool DisconnectAllSrcObject(const ZozCriteria& criteria);
    int GetDstObjectCount() const;
    int GetDstObjectCount(const ZozCriteria& criteria) const;
    ZozObject* GetDstObject(int index = 0) const;
    ZozObject* GetDstObject(const ZozCriteria& criteria, int index = 0) const;
    ZozObject* FindDstObject(const char* name, int firstIndex = 0) const;
    ZozObject* FindDstObject(const ZozCriteria& criteria, const char* name, int firstIndex = 0) const;
    bool DisconnectAllDstObject();
    bool DisconnectAllDstObject(const ZozCriteria& criteria);

    template <class T> int GetSrcObjectCount() const { return GetSrcObjectCount(ZozCriteria::ObjectType(T::ClassId)); }
    template <class T> T* GetSrcObject(int index = 0) const
    {
        return static_cast<T*>(GetSrcObject(ZozCriteria::ObjectType(T::ClassId), index));
    }
    template <class T> T* FindSrcObject(const char* name, int firstIndex = 0) const
    {
        return static_cast<T*>(FindSrcObject(ZozCriteria::ObjectType(T::ClassId), name, firstIndex));
    }
    template <class T> int GetDstObjectCount() const { return GetDstObjectCount(ZozCriteria::ObjectType(T::ClassId)); }
    template <class T> T* GetDstObject(int index = 0) const
    {
        return static_cast<T*>(GetDstObject(ZozCriteria::ObjectType(T::ClassId), index));
    }
    template <class T> T* FindDstObject(const char* name, int firstIndex = 0) const
    {
        return static_cast<T*>(FindDstObject(ZozCriteria::ObjectType(T::ClassId), name, firstIndex));
    }

    // Connections to properties that are not object roots.
    bool ConnectSrcProperty(const ZozProperty& property);
    bool ConnectDstProperty(const ZozProperty& property);
    bool IsConnectedSrcProperty(const ZozProperty& property) const;
    bool IsConnectedDstProperty(const ZozProperty& property) const;
    bool DisconnectSrcProperty(const ZozProperty& property);
    bool DisconnectDstProperty(const ZozProperty& property);
    int GetSrcPropertyCount() const;
    int GetDstPropertyCount() const;
    ZozProperty GetSrcProperty(int index = 0) const;
    ZozProperty GetDstProperty(int index = 0) const;
    ZozProperty FindSrcProperty(const char* name, int firstIndex = 0) const;
    ZozProperty FindDstProperty(const char* name, int firstIndex = 0) const;

    // Animation. Every call picks its evaluator as GetAnimationEvaluator does.
    ZozAnimEvaluator* GetAnimationEvaluator() const;
    // Owned by the evaluator; an undefined value when there is none.
    ZozPropertyValue& EvaluateValue(const ZozTime& time, bool reevaluate = false);
    // T's zero value when there is no evaluator or the value does not convert to T.
    template <typename T> T EvaluateValue(const ZozTime& time, bool reevaluate = false)
    {
        static_assert(ZozStorageTypeOf<T>::value != eZozUndefined, "no storage type holds T");
        T result{};
        if (const ZozPropertyValue* value = EvaluateStateValue(time, reevaluate))
            value->Get(&result, ZozStorageTypeOf<T>::value);
        return result;
    }
    ZozAnimCurveNode* GetCurveNode(ZozAnimLayer* layer, bool create = false);
    // In the base layer of the scene's current stack (its first stack when no stack is current), or in the owner
    // itself when it is a layer.
    ZozAnimCurveNode* GetCurveNode(bool create = false);
    // In the base layer of the given stack; a null stack is the scene's first stack.
    ZozAnimCurveNode* GetCurveNode(ZozAnimStack* stack, bool create = false);
    ZozAnimCurveNode* CreateCurveNode(ZozAnimLayer* layer);
    bool IsAnimated(ZozAnimLayer* layer = nullptr);
    // The first curve of the channel of the curve node named nodeName (the property's own name for the common
    // case) in the layer's curve node of this property.
    ZozAnimCurve* GetCurve(ZozAnimLayer* layer, const char* nodeName, const char* channel, bool create = false);

protected:
    template <typename T> bool SetTyped(const T& value, bool checkValueEquality)
    {
        static_assert(ZozStorageTypeOf<T>::value != eZozUndefined, "no storage type holds T");
        if constexpr (std::is_enum_v<T>) {
            // Enumerations of any width are stored as 32-bit integers.
            int item = static_cast<int>(value);
            return Set(&item, eZozEnum, checkValueEquality);
        } else {
            return Set(&value, ZozStorageTypeOf<T>::value, checkValueEquality);
        }
    }

    template <typename T> T GetTyped() const
    {
        static_assert(ZozStorageTypeOf<T>::value != eZozUndefined, "no storage type holds T");
        if constexpr (std::is_enum_v<T>) {
            int item = 0;
            Get(&item, eZozEnum);
            return static_cast<T>(item);
        } else {
            T value{};
            Get(&value, ZozStorageTypeOf<T>::value);
            return value;
        }
    }

    // The set of an object-reference property: its single source object replaces all others, and the value
    // counts as overridden.
    bool SetObjectReference(ZozObject* object);

private:
    enum EConnectStep : int { eConnect, eDisconnect };

    static bool RunConnectProtocol(EConnectStep step, ZozConnectEvent::EDirection direction, ZozProperty src,
                                   ZozProperty dst, ZozConnection::EType type);
    const ZozPropertyValue* EvaluateStateValue(const ZozTime& time, bool reevaluate);
    ZozAnimCurveNode* GetCurveNodeOfStack(ZozAnimStack* stack, bool currentStack, bool create);
    bool Notify(ZozPropertyServices::ENotifyType type) const;

    ZozPropertyHandle mPropertyHandle;
};

// The typed property member of object classes, for T a value type that a storage type holds, an enumeration
// type, or ZozObject* (an object reference held as the property's single source object).
template <typename T> class ZozPropertyT : public ZozProperty
{
public:
    typedef T ValueType;

    ZozPropertyT() = default;
    explicit ZozPropertyT(const ZozProperty& property) : ZozProperty(property) {}

    // Declares the property under owner (or under parent, for children of a compound property). A property new to
    // the page, or any with force, gets the flags and stores the default even when it equals a template's; every
    // declared property is static.
    ZozPropertyT& StaticInit(ZozObject* owner, const char* name, const ZozDataType& type, const T& value, bool force,
                             ZozPropertyFlags::EFlags flags = ZozPropertyFlags::eNone)
    {
        bool found = false;
        bool staticHeld = false;
        ZozProperty::operator=(ZozProperty::CreateDeclared(owner, type, name, &found, &staticHeld));
        return Declare(found, staticHeld, value, force, flags);
    }

    ZozPropertyT& StaticInit(const ZozProperty& parent, const char* name, const ZozDataType& type, const T& value,
                             bool force, ZozPropertyFlags::EFlags flags = ZozPropertyFlags::eNone)
    {
        bool found = false;
        bool staticHeld = false;
        ZozProperty::operator=(ZozProperty::CreateDeclared(parent, type, name, &found, &staticHeld));
        return Declare(found, staticHeld, value, force, flags);
    }

    // The result of the write is not passed on.
    ZozPropertyT& Set(const T& value)
    {
        SetTyped(value, true);
        return *this;
    }
    // T's zero value when the read is refused or fails.
    T Get() const { return GetTyped<T>(); }
    operator T() const { return Get(); }

    bool Set(const void* value, const EZozType& type, bool checkValueEquality = true)
    {
        return ZozProperty::Set(value, type, checkValueEquality);
    }
    bool Get(void* value, const EZozType& type) const { return ZozProperty::Get(value, type); }

private:
    ZozPropertyT& Declare(bool found, bool staticHeld, const T& value, bool force, ZozPropertyFlags::EFlags flags)
    {
        if (!found || force) {
            ModifyFlag(flags, true);
            SetTyped(value, false);
        }
        if (!staticHeld || force)
            ModifyFlag(ZozPropertyFlags::eStatic, true);
        return *this;
    }
};

template <>
ZozPropertyT<ZozObject*>& ZozPropertyT<ZozObject*>::Declare(bool found, bool staticHeld, ZozObject* const& value,
                                                            bool force, ZozPropertyFlags::EFlags flags);
template <> ZozPropertyT<ZozObject*>& ZozPropertyT<ZozObject*>::Set(ZozObject* const& value);
template <> ZozObject* ZozPropertyT<ZozObject*>::Get() const;

} // namespace zudavi
