#pragma once
// Which takes a writer writes: every take but "Default" that is selected, and a take the scene has no
// information for yet, which gets fresh information first.

namespace zudavi {

class ZozScene;
class ZozString;
class ZozTakeInfo;

// False when the named take is passed over ("Default", or information that is not selected). Otherwise take
// is the scene's information for it, made when it had none (it stays null only when making it failed).
bool ZozSelectTakeToWrite(ZozScene& scene, const ZozString& name, ZozTakeInfo*& take);

} // namespace zudavi
