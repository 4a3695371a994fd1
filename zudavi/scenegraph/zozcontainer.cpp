/*
 * Provides an object that carries template and view names as string properties and gets its own
 * container template during construction. CreateProperty lets callers add further properties to it
 * at run time.
 */
#include "zudavi/scenegraph/zozcontainer.h"

#include "zudavi/scenegraph/zozcontainertemplate.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozContainer)

ZozContainer::ZozContainer(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozContainer::~ZozContainer() = default;

void ZozContainer::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    // The template takes the container's name as it is at this moment. It is created new even when
    // from is given, since from goes to the base class alone.
    mContainerTemplate = ZozContainerTemplate::Create(GetZozManager(), GetName());
}

void ZozContainer::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const ZozString empty;
    TemplateName.StaticInit(this, "templateName", ZozStringDT, empty, forceSet);
    TemplatePath.StaticInit(this, "templatePath", ZozStringDT, empty, forceSet);
    TemplateVersion.StaticInit(this, "templateVersion", ZozStringDT, empty, forceSet);
    ViewName.StaticInit(this, "viewName", ZozStringDT, empty, forceSet);
}

ZozProperty ZozContainer::CreateProperty(const ZozString& name, const ZozDataType& type, const ZozString& label)
{
    return ZozProperty::Create(this, type, name.Buffer(), label.Buffer(), true);
}

} // namespace zudavi
