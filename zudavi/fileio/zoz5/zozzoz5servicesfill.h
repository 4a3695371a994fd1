#pragma once
// The ZOZ 5 reader's entries of the plug-in registry's table.

namespace zudavi {

struct ZozIOPluginRegistryServices;

// Fills the entries that the table does not hold yet: a table a test installed before the first manager keeps
// its own.
void ZozFillZoz5Factories(ZozIOPluginRegistryServices& table);

} // namespace zudavi
