#pragma once
// The state every record writer of a ZOZ 7 write shares, and the record writers themselves: the write
// sequence's header, the object section, property blocks, definitions, connections, nodes and attributes,
// takes, settings, documents and animation records. Members live in the zozwriterzoz7*.cpp files by section.

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/ktypedefinition.h"
#include "zudavi/fileio/ktypewritereferences.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozreferencedepth.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/utilities/zozembeddedfilesaccumulator.h"

namespace zudavi {

class ZozIO;
class ZozManager;
class ZozStatus;
class ZozExporter;
class ZozIOSettings;
class ZozProgress;
class ZozObject;
class ZozDocument;
class ZozDocumentInfo;
class ZozScene;
class ZozNode;
class ZozGenericNode;
class ZozNodeAttribute;
class ZozNull;
class ZozCamera;
class ZozCameraStereo;
class ZozCameraSwitcher;
class ZozLight;
class ZozSkeleton;
class ZozGlobalSettings;
class ZozThumbnail;
class ZozAnimStack;
class ZozAnimLayer;
class ZozAudioLayer;
class ZozAnimCurveNode;
class ZozAnimCurve;
class ZozSkin;
class ZozCluster;
class ZozVertexCacheDeformer;
class ZozBlendShape;
class ZozBlendShapeChannel;
class ZozMesh;
class ZozGeometryWeightedMap;
class ZozGeometry;
class ZozVector4;
class ZozSurfaceMaterial;
class ZozFileTexture;
class ZozLayeredTexture;
class ZozProceduralTexture;
class ZozAMatrix;
class ZozShape;
class ZozPose;
class ZozCharacterPose;
class ZozSelectionNode;
class ZozSelectionSet;
class ZozConstraint;
class ZozCharacter;
class ZozCharacterLink;
class ZozCache;
class ZozImplementation;
class ZozBindingTable;
class ZozBindingOperator;
class ZozBindingTableBase;
class ZozCollection;
class ZozSceneReference;
class ZozVideo;
class ZozAudio;
class ZozContainer;

class ZozWriterZoz7_Impl
{
public:
    ZozWriterZoz7_Impl(ZozManager& manager, ZozExporter& exporter, ZozWriter& writer, ZozStatus& status);
    ZozWriterZoz7_Impl(const ZozWriterZoz7_Impl&) = delete;
    ZozWriterZoz7_Impl& operator=(const ZozWriterZoz7_Impl&) = delete;
    ~ZozWriterZoz7_Impl();

    // ---- Shared helpers
    bool Setting(const char* path, bool defaultValue) const;
    // The writer's export version string as ZozFileVersionStrToInt gives it.
    int ExportVersion() const;
    // Ids unique within the file: 0 for the written scene's root node, else 1, 2, ... in order of first use,
    // so identical scenes give identical files.
    long long GetObjectId(const ZozObject* object) const;
    // Every write counts its ids afresh.
    void ResetObjectIds();
    // Whether the file holds a record the object's id names: its header, its "Document" record, or the written
    // scene's root node. A connection to anything else would name an id that no record declares.
    bool HasRecord(const ZozObject* object) const;
    // The id of an object whose record is being written, which HasRecord answers true for from then on.
    long long RecordObject(const ZozObject* object) const;
    // The document of an object: the one its header named when it has one (the look-up walks the object's
    // connections, and the connections section asks again for every source), else looked up.
    void NoteDocument(const ZozObject& object, const ZozDocument* document) const;
    const ZozDocument* DocumentOf(const ZozObject& object) const;
    // One progress step with the name unless quiet, then the progress's cancel request into the latch.
    void ProgressStep(const char* name);
    // The four comment lines ahead of a top-level section of a text file.
    void WriteSectionComments(const char* title);
    bool IsCancelled() const { return mCancelled; }

    // ---- Write sequence
    void SetCompressionOptions();
    bool WriteZozHeader(ZozDocument* document);

    // ---- Object section
    void WriteObjectProperties(ZozDocument* document);
    bool WriteObjectHeaderAndReferenceIfAny(const ZozObject& object, const char* typeName,
                                            const char* subTypeName) const;
    bool WriteObjectHeaderAndReferenceIfAny(const ZozObject& object, const char* typeName) const;
    bool WriteObjectPropertiesAndFlags(ZozObject& object);
    template <class T> bool WriteZozObjects(ZozDocument* document, T* typed);
    bool WriteGenericObjects(ZozDocument* document);
    // The word the definitions count an object under: "Character" for characters with the Character setting.
    const char* DefinitionWordOf(const ZozObject& object) const;

