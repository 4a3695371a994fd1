/* A host of the installed library: it loads, answers, and a missing file gives an invalid handle. */
#include <stdio.h>

#include <tolvane.h>

int main(void)
{
    if (VexilLinker_LibraryAvailabilityTest() != 1)
        return 1;
    ExposeScene* scene = ExposeScene_LoadZozFromFile("no such file.zoz", false);
    if (!scene || ExposeScene_IsSceneValid(scene))
        return 2;
    ExposeScene_Destroy(scene);
    printf("consumer done\n");
    return 0;
}
