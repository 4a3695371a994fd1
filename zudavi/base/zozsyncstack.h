#pragma once
// An intrusive stack whose every change runs under a spin flag. The items
// belong to the caller and are linked through their first field.

#include <cstdint>

namespace zudavi {

class ZozSyncStack
{
public:
    struct Item
    {
        Item* mNext;
    };

    ZozSyncStack() : mFlag(0), mTop(nullptr) {}
    ZozSyncStack(const ZozSyncStack&) = delete;
    ZozSyncStack& operator=(const ZozSyncStack&) = delete;

    void Push(Item* item);
    // The top item, or null when the stack is empty.
    Item* Pop();

private:
    void Lock();
    void Unlock();

    volatile int64_t mFlag;
    Item* volatile mTop;
};

} // namespace zudavi
