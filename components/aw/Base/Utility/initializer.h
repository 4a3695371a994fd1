#pragma once
// Objects that initialize a part of the library in dependency order. Registration is inert in this library, so
// the registry stays empty and initializeAll() runs nothing.

#include "components/aw/Base/Utility/error.h"

namespace awUtil {

class Initializer
{
public:
    virtual Error initialize() = 0;
    virtual void finalize() {}
    virtual ~Initializer() = default;

    // The registration hook; it does nothing here.
    void addInit() {}
    // This one is initialized after `other`.
    void dependsOn(Initializer* other);

    static Error initializeAll();
    static void finalizeAll();

    int weight() const { return mWeight; }

    // For the ordering's own tests: registers directly, bypassing the inert hook.
    static void registerForTesting(Initializer* initializer);
    static void resetForTesting();

private:
    int mWeight = 0;
};

} // namespace awUtil
