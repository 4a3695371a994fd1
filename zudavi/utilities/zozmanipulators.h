#pragma once
// Drives one camera of a scene with orbit, dolly and pan gestures and framing requests. Gestures and framing only
// move a destination (position, look-at, up-target, rotation, orthographic zoom); Update carries the camera
// toward it, at once or by a share of the elapsed time, so a viewer gets smooth motion from coarse input.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

class ZozCamera;
class ZozNode;

// True when the node or one of its ancestors has an animated "Lcl Translation", "Lcl Rotation" or "Lcl Scaling"
// on the first layer of the current animation stack.
bool NodeIsAnimated(ZozNode* node);

class ZozCameraManipulator : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozCameraManipulator, ZozObject)

public:
    enum EAction { eNone = 0, eOrbit = 1, eDolly = 2, ePan = 3, eFreePan = 4 };

    // Gestures: Begin, any number of Notify steps, End; Action is a whole gesture of one step.
    void Begin(EAction action, float x, float y);
    void Notify(float x, float y, float z = 0.0f);
    void End();
    void Action(EAction action, float dx, float dy, float dz = 0.0f);
    EAction GetCurrentAction() const { return mCurrentAction; }

    // Moves the camera toward the destination; step is the time since the previous call.
    void Update(const ZozTime& step);
    bool FrameAll(const ZozTime& time = ZozTime());
    bool FrameSelected(const ZozTime& time = ZozTime());
    bool FrameObjects(bool selected, const ZozTime& time = ZozTime());
    void FrameScreenPosition(float x, float y, bool culling, const ZozTime& time = ZozTime());
    // The destination taken from the camera; the gesture forgotten.
    void Reset();

    ZozCamera* GetCamera() const;
    ZozNode* GetCameraNode() const;
    ZozNode* GetCameraLookAtNode() const;
    ZozNode* GetCameraTargetUpNode() const;
    ZozVector4 GetCameraPosition() const;
    ZozVector4 GetCameraRotation() const;
    ZozVector4 GetCameraLookAtPosition() const;
    ZozVector4 GetCameraTargetUpPosition() const;
    ZozAMatrix GetCameraRotationMatrix() const;
    void SetCameraPosition(const ZozVector4& position);
    void SetCameraRotation(const ZozVector4& rotation);
    void SetCameraLookAtPosition(const ZozVector4& position);
    void SetCameraTargetUpPosition(const ZozVector4& position);
    void SetCameraRotationMatrix(const ZozAMatrix& matrix);
    // Turns the camera at once to face its look-at; the destination stays.
    void UpdateCameraRotation();

    // Rows of a camera rotation: 0 front (from the look-at toward the eye), 1 up, 2 right.
    void ComputeRotationAxis(ZozVector4& front, ZozVector4& up, ZozVector4& right, const ZozVector4& eye,
                             const ZozVector4& target, const ZozVector4& upVector) const;
    void ComputeRotationMatrix(ZozAMatrix& matrix, const ZozVector4& eye, const ZozVector4& target,
                               const ZozVector4& upVector) const;
    ZozVector4 ComputePositionToFitBBoxInFrustum(const ZozVector4& minimum, const ZozVector4& maximum,
                                                 const ZozVector4& centre, const ZozVector4& cameraPosition,
                                                 const ZozAMatrix& rotation, const ZozTime& time);

    ZozPropertyT<ZozObject*> Camera;
    ZozPropertyT<float> ViewportWidth;
    ZozPropertyT<float> ViewportHeight;
    ZozPropertyT<bool> Smooth;
    ZozPropertyT<double> SmoothSpeed;
    ZozPropertyT<bool> InvertX;
    ZozPropertyT<bool> InvertY;
    ZozPropertyT<bool> Restore;

    bool ConnectNotify(const ZozConnectEvent& event) override;
    bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property) override;

protected:
    ZozCameraManipulator(ZozManager& manager, const char* name);
    ~ZozCameraManipulator() override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    bool IsOrthographic() const;
    bool HasUpTarget() const { return GetCameraTargetUpNode() != nullptr; }
    // The perspective dolly never comes within one unit of the look-at, nor passes it.
    void NearGuard(ZozVector4& candidate) const;
    void RestoreSaved();
    // The position that fits the box in the view, into result; false, changing nothing, when none does.
    bool FitInFrustum(const ZozVector4& minimum, const ZozVector4& maximum, const ZozVector4& centre,
                      const ZozVector4& cameraPosition, const ZozAMatrix& rotation, const ZozTime& time,
                      ZozVector4& result);

    EAction mCurrentAction = eNone;
    float mLastPoint[3] = {0.0f, 0.0f, 0.0f};
    ZozVector4 mBeginPosition;
    ZozVector4 mBeginSide;
    ZozVector4 mBeginUp;
    ZozVector4 mBeginFront;
    bool mOrbitReversal = false;
    double mDestinationZoom = 0.0;
    ZozVector4 mDestinationPosition;
    ZozVector4 mDestinationLookAt;
    ZozVector4 mDestinationUpTarget;
    ZozAMatrix mDestinationRotation;
    ZozVector4 mSavedPosition;
    ZozVector4 mSavedRotation;
    ZozVector4 mSavedLookAt;
    bool mHasSaved = false;
};

} // namespace zudavi
