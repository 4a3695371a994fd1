#pragma once
// The property templates of a file's "Definitions" section: one template object per class, owned by the map.
// Every object the reader creates takes the values and flags its exact class's template sets, before its own
// property block is read.

#include "zudavi/base/zozmap.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozObject;
class ZozProperty;

class ClassTemplateMap
{
public:
    ClassTemplateMap() = default;
    ClassTemplateMap(const ClassTemplateMap&) = delete;
    ClassTemplateMap& operator=(const ClassTemplateMap&) = delete;
    virtual ~ClassTemplateMap();

    // Takes the template object: an invalid class destroys it (false); a class with a template keeps its
    // first one and the new object is destroyed.
    bool AddClassId(const ZozClassId& classId, ZozObject* templateObject);
    // False, doing nothing, without a template for exactly the object's runtime class.
    bool MergeWithTemplate(ZozObject* object);
    // Whether the template page itself sets any of the 23 flag bits.
    static bool HasModifiedFlags(const ZozProperty& property);
    ZozObject* GetTemplate(const ZozClassId& classId) const;
    int GetCount() const { return mTemplates.GetSize(); }
    // Destroys every template object.
    void Clear();

private:
    // Identity order over the class records.
    struct IdentityCompare
    {
        int operator()(const ZozClassId& a, const ZozClassId& b) const
        {
            const void* x = a.GetClassIdInfo();
            const void* y = b.GetClassIdInfo();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    };

    ZozMap<ZozClassId, ZozObject*, IdentityCompare> mTemplates;
};

} // namespace zudavi
