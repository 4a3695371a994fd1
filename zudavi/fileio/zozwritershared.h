#pragma once
// Pieces the ZOZ 6 and ZOZ 7 writers share beyond the record helpers and the numeric locale (zozreadershared.h):
// the comment banner ahead of a top-level section, the password record; the name of a take's file comes with the
// take-file unit.

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zoztakefile.h"

namespace zudavi {

class ZozGeometry;
class ZozIO;
class ZozIOSettings;
class ZozScene;
class ZozShape;
class ZozStatus;

// The four comment lines ahead of a top-level section of a text file: an empty one, the title, 66 hyphens and
// an empty one. A binary file drops comments.
void ZozWriteSectionComments(ZozIO& io, const char* title);

// The password record when "Export|AdvOptGrp|Zoz|Password_Enable" holds (default true) and
// "Export|AdvOptGrp|Zoz|Password" is not empty. The record only scrambles the text: it keeps casual readers
// out, it protects nothing. Nothing for a null stream or settings.
void ZozWriteSettingsPassword(ZozIO* io, ZozIOSettings* settings);

// Overwrites the text's bytes with zeros and empties it: a secret's copy leaves nothing behind in freed memory.
void ZozClearText(ZozString& text);

// Whether a file a scene names may be embedded: only a regular file has content (a FIFO would block the export,
// a folder or a device has none). The file name decides when it exists, else the relative name.
bool ZozIsEmbeddableFile(const ZozString& fileName, const ZozString& relativeFileName);

// A blend-shape target that holds another number of points than its base, each naming the base point it stands
// for by the index at the same position: the sparse form a host builds. A relative one holds offsets from those
// base points, an absolute one their new positions.
bool ZozIsSparseShape(const ZozGeometry& base, ZozShape& shape);

// Whether every target of the scene can be placed on its base: one with as many points as its base, one without
// points, or a sparse one whose every index names a base point. False, with the status naming the first other one,
// when a write would lose its points.
bool ZozCheckShapesWritable(ZozScene& scene, ZozStatus& status);

} // namespace zudavi
