#pragma once
// Connection criteria. A ZozCriteria holds one reference on a ZozQuery, a small reference-counted predicate over
// properties. Every criteria comes from one cache (one per thread) that hands out the same query for the same class
// and the same combined query for the same pair of operand queries, so connection points, which keep one filtered
// view per distinct filter, meet the same filter again and again.

#include <atomic>
#include <cstdint>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozconnectionpoint.h"

namespace zudavi {

class ZozPropertyHandle;
class ZozQuery;

class ZozCriteria
{
public:
    ZozCriteria() : mQuery(nullptr) {}
    // Takes over the caller's reference; adds none.
    explicit ZozCriteria(ZozQuery* query) : mQuery(query) {}
    ZozCriteria(const ZozCriteria& other);
    ZozCriteria& operator=(const ZozCriteria& other);
    ~ZozCriteria();

    // Objects of the class or of a descendant.
    static ZozCriteria ObjectType(const ZozClassId& classId);
    // Objects of exactly the class.
    static ZozCriteria ObjectTypeStrict(const ZozClassId& classId);
    // Every property that is not an object's root property.
    static ZozCriteria IsProperty();

    // Only for criteria from the makers above (never empty). Operand order matters: a && b is not b && a.
    ZozCriteria operator&&(const ZozCriteria& other) const;
    ZozCriteria operator||(const ZozCriteria& other) const;
    ZozCriteria operator!() const;

    ZozQuery* GetQuery() const { return mQuery; }

    // Drops the cache; criteria still held keep their queries alive. The last manager calls this.
    static void FreeGlobalCache();

private:
    ZozQuery* mQuery;
};

// Orders criteria by the address of their query.
struct ZozCriteriaCompare
{
    int operator()(const ZozCriteria& a, const ZozCriteria& b) const
    {
        uintptr_t first = reinterpret_cast<uintptr_t>(a.GetQuery());
        uintptr_t second = reinterpret_cast<uintptr_t>(b.GetQuery());
        return first < second ? -1 : (second < first ? 1 : 0);
    }
};

class ZozQuery
{
public:
    // The connection-point face of a query; holding the filter holds the query.
    class InternalFilter : public ZozConnectionPointFilter
    {
    public:
        explicit InternalFilter(ZozQuery* query) : mQuery(query) {}
        ~InternalFilter() override = default;
        ZozConnectionPointFilter* Ref() override;
        void Unref() override;
        int GetUniqueId() const override;
        // False for a point that belongs to no property; else the query's answer on that property.
        bool IsValid(ZozConnectionPoint* point) const override;
        bool IsEqual(ZozConnectionPointFilter* other) const override;
        // Answers a run at once when the query is built of the built-in queries alone.
        bool IsValidRun(const ZozConnectionArray& list, int first, int count, bool* admitted) const override;

        ZozQuery* mQuery;

    private:
        // Whether mQuery answers by its peers' object classes alone: -1 until asked (a query's operands never
        // change). Queries are shared by managers in several threads: each may work the same answer out.
        mutable std::atomic<int8_t> mByClass{-1};
    };

    static const int sUniqueId = 0x14000000;

    virtual int GetUniqueId() const { return sUniqueId; }
    // The base accepts everything and equals nothing.
    virtual bool IsValid(const ZozPropertyHandle& property) const;
    virtual bool IsEqual(const ZozQuery* other) const;

    void Ref() { ++mRefCount; }
    // At zero the query is destroyed and its memory returned to the hooks.
    void Unref();
    int GetRefCount() const { return mRefCount; }
    InternalFilter* GetFilter() { return &mFilter; }

    // Queries come from the allocation hooks and end only through Unref.
    static void* operator new(size_t size) { return ZozMalloc(size); }
    static void operator delete(void* block) { ZozFree(block); }

protected:
    ZozQuery() : mFilter(this), mRefCount(1) {}
    virtual ~ZozQuery() = default;
    ZozQuery(const ZozQuery&) = delete;
    ZozQuery& operator=(const ZozQuery&) = delete;

