#include "zudavi/utilities/zozrenamingstrategy.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

#include "zudavi/base/zozalloc.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozsubdeformer.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zoznamehandler.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

const char RnkDuplicateMarker[] = "_ncl1_";
const char RnkCaseMarker[] = "_ncl2_";
const char RnkByteEscape[] = "ZOZASC";
const char RnkCharEscape[] = "ZOZCHR";
const int RnkMarkerLength = 6;

// The renamed classes, in the order their objects are visited; one registry serves them all.
constexpr const ZozClassId* const RnkRenamedClasses[] = {
    &ZozNode::ClassId,           &ZozNodeAttribute::ClassId,   &ZozPose::ClassId,
    &ZozGlobalSettings::ClassId, &ZozSurfaceMaterial::ClassId, &ZozTexture::ClassId,
    &ZozVideo::ClassId,          &ZozDeformer::ClassId,        &ZozSubDeformer::ClassId,
    &ZozConstraint::ClassId};

constexpr int kRnClasses = int(sizeof(RnkRenamedClasses) / sizeof(RnkRenamedClasses[0]));

// The scene's members of every renamed class, in member order, one list per class.
void RnAppendRenamedMembers(ZozScene& scene, ZozArray<ZozObject*>* members)
{
    ZozClassId classes[kRnClasses];
    for (int k = 0; k < kRnClasses; ++k)
        classes[k] = *RnkRenamedClasses[k];
    ZozAppendSourceObjects(scene.mRootProperty, classes, members, kRnClasses);
}

bool RnIsAsciiLetter(unsigned c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool RnIsAsciiDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}
// The C locale's case mapping on bytes.
char RnAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
char RnAsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// A decimal number as atoi reads one (blanks, a sign, digits), but saturated at the 32-bit range instead of
// overflowing; 0 when no digit follows.
int32_t RnReadSaturatedInt(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; RnIsAsciiDigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// A UTF-8 C locale of this code's own, so the process locale never decides what a letter is. Null when the
// system has none; letters are then ASCII letters only.
locale_t RnUtf8Locale()
{
    static const locale_t sLocale = [] {
        locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        if (!locale)
            locale = newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(0));
        return locale;
    }();
    return sLocale;
}

bool RnIsLetterCodePoint(uint32_t c)
{
    if (c < 0x80)
        return RnIsAsciiLetter(c);
    locale_t locale = RnUtf8Locale();
    return locale && iswalpha_l(wint_t(c), locale);
}

struct RnCodePoint
{
    uint32_t mValue;
    // The bytes the character takes in the text it came from.
    size_t mStart;
    size_t mLength;
};

// Decodes UTF-8 without reading past the end; a byte that starts no valid sequence (overlong forms and
// surrogates included) is a character of its own value.
std::vector<RnCodePoint> RnDecodeUtf8(const char* text, size_t length)
{
    std::vector<RnCodePoint> points;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (at < length) {
        const unsigned lead = bytes[at];
        size_t need = 0;
        uint32_t value = lead;
        uint32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            value = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            value = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            value = lead & 0x07;
            minimum = 0x10000;
        }
        bool valid = need > 0 && at + need < length;
        for (size_t k = 1; valid && k <= need; ++k) {
            const unsigned next = bytes[at + k];
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        if (need > 0 && valid) {
            points.push_back({value, at, need + 1});
            at += need + 1;
        } else {
            points.push_back({lead, at, 1});
            ++at;
        }
    }
    return points;
}

void RnAppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

int RnHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes a well-formed escape at 'at' stands for; false for any other occurrence of the marker.
bool RnDecodeEscapeAt(const std::string& text, size_t at, bool byteForm, std::string& replacement, size_t& length)
{
    const size_t digits = byteForm ? 3 : 5;
    const size_t start = at + RnkMarkerLength;
    if (start + digits > text.size())
        return false;
    uint32_t value = 0;
    for (size_t k = 0; k < digits; ++k) {
        const char c = text[start + k];
        const int digit = byteForm ? (RnIsAsciiDigit(static_cast<unsigned char>(c)) ? c - '0' : -1) : RnHexValue(c);
        if (digit < 0)
            return false;
        value = value * (byteForm ? 10 : 16) + uint32_t(digit);
    }
    replacement.clear();
    if (byteForm) {
        // A zero byte would cut the name; above 255 is no byte.
        if (value < 1 || value > 255)
            return false;
        replacement += char(value);
    } else {
        if (value < 1 || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        RnAppendUtf8(replacement, value);
    }
    length = RnkMarkerLength + digits;
    return true;
}

bool RnDecodeEscapes(std::string& text, const char* marker, bool byteForm)
{
    size_t from = 0;
    std::string replacement;
    for (;;) {
        const size_t at = text.find(marker, from);
        if (at == std::string::npos)
            return true;
        size_t length = 0;
        if (!RnDecodeEscapeAt(text, at, byteForm, replacement, length)) {
            from = at + 1;
            continue;
        }
        text.replace(at, length, replacement);
        // The text before at - 5 holds no decodable marker and did not change; a marker the replacement forms
        // with its neighbours starts at or after that.
        from = at >= size_t(RnkMarkerLength - 1) ? at - (RnkMarkerLength - 1) : 0;
    }
}

void RnAppendEscape(std::string& out, const char* format, unsigned value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

ZozRenamingStrategyInterface::ZozRenamingStrategyInterface() = default;
ZozRenamingStrategyInterface::~ZozRenamingStrategyInterface() = default;

ZozRenamingStrategyBase::ZozRenamingStrategyBase() : mSeparator(':') {}

ZozRenamingStrategyBase::ZozRenamingStrategyBase(char separator) : mSeparator(separator) {}

ZozRenamingStrategyBase::~ZozRenamingStrategyBase()
{
    ZozRenamingStrategyBase::CleanUp();
}

void ZozRenamingStrategyBase::CleanUp()
{
    for (int i = 0; i < mRegistry.GetCount(); ++i)
        ZozDelete(mRegistry[i]);
    mRegistry.Clear();
}

int ZozRenamingStrategyBase::LowerBound(const char* name) const
{
    int low = 0;
    int high = mRegistry.GetCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (std::strcmp(mRegistry[middle]->mName.Buffer(), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

ZozRenamingStrategyBase::NameRecord* ZozRenamingStrategyBase::FindName(const char* name) const
{
    const int at = LowerBound(name);
    if (at < mRegistry.GetCount() && std::strcmp(mRegistry[at]->mName.Buffer(), name) == 0)
        return mRegistry[at];
    return nullptr;
}

void ZozRenamingStrategyBase::RegisterName(const char* name)
{
    NameRecord* record = ZozNew<NameRecord>(NameRecord{ZozString(name), 0});
    mRegistry.InsertAt(LowerBound(name), record);
}

ZozRenamedMembers::ZozRenamedMembers(ZozScene& scene) : mScene(&scene), mStamp(ZozChangeStamp())
{
    static_assert(kClasses == kRnClasses && RnkRenamedClasses[0] == &ZozNode::ClassId, "the nodes come first");
    RnAppendRenamedMembers(scene, mMembers);
}

bool ZozRenamingStrategyBase::WalkScene(ZozScene* scene, bool encode, bool skipShapes,
                                        const ZozRenamedMembers* gathered)
{
    if (!scene)
        return false;
    bool changed = false;
    // The members of every class read in one pass off the scene's list: a rename marks the scene's filtered views
    // stale, so asking a view again for every member would fill it again for every member. Renaming adds and
    // removes no member. Every change to a connection list moves the stamp on: an unchanged stamp leaves the
    // gathered lists what a pass now would read.
    ZozArray<ZozObject*> fresh[kRnClasses];
    const ZozArray<ZozObject*>* members = fresh;
    if (gathered && gathered->mScene == scene && gathered->mStamp == ZozChangeStamp())
        members = gathered->mMembers;
    else
        RnAppendRenamedMembers(*scene, fresh);
    // One handler serves every object, set afresh for each: it then reuses its buffers instead of copying each
    // name into new ones.
    ZozNameHandler name;
    const ZozString noNameSpace;
    constexpr int kNameAhead = 4;
    constexpr int kObjectAhead = 2 * kNameAhead;
    for (int k = 0; k < kRnClasses; ++k) {
        const ZozClassId* classId = RnkRenamedClasses[k];
        const ZozArray<ZozObject*>& objects = members[k];
        for (int j = 0; j < objects.GetCount(); ++j) {
            ZozObject* object = objects[j];
            // Each name lies apart from its object, and the members apart from each other: the name a few members
            // ahead is asked for now, so its miss overlaps this member's work. Finding that name reads its
            // object, whose first two lines (class, root, name) are asked for as many members before.
            if (j + kObjectAhead < objects.GetCount() && objects[j + kObjectAhead]) {
                const char* ahead = reinterpret_cast<const char*>(objects[j + kObjectAhead]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            if (j + kNameAhead < objects.GetCount() && objects[j + kNameAhead])
                __builtin_prefetch(objects[j + kNameAhead]->GetName());
            if (!object)
                continue;
            if (skipShapes && classId == &ZozNodeAttribute::ClassId && object->GetClassId().Is(ZozShape::ClassId))
                continue;
            name.SetInitialName(object->GetName());
            if (*name.GetNameSpace())
                name.SetNameSpace("");
            if (*name.GetParentName())
                name.SetParentName("");
            if (encode ? EncodeString(name, false) : DecodeString(name))
                changed = true;
            // Decoding always, and encoding mostly, leaves the name space empty: no text is made for it then.
            if (*name.GetNameSpace())
                object->SetNameSpace(ZozString(name.GetNameSpace()));
            else
                object->SetNameSpace(noNameSpace);
            // Most names come back as they were: the object keeps its own text rather than a copy of it.
            if (std::strcmp(name.GetCurrentName(), object->GetName()) != 0)
                object->SetName(name.GetCurrentName());
        }
    }
    return changed;
}

bool ZozRenamingStrategyBase::EncodeRegistered(ZozNameHandler& name, bool result)
{
    if (NameRecord* record = FindName(name.GetCurrentName())) {
        if (record->mCount < INT32_MAX)
            ++record->mCount;
        ZozString unique = record->mName;
        ZozRenamingStrategyUtils::EncodeDuplicate(unique, record->mCount);
        name.SetCurrentName(unique);
        result = true;
    }
    const ZozString current(name.GetCurrentName());
    const int separator = current.ReverseFind(mSeparator);
    if (separator >= 0)
        name.SetNameSpace(current.Left(size_t(separator)));
    RegisterName(current);
    return result;
}

bool ZozRenamingStrategyBase::DecodeCommon(ZozNameHandler& name)
{
    // Both markers begin with "_ncl" and the bracketed duplicate needs a ')': a name without either decodes to
    // itself, and most names are such.
    const char* current = name.GetCurrentName();
    if (!std::strstr(current, "_ncl") && !std::strchr(current, ')'))
        return false;
    ZozString copy(current);
    const bool duplicate = ZozRenamingStrategyUtils::DecodeDuplicate(copy);
    const bool caseMarker = ZozRenamingStrategyUtils::DecodeCaseInsensitive(copy);
    if (duplicate || caseMarker)
        name.SetCurrentName(copy);
    return duplicate || caseMarker;
}

ZozRenamingStrategyZoz5::ZozRenamingStrategyZoz5() = default;

ZozRenamingStrategyZoz5::~ZozRenamingStrategyZoz5()
{
    CleanUp();
}

bool ZozRenamingStrategyZoz5::DecodeScene(ZozScene* scene)
{
    return WalkScene(scene, false, false);
}

bool ZozRenamingStrategyZoz5::DecodeScene(ZozScene* scene, const ZozRenamedMembers& gathered)
{
    return WalkScene(scene, false, false, &gathered);
}

bool ZozRenamingStrategyZoz5::EncodeScene(ZozScene* scene)
{
    return WalkScene(scene, true, false);
}

bool ZozRenamingStrategyZoz5::DecodeString(ZozNameHandler& name)
{
    return DecodeCommon(name);
}

bool ZozRenamingStrategyZoz5::EncodeString(ZozNameHandler& name, bool)
{
    return EncodeRegistered(name, false);
}

void ZozRenamingStrategyZoz5::CleanUp()
{
    ZozRenamingStrategyBase::CleanUp();
}

ZozRenamingStrategyZoz6::ZozRenamingStrategyZoz6() = default;

ZozRenamingStrategyZoz6::~ZozRenamingStrategyZoz6()
{
    CleanUp();
}

bool ZozRenamingStrategyZoz6::DecodeScene(ZozScene* scene)
{
    return WalkScene(scene, false, false);
}

bool ZozRenamingStrategyZoz6::EncodeScene(ZozScene* scene)
{
    return WalkScene(scene, true, true);
}

bool ZozRenamingStrategyZoz6::DecodeString(ZozNameHandler& name)
{
    return DecodeCommon(name);
}

bool ZozRenamingStrategyZoz6::EncodeString(ZozNameHandler& name, bool skipSceneRule)
{
    // Process-wide and never reset: two files written in one run name their scene nodes apart. Counted
    // unsigned so that running past the 32-bit range wraps instead of being undefined.
    static uint32_t lSceneNameCount = 1;
    bool result = false;
    ZozString current(name.GetCurrentName());
    if (!skipSceneRule && current.Upper() == "SCENE") {
        ZozRenamingStrategyUtils::EncodeDuplicate(current, int32_t(lSceneNameCount++));
        name.SetCurrentName(current);
        result = true;
    }
    return EncodeRegistered(name, result);
}

void ZozRenamingStrategyZoz6::CleanUp()
{
    ZozRenamingStrategyBase::CleanUp();
}

bool ZozRenamingStrategyUtils::EncodeDuplicate(ZozString& name, int instance)
{
    name += RnkDuplicateMarker;
    name += instance;
    return true;
}

bool ZozRenamingStrategyUtils::DecodeDuplicate(ZozString& name)
{
    const int duplicate = name.Find(RnkDuplicateMarker);
    const int caseMarker = name.Find(RnkCaseMarker);
    int cut = duplicate;
    if (cut < 0) {
        const int close = name.ReverseFind(')');
        if (close < 2)
            return false;
        const int open = name.ReverseFind('(');
        // The group must open before it closes: "a)b(c" holds no bracketed number.
        if (open < 0 || open > close)
            return false;
        for (int i = open + 1; i < close; ++i)
            if (!RnIsAsciiDigit(static_cast<unsigned char>(name[i])))
                return false;
        cut = open;
    }
    ZozString result = name.Left(size_t(cut));
    if (caseMarker > cut)
        result += name.Mid(size_t(caseMarker));
    name = result;
    return true;
}

bool ZozRenamingStrategyUtils::DecodeCaseInsensitive(ZozString& name)
{
    const int marker = name.Find(RnkCaseMarker);
    if (marker < 0)
        return false;
    const int lowerAt = name.Find("ul", size_t(marker));
    const int upperAt = name.Find("lu", size_t(marker));
    const uint32_t lower = lowerAt >= 0 ? uint32_t(RnReadSaturatedInt(name.Buffer() + lowerAt + 2)) : 0;
    const uint32_t upper = upperAt >= 0 ? uint32_t(RnReadSaturatedInt(name.Buffer() + upperAt + 2)) : 0;
    ZozString result = name.Left(size_t(marker));
    char* text = result.Buffer();
    for (int i = 0; i < 32 && i < marker; ++i)
        if (lower & (1u << i))
            text[i] = RnAsciiLower(text[i]);
    for (int i = 0; i < 32 && i < marker; ++i)
        if (upper & (1u << i))
            text[i] = RnAsciiUpper(text[i]);
    name = result;
    return true;
}

bool ZozRenamingStrategyUtils::EncodeCaseInsensitive(ZozString& name, ZozString stored)
{
    const int length = name.GetLen();
    if (length != stored.GetLen())
        return false;
    uint32_t lower = 0;
    uint32_t upper = 0;
    for (int i = 0; i < length; ++i) {
        const char original = name[i];
        const char kept = stored[i];
        if (original == kept)
            continue;
        // The marker's numbers are 32-bit and signed: positions 0 to 30 only.
        if (i >= 31)
            return false;
        if (kept == RnAsciiUpper(original))
            lower |= 1u << i;
        else if (kept == RnAsciiLower(original))
            upper |= 1u << i;
        else
            return false;
    }
    if (lower == 0 && upper == 0)
        return false;
    ZozString result = stored;
    result += RnkCaseMarker;
    if (lower) {
        result += "ul";
        result += int(lower);
    }
    if (upper) {
        result += "lu";
        result += int(upper);
    }
    name = result;
    return true;
}

bool ZozRenamingStrategyUtils::EncodeNonAlpha(ZozString& name, bool firstLetter, ZozString permitted, bool byteMode)
{
    const char* text = name.Buffer();
    const size_t length = size_t(name.GetLen());
    std::string out;
    out.reserve(length);
    bool escaped = false;
    if (byteMode) {
        const char* allowed = permitted.Buffer();
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const bool isPermitted = std::strchr(allowed, c) != nullptr;
            bool keep;
            if (i == 0 && firstLetter)
                keep = c < 0x80 && (RnIsAsciiLetter(c) || isPermitted);
            else
                keep = isPermitted || RnIsAsciiLetter(c) || RnIsAsciiDigit(c);
            if (keep) {
                out += char(c);
            } else {
                RnAppendEscape(out, "ZOZASC%.3u", c);
                escaped = true;
            }
        }
    } else {
        const std::vector<RnCodePoint> points = RnDecodeUtf8(text, length);
        std::vector<RnCodePoint> allowedPoints = RnDecodeUtf8(permitted.Buffer(), size_t(permitted.GetLen()));
        const auto isPermitted = [&](uint32_t c) {
            for (const RnCodePoint& p : allowedPoints)
                if (p.mValue == c)
                    return true;
            return false;
        };
        for (size_t i = 0; i < points.size(); ++i) {
            const uint32_t c = points[i].mValue;
            bool keep;
            if (i == 0 && firstLetter)
                keep = RnIsLetterCodePoint(c) || isPermitted(c);
            else
                keep = isPermitted(c) || RnIsAsciiLetter(c) || RnIsAsciiDigit(c);
            // Five hexadecimal digits end at U+FFFFF; the planes above stay as they are.
            if (keep || c > 0xFFFFF) {
                out.append(text + points[i].mStart, points[i].mLength);
            } else {
                RnAppendEscape(out, "ZOZCHR%.5X", c);
                escaped = true;
            }
        }
    }
    if (escaped)
        name = out.c_str();
    return escaped;
}

bool ZozRenamingStrategyUtils::DecodeNonAlpha(ZozString& name)
{
    const bool bytes = name.Find(RnkByteEscape) >= 0;
    if (!bytes && name.Find(RnkCharEscape) < 0)
        return false;
    std::string text(name.Buffer(), size_t(name.GetLen()));
    RnDecodeEscapes(text, bytes ? RnkByteEscape : RnkCharEscape, bytes);
    name = text.c_str();
    return true;
}

ZozString ZozRenamingStrategyUtils::NoPrefixName(const char* name)
{
    if (!name)
        return ZozString();
    const char* separator = std::strstr(name, "::");
    return ZozString(separator ? separator + 2 : name);
}

ZozString ZozRenamingStrategyUtils::NoPrefixName(ZozString& name)
{
    return NoPrefixName(name.Buffer());
}

} // namespace zudavi
