/*
 * Keeps a point cache on a node attribute as a connected source, and its category as a property.
 * ConstructProperties creates Category, SetCache fills in both, and GetCache reads the first
 * connected cache back. Copy goes through SetCache, so the copy is connected to the source's own
 * cache object and not to a duplicate of it.
 */
#include "zudavi/geometry/zozcachedeffect.h"

#include "zudavi/geometry/zozcache.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCachedEffect)

ZozCachedEffect::ZozCachedEffect(ZozManager& manager, const char* name) : ZozNodeAttribute(manager, name) {}

ZozCachedEffect::~ZozCachedEffect() = default;

void ZozCachedEffect::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    Category.StaticInit(this, "Category", ZozEnumDT, eDefaultCategory, forceSet);
}

ZozObject& ZozCachedEffect::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozCachedEffect& source = static_cast<const ZozCachedEffect&>(other);
    SetCache(source.GetCache(), source.GetCategory());
    return *this;
}

const char* ZozCachedEffect::GetTypeName() const
{
    // The reader's subtype table expects this word.
    return GetObjectFlags(eSavable) ? "CachedEffect" : "Null";
}

ZozStringList ZozCachedEffect::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add(GetObjectFlags(eSavable) ? "Cached_Effect" : "Null");
    return flags;
}

bool ZozCachedEffect::SetCache(ZozCache* cache, ECategory category)
{
    Category.Set(category);
    if (!cache)
        return false;
    // Old connections go first because GetCache reads index 0, where an earlier cache would
    // otherwise still be found.
    if (mRootProperty.GetSrcObjectCount<ZozCache>() > 0)
        ClearCacheConnections();
    return mRootProperty.ConnectSrcObject(cache);
}

void ZozCachedEffect::ClearCacheConnections()
{
    // The criteria limit this to ZozCache sources.
    mRootProperty.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozCache::ClassId));
}

ZozCache* ZozCachedEffect::GetCache() const
{
    return mRootProperty.GetSrcObject<ZozCache>(0);
}

} // namespace zudavi
