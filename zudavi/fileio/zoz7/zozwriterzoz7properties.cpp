// Property blocks ("Properties70" with one "P" record per property) and the "Definitions" section with its
// class templates, for a ZOZ 7 write.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozpropertytemplatewriter.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozcollectionexclusive.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozreference.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

// The classes whose objects have record writers of their own in this writer (subclasses included); every other
// class keeps the generic-write flag, so its objects go out as header and properties.
ZozClassId* const kZoz7OwnWriterClasses[] = {
    &ZozSurfaceMaterial::ClassId,
    &ZozVideo::ClassId,
    &ZozTexture::ClassId,
    &ZozImplementation::ClassId,
    &ZozBindingTable::ClassId,
    &ZozBindingOperator::ClassId,
    &ZozFileTexture::ClassId,
    &ZozLayeredTexture::ClassId,
    &ZozProceduralTexture::ClassId,
    &ZozCollection::ClassId,
    &ZozSelectionNode::ClassId,
    &ZozSelectionSet::ClassId,
    &ZozThumbnail::ClassId,
    &ZozCache::ClassId,
    &ZozDocument::ClassId,
    &ZozGeometry::ClassId,
    &ZozMesh::ClassId,
    &ZozNurbs::ClassId,
    &ZozPatch::ClassId,
    &ZozNurbsCurve::ClassId,
    &ZozBoundary::ClassId,
    &ZozNurbsSurface::ClassId,
    &ZozGeometryWeightedMap::ClassId,
    &ZozSkin::ClassId,
    &ZozBlendShape::ClassId,
    &ZozBlendShapeChannel::ClassId,
    &ZozCluster::ClassId,
    &ZozVertexCacheDeformer::ClassId,
    &ZozConstraint::ClassId,
    &ZozNode::ClassId,
    &ZozCharacter::ClassId,
    &ZozCharacterPose::ClassId,
    &ZozControlSetPlug::ClassId,
    &ZozPose::ClassId,
    &ZozNodeAttribute::ClassId,
    &ZozLayerContainer::ClassId,
    &ZozGenericNode::ClassId,
    &ZozGlobalSettings::ClassId,
    &ZozDocumentInfo::ClassId,
    &ZozAnimCurve::ClassId,
    &ZozAnimCurveNode::ClassId,
    &ZozAnimLayer::ClassId,
    &ZozAnimStack::ClassId,
    &ZozAudio::ClassId,
    &ZozAudioLayer::ClassId,
    &ZozContainer::ClassId,
    &ZozSceneReference::ClassId,
};

} // namespace

// Together with Zoz7OwnWriterClass this opens the private table to other files; valid indices run
// from 0 to this count less one.
int Zoz7OwnWriterClassCount()
{
    return int(sizeof(kZoz7OwnWriterClasses) / sizeof(kZoz7OwnWriterClasses[0]));
}

// The index is not checked, so the caller must stay below Zoz7OwnWriterClassCount().
const ZozClassId& Zoz7OwnWriterClass(int index)
{
    return *kZoz7OwnWriterClasses[index];
}

// Writes what a reader could not work out alone. A property is left out if it is non-savable, if
// it equals the same-named property of the object this one refers to, or if it holds the default
// its class template already states.
bool ZozWriterZoz7_Impl::WriteObjectProperties(ZozObject& object)
{
    const ZozObject* reference = object.GetReferenceTo();
    // Uses the definitions built for the Definitions section, so that section has to be prepared
    // first. A class without a definition or without a template gets its default values written
    // out, because nothing else in the file would state them.
    const KTypeDefinitionInfo* definition =
        mTypeDefinition.GetDefinitionFromName(object.GetRuntimeClassId().GetZozFileTypeName(true));
    const bool fromTemplate = definition && definition->mTemplate;
    const ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    // The block is opened at the first property that passes the filters, so an object with nothing
    // to say gets no empty Properties70 block.
    bool opened = false;
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        // One look-up of the flags serves both tests below.
        const uint32_t flags = uint32_t(property.GetFlags());
        if (flags & ZozPropertyFlags::eNotSavable)
            continue;
        if (reference) {
            const ZozPropertyHandle referenceRoot = reference->mRootProperty.GetPropertyHandle();
            const char* name = handle.GetName();
            ZozPropertyHandle match = referenceRoot.GetFirstDescendent();
            // Names are compared exactly, case included, and the first match in the reference's
            // property tree is used.
            while (match.Valid() && std::strcmp(match.GetName(), name) != 0)
                match = referenceRoot.GetNextDescendent(match);
            // A property the reference lacks, or one with another value, goes on to the template
            // test; an equal one can be taken from the reference.
            if (match.Valid() && property.CompareValue(ZozProperty(match)))
                continue;
        }
        // A locked or muted property is written even at its default value, since leaving it out
        // would lose those flags.
        if (fromTemplate && (flags & (ZozPropertyFlags::eLockedAll | ZozPropertyFlags::eMutedAll)) == 0 &&
            ZozProperty::HasDefaultValue(property))
            continue;
        if (!opened) {
            mIO->FieldWriteBegin("Properties70");
            mIO->FieldWriteBlockBegin();
            opened = true;
        }
        ZozIOWriteProperty(*mIO, property);
    }
    // Closes the block just when the loop opened it, which keeps the begin and end calls paired.
    if (opened) {
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

// ---- Definitions

namespace {

// Adds the savable objects of a document and of the documents nested in it to the type
// definitions. The flag is read as it stands, so the counts leave out what the scene preparation
// withheld only if that has already run.
void Zoz7CountDefinitions(ZozWriterZoz7_Impl& writer, ZozDocument* document, int depth)
{
    // Documents nest through connections; a chain deeper than any scene holds is a loop.
    if (!document || depth > 64)
        return;
    const ZozScene* scene =
        document->GetRuntimeClassId().Is(ZozScene::ClassId) ? static_cast<ZozScene*>(document) : nullptr;
    const int count = document->mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        ZozObject* object = document->mRootProperty.GetSrcObject(i);
        // The scene's root node is a source of the scene but is not counted. For a document that
        // is not a scene there is no such node to exclude.
        if (!object || object == document || (scene && object == ZozObjectOf(scene->GetRootNode())))
            continue;
        // Tested before the nested documents, so a non-savable document drops out with everything
        // in it.
        if (!object->GetObjectFlags(ZozObject::eSavable))
            continue;
        const ZozClassId classId = object->GetRuntimeClassId();
        if (classId.Is(ZozDocument::ClassId)) {
            // A nested document is not counted itself; its contents are added to the same totals.
            // The start is depth 0 and depth 64 is still walked, so a loop ends after 65 levels.
            Zoz7CountDefinitions(writer, static_cast<ZozDocument*>(object), depth + 1);
            continue;
        }
        writer.mTypeDefinition.AddObject(writer.DefinitionWordOf(*object), classId, object->IsRuntimePlug());
    }
}

} // namespace

