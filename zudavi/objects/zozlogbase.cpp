/*
 * Formats log messages into time-stamped text for standard error or a file, or passes the raw
 * message to a host function. The console and file listeners drop messages of other classes, then
 * share BuildLine and write nothing when it returns an empty string. The callback listener
 * bypasses both steps. The file listener owns its stream and drops messages while it has none.
 */
#include "zudavi/objects/zozlogbase.h"

#include "zudavi/objects/zozlog.h"

namespace zudavi {

ZozLogBase::ZozLogBase()
{
    mLocalizationManager.SetLocalizationBaseNamePrefix("VUDIZE");
}

ZozLogBase::~ZozLogBase() {}

ZozLocalizationManager& ZozLogBase::GetLocalizationManager()
{
    return mLocalizationManager;
}

ZozString ZozLogBase::BuildLine(const ZozMessage& message, const ZozLocalization* localization, bool expandLineBreaks)
{
    // Zeroed so the empty-text test below holds even if nothing gets written into the buffer.
    char text[kTextBufferSize] = {};
    ZozLogMsg::FormatMessage(message, text, kTextBufferSize, localization, expandLineBreaks);
    if (!text[0])
        return ZozString();
    char stamp[20];
    GetTimeStamp(stamp, sizeof stamp);
    ZozString line(stamp);
    line += ": ";
    line += ZozLogMsg::GetMessagePrefix(message);
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

ZozLogConsole::ZozLogConsole(const char*) {}

ZozLogConsole::~ZozLogConsole() {}

void ZozLogConsole::ReceiveLogMessage(ZozMessage* message)
{
    if (!message || !message->IsClass(ZozLogMsg::sClassName))
        return;
    ZozString line = BuildLine(*message, GetLocalizationManager().GetCurrentLocalization(), false);
    if (line.IsEmpty())
        return;
    std::fputs(line.Buffer(), stderr);
    std::fflush(stderr);
}

ZozLogCallback::ZozLogCallback(const char*) : mCallback(nullptr), mUserData(nullptr) {}

ZozLogCallback::~ZozLogCallback() {}

void ZozLogCallback::SetCallback(Callback callback, void* userData)
{
    mCallback = callback;
    mUserData = userData;
}

void ZozLogCallback::ReceiveLogMessage(ZozMessage* message)
{
    // The message goes through unfiltered, null included, so the host function has to check it.
    if (mCallback)
        mCallback(message, mUserData);
}

ZozLogFile::ZozLogFile(const char*) : mFile(nullptr) {}

ZozLogFile::~ZozLogFile()
{
    CloseFile();
}

void ZozLogFile::SetFile(const char* path, bool overwrite)
{
    // Closing first leaves mFile null, so an empty path just ends file output.
    CloseFile();
    mPath = path;
    if (path && *path)
        mFile = std::fopen(path, overwrite ? "w" : "a+");
}

void ZozLogFile::SetOpenFile(FILE* file, const char* path)
{
    CloseFile();
    mPath = path;
    mFile = file;
}

void ZozLogFile::CloseFile()
{
    if (!mFile)
        return;
    std::fclose(mFile);
    // Nulled so a later call, such as the destructor's after an explicit close, does not close the
    // stream twice.
    mFile = nullptr;
}

void ZozLogFile::ReceiveLogMessage(ZozMessage* message)
{
    if (!message || !mFile || !message->IsClass(ZozLogMsg::sClassName))
        return;
    // Untranslated, and only the text's own backslash-n pairs become line breaks.
    ZozString line = BuildLine(*message, nullptr, true);
    if (line.IsEmpty())
        return;
    std::fputs(line.Buffer(), mFile);
    std::fflush(mFile);
}

} // namespace zudavi
