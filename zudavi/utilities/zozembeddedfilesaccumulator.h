#pragma once
// Gathers the files a document's objects name through file-reference properties: for each file (by its resolved
// path) the URL as a property stores it and which property of which object, at which URL index, names it.

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/utilities/zozprocessor.h"

namespace zudavi {

class ZozEmbeddedFilesAccumulator : public ZozProcessor
{
    ZOZOBJECT_DECLARE(ZozEmbeddedFilesAccumulator, ZozProcessor)

public:
    struct PropertyUrlIndex
    {
        // Hierarchical name.
        ZozString mPropertyName;
        int mUrlIndex = 0;
    };
    struct ZozPropertyUrlIndexCompare
    {
        int operator()(const PropertyUrlIndex& a, const PropertyUrlIndex& b) const;
    };
    using PropertyUrlIndexSet = ZozSet<PropertyUrlIndex, ZozPropertyUrlIndexCompare>;
    struct EmbeddedFileInfo
    {
        // As the property holds it; the last property that named the file sets it.
        ZozString mUrl;
        ZozMap<ZozObject*, PropertyUrlIndexSet> mConsumers;
    };
    using EmbeddedFiles = ZozMap<ZozString, EmbeddedFileInfo>;

    // A plain local object: it is built for one run, needs no record in the manager and is made by no factory,
    // so its class is not registered.
    ZozEmbeddedFilesAccumulator(ZozManager& manager, const char* name, const ZozSet<ZozString>& skippedProperties);
    ~ZozEmbeddedFilesAccumulator() override;

    EmbeddedFiles mEmbeddedFiles;
    ZozSet<ZozString> mPropertiesToSkip;

protected:
    ZozEmbeddedFilesAccumulator(ZozManager& manager, const char* name);
    bool internal_ProcessObject(ZozObject* object) override;

private:
    // The collections met on the way down: a collection that holds itself, or an ancestor, is visited once.
    ZozSet<const ZozObject*> mVisited;
};

} // namespace zudavi
