/*
 * Stores weighted relations between two index sets as two arrays of lists, one per direction. Add
 * writes each relation into both arrays, and Normalize carries its changes from one to the other.
 * Lookups go through List, which checks the set and the element and gives null outside them.
 */
#include "zudavi/geometry/zozweightedmapping.h"

#include <cmath>

namespace zudavi {

ZozWeightedMapping::ZozWeightedMapping(int sourceCount, int destinationCount)
{
    Reset(sourceCount, destinationCount);
}

void ZozWeightedMapping::Reset(int sourceCount, int destinationCount)
{
    // Clearing first makes resize build empty lists; otherwise elements within the new count would
    // keep their old relations.
    Clear();
    mSource.resize(sourceCount > 0 ? size_t(sourceCount) : 0);
    mDestination.resize(destinationCount > 0 ? size_t(destinationCount) : 0);
}

void ZozWeightedMapping::Clear()
{
    mSource.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    mSource.shrink_to_fit();
    mDestination.clear();
    mDestination.shrink_to_fit();
}

void ZozWeightedMapping::Add(int sourceIndex, int destinationIndex, double weight)
{
    if (sourceIndex < 0 || destinationIndex < 0 || size_t(sourceIndex) >= mSource.size() ||
        size_t(destinationIndex) >= mDestination.size())
        return;
    mSource[size_t(sourceIndex)].push_back(Element{destinationIndex, weight});
    mDestination[size_t(destinationIndex)].push_back(Element{sourceIndex, weight});
}

int ZozWeightedMapping::GetElementCount(ESet set) const
{
    // Set() takes anything but eSource as the destination, so other values have to be stopped
    // here.
    if (set != eSource && set != eDestination)
        return 0;
    return int(Set(set).size());
}

const ZozWeightedMapping::Relations* ZozWeightedMapping::List(ESet set, int element) const
{
    if ((set != eSource && set != eDestination) || element < 0 || size_t(element) >= Set(set).size())
        return nullptr;
    return &Set(set)[size_t(element)];
}

int ZozWeightedMapping::GetRelationCount(ESet set, int element) const
{
    const Relations* list = List(set, element);
    return list ? int(list->size()) : 0;
}

// The reference points into a vector, so a later Add, Reset or Clear can invalidate it. A weight
// written through it changes this direction only, not the mirror.
ZozWeightedMapping::Element& ZozWeightedMapping::GetRelation(ESet set, int element, int index)
{
    const Relations* list = List(set, element);
    if (!list || index < 0 || size_t(index) >= list->size()) {
        mScratch = Element{-1, 0.0};
        return mScratch;
    }
    return const_cast<Relations*>(list)->at(size_t(index));
}

int ZozWeightedMapping::GetRelationIndex(ESet set, int element, int index) const
{
    const Relations* list = List(set, element);
    if (!list)
        return -1;
    for (size_t k = 0; k < list->size(); ++k)
        if ((*list)[k].mIndex == index)
            return int(k);
    return -1;
}

double ZozWeightedMapping::GetRelationSum(ESet set, int element, bool absoluteValue) const
{
    const Relations* list = List(set, element);
    double sum = 0.0;
    if (list)
        for (const Element& relation : *list)
            sum += absoluteValue ? std::fabs(relation.mWeight) : relation.mWeight;
    return sum;
}

// Finds the same relation as recorded from the other side: for source 2 listing destination 5, it
// searches destination 5's list for index 2.
ZozWeightedMapping::Element* ZozWeightedMapping::Mirror(ESet set, int element, const Element& relation)
{
    ESet other = set == eSource ? eDestination : eSource;
    const Relations* list = List(other, relation.mIndex);
    if (!list)
        return nullptr;
    for (const Element& candidate : *list)
        if (candidate.mIndex == element)
            return const_cast<Element*>(&candidate);
    return nullptr;
}

// Weights 1 and 3 become 0.25 and 0.75. For -1 and 3 the plain sum is 2, giving -0.5 and 1.5; with
// absoluteValue the sum is 4, giving 0.25 and 0.75. Only the chosen set ends up normalized, as the
// mirrored weights alter the sums on the other side.
void ZozWeightedMapping::Normalize(ESet set, bool absoluteValue)
{
    if (set != eSource && set != eDestination)
        return;
    std::vector<Relations>& elements = Set(set);
    for (size_t e = 0; e < elements.size(); ++e) {
        Relations& list = elements[e];
        if (list.empty())
            continue;
        // Taken once before the loop, because the loop overwrites the weights it is made of.
        double sum = GetRelationSum(set, int(e), absoluteValue);
        for (Element& relation : list) {
            if (sum == 0.0) {
                relation.mWeight = 0.0;
            } else {
                relation.mWeight /= sum;
                if (absoluteValue)
                    relation.mWeight = std::fabs(relation.mWeight);
            }
            if (Element* mirror = Mirror(set, int(e), relation))
                mirror->mWeight = relation.mWeight;
        }
    }
}

ZozWeightedMapping& ZozWeightedMapping::operator=(const ZozWeightedMapping& other)
{
    if (this == &other)
        return *this;
    // Only positions present in both mappings are copied; further elements here keep their
    // relations.
    for (size_t i = 0; i < other.mSource.size() && i < mSource.size(); ++i)
        mSource[i] = other.mSource[i];
    for (size_t i = 0; i < other.mDestination.size() && i < mDestination.size(); ++i)
        mDestination[i] = other.mDestination[i];
    return *this;
}

} // namespace zudavi
