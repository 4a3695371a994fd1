/*
 * Exercises two small utilities: error values that pair a code with a formatted message, and a set
 * of initializers run in dependency order. The initializer calls are static and share one
 * registry, so the second test resets it before registering its steps and again after the last
 * check.
 */
#include "components/aw/Base/Utility/error.h"

#include <gtest/gtest.h>

#include "components/aw/Base/Utility/initializer.h"

using awString::IString;
using awUtil::Error;

namespace {

Error withFormat(int code, const char* fmt)
{
    return Error(code, fmt, "x");
}

Error viaList(int code, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // Passing the va_list itself reaches the constructor for prepared argument lists, while
    // withFormat passes a plain argument to the variadic form.
    Error e(code, fmt, args);
    va_end(args);
    return e;
}

class Step : public awUtil::Initializer
{
public:
    explicit Step(std::vector<int>* order, int id, int code = 0) : mOrder(order), mId(id), mCode(code) {}
    Error initialize() override
    {
        mOrder->push_back(mId);
        return mCode ? Error(mCode, "%s", "failed") : Error();
    }

private:
    std::vector<int>* mOrder;
    int mId;
    int mCode;
};

} // namespace

TEST(AwError, MessagesAndEquality)
{
    EXPECT_EQ(Error().code(), 0);
    EXPECT_STREQ(Error().message(), "");
    EXPECT_STREQ(viaList(5, nullptr).message(), "");
    EXPECT_FALSE(viaList(5, "").hasMessage());
    EXPECT_EQ(viaList(5, ""), Error(5));
    EXPECT_STREQ(Error(5, "100%% of %s", "it").message(), "100% of it");
    EXPECT_STREQ(Error(5, L"%ls!", L"wide").message(), "wide!");
    EXPECT_EQ(Error(5, "%s", "a"), Error(5, IString(L"a")));
    EXPECT_NE(Error(5, "%s", "a"), Error(5));
    EXPECT_EQ(Error(5), Error(5));
    EXPECT_NE(Error(5, "%s", "a"), Error(6, "%s", "a"));
    // Code and argument match, but the texts become "x" and "[x]", so equality has to look at the
    // formatted message.
    EXPECT_NE(withFormat(5, "%s"), withFormat(5, "[%s]"));
    Error a(1, "%s", "one");
    Error b(2, "%s", "two");
    a = b;
    EXPECT_EQ(a, b);
    a.swap(b);
    EXPECT_STREQ(b.message(), "two");
}

TEST(AwInitializer, SecondRunReportsAlreadyCalled)
{
    awUtil::Initializer::resetForTesting();
    std::vector<int> order;
    Step first(&order, 1);
    Step second(&order, 2);
    Step third(&order, 3, 7);
    awUtil::Initializer::registerForTesting(&first);
    awUtil::Initializer::registerForTesting(&second);
    awUtil::Initializer::registerForTesting(&third);
    first.dependsOn(&second); // second runs before first
    third.dependsOn(&first);
    Error e = awUtil::Initializer::initializeAll();
    EXPECT_EQ(e.code(), 7);
    // first waits for second and third waits for first, so registration order 1, 2, 3 becomes 2,
    // 1, 3. The failing step records itself before returning 7.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    Error again = awUtil::Initializer::initializeAll();
    EXPECT_EQ(again.code(), 1);
    EXPECT_STREQ(again.message(), "Initializer::initializeAll() already called");
    awUtil::Initializer::resetForTesting();
}
