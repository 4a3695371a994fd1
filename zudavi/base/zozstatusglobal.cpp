#include "zudavi/base/zozstatusglobal.h"

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstatus.h"

namespace zudavi {

ZozStatus* ZozStatusGlobal::mStatusPtr = nullptr;

namespace {

// Its destructor runs at process exit.
struct ZozStatusGlobalRelease
{
    ~ZozStatusGlobalRelease()
    {
        ZozDelete(ZozStatusGlobal::mStatusPtr);
        ZozStatusGlobal::mStatusPtr = nullptr;
    }
} gsStatusGlobalRelease;

} // namespace

} // namespace zudavi
