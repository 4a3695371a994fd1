#pragma once
// FL chunks and groups: classifying tags, the context stack, reading and writing headers, padding, size
// patches and end markers, for both file kinds.

#include <cstdint>

#include "components/iff/flfile.h"

namespace flcore {
template <class K> struct Context;
}
typedef flcore::Context<FLkind32> _FLcontext;
typedef flcore::Context<FLkind64> _FLcontext8;

int FLsetid(_FLfile* file, std::uint32_t tag, std::int32_t size);
int FLbgnget(_FLfile* file, std::uint32_t* tag, std::int32_t* size);
int FLendget(_FLfile* file);
void* FLgetchunk(_FLfile* file, std::uint32_t* tag, std::int32_t* size);
void* FLreadchunk(_FLfile* file, std::uint32_t* tag, std::int32_t* size);
void* FLsget(_FLfile* file, std::int32_t n);
void* FLbgnread(_FLfile* file, std::int32_t n);
char* FLgets(_FLfile* file, char* buffer, int length);
int FLbgnrgroup(_FLfile* file, std::uint32_t* tag, std::uint32_t* type);
int FLendrgroup(_FLfile* file);
int FLskipgroup(_FLfile* file);
int FLbgnput(_FLfile* file, std::uint32_t tag, std::int32_t size);
int FLendput(_FLfile* file);
int FLputchunk(_FLfile* file, std::uint32_t tag, std::int32_t size, const void* data);
int FLputchunkTyped(_FLfile* file, std::uint32_t tag, std::int32_t size, const void* data, std::uint32_t type);
int FLputs(_FLfile* file, const char* text);
int FLbgnwgroup(_FLfile* file, std::uint32_t tag, std::uint32_t type);
int FLendwgroup(_FLfile* file);
void* FLbgnwrite(_FLfile* file, std::int32_t n);
int FLendwrite(_FLfile* file, std::int32_t m);
void* FLbgnwbchunk(_FLfile* file, std::uint32_t tag, std::int32_t size);
int FLendwbchunk(_FLfile* file, std::int32_t m);
int FLnewcontext(_FLfile* file);
void FLfreecontext(_FLfile* file);
// Depth of the current context (0 at the root).
int FLdepth(_FLfile* file);
// A context block, cleared (no free list is kept: contexts are made and freed as files push and pop them); null
// when memory runs out (FL code 33). FLputcontext frees one; null does nothing.
_FLcontext* FLgetcontext();
void FLputcontext(_FLcontext* context);

int FLsetid8(_FLfile8* file, std::uint32_t tag, std::int64_t size);
int FLbgnget8(_FLfile8* file, std::uint32_t* tag, std::int64_t* size);
int FLendget8(_FLfile8* file);
void* FLgetchunk8(_FLfile8* file, std::uint32_t* tag, std::int64_t* size);
void* FLreadchunk8(_FLfile8* file, std::uint32_t* tag, std::int64_t* size);
void* FLsget8(_FLfile8* file, std::int64_t n);
void* FLbgnread8(_FLfile8* file, std::int64_t n);
char* FLgets8(_FLfile8* file, char* buffer, int length);
int FLbgnrgroup8(_FLfile8* file, std::uint32_t* tag, std::uint32_t* type);
int FLendrgroup8(_FLfile8* file);
int FLskipgroup8(_FLfile8* file);
int FLbgnput8(_FLfile8* file, std::uint32_t tag, std::int64_t size);
int FLendput8(_FLfile8* file);
int FLputchunk8(_FLfile8* file, std::uint32_t tag, std::int64_t size, const void* data);
int FLputchunkTyped8(_FLfile8* file, std::uint32_t tag, std::int64_t size, const void* data, std::uint32_t type);
int FLputs8(_FLfile8* file, const char* text);
int FLbgnwgroup8(_FLfile8* file, std::uint32_t tag, std::uint32_t type);
int FLendwgroup8(_FLfile8* file);
void* FLbgnwrite8(_FLfile8* file, std::int64_t n);
int FLendwrite8(_FLfile8* file, std::int64_t m);
void* FLbgnwbchunk8(_FLfile8* file, std::uint32_t tag, std::int64_t size);
int FLendwbchunk8(_FLfile8* file, std::int64_t m);
int FLnewcontext8(_FLfile8* file);
void FLfreecontext8(_FLfile8* file);
int FLdepth8(_FLfile8* file);
_FLcontext8* FLgetcontext8();
void FLputcontext8(_FLcontext8* context);
