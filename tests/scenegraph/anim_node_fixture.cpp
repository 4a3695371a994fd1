// The class members of the fixture's evaluator, once for the test program.

#include "anim_node_fixture.h"

namespace zudavi_test {

ZOZOBJECT_IMPLEMENT(RecordingEvaluator)

} // namespace zudavi_test
