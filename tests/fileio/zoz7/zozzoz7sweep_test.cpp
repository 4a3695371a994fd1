// One object of every class that the ZOZ 7 writer writes with a record writer of its own, made and connected as
// a user would, goes through binary and text files of the newest and the oldest version and comes back with its
// class, name, properties and connections; the rows that do not come back as themselves say what happens
// instead and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozgeometrybase.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/geometry/zozweightedmapping.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozcharacterpose.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontrolset.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zozpose.h"
#include "zudavi/scenegraph/zozreference.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

using namespace zudavi;

namespace {

const zudavi_test::Zoz7File kSweepFiles[] = {
    {ZozWriterZoz7::eBINARY, "ZOZ202000"},
    {ZozWriterZoz7::eASCII, "ZOZ202000"},
    {ZozWriterZoz7::eBINARY, "ZOZ201100"},
    {ZozWriterZoz7::eASCII, "ZOZ201100"},
};

// The flags a file carries: animatable, animated, user-defined, hidden, locked and muted members.
constexpr unsigned kSweepFileFlags = 0x2 | 0x4 | 0x10 | 0x20 | 0x780 | 0x7800;

class Zoz7Sweep;

// What a file gives back of a row's object.
enum class ESweepBack {
    eItself,  // an object of the same class and name, with its properties, content and connections
    eBare,    // the same, but its record holds no property block: no properties come back
    eStandIn, // an object that the read scene owns takes its class and properties
    eNothing, // nothing
};

struct SweepRow
{
    const char* mClass;
    ZozObject* (*mMake)(Zoz7Sweep&);
    ESweepBack mBack;
    // Files of this version or an older one hold nothing of it (null: every file holds it).
    const char* mAbsentUpTo = nullptr;
    // For a stand-in: the read object that stands for the source object.
    ZozObject* (*mStandIn)(ZozScene& back, ZozObject& source) = nullptr;
};

// The property of that name on the object.
ZozProperty SweepProperty(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

class Zoz7Sweep : public zudavi_test::Zoz7RoundTripTest
{
public:
    using Zoz7RoundTripTest::Node;
    ZozScene* Scene() { return mScene; }
    ZozDocumentInfo* Info()
    {
        if (!mScene->GetDocumentInfo()) {
            ZozDocumentInfo* info = ZozDocumentInfo::Create(mManager, "SweepDocumentInfo");
            info->mTitle = "Sweep";
            mScene->SetDocumentInfo(info);
        }
        return mScene->GetDocumentInfo();
    }
    // The objects that several rows hang their objects on, made on first use.
    ZozNode* MeshNode()
    {
        if (!mMeshNode) {
            mMeshNode = Node("SweepMeshNode");
            ZozMesh* mesh = ZozMesh::Create(mScene, "SweepMesh");
            mesh->InitControlPoints(4);
            for (int i = 0; i < 4; ++i)
                mesh->SetControlPointAt(ZozVector4(i % 2, i / 2, 0.0, 1.0), i);
            mesh->BeginPolygon();
            for (int i : {0, 1, 3, 2})
                mesh->AddPolygon(i);
            mesh->EndPolygon();
            mMeshNode->SetNodeAttribute(mesh);
        }
        return mMeshNode;
    }
    ZozMesh* Mesh() { return static_cast<ZozMesh*>(MeshNode()->GetNodeAttribute()); }
    ZozSurfaceMaterial* Material()
    {
        if (!mMaterial) {
            // A material of a shading model of its own: its colour channels are the user's properties.
            mMaterial = ZozSurfaceMaterial::Create(mScene, "SweepMaterial");
            mMaterial->ShadingModel.Set(ZozString("Sweep"));
            for (const char* channel : {ZozSurfaceMaterial::sDiffuse, ZozSurfaceMaterial::sAmbient,
                                        ZozSurfaceMaterial::sSpecular, ZozSurfaceMaterial::sEmissive})
                ZozProperty::Create(mMaterial, ZozColor3DT, channel).Set(ZozDouble3(0.25, 0.5, 0.75));
            MeshNode()->AddMaterial(mMaterial);
        }
        return mMaterial;
    }
    ZozSkin* Skin()
    {
        if (!mSkin) {
            mSkin = ZozSkin::Create(mScene, "SweepSkin");
            Mesh()->AddDeformer(mSkin);
        }
        return mSkin;
    }
    ZozBlendShape* BlendShape()
    {
        if (!mBlendShape) {
            mBlendShape = ZozBlendShape::Create(mScene, "SweepBlendShape");
            Mesh()->AddDeformer(mBlendShape);
        }
        return mBlendShape;
    }
    ZozAnimStack* Stack()
    {
        if (!mStack)
            mStack = ZozAnimStack::Create(mScene, "SweepStack");
        return mStack;
    }
    ZozAnimLayer* Layer()
    {
        if (!mLayer)
            mLayer = ZozAnimLayer::Create(Stack(), "SweepLayer");
        return mLayer;
    }
    ZozAnimCurveNode* CurveNode()
    {
        if (!mCurveNode)
            mCurveNode = MeshNode()->LclTranslation.GetCurveNode(Layer(), true);
        return mCurveNode;
    }
    ZozNurbsSurface* TrimBase()
    {
        if (!mTrimBase) {
            mTrimBase = ZozNurbsSurface::Create(mScene, "SweepNurbsSurface");
            mTrimBase->SetOrder(2, 2);
            mTrimBase->InitControlPoints(2, ZozNurbsSurface::eOpen, 2, ZozNurbsSurface::eOpen);
            for (int i = 0; i < 4; ++i)
                mTrimBase->SetControlPointAt(ZozVector4(i % 2, i / 2, 0.0, 1.0), i);
            for (int i = 0; i < mTrimBase->GetUKnotCount(); ++i)
                mTrimBase->GetUKnotVector()[i] = i < 2 ? 0.0 : 1.0;
            for (int i = 0; i < mTrimBase->GetVKnotCount(); ++i)
                mTrimBase->GetVKnotVector()[i] = i < 2 ? 0.0 : 1.0;
            mTrim = ZozTrimNurbsSurface::Create(mScene, "SweepTrim");
            Node("SweepTrimNode")->SetNodeAttribute(mTrim);
            mTrim->SetNurbsSurface(mTrimBase);
        }
        return mTrimBase;
    }
    ZozNurbsCurve* Curve(const char* name)
    {
        ZozNurbsCurve* curve = ZozNurbsCurve::Create(mScene, name);
        curve->SetOrder(2);
        curve->InitControlPoints(2, ZozNurbsCurve::eOpen);
        curve->SetControlPointAt(ZozVector4(0, 0, 0, 1), 0);
        curve->SetControlPointAt(ZozVector4(1, 0, 0, 1), 1);
        for (int i = 0; i < curve->GetKnotCount(); ++i)
            curve->GetKnotVector()[i] = i < 2 ? 0.0 : 1.0;
        return curve;
    }
    template <class T> T* Attributed(const char* name)
    {
        T* attribute = T::Create(mScene, name);
        Node((std::string(name) + "Node").c_str())->SetNodeAttribute(attribute);
        return attribute;
    }

    ZozTrimNurbsSurface* mTrim = nullptr;

private:
    ZozNode* mMeshNode = nullptr;
    ZozSurfaceMaterial* mMaterial = nullptr;
    ZozSkin* mSkin = nullptr;
    ZozBlendShape* mBlendShape = nullptr;
    ZozAnimStack* mStack = nullptr;
    ZozAnimLayer* mLayer = nullptr;
    ZozAnimCurveNode* mCurveNode = nullptr;
    ZozNurbsSurface* mTrimBase = nullptr;
};

// The object of that name among the document's sources and those of its nested documents.
ZozObject* SweepFind(ZozDocument& document, const char* name)
{
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
        if (object != &document && object->GetClassId().Is(ZozDocument::ClassId))
            if (ZozObject* nested = SweepFind(*static_cast<ZozDocument*>(object), name))
                return nested;
    }
    return nullptr;
}

// One row per class of the own-writer list, in its order.
const SweepRow kSweepRows[] = {
    {"ZozSurfaceMaterial", [](Zoz7Sweep& s) -> ZozObject* { return s.Material(); }, ESweepBack::eItself},
    {"ZozVideo",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozVideo* video = ZozVideo::Create(s.Scene(), "SweepVideo");
         video->SetFileName("clips/sweep.avi");
         return video;
     },
     ESweepBack::eItself},
    // The base of textures has no record of its own: the writer writes file, layered and procedural textures,
    // and the reader makes a file texture of every "Texture" record. A plain one stays out of the file.
    {"ZozTexture",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozTexture* texture = ZozTexture::Create(s.Scene(), "SweepTexture");
         SweepProperty(*s.Material(), ZozSurfaceMaterial::sAmbient).ConnectSrcObject(texture);
         return texture;
     },
     ESweepBack::eNothing},
    {"ZozImplementation",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozImplementation* implementation = ZozImplementation::Create(s.Scene(), "SweepImplementation");
         implementation->Language.Set(ZozString("GLSL"));
         s.Material()->mRootProperty.ConnectSrcObject(implementation);
         return implementation;
     },
     ESweepBack::eItself},
    {"ZozBindingTable",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozBindingTable* table = ZozBindingTable::Create(s.Scene(), "SweepBindingTable");
         ZozBindingTableEntry* entry = table->AddNewEntry();
         entry->SetSource("host|color");
         entry->SetEntryType("ZozPropertyEntry", true);
         entry->SetDestination("diffuse");
         entry->SetEntryType("ZozSemanticEntry", false);
         s.Scene()->mRootProperty.FindSrcObject("SweepImplementation")->mRootProperty.ConnectSrcObject(table);
         return table;
     },
     ESweepBack::eItself},
    {"ZozBindingOperator",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozBindingOperator* op = ZozBindingOperator::Create(s.Scene(), "SweepBindingOperator");
         ZozBindingTableEntry* entry = op->AddNewEntry();
         entry->SetSource("function");
         entry->SetEntryType("ZozOperatorEntry", true);
         entry->SetDestination("result");
         entry->SetEntryType("ZozPropertyEntry", false);
         s.Scene()->mRootProperty.FindSrcObject("SweepImplementation")->mRootProperty.ConnectSrcObject(op);
         return op;
     },
     ESweepBack::eItself},
    {"ZozFileTexture",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozFileTexture* texture = ZozFileTexture::Create(s.Scene(), "SweepFileTexture");
         texture->SetFileName("maps/sweep.png");
         SweepProperty(*s.Material(), ZozSurfaceMaterial::sDiffuse).ConnectSrcObject(texture);
         return texture;
     },
     ESweepBack::eItself},
    {"ZozLayeredTexture",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozLayeredTexture* texture = ZozLayeredTexture::Create(s.Scene(), "SweepLayeredTexture");
         SweepProperty(*s.Material(), ZozSurfaceMaterial::sSpecular).ConnectSrcObject(texture);
         return texture;
     },
     ESweepBack::eItself},
    // Files up to ZOZ201100 know no procedural textures: the writer leaves them out.
    {"ZozProceduralTexture",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozProceduralTexture* texture = ZozProceduralTexture::Create(s.Scene(), "SweepProceduralTexture");
         SweepProperty(*s.Material(), ZozSurfaceMaterial::sEmissive).ConnectSrcObject(texture);
         return texture;
     },
     ESweepBack::eItself, "ZOZ201100"},
    // A scene writes its collections as selection sets, layers and stacks; plain collections go out only with
    // documents that are not scenes (libraries).
    {"ZozCollection",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozCollection* collection = ZozCollection::Create(s.Scene(), "SweepCollection");
         collection->AddMember(s.MeshNode());
         return collection;
     },
     ESweepBack::eNothing},
    {"ZozSelectionNode",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozSelectionNode* selection = ZozSelectionNode::Create(s.Scene(), "SweepSelectionNode");
         selection->SetSelectionObject(s.MeshNode());
         return selection;
     },
     ESweepBack::eItself},
    {"ZozSelectionSet",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozSelectionSet* set = ZozSelectionSet::Create(s.Scene(), "SweepSelectionSet");
         set->AddMember(s.Scene()->mRootProperty.FindSrcObject("SweepSelectionNode"));
         return set;
     },
     ESweepBack::eItself},
    // The scene's thumbnail is part of its scene information: the read scene's information holds one of its
    // own making with the written properties.
    {"ZozThumbnail",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozThumbnail* thumbnail = ZozThumbnail::Create(s.Scene(), "SweepThumbnail");
         // A custom size keeps the files small (the takes repeat the image).
         thumbnail->SetDataFormat(ZozThumbnail::eRGB_24);
         thumbnail->CustomWidth.Set(8);
         thumbnail->CustomHeight.Set(4);
         thumbnail->SetSize(ZozThumbnail::eCustomSize);
         for (unsigned long i = 0; i < thumbnail->GetSizeInBytes(); ++i)
             thumbnail->GetThumbnailImage()[i] = static_cast<unsigned char>(i * 7);
         s.Info()->SetSceneThumbnail(thumbnail);
         return thumbnail;
     },
     ESweepBack::eStandIn, nullptr,
     [](ZozScene& back, ZozObject&) -> ZozObject* {
         return back.GetDocumentInfo() ? back.GetDocumentInfo()->GetSceneThumbnail() : nullptr;
     }},
    {"ZozCache",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozCache* cache = ZozCache::Create(s.Scene(), "SweepCache");
         cache->SetCacheFileName("sweep.pc2", "/nowhere/sweep.pc2");
         cache->SetCacheFileFormat(ZozCache::ePC2Format);
         return cache;
     },
     ESweepBack::eItself},
    {"ZozDocument",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozDocument* document = ZozDocument::Create(s.Scene(), "SweepDocument");
         ZozNode::Create(document, "SweepDocumentNode");
         return document;
     },
     ESweepBack::eItself},
    {"ZozGeometry",
     [](Zoz7Sweep& s) -> ZozObject* {
         // A geometry of no kind is written as an attribute of no kind: its properties only.
         return s.Attributed<ZozGeometry>("SweepGeometry");
     },
     ESweepBack::eItself},
    {"ZozMesh", [](Zoz7Sweep& s) -> ZozObject* { return s.Mesh(); }, ESweepBack::eItself},
    {"ZozNurbs",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozNurbs* nurbs = s.Attributed<ZozNurbs>("SweepNurbs");
         nurbs->SetOrder(2, 2);
         nurbs->InitControlPoints(2, ZozNurbs::eOpen, 2, ZozNurbs::eOpen);
         for (int i = 0; i < 4; ++i)
             nurbs->SetControlPointAt(ZozVector4(i % 2, i / 2, 1.0, 1.0), i);
         for (int i = 0; i < nurbs->GetUKnotCount(); ++i)
             nurbs->GetUKnotVector()[i] = i < 2 ? 0.0 : 1.0;
         for (int i = 0; i < nurbs->GetVKnotCount(); ++i)
             nurbs->GetVKnotVector()[i] = i < 2 ? 0.0 : 1.0;
         return nurbs;
     },
     ESweepBack::eItself},
    {"ZozPatch",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozPatch* patch = s.Attributed<ZozPatch>("SweepPatch");
         patch->InitControlPoints(2, ZozPatch::eLinear, 2, ZozPatch::eLinear);
         for (int i = 0; i < 4; ++i)
             patch->SetControlPointAt(ZozVector4(i % 2, i / 2, 2.0, 1.0), i);
         return patch;
     },
     ESweepBack::eItself},
    {"ZozNurbsCurve",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozNurbsCurve* curve = s.Curve("SweepNurbsCurve");
         s.Node("SweepNurbsCurveNode")->SetNodeAttribute(curve);
         return curve;
     },
     ESweepBack::eItself},
    {"ZozBoundary",
     [](Zoz7Sweep& s) -> ZozObject* {
         s.TrimBase();
         ZozBoundary* boundary = ZozBoundary::Create(s.Scene(), "SweepBoundary");
         boundary->AddCurve(s.Curve("SweepBoundaryEdge"));
         s.mTrim->BeginTrimRegion();
         s.mTrim->AddBoundary(boundary);
         s.mTrim->EndTrimRegion();
         return boundary;
     },
     ESweepBack::eItself},
    {"ZozNurbsSurface", [](Zoz7Sweep& s) -> ZozObject* { return s.TrimBase(); }, ESweepBack::eItself},
    // A weighted map's record holds its mapping and no property block, and is read back as a plain object of its
    // class: the map comes back with its connections only.
    {"ZozGeometryWeightedMap",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozMesh* to = s.Attributed<ZozMesh>("SweepMappedMesh");
         ZozGeometryWeightedMap* map = ZozGeometryWeightedMap::Create(s.Scene(), "SweepGeometryWeightedMap");
         map->mRootProperty.ConnectSrcObject(s.Mesh());
         to->mRootProperty.ConnectSrcObject(map);
         ZozWeightedMapping mapping(4, 1);
         mapping.Add(2, 0, 0.5);
         map->SetValues(&mapping);
         return map;
     },
     ESweepBack::eBare},
    {"ZozSkin", [](Zoz7Sweep& s) -> ZozObject* { return s.Skin(); }, ESweepBack::eItself},
    // Files up to ZOZ201100 hold blend shapes in the old style, without deformer objects.
    {"ZozBlendShape", [](Zoz7Sweep& s) -> ZozObject* { return s.BlendShape(); }, ESweepBack::eItself, "ZOZ201100"},
    {"ZozBlendShapeChannel",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(s.Scene(), "SweepBlendShapeChannel");
         s.BlendShape()->AddBlendShapeChannel(channel);
         return channel;
     },
     ESweepBack::eItself, "ZOZ201100"},
    {"ZozCluster",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozCluster* cluster = ZozCluster::Create(s.Scene(), "SweepCluster");
         cluster->SetLink(s.Node("SweepBone"));
         cluster->AddControlPointIndex(1, 0.5);
         s.Skin()->AddCluster(cluster);
         return cluster;
     },
     ESweepBack::eItself},
    {"ZozVertexCacheDeformer",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozVertexCacheDeformer* deformer = ZozVertexCacheDeformer::Create(s.Scene(), "SweepVertexCacheDeformer");
         deformer->Channel.Set(ZozString("points"));
         deformer->SetCache(static_cast<ZozCache*>(s.Scene()->mRootProperty.FindSrcObject("SweepCache")));
         s.Mesh()->AddDeformer(deformer);
         return deformer;
     },
     ESweepBack::eItself},
    {"ZozConstraint",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozConstraint* constraint = ZozConstraint::Create(s.Scene(), "SweepConstraint");
         constraint->Weight.Set(50.0);
         return constraint;
     },
     ESweepBack::eItself},
    {"ZozNode",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozNode* node = s.Node("SweepNode");
         node->LclTranslation.Set(ZozDouble3(1.0, 2.0, 3.0));
         s.MeshNode()->AddChild(node);
         return node;
     },
     ESweepBack::eItself},
    {"ZozCharacter",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozCharacter* character = s.Scene()->GetCharacter(s.Scene()->CreateCharacter("SweepCharacter"));
         ZozCharacterLink link;
         link.mNode = s.Node("SweepHips");
         character->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
         return character;
     },
     ESweepBack::eItself},
    // A character pose's record holds its pose scene and no property block; files before 7300 hold the pose
    // scene as a nested ZOZ 5 document.
    {"ZozCharacterPose",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozCharacterPose* pose = s.Scene()->GetCharacterPose(s.Scene()->CreateCharacterPose("SweepCharacterPose"));
         ZozScene* poseScene = pose->GetPoseScene();
         ZozNode* hips = ZozNode::Create(poseScene, "SweepPoseHips");
         poseScene->GetRootNode()->AddChild(hips);
         ZozCharacterLink link;
         link.mNode = hips;
         link.mTemplateName = "SweepPoseHips";
         pose->GetCharacter()->SetCharacterLink(ZozCharacter::eCharacterHips, link, true);
         return pose;
     },
     ESweepBack::eBare},
    {"ZozControlSetPlug",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozControlSetPlug* plug = s.Scene()->GetControlSetPlug(s.Scene()->CreateControlSetPlug("SweepControlSetPlug"));
         plug->mRootProperty.ConnectSrcObject(s.Node("SweepPlugged"));
         return plug;
     },
     ESweepBack::eItself},
    {"ZozPose",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozPose* pose = ZozPose::Create(s.Scene(), "SweepPose");
         pose->SetIsBindPose(true);
         pose->Add(s.MeshNode(), ZozMatrix());
         return pose;
     },
     ESweepBack::eItself},
    {"ZozNodeAttribute",
     [](Zoz7Sweep& s) -> ZozObject* { return s.Attributed<ZozNodeAttribute>("SweepNodeAttribute"); },
     ESweepBack::eItself},
    {"ZozLayerContainer",
     [](Zoz7Sweep& s) -> ZozObject* { return s.Attributed<ZozLayerContainer>("SweepLayerContainer"); },
     ESweepBack::eItself},
    {"ZozGenericNode", [](Zoz7Sweep& s) -> ZozObject* { return ZozGenericNode::Create(s.Scene(), "SweepGenericNode"); },
     ESweepBack::eItself},
    // Global settings and scene information belong to the scene: they are read into the read scene's own.
    {"ZozGlobalSettings",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozGlobalSettings* settings = s.Scene()->GetGlobalSettings();
         settings->UpAxis.Set(2);
         return settings;
     },
     ESweepBack::eStandIn, nullptr, [](ZozScene& back, ZozObject&) -> ZozObject* { return back.GetGlobalSettings(); }},
    {"ZozDocumentInfo", [](Zoz7Sweep& s) -> ZozObject* { return s.Info(); }, ESweepBack::eStandIn, nullptr,
     [](ZozScene& back, ZozObject&) -> ZozObject* { return back.GetDocumentInfo(); }},
    {"ZozAnimCurve",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozAnimCurve* curve = ZozAnimCurve::Create(s.Scene(), "SweepAnimCurve");
         ZozTime time;
         time.SetSecondDouble(1.0);
         curve->KeyModifyBegin();
         curve->KeySet(curve->KeyAdd(time), time, 4.0f);
         curve->KeyModifyEnd();
         s.CurveNode()->ConnectToChannel(curve, 0u);
         return curve;
     },
     ESweepBack::eItself},
    {"ZozAnimCurveNode", [](Zoz7Sweep& s) -> ZozObject* { return s.CurveNode(); }, ESweepBack::eItself},
    {"ZozAnimLayer", [](Zoz7Sweep& s) -> ZozObject* { return s.Layer(); }, ESweepBack::eItself},
    {"ZozAnimStack", [](Zoz7Sweep& s) -> ZozObject* { return s.Stack(); }, ESweepBack::eItself},
    // Files up to ZOZ201600 hold no audio.
    {"ZozAudio",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozAudio* audio = ZozAudio::Create(s.Scene(), "SweepAudio");
         audio->SetFileName("sounds/sweep.wav");
         audio->SetSampleRate(44100);
         return audio;
     },
     ESweepBack::eItself, "ZOZ201600"},
    {"ZozAudioLayer",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozAudioLayer* layer = ZozAudioLayer::Create(s.Scene(), "SweepAudioLayer");
         layer->AddMember(s.Scene()->mRootProperty.FindSrcObject("SweepAudio"));
         s.Stack()->AddMember(layer);
         return layer;
     },
     ESweepBack::eItself, "ZOZ201600"},
    {"ZozContainer",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozContainer* container = ZozContainer::Create(s.Scene(), "SweepContainer");
         container->TemplateName.Set(ZozString("rig"));
         return container;
     },
     ESweepBack::eItself},
    // The manager, not the document, keeps scene references: the read one is the manager's newest of that name.
    {"ZozSceneReference",
     [](Zoz7Sweep& s) -> ZozObject* {
         ZozSceneReference* reference = ZozSceneReference::Create(s.Scene(), "SweepSceneReference");
         reference->ReferenceFilePath.Set(ZozString("parts/sweep.zoz"));
         return reference;
     },
     ESweepBack::eStandIn, nullptr,
     [](ZozScene& back, ZozObject& source) -> ZozObject* {
         ZozManager& manager = *back.GetZozManager();
         for (int i = manager.GetReferenceCount() - 1; i >= 0; --i)
             if (manager.GetReference(i) != &source &&
                 std::strcmp(manager.GetReference(i)->GetName(), source.GetName()) == 0)
                 return manager.GetReference(i);
         return nullptr;
     }},
};

