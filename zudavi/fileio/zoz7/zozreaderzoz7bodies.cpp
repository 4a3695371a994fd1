#include "zudavi/fileio/zoz7/zozreaderzoz7bodies.h"

#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"

namespace zudavi {

void ZozInstallZoz7BodyReaders(ZozReaderZoz7BodyReaders& table)
{
    ZozFillZoz7NodeBodyReaders(table);
    ZozFillReaderZoz7DeformerBodies(table);
}

} // namespace zudavi
