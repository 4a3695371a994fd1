#pragma once
// The document that holds one scene. Construction makes its fixed objects: the root node "RootNode" under which
// the node tree hangs, the global settings "GlobalSettings", the light and camera settings (plain objects the
// scene owns) and its evaluator "ZudAviSceneEvaluator". Every other scene object is a member, counted and
// indexed here by class.

#include "zudavi/base/zozcharptrset.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/scenegraph/zozdocument.h"

#include <cstdint>

namespace zudavi {

class ZozNode;
class ZozGeometry;
class ZozSurfaceMaterial;
class ZozTexture;
class ZozVideo;
class ZozGenericNode;
class ZozCharacter;
class ZozControlSetPlug;
class ZozCharacterPose;
class ZozPose;
class ZozGlobalSettings;
class ZozIOSettings;
class ZozGlobalLightSettings;
class ZozGlobalCameraSettings;
class ZozCameraSwitcher;
class ZozAnimEvaluator;
class ZozAnimStack;
class ZozTime;
class ZozVector4;

// The time warps of one take, which several scenes may share (a copied scene shares its source's).
struct ZozTakeTimeWarpRecord
{
    ZozMultiMap mTimeWarpSet{20};
    int32_t mReferenceCount = 1;
};

// Takes this holder's reference on every record of the set, destroys the records that no holder keeps and
// empties the set.
void DecreaseTimeWarpSetReferencesAndUpdate(ZozCharPtrSet& set);

class ZozScene : public ZozDocument
{
    ZOZOBJECT_DECLARE(ZozScene, ZozDocument)

public:
    // Fixed objects and evaluation.
    ZozNode* GetRootNode() const { return mRootNode; }
    // The first member of that class; null once removed.
    ZozGlobalSettings* GetGlobalSettings();
    const ZozGlobalSettings* GetGlobalSettings() const;
    ZozGlobalLightSettings& GetLightSettings() { return *mLightSettings; }
    ZozGlobalCameraSettings& GetCameraSettings() { return *mCameraSettings; }
    // A switcher on its way out leaves the camera settings, which may already be gone with the scene.
    void ForgetCameraSwitcher(const ZozCameraSwitcher* switcher);
    ZozAnimEvaluator* GetAnimationEvaluator() const { return mAnimationEvaluator; }
    void SetAnimationEvaluator(ZozAnimEvaluator* evaluator) { mAnimationEvaluator = evaluator; }
    // The cached stack; else, with two stacks or more, the one named by "ActiveAnimStackName"; else the first.
    ZozAnimStack* GetCurrentAnimationStack();
    // The current stack as set, without choosing one when none is.
    ZozAnimStack* PeekCurrentAnimationStack() const { return mCurrentAnimationStack; }
    // A new stack resets the evaluator.
    void SetCurrentAnimationStack(ZozAnimStack* stack);

    // A new record (count 1) under the take name, which is not looked up first.
    ZozMultiMap* AddTakeTimeWarpSet(const char* takeName);
    ZozMultiMap* GetTakeTimeWarpSet(const char* takeName);

    // Node attribute type 0..21 to its class; any other value gives ZozNodeAttribute.
    ZozClassId ConvertAttributeTypeToClassID(int attributeType) const;

    // Member lists: members of the class (or a derived one) in connection order; null outside the list. Add and
    // remove connect and disconnect only; create returns the class's new count minus one (-1 when nothing was
    // made); destroy does nothing for a bad index.
    int GetNodeCount() const;
    ZozNode* GetNode(int index) const;
    // By full name, exactly.
    ZozNode* FindNodeByName(const ZozString& name) const;
    bool AddNode(ZozNode* node);
    bool RemoveNode(ZozNode* node);

    int GetGeometryCount() const;
    ZozGeometry* GetGeometry(int index) const;
    bool AddGeometry(ZozGeometry* geometry);
    bool RemoveGeometry(ZozGeometry* geometry);

