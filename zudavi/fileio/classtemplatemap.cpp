#include "zudavi/fileio/classtemplatemap.h"

#include "zudavi/objects/zozobject.h"

namespace zudavi {

namespace {

const unsigned kTemplateFlagBits = 23;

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
    if (!templateObject)
        return true;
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

bool ClassTemplateMap::MergeWithTemplate(ZozObject* object)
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
    targetRoot.BeginCreateOrFindProperty();
    for (ZozPropertyHandle handle = sourceRoot.GetFirstDescendent(); handle.Valid();
         handle = sourceRoot.GetNextDescendent(handle)) {
        ZozProperty model(handle);
        bool overridden = model.GetValueInheritType() == ZozPropertyFlags::eOverridden;
        const unsigned modelFlags = unsigned(model.GetModifiedFlags()) & ((1u << kTemplateFlagBits) - 1);
        bool flagged = modelFlags != 0;
        if (!overridden && !flagged)
            continue;
        ZozString name = model.GetHierarchicalName();
        ZozProperty property(targetRoot.Find(name.Buffer(), "|", true));
        if (property.IsValid()) {
            if (overridden && !property.Modified())
                property.CopyValue(model);
            if (flagged) {
                for (unsigned bit = 0; bit < kTemplateFlagBits; ++bit) {
                    ZozPropertyFlags::EFlags flag = TemplateFlagBit(bit);
                    if ((modelFlags & unsigned(flag)) != 0 && !property.ModifiedFlag(flag))
                        property.ModifyFlag(flag, model.GetFlag(flag));
                }
            }
            continue;
        }
        ZozPropertyHandle parentHandle = handle.GetParent();
        ZozProperty parent;
        if (parentHandle == sourceRoot) {
            parent = object->mRootProperty;
        } else {
            ZozString parentName = ZozProperty(parentHandle).GetHierarchicalName();
            parent = ZozProperty(targetRoot.Find(parentName.Buffer(), "|", true));
        }
        if (!parent.IsValid())
            continue;
        ZozProperty created = ZozProperty::CreateFrom(parent, model, false);
        if (created.IsValid())
            created.CopyValue(model);
    }
    targetRoot.EndCreateOrFindProperty();
    return true;
}

void ClassTemplateMap::Clear()
{
    for (auto it = mTemplates.Begin(); it != mTemplates.End(); ++it)
        if (it->mSecond)
            it->mSecond->Destroy();
    mTemplates.Clear();
}

} // namespace zudavi
