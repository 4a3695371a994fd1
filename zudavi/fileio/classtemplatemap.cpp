/*
 * Holds one template object per class and copies what it sets into objects of that class. A merge
 * looks up the template by runtime class, then asks for a plan, a cached list of the template
 * properties that carry a value or flags, and applies each item to the object. Without a plan it
 * walks the template directly with the same test and the same merge step. Plans are checked
 * against the edit marks of the template's pages on each use and rebuilt in place when these
 * differ. The map owns both the templates and the plans.
 */
#include "zudavi/fileio/classtemplatemap.h"

#include "zudavi/objects/zozobject.h"

#include <cstring>
#include <new>

namespace zudavi {

namespace {

// The mask built from this, (1 << 23) - 1 = 0x7FFFFF, keeps bits 0 to 22 and drops whatever else
// the flag word holds.
const unsigned kTemplateFlagBits = 23;
// Plans of at least this many items find the object's properties through its page's name cache.
const int kMergeBatchItems = 16;

ZozPropertyFlags::EFlags TemplateFlagBit(unsigned index)
{
    return ZozPropertyFlags::EFlags(1u << index);
}

} // namespace

ClassTemplateMap::~ClassTemplateMap()
{
    Clear();
}

bool ClassTemplateMap::AddClassId(const ZozClassId& classId, ZozObject* templateObject)
{
    if (!classId.IsValid()) {
        if (templateObject)
            templateObject->Destroy();
        return false;
    }
    // A valid class without a template object is accepted but not stored, so GetTemplate still
    // returns null for it.
    if (!templateObject)
        return true;
    // The insert reports false when the class already has an entry. The map has then not taken the
    // new object, which must be destroyed here.
    if (!mTemplates.Insert(classId, templateObject).mSecond)
        templateObject->Destroy();
    return true;
}

ZozObject* ClassTemplateMap::GetTemplate(const ZozClassId& classId) const
{
    const auto* entry = mTemplates.Find(classId);
    return entry ? entry->mData.mSecond : nullptr;
}

bool ClassTemplateMap::HasModifiedFlags(const ZozProperty& property)
{
    return (unsigned(property.GetModifiedFlags()) & ((1u << kTemplateFlagBits) - 1)) != 0;
}

bool ClassTemplateMap::MergeWithTemplate(ZozObject* object, const ZozPropertyHandle& kept,
                                         ZozPropertyFlags::EFlags keptFlags)
{
    if (!object || mTemplates.Empty())
        return false;
    ZozClassId classId = object->GetRuntimeClassId();
    if (!classId.IsValid())
        return false;
    ZozObject* source = GetTemplate(classId);
    if (!source)
        return false;

    ZozPropertyHandle targetRoot = object->mRootProperty.GetPropertyHandle();
    ZozPropertyHandle sourceRoot = source->mRootProperty.GetPropertyHandle();
    if (const Plan* plan = GetPlan(*source)) {
        // The batch indexes every property of the object by name on its first search: worth it for long plans
        // only, while a short one (most templates set a property or two) finds its few directly.
        const int count = plan->mItems.GetCount();
        const bool batch = count >= kMergeBatchItems;
        // Begin and End must stay paired under the same condition, with every search of the loop
        // between them.
        if (batch)
            targetRoot.BeginCreateOrFindProperty();
        for (int i = 0; i < count; ++i) {
            const PlanItem& item = plan->mItems[i];
            MergeProperty(*object, targetRoot, sourceRoot, item.mHandle, &plan->mNames[item.mNameAt], item.mOverridden,
                          item.mFlags, kept, keptFlags);
        }
        if (batch)
            targetRoot.EndCreateOrFindProperty();
        return true;
    }
    // Without a plan the number of properties is not known beforehand, so the batch is always
    // used. The filter below must match the one in MakePlan, or the two routes would merge
    // different properties.
    targetRoot.BeginCreateOrFindProperty();
    for (ZozPropertyHandle handle = sourceRoot.GetFirstDescendent(); handle.Valid();
         handle = sourceRoot.GetNextDescendent(handle)) {
        ZozProperty model(handle);
        const bool overridden = model.GetValueInheritType() == ZozPropertyFlags::eOverridden;
        const unsigned modelFlags = unsigned(model.GetModifiedFlags()) & ((1u << kTemplateFlagBits) - 1);
        if (overridden || modelFlags != 0)
            MergeProperty(*object, targetRoot, sourceRoot, handle, model.GetHierarchicalName().Buffer(), overridden,
                          modelFlags, kept, keptFlags);
    }
    targetRoot.EndCreateOrFindProperty();
    return true;
}

// Applies one template property. If the object has a property of that name, only what the object
// has not set itself is filled in; otherwise the property is created under the matching parent.
void ClassTemplateMap::MergeProperty(ZozObject& object, const ZozPropertyHandle& targetRoot,
                                     const ZozPropertyHandle& sourceRoot, const ZozPropertyHandle& handle,
                                     const char* name, bool overridden, unsigned modelFlags,
                                     const ZozPropertyHandle& kept, unsigned keptFlags)
{
    ZozProperty model(handle);
    ZozProperty property(targetRoot.Find(name, "|", true));
    if (property.IsValid()) {
        // Only the local copy of the flags is reduced, so the value and the other flags still
        // merge: template flags 0b0110 with kept flags 0b0010 leave 0b0100.
        if (property.GetPropertyHandle() == kept)
            modelFlags &= ~keptFlags;
        // A value already modified in the object wins over the template's.
        if (overridden && !property.Modified())
            property.CopyValue(model);
        if (modelFlags != 0) {
            for (unsigned bit = 0; bit < kTemplateFlagBits; ++bit) {
                ZozPropertyFlags::EFlags flag = TemplateFlagBit(bit);
                // Decided bit by bit: a flag the object has modified stays, while its neighbours
                // can still come from the template.
                if ((modelFlags & unsigned(flag)) != 0 && !property.ModifiedFlag(flag))
                    property.ModifyFlag(flag, model.GetFlag(flag));
            }
        }
        return;
    }
    ZozPropertyHandle parentHandle = handle.GetParent();
    ZozProperty parent;
    // The two roots correspond directly, so a top-level property needs no search by name.
    if (parentHandle == sourceRoot) {
        parent = object.mRootProperty;
    } else {
        ZozString parentName = ZozProperty(parentHandle).GetHierarchicalName();
        parent = ZozProperty(targetRoot.Find(parentName.Buffer(), "|", true));
    }
    // Without a counterpart of the parent there is nowhere to attach the property, and it is
    // skipped.
    if (!parent.IsValid())
        return;
    ZozProperty created = ZozProperty::CreateFrom(parent, model, false);
    // A created property takes the template's value even when the template sets only flags on it.
    if (created.IsValid())
        created.CopyValue(model);
}

bool ClassTemplateMap::MakePlan(const ZozObject& source, Plan& plan)
{
    const ZozPropertyHandle sourceRoot = source.mRootProperty.GetPropertyHandle();
    plan.mTemplate = &source;
    plan.mPageCount = 0;
    plan.mItems.Clear();
    plan.mNames.Clear();
    // Records one mark per page, from the template's own page up through the pages it is an
    // instance of. A fifth page makes the plan fail, since a change there could not be noticed.
    for (const ZozPropertyPage* page = sourceRoot.GetPage(); page; page = page->GetInstanceOf()) {
        if (plan.mPageCount == Plan::kMaxPages)
            return false;
        plan.mMarks[plan.mPageCount++] = page->GetEditMark();
    }
    for (ZozPropertyHandle handle = sourceRoot.GetFirstDescendent(); handle.Valid();
         handle = sourceRoot.GetNextDescendent(handle)) {
        ZozProperty model(handle);
        const bool overridden = model.GetValueInheritType() == ZozPropertyFlags::eOverridden;
        const unsigned modelFlags = unsigned(model.GetModifiedFlags()) & ((1u << kTemplateFlagBits) - 1);
        if (!overridden && modelFlags == 0)
            continue;
        const ZozString name = model.GetHierarchicalName();
        // The item keeps an offset, not a pointer, because the text block can move as it grows.
        // Lengths include the null: after "Size" at 0 the next name starts at 5.
        const int at = plan.mNames.GetCount();
        const int length = int(name.GetLen()) + 1;
        if (!plan.mNames.GrowForOverwrite(length) || plan.mItems.Add(PlanItem{handle, modelFlags, overridden, at}) < 0)
            return false;
        std::memcpy(&plan.mNames[at], name.Buffer(), size_t(length));
    }
    return true;
}

const ClassTemplateMap::Plan* ClassTemplateMap::GetPlan(const ZozObject& source)
{
    Plan* plan = nullptr;
    for (int i = 0; i < mPlans.GetCount() && !plan; ++i) {
        if (mPlans[i]->mTemplate == &source)
            plan = mPlans[i];
    }
    if (plan) {
        // A mark is never shown twice, by this page or another: equal marks, page by page, are the same chain
        // in the same state.
        int count = 0;
        bool same = true;
        for (const ZozPropertyPage* page = source.mRootProperty.GetPropertyHandle().GetPage(); page && same;
             page = page->GetInstanceOf(), ++count)
            same = count < plan->mPageCount && page->GetEditMark() == plan->mMarks[count];
        // The page counts must agree too: a chain that became shorter could match every mark it
        // still has.
        if (same && count == plan->mPageCount)
            return plan;
    } else {
        plan = ZozNewOrNull<Plan>();
        if (!plan)
            return nullptr;
        try {
            // Until the list holds the plan, nothing else owns it, so both ways of failing delete
            // it here.
            if (mPlans.Add(plan) < 0) {
                ZozDelete(plan);
                return nullptr;
            }
        } catch (const std::bad_alloc&) {
            ZozDelete(plan);
            return nullptr;
        }
    }
    bool made = false;
    try {
        made = MakePlan(source, *plan);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (made)
        return plan;
    // A plan that could not be made whole is never trusted: no chain has zero pages.
    plan->mPageCount = 0;
    plan->mItems.Clear();
    plan->mNames.Clear();
    return nullptr;
}

void ClassTemplateMap::Clear()
{
    // Plans go first, as they hold handles into the template objects destroyed below.
    for (int i = 0; i < mPlans.GetCount(); ++i)
        ZozDelete(mPlans[i]);
    mPlans.Clear();
    for (auto it = mTemplates.Begin(); it != mTemplates.End(); ++it)
        if (it->mSecond)
            it->mSecond->Destroy();
    mTemplates.Clear();
}

} // namespace zudavi
