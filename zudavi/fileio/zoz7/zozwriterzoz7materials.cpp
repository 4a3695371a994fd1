// "Material", "Texture", "LayeredTexture" and "ProceduralTexture" records of a ZOZ 7 write. Which texture feeds
// which material property, and which material which node, goes into the connections, not here.

#include <vector>

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozfiletexturewriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacymaterialvalues.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozsurfacelambert.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

namespace {

// Writes the records of a material and of three kinds of texture. Each method first calls
// BeginObjectRecord and stops with false if that does; otherwise it opens the block, writes its
// version or header fields and the object's properties, then closes the block and the field.
// Materials and file textures also look at the object they refer to, and a material leaves out a
// value that matches it. Begin and end calls on mIO must stay paired on every path, so the early
// returns come before the block opens.
constexpr int kZoz7MaterialVersion = 102;
// Layered textures carry their alphas in files for applications after this version.
constexpr int kZoz7LayeredAlphasVersion = 201100;

// Searches from the root property, with "|" between the parts of a nested name. The result is not
// checked here, as it goes straight into CompareValue.
ZozProperty Zoz7MaterialFind(const ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

} // namespace

bool ZozWriterZoz7_Impl::WriteZozObject(ZozSurfaceMaterial& material)
{
    if (!BeginObjectRecord(material, "Material", material.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", kZoz7MaterialVersion);
    const ZozObject* target = material.GetReferenceTo();
    // A reference to an object of another class counts as none, so both fields below are then
    // written in full.
    const ZozObject* reference = target && target->GetClassId().Is(ZozSurfaceMaterial::ClassId) ? target : nullptr;
    ZozProperty model = material.ShadingModel;
    ZozProperty multiLayer = material.MultiLayer;
    // The test for a null reference must come first, since the look-up on its right dereferences
    // it.
    if (!reference || !model.CompareValue(Zoz7MaterialFind(*reference, ZozSurfaceMaterial::sShadingModel)))
        mIO->FieldWriteS("ShadingModel", material.ShadingModel.Get().Lower());
    if (!reference || !multiLayer.CompareValue(Zoz7MaterialFind(*reference, ZozSurfaceMaterial::sMultiLayer)))
        mIO->FieldWriteI("MultiLayer", material.MultiLayer.Get() ? 1 : 0);
    {
        // The legacy values are added before WriteObjectProperties, which has to find them in
        // place. The braces keep `legacy` alive through that call and end it before the block
        // closes.
        ZozLegacyMaterialValues legacy(material);
        ZozAddLegacyMaterialValues(material, reference, legacy);
        ProgressStep(material.GetName());
        WriteObjectProperties(static_cast<ZozObject&>(material));
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozFileTexture& texture)
{
    if (!BeginObjectRecord(texture, "Texture", texture.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    ZozObject* target = texture.GetReferenceTo();
    // The class test guards the cast: a target of another class gives a null reference.
    ZozFileTexture* reference =
        target && target->GetClassId().Is(ZozFileTexture::ClassId) ? static_cast<ZozFileTexture*>(target) : nullptr;
    ZozWriteFileTextureHeader(*mIO, texture, reference);
    ProgressStep(texture.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(texture));
    ZozWriteFileTextureFiles(*mIO, texture, reference);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozLayeredTexture& texture)
{
    if (!BeginObjectRecord(texture, "LayeredTexture", texture.GetTypeName()))
        return false;
    // The comparison is strict: version 201100 gets 100 and no alphas, while 201200 gets 101 and
    // the "Alphas" field. One flag decides both, so number and content agree.
    const bool withAlphas = ExportVersion() > kZoz7LayeredAlphasVersion;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("LayeredTexture", withAlphas ? 101 : 100);
    ProgressStep(texture.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(texture));
    const ZozArray<ZozLayeredTexture::InputData>& inputs = texture.GetInputData();
    // Values go out in input order, so position i here and in "Alphas" describes the same input.
    // Without inputs the field is still written, with no values.
    mIO->FieldWriteBegin("BlendModes");
    for (int i = 0; i < inputs.GetCount(); ++i)
        mIO->FieldWriteI(int(inputs[i].mBlendMode));
    mIO->FieldWriteEnd();
    if (withAlphas) {
        mIO->FieldWriteBegin("Alphas");
        for (int i = 0; i < inputs.GetCount(); ++i)
            mIO->FieldWriteD(inputs[i].mAlpha);
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozProceduralTexture& texture)
{
    if (!BeginObjectRecord(texture, "ProceduralTexture", texture.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("ProceduralTexture", 100);
    ProgressStep(texture.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(texture));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
