/*
 * Keeps an operation's result as a code with a message and, on request, a list of the different
 * messages set. A failure given to either SetCode passes through SetMessage, which replaces code
 * and message and, while the history flag is on, appends a copy of the text to the history. Each
 * status owns its history strings, so copying duplicates them and clearing deletes them. Two free
 * functions at the end convert between multibyte and wide text.
 */
#include "zudavi/base/zozstatus.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace zudavi {

namespace {
// Messages longer than this are cut.
constexpr size_t kMessageCapacity = 4096;

// Indexed by EStatusCode, so order and count must match the enum: eInvalidFile is 7 and picks
// "Invalid file".
const char* const kDefaultTexts[] = {
    "",
    "Unknown error",
    "Insufficient memory",
    "Invalid parameter",
    "Index out of range",
    "Invalid password",
    "Unsupported file version",
    "Invalid file",
    "Malformed scene",
};
} // namespace

ZozStatus::ZozStatus() : mCode(eSuccess), mKeepHistory(false) {}

ZozStatus::ZozStatus(EStatusCode code) : mCode(code), mKeepHistory(false) {}

ZozStatus::ZozStatus(const ZozStatus& other)
    : mCode(other.mCode), mErrorString(other.mErrorString), mKeepHistory(other.mKeepHistory)
{
    CopyHistory(other);
}

ZozStatus& ZozStatus::operator=(const ZozStatus& other)
{
    // Without this, ClearHistory would delete the very entries CopyHistory is about to read.
    if (this == &other)
        return *this;
    mCode = other.mCode;
    mErrorString = other.mErrorString;
    mKeepHistory = other.mKeepHistory;
    ClearHistory();
    CopyHistory(other);
    return *this;
}

ZozStatus::~ZozStatus()
{
    ClearHistory();
}

const char* ZozStatus::GetDefaultText(EStatusCode code)
{
    if (code < eSuccess || code > eSceneCheckFail)
        return "";
    return kDefaultTexts[code];
}

void ZozStatus::Clear()
{
    mCode = eSuccess;
    mErrorString.Clear();
    ClearHistory();
}

void ZozStatus::SetCode(EStatusCode code)
{
    if (!mKeepHistory)
        Clear();
    if (code >= eFailure && code <= eSceneCheckFail)
        SetMessage(code, kDefaultTexts[code]);
}

void ZozStatus::SetCode(EStatusCode code, const char* format, ...)
{
    if (!format || !*format) {
        SetCode(code);
        return;
    }
    char buffer[kMessageCapacity + 1];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = 0;
    // The text is complete in the local buffer before mErrorString changes, so an argument may
    // point at this status's own message.
    SetMessage(code, buffer);
}

void ZozStatus::SetMessage(EStatusCode code, const char* text)
{
    mCode = code;
    mErrorString = text;
    if (!mKeepHistory)
        return;
    for (int i = 0; i < mHistory.GetCount(); ++i)
        if (mHistory[i]->Compare(mErrorString) == 0)
            return;
    mHistory.Add(ZozNew<ZozString>(mErrorString));
}

bool ZozStatus::KeepErrorStringHistory(bool keep)
{
    bool previous = mKeepHistory;
    mKeepHistory = keep;
    if (!keep)
        ClearHistory();
    return previous;
}

void ZozStatus::GetErrorStringHistory(ZozArray<ZozString*>& out) const
{
    int count = mHistory.GetCount();
    if (count == 0)
        return;
    if (out.GetCapacity() < count)
        out.Reserve(count);
    // SetMessage appends, so walking backwards puts the newest first.
    for (int i = count - 1; i >= 0; --i)
        out.Add(ZozNew<ZozString>(*mHistory[i]));
    // Histories joined by CopyHistory can hold repeats. Entries the caller already had in out take
    // part too, and a later equal one is deleted.
    for (int i = 0; i < out.GetCount(); ++i) {
        for (int j = i + 1; j < out.GetCount();) {
            if (*out[j] == *out[i])
                ZozDelete(out.RemoveAt(j));
            else
                ++j;
        }
    }
}

ZozStatus& ZozStatus::operator+=(const ZozStatus& other)
{
    // The first failure wins: a code and message already held are kept, and only the history
    // grows.
    if (mCode == eSuccess) {
        mCode = other.mCode;
        mErrorString = other.mErrorString;
    }
    if (other.mHistory.GetCount() > 0) {
        mKeepHistory = true;
        if (this == &other) {
            // CopyHistory appends while looping up to the source's count; with itself as source
            // that count would grow at each step and the loop would not end.
            ZozStatus copy(other);
            CopyHistory(copy);
        } else {
            CopyHistory(other);
        }
    }
    return *this;
}

void ZozStatus::ClearHistory()
{
    ZozArrayDelete(mHistory);
}

void ZozStatus::CopyHistory(const ZozStatus& other)
{
    for (int i = 0; i < other.mHistory.GetCount(); ++i)
        mHistory.Add(ZozNew<ZozString>(*other.mHistory[i]));
}

size_t ZozUTF8ToWC(const char* in, wchar_t*& out, size_t* outSize)
{
    out = nullptr;
    if (!in)
        return 0;
    size_t length = std::strlen(in);
    if (outSize)
        *outSize = length + 1;
    // Each character takes at least one byte, so the byte length plus one is room enough.
    out = static_cast<wchar_t*>(ZozMalloc(ZozAllocSize(length + 1, sizeof(wchar_t))));
    return std::mbstowcs(out, in, length + 1);
}

size_t ZozWCToUTF8(const wchar_t* in, char*& out, size_t* outSize)
{
    out = nullptr;
    if (!in)
        return 0;
    // Eight bytes a character covers every multibyte encoding in use, plus the terminator.
    uint64_t bytes = ZozAllocSize(std::wcslen(in) + 1, 8);
    if (outSize)
        *outSize = bytes;
    out = static_cast<char*>(ZozMalloc(bytes));
    return std::wcstombs(out, in, bytes);
}

} // namespace zudavi
