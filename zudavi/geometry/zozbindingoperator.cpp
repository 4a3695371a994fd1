/*
 * Computes a value for a target object through a function looked up by name, and resolves that
 * function's inputs. Evaluate and ReverseEvaluate take a depth guard, create the function on first
 * use and hand over to it; the function is given the operator, whose EvaluateEntry and
 * GetEntryProperty follow a binding entry to its source. A source that is another operator leads
 * back into Evaluate, so chains are recursive and bounded by a counter per thread. A creator must
 * be registered before an evaluation can find it by name.
 */
#include "zudavi/geometry/zozbindingoperator.h"

#include <cstring>

#include "zudavi/base/zozmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBindingOperator)

const char* ZozBindingOperator::sFunctionName = "FunctionName";
const char* ZozBindingOperator::sTargetName = "TargetName";
const char* ZozBindingOperator::sDefaultFunctionName = "";
const char* ZozBindingOperator::sDefaultTargetName = "";

namespace {

// The keys are bare pointers, so a creator's name string must stay alive as long as its
// registration.
typedef ZozMap<const char*, const ZozBindingOperator::FunctionCreatorBase*, ZozCharPtrCompare> ZozBOFRegistryMap;

// Made on first use, never during static initialisation, and never destroyed with the statics: the last
// manager, which takes the functions out, may go at exit after them.
ZozBOFRegistryMap& ZozBOFRegistry()
{
    static ZozBOFRegistryMap* sRegistry = new ZozBOFRegistryMap;
    return *sRegistry;
}

// How many evaluations are running on this thread, one inside the other through operator entries.
thread_local int gsBindingOperatorDepth = 0;

// Counts one evaluation for as long as the guard lives. With the limit at 32, a guard made at
// depth 31 raises the count to 32 and the next one is refused; callers must ask Entered before
// going on.
class ZozBOFDepthGuard
{
public:
    ZozBOFDepthGuard() : mEntered(gsBindingOperatorDepth < ZozBindingOperator::kMaxEvaluationDepth)
    {
        if (mEntered)
            ++gsBindingOperatorDepth;
    }
    ZozBOFDepthGuard(const ZozBOFDepthGuard&) = delete;
    ZozBOFDepthGuard& operator=(const ZozBOFDepthGuard&) = delete;
    ~ZozBOFDepthGuard()
    {
        // A refused guard added nothing and so must take nothing away, or the count would fall
        // below the evaluations really running.
        if (mEntered)
            --gsBindingOperatorDepth;
    }
    bool Entered() const { return mEntered; }

private:
    bool mEntered;
};

// The first entry whose destination is name, or null.
const ZozBindingTableEntry* ZozBOFInputEntry(const ZozBindingOperator& op, const char* name)
{
    return op.GetEntryForDestination(name);
}

// A property that can be read into, or written from, a value of its storage type.
bool ZozBOFReadableProperty(const ZozProperty& property)
{
    if (!property.IsValid())
        return false;
    const ZozDataType type = property.GetPropertyDataType();
    // Refuses the reference data type itself, any other type stored as a reference, and an
    // undefined type, for which no value could be allocated.
    return !(type == ZozReferenceDT) && type.GetType() != eZozReference && type.GetType() != eZozUndefined;
}

// A fresh value of the property's storage type holding its value.
bool ZozBOFReadProperty(const ZozProperty& property, EZozType* type, void** value)
{
    // type and value are written only after a successful read, so on failure the caller has
    // nothing to free.
    if (!ZozBOFReadableProperty(property))
        return false;
    const EZozType storage = property.GetPropertyDataType().GetType();
    void* fresh = ZozTypeAllocate(storage);
    if (!fresh)
        return false;
    if (!property.Get(fresh, storage)) {
        // The caller has not received the value yet, so it must be freed here.
        ZozTypeDeallocate(storage, fresh);
        return false;
    }
    *type = storage;
    *value = fresh;
    return true;
}

// The implementation the operator belongs to: the first one it is a source of.
ZozImplementation* ZozBOFImplementationOf(const ZozBindingOperator& op)
{
    // The result can be null, so the operator and constant branches of EvaluateEntry test it
    // first.
    return op.mRootProperty.GetDstObject<ZozImplementation>(0);
}

} // namespace

void ZozBindingOperator::FunctionRegistry::RegisterFunctionCreator(const FunctionCreatorBase& creator)
{
    const char* name = creator.GetFunctionName();
    if (name)
        ZozBOFRegistry().Insert(name, &creator);
}

void ZozBindingOperator::FunctionRegistry::UnregisterFunctionCreator(const char* name)
{
    if (name)
        ZozBOFRegistry().Remove(name);
}

const ZozBindingOperator::FunctionCreatorBase*
ZozBindingOperator::FunctionRegistry::FindFunctionCreator(const char* name)
{
    if (!name)
        return nullptr;
    const auto* record = ZozBOFRegistry().Find(name);
    return record ? record->GetValue() : nullptr;
}