// Every savable property of the source object is on the read one with its type, file flags and value.
void SweepExpectSameProperties(ZozObject& source, ZozObject& read, const std::string& where)
{
    const ZozPropertyHandle root = source.mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        if (property.GetFlag(ZozPropertyFlags::eNotSavable))
            continue;
        const ZozString name = property.GetHierarchicalName();
        ZozProperty other(read.mRootProperty.GetPropertyHandle().Find(name.Buffer(), "|", true));
        ASSERT_TRUE(other.IsValid()) << where << " " << name.Buffer();
        EXPECT_STREQ(other.GetPropertyDataType().GetName(), property.GetPropertyDataType().GetName())
            << where << " " << name.Buffer();
        EXPECT_EQ(unsigned(other.GetFlags()) & kSweepFileFlags, unsigned(property.GetFlags()) & kSweepFileFlags)
            << where << " " << name.Buffer();
        // References hold objects of their own file (connections carry them); compounds hold no value.
        const EZozType type = property.GetPropertyDataType().GetType();
        if (type != eZozReference && type != eZozUndefined) {
            EXPECT_TRUE(property.CompareValue(other))
                << where << " " << name.Buffer() << " " << property.Get<ZozString>().Buffer() << " read as "
                << other.Get<ZozString>().Buffer();
        }
    }
}

