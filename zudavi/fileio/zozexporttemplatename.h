#pragma once
// A scene written as an export template marks itself with one node of a reserved name.

namespace zudavi {

// Whether the name, without its namespace prefix (everything up to the last ':'), is the template marker.
bool ZozIsExportTemplateName(const char* name);

} // namespace zudavi
