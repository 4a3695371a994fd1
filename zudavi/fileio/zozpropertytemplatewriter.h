#pragma once
// The "PropertyTemplate" record of a class: the class's default properties as the writer's own property records.

#include <functional>

namespace zudavi {

class ZozClassId;
class ZozIO;
class ZozProperty;

// "PropertyTemplate" with the class name, and in it the block named propertiesRecord with one writeProperty
// call per default property. False, with nothing written, for a class without default properties or whose first
// one is not savable.
bool ZozWritePropertyTemplateRecord(ZozIO& io, const ZozClassId& classId, const char* propertiesRecord,
                                    const std::function<void(ZozProperty&)>& writeProperty);

} // namespace zudavi
