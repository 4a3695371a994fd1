#pragma once
// The plug-in events of a write: the manager hands them to every plug-in's loading strategy before a ZOZ write
// begins and after it ends, whatever its result.

#include "zudavi/objects/zozevent.h"

namespace zudavi {

class ZozDocument;

class ZozEventPreExport : public ZozEvent<ZozEventPreExport>
{
public:
    static constexpr const char* sEventName = "ZozEventPreExport";
    explicit ZozEventPreExport(ZozDocument* document) : mDocument(document) {}
    ZozDocument* mDocument;
};

class ZozEventPostExport : public ZozEvent<ZozEventPostExport>
{
public:
    static constexpr const char* sEventName = "ZozEventPostExport";
    explicit ZozEventPostExport(ZozDocument* document) : mDocument(document) {}
    ZozDocument* mDocument;
};

} // namespace zudavi
