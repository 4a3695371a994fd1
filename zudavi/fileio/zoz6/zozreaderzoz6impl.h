#pragma once
// The state every record reader of the ZOZ 6 format shares for one reader: the open record stream, the manager
// and importer, the status, the object map that ties the full names of the file to the objects read, the node
// set, the class templates, the take infos and the read's flags. Record readers get it by reference; the body
// readers of each object family live in the family's own file.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/classtemplatemap.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6objectmap.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6typenames.h"
#include "zudavi/fileio/zozimportsettingsview.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zozobjectrows.h"
#include "zudavi/fileio/zozpropertynameindex.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozsystemunit.h"
#include "zudavi/scenegraph/zozaxissystem.h"

namespace zudavi {

class ZozIO;
class ZozManager;
class ZozImporter;
class ZozReader;
class ZozStatus;
class ZozObject;
class ZozDocument;
class ZozDocumentInfo;
class ZozGlobalSettings;
class ZozGlobalCameraSettings;
class ZozScene;
class ZozNode;
class ZozNodeAttribute;
class ZozThumbnail;
class ZozTakeInfo;
class ZozIOSettings;
class ZozProgress;
class ZozStatisticsZoz;
class KTypeReadReferences;
class ZozSceneCheckUtility;
class ZozMesh;
class ZozSubDiv;
class ZozNurbs;
class ZozNurbsSurface;
class ZozPatch;
class ZozNurbsCurve;
class ZozTrimNurbsSurface;
class ZozBoundary;
class ZozGeometry;
class ZozShape;
class ZozGeometryWeightedMap;
class ZozSurfaceMaterial;
class ZozFileTexture;
class ZozTexture;
class ZozVideo;
class ZozLayeredTexture;
class ZozSkin;
class ZozCluster;
class ZozVertexCacheDeformer;
class ZozCache;
class ZozPose;
class ZozCharacterPose;
class ZozCharacter;
class ZozConstraint;
class ZozContainer;
class ZozGenericNode;
class ZozImplementation;
class ZozBindingTable;
class ZozBindingOperator;
class ZozSelectionNode;
class ZozSelectionSet;
class ZozCollection;
class ZozNull;
class ZozMarker;
class ZozLight;
class ZozCamera;
class ZozCameraStereo;
class ZozCameraSwitcher;

class ZozReaderZoz6_Impl : public ZozImportSettingsView
{
public:
    ZozReaderZoz6_Impl(ZozManager& manager, ZozImporter* importer, ZozReader* reader, ZozStatus& status);
    ZozReaderZoz6_Impl(const ZozReaderZoz6_Impl&) = delete;
    ZozReaderZoz6_Impl& operator=(const ZozReaderZoz6_Impl&) = delete;
    ~ZozReaderZoz6_Impl();

    // "RelaxedZozCheck" as the settings hold it now.
    bool IsRelaxed() const;
    ZozIOReadContext RecordContext() const;

    // Property blocks (zozreaderzoz6properties.cpp): "Properties70" or "Properties60" of the entered record;
    // false without either. Rows flagged "N" are skipped unless attributeRows holds.
    bool ReadProperties(ZozObject& object, bool attributeRows);
    // One progress step with the object's name while the object section is read, then the block.
    bool ReadPropertiesAndFlags(ZozObject& object, bool attributeRows = true);

    // The object map: the first object of a full name wins.
    void MapObject(const ZozString& fullName, ZozObject* object);
    ZozObject* FindMapped(const char* fullName) const;
    void UnmapObject(const char* fullName);
    // The object a "ReferenceTo" name stands for: external entries give their object, internal ones the
    // object read under the entry's name; null otherwise.
    ZozObject* ResolveReference(const char* referenceName, KTypeReadReferences& references) const;

    // Sections (zozreaderzoz6definitions.cpp).
    bool ReadReferenceSection(ZozDocument* document, KTypeReadReferences& references);
    bool ReadDefinitionSection(ZozStringList& types);
    void ReadDefinitionSectionForStats();
    // Header and global sections (zozreaderzoz6globals.cpp).
    bool ReadOptionsInExtensionSection(int& sectionIndex);
    void ReadOptionsInMainSection();
    bool WriteOptionsInExtensionSection(bool overwriteLastExtensionSection);
    void ReadTakeOptions();
    ZozDocumentInfo* ReadSceneInfo();
    ZozDocumentInfo* ReadSceneInfo(const ZozString& type);
    ZozThumbnail* ReadThumbnail();
    void ReadGlobalSettings(ZozGlobalSettings& settings);
    void ReadGlobalSettingsInMainSection();
    void ReadVersion5(ZozScene& scene);
    void ReadAmbientColor(ZozScene& scene);
    void ReadFogOption(ZozScene& scene);
    void ReadShadowPlane(ZozScene& scene);
    void ReadGlobalTimeSettings(ZozScene& scene);
    void ReadGlobalCameraSettings(ZozScene& scene);
    static ZozString ConvertCameraName(const ZozString& name);
    bool ReadMedia(ZozDocument* document);
    // Connections and fix-ups (zozreaderzoz6connections.cpp).
    bool ReadConnectionSection(ZozDocument* document);
    void ReadCameraSwitcher(ZozScene& scene);
    void RunSceneFixUps(ZozScene& scene);
    void TakeProducerCamerasAndSwitcher(ZozScene& scene);
    bool NoReadNodeHoldsCamera(const ZozGlobalCameraSettings& cameras) const;
    void DropHeldSwitcherNode(ZozNode& held, ZozArray<int>& producers, int& walk);
    void ConvertShapeDeformProperty(ZozScene& scene);
    // Takes into the scene, driver side (zozreaderzoz6.cpp).
    bool ReadDocumentAnimation(ZozDocument* document);

