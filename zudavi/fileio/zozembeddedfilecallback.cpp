#include "zudavi/fileio/zozembeddedfilecallback.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozEmbeddedFileCallback)

ZozEmbeddedFileCallback::ZozEmbeddedFileCallback(ZozManager& manager, const char* name) : ZozCallback(manager, name) {}

ZozEmbeddedFileCallback::~ZozEmbeddedFileCallback() = default;

} // namespace zudavi
