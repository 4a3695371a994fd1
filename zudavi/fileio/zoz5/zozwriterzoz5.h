#pragma once
// The writer of the fifth generation's layout, file version 5800: flat "Model" records in depth-first pre-order,
// the takes, the scene-wide records and a "Summary" extension section. It writes a file of its own or into a
// record stream that a later generation's writer lends it for the scene of a character pose.
//
// The record families live in files of their own beside this one and are called directly: the shell and the
// driver (zozwriterzoz5.cpp), node records, the properties block, limits and the small attributes
// (zozwriterzoz5nodes.cpp), summary, scene information, poses and global settings (zozwriterzoz5summary.cpp),
// takes, animated-channel flags, cameras and switchers (zozwriterzoz5takes.cpp), geometry and shape names
// (zozwriterzoz5geometry.cpp), media, materials and textures (zozwriterzoz5shading.cpp), characters, control sets
// and constraints (zozwriterzoz5characters.cpp), gobos (zozwriterzoz5gobos.cpp).

#include <string>
#include <unordered_map>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozrecordstreamwriter.h"

namespace zudavi {

class KDataType;
class KFCurveNode;
class ZozAnimLayer;
class ZozAnimCurveNode;
class ZozCamera;
class ZozCameraSwitcher;
class ZozCharacter;
class ZozControlSet;
class ZozGobo;
template <class T> class ZozVectorTemplate3;
class ZozCharacterPose;
class ZozCluster;
class ZozDocumentInfo;
class ZozFileTexture;
class ZozGeometry;
class ZozIOFileHeaderInfo;
class ZozLight;
class ZozMesh;
class ZozNull;
class ZozNurbs;
class ZozOpticalReference;
class ZozPatch;
class ZozPose;
class ZozProperty;
class ZozShape;
class ZozSkeleton;
class ZozSurfaceMaterial;
class ZozThumbnail;
class ZozVector4;

// The animated-channel flags the texture and material records list, one record per texture and material.
struct Zoz5TextureChannelFlags
{
    bool mTranslation = false;
    bool mRotation = false;
    bool mScaling = false;
    bool mAlpha = false;
};
struct Zoz5MaterialChannelFlags
{
    bool mAmbient = false;
    bool mDiffuse = false;
    bool mSpecular = false;
    bool mEmissive = false;
    bool mOpacity = false;
    bool mShininess = false;
    bool mReflectivity = false;
};

class ZozWriterZoz5 : public ZozRecordStreamWriter
{
public:
    enum EExportMode { eASCII = 0, eBINARY = 1, eENCRYPTED = 2 };

    ZozWriterZoz5(ZozManager& manager, ZozExporter& exporter, int id, ZozStatus& status);
    ~ZozWriterZoz5() override;

    void GetWriteOptions() override;
    bool Write(ZozDocument* document) override;
    bool PreprocessScene(ZozScene& scene) override;
    bool PostprocessScene(ZozScene& scene) override;
    // The write driver, on the writer's own stream (null) or a borrowed one.
    virtual bool Write(ZozDocument* document, ZozIO* io);

    void SetExportMode(EExportMode mode) { mExportMode = mode; }
    EExportMode GetExportMode() const { return mExportMode; }
    // The "Model" records of every node below this one, each after its parent, all at one level.
    bool WriteNode(ZozNode* node);
    void WritePassword();

    // ---- Node records, properties block, limits, small attributes (zozwriterzoz5nodes.cpp)
    bool WriteNode(ZozNode& node);
    bool WriteNodeBegin(ZozNode& node);
    bool WriteNodeEnd(ZozNode& node);
    bool WriteNodeParameters(ZozNode& node);
    bool WriteNodeVersion(ZozNode& node);
    bool WriteNodeAnimationSettings(ZozNode& node);
    bool WriteNodeShading(ZozNode& node);
    bool WriteNodeCullingType(ZozNode& node);
    bool WriteNodeLimits(ZozNode& node);
    bool WriteNodeTarget(ZozNode& node);
    bool WriteNodeAnimatedProperties(ZozNode& node);
    bool WriteNodeAttribute(ZozNode& node);
    bool WriteNodeProperties(ZozNode& node);
    bool WriteNodeDefaultAttributes(ZozNode& node);
    bool WriteNodeChildrenList(ZozNode& node);
    // The legacy view holding the property's default channel, lent by a typed curve node of the channel scene.
    KFCurveNode* ChannelNode(ZozProperty& property, ZozScene& scene);
    // The "Properties" block of an object and of its attribute: every property that is not animatable.
    bool WriteProperties(ZozObject* object);
    bool WriteLight(ZozLight& light);
    bool WriteMarker(ZozNode& node);
    bool WriteNull(ZozNull* null);
    bool WriteSkeleton(ZozSkeleton& skeleton);
    bool WriteSkeletonRoot(ZozSkeleton& skeleton);
    bool WriteSkeletonLimb(ZozSkeleton& skeleton);
    bool WriteSkeletonLimbNode(ZozSkeleton& skeleton);
    bool WriteSkeletonEffector(ZozSkeleton& skeleton);
    bool WriteOpticalReference(ZozOpticalReference& optical);
    // Pivot state 0 in both pivot sets of the node and of every node below it.
    void SetPivotStateRecursive(ZozNode* node);