    // Objects (zozreaderzoz6objects.cpp).
    bool ReadObjectSection(ZozDocument* document, const ZozStringList& types, KTypeReadReferences& references);
    bool ReadObject(ZozDocument* document, const ZozString& type, ZozString& subtype, const ZozString& name,
                    const ZozString& fullName, ZozObject* reference, KTypeReadReferences& references);
    // The class for a record no row of its own takes, derived from base; past the per-read limit of new
    // runtime classes, base itself.
    ZozClassId RuntimeClass(const ZozClassId& base, const char* type, const char* subtype);
    // The object section's dispatch: one row per record kind, first match wins; the key a record's object is
    // registered under is its full name.
    using ObjectRow = ZozObjectRow<ZozReaderZoz6_Impl>;
    using ObjectRecord = ZozObjectRecord<const ZozString&>;
    // Registered under its full name and connected below the document; nothing for null.
    void KeepObject(const ObjectRecord& record, ZozObject* object);
    // As KeepObject, but a geometry of a scene joins it as the scene's geometry.
    void KeepRowObject(const ObjectRecord& record, ZozObject* object);
    // The records whose objects are made otherwise than by a row; false for any other record.
    bool ReadSpecialObject(const ObjectRecord& record, KTypeReadReferences& references);
    void ReadPoseObject(const ObjectRecord& record, ZozScene& scene);
    void ReadConstraintObject(const ObjectRecord& record, ZozScene& scene);
    // A row's object made, read and kept; a record no row takes goes to ReadRuntimeObject with base.
    void ReadTypedObject(const ObjectRecord& record, const ObjectRow& row);
    void ReadRuntimeObject(const ObjectRecord& record, const ZozClassId& base);

    // Nodes and attributes (zozreaderzoz6nodes.cpp).
    bool ReadNode(ZozNode& node, const ZozString& subtype, KTypeReadReferences& references);
    void ReadNodeShading(ZozNode& node);
    void ReadNodeCullingType(ZozNode& node);
    void ReadNodeTarget(ZozNode& node);
    bool ReadNodeAttribute(ZozNode& node, const ZozString& subtype, bool& attributeRead,
                           KTypeReadReferences& references);
    ZozNodeAttribute* ReadNodeAttribute(const ZozString& subtype, const ZozString& name, const ZozString& fullName,
                                        ZozObject* reference);
    bool ReadNull(ZozNull& null);
    bool ReadMarker(ZozMarker& marker);
    bool ReadLight(ZozLight& light);
    bool ReadCamera(ZozCamera& camera);
    bool ReadCameraStereo(ZozCameraStereo& stereo);
    bool ReadCameraStereoPrecomp(ZozCameraStereo& stereo);
    bool ReadCameraSwitcher(ZozCameraSwitcher& switcher);

