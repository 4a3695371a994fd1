// Text forms of a time (SMPTE timecode and frame counts) and the frame-rate label list.

#include "zudavi/base/zoztime.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zudavi {

namespace {

// Reads an int as "%d" does (blanks, a sign, digits), but a number beyond the int range saturates instead of
// overflowing. Moves text past what it read; false when no digit follows.
bool ReadInt(const char*& text, int* value)
{
    // Stays equal to text when strtoll finds no digits. In that case neither text nor value is
    // touched, so a caller's preset number survives.
    char* end = nullptr;
    // strtoll itself stops at the long long limits, so the clamp below also holds for digit
    // strings too long for 64 bits: "99999999999" comes out as INT_MAX.
    const long long read = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    *value = int(read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : read);
    text = end;
    return true;
}

// Blanks, then the character c; moves text past it.
bool ReadChar(const char*& text, char c)
{
    // isspace is undefined for negative arguments, and a plain char may be negative, hence the
    // cast.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // On a mismatch the blanks stay skipped, because text has already been moved.
    if (*text != c)
        return false;
    ++text;
    return true;
}

// "%d :%d :%d ..." over up to count fields; the number of fields read.
int ReadFields(const char* text, int* fields, int count)
{
    int read = 0;
    // The count test comes first so that fields[read] stays inside the array. A colon is required
    // only from the second field on. Reading stops at the first misfit without an error: "1:2:x"
    // gives 2, and the third field keeps the caller's value.
    while (read < count && (read == 0 || ReadChar(text, ':')) && ReadInt(text, &fields[read]))
        ++read;
    return read;
}

int ResolveProtocol(ZozTime::EProtocol protocol)
{
    // Only the default marker looks at the global setting; an explicit protocol is passed through
    // unchanged.
    if (protocol == ZozTime::eDefaultProtocol)
        return ZozTime::gsGlobalTimeProtocol;
    return protocol;
}

unsigned long long Magnitude(int64_t value)
{
    // Negating in unsigned arithmetic wraps instead of overflowing, so the lowest int64_t gives
    // 9223372036854775808.
    const uint64_t bits = static_cast<uint64_t>(value);
    return value < 0 ? 0 - bits : bits;
}

// Appends what fits of text; false when it was cut.
bool AppendBounded(char* buffer, size_t size, size_t& length, const char* text)
{
    const size_t add = std::strlen(text);
    // One byte is held back for the terminator. This needs size of at least 1 and length of at
    // most size - 1, or the subtraction wraps. With size 8 and length 5 there is room for 2 more
    // characters.
    const size_t room = size - 1 - length;
    const size_t copy = add < room ? add : room;
    std::memcpy(buffer + length, text, copy);
    length += copy;
    buffer[length] = 0;
    return copy == add;
}

// Bit 0 of the flags lists a row for SMPTE, bit 1 for frame counts. Under any other protocol one
// set bit of either kind, or of any other, is enough.
bool IsListed(const ZozTimeModeObject& row, int protocol)
{
    if (protocol == ZozTime::eSMPTE)
        return (row.mShowFlags & 1) != 0;
    if (protocol == ZozTime::eFrameCount)
        return (row.mShowFlags & 2) != 0;
    return row.mShowFlags != 0;
}

} // namespace

bool ZozTimeModeList::GetControlStringList(char* buffer, size_t size, ZozTime::EProtocol protocol) const
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = 0;
    // The default protocol is not resolved here: it gives an empty list and true, not the list of
    // the global protocol.
    if (protocol != ZozTime::eSMPTE && protocol != ZozTime::eFrameCount)
        return true;
    size_t length = 0;
    bool whole = true;
    for (int mode = 0; mode < ZozTime::eModeCount; ++mode) {
        const ZozTimeModeObject& row = mList[mode];
        if (!IsListed(row, protocol) || !row.mLabel)
            continue;
        // The append stands left of && so that it runs whatever whole holds, and one cut keeps the
        // result false to the end. After a cut the buffer is full, so later labels add nothing.
        whole = AppendBounded(buffer, size, length, row.mLabel) && whole;
        // The separator depends on the mode number, not on whether another label follows. If the
        // last mode is not listed, a non-empty list ends in "~".
        if (mode < ZozTime::eModeCount - 1)
            whole = AppendBounded(buffer, size, length, "~") && whole;
    }
    return whole;
}

