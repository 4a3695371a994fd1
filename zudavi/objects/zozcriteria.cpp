/*
 * Builds the queries that pick out objects and properties by class, and shares them through a
 * cache that each thread has for itself. A criteria holds one reference on a query, and its static
 * makers and operators ask the cache, which gives back the query it made before for the same class
 * or operands. Connection points use a query through its filter, which turns a point into a
 * property handle, or judges a whole run of links by class alone when the query consists of
 * built-in queries. Queries with different group numbers may still be equal, so equality is also
 * decided structurally, by unique id and then by class or operands.
 */
#include "zudavi/objects/zozcriteria.h"

#include <atomic>
#include <cstring>
#include <typeinfo>

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozlinkhops.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

namespace {

void RefQuery(ZozQuery* query)
{
    if (query)
        query->Ref();
}

void UnrefQuery(ZozQuery* query)
{
    if (query)
        query->Unref();
}

} // namespace

// ---- ZozCriteria

ZozCriteria::ZozCriteria(const ZozCriteria& other) : mQuery(other.mQuery)
{
    // The copy shares the query instead of cloning it, so the cost is one count and both criteria
    // give the same filter.
    RefQuery(mQuery);
}

ZozCriteria& ZozCriteria::operator=(const ZozCriteria& other)
{
    // The new reference first: other may be held only through this criteria's query.
    RefQuery(other.mQuery);
    UnrefQuery(mQuery);
    mQuery = other.mQuery;
    return *this;
}

ZozCriteria::~ZozCriteria()
{
    UnrefQuery(mQuery);
}

// The criteria admits the root property of an object whose class is classId or descends from it.
// Calls on one thread with the same class share one query until that thread's cache is freed.
ZozCriteria ZozCriteria::ObjectType(const ZozClassId& classId)
{
    return CriteriaCache::Get()->GetObjectType(classId);
}

ZozCriteria ZozCriteria::ObjectTypeStrict(const ZozClassId& classId)
{
    return CriteriaCache::Get()->GetObjectTypeStrict(classId);
}

ZozCriteria ZozCriteria::IsProperty()
{
    return CriteriaCache::Get()->GetIsProperty();
}

// An empty operand gives the empty criteria rather than a query over nothing.
ZozCriteria ZozCriteria::operator&&(const ZozCriteria& other) const
{
    // As an overloaded operator, && evaluates both sides before this runs, so there is no short
    // circuit. The order of the operands is kept: a && b and b && a are cached as two queries,
    // which do not compare equal.
    if (!mQuery || !other.mQuery)
        return ZozCriteria();
    return CriteriaCache::Get()->GetOperatorAnd(*this, other);
}

ZozCriteria ZozCriteria::operator||(const ZozCriteria& other) const
{
    if (!mQuery || !other.mQuery)
        return ZozCriteria();
    return CriteriaCache::Get()->GetOperatorOr(*this, other);
}

ZozCriteria ZozCriteria::operator!() const
{
    // Negating the empty criteria gives the empty criteria, not one that admits everything.
    if (!mQuery)
        return ZozCriteria();
    return CriteriaCache::Get()->GetOperatorNot(*this);
}

// Frees the calling thread's cache only. Criteria already handed out keep their queries through
// their own references, and the next maker call builds a new cache with a new group number.
void ZozCriteria::FreeGlobalCache()
{
    CriteriaCache::Destroy();
}

// ---- ZozQuery::InternalFilter

ZozConnectionPointFilter* ZozQuery::InternalFilter::Ref()
{
    // The filter has no count of its own: a reference on it is one on its query, so whoever holds
    // the filter keeps the query alive too.
    mQuery->Ref();
    return this;
}

void ZozQuery::InternalFilter::Unref()
{
    mQuery->Unref();
}

int ZozQuery::InternalFilter::GetUniqueId() const
{
    return mQuery->GetUniqueId();
}

