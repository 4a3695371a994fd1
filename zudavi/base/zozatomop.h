/*
 * Wraps the compiler's __atomic builtins as static functions that work on an integer the caller
 * owns. The name tells what comes back: FetchAnd forms return the old value, AndFetch forms the
 * new one, and the short names nothing. CompareAndSwap is the one conditional store, and a retry
 * loop around it can build updates not offered here.
 */
#pragma once
// Atomic read-modify-write operations on a signed 64-bit integer. Every
// operation is a single sequentially consistent atomic step.

#include <cstdint>

namespace zudavi {

class ZozAtomOp
{
public:
    typedef int64_t Value;

    // Stores 1; the value before.
    static Value TestAndSet(volatile Value* p) { return __atomic_exchange_n(p, Value(1), __ATOMIC_SEQ_CST); }
    // Stores desired when the value equals expected; true when it stored.
    static bool CompareAndSwap(volatile Value* p, Value expected, Value desired)
    {
        // The builtin writes the value it found into expected, which is a local copy, so after
        // false the caller must read the value again before retrying. The first false asks for the
        // strong form, which does not fail spuriously.
        return __atomic_compare_exchange_n(p, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    static Value FetchAndSwap(volatile Value* p, Value v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }

    // The value before the change.
    static Value FetchAndInc(volatile Value* p) { return __atomic_fetch_add(p, Value(1), __ATOMIC_SEQ_CST); }
    // A return of 1 means this call brought the value to 0.
    static Value FetchAndDec(volatile Value* p) { return __atomic_fetch_sub(p, Value(1), __ATOMIC_SEQ_CST); }
    // Overflow wraps around in two's complement.
    static Value FetchAndAdd(volatile Value* p, Value v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
    static Value FetchAndSub(volatile Value* p, Value v) { return __atomic_fetch_sub(p, v, __ATOMIC_SEQ_CST); }
    static Value FetchAndOr(volatile Value* p, Value v) { return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST); }
    // v names the bits to keep: with v = ~4, 7 becomes 3 and 7 is returned.
    static Value FetchAndAnd(volatile Value* p, Value v) { return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST); }
    static Value FetchAndXor(volatile Value* p, Value v) { return __atomic_fetch_xor(p, v, __ATOMIC_SEQ_CST); }
    // The value becomes ~(value & v).
    static Value FetchAndNand(volatile Value* p, Value v) { return __atomic_fetch_nand(p, v, __ATOMIC_SEQ_CST); }

    // The value after the change.
    static Value IncAndFetch(volatile Value* p) { return __atomic_add_fetch(p, Value(1), __ATOMIC_SEQ_CST); }
    // When threads count down to zero, just the last one gets 0.
    static Value DecAndFetch(volatile Value* p) { return __atomic_sub_fetch(p, Value(1), __ATOMIC_SEQ_CST); }
    static Value AddAndFetch(volatile Value* p, Value v) { return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST); }
    static Value SubAndFetch(volatile Value* p, Value v) { return __atomic_sub_fetch(p, v, __ATOMIC_SEQ_CST); }
    static Value OrAndFetch(volatile Value* p, Value v) { return __atomic_or_fetch(p, v, __ATOMIC_SEQ_CST); }
    static Value AndAndFetch(volatile Value* p, Value v) { return __atomic_and_fetch(p, v, __ATOMIC_SEQ_CST); }
    static Value XorAndFetch(volatile Value* p, Value v) { return __atomic_xor_fetch(p, v, __ATOMIC_SEQ_CST); }
    // With value 6 and v = 3, 6 & 3 is 2 and the result is ~2 = -3.
    static Value NandAndFetch(volatile Value* p, Value v) { return __atomic_nand_fetch(p, v, __ATOMIC_SEQ_CST); }

    // For callers that need no result: a separate read afterwards may already include another
    // thread's change.
    static void Inc(volatile Value* p) { __atomic_add_fetch(p, Value(1), __ATOMIC_SEQ_CST); }
    static void Dec(volatile Value* p) { __atomic_sub_fetch(p, Value(1), __ATOMIC_SEQ_CST); }
    static void Add(volatile Value* p, Value v) { __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST); }
    static void Sub(volatile Value* p, Value v) { __atomic_sub_fetch(p, v, __ATOMIC_SEQ_CST); }
    static void And(volatile Value* p, Value v) { __atomic_and_fetch(p, v, __ATOMIC_SEQ_CST); }
    static void Or(volatile Value* p, Value v) { __atomic_or_fetch(p, v, __ATOMIC_SEQ_CST); }
    static void Xor(volatile Value* p, Value v) { __atomic_xor_fetch(p, v, __ATOMIC_SEQ_CST); }
    static void Nand(volatile Value* p, Value v) { __atomic_nand_fetch(p, v, __ATOMIC_SEQ_CST); }
};

} // namespace zudavi
