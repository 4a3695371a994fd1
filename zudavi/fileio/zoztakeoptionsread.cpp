/*
 * Turns a "Takes" record into a list of newly made take informations and keeps the current-take
 * setting in step with it. List and setting are reset before the record is looked for, so a file
 * without one leaves both empty.
 */
#include "zudavi/fileio/zoztakeoptionsread.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

namespace {

const char kTakeOptionsCurrent[] = "Import|AdvOptGrp|FileFormat|Zoz|Current_Take_Name";

} // namespace

void ZozReadTakeOptions(ZozIO& io, ZozIOSettings* settings, ZozArray<ZozTakeInfo*>& takes, bool indexedTakes,
                        const std::function<void(ZozTakeInfo& take)>& readValues)
{
    ZozArrayDelete(takes);
    if (settings)
        settings->SetStringProp(kTakeOptionsCurrent, ZozString());
    if (!io.FieldReadBegin("Takes"))
        return;
    bool found = false;
    ZozReadInBlock(io, [&] {
        // Read ahead of the takes, because each take's name is compared with it below.
        const ZozString current(io.FieldReadS("Current", ""));
        if (settings)
            settings->SetStringProp(kTakeOptionsCurrent, current);
        for (int i = 0, count = io.FieldGetInstanceCount("Take"); i < count; ++i) {
            if (!(indexedTakes ? io.FieldReadBegin("Take", i) : io.FieldReadBegin("Take")))
                break;
            ZozOwned<ZozTakeInfo> take = ZozMakeOwned<ZozTakeInfo>();
            take->mName = io.FieldReadS();
            ZozReadInBlock(io, [&] { readValues(*take); });
            take->mImportName = take->mName;
            if (take->mName == current)
                found = true;
            // The array holds plain pointers: from here on the take belongs to the list's holder,
            // until a ZozArrayDelete like the one above frees it.
            takes.Add(take.release());
            io.FieldReadEnd();
        }
    });
    io.FieldReadEnd();
    // With takes "A" and "B" and a "Current" of "C", the setting written above is replaced by "A".
    if (!found && settings)
        settings->SetStringProp(kTakeOptionsCurrent, takes.GetCount() > 0 ? takes[0]->mName : ZozString());
}

} // namespace zudavi
