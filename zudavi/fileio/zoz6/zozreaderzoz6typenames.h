#pragma once
// The ZOZ 6 rows' name for the type-word memo the readers share.

#include "zudavi/fileio/zoziotypenames.h"

namespace zudavi {

using Zoz6TypeNames = ZozIOTypeNames;

} // namespace zudavi
