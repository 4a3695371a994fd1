/*
 * Builds log messages and turns them into display text. The makers store the raw text, the id and
 * extra numbers as named values of a message, and the class name given at creation marks the
 * level. FormatMessage reads those values back, picks a translation if a localization is given,
 * and fills the placeholders through BoundedWriter, which keeps the output inside the caller's
 * buffer. Prefixes come from a static map shared by all messages and keyed by class name.
 */
#include "zudavi/objects/zozlog.h"

#include <cstring>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/objects/zozlocalization.h"

namespace zudavi {

const char* const ZozLogMsg::sRawMessageName = "ZozLogMsgRawMessage";
const char* const ZozLogMsg::sIDName = "ZozLogMsgID";
const char* const ZozLogMsg::sMessageCode = "ZozLogMsgMessageCode";

const char* const ZozLogMsg::sClassName = "ZozLogMsg";
const char* const ZozLogMsg::sDebugClassName = "ZozLogMsg:Debug";
const char* const ZozLogMsg::sInfoClassName = "ZozLogMsg:Info";
const char* const ZozLogMsg::sWarningClassName = "ZozLogMsg:Warning";
const char* const ZozLogMsg::sFatalClassName = "ZozLogMsg:Fatal";
const char* const ZozLogMsg::sErrorClassName = "ZozLogMsg:Error";
const char* const ZozLogMsg::sProgressClassName = "ZozLogMsg:Progress";
const char* const ZozLogMsg::sBeginOperationClassName = "ZozLogMsg:BeginOp";
const char* const ZozLogMsg::sEndOperationClassName = "ZozLogMsg:EndOp";
const char* const ZozLogMsg::sJournalInformationClassName = "ZozLogMsg:Journal";
const char* const ZozLogMsg::sInvalidImageFilesClassName = "ZozLogMsg:InvalidImages";
const char* const ZozLogMsg::sZozOOPCrashErrorClassName = "ZozLogMsg:ZozOOPRendererCrash";
const char* const ZozLogMsg::sInsufficientDiskErrorClassName = "ZozLogMsg:InsufficientDisk";
const char* const ZozLogMsg::sInsufficientMemoryErrorClassName = "ZozLogMsg:InsufficientMemory";
const char* const ZozLogMsg::sPluginErrorClassName = "ZozLogMsg:PluginError";

// Keyed by the full class value with no fallback to a shorter one: a prefix registered for
// "ZozLogMsg" does not apply to "ZozLogMsg:Error".
ZozMap<ZozString, ZozString> ZozLogMsg::sLogPrefixes;

namespace {

// Copies into a buffer of fixed size, never past its end; once the room is used up nothing more is written.
class BoundedWriter
{
public:
    // The size must not be negative, since Put converts the remaining room to an unsigned count.
    // Written and remaining bytes add up to this size throughout.
    BoundedWriter(char* buffer, int size) : mBuffer(buffer), mRemaining(size) {}

    bool HasRoom() const { return mRemaining > 0; }

    void Put(const char* text, size_t count)
    {
        size_t copied = count < size_t(mRemaining) ? count : size_t(mRemaining);
        std::memcpy(mBuffer + mWritten, text, copied);
        mWritten += int(copied);
        mRemaining -= int(copied);
    }

    void Put(char c) { Put(&c, 1); }

    // Text of the template itself, where the backslash-n pair may stand for a line break.
    void PutTemplate(const char* text, size_t count, bool expandLineBreaks)
    {
        for (size_t i = 0; i < count && HasRoom(); ++i) {
            if (expandLineBreaks && text[i] == '\\' && i + 1 < count && text[i + 1] == 'n') {
                Put('\n');
                ++i;
            } else {
                Put(text[i]);
            }
        }
    }

    // A quoted value: with neutralizeLineBreaks its line breaks are written as the two characters they escape to.
    void PutValue(const char* text, bool neutralizeLineBreaks)
    {
        if (!neutralizeLineBreaks) {
            Put(text, std::strlen(text));
            return;
        }
        // Backslashes already in the value pass unchanged. When one byte of room is left, a line
        // break is cut to its backslash.
        for (; *text && HasRoom(); ++text) {
            if (*text == '\n')
                Put("\\n", 2);
            else if (*text == '\r')
                Put("\\r", 2);
            else
                Put(*text);
        }
    }

