#pragma once
// The ZOZ 6 writer: a document (normally a scene) as a ZOZ 6.1 file, header version 6100, binary, ASCII or
// enciphered, for the targets "ZOZ201000" (the default), "ZOZ200900", "ZOZ200611" and the variant
// "ZOZ200900v7" (the same layout with "Properties70" blocks and class templates). The front end creates it
// for the three ZOZ 6 formats and drives it through the ZozWriter interface. The members live in the
// zozwriterzoz6*.cpp files by section.
//
// The password record the writer asks the record stream for is a scrambled copy of the text: it keeps a
// casual reader out and protects nothing.

#include <vector>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/ktypedefinition.h"
#include "zudavi/fileio/ktypewritereferences.h"
#include "zudavi/fileio/zozrecordstreamwriter.h"
#include "zudavi/fileio/zozturnedconstraintlinks.h"
#include "zudavi/objects/zozclassid.h"

namespace zudavi {

class ZozAnimLayer;
class ZozAnimStack;
class ZozBoundary;
class ZozCamera;
class ZozCameraStereo;
class ZozCameraSwitcher;
class ZozCharacter;
class ZozGeometry;
class ZozGeometryWeightedMap;
class ZozLayerContainer;
class ZozMesh;
class ZozNodeAttribute;
class ZozNull;
class ZozNurbs;
class ZozNurbsCurve;
class ZozNurbsSurface;
class ZozPatch;
class ZozShape;
class ZozSkeleton;
class ZozSubDiv;
class ZozTrimNurbsSurface;
class ZozDocumentInfo;
class ZozGlobalSettings;
class ZozLight;
class ZozNode;
class ZozProperty;
class ZozThumbnail;

// The definition list and the reference list are the ones the ZOZ 7 writer uses.
using Zoz6TypeDefinition = KTypeDefinition;
using Zoz6TypeDefinitionInfo = KTypeDefinitionInfo;
using Zoz6TypeWriteReferences = KTypeWriteReferences;

// The objects of nested documents moved into the written one for a write, with where each came from.
class Zoz6TypeObjectHierarchy
{
public:
    struct KTypeObjectHierarchyInfo
    {
        ZozObject* mObject;
        ZozDocument* mDocument;
        ZozString mNameBeforeMove;
        ZozString mRootPathName;
    };

    Zoz6TypeObjectHierarchy() = default;
    Zoz6TypeObjectHierarchy(const Zoz6TypeObjectHierarchy&) = delete;
    Zoz6TypeObjectHierarchy& operator=(const Zoz6TypeObjectHierarchy&) = delete;
    virtual ~Zoz6TypeObjectHierarchy() = default;

    void AddObject(ZozObject* object, ZozDocument* document, const char* nameBeforeMove, const char* rootPathName);
    int GetCount() const { return int(mEntries.size()); }
    ZozObject* GetObject(int index) const { return Valid(index) ? mEntries[size_t(index)].mObject : nullptr; }
    ZozDocument* GetObjectDocument(int index) const
    {
        return Valid(index) ? mEntries[size_t(index)].mDocument : nullptr;
    }
    const char* GetObjectOriginalName(int index) const
    {
        return Valid(index) ? mEntries[size_t(index)].mNameBeforeMove.Buffer() : "";
    }
    const char* GetObjectRootPathName(int index) const
    {
        return Valid(index) ? mEntries[size_t(index)].mRootPathName.Buffer() : "";
    }
    // Moves other's entries to the end; other is left empty. Nothing is appended past the int range.
    int AppendHierarchy(Zoz6TypeObjectHierarchy& other);
    void Clear() { mEntries.clear(); }

private:
    bool Valid(int index) const { return index >= 0 && size_t(index) < mEntries.size(); }
    std::vector<KTypeObjectHierarchyInfo> mEntries;
};

class ZozWriterZoz6 : public ZozRecordStreamWriter
{
public:
    enum EExportMode { eASCII = 0, eBINARY = 1, eENCRYPTED = 2 };

    // A property the preparation made not savable, by its own name.
    struct ModifiedPropertyInfo
    {
        ZozObject* mObject;
        ZozString mName;
    };

    ZozWriterZoz6(ZozManager& manager, ZozExporter& exporter, int writerId, ZozStatus& status);
    ~ZozWriterZoz6() override;

    void SetExportMode(EExportMode mode) { mExportMode = mode; }
    EExportMode GetExportMode() const { return mExportMode; }