    int GetMaterialCount() const;
    ZozSurfaceMaterial* GetMaterial(int index) const;
    ZozSurfaceMaterial* GetMaterial(const char* name) const;
    bool AddMaterial(ZozSurfaceMaterial* material);
    bool RemoveMaterial(ZozSurfaceMaterial* material);
    void FillMaterialArray(ZozArray<ZozSurfaceMaterial*>& materials) const;

    int GetTextureCount() const;
    ZozTexture* GetTexture(int index) const;
    ZozTexture* GetTexture(const char* name) const;
    bool AddTexture(ZozTexture* texture);
    bool RemoveTexture(ZozTexture* texture);
    void FillTextureArray(ZozArray<ZozTexture*>& textures) const;

    int GetVideoCount() const;
    ZozVideo* GetVideo(int index) const;
    bool AddVideo(ZozVideo* video);
    bool RemoveVideo(ZozVideo* video);

    int GetGenericNodeCount() const;
    ZozGenericNode* GetGenericNode(int index) const;
    ZozGenericNode* GetGenericNode(const char* name) const;
    bool AddGenericNode(ZozGenericNode* node);
    bool RemoveGenericNode(ZozGenericNode* node);

    int GetCharacterCount() const;
    ZozCharacter* GetCharacter(int index) const;
    int CreateCharacter(const char* name);
    void DestroyCharacter(int index);

    int GetControlSetPlugCount() const;
    ZozControlSetPlug* GetControlSetPlug(int index) const;
    int CreateControlSetPlug(const char* name);
    void DestroyControlSetPlug(int index);

    int GetCharacterPoseCount() const;
    ZozCharacterPose* GetCharacterPose(int index) const;
    int CreateCharacterPose(const char* name);
    void DestroyCharacterPose(int index);

    int GetPoseCount() const;
    ZozPose* GetPose(int index) const;
    bool AddPose(ZozPose* pose);
    bool RemovePose(ZozPose* pose);
    // False for a bad index.
    bool RemovePose(int index);
    void FillPoseArray(ZozArray<ZozPose*>& poses) const;

    // Defined in zudavi/sceneops/zozscenefixups.cpp, down to the bounding box: they change meshes and geometry.
    // Fix-ups and conversions over the scene's nodes. The readers run FixInheritType on the root node: a marked
    // skeleton joint that does not inherit scale under a parent that is no joint inherits it after all.
    void FixInheritType(ZozNode* node);
    // Each node showing a NURBS surface, through the geometry converter; without one the node stays.
    void ConvertNurbsSurfaceToNurbs();
    // Meshes whose layer-0 normals map by polygon vertex get normals by control point instead.
    void ConvertMeshNormals();
    // Nodes showing a NURBS curve lose the attribute.
    void ConvertNurbsCurvesToNulls();
    // Every node showing an attribute that several nodes show gets the AND of their "Show".
    void SyncShowPropertyForInstance();
    // Defined in zudavi/sceneops/zozscenefixups.cpp: it runs the curve filters of the animation layer.
    // Nodes of the tree (children first) that do not inherit their parent's scale come to inherit it: the
    // parent's scale is divided out of their scale and their scale curves in every stack.
    void UpdateScaleCompensate(ZozNode* node, ZozIOSettings& settings);

    // Defined in zudavi/sceneops/zozscenelayerglue.cpp: they work on the geometries' layer elements.
    // The material and texture glue between the layer elements of the scene's geometries and the materials and
    // textures connected to the nodes that show them. Texture channels are layer-element types 14 to 30. A
    // texture element without its direct array raises std::runtime_error.
    // Index-mode material elements of each geometry's first node become index to direct over that node's list.
    void ReindexMaterialConnections();
    // Material elements in index modes are re-indexed; direct ones are filled up from the first node's list.
    void BuildMaterialLayersDirectArray();
    // Texture elements of every channel, from the first node's textures.
    void BuildTextureLayersDirectArray();
    void BuildTextureLayersDirectArrayForLayerType(ZozGeometry* geometry, int channel);
    // Before writing connections only: every node showing a geometry gets the materials its elements name; a
    // material carrying a "DOROAssetReferenceID" string is replaced by a placeholder object holding only that
    // reference, and destroyed. A geometry no node shows loses its material elements.
    void ConnectMaterials();
    // Likewise for textures of every channel; a geometry no node shows loses its texture elements.
    void ConnectTextures();
    void ConnectTextureLayerElement(ZozGeometry* geometry, int channel, ZozNode* node);
    // The world box of the shown (and, when asked, selected) nodes' meshes at the time. False, with the outputs
    // untouched, when no node is collected; false with the empty box when none of them has a mesh that counts.
    bool ComputeBoundingBoxMinMaxCenter(ZozVector4& minimum, ZozVector4& maximum, ZozVector4& centre, bool selectedOnly,
                                        const ZozTime& time);
    // Defined in zudavi/sceneops/zozscenecurvesonsurface.cpp: it reads NURBS surfaces, a layer above the scene.
    int GetCurveOnSurfaceCount();

