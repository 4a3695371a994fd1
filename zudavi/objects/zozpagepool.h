#pragma once
// Storage for objects' property pages, taken from blocks of many.
//
// A load makes a page for every object it reads, and a page is about a kilobyte: from the heap, each one is a
// search of its own and lands wherever the search found room. Taken here in the order they are made, pages of
// objects made one after another sit side by side in a few blocks. A block goes back to the heap when its last
// page goes; every block is taken and given back through the allocation hooks.

#include <cstddef>

namespace zudavi {

// Room for one page (aligned for it), or null when there is no memory for a new block.
void* ZozPagePoolTake();
// Gives back room from ZozPagePoolTake; the page in it is destroyed already.
void ZozPagePoolGive(void* storage);

// Whether object pages come from the pool (on by default); off, they are single heap blocks. For tests that
// compare the two.
void ZozPagePoolSetEnabled(bool enabled);
bool ZozPagePoolEnabled();

// The blocks the pool holds now.
int ZozPagePoolBlockCount();

} // namespace zudavi
