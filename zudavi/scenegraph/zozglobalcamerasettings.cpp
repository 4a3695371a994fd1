/*
 * Creates, resets, copies and destroys the seven producer cameras, and checks names for the
 * default camera. The constructor puts each camera on a named node and then calls
 * RestoreDefaultSettings, which fills in the values from kProducerDefaults. That table, mCameras
 * and mDefaults share one slot index, so their orders must agree. Nodes are not stored; NodeOf
 * finds them through the camera's connection each time. Destroying a node takes its attached
 * camera along, which is why cleanup goes through the node first.
 */
#include "zudavi/scenegraph/zozglobalcamerasettings.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

#include <algorithm>
#include <cstring>

namespace zudavi {

namespace {

const char kProducerPerspective[] = "Producer Perspective";
const char kCameraSwitcher[] = "Camera Switcher";

// The names a default camera may take besides the scene's nodes.
const char* const kProducerNames[] = {kProducerPerspective, "Producer Top",  "Producer Front",  "Producer Back",
                                      "Producer Right",     "Producer Left", "Producer Bottom", kCameraSwitcher};

// One row per producer slot: the node's name and the values that SetProducerCameraDefaultSettings
// writes.
struct ProducerDefaults
{
    const char* mNodeName;
    // Cast to ZozCamera::EProjectionType when written; 0 for the perspective camera and 1 for the
    // other six.
    int mProjection;
    ZozVector4 mPosition;
    // Top and bottom sit on the Y axis, where an up vector along Y would be parallel to the line
    // to the origin. They use (0, 0, -1) instead.
    ZozVector4 mUp;
};

// In slot order: perspective, front, back, left, right, top, bottom.
const ProducerDefaults kProducerDefaults[] = {
    {kProducerPerspective, 0, ZozVector4(0, 75, 300), ZozVector4(0, 1, 0)},
    {"Producer Front", 1, ZozVector4(0, 0, 10000), ZozVector4(0, 1, 0)},
    {"Producer Back", 1, ZozVector4(0, 0, -10000), ZozVector4(0, 1, 0)},
    {"Producer Left", 1, ZozVector4(-10000, 0, 0), ZozVector4(0, 1, 0)},
    {"Producer Right", 1, ZozVector4(10000, 0, 0), ZozVector4(0, 1, 0)},
    {"Producer Top", 1, ZozVector4(0, 10000, 0), ZozVector4(0, 0, -1)},
    {"Producer Bottom", 1, ZozVector4(0, -10000, 0), ZozVector4(0, 0, -1)},
};

// The node an attribute is attached to: its first node destination.
ZozNode* NodeOf(ZozObject* attribute)
{
    // Null for a null attribute and for one without a node, so callers test the result only once.
    return attribute ? attribute->mRootProperty.GetDstObject<ZozNode>() : nullptr;
}

void DestroyNodeOf(ZozObject* attribute)
{
    if (ZozNode* node = NodeOf(attribute))
        node->Destroy();
}

} // namespace

ZozGlobalCameraSettings::ZozGlobalCameraSettings(ZozManager& manager, ZozScene& scene) : mScene(&scene)
{
    // A throw before the end (out of memory) must take the cameras and nodes made so far with it, since no
    // destructor runs for a half-built object. A node whose attach failed holds no camera: both go alone.
    struct Guard
    {
        ZozCamera** mCameras;
        ZozNode* mNodes[eProducerCount] = {};
        bool mArmed = true;
        ~Guard()
        {
            if (!mArmed)
                return;
            for (int slot = 0; slot < eProducerCount; ++slot) {
                ZozCamera* camera = mCameras[slot];
                // Either side may show the attach when an allocation failed inside it.
                const bool held =
                    camera && mNodes[slot] &&
                    (mNodes[slot]->mRootProperty.IsConnectedSrcObject(camera) || NodeOf(camera) == mNodes[slot]);
                // Whether the node holds the camera had to be worked out above, while both still
                // exist. A held camera goes with its node, and destroying it again below would be
                // a double destruction.
                if (mNodes[slot])
                    mNodes[slot]->Destroy();
                if (camera && !held)
                    camera->Destroy();
                mCameras[slot] = nullptr;
            }
        }
    } guard{mCameras};
    for (int slot = 0; slot < eProducerCount; ++slot) {
        ZozCamera* camera = ZozCamera::Create(&manager, "");
        // Stored before the node is created, so that the guard finds the camera if that next step
        // throws.
        mCameras[slot] = camera;
        ZozNode* node = ZozNode::Create(&manager, kProducerDefaults[slot].mNodeName);
        guard.mNodes[slot] = node;
        if (camera && node)
            node->SetNodeAttribute(camera);
    }
    // Runs while the guard is still armed, because the property writes in it can throw too.
    RestoreDefaultSettings();
    guard.mArmed = false;
}

ZozGlobalCameraSettings::~ZozGlobalCameraSettings()
{
    DestroyProducerCameras();
    DestroyNodeOf(mCameraSwitcher);
    mCameraSwitcher = nullptr;
}

void ZozGlobalCameraSettings::DestroyProducerCameras()
{
    // Perspective, top, bottom, front, back, right, left.
    const EProducer order[] = {ePerspective, eTop, eBottom, eFront, eBack, eRight, eLeft};
    for (EProducer slot : order) {
        // The node takes its camera with it, so the camera is destroyed directly only when it has
        // no node.
        if (ZozNode* node = NodeOf(mCameras[slot]))
            node->Destroy();
        else if (mCameras[slot])
            mCameras[slot]->Destroy();
        mCameras[slot] = nullptr;
    }
}

// The scene pointer stays as it is, so SetDefaultCamera keeps searching this object's own scene
// after an assignment.
ZozGlobalCameraSettings& ZozGlobalCameraSettings::operator=(const ZozGlobalCameraSettings& other)
{
    if (this == &other)
        return *this;
    mDefaultCamera = other.mDefaultCamera;
    mDefaultViewingMode = other.mDefaultViewingMode;
    const EProducer order[] = {ePerspective, eTop, eBottom, eFront, eBack, eRight, eLeft};
    for (EProducer slot : order)
        if (mCameras[slot] && other.mCameras[slot])
            mCameras[slot]->Copy(*other.mCameras[slot]);
    return *this;
}

namespace {

// The marks of the camera's page, its node's page and the pages they inherit from; false when either page is
// missing or inherits from more than one page.
bool DefaultsMarksOf(ZozCamera& camera, ZozNode& node, ZozPropertyPage::EditMark marks[4])
{
    // Even places hold the camera's and the node's own pages; the loop puts the page each one
    // inherits from right behind it.
    const ZozPropertyPage* pages[4] = {camera.mRootProperty.GetPropertyHandle().GetPage(), nullptr,
                                       node.mRootProperty.GetPropertyHandle().GetPage(), nullptr};
    for (int i = 0; i < 4; i += 2) {
        // A page that inherits from nothing is turned down as well. The four marks cover exactly
        // one level of inheritance on each side, and a change further down would go unnoticed.
        if (!pages[i] || !pages[i]->GetInstanceOf() || pages[i]->GetInstanceOf()->GetInstanceOf())
            return false;
        pages[i + 1] = pages[i]->GetInstanceOf();
    }
    for (int i = 0; i < 4; ++i)
        marks[i] = pages[i]->GetEditMark();
    return true;
}

} // namespace

void ZozGlobalCameraSettings::RestoreDefaultSettings()
{
    mDefaultCamera = kProducerPerspective;
    mDefaultViewingMode = eStandard;
    for (int slot = 0; slot < eProducerCount; ++slot) {
        const ProducerDefaults& defaults = kProducerDefaults[slot];
        ZozCamera* camera = mCameras[slot];
        ZozNode* node = camera ? NodeOf(camera) : nullptr;
        DefaultsMark& mark = mDefaults[slot];
        ZozPropertyPage::EditMark now[4];
        // Skips the writes only if the camera is still on the node it had at the last restore and
        // all four marks are equal. A moved camera fails the node test even when its own page is
        // unchanged.
        if (mark.mSet && node && node == mark.mNode && DefaultsMarksOf(*camera, *node, now) &&
            std::equal(now, now + 4, mark.mPages)) {
            // What the reset would still do: the camera's last up direction is not kept in its pages.
            camera->LastUpDirection() = ZozVector4(0.0, 1.0, 0.0, 1.0);
            continue;
        }
        // Cleared before the writes, so that a throw halfway leaves the slot unmarked and the next
        // restore does the full work.
        mark.mSet = false;
        SetProducerCameraDefaultSettings(camera, defaults.mProjection, defaults.mPosition, defaults.mUp);
        // The marks are read after the writes, since those move them. If they can't be read, mSet
        // stays false and the next restore writes everything again.
        if (camera && node && NodeOf(camera) == node && DefaultsMarksOf(*camera, *node, mark.mPages)) {
            mark.mNode = node;
            mark.mSet = true;
        }
    }
}

void ZozGlobalCameraSettings::SetProducerCameraDefaultSettings(ZozCamera* camera, int projectionType,
                                                               const ZozVector4& position, const ZozVector4& upVector)
{
    if (!camera)
        return;
    // Must come first, or it would undo the values written below.
    camera->Reset();
    camera->FieldOfView.Set(40.0);
    // Derived from the same 40.0 as the field of view, so that the two properties describe one
    // lens.
    camera->FocalLength.Set(camera->ComputeFocalLength(40.0));
    camera->NearPlane.Set(0.1);
    camera->FarPlane.Set(10000.0);
    camera->ProjectionType.Set(ZozCamera::EProjectionType(projectionType));
    const ZozDouble3 up(upVector[0], upVector[1], upVector[2]);
    const ZozDouble3 at(position[0], position[1], position[2]);
    camera->UpVector.Set(up);
    camera->Position.Set(at);
    if (ZozNode* node = NodeOf(camera)) {
        node->SetVisibility(false);
        node->Show.Set(false);
        // The position is kept twice, on the camera and on its node, and both must agree: (0, 75,
        // 300) for the perspective defaults.
        node->LclTranslation.Set(at);
    }
}

bool ZozGlobalCameraSettings::CopyProducerCamera(const char* name, const ZozCamera* camera, bool keepSources)
{
    if (!name || !*name || !camera)
        return false;
    ZozCamera* producer = nullptr;
    for (int slot = 0; slot < eProducerCount && !producer; ++slot)
        if (std::strcmp(name, kProducerDefaults[slot].mNodeName) == 0) {
            // A known name with an empty slot fails at once. Otherwise the loop, which runs until
            // a producer is found, would go on through the other names.
            producer = mCameras[slot];
            if (!producer)
                return false;
        }
    if (!producer)
        return false;
    producer->Copy(*camera);
    // The const is cast away only because NodeOf takes a plain pointer; the camera is not changed
    // through it.
    ZozNode* from = NodeOf(const_cast<ZozCamera*>(camera));
    ZozNode* to = NodeOf(producer);
    if (keepSources && from && to) {
        const int count = from->mRootProperty.GetSrcObjectCount();
        for (int i = 0; i < count; ++i) {
            ZozObject* source = from->mRootProperty.GetSrcObject(i);
            // The source camera itself is left out, because the producer node already carries its
            // own camera.
            if (source && source != camera)
                to->mRootProperty.ConnectSrcObject(source);
        }
    }
    return true;
}

bool ZozGlobalCameraSettings::SetDefaultCamera(const char* name, ZozStatus* status)
{
    if (status)
        status->Clear();
    if (!name || !*name) {
        if (status)
            status->SetCode(ZozStatus::eInvalidParameter);
        return false;
    }
    bool known = false;
    for (const char* producer : kProducerNames)
        known = known || std::strcmp(name, producer) == 0;
    // The scene is searched only for names outside the fixed list. Every node counts, whether or
    // not it carries a camera.
    if (!known)
        known = mScene->mRootProperty.FindSrcObject<ZozNode>(name) != nullptr;
    if (!known) {
        if (status)
            status->SetCode(ZozStatus::eFailure, "Unable to find specified camera");
        return false;
    }
    mDefaultCamera = name;
    return true;
}

bool ZozGlobalCameraSettings::IsProducerCamera(const ZozCamera* camera) const
{
    if (!camera)
        return false;
    // Compares addresses, so a copy of a producer camera is not one.
    for (const ZozCamera* producer : mCameras)
        if (producer == camera)
            return true;
    return false;
}

void ZozGlobalCameraSettings::SetCameraSwitcher(ZozCameraSwitcher* switcher)
{
    // Destroying the node of the switcher held would take that very switcher with it.
    if (switcher == mCameraSwitcher)
        return;
    DestroyNodeOf(mCameraSwitcher);
    // Stored after the old node is gone, so the new switcher is held even if ForgetCameraSwitcher
    // cleared the pointer during the destruction. A null switcher just drops the old one.
    mCameraSwitcher = switcher;
}

} // namespace zudavi
