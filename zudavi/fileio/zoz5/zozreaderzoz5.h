#pragma once
// The reader of ZOZ files of the fifth generation and earlier (major version up to 5): the flat layout of "Model"
// records that name their children, and the object layout of 5.8.0 files with a "Definitions" section. It reads
// a file of its own or a record stream that a later generation's reader lends it for an embedded scene.
//
// The record families live in files of their own beside this one and are called directly: node records and
// their attributes (zozreaderzoz5nodes.cpp), sections, hierarchy and connections (zozreaderzoz5sections.cpp),
// the channel transfer (zozreaderzoz5transfer.cpp), summary, scene information, poses and global settings
// (zozreaderzoz5summary.cpp), takes and cameras (zozreaderzoz5takes.cpp), geometry and deformers
// (zozreaderzoz5geometry.cpp), shading, media, characters and constraints (zozreaderzoz5shading.cpp).

#include <string>
#include <unordered_map>

#include "zudavi/animation/kfcurvenodenameindex.h"
#include "zudavi/animation/kfcurvenoderecycler.h"
#include "zudavi/animation/zozanimutilities.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zoz5/zoz5namelist.h"
#include "zudavi/fileio/zoz5/zoz5objectmap.h"
#include "zudavi/fileio/zoz5/zoz5plainchannels.h"
#include "zudavi/fileio/zoz5/zoz5propertylisting.h"
#include "zudavi/fileio/zozrecordstreamreader.h"

namespace zudavi {

class KFCurveNodeNameIndex;
class ZozAnimLayer;
class ZozAnimStack;
class ZozCamera;
class ZozCameraSwitcher;
class ZozCharacter;
class ZozCharacterPose;
class ZozCluster;
class ZozConstraint;
class ZozFileTexture;
class ZozGeometry;
class ZozLayerElement;
class ZozImporter;
class ZozIO;
class ZozIOFileHeaderInfo;
class ZozLight;
class ZozRenamedMembers;
class ZozMarker;
class ZozMesh;
class ZozMultiMap;
class ZozNull;
class ZozNurbs;
class ZozPatch;
class ZozPose;
class ZozProperty;
class ZozShape;
class ZozSkin;
class ZozSurfacePhong;
class ZozTexture;
class ZozThumbnail;
class ZozVideo;

// One entry of the "Definitions" section.
struct Zoz5ObjectTypeInfo
{
    ZozString mName;
    ZozString mReserved1;
    ZozString mReserved2;
};

class KFCurveNode;

// References on legacy time-warp nodes, each through the link of a holder node of its own, let go together: a
// warp that nothing else links goes with its hold, one that a curve still links stays with that curve.
class Zoz5TimeWarpHolds
{
public:
    Zoz5TimeWarpHolds() = default;
    ~Zoz5TimeWarpHolds();
    Zoz5TimeWarpHolds(const Zoz5TimeWarpHolds&) = delete;
    Zoz5TimeWarpHolds& operator=(const Zoz5TimeWarpHolds&) = delete;
    void Hold(KFCurveNode* warp);
    // Lets the holders go without the warps, which become the caller's.
    void Keep();

private:
    ZozArray<KFCurveNode*> mHolders;
};

class ZozReaderZoz5 : public ZozRecordStreamReader
{
public:
    ZozReaderZoz5(ZozManager& manager, ZozImporter& importer, int id, ZozStatus& status);
    ~ZozReaderZoz5() override;

    using ZozRecordStreamReader::FileOpen;

    bool FileClose() override;
    bool GetReadOptions(bool parseFileAsNeeded = true) override;
    bool Read(ZozDocument* document) override;
    ZozDocumentInfo* GetSceneInfo() override;
    ZozArray<ZozTakeInfo*>* GetTakeInfo() override;
    virtual bool FileOpen(char* fileName, bool ignored);
    virtual bool GetReadOptions(ZozIO* io, bool parseFileAsNeeded);
    // The read driver, on the reader's own stream (null) or a borrowed one.
    virtual bool Read(ZozScene& scene, ZozIO* io);

