/*
 * Runs the initialize() of registered objects in an order worked out from their dependencies, and
 * finalize() in the reverse order. A single registry holds the objects, the dependency pairs and a
 * flag that makes a second initializeAll() fail until a reset. Dependencies have to be recorded
 * before initializeAll(), which turns them into weights and sorts by them.
 */
#include "components/aw/Base/Utility/initializer.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace awUtil {

namespace {

struct Registry
{
    std::vector<Initializer*> initializers;
    std::vector<std::pair<Initializer*, Initializer*>> dependencies;
    bool initialized = false;
};

// Built on the first call, so static constructors in other translation units can already use it.
Registry& registry()
{
    static Registry sRegistry;
    return sRegistry;
}

// A walk that has gone on this long can only be caught in a cycle of dependencies.
constexpr size_t kMaxWalk = 1u << 20;

} // namespace

void Initializer::dependsOn(Initializer* other)
{
    registry().dependencies.emplace_back(this, other);
}

Error Initializer::initializeAll()
{
    Registry& r = registry();
    if (r.initialized)
        return Error(1, "Initializer::initializeAll() already called");
    r.initialized = true;
    // If A depends on B and B on C, the walk ends with weights A 1, B 2, C 3, so C runs first.
    if (!r.dependencies.empty()) {
        // Each initializer's weight is the number of dependency paths that reach it, itself included.
        std::deque<Initializer*> queue(r.initializers.begin(), r.initializers.end());
        size_t steps = 0;
        while (!queue.empty()) {
            if (++steps > kMaxWalk)
                return Error(2, "Initializer dependencies form a cycle");
            Initializer* front = queue.front();
            queue.pop_front();
            ++front->mWeight;
            for (const auto& d : r.dependencies)
                if (d.first == front)
                    queue.push_back(d.second);
        }
    }
    // Equal weights keep their registration order.
    std::stable_sort(r.initializers.begin(), r.initializers.end(),
                     [](const Initializer* a, const Initializer* b) { return a->mWeight > b->mWeight; });
    for (Initializer* i : r.initializers) {
        // The first failure ends the run; the flag stays set.
        Error e = i->initialize();
        if (e.code() != 0)
            return e;
    }
    return Error();
}

void Initializer::finalizeAll()
{
    Registry& r = registry();
    if (!r.initialized || r.initializers.empty())
        return;
    for (auto it = r.initializers.rbegin(); it != r.initializers.rend(); ++it)
        (*it)->finalize();
}

void Initializer::registerForTesting(Initializer* initializer)
{
    registry().initializers.push_back(initializer);
}

void Initializer::resetForTesting()
{
    Registry& r = registry();
    r.initializers.clear();
    r.dependencies.clear();
    r.initialized = false;
}

} // namespace awUtil