bool ZozQuery::InternalFilter::IsValid(ZozConnectionPoint* point) const
{
    ZozPropertyPage* page = nullptr;
    int id = -1;
    // A point that belongs to no property is turned away before the query is asked, so even a
    // negated query does not admit it.
    if (!ZozPropertyConnect::FromConnectionPoint(point, &page, &id))
        return false;
    return mQuery->IsValid(ZozPropertyHandle(page, id));
}

namespace {

// Whether a query is built of the built-in queries alone (their exact types: a subclass may answer otherwise),
// whose answers rest on nothing but whether the property is its object's root and that object's runtime class.
bool AnswersByClass(const ZozQuery* query)
{
    // A missing operand counts as answerable because AnswerByClass gives such an operator a fixed
    // false, as the operators' own IsValid does.
    if (!query)
        return true;
    const std::type_info& type = typeid(*query);
    if (type == typeid(ZozQueryClassId) || type == typeid(ZozQueryIsA) || type == typeid(ZozQueryIsProperty))
        return true;
    if (type == typeid(ZozQueryOperator)) {
        const ZozQueryOperator* both = static_cast<const ZozQueryOperator*>(query);
        return AnswersByClass(both->GetFirst()) && AnswersByClass(both->GetSecond());
    }
    if (type == typeid(ZozQueryOperatorUnary))
        return AnswersByClass(static_cast<const ZozQueryOperatorUnary*>(query)->GetOperand());
    return false;
}

// The answer of such a query for a property that is (root) or is not its object's root property, objectClass
// being what GetObjectClass gives for it.
bool AnswerByClass(const ZozQuery* query, bool root, const ZozClassId& objectClass)
{
    const std::type_info& type = typeid(*query);
    if (type == typeid(ZozQueryClassId))
        return ZozQueryOfClass::IsValidForClass(query, ZozQueryOfClass::eDescendant, objectClass);
    if (type == typeid(ZozQueryIsA))
        return ZozQueryOfClass::IsValidForClass(query, ZozQueryOfClass::eExact, objectClass);
    if (type == typeid(ZozQueryIsProperty))
        return !root;
    if (type == typeid(ZozQueryOperator)) {
        const ZozQueryOperator* both = static_cast<const ZozQueryOperator*>(query);
        if (!both->GetFirst() || !both->GetSecond())
            return false;
        bool first = AnswerByClass(both->GetFirst(), root, objectClass);
        if (both->GetType() == ZozQueryOperator::eAnd)
            return first && AnswerByClass(both->GetSecond(), root, objectClass);
        return first || AnswerByClass(both->GetSecond(), root, objectClass);
    }
    // What is left can only be a unary operator, because AnswersByClass lets no other type
    // through; the cast relies on that. A missing operand answers false, not the negation of
    // false.
    const ZozQuery* operand = static_cast<const ZozQueryOperatorUnary*>(query)->GetOperand();
    return operand && !AnswerByClass(operand, root, objectClass);
}

// The answers met in one run, by what they rest on: a run's peers come from a few classes.
class RunAnswers
{
public:
    explicit RunAnswers(const ZozQuery* query) : mQuery(query) {}

    bool Of(ZozLinkEnd end, ZozClassIdInfo* info)
    {
        // Gives the same result as InternalFilter::IsValid for a point without a property, and
        // must come before the query, since a negation would turn a false inside it into true.
        if (end == ZozLinkEnd::eNoProperty)
            return false;
        const bool root = end == ZozLinkEnd::eObjectRoot;
        // Below the root the class plays no part in the answer, so all such peers share one
        // remembered entry. A run with roots of three classes and many plain properties needs four
        // evaluations.
        if (!root)
            info = nullptr;
        for (int k = 0; k < mCount; ++k)
            if (mKnown[k].mInfo == info && mKnown[k].mRoot == root)
                return mKnown[k].mAnswer;
        bool answer = AnswerByClass(mQuery, root, ZozClassId(info));
        // Once the table is full, further classes are evaluated each time they appear; the answers
        // stay right and only the saving is lost.
        if (mCount < sKnown)
            mKnown[mCount++] = {info, root, answer};
        return answer;
    }

private:
    static constexpr int sKnown = 8;
    struct Known
    {
        ZozClassIdInfo* mInfo;
        bool mRoot;
        bool mAnswer;
    };
    const ZozQuery* mQuery;
    int mCount = 0;
    Known mKnown[sKnown];
};

} // namespace