    // True when the text and its terminator fitted; otherwise the last byte written becomes the terminator.
    bool Finish(int size)
    {
        // The size must be the one given to the constructor. With size 5, "Hell" leaves one byte
        // for the terminator and returns true; "Hello" uses up the room, is cut to "Hell" and
        // returns false.
        if (mRemaining > 0) {
            mBuffer[mWritten] = 0;
            return true;
        }
        mBuffer[size - 1] = 0;
        return false;
    }

private:
    char* mBuffer;
    int mRemaining;
    int mWritten = 0;
};

} // namespace

ZozLogMsg* ZozLogMsg::Create(const char* className)
{
    return ZozNew<ZozLogMsg>(className);
}

ZozLogMsg* ZozLogMsg::CreateWithText(const char* className, const char* text, const char* id)
{
    // The holder owns the message until release hands it to the caller. An empty id matches no
    // translation, so FormatMessage then looks up the raw text itself.
    ZozOwnedDestroyable<ZozLogMsg> message(Create(className));
    message->Add(sRawMessageName, text)->Add(sIDName, id ? id : "");
    return message.release();
}

ZozLogMsg* ZozLogMsg::CreateDebugLogMsg(const char* text, const char* id)
{
    return CreateWithText(sDebugClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateInfoLogMsg(const char* text, const char* id)
{
    return CreateWithText(sInfoClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateWarningLogMsg(const char* text, const char* id)
{
    return CreateWithText(sWarningClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateFatalLogMsg(const char* text, const char* id)
{
    return CreateWithText(sFatalClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateErrorLogMsg(const char* text, const char* id)
{
    return CreateWithText(sErrorClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateErrorLogMsg(const ZozStatus& status, const char* id)
{
    return CreateWithText(sErrorClassName, status.GetErrorString(), id);
}

ZozLogMsg* ZozLogMsg::CreateZozOOPCrashErrorLogMsg(const char* text, const char* id)
{
    return CreateWithText(sZozOOPCrashErrorClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateInsufficientDiskErrorLogMsg(const char* text, const char* id)
{
    return CreateWithText(sInsufficientDiskErrorClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateInsufficientMemoryErrorLogMsg(const char* text, const char* id)
{
    return CreateWithText(sInsufficientMemoryErrorClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateProgressLogMsg(const char* text, double progress, const char* id)
{
    ZozOwnedDestroyable<ZozLogMsg> message(Create(sProgressClassName));
    // The number is stored as a named value beside the text, not written into it.
    message->Add("progress", progress)->Add(sRawMessageName, text)->Add(sIDName, id ? id : "");
    return message.release();
}

ZozLogMsg* ZozLogMsg::CreateBeginOperationLogMsg(const char* text, const char* id, double granularity,
                                                 double initialCompleteness)
{
    ZozOwnedDestroyable<ZozLogMsg> message(Create(sBeginOperationClassName));
    message->Add("granularity", granularity)
        ->Add("initial_completeness", initialCompleteness)
        ->Add(sRawMessageName, text)
        ->Add(sIDName, id ? id : "");
    return message.release();
}

ZozLogMsg* ZozLogMsg::CreateEndOperationLogMsg(const char* text, const char* id)
{
    return CreateWithText(sEndOperationClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateJournalLogMsg(const char* text, const char* id)
{
    return CreateWithText(sJournalInformationClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreateInvalidImageFilesLogMsg(const char* text, const char* id)
{
    return CreateWithText(sInvalidImageFilesClassName, text, id);
}

ZozLogMsg* ZozLogMsg::CreatePluginErrorLogMsg(const char* text, int code, const char* id)
{
    ZozOwnedDestroyable<ZozLogMsg> message(Create(sPluginErrorClassName));
    message->Add(sRawMessageName, text)->Add(sMessageCode, code)->Add(sIDName, id ? id : "");
    return message.release();
}

ZozLogMsg::ZozLogMsg() {}

ZozLogMsg::ZozLogMsg(const char* className) : ZozMessage(className) {}

// Pairs with the ZozNew in Create, so it must not be called on a message that lives on the stack
// or inside another object.
void ZozLogMsg::Destroy()
{
    ZozDelete(this);
}

ZozLogMsg::~ZozLogMsg() {}

// The same for each level; the level is in the class value passed to the constructor.
const char* ZozLogMsg::GetClassName() const
{
    return "ZozLogMsg";
}

bool ZozLogMsg::Format(char* buffer, int size, const ZozLocalization* localization) const
{
    return FormatMessage(*this, buffer, size, localization, false);
}

ZozString ZozLogMsg::GetMessagePrefix() const
{
    return GetMessagePrefix(*this);
}

bool ZozLogMsg::FormatMessage(const ZozMessage& message, char* buffer, int size, const ZozLocalization* localization,
                              bool expandLineBreaks)
{
    if (!buffer || size <= 0)
        return false;
    ZozString raw;
    // Without raw text the buffer is left unwritten, not even terminated, so a caller must not
    // print it after this failure. A false from Finish, by contrast, leaves cut but terminated
    // text.
    if (!message.Get(sRawMessageName, raw) || raw.IsEmpty())
        return false;

    const char* text = raw.Buffer();
    if (localization) {
        ZozString id;
        message.Get(sIDName, id);
        // A translation under the id wins; otherwise the raw text is tried as a key, which finds
        // entries stored by their source. If both miss, the raw text is shown. The chosen text
        // points into raw or the localization, so both must outlive the loop.
        text = localization->HasLocalizedMessage(id) ? localization->GetLocalizedMessage(id)
                                                     : localization->GetLocalizedMessage(text, text);
    }

    BoundedWriter out(buffer, size);
    const char* p = text;
    while (*p && out.HasRoom()) {
        // An escaped brace is copied and passed over, so "\{x}" prints as "{x}" and is not looked
        // up. Reading p[1] stays within the string because p[0] is not the terminator.
        if (p[0] == '\\' && p[1] == '{') {
            out.Put('{');
            p += 2;
            continue;
        }
        if (expandLineBreaks && p[0] == '\\' && p[1] == 'n') {
            out.Put('\n');
            p += 2;
            continue;
        }
        // A brace that is never closed counts as ordinary text.
        const char* close = p[0] == '{' ? std::strchr(p + 1, '}') : nullptr;
        if (!close) {
            out.Put(*p++);
            continue;
        }
        ZozString value;
        // For "Saved {name}" with the value "a.txt", the 4 characters between the braces are the
        // key and the output is "Saved a.txt". The loop goes on after the closing brace and does
        // not scan the value, so braces inside a value are printed as they are.
        if (message.Get(ZozString(p + 1, size_t(close - p - 1)), value)) {
            const char* shown = value.Buffer();
            // A value that is itself a known id is shown translated.
            if (localization && localization->HasLocalizedMessage(shown))
                shown = localization->GetLocalizedMessage(shown);
            out.PutValue(shown, expandLineBreaks);
        } else {
            // A placeholder without a value stays visible, braces included: for "{name}" the count
            // is 5 + 1 = 6.
            out.PutTemplate(p, size_t(close - p + 1), expandLineBreaks);
        }
        p = close + 1;
    }
    return out.Finish(size);
}

ZozString ZozLogMsg::GetMessagePrefix(const ZozMessage& message)
{
    ZozString classValue;
    // The qualifier matters: ZozMessage::sClassName names the value to read, while the member of
    // the same name in this class is itself a class value, "ZozLogMsg".
    if (message.Get(ZozMessage::sClassName, classValue))
        if (const auto* record = sLogPrefixes.Find(classValue))
            return record->GetValue();
    return ZozString("LOG");
}

void ZozLogMsg::RegisterMessagePrefix(const char* className, const char* prefix)
{
    if (!className || !prefix)
        return;
    sLogPrefixes[ZozString(className)] = prefix;
}

void ZozLogMsg::UnregisterMessagePrefix(const char* className)
{
    if (className)
        sLogPrefixes.Remove(ZozString(className));
}

} // namespace zudavi
