#pragma once
// What the importer and the exporter share: the worker thread of a non-blocking import or export, and the
// settings each either borrows or owns.

#include <atomic>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozthread.h"

namespace zudavi {

class ZozIOSettings;
class ZozManager;
class ZozDocument;

// The worker only computes, publishes its result and clears the running flag (release); the owner polls the
// flag (acquire) and is the only one that joins and frees the thread and its record.
class ZozIOThread
{
public:
    typedef bool (*Work)(void* owner, ZozDocument* document);

    ZozIOThread() = default;
    ZozIOThread(const ZozIOThread&) = delete;
    ZozIOThread& operator=(const ZozIOThread&) = delete;
    ~ZozIOThread() { Release(); }

    // False when the thread or its record could not be made; nothing runs then.
    bool Start(Work work, void* owner, ZozDocument* document);
    bool Exists() const { return mThread != nullptr; }
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    bool GetResult() const { return mResult; }
    // Waits for the worker and frees the thread and its record.
    void Release();

private:
    struct Record
    {
        ZozIOThread* mSelf;
        Work mWork;
        void* mOwner;
        ZozDocument* mDocument;
    };
    static void Run(void* record);

    ZozOwned<ZozThread> mThread;
    ZozOwned<Record> mRecord;
    bool mResult = false;
    std::atomic<bool> mRunning{false};
};

// The borrowed-or-owned settings rule shared by the importer and the exporter: settings given are borrowed
// (owned ones are destroyed first); with none, borrowed ones are forgotten and owned ones kept unless noCreate,
// which destroys them; with none at all and noCreate false, owned ones named "IOSRoot" are made.
void ZozSetOrCreateIOSettings(ZozManager* manager, ZozIOSettings*& current, bool& borrowed, ZozIOSettings* settings,
                              bool noCreate);

} // namespace zudavi
