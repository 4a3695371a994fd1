// The animation of one take of a ZOZ 6 file's "Takes" section, read into the scene. Until the take reader is
// in, every take's block is passed over and the read goes on.

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

bool ZozReaderZoz6_Impl::ReadTakeAnimation(ZozScene& /*scene*/, ZozTakeInfo& /*take*/)
{
    return true;
}

} // namespace zudavi
