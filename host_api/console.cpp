// The console program: loads "TestFiles/zoz.zoz" from the current folder through the C interface once and
// tells whether the scene is valid, in its last line and its exit status. A smoke test of the whole load road,
// not a tool with options.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The system's reason when the file cannot be read as one, else null: the importer would only call a missing file
// an unexpected file type.
const char* ConsoleUnreadable(const char* path)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? "File not found" : std::strerror(errno);
    struct stat status;
    int error = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error ? std::strerror(error) : nullptr;
}

} // namespace

// Exit status 0 for a valid scene, 1 otherwise; the scene goes before the last line.
int main()
{
    std::printf("hello world\n");
    const char path[] = "TestFiles/zoz.zoz";
    bool valid = false;
    if (const char* reason = ConsoleUnreadable(path)) {
        std::printf("%s: %s\n", path, reason);
    } else {
        ExposeScene* scene = ExposeScene_LoadZozFromFile(path, false);
        valid = ExposeScene_IsSceneValid(scene);
        ExposeScene_Destroy(scene);
    }
    std::printf("is valid=");
    std::printf("%s", valid ? "true" : "false");
    std::printf("\n");
    return valid ? 0 : 1;
}
