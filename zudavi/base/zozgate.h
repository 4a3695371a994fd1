#pragma once
// A gate that waiters pass while it is open; every change of state wakes all waiters.

namespace zudavi {

class ZozGate
{
public:
    // Closed.
    ZozGate();
    virtual ~ZozGate();

    ZozGate(const ZozGate&) = delete;
    ZozGate& operator=(const ZozGate&) = delete;

    void Open();
    void Close();
    // Read atomically without the mutex.
    bool IsOpen() const;
    // Blocks while the gate is closed; false when the mutex cannot be taken.
    bool Wait();

private:
    void* mRecord; // condition variable, mutex and open flag, allocated with the hooks
};

} // namespace zudavi