bool ZozQuery::InternalFilter::IsValidRun(const ZozConnectionArray& list, int first, int count, bool* admitted) const
{
    // A filter derived from this one may answer otherwise.
    if (typeid(*this) != typeid(InternalFilter))
        return false;
    // Negative means not yet worked out. Threads that get here together compute the same value,
    // and nothing else is published with it, so relaxed order is enough.
    int8_t byClass = mByClass.load(std::memory_order_relaxed);
    if (byClass < 0) {
        byClass = AnswersByClass(mQuery) ? 1 : 0;
        mByClass.store(byClass, std::memory_order_relaxed);
    }
    if (!byClass)
        return false;
    // These arrays hold kZozLinkRun entries, which is why count must not exceed that number.
    ZozLinkEnd ends[kZozLinkRun];
    ZozClassIdInfo* classes[kZozLinkRun];
    ZozReadLinkClasses(list, first, count, classes, ends);
    RunAnswers answers(mQuery);
    for (int j = 0; j < count; ++j)
        admitted[j] = answers.Of(ends[j], classes[j]);
    return true;
}

bool ZozQuery::InternalFilter::IsEqual(ZozConnectionPointFilter* other) const
{
    // The id comparison is the cheap way out; the cast and the query's own comparison run only for
    // filters whose ids agree.
    if (!other || other->GetUniqueId() != GetUniqueId())
        return false;
    // Only query filters carry query ids, but nothing stops another filter from answering one.
    const InternalFilter* filter = dynamic_cast<const InternalFilter*>(other);
    return filter && filter->mQuery->IsEqual(mQuery);
}

// ---- ZozQuery

bool ZozQuery::IsValid(const ZozPropertyHandle&) const
{
    return true;
}

// Without an override a query equals nothing, not even itself, so its filter is never recognised
// as equal to another.
bool ZozQuery::IsEqual(const ZozQuery*) const
{
    return false;
}

void ZozQuery::Unref()
{
    // The query may be gone once this returns. It is freed with plain delete, matching the plain
    // new in the Create methods.
    if (--mRefCount == 0)
        delete this;
}

ZozClassId ZozQuery::GetObjectClass(const ZozPropertyHandle& property)
{
    // Id 0 is the object's root property. Any other property, or a handle without a page, gets the
    // empty class id, so class queries admit objects and not their properties.
    if (!property.GetPage() || property.GetId() != 0)
        return ZozClassId();
    // A page's owner pointer is always an object's.
    const void* owner = property.GetPage()->GetDataPtr();
    return owner ? static_cast<const ZozObject*>(owner)->GetRuntimeClassId() : ZozClassId();
}

// ---- ZozQueryOperator

ZozQueryOperator* ZozQueryOperator::Create(ZozQuery* first, ZozQuery* second, EType type)
{
    return new ZozQueryOperator(first, second, type);
}

ZozQueryOperator::ZozQueryOperator(ZozQuery* first, ZozQuery* second, EType type)
    : mFirst(first), mSecond(second), mType(type)
{
    RefQuery(mFirst);
    RefQuery(mSecond);
    // Worked out once here because IsValid runs for peer after peer. A null operand gives eOther.
    mFirstKind = ZozQueryOfClass::KindOf(mFirst);
    mSecondKind = ZozQueryOfClass::KindOf(mSecond);
}

ZozQueryOperator::~ZozQueryOperator()
{
    UnrefQuery(mFirst);
    UnrefQuery(mSecond);
}

