#pragma once
// The state that every manager of a process shares: the class and data-type registrations, the interned names,
// the services tables, the default manager, and what the last manager of a generation keeps for the next first
// one (data types, names, class templates, the IO settings catalogue). It is built, handed over and released
// under one process-wide lock, so a manager made in one thread never sees another thread's half-built or
// half-kept state. The lock is taken while a manager is made or destroyed and where that state is built or
// handed over outside of it; never on a path that runs per property or per connection.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zudavi {

// Recursive: a manager's construction reaches the other places that take it.
std::recursive_mutex& ZozSharedStateMutex();

typedef std::lock_guard<std::recursive_mutex> ZozSharedStateLock;

// Moves on whenever a process-wide map that threads keep answers from (the interned names, the data types) is
// emptied, replaced or added to, so that each thread's memo of that map knows when to forget.
uint64_t ZozSharedStateGeneration();
void ZozBumpSharedStateGeneration();

} // namespace zudavi
