#pragma once
// Layer-element records ("LayerElementNormal", "LayerElementUV", ...) and the "Layer" records that join them to
// a geometry's layers, read and written the same way by every file generation, and the words of those records
// in both directions: mapping modes, reference modes and texture blend modes. The readers compare the words
// exactly, with case; an unknown word gives the stated default.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozlayerelement.h"

namespace zudavi {

class ZozGeometryBase;
class ZozLayerContainer;
class ZozMultiMap;
struct ZozIOReadContext;
struct ZozIOWriteContext;
class ZozIO;

// "NoMappingInformation" for a mode outside 1 to 5.
const char* GetMappingModeToken(ZozLayerElement::EMappingMode mode);
// eNone for any other text, null included.
ZozLayerElement::EMappingMode ConvertMappingModeToken(const char* token);
// "Direct" for a mode other than index and index to direct.
const char* GetReferenceModeToken(ZozLayerElement::EReferenceMode mode);
// eDirect for any other text, null included.
ZozLayerElement::EReferenceMode ConvertReferenceModeToken(const char* token);
// "Normal" for a mode outside 0 to 31; "Hardlight\t" and "Screen\t" end in a tab.
const char* GetBlendModeToken(int mode);
// 1 to 31 by their words; eNormal (5) for any other text, "Translucent" included.
ZozLayerElementTexture::EBlendMode ConvertBlendModeToken(const char* token);

// The number of items a mapping mode asks of a geometry: its control points, or for a mesh its polygon
// vertices, polygons or edges (1 for other geometries); 1 for all-same, 0 for none or no geometry.
int ZozIOExpectedElementCount(const ZozGeometryBase* geometry, ZozLayerElement::EMappingMode mapping);

// ---- Reading, from the entered geometry block

// The elements of one kind, in file order; an entry may be null where a record could not make its element.
typedef ZozArray<ZozLayerElement*> ZozIOLayerElementList;

// Every kind the import settings let in (the "LayerElement..." paths, true when absent), then the "Layer"
// records that place them; materials and UVs are always read. True.
bool ZozIOReadLayerElements(const ZozIOReadContext& context, ZozGeometryBase& geometry);
// One kind each: every record of the kind becomes a new element of the container, added to list. In strict
// mode a count that does not fit the geometry is reported (code 3) and the element cleared; an index outside
// its array is reported (code 4) in every mode. True.
bool ZozIOReadLayerElementsMaterial(const ZozIOReadContext& context, ZozGeometryBase* container,
                                    ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsNormal(const ZozIOReadContext& context, ZozGeometryBase* container,
                                  ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsBinormal(const ZozIOReadContext& context, ZozGeometryBase* container,
                                    ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsTangent(const ZozIOReadContext& context, ZozGeometryBase* container,
                                   ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsVertexColor(const ZozIOReadContext& context, ZozGeometryBase* container,
                                       ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsPolygonGroup(const ZozIOReadContext& context, ZozGeometryBase* container,
                                        ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsSmoothing(const ZozIOReadContext& context, ZozGeometryBase* container,
                                     ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsUserData(const ZozIOReadContext& context, ZozGeometryBase* container,
                                    ZozIOLayerElementList& list);
bool ZozIOReadLayerElementsVisibility(const ZozIOReadContext& context, ZozGeometryBase* container,
                                      ZozIOLayerElementList& list);
bool ZozIOReadLayerElementEdgeCrease(const ZozIOReadContext& context, ZozGeometryBase* container,
                                     ZozIOLayerElementList& list);
bool ZozIOReadLayerElementVertexCrease(const ZozIOReadContext& context, ZozGeometryBase* container,
                                       ZozIOLayerElementList& list);
bool ZozIOReadLayerElementHole(const ZozIOReadContext& context, ZozGeometryBase* container,
                               ZozIOLayerElementList& list);
// channel: a texture channel's element type (from ZozLayerElement::sTypeTextureStartIndex on).
bool ZozIOReadLayerElementsChannelUV(const ZozIOReadContext& context, ZozGeometryBase* container,
                                     ZozIOLayerElementList& list, int channel);
// The texture records of one channel (files with value lists only): "BlendMode", "TextureAlpha" (clamped to
// [0, 1]) and the "TextureId" index values; an element is listed only when its reference mode is an index mode
// and it has at least one id.
bool ZozIOReadLayerElementsTexture(const ZozIOReadContext& context, ZozGeometryBase* container,
                                   ZozIOLayerElementList& list, int channel);

// ---- Writing, into the geometry record being written

// Each kind writer numbers the elements it writes from 0 and maps each to its number.
bool ZozIOWriteLayerElementNormals(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementBinormals(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementTangents(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementPolygonGroups(const ZozIOWriteContext& context, ZozLayerContainer& container,
                                         ZozMultiMap& map);
bool ZozIOWriteLayerElementVertexColors(const ZozIOWriteContext& context, ZozLayerContainer& container,
                                        ZozMultiMap& map);
bool ZozIOWriteLayerElementUVs(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementUVsChannel(const ZozIOWriteContext& context, ZozLayerContainer& container, int channel,
                                      ZozMultiMap& map);
bool ZozIOWriteLayerElementSmoothing(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementUserData(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementVisibility(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementEdgeCrease(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementVertexCrease(const ZozIOWriteContext& context, ZozLayerContainer& container,
                                        ZozMultiMap& map);
bool ZozIOWriteLayerElementHole(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
bool ZozIOWriteLayerElementMaterials(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map);
// One "Layer" record per layer holding an element; entries only for the elements the map holds.
// With texturesRecorded a texture element without a record of its own gets no entry either, as in files whose
// textures have blocks of their own; otherwise texture entries always go out.
bool ZozIOWriteLayers(const ZozIOWriteContext& context, ZozLayerContainer& container, ZozMultiMap& map,
                      bool texturesRecorded = false);

// Arrays in one call; nothing at all for an empty array. They append one array to the record being written.
void ZozIOWriteValueArray(ZozIO& io, int count, const double* values);
void ZozIOWriteValueArray(ZozIO& io, int count, const float* values);
void ZozIOWriteValueArray(ZozIO& io, int count, const int* values);
void ZozIOWriteValueArray(ZozIO& io, int count, const bool* values);
void ZozIOWriteValueArray(ZozIO& io, int count, const unsigned char* values);

} // namespace zudavi
