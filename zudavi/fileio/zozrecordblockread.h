#pragma once
// The opening and closing of a record's block that every nested walk over records repeats, once: a reader says
// what it does inside the block, not how the block is closed on each way out.

#include "zudavi/fileio/zozio.h"

namespace zudavi {

// Runs body inside the block of the record begun last, when that block opens, and closes the block.
template <typename Body> void ZozReadInBlock(ZozIO& io, Body&& body)
{
    if (!io.FieldReadBlockBegin())
        return;
    body();
    io.FieldReadBlockEnd();
}

// Begins the named record, runs body inside its block as ZozReadInBlock does, and ends the record. False when
// there is no such record.
template <typename Body> bool ZozReadRecordBlock(ZozIO& io, const char* name, Body&& body)
{
    if (!io.FieldReadBegin(name))
        return false;
    ZozReadInBlock(io, body);
    io.FieldReadEnd();
    return true;
}

} // namespace zudavi
