#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozDocument)

ZozDocument::ZozDocument(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozDocument::~ZozDocument() = default;

} // namespace zudavi
