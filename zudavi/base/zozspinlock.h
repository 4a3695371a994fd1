#pragma once
// A busy-waiting lock for very short critical sections. Not recursive: the
// holder must not acquire it again before releasing it.

#include <cstdint>

namespace zudavi {

class ZozSpinLock
{
public:
    ZozSpinLock() : mFlag(0) {}
    ZozSpinLock(const ZozSpinLock&) = delete;
    ZozSpinLock& operator=(const ZozSpinLock&) = delete;

    // Yields the processor between tries.
    void Acquire();
    void Release();

private:
    volatile int64_t mFlag; // 0 free, non-zero held
};

} // namespace zudavi
