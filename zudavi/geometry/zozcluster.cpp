#include "zudavi/geometry/zozcluster.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCluster)

ZozCluster::ZozCluster(ZozManager& manager, const char* name) : ZozSubDeformer(manager, name) {}

ZozCluster::~ZozCluster() = default;

} // namespace zudavi
