/* Loads the shared library named first and looks up every function named after it; any miss fails. */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: dlsym_check <library> <function>...\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    int missing = 0;
    for (int i = 2; i < argc; ++i) {
        if (!dlsym(library, argv[i])) {
            fprintf(stderr, "missing: %s\n", argv[i]);
            ++missing;
        }
    }
    int (*available)(void) = (int (*)(void))dlsym(library, "VexilLinker_LibraryAvailabilityTest");
    if (!available || available() != 1)
        ++missing;
    dlclose(library);
    printf("%d functions found\n", argc - 2 - missing);
    return missing == 0 ? 0 : 1;
}
