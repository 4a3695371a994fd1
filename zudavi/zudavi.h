#pragma once
// Umbrella header: every public engine header built so far.

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozstringlist.h"
