#pragma once
// A weighted mapping relates the elements of a source set to those of a destination set with weights; every
// relation is recorded in both directions (source s lists (d, w) exactly when destination d lists (s, w)).
// A plain class, not an object: ZozGeometryWeightedMap owns one in a scene.

#include <vector>

namespace zudavi {

class ZozWeightedMapping
{
public:
    enum ESet { eSource = 0, eDestination = 1 };

    struct Element
    {
        int mIndex;
        double mWeight;
    };

    ZozWeightedMapping(int sourceCount, int destinationCount);
    ~ZozWeightedMapping() { Clear(); }
    ZozWeightedMapping(const ZozWeightedMapping&) = delete;

    // Counts of 0 or less give empty sets.
    void Reset(int sourceCount, int destinationCount);
    void Clear();
    // Both ways; repeats are kept. A pair outside the counts is ignored.
    void Add(int sourceIndex, int destinationIndex, double weight);

    int GetElementCount(ESet set) const;
    // Outside the set: 0.
    int GetRelationCount(ESet set, int element) const;
    // Outside the set or the list: a scratch relation (-1, 0.0), refreshed at every such call.
    Element& GetRelation(ESet set, int element, int index);
    // The first relation naming index, or -1.
    int GetRelationIndex(ESet set, int element, int index) const;
    double GetRelationSum(ESet set, int element, bool absoluteValue) const;
    // Weights divided by their sum; a zero sum makes them 0. The mirror changed is the first naming the element.
    void Normalize(ESet set, bool absoluteValue);

    // Copies the other's lists position by position into a mapping at least as large; counts stay.
    ZozWeightedMapping& operator=(const ZozWeightedMapping& other);

private:
    typedef std::vector<Element> Relations;
    const std::vector<Relations>& Set(ESet set) const { return set == eSource ? mSource : mDestination; }
    std::vector<Relations>& Set(ESet set) { return set == eSource ? mSource : mDestination; }
    const Relations* List(ESet set, int element) const;
    Element* Mirror(ESet set, int element, const Element& relation);

    std::vector<Relations> mSource;
    std::vector<Relations> mDestination;
    Element mScratch{-1, 0.0};
};

} // namespace zudavi
