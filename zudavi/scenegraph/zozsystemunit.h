#pragma once
// The unit type lives with the distances that carry it, in the object layer; the scene code that converts by it
// and its callers keep this name.

#include "zudavi/objects/zozsystemunit.h"
