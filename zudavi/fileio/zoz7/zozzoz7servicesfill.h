#pragma once
// The ZOZ 7 reader and writer factories of the plug-in registry's table.

namespace zudavi {

struct ZozIOPluginRegistryServices;

// Fills the ZOZ 7 factories that the table does not hold yet: a table a test installed before the first
// manager keeps its own entries.
void ZozFillZoz7Factories(ZozIOPluginRegistryServices& table);

} // namespace zudavi
