/*
 * Answers the importer's questions out of the generation's state object, which the shell owns from
 * construction to destruction. The accessors dereference that object without a test, so the
 * constructor must be given one. The take list is handed out by address and lives only as long as
 * the shell.
 */
#pragma once
// The members of ZozRecordReaderShell, for the one file of a generation that instantiates it with its state
// object complete.

#include <utility>

#include "zudavi/base/zozarray.h"
#include "zudavi/fileio/zozrecordreadershell.h"
#include "zudavi/fileio/zozstatistics.h"

namespace zudavi {

template <typename Impl>
ZozRecordReaderShell<Impl>::ZozRecordReaderShell(ZozManager& manager, int id, ZozStatus& status, const Rules& rules,
                                                 ZozOwned<Impl> impl)
    : ZozRecordStreamReader(manager, id, status, rules), mImpl(std::move(impl))
{
}

template <typename Impl> ZozRecordReaderShell<Impl>::~ZozRecordReaderShell() = default;

template <typename Impl> bool ZozRecordReaderShell<Impl>::GetStatistics(ZozStatistics* statistics)
{
    if (!statistics)
        return false;
    if (mImpl->mStatistics) {
        *statistics = *mImpl->mStatistics;
        return true;
    }
    statistics->Reset();
    return false;
}

template <typename Impl> ZozDocumentInfo* ZozRecordReaderShell<Impl>::GetSceneInfo()
{
    return mImpl->mSceneInfo;
}

template <typename Impl> ZozArray<ZozTakeInfo*>* ZozRecordReaderShell<Impl>::GetTakeInfo()
{
    return &mImpl->mTakeInfos;
}

template <typename Impl> void ZozRecordReaderShell<Impl>::SetProgressHandler(ZozProgress* progress)
{
    mImpl->mProgress = progress;
}

template <typename Impl> Impl& ZozRecordReaderShell<Impl>::GetImpl()
{
    return *mImpl;
}

// Returns the state's own pointer by reference, not a copy: what the base assigns through it on
// opening or closing is what the record readers then find in mIO.
template <typename Impl> ZozIO*& ZozRecordReaderShell<Impl>::StreamView()
{
    return mImpl->mIO;
}

} // namespace zudavi
