// Deformer, cache, pose, character-pose, character and constraint bodies of ZOZ 6 files. Until their field
// readers are in, a character pose makes no object and the others keep their class and property block.

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozpose.h"

namespace zudavi {

bool ZozReaderZoz6_Impl::ReadSkin(ZozSkin& skin)
{
    ReadPropertiesAndFlags(skin);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCluster(ZozCluster& cluster)
{
    ReadPropertiesAndFlags(cluster);
    return true;
}

bool ZozReaderZoz6_Impl::ReadVertexCacheDeformer(ZozVertexCacheDeformer& deformer)
{
    ReadPropertiesAndFlags(deformer);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCache(ZozCache& cache)
{
    ReadPropertiesAndFlags(cache);
    return true;
}

bool ZozReaderZoz6_Impl::ReadPose(ZozScene& /*scene*/, ZozPose& pose, bool /*isBindPose*/)
{
    ReadPropertiesAndFlags(pose);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCharacterPose(ZozCharacterPose& /*pose*/)
{
    return false;
}

bool ZozReaderZoz6_Impl::ReadCharacter(ZozCharacter& character)
{
    ReadPropertiesAndFlags(character);
    return true;
}

bool ZozReaderZoz6_Impl::ReadConstraint(ZozConstraint& constraint)
{
    ReadPropertiesAndFlags(constraint);
    return true;
}

} // namespace zudavi