    // Sets the stream's before-version-6 flag from the version (and, for 5.8.0, the main section).
    void SetIsBeforeVersion6WithMainSection(bool openMainSection);
    bool ReadPassword(const ZozString& password);
    // Every record's default channels through the legacy tree, the plain ones too: both ways give the same
    // properties, values and status, which is what a test compares.
    void ReadDefaultChannelsThroughTree(bool always) { mChannelsThroughTree = always; }

    // ---- Sections, node list, hierarchy and connections (zozreaderzoz5sections.cpp)
    bool ReadDefinitionSection(ZozScene& scene, ZozArray<Zoz5ObjectTypeInfo*>& types);
    bool ReadObjectSection(ZozScene& scene, ZozArray<Zoz5ObjectTypeInfo*>& types);
    bool ReadObject(ZozScene& scene, const ZozString& type, const ZozString& subtype, const ZozString& name,
                    const ZozString& fullName);
    bool ReadNode();
    bool ReadHierarchy(ZozNode& root);
    bool ResolveHierarchy(ZozNode& root);
    // The same, one name at a time against the tree as it grows: for a file whose names move nodes between
    // parents.
    bool ResolveHierarchyByWalks(ZozNode& root);
    bool ResolveLinks(ZozNode& root, ZozNode& node);
    bool ResolveTargets(ZozNode& root);
    bool ResolveUpNodes(ZozNode& root);
    ZozNode* FindNode(const char* name);
    bool ReadConnectionSection();

    // One object record of the object section, as the dispatch hands it to its row.
    struct ObjectRecord
    {
        ZozScene& mScene;
        const ZozString& mType;
        const ZozString& mSubtype;
        const ZozString& mName;
        const ZozString& mFullName;
    };
    using ObjectReader = bool (ZozReaderZoz5::*)(const ObjectRecord& record);
    struct ObjectRow
    {
        const char* mType;
        // Null: any subtype.
        const char* mSubtype;
        ObjectReader mRead;
    };
    bool ReadObjectModel(const ObjectRecord& record);
    bool ReadObjectMaterial(const ObjectRecord& record);
    bool ReadObjectTexture(const ObjectRecord& record);
    bool ReadObjectVideo(const ObjectRecord& record);
    bool ReadObjectSkin(const ObjectRecord& record);
    bool ReadObjectCluster(const ObjectRecord& record);
    bool ReadObjectCharacterPose(const ObjectRecord& record);
    bool ReadObjectPose(const ObjectRecord& record);
    bool ReadObjectGenericNode(const ObjectRecord& record);
    bool ReadObjectConstraint(const ObjectRecord& record);
    bool ReadObjectCharacter(const ObjectRecord& record);
    bool ReadObjectControlSetPlug(const ObjectRecord& record);

    // ---- Node records, limits, attributes, user properties (zozreaderzoz5nodes.cpp)
    bool ReadNode(ZozNode& node);
    bool ReadNodeShading(ZozNode& node);
    bool ReadNodeCullingType(ZozNode& node);
    bool ReadNodeTarget(ZozNode& node);
    bool ReadNodeChildrenName(ZozNode& node);
    bool ReadNodeAttribute(ZozNode& node);
    bool ReadNodeLimits(ZozNode& node);
    bool ReadNodePivots(ZozNode& node);
    bool ReadNodeProperties(ZozNode& node);
    bool ReadNodeDefaultAttributes(ZozNode& node);
    bool ReadUserProperties(ZozNode& node);
    bool ReadLight(ZozLight& light);
    bool ReadMarker(ZozMarker& marker);
    bool ReadNull(ZozNull& null);
    // The "Properties" block of the current record, in the flat layout only.
    bool ReadProperties(ZozObject* object);

    // ---- Channel values (zozreaderzoz5transfer.cpp)
    // The legacy node named after the property below the indexed root gives the property its value and, unless
    // defaultsOnly, its keys on the current animation layer.
    void TransferAnimation(const KFCurveNodeNameIndex& legacyNodes, ZozProperty& property, bool defaultsOnly);
    // The same, with the property's name already at hand.
    void TransferAnimation(const KFCurveNodeNameIndex& legacyNodes, ZozProperty& property, const char* name,
                           bool defaultsOnly);
    // The defaults only, from plain channels, as the tree they would make hands them over.
    void TransferAnimation(const Zoz5PlainChannels& channels, ZozProperty& property, const char* name);

