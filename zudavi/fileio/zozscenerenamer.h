#pragma once
// The renaming modes a writer may apply to node names on export. The writers of this system keep the mode
// without acting on it, so only "none" is defined.

namespace zudavi {

class ZozSceneRenamer
{
public:
    enum ERenamingMode { eNone = 0 };
};

} // namespace zudavi
