#pragma once
// The base of processors that visit objects one by one, or every member of a collection.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCollection;

class ZozProcessor : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozProcessor, ZozObject)

public:
    // False when the begin hook refuses (nothing else runs) or for a null collection; the end hook runs after
    // the collection hook whatever it answered.
    bool ProcessCollection(ZozCollection* collection);
    // The object hook's answer; true for a null object, which the hook never sees.
    bool ProcessObject(ZozObject* object);

protected:
    ZozProcessor(ZozManager& manager, const char* name);
    ~ZozProcessor() override;

    virtual bool internal_ProcessCollectionBegin(ZozCollection* collection);
    virtual bool internal_ProcessCollectionEnd(ZozCollection* collection);
    virtual bool internal_ProcessObject(ZozObject* object);
    // Every member from index 0, stopping at a null member; true whatever the objects answered.
    virtual bool internal_ProcessCollection(ZozCollection* collection);
};

} // namespace zudavi