// What the object holds outside its properties, for the kinds that hold something there.
std::string SweepContent(ZozObject& object)
{
    std::string content;
    if (object.GetClassId().Is(ZozGeometryBase::ClassId)) {
        auto& geometry = static_cast<ZozGeometryBase&>(object);
        content += "points " + std::to_string(geometry.GetControlPointsCount());
        for (int i = 0; i < geometry.GetControlPointsCount(); ++i)
            content += " " + std::to_string(geometry.GetControlPointAt(i)[0] + 10 * geometry.GetControlPointAt(i)[2]);
    }
    if (object.GetClassId().Is(ZozMesh::ClassId))
        content += " polygon vertices " + std::to_string(static_cast<ZozMesh&>(object).GetPolygonVertexCount());
    if (object.GetClassId().Is(ZozCluster::ClassId))
        content += "indices " + std::to_string(static_cast<ZozCluster&>(object).GetControlPointIndicesCount());
    if (object.GetClassId().Is(ZozBindingTableBase::ClassId)) {
        auto& table = static_cast<ZozBindingTableBase&>(object);
        for (uint64_t i = 0; i < table.GetEntryCount(); ++i)
            content += std::string(table.GetEntry(i)->GetSource()) + ">" + table.GetEntry(i)->GetDestination() + " ";
    }
    if (object.GetClassId().Is(ZozAnimCurve::ClassId)) {
        auto& curve = static_cast<ZozAnimCurve&>(object);
        for (int i = 0; i < curve.KeyGetCount(); ++i)
            content += std::to_string(curve.KeyGetTime(i).GetSecondDouble()) + ":" +
                       std::to_string(curve.KeyGetValue(i)) + " ";
    }
    if (object.GetClassId().Is(ZozPose::ClassId))
        content += "entries " + std::to_string(static_cast<ZozPose&>(object).GetCount());
    if (object.GetClassId().Is(ZozCache::ClassId)) {
        ZozString relative, absolute;
        static_cast<ZozCache&>(object).GetCacheFileName(relative, absolute);
        content += std::string(relative.Buffer()) + " " + absolute.Buffer();
    }
    if (object.GetClassId().Is(ZozThumbnail::ClassId)) {
        auto& thumbnail = static_cast<ZozThumbnail&>(object);
        const unsigned char* image = thumbnail.GetThumbnailImage();
        content += "bytes " + std::to_string(thumbnail.GetSizeInBytes());
        for (unsigned long i = 0; image && i < thumbnail.GetSizeInBytes() && i < 100; i += 7)
            content += " " + std::to_string(image[i]);
    }
    if (object.GetClassId().Is(ZozCharacterPose::ClassId)) {
        ZozCharacterLink link;
        ZozCharacter* character = static_cast<ZozCharacterPose&>(object).GetCharacter();
        if (character && character->GetCharacterLink(ZozCharacter::eCharacterHips, &link))
            content += std::string("hips ") + link.mTemplateName.Buffer();
    }
    return content;
}

