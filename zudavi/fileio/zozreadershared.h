#pragma once
// Steps the ZOZ readers of every generation take alike: the numeric locale of a read or write, property lookup by
// name, the file texture records, the password check, the default render resolution found while opening, and two
// repairs of older files.
// Each reader decides when a repair applies.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

class ZozCache;
class ZozConstraint;
class ZozFileTexture;
class ZozIO;
class ZozIODefaultRenderResolution;
class ZozLight;
class ZozNode;
class ZozThumbnail;
class ZozObject;
class ZozReader;
class ZozScene;
class ZozThumbnail;

// The numeric locale is process-wide: switched to "C" for a read or write (numbers in text files always use a
// point) and put back, whatever its name's length, on every way out.
class ZozNumericLocale
{
public:
    ZozNumericLocale();
    ~ZozNumericLocale();
    ZozNumericLocale(const ZozNumericLocale&) = delete;
    ZozNumericLocale& operator=(const ZozNumericLocale&) = delete;

private:
    ZozString mSaved;
};

// The owner's sources of class T, in connection order: the lights, cameras, characters or constraints of a scene.
template <typename T> int ZozSourceCount(ZozObject& owner)
{
    return owner.mRootProperty.GetSrcObjectCount<T>();
}

template <typename T> T* ZozSource(ZozObject& owner, int index)
{
    return owner.mRootProperty.GetSrcObject<T>(index);
}

// The object's property of that hierarchical name ("|"-separated), searched in its whole tree.
ZozProperty ZozFindProperty(ZozObject& object, const char* name);

// A file texture's "TextureName" (prefix dropped), "FileName" and "RelativeFilename", as every generation
// stores them first.
void ZozReadFileTextureNames(ZozIO& io, ZozFileTexture& texture);
// A file texture's "Media" (prefix dropped): the embedded image it names.
void ZozReadFileTextureMedia(ZozIO& io, ZozFileTexture& texture);
// What follows a file texture's properties: "ModelUVTranslation", "ModelUVScaling", "Texture_Alpha_Source"
// and "Cropping".
void ZozReadFileTextureMapping(ZozIO& io, ZozFileTexture& texture);

// A cache whose stored absolute file is gone, but whose relative name finds a regular file beside the file
// being read, is pointed at that file; otherwise it keeps its names.
void ZozRepairCacheFileName(ZozIO& io, ZozCache& cache);

// True when the stream is not protected or accepts the password; a missing stream has nothing to refuse.
bool ZozCheckReadPassword(ZozIO* io, const ZozString& password);

// Keeps the resolution on the reader when it has a width, a height (NaN counts as set) and a mode.
void ZozKeepDefaultRenderResolution(ZozReader& reader, const ZozIODefaultRenderResolution& resolution);

// Sizes the thumbnail's image by its size code, refusing a custom size whose sides are not in (0, 8192]; a code
// of no known size leaves the thumbnail without a picture.
void ZozSetThumbnailSize(ZozThumbnail& thumbnail, int size);

// "HotSpot" into "InnerAngle" and "Cone angle" into "OuterAngle", where the light has both; the copy refuses
// mismatched data types. With onlyUnmodified, an angle already set is kept.
void ZozCopyLegacyLightAngles(ZozLight& light, bool onlyUnmodified);

// Older files link a constraint's constrained objects as destinations of its properties: each becomes the
// property's source instead.
void ZozReverseConstraintLinks(ZozConstraint& constraint);

// Cuts every link that makes a node its own ancestor, walking up from each start node in order; the number cut.
// kept receives the number of such links the connection rules would not let go: only with some kept can the
// nodes still hold a loop. noLoopAnywhere receives true when the walk cut and kept none and every node alive is
// one it met or one of parentless without a parent node (no loop passes through such a node): then no node at all
// is its own ancestor, and a walk of the tree looking for one is known to find none.
int ZozCutNodeCycles(const ZozArray<ZozNode*>& starts, int* kept = nullptr, bool* noLoopAnywhere = nullptr,
                     const ZozArray<ZozNode*>* parentless = nullptr);
// The nodes of the scene's producer cameras: nodes alive beside the scene's members, linked to none of them.
void ZozAppendProducerCameraNodes(ZozScene& scene, ZozArray<ZozNode*>& out);

} // namespace zudavi
