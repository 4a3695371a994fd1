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

// Begins the named record, runs body inside its block as ZozReadInBlock does, and ends the record. True when
// the block opened (and body ran); false too when there is no such record.
template <typename Body> bool ZozReadRecordBlock(ZozIO& io, const char* name, Body&& body)
{
    if (!io.FieldReadBegin(name))
        return false;
    const bool opened = io.FieldReadBlockBegin();
    if (opened) {
        body();
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
    return opened;
}

// As many records of the name as the current block holds, each begun as the next one (the walk stops at the
// first that does not begin), with body run inside the block of each whose block opens.
template <typename Body> void ZozReadEachRecordBlock(ZozIO& io, const char* name, Body&& body)
{
    for (int i = 0, count = io.FieldGetInstanceCount(name); i < count; ++i) {
        if (!io.FieldReadBegin(name))
            break;
        ZozReadInBlock(io, body);
        io.FieldReadEnd();
    }
}

} // namespace zudavi
