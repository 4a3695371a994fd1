// A document's take records, which reset the stack of the same name.

#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

bool ZozDocument::SetTakeInfo(const ZozTakeInfo& takeInfo)
{
    if (!FindTakeName(takeInfo.mName))
        return false;
    ZozTakeInfo* stored = GetTakeInfo(takeInfo.mName);
    if (stored) {
        *stored = takeInfo;
    } else {
        ZozOwned<ZozTakeInfo> copy = ZozMakeOwned<ZozTakeInfo>(takeInfo);
        mTakeInfos.Add(copy.get());
        stored = copy.release();
    }
    if (ZozAnimStack* stack = static_cast<ZozAnimStack*>(FindAnimStack(takeInfo.mName.Buffer())))
        stack->Reset(stored);
    return true;
}

} // namespace zudavi
