#pragma once
// The "Deformer" record bodies of a ZOZ 7 read (skins, clusters, blend-shape channels, blend shapes and
// vertex-cache deformers) and the legacy "Link" records that older geometry records hold in place of skin and
// cluster objects. Each reader works on the entered record's block and answers true: missing records leave the
// values of the new object.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozSkin;
class ZozCluster;
class ZozBlendShape;
class ZozBlendShapeChannel;
class ZozVertexCacheDeformer;
class ZozGeometry;

bool ReadSkin(ZozReaderZoz7_Impl& reader, ZozSkin& skin);
bool ReadCluster(ZozReaderZoz7_Impl& reader, ZozCluster& cluster);
bool ReadBlendShapeChannel(ZozReaderZoz7_Impl& reader, ZozBlendShapeChannel& channel);
// "Version", then the properties.
bool ReadBlendShape(ZozReaderZoz7_Impl& reader, ZozBlendShape& blendShape);
bool ReadVertexCacheDeformer(ZozReaderZoz7_Impl& reader, ZozVertexCacheDeformer& deformer);

// Every "Link" record of the entered geometry block becomes a new cluster; the clusters go into one new skin
// when the geometry has none yet. Nothing while the "Link" import setting is off.
bool ReadGeometryLinks(ZozReaderZoz7_Impl& reader, ZozGeometry& geometry);
// One "Link" record, entered.
bool ReadLink(ZozReaderZoz7_Impl& reader, ZozCluster& cluster);

} // namespace zudavi