    // Body readers of the object families, each in its family's file. False destroys what the caller made.
    // Geometry (zozreaderzoz6geometry.cpp); in a "Model" block mModelNode is the node being read.
    bool ReadMesh(ZozMesh& mesh);
    bool ReadSubdiv(ZozSubDiv& subdiv);
    bool ReadNurb(ZozNurbs& nurbs);
    bool ReadNurbsSurface(ZozNurbsSurface& surface);
    bool ReadPatch(ZozPatch& patch);
    bool ReadNurbsCurve(ZozNurbsCurve& curve);
    bool ReadTrimNurbsSurface(ZozTrimNurbsSurface& surface);
    bool ReadBoundary(ZozBoundary& boundary);
    // Parts of a geometry's block (zozreaderzoz6mesh.cpp, zozreaderzoz6shapes.cpp): the mesh records, the layer
    // elements with their "Layer" records, legacy "Link" influences and "Shape" targets. Index values are checked
    // against what they index in every mode, counts only in a strict read.
    bool ReadMeshSmoothness(ZozMesh& mesh);
    bool ReadMeshVertices(ZozMesh& mesh);
    // False when a corner names a point outside the mesh.
    bool ReadMeshPolygonIndex(ZozMesh& mesh);
    // False when an edge names a corner outside the mesh.
    bool ReadMeshEdges(ZozMesh& mesh);
    bool ReadLayerElements(ZozGeometry& geometry);
    bool ReadGeometryLinks(ZozGeometry& geometry);
    bool ReadLink(ZozCluster& cluster);
    // False only when an object could not be made.
    bool ReadGeometryShapes(ZozGeometry& geometry);
    bool ReadShape(ZozShape& shape, ZozGeometry& geometry);
    // The type word at the record's cursor, without regard to case; 4 (linear) for any other word.
    int ReadPatchType(ZozPatch& patch);
    bool ReadGeometryWeightedMap(ZozGeometryWeightedMap& map);
    // Materials, textures and media (zozreaderzoz6materials.cpp). The material reader makes its object.
    ZozSurfaceMaterial* ReadSurfaceMaterial(const char* name, const char* subtype, ZozSurfaceMaterial* reference);
    bool ReadFileTexture(ZozFileTexture& texture);
    bool ReadThumbnail(ZozThumbnail& thumbnail);
    bool ReadVideo(ZozVideo& video);
    bool ReadLayeredTexture(ZozLayeredTexture& texture);
    // A clean-up for any scene handed to the reader (the read itself does not run it): of each group of equal
    // textures the first stays, the others are destroyed and unmapped, and every texture element of the scene's
    // geometries that pointed at one of them points at the one kept.
    void RemoveDuplicateTextures(ZozScene& scene);
    // One channel of one geometry: items of removed[i] become kept[i]; elements by index are left alone.
    static void ReplaceTextures(const ZozArray<ZozTexture*>& removed, const ZozArray<ZozTexture*>& kept,
                                ZozGeometry* geometry, int channel);
    // Materials have no such clean-up.
    void RemoveDuplicateMaterials(ZozScene& scene);
    // Deformers, poses, characters and constraints (zozreaderzoz6deformers.cpp).
    bool ReadSkin(ZozSkin& skin);
    bool ReadCluster(ZozCluster& cluster);
    bool ReadVertexCacheDeformer(ZozVertexCacheDeformer& deformer);
    bool ReadCache(ZozCache& cache);
    bool ReadPose(ZozScene& scene, ZozPose& pose, bool isBindPose);
    bool ReadCharacterPose(ZozCharacterPose& pose);
    bool ReadCharacter(ZozCharacter& character);
    bool ReadConstraint(ZozConstraint& constraint);
    // Containers, bindings, selections, collections and documents (zozreaderzoz6containers.cpp).
    bool ReadContainer(ZozContainer& container);
    bool ReadGenericNode(ZozGenericNode& node);
    bool ReadImplementation(ZozImplementation& implementation);
    bool ReadBindingTable(ZozBindingTable& table);
    bool ReadBindingOperator(ZozBindingOperator& binding);
    bool ReadSelectionNode(ZozSelectionNode& node);
    bool ReadSelectionSet(ZozSelectionSet& set);
    bool ReadCollection(ZozCollection& collection);
    bool ReadDocument(ZozDocument& document);
    // Takes (zozreaderzoz6takes.cpp): the entered "Take" block into the scene.
    bool ReadTakeAnimation(ZozScene& scene, ZozTakeInfo& take);

    // Every field is the readers' shared state. The stream read through is the reader's own (which the reader
    // owns) or one lent for an embedded scene while that read runs; never released here.
    ZozIO* mIO = nullptr;
    ZozManager& mManager;
    ZozImporter* mImporter;
    ZozReader* mReader;
    ZozStatus& mStatus;
    ZozProgress* mProgress = nullptr;
    // Every node of a "Model" record, in file order.
    ZozArray<ZozNode*> mNodeSet;
    // A node of this read carries the mark of an old record (ReadNode): only such nodes can need the inherit fix.
    bool mInheritTypeMarked = false;
    Zoz6ObjectMap mObjectMap;
    ClassTemplateMap mTemplateMap;
    // Finds the rows of property blocks on objects and their attributes.
    ZozPropertyNameIndex mRowNames;
    // The data types of the rows' type words and labels.
    Zoz6TypeNames mTypeNames;
    ZozArray<ZozTakeInfo*> mTakeInfos;
    ZozDocumentInfo* mSceneInfo = nullptr;
    ZozOwned<ZozStatisticsZoz> mStatistics;
    ZozOwned<ZozSceneCheckUtility> mSceneCheck;
    // The scene being read, null for other documents.
    ZozScene* mScene = nullptr;
    // The node whose "Model" block is being read, null elsewhere.
    ZozNode* mModelNode = nullptr;
    // Facts of the header peek.
    bool mParseGlobalSettings = false;
    bool mParseStatistics = true;
    ZozAxisSystem mAxisSystem = ZozAxisSystem::VomadiYUp;
    ZozSystemUnit mSystemUnit = ZozSystemUnit::cm;
    int mTimeMode = 0;
    // False only while the object section is read.
    bool mOutsideObjectSection = true;
    bool mStrict = true;
    // A path-opened file's own path, for take files; empty for streams and file objects.
    ZozString mOpenedPath;
    // The last camera read: position, up vector, look-at point.
    ZozVector4 mLastCameraPosition;
    ZozVector4 mLastCameraUp;
    ZozVector4 mLastCameraLookAt;
    // Runtime classes this read registered; a file cannot make the manager's class list grow without end.
    int mNewRuntimeClasses = 0;
};

} // namespace zudavi