    // ---- Property blocks, definitions, connections
    bool WriteObjectProperties(ZozObject& object);
    void BuildObjectDefinition(ZozDocument* document);
    void SetObjectWriteSupport();
    void WriteObjectDefinition(ZozDocument* document);
    void WritePropertyTemplate(const ZozClassId& classId);
    void WriteObjectConnections(ZozDocument* document);
    // withAttributes: the Model setting; without it a node's attribute connections are left out.
    void WriteObjectConnections(ZozDocument* document, ZozObject* object, bool withAttributes);
    bool WriteFieldConnection(ZozDocument* document, ZozDocument* childDocument);
    bool WriteFieldConnection(ZozDocument* document, ZozObject* source, ZozObject* destination);
    bool WriteFieldConnection(ZozDocument* document, ZozObject* source, ZozProperty& destination);
    bool WriteFieldConnection(ZozDocument* document, ZozProperty& source, ZozObject* destination);
    bool WriteFieldConnection(ZozDocument* document, ZozProperty& source, ZozProperty& destination);
    bool WriteFieldConnectionToDocument(ZozDocument* document, ZozObject* object, ZozDocument* destination);
    void WriteCommentsForConnections(const char* source, const char* destination);
    void CollectDocumentHiearchy(ZozArray<ZozDocument*>& documents, ZozDocument* document);

    // ---- Nodes and node attributes
    bool WriteZozObject(ZozNode& node);
    bool WriteNodeParameters(ZozNode& node);
    bool WriteNodeVersion(ZozNode& node);
    bool WriteNodeProperties(ZozNode& node);
    bool WriteNodeShading(ZozNode& node);
    bool WriteNodeCullingType(ZozNode& node);
    bool WriteNodes(ZozScene* scene, bool all);
    bool WriteZozObject(ZozGenericNode& node);
    bool WriteZozObject(ZozNodeAttribute& attribute);
    bool WriteNodeAttribute(ZozNodeAttribute* attribute);
    bool WriteNull(ZozNull* null);
    bool WriteMarker(ZozNode& node);
    bool WriteNodeType(ZozNode& node);
    bool WriteCamera(ZozCamera& camera);
    bool WriteCameraStereo(ZozCameraStereo& camera);
    bool WriteCameraSwitcher(ZozCameraSwitcher& switcher);
    bool WriteLight(ZozLight& light);
    bool WriteSkeleton(ZozSkeleton& skeleton);
    bool WriteSkeletonRoot(ZozSkeleton& skeleton);
    bool WriteSkeletonLimb(ZozSkeleton& skeleton);
    bool WriteSkeletonLimbNode(ZozSkeleton& skeleton);
    bool WriteSkeletonEffector(ZozSkeleton& skeleton);

    // ---- Deformers
    bool WriteZozObject(ZozSkin& skin);
    bool WriteZozObject(ZozCluster& cluster);
    bool WriteZozObject(ZozVertexCacheDeformer& deformer);
    bool WriteZozObject(ZozBlendShape& blendShape);
    bool WriteZozObject(ZozBlendShapeChannel& channel);
    // Skins, clusters, vertex-cache deformers, blend shapes and channels, in that order; true.
    bool WriteDeformers(ZozDocument* document);

    // ---- Materials and textures
    bool WriteZozObject(ZozSurfaceMaterial& material);
    bool WriteZozObject(ZozFileTexture& texture);
    bool WriteZozObject(ZozLayeredTexture& texture);
    bool WriteZozObject(ZozProceduralTexture& texture);
    // ---- Shapes (zozwriterzoz7shapes.cpp): false without a base geometry
    bool WriteShape(ZozShape& shape);
    // version 201100: a "Shape" record inside the base's record; any other: the object record's body.
    bool WriteLegacyShape(ZozGeometry& base, ZozShape& shape, int version);
    bool WriteExtendedShape(ZozGeometry& base, ZozShape& shape);
    // The points that differ from the base's, ascending; none when the counts differ. True when not empty.
    bool FindShapeValidIndices(ZozGeometry& base, ZozShape& shape, ZozArray<int>& indices);
    bool WriteShapeControlPoints(ZozGeometry& base, ZozShape& shape, const ZozArray<int>& indices, bool absolute);
    bool WriteShapeLegacyAttributes(ZozGeometry& base, ZozShape& shape, const ZozArray<int>& indices);
    // The sparse layer elements of a mesh's shape; true when "Layer" records were written.
    bool WriteShapeAttributes(ZozGeometry& base, ZozShape& shape);

    // ---- Poses and selections (zozwriterzoz7poses.cpp)
    bool WriteZozObject(ZozPose& pose);
    bool WritePose(ZozPose& pose);
    // One record per character pose of the scene; false when it has none.
    bool WriteCharacterPose(ZozScene& scene);
    bool WriteCharacterPose(ZozCharacterPose& pose, ZozScene& scene);
    bool WriteCharacterPoseNodeRecursive(ZozNode* node, ZozNode* parent);
    bool WriteSelectionNode(ZozScene& scene);
    bool WriteSelectionNode(ZozSelectionNode& node);
    bool WriteSelectionSet(ZozScene& scene);
    bool WriteSelectionSet(ZozSelectionSet& set);

