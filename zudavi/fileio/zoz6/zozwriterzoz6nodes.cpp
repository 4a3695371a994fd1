// Model and node-attribute records of a ZOZ 6 write, and the small records beside them ("GenericNode",
// "Container", "ControlSetPlug"). Most attributes have no record of their own: their content follows the
// node's fields inside its "Model" block.

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozattributefieldswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozwritershared.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozgeometrybase.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcamerastereo.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zoznull.h"
#include "zudavi/scenegraph/zozskeleton.h"

namespace zudavi {

// ---- Object rows

bool ZozWriterZoz6::WriteModelBody(ZozObject& object)
{
    return WriteNodeParameters(static_cast<ZozNode&>(object));
}

// Writes an attribute that has its own record. The current node is cleared for the duration, so
// that the material and texture writers number by the attribute's first node and not by a node
// left over from elsewhere. The saved value is put back afterwards.
bool ZozWriterZoz6::WriteNodeAttributeBody(ZozObject& object)
{
    WriteObjectPropertiesAndFlags(&object);
    ZozNode* saved = mCurrentNode;
    mCurrentNode = nullptr;
    WriteNodeAttribute(static_cast<ZozNodeAttribute*>(&object));
    mCurrentNode = saved;
    return true;
}

// Decides whether an attribute gets a record of its own or is written inside its node's "Model"
// block. The class test comes first because the cast after it relies on it, and shapes are turned
// down here whatever their node.
bool ZozWriterZoz6::HasAttributeRecord(ZozObject& object)
{
    if (!IsNodeAttribute(&object))
        return false;
    auto& attribute = static_cast<ZozNodeAttribute&>(object);
    if (attribute.GetAttributeType() == ZozNodeAttribute::eShape)
        return false;
    ZozNode* node = attribute.GetNode(0);
    // An attribute without a node has no "Model" block that could hold it. A storable one is left
    // out of that block by WriteNodeParameters, so it needs its own record too.
    if (!node || IsStorableNodeAttribute(&object))
        return true;
    // A "Model" block holds the content of the node's main attribute only, and for a subdivision
    // that is just a few level numbers. The attributes on such a node therefore get records of
    // their own.
    const ZozNodeAttribute* main = node->GetNodeAttributeCount() > 0 ? node->GetNodeAttribute() : nullptr;
    return main && main->GetAttributeType() == ZozNodeAttribute::eSubDiv;
}

bool ZozWriterZoz6::WriteGenericNodeBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteControlSetPlugBody(ZozObject& object)
{
    mStream->FieldWriteS("Type", object.GetTypeName());
    mStream->FieldWriteB("MultiLayer", false);
    return WriteObjectPropertiesAndFlags(&object);
}

bool ZozWriterZoz6::WriteContainerBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(&object);
    // Embedding reads files off the disk: the host asks for it, and only binary files carry it.
    if (!Setting("Export|AdvOptGrp|Zoz|EMBEDDED", false) || !mStream->IsBinary())
        return true;
    auto& container = static_cast<ZozContainer&>(object);
    bool result = true;
    auto embed = [&](const ZozString& path, const ZozClassId& hint) {
        // A path that may not be embedded is passed over without a record and without changing the
        // result.
        if (!ZozIsEmbeddableFile(path, path))
            return;
        mStream->FieldWriteBegin("Content");
        result = mStream->FieldWriteEmbeddedFile(path, path, hint);
        mStream->FieldWriteEnd();
    };
    // The main template comes first and the extending ones follow in index order, each in its own
    // "Content" record. A missing template or a null path adds nothing.
    embed(container.TemplatePath.Get(), ZozContainer::ClassId);
    if (ZozContainerTemplate* templ = container.mContainerTemplate)
        for (int i = 0; i < templ->GetExtendTemplateCount(); ++i)
            if (const char* path = templ->GetExtendTemplatePathAt(unsigned(i)))
                embed(ZozString(path), ZozContainerTemplate::ClassId);
    return result;
}

// ---- "Model" content

