/* The C interface header on its own, compiled as C99 and as C++ with every warning an error. */
#include "tolvane.h"

int main(void)
{
    ExposeScene* scene = 0;
    ExposeScene_Destroy(scene);
    return VexilLinker_LibraryAvailabilityTest() == 1 ? 0 : 1;
}