    // ---- Summary, scene information, poses, generic persistence, global settings (zozreaderzoz5summary.cpp)
    bool ReadOptionsInExtensionSection();
    bool ReadOptionsInMainSection();
    bool ReadObjectSceneInfo(const ObjectRecord& record);
    bool ReadCharacterPose(ZozCharacterPose& pose);
    bool ReadPose(ZozScene& scene, ZozPose* pose, bool bindPose);
    bool ReadSceneGenericPersistenceSection(ZozScene& scene);
    bool ReadAmbientColor(ZozScene& scene);
    bool ReadFogOption(ZozScene& scene);
    bool ReadShadowPlane(ZozScene& scene);
    bool ReadGlobalCameraAndTimeSettings(ZozScene& scene);
    bool ReadGlobalTimeSettings(ZozScene& scene);
    bool ReadGlobalCameraSettings(ZozScene& scene);
    // The summary of the last extension section holding one; section is its index.
    bool ReadOptionsInExtensionSection(int& section);
    ZozDocumentInfo* ReadSceneInfo();
    ZozDocumentInfo* ReadSceneInfo(const ZozString& type);
    ZozThumbnail* ReadThumbnail();
    // Every "Pose" of the block; false when a bind or rest pose was among them.
    bool ReadCharacterPose(ZozScene& scene);
    // The bind and rest poses of the block only.
    bool ReadPose(ZozScene& scene);
    bool ReadGlobalLightSettings(ZozScene& scene);
    // Not on the read's road: the character poses when the character option holds.
    bool ReadPoses(ZozScene& scene);
    // Not on the read's road: only the document information of the generic persistence section.
    bool ReadOptionsInGenericSection();
    // "Model::" and a producer camera's or the switcher's name give that name; any other name stays.
    ZozString ConvertCameraName(const ZozString& name);

    // ---- Takes, cameras, camera switchers (zozreaderzoz5takes.cpp)
    void ReadTakeOptions();
    bool ReadAnimation(ZozScene& scene);
    bool ReadCamera(ZozCamera& camera);
    bool ReadCameraSwitcher(ZozScene& scene);
    bool ReadCameraSwitcher(ZozCameraSwitcher& switcher);
    void ResolveCameraBackgrounds(ZozScene& scene);
    void ReorderCameraSwitcherIndices(ZozScene& scene);
    bool ReadTakeAnimation(ZozScene& scene, ZozTakeInfo* take);
    bool ReadNodeAnimation(ZozIO& io, ZozScene& scene, ZozTakeInfo* take);
    // Without holds the set keeps its warp nodes for the caller; with them, the nodes go with the holds.
    bool ReadTimeWarps(ZozIO& io, ZozMultiMap& timeWarps);
    bool ReadTimeWarps(ZozIO& io, ZozMultiMap& timeWarps, Zoz5TimeWarpHolds& holds);
    // Every curve-node record of the current block onto the object's properties, on the current layer.
    bool ReadAnimation(ZozIO& io, ZozObject* object);
    // The same records as children of a legacy curve node (a CurveNodeIntfce handle).
    bool ReadAnimation(ZozIO& io, void* parent);
    void TransferObjectAnimation(ZozAnimUtilities::CurveNodeIntfce& root, ZozObject& object);
    bool TimeShiftNodeAnimation(ZozScene& scene, ZozTakeInfo* take);
    // A take record's node: the global switcher's node for its reserved name, else the mapped node.
    ZozNode* TakeNode(ZozScene& scene, const char* value);
    // The path the reader's own stream was opened by; empty for a stream, a byte block or a borrowed stream.
    ZozString TakeFolderPath() const;
    ZozAnimStack* TakeStack(ZozScene& scene, const ZozString& name);

