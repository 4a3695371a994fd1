#include "zudavi/utilities/zozmanipulators.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCameraManipulator)

ZozCameraManipulator::ZozCameraManipulator(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozCameraManipulator::~ZozCameraManipulator() = default;

} // namespace zudavi