    // ---- Summary, scene information, generic persistence, poses, global settings (zozwriterzoz5summary.cpp)
    bool WriteExtensionSection(ZozScene& scene, int mediaCount);
    void WriteSceneInfo(ZozDocumentInfo* info);
    bool WriteThumbnail(ZozThumbnail* thumbnail);
    void WriteSceneGenericPersistenceSection(ZozScene& scene);
    bool WriteCharacterPose(ZozScene& scene);
    bool WriteCharacterPose(ZozCharacterPose& pose);
    void WritePose(ZozScene& scene);
    void WritePose(ZozPose& pose);
    void WriteGlobalLightSettings(ZozScene& scene);
    void WriteAmbientColor(ZozScene& scene);
    void WriteFogOption(ZozScene& scene);
    void WriteShadowPlane(ZozScene& scene);
    void WriteShadowPlaneSection(ZozScene& scene);
    void WriteGlobalCameraAndTimeSettings(ZozScene& scene);

    // ---- Takes, animated-channel flags, cameras, switchers (zozwriterzoz5takes.cpp)
    // Fills the texture and material flag maps; ClearAnimatedChannels releases their records and empties them.
    void FindAnimatedChannels(ZozScene& scene);
    void ClearAnimatedChannels();
    bool WriteAnimation(ZozScene& scene);
    // Legacy curve nodes on translation, rotation and scaling of the node and every node below it.
    void ForceKFCurveNodesOnTRS(ZozNode* node);
    // omitType: the producer cameras' records hold only the projection type.
    bool WriteCamera(ZozCamera& camera, bool omitType);
    bool WriteCameraSwitcher(ZozScene& scene);
    bool WriteCameraSwitcher(ZozCameraSwitcher& switcher);
    // A "Model" take record for every node below the given one, each before its children.
    bool WriteAnimation(ZozNode& node, ZozAnimLayer* layer);
    // One take record: the object's curve nodes on the layer as "Channel" records; shininess scales a
    // material's shininess curve to the file's 0 to 100 while it is stored.
    bool WriteTakeNode(ZozObject& object, ZozAnimLayer* layer, const char* recordName, bool shininess);
    bool WriteTakeNode(const ZozArray<KFCurveNode*>& views, bool shininess);

    // ---- Geometry and shape names (zozwriterzoz5geometry.cpp)
    bool WriteMesh(ZozMesh& mesh);
    bool WriteNurb(ZozNurbs& nurbs);
    bool WritePatch(ZozPatch& patch);
    // The word of a patch type 0 .. 4 as one value of the open record; nothing for another type.
    bool WritePatchType(ZozPatch& patch, int type);
    // Materials, textures, links, shapes and the extra texture layers every geometry carries ahead of its own
    // fields.
    bool WriteGeometry(ZozGeometry& geometry);
    bool WriteMeshVertices(ZozMesh& mesh);
    bool WriteMeshNormals(ZozMesh& mesh);
    bool WriteMeshMaterial(ZozMesh& mesh);
    bool WriteMeshTexture(ZozMesh& mesh);
    bool WriteMeshPolyVertexIndex(ZozMesh& mesh);
    bool WriteMeshPolyGroupIndex(ZozMesh& mesh);
    bool WriteMeshGeometryUVInfo(ZozMesh& mesh);
    bool WriteMeshVertexColors(ZozMesh& mesh);
    // The "GeometryLayer" records of the texture layers the geometry's own fields leave out; true when every one
    // was written in full.
    bool WriteGeometryLayer(ZozGeometry& geometry);
    // The n-th layer holding diffuse textures; false (nothing written) when it does not fit this layout. Makes
    // that layer's diffuse UV mapping one the layout can hold, in the scene itself.
    bool WriteGeometryTextureLayer(ZozGeometry& geometry, int n);
    // One "Shape" record: the points the shape moves away from the base, as offsets after the base's pivot.
    bool WriteShape(ZozShape& shape, ZozString name, ZozGeometry& base);
    // Appends, ascending, each index whose point of first differs from that of second in x, y or z (NaN differs);
    // second holds at least as many points as first.
    static void FindShapeValidIndices(const ZozArray<ZozVector4>& first, const ZozArray<ZozVector4>& second,
                                      ZozArray<int>& indices);
    // One "Link" record; false (nothing written) for a cluster without a link node.
    bool WriteLink(ZozCluster& cluster);
    // Shape names of the node and every node below it in this generation's form and back.
    void ConvertShapeNamesToV5Format(ZozNode* node);
    void RevertShapeNamesToV6Format(ZozNode* node);

