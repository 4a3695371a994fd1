#pragma once
// A scene's record of its viewer cameras: seven producer cameras, each on a node of its own outside the scene
// graph, the scene's camera switcher, the name of the default camera and a default viewing mode. A plain object
// that its scene owns. Destruction destroys the nodes of the cameras and of the switcher it holds.

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/objects/zozpropertypage.h"

namespace zudavi {

class ZozManager;
class ZozScene;
class ZozCamera;
class ZozCameraSwitcher;
class ZozNode;
class ZozStatus;

class ZozGlobalCameraSettings
{
public:
    // Stored, copied and written as given; the values carry no meaning here.
    enum EViewingMode : int { eStandard = 0, eXRay = 1, eModelsOnly = 2 };

    ZozGlobalCameraSettings(ZozManager& manager, ZozScene& scene);
    ZozGlobalCameraSettings(const ZozGlobalCameraSettings&) = delete;
    // Name, viewing mode and the producer cameras' values where both sides have the camera; not the switcher.
    ZozGlobalCameraSettings& operator=(const ZozGlobalCameraSettings& other);
    virtual ~ZozGlobalCameraSettings();

    // Default camera "Producer Perspective", viewing mode 0, every producer camera back to its defaults; the
    // switcher stays.
    void RestoreDefaultSettings();
    // Resets the camera, then plain writes (no clamping, no plane ordering) of the producer values; its node, if
    // any, becomes invisible and hidden and moves to the position. A null camera is skipped.
    void SetProducerCameraDefaultSettings(ZozCamera* camera, int projectionType, const ZozVector4& position,
                                          const ZozVector4& upVector);
    // The named producer camera copies camera (properties and background names when both are of one class);
    // with keepSources, the other sources of camera's node join the producer node. False for a null or empty
    // name, a null camera or an unknown name.
    bool CopyProducerCamera(const char* name, const ZozCamera* camera, bool keepSources = false);

    // A producer camera's name, "Camera Switcher", or the name of a node of the scene. Code 3 for a null or
    // empty name, code 1 for an unknown one; the stored name stays then.
    bool SetDefaultCamera(const char* name, ZozStatus* status = nullptr);
    const char* GetDefaultCamera() const { return mDefaultCamera.Buffer(); }
    void SetDefaultViewingMode(EViewingMode mode) { mDefaultViewingMode = mode; }
    EViewingMode GetDefaultViewingMode() const { return mDefaultViewingMode; }

    // The camera attributes, not their nodes.
    ZozCamera* GetCameraProducerPerspective() const { return mCameras[ePerspective]; }
    ZozCamera* GetCameraProducerTop() const { return mCameras[eTop]; }
    ZozCamera* GetCameraProducerBottom() const { return mCameras[eBottom]; }
    ZozCamera* GetCameraProducerFront() const { return mCameras[eFront]; }
    ZozCamera* GetCameraProducerBack() const { return mCameras[eBack]; }
    ZozCamera* GetCameraProducerRight() const { return mCameras[eRight]; }
    ZozCamera* GetCameraProducerLeft() const { return mCameras[eLeft]; }
    bool IsProducerCamera(const ZozCamera* camera) const;

    ZozCameraSwitcher* GetCameraSwitcher() const { return mCameraSwitcher; }
    // The node of the switcher held so far is destroyed; passing the switcher held changes nothing.
    void SetCameraSwitcher(ZozCameraSwitcher* switcher);
    // The switcher held is being destroyed: it is let go without its node, which is its destroyer's business.
    void ForgetCameraSwitcher(const ZozCameraSwitcher* switcher)
    {
        if (switcher == mCameraSwitcher)
            mCameraSwitcher = nullptr;
    }

protected:
    // Slot order of the producer cameras, which is also their creation order.
    enum EProducer { ePerspective, eFront, eBack, eLeft, eRight, eTop, eBottom, eProducerCount };

    // Destroys the nodes of the producer cameras in destruction order (a camera without a node goes alone) and
    // clears the slots.
    void DestroyProducerCameras();

    ZozScene* mScene;
    ZozString mDefaultCamera;
    EViewingMode mDefaultViewingMode = eStandard;
    ZozCamera* mCameras[eProducerCount] = {};
    ZozCameraSwitcher* mCameraSwitcher = nullptr;
    // Each producer camera as its defaults last left it: the marks of its page, its node's page and the class
    // templates below them. A camera whose pages show the same marks still holds its defaults (every change to
    // a page moves its mark), so restoring them again is left out.
    struct DefaultsMark
    {
        bool mSet = false;
        const ZozNode* mNode = nullptr;
        ZozPropertyPage::EditMark mPages[4];
    };
    DefaultsMark mDefaults[eProducerCount];
};

} // namespace zudavi
