#pragma once
// Fuzz targets print nothing per input: the engine's lines (load lines, reader warnings) would otherwise fill the
// run's log at every execution. Standard output goes to /dev/null from start-up on; standard error stays, since
// libFuzzer and the sanitizers report there.

#include <cstdio>

namespace {

[[maybe_unused]] const bool gsFuzzQuiet = std::freopen("/dev/null", "w", stdout) != nullptr;

} // namespace
