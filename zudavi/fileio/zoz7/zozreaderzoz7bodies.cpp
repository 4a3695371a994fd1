#include "zudavi/fileio/zoz7/zozreaderzoz7bodies.h"

namespace zudavi {

void ZozInstallZoz7BodyReaders(ZozReaderZoz7BodyReaders& table)
{
    ZozFillZoz7NodeBodyReaders(table);
}

} // namespace zudavi