    // The runtime class of the object whose root property this is; invalid for any other property.
    static ZozClassId GetObjectClass(const ZozPropertyHandle& property);

private:
    InternalFilter mFilter;
    int32_t mRefCount;
};

// Conjunction (eAnd) or disjunction (eOr) of two queries, evaluated first operand first, short-circuit.
class ZozQueryOperator : public ZozQuery
{
public:
    enum EType : int32_t { eAnd = 0, eOr = 1 };

    static const int sUniqueId = 0x14000001;

    // Adds a reference on each operand.
    static ZozQueryOperator* Create(ZozQuery* first, ZozQuery* second, EType type);
    ZozQueryOperator(ZozQuery* first, ZozQuery* second, EType type);

    int GetUniqueId() const override { return sUniqueId; }
    bool IsValid(const ZozPropertyHandle& property) const override;
    bool IsEqual(const ZozQuery* other) const override;

    ZozQuery* GetFirst() const { return mFirst; }
    ZozQuery* GetSecond() const { return mSecond; }
    EType GetType() const { return mType; }

protected:
    ~ZozQueryOperator() override;

private:
    ZozQuery* mFirst;
    ZozQuery* mSecond;
    EType mType;
    // When both operands are built-in class queries, the object's class is looked up once for both.
    int8_t mFirstKind = 0;
    int8_t mSecondKind = 0;
};

// Negation of one query.
class ZozQueryOperatorUnary : public ZozQuery
{
public:
    static const int sUniqueId = 0x14000002;

    static ZozQueryOperatorUnary* Create(ZozQuery* operand);
    explicit ZozQueryOperatorUnary(ZozQuery* operand);

    int GetUniqueId() const override { return sUniqueId; }
    bool IsValid(const ZozPropertyHandle& property) const override;
    bool IsEqual(const ZozQuery* other) const override;

    ZozQuery* GetOperand() const { return mOperand; }

protected:
    ~ZozQueryOperatorUnary() override;

private:
    ZozQuery* mOperand;
};

// A query over one class: equal to a query of the same kind over the same class.
class ZozQueryOfClass : public ZozQuery
{
public:
    bool IsEqual(const ZozQuery* other) const override;

    const ZozClassId& GetClassId() const { return mClassId; }
    // What a query is, for answering it without a virtual call: a built-in class query of one of the two
    // kinds, or something else.
    enum EKind : int8_t { eOther, eDescendant, eExact };
    static EKind KindOf(const ZozQuery* query);
    // The answer of a built-in class query of that kind for an object of that class.
    static bool IsValidForClass(const ZozQuery* query, EKind kind, const ZozClassId& objectClass)
    {
        const ZozClassId& classId = static_cast<const ZozQueryOfClass*>(query)->mClassId;
        return kind == eDescendant ? objectClass.Is(classId) : objectClass.IsValid() && objectClass == classId;
    }

protected:
    explicit ZozQueryOfClass(const ZozClassId& classId) : mClassId(classId) {}

    ZozClassId mClassId;
};

// Object root properties whose runtime class is the class or derives from it.
class ZozQueryClassId : public ZozQueryOfClass
{
public:
    static const int sUniqueId = 0x14000003;

    static ZozQueryClassId* Create(const ZozClassId& classId);
    explicit ZozQueryClassId(const ZozClassId& classId) : ZozQueryOfClass(classId) {}

    int GetUniqueId() const override { return sUniqueId; }
    bool IsValid(const ZozPropertyHandle& property) const override;
};

// Object root properties whose runtime class is exactly the class.
class ZozQueryIsA : public ZozQueryOfClass
{
public:
    static const int sUniqueId = 0x14000004;

    static ZozQueryIsA* Create(const ZozClassId& classId);
    explicit ZozQueryIsA(const ZozClassId& classId) : ZozQueryOfClass(classId) {}

