/*
 * Tests criteria built from class tests, a property test and the operators &&, || and !, first as
 * yes-or-no questions about property handles, then as filters over the sources of a connection
 * point. The fixture supplies a small class tree and pages whose owner pointers lead to fake
 * objects. Criteria come from the makers, which share queries through one global cache, or by hand
 * through Create, which goes around it. Because that cache outlives a single criteria, the fixture
 * drops it before and after each test, and the reference and allocation counts rely on that clean
 * start.
 */
#include "zudavi/objects/zozcriteria.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

using namespace zudavi;

namespace {

// Stands in for an object: the page's owner pointer leads here, and the object's class is the one set here.
struct FakeObject : public ZozObject
{
    FakeObject() : ZozObject("") {}
    ZozClassId GetClassId() const override { return mRuntimeClass; }

    // Stays an invalid id until MakeObject or a test sets it. Changing it later changes what
    // GetClassId reports without touching the page.
    ZozClassId mRuntimeClass;
    // Made by MakeObject and given up by an explicit Destroy in the fixture or in the test that
    // owns the object.
    ZozPropertyHandle mRoot;
};

// Counts the properties it is asked about; answers a fixed value.
class CountingQuery : public ZozQuery
{
public:
    explicit CountingQuery(bool answer) : mAnswer(answer) {}
    bool IsValid(const ZozPropertyHandle&) const override
    {
        ++mCalls;
        return mAnswer;
    }
    bool mAnswer;
    // Mutable because IsValid is const yet has to record the call.
    mutable int mCalls = 0;
};

// A foreign filter that happens to answer a query's unique id.
class ImpostorFilter : public ZozConnectionPointFilter
{
public:
    // Same id as a class query but no query behind it, so code that matched filters by id alone
    // would mistake one for the other.
    int GetUniqueId() const override { return ZozQueryClassId::sUniqueId; }
};

// ZozObject <- ZozC <- ZozD, ZozObject <- ZozE; objects c, d, e; "Value", a property of c; a page without owner.
class Criteria : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Queries left in the cache by earlier code would upset the tests that expect exact
        // reference counts.
        ZozCriteria::FreeGlobalCache();
        // Parents come first, since each id takes its parent's id as an argument. D sits below C
        // and E beside it, which gives a derived and an unrelated class to test against.
        mObject = ZozClassId("ZozObject", ZozClassId(), nullptr, "Object");
        mC = ZozClassId("ZozC", mObject, nullptr);
        mD = ZozClassId("ZozD", mC, nullptr);
        mE = ZozClassId("ZozE", mObject, nullptr);
        mDouble = ZozPropertyHandle::Create("double", eZozDouble);
        MakeObject(mCObject, mC);
        MakeObject(mDObject, mD);
        MakeObject(mEObject, mE);
        // Lives on c's page and so shares c's owner, but is not the root. Class tests therefore
        // refuse it although its page belongs to an object of class C.
        mValue = mCObject.mRoot.Add("Value", mDouble);
        mFree = ZozPropertyHandle::Create();
    }

    void TearDown() override
    {
        // Pages go first, then the data type that Value was made with, then the cached queries
        // made for the class ids, and the ids themselves last.
        for (FakeObject* object : {&mCObject, &mDObject, &mEObject})
            object->mRoot.Destroy();
        mFree.Destroy();
        mDouble.Destroy();
        ZozCriteria::FreeGlobalCache();
        for (ZozClassId* id : {&mObject, &mC, &mD, &mE})
            id->Destroy();
    }

    static void MakeObject(FakeObject& object, const ZozClassId& classId)
    {
        object.mRuntimeClass = classId;
        object.mRoot = ZozPropertyHandle::Create();
        // The page refers to the object by address, so the object must stay where it is while the
        // page is in use.
        object.mRoot.SetPageDataPtr(static_cast<ZozObject*>(&object));
    }

    // One letter per property: c, d, e objects, the Value property, the ownerless root, a handle without page.
    std::string Accepts(const ZozCriteria& criteria) const
    {
        // The order fixes the meaning of each position in the expected strings. The default-made
        // handle at the end is the one without a page.
        const ZozPropertyHandle properties[] = {mCObject.mRoot, mDObject.mRoot, mEObject.mRoot,
                                                mValue,         mFree,          ZozPropertyHandle()};
        std::string result;
        // The criteria must not be empty: GetQuery would give null here and the call would go
        // through it.
        for (const ZozPropertyHandle& property : properties)
            result += criteria.GetQuery()->IsValid(property) ? '1' : '0';
        return result;
    }

public:
    // Public because the lambdas in the tests reach these through a Criteria reference, which C++
    // does not allow a derived test class to do with protected members.
    ZozClassId mObject, mC, mD, mE;
    ZozPropertyHandle mDouble, mValue, mFree;
    FakeObject mCObject, mDObject, mEObject;
};

