#pragma once
// Dynamic modules through the platform loader. Handles are the loader's own, untyped.

namespace zudavi {

typedef void* ZozModule;

// Null for a null or empty path, for a path without '/' (the loader's search path is never consulted, so a
// bare name cannot pick up a library from elsewhere), or when the module cannot be opened. Lazy binding.
ZozModule ZozModuleLoad(const char* path);
// Null for a null handle or a null or empty name.
void* ZozModuleGetProc(ZozModule handle, const char* name);
// False for a null handle; otherwise whether the loader closed it.
bool ZozModuleFree(ZozModule handle);

} // namespace zudavi
