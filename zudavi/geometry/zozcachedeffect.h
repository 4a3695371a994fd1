#pragma once
// A node attribute that attaches a point cache to a node directly. The cache is its first connected ZozCache
// source.

#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozCache;

class ZozCachedEffect : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozCachedEffect, ZozNodeAttribute)

public:
    // Only the default, 3, has a fixed meaning; other values are stored as given.
    enum ECategory : int32_t { eDefaultCategory = 3 };

    ZozPropertyT<ECategory> Category;

    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;
    // "CachedEffect" and the flag "Cached_Effect" while savable; "Null" otherwise.
    const char* GetTypeName() const override;
    ZozStringList GetTypeFlags() const override;
    EType GetAttributeType() const override { return eCachedEffect; }

    // Sets the category whatever the cache; a null cache stops there and gives false. Otherwise the connected
    // caches go and this one is connected.
    bool SetCache(ZozCache* cache, ECategory category = eDefaultCategory);
    void ClearCacheConnections();
    ZozCache* GetCache() const;
    ECategory GetCategory() const { return Category.Get(); }

protected:
    ZozCachedEffect(ZozManager& manager, const char* name);
    ~ZozCachedEffect() override;
};

} // namespace zudavi
