// The class members of the fixture's evaluator, once for the test program.

#include "tests/animation/anim_scene_fixture.h"

namespace zudavi_test {

ZOZOBJECT_IMPLEMENT(CountingEvaluator)

} // namespace zudavi_test
