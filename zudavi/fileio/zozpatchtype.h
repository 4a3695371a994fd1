#pragma once
// The patch type words of a "PatchType" record, as every generation reads them.

namespace zudavi {

// A patch type word, without regard to case; every unknown word (or none) is linear (4).
int ZozPatchTypeOf(const char* word);

} // namespace zudavi
