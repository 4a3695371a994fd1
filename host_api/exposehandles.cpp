#include "host_api/exposehandles.h"

#include <mutex>
#include <unordered_map>

namespace {

struct LiveHandles
{
    std::mutex mLock;
    std::unordered_map<const void*, unsigned> mKinds;
};

// Never destroyed: the handles that stand for null are static objects whose destructors run at exit, in any
// order with this table's.
LiveHandles& Table() noexcept
{
    static LiveHandles* sTable = new LiveHandles;
    return *sTable;
}

} // namespace

void ExposeHandles::Add(const void* handle, unsigned kinds) noexcept
{
    if (!handle)
        return;
    LiveHandles& table = Table();
    std::lock_guard<std::mutex> lock(table.mLock);
    // Without room for the entry the handle is simply not trusted: its calls answer as for null.
    try {
        table.mKinds[handle] = kinds;
    } catch (...) {
    }
}

void ExposeHandles::Remove(const void* handle) noexcept
{
    if (!handle)
        return;
    LiveHandles& table = Table();
    std::lock_guard<std::mutex> lock(table.mLock);
    table.mKinds.erase(handle);
}

bool ExposeHandles::Is(const void* handle, unsigned kind) noexcept
{
    if (!handle)
        return false;
    LiveHandles& table = Table();
    std::lock_guard<std::mutex> lock(table.mLock);
    auto found = table.mKinds.find(handle);
    return found != table.mKinds.end() && (found->second & kind) == kind;
}

int ExposeHandles::GetCount() noexcept
{
    LiveHandles& table = Table();
    std::lock_guard<std::mutex> lock(table.mLock);
    return int(table.mKinds.size());
}
