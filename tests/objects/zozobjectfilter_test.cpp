/*
 * Calls Match and NotMatch through a base reference, with null and with a non-null pointer, and
 * expects opposite answers from a filter that accepts null alone.
 */
#include <gtest/gtest.h>

#include "zudavi/objects/zozobjectfilter.h"

using namespace zudavi;

namespace {

class AcceptsNull : public ZozObjectFilter
{
public:
    bool Match(const ZozObject* object) const override { return object == nullptr; }
};

} // namespace

TEST(ZozObjectFilter, NotMatchIsTheNegation)
{
    AcceptsNull filter;
    const ZozObjectFilter& base = filter;
    EXPECT_TRUE(base.Match(nullptr));
    EXPECT_FALSE(base.NotMatch(nullptr));
    const ZozObject* some = reinterpret_cast<const ZozObject*>(&filter);
    EXPECT_FALSE(base.Match(some));
    EXPECT_TRUE(base.NotMatch(some));
}