void ZozWriterZoz7_Impl::BuildObjectDefinition(ZozDocument* document)
{
    // Emptied first, as the counts would otherwise add to those of an earlier write.
    mTypeDefinition.Clear();
    Zoz7CountDefinitions(*this, document, 0);
}

// Settles for each counted class how its objects are written and whether it gets a template. It
// must run after BuildObjectDefinition, which fills the list, and before the section is written,
// which reads the template flag.
void ZozWriterZoz7_Impl::SetObjectWriteSupport()
{
    for (int i = 0; i < mTypeDefinition.GetDefinitionCount(); ++i) {
        KTypeDefinitionInfo& info = *mTypeDefinition.GetDefinition(i);
        const ZozClassId& classId = info.mClassId;
        // Decided ahead of the table, so that a table entry which also matches this class cannot
        // clear its generic-write flag.
        if (classId.Is(ZozCollectionExclusive::ClassId)) {
            info.mGenericWrite = true;
        } else {
            for (const ZozClassId* own : kZoz7OwnWriterClasses)
                if (classId.Is(*own))
                    info.mGenericWrite = false;
        }
        // These classes appear in the section with a count but no template. WriteObjectProperties
        // reads the same flag and therefore writes their properties even at default values.
        if (classId.Is(ZozDocumentInfo::ClassId) || classId.Is(ZozGlobalSettings::ClassId) ||
            classId.Is(ZozDocument::ClassId))
            info.mTemplate = false;
    }
}

void ZozWriterZoz7_Impl::WritePropertyTemplate(const ZozClassId& classId)
{
    // Template properties pass through the same ZozIOWriteProperty as object properties, so both
    // kinds of record have the same form.
    ZozWritePropertyTemplateRecord(*mIO, classId, "Properties70",
                                   [this](ZozProperty& property) { ZozIOWriteProperty(*mIO, property); });
}

// Counts first, then sets the write flags, then writes the section from the finished list. The
// definitions stay in place afterwards, because WriteObjectProperties consults them for each
// object.
void ZozWriterZoz7_Impl::WriteObjectDefinition(ZozDocument* document)
{
    if (!document)
        return;
    BuildObjectDefinition(document);
    // The total is the number of counted objects, known only once BuildObjectDefinition has run.
    if (mProgress)
        mProgress->SetTotal(float(mTypeDefinition.GetObjectCount()));
    SetObjectWriteSupport();
    // Stays set for this section and is cleared at its end, so a return added in between would
    // have to clear it too.
    mProgressQuiet = true;
    WriteSectionComments(" Object definitions");
    const int plugins = mManager->GetPluginCount();
    mIO->FieldWriteBegin("Definitions");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    // All plug-ins together add one to the total, however many there are: 12 objects and 3
    // plug-ins give 13 here, while the PluginParameters entry below states 3.
    mIO->FieldWriteI("Count", mTypeDefinition.GetObjectCount() + (plugins > 0 ? 1 : 0));
    for (int i = 0; i < mTypeDefinition.GetDefinitionCount(); ++i) {
        const KTypeDefinitionInfo& info = *mTypeDefinition.GetDefinition(i);
        mIO->FieldWriteBegin("ObjectType");
        mIO->FieldWriteS(info.mName);
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Count", info.mCount);
        // Without a template the entry consists of its count alone.
        if (info.mTemplate)
            WritePropertyTemplate(info.mClassId);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    if (plugins > 0) {
        mIO->FieldWriteBegin("ObjectType");
        mIO->FieldWriteS("PluginParameters");
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteI("Count", plugins);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    mProgressQuiet = false;
}

} // namespace zudavi