    // ---- Geometry and deformers (zozreaderzoz5geometry.cpp)
    bool ReadMesh(ZozMesh& mesh);
    bool ReadNurb(ZozNurbs& nurbs);
    bool ReadPatch(ZozPatch& patch);
    bool ReadSkin(ZozSkin& skin);
    bool ReadCluster(ZozCluster& cluster);
    // The geometry sub-records of every mesh, NURBS and patch: materials, textures, links, shapes, extra layers.
    bool ReadGeometry(ZozGeometry& geometry);
    bool ReadGeometryOfMesh(ZozMesh& mesh);
    bool ReadGeometryMaterial(ZozGeometry& geometry);
    bool ReadGeometryTexture(ZozGeometry& geometry);
    bool ReadGeometryLinks(ZozGeometry& geometry);
    bool ReadLink(ZozCluster& cluster);
    // Mesh records (zozreaderzoz5mesh.cpp).
    bool ReadMeshVertices(ZozMesh& mesh);
    bool ReadMeshPolygonIndex(ZozMesh& mesh);
    bool ReadMeshNormals(ZozMesh& mesh);
    bool ReadMeshPolyGroupIndex(ZozMesh& mesh);
    bool ReadMeshVertexColors(ZozMesh& mesh);
    bool ReadMeshAssignation(ZozMesh& mesh);
    bool ReadMeshMaterialsID(ZozMesh& mesh);
    bool ReadMeshTexturesID(ZozMesh& mesh);
    bool ReadMeshTextureType(ZozMesh& mesh);
    bool ReadMeshTextureUV(ZozMesh& mesh);
    bool ReadMeshTextureIndex(ZozMesh& mesh);
    // Status code 3 for index values of the field that were replaced by 0.
    void SetBadIndex(const char* field);
    // Layers and layer elements (zozreaderzoz5layers.cpp).
    bool ReadGeometryLayer(ZozGeometry& geometry);
    bool ReadGeometryTextureLayer(ZozGeometry& geometry, int layer);
    bool CorrectTextureLayers(ZozMesh& mesh);
    bool ReadLayerElements(ZozGeometry& geometry);
    bool ReadLayerElementsMaterial(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list);
    bool ReadLayerElementsNormal(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list);
    bool ReadLayerElementsVertexColor(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list);
    bool ReadLayerElementsPolygonGroup(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list);
    bool ReadLayerElementsTexture(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list);
    bool ReadLayerElementsUV(ZozGeometry& geometry, ZozArray<ZozLayerElement*>& list);
    // NURBS and patches (zozreaderzoz5nurbs.cpp): a patch type word without regard to case, 4 for others.
    int ReadPatchType(ZozPatch& patch);
    bool GenerateParametricGeometryLayer(ZozGeometry& geometry);
    bool ReadSurfaceGeometry(ZozGeometry& geometry);
    // Shapes (zozreaderzoz5shapes.cpp).
    bool ReadGeometryShapes(ZozGeometry& geometry);
    bool ReadShape(ZozShape& shape, ZozGeometry& base);

    // ---- Shading, media, gobos, characters, constraints (zozreaderzoz5shading.cpp)
    bool ReadSurfaceMaterial(ZozSurfacePhong& material);
    bool ReadTexture(ZozFileTexture& texture);
    bool ReadVideo(ZozVideo& video);
    void RemoveDuplicateTextures(ZozScene& scene);
    void RemoveDuplicateMaterials(ZozScene& scene);
    bool ReadMedia(ZozScene& scene, const ZozString& folder);
    bool ReadGoboSection(ZozScene& scene);
    bool ReadCharacter(ZozScene& scene);
    bool ReadCharacter(ZozCharacter& character, int& inputType, int& inputIndex);
    bool ReadConstraint(ZozConstraint& constraint);
    // The clip block entered: the file to use, extracted or found, possibly empty. The folder is not used.
    ZozString ReadMediaClip(const char* folder);
    // Without extracted content: the first of the two names resolved beside the file that names a regular file.
    ZozString FindFile(ZozString file, ZozString relative);
    // The index of the first entry equal to text, -1 when none.
    int FindString(ZozString text, ZozArray<ZozString*>& list);
    // Character records (zozreaderzoz5characters.cpp): a link block into a slot, a link group, the rotation
    // space, the solver rows, and the control set with its links, groups and effectors.
    void ReadCharacterLink(ZozCharacter& character, int slot);
    void ReadCharacterLinkGroup(ZozCharacter& character, int group);
    void ReadCharacterLinkRotationSpace(class ZozCharacterLink& link);
    void ReadFilterSet(ZozCharacter& character);
    void ReadControlSet(class ZozControlSet& controlSet);
    void ReadControlSetLink(ZozControlSet& controlSet, int slot);
    void ReadControlSetLinkGroup(ZozControlSet& controlSet, int group);
    void ReadEffector(ZozControlSet& controlSet);
    void ReadEffectorAux(ZozControlSet& controlSet);
    // Gobos (zozreaderzoz5gobos.cpp): one gobo block, and the section wrapped in its "GoboManager" record.
    bool ReadGobo(class ZozGobo& gobo);
    bool ReadGobo(ZozScene& scene);
    bool ReadGenericNode(class ZozGenericNode& node);

