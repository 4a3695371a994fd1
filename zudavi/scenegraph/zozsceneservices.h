#pragma once
// Calls the scene graph makes into higher layers (animation above all), in the one shape of
// zudavi/base/zozservices.h: reached by ZozServices<ZozSceneServices>::Get(), installed by the built-in
// registration unit. A null entry skips its step. Resetting an evaluator goes through the manager's own
// entry (ZozManagerServices::mResetEvaluator), which serves the scene's evaluator as well as the default one.

#include "zudavi/base/zozarray.h"

namespace zudavi {

class ZozAMatrix;
class ZozAnimCurve;
class ZozAnimCurveNode;
class ZozAnimStack;
class ZozLayer;
class ZozLayerElement;
class ZozNode;
class ZozNodeAttribute;
class ZozObject;
class ZozTakeInfo;
class ZozTime;
class ZozVector4;

struct ZozSceneServices
{
    // ZozAnimStack::Reset: the stack's description and its local and reference spans from the take record.
    void (*mResetAnimStack)(ZozAnimStack& stack, const ZozTakeInfo& takeInfo) = nullptr;

    // Curves, for the unit conversion. Without them values are converted and curves are not.
    // The channel's default value; false when the channel does not exist.
    bool (*mGetChannelValue)(ZozAnimCurveNode& node, unsigned int channel, double& value) = nullptr;
    void (*mSetChannelValue)(ZozAnimCurveNode& node, unsigned int channel, double value) = nullptr;
    // The first curve of the channel; null when the channel or its curve is missing.
    ZozAnimCurve* (*mGetCurve)(ZozAnimCurveNode& node, unsigned int channel) = nullptr;
    // KeyMultValue and KeyMultTangent by factor on every key, between KeyModifyBegin and KeyModifyEnd when
    // bracketed; a curve without keys is not touched.
    void (*mScaleKeys)(ZozAnimCurve& curve, float factor, bool bracketed) = nullptr;

    // Geometry. Attributes passed in are of the kind the entry names; an entry checks the class itself and
    // answers 0, false or nothing for another.
    // ZozGeometry::GetDeformerCount(type), ZozGeometry::GetShapeCount.
    int (*mGetDeformerCount)(ZozNodeAttribute& geometry, int type) = nullptr;
    int (*mGetShapeCount)(ZozNodeAttribute& geometry) = nullptr;
    // The control points of a ZozGeometryBase; null with count 0 when it has none.
    const ZozVector4* (*mGetControlPoints)(ZozNodeAttribute& geometry, int& count) = nullptr;
    // ZozGeometryBase::ComputeBBox, then "BBoxMin" and "BBoxMax" read back (w 0).
    void (*mComputeBBox)(ZozNodeAttribute& geometry, ZozVector4& minimum, ZozVector4& maximum) = nullptr;
    bool (*mIsTriangleMesh)(ZozNodeAttribute& mesh) = nullptr;
    // The mesh's polygon records in place, in order: polygonCount records of recordStride ints, each starting
    // with its first polygon vertex and its size; and its polygon-vertex array. All null or 0 without a mesh.
    void (*mGetPolygons)(ZozNodeAttribute& mesh, const int*& records, int& recordStride, int& polygonCount,
                         const int*& polygonVertices, int& polygonVertexCount) = nullptr;
    // Layer 0 holds a normal element mapped by polygon vertex.
    bool (*mHasPolygonVertexNormals)(ZozNodeAttribute& mesh) = nullptr;
    void (*mGenerateNormals)(ZozNodeAttribute& mesh, bool overwrite, bool byControlPoint, bool clockwise) = nullptr;
    // ZozGeometry::SetPivot.
    void (*mSetGeometryPivot)(ZozNodeAttribute& geometry, const ZozAMatrix& pivot) = nullptr;
    // Every cluster of every skin of the node's geometry: transform, transform link and transform associate
    // model matrices each become m * matrix.
    void (*mPremultiplySkinClusters)(ZozNode& node, const ZozAMatrix& m) = nullptr;
    // Every cluster of every skin of the node's geometry: transform matrix becomes matrix * m.
    void (*mPostmultiplySkinTransforms)(ZozNode& node, const ZozAMatrix& m) = nullptr;
    // Every cluster among the node's destinations (those linking to it): transform link matrix becomes
    // matrix * m.
    void (*mPostmultiplyLinkingClusters)(ZozNode& node, const ZozAMatrix& m) = nullptr;

    // Seams filled by the scene utilities. The deformations evaluator: shape deformation first when shapes is
    // set, then skin deformation, in place at the time; false when it cannot be initialised for the pair, and
    // a null entry counts as that.
    bool (*mDeformMesh)(ZozNode& node, ZozNodeAttribute& mesh, ZozVector4* points, int count, const ZozTime& time,
                        bool shapes) = nullptr;
    // ZozGeometryConverter::ConvertNurbsSurfaceToNurbsInPlace with a converter of the node's manager; null
    // leaves the node as it is.
    void (*mConvertNurbsSurfaceToNurbsInPlace)(ZozNode& node) = nullptr;

    // Layers and layer elements, for the material and texture glue. Types are ZozLayerElement::EType values:
    // 4 materials, 14 to 30 texture channels.
    int (*mGetLayerCount)(ZozNodeAttribute& geometry, int type) = nullptr;
    ZozLayer* (*mGetLayer)(ZozNodeAttribute& geometry, int index, int type) = nullptr;
    ZozLayerElement* (*mGetLayerElement)(ZozLayer& layer, int type) = nullptr;
    // Destroys the layer's element of the type and clears it in the layer.
    void (*mDestroyLayerElement)(ZozLayer& layer, int type) = nullptr;
    int (*mGetReferenceMode)(ZozLayerElement& element) = nullptr;
    void (*mSetReferenceMode)(ZozLayerElement& element, int mode) = nullptr;
    // The direct array of a material (type 4) or texture element; a missing one raises std::runtime_error
    // "ZozLayerElementArrayTemplate - mDirectArray is NULL".
    int (*mGetDirectCount)(ZozLayerElement& element, int type) = nullptr;
    // The whole direct array under one read lock.
    void (*mGetDirectObjects)(ZozLayerElement& element, int type, ZozArray<ZozObject*>& objects) = nullptr;
    int (*mFindDirect)(ZozLayerElement& element, int type, ZozObject* object) = nullptr;
    int (*mAddDirect)(ZozLayerElement& element, int type, ZozObject* object) = nullptr;
    void (*mClearDirect)(ZozLayerElement& element, int type) = nullptr;
    int (*mGetIndexCount)(ZozLayerElement& element) = nullptr;
    int (*mGetIndexAt)(ZozLayerElement& element, int index) = nullptr;
    void (*mSetIndexAt)(ZozLayerElement& element, int index, int value) = nullptr;
    void (*mInsertIndexAt)(ZozLayerElement& element, int index, int value) = nullptr;
    // ZozLayerElementMaterial::SetOwner; a null geometry sets no owner.
    void (*mSetMaterialOwner)(ZozLayerElement& element, ZozNodeAttribute* geometry, int instance) = nullptr;
};

} // namespace zudavi
