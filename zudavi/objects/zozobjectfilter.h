#pragma once
// A yes-or-no test on objects, for the lookups that select among an object's connections.

namespace zudavi {

class ZozObject;

class ZozObjectFilter
{
public:
    virtual ~ZozObjectFilter() = default;
    // Null objects never match unless a filter says otherwise.
    virtual bool Match(const ZozObject* object) const = 0;
    virtual bool NotMatch(const ZozObject* object) const { return !Match(object); }
};

} // namespace zudavi
