/*
 * Stores the thresholds and display choices of a level-of-detail group as numbered children of two
 * compounds. Every write ends in LodLevelToWrite, which overwrites an existing level or appends
 * the next one, while reads look the child up by name. Both rely on a cached child count per
 * compound, which Construct and Copy reset. ConstructProperties has to run first, since it creates
 * the compounds. One flag decides whether thresholds are distances or percentages, and the two
 * sets of overloads check it.
 */
#include "zudavi/scenegraph/zozlodgroup.h"

#include <cstdio>

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozLODGroup)

namespace {

struct LodLevelName
{
    // The longest int takes 11 characters, so with "Level" and the terminator 17 of the 25 bytes
    // are used at most.
    explicit LodLevelName(int level) { std::snprintf(mText, sizeof mText, "Level%d", level); }
    char mText[25];
};

// Every child, first to last, whatever its name; the chain is finite, the bound only guards a damaged page.
int LodCountChildren(const ZozProperty& compound)
{
    if (!compound.IsValid())
        return 0;
    int count = 0;
    for (ZozPropertyHandle child = compound.GetPropertyHandle().GetChild(); child.Valid() && count < (1 << 30);
         child = child.GetSibling())
        ++count;
    return count;
}

ZozProperty LodFindLevel(const ZozProperty& compound, int level)
{
    // The temporary holding the name lives until the full expression ends, so the pointer stays
    // valid during the lookup.
    return ZozProperty(compound.GetPropertyHandle().Find(LodLevelName(level).mText, true));
}

// Zero means both "not counted yet" and "empty", so an empty compound is walked again on each
// call, which costs little. Once the count is above zero it is trusted, so code that adds or
// removes children must keep the cache in step.
int LodCachedCount(const ZozProperty& compound, int& cache)
{
    if (cache == 0)
        cache = LodCountChildren(compound);
    return cache;
}

// Overwrites a level, or appends one at the count; false for a hole or a level below 0.
ZozProperty LodLevelToWrite(const ZozProperty& compound, int level, int& cache, const ZozDataType& type)
{
    const int count = LodCachedCount(compound, cache);
    if (level < 0 || !compound.IsValid() || level > count)
        return ZozProperty();
    // With Level0 and Level1 present the count is 2: level 1 is overwritten, level 2 is created
    // and raises the count to 3, and level 4 was already refused above. The count rises only after
    // a successful creation, so a failed one leaves it correct.
    ZozProperty child = LodFindLevel(compound, level);
    if (!child.IsValid() && level == count) {
        child = ZozProperty::Create(compound, type, LodLevelName(level).mText);
        if (child.IsValid())
            ++cache;
    }
    return child;
}

} // namespace

ZozLODGroup::ZozLODGroup(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozLODGroup::~ZozLODGroup() = default;

void ZozLODGroup::ConstructProperties(bool forceSet)
{
    ZozNodeAttribute::ConstructProperties(forceSet);
    const bool f = forceSet;
    ThresholdsUsedAsPercentage.StaticInit(this, "ThresholdsUsedAsPercentage", ZozBoolDT, false, f);
    MinMaxDistance.StaticInit(this, "MinMaxDistance", ZozBoolDT, false, f);
    MinDistance.StaticInit(this, "MinDistance", ZozDoubleDT, -100.0, f);
    MaxDistance.StaticInit(this, "MaxDistance", ZozDoubleDT, 100.0, f);
    WorldSpace.StaticInit(this, "WorldSpace", ZozBoolDT, false, f);
    mThresholds = ZozProperty::Create(this, ZozCompoundDT, "Thresholds", "");
    mDisplayLevels = ZozProperty::Create(this, ZozCompoundDT, "DisplayLevels", "");
}

void ZozLODGroup::Construct(const ZozObject* from)
{
    ZozNodeAttribute::Construct(from);
    // Zero forces a fresh count, because the base call may have brought in children.
    mThresholdCount = 0;
    mDisplayLevelCount = 0;
}

ZozObject& ZozLODGroup::Copy(const ZozObject& other)
{
    // An object that cannot be copied leaves both the properties and the cached counts as they
    // were.
    if (Copyable(other)) {
        ZozNodeAttribute::Copy(other);
        mThresholdCount = 0;
        mDisplayLevelCount = 0;
    }
    return *this;
}

ZozStringList ZozLODGroup::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("LodGroup");
    return flags;
}

