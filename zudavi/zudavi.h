#pragma once
// Umbrella header: every public engine header built so far.

#include "zudavi/base/zozalloc.h"
