#pragma once
// A templated group of scene objects published by a modelling application: which template it follows and a
// view name, with whatever further properties the template declares.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozContainerTemplate;

class ZozContainer : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozContainer, ZozObject)

public:
    ZozPropertyT<ZozString> TemplateName;
    ZozPropertyT<ZozString> TemplatePath;
    ZozPropertyT<ZozString> TemplateVersion;
    ZozPropertyT<ZozString> ViewName;

    // An existing property of that name is answered instead of a second one.
    ZozProperty CreateProperty(const ZozString& name, const ZozDataType& type, const ZozString& label);

    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;

    // Made by Construct with the container's name through the same manager; not connected to the container, it
    // lives with the manager's other objects.
    ZozContainerTemplate* mContainerTemplate = nullptr;

protected:
    ZozContainer(ZozManager& manager, const char* name);
    ~ZozContainer() override;
};

} // namespace zudavi
