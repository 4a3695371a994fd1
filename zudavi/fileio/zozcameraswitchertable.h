#pragma once
// The translation table behind a read's camera-switcher repair: a file numbers the switcher's cameras by its
// own camera-name list, a scene by the order of its cameras. How the animated index is then rewritten differs
// by generation and stays with each repair.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozCameraSwitcher;
class ZozScene;

// The switcher attribute of the first node of the scene's global switcher, and in numbers, for each of its
// camera names in order, the 1-based number of the first scene camera whose effective name (its own, or its
// first node's when it has none) is that name, or -1. Null, with numbers left alone, when there is no such
// switcher or it has no names.
ZozCameraSwitcher* ZozSwitcherCameraNumbers(ZozScene& scene, ZozArray<int>& numbers);

} // namespace zudavi