// Class tests accept roots only, and IsProperty accepts just Value and the handle without a page.
// Joining the two with && therefore gives nothing, and a negation flips all six positions,
// including those that have no owner or no page.
TEST_F(Criteria, AcceptanceTable)
{
    struct Case
    {
        const char* mName;
        // A function rather than a finished criteria, so each one is built when its row is
        // reached, with the cache already holding the queries of the rows before it.
        std::function<ZozCriteria(Criteria&)> mMake;
        const char* mExpected; // c d e Value ownerless no-page
    };
    // Expected strings combine position by position. For ObjectType(C) && !Strict(C), 110000
    // joined with the inverse of 100000, which is 011111, leaves 010000: only d, which derives
    // from C without being C.
    const Case kCases[] = {
        {"ObjectType(ZozObject)", [](Criteria& t) { return ZozCriteria::ObjectType(t.mObject); }, "111000"},
        {"IsProperty", [](Criteria&) { return ZozCriteria::IsProperty(); }, "000101"},
        {"ObjectType(C)", [](Criteria& t) { return ZozCriteria::ObjectType(t.mC); }, "110000"},
        {"ObjectTypeStrict(C)", [](Criteria& t) { return ZozCriteria::ObjectTypeStrict(t.mC); }, "100000"},
        {"ObjectTypeStrict(D)", [](Criteria& t) { return ZozCriteria::ObjectTypeStrict(t.mD); }, "010000"},
        {"ObjectTypeStrict(ZozObject)", [](Criteria& t) { return ZozCriteria::ObjectTypeStrict(t.mObject); }, "000000"},
        {"ObjectType(invalid)", [](Criteria&) { return ZozCriteria::ObjectType(ZozClassId()); }, "000000"},
        {"ObjectTypeStrict(invalid)", [](Criteria&) { return ZozCriteria::ObjectTypeStrict(ZozClassId()); }, "000000"},
        {"ObjectType(E) || Strict(C)",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mE) || ZozCriteria::ObjectTypeStrict(t.mC); }, "101000"},
        {"ObjectType(C) && !Strict(C)",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mC) && !ZozCriteria::ObjectTypeStrict(t.mC); }, "010000"},
        {"!ObjectType(C)", [](Criteria& t) { return !ZozCriteria::ObjectType(t.mC); }, "001111"},
        {"ObjectType(C) && IsProperty",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mC) && ZozCriteria::IsProperty(); }, "000000"},
        {"IsProperty || ObjectType(D)",
         [](Criteria& t) { return ZozCriteria::IsProperty() || ZozCriteria::ObjectType(t.mD); }, "010101"},
        {"!!IsProperty", [](Criteria&) { return !!ZozCriteria::IsProperty(); }, "000101"},
        // Two class tests joined: the answer does not hang on which is asked first.
        {"ObjectType(ZozObject) && ObjectType(C)",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mObject) && ZozCriteria::ObjectType(t.mC); }, "110000"},
        {"ObjectType(C) && ObjectType(ZozObject)",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mC) && ZozCriteria::ObjectType(t.mObject); }, "110000"},
        {"Strict(D) && ObjectType(C)",
         [](Criteria& t) { return ZozCriteria::ObjectTypeStrict(t.mD) && ZozCriteria::ObjectType(t.mC); }, "010000"},
        {"ObjectType(E) && Strict(D)",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mE) && ZozCriteria::ObjectTypeStrict(t.mD); }, "000000"},
        {"ObjectType(ZozObject) && ObjectType(invalid)",
         [](Criteria& t) { return ZozCriteria::ObjectType(t.mObject) && ZozCriteria::ObjectType(ZozClassId()); },
         "000000"},
        {"Strict(C) || ObjectType(E)",
         [](Criteria& t) { return ZozCriteria::ObjectTypeStrict(t.mC) || ZozCriteria::ObjectType(t.mE); }, "101000"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Accepts(c.mMake(*this)), c.mExpected) << c.mName;
}

TEST_F(Criteria, ObjectsAreJudgedByTheirRuntimeClass)
{
    // One criteria is kept across the class change, so the second answer shows that the class is
    // read at each call and not remembered from the first.
    ZozCriteria strictD = ZozCriteria::ObjectTypeStrict(mD);
    EXPECT_FALSE(strictD.GetQuery()->IsValid(mCObject.mRoot));
    mCObject.mRuntimeClass = mD;
    EXPECT_TRUE(strictD.GetQuery()->IsValid(mCObject.mRoot));
    // An object whose class is not registered yet belongs to no class.
    mCObject.mRuntimeClass = ZozClassId();
    EXPECT_FALSE(ZozCriteria::ObjectType(mObject).GetQuery()->IsValid(mCObject.mRoot));
    // An invalid id does not match another invalid id, so the strict test may not simply compare
    // the two for equality.
    EXPECT_FALSE(ZozCriteria::ObjectTypeStrict(ZozClassId()).GetQuery()->IsValid(mCObject.mRoot));
    // A page without an owner belongs to no object.
    for (FakeObject* object : {&mCObject, &mDObject, &mEObject})
        object->mRoot.SetPageDataPtr(nullptr);
    EXPECT_EQ(Accepts(ZozCriteria::ObjectType(mObject)), "000000");
    // Value is still accepted though its page has lost its owner: the property test does not
    // depend on the owner, unlike the class test above.
    EXPECT_EQ(Accepts(ZozCriteria::IsProperty()), "000101");
}

