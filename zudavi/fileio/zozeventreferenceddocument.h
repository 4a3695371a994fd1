#pragma once
// Emitted on a document being read when its file points into another document that no reference of the file
// resolves inside it: a handler may load that document's file.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozevent.h"

namespace zudavi {

class ZozEventReferencedDocument : public ZozEvent<ZozEventReferencedDocument>
{
public:
    static constexpr const char* sEventName = "ZozEventReferencedDocument";
    // The last document name of the path.
    ZozString mLibraryName;
    ZozString mObjectType;
    // The outer documents' names joined with "::"; empty for a root document.
    ZozString mParentPath;
    ZozString mFilePath;
};

} // namespace zudavi
