#pragma once
// Undo for a step that must not stay half done: the action runs when the scope is left by a throw (or an early
// return) before Dismiss(). Cleanup lives in one place beside the step it guards, never in a catch that rethrows.
// Light on purpose: container templates include it.

#include <utility>

namespace zudavi {

template <typename ACTION> class ZozRollback
{
public:
    explicit ZozRollback(ACTION action) : mAction(std::move(action)) {}
    ZozRollback(const ZozRollback&) = delete;
    ZozRollback& operator=(const ZozRollback&) = delete;
    // Runs during unwinding, thread cancellation included; the action must not throw.
    ~ZozRollback()
    {
        if (mArmed)
            mAction();
    }

    // The guarded step is complete: nothing is undone.
    void Dismiss() { mArmed = false; }

private:
    ACTION mAction;
    bool mArmed = true;
};

} // namespace zudavi
