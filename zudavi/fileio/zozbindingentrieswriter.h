#pragma once
// The "Entry" fields of a binding table or operator, alike in every generation that writes them.

namespace zudavi {

class ZozIO;
class ZozBindingTableBase;

// One "Entry" per entry: source, its type, destination, its type. A missing entry is passed over.
void ZozWriteBindingEntries(ZozIO& io, const ZozBindingTableBase& table);

} // namespace zudavi
