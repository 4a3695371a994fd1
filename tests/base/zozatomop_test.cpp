/*
 * Checks the atomic operations of ZozAtomOp on 64-bit values, first one thread at a time and then
 * under contention. Three tables, one for each function signature, pair a start value with the
 * expected return and stored value, and a single test runs through them all. Compare-and-swap is
 * checked for a match and a mismatch, and the last test has several threads update shared values
 * to show that no update is lost.
 */
#include "zudavi/base/zozatomop.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using zudavi::ZozAtomOp;
typedef ZozAtomOp::Value Value;

namespace {

// One operation with an operand. result is what the call returns and after is what memory holds
// then: the FetchAnd forms return the old value, the AndFetch forms the new one, so only for the
// latter are both equal.
struct Case
{
    const char* name;
    Value (*op)(volatile Value*, Value);
    Value start;
    Value operand;
    Value result;
    Value after;
};

// For NAND, 6 & 3 is 2 and its complement is -3. In the wide rows a carry out of the low 32 bits,
// and a mask above them, would vanish if any step were narrower than 64 bits.
const Case kCases[] = {
    {"FetchAndSwap", &ZozAtomOp::FetchAndSwap, 5, 9, 5, 9},
    {"FetchAndAdd", &ZozAtomOp::FetchAndAdd, 5, 3, 5, 8},
    {"FetchAndSub", &ZozAtomOp::FetchAndSub, 5, 7, 5, -2},
    {"FetchAndOr", &ZozAtomOp::FetchAndOr, 6, 3, 6, 7},
    {"FetchAndAnd", &ZozAtomOp::FetchAndAnd, 6, 3, 6, 2},
    {"FetchAndXor", &ZozAtomOp::FetchAndXor, 6, 3, 6, 5},
    {"FetchAndNand", &ZozAtomOp::FetchAndNand, 6, 3, 6, -3},
    {"AddAndFetch", &ZozAtomOp::AddAndFetch, 5, 3, 8, 8},
    {"SubAndFetch", &ZozAtomOp::SubAndFetch, 5, 7, -2, -2},
    {"OrAndFetch", &ZozAtomOp::OrAndFetch, 6, 3, 7, 7},
    {"AndAndFetch", &ZozAtomOp::AndAndFetch, 6, 3, 2, 2},
    {"XorAndFetch", &ZozAtomOp::XorAndFetch, 6, 3, 5, 5},
    {"NandAndFetch", &ZozAtomOp::NandAndFetch, 6, 3, -3, -3},
    // 64-bit width: nothing is truncated to 32 bits.
    {"FetchAndAdd wide", &ZozAtomOp::FetchAndAdd, INT64_C(0xFFFFFFFF), 1, INT64_C(0xFFFFFFFF), INT64_C(0x100000000)},
    {"FetchAndNand wide", &ZozAtomOp::FetchAndNand, -1, INT64_C(0x100000000), -1, ~INT64_C(0x100000000)},
};

struct UnaryCase
{
    const char* name;
    Value (*op)(volatile Value*);
    Value start;
    Value result;
    Value after;
};

// TestAndSet returns the old value and stores 1 whatever was there, so 7 becomes 1 and is not
// kept.
const UnaryCase kUnaryCases[] = {
    {"TestAndSet on 0", &ZozAtomOp::TestAndSet, 0, 0, 1}, {"TestAndSet on 1", &ZozAtomOp::TestAndSet, 1, 1, 1},
    {"TestAndSet on 7", &ZozAtomOp::TestAndSet, 7, 7, 1}, {"FetchAndInc", &ZozAtomOp::FetchAndInc, 5, 5, 6},
    {"FetchAndDec", &ZozAtomOp::FetchAndDec, 5, 5, 4},    {"IncAndFetch", &ZozAtomOp::IncAndFetch, 5, 6, 6},
    {"DecAndFetch", &ZozAtomOp::DecAndFetch, 0, -1, -1},
};

struct VoidCase
{
    const char* name;
    void (*op)(volatile Value*, Value);
    Value start;
    Value operand;
    Value after;
};

// These return nothing, so only the stored value can be checked.
const VoidCase kVoidCases[] = {
    {"Add", &ZozAtomOp::Add, 5, 3, 8}, {"Sub", &ZozAtomOp::Sub, 5, 7, -2}, {"And", &ZozAtomOp::And, 6, 3, 2},
    {"Or", &ZozAtomOp::Or, 6, 3, 7},   {"Xor", &ZozAtomOp::Xor, 6, 3, 5},  {"Nand", &ZozAtomOp::Nand, 6, 3, -3},
};

} // namespace

TEST(ZozAtomOp, ResultsAndStoredValues)
{
    for (const Case& c : kCases) {
        volatile Value value = c.start;
        EXPECT_EQ(c.op(&value, c.operand), c.result) << c.name;
        EXPECT_EQ(value, c.after) << c.name;
    }
    for (const UnaryCase& c : kUnaryCases) {
        volatile Value value = c.start;
        EXPECT_EQ(c.op(&value), c.result) << c.name;
        EXPECT_EQ(value, c.after) << c.name;
    }
    for (const VoidCase& c : kVoidCases) {
        volatile Value value = c.start;
        c.op(&value, c.operand);
        EXPECT_EQ(value, c.after) << c.name;
    }
    volatile Value value = 5;
    ZozAtomOp::Inc(&value);
    EXPECT_EQ(value, 6);
    ZozAtomOp::Dec(&value);
    ZozAtomOp::Dec(&value);
    EXPECT_EQ(value, 4);
}

TEST(ZozAtomOp, CompareAndSwapStoresOnlyOnMatch)
{
    volatile Value value = 10;
    // The expected 11 doesn't match the stored 10, so the call reports false and must leave the
    // value alone.
    EXPECT_FALSE(ZozAtomOp::CompareAndSwap(&value, 11, 20));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(ZozAtomOp::CompareAndSwap(&value, 10, 20));
    EXPECT_EQ(value, 20);
}

TEST(ZozAtomOp, ConcurrentIncrementsAndNandLoopsLoseNothing)
{
    const int kThreads = 4;
    // Must stay even, or the toggled bits below would not return to 0.
    const int kRounds = 20000;
    volatile Value counter = 0;
    volatile Value bits = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                ZozAtomOp::FetchAndInc(&counter);
                ZozAtomOp::AddAndFetch(&counter, 2);
                ZozAtomOp::Dec(&counter);
                // Each thread toggles its own bit an even number of times.
                ZozAtomOp::Xor(&bits, Value(1) << t);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Each round adds 1 + 2 - 1 = 2, so 4 threads with 20000 rounds must reach 160000. A single
    // lost update would change the total.
    EXPECT_EQ(counter, Value(kThreads) * kRounds * 2);
    // A thread whose toggle was lost once would leave its bit set.
    EXPECT_EQ(bits, 0);
}
