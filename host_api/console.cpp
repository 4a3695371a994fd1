// The console program: loads "TestFiles/zoz.zoz" from the current folder through the C interface once and
// tells whether the scene is valid. A smoke test of the whole load road, not a tool with options.

#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "host_api/tolvane.h"

namespace {

// Not called by main: a manual measurement of the builder's memory, kept for when the builder lands.
[[maybe_unused]] void testmemoryUsage()
{
    std::printf("Press key to start memory usage test\n");
    int key = 0;
    std::cin >> key;
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::printf("Press key to close memory usage test\n");
    std::cin >> key;
}

} // namespace

int main()
{
    std::printf("hello world\n");
    ExposeScene* scene = ExposeScene_LoadZozFromFile("TestFiles/zoz.zoz", false);
    std::printf("is valid=");
    std::printf("%s", scene && ExposeScene_IsSceneValid(scene) ? "true" : "false");
    std::printf("\n");
    // The process ends with the scene; it is not destroyed.
    return 0;
}
