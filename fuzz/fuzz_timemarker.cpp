// Feeds arbitrary bytes as the text of a time-marker child, as a file would leave it, to the marker reader.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozglobalsettings.h"

namespace {

zudavi::ZozManager* gsManager = nullptr;
zudavi::ZozGlobalSettings* gsSettings = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 64 KiB are dropped unread.
    if (size > (1u << 16))
        return 0;
    // Set up once: the default marker added here provides the child "0" that every input
    // overwrites.
    if (!gsManager) {
        gsManager = zudavi::ZozManager::Create();
        gsSettings = zudavi::ZozGlobalSettings::Create(gsManager, "GlobalSettings");
        gsSettings->AddTimeMarker(zudavi::ZozGlobalSettings::TimeMarker());
        std::atexit([] { gsManager->Destroy(); });
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    zudavi::ZozProperty child(gsSettings->TimeMarkers.GetPropertyHandle().Find("0", true));
    // Passing c_str() ends the text at the first zero byte, so later bytes never reach the reader.
    child.Set(zudavi::ZozString(text.c_str()));
    zudavi::ZozStatus status;
    zudavi::ZozGlobalSettings::TimeMarker marker = gsSettings->GetTimeMarker(0, &status);
    // Only a marker that was read successfully is written back, which takes its values through the
    // writing side as well.
    if (status.GetCode() == zudavi::ZozStatus::eSuccess)
        gsSettings->ReplaceTimeMarker(0, marker, &status);
    return 0;
}
