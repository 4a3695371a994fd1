#include "zudavi/scenegraph/zozdocumentinfo.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozDocumentInfo)

ZozDocumentInfo::ZozDocumentInfo(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozDocumentInfo::~ZozDocumentInfo() = default;

} // namespace zudavi
