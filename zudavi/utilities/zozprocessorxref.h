#pragma once
// A processor that copies the files objects refer to and points the objects at the copies.

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/utilities/zozprocessor.h"

namespace zudavi {

class ZozProcessorXRefCopy : public ZozProcessor
{
    ZOZOBJECT_DECLARE(ZozProcessorXRefCopy, ZozProcessor)

public:
    // Told of every URL that resolves to no file; the caller owns it.
    class MissingUrlHandler
    {
    public:
        virtual ~MissingUrlHandler() = default;
        virtual void ReportMissingUrl(const ZozString& url, const ZozProperty& property) = 0;
    };

    struct PropertyUpdate
    {
        ZozProperty mProperty;
        ZozString mFormerValue;
    };
    struct PropertyUpdateCompare
    {
        int operator()(const PropertyUpdate& a, const PropertyUpdate& b) const;
    };
    using UpdateSet = ZozSet<PropertyUpdate, PropertyUpdateCompare>;
    using UpdateMap = ZozMap<ZozObject*, UpdateSet>;

    ZozPropertyT<ZozString> OutputDirectory;
    ZozPropertyT<bool> UpdateProperties;
    ZozPropertyT<bool> TrackUpdatedProperties;
    ZozPropertyT<bool> ForceCopy;
    ZozPropertyT<bool> CopyFileTimes;

    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;

    void SetMissingUrlHandler(MissingUrlHandler* handler) { mMissingUrlHandler = handler; }
    MissingUrlHandler* GetMissingUrlHandler() const { return mMissingUrlHandler; }
    UpdateMap& GetUpdatedProperties() { return mUpdatedProperties; }
    // Every recorded property gets its former value back; the record stays.
    void RevertPropertyChanges();
    // Copies the files of every URL of the property into the output folder and re-points it; always true.
    bool ProcessPathProperty(ZozProperty& property);
    // With "ForceCopy" off an existing target is copied over only when its date, or with equal dates its size,
    // differs from the source's.
    bool ShouldCopyFile(const ZozString& target, const ZozString& source) const;
    // A file-reference property with a value.
    virtual bool ValidPropertyForXRefCopy(ZozObject* object, ZozProperty& property) const;

protected:
    ZozProcessorXRefCopy(ZozManager& manager, const char* name);
    ~ZozProcessorXRefCopy() override;

    bool internal_ProcessCollectionBegin(ZozCollection* collection) override;
    bool internal_ProcessCollectionEnd(ZozCollection* collection) override;
    bool internal_ProcessObject(ZozObject* object) override;

private:
    // The copy of one resolved source under the entry name; false with the error message emitted.
    bool CopyEntry(const ZozProperty& property, const ZozString& entry, const ZozString& source);
    void EmitCopyError(const ZozProperty& property, const ZozString& source, const ZozString& target) const;

    MissingUrlHandler* mMissingUrlHandler = nullptr;
    UpdateMap mUpdatedProperties;
};

} // namespace zudavi