    // ---- Media, materials, textures (zozwriterzoz5shading.cpp)
    // Names the clips of the textures and camera backgrounds, gives each object its media name and writes the
    // "Media" section; the count is the number of clips.
    bool WriteMedia(ZozScene& scene, bool embed, int& mediaCount);
    // One clip block's fields; with embedding on a binary stream the result of the content's write.
    bool WriteMediaClip(ZozString& fileName, bool embed);
    // The live-input record no write of this system asks for.
    void WriteDefaultMedia();
    // The index of the first entry equal to the text, -1 when none.
    int FindString(ZozString text, ZozArray<ZozString*>& list);
    bool WriteSurfaceMaterial(ZozSurfaceMaterial& material);
    bool WriteTexture(ZozFileTexture& texture);

    // ---- Characters, control sets, constraints (zozwriterzoz5characters.cpp)
    // The block of the character with that index; the caller opens and closes the "CHARACTER" field.
    bool WriteCharacter(ZozScene& scene, int index);
    // Every character, each in a "CHARACTER" field and block.
    bool WriteCharacter(ZozScene& scene);
    // full: a block even for an empty slot (link) or every element of version 4000 and below (group).
    bool WriteCharacterLink(ZozCharacter& character, int slot, ZozScene& scene, bool full);
    bool WriteCharacterLinkGroup(ZozCharacter& character, int group, ZozScene& scene, bool full);
    bool WriteFilterSet(ZozCharacter& character);
    bool WriteControlSet(ZozControlSet& controlSet, ZozScene& scene, bool full);
    bool WriteControlSetLink(ZozControlSet& controlSet, int slot, ZozScene& scene);
    bool WriteControlSetLinkGroup(ZozControlSet& controlSet, int group, ZozScene& scene, bool full);
    bool WriteEffector(ZozControlSet& controlSet, int id, ZozScene& scene);
    bool WriteEffectorAux(ZozControlSet& controlSet, int id, ZozScene& scene);
    bool WriteConstraint(ZozScene& scene);

    // ---- Gobos (zozwriterzoz5gobos.cpp)
    // The gobos of the scene's lights and one link per light; the caller opens the "GoboManager" block.
    bool WriteGoboSection(ZozScene& scene);
    bool WriteGobo(ZozGobo& gobo);
    // The section inside its own "GoboManager" field and block.
    bool WriteGobo(ZozScene& scene);

    // Settings by path, with the default for an absent path or no settings.
    bool GetExportBool(const char* path, bool defaultValue) const;
    int GetExportInt(const char* path, int defaultValue) const;
    ZozString GetExportString(const char* path) const;

    // The writer's own stream, or the borrowed one while a write runs on it.
    ZozIO* mIO = nullptr;
    ZozExporter* mExporter;
    EExportMode mExportMode = eBINARY;
    // Texture and material to their records of animated-channel flags (four for a texture, seven for a
    // material), filled and released within one write.
    ZozMultiMap mTextureFlags;
    ZozMultiMap mMaterialFlags;

protected:
    int RecordFileVersion() override;
    int RecordExportMode() const override { return mExportMode; }
    void RecordStreamChanged(ZozIO* stream) override { mIO = stream; }

private:
    // The geometry sequence with the materials of holder's node: a flipped working copy has no node of its own.
    bool WriteGeometry(ZozGeometry& geometry, ZozGeometry& holder);
    // x, y, z (with withWeight also w, unmoved) of every control point after the geometry's pivot.
    void WriteControlPoints(const char* name, ZozGeometry& geometry, bool withWeight);
    // Any code a step left becomes "Out of disk space"; true when the write goes on.
    bool StatusCheck(bool& result);
    void WriteSections(ZozScene& scene, int& mediaCount, bool& result);
    // Holds the typed curve nodes whose legacy views carry a node's default channels: a scene of their own
    // keeps them off the written scene's connections, which a node's worth of them would search from end to
    // end on every removal. Made for one write.
    ZozScene* mChannelScene = nullptr;
    // One typed curve node per property name and data type, made once in the channel scene and given each
    // node's values in turn: a node's worth of objects made and destroyed per record costs more than the record.
    std::unordered_map<std::string, ZozAnimCurveNode*> mChannelNodes;
};

// True when a property of the object whose data type is named after the legacy type has a curve on a channel.
bool IsChannelAnimated(ZozObject* object, KDataType* type);
// A material's colours and factors folded into the few values this generation stores: colour x factor, the
// alpha from the transparency, Lambert and other classes with what they have.
void ExtractMaterialValues(ZozSurfaceMaterial& material, ZozString& shadingModel, ZozVectorTemplate3<double>& ambient,
                           ZozVectorTemplate3<double>& diffuse, ZozVectorTemplate3<double>& specular,
                           ZozVectorTemplate3<double>& emissive, double& shininess, double& alpha,
                           double& reflectivity);
// Cuts the first of " (Bool)", " (Number)", " (Color)", " (Integer)", " (Vector)" that ends the name.
void RemoveTypeIdentifierFromName(ZozString& name);

// The registry's constructor of this writer and the exporter's call for an embedded scene.
ZozWriter* CreateWriterZoz5(ZozManager& manager, ZozExporter& exporter, int pluginId, ZozStatus& status);
bool Zoz5Write(ZozWriter& writer, ZozDocument* document, ZozIO* io);

} // namespace zudavi
