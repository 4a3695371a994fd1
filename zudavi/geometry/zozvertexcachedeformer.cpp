#include "zudavi/geometry/zozvertexcachedeformer.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozVertexCacheDeformer)

ZozVertexCacheDeformer::ZozVertexCacheDeformer(ZozManager& manager, const char* name) : ZozDeformer(manager, name) {}

ZozVertexCacheDeformer::~ZozVertexCacheDeformer() = default;

} // namespace zudavi