TEST_F(Criteria, OperatorsEvaluateTheFirstOperandFirstAndStopEarly)
{
    struct Case
    {
        ZozQueryOperator::EType mType;
        bool mFirst;
        bool mSecond;
        bool mExpected;
        // Zero when the first operand settles the result alone: false for eAnd, true for eOr.
        int mSecondCalls;
    };
    const Case kCases[] = {
        {ZozQueryOperator::eAnd, false, true, false, 0}, {ZozQueryOperator::eAnd, true, false, false, 1},
        {ZozQueryOperator::eAnd, true, true, true, 1},   {ZozQueryOperator::eOr, true, false, true, 0},
        {ZozQueryOperator::eOr, false, true, true, 1},   {ZozQueryOperator::eOr, false, false, false, 1},
    };
    for (const Case& c : kCases) {
        CountingQuery* first = new CountingQuery(c.mFirst);
        CountingQuery* second = new CountingQuery(c.mSecond);
        // The operator takes its own reference on both operands, so the ones that came from new
        // are still the test's and are released at the end of the loop body. The operator itself
        // is left to the criteria.
        ZozCriteria combined(ZozQueryOperator::Create(first, second, c.mType));
        EXPECT_EQ(combined.GetQuery()->IsValid(mValue), c.mExpected) << c.mType << c.mFirst << c.mSecond;
        EXPECT_EQ(first->mCalls, 1);
        EXPECT_EQ(second->mCalls, c.mSecondCalls) << c.mType << c.mFirst << c.mSecond;
        first->Unref();
        second->Unref();
    }
}

// Compares query pointers. The temporaries are gone after each line, but the pointers remain
// comparable because the cache keeps a reference on what it handed out.
TEST_F(Criteria, TheCacheSharesOneQueryPerClassAndPerOperandPair)
{
    ZozCriteria a = ZozCriteria::ObjectType(mC);
    ZozCriteria b = ZozCriteria::ObjectTypeStrict(mE);
    EXPECT_EQ(ZozCriteria::ObjectType(mC).GetQuery(), a.GetQuery());
    EXPECT_NE(ZozCriteria::ObjectTypeStrict(mC).GetQuery(), a.GetQuery());
    EXPECT_NE(ZozCriteria::ObjectType(mD).GetQuery(), a.GetQuery());
    EXPECT_EQ(ZozCriteria::IsProperty().GetQuery(), ZozCriteria::IsProperty().GetQuery());

    ZozCriteria ab = a && b;
    EXPECT_EQ((a && b).GetQuery(), ab.GetQuery());
    // The operands are made anew here, yet come out of the cache as the same two queries, so the
    // pair leads to the same joined query.
    EXPECT_EQ((ZozCriteria::ObjectType(mC) && ZozCriteria::ObjectTypeStrict(mE)).GetQuery(), ab.GetQuery());
    ZozCriteria ba = b && a;
    // Operand order is part of both the cache key and the equality, even though a && b and b && a
    // accept the same properties. It decides which operand is evaluated first.
    EXPECT_NE(ba.GetQuery(), ab.GetQuery());
    EXPECT_FALSE(ab.GetQuery()->IsEqual(ba.GetQuery()));
    ZozCriteria aOrB = a || b;
    EXPECT_NE(aOrB.GetQuery(), ab.GetQuery());
    EXPECT_FALSE(aOrB.GetQuery()->IsEqual(ab.GetQuery()));
    EXPECT_EQ((a || b).GetQuery(), aOrB.GetQuery());
    EXPECT_EQ((!a).GetQuery(), (!a).GetQuery());
    EXPECT_NE((!a).GetQuery(), (!b).GetQuery());
}

