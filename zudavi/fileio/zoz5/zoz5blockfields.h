#pragma once
// The fields of the open block that a reader asks for by name, found in one pass over the block. A block such as
// a node's limits may carry twenty names and holds a few of them: a search of the block per name asked costs more
// than one look at each field it holds.

#include <cstddef>
#include <cstring>
#include <strings.h>

#include "zudavi/fileio/zozio.h"

namespace zudavi {

// The names a reader asks for with their lengths, measured once: a reader keeps them for every block it reads.
template <int N> struct Zoz5FieldNames
{
    // names must outlive the object.
    explicit Zoz5FieldNames(const char* const (&names)[N])
    {
        for (int k = 0; k < N; ++k) {
            mNames[k] = names[k];
            mLengths[k] = std::strlen(names[k]);
        }
    }
    const char* mNames[N];
    size_t mLengths[N];
};

template <int N> class Zoz5BlockFields
{
public:
    // names must outlive the object. Names are unique in a block without regard to case, so each field answers
    // at most one of them.
    Zoz5BlockFields(ZozIO& io, const char* const (&names)[N]) : Zoz5BlockFields(io, Zoz5FieldNames<N>(names)) {}
    Zoz5BlockFields(ZozIO& io, const Zoz5FieldNames<N>& asked) : mIO(io)
    {
        const char* const* names = asked.mNames;
        const size_t* lengths = asked.mLengths;
        for (int k = 0; k < N; ++k)
            mIndex[k] = -1;
        for (int f = 0, count = io.FieldGetCount(); f < count; ++f) {
            const char* field = io.FieldGetName(f);
            const size_t length = field ? std::strlen(field) : 0;
            if (length == 0)
                continue;
            for (int k = 0; k < N; ++k) {
                if (mIndex[k] < 0 && lengths[k] == length && Fold(names[k][0]) == Fold(field[0]) &&
                    strncasecmp(names[k], field, length) == 0) {
                    mIndex[k] = f;
                    break;
                }
            }
        }
    }

    // As FieldReadI(name, fallback) and the others on a block whose fields are all unread: the first value of the
    // field's first record. A text stays the stream's while the block is open.
    int ReadI(int k, int fallback) const { return Read(k, fallback, &ZozIO::FieldReadI); }
    double ReadD(int k, double fallback) const { return Read(k, fallback, &ZozIO::FieldReadD); }
    bool ReadB(int k, bool fallback) const { return Read(k, fallback, &ZozIO::FieldReadB); }
    const char* ReadS(int k, const char* fallback) const { return Read(k, fallback, &ZozIO::FieldReadS); }

    // As FieldReadBegin(name) on such a block.
    bool Begin(int k) const { return mIndex[k] >= 0 && mIO.FieldReadBegin(mIndex[k], 0); }

private:
    template <typename T> T Read(int k, T fallback, T (ZozIO::*read)()) const
    {
        if (!Begin(k))
            return fallback;
        const T value = (mIO.*read)();
        mIO.FieldReadEnd();
        return value;
    }

    // Only a filter: the compare that follows decides.
    static unsigned Fold(char c) { return static_cast<unsigned char>(c) | 0x20u; }

    ZozIO& mIO;
    int mIndex[N];
};

} // namespace zudavi