    int GetUniqueId() const override { return sUniqueId; }
    bool IsValid(const ZozPropertyHandle& property) const override;
};

// Every property but an object's root property.
class ZozQueryIsProperty : public ZozQuery
{
public:
    static const int sUniqueId = 0x14000005;

    static ZozQueryIsProperty* Create();
    ZozQueryIsProperty() = default;

    int GetUniqueId() const override { return sUniqueId; }
    bool IsValid(const ZozPropertyHandle& property) const override;
    bool IsEqual(const ZozQuery* other) const override;
};

// The criteria cache of a thread. Keys and values hold references; nothing is evicted while the cache lives.
class CriteriaCache
{
public:
    typedef ZozMap<ZozClassId, ZozCriteria, ZozClassIdCompare> ClassMap;
    typedef ZozMap<ZozCriteria, ZozCriteria, ZozCriteriaCompare> UnaryMap;
    typedef ZozMap<ZozCriteria, UnaryMap*, ZozCriteriaCompare> BinaryMap;

    // Made on first use.
    static CriteriaCache* Get();
    static void Destroy();

    CriteriaCache();
    ~CriteriaCache();
    CriteriaCache(const CriteriaCache&) = delete;
    CriteriaCache& operator=(const CriteriaCache&) = delete;

    ZozCriteria GetObjectType(const ZozClassId& classId);
    ZozCriteria GetObjectTypeStrict(const ZozClassId& classId);
    ZozCriteria GetIsProperty();
    ZozCriteria GetOperatorAnd(const ZozCriteria& first, const ZozCriteria& second);
    ZozCriteria GetOperatorOr(const ZozCriteria& first, const ZozCriteria& second);
    ZozCriteria GetOperatorNot(const ZozCriteria& operand);

    // One per thread: the queries' reference counts are plain, so no query a cache makes is shared between
    // threads. A thread's cache goes with FreeGlobalCache on that thread, or when the thread ends.
    static thread_local CriteriaCache* mCache;

private:
    // The last answers, by key: the lookups run on every filtered connection query, and the maps behind them
    // are trees over hundreds of classes. A slot names a query that the map holds, so it lives as long as the
    // cache.
    struct ClassSlot
    {
        uintptr_t mKey = 0;
        ZozQuery* mQuery = nullptr;
    };
    struct BinarySlot
    {
        const ZozQuery* mFirst = nullptr;
        const ZozQuery* mSecond = nullptr;
        ZozQuery* mQuery = nullptr;
    };
    static constexpr int sSlotCount = 64;

    template <typename QUERY> ZozCriteria GetClass(ClassMap& map, ClassSlot* slots, const ZozClassId& classId);
    ZozCriteria GetBinary(BinaryMap& map, BinarySlot* slots, const ZozCriteria& first, const ZozCriteria& second,
                          ZozQueryOperator::EType type);
    ZozCriteria GetBinaryFromMap(BinaryMap& map, const ZozCriteria& first, const ZozCriteria& second,
                                 ZozQueryOperator::EType type);

    // Marks a query this cache made as one of its group when its operands are of the group too: the cache
    // makes one query per class, per operand pair and per operand, so two different queries of one group never
    // compare equal.
    ZozCriteria Mark(ZozCriteria made, const ZozQuery* first = nullptr, const ZozQuery* second = nullptr) const;

    // Never 0, and another for every cache of the process.
    uint32_t mGroup;
    ClassSlot mObjectTypeSlots[sSlotCount];
    ClassSlot mObjectTypeStrictSlots[sSlotCount];
    BinarySlot mAndSlots[sSlotCount];
    BinarySlot mOrSlots[sSlotCount];
    ClassMap mObjectTypeMap;
    ClassMap mObjectTypeStrictMap;
    ZozCriteria mIsProperty;
    BinaryMap mAndMap;
    BinaryMap mOrMap;
    UnaryMap mNotMap;
};

} // namespace zudavi
