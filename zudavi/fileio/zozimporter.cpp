#include "zudavi/fileio/zozimporter.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozImporter)

ZozImporter::ZozImporter(ZozManager& manager, const char* name) : ZozIOBase(manager, name) {}

ZozImporter::~ZozImporter() = default;

} // namespace zudavi
