#pragma once
// The option scan of the "Summary" extension section that the ZOZ 5 and ZOZ 6 readers make alike.

#include <functional>

namespace zudavi {

class ZozDocumentInfo;
class ZozIO;
class ZozIOSettings;

// The "ContentCount" fields of "Summary" and the import settings they land in, in the order written.
extern const char* const kZozSummaryCountSettings[6][2];

// Looks for "Summary" in the extension sections, the last first. In the first that has it: section is set to
// its index, the template and password flags and the "ContentCount" values go to the import settings (when
// there are settings), a record of a version above 100 replaces sceneInfo (destroying the old one) with what
// readSceneInfo reads, and readTakeOptions runs; the section is closed again. False when no section holds a
// "Summary".
bool ZozReadSummaryOptions(ZozIO& io, ZozIOSettings* settings, int& section, ZozDocumentInfo*& sceneInfo,
                           const std::function<ZozDocumentInfo*()>& readSceneInfo,
                           const std::function<void()>& readTakeOptions);

} // namespace zudavi