    void GetWriteOptions() override {}
    bool Write(ZozDocument* document) override;
    bool PreprocessScene(ZozScene& scene) override;
    bool PostprocessScene(ZozScene& scene) override;
    void PluginWriteParameters(ZozObject& object) override;
    void SetProgressHandler(ZozProgress* progress) override { mProgress = progress; }
    // The sections; a non-null stream replaces the writer's own for the call and is left open.
    virtual bool Write(ZozDocument* document, ZozIO* stream);

    bool IsTemplateMode() const { return mTemplateMode; }
    bool IsProperties70Mode() const { return mProperties70Mode; }

    // ---- Document layout (zozwriterzoz6.cpp)
    bool WriteDescriptionSection(ZozDocument* document);
    bool WriteObjectProperties(ZozDocument* document, Zoz6TypeDefinition& definition);
    void WritePassword();
    bool WriteObjectConnections(ZozDocument* document);
    bool WriteObjectPropertiesAndFlags(ZozObject* object);
    // The object header record: kind, prefixed name, type name, and "ReferenceTo" with the reference name when
    // the object refers to a listed one. False for a null kind or an unlisted reference target.
    bool WriteObjectHeaderAndReferenceIfAny(ZozObject& object, const char* kind);
    bool WriteTakesAndAnimation(ZozDocument* document) { return WriteAnimation(document); }
    // One progress step with the object's name, outside the paused stretches.
    void ProgressUpdate(const ZozObject& object);

    // ---- Scene preparation (zozwriterzoz6prepare.cpp)
    // Hides (replace) or shows again the properties the target version cannot hold.
    void ReplaceUnsupportedProperties(ZozScene* scene, bool replace, int version);
    void StoreUnsupportedProperty(ZozObject* object, ZozProperty& property);
    // A name holding ":" and then one of the forty leaf roll names.
    static bool IsLeafRoll(const ZozString& name);
    void ConvertShapePropertyToOldStyle(ZozScene& scene);
    void ConvertShapePropertyToNewStyle(ZozScene& scene);

    // ---- Flattening, references and definitions (zozwriterzoz6definitions.cpp)
    void FlattenDocument(ZozDocument* document, Zoz6TypeObjectHierarchy& list, bool isRoot);
    void UnFlattenDocument(ZozDocument* document, Zoz6TypeObjectHierarchy& list);
    bool WriteReferenceSection(ZozDocument* document, Zoz6TypeWriteReferences& references);
    void BuildObjectDefinition(ZozDocument* document, Zoz6TypeDefinition& definition);
    void SetObjectWriteSupport(const Zoz6TypeDefinition& definition);
    void WriteObjectDefinition(ZozDocument* document, Zoz6TypeDefinition& definition);

    // ---- Global sections (zozwriterzoz6globals.cpp)
    void WriteGlobalLightSettings(ZozScene& scene);
    void WriteAmbientColor(ZozScene& scene);
    void WriteFogOption(ZozScene& scene);
    void WriteShadowPlane(ZozScene& scene);
    void WriteShadowPlaneSection(ZozScene& scene);
    void WriteGlobalTimeSettings(ZozScene& scene);
    void WriteGlobalCameraSettings(ZozScene& scene);
    void WriteGlobalSettings(ZozGlobalSettings& settings);
    void WriteSceneInfo(ZozDocumentInfo* info);
    bool WriteThumbnail(ZozThumbnail* thumbnail);
    bool WriteExtensionSection(ZozScene& scene, int mediaCount);
    bool WriteTimeWarps(ZozDocument* document, ZozAnimStack* stack);
    void WriteLayeredAnimation(ZozScene& scene);

    // ---- Property records (zozwriterzoz6properties.cpp)
    bool WriteObjectProperties(ZozObject* object);
    void WriteProperty(ZozProperty& property, bool nodeAttribute);
    void WritePropertyTemplate(ZozClassId classId, ZozDocument* document, bool& attributesWritten);
    static int FindString(const ZozString& text, const ZozArray<ZozString*>& list);

