#pragma once
// The "Material", "Texture", "LayeredTexture" and "ProceduralTexture" record bodies of a ZOZ 7 read, and what
// the read does for layered textures after the connections: the inputs their records gave come back, and files
// before 7.2 give each input the alpha of its texture.

#include "zudavi/base/zozarray.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/geometry/zozlayeredtexture.h"

namespace zudavi {

class ZozSurfaceMaterial;
class ZozFileTexture;
class ZozProceduralTexture;
class ZozScene;
class ZozVideo;

// The layered textures of a read, each with the range of its inputs in one list.
struct ZozReaderZoz7_Impl::LayeredInputs
{
    struct Entry
    {
        ZozLayeredTexture* mTexture;
        int mFirst;
        int mCount;
    };
    ZozArray<Entry> mTextures;
    ZozArray<ZozLayeredTexture::InputData> mInputs;
};

// Makes the material the record describes (a reference clone, a registered definition class, or the class of
// its shading model) and reads the entered block into it; null, the rest unread, when none can be made.
ZozSurfaceMaterial* ReadSurfaceMaterial(ZozReaderZoz7_Impl& reader, const char* name, const char* typeName,
                                        ZozSurfaceMaterial* reference);
bool ReadFileTexture(ZozReaderZoz7_Impl& reader, ZozFileTexture& texture);
// Remembers the inputs read, for RestoreLayeredTextureInputs.
bool ReadLayeredTexture(ZozReaderZoz7_Impl& reader, ZozLayeredTexture& texture);
bool ReadProceduralTexture(ZozReaderZoz7_Impl& reader, ZozProceduralTexture& texture);

// Connecting textures to a layered texture renumbers its inputs; after the connections each layered texture
// read gets the inputs of its record back, as far as it has inputs. The list empties either way.
void RestoreLayeredTextureInputs(ZozReaderZoz7_Impl& reader);
void ClearLayeredTextureInputs(ZozReaderZoz7_Impl& reader);
// Files before 7.2 keep the alphas of a layered texture's inputs on the textures themselves.
void RebuildLayeredTextureAlphas(const ZozReaderZoz7_Impl& reader, ZozScene& scene);

} // namespace zudavi
