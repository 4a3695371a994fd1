/*
 * Writes the file texture fields that surround the properties, as differences against an optional
 * reference texture. Each value is fetched once, compared with the reference's value in the form
 * it would be written in, and skipped when equal. The two entry points keep no state between them
 * and only append to the given ZozIO, so the order of the calls is the order of the fields in the
 * record.
 */
#include "zudavi/fileio/zozfiletexturewriter.h"

#include <cstring>

#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

constexpr int kFileTextureVersion = 202;

void FileTextureWrite2(ZozIO& io, const char* name, const ZozVector2& value)
{
    io.FieldWriteBegin(name);
    io.FieldWriteD(value[0]);
    io.FieldWriteD(value[1]);
    io.FieldWriteEnd();
}

} // namespace

void ZozWriteFileTextureHeader(ZozIO& io, ZozFileTexture& texture, ZozFileTexture* reference)
{
    const ZozString type = texture.GetTextureType();
    if (!reference || type != reference->GetTextureType())
        io.FieldWriteS("Type", type);
    // The version goes out even when the reference is of the same type and name; only the fields
    // around it are left out when equal.
    io.FieldWriteI("Version", kFileTextureVersion);
    const ZozString name = texture.GetNameWithNameSpacePrefix();
    if (!reference || name != reference->GetNameWithNameSpacePrefix())
        io.FieldWriteS("TextureName", name);
}

void ZozWriteFileTextureFiles(ZozIO& io, ZozFileTexture& texture, ZozFileTexture* reference)
{
    // The prefix is put on both sides, so the comparison is between the full texts as the file
    // would hold them.
    const ZozString media = ZozManager::PrefixName("Video::", texture.GetMediaName().Buffer());
    if (!reference || media != ZozManager::PrefixName("Video::", reference->GetMediaName().Buffer()))
        io.FieldWriteS("Media", media);
    if (!reference || std::strcmp(texture.GetFileName(), reference->GetFileName()) != 0)
        io.FieldWriteS("FileName", texture.GetFileName());
    if (!reference || std::strcmp(texture.GetRelativeFileName(), reference->GetRelativeFileName()) != 0)
        io.FieldWriteS("RelativeFilename", texture.GetRelativeFileName());
    const ZozVector2 translation = texture.GetUVTranslation();
    if (!reference || translation != reference->GetUVTranslation())
        FileTextureWrite2(io, "ModelUVTranslation", translation);
    const ZozVector2 scaling = texture.GetUVScaling();
    if (!reference || scaling != reference->GetUVScaling())
        FileTextureWrite2(io, "ModelUVScaling", scaling);
    // Comparing words rather than enum values means that two sources spelled with the same word
    // count as equal.
    const char* alpha = ZozAlphaSourceWord(texture.GetAlphaSource());
    if (!reference || std::strcmp(alpha, ZozAlphaSourceWord(reference->GetAlphaSource())) != 0)
        io.FieldWriteS("Texture_Alpha_Source", alpha);
    // Left, right, top, bottom: the order the reader takes them in.
    const int cropping[4] = {texture.GetCroppingLeft(), texture.GetCroppingRight(), texture.GetCroppingTop(),
                             texture.GetCroppingBottom()};
    // The four values stand or fall together: if only the right one differs, say 8 against 0, all
    // four are written as 0, 8, 0, 0. Testing the reference first keeps a null one from being
    // read.
    const bool sameCropping =
        reference && cropping[0] == reference->GetCroppingLeft() && cropping[1] == reference->GetCroppingRight() &&
        cropping[2] == reference->GetCroppingTop() && cropping[3] == reference->GetCroppingBottom();
    if (!sameCropping) {
        io.FieldWriteBegin("Cropping");
        for (int value : cropping)
            io.FieldWriteI(value);
        io.FieldWriteEnd();
    }
}

} // namespace zudavi
