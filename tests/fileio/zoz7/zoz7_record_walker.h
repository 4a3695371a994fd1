#pragma once
// Walks the records of a file read back through the record stream and prints them as an indented outline:
// one line per record (records of one name together, names in the stream's field order), nested blocks
// indented below. The outline form prints each record's value count, so binary, text and enciphered files of
// the same records print the same outline; the value form prints the values of binary files (strings quoted,
// numbers as integers or %.10g, arrays as [n], raw values as R).

#include <cctype>
#include <cstdio>
#include <string>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi_test {

// The binary section's own header records, which text files do not carry, and the header extension, which a
// text file keeps in its one section.
inline bool IsSectionHeaderRecord(const std::string& name, int depth)
{
    return depth == 0 &&
           (name == "FileId" || name == "CreationTime" || name == "Creator" || name == "ZOZHeaderExtension");
}

inline void WalkRecords(zudavi::ZozIO& io, std::string& out, int depth, bool values = false)
{
    const int fields = io.FieldGetCount();
    for (int f = 0; f < fields; ++f) {
        const std::string name = io.FieldGetName(f);
        const int instances = io.FieldGetInstanceCount(name.c_str());
        for (int i = 0; i < instances; ++i) {
            if (IsSectionHeaderRecord(name, depth) || !io.FieldReadBegin(name.c_str(), i))
                continue;
            out.append(size_t(depth) * 2, ' ');
            out += name;
            const int count = io.FieldReadGetCount();
            if (!values)
                out += " " + std::to_string(count);
            for (int v = 0; values && v < count; ++v) {
                const char type = io.FieldReadGetType();
                if (type == 'S') {
                    out += " \"";
                    out += io.FieldReadS();
                    out += "\"";
                } else if (type == 'R') {
                    out += " R";
                    io.FieldReadR();
                } else if (std::islower(static_cast<unsigned char>(type))) {
                    int n = 0;
                    switch (type) {
                    case 'd':
                        io.FieldReadArrayD(n);
                        break;
                    case 'f':
                        io.FieldReadArrayF(n);
                        break;
                    case 'i':
                        io.FieldReadArrayI(n);
                        break;
                    case 'l':
                        io.FieldReadArrayLL(n);
                        break;
                    case 'b':
                        io.FieldReadArrayB(n);
                        break;
                    default:
                        io.FieldReadArrayBytes(n);
                        break;
                    }
                    out += " [" + std::to_string(n) + "]";
                } else {
                    char number[40];
                    if (type == 'F' || type == 'D')
                        std::snprintf(number, sizeof number, " %.10g", io.FieldReadD());
                    else if (type == 'L')
                        std::snprintf(number, sizeof number, " %lld", io.FieldReadLL());
                    else if (type == 'I')
                        std::snprintf(number, sizeof number, " %d", io.FieldReadI());
                    else if (type == 'Y')
                        std::snprintf(number, sizeof number, " %d", int(io.FieldReadShort()));
                    else
                        std::snprintf(number, sizeof number, " %d", int(io.FieldReadByte()));
                    out += number;
                }
            }
            out += "\n";
            if (io.FieldReadBlockBegin()) {
                WalkRecords(io, out, depth + 1, values);
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
    }
}

// The outline of the main section, or "" when the bytes do not open.
inline std::string RecordOutline(const std::string& bytes, zudavi::ZozIO::BinaryType type, bool values = false,
                                 const char* password = nullptr)
{
    zudavi::ZozStatus status;
    zudavi::ZozIO io(type, status);
    io.Zoz7Support(true);
    std::string copy = bytes;
    if (!io.ProjectOpen(copy.data(), unsigned(copy.size()), nullptr))
        return std::string();
    if (password)
        io.CheckPassword(password);
    std::string out;
    WalkRecords(io, out, 0, values);
    io.ProjectClose();
    return out;
}

} // namespace zudavi_test
