// "Takes" (one record per animation stack with its spans and comment) and the "GlobalSettings" record.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zoztakefile.h"
#include "zudavi/fileio/zoztakeoptionsread.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

// Fills mTakeInfos from the take records. For each take the function passed in picks one source
// for the values, the external take file if one opens, else the record itself, and never mixes the
// two.
void ZozReaderZoz7_Impl::ReadTakeOptions()
{
    ZozIO& io = *mIO;
    ZozReadTakeOptions(io, mIOSettings, mTakeInfos, true, [&](ZozTakeInfo& take) {
        bool fromFile = false;
        if (io.FieldReadBegin("FileName")) {
            ZozString path = TakesFilePath(mOpenedPath, io.FieldReadS());
            io.FieldReadEnd();
            // The record words' width follows the take file's version, as for the file itself.
            for (ZozIO::BinaryType width : {ZozIO::eBinary64, ZozIO::eBinary32}) {
                if (path.IsEmpty() || fromFile)
                    break;
                // Each width gets a fresh reader, 64-bit words first. The values must be read
                // inside this scope, while the take file is still open.
                ZozTakeFileReader takeFile(width);
                if (takeFile.Open(path, mReader, true)) {
                    TakesReadValues(takeFile.GetIO(), take);
                    fromFile = true;
                }
            }
        }
        // A take file that is not there leaves the values the record itself holds.
        if (!fromFile)
            TakesReadValues(io, take);
    });
}

bool ZozReaderZoz7_Impl::ReadDocumentAnimation(ZozDocument* document)
{
    // A document that is not a scene, or a file without "Takes", has nothing to read, which counts
    // as success.
    if (!document || !document->GetClassId().Is(ZozScene::ClassId))
        return true;
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Takes"))
        return true;
    if (io.FieldReadBlockBegin()) {
        for (int i = 0, count = io.FieldGetInstanceCount("Take"); i < count; ++i) {
            if (!io.FieldReadBegin("Take", i))
                break;
            ZozString name(io.FieldReadS());
            // Only the name is needed, so the record is left at once; the spans and comment come
            // from the entry of that name in mTakeInfos, which has to be filled beforehand.
            io.FieldReadEnd();
            if (name.IsEmpty())
                continue;
            for (int k = 0; k < mTakeInfos.GetCount(); ++k) {
                if (mTakeInfos[k]->mName != name)
                    continue;
                // The first entry with the name decides. If it is not selected, the take is
                // skipped even when a later entry of the same name is selected.
                if (mTakeInfos[k]->mSelect)
                    document->SetTakeInfo(*mTakeInfos[k]);
                break;
            }
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return true;
}

// With openMainSection the method opens the section, finds the record and closes the section
// again; without it, the record is looked for at the stream's current place.
void ZozReaderZoz7_Impl::ReadGlobalSettings(ZozGlobalSettings& settings, bool openMainSection)
{
    ZozIO& io = *mIO;
    bool inObjects = false;
    bool readable = true;
    if (openMainSection) {
        if (!io.ProjectOpenMainSection())
            return;
        int major = 0;
        int minor = 0;
        int revision = 0;
        ZozIO::ProjectConvertVersionNumber(io.ProjectGetSectionVersion(0), major, minor, revision);
        // Files of minor version 0 keep the settings among the objects.
        if (minor == 0) {
            if (io.FieldReadBegin("Objects")) {
                inObjects = io.FieldReadBlockBegin();
                // A field whose block does not open is left right here, because the cleanup below
                // only closes what inObjects says is still entered.
                if (!inObjects)
                    io.FieldReadEnd();
            }
            readable = inObjects;
        }
    }
    if (readable) {
        if (io.FieldReadBegin("GlobalSettings")) {
            if (io.FieldReadBlockBegin()) {
                ReadGlobalSettings(settings);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
    if (openMainSection) {
        // Closed in the reverse order of entry, the block before its field, and only after the
        // settings nested inside have been read.
        if (inObjects) {
            io.FieldReadBlockEnd();
            io.FieldReadEnd();
        }
        // Done only for a section opened here; a caller's own section keeps its reading position.
        io.FieldReadResetPosition();
        io.ProjectCloseSection();
    }
}

bool ZozReaderZoz7_Impl::ReadGlobalSettings(ZozGlobalSettings& settings)
{
    // The number is read but not used: each version of the record takes the same path.
    mIO->FieldReadI("Version", 1000);
    ReadPropertiesAndFlags(settings);
    return true;
}

bool ZozReaderZoz7_Impl::ReadCurve(ZozAnimCurve& curve)
{
    ReadPropertiesAndFlags(curve);
    // The curve's own reading decides the result; its properties and flags are in place before
    // that.
    return curve.Retrieve(mIO);
}

} // namespace zudavi
