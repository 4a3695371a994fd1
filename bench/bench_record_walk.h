// The yardstick of the readers' benchmarks: every value of every record of a file read through the record stream,
// with no object made.
#pragma once

#include "zudavi/fileio/zozio.h"

namespace bench_walk {

// Every value of every record of the level, and the levels below.
inline long long WalkLevel(zudavi::ZozIO& io, int depth)
{
    long long values = 0;
    for (int field = 0, fields = io.FieldGetCount(); field < fields; ++field) {
        for (int k = 0, instances = io.FieldGetInstanceCount(field); k < instances; ++k) {
            if (!io.FieldReadBegin(field, k))
                break;
            while (io.FieldReadGetRemain() > 0) {
                switch (io.FieldReadGetType()) {
                case 'S':
                case 'C':
                    values += io.FieldReadS()[0] != 0;
                    break;
                case 'D':
                case 'F':
                    values += io.FieldReadD() > 0.0;
                    break;
                default:
                    values += io.FieldReadLL() != 0;
                    break;
                }
            }
            if (depth < 8 && io.FieldReadBlockBegin()) {
                values += WalkLevel(io, depth + 1);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
    return values;
}

} // namespace bench_walk
