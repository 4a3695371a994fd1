#pragma once
// A services table installed for one scope: the table in place when the scope began is put back when it ends.
// Make it once the first manager has installed the built-in tables, or it saves, starts from and puts back the
// empty ones.

#include "zudavi/base/zozservices.h"

namespace zudavi_test {

template <typename Table> class ZozScopedServices
{
public:
    // Starts from the installed table, so a test changes only the entries it sets.
    ZozScopedServices() : mSaved(zudavi::ZozServices<Table>::Get()), mTable(mSaved) {}
    explicit ZozScopedServices(const Table& table) : mSaved(zudavi::ZozServices<Table>::Get()), mTable(table)
    {
        zudavi::ZozServices<Table>::Set(mTable);
    }
    ~ZozScopedServices() { zudavi::ZozServices<Table>::Set(mSaved); }
    ZozScopedServices(const ZozScopedServices&) = delete;
    ZozScopedServices& operator=(const ZozScopedServices&) = delete;

    // The table of the scope; Install puts the edited table in place.
    Table& operator*() { return mTable; }
    Table* operator->() { return &mTable; }
    void Install() { zudavi::ZozServices<Table>::Set(mTable); }
    // The table the scope will put back.
    const Table& Saved() const { return mSaved; }

private:
    Table mSaved;
    Table mTable;
};

} // namespace zudavi_test
