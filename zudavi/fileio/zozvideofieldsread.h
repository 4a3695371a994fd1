#pragma once
// The fields of a video record that the ZOZ 5 and ZOZ 6 readers read alike, before its file names.

namespace zudavi {

class ZozIO;
class ZozVideo;

// "UseMipMap", then from a "Version" above 100 "OriginalFormat" and "OriginalFilename".
void ZozReadVideoImageFields(ZozIO& io, ZozVideo& video);

} // namespace zudavi
