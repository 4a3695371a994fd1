#pragma once
// A level-of-detail group: switching thresholds (distances, or percentages when the group says so) and per-level
// display choices, each a child property "Level0", "Level1", ... of a compound, so files carry them as ordinary
// properties.

#include "zudavi/objects/zozdistance.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozLODGroup : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozLODGroup, ZozNodeAttribute)

public:
    // Stored unchanged as a 32-bit value.
    enum EDisplayLevel : int { eUseLOD = 0, eShow = 1, eHide = 2 };

    // Counted over the compound's children, whatever their names, on first use; raised by each append.
    int GetNumThresholds() const;
    int GetNumDisplayLevels() const;

    // Distances: refused while the thresholds are percentages. Levels are overwritten anywhere and appended
    // only at the count, so there are never holes.
    bool AddThreshold(const ZozDistance& distance);
    bool SetThreshold(int level, const ZozDistance& distance);
    // Written whenever the level exists; true only while the thresholds are distances.
    bool GetThreshold(int level, ZozDistance& distance) const;
    // Percentages, stored as that many centimetres: refused while the thresholds are distances.
    bool AddThreshold(double percentage);
    bool SetThreshold(int level, double percentage);
    // Written whenever the level exists; true only while the thresholds are percentages.
    bool GetThreshold(int level, double& percentage) const;

    bool AddDisplayLevel(EDisplayLevel value);
    bool SetDisplayLevel(int level, EDisplayLevel value);
    bool GetDisplayLevel(int level, EDisplayLevel& value) const;

    // The copy counts its levels again on first use: a longer source's levels would hide behind old counts.
    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;
    EType GetAttributeType() const override { return eLODGroup; }

    ZozPropertyT<bool> ThresholdsUsedAsPercentage;
    ZozPropertyT<bool> MinMaxDistance;
    ZozPropertyT<double> MinDistance;
    ZozPropertyT<double> MaxDistance;
    ZozPropertyT<bool> WorldSpace;

protected:
    ZozLODGroup(ZozManager& manager, const char* name);
    ~ZozLODGroup() override;

    bool RetrieveThreshold(int level, ZozDistance& distance) const;
    bool StoreThreshold(int level, const ZozDistance& distance);
    bool DisplayLevel(int level, EDisplayLevel value);

private:
    ZozProperty mThresholds;
    ZozProperty mDisplayLevels;
    mutable int mThresholdCount = 0;
    mutable int mDisplayLevelCount = 0;
};

} // namespace zudavi