// The object's connections, both ways, each as the other end's object name and property: the scene and its root
// node by role, as the read scene has names of its own. Links to the objects named in the list are left out.
std::vector<std::string> SweepConnections(ZozObject& object, const std::vector<std::string>& leftOut = {})
{
    std::vector<std::string> links;
    auto describe = [&](const char* way, const ZozProperty& end) {
        ZozObject* owner = end.GetZozObject();
        if (!owner || !owner->GetObjectFlags(ZozObject::eSavable) ||
            std::find(leftOut.begin(), leftOut.end(), owner->GetName()) != leftOut.end())
            return std::string();
        std::string name = owner->GetName();
        if (ZozScene* scene = object.GetScene(); owner == scene)
            name = "<scene>";
        else if (scene && owner == scene->GetRootNode())
            name = "<root>";
        if (end.GetPropertyHandle() != owner->mRootProperty.GetPropertyHandle())
            name += std::string(".") + end.GetHierarchicalName().Buffer();
        return std::string(way) + name;
    };
    // The root's links, then those of the properties (textures on channels, nodes in character slots).
    const ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root; handle.Valid(); handle = root.GetNextDescendent(handle)) {
        const ZozProperty property(handle);
        const std::string at =
            handle == root ? std::string() : std::string(property.GetHierarchicalName().Buffer()) + " ";
        for (int i = 0, count = property.GetSrcCount(); i < count; ++i)
            if (std::string link = describe("<- ", property.GetSrc(i)); !link.empty())
                links.push_back(at + link);
        for (int i = 0, count = property.GetDstCount(); i < count; ++i)
            if (std::string link = describe("-> ", property.GetDst(i)); !link.empty())
                links.push_back(at + link);
    }
    std::sort(links.begin(), links.end());
    return links;
}

