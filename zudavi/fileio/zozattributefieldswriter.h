#pragma once
// The fields of node-attribute records that the ZOZ 6 and ZOZ 7 writers write alike.

namespace zudavi {

class ZozCamera;
class ZozCameraStereo;
class ZozCameraSwitcher;
class ZozIO;
class ZozStringList;

// "TypeFlags" with every flag of the list, or with "Null" alone.
void ZozWriteTypeFlags(ZozIO& io, const ZozStringList& flags);
void ZozWriteNullTypeFlags(ZozIO& io);

// A camera's fields after its type flags: "GeometryVersion", position, up, look-at, the info and audio
// switches, the audio colour and the orthographic zoom.
void ZozWriteCameraFields(ZozIO& io, ZozCamera& camera);

// "PrecompFileContent" with the stereo camera's precomputed file embedded, when that file is a regular file.
void ZozWriteStereoPrecompFile(ZozIO& io, ZozCameraStereo& stereo);

// A camera switcher's fields: its version, name, default camera and the camera names.
void ZozWriteCameraSwitcherFields(ZozIO& io, ZozCameraSwitcher& switcher);

// A light's fields: its type flag and "GeometryVersion".
void ZozWriteLightFields(ZozIO& io);

} // namespace zudavi