bool ZozQueryOperator::IsValid(const ZozPropertyHandle& property) const
{
    if (!mFirst || !mSecond)
        return false;
    // With two built-in class queries the object's class is read once and tested twice, with no
    // virtual calls to the operands.
    if (mFirstKind != ZozQueryOfClass::eOther && mSecondKind != ZozQueryOfClass::eOther) {
        typedef ZozQueryOfClass::EKind Kind;
        ZozClassId objectClass = GetObjectClass(property);
        // Both answers are plain class tests, so their order is free: an object query narrowed by the caller's
        // has the object test first, true for nearly every peer, and the caller's second, which most fail.
        if (mType == eAnd)
            return ZozQueryOfClass::IsValidForClass(mSecond, Kind(mSecondKind), objectClass) &&
                   ZozQueryOfClass::IsValidForClass(mFirst, Kind(mFirstKind), objectClass);
        return ZozQueryOfClass::IsValidForClass(mFirst, Kind(mFirstKind), objectClass) ||
               ZozQueryOfClass::IsValidForClass(mSecond, Kind(mSecondKind), objectClass);
    }
    // Here an operand may be any query, so the first is asked first, and the second only when the
    // first has not settled the answer.
    bool first = mFirst->IsValid(property);
    if (mType == eAnd)
        return first && mSecond->IsValid(property);
    return first || mSecond->IsValid(property);
}

bool ZozQueryOperator::IsEqual(const ZozQuery* other) const
{
    if (!other || other->GetUniqueId() != sUniqueId)
        return false;
    const ZozQueryOperator* query = static_cast<const ZozQueryOperator*>(other);
    // The comparison is by position, and operators that lack an operand are never equal, even when
    // both lack the same one.
    if (query->mType != mType || !mFirst || !mSecond || !query->mFirst || !query->mSecond)
        return false;
    return mFirst->IsEqual(query->mFirst) && mSecond->IsEqual(query->mSecond);
}

// ---- ZozQueryOperatorUnary

ZozQueryOperatorUnary* ZozQueryOperatorUnary::Create(ZozQuery* operand)
{
    return new ZozQueryOperatorUnary(operand);
}

ZozQueryOperatorUnary::ZozQueryOperatorUnary(ZozQuery* operand) : mOperand(operand)
{
    RefQuery(mOperand);
}

ZozQueryOperatorUnary::~ZozQueryOperatorUnary()
{
    UnrefQuery(mOperand);
}

bool ZozQueryOperatorUnary::IsValid(const ZozPropertyHandle& property) const
{
    // Without an operand the answer is false, so an incomplete negation admits nothing rather than
    // everything.
    return mOperand && !mOperand->IsValid(property);
}

bool ZozQueryOperatorUnary::IsEqual(const ZozQuery* other) const
{
    if (!other || other->GetUniqueId() != sUniqueId)
        return false;
    const ZozQuery* operand = static_cast<const ZozQueryOperatorUnary*>(other)->mOperand;
    return mOperand && operand && mOperand->IsEqual(operand);
}

// ---- ZozQueryClassId, ZozQueryIsA, ZozQueryIsProperty

ZozQueryClassId* ZozQueryClassId::Create(const ZozClassId& classId)
{
    return new ZozQueryClassId(classId);
}

bool ZozQueryClassId::IsValid(const ZozPropertyHandle& property) const
{
    return GetObjectClass(property).Is(mClassId);
}

ZozQueryOfClass::EKind ZozQueryOfClass::KindOf(const ZozQuery* query)
{
    // The exact types only: a subclass may answer otherwise.
    if (!query)
        return eOther;
    if (typeid(*query) == typeid(ZozQueryClassId))
        return eDescendant;
    if (typeid(*query) == typeid(ZozQueryIsA))
        return eExact;
    return eOther;
}

bool ZozQueryOfClass::IsEqual(const ZozQuery* other) const
{
    // The same unique id means the same kind, so other is a class query too.
    return other && other->GetUniqueId() == GetUniqueId() &&
           static_cast<const ZozQueryOfClass*>(other)->mClassId == mClassId;
}