    // Back to the state after construction with the same root node (its children gone) and evaluator, a new
    // "GlobalSettings" (pointers to the old one go stale), default light and camera settings, no take records
    // and no document info.
    void Clear() override;

    ZozObject& Copy(const ZozObject& other) override;
    // Defined in zudavi/utilities/zozclonemanageroverrides.cpp: the clone manager copies the members. A new scene
    // of this name holding clones of every member but the global settings, its root node the clone named
    // "RootNode"; whatever the type. Null, with nothing of the new scene left, when the manager fails.
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

    // Defined in zozsceneforcekill.cpp. Destroys the scene and, in one pass, every object that only it holds:
    // whatever something outside still uses survives, losing only its links into the destroyed set (connections,
    // character link records, pose entries). Nested scenes are force-killed in turn, character poses' private
    // scenes destroyed last. The scene is freed. No other destruction may overlap it.
    void ForceKill();

protected:
    ZozScene(ZozManager& manager, const char* name);
    ~ZozScene() override;

private:
    // The class registered under a name, for the classes of higher layers.
    static ZozClassId ClassNamed(const char* className);
    int CountOf(const ZozClassId& classId) const;
    ZozObject* MemberOf(const ZozClassId& classId, int index) const;
    ZozObject* NamedMemberOf(const ZozClassId& classId, const char* name) const;
    int CreateMember(const ZozClassId& classId, const char* name, bool inside);
    void DestroyMember(const ZozClassId& classId, int index);
    template <typename T> void FillArray(const ZozClassId& classId, ZozArray<T*>& array) const;
    // Destroys every member, first member first; each destroy removes one.
    void DestroyAllMembers(bool recursive);
    void ResetEvaluator(ZozAnimEvaluator* evaluator);
    void ReleaseSettings();
    // For a scene inside another's destruction set, before that pass frees anything: forgets the fixed objects
    // the pass will free and releases the settings while what they hold is still there.
    void DetachFromOuterForceKill(const ZozSet<ZozObject*>& marked);

    ZozNode* mRootNode = nullptr;
    ZozOwned<ZozGlobalLightSettings> mLightSettings;
    ZozOwned<ZozGlobalCameraSettings> mCameraSettings;
    ZozAnimEvaluator* mAnimationEvaluator = nullptr;
    ZozAnimStack* mCurrentAnimationStack = nullptr;
    // Take name to ZozTakeTimeWarpRecord.
    ZozCharPtrSet mTakeTimeWarpSets{20};
};

// The destruction set of a scene's one-pass destruction, in marking order from the scene on (entry 0), with every
// connection across its boundary cut: the scene, its members, and what becomes reachable only from them.
void ZozCleanUpConnectionsAtDestructionBoundary(ZozScene* scene, ZozArray<ZozObject*>& order);
// Marks the object and, depth first, every object whose destination links all come from marked objects; counts
// holds, for objects reached but not marked, the links still coming from unmarked ones. Iterative: chains of any
// length cost no stack.
void ZozMarkObject(ZozObject* object, ZozMap<ZozObject*, int>& counts, ZozSet<ZozObject*>& marked,
                   ZozArray<ZozObject*>& order);

} // namespace zudavi
