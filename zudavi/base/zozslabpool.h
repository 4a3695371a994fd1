#pragma once
// Small fixed-size engine blocks taken from slabs of many, by size.
//
// A load makes tens of blocks per object of a few sizes only the engine makes and frees, and a teardown frees
// them all. From the heap each take is a search and each give a merge with its neighbours, whose headers at a
// large scene are out of the caches. Here a block is a slot of a slab of its size: taken from a list, given back
// to its slab's list. Every block has a head naming its slab, so a give needs no size and no search. A slab is
// taken and given back through the allocation hooks, and goes back to the heap when its last slot does.

#include <cstddef>

#include "zudavi/base/zozblockguard.h"

namespace zudavi {

// The largest block the slabs hold; a larger one is a single heap block with the same head.
constexpr size_t kZozSlabLargest = 2048;

// Room of the size, aligned as ZozMalloc aligns, or null when no memory can be had.
void* ZozSlabTakeOrNull(size_t size) noexcept;
// The same, or std::bad_alloc.
void* ZozSlabTake(size_t size);
// Gives back room from ZozSlabTake or ZozSlabTakeOrNull (null is ignored). What was in it is destroyed already.
void ZozSlabGive(void* block) noexcept;

// Whether blocks come from slabs (on by default); off, each is a single heap block, for tests that fail the
// k-th allocation to reach a path. Blocks taken either way may be given back either way.
void ZozSlabPoolSetEnabled(bool enabled);
bool ZozSlabPoolEnabled();

// The slabs held now, of all sizes.
int ZozSlabPoolSlabCount();

// A slab block held until the object placed in it is fully constructed.
using ZozSlabGuard = ZozBasicBlockGuard<&ZozSlabTake, &ZozSlabGive>;

} // namespace zudavi
