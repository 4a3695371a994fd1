#pragma once
// The plug-in events of a read: the manager hands them to every plug-in's loading strategy at the start and at
// the successful end of an ZOZ read.

#include "zudavi/objects/zozevent.h"

namespace zudavi {

class ZozDocument;

class ZozEventPreImport : public ZozEvent<ZozEventPreImport>
{
public:
    static constexpr const char* sEventName = "ZozEventPreImport";
    explicit ZozEventPreImport(ZozDocument* document) : mDocument(document) {}
    ZozDocument* mDocument;
};

class ZozEventPostImport : public ZozEvent<ZozEventPostImport>
{
public:
    static constexpr const char* sEventName = "ZozEventPostImport";
    explicit ZozEventPostImport(ZozDocument* document) : mDocument(document) {}
    ZozDocument* mDocument;
};

} // namespace zudavi
