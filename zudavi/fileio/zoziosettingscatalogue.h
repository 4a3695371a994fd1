#pragma once
// The settings catalogue: the common import and export options (ZozManager::FillCommonIOSettings and its six
// steps) and the options of the ZOZ reader and the ZOZ writers, all created from one table.

namespace zudavi {

class ZozIOSettings;

// Each adds its group once: a second run finds the group and adds nothing.
void FillZozReaderIOSettings(ZozIOSettings& settings);
void FillZozWriterIOSettings(ZozIOSettings& settings);

} // namespace zudavi
