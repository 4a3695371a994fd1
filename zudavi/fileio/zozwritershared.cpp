#include "zudavi/fileio/zozwritershared.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"

namespace zudavi {

namespace {

constexpr const char* kWriterSectionDashes = "------------------------------------------------------------------";

} // namespace

void ZozWriteSectionComments(ZozIO& io, const char* title)
{
    io.WriteComments("");
    io.WriteComments(title);
    io.WriteComments(kWriterSectionDashes);
    io.WriteComments("");
}

void ZozWriteSettingsPassword(ZozIO* io, ZozIOSettings* settings)
{
    if (!settings || !io || !settings->GetBoolProp("Export|AdvOptGrp|Zoz|Password_Enable", true))
        return;
    const ZozString password = settings->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString());
    if (!password.IsEmpty())
        io->WritePassword(password.Buffer());
}

} // namespace zudavi
