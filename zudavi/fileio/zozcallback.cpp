#include "zudavi/fileio/zozcallback.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozCallback)

ZozCallback::ZozCallback(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCallback::~ZozCallback() = default;

} // namespace zudavi
