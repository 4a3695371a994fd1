// The text form of the record reader: each level's text is gathered with its nested blocks replaced by markers,
// then cut into names, values and markers. Text parsing never fails; odd text gives fewer or odd fields.

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zozioformat.h"

namespace zudavi {

namespace {

// Lines arrive in pieces of at most this many characters.
constexpr int kAsciiReadLineSize = 6144;

bool AsciiReadIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Un-escapes in place in one pass; the result is that of replacing each escape in turn.
size_t AsciiReadUnescape(char* token, size_t length)
{
    char* out = token;
    for (size_t i = 0; i < length;) {
        if (token[i] == '&') {
            bool replaced = false;
            for (const ZozAsciiEscape& e : sg_EscapedChars) {
                if (length - i >= e.mLength && std::memcmp(token + i, e.mEscape, e.mLength) == 0) {
                    *out++ = e.mCharacter;
                    i += e.mLength;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        *out++ = token[i++];
    }
    *out = 0;
    return size_t(out - token);
}

// A block marker's number: decimal, the fraction dropped, saturating instead of overflowing.
long long AsciiReadMarker(const char* token)
{
    const char* p = token;
    while (AsciiReadIsSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (*p - '0');
    return negative ? -value : value;
}

// The file's length. The buffered leaf that a project opened by path reads through reports a size of 0, so
// the end is found by seeking there and the position put back.
long long AsciiReadFileLength(ZozChainedFile& file)
{
    long long size = file.GetSize();
    if (size > 0)
        return size;
    const long long position = file.Tell();
    file.Seek(0, ZozFile::eEnd);
    size = file.Tell();
    file.Seek(position, ZozFile::eBegin);
    return size > 0 ? size : 0;
}

template <typename T> T* AsciiReadPlaceholder()
{
    static T sPlaceholder{};
    return &sPlaceholder;
}

template <typename T> ZozIOFieldArray<T> AsciiReadFailed()
{
    return ZozIOFieldArray<T>{0, AsciiReadPlaceholder<T>()};
}

template <typename T> constexpr int kAsciiReadLargestCount = int(0x7FFFFFFF / sizeof(T));

// Numbers below the normal range read as 0: a binary exponent below -125 (single) or -1021 (double).
float AsciiReadFlushF(float value)
{
    return std::fabs(value) < 0x1p-125f ? 0.0f : value;
}

double AsciiReadFlushD(double value)
{
    return std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

// Element conversions as the scalar getters make them; from_chars takes the usual token whole, and anything it
// does not take whole goes to the C function, whose answer is the rule.
template <typename Wide> bool AsciiReadFast(const char* token, size_t length, Wide& value)
{
    const char* end = token + length;
    std::from_chars_result r = std::from_chars(token, end, value);
    return r.ec == std::errc() && r.ptr == end;
}

unsigned long long AsciiReadUnsigned(const char* token, size_t length)
{
    unsigned long long value;
    if (length && token[0] != '-' && AsciiReadFast(token, length, value))
        return value;
    // strtoull negates a negative number in the unsigned type, as the cast does.
    long long negative;
    if (length && token[0] == '-' && AsciiReadFast(token, length, negative))
        return (unsigned long long)negative;
    return std::strtoull(token, nullptr, 10);
}

long long AsciiReadSigned(const char* token, size_t length)
{
    long long value;
    if (AsciiReadFast(token, length, value))
        return value;
    return std::strtoll(token, nullptr, 10);
}

double AsciiReadDouble(const char* token, size_t length)
{
    double value;
    // from_chars takes neither a leading '+' nor hexadecimal text, which strtod does.
    if (length && token[0] != '+' && AsciiReadFast(token, length, value))
        return value;
    return std::strtod(token, nullptr);
}

void AsciiReadElement(const char* t, size_t n, int& out)
{
    out = int(uint32_t(AsciiReadUnsigned(t, n)));
}
void AsciiReadElement(const char* t, size_t n, unsigned int& out)
{
    out = uint32_t(AsciiReadUnsigned(t, n));
}
void AsciiReadElement(const char* t, size_t n, long long& out)
{
    out = AsciiReadSigned(t, n);
}
void AsciiReadElement(const char* t, size_t n, unsigned long long& out)
{
    out = AsciiReadUnsigned(t, n);
}
void AsciiReadElement(const char* t, size_t n, short& out)
{
    out = short(AsciiReadSigned(t, n));
}
void AsciiReadElement(const char* t, size_t n, unsigned short& out)
{
    out = (unsigned short)AsciiReadUnsigned(t, n);
}
void AsciiReadElement(const char* t, size_t n, signed char& out)
{
    out = (signed char)AsciiReadSigned(t, n);
}
void AsciiReadElement(const char* t, size_t n, unsigned char& out)
{
    out = (unsigned char)AsciiReadSigned(t, n);
}
void AsciiReadElement(const char* t, size_t n, bool& out)
{
    out = AsciiReadSigned(t, n) != 0;
}
void AsciiReadElement(const char* t, size_t n, float& out)
{
    out = AsciiReadFlushF(float(AsciiReadDouble(t, n)));
}
void AsciiReadElement(const char* t, size_t n, double& out)
{
    out = AsciiReadFlushD(AsciiReadDouble(t, n));
}

} // namespace

bool ZozIOFieldList::AsciiAppend(const char* text, size_t length)
{
    EnsureTextRoom(mTextLength + (long long)length + 1);
    std::memcpy(mBuffer + mTextLength, text, length);
    mTextLength += (long long)length;
    mBuffer[mTextLength] = 0;
    return true;
}

namespace {

// The first of '"', '{' and '}' in [from, end), or end: each character's next place is kept and looked for again
// only once passed, so a line is scanned at memchr's pace whatever it holds.
class AsciiReadMarks
{
public:
    // quoted: whether the range holds a quote at all; one without is never searched for one.
    AsciiReadMarks(const char* from, const char* end, bool quoted) : mEnd(end)
    {
        mNext[0] = quoted ? Find(from, '"') : end;
        mNext[1] = Find(from, '{');
        mNext[2] = Find(from, '}');
    }
    const char* Next(const char* from)
    {
        static constexpr char kMarks[3] = {'"', '{', '}'};
        const char* first = mEnd;
        for (int k = 0; k < 3; ++k) {
            if (mNext[k] < from)
                mNext[k] = Find(from, kMarks[k]);
            if (mNext[k] < first)
                first = mNext[k];
        }
        return first;
    }

private:
    const char* Find(const char* from, char c) const
    {
        const void* at = from < mEnd ? std::memchr(from, c, size_t(mEnd - from)) : nullptr;
        return at ? static_cast<const char*>(at) : mEnd;
    }
    const char* mNext[3];
    const char* mEnd;
};

size_t AsciiReadCount(const char* from, const char* end, char c)
{
    size_t count = 0;
    while (from < end) {
        const void* at = std::memchr(from, c, size_t(end - from));
        if (!at)
            break;
        ++count;
        from = static_cast<const char*>(at) + 1;
    }
    return count;
}

} // namespace

void ZozIOFieldList::EnsureTextRoom(long long needed)
{
    if (needed <= mCapacity)
        return;
    long long capacity = mCapacity > 0 ? mCapacity : kAsciiBufferSize;
    while (capacity < needed)
        capacity *= 2;
    mBuffer = static_cast<char*>(ZozRealloc(mBuffer, size_t(capacity)));
    mCapacity = capacity;
}

ZozIOFieldList::EAsciiLine ZozIOFieldList::AsciiTakeLine(const char* line, size_t length, long long position,
                                                         bool inPlace)
{
    mLastLineOpenQuote = false;
    size_t start = 0;
    while (start < length && AsciiReadIsSpace(line[start]))
        ++start;
    const bool indented = start > 0;
    if (start == length || line[start] == ';')
        return eAsciiLineBlank;
    // An unpaired last quote protects nothing.
    const char* end = line + length;
    const size_t quotes = AsciiReadCount(line + start, end, '"');
    mLastLineOpenQuote = quotes % 2 == 1;
    const int depthBefore = mTextDepth;
    size_t seenQuotes = 0;
    bool quoted = false;
    size_t piece = start;
    AsciiReadMarks marks(line + start, end, quotes > 0);
    for (const char* at = marks.Next(line + start); at < end; at = marks.Next(at + 1)) {
        const size_t i = size_t(at - line);
        const char c = *at;
        if (c == '"') {
            ++seenQuotes;
            quoted = quoted ? false : seenQuotes < quotes || quotes % 2 == 0;
            continue;
        }
        if (quoted)
            continue;
        if (c == '{') {
            if (mTextDepth == 0) {
                // The marker is longer than the brace it stands for: in place it would overwrite the rest of
                // the line, which the caller then hands in again from a copy.
                if (inPlace) {
                    mTextDepth = depthBefore;
                    return eAsciiLineNeedsCopy;
                }
                if (indented)
                    AsciiAppend(" ", 1);
                AsciiAppend(line + piece, i - piece);
                char marker[32];
                int size = std::snprintf(marker, sizeof marker, " %lld@", position + (long long)i + 1);
                AsciiAppend(marker, size_t(size));
            }
            ++mTextDepth;
        } else if (mTextDepth == 0) {
            // The level's closing brace; what stands before it on its line is not taken.
            return eAsciiLineLevelEnd;
        } else {
            --mTextDepth;
            if (mTextDepth < mTextLowest)
                mTextLowest = mTextDepth;
        }
        piece = i + 1;
    }
    if (mTextDepth == 0 && piece < length) {
        if (!inPlace) {
            if (indented)
                AsciiAppend(" ", 1);
            AsciiAppend(line + piece, length - piece);
        } else {
            // The line was read where its text goes: the blank takes a byte of the indent before the piece.
            char* out = mBuffer + mTextLength;
            if (indented)
                *out++ = ' ';
            if (out != line + piece)
                std::memmove(out, line + piece, length - piece);
            mTextLength += (long long)(indented ? 1 : 0) + (long long)(length - piece);
        }
    }
    return eAsciiLineTaken;
}

namespace {

// Pieces kept at most, about 40 MB with their slots: a larger text reads the rest of its pieces as they come.
constexpr int kAsciiPiecesMost = 1 << 20;

uint32_t AsciiPieceSlot(long long at, int slots)
{
    return uint32_t((uint64_t(at) * 0x9E3779B97F4A7C15ull) >> 32) & uint32_t(slots - 1);
}

} // namespace

ZozIOFieldList::AsciiPieces* ZozIOFieldList::GetAsciiPieces()
{
    ZozIOFieldList* root = this;
    while (root->mParent)
        root = root->mParent;
    if (!root->mAsciiPieces)
        root->mAsciiPieces.reset(ZozNewOrNull<AsciiPieces>());
    return root->mAsciiPieces.get();
}

// The index of the piece starting at at, or -1; the piece after the last one found is looked at first.
int ZozIOFieldList::AsciiFindPiece(const AsciiPieces& kept, long long at, int hint)
{
    const ZozArray<AsciiPiece>& pieces = kept.mPieces;
    const ZozArray<int>& slots = kept.mSlots;
    if (hint >= 0 && hint < pieces.GetCount() && pieces[hint].mAt == at)
        return hint;
    const int size = slots.GetCount();
    if (size == 0)
        return -1;
    for (uint32_t slot = AsciiPieceSlot(at, size);; slot = (slot + 1) & uint32_t(size - 1)) {
        const int index = slots[int(slot)];
        if (index < 0 || pieces[index].mAt == at)
            return index;
    }
}

// Keeps the piece unless one of its position is known (it did the same) or the pieces are full.
void ZozIOFieldList::AsciiKeepPiece(AsciiPieces& kept, const AsciiPiece& piece)
{
    ZozArray<AsciiPiece>& pieces = kept.mPieces;
    ZozArray<int>& slots = kept.mSlots;
    const int count = pieces.GetCount();
    if (count >= kAsciiPiecesMost || AsciiFindPiece(kept, piece.mAt, count - 1) >= 0)
        return;
    try {
        // At most half the slots in use.
        if (2 * (count + 1) > slots.GetCount()) {
            const int size = slots.GetCount() > 0 ? 2 * slots.GetCount() : 1024;
            if (!slots.Resize(size))
                return;
            for (int i = 0; i < size; ++i)
                slots[i] = -1;
            for (int i = 0; i < count; ++i) {
                uint32_t slot = AsciiPieceSlot(pieces[i].mAt, size);
                while (slots[int(slot)] >= 0)
                    slot = (slot + 1) & uint32_t(size - 1);
                slots[int(slot)] = i;
            }
        }
        if (pieces.Add(piece) < 0)
            return;
    } catch (const std::bad_alloc&) {
        // Without room the piece is read again when met again; what is kept stays whole.
        if (pieces.GetCount() > count)
            pieces.RemoveLast();
        return;
    }
    const int size = slots.GetCount();
    uint32_t slot = AsciiPieceSlot(piece.mAt, size);
    while (slots[int(slot)] >= 0)
        slot = (slot + 1) & uint32_t(size - 1);
    slots[int(slot)] = count;
}

void ZozIOFieldList::AsciiSkipKnownPieces(AsciiPieces& pieces, bool& goOn)
{
    long long at = mFile->Tell();
    const long long start = at;
    int index = -1;
    for (;;) {
        index = AsciiFindPiece(pieces, at, index + 1);
        if (index < 0)
            break;
        const AsciiPiece& piece = pieces.mPieces[index];
        if (mTextDepth + piece.mLowest < 1 || piece.mNext <= at)
            break;
        mTextDepth += piece.mDelta;
        goOn = goOn || piece.mBlank;
        mLastLineOpenQuote = piece.mOpenQuote;
        mLastLineEnded = piece.mEnded;
        at = piece.mNext;
    }
    if (at != start)
        mFile->Seek(at, ZozFile::eBegin);
}

void ZozIOFieldList::FillBuffer()
{
    if (mLevelEnded)
        return;
    for (long long i = mReadPosition; i < mTextLength; ++i)
        if (!AsciiReadIsSpace(mBuffer[i]))
            return;
    mBuffer[0] = 0;
    mTextLength = 0;
    mReadPosition = 0;
    mPeekStop = -1;
    bool goOn = false;
    bool content = false;
    AsciiPieces* pieces = nullptr;
    for (;;) {
        // Inside a nested block nothing is taken: a piece known to keep the depth above 0 changes only the depth
        // and what the last piece ended with, unless the fill would stop after it (taken text and no blank yet).
        if (mTextDepth > 0 && sPassOverKnownPieces) {
            if (!pieces)
                pieces = GetAsciiPieces();
            if (pieces && (goOn || !content))
                AsciiSkipKnownPieces(*pieces, goOn);
        }
        const int depthBefore = mTextDepth;
        // Each piece is read straight behind the text taken so far and mostly stays where it was read.
        EnsureTextRoom(mTextLength + kAsciiReadLineSize + 1);
        char* line = mBuffer + mTextLength;
        const long long position = mFile->Tell();
        if (!mFile->ReadString(line, kAsciiReadLineSize, false)) {
            mBuffer[mTextLength] = 0;
            mLevelEnded = true;
            // The end of the file inside a nested block, or inside a quoted text its last line left open: the
            // file was cut, not ended.
            mTextCut = mTextDepth > 0 || (mLastLineOpenQuote && !mLastLineEnded);
            return;
        }
        const size_t length = std::strlen(line);
        mLastLineEnded = length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r');
        const long long before = mTextLength;
        mTextLowest = mTextDepth;
        EAsciiLine taken = AsciiTakeLine(line, length, position, true);
        if (taken == eAsciiLineNeedsCopy) {
            char copy[kAsciiReadLineSize];
            std::memcpy(copy, line, length + 1);
            mTextLowest = mTextDepth;
            taken = AsciiTakeLine(copy, length, position, false);
        }
        mBuffer[mTextLength] = 0;
        if (pieces && depthBefore > 0 && mTextLowest > 0 && (taken == eAsciiLineTaken || taken == eAsciiLineBlank))
            AsciiKeepPiece(*pieces,
                           AsciiPiece{position, mFile->Tell(), mTextLowest - depthBefore, mTextDepth - depthBefore,
                                      taken == eAsciiLineBlank, mLastLineOpenQuote, mLastLineEnded});
        if (taken == eAsciiLineLevelEnd) {
            mLevelEnded = true;
            return;
        }
        if (taken == eAsciiLineBlank) {
            goOn = true;
            continue;
        }
        if (goOn)
            continue;
        // A first line that held only a nested block gives nothing to parse yet. A line longer than a piece is
        // taken whole, so that no token is cut in two where a piece ends.
        for (long long i = before; i < mTextLength && !content; ++i)
            content = !AsciiReadIsSpace(mBuffer[i]);
        // A piece that filled its room ended inside its line (a zero or the file's end end it otherwise).
        const bool lineGoesOn = length == size_t(kAsciiReadLineSize - 1) && !mLastLineEnded;
        if (content && !lineGoesOn)
            return;
    }
}

int ZozIOFieldList::PeakFieldName(const char* text, int index) const
{
    long long absolute = (text - mBuffer) + index;
    if (text >= mBuffer && text < mBuffer + mCapacity && absolute < mPeekStop && mPeekStop >= 0)
        return mPeekResult < 0 ? -1 : int(mPeekResult - (text - mBuffer));
    for (int i = index + 1;; ++i) {
        char c = text[i];
        int result;
        if (c == ':')
            result = i;
        else if (c == 0 || c == '\n' || c == '\r' || c == '"' || c == ',' || c == '@')
            result = -1;
        else
            continue;
        if (text >= mBuffer && text < mBuffer + mCapacity) {
            mPeekStop = (text - mBuffer) + i;
            mPeekResult = result < 0 ? -1 : int((text - mBuffer) + i);
        }
        return result;
    }
}

int ZozIOFieldList::ParseLine(const char* text, int* valueStart, int* valueEnd, char* delimiter, bool* emptyQuoted)
{
    long long remain = mTextLength - mReadPosition;
    if (remain > INT_MAX)
        remain = INT_MAX;
    *valueStart = 0;
    *emptyQuoted = false;
    int end = -1;
    bool seen = false;
    int i = 0;
    for (; i < remain; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == 0 || c >= 0x80)
            break;
        if (c == '\n' || c == '\r') {
            *delimiter = ' ';
            break;
        }
        if (c == '"') {
            int j = i + 1;
            while (j < remain && text[j] != '"' && text[j] != 0)
                ++j;
            *valueStart = i + 1;
            end = j;
            *emptyQuoted = end == *valueStart;
            seen = false;
            i = j;
            if (j >= remain || text[j] == 0)
                break;
            continue;
        }
        if (c == ',' || c == ':' || c == '@') {
            *delimiter = char(c);
            break;
        }
        if (AsciiReadIsSpace(char(c))) {
            int colon = seen ? PeakFieldName(text, i) : -1;
            if (colon >= 0) {
                *delimiter = ':';
                i = colon;
            } else {
                *delimiter = ' ';
            }
            break;
        }
        seen = true;
    }
    if (end < 0)
        end = i;
    *valueEnd = end;
    return i;
}

template <typename Visit> void ZozIOFieldList::AsciiScan(Visit&& visit)
{
    mFile->Seek(mPosition, ZozFile::eBegin);
    mLevelEnded = false;
    mTextCut = false;
    mLastLineOpenQuote = false;
    mLastLineEnded = true;
    mTextDepth = 0;
    mTextLength = 0;
    mReadPosition = 0;
    mBuffer[0] = 0;
    for (;;) {
        FillBuffer();
        while (mReadPosition < mTextLength && AsciiReadIsSpace(mBuffer[mReadPosition]))
            ++mReadPosition;
        if (mReadPosition >= mTextLength)
            return;
        char* text = mBuffer + mReadPosition;
        int start, end;
        char delimiter = 0;
        bool emptyQuoted;
        int length = ParseLine(text, &start, &end, &delimiter, &emptyQuoted);
        if (length == 0) {
            ++mReadPosition;
            continue;
        }
        // A token without delimiter at the end of the text is taken as a value.
        bool atEnd = mReadPosition + length >= mTextLength;
        if (delimiter == 0 && (atEnd || (unsigned char)text[length] >= 0x80 || text[length] == 0))
            delimiter = ' ';
        if (end < start)
            end = start;
        char saved = text[end];
        text[end] = 0;
        bool goOn = visit(delimiter, text + start, size_t(end - start), emptyQuoted);
        if (end != length)
            text[end] = saved;
        mReadPosition += length + 1;
        if (!goOn)
            return;
    }
}

long long ZozIOFieldList::GetReadFileLength()
{
    ZozIOFieldList* root = this;
    while (root->mParent)
        root = root->mParent;
    if (root->mReadFileLength < 0)
        root->mReadFileLength = root->mFile ? AsciiReadFileLength(*root->mFile) : 0;
    return root->mReadFileLength;
}

bool ZozIOFieldList::AsciiParse()
{
    if (!mFile || !mFile->IsOpen())
        return true;
    ZozIOField* field = nullptr;
    ZozString name;
    AsciiScan([&](char delimiter, char* token, size_t length, bool emptyQuoted) {
        if (delimiter == ':') {
            name = token;
            field = AddField(token);
            return true;
        }
        if (delimiter == '@') {
            if (!field)
                field = AddField(name);
            if (field && field->GetCurrent())
                field->GetCurrent()->SetExtensionPosition(AsciiReadMarker(token));
            return true;
        }
        if (length == 0 && !emptyQuoted)
            return true;
        if (!field)
            field = AddField(name);
        const size_t unescaped = AsciiReadUnescape(token, length);
        if (field && field->GetCurrent())
            field->GetCurrent()->AddValue(StoreToken(token, strnlen(token, unescaped)));
        return true;
    });
    // A section's text that the file's end cuts inside a block or a quoted text is damage: what was read stays,
    // but the level fails. A nested level's own end is its parent's to judge.
    return !(mTextCut && !mParent);
}

bool ZozIOFieldList::AsciiSetPositionToFirstBlock(const char* name)
{
    if (!mFile || !mFile->IsOpen() || !name)
        return false;
    bool found = false;
    bool named = false;
    ZozString first;
    long long position = mPosition;
    AsciiScan([&](char delimiter, char* token, size_t, bool) {
        if (delimiter == ':') {
            if (named)
                return false;
            named = true;
            first = token;
            return true;
        }
        if (delimiter == '@') {
            if (named && first == name) {
                position = AsciiReadMarker(token);
                found = true;
            }
            return false;
        }
        return true;
    });
    mPosition = position;
    mTextLength = 0;
    mReadPosition = 0;
    mBuffer[0] = 0;
    return found;
}

namespace {

enum EAsciiReadFast { eAsciiReadFastFailed, eAsciiReadFastDone, eAsciiReadFastFallBack };

bool AsciiReadFastBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One element straight from the text when from_chars takes the number the way the C function would; null
// when the general conversion must decide.
template <typename T> const char* AsciiReadFastElement(const char* p, const char* end, T& out)
{
    if constexpr (std::is_floating_point_v<T>) {
        double value;
        std::from_chars_result r = std::from_chars(p, end, value);
        if (r.ec != std::errc() || *p == '+')
            return nullptr;
        if constexpr (std::is_same_v<T, float>)
            out = AsciiReadFlushF(float(value));
        else
            out = AsciiReadFlushD(value);
        return r.ptr;
    } else {
        long long value;
        std::from_chars_result r = std::from_chars(p, end, value);
        if (r.ec != std::errc())
            return nullptr;
        if constexpr (std::is_same_v<T, bool>)
            out = value != 0;
        else if constexpr (std::is_same_v<T, int>)
            out = int(uint32_t((unsigned long long)value));
        else if constexpr (std::is_unsigned_v<T>)
            out = T((unsigned long long)value);
        else
            out = T(value);
        return r.ptr;
    }
}

// The block as the writer makes it: one name, then numbers separated by commas and line ends, then the closing
// brace. Anything else (quotes, markers, nested blocks, comments, a second name) is left to the general scan.
template <typename T> EAsciiReadFast AsciiReadFastBlock(const char* p, const char* end, T* out, int n)
{
    while (p < end && AsciiReadFastBlank(*p))
        ++p;
    const char* name = p;
    while (p < end && *p != ':') {
        char c = *p++;
        if (c == '"' || c == ',' || c == '@' || c == '{' || c == ';' || c == '\n' || c == '\r' ||
            (unsigned char)c >= 0x80)
            return eAsciiReadFastFallBack;
    }
    if (p >= end || p == name)
        return eAsciiReadFastFallBack;
    ++p;
    int values = 0;
    for (;;) {
        while (p < end && (AsciiReadFastBlank(*p) || *p == ','))
            ++p;
        if (p >= end)
            return eAsciiReadFastFallBack;
        if (*p == '}')
            return values == n ? eAsciiReadFastDone : eAsciiReadFastFailed;
        if (values >= n)
            return eAsciiReadFastFailed;
        const char* stop = AsciiReadFastElement(p, end, out[values]);
        if (stop && stop < end && (AsciiReadFastBlank(*stop) || *stop == ',' || *stop == '}')) {
            ++values;
            p = stop;
            continue;
        }
        const char* token = p;
        while (p < end && !AsciiReadFastBlank(*p) && *p != ',' && *p != '}') {
            char c = *p++;
            if (c == '"' || c == '@' || c == '{' || c == ':' || c == ';' || (unsigned char)c >= 0x80 || c == 0)
                return eAsciiReadFastFallBack;
        }
        if (values >= n)
            return eAsciiReadFastFailed;
        AsciiReadElement(token, size_t(p - token), out[values++]);
    }
}

} // namespace

template <typename T> bool ZozIOFieldList::AsciiReadArray(T* out, int n)
{
    if (!mFile || !mFile->IsOpen())
        return false;
    {
        // The text up to the first closing brace, read in large pieces.
        mFile->Seek(mPosition, ZozFile::eBegin);
        mTextLength = 0;
        mBuffer[0] = 0;
        const char* close = nullptr;
        // Room for the rest of the file at once, as far as a block can reach.
        long long rest = GetReadFileLength() - mPosition;
        for (;;) {
            if (mTextLength + 65536 + 1 > mCapacity) {
                long long capacity = mCapacity > 0 ? mCapacity : kAsciiBufferSize;
                if (mTextLength == 0 && rest > capacity && rest < (1LL << 31))
                    capacity = rest + 65536 + 1;
                while (capacity < mTextLength + 65536 + 1)
                    capacity *= 2;
                mBuffer = static_cast<char*>(ZozRealloc(mBuffer, size_t(capacity)));
                mCapacity = capacity;
            }
            size_t read = mFile->Read(mBuffer + mTextLength, 65536);
            close = static_cast<const char*>(std::memchr(mBuffer + mTextLength, '}', read));
            mTextLength += (long long)read;
            mBuffer[mTextLength] = 0;
            if (close || read == 0)
                break;
        }
        if (close) {
            EAsciiReadFast result = AsciiReadFastBlock(mBuffer, close + 1, out, n);
            if (result != eAsciiReadFastFallBack)
                return result == eAsciiReadFastDone;
        }
    }
    int names = 0;
    int values = 0;
    bool shaped = true;
    AsciiScan([&](char delimiter, char* token, size_t length, bool emptyQuoted) {
        if (delimiter == ':') {
            // One record only: a second name is a second field or a second instance.
            shaped = ++names == 1 && values == 0;
            return shaped;
        }
        if (delimiter == '@') {
            shaped = false;
            return false;
        }
        if (length == 0 && !emptyQuoted)
            return true;
        if (names == 0 || values >= n) {
            shaped = false;
            return false;
        }
        AsciiReadElement(token, length, out[values++]);
        return true;
    });
    return shaped && names == 1 && values == n;
}

template <typename T> ZozIOFieldArray<T> ZozIOFieldInstance::GetASCIIArrayValue(int k, ZozIOFieldList* list)
{
    const char* token = Token(k);
    if (!token || token[0] != '*' || !list || !list->GetFile())
        return AsciiReadFailed<T>();
    long long count = AsciiReadMarker(token + 1);
    // The block's text must hold at least "0," per element, which bounds the count by the file.
    if (count < 1 || count > kAsciiReadLargestCount<T> || count > list->GetReadFileLength() / 2 + 1)
        return AsciiReadFailed<T>();
    long long position = GetExtensionPosition();
    if (position <= 0)
        return AsciiReadFailed<T>();
    unsigned char* out = NewScratch(size_t(count) * sizeof(T));
    if (!out)
        return AsciiReadFailed<T>();
    bool read = false;
    try {
        ZozIOFieldList block(list->GetFile(), position, false, false, list->GetBinaryType());
        read = block.AsciiReadArray(reinterpret_cast<T*>(out), int(count));
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read)
        return AsciiReadFailed<T>();
    return ZozIOFieldArray<T>{int(count), reinterpret_cast<T*>(out)};
}

template ZozIOFieldArray<signed char> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<unsigned char> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<short> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<unsigned short> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<int> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<unsigned int> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<long long> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<unsigned long long> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<float> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<double> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template ZozIOFieldArray<bool> ZozIOFieldInstance::GetASCIIArrayValue(int, ZozIOFieldList*);
template bool ZozIOFieldList::AsciiReadArray(signed char*, int);
template bool ZozIOFieldList::AsciiReadArray(unsigned char*, int);
template bool ZozIOFieldList::AsciiReadArray(short*, int);
template bool ZozIOFieldList::AsciiReadArray(unsigned short*, int);
template bool ZozIOFieldList::AsciiReadArray(int*, int);
template bool ZozIOFieldList::AsciiReadArray(unsigned int*, int);
template bool ZozIOFieldList::AsciiReadArray(long long*, int);
template bool ZozIOFieldList::AsciiReadArray(unsigned long long*, int);
template bool ZozIOFieldList::AsciiReadArray(float*, int);
template bool ZozIOFieldList::AsciiReadArray(double*, int);
template bool ZozIOFieldList::AsciiReadArray(bool*, int);

} // namespace zudavi