    // The reader's state every record reader shares. The stream read through is the reader's own (which its
    // base owns) or one lent for an embedded scene while that read runs.
    ZozIO* mIO = nullptr;
    ZozImporter* mImporter;
    Zoz5NameList<ZozNode> mNodeList;
    Zoz5NameList<ZozNode> mTargetList;
    Zoz5NameList<ZozNode> mUpVectorList;
    Zoz5NameList<ZozCamera> mBackgroundList;
    Zoz5ObjectMap mObjectMap;
    ZozArray<ZozTakeInfo*> mTakeInfos;
    ZozDocumentInfo* mSceneInfo = nullptr;
    ZozAnimLayer* mAnimLayer = nullptr;
    ZozArray<ZozTexture*> mModelTextures;
    // The scene of the read in progress; null between reads.
    ZozScene* mScene = nullptr;
    // "Import|AdvOptGrp|FileFormat|Zoz|Pivot", looked up once per read rather than once per node.
    bool mReadPivots = true;
    // Set once this read has met a skin or a geometry's link records: the scene is cleared before a read, so
    // until then no node can hold a skin whose links wait to be resolved.
    bool mSkinsRead = false;
    // The path of the last open by path and the stream it made: take files are looked for beside it.
    ZozString mOpenedPath;
    ZozIO* mOpenedIO = nullptr;
    // A take body broke off inside records the stream cannot close again.
    bool mTakeStreamLost = false;
    // The first stack of each name during the animation pass.
    std::unordered_map<std::string, ZozAnimStack*> mStacksByName;
    // The properties of each object read, listed for the walks over them.
    Zoz5PropertyListing mPropertyListing;
    // The default channels of the record being read, over its legacy tree while that lives.
    KFCurveNodeNameIndex mDefaultChannels;
    // The root of the records' legacy trees, cleared back to new after each (owned; null until the first).
    KFCurveNode* mChannelRoot = nullptr;
    // The nodes of the last record's tree, for the next record's.
    KFCurveNodeRecycler mChannelSpares;
    // The default channels of the record being read when they are plain, read without a tree.
    Zoz5PlainChannels mPlainChannels;
    bool mChannelsThroughTree = false;

private:
    bool OpenWith(const OpenTarget& target) override;
    ZozIO*& StreamView() override { return mIO; }
    bool RunDriver(ZozScene& scene, ZozIO* io);
    void TakeProducerCameras(ZozScene& scene);
    // Out of the node list and the object map, before the node goes.
    void ForgetNode(ZozNode* node);
    // gathered, when given, holds the scene's members as they were gathered before the repairs.
    void PostProcess(ZozScene& scene, const ZozRenamedMembers* gathered = nullptr);
    void MapObject(const char* key, ZozObject* object);
};

// The registry's constructor of this reader and the importer's calls for an embedded scene.
ZozReader* CreateReaderZoz5(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status);
bool Zoz5GetReadOptions(ZozReader& reader, ZozIO* io, bool parseFileAsNeeded);
bool Zoz5Read(ZozReader& reader, ZozScene& scene, ZozIO* io);

} // namespace zudavi