TEST_F(Criteria, EqualityComparesKindAndParameters)
{
    ZozCriteria cached = ZozCriteria::ObjectType(mC) && ZozCriteria::IsProperty();
    // Built from new operands around the cache, so equality cannot rest on the operator's address
    // and has to look at the type and the operands.
    ZozCriteria byHand(
        ZozQueryOperator::Create(ZozQueryClassId::Create(mC), ZozQueryIsProperty::Create(), ZozQueryOperator::eAnd));
    // Create handed out one reference on each operand, which the operator now holds as well.
    static_cast<ZozQueryOperator*>(byHand.GetQuery())->GetFirst()->Unref();
    static_cast<ZozQueryOperator*>(byHand.GetQuery())->GetSecond()->Unref();
    EXPECT_NE(byHand.GetQuery(), cached.GetQuery());
    EXPECT_TRUE(byHand.GetQuery()->IsEqual(cached.GetQuery()));
    EXPECT_TRUE(cached.GetQuery()->IsEqual(byHand.GetQuery()));

    struct Case
    {
        ZozCriteria mFirst;
        ZozCriteria mSecond;
        bool mExpected;
    };
    // The rows cover equal queries from different sources, the same kind with another class,
    // another kind with the same class, and negations that differ only in their operand. The
    // criteria in the array keep their queries alive for the loop.
    const Case kCases[] = {
        {ZozCriteria(ZozQueryClassId::Create(mC)), ZozCriteria::ObjectType(mC), true},
        {ZozCriteria::ObjectType(mC), ZozCriteria::ObjectType(mD), false},
        {ZozCriteria::ObjectType(mC), ZozCriteria::ObjectTypeStrict(mC), false}, // another kind
        {ZozCriteria(ZozQueryIsA::Create(mD)), ZozCriteria::ObjectTypeStrict(mD), true},
        {ZozCriteria(ZozQueryIsProperty::Create()), ZozCriteria::IsProperty(), true},
        {!ZozCriteria::ObjectType(mC),
         ZozCriteria(ZozQueryOperatorUnary::Create(ZozCriteria::ObjectType(mC).GetQuery())), true},
        {!ZozCriteria::ObjectType(mC), !ZozCriteria::ObjectType(mD), false},
        {!ZozCriteria::IsProperty(), ZozCriteria::IsProperty(), false},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const Case& c = kCases[i];
        EXPECT_EQ(c.mFirst.GetQuery()->IsEqual(c.mSecond.GetQuery()), c.mExpected) << "case " << i;
        // Asked the other way round as well, because equality has to be symmetric even where the
        // two queries are of different kinds.
        EXPECT_EQ(c.mSecond.GetQuery()->IsEqual(c.mFirst.GetQuery()), c.mExpected) << "case " << i;
        EXPECT_FALSE(c.mFirst.GetQuery()->IsEqual(nullptr));
    }
}

TEST_F(Criteria, UniqueIds)
{
    // CountingQuery overrides neither the id nor the equality, so it shows what a caller's own
    // query inherits: it does not even equal itself.
    CountingQuery* base = new CountingQuery(true);
    EXPECT_EQ(base->GetUniqueId(), 0x14000000);
    EXPECT_FALSE(base->IsEqual(base)); // the base kind equals nothing
    base->Unref();
    ZozCriteria a = ZozCriteria::ObjectType(mC);
    // Both && and || give the same id, since the operation is a parameter of one query class. The
    // id alone therefore cannot tell them apart, and IsEqual has to compare the operation too.
    const std::pair<ZozCriteria, int> kCases[] = {
        {a && a, 0x14000001},
        {a || a, 0x14000001},
        {!a, 0x14000002},
        {a, 0x14000003},
        {ZozCriteria::ObjectTypeStrict(mC), 0x14000004},
        {ZozCriteria::IsProperty(), 0x14000005},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.first.GetQuery()->GetUniqueId(), c.second);
        // A query's filter reports the id of its query, which is the value that ImpostorFilter
        // imitates.
        EXPECT_EQ(c.first.GetQuery()->GetFilter()->GetUniqueId(), c.second);
    }
}

TEST_F(Criteria, CopiesAndTheCacheHoldReferences)
{
    ZozCriteria a = ZozCriteria::ObjectType(mC);
    ZozQuery* query = a.GetQuery();
    EXPECT_EQ(query->GetRefCount(), 2); // the cache's and ours
    {
        ZozCriteria copy = a;
        EXPECT_EQ(query->GetRefCount(), 3);
        // An assignment that released the old query before taking the new one could destroy the
        // very query it is about to keep.
        copy = copy; // self-assignment changes nothing
        EXPECT_EQ(query->GetRefCount(), 3);
        // Assigning an empty criteria gives back the reference that was held.
        copy = ZozCriteria();
        EXPECT_EQ(query->GetRefCount(), 2);
    }
    ZozCriteria notA = !a; // the not-map key, and the operand of the negation
    EXPECT_EQ(query->GetRefCount(), 4);
    ZozQuery::InternalFilter* filter = query->GetFilter();
    // Ref on the filter raises the count of the query, so whoever holds the filter keeps the query
    // alive, and Unref on the filter gives that reference back.
    EXPECT_EQ(filter->Ref(), filter);
    EXPECT_EQ(query->GetRefCount(), 5);
    filter->Unref();
    EXPECT_EQ(query->GetRefCount(), 4);

    ZozCriteria::FreeGlobalCache();
    EXPECT_EQ(CriteriaCache::mCache, nullptr);
    // Dropping the cache takes the count from 4 to 2: its class entry and its key in the not-map
    // each gave up one reference.
    EXPECT_EQ(query->GetRefCount(), 2); // ours and the negation's operand
    EXPECT_EQ(Accepts(a), "110000");
    EXPECT_EQ(Accepts(notA), "001111");

    // The next maker builds a fresh cache with new queries.
    ZozCriteria again = ZozCriteria::ObjectType(mC);
    EXPECT_NE(CriteriaCache::mCache, nullptr);
    // The old query is still held by a, so its address cannot have been reused and differing
    // pointers really mean another query.
    EXPECT_NE(again.GetQuery(), query);
    EXPECT_TRUE(again.GetQuery()->IsEqual(query));
}

