#pragma once
// Log outputs: listeners that turn log messages into lines on standard error or in
// a file, or hand them to a host function. Lines read
// "<local time>: <prefix>: <text>" with at most 1023 characters of text.

#include <cstdio>

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozlocalizationmanager.h"
#include "zudavi/objects/zozmessageemitter.h"

namespace zudavi {

class ZozLogBase : public ZozMessageListener
{
public:
    // The buffer that a line's text is formatted into: 1023 characters and the terminator.
    static const int kTextBufferSize = 1024;

    // The localization manager's family prefix is "VUDIZE".
    ZozLogBase();
    ~ZozLogBase() override;
    ZozLogBase(const ZozLogBase&) = delete;
    ZozLogBase& operator=(const ZozLogBase&) = delete;

    void ReceiveLogMessage(ZozMessage* message) override = 0;
    ZozLocalizationManager& GetLocalizationManager();

protected:
    // The line for a message of class "ZozLogMsg", or an empty string when its text is empty.
    static ZozString BuildLine(const ZozMessage& message, const ZozLocalization* localization, bool expandLineBreaks);

private:
    ZozLocalizationManager mLocalizationManager;
};

// Writes each line to standard error and flushes it.
class ZozLogConsole : public ZozLogBase
{
public:
    // The name is not used.
    explicit ZozLogConsole(const char* name = nullptr);
    ~ZozLogConsole() override;
    void ReceiveLogMessage(ZozMessage* message) override;
};

// Hands every message, of any class, to a host function.
class ZozLogCallback : public ZozLogBase
{
public:
    typedef void (*Callback)(ZozMessage* message, void* userData);

    // The name is not used.
    explicit ZozLogCallback(const char* name = nullptr);
    ~ZozLogCallback() override;
    void SetCallback(Callback callback, void* userData);
    void ReceiveLogMessage(ZozMessage* message) override;

private:
    Callback mCallback;
    void* mUserData;
};

// Writes each line, untranslated, to a file. In the text a backslash followed by 'n' starts a new line;
// values quoted into the text never do.
class ZozLogFile : public ZozLogBase
{
public:
    // The name is not used.
    explicit ZozLogFile(const char* name = nullptr);
    ~ZozLogFile() override;
    // Closes an open file and opens the path, "w" when overwrite is set, else "a+". A file that cannot be
    // opened leaves the output without one: messages are dropped until a later SetFile succeeds.
    void SetFile(const char* path, bool overwrite);
    // Takes over a file the caller opened (its own way), closing an open one.
    void SetOpenFile(FILE* file, const char* path);
    void CloseFile();
    void ReceiveLogMessage(ZozMessage* message) override;

private:
    ZozString mPath;
    FILE* mFile;
};

} // namespace zudavi
