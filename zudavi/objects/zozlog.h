#pragma once
// Log messages: one line of text with an optional localization id and named
// values that the text quotes as placeholders ("{name}"). Each level is a class
// name ("ZozLogMsg:Error") printed with a registered prefix ("ERROR").

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozmessage.h"

namespace zudavi {

class ZozLocalization;
class ZozStatus;

class ZozLogMsg : public ZozMessage
{
public:
    static const char* const sRawMessageName;
    static const char* const sIDName;
    static const char* const sMessageCode;

    static const char* const sClassName;
    static const char* const sDebugClassName;
    static const char* const sInfoClassName;
    static const char* const sWarningClassName;
    static const char* const sFatalClassName;
    static const char* const sErrorClassName;
    static const char* const sProgressClassName;
    static const char* const sBeginOperationClassName;
    static const char* const sEndOperationClassName;
    static const char* const sJournalInformationClassName;
    static const char* const sInvalidImageFilesClassName;
    static const char* const sZozOOPCrashErrorClassName;
    static const char* const sInsufficientDiskErrorClassName;
    static const char* const sInsufficientMemoryErrorClassName;
    static const char* const sPluginErrorClassName;

    // Every maker allocates with the hooks; a null id stores the empty text. Release with Destroy.
    static ZozLogMsg* Create(const char* className);
    static ZozLogMsg* CreateDebugLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateInfoLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateWarningLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateFatalLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateErrorLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateErrorLogMsg(const ZozStatus& status, const char* id = nullptr);
    static ZozLogMsg* CreateZozOOPCrashErrorLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateInsufficientDiskErrorLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateInsufficientMemoryErrorLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateProgressLogMsg(const char* text, double progress, const char* id = nullptr);
    static ZozLogMsg* CreateBeginOperationLogMsg(const char* text, const char* id, double granularity,
                                                 double initialCompleteness);
    static ZozLogMsg* CreateEndOperationLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateJournalLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreateInvalidImageFilesLogMsg(const char* text, const char* id = nullptr);
    static ZozLogMsg* CreatePluginErrorLogMsg(const char* text, int code, const char* id = nullptr);

    ZozLogMsg();
    explicit ZozLogMsg(const char* className);

    void Destroy() override;
    ~ZozLogMsg() override;
    // "ZozLogMsg".
    const char* GetClassName() const override;
    // The display text, cut to size - 1 characters; true when it fitted with its terminator. See FormatMessage.
    virtual bool Format(char* buffer, int size, const ZozLocalization* localization) const;
    // The prefix registered for the class value, else "LOG".
    virtual ZozString GetMessagePrefix() const;

    // Format's rules for any message holding log values. With expandLineBreaks a backslash followed by 'n'
    // in the text becomes a line break, and line breaks in quoted values are written as that pair instead, so
    // quoted values never start a line of their own.
    static bool FormatMessage(const ZozMessage& message, char* buffer, int size, const ZozLocalization* localization,
                              bool expandLineBreaks = false);
    static ZozString GetMessagePrefix(const ZozMessage& message);

    // Replaces an existing entry.
    static void RegisterMessagePrefix(const char* className, const char* prefix);
    static void UnregisterMessagePrefix(const char* className);

private:
    static ZozLogMsg* CreateWithText(const char* className, const char* text, const char* id);

    static ZozMap<ZozString, ZozString> sLogPrefixes;
};

} // namespace zudavi