TEST_F(Criteria, EmptyCriteriaCopyAssignAndCombineSafely)
{
    ZozCriteria empty;
    ZozCriteria copy = empty;
    EXPECT_EQ(copy.GetQuery(), nullptr);
    // Gives copy a query first, so that the next assignment has something to release and does not
    // just put empty over empty.
    copy = ZozCriteria::IsProperty();
    copy = empty;
    EXPECT_EQ(copy.GetQuery(), nullptr);
    // An empty operand on either side makes the whole result empty. It is not treated as accepting
    // or refusing everything.
    EXPECT_EQ((empty && ZozCriteria::IsProperty()).GetQuery(), nullptr);
    EXPECT_EQ((ZozCriteria::IsProperty() || empty).GetQuery(), nullptr);
    EXPECT_EQ((!empty).GetQuery(), nullptr);
}

TEST_F(Criteria, RepeatedMakersAllocateNothingAndTheCacheReturnsEverything)
{
    // Starts without a cache, so that what the makers need is allocated, and later released,
    // inside the counted stretch.
    ZozCriteria::FreeGlobalCache();
    zudavi_test::ScopedCountingAllocator counting;
    {
        // The inner block ends the lives of these criteria before the live count is read.
        // Otherwise their queries would still count as live.
        ZozCriteria a = ZozCriteria::ObjectType(mC);
        ZozCriteria both = a && ZozCriteria::IsProperty();
        ZozCriteria either = a || !ZozCriteria::ObjectTypeStrict(mD);
        // By now each query that the loop asks for is in the cache, so any further allocation
        // would mean that a lookup builds something before it finds the entry.
        int made = counting.Mallocs();
        for (int i = 0; i < 3; ++i) {
            ZozCriteria again = ZozCriteria::ObjectType(mC) && ZozCriteria::IsProperty();
            ZozCriteria other = ZozCriteria::ObjectType(mC) || !ZozCriteria::ObjectTypeStrict(mD);
            EXPECT_EQ(again.GetQuery(), both.GetQuery());
            EXPECT_EQ(other.GetQuery(), either.GetQuery());
        }
        EXPECT_EQ(counting.Mallocs(), made);
        // Runs while the criteria still hold their queries. The cache gives up its references here
        // and the criteria release the remaining ones at the closing brace.
        ZozCriteria::FreeGlobalCache();
    }
    EXPECT_EQ(counting.Live(), 0);
}

// Fails the allocation after the given number of successful ones; -1 never fails.
int gAllocationsBeforeFailure = -1;

// With the counter at 2, two calls succeed and bring it to 0, and the third returns null. It stays
// at 0, so later calls fail too until the test resets it. At -1 neither test applies and the call
// goes straight to malloc.
void* FailingMalloc(size_t size)
{
    if (gAllocationsBeforeFailure == 0)
        return nullptr;
    if (gAllocationsBeforeFailure > 0)
        --gAllocationsBeforeFailure;
    return std::malloc(size);
}