ZozBindingOperator::ZozBindingOperator(ZozManager& manager, const char* name) : ZozBindingTableBase(manager, name) {}

ZozBindingOperator::~ZozBindingOperator() = default;

void ZozBindingOperator::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    // An operator starts without a function even when from is given; it makes its own from its own
    // FunctionName when first evaluated.
    mFunction.reset();
}

void ZozBindingOperator::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    FunctionName.StaticInit(this, sFunctionName, ZozStringDT, ZozString(sDefaultFunctionName), forceSet);
    TargetName.StaticInit(this, sTargetName, ZozStringDT, ZozString(sDefaultTargetName), forceSet);
}

void ZozBindingOperator::Destruct(bool recursive)
{
    // The function is released before the parent class takes the object down.
    mFunction.reset();
    ParentClass::Destruct(recursive);
}

// An unknown name leaves mFunction null, so each later evaluation looks again and finds a creator
// registered in the meantime.
void ZozBindingOperator::InstantiateFunction() const
{
    if (mFunction)
        return;
    const ZozString name = FunctionName.Get();
    if (const FunctionCreatorBase* creator = FunctionRegistry::FindFunctionCreator(name.Buffer()))
        mFunction.reset(creator->CreateFunction());
}

// The guard's destructor gives the level back on every return. An operator that reaches itself
// through its entries is stopped at the 33rd nested call instead of exhausting the stack.
bool ZozBindingOperator::Evaluate(ZozObject* target, EZozType* resultType, void** result) const
{
    if (!target || !resultType || !result)
        return false;
    ZozBOFDepthGuard depth;
    if (!depth.Entered())
        return false;
    InstantiateFunction();
    return mFunction && mFunction->Evaluate(this, target, resultType, result);
}

// Shares the depth counter with Evaluate, so nested calls of both kinds count together. Only
// target and in are tested here; out, outType and index reach the function as given.
bool ZozBindingOperator::ReverseEvaluate(ZozObject* target, const void* in, void** out, EZozType* outType, bool setObj,
                                         int index) const
{
    if (!target || !in)
        return false;
    ZozBOFDepthGuard depth;
    if (!depth.Entered())
        return false;
    InstantiateFunction();
    return mFunction && mFunction->ReverseEvaluate(this, target, in, out, outType, setObj, index);
}

// Accepts property entries only, since the result is meant for writing into the target. property
// is assigned only on success and otherwise keeps what it held.
bool ZozBindingOperator::GetEntryProperty(ZozObject* target, const char* entryName, ZozProperty& property) const
{
    if (!target || !entryName)
        return false;
    const ZozBindingTableEntry* entry = ZozBOFInputEntry(*this, entryName);
    if (!entry || std::strcmp(entry->GetEntryType(true), "ZozPropertyEntry") != 0)
        return false;
    ZozProperty found(target->mRootProperty.GetPropertyHandle().Find(entry->GetSource(), "|", true));
    if (!ZozBOFReadableProperty(found))
        return false;
    property = found;
    return true;
}

// Chooses the look-up by the kind of the entry's source; a kind not handled here fails. Property
// and constant values are fresh copies and an operator's result is passed straight on, so the
// caller frees all of them alike.
bool ZozBindingOperator::EvaluateEntry(ZozObject* target, const char* entryName, EZozType* type, void** value) const
{
    if (!target || !entryName || !type || !value)
        return false;
    const ZozBindingTableEntry* entry = ZozBOFInputEntry(*this, entryName);
    if (!entry)
        return false;
    const char* sourceType = entry->GetEntryType(true);
    if (std::strcmp(sourceType, "ZozPropertyEntry") == 0) {
        ZozProperty property(target->mRootProperty.GetPropertyHandle().Find(entry->GetSource(), "|", true));
        return ZozBOFReadProperty(property, type, value);
    }
    if (std::strcmp(sourceType, "ZozOperatorEntry") == 0) {
        const ZozImplementation* implementation = ZozBOFImplementationOf(*this);
        const ZozBindingOperator* op =
            implementation ? implementation->GetOperatorByTargetName(entry->GetSource()) : nullptr;
        // This enters Evaluate again and adds a level to the depth count. The target stays the
        // same along the whole chain.
        return op && op->Evaluate(target, type, value);
    }
    if (std::strcmp(sourceType, "ZozConstantEntry") == 0) {
        const ZozImplementation* implementation = ZozBOFImplementationOf(*this);
        if (!implementation)
            return false;
        // Constants are looked up below the implementation's own property, not the target's, so
        // they do not depend on which object is evaluated.
        const ZozProperty constants = implementation->GetConstants();
        if (!constants.IsValid())
            return false;
        ZozProperty constant(constants.GetPropertyHandle().Find(entry->GetSource(), true));
        return ZozBOFReadProperty(constant, type, value);
    }
    return false;
}

// type must be the one returned together with the value, because the deallocation goes by it.
void ZozBindingOperator::FreeEvaluationResult(EZozType type, void* value) const
{
    if (value)
        ZozTypeDeallocate(type, value);
}

} // namespace zudavi
