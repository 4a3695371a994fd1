#include "zudavi/objects/zozcriteria.h"

#include "zudavi/base/zozowned.h"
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
    if (!mQuery)
        return ZozCriteria();
    return CriteriaCache::Get()->GetOperatorNot(*this);
}

void ZozCriteria::FreeGlobalCache()
{
    CriteriaCache::Destroy();
}

// ---- ZozQuery::InternalFilter

ZozConnectionPointFilter* ZozQuery::InternalFilter::Ref()
{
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
    if (!ZozPropertyConnect::FromConnectionPoint(point, &page, &id))
        return false;
    return mQuery->IsValid(ZozPropertyHandle(page, id));
}

bool ZozQuery::InternalFilter::IsEqual(ZozConnectionPointFilter* other) const
{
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

bool ZozQuery::IsEqual(const ZozQuery*) const
{
    return false;
}

void ZozQuery::Unref()
{
    if (--mRefCount == 0)
        delete this;
}

ZozClassId ZozQuery::GetObjectClass(const ZozPropertyHandle& property)
{
    if (!property.GetPage() || property.GetId() != 0)
        return ZozClassId();
    // A page's owner pointer is always an object's.
    const void* owner = property.GetPageDataPtr();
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
    return objectClass.IsValid() && objectClass == mClassId;
}

ZozQueryIsProperty* ZozQueryIsProperty::Create()
{
    return new ZozQueryIsProperty();
}

bool ZozQueryIsProperty::IsValid(const ZozPropertyHandle& property) const
{
    return !property.GetPage() || property.GetId() != 0;
}

bool ZozQueryIsProperty::IsEqual(const ZozQuery* other) const
{
    return other && other->GetUniqueId() == sUniqueId;
}

// ---- CriteriaCache

CriteriaCache* CriteriaCache::mCache = nullptr;

CriteriaCache* CriteriaCache::Get()
{
    if (!mCache)
        mCache = ZozNew<CriteriaCache>();
    return mCache;
}

void CriteriaCache::Destroy()
{
    CriteriaCache* cache = mCache;
    mCache = nullptr;
    ZozDelete(cache);
}

CriteriaCache::~CriteriaCache()
{
    for (BinaryMap* map : {&mAndMap, &mOrMap}) {
        for (BinaryMap::Iterator it = map->Begin(); it != map->End(); ++it)
            ZozDelete(it->mSecond);
        map->Clear();
    }
}

ZozCriteria CriteriaCache::GetObjectType(const ZozClassId& classId)
{
    return GetClass<ZozQueryClassId>(mObjectTypeMap, classId);
}

ZozCriteria CriteriaCache::GetObjectTypeStrict(const ZozClassId& classId)
{
    return GetClass<ZozQueryIsA>(mObjectTypeStrictMap, classId);
}

ZozCriteria CriteriaCache::GetIsProperty()
{
    if (!mIsProperty.GetQuery())
        mIsProperty = ZozCriteria(ZozQueryIsProperty::Create());
    return mIsProperty;
}

ZozCriteria CriteriaCache::GetOperatorAnd(const ZozCriteria& first, const ZozCriteria& second)
{
    return GetBinary(mAndMap, first, second, ZozQueryOperator::eAnd);
}

ZozCriteria CriteriaCache::GetOperatorOr(const ZozCriteria& first, const ZozCriteria& second)
{
    return GetBinary(mOrMap, first, second, ZozQueryOperator::eOr);
}

ZozCriteria CriteriaCache::GetOperatorNot(const ZozCriteria& operand)
{
    if (const UnaryMap::RecordType* record = mNotMap.Find(operand))
        return record->GetValue();
    ZozCriteria result(ZozQueryOperatorUnary::Create(operand.GetQuery()));
    mNotMap.Insert(operand, result);
    return result;
}

template <typename QUERY> ZozCriteria CriteriaCache::GetClass(ClassMap& map, const ZozClassId& classId)
{
    if (const ClassMap::RecordType* record = map.Find(classId))
        return record->GetValue();
    ZozCriteria result(QUERY::Create(classId));
    map.Insert(classId, result);
    return result;
}

ZozCriteria CriteriaCache::GetBinary(BinaryMap& map, const ZozCriteria& first, const ZozCriteria& second,
                                     ZozQueryOperator::EType type)
{
    if (const BinaryMap::RecordType* record = map.Find(first)) {
        UnaryMap* inner = record->GetValue();
        if (const UnaryMap::RecordType* found = inner->Find(second))
            return found->GetValue();
        ZozCriteria result(ZozQueryOperator::Create(first.GetQuery(), second.GetQuery(), type));
        inner->Insert(second, result);
        return result;
    }
    // Filled before it joins the outer map, so a failure leaves no empty entry behind.
    ZozCriteria result(ZozQueryOperator::Create(first.GetQuery(), second.GetQuery(), type));
    ZozOwned<UnaryMap> inner = ZozMakeOwned<UnaryMap>();
    inner->Insert(second, result);
    map.Insert(first, inner.get());
    inner.release();
    return result;
}

} // namespace zudavi