// Counts the listed rows that stand before the wanted mode, always under the global protocol. If
// rows 0 and 2 are listed and row 2 holds the mode, the result is 1.
int ZozTimeModeList::GetFrameRateStringListIndex(ZozTime::EMode mode) const
{
    const int protocol = ZozTime::gsGlobalTimeProtocol;
    int position = 0;
    bool unlisted = false;
    for (const ZozTimeModeObject& row : mList) {
        const bool listed = IsListed(row, protocol);
        if (row.mMode == mode) {
            if (listed)
                return position;
            // The search goes on, since a later row may carry the same mode and be listed.
            unlisted = true;
        }
        if (listed)
            ++position;
    }
    // -1 means the mode has a row but is hidden under this protocol; a mode without a row falls
    // back to 0.
    return unlisted ? -1 : 0;
}

bool ZozGetControlStringList(char* buffer, size_t size, ZozTime::EProtocol protocol)
{
    return gTimeModeList.GetControlStringList(buffer, size, protocol);
}

int ZozGetFrameRateStringListIndex(ZozTime::EMode mode)
{
    return gTimeModeList.GetFrameRateStringListIndex(mode);
}

// Writes into the caller's buffer and returns that same pointer. Detail 1 to 6 sets how much is
// shown; any other value leaves an empty string.
char* ZozTime::GetTimeString(char* buffer, uint16_t size, int detail, EMode mode, EProtocol protocol) const
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = 0;
    const bool plusInfinite = mTime == sInfinite;
    // Everything at or below sMinusInfinite counts as minus infinite, while plus infinite must
    // match exactly.
    const bool minusInfinite = mTime <= sMinusInfinite;
    const bool negative = mTime < 0;

    // Every protocol but SMPTE is printed as a frame count here; the string overload below demands
    // eFrameCount itself.
    if (ResolveProtocol(protocol) != eSMPTE) {
        // A length of zero or less would make the division meaningless, so the count is then 0.
        // Otherwise the division cuts toward zero: a time of -250 with a length of 100 prints as
        // "- 2".
        const int64_t length = GetOneFrameValue(mode);
        // The magnitude is printed unsigned: the lowest count has no positive counterpart.
        const unsigned long long frames = Magnitude(length > 0 ? mTime / length : 0);
        const int residual = GetResidual(mode);
        // The sign comes from the time, not from the count, so a time less than one frame below
        // zero still reads "- 0".
        const char* sign = negative ? "- " : "";
        switch (detail) {
        case 1:
        case 2:
        case 3:
        case 4:
            if (plusInfinite || minusInfinite)
                ZUDAVI_sprintf(buffer, size, "---");
            else
                ZUDAVI_sprintf(buffer, size, "%s%llu", sign, frames);
            break;
        case 5:
            // The two blanks take the place of "- " and keep both infinite forms equally wide.
            if (plusInfinite)
                ZUDAVI_sprintf(buffer, size, "  ---");
            else if (minusInfinite)
                ZUDAVI_sprintf(buffer, size, "- ---");
            else
                ZUDAVI_sprintf(buffer, size, "%s%llu%s", sign, frames, residual ? "*" : "");
            break;
        case 6:
            if (plusInfinite)
                ZUDAVI_sprintf(buffer, size, "  --- (--)");
            else if (minusInfinite)
                ZUDAVI_sprintf(buffer, size, "- --- (--)");
            else
                ZUDAVI_sprintf(buffer, size, "%s%llu (%02d)", sign, frames, residual);
            break;
        default:
            break;
        }
        return buffer;
    }

    int hours, minutes, seconds, frame, field, residual;
    // The buffer was emptied above, so a failure here returns an empty string.
    if (!GetTime(hours, minutes, seconds, frame, field, residual, mode))
        return buffer;
    const char separator = GetFrameSeparator(mode);
    switch (detail) {
    case 1:
        ZUDAVI_sprintf(buffer, size, "%03d", hours);
        break;
    case 2:
        ZUDAVI_sprintf(buffer, size, "%03d:%02d", hours, minutes);
        break;
    case 3:
        ZUDAVI_sprintf(buffer, size, "%03d:%02d:%02d", hours, minutes, seconds);
        break;
    case 4:
        ZUDAVI_sprintf(buffer, size, "%03d:%02d:%02d%c%02d", hours, minutes, seconds, separator, frame);
        break;
    case 5:
        // Only details 5 and 6 show an infinite time as dashes; 1 to 4 print the fields GetTime
        // delivered.
        if (plusInfinite)
            ZUDAVI_sprintf(buffer, size, "---:--:--%c--", separator);
        else if (minusInfinite)
            ZUDAVI_sprintf(buffer, size, "- ---:--:--%c--", separator);
        else
            ZUDAVI_sprintf(buffer, size, "%03d:%02d:%02d%c%02d%s", hours, minutes, seconds, separator, frame,
                           residual ? "*" : "");
        break;
    case 6:
        if (plusInfinite)
            ZUDAVI_sprintf(buffer, size, "---:--:--%c-- (--)", separator);
        else if (minusInfinite)
            ZUDAVI_sprintf(buffer, size, "- ---:--:--%c-- (--)", separator);
        else
            ZUDAVI_sprintf(buffer, size, "%03d:%02d:%02d%c%02d (%02d)", hours, minutes, seconds, separator, frame,
                           residual);
        break;
    default:
        break;
    }
    // The minus replaces the first character, which the three-place hours leave as a padding zero
    // below 100: "001:02" becomes "-01:02". An unknown detail left the text empty, and it must
    // stay so.
    if (negative && buffer[0])
        buffer[0] = '-';
    return buffer;
}

