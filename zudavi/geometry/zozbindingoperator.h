#pragma once
// A binding table that computes a value for a target object from named inputs through one of the built-in
// functions, chosen by "FunctionName". Its entries bind the function's input names (their destinations) to where
// the values come from (their sources): a property of the target, another operator of the same implementation,
// or a constant of the implementation. Every evaluated value is a fresh ZozTypeAllocate value that the caller
// frees with FreeEvaluationResult.

#include <type_traits>

#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozBindingOperator : public ZozBindingTableBase
{
    ZOZOBJECT_DECLARE(ZozBindingOperator, ZozBindingTableBase)

public:
    // Operators reach other operators through their entries; a chain deeper than this, or a loop, fails.
    static constexpr int kMaxEvaluationDepth = 32;

    static const char* sFunctionName;
    static const char* sTargetName;
    static const char* sDefaultFunctionName;
    static const char* sDefaultTargetName;

    ZozPropertyT<ZozString> FunctionName;
    ZozPropertyT<ZozString> TargetName;

    // One built-in computation; it holds no data.
    class Function
    {
    public:
        virtual ~Function() = default;
        virtual bool Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,
                              void** result) const = 0;
        // in holds a value of the type the function produces; out receives the input that gives it. With setObj
        // that input is also written into the target's property.
        virtual bool ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,
                                     EZozType* outType, bool setObj, int index) const = 0;
    };

    class FunctionCreatorBase
    {
    public:
        virtual const char* GetFunctionName() const = 0;
        // A new function from the allocation hooks; ZozDelete frees it.
        virtual Function* CreateFunction() const = 0;

    protected:
        // Creators are statics that are never deleted through this base. With nothing to destroy, a creator stays
        // usable while the statics are destroyed, when the last manager, going at exit, takes it out of the map.
        ~FunctionCreatorBase() = default;
    };

    template <class FUNCTION> class FunctionCreator : public FunctionCreatorBase
    {
        static_assert(std::is_base_of_v<Function, FUNCTION>, "a creator makes binding operator functions");

    public:
        const char* GetFunctionName() const override { return FUNCTION::FunctionName; }
        Function* CreateFunction() const override { return ZozNew<FUNCTION>(); }
    };

    // The process-wide map from function name to creator, made on first use. No locking: it is filled at class
    // initialisation and emptied at shutdown, and evaluation only reads it.
    class FunctionRegistry
    {
    public:
        // A name already present keeps its first creator. The creator must outlive its registration.
        static void RegisterFunctionCreator(const FunctionCreatorBase& creator);
        static void UnregisterFunctionCreator(const char* name);
        // Null for an unknown name.
        static const FunctionCreatorBase* FindFunctionCreator(const char* name);
    };

    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

    // False when an argument is null, the function is unknown, or the function fails.
    bool Evaluate(ZozObject* target, EZozType* resultType, void** result) const;
    bool ReverseEvaluate(ZozObject* target, const void* in, void** out, EZozType* outType, bool setObj,
                         int index) const;
    // The target's property bound to the input entryName, for writing; false unless the entry's source is a
    // property entry naming a valid, non-reference property.
    bool GetEntryProperty(ZozObject* target, const char* entryName, ZozProperty& property) const;
    // The value of the input entryName: a target property, another operator's result or a constant.
    bool EvaluateEntry(ZozObject* target, const char* entryName, EZozType* type, void** value) const;
    // Nothing for null.
    void FreeEvaluationResult(EZozType type, void* value) const;
    // Makes the function instance from "FunctionName" when there is none; nothing for an unknown name. Changing
    // the name later does not replace an instance.
    void InstantiateFunction() const;

    // The eighteen built-in functions, in their registration order; the creators live for the process.
    static void RegisterFunctions();
    static void UnregisterFunctions();

protected:
    ZozBindingOperator(ZozManager& manager, const char* name);
    ~ZozBindingOperator() override;

private:
    // Made on first need by a const evaluation.
    mutable ZozOwned<Function> mFunction;
};

} // namespace zudavi
