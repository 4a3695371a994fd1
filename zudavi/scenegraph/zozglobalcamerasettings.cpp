#include "zudavi/scenegraph/zozglobalcamerasettings.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/scenegraph/zozcamera.h"
#include "zudavi/scenegraph/zozcameraswitcher.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

#include <cstring>

namespace zudavi {

namespace {

const char kProducerPerspective[] = "Producer Perspective";
const char kCameraSwitcher[] = "Camera Switcher";

// The names a default camera may take besides the scene's nodes.
const char* const kProducerNames[] = {kProducerPerspective, "Producer Top",  "Producer Front",  "Producer Back",
                                      "Producer Right",     "Producer Left", "Producer Bottom", kCameraSwitcher};

// The node an attribute is attached to: its first node destination.
ZozNode* NodeOf(ZozObject* attribute)
{
    return attribute ? attribute->mRootProperty.GetDstObject<ZozNode>() : nullptr;
}

void DestroyNodeOf(ZozObject* attribute)
{
    if (ZozNode* node = NodeOf(attribute))
        node->Destroy();
}

} // namespace

ZozGlobalCameraSettings::ZozGlobalCameraSettings(ZozManager& /*manager*/, ZozScene& scene) : mScene(&scene)
{
    // The producer cameras are made here once the camera attribute exists; until then the slots stay empty.
    RestoreDefaultSettings();
}

ZozGlobalCameraSettings::~ZozGlobalCameraSettings()
{
    // Perspective, top, bottom, front, back, right, left, then the switcher.
    const EProducer order[] = {ePerspective, eTop, eBottom, eFront, eBack, eRight, eLeft};
    for (EProducer slot : order) {
        DestroyNodeOf(mCameras[slot]);
        mCameras[slot] = nullptr;
    }
    DestroyNodeOf(mCameraSwitcher);
    mCameraSwitcher = nullptr;
}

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

void ZozGlobalCameraSettings::RestoreDefaultSettings()
{
    mDefaultCamera = kProducerPerspective;
    mDefaultViewingMode = eStandard;
    // Each producer camera takes its defaults here once the camera attribute exists.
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
    mCameraSwitcher = switcher;
}

} // namespace zudavi