    // ---- Constraints, characters and control-set plugs (zozwriterzoz7characters.cpp)
    // Every savable constraint of the scene: characters with the Character setting, the others with the
    // Constraint setting. True.
    bool WriteConstraints(ZozScene& scene);
    bool WriteConstraint(ZozConstraint& constraint, ZozScene& scene);
    // The characterization; only links whose node belongs to scene, or that have a template name, are written.
    bool WriteCharacter(ZozCharacter& character, ZozScene& scene);
    bool WriteCharacterLinkGroup(ZozCharacter& character, int group, ZozScene& scene);
    bool WriteCharacterLink(ZozCharacter& character, int slot, ZozScene& scene);
    bool WriteCharacterLinkRotationSpace(ZozCharacterLink& link);
    // One "ControlSetPlug" record per plug of the scene. True.
    bool WriteControlSetPlug(ZozScene& scene);

    // ---- Caches, implementations, bindings, collections and documents (zozwriterzoz7bindings.cpp): the whole
    // record; false, with nothing written, when the header cannot be written.
    bool WriteZozObject(ZozCache& cache);
    bool WriteZozObject(ZozImplementation& implementation);
    bool WriteZozObject(ZozBindingTable& table);
    bool WriteZozObject(ZozBindingOperator& op);
    bool WriteCollection(ZozCollection& collection);
    bool WriteDocument(ZozDocument& document);
    // Every source object of the document whose class is exactly ZozCollection, savable or not. True.
    bool WriteCollections(ZozDocument* document);
    // Implementations, binding tables and binding operators, in that order (zozwriterzoz7objects.cpp). True.
    bool WriteBindingObjects(ZozDocument* document);
    // Every ZozDocument source object of the document. True.
    bool WriteDocuments(ZozDocument* document);

    // ---- Takes, settings, password, documents, thumbnails, animation
    void WriteTakes(ZozDocument* document);
    void WriteGlobalSettings(ZozGlobalSettings& settings);
    bool WriteGlobalSettings(ZozDocument* document);
    void WritePassword();
    bool WriteDocumentsSection(ZozDocument* document);
    bool WriteDocumentDescription(ZozDocument* document, bool withInfo);
    void WriteDocumentInfo(ZozDocumentInfo* info);
    bool WriteThumbnail(ZozThumbnail* thumbnail);
    bool WriteZozObject(ZozThumbnail& thumbnail);
    bool WriteAnimObjects(ZozDocument* document);
    bool WriteZozObject(ZozAnimStack& stack);
    bool WriteZozObject(ZozAnimLayer& layer);
    bool WriteZozObject(ZozAudioLayer& layer);
    bool WriteZozObject(ZozAnimCurveNode& curveNode);
    bool WriteZozObject(ZozAnimCurve& curve);

    // ---- References, scene references and the collapse of external objects
    // (zozwriterzoz7referencesection.cpp)
    // Fills the reference list; false with status 1 "out of disk space" when the stream failed.
    bool WriteReferenceSection(ZozDocument* document, KTypeWriteReferences& references);
    bool WriteZozObject(ZozSceneReference& reference);
    // "Externals" inside the document; null when there is one already or it cannot be made.
    ZozDocument* CreateCollapseDocument(ZozDocument* document);
    // The collapse the write sequence runs: "Externals" goes again when nothing moved.
    bool CollapseExternalObjects(ZozDocument* document);
    bool CollapseExternalObjectsImpl(ZozDocument* document);
    // The mirror of an origin document below "Externals", nested like the origin; null for a null origin.
    ZozDocument* GetOrCreateCollapedDocument(ZozDocument* origin);
    void CollapseExternalObject(ZozObject* object, ZozDocument* mirror);
    bool CollapseExternalImplementations(ZozDocument* document);
    // Every moved object back in its document, the mirrors and "Externals" destroyed; safe to call twice.
    void RemoveCollapsedExternalObjects();

