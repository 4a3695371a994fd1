/*
 * Thin wrappers over dlopen, dlsym and dlclose that turn away null and empty arguments before the
 * loader is called.
 */
#include "zudavi/objects/zozmodule.h"

#include <cstring>
#include <dlfcn.h>

namespace zudavi {

ZozModule ZozModuleLoad(const char* path)
{
    if (!path || !*path || !std::strchr(path, '/'))
        return nullptr;
    return dlopen(path, RTLD_LAZY);
}

void* ZozModuleGetProc(ZozModule handle, const char* name)
{
    if (!handle || !name || !*name)
        return nullptr;
    return dlsym(handle, name);
}

bool ZozModuleFree(ZozModule handle)
{
    if (!handle)
        return false;
    // dlclose reports success as 0, which becomes true here.
    return dlclose(handle) == 0;
}

} // namespace zudavi
