// A document's take records, which reset the stack of the same name.

#include <cstring>

#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

bool ZozDocument::SetTakeInfo(const ZozTakeInfo& takeInfo)
{
    // FindTakeName and then FindAnimStack, in one walk of the stacks: storing the record changes no connection,
    // so the second would meet the stacks the first met. Read off the connections, in the order of the stacks'
    // filtered view, without making one: it would be kept in step with every member that leaves the document.
    ZozObject* named = nullptr;
    bool found = false;
    const ZozClassId stackClass = AnimStackClass();
    if (stackClass.IsValid()) {
        ZozArray<ZozObject*> stacks;
        ZozAppendSourceObjects(mRootProperty, stackClass, stacks);
        const char* name = takeInfo.mName.Buffer();
        for (int i = 0; i < stacks.GetCount() && !(found && named); ++i) {
            if (!stacks[i])
                continue;
            const char* stackName = stacks[i]->GetName();
            found = found || ZozString(stackName) == takeInfo.mName;
            if (!named && std::strcmp(stackName, name) == 0)
                named = stacks[i];
        }
    }
    if (!found)
        return false;
    ZozTakeInfo* stored = GetTakeInfo(takeInfo.mName);
    if (stored) {
        *stored = takeInfo;
    } else {
        ZozOwned<ZozTakeInfo> copy = ZozMakeOwned<ZozTakeInfo>(takeInfo);
        mTakeInfos.Add(copy.get());
        stored = copy.release();
    }
    if (ZozAnimStack* stack = static_cast<ZozAnimStack*>(named))
        stack->Reset(stored);
    return true;
}

} // namespace zudavi