ZozString ZozTime::GetTimeString(EElement start, EElement end, EMode mode, EProtocol protocol) const
{
    // A reversed range shrinks to the single element start.
    if (end < start)
        end = start;
    ZozString text;
    const int resolved = ResolveProtocol(protocol);
    // Frame counts ignore start and end. A protocol that is neither of the two handled here gives
    // an empty string.
    if (resolved == eFrameCount) {
        const int64_t length = GetOneFrameValue(mode);
        const double frames = length > 0 ? std::fabs(static_cast<double>(mTime) / static_cast<double>(length)) : 0.0;
        double whole;
        // Splits the count into whole frames and a rest: 250 ticks at 100 per frame are 2.5,
        // printed as "2*".
        const double fraction = std::modf(frames, &whole);
        // Wide enough for every whole count; "%.0f" of a whole double prints its exact digits.
        char scratch[32];
        ZUDAVI_sprintf(scratch, sizeof(scratch), "%.0f", whole);
        text = scratch;
        if (fraction != 0.0)
            text += "*";
    } else if (resolved == eSMPTE) {
        int fields[6];
        // The elements index this array in the loop below, so their numeric order has to match the
        // argument order of GetTime.
        if (!GetTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], mode))
            return text;
        const char separator[2] = {GetFrameSeparator(mode), 0};
        // A start outside minutes to residual begins at the hours.
        const int first = start >= eMinutes && start <= eResidual ? start : eHours;
        char scratch[16];
        for (int element = first; element <= eResidual; ++element) {
            const int value = fields[element];
            switch (element) {
            case eHours:
                ZUDAVI_sprintf(scratch, sizeof(scratch), "%03d", value);
                break;
            case eMinutes:
            case eSeconds:
                // Separators are written only between elements, so a text that starts at minutes
                // has no leading colon.
                if (!text.IsEmpty())
                    text += ":";
                ZUDAVI_sprintf(scratch, sizeof(scratch), "%02d", value);
                break;
            case eFrames:
                if (!text.IsEmpty())
                    text += separator;
                ZUDAVI_sprintf(scratch, sizeof(scratch), "%02d", value);
                break;
            // This step shows no field number, only a star for a non-zero residual. With end at
            // eResidual both marks appear: a residual of 50 ends the text in "* (50)".
            case eField:
                ZUDAVI_sprintf(scratch, sizeof(scratch), "%s", fields[eResidual] ? "*" : "");
                break;
            default:
                if (!text.IsEmpty())
                    text += " ";
                ZUDAVI_sprintf(scratch, sizeof(scratch), "(%02d)", value);
                break;
            }
            text += scratch;
            // Tested for equality after appending, so end itself is included; an end past
            // eResidual never matches and the loop runs out.
            if (element == end)
                break;
        }
    }
    // Here the minus goes in front of the text and no digit is replaced, unlike in the buffer
    // version.
    if (!text.IsEmpty() && mTime < 0)
        text = "-" + text;
    return text;
}

