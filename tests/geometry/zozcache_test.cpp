/*
 * Checks the cache object and the two objects that refer to one, the vertex cache deformer and the
 * cached effect. A cache stores file names and a format without opening anything, so its internal
 * state stays empty here. The deformer and the effect hold their cache as a source connection and
 * keep at most one, since setting another replaces the first. They refuse a null cache and keep
 * the current one.
 */
#include <gtest/gtest.h>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcachedeffect.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"

using namespace zudavi;

namespace {

using Cache = zudavi_test::GeometryTest;

} // namespace

TEST_F(Cache, NewCacheIsClosedAndUnnamed)
{
    ZozCache* cache = ZozCache::Create(mManager, "cache");
    ASSERT_NE(cache, nullptr);
    // The strings start non-empty, so the empty results prove that the call overwrites them.
    ZozString relative("x"), absolute("y");
    cache->GetCacheFileName(relative, absolute);
    EXPECT_EQ(relative, "");
    EXPECT_EQ(absolute, "");
    EXPECT_EQ(cache->GetCacheFileFormat(), ZozCache::eUnknownFormat);
    EXPECT_EQ(cache->CacheFileType.GetEnumCount(), 0);
    EXPECT_EQ(cache->GetCacheDataFileCount(), 0);
    ASSERT_NE(cache->GetInternal(), nullptr);
    // The internal state of an unopened cache: mode zero and no file interface of any kind.
    const ZozCache_internal& state = *cache->GetInternal();
    EXPECT_EQ(state.mOpenMode, 0);
    EXPECT_EQ(state.mScratch, nullptr);
    EXPECT_EQ(state.mCacheFileInterface, nullptr);
    EXPECT_EQ(state.mPointCache2, nullptr);
    EXPECT_EQ(state.mAlembic, nullptr);
}

TEST_F(Cache, NamesAndFormatAreStoredAsGiven)
{
    ZozCache* cache = ZozCache::Create(mManager, "cache");
    // Starts as a failure, so the success checked below must have been written by the call.
    ZozStatus status(ZozStatus::eFailure);
    // The paths contain ".." and a space on purpose: they come back character for character,
    // neither normalised nor escaped.
    cache->SetCacheFileName("../caches/a b.xml", "/abs/../caches/a b.xml", &status);
    EXPECT_EQ(status.GetCode(), ZozStatus::eSuccess);
    ZozString relative, absolute;
    cache->GetCacheFileName(relative, absolute);
    EXPECT_EQ(relative, "../caches/a b.xml");
    EXPECT_EQ(absolute, "/abs/../caches/a b.xml");
    for (ZozCache::EFileFormat format : {ZozCache::ePC2Format, ZozCache::eMCFormat, ZozCache::eAlembicFormat}) {
        cache->SetCacheFileFormat(format);
        EXPECT_EQ(cache->GetCacheFileFormat(), format);
        // No cache-file interface is open, so there are no data files to count.
        EXPECT_EQ(cache->GetCacheDataFileCount(&status), 0);
    }
}

TEST_F(Cache, DeformerDefaultsAndCacheSwap)
{
    ZozVertexCacheDeformer* deformer = ZozVertexCacheDeformer::Create(mManager, "deformer");
    EXPECT_TRUE(deformer->Active.Get());
    EXPECT_EQ(deformer->CacheSet.Get(), "ZozCacheExport");
    EXPECT_EQ(deformer->Channel.Get(), "");
    EXPECT_EQ(deformer->Type.Get(), ZozVertexCacheDeformer::ePositions);
    ASSERT_EQ(deformer->Type.GetEnumCount(), 4);
    EXPECT_STREQ(deformer->Type.GetEnumValue(3), "UserDefined");
    EXPECT_EQ(deformer->GetDeformerType(), ZozDeformer::eVertexCache);
    EXPECT_EQ(deformer->GetCache(), nullptr);
    ASSERT_EQ(deformer->GetTypeFlags().GetCount(), 1);
    EXPECT_STREQ(deformer->GetTypeFlags().GetStringAt(0), "Deformer");

    ZozCache* a = ZozCache::Create(mManager, "a");
    ZozCache* b = ZozCache::Create(mManager, "b");
    EXPECT_TRUE(deformer->SetCache(a));
    EXPECT_TRUE(deformer->SetCache(b));
    EXPECT_EQ(deformer->GetCache(), b);
    // The second SetCache replaces the connection to the first cache; without that, two sources
    // would be counted.
    EXPECT_EQ(deformer->mRootProperty.GetSrcObjectCount<ZozCache>(), 1);
    EXPECT_FALSE(deformer->SetCache(nullptr));
    EXPECT_EQ(deformer->GetCache(), b);

    ZozVertexCacheDeformer* copy = ZozVertexCacheDeformer::Create(mManager, "copy");
    deformer->Channel.Set(ZozString("points"));
    copy->Copy(*deformer);
    // Copying the deformer connects the copy to the same cache object; the cache itself is not
    // duplicated, so both deformers refer to b.
    EXPECT_EQ(copy->GetCache(), b);
    EXPECT_EQ(copy->Channel.Get(), "points");
}

TEST_F(Cache, EffectSetsItsCategoryEvenWithoutACache)
{
    ZozCachedEffect* effect = ZozCachedEffect::Create(mManager, "effect");
    EXPECT_EQ(effect->GetCategory(), ZozCachedEffect::eDefaultCategory);
    // The numeric values are checked besides the names, so reordering either enum would fail here.
    EXPECT_EQ(int(effect->GetCategory()), 3);
    EXPECT_EQ(effect->GetAttributeType(), ZozNodeAttribute::eCachedEffect);
    EXPECT_EQ(int(effect->GetAttributeType()), 20);
    EXPECT_STREQ(effect->GetTypeName(), "CachedEffect");
    EXPECT_STREQ(effect->GetTypeFlags().GetStringAt(0), "Cached_Effect");

    ZozCache* a = ZozCache::Create(mManager, "a");
    ZozCache* b = ZozCache::Create(mManager, "b");
    EXPECT_TRUE(effect->SetCache(a, ZozCachedEffect::ECategory(1)));
    EXPECT_TRUE(effect->SetCache(b, ZozCachedEffect::ECategory(2)));
    EXPECT_EQ(effect->GetCache(), b);
    EXPECT_EQ(effect->mRootProperty.GetSrcObjectCount<ZozCache>(), 1);
    // The category is stored before or regardless of the cache check: the call returns false for
    // the null cache, yet the category changes from 2 to 0 while b stays connected.
    EXPECT_FALSE(effect->SetCache(nullptr, ZozCachedEffect::ECategory(0)));
    EXPECT_EQ(int(effect->GetCategory()), 0);
    EXPECT_EQ(effect->GetCache(), b);
    // Since a null cache is refused, this is the call that leaves the effect without one.
    effect->ClearCacheConnections();
    EXPECT_EQ(effect->GetCache(), nullptr);
}

TEST_F(Cache, UnsavableEffectIsNull)
{
    ZozCachedEffect* effect = ZozCachedEffect::Create(mManager, "effect");
    // Clearing the savable flag changes how the effect names itself: both its type name and its
    // single type flag become "Null", in place of "CachedEffect" and "Cached_Effect".
    effect->SetObjectFlags(ZozObject::eSavable, false);
    EXPECT_STREQ(effect->GetTypeName(), "Null");
    ASSERT_EQ(effect->GetTypeFlags().GetCount(), 1);
    EXPECT_STREQ(effect->GetTypeFlags().GetStringAt(0), "Null");
}
