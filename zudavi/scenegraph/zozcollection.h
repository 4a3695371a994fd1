#pragma once
// A set of member objects: the sources connected to its root property. Membership is the connection itself, so
// every member query is a class-filtered connection query and removing a member never destroys it.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozCollection : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCollection, ZozObject)

public:
    // Disconnects every member; none is destroyed.
    virtual void Clear();
    // False when an owner refused the connection.
    virtual bool AddMember(ZozObject* member);
    virtual bool RemoveMember(ZozObject* member);
    virtual bool IsMember(const ZozObject* member) const;
    // In member order.
    virtual void SetSelectedAll(bool selection);

    // Members of T's class or a derived one, in connection order; null outside the list.
    template <class T> int GetMemberCount() const { return mRootProperty.GetSrcObjectCount<T>(); }
    template <class T> T* GetMember(int index = 0) const { return mRootProperty.GetSrcObject<T>(index); }
    int GetMemberCount() const { return mRootProperty.GetSrcObjectCount(); }
    ZozObject* GetMember(int index = 0) const { return mRootProperty.GetSrcObject(index); }
    int GetMemberCount(const ZozCriteria& criteria) const { return mRootProperty.GetSrcObjectCount(criteria); }
    ZozObject* GetMember(const ZozCriteria& criteria, int index = 0) const
    {
        return mRootProperty.GetSrcObject(criteria, index);
    }

protected:
    ZozCollection(ZozManager& manager, const char* name);
    ~ZozCollection() override;
};

} // namespace zudavi
