#include "zudavi/fileio/zozwritershared.h"

#include <cstring>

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
    ZozString password = settings->GetStringProp("Export|AdvOptGrp|Zoz|Password", ZozString());
    if (!password.IsEmpty())
        io->WritePassword(password.Buffer());
    ZozClearText(password);
}

void ZozClearText(ZozString& text)
{
    // The buffer is the string's own: an empty string points at the shared zero byte, which stays untouched.
    if (text.IsEmpty())
        return;
    volatile char* bytes = const_cast<char*>(text.Buffer());
    for (size_t i = 0, length = std::strlen(text.Buffer()); i < length; ++i)
        bytes[i] = 0;
    text = ZozString();
}

bool ZozIsEmbeddableFile(const ZozString& fileName, const ZozString& relativeFileName)
{
    struct stat info;
    if (!fileName.IsEmpty() && ::stat(fileName.Buffer(), &info) == 0)
        return S_ISREG(info.st_mode);
    return !relativeFileName.IsEmpty() && ::stat(relativeFileName.Buffer(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace zudavi
