#pragma once
// The "Takes" record of a file's options, as every generation reads it: one take information per "Take", and
// the current take's name in the import settings. Where a take's values come from (the record itself or a take
// file beside the file) differs by generation and is the caller's.

#include <functional>

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozIO;
class ZozIOSettings;
class ZozTakeInfo;

// Empties takes (releasing what it held) and the current-take setting, then reads "Takes": "Current", and per
// "Take" a new take information named by its value whose values readValues reads inside its block (when it
// opens). A current name that no take has gives way to the first take's, or to none. With indexedTakes each
// "Take" is entered by its index, else the next one.
void ZozReadTakeOptions(ZozIO& io, ZozIOSettings* settings, ZozArray<ZozTakeInfo*>& takes, bool indexedTakes,
                        const std::function<void(ZozTakeInfo& take)>& readValues);

} // namespace zudavi
