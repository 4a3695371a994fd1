/*
 * Scans the extension sections of a file for a "Summary" record and carries its options into the
 * import settings. The scan stops at the first section that has the record, so one "Summary" at
 * most is used. Scene information and take options are read by the caller's callbacks, in that
 * order, after the flags and counts.
 */
#include "zudavi/fileio/zozsummaryoptionsreader.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"

namespace zudavi {

// Each row pairs a field name with the path of the setting that takes its value; the read loop
// uses both halves of a row together.
const char* const kZozSummaryCountSettings[6][2] = {
    {"Model", "Import|AdvOptGrp|FileFormat|Zoz|Model_Count"},
    {"Device", "Import|AdvOptGrp|FileFormat|Zoz|Device_Count"},
    {"Character", "Import|AdvOptGrp|FileFormat|Zoz|Character_Count"},
    {"Actor", "Import|AdvOptGrp|FileFormat|Zoz|Actor_Count"},
    {"Constraint", "Import|AdvOptGrp|FileFormat|Zoz|Constraint_Count"},
    {"Media", "Import|AdvOptGrp|FileFormat|Zoz|Media_Count"},
};

bool ZozReadSummaryOptions(ZozIO& io, ZozIOSettings* settings, int& section, ZozDocumentInfo*& sceneInfo,
                           const std::function<ZozDocumentInfo*()>& readSceneInfo,
                           const std::function<void()>& readTakeOptions)
{
    for (int i = io.ProjectGetExtensionSectionCount() - 1; i >= 0; --i) {
        if (!io.ProjectOpenExtensionSection(i))
            continue;
        if (!io.FieldReadBegin("Summary")) {
            // The section was opened for the look, so it is closed before the next one is tried.
            io.ProjectCloseSection();
            continue;
        }
        section = i;
        ZozReadInBlock(io, [&] {
            // A record without "Version" counts as 100 and keeps the sceneInfo passed in; 101
            // replaces it.
            const int version = io.FieldReadI("Version", 100);
            const bool isTemplate = io.FieldReadB("Template", false);
            const bool password = io.FieldReadB("PasswordProtection", false);
            if (settings) {
                settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Template", isTemplate);
                settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|Password_Enable", password);
            }
            ZozReadRecordBlock(io, "ContentCount", [&] {
                for (const auto& count : kZozSummaryCountSettings) {
                    // A missing field gives 0, which overwrites what the setting held before.
                    const int value = io.FieldReadI(count[0], 0);
                    if (settings)
                        settings->SetIntProp(count[1], value);
                }
            });
            if (version > 100) {
                if (sceneInfo)
                    sceneInfo->Destroy();
                // The caller's pointer is assigned right after the old object is destroyed, and
                // becomes null when the callback gives null.
                sceneInfo = readSceneInfo();
            }
            readTakeOptions();
        });
        io.FieldReadEnd();
        io.ProjectCloseSection();
        return true;
    }
    return false;
}

} // namespace zudavi
