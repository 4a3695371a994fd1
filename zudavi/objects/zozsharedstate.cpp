#include "zudavi/objects/zozsharedstate.h"

namespace zudavi {

namespace {

std::atomic<uint64_t> gsSharedStateGeneration{1};

} // namespace

std::recursive_mutex& ZozSharedStateMutex()
{
    // Never destroyed with the statics: a manager may still go after them.
    static std::recursive_mutex* sMutex = new std::recursive_mutex;
    return *sMutex;
}

uint64_t ZozSharedStateGeneration()
{
    return gsSharedStateGeneration.load(std::memory_order_acquire);
}

void ZozBumpSharedStateGeneration()
{
    gsSharedStateGeneration.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace zudavi
