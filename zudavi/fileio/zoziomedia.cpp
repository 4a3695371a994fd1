// Embedded media: a media file's bytes as raw values of the record being written, each name once per project,
// or supplied by the application's callback.

#include <cstdio>
#include <cstring>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioimpl.h"

namespace zudavi {

namespace {

constexpr size_t kMediaPieceSize = 524288;
// The raw value's length word is read back as a signed size, so a file must stay below 2^31 bytes.
constexpr long long kMediaLargest = 0x7FFFFFFFLL;

} // namespace

bool ZozIO::FieldWriteEmbeddedFile(const ZozString& fileName, const ZozString& relativeFileName, ZozClassId dataHint)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return false;
    if (impl.mUsedEmbeddedNames.Get(fileName.Buffer()) != 0)
        return true;
    const void* supplied = nullptr;
    size_t suppliedSize = 0;
    bool fromCallback = false;
    if (impl.mEmbeddedFileCallback) {
        impl.mEmbeddedFileCallback->SetDataHint(dataHint);
        ZozCallback::State state = impl.mEmbeddedFileCallback->Trigger(fileName.Buffer(), &supplied, &suppliedSize);
        if (state == ZozCallback::eFailure)
            return false;
        fromCallback = state == ZozCallback::eHandled;
    }
    ZozFile file;
    long long size;
    if (fromCallback) {
        if (!supplied && suppliedSize)
            return false;
        size = (long long)suppliedSize;
    } else {
        if (ZozPathUtils::Exist(fileName.Buffer()))
            return false;
        if (!file.Open(fileName.Buffer(), ZozFile::eReadOnly, true) &&
            !file.Open(relativeFileName.Buffer(), ZozFile::eReadOnly, true))
            return false;
        size = file.GetSize();
    }
    if (size < 0 || size > kMediaLargest)
        return false;
    if (!BinaryWriteRawSize(int(size)))
        return false;
    ZozOwnedBlock<unsigned char> buffer(static_cast<unsigned char*>(ZozMalloc(kMediaPieceSize)));
    const unsigned char* from = static_cast<const unsigned char*>(supplied);
    for (long long done = 0; done < size;) {
        size_t piece = size - done < (long long)kMediaPieceSize ? size_t(size - done) : kMediaPieceSize;
        const unsigned char* bytes = from ? from + done : buffer.get();
        if (!from && file.Read(buffer.get(), piece) != piece) {
            mStatus.SetCode(ZozStatus::eFailure, "Unable to read %s", fileName.Buffer());
            return false;
        }
        if (impl.mBinary)
            impl.CheckWrite(impl.mTopFile->Write(bytes, piece) == piece);
        else
            impl.ASCIIWriteRawBlock(bytes, int(piece));
        if (mStatus.Error())
            return false;
        done += (long long)piece;
    }
    impl.mUsedEmbeddedNames.Add(fileName.Buffer(), fromCallback ? 2 : 1);
    return !mStatus.Error();
}

void ZozIO::GetUnusedEmbeddedName(const ZozString& folder, const ZozString& name, ZozString& result, bool create)
{
    result = folder + name;
    for (int n = 1; mImpl->mUsedEmbeddedNames.Get(result.Buffer()) != 0; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%d/", n);
        ZozString numbered = folder + number;
        result = numbered + name;
        if (create && mImpl->mUsedEmbeddedNames.Get(result.Buffer()) == 0)
            ZozPathUtils::Create(numbered.Buffer());
    }
}

} // namespace zudavi
