// The scene's count of curves on surfaces, over its NURBS surface members.

#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

int ZozScene::GetCurveOnSurfaceCount()
{
    int total = 0;
    const int count = GetMemberCount<ZozNurbsSurface>();
    for (int i = 0; i < count; ++i)
        if (const ZozNurbsSurface* surface = GetMember<ZozNurbsSurface>(i))
            total += surface->GetCurveOnSurfaceCount();
    return total;
}

} // namespace zudavi
