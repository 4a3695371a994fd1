#pragma once
// Work the reading thread owes an array that went to a worker: what a read without workers does with the values
// as soon as they are in (count them, check them, build on them) waits until the array has joined. The read goes
// on as if that work had found the values sound; when it does not, the batch fails and is read again without
// workers, so status, message and result are exactly those of a read without workers.

namespace zudavi {

class ZozIOJoinTask
{
public:
    virtual ~ZozIOJoinTask() = default;
    // Runs on the reading thread once the array, and every array deferred before it, has joined whole. False
    // when the values do not bear out what the read went on from: the batch is then read again.
    virtual bool Run() = 0;

private:
    friend class ZozIO;
    // What the task is for (the reader's own object), so that a later read that needs its result settles it.
    const void* mKey = nullptr;
    // The number of arrays the batch had deferred when the task came: it runs once as many have joined.
    long long mAfterJobs = 0;
    ZozIOJoinTask* mNext = nullptr;
};

} // namespace zudavi