int ZozLODGroup::GetNumThresholds() const
{
    return LodCachedCount(mThresholds, mThresholdCount);
}

int ZozLODGroup::GetNumDisplayLevels() const
{
    return LodCachedCount(mDisplayLevels, mDisplayLevelCount);
}

bool ZozLODGroup::StoreThreshold(int level, const ZozDistance& distance)
{
    ZozProperty child = LodLevelToWrite(mThresholds, level, mThresholdCount, ZozDistanceDT);
    return child.IsValid() && child.Set(distance);
}

// The output is left untouched on failure, so callers can preset a fallback.
bool ZozLODGroup::RetrieveThreshold(int level, ZozDistance& distance) const
{
    if (level < 0 || !mThresholds.IsValid() || level >= GetNumThresholds())
        return false;
    const ZozProperty child = LodFindLevel(mThresholds, level);
    if (!child.IsValid())
        return false;
    distance = child.Get<ZozDistance>();
    return true;
}

bool ZozLODGroup::AddThreshold(const ZozDistance& distance)
{
    // The mode is tested before storing, so a refused call creates no child.
    return !ThresholdsUsedAsPercentage.Get() && StoreThreshold(GetNumThresholds(), distance);
}

bool ZozLODGroup::SetThreshold(int level, const ZozDistance& distance)
{
    return !ThresholdsUsedAsPercentage.Get() && StoreThreshold(level, distance);
}

bool ZozLODGroup::GetThreshold(int level, ZozDistance& distance) const
{
    // Retrieval comes first so that the output is filled even when the mode makes the result
    // false.
    return RetrieveThreshold(level, distance) && !ThresholdsUsedAsPercentage.Get();
}

bool ZozLODGroup::AddThreshold(double percentage)
{
    return SetThreshold(GetNumThresholds(), percentage);
}

bool ZozLODGroup::SetThreshold(int level, double percentage)
{
    // The value is narrowed to float, so 12.5 comes back exactly but 33.3 only to float precision.
    // The mode is not stored with the level: after the flag is switched off, a stored 50 percent
    // reads as 50 cm.
    return ThresholdsUsedAsPercentage.Get() && StoreThreshold(level, ZozDistance(float(percentage), ZozSystemUnit::cm));
}

bool ZozLODGroup::GetThreshold(int level, double& percentage) const
{
    ZozDistance distance;
    if (!RetrieveThreshold(level, distance))
        return false;
    percentage = double(distance.value());
    return ThresholdsUsedAsPercentage.Get();
}

// Display levels have their own compound and count, so they ignore the percentage flag and need
// not match the thresholds in number.
bool ZozLODGroup::DisplayLevel(int level, EDisplayLevel value)
{
    ZozProperty child = LodLevelToWrite(mDisplayLevels, level, mDisplayLevelCount, ZozEnumDT);
    return child.IsValid() && child.Set(value);
}

bool ZozLODGroup::AddDisplayLevel(EDisplayLevel value)
{
    return DisplayLevel(GetNumDisplayLevels(), value);
}

bool ZozLODGroup::SetDisplayLevel(int level, EDisplayLevel value)
{
    return DisplayLevel(level, value);
}

bool ZozLODGroup::GetDisplayLevel(int level, EDisplayLevel& value) const
{
    if (level < 0 || GetNumDisplayLevels() < level || !mDisplayLevels.IsValid())
        return false;
    const ZozProperty child = LodFindLevel(mDisplayLevels, level);
    if (!child.IsValid())
        return false;
    value = child.Get<EDisplayLevel>();
    return true;
}

} // namespace zudavi
