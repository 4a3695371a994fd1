#pragma once
// The cache and binding records of a ZOZ 7 read: caches (with the search for a cache file that moved with the
// ZOZ file), binding tables and binding operators with their "Entry" records. Each reads the entered block and
// answers true.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozCache;
class ZozBindingTable;
class ZozBindingOperator;

bool ReadCache(ZozReaderZoz7_Impl& reader, ZozCache& cache);
bool ReadBindingTable(ZozReaderZoz7_Impl& reader, ZozBindingTable& table);
bool ReadBindingOperator(ZozReaderZoz7_Impl& reader, ZozBindingOperator& op);

} // namespace zudavi
