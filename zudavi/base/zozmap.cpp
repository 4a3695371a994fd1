/*
 * Serves record slots from a linked list of blocks. A single record takes the last freed slot if
 * there is one; otherwise the first block with enough room gives it, and a new block is added only
 * when none has. Freed slots form a second list threaded through their own memory.
 */
#include "zudavi/base/zozmap.h"

#include <cstring>

#include "zudavi/base/zozowned.h"

namespace zudavi {

ZozHungryAllocator::~ZozHungryAllocator()
{
    while (mBlocks) {
        Block* next = mBlocks->mNext;
        if (mBlocks != &mKeptBlock) {
            ZozFree(mBlocks->mStart);
            ZozFree(mBlocks);
        }
        mBlocks = next;
    }
}

void* ZozHungryAllocator::AllocateRecords(size_t count)
{
    // Freed slots need not be adjacent, so a request for several records cannot use them.
    if (count == 1 && mFreeRecords) {
        void* record = mFreeRecords;
        std::memcpy(&mFreeRecords, record, sizeof mFreeRecords);
        return record;
    }
    uint64_t bytes = ZozAllocSize(count, mRecordSize);
    for (Block* block = mBlocks; block; block = block->mNext) {
        if (uint64_t(block->mEnd - block->mFree) >= bytes) {
            char* records = block->mFree;
            block->mFree += bytes;
            return records;
        }
    }
    // With 40 slots held the new block gets 5; with 7, the division gives 0 and it gets 2.
    uint64_t slots = mTotalSlots / 8;
    if (slots == 0)
        slots = 2;
    // A request for several records at once still fits in one block.
    if (slots < count)
        slots = count;
    Block* block = AddBlock(slots);
    char* records = block->mFree;
    block->mFree += bytes;
    return records;
}

void ZozHungryAllocator::FreeMemory(void* record)
{
    if (!record)
        return;
    std::memcpy(record, &mFreeRecords, sizeof mFreeRecords);
    mFreeRecords = record;
}

void ZozHungryAllocator::Reserve(int count)
{
    if (count > 0)
        AddBlock(uint64_t(count));
}

void ZozHungryAllocator::ReserveIn(void* storage, int count)
{
    // Linking the one descriptor twice would make the list loop on itself, so a second call does
    // nothing.
    if (count > 0 && !mKeptBlock.mStart)
        PushBlock(&mKeptBlock, static_cast<char*>(storage), uint64_t(count));
}

ZozHungryAllocator::Block* ZozHungryAllocator::AddBlock(uint64_t slots)
{
    // Owned until the descriptor is allocated too, so a throw there frees the records.
    ZozOwnedBlock<char> records(static_cast<char*>(ZozMalloc(ZozAllocSize(slots, mRecordSize))));
    Block* block = static_cast<Block*>(ZozMalloc(sizeof(Block)));
    return PushBlock(block, records.release(), slots);
}

ZozHungryAllocator::Block* ZozHungryAllocator::PushBlock(Block* block, char* start, uint64_t slots)
{
    block->mNext = mBlocks;
    block->mStart = start;
    block->mFree = start;
    block->mEnd = start + slots * mRecordSize;
    mBlocks = block;
    mTotalSlots += slots;
    return block;
}

} // namespace zudavi
