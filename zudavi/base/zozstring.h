#pragma once
// The engine's string: one pointer to a zero-terminated heap buffer of exactly
// its length + 1 bytes. No reference counting, no spare capacity, no stored
// length; every empty string points at gNullString and owns nothing.

#include <cstddef>

namespace zudavi {

// The one zero byte every empty string points at; never written, never released.
extern char gNullString[1];

// printf into destination, at most size bytes including the terminator (longer output is cut). Answers the
// characters written without the terminator, or a negative value when the format cannot be rendered.
int ZUDAVI_sprintf(char* destination, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

class ZozString
{
public:
    // The side of Pad and UnPad.
    enum EPaddingType { eRight = 0, eLeft = 1, eBoth = 2 };

    // Inline: most strings of an object are made empty and die empty, and then neither owns a block.
    ZozString() : mData(gNullString) {}
    ZozString(const ZozString& other);
    ZozString(const char* text);
    // Exactly count bytes of text, zero bytes included.
    ZozString(const char* text, size_t count);
    ZozString(char c, size_t count);
    explicit ZozString(int value);
    explicit ZozString(float value);
    explicit ZozString(double value);
    ~ZozString()
    {
        if (mData != gNullString)
            FreeBuffer();
    }

    ZozString& operator=(const ZozString& other);
    ZozString& operator=(const char* text);
    ZozString& operator=(char c);
    ZozString& operator=(int value);
    ZozString& operator=(float value);
    ZozString& operator=(double value);
    void Copy(const char* text, size_t count);
    void Swap(ZozString& other);
    // Inline, as the destructor: most strings cleared are empty already.
    void Clear()
    {
        if (mData != gNullString)
            FreeBuffer();
    }

    int GetLen() const;
    int Size() const;
    bool IsEmpty() const { return mData[0] == 0; }
    char* Buffer() { return mData; }
    const char* Buffer() const { return mData; }
    operator char const*() const { return mData; }
    char operator[](int index) const;
    // Out of range: a scratch zero character that belongs to no string.
    char& operator[](int index);

    ZozString& operator+=(const ZozString& other);
    ZozString& operator+=(const char* text);
    ZozString& operator+=(char c);
    ZozString& operator+=(int value);
    ZozString& operator+=(float value);
    ZozString& operator+=(double value);
    // A null text or a count of 0 empties the string.
    ZozString& Append(const char* text, size_t count);

    friend ZozString operator+(const ZozString& left, const ZozString& right);
    friend ZozString operator+(const ZozString& left, const char* right);
    friend ZozString operator+(const char* left, const ZozString& right);
    friend ZozString operator+(const ZozString& left, char right);
    friend ZozString operator+(char left, const ZozString& right);
    friend ZozString operator+(const ZozString& left, int right);
    friend ZozString operator+(const ZozString& left, float right);
    friend ZozString operator+(const ZozString& left, double right);
    friend ZozString operator+(int left, const ZozString& right);
    friend ZozString operator+(float left, const ZozString& right);

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    bool operator==(const ZozString& other) const { return Compare(other.mData) == 0; }
    bool operator!=(const ZozString& other) const { return Compare(other.mData) != 0; }
    bool operator<(const ZozString& other) const { return Compare(other.mData) < 0; }
    bool operator<=(const ZozString& other) const { return Compare(other.mData) <= 0; }
    bool operator>(const ZozString& other) const { return Compare(other.mData) > 0; }
    bool operator>=(const ZozString& other) const { return Compare(other.mData) >= 0; }
    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator!=(const char* text) const { return Compare(text) != 0; }
    bool operator<(const char* text) const { return Compare(text) < 0; }
    bool operator<=(const char* text) const { return Compare(text) <= 0; }
    bool operator>(const char* text) const { return Compare(text) > 0; }
    bool operator>=(const char* text) const { return Compare(text) >= 0; }

    int Find(char c, size_t start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set, size_t start = 0) const;
    int Find(const char* pattern, size_t start = 0) const;
    bool FindAndReplace(const char* find, const char* replaceBy, size_t start = 0);
    // Scans left to right and never searches an inserted replacement again.
    bool ReplaceAll(const char* find, const char* replaceBy);
    bool ReplaceAll(char find, char replaceBy);

    int GetTokenCount(const char* separators) const;
    ZozString GetToken(int index, const char* separators) const;
    // Counts of 2^31 or more (such as -1) give an empty result, not the rest of the text.
    ZozString Mid(size_t start, size_t count) const;
    ZozString Mid(size_t start) const;
    ZozString Left(size_t count) const;
    ZozString Right(size_t count) const;
    ZozString Upper() const;
    ZozString Lower() const;
    ZozString Pad(EPaddingType side, size_t length, char fill) const;
    // A zero character removes white space instead.
    ZozString UnPad(EPaddingType side, char c) const;

protected:
    void Init() { mData = gNullString; }
    void Invalidate();
    void FreeBuffer();
    void FreeBuffer(char*& old);
    bool AllocBuffer(size_t length);
    bool AllocBuffer(size_t length, char*& old);
    bool AllocCopy(ZozString& destination, size_t count, size_t start) const;
    void AssignCopy(size_t count, const char* text);
    void ConcatInPlace(size_t count, const char* text);
    bool IsIn(char c, const char* set) const;

private:
    // A new string holding both byte runs; a joined length past the limit raises std::bad_alloc.
    static ZozString Join(const char* left, size_t leftCount, const char* right, size_t rightCount);

    char* mData;
};

bool operator==(const char* left, const ZozString& right);
bool operator!=(const char* left, const ZozString& right);
bool operator<(const char* left, const ZozString& right);
bool operator<=(const char* left, const ZozString& right);
bool operator>(const char* left, const ZozString& right);
bool operator>=(const char* left, const ZozString& right);

ZozString operator+(const ZozString& left, const ZozString& right);
ZozString operator+(const ZozString& left, const char* right);
ZozString operator+(const char* left, const ZozString& right);
ZozString operator+(const ZozString& left, char right);
ZozString operator+(char left, const ZozString& right);
ZozString operator+(const ZozString& left, int right);
ZozString operator+(const ZozString& left, float right);
ZozString operator+(const ZozString& left, double right);
ZozString operator+(int left, const ZozString& right);
ZozString operator+(float left, const ZozString& right);

} // namespace zudavi
