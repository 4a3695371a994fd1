#include "zudavi/fileio/zoziobase.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozIOBase)

ZozIOBase::ZozIOBase(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozIOBase::~ZozIOBase() = default;

} // namespace zudavi