    // ---- Connections (zozwriterzoz6connections.cpp)
    bool WriteFieldConnection(ZozDocument* document, ZozObject* source, ZozObject* destination);
    bool WriteFieldConnection(ZozDocument* document, ZozObject* source, ZozProperty& destination);
    bool WriteFieldConnection(ZozDocument* document, ZozProperty& source, ZozObject* destination);
    bool WriteFieldConnection(ZozDocument* document, ZozProperty& source, ZozProperty& destination);
    bool WriteFieldConnection(ZozDocument* document, ZozObject* object, ZozDocument* objectDocument);
    void WriteObjectConnections(ZozDocument* document, ZozObject* object, bool unused);
    static ZozObject* GetObjectIndirection(ZozObject* object);

    // ---- Takes (zozwriterzoz6takes.cpp)
    bool WriteAnimation(ZozDocument* document);
    bool WriteAnimation(ZozDocument* document, ZozAnimLayer* layer);
    bool WriteFCurves(ZozObject& object, ZozAnimLayer* layer, const char* unused = nullptr, bool unused2 = false,
                      bool unused3 = false);

    // ---- Object records: one row per kind of the "Objects" section (zozwriterzoz6objects.cpp). Each body
    // writes what goes inside the object's block after its header; the family files hold them.
    using ObjectBody = bool (ZozWriterZoz6::*)(ZozObject& object);
    bool WriteModelBody(ZozObject& object);
    bool WriteNodeAttributeBody(ZozObject& object);
    bool WriteGeometryWeightedMapBody(ZozObject& object);
    bool WriteGenericNodeBody(ZozObject& object);
    bool WriteContainerBody(ZozObject& object);
    bool WritePoseBody(ZozObject& object);
    bool WriteSelectionNodeBody(ZozObject& object);
    bool WriteSelectionSetBody(ZozObject& object);
    bool WriteMaterialBody(ZozObject& object);
    bool WriteDeformerBody(ZozObject& object);
    bool WriteVideoBody(ZozObject& object);
    bool WriteTextureBody(ZozObject& object);
    bool WriteLayeredTextureBody(ZozObject& object);
    bool WriteCacheBody(ZozObject& object);
    bool WriteImplementationBody(ZozObject& object);
    bool WriteBindingTableBody(ZozObject& object);
    bool WriteBindingOperatorBody(ZozObject& object);
    bool WriteCollectionBody(ZozObject& object);
    bool WriteThumbnailBody(ZozObject& object);
    bool WriteDocumentBody(ZozObject& object);
    bool WriteCharacterPoseBody(ZozObject& object);
    bool WriteControlSetPlugBody(ZozObject& object);
    bool WriteConstraintBody(ZozObject& object);

    // ---- Model and node-attribute content (zozwriterzoz6nodes.cpp), into the record that is open
    bool WriteNodeParameters(ZozNode& node);
    bool WriteNodeAttribute(ZozNodeAttribute* attribute);
    bool WriteNodeType(ZozNode& node);
    bool WriteNull(ZozNull* null);
    bool WriteSkeleton(ZozSkeleton& skeleton);
    bool WriteCamera(ZozCamera& camera);
    bool WriteCameraStereo(ZozCameraStereo& stereo);
    bool WriteCameraSwitcher(ZozCameraSwitcher& switcher);
    bool WriteLight(ZozLight& light);
    bool WriteSubdiv(ZozSubDiv& subdiv);
    // Whether the attribute row gives this attribute a record of its own: not a shape, and either storable,
    // attached to no node, or a mesh of a subdivision node.
    static bool HasAttributeRecord(ZozObject& object);

    // ---- Mesh and common geometry records (zozwriterzoz6geometry.cpp)
    bool WriteMesh(ZozMesh& mesh);
    bool WriteGeometry(ZozGeometry& geometry);
    bool WriteGeometryWeightedMap(ZozGeometryWeightedMap& map);

    // ---- Curved geometry (zozwriterzoz6curved.cpp); false when the kind has nothing to write
    bool WriteNurb(ZozNurbs& nurbs);
    bool WriteNurbsSurface(ZozNurbsSurface& surface);
    bool WritePatch(ZozPatch& patch);
    bool WriteNurbsCurve(ZozNurbsCurve& curve);
    bool WriteTrimNurbsSurface(ZozTrimNurbsSurface& surface);
    bool WriteBoundary(ZozBoundary& boundary);

    // ---- Blend-shape targets inside their base's record (zozwriterzoz6shapes.cpp)
    bool WriteShape(ZozShape& shape, const ZozString& name, ZozGeometry& base);

