/*
 * Lets code that holds a raw FL handle reach the chunk calls through an object. The classes have
 * no data members, so one instance can serve many handles, and the nesting of open chunks and
 * groups is kept behind the handle, not here. Calls that begin a put or a write group must be
 * paired with their end call on the same handle, innermost first. Return codes and pointers come
 * back unchanged.
 */
#pragma once
// Thin pass-throughs to the FL chunk and group routines, one class per file kind, for callers that hold an FL
// file handle of their own; each method calls the FL routine of the same name without the W.

#include <cstdint>

#include "components/iff/flchunk.h"

// For _FLfile handles, with signed 32-bit sizes. Opening and closing the handle stays with the
// caller; nothing here does either.
class awFlibWrapper
{
public:
    int FLWbgnput(_FLfile* file, std::uint32_t tag, std::int32_t size) const { return FLbgnput(file, tag, size); }
    int FLWendput(_FLfile* file) const { return FLendput(file); }
    int FLWputchunk(_FLfile* file, std::uint32_t tag, std::int32_t size, const void* data) const
    {
        return FLputchunk(file, tag, size, data);
    }
    int FLWputchunkTyped(_FLfile* file, std::uint32_t tag, std::int32_t size, const void* data,
                         std::uint32_t type) const
    {
        return FLputchunkTyped(file, tag, size, data, type);
    }
    int FLWbgnwgroup(_FLfile* file, std::uint32_t tag, std::uint32_t type) const
    {
        return FLbgnwgroup(file, tag, type);
    }
    int FLWendwgroup(_FLfile* file) const { return FLendwgroup(file); }
    int FLWbgnget(_FLfile* file, std::uint32_t* tag, std::int32_t* size) const { return FLbgnget(file, tag, size); }
    void* FLWgetchunk(_FLfile* file, std::uint32_t* tag, std::int32_t* size) const
    {
        return FLgetchunk(file, tag, size);
    }
    int FLWbgnrgroup(_FLfile* file, std::uint32_t* tag, std::uint32_t* type) const
    {
        return FLbgnrgroup(file, tag, type);
    }
    int FLWskipgroup(_FLfile* file) const { return FLskipgroup(file); }
};

// Same method names as awFlibWrapper, so code templated on the wrapper can serve both kinds, but
// the handle is _FLfile8 and sizes are 64-bit. A size variable passed to FLWbgnget or FLWgetchunk
// must therefore be std::int64_t.
class awFlibWrapper8
{
public:
    int FLWbgnput(_FLfile8* file, std::uint32_t tag, std::int64_t size) const { return FLbgnput8(file, tag, size); }
    int FLWendput(_FLfile8* file) const { return FLendput8(file); }
    int FLWputchunk(_FLfile8* file, std::uint32_t tag, std::int64_t size, const void* data) const
    {
        return FLputchunk8(file, tag, size, data);
    }
    int FLWputchunkTyped(_FLfile8* file, std::uint32_t tag, std::int64_t size, const void* data,
                         std::uint32_t type) const
    {
        return FLputchunkTyped8(file, tag, size, data, type);
    }
    int FLWbgnwgroup(_FLfile8* file, std::uint32_t tag, std::uint32_t type) const
    {
        return FLbgnwgroup8(file, tag, type);
    }
    int FLWendwgroup(_FLfile8* file) const { return FLendwgroup8(file); }
    int FLWbgnget(_FLfile8* file, std::uint32_t* tag, std::int64_t* size) const { return FLbgnget8(file, tag, size); }
    void* FLWgetchunk(_FLfile8* file, std::uint32_t* tag, std::int64_t* size) const
    {
        return FLgetchunk8(file, tag, size);
    }
    int FLWbgnrgroup(_FLfile8* file, std::uint32_t* tag, std::uint32_t* type) const
    {
        return FLbgnrgroup8(file, tag, type);
    }
    int FLWskipgroup(_FLfile8* file) const { return FLskipgroup8(file); }
};
