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

ZozString ZozTakeFileName(const char* stackName, bool pathSeparators)
{
    std::string name = stackName ? stackName : "";
    for (char& c : name)
        if (c == ' ' || c == '\t' || (pathSeparators && (c == '/' || c == '\\')))
            c = '_';
    name += ".tak";
    return ZozString(name.c_str());
}

} // namespace zudavi
