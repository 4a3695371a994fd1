#pragma once
// A process-wide holder of one optional status record, released at process exit.

namespace zudavi {

class ZozStatus;

class ZozStatusGlobal
{
public:
    // Allocated with the allocation hooks by whoever sets it; null from static initialisation.
    static ZozStatus* mStatusPtr;
};

} // namespace zudavi
