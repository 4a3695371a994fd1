#include "zudavi/fileio/zozexporter.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozExporter)

ZozExporter::ZozExporter(ZozManager& manager, const char* name) : ZozIOBase(manager, name) {}

ZozExporter::~ZozExporter() = default;

} // namespace zudavi
