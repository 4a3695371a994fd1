#pragma once
// The last look a ZOZ 7 read takes at vertex caches: each deformer's channel type follows what its cache says
// the channel holds.

namespace zudavi {

class ZozScene;
class ZozVertexCacheDeformer;

// Opens the deformer's cache, reads the interpretation of the channel the deformer names and sets "ChannelType"
// from its words; a cache that does not open or has no such channel leaves the type as it is. The cache is closed.
void FixVertexCacheChannelType(ZozVertexCacheDeformer& deformer);
// The same for every vertex cache deformer of the scene.
void FixVertexCacheChannels(ZozScene& scene);

} // namespace zudavi
