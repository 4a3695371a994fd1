/*
 * Checks that type ids are handed out from 2 upwards as types or names are first asked for, and
 * that an event type and its name share one id.
 */
#include "zudavi/objects/zozevent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace zudavi;

namespace {

struct ZozTestEventA : ZozEvent<ZozTestEventA>
{
    static constexpr const char* sEventName = "ZozTestEventA";
};
struct ZozTestEventB : ZozEvent<ZozTestEventB>
{
    static constexpr const char* sEventName = "ZozTestEventB";
};
struct ZozTestEventC : ZozEvent<ZozTestEventC>
{
    static constexpr const char* sEventName = "ZozTestEventC";
};

// B is asked for first and gets 2, A gets 3, the bare name of C gets 4 and the type C then finds
// that same 4. Asking again gives the old id.
bool IdsFollowFirstUse()
{
    ZozTestEventB b;
    int idB = b.GetTypeId();
    int idA = ZozTestEventA::GetClassTypeId();
    int idName = ZozEventBase::GetStaticTypeId("ZozTestEventC");
    int idC = ZozTestEventC().GetTypeId();
    int idNew = ZozEventBase::GetStaticTypeId("ZozSomethingElse");
    return idB == 2 && idA == 3 && idName == 4 && idC == 4 && idNew == 5 && b.GetTypeId() == 2 &&
           ZozEventBase::GetStaticTypeId("ZozTestEventA") == 3 && std::strcmp(b.GetEventName(), "ZozTestEventB") == 0;
}

} // namespace

// Runs in a freshly started copy of the test program, whatever ran before in this one.
TEST(ZozEventTypeIdDeathTest, IdsStartAtTwoInFirstUseOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the result, as an expectation failing in the child process would not
    // reach this one.
    EXPECT_EXIT(std::exit(IdsFollowFirstUse() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}
