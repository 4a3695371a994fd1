#pragma once
// A deformer that takes one channel of a point cache. The cache is the deformer's first connected ZozCache
// source.

#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

class ZozCache;

class ZozVertexCacheDeformer : public ZozDeformer
{
    ZOZOBJECT_DECLARE(ZozVertexCacheDeformer, ZozDeformer)

public:
    // The property registers words for the first four only; the reader assigns all five.
    enum ECacheChannelType : int32_t { ePositions = 0, eNormals = 1, eUVs = 2, eTangents = 3, eBinormals = 4 };

    ZozPropertyT<ZozString> Channel;
    ZozPropertyT<bool> Active;
    ZozPropertyT<ZozString> CacheSet;
    ZozPropertyT<ECacheChannelType> Type;

    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;
    EDeformerType GetDeformerType() const override { return eVertexCache; }

    // Null is refused (false). Otherwise every connected cache goes and this one is connected.
    bool SetCache(ZozCache* cache);
    ZozCache* GetCache() const;

protected:
    ZozVertexCacheDeformer(ZozManager& manager, const char* name);
    ~ZozVertexCacheDeformer() override;
};

} // namespace zudavi