bool ZozWriterZoz6::WriteNodeParameters(ZozNode& node)
{
    mStream->FieldWriteI("Version", 232);
    // This has to run before the property block is written, or the block would hold pivots and
    // limits from before the update.
    node.UpdatePropertiesFromPivotsAndLimits();
    WriteObjectPropertiesAndFlags(&node);
    mStream->FieldWriteB("MultiLayer", false);
    mStream->FieldWriteI("MultiTake", 0);
    // Indexed by the shading mode itself, with slot 0 only filling the gap: mode 1 gives W and
    // mode 3 gives Y. For 0 or a value above 5 no "Shading" record is written.
    static const char kShadingLetters[] = {0, 'W', 'F', 'Y', 'T', 'U'};
    const int shading = int(node.GetShadingMode());
    if (shading >= 1 && shading <= 5)
        mStream->FieldWriteCH("Shading", kShadingLetters[shading]);
    static const char* const kCullingWords[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
    const int culling = int(node.GetCullingMode());
    // Unlike the shading letter this record is always present. A value outside 0 to 2 falls back
    // to "CullingOff" and does not read past the table.
    mStream->FieldWriteC("Culling", kCullingWords[culling >= 0 && culling <= 2 ? culling : 0]);
    ZozNodeAttribute* attribute = node.GetNodeAttribute();
    // Such an attribute has its own record, as HasAttributeRecord answers true for it, so writing
    // it here as well would duplicate its content.
    if (IsStorableNodeAttribute(attribute))
        return true;
    // Names the node for the layer-element writers. If nodes A and B share a mesh, then while B is
    // written its textures are numbered by B's connections, even though the mesh's first node may
    // be A. It is cleared again so that it cannot affect later records.
    mCurrentNode = &node;
    WriteNodeAttribute(attribute);
    mCurrentNode = nullptr;
    return true;
}

// ---- Attribute content

bool ZozWriterZoz6::WriteNodeAttribute(ZozNodeAttribute* attribute)
{
    // A node without an attribute still needs a type in its block, so it is written as a null.
    if (!attribute)
        return WriteNull(nullptr);
    // An attribute that is not savable is skipped before its content is loaded, and this counts as
    // success.
    if (!attribute->GetObjectFlags(ZozObject::eSavable))
        return true;
    // Content may not be in memory yet and is fetched just for the write. It is unloaded at the
    // end, also if it was already loaded on entry.
    if (!attribute->ContentIsLoaded())
        attribute->ContentLoad();
    const bool model = Setting("Export|AdvOptGrp|Zoz|Model", true);
    const ZozNodeAttribute::EType type = attribute->GetAttributeType();
    // Without the model setting the geometric kinds leave a null in their place, and no name.
    bool named = true;
    auto nullOnly = [&] {
        ZozWriteNullTypeFlags(*mStream);
        named = false;
    };
    // The model setting governs the geometric kinds, the stereo camera and the switcher. Nulls,
    // markers, skeletons, plain cameras and lights are written regardless. The writers' results
    // are dropped, so a skeleton without a node, for example, writes no type but still gets its
    // name below.
    switch (type) {
    case ZozNodeAttribute::eNull:
        WriteNull(static_cast<ZozNull*>(attribute));
        break;
    case ZozNodeAttribute::eMarker:
        if (ZozNode* node = attribute->GetNode(0))
            WriteNodeType(*node);
        break;
    case ZozNodeAttribute::eSkeleton:
        WriteSkeleton(*static_cast<ZozSkeleton*>(attribute));
        break;
    case ZozNodeAttribute::eMesh:
        if (!model)
            nullOnly();
        else
            WriteMesh(*static_cast<ZozMesh*>(attribute));
        break;
    case ZozNodeAttribute::eNurbs:
        // Both sides of the conditional operator need the same type. The cast to void matches the
        // writer's bool to nullOnly, which returns nothing.
        model ? (void)WriteNurb(*static_cast<ZozNurbs*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::ePatch:
        model ? (void)WritePatch(*static_cast<ZozPatch*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eCamera:
        WriteCamera(*static_cast<ZozCamera*>(attribute));
        break;
    case ZozNodeAttribute::eCameraStereo:
        model ? (void)WriteCameraStereo(*static_cast<ZozCameraStereo*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eCameraSwitcher:
        model ? (void)WriteCameraSwitcher(*static_cast<ZozCameraSwitcher*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eLight:
        WriteLight(*static_cast<ZozLight*>(attribute));
        break;
    case ZozNodeAttribute::eNurbsCurve:
        model ? (void)WriteNurbsCurve(*static_cast<ZozNurbsCurve*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eTrimNurbsSurface:
        model ? (void)WriteTrimNurbsSurface(*static_cast<ZozTrimNurbsSurface*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eBoundary:
        model ? (void)WriteBoundary(*static_cast<ZozBoundary*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eNurbsSurface:
        model ? (void)WriteNurbsSurface(*static_cast<ZozNurbsSurface*>(attribute)) : nullOnly();
        break;
    case ZozNodeAttribute::eShape:
        // With the model setting on, a shape writes no content here but still gets its name.
        if (!model)
            nullOnly();
        break;
    // A level-of-detail group has no content in either setting, only the name.
    case ZozNodeAttribute::eLODGroup:
        break;
    case ZozNodeAttribute::eSubDiv:
        model ? (void)WriteSubdiv(*static_cast<ZozSubDiv*>(attribute)) : nullOnly();
        break;
    default:
        // Unknown, optical, cached-effect and line attributes: no content and no name.
        if (model)
            named = false;
        else
            nullOnly();
        break;
    }
    if (named) {
        mStream->FieldWriteS("NodeAttributeName", attribute->GetNameWithNameSpacePrefix());
        const ZozObject* target = attribute->GetReferenceTo();
        // The reference is written only if mReferences exists and knows a name for the target.
        // Otherwise the attribute is written without the link.
        const char* reference = target && mReferences ? mReferences->GetReferenceName(target) : nullptr;
        if (reference)
            mStream->FieldWriteS("NodeAttributeRefTo", reference);
    }
    // Shapes keep their content loaded; the other kinds are unloaded once written.
    if (type != ZozNodeAttribute::eShape)
        attribute->ContentUnload();
    return true;
}

bool ZozWriterZoz6::WriteNodeType(ZozNode& node)
{
    ZozWriteTypeFlags(*mStream, node.GetTypeFlags());
    return true;
}

bool ZozWriterZoz6::WriteNull(ZozNull* null)
{
    if (null)
        ZozWriteTypeFlags(*mStream, null->GetTypeFlags());
    else
        ZozWriteNullTypeFlags(*mStream);
    return true;
}

bool ZozWriterZoz6::WriteSkeleton(ZozSkeleton& skeleton)
{
    ZozNode* node = skeleton.GetNode(0);
    const int type = int(skeleton.GetSkeletonType());
    // The type must lie between eRoot and eEffector. Otherwise, or without a node, nothing is
    // written and the result is false.
    if (!node || type < ZozSkeleton::eRoot || type > ZozSkeleton::eEffector)
        return false;
    return WriteNodeType(*node);
}

bool ZozWriterZoz6::WriteCamera(ZozCamera& camera)
{
    // The type flags come from the camera's first node, not from the camera, so a camera without a
    // node cannot be written.
    ZozNode* node = camera.GetNode(0);
    if (!node)
        return false;
    WriteNodeType(*node);
    ZozWriteCameraFields(*mStream, camera);
    return true;
}

bool ZozWriterZoz6::WriteCameraStereo(ZozCameraStereo& stereo)
{
    ZozNode* node = stereo.GetNode(0);
    if (!node)
        return false;
    WriteNodeType(*node);
    mStream->FieldWriteI("Version", 100);
    // Embedding follows the same two conditions as for videos and containers: the host's setting
    // and a binary file.
    if (Setting("Export|AdvOptGrp|Zoz|EMBEDDED", false) && mStream->IsBinary())
        ZozWriteStereoPrecompFile(*mStream, stereo);
    // Left goes before right, each as a full camera through WriteCamera. An eye camera that is
    // absent or has no node adds nothing, and the stereo record still counts as written.
    if (ZozCamera* left = stereo.GetLeftCamera())
        WriteCamera(*left);
    if (ZozCamera* right = stereo.GetRightCamera())
        WriteCamera(*right);
    return true;
}

bool ZozWriterZoz6::WriteCameraSwitcher(ZozCameraSwitcher& switcher)
{
    ZozWriteCameraSwitcherFields(*mStream, switcher);
    return true;
}

// The parameter has no name because the fields written here need only the stream and do not depend
// on the light.
bool ZozWriterZoz6::WriteLight(ZozLight&)
{
    ZozWriteLightFields(*mStream);
    return true;
}

bool ZozWriterZoz6::WriteSubdiv(ZozSubDiv& subdiv)
{
    // Only the level numbers and the smoothness are written, not the geometry of the levels.
    mStream->FieldWriteI("GeometryVersion", 100);
    mStream->FieldWriteI("LevelCount", subdiv.GetLevelCount());
    mStream->FieldWriteI("CurrentLevel", subdiv.GetCurrentLevel());
    mStream->FieldWriteI("Smoothness", int(subdiv.GetDisplaySmoothness()));
    return true;
}

} // namespace zudavi
