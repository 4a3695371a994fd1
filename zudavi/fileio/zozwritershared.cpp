#include "zudavi/fileio/zozwritershared.h"

#include <sys/stat.h>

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

bool ZozIsEmbeddableFile(const ZozString& fileName, const ZozString& relativeFileName)
{
    struct stat info;
    if (!fileName.IsEmpty() && ::stat(fileName.Buffer(), &info) == 0)
        return S_ISREG(info.st_mode);
    return !relativeFileName.IsEmpty() && ::stat(relativeFileName.Buffer(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace zudavi
