/*
 * Registers a class that adds no behaviour of its own to the base object.
 */
#include "zudavi/scenegraph/zozobjectmetadata.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozObjectMetaData)

ZozObjectMetaData::ZozObjectMetaData(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozObjectMetaData::~ZozObjectMetaData() = default;

} // namespace zudavi