ZozQueryIsA* ZozQueryIsA::Create(const ZozClassId& classId)
{
    return new ZozQueryIsA(classId);
}

bool ZozQueryIsA::IsValid(const ZozPropertyHandle& property) const
{
    ZozClassId objectClass = GetObjectClass(property);
    // Only the exact runtime class passes; a descendant fails. The validity test keeps a non-root
    // property, whose object class is empty, from matching a query made with an empty class id.
    return objectClass.IsValid() && objectClass == mClassId;
}

ZozQueryIsProperty* ZozQueryIsProperty::Create()
{
    return new ZozQueryIsProperty();
}

bool ZozQueryIsProperty::IsValid(const ZozPropertyHandle& property) const
{
    // True for every handle except an object's root, which includes a handle without a page.
    return !property.GetPage() || property.GetId() != 0;
}

bool ZozQueryIsProperty::IsEqual(const ZozQuery* other) const
{
    return other && other->GetUniqueId() == sUniqueId;
}

// ---- CriteriaCache

thread_local CriteriaCache* CriteriaCache::mCache = nullptr;

namespace {

// Frees the thread's cache when the thread ends; the main thread's goes at exit, if nothing freed it before.
struct CriteriaCacheOfThread
{
    ~CriteriaCacheOfThread() { CriteriaCache::Destroy(); }
    // Does nothing itself: a use of the thread_local variable is what gets it constructed, and
    // with that its destructor run at thread end.
    void Touch() {}
};
thread_local CriteriaCacheOfThread gsCriteriaCacheOfThread;

} // namespace

CriteriaCache* CriteriaCache::Get()
{
    if (!mCache) {
        // Without this use the thread's guard object might never be constructed, and the cache
        // would outlive its thread.
        gsCriteriaCacheOfThread.Touch();
        mCache = ZozNew<CriteriaCache>();
    }
    return mCache;
}

void CriteriaCache::Destroy()
{
    // The pointer is cleared before the cache is deleted, so nothing that runs during the teardown
    // can reach a half-destroyed cache through it.
    CriteriaCache* cache = mCache;
    mCache = nullptr;
    ZozDelete(cache);
}

namespace {

// Shared by all threads, unlike the caches, so that no two caches draw the same number until it
// wraps.
std::atomic<uint32_t> gsCriteriaCacheGroups{0};

uint32_t GroupOf(const ZozQuery* query)
{
    return query ? const_cast<ZozQuery*>(query)->GetFilter()->GetDistinctGroup() : 0;
}

// A class query admits only objects of its class; a conjunction only what both operands admit, so it needs the
// classes of both (the second operand's first: it is the caller's, the first is usually every object's).
void NameNeededClasses(ZozQuery* query)
{
    ZozConnectionPointFilter* filter = query->GetFilter();
    if (ZozQueryOfClass::KindOf(query) != ZozQueryOfClass::eOther) {
        filter->SetNeededClass(0, static_cast<ZozQueryOfClass*>(query)->GetClassId().GetClassIdInfo());
        return;
    }
    // Disjunctions and negations name no class: a || b can still admit objects of b while a has
    // none.
    if (typeid(*query) != typeid(ZozQueryOperator))
        return;
    const ZozQueryOperator* both = static_cast<ZozQueryOperator*>(query);
    if (both->GetType() != ZozQueryOperator::eAnd || !both->GetFirst() || !both->GetSecond())
        return;
    int slot = 0;
    // For Object && Curve, slot 0 gets Curve and slot 1 gets Object. For (A && B) && C, slot 0
    // gets C, then the left operand offers B before A; B takes slot 1 and A is dropped. A dropped
    // class costs only a shortcut, since one needed class without live objects is enough to rule
    // out every peer. A class already in slot 0 is not named twice.
    for (ZozQuery* operand : {both->GetSecond(), both->GetFirst()}) {
        const ZozConnectionPointFilter* from = operand->GetFilter();
        for (int i = 0; i < ZozConnectionPointFilter::sNeededClassSlots; ++i) {
            const ZozClassIdInfo* info = from->GetNeededClass(i);
            if (!info || slot == ZozConnectionPointFilter::sNeededClassSlots ||
                (slot == 1 && filter->GetNeededClass(0) == info))
                continue;
            filter->SetNeededClass(slot++, info);
        }
    }
}

} // namespace

