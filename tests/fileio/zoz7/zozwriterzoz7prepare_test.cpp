// The scene preparation of the ZOZ 7 writer: what a file for an older version holds, and that the scene is the
// same after the write as before it (written at the current version before and after, byte for byte).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "tests/fileio/record_bytes.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozproceduraltexture.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozaudiolayer.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::MemoryStream;

namespace {

// Looks only at objects connected as sources to the document's root property, and compares names
// exactly, case included. When several objects of the class share a name the first one wins, so
// the cases give objects of one class different names.
ZozObject* Zoz7PrepNamed(ZozDocument& document, const ZozClassId& classId, const char* name)
{
    const ZozCriteria criteria = ZozCriteria::ObjectType(classId);
    for (int i = 0, count = document.mRootProperty.GetSrcObjectCount(criteria); i < count; ++i) {
        ZozObject* object = document.mRootProperty.GetSrcObject(criteria, i);
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    }
    // Null is an expected answer: several cases use it to show that an object was left out of the
    // file.
    return nullptr;
}

// Takes the class to search for from T, so a node and a light could share a name without being
// mixed up.
template <class T> T* Zoz7Prep(ZozDocument& document, const char* name)
{
    // The cast relies on the criteria having matched T's own class id; a null result stays null.
    return static_cast<T*>(Zoz7PrepNamed(document, T::ClassId, name));
}

// A name that is not found still yields a ZozProperty, so callers test IsValid() before they read
// a value or to prove that a property is absent.
ZozProperty Zoz7PrepFind(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

ZozTime Zoz7PrepSeconds(double seconds)
{
    ZozTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Two keys on the property's first channel in the layer.
void Zoz7PrepAnimate(ZozProperty property, ZozAnimLayer& layer, const char* name)
{
    // The last argument asks for the curve to be created, as the property has none in this layer
    // yet.
    ZozAnimCurve* curve = property.GetCurve(&layer, name, nullptr, true);
    // ASSERT returns from this helper only; the calling build function goes on, and the failure is
    // picked up at the end of the case.
    ASSERT_TRUE(curve) << name;
    curve->KeyModifyBegin();
    // Gives a key of 10 at 0 s and one of 30 at 1 s. Both values differ from the 40 set on the
    // blend-shape channel, so there the static value and the curve can be told apart.
    for (double seconds : {0.0, 1.0}) {
        // KeyAdd gives the index of the key for that time, and KeySet then fills in the key at
        // that index.
        const int index = curve->KeyAdd(Zoz7PrepSeconds(seconds));
        curve->KeySet(index, Zoz7PrepSeconds(seconds), float(10.0 + seconds * 20.0));
    }
    curve->KeyModifyEnd();
}

// One scene to write and a second manager to read into; made and torn down per case.
class Zoz7PrepareTest
{
public:
    // Called by hand, not by the test framework, because one TEST runs all cases and each needs
    // managers and a scene of its own.
    void SetUp()
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "My Scene");
        mExporter = ZozExporter::Create(mManager, "");
        // The exporter is initialized on a stream that only serves this call; Write() hands its
        // writers a stream of their own. What the later writes take from the exporter is its
        // status and its settings.
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
        mReadManager = ZozManager::Create();
    }
    // The importer is null in cases that never read a file back. Importer and exporter are
    // destroyed before the managers they were created with.
    void TearDown()
    {
        if (mImporter)
            mImporter->Destroy();
        mExporter->Destroy();
        mManager->Destroy();
        mReadManager->Destroy();
    }

    // Each call uses a new stream and a new writer on the same scene and exporter, so whatever
    // differs between two results comes from the scene, the settings or the version.
    std::string Write(const char* version, ZozWriterZoz7::EExportMode mode = ZozWriterZoz7::eASCII)
    {
        // The status is shared by all writes of a case; clearing it keeps an earlier error out of
        // this write's result and message.
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        ZozWriterZoz7 writer(*mManager, *mExporter, mode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(ZozString(version));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        // A fixed creation time is needed for the byte comparison, as the current time would make
        // two writes of an unchanged scene differ. It has to be set after FileCreate and before
        // Write.
        writer.GetRecordStream()->SetCreationTime(ZozString(zudavi_test::kFixtureCreationTime));
        // ASSERT cannot be used in a function that returns a value, so a failed write is recorded
        // and whatever bytes exist are still returned.
        EXPECT_TRUE(writer.Write(mScene)) << version << ": " << mExporter->GetStatus().GetErrorString();
        // The file is closed before the bytes are taken, so that what closing still writes is part
        // of the result.
        writer.FileClose();
        return stream.mBytes;
    }

    // Reads into a scene of the second manager, which keeps the objects read apart from the scene
    // being written. Returns null on failure: a failed import reports its error here, while a
    // failed Initialize is reported only by the caller's check.
    ZozScene* Read(const std::string& bytes)
    {
        // The old importer was given a raw pointer to the old stream, so it goes before that
        // stream is replaced.
        if (mImporter)
            mImporter->Destroy();
        // Kept as a member because the importer outlives this call and holds on until the next
        // Read() or TearDown().
        mReadStream = std::make_unique<MemoryStream>(bytes);
        mImporter = ZozImporter::Create(mReadManager, "");
        if (!mImporter->Initialize(mReadStream.get(), nullptr, 0))
            return nullptr;
        ZozScene* scene = ZozScene::Create(mReadManager, "Read");
        if (!mImporter->Import(scene)) {
            ADD_FAILURE() << mImporter->GetStatus().GetErrorString();
            return nullptr;
        }
        return scene;
    }

    ZozNode* Node(const char* name)
    {
        ZozNode* node = ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        return node;
    }

    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
    MemoryStream mInit;
    ZozManager* mReadManager = nullptr;
    ZozImporter* mImporter = nullptr;
    std::unique_ptr<MemoryStream> mReadStream;
};

// One row of the table below. The build step is required; settings, file check and scene check may
// each be null and are then skipped, while the comparison of the scene before and after runs for
// every row.
struct PrepareCase
{
    const char* mName;
    // Used only for the write under test; the writes it is compared with use ZOZ202000.
    const char* mVersion;
    // Runs before the first write. It also gets the test object, so a row can use its Node()
    // helper.
    std::function<void(Zoz7PrepareTest&, ZozScene&)> mBuild;
    // Settings for the write; null: none.
    std::function<void(ZozIOSettings&)> mSettings;
    // The scene read back from the file.
    std::function<void(ZozScene&)> mFile;
    // The written scene afterwards, beyond what a file shows.
    std::function<void(ZozScene&)> mAfter;
};

// The light's name is the node's with "Light" added: "Lamp" gives the node "Lamp" and the light
// "LampLight". The cases search for the node and reach the light through it.
ZozLight* Zoz7PrepLight(ZozScene& scene, const char* name, ZozLight::EType type)
{
    ZozNode* node = ZozNode::Create(&scene, name);
    scene.GetRootNode()->AddChild(node);
    ZozLight* light = ZozLight::Create(&scene, (std::string(name) + "Light").c_str());
    light->LightType.Set(type);
    node->SetNodeAttribute(light);
    return light;
}

// Null when the node is missing or carries no light, so a check can assert on the result before
// using it.
ZozLight* Zoz7PrepLightOf(ZozScene& scene, const char* node)
{
    ZozNode* found = Zoz7Prep<ZozNode>(scene, node);
    return found ? found->GetLight() : nullptr;
}

// Sets a static value of 30 as well as keys, so a case can check the value and the animation
// separately.
void Zoz7PrepAnimatedLight(Zoz7PrepareTest&, ZozScene& scene)
{
    ZozLight* light = Zoz7PrepLight(scene, "Spot", ZozLight::eSpot);
    light->InnerAngle.Set(30.0);
    ZozAnimStack* stack = ZozAnimStack::Create(&scene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    Zoz7PrepAnimate(light->InnerAngle, *layer, "InnerAngle");
}

// Animates the X channel alone with a single key, 5 at 1 s, which is enough to have a stack, a
// layer, a curve node and a curve to withhold.
void Zoz7PrepAnimatedStack(Zoz7PrepareTest&, ZozScene& scene)
{
    ZozNode* node = ZozNode::Create(&scene, "Mover");
    scene.GetRootNode()->AddChild(node);
    ZozAnimStack* stack = ZozAnimStack::Create(&scene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    ZozAnimCurve* curve = node->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
    ASSERT_TRUE(curve);
    curve->KeyModifyBegin();
    curve->KeySet(curve->KeyAdd(Zoz7PrepSeconds(1.0)), Zoz7PrepSeconds(1.0), 5.0f);
    curve->KeyModifyEnd();
}

// Builds the chain from mesh to blend shape to channel to target shape, with a weight of 40 and
// two keys on the channel. Mesh and shape get the same three control points.
void Zoz7PrepBlendShape(Zoz7PrepareTest&, ZozScene& scene)
{
    ZozNode* node = ZozNode::Create(&scene, "Face");
    scene.GetRootNode()->AddChild(node);
    ZozMesh* mesh = ZozMesh::Create(&scene, "FaceMesh");
    mesh->InitControlPoints(3);
    node->SetNodeAttribute(mesh);
    ZozBlendShape* blendShape = ZozBlendShape::Create(&scene, "Blend");
    mesh->AddDeformer(blendShape);
    ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(&scene, "Smile");
    blendShape->AddBlendShapeChannel(channel);
    ZozShape* shape = ZozShape::Create(&scene, "SmileShape");
    shape->InitControlPoints(3);
    channel->AddTargetShape(shape);
    channel->DeformPercent.Set(40.0);
    ZozAnimStack* stack = ZozAnimStack::Create(&scene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    Zoz7PrepAnimate(channel->DeformPercent, *layer, "DeformPercent");
}

// Each row is independent, since the loop sets up new managers for it. Rows often come in pairs
// around a version limit, so a changed limit shows up as a failure on one side.
const PrepareCase kPrepareCases[] = {
    {"an area light is a point light in the file", "ZOZ201100",
     [](Zoz7PrepareTest&, ZozScene& scene) { Zoz7PrepLight(scene, "Lamp", ZozLight::eArea); }, nullptr,
     [](ZozScene& read) {
         ZozLight* light = Zoz7PrepLightOf(read, "Lamp");
         ASSERT_TRUE(light);
         EXPECT_EQ(light->LightType.Get(), ZozLight::ePoint);
     },
     [](ZozScene& scene) { EXPECT_EQ(Zoz7PrepLightOf(scene, "Lamp")->LightType.Get(), ZozLight::eArea); }},
    // An older family's string passes every version test, though the file is written as 7.7.
    {"an older family's version string prepares as the oldest", "ZOZ200611",
     [](Zoz7PrepareTest&, ZozScene& scene) { Zoz7PrepLight(scene, "Lamp", ZozLight::eArea); }, nullptr,
     [](ZozScene& read) { EXPECT_EQ(Zoz7PrepLightOf(read, "Lamp")->LightType.Get(), ZozLight::ePoint); },
     [](ZozScene& scene) { EXPECT_EQ(Zoz7PrepLightOf(scene, "Lamp")->LightType.Get(), ZozLight::eArea); }},
    {"an area light stays one from 2012 on", "ZOZ201200",
     [](Zoz7PrepareTest&, ZozScene& scene) { Zoz7PrepLight(scene, "Lamp", ZozLight::eArea); }, nullptr,
     [](ZozScene& read) { EXPECT_EQ(Zoz7PrepLightOf(read, "Lamp")->LightType.Get(), ZozLight::eArea); }, nullptr},
    {"an animated inner angle goes out as HotSpot with its curves", "ZOZ201200", &Zoz7PrepAnimatedLight, nullptr,
     [](ZozScene& read) {
         // The file must offer the angle under the name HotSpot with both its static 30 and its
         // animation. GetCurveNode(false) does not create a node, so the check cannot satisfy
         // itself.
         ZozLight* light = Zoz7PrepLightOf(read, "Spot");
         ASSERT_TRUE(light);
         ZozProperty hotSpot = Zoz7PrepFind(*light, "HotSpot");
         ASSERT_TRUE(hotSpot.IsValid());
         EXPECT_DOUBLE_EQ(hotSpot.Get<double>(), 30.0);
         EXPECT_TRUE(hotSpot.GetCurveNode(false));
     },
     [](ZozScene& scene) {
         ZozLight* light = Zoz7PrepLightOf(scene, "Spot");
         // The extra properties belong to the write alone. Afterwards neither may remain on the
         // light, and InnerAngle must be savable again and still have its curve node.
         EXPECT_FALSE(Zoz7PrepFind(*light, "HotSpot").IsValid());
         EXPECT_FALSE(Zoz7PrepFind(*light, "Cone angle").IsValid());
         EXPECT_FALSE(light->InnerAngle.GetFlag(ZozPropertyFlags::eNotSavable));
         EXPECT_TRUE(light->InnerAngle.GetCurveNode(false));
     }},
    {"a user's HotSpot keeps its value", "ZOZ201200",
     [](Zoz7PrepareTest&, ZozScene& scene) {
         ZozLight* light = Zoz7PrepLight(scene, "Spot", ZozLight::eSpot);
         light->InnerAngle.Set(30.0);
         // The light now holds both an InnerAngle of 30 and a property of its own under the name
         // the writer uses for that angle.
         ZozProperty own = ZozProperty::Create(light, ZozDoubleDT, "HotSpot");
         own.Set(5.0);
     },
     nullptr, nullptr,
     [](ZozScene& scene) {
         // The value must still be 5, not the 30 of InnerAngle, and the property must not have
         // been removed along with the writer's own additions.
         ZozProperty own = Zoz7PrepFind(*Zoz7PrepLightOf(scene, "Spot"), "HotSpot");
         ASSERT_TRUE(own.IsValid());
         EXPECT_DOUBLE_EQ(own.Get<double>(), 5.0);
     }},
    {"a position constraint is turned for the file and back afterwards", "ZOZ201400",
     [](Zoz7PrepareTest&, ZozScene& scene) {
         ZozNode* target = ZozNode::Create(&scene, "Target");
         scene.GetRootNode()->AddChild(target);
         ZozConstraintPosition* constraint = ZozConstraintPosition::Create(&scene, "Follow");
         // Links constraint and target in the direction that the scene has to show again after the
         // write.
         constraint->SetConstrainedObject(target);
     },
     nullptr,
     [](ZozScene& read) {
         // The reader turns files up to 7.4 around again.
         auto* constraint = Zoz7Prep<ZozConstraintPosition>(read, "Follow");
         ASSERT_TRUE(constraint);
         // Since the reader turns the link back, this checks the whole round trip rather than the
         // direction stored in the file.
         EXPECT_EQ(constraint->GetConstrainedObject(), Zoz7Prep<ZozNode>(read, "Target"));
     },
     [](ZozScene& scene) {
         auto* constraint = Zoz7Prep<ZozConstraintPosition>(scene, "Follow");
         EXPECT_EQ(constraint->GetConstrainedObject(), Zoz7Prep<ZozNode>(scene, "Target"));
         // Counts links in the turned direction. A writer that restored the normal link but forgot
         // to remove the turned one would pass the line above and fail here.
         EXPECT_EQ(constraint->ConstrainedObject.GetDstObjectCount(), 0);
     }},
    {"audio is left out up to 2016", "ZOZ201600",
     [](Zoz7PrepareTest&, ZozScene& scene) { ZozAudio::Create(&scene, "Sound"); }, nullptr,
     [](ZozScene& read) { EXPECT_FALSE(Zoz7Prep<ZozAudio>(read, "Sound")); },
     [](ZozScene& scene) { EXPECT_TRUE(Zoz7Prep<ZozAudio>(scene, "Sound")->GetObjectFlags(ZozObject::eSavable)); }},
    {"audio is written from 2018", "ZOZ201800",
     [](Zoz7PrepareTest&, ZozScene& scene) { ZozAudio::Create(&scene, "Sound"); }, nullptr,
     [](ZozScene& read) { EXPECT_TRUE(Zoz7Prep<ZozAudio>(read, "Sound")); }, nullptr},
    {"the audio setting withholds audio", "ZOZ202000",
     [](Zoz7PrepareTest&, ZozScene& scene) { ZozAudio::Create(&scene, "Sound"); },
     [](ZozIOSettings& settings) { settings.SetBoolProp("Export|AdvOptGrp|Zoz|Audio", false); },
     [](ZozScene& read) { EXPECT_FALSE(Zoz7Prep<ZozAudio>(read, "Sound")); },
     [](ZozScene& scene) { EXPECT_TRUE(Zoz7Prep<ZozAudio>(scene, "Sound")->GetObjectFlags(ZozObject::eSavable)); }},
    {"the animation setting withholds stacks, layers, curve nodes and curves", "ZOZ202000", &Zoz7PrepAnimatedStack,
     [](ZozIOSettings& settings) { settings.SetBoolProp("Export|AdvOptGrp|Zoz|Animation", false); },
     [](ZozScene& read) {
         // None of these may arrive in the file, although the scene had one stack with a keyed
         // curve on its layer.
         EXPECT_EQ(read.mRootProperty.GetSrcObjectCount<ZozAnimStack>(), 0);
         EXPECT_EQ(read.mRootProperty.GetSrcObjectCount<ZozAnimCurve>(), 0);
         EXPECT_EQ(read.mRootProperty.GetSrcObjectCount<ZozAnimCurveNode>(), 0);
     },
     nullptr},
    {"without animation a stack with audio goes out with its first layer", "ZOZ202000",
     [](Zoz7PrepareTest& test, ZozScene& scene) {
         // Reuses the animated stack, so Take already holds the layer Base with a curve when the
         // second layer and the audio layer are added.
         Zoz7PrepAnimatedStack(test, scene);
         ZozAnimStack* stack = Zoz7Prep<ZozAnimStack>(scene, "Take");
         // Comes after Base, so the file shows whether the first layer was picked and the others
         // were dropped.
         ZozAnimLayer::Create(stack, "Second");
         stack->AddMember(ZozAudioLayer::Create(&scene, "Voice"));
     },
     [](ZozIOSettings& settings) { settings.SetBoolProp("Export|AdvOptGrp|Zoz|Animation", false); },
     [](ZozScene& read) {
         ZozAnimStack* stack = Zoz7Prep<ZozAnimStack>(read, "Take");
         ASSERT_TRUE(stack);
         // Asserts the count before member 0 is used. Of Base and Second only Base may arrive; the
         // audio layer is the reason the stack is written at all.
         ASSERT_EQ(stack->GetMemberCount<ZozAnimLayer>(), 1);
         EXPECT_STREQ(stack->GetMember<ZozAnimLayer>(0)->GetName(), "Base");
         EXPECT_EQ(stack->GetMemberCount<ZozAudioLayer>(), 1);
         EXPECT_EQ(read.mRootProperty.GetSrcObjectCount<ZozAnimCurve>(), 0);
     },
     nullptr},
    {"a stack whose layer is withheld by hand starts with a Base Layer", "ZOZ202000",
     [](Zoz7PrepareTest&, ZozScene& scene) {
         ZozAnimStack* stack = ZozAnimStack::Create(&scene, "Take");
         ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Hidden");
         // With its only layer not savable, the stack would have no layer to write.
         layer->SetObjectFlags(ZozObject::eSavable, false);
     },
     nullptr,
     [](ZozScene& read) {
         ZozAnimStack* stack = Zoz7Prep<ZozAnimStack>(read, "Take");
         ASSERT_TRUE(stack);
         ASSERT_GE(stack->GetMemberCount<ZozAnimLayer>(), 1);
         EXPECT_STREQ(stack->GetMember<ZozAnimLayer>(0)->GetName(), "Base Layer");
         EXPECT_FALSE(Zoz7Prep<ZozAnimLayer>(read, "Hidden"));
     },
     [](ZozScene& scene) {
         ZozAnimStack* stack = Zoz7Prep<ZozAnimStack>(scene, "Take");
         // The scene must be back to its one layer, Hidden, which must not have been made savable;
         // the Base Layer added for the file has to be gone.
         ASSERT_EQ(stack->GetMemberCount<ZozAnimLayer>(), 1);
         EXPECT_STREQ(stack->GetMember<ZozAnimLayer>(0)->GetName(), "Hidden");
         EXPECT_FALSE(stack->GetMember<ZozAnimLayer>(0)->GetObjectFlags(ZozObject::eSavable));
         EXPECT_FALSE(Zoz7Prep<ZozAnimLayer>(scene, "Base Layer"));
     }},
    {"a blend-shape weight goes out on the geometry, and the channel keeps it", "ZOZ201100", &Zoz7PrepBlendShape,
     nullptr,
     // The reader's shape repair moves the geometry's weight back onto the channel it rebuilds.
     [](ZozScene& read) {
         ZozMesh* mesh = Zoz7Prep<ZozMesh>(read, "FaceMesh");
         ASSERT_TRUE(mesh);
         // The weight on the geometry carries the name of the target shape, not that of the
         // channel. It must be gone from the mesh once the reader has moved it.
         EXPECT_FALSE(Zoz7PrepFind(*mesh, "SmileShape").IsValid());
         ASSERT_EQ(read.mRootProperty.GetSrcObjectCount<ZozBlendShapeChannel>(), 1);
         // Fetched by index, because the channel is one the reader built and its name is not part
         // of the check.
         ZozBlendShapeChannel* channel = read.mRootProperty.GetSrcObject<ZozBlendShapeChannel>(0);
         // This is the static weight of 40, not a key value of 10 or 30; the two keys are checked
         // through the curve below.
         EXPECT_DOUBLE_EQ(channel->DeformPercent.Get(), 40.0);
         ZozAnimCurveNode* node = channel->DeformPercent.GetCurveNode(false);
         ASSERT_TRUE(node);
         ZozAnimCurve* curve = node->GetCurve(0u);
         ASSERT_TRUE(curve);
         EXPECT_EQ(curve->KeyGetCount(), 2);
     },
     [](ZozScene& scene) {
         auto* channel = Zoz7Prep<ZozBlendShapeChannel>(scene, "Smile");
         // Channel, weight property and curve node each have a savable flag of their own, and each
         // must be set again after the write.
         EXPECT_TRUE(channel->GetObjectFlags(ZozObject::eSavable));
         EXPECT_FALSE(channel->DeformPercent.GetFlag(ZozPropertyFlags::eNotSavable));
         ASSERT_TRUE(channel->DeformPercent.GetCurveNode(false));
         EXPECT_TRUE(channel->DeformPercent.GetCurveNode(false)->GetObjectFlags(ZozObject::eSavable));
         EXPECT_FALSE(Zoz7PrepFind(*Zoz7Prep<ZozMesh>(scene, "FaceMesh"), "SmileShape").IsValid());
     }},
    {"a property not savable before stays so", "ZOZ201100",
     [](Zoz7PrepareTest& test, ZozScene&) {
         ZozNode* node = test.Node("Kept");
         ZozProperty inherit = Zoz7PrepFind(*node, "Visibility Inheritance");
         ASSERT_TRUE(inherit.IsValid());
         // Marks the property before any write, so the writer meets a flag that it did not set
         // itself.
         inherit.ModifyFlag(ZozPropertyFlags::eNotSavable, true);
     },
     nullptr, nullptr,
     [](ZozScene& scene) {
         // Undoing the preparation may clear only the flags that the preparation set; clearing the
         // flag on every property it handles would fail here.
         EXPECT_TRUE(Zoz7PrepFind(*Zoz7Prep<ZozNode>(scene, "Kept"), "Visibility Inheritance")
                         .GetFlag(ZozPropertyFlags::eNotSavable));
     }},
    {"an object not savable before stays so", "ZOZ201100",
     [](Zoz7PrepareTest&, ZozScene& scene) {
         // One texture is withheld by hand and one is left for the writer to withhold, so the two
         // must end up with different flags.
         ZozProceduralTexture::Create(&scene, "Mine")->SetObjectFlags(ZozObject::eSavable, false);
         ZozProceduralTexture::Create(&scene, "Other");
     },
     nullptr, [](ZozScene& read) { EXPECT_FALSE(Zoz7Prep<ZozProceduralTexture>(read, "Other")); },
     [](ZozScene& scene) {
         // Mine stays not savable and Other becomes savable again. Setting the flag on all
         // textures after the write would get Mine wrong.
         EXPECT_FALSE(Zoz7Prep<ZozProceduralTexture>(scene, "Mine")->GetObjectFlags(ZozObject::eSavable));
         EXPECT_TRUE(Zoz7Prep<ZozProceduralTexture>(scene, "Other")->GetObjectFlags(ZozObject::eSavable));
     }},
};

} // namespace

// Runs each row as write at the current version, write at the row's version, write at the current
// version again, and compares the first and last. The row's own checks on the file and the scene
// follow.
TEST(Zoz7Prepare, EdgeCasesLeaveTheSceneAsItWas)
{
    for (const PrepareCase& c : kPrepareCases) {
        Zoz7PrepareTest test;
        test.SetUp();
        c.mBuild(test, *test.mScene);
        // The first write connects what the scene keeps in layer elements; from then on writes change nothing.
        test.Write("ZOZ202000");
        // The reference is taken before the row's settings are applied, so it holds the full scene
        // with audio and animation.
        const std::string before = test.Write("ZOZ202000");
        if (c.mSettings)
            c.mSettings(*test.mExporter->GetIOSettings());
        const std::string file = test.Write(c.mVersion);
        // Both settings are switched back on for every row, whether it changed them or not. Left
        // off, they would keep audio or animation out of the last write and make it differ from
        // the reference.
        test.mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Audio", true);
        test.mExporter->GetIOSettings()->SetBoolProp("Export|AdvOptGrp|Zoz|Animation", true);
        const std::string after = test.Write("ZOZ202000");
        // Finds the first byte that differs, or the length of the shorter text if one is the start
        // of the other, so it is never past the end of either.
        size_t at = 0;
        while (at < before.size() && at < after.size() && before[at] == after[at])
            ++at;
        // Prints up to 400 bytes of each text around the difference. For a difference at 1000 that
        // is 800 to 1199; at 50 the start is held at 0, as 50 - 200 would wrap around in an
        // unsigned type.
        EXPECT_TRUE(after == before) << c.mName << ": differs at\n"
                                     << before.substr(at > 200 ? at - 200 : 0, 400) << "\n----\n"
                                     << after.substr(at > 200 ? at - 200 : 0, 400);
        if (c.mFile) {
            ZozScene* read = test.Read(file);
            // Read() can return null without a message of its own, so the failure is recorded here
            // and the file check is skipped.
            EXPECT_TRUE(read) << c.mName;
            if (read)
                c.mFile(*read);
        }
        if (c.mAfter)
            c.mAfter(*test.mScene);
        // Comes before the failure test so that the early return does not leave the managers
        // behind.
        test.TearDown();
        // An ASSERT inside a row's function leaves only that function, so the loop has to ask for
        // failures itself. It names the row, which the checks inside do not know, and stops at the
        // first one that fails.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "in case: " << c.mName;
            return;
        }
    }
}