    // ---- Media and embedded files (zozwriterzoz7media.cpp)
    bool WriteVideos(ZozDocument* document);
    bool WriteVideo(ZozVideo& video, ZozString& fileName, bool embed);
    bool WriteZozObject(ZozAudio& audio);
    bool WriteZozObject(ZozContainer& container);
    // The "Embedding" section; nothing calls it in the write sequence.
    bool WriteEmbeddedFiles(ZozDocument* document);
    static void GetEmbeddedPropertyFilter(const ZozProperty& property, ZozSet<ZozString>& names);
    static ZozString GetEmbeddedRelativeFilePath(const ZozString& storedUrl, const ZozString& mediaFolder,
                                                 const ZozString& absolutePath);
    static ZozString MakeRelativePathUnique(const ZozString& name,
                                            const ZozSet<ZozString, ZozStringCompareNoCase>& used);
    bool WriteFileAsBlob(const ZozString& path);
    void WriteFileConsumers(const ZozMap<ZozObject*, ZozEmbeddedFilesAccumulator::PropertyUrlIndexSet>& consumers);
    // Relative to the written file; a stream keeps own.
    ZozString WrittenRelativeName(const ZozString& fileName, const ZozString& own);
    // Without a callback, a file that neither name leads to (or that no record can hold) is reported as a
    // missing embedded medium.
    bool MediaFileIsMissing(const ZozString& fileName, const ZozString& relativeName);
    // "Content" with the file's bytes; false, and nothing written, for a missing file.
    bool WriteEmbeddedContent(const ZozString& fileName, const ZozString& relativeName, const ZozClassId& dataHint);

    // ---- Geometry bodies (the layer elements and "Layer" records: zudavi/fileio/zoziolayerelements.h)
    bool WriteMesh(ZozMesh& mesh);
    bool WriteMeshSmoothness(ZozMesh& mesh);
    bool WriteMeshVertices(ZozMesh& mesh);
    bool WriteMeshPolyVertexIndex(ZozMesh& mesh);
    bool WriteMeshEdges(ZozMesh& mesh);
    // Weighted maps (zozwriterzoz7weightedmap.cpp): one record body, and every map of the document.
    void WriteGeometryWeightedMap(ZozGeometryWeightedMap& map);
    void WriteAllGeometryWeightedMaps(ZozDocument* document);
    // The tail every geometry writer ends with: "GeometryVersion", the layer elements and the layers.
    bool WriteGeometry(ZozGeometry& geometry);
    // One float64 array record of the points, transformed by a pivot that is not the identity; with weight the
    // fourth component follows each point untransformed.
    void WriteControlPoints(const char* name, int count, const ZozVector4* points, const ZozAMatrix& pivot,
                            bool withWeight);

    // ---- State
    // The stream being written: the own one, or the one a Write call lends.
    ZozIO* mIO = nullptr;
    ZozManager* mManager;
    ZozStatus* mStatus;
    ZozExporter* mExporter;
    ZozWriter* mWriter;
    ZozOwned<KTypeWriteReferences> mReferences;
    ZozWriterZoz7::EExportMode mExportMode = ZozWriterZoz7::eBINARY;
    ZozIOSettings* mIOSettings = nullptr;
    ZozDocument* mExternalsDocument = nullptr;
    KTypeDefinition mTypeDefinition;
    ZozScene* mTargetScene = nullptr;
    ZozDocument* mDocument = nullptr;
    ZozProgress* mProgress = nullptr;
    bool mProgressQuiet = true;
    bool mCancelled = false;
    ZozMap<ZozObject*, ZozDocument*> mCollapsedObjects;
    ZozMap<ZozDocument*, ZozDocument*> mCollapsedDocuments;
    // The objects one collapse has visited.
    ZozSet<const ZozObject*> mCollapseVisited;

private:
    // Writes the header when type and subtype are given; closes it again when it answers false, so that a
    // writer that stops there leaves a complete record and nothing nests inside it.
    bool BeginObjectRecord(const ZozObject& object, const char* typeName, const char* subTypeName);
    // A deformer's header, block, "Version", progress step and property block; false when the header fails.
    bool BeginDeformerRecord(ZozObject& deformer, int version);
    // A record of header, "Version" 100, progress step, property block and the entries of a binding table.
    bool WritePropertyRecord(ZozObject& object, const char* typeName, const ZozBindingTableBase* entries);
    void EndDeformerRecord();

    // What the write knows of each object it has named, in one map: most objects are named by their own
    // record first and looked up again by the connections.
    struct KObjectEntry
    {
        long long mId = 0;
        bool mRecorded = false;
        bool mDocumentNoted = false;
        const ZozDocument* mDocument = nullptr;
    };
    KObjectEntry& EntryOf(const ZozObject* object) const;
    bool IsWrittenRoot(const ZozObject* object) const;

    mutable ZozMap<const ZozObject*, KObjectEntry> mObjects;
    mutable long long mNextObjectId = 1;
};

// The classes written by record writers of their own (the generic writer leaves them and their subclasses), in
// the order the definitions are checked against them.
int Zoz7OwnWriterClassCount();
const ZozClassId& Zoz7OwnWriterClass(int index);

// Every object of the class in the document and its nested documents, in reference-depth order.
void CollectObjectsByDepth(ZozDocument* document, ZozArray<KReferenceDepth>& list, const ZozClassId& classId);

} // namespace zudavi
