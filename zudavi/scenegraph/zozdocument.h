#pragma once
// The collection that is read into and written from: document info, take records and root members.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozDocument : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozDocument, ZozCollection)

public:
    // Where the content of the document's objects goes when unloaded; null unless set. Not owned.
    ZozPeripheral* GetPeripheral() override { return mPeripheral; }
    void SetPeripheral(ZozPeripheral* peripheral) { mPeripheral = peripheral; }

protected:
    ZozDocument(ZozManager& manager, const char* name);
    ~ZozDocument() override;

private:
    ZozPeripheral* mPeripheral = nullptr;
};

} // namespace zudavi
