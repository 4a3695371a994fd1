#pragma once
// Helper roots: one node gathers a scene's top-level nodes so that an axis-system and unit conversion lands on
// its transform alone, and the gathering can be undone again, baking that transform back into the children.

#include "zudavi/objects/zozsystemunit.h"

namespace zudavi {

class ZozAxisSystem;
class ZozNode;
class ZozScene;

class ZozRootNodeUtility
{
public:
    ZozRootNodeUtility() = default;
    ZozRootNodeUtility(const ZozRootNodeUtility&) = default;
    ~ZozRootNodeUtility() = default;

    static const char* sZozRootNodePrefix;

    // True when the node is not null and its name holds the prefix anywhere.
    static bool IsZozRootNode(ZozNode* node);
    // Dissolves every helper directly below the root node; false only for a null scene or one without root.
    static bool RemoveAllZozRoots(ZozScene* scene);
    // Dissolves earlier helpers, then (unless the scene already has this system and unit) gathers the root's
    // children below a new helper that carries the conversion.
    static bool InsertZozRoot(ZozScene* scene, const ZozAxisSystem& axisSystem, const ZozSystemUnit& unit,
                              const ZozSystemUnit::ConversionOptions& options);
};

} // namespace zudavi