// The back of a row in a file of the version.
ESweepBack SweepBackIn(const SweepRow& row, const char* version)
{
    return row.mAbsentUpTo && std::strcmp(version, row.mAbsentUpTo) <= 0 ? ESweepBack::eNothing : row.mBack;
}

TEST_F(Zoz7Sweep, EveryOwnWriterClassComesBackInBothVersionsAndForms)
{
    // The rows follow the writer's list, so a class added there without a row fails here.
    ASSERT_EQ(Zoz7OwnWriterClassCount(), int(std::size(kSweepRows)));
    std::vector<ZozObject*> made;
    for (int i = 0; i < Zoz7OwnWriterClassCount(); ++i) {
        const SweepRow& row = kSweepRows[i];
        ASSERT_STREQ(Zoz7OwnWriterClass(i).GetName(), row.mClass);
        ZozObject* object = row.mMake(*this);
        ASSERT_NE(object, nullptr) << row.mClass;
        ASSERT_TRUE(object->GetClassId() == Zoz7OwnWriterClass(i)) << row.mClass;
        ZozProperty user = ZozProperty::Create(object, ZozIntDT, "SweepUser");
        user.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
        user.Set(i + 100);
        made.push_back(object);
    }
    // The take spans what the stack says, not what its keys cover.
    ZozTime second;
    second.SetSecondDouble(1.0);
    for (ZozPropertyT<ZozTime>* stop : {&Stack()->LocalStop, &Stack()->ReferenceStop})
        stop->Set(second);

    for (const zudavi_test::Zoz7File& file : kSweepFiles) {
        const bool text = file.mMode == ZozWriterZoz7::eASCII;
        const std::string where = file.mVersion + std::string(text ? " text" : " binary");
        ZozScene* back = Read(Write(file), where);
        // Links to what the file leaves out, or to what the read scene holds in its own place, are not in it.
        std::vector<std::string> leftOut;
        for (size_t i = 0; i < made.size(); ++i)
            if (SweepBackIn(kSweepRows[i], file.mVersion) >= ESweepBack::eStandIn)
                leftOut.emplace_back(made[i]->GetName());
        for (size_t i = 0; i < made.size(); ++i) {
            const SweepRow& row = kSweepRows[i];
            ZozObject& source = *made[i];
            const std::string at = where + " " + row.mClass;
            const ESweepBack expected = SweepBackIn(row, file.mVersion);
            ZozObject* read =
                expected == ESweepBack::eStandIn ? row.mStandIn(*back, source) : SweepFind(*back, source.GetName());
            if (expected == ESweepBack::eNothing) {
                EXPECT_EQ(read, nullptr) << at;
                continue;
            }
            if (!read) {
                ADD_FAILURE() << at << " did not come back";
                continue;
            }
            EXPECT_TRUE(read->GetClassId() == source.GetClassId())
                << at << " came back as " << read->GetClassId().GetName();
            EXPECT_EQ(SweepContent(*read), SweepContent(source)) << at;
            if (expected != ESweepBack::eBare)
                SweepExpectSameProperties(source, *read, at);
            if (expected == ESweepBack::eStandIn)
                continue;
            EXPECT_STREQ(read->GetName(), source.GetName()) << at;
            EXPECT_EQ(SweepConnections(*read), SweepConnections(source, leftOut)) << at;
        }
        back->Destroy();
    }
}

