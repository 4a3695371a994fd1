#pragma once
// The base of geometry that carries deformers: meshes, NURBS, patches, lines and the rest. Deformers are the
// connected ZozDeformer sources of the geometry, in connection order; nothing caches them.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/geometry/zozdeformer.h"
#include "zudavi/geometry/zozgeometrybase.h"

namespace zudavi {

class ZozAnimCurve;
class ZozAnimLayer;
class ZozBlendShape;
class ZozBlendShapeChannel;
class ZozGeometryWeightedMap;
class ZozShape;
class ZozStatus;

// What the geometry's clones ask of the clone manager, which lives in a higher layer. A null entry adds no
// clone-set entry.
struct ZozGeometryServices
{
    // Records clone as the clone of source in the clone set, unless the set already has an entry for source.
    void (*mAddCloneSetEntry)(void* cloneSet, const ZozObject* source, ZozObject* clone) = nullptr;
};

// The clone-set step shared by the clones of geometry, skins, blend shapes, channels and shapes.
void ZozAddCloneSetEntry(void* cloneSet, const ZozObject* source, ZozObject* clone);

class ZozGeometry : public ZozGeometryBase
{
    ZOZOBJECT_DECLARE(ZozGeometry, ZozGeometryBase)

public:
    // Display mode of NURBS and patch surfaces: stored, copied and written, interpreted nowhere.
    enum ESurfaceMode : int {
        eRaw = 0,
        eLowNoNormals = 1,
        eLowWithNormals = 2,
        eHighNoNormals = 3,
        eHighWithNormals = 4
    };

    // The previous deformer count when the connection is made, else -1.
    int AddDeformer(ZozDeformer* deformer);
    int GetDeformerCount() const;
    // eUnknown counts every deformer.
    int GetDeformerCount(ZozDeformer::EDeformerType type) const;
    ZozDeformer* GetDeformer(int index, ZozStatus* status = nullptr) const;
    // The index-th deformer of the type; code 1 "Cannot retrieve deformer" when there is none.
    ZozDeformer* GetDeformer(int index, ZozDeformer::EDeformerType type, ZozStatus* status = nullptr) const;
    // Disconnects the deformer and hands it back; it is not destroyed.
    ZozDeformer* RemoveDeformer(int index, ZozStatus* status = nullptr);

    // Blend shape b is the b-th blend-shape deformer, channel c its c-th channel, target t that channel's t-th.
    bool AddShape(int blendShape, int channel, ZozShape* shape, double fullWeight = 100.0, ZozStatus* status = nullptr);
    // Disconnects every blend shape; they stay alive.
    void ClearShape();
    int GetShapeCount() const;
    int GetShapeCount(int blendShape, int channel, ZozStatus* status = nullptr) const;
    ZozShape* GetShape(int blendShape, int channel, int target, ZozStatus* status = nullptr);
    const ZozShape* GetShape(int blendShape, int channel, int target, ZozStatus* status = nullptr) const;
    // The curve of the channel's "DeformPercent" on the layer.
    ZozAnimCurve* GetShapeChannel(int blendShape, int channel, ZozAnimLayer* layer, bool create = false,
                                  ZozStatus* status = nullptr);
    void SetDefaultShape(int blendShape, int channel, double percent);
    void SetDefaultShape(ZozBlendShapeChannel* channel, double percent);
    double GetDefaultShape(int blendShape, int channel) const;
    double GetDefaultShape(ZozBlendShapeChannel* channel) const;

    // Shape-channel names: trailing white space removed and " (Shape)" appended unless already there; by shape
    // index, "Shape %02d (Shape)" with index + 1 (empty for a negative index).
    static ZozString CreateShapeChannelName(const ZozString& name);
    static ZozString CreateShapeChannelName(int shapeIndex);
    // An animatable double property of that name at 0.0, unless the geometry has one already.
    void CreateShapeChannelProperties(ZozString& name);
    // The ZOZ 5 writer renames the target shapes and their curve nodes of each take while it writes, and reverts
    // afterwards; the tables hold the names in between.
    // Defined in zudavi/sceneops/zozgeometryshapechannels.cpp: they reach curve nodes, a layer above geometry.
    void ConvertShapeNamesToV5Format(ZozString takeName);
    void ConvertShapeNamesToV5Format(ZozString takeName, int shapeIndex);
    void RevertShapeNamesToV6Format(ZozString takeName);
    void RevertShapeNamesToV6Format(ZozString takeName, int shapeIndex);
    // Empties the tables of the renaming.
    void ClearTemporaryShapeNames();
    // Defined in zudavi/sceneops/zozgeometryshapechannels.cpp: curve nodes are a layer above geometry.
    // After a ZOZ 5 read: the curves of a shape's "(Shape)" channel property move to the shape's own property's
    // curve node, and the duplicate node goes. Meshes keep both.
    void CleanShapeChannels(ZozAnimLayer* layer);
    void CleanShapeChannel(ZozAnimLayer* layer, int shapeIndex);

    // Weighted maps: the map whose destination is this geometry is a source of it; maps from it are destinations.
    ZozGeometryWeightedMap* GetSourceGeometryWeightedMap();
    int GetDestinationGeometryWeightedMapCount();
    ZozGeometryWeightedMap* GetDestinationGeometryWeightedMap(int index);

    // Identity when there is no pivot.
    ZozAMatrix& GetPivot(ZozAMatrix& pivot) const;
    void SetPivot(ZozAMatrix& pivot);
    // A geometry without pivot gets one only when the source's differs from identity.
    void CopyPivot(const ZozGeometry* source);
    // Bakes the pivot into the points, the same-size target shapes and (rotation only) layer 0's normals.
    void ApplyPivot();

    // Destroys the deformers this geometry has, then connects independent clones of the source's.
    void CopyDeformers(const ZozGeometry* source);

    ZozObject& Copy(const ZozObject& other) override;
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozGeometry(ZozManager& manager, const char* name);
    ~ZozGeometry() override;

    ZozBlendShapeChannel* FindChannel(int blendShape, int channel) const;
    // Target shape i in shape-index order, with its channel; null when there is none.
    ZozShape* FindShapeByIndex(int shapeIndex, ZozBlendShapeChannel** channel) const;
    // The shape's property P of the renaming: the geometry's property named after it, else its channel's
    // "DeformPercent" when the shape exists.
    ZozProperty ShapeNameProperty(int shapeIndex, ZozShape** shape, ZozString& name) const;
    // The first layer of the take of that name in the node's scene, null when there is none.
    // Defined in zudavi/sceneops/zozgeometryshapechannels.cpp: stacks are a layer above geometry.
    ZozAnimLayer* TakeLayer(const ZozString& takeName) const;
    // Code 4 and null when b or c is out of range.
    ZozBlendShapeChannel* ChannelOrStatus(int blendShape, int channel, ZozStatus* status) const;

    // Temporary shape-name tables of the ZOZ 5 writer; each row owns its string.
    ZozArray<ZozString*> mShapeNamesBeforeConversion;
    ZozArray<ZozString*> mShapeNamesZoz5;
    ZozArray<ZozString*> mShapeChannelNamesZoz5;
    ZozOwned<ZozAMatrix> mPivot;
};

} // namespace zudavi
