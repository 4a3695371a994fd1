/*
 * Reads and writes the name on one side of a binding table entry, using the side's type string as
 * a tag that tells which view fits. Property, operator and constant views go through ValidName and
 * SetValidName, which act only when the tag matches, while the semantic view works on the name
 * directly. The semantic view also splits a name into its stem and trailing index.
 */
#include "zudavi/geometry/zozentryview.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "zudavi/geometry/zozbindingtableentry.h"

namespace zudavi {

const char* ZozEntryView::sEntryType = "ZozUnknownEntry";
const char* ZozPropertyEntryView::sEntryType = "ZozPropertyEntry";
const char* ZozSemanticEntryView::sEntryType = "ZozSemanticEntry";
const char* ZozOperatorEntryView::sEntryType = "ZozOperatorEntry";
const char* ZozConstantEntryView::sEntryType = "ZozConstantEntry";

namespace {

// atoi's reading (leading white space, a sign, digits up to the first other character), except that a value
// beyond int reads as 0 instead of overflowing.
int ZozEntryViewParseIndex(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // One past INT_MAX is let through because a minus sign makes it INT_MIN: "-2147483648" is
        // kept, while the same digits unsigned fail the last test and give 0. Stopping here also
        // keeps value from overflowing on long digit runs.
        if (value > (long long)INT_MAX + 1)
            return 0;
    }
    if (negative)
        value = -value;
    return value < INT_MIN || value > INT_MAX ? 0 : int(value);
}

} // namespace

ZozEntryView::ZozEntryView(ZozBindingTableEntry* entry, bool asSource, bool create) : mAsSource(asSource), mEntry(entry)
{
    // Uses the static tag, not EntryType(), and replaces whatever tag the side had.
    if (mEntry && create)
        mEntry->SetEntryType(sEntryType, mAsSource);
}

bool ZozEntryView::IsValid() const
{
    return mEntry && std::strcmp(mEntry->GetEntryType(mAsSource), EntryType()) == 0;
}

bool ZozEntryView::Create()
{
    if (!mEntry)
        return false;
    mEntry->SetEntryType(EntryType(), mAsSource);
    return true;
}

const char* ZozEntryView::SideName() const
{
    if (!mEntry)
        return "";
    return mAsSource ? mEntry->GetSource() : mEntry->GetDestination();
}

void ZozEntryView::SetSideName(const char* name)
{
    if (!mEntry)
        return;
    if (mAsSource)
        mEntry->SetSource(name);
    else
        mEntry->SetDestination(name);
}

const char* ZozEntryView::ValidName() const
{
    return IsValid() ? SideName() : "";
}

void ZozEntryView::SetValidName(const char* name)
{
    if (IsValid())
        SetSideName(name);
}

ZozPropertyEntryView::ZozPropertyEntryView(ZozBindingTableEntry* entry, bool asSource, bool create)
    : ZozEntryView(Bind(), entry, asSource)
{
    // Must run in the derived constructor's body: during the base constructor, EntryType() would
    // still resolve to the base and the side would get the wrong tag.
    CreateIfAsked(create);
}

ZozSemanticEntryView::ZozSemanticEntryView(ZozBindingTableEntry* entry, bool asSource, bool create)
    : ZozEntryView(Bind(), entry, asSource)
{
    CreateIfAsked(create);
}

ZozOperatorEntryView::ZozOperatorEntryView(ZozBindingTableEntry* entry, bool asSource, bool create)
    : ZozEntryView(Bind(), entry, asSource)
{
    CreateIfAsked(create);
}

ZozConstantEntryView::ZozConstantEntryView(ZozBindingTableEntry* entry, bool asSource, bool create)
    : ZozEntryView(Bind(), entry, asSource)
{
    CreateIfAsked(create);
}

ZozString ZozSemanticEntryView::GetSemantic(bool keepIndex) const
{
    const char* name = SideName();
    if (keepIndex)
        return ZozString(name);
    size_t end = std::strlen(name);
    // For TEXCOORD12 end goes from 10 down to 8; for A1 it stops at 1, too short, so the whole
    // name is returned.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    // All digits, or too short a stem: the name is its own semantic.
    if (end < 2)
        return ZozString(name);
    return ZozString(name, end);
}

int ZozSemanticEntryView::GetIndex() const
{
    // The semantic is the front of the name, so cutting it leaves the digits: COLOR007 leaves 007
    // and gives 7. A1 is its own semantic, so nothing is left and the result is 0.
    const char* name = SideName();
    const ZozString semantic = GetSemantic(false);
    const char* found = std::strstr(name, semantic.Buffer());
    if (!found)
        return ZozEntryViewParseIndex(name);
    // The name with the first occurrence of its semantic cut out.
    const size_t before = size_t(found - name);
    ZozString rest(name, before);
    rest += found + std::strlen(semantic.Buffer());
    return ZozEntryViewParseIndex(rest.Buffer());
}

} // namespace zudavi
