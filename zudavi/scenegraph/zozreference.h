#pragma once
// Another scene file that a document refers to: where it is, under which namespace and node its content comes
// in, how deep the reference nests, and whether it is loaded, locked or a proxy. The path is stored only; nothing
// here opens it.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozSceneReference : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozSceneReference, ZozObject)

public:
    // In the order they are stored.
    ZozPropertyT<ZozString> ReferenceFilePath;
    ZozPropertyT<ZozString> ReferenceNameSpace;
    ZozPropertyT<ZozString> ReferenceNodeName;
    ZozPropertyT<int> ReferenceDepth;
    ZozPropertyT<bool> IsLoaded;
    ZozPropertyT<bool> IsLocked;
    ZozPropertyT<bool> IsOriginalProxy;
    ZozPropertyT<bool> IsActiveProxy;
    ZozPropertyT<ZozString> ProxyManagerName;
    ZozPropertyT<ZozString> ProxyTag;

    void ConstructProperties(bool forceSet) override;

protected:
    ZozSceneReference(ZozManager& manager, const char* name);
    ~ZozSceneReference() override;
};

} // namespace zudavi