// Every failing exit comes before the time is written, so false means the old time is kept.
bool ZozTime::SetTimeString(const char* text, EMode mode, EProtocol protocol)
{
    constexpr size_t kMaxLength = 18;
    if (!text)
        return false;
    // Looks at no more than 19 characters; a result of 19 already means too long. The limit also
    // guarantees that the text and its terminator fit into copy below.
    const size_t length = strnlen(text, kMaxLength + 1);
    if (length < 1 || length > kMaxLength)
        return false;

    int64_t residual = 0;
    if (ResolveProtocol(protocol) != eSMPTE) {
        double value = 0.0;
        int hundredths = 0;
        int consumed = 0;
        // %n stores how far the number reached and is not counted in the result, so read is 1 for
        // a number, 0 for a misfit and EOF for blanks.
        int read = std::sscanf(text, "%lf%n", &value, &consumed);
        if (read == 1) {
            const char* rest = text + consumed;
            // Accepts "12 (50)" as frame 12 with 50 hundredths. The closing parenthesis is not
            // checked, and without digits after "(" the text counts as a plain number.
            if (ReadChar(rest, '(') && ReadInt(rest, &hundredths))
                read = 2;
        }
        if (read != 0) {
            // A text of blanks reads nothing and ends the input: frame 0.
            if (read == EOF)
                value = 0.0;
            SetFrame(TruncToInt64(value), mode);
            if (read == 2) {
                residual = text[0] == '-' ? -static_cast<int64_t>(hundredths) : hundredths;
            } else {
                double whole;
                // Rounds the fraction to hundredths of a frame: 2.5 leaves 0.5, which becomes 50.
                residual = TruncToInt64(std::floor(std::modf(value, &whole) * 100.0 + 0.5));
            }
            if (residual < 0)
                residual = -100 - residual;
        } else {
            // No leading number: the text may still be a residual alone, such as "(50)", counted
            // from frame 0.
            const bool minus = text[0] == '-';
            const char* rest = minus ? text + 1 : text;
            if (*rest++ != '(' || !ReadInt(rest, &hundredths))
                return false;
            residual = hundredths;
            if (minus)
                residual = hundredths > 0 ? residual - 100 : residual + 100;
            mTime = 0;
        }
    } else {
        char copy[kMaxLength + 1];
        bool point = false;
        // Runs up to and including the terminator, which the test below lets through. All
        // separators become colons so ReadFields handles one form: "01:02:03;04(50)" turns into
        // "01:02:03:04:50)" and yields 1, 2, 3, 4, 50. A character outside the set, such as "*",
        // refuses the text.
        for (size_t i = 0; i <= length; ++i) {
            const char c = text[i];
            if (c == 0 || c == ' ' || c == ')' || c == '-' || c == ':' || (c >= '0' && c <= '9'))
                copy[i] = c;
            else if (c == '(' || c == ';')
                copy[i] = ':';
            else if (c == '.') {
                copy[i] = ':';
                point = true;
            } else
                return false;
        }
        // Fields fill from the hours down and missing ones stay 0, so "1:30" is one hour and
        // thirty minutes.
        int fields[5] = {0, 0, 0, 0, 0};
        const int read = ReadFields(copy, fields, 5);
        if (read <= 0)
            return false;
        int hours = fields[0], minutes = fields[1], seconds = fields[2], frame = fields[3], hundredths = fields[4];
        residual = hundredths;
        // ".5" is half a frame: one digit after the point counts tenths.
        if (point && residual < 10)
            residual *= 10;
        InternalSetTime(hours, minutes, seconds, frame, 0, mode);
    }
    // Both protocols meet here: the whole frames are already set, and the residual, in hundredths
    // of a frame, is added as ticks.
    if (residual != 0)
        *this += ZozTime(ResidualTicks(residual, mode));
    return true;
}

} // namespace zudavi
