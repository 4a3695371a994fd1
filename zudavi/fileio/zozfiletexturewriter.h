#pragma once
// The fields of a file texture's record that the ZOZ 6 and ZOZ 7 writers write alike. A texture that refers to
// another carries only the fields whose values differ from that one's; with no reference every field is written.

namespace zudavi {

class ZozFileTexture;
class ZozIO;

// "Type", "Version" and "TextureName": the fields before the properties.
void ZozWriteFileTextureHeader(ZozIO& io, ZozFileTexture& texture, ZozFileTexture* reference);

// "Media", "FileName", "RelativeFilename", the UV translation and scaling, "Texture_Alpha_Source" and
// "Cropping": the fields after the properties.
void ZozWriteFileTextureFiles(ZozIO& io, ZozFileTexture& texture, ZozFileTexture* reference);

} // namespace zudavi
