/*
 * Gathers the node, deformer and mesh readers into the caller's table; making that table current
 * is the caller's step.
 */
#include "zudavi/fileio/zoz7/zozreaderzoz7bodies.h"

#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7mesh.h"

namespace zudavi {

void ZozInstallZoz7BodyReaders(ZozReaderZoz7BodyReaders& table)
{
    ZozFillZoz7NodeBodyReaders(table);
    ZozFillReaderZoz7DeformerBodies(table);
    table.mReadMesh = &ZozReadZoz7Mesh;
}

} // namespace zudavi