using Zoz7SweepRead = zudavi_test::Zoz7ReadTest;

// Thumbnail objects go out only with library documents; a hand-written one shows that a custom size takes its
// sides from the properties that follow the image.
TEST_F(Zoz7SweepRead, ACustomThumbnailObjectTakesItsSidesFromItsProperties)
{
    const std::string objects = "Objects:  {\n\tThumbnail: 7, \"Thumbnail::Small\", \"\" {\n\t\tVersion: 100\n"
                                "\t\tFormat: 0\n\t\tSize: -1\n\t\tImageEncoding: 0\n"
                                "\t\tImageData: *6 {\n\t\t\ta: 1,2,3,4,5,6\n\t\t}\n"
                                "\t\tProperties70:  {\n\t\t\tP: \"CustomHeight\", \"int\", \"Integer\", \"\",1\n"
                                "\t\t\tP: \"CustomWidth\", \"int\", \"Integer\", \"\",2\n\t\t}\n\t}\n}\n";
    ASSERT_TRUE(Import(zudavi_test::Zoz7Ascii(zudavi_test::Zoz7AsciiPreamble("Thumbnail") + objects))) << Message();
    auto* thumbnail = static_cast<ZozThumbnail*>(SweepFind(*mScene, "Small"));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetSize(), ZozThumbnail::eCustomSize);
    ASSERT_EQ(thumbnail->GetSizeInBytes(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(thumbnail->GetThumbnailImage()), 6), "\1\2\3\4\5\6");
    EXPECT_EQ(thumbnail->CustomWidth.Get(), 2);
}

} // namespace
