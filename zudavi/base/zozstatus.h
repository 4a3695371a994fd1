#pragma once
// The outcome of an operation that can fail: a code, a message that may
// replace the code's default text, and, when asked for, the history of the
// distinct messages the status was given.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozStatus
{
public:
    enum EStatusCode {
        eSuccess = 0,
        eFailure,
        eInsufficientMemory,
        eInvalidParameter,
        eIndexOutOfRange,
        ePasswordError,
        eInvalidFileVersion,
        eInvalidFile,
        eSceneCheckFail
    };

    ZozStatus();
    // The code without its default message.
    ZozStatus(EStatusCode code);
    ZozStatus(const ZozStatus& other);
    ZozStatus& operator=(const ZozStatus& other);
    ~ZozStatus();

    explicit operator bool() const { return mCode == eSuccess; }
    bool Error() const { return mCode != eSuccess; }
    EStatusCode GetCode() const { return mCode; }
    const char* GetErrorString() const { return mErrorString.Buffer(); }

    // Success and no message; the history flag stays as it is.
    void Clear();
    void SetCode(EStatusCode code);
    void SetCode(EStatusCode code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Returns the previous flag; turning it off drops the history.
    bool KeepErrorStringHistory(bool keep);
    // New copies, most recent first, each distinct message once; the caller frees them with ZozArrayDelete.
    void GetErrorStringHistory(ZozArray<ZozString*>& out) const;

    ZozStatus& operator+=(const ZozStatus& other);

    static const char* GetDefaultText(EStatusCode code);

private:
    void SetMessage(EStatusCode code, const char* text);
    void ClearHistory();
    void CopyHistory(const ZozStatus& other);

    EStatusCode mCode;
    ZozString mErrorString;
    bool mKeepHistory;
    ZozArray<ZozString*> mHistory;
};

// Multibyte to wide text and back under the process's character-type locale.
// Both allocate their result with ZozMalloc (released with ZozFree) and answer
// the C library's count, or (size_t)-1 for an invalid sequence.
size_t ZozUTF8ToWC(const char* in, wchar_t*& out, size_t* outSize = nullptr);
size_t ZozWCToUTF8(const wchar_t* in, char*& out, size_t* outSize = nullptr);

} // namespace zudavi
