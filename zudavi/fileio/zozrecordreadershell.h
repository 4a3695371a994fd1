#pragma once
// The shell the readers of the generations that keep their read state in one state object share: it owns that
// object and answers from it what the importer asks after the open and the read (statistics, document
// information, takes, the progress handler) and which stream the record readers read through. Impl is the
// generation's state object, with mIO, mStatistics, mSceneInfo, mTakeInfos and mProgress.
//
// The members are defined in zozrecordreadershell_impl.h and made once, by the generation that names Impl, with
// an explicit instantiation; a generation's header declares it extern, so no other file needs Impl whole.

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozrecordstreamreader.h"

namespace zudavi {

template <typename Impl> class ZozRecordReaderShell : public ZozRecordStreamReader
{
public:
    ~ZozRecordReaderShell() override;

    bool GetStatistics(ZozStatistics* statistics) override;
    ZozDocumentInfo* GetSceneInfo() override;
    ZozArray<ZozTakeInfo*>* GetTakeInfo() override;
    void SetProgressHandler(ZozProgress* progress) override;

    Impl& GetImpl();

protected:
    ZozRecordReaderShell(ZozManager& manager, int id, ZozStatus& status, const Rules& rules, ZozOwned<Impl> impl);
    ZozIO*& StreamView() override;

    ZozOwned<Impl> mImpl;
};

} // namespace zudavi