CriteriaCache::CriteriaCache()
{
    // Wrapping past 2^32 caches would take centuries of managers; 0 is skipped anyway.
    uint32_t group = gsCriteriaCacheGroups.fetch_add(1, std::memory_order_relaxed) + 1;
    mGroup = group ? group : 1;
}

ZozCriteria CriteriaCache::Mark(ZozCriteria made, const ZozQuery* first, const ZozQuery* second) const
{
    // The marks hold only if every operand was marked by this same cache. In a cache of group 3,
    // an operand of group 3 passes; a custom query's 0, or the number of another thread's cache or
    // an earlier one, leaves the result unmarked. It still works, but its filter claims neither
    // distinctness nor steadiness. The operands' needed classes are already set by then, as
    // NameNeededClasses requires.
    if ((!first || GroupOf(first) == mGroup) && (!second || GroupOf(second) == mGroup)) {
        made.GetQuery()->GetFilter()->SetDistinctGroup(mGroup);
        // Made here of built-in queries only, which look at nothing but the peer's page, id and object class.
        made.GetQuery()->GetFilter()->SetSteady(true);
        NameNeededClasses(made.GetQuery());
    }
    return made;
}

CriteriaCache::~CriteriaCache()
{
    for (BinaryMap* map : {&mAndMap, &mOrMap}) {
        // The outer maps hold plain pointers to their inner maps, so these are deleted by hand
        // before Clear drops the entries.
        for (BinaryMap::Iterator it = map->Begin(); it != map->End(); ++it)
            ZozDelete(it->mSecond);
        map->Clear();
    }
}

ZozCriteria CriteriaCache::GetObjectType(const ZozClassId& classId)
{
    return GetClass<ZozQueryClassId>(mObjectTypeMap, mObjectTypeSlots, classId);
}

ZozCriteria CriteriaCache::GetObjectTypeStrict(const ZozClassId& classId)
{
    return GetClass<ZozQueryIsA>(mObjectTypeStrictMap, mObjectTypeStrictSlots, classId);
}

ZozCriteria CriteriaCache::GetIsProperty()
{
    if (!mIsProperty.GetQuery())
        mIsProperty = Mark(ZozCriteria(ZozQueryIsProperty::Create()));
    return mIsProperty;
}

ZozCriteria CriteriaCache::GetOperatorAnd(const ZozCriteria& first, const ZozCriteria& second)
{
    return GetBinary(mAndMap, mAndSlots, first, second, ZozQueryOperator::eAnd);
}

ZozCriteria CriteriaCache::GetOperatorOr(const ZozCriteria& first, const ZozCriteria& second)
{
    return GetBinary(mOrMap, mOrSlots, first, second, ZozQueryOperator::eOr);
}

ZozCriteria CriteriaCache::GetOperatorNot(const ZozCriteria& operand)
{
    // Negations go straight to the map, with no slot in front. Negating a negation makes a third
    // query instead of giving back the inner one.
    if (const UnaryMap::RecordType* record = mNotMap.Find(operand))
        return record->GetValue();
    ZozCriteria result = Mark(ZozCriteria(ZozQueryOperatorUnary::Create(operand.GetQuery())), operand.GetQuery());
    mNotMap.Insert(operand, result);
    return result;
}

