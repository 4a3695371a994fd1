/*
 * Makes the channel type of vertex cache deformers agree with the interpretation text in their
 * caches. Each deformer found in the scene has its cache opened, its named channel looked up and
 * the lower-cased text matched against known words; the type changes only if the match differs
 * from the present one, and the cache is closed again.
 */
#include "zudavi/fileio/zoz7/zozreaderzoz7vertexcache.h"

#include "zudavi/base/zozstring.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// The first rule whose word the text holds and whose value differs from the current one; a word found on the
// value already set falls through to the next rule.
ZozVertexCacheDeformer::ECacheChannelType ZozZoz7ChannelTypeOf(const ZozString& text,
                                                               ZozVertexCacheDeformer::ECacheChannelType current)
{
    // "binormal" contains "normal", so it is found first and kept out of the normals rule.
    const bool binormal = text.Find("binormal") >= 0;
    if (text.Find("position") >= 0 && current != ZozVertexCacheDeformer::ePositions)
        return ZozVertexCacheDeformer::ePositions;
    // For example, "position normal" gives normals when the type is already positions, and
    // positions otherwise.
    if (text.Find("normal") >= 0 && !binormal && current != ZozVertexCacheDeformer::eNormals)
        return ZozVertexCacheDeformer::eNormals;
    if (text.Find("uv") >= 0 && current != ZozVertexCacheDeformer::eUVs)
        return ZozVertexCacheDeformer::eUVs;
    if (text.Find("tangent") >= 0 && current != ZozVertexCacheDeformer::eTangents)
        return ZozVertexCacheDeformer::eTangents;
    if (binormal && current != ZozVertexCacheDeformer::eBinormals)
        return ZozVertexCacheDeformer::eBinormals;
    return current;
}

} // namespace

void FixVertexCacheChannelType(ZozVertexCacheDeformer& deformer)
{
    ZozCache* cache = deformer.GetCache();
    if (!cache || !cache->OpenFileForRead(nullptr))
        return;
    int index = cache->GetChannelIndex(deformer.Channel.Get().Buffer(), nullptr);
    ZozString interpretation;
    // The index is not tested on its own; a failed lookup of the text leaves the type alone and
    // still reaches the close below.
    if (cache->GetChannelInterpretation(index, interpretation, nullptr)) {
        ZozVertexCacheDeformer::ECacheChannelType current = deformer.Type.Get();
        ZozVertexCacheDeformer::ECacheChannelType wanted = ZozZoz7ChannelTypeOf(interpretation.Lower(), current);
        if (wanted != current)
            deformer.Type.Set(wanted);
    }
    cache->CloseFile(nullptr);
}

void FixVertexCacheChannels(ZozScene& scene)
{
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<ZozVertexCacheDeformer>(); i < count; ++i)
        if (ZozVertexCacheDeformer* deformer = scene.mRootProperty.GetSrcObject<ZozVertexCacheDeformer>(i))
            FixVertexCacheChannelType(*deformer);
}

} // namespace zudavi
