/*
 * Runs one import or export job on a worker thread, and swaps the settings an importer or exporter
 * uses. Start gives Run a record, Run stores the result before it clears the running flag, and
 * Release joins before freeing the record Run reads. The settings function updates pointer and
 * borrowed flag together, so it destroys only owned settings.
 */
#include "zudavi/fileio/zozioimportexport.h"

#include "zudavi/base/zozthread.h"
#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

bool ZozIOThread::Start(Work work, void* owner, ZozDocument* document)
{
    Release();
    ZozOwned<Record> record = ZozMakeOwned<Record>(Record{this, work, owner, document});
    mResult = false;
    // Set before the thread starts, or a late true could overwrite the false Run stores when the
    // work ends quickly.
    mRunning.store(true, std::memory_order_release);
    mRecord = std::move(record);
    mThread = ZozMakeOwned<ZozThread>(&ZozIOThread::Run, mRecord.get(), false);
    // The thread starts at once; Resume answers false only when the system refused to make it, and then the
    // work never runs.
    if (mThread->Resume())
        return true;
    Release();
    return false;
}

void ZozIOThread::Run(void* data)
{
    Record& record = *static_cast<Record*>(data);
    ZozIOThread& self = *record.mSelf;
    self.mResult = record.mWork(record.mOwner, record.mDocument);
    self.mRunning.store(false, std::memory_order_release);
}

void ZozIOThread::Release()
{
    if (mThread) {
        mThread->Join();
        mThread.reset();
    }
    mRecord.reset();
    mRunning.store(false, std::memory_order_release);
}

void ZozSetOrCreateIOSettings(ZozManager* manager, ZozIOSettings*& current, bool& borrowed, ZozIOSettings* settings,
                              bool noCreate)
{
    if (settings) {
        if (current && !borrowed)
            current->Destroy();
        current = settings;
        borrowed = true;
        return;
    }
    if (current && borrowed) {
        // No return here: with noCreate false and a manager, owned settings are made below.
        current = nullptr;
    } else if (current) {
        if (noCreate) {
            current->Destroy();
            current = nullptr;
            borrowed = true;
        }
        return;
    }
    if (!noCreate && manager) {
        current = ZozIOSettings::Create(manager, "IOSRoot");
        // A failed Create leaves null marked as borrowed, never as owned.
        borrowed = current == nullptr;
    }
}

} // namespace zudavi
