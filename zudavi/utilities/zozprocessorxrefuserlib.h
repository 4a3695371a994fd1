#pragma once
// The file-copying processor for user libraries: it copies only the assets the library does not find itself.

#include "zudavi/utilities/zozprocessorxref.h"

namespace zudavi {

class ZozDocument;

class ZozProcessorXRefCopyUserLibrary : public ZozProcessorXRefCopy
{
    ZOZOBJECT_DECLARE(ZozProcessorXRefCopyUserLibrary, ZozProcessorXRefCopy)

public:
    ZozPropertyT<bool> CopyAllAssets;
    ZozPropertyT<bool> CopyExternalAssets;
    ZozPropertyT<bool> CopyAbsoluteUrlAssets;

    void ConstructProperties(bool forceSet) override;
    bool ValidPropertyForXRefCopy(ZozObject* object, ZozProperty& property) const override;

protected:
    ZozProcessorXRefCopyUserLibrary(ZozManager& manager, const char* name);
    ~ZozProcessorXRefCopyUserLibrary() override;
};

// Whether the URL resolves against the document's own folders (a fresh reference manager, no projects).
bool LibraryProvidesAsset(ZozDocument* document, const ZozString& url);

} // namespace zudavi
