#pragma once
// The FL file layer: file objects, byte transfers, positions and the error model, in a 32-bit kind (sizes and
// positions of 32 bits, used by the FOR4 container) and a 64-bit kind (suffix 8, used by FOR8). Every
// routine returns a count, a pointer or an FL code (0 success) and keeps the last code in flerrno.

#include <cstddef>
#include <cstdint>

struct FLkind32;
struct FLkind64;
namespace flcore {
template <class K> struct File;
}
typedef flcore::File<FLkind32> _FLfile;
typedef flcore::File<FLkind64> _FLfile8;

extern int flerrno;
extern int floserror;
extern int fldelay;

_FLfile* FLopen(const char* path, const char* mode);
_FLfile* FLsopen(const char* path, const char* mode, std::size_t objectSize);
_FLfile* FLopenCreatorType(const char* path, const char* mode, long creator, long type);
_FLfile* FLreopen(const char* path, const char* mode, _FLfile* file);
int FLclose(_FLfile* file);
int FLqclose(_FLfile* file);
void FLinitializeBuffer(_FLfile* file, int capacity);
std::uint32_t FLread(_FLfile* file, void* buffer, std::uint32_t n);
std::uint32_t FLget(_FLfile* file, void* buffer, std::uint32_t n);
std::uint32_t FLwrite(_FLfile* file, const void* bytes, std::uint32_t n);
std::uint32_t FLput(_FLfile* file, const void* bytes, std::uint32_t n);
std::uint32_t FLbufferedWrite(_FLfile* file, const void* bytes, std::uint32_t n);
void FLflushBuffer(_FLfile* file);
int FLflush(_FLfile* file);
int FLseek(_FLfile* file, int offset, int whence);
int FLbufferedSeek(_FLfile* file, int offset, int whence);
int FLtell(_FLfile* file);
std::uint32_t FLunread(_FLfile* file, const void* bytes, std::uint32_t n);
std::uint32_t FLunget(_FLfile* file, const void* bytes, std::uint32_t n);
void* FLinsbytes(_FLfile* file, int n);
void FLsettmp(_FLfile* file, int flag);
int FListtyfile(_FLfile* file);
// The recorded file size and the stream of a file (for the IFF classes).
int FLfilesize(_FLfile* file);
int FLstreamerror(_FLfile* file);
// The bytes a file holds in its buffers, with the bookkeeping overhead (the file object, 304 bytes and any extra
// asked for at open) in overhead; a null file sums every open file of the kind.
long FLfminfo(_FLfile* file, long* overhead);

_FLfile8* FLopen8(const char* path, const char* mode);
_FLfile8* FLsopen8(const char* path, const char* mode, std::size_t objectSize);
_FLfile8* FLopenCreatorType8(const char* path, const char* mode, long creator, long type);
_FLfile8* FLreopen8(const char* path, const char* mode, _FLfile8* file);
int FLclose8(_FLfile8* file);
int FLqclose8(_FLfile8* file);
void FLinitializeBuffer8(_FLfile8* file, int capacity);
std::uint64_t FLread8(_FLfile8* file, void* buffer, std::uint64_t n);
std::uint64_t FLget8(_FLfile8* file, void* buffer, std::uint64_t n);
std::uint64_t FLwrite8(_FLfile8* file, const void* bytes, std::uint64_t n);
std::uint64_t FLput8(_FLfile8* file, const void* bytes, std::uint64_t n);
std::uint32_t FLbufferedWrite8(_FLfile8* file, const void* bytes, std::uint32_t n);
void FLflushBuffer8(_FLfile8* file);
int FLflush8(_FLfile8* file);
int FLseek8(_FLfile8* file, std::int64_t offset, int whence);
int FLbufferedSeek8(_FLfile8* file, std::int64_t offset, int whence);
std::int64_t FLtell8(_FLfile8* file);
std::uint64_t FLunread8(_FLfile8* file, const void* bytes, std::uint64_t n);
std::uint64_t FLunget8(_FLfile8* file, const void* bytes, std::uint64_t n);
void* FLinsbytes8(_FLfile8* file, std::int64_t n);
void FLsettmp8(_FLfile8* file, int flag);
int FListtyfile8(_FLfile8* file);
std::int64_t FLfilesize8(_FLfile8* file);
int FLstreamerror8(_FLfile8* file);
// As FLfminfo, the file object counting 352 bytes.
long FLfminfo8(_FLfile8* file, long* overhead);

int FLfdwrite(int fd, const void* bytes, std::size_t n);
int FLerror();
int FLseterror(int code);
int FLoserror();
int FLsetoserror(int number);
void FLpushoserror();
void FLpoposerror();