namespace {

// A criteria holding one more reference on a query that something else keeps alive.
ZozCriteria Share(ZozQuery* query)
{
    // The criteria made from a raw query takes over a reference rather than adding one. Without
    // this Ref, its destructor would drop the reference that the cache's map relies on.
    query->Ref();
    return ZozCriteria(query);
}

int SlotOf(uintptr_t key, int count)
{
    // count must be a power of two for the mask to work. The shifts drop low bits that aligned
    // addresses have in common: key 0x12340 gives 0x1234 ^ 0x12 = 0x1226, which is slot 6 of 16.
    return int((key >> 4) ^ (key >> 12)) & (count - 1);
}

} // namespace

template <typename QUERY>
ZozCriteria CriteriaCache::GetClass(ClassMap& map, ClassSlot* slots, const ZozClassId& classId)
{
    static_assert(sizeof(ZozClassId) == sizeof(uintptr_t), "a class id is a single record pointer");
    uintptr_t key = 0;
    // The class id's bits serve as the key, so a repeated request costs one comparison and no map
    // search.
    std::memcpy(&key, &classId, sizeof key);
    ClassSlot& slot = slots[SlotOf(key, sSlotCount)];
    if (slot.mQuery && slot.mKey == key)
        return Share(slot.mQuery);
    ZozCriteria result;
    if (const ClassMap::RecordType* record = map.Find(classId)) {
        result = record->GetValue();
    } else {
        result = Mark(ZozCriteria(QUERY::Create(classId)));
        map.Insert(classId, result);
    }
    // The slot holds no reference: the map's entry keeps the query alive. Code that removes
    // entries from a map must therefore clear the slots too. A second key that falls on this slot
    // simply takes it over, and the first is then found in the map.
    slot.mKey = key;
    slot.mQuery = result.GetQuery();
    return result;
}

ZozCriteria CriteriaCache::GetBinary(BinaryMap& map, BinarySlot* slots, const ZozCriteria& first,
                                     const ZozCriteria& second, ZozQueryOperator::EType type)
{
    const ZozQuery* a = first.GetQuery();
    const ZozQuery* b = second.GetQuery();
    BinarySlot& slot =
        slots[SlotOf(reinterpret_cast<uintptr_t>(a) ^ (reinterpret_cast<uintptr_t>(b) >> 3), sSlotCount)];
    if (slot.mQuery && slot.mFirst == a && slot.mSecond == b)
        return Share(slot.mQuery);
    ZozCriteria result = GetBinaryFromMap(map, first, second, type);
    slot.mFirst = a;
    slot.mSecond = b;
    slot.mQuery = result.GetQuery();
    return result;
}

ZozCriteria CriteriaCache::GetBinaryFromMap(BinaryMap& map, const ZozCriteria& first, const ZozCriteria& second,
                                            ZozQueryOperator::EType type)
{
    if (const BinaryMap::RecordType* record = map.Find(first)) {
        UnaryMap* inner = record->GetValue();
        // The outer map is keyed by the first operand, the inner one by the second. After A && B,
        // a request for A && C finds A's inner map here and adds C to it.
        if (const UnaryMap::RecordType* found = inner->Find(second))
            return found->GetValue();
        ZozCriteria result = Mark(ZozCriteria(ZozQueryOperator::Create(first.GetQuery(), second.GetQuery(), type)),
                                  first.GetQuery(), second.GetQuery());
        inner->Insert(second, result);
        return result;
    }
    // Filled before it joins the outer map, so a failure leaves no empty entry behind.
    ZozCriteria result = Mark(ZozCriteria(ZozQueryOperator::Create(first.GetQuery(), second.GetQuery(), type)),
                              first.GetQuery(), second.GetQuery());
    ZozOwned<UnaryMap> inner = ZozMakeOwned<UnaryMap>();
    inner->Insert(second, result);
    map.Insert(first, inner.get());
    // Released only after the outer map has the pointer. Released earlier, a failing Insert would
    // leak the inner map; not released, it would be freed here and again by the cache's
    // destructor.
    inner.release();
    return result;
}

} // namespace zudavi