TEST_F(Criteria, AFailedInsertionReleasesTheNewQuery)
{
    ZozCriteria::FreeGlobalCache();
    // Both operands are made before the failing handler goes in, so only the maker under test can
    // run out of memory.
    ZozCriteria a = ZozCriteria::ObjectType(mC);
    ZozCriteria b = ZozCriteria::IsProperty();
    struct Case
    {
        const char* mName;
        std::function<ZozCriteria()> mMake;
        const char* mExpected;
    };
    // The expected strings follow from a giving 110000 and b giving 000101. The row for b && a has
    // to insert a new query even though a && b is cached by then, because the order of the
    // operands is part of the key.
    const Case kCases[] = {
        {"ObjectType(D)", [&] { return ZozCriteria::ObjectType(mD); }, "010000"},
        {"ObjectTypeStrict(D)", [&] { return ZozCriteria::ObjectTypeStrict(mD); }, "010000"},
        {"a && b", [&] { return a && b; }, "000000"},
        {"a || b", [&] { return a || b; }, "110101"},
        {"b && a", [&] { return b && a; }, "000000"},
        {"!a", [&] { return !a; }, "001111"},
    };
    for (const Case& c : kCases) {
        // Lets 0, then 1, then 2 allocations succeed, so each allocation inside the maker fails
        // once in turn. The first attempt that goes through ends the loop.
        for (int allowed = 0;; ++allowed) {
            // Taken anew for each attempt, since a row that succeeds leaves queries in the cache
            // that hold references on a and b.
            int aRefs = a.GetQuery()->GetRefCount();
            int bRefs = b.GetQuery()->GetRefCount();
            ZozMallocProc previous = ZozGetMallocHandler();
            gAllocationsBeforeFailure = allowed;
            ZozSetMallocHandler(&FailingMalloc);
            ZozCriteria made;
            bool failed = false;
            try {
                made = c.mMake();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            // Put back before any check runs, so the checks and the next baseline are not
            // themselves struck by failing allocations.
            ZozSetMallocHandler(previous);
            gAllocationsBeforeFailure = -1;
            if (!failed) {
                // Also shows that the failed attempts left the cache usable: the same maker now
                // succeeds and its query answers correctly.
                EXPECT_EQ(Accepts(made), c.mExpected) << c.mName;
                break;
            }
            // Nothing half-made keeps an operand alive.
            EXPECT_EQ(a.GetQuery()->GetRefCount(), aRefs) << c.mName << " failing after " << allowed;
            EXPECT_EQ(b.GetQuery()->GetRefCount(), bRefs) << c.mName << " failing after " << allowed;
            // Stops a maker that fails however many allocations it is granted; without a bound the
            // loop would not end.
            ASSERT_LT(allowed, 10) << c.mName;
        }
    }
    // What was cached before the failures still answers, and the results are shared from now on.
    EXPECT_EQ((a && b).GetQuery(), (a && b).GetQuery());
    EXPECT_EQ(ZozCriteria::ObjectType(mC).GetQuery(), a.GetQuery());
}

TEST_F(Criteria, FiltersSelectConnectionsAndMatchEqualQueries)
{
    // c, d, e and Value connected as sources of a fourth object's root.
    FakeObject holder;
    MakeObject(holder, mE);
    for (const ZozPropertyHandle& source : {mCObject.mRoot, mDObject.mRoot, mEObject.mRoot, mValue})
        ASSERT_TRUE(holder.mRoot.ConnectSrc(source, ZozConnection::eNone));

    struct Case
    {
        ZozCriteria mCriteria;
        int mCount;
        int mFirstSource; // index into the sources above
    };
    const ZozPropertyHandle sources[] = {mCObject.mRoot, mDObject.mRoot, mEObject.mRoot, mValue};
    // Of the sources c, d, e and Value, the row ObjectType(ZozObject) && !ObjectType(C) drops
    // Value as no object and c and d as C, so one is left, at index 2.
    const Case kCases[] = {
        {ZozCriteria::ObjectType(mObject), 3, 0},
        {ZozCriteria::ObjectType(mC), 2, 0},
        {ZozCriteria::ObjectTypeStrict(mD), 1, 1},
        {ZozCriteria::IsProperty(), 1, 3},
        {ZozCriteria::ObjectType(mObject) && !ZozCriteria::ObjectType(mC), 1, 2},
        {ZozCriteria::ObjectType(mE) || ZozCriteria::IsProperty(), 2, 2},
    };
    for (const Case& c : kCases) {
        ZozConnectionPointFilter* filter = c.mCriteria.GetQuery()->GetFilter();
        EXPECT_EQ(holder.mRoot.GetSrcCount(filter), c.mCount);
        // The index counts only the admitted sources: for ObjectTypeStrict(D), entry 0 is d, which
        // stands at index 1 of the whole list.
        EXPECT_TRUE(holder.mRoot.GetSrc(filter, 0) == sources[c.mFirstSource]);
    }
    // Without a filter all four sources count.
    EXPECT_EQ(holder.mRoot.GetSrcCount(nullptr), 4);

    // A criteria built after the cache was dropped is another query, but it is equal and finds the same view.
    ZozCriteria::FreeGlobalCache();
    ZozCriteria fresh = ZozCriteria::ObjectType(mC);
    EXPECT_EQ(holder.mRoot.GetSrcCount(fresh.GetQuery()->GetFilter()), 2);
    // The array still holds the query made before the cache was dropped, so the old and the new
    // filter can be compared side by side.
    EXPECT_TRUE(fresh.GetQuery()->GetFilter()->IsEqual(kCases[1].mCriteria.GetQuery()->GetFilter()));

    ImpostorFilter impostor;
    EXPECT_FALSE(fresh.GetQuery()->GetFilter()->IsEqual(&impostor));
    EXPECT_FALSE(fresh.GetQuery()->GetFilter()->IsEqual(nullptr));
    ZozConnectionPoint bare;
    // The query itself accepts a handle without a page, but the filter refuses a point that has no
    // property to ask about.
    EXPECT_FALSE(ZozCriteria::IsProperty().GetQuery()->GetFilter()->IsValid(&bare)); // belongs to no property
    holder.mRoot.Destroy();
}

// Refuses every connection whatever its query says: a filter derived from a query's own must be asked itself.
class RefusingFilter : public ZozQuery::InternalFilter
{
public:
    using InternalFilter::InternalFilter;
    // Only the answer per connection changes; the id and the query are inherited. A shortcut that
    // recognised the filter by its id and asked the query instead would admit entries that this
    // one refuses.
    bool IsValidConnection(ZozConnectionPoint*, ZozConnection::EType) const override { return false; }
};

ZozConnectionPoint* PointOf(const ZozPropertyHandle& property)
{
    // The handle must have a page, since the page is used without a check.
    return property.GetPage()->GetOwnPoint(property.GetId(), nullptr);
}

// The peers of point's sources that filter admits, asked one entry at a time.
std::vector<ZozConnectionPoint*> AdmittedOneByOne(const ZozConnectionPoint* point, ZozConnectionPointFilter* filter)
{
    // Serves as the yardstick for the faster ways of reading. Peers keep the order of the list, so
    // results can be compared element by element and not just by number.
    std::vector<ZozConnectionPoint*> peers;
    const ZozConnectionArray& list = point->GetConnectionList().mSources;
    for (int i = 0; i < list.GetCount(); ++i)
        if (filter->IsValidConnection(list[i].mPoint, list[i].mType))
            peers.push_back(list[i].mPoint);
    return peers;
}

std::vector<ZozConnectionPoint*> SourcesOf(const ZozConnectionPoint* point)
{
    // Applies no filter of its own. Given a view, it returns what the view was filled with.
    std::vector<ZozConnectionPoint*> peers;
    const ZozConnectionArray& list = point->GetConnectionList().mSources;
    for (int i = 0; i < list.GetCount(); ++i)
        peers.push_back(list[i].mPoint);
    return peers;
}

// Lists longer than a run and shorter than one, of roots of every class (some turned into another class at run
// time, some without an owner), plain properties and a point of no property, with entries taken out: a view
// filled from such a list, and a count or fetch that reads it in place, hold what asking entry by entry admits.
TEST_F(Criteria, FilledViewsHoldWhatEachEntryIsAdmittedFor)
{
    const ZozClassId* classes[] = {&mObject, &mC, &mD, &mE};
    // Held through pointers because the pages refer to the objects by address, and a growing
    // vector of plain objects would move them.
    std::vector<std::unique_ptr<FakeObject>> objects;
    std::vector<ZozPropertyHandle> sources;
    for (int i = 0; i < 90; ++i) {
        objects.push_back(std::make_unique<FakeObject>());
        FakeObject& object = *objects.back();
        MakeObject(object, *classes[i % 4]);
        if (i % 7 == 3)
            object.SetRuntimeClassId(i % 2 ? mD : mE);
        if (i % 11 == 5)
            object.mRoot.SetPageDataPtr(nullptr);
        // The patterns overlap on purpose of the mix: i = 5 is a root without an owner, i = 7 a
        // plain property, and i = 27 a property on a page without an owner.
        sources.push_back(i % 5 == 2 ? object.mRoot.Add("Value", mDouble) : object.mRoot);
    }
    ZozConnectionPoint bare;
    CountingQuery* counting = new CountingQuery(true);
    ZozCriteria asked(counting);
    ZozCriteria kCriteria[] = {
        ZozCriteria::ObjectType(mObject),
        ZozCriteria::ObjectType(mC),
        ZozCriteria::ObjectTypeStrict(mD),
        ZozCriteria::IsProperty(),
        !ZozCriteria::ObjectType(mC),
        ZozCriteria::ObjectType(mE) || ZozCriteria::IsProperty(),
        ZozCriteria::ObjectType(mObject) && ZozCriteria::ObjectTypeStrict(mD),
        !(ZozCriteria::ObjectTypeStrict(mE) || ZozCriteria::ObjectType(ZozClassId())),
        asked && ZozCriteria::ObjectType(mC),
        ZozCriteria::IsProperty() || asked,
    };
    // Over a query none of the above equals, so its view is its own.
    ZozCriteria refused(ZozQueryClassId::Create(mD));
    // Built over the query that refused holds. Being declared later, the filter is destroyed first
    // and the query outlives it.
    RefusingFilter refusing(refused.GetQuery());

    // The list read below is shorter or longer than these numbers, as bare adds one entry and the
    // removals take some out. For 33 sources it is 33 + 1 - 4 = 30, for 90 it is 90 + 1 - 10 = 81,
    // and for 1 it is 2.
    for (int length : {1, 8, 31, 32, 33, 90}) {
        FakeObject holder;
        MakeObject(holder, mE);
        for (int i = 0; i < length; ++i) {
            ASSERT_TRUE(holder.mRoot.ConnectSrc(sources[i], ZozConnection::eNone));
            // Places the point without a property in the middle of the list, so that admitted
            // entries can stand on both sides of it.
            if (i == length / 2)
                ASSERT_TRUE(PointOf(holder.mRoot)->ConnectSrc(&bare, ZozConnection::eNone));
        }
        ZozConnectionPoint* point = PointOf(holder.mRoot);
        // Removes sources 2, 11, 20 and so on after everything is connected, so the lists are also
        // read after entries have gone from within.
        for (int i = 2; i < length; i += 9)
            ASSERT_TRUE(holder.mRoot.DisconnectSrc(sources[i]));
        for (const ZozCriteria& criteria : kCriteria) {
            ZozConnectionPointFilter* filter = criteria.GetQuery()->GetFilter();
            const std::vector<ZozConnectionPoint*> expected = AdmittedOneByOne(point, filter);
            // Read in place (a short list under a steady filter) or through a view made now.
            ASSERT_EQ(point->GetFilteredSrcCount(filter), int(expected.size())) << length;
            // Runs one index past the last admitted entry, where the fetch has to return null.
            for (int i = 0; i <= int(expected.size()); ++i)
                EXPECT_EQ(point->GetFilteredSrc(filter, i), i < int(expected.size()) ? expected[i] : nullptr)
                    << length << " @" << i;
            // Comes after the count and the fetches, because this call makes the view if there is
            // none and would take away the chance to read the list in place.
            EXPECT_EQ(SourcesOf(point->SubConnectGetOrCreate(filter)), expected) << length;
        }
        // A filter that is not the query's own is asked for every entry, its answer standing.
        EXPECT_TRUE(SourcesOf(point->SubConnectGetOrCreate(&refusing)).empty()) << length;
        holder.mRoot.Destroy();
    }

    // A query of the caller's own is asked once per property entry as the view is filled, never in a batch.
    FakeObject holder;
    MakeObject(holder, mE);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(holder.mRoot.ConnectSrc(sources[i], ZozConnection::eNone));
    // The loop above has already asked this query through the joined criteria, so the count has to
    // start again.
    counting->mCalls = 0;
    ZozConnectionPoint* view = PointOf(holder.mRoot)->SubConnectGetOrCreate(asked.GetQuery()->GetFilter());
    // This list has no bare point in it, so 40 sources mean exactly 40 questions, and as the query
    // answers true the view holds all 40.
    EXPECT_EQ(counting->mCalls, 40);
    EXPECT_EQ(view->GetSrcCount(), 40);
    holder.mRoot.Destroy();
    for (auto& object : objects)
        object->mRoot.Destroy();
}

// The last manager releases the classes and the cache; the next one registers again. A criteria kept across
// (in a static, say) must neither read freed memory nor stop matching the class it was made for.
TEST_F(Criteria, CriteriaKeptAcrossManagerGenerationsKeepWorking)
{
    ZozClassRegistry first;
    ZozClassId root = first.RegisterClass("ZozObject", ZozClassId(), nullptr, "Object", nullptr);
    ZozClassId node = first.RegisterClass("ZozNode", root, nullptr, "Model", nullptr);
    // Joined from two class tests and a negation, so several queries, each made for a class of the
    // first registry, have to survive the release below.
    ZozCriteria kept = ZozCriteria::ObjectType(node) && !ZozCriteria::ObjectTypeStrict(root);
    FakeObject object;
    MakeObject(object, node);
    EXPECT_TRUE(kept.GetQuery()->IsValid(object.mRoot));
    object.mRoot.Destroy();
    // The page of the object is already destroyed. From here on only kept still holds queries made
    // for the first registry's classes.
    ZozClassRegistry::ReleaseAllClasses();
    ZozCriteria::FreeGlobalCache();

    ZozClassRegistry second;
    ZozClassId root2 = second.RegisterClass("ZozObject", ZozClassId(), nullptr, "Object", nullptr);
    ZozClassId node2 = second.RegisterClass("ZozNode", root2, nullptr, "Model", nullptr);
    // A sibling of the node class, which shows that kept still tells classes apart and has not
    // come to accept whatever derives from the root.
    ZozClassId mesh2 = second.RegisterClass("ZozMesh", root2, nullptr, "Geometry", nullptr);
    FakeObject node2Object, meshObject;
    MakeObject(node2Object, node2);
    MakeObject(meshObject, mesh2);
    EXPECT_TRUE(kept.GetQuery()->IsValid(node2Object.mRoot));
    EXPECT_FALSE(kept.GetQuery()->IsValid(meshObject.mRoot));
    // Equality has to hold down to the nested operands, between queries made for ids from
    // different registries.
    EXPECT_TRUE(
        kept.GetQuery()->IsEqual((ZozCriteria::ObjectType(node2) && !ZozCriteria::ObjectTypeStrict(root2)).GetQuery()));
    node2Object.mRoot.Destroy();
    meshObject.mRoot.Destroy();
    // Happens before kept goes out of scope, so its queries are also released after the classes of
    // both registries are gone.
    ZozClassRegistry::ReleaseAllClasses();
}

} // namespace
