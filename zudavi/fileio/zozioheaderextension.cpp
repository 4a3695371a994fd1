/*
 * Writes and reads the header extension, the record block that carries a file's version,
 * encryption mark, camera resolution, creation time and creator. Writing runs begin, contents, end
 * in that order, taking most values from the stream's project state and the camera resolution from
 * the info handed in. Reading parses the block into a temporary field list, makes that list
 * current while the values are fetched, then puts the former list back. The header version written
 * decides which optional parts the reader looks for.
 */
#include "zudavi/fileio/zozio.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozcachedfile.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozencryptedfile.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zoziofieldzlib.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozioformat.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/fileio/zozwriter.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

// ---- the header extension

bool ZozIO::ProjectWriteExtendedHeader(ZozIOFileHeaderInfo* info)
{
    // The order matters: begin leaves a record and its block open, the contents go inside them,
    // and end closes both.
    ProjectWrite_BeginExtendedHeader();
    ProjectWrite_WriteExtendedHeader(info);
    ProjectWrite_EndExtendedHeader();
    return true;
}

bool ZozIO::ProjectWrite_BeginExtendedHeader()
{
    FieldWriteBegin("ZOZHeaderExtension");
    FieldWriteBlockBegin();
    return true;
}

// A null info is allowed and only drops the camera resolution; the rest comes from the project
// state.
bool ZozIO::ProjectWrite_WriteExtendedHeader(const ZozIOFileHeaderInfo* info)
{
    InternalImpl& impl = *mImpl;
    int version = impl.mFileVersion;
    // The reader gates on this number: TCDefinition is looked for from 1004 on, so 1004 goes only
    // with version 7700, the one version that writes it. Version 7500, for example, gives 1003.
    FieldWriteI("ZOZHeaderVersion", version == 7700 ? 1004 : 1003);
    FieldWriteI("ZOZVersion", version);
    if (impl.mBinary)
        FieldWriteI("EncryptionType", impl.mEncrypted ? 1 : 0);
    // A resolution with an empty mode is left out even when marked OK, as one read from a block
    // without CameraResolutionMode would be.
    if (info && info->mDefaultRenderResolution.mIsOK && !info->mDefaultRenderResolution.mResolutionMode.IsEmpty()) {
        FieldWriteBegin("CurrentCameraResolution");
        FieldWriteBlockBegin();
        FieldWriteC("CameraName", info->mDefaultRenderResolution.mCameraName);
        FieldWriteC("CameraResolutionMode", info->mDefaultRenderResolution.mResolutionMode);
        FieldWriteD("CameraResolutionW", info->mDefaultRenderResolution.mResolutionW);
        FieldWriteD("CameraResolutionH", info->mDefaultRenderResolution.mResolutionH);
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    // The stamp is the stream's own creation time, not the one in info, which only reading fills.
    const ZozLocalTime& time = impl.mCreationTime;
    FieldWriteBegin("CreationTimeStamp");
    FieldWriteBlockBegin();
    FieldWriteI("Version", 1000);
    FieldWriteI("Year", time.mYear);
    FieldWriteI("Month", time.mMonth);
    FieldWriteI("Day", time.mDay);
    FieldWriteI("Hour", time.mHour);
    FieldWriteI("Minute", time.mMinute);
    FieldWriteI("Second", time.mSecond);
    FieldWriteI("Millisecond", time.mMillisecond);
    FieldWriteBlockEnd();
    FieldWriteEnd();
    ZozString creator = "ZUD AVI/ZOZ Plugins";
    creator += " version ";
    creator += ZozManager::GetVersion(false);
    FieldWriteC("Creator", creator);
    if (impl.mWriter) {
        // Files of writers that plug-ins registered are marked.
        bool isGenuine = impl.mWriter->IsGenuine();
        // The record is written only when it will hold something: a genuine writer at version 7500
        // gets none, a plug-in's writer at 7500 gets FlagIOPlugin alone.
        if (version == 7700 || !isGenuine) {
            FieldWriteBegin("OtherFlags");
            FieldWriteBlockBegin();
            if (version == 7700)
                FieldWriteI("TCDefinition", ZozTCGetDefinition());
            if (!isGenuine)
                FieldWriteI("FlagIOPlugin", 1);
            FieldWriteBlockEnd();
            FieldWriteEnd();
        }
    }
    return true;
}

bool ZozIO::ProjectWrite_EndExtendedHeader()
{
    FieldWriteBlockEnd();
    FieldWriteEnd();
    return true;
}

// Returns true with position unchanged when the file has no extension, since that is not an error;
// mExtensionFound tells the two cases apart. Position moves only once the block has parsed. Info
// may be null: the version, and in binary files the encryption mark, are still taken into the
// project state.
bool ZozIO::ProjectReadExtendedHeader(long long& position, ZozIOFileHeaderInfo* info)
{
    InternalImpl& impl = *mImpl;
    impl.mExtensionFound = false;
    ZozOwned<ZozIOFieldList> list;
    try {
        list = ZozMakeOwned<ZozIOFieldList>(impl.mTopFile, impl.mTopFile->Tell(), impl.mBinary, impl.mSwap,
                                            impl.mBinaryType);
    } catch (const std::bad_alloc&) {
        // Running out of memory while making the list is reported as a corrupted file.
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", impl.mFileName.Buffer());
        return false;
    }
    // The search works on a copy, so the caller's position stays as it was on a miss or a failed
    // parse.
    long long bodyPosition = position;
    if (!list->SetPositionToFirstBlock("ZOZHeaderExtension", bodyPosition))
        return true;
    if (!list->Parse()) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", impl.mFileName.Buffer());
        return false;
    }
    impl.mExtensionFound = true;
    position = bodyPosition;
    ZozIOFieldList* saved = impl.mCurrentList;
    // The list belongs to this function and dies on return, so no path may return from here until
    // the saved list is back.
    impl.mCurrentList = list.get();
    bool result = true;
    // A missing word reads as 0, which skips each optional block below.
    int headerVersion = FieldReadI("ZOZHeaderVersion", 0);
    impl.mFileVersion = FieldReadI("ZOZVersion", 0);
    if (info)
        info->mFileVersion = impl.mFileVersion;
    if (impl.mBinary) {
        int encryption = FieldReadI("EncryptionType", 0);
        if (encryption == 1) {
            impl.mEncrypted = true;
        } else if (encryption != 0) {
            // Reading goes on after this, so info is still filled in, but the result stays false.
            mStatus.SetCode(ZozStatus::eFailure, "Encryption type is not supported");
            result = false;
        }
    }
    // Each threshold adds a part: above 1000 the camera, above 1001 the time stamp and creator,
    // above 1002 the flags. A 1002 header thus gives the first two and skips OtherFlags.
    if (info && headerVersion > 1000 && FieldReadBegin("CurrentCameraResolution", 0)) {
        if (FieldReadBlockBegin()) {
            ZozIODefaultRenderResolution& resolution = info->mDefaultRenderResolution;
            resolution.mCameraName = FieldReadC("CameraName", "");
            resolution.mResolutionMode = FieldReadC("CameraResolutionMode", "");
            resolution.mResolutionW = FieldReadD("CameraResolutionW", 0.0);
            resolution.mResolutionH = FieldReadD("CameraResolutionH", 0.0);
            resolution.mIsOK = true;
            FieldReadBlockEnd();
        }
        // Pairs with the FieldReadBegin that succeeded, so it runs even when the record had no
        // block.
        FieldReadEnd();
    }
    if (info && headerVersion > 1001) {
        if (FieldReadBegin("CreationTimeStamp", 0)) {
            if (FieldReadBlockBegin()) {
                // A stamp without a version reads as 0 and is not marked present, leaving the time
                // in info untouched.
                if (FieldReadI("Version", 0) >= 1000) {
                    ZozLocalTime& stamp = info->mCreationTimeStamp;
                    info->mCreationTimeStampPresent = true;
                    stamp.mYear = FieldReadI("Year", 0);
                    stamp.mMonth = FieldReadI("Month", 0);
                    stamp.mDay = FieldReadI("Day", 0);
                    stamp.mHour = FieldReadI("Hour", 0);
                    stamp.mMinute = FieldReadI("Minute", 0);
                    stamp.mSecond = FieldReadI("Second", 0);
                    stamp.mMillisecond = FieldReadI("Millisecond", 0);
                }
                FieldReadBlockEnd();
            }
            FieldReadEnd();
        }
        info->mCreator = FieldReadC("Creator", "");
    }
    if (info && headerVersion > 1002 && FieldReadBegin("OtherFlags", 0)) {
        if (FieldReadBlockBegin()) {
            info->mPLE = FieldReadI("FlagPLE", 0) == 1;
            info->mIOPlugin = FieldReadI("FlagIOPlugin", 0) == 1;
            if (headerVersion >= 1004)
                impl.mTCDefinition = FieldReadI("TCDefinition", 0);
            FieldReadBlockEnd();
        }
        FieldReadEnd();
    }
    // A damaged nested block of the extension fails the open like a damaged extension.
    if (mStatus.GetCode() == ZozStatus::eInvalidFile)
        result = false;
    // Runs before the list is restored, so a derived info can read its own records from the
    // extension, and only when nothing has failed so far.
    if (info && result)
        result = info->ReadExtendedHeaderInformation(this);
    impl.mCurrentList = saved;
    return result;
}
} // namespace zudavi
