#pragma once
// One entry of a binding table: a source name bound to a destination name, each side tagged with what its name
// denotes (a property, a semantic, an operator, a constant), and a caller's pointer that the entry does not own.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozBindingTableEntry
{
public:
    // Both sides unknown, no user data. The word is that of ZozEntryView::sEntryType.
    ZozBindingTableEntry() : mSourceType("ZozUnknownEntry"), mDestinationType("ZozUnknownEntry") {}
    ZozBindingTableEntry(const ZozBindingTableEntry& other) = default;
    ZozBindingTableEntry& operator=(const ZozBindingTableEntry& other) = default;
    ~ZozBindingTableEntry() = default;

    void SetSource(const char* source) { mSource = source ? source : ""; }
    const char* GetSource() const { return mSource.Buffer(); }
    void SetDestination(const char* destination) { mDestination = destination ? destination : ""; }
    const char* GetDestination() const { return mDestination.Buffer(); }
    // asSource true: the source side; false: the destination side.
    void SetEntryType(const char* type, bool asSource)
    {
        (asSource ? mSourceType : mDestinationType) = type ? type : "";
    }
    const char* GetEntryType(bool asSource) const
    {
        return asSource ? mSourceType.Buffer() : mDestinationType.Buffer();
    }
    void SetUserDataPtr(void* data) { mUserData = data; }
    void* GetUserDataPtr() const { return mUserData; }

private:
    ZozString mSource;
    ZozString mDestination;
    ZozString mSourceType;
    ZozString mDestinationType;
    void* mUserData = nullptr;
};

} // namespace zudavi
