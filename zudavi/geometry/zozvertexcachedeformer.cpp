/*
 * Binds a deformer to one point cache and registers the properties that select the channel to take
 * from it. The cache is held as a connection on the root property, not as a member, so SetCache
 * and GetCache work on the source list directly. Copy goes through SetCache too, and both
 * deformers then refer to the same cache object.
 */
#include "zudavi/geometry/zozvertexcachedeformer.h"

#include "zudavi/geometry/zozcache.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozVertexCacheDeformer)

ZozVertexCacheDeformer::ZozVertexCacheDeformer(ZozManager& manager, const char* name) : ZozDeformer(manager, name) {}

ZozVertexCacheDeformer::~ZozVertexCacheDeformer() = default;

void ZozVertexCacheDeformer::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const bool f = forceSet;
    Channel.StaticInit(this, "ChannelName", ZozStringDT, ZozString(), f);
    Active.StaticInit(this, "Active", ZozBoolDT, true, f);
    CacheSet.StaticInit(this, "CacheSet", ZozStringDT, ZozString("ZozCacheExport"), f);
    Type.StaticInit(this, "ChannelType", ZozEnumDT, ePositions, f);
    Type.AddEnumValuesOnce({"Positions", "Normals", "UVs", "UserDefined"});
}

ZozObject& ZozVertexCacheDeformer::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    // A source without a cache leaves this deformer's own.
    SetCache(static_cast<const ZozVertexCacheDeformer&>(other).GetCache());
    return *this;
}

ZozStringList ZozVertexCacheDeformer::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Deformer");
    return flags;
}

bool ZozVertexCacheDeformer::SetCache(ZozCache* cache)
{
    // Tested before the disconnect, so a null argument keeps the current cache.
    if (!cache)
        return false;
    // Old caches go first because GetCache returns source 0; one left behind would hide the new
    // one.
    mRootProperty.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozCache::ClassId));
    return mRootProperty.ConnectSrcObject(cache);
}

ZozCache* ZozVertexCacheDeformer::GetCache() const
{
    return mRootProperty.GetSrcObject<ZozCache>(0);
}

} // namespace zudavi