    // ---- Layer elements and "Layer" blocks (zozwriterzoz6layerelements.cpp). Each kind numbers the elements
    // it writes from 0 without gaps and maps each element to its number for WriteLayers.
    bool WriteZozLayerElementNormals(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementBinormals(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementTangents(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementPolygonGroups(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementVertexColors(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementUVs(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementUVsChannel(ZozLayerContainer& container, int channel, ZozMultiMap& map);
    bool WriteZozLayerElementSmoothing(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementUserData(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementVisibility(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementEdgeCrease(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementVertexCrease(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementHole(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementMaterials(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementTextures(ZozLayerContainer& container, ZozMultiMap& map);
    bool WriteZozLayerElementTexturesChannel(ZozLayerContainer& container, int channel, ZozMultiMap& map);
    // The texture the i-th index points at, as its position among the node's texture sources; -1 when it is not
    // one of them or the index leads outside the element.
    int MapLayeredTextureIndexToConnectionIndex(ZozNode* node, void* textureElement, int i);
    bool WriteLayers(ZozLayerContainer& container, ZozMultiMap& map);

    // Shared object tests of the record writers.
    static bool IsNodeAttribute(const ZozObject* object);
    static bool IsStorableNodeAttribute(const ZozObject* object);
    static bool IsStorableObject(ZozObject* object);
    static bool IsNameUnique(ZozScene& scene, ZozObject* object);

    // The node whose attribute is written inside its "Model" record, else null.
    ZozNode* mCurrentNode = nullptr;

protected:
    int RecordFileVersion() override;
    int RecordExportMode() const override { return mExportMode; }

private:
    struct ObjectRow;
    // The legacy angle properties a light got for the write: only those made here go again.
    struct LightChange
    {
        ZozLight* mLight;
        bool mHotSpotMade;
        bool mConeAngleMade;
    };
    using TurnedLink = ZozTurnedConstraintLink;
    // A blend-shape weight property a geometry got for the write.
    struct ShapeProperty
    {
        ZozObject* mGeometry;
        ZozString mName;
    };

    bool Setting(const char* path, bool defaultValue) const;
    // The driver's status check: an error after a section becomes "Out of disk space".
    bool SectionFailed();
    // The "Objects" loop of one row over the document's objects of its class; sources holds the document's
    // objects in connection order, read once for all the rows.
    void WriteObjectRow(ZozDocument* document, const ObjectRow& row, ZozArray<ZozObject*>& sources);
    void WriteObjectRecord(ZozObject& object, const char* kind, ObjectBody body);
    void ForgetPreparation();
    // Restores the savable flag the preparation cleared.
    void ClearSavable(ZozObject* object);

    ZozScene* mScene = nullptr;
    // The stream sections go to: the own one, or the one a Write call lends.
    ZozIO* mStream = nullptr;
    ZozExporter* mExporter;
    ZozOwned<Zoz6TypeObjectHierarchy> mFlattened;
    ZozOwned<Zoz6TypeWriteReferences> mReferences;
    bool mTemplateMode = false;
    bool mProperties70Mode = false;
    EExportMode mExportMode = eBINARY;
    // Time-warp key to the legacy node written for it; the nodes are the writer's.
    ZozMultiMap mTimeWarps{20};
    ZozArray<ModifiedPropertyInfo*> mModifiedProperties;
    ZozProgress* mProgress = nullptr;
    bool mProgressPaused = true;
    // Objects the "Objects" section has written, so that a class two rows reach is written once.
    ZozSet<const ZozObject*> mWritten;

    // What the preparation changed, for the restoration: the writer's own, not the process's.
    ZozArray<ZozLight*> mAreaLights;
    struct SavedFlags
    {
        ZozObject* mObject;
        unsigned int mFlags;
    };
    std::vector<SavedFlags> mAnimObjectsFlags;
    std::vector<ZozObject*> mSavableCleared;
    std::vector<LightChange> mLightChanges;
    std::vector<TurnedLink> mTurnedLinks;
    std::vector<ShapeProperty> mShapeProperties;
    std::vector<ZozCharacter*> mLegacyCharacters;
    bool mPrepared = false;
};

// Whether some property of the object has a curve node on the layer with a keyed curve.
bool HasSomeFCurves(ZozObject* object, ZozAnimLayer* layer);

// The registry's constructor of the writer, for the plug-in registry's services; null for a bad mode.
ZozWriter* ZozCreateWriterZoz6(ZozManager& manager, ZozExporter& exporter, int exportMode, int pluginId,
                               ZozStatus& status);

} // namespace zudavi
