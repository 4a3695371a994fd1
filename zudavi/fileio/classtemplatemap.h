#pragma once
// The property templates of a file's "Definitions" section: one template object per class, owned by the map.
// Every object the reader creates takes the values and flags its exact class's template sets, before its own
// property block is read.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

class ZozObject;
class ZozProperty;

class ClassTemplateMap
{
public:
    ClassTemplateMap() = default;
    ClassTemplateMap(const ClassTemplateMap&) = delete;
    ClassTemplateMap& operator=(const ClassTemplateMap&) = delete;
    virtual ~ClassTemplateMap();

    // Takes the template object: an invalid class destroys it (false); a class with a template keeps its
    // first one and the new object is destroyed.
    bool AddClassId(const ZozClassId& classId, ZozObject* templateObject);
    // False, doing nothing, without a template for exactly the object's runtime class. The keptFlags of the
    // object's property kept stay as the object has them, for a caller that decides them itself.
    bool MergeWithTemplate(ZozObject* object, const ZozPropertyHandle& kept = ZozPropertyHandle(),
                           ZozPropertyFlags::EFlags keptFlags = ZozPropertyFlags::eNone);
    // Whether the template page itself sets any of the 23 flag bits.
    static bool HasModifiedFlags(const ZozProperty& property);
    ZozObject* GetTemplate(const ZozClassId& classId) const;
    int GetCount() const { return mTemplates.GetSize(); }
    // Destroys every template object.
    void Clear();

private:
    // Identity order over the class records.
    struct IdentityCompare
    {
        int operator()(const ZozClassId& a, const ZozClassId& b) const
        {
            const void* x = a.GetClassIdInfo();
            const void* y = b.GetClassIdInfo();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    };

    // The template's properties a merge acts on (a value or a flag set on the template's own page), in the
    // order of its descendant walk. Which they are depends only on the pages of the template's chain, so the list
    // is kept for as long as none of them has changed: every object of a class walked the whole template before.
    // The hierarchical name a merge finds the object's property by depends only on the template's chain too: it
    // is kept with the item, in the plan's text block.
    struct PlanItem
    {
        ZozPropertyHandle mHandle;
        unsigned mFlags;
        bool mOverridden;
        int mNameAt;
    };
    struct Plan
    {
        static constexpr int kMaxPages = 4;
        const ZozObject* mTemplate = nullptr;
        int mPageCount = 0;
        ZozPropertyPage::EditMark mMarks[kMaxPages];
        ZozArray<PlanItem> mItems;
        // The items' names, each ended by a null.
        ZozArray<char> mNames;
    };
    // The template's plan, made again when its chain changed; null when it cannot be kept (a chain deeper than
    // a plan follows, or no memory), and the merge walks the template as it goes.
    const Plan* GetPlan(const ZozObject& source);
    static bool MakePlan(const ZozObject& source, Plan& plan);
    // name: the model's hierarchical name.
    void MergeProperty(ZozObject& object, const ZozPropertyHandle& targetRoot, const ZozPropertyHandle& sourceRoot,
                       const ZozPropertyHandle& handle, const char* name, bool overridden, unsigned modelFlags,
                       const ZozPropertyHandle& kept, unsigned keptFlags);

    ZozMap<ZozClassId, ZozObject*, IdentityCompare> mTemplates;
    ZozArray<Plan*> mPlans;
};

} // namespace zudavi
