#pragma once
// A stereoscopic rig: a camera with the rig's parameters that refers to two ordinary cameras, the eyes, through
// "LeftCamera" and "RightCamera". It computes each eye's film offset and placement, and can bind the eyes'
// lens and clip properties to its own.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/scenegraph/zozcamera.h"

namespace zudavi {

class ZozCameraStereo : public ZozCamera
{
    ZOZOBJECT_DECLARE(ZozCameraStereo, ZozCamera)

public:
    // File values; the labels are file words.
    enum EStereoType : int { eNone = 0, eConverged = 1, eOffAxis = 2, eParallel = 3 };

    // Every property back to the class template's value; unlike a camera's reset the last up stays.
    void Reset();

    // The first source when it is a camera, else null.
    ZozCamera* GetLeftCamera() const;
    ZozCamera* GetRightCamera() const;
    // Replaces every source unless the property refuses; null only disconnects. True.
    bool SetLeftCamera(ZozCamera* camera);
    bool SetRightCamera(ZozCamera* camera);

    // Both eyes take "FocalLength", "FarPlane", "NearPlane", "FilmWidth", "FilmHeight" and "FilmSqueezeRatio"
    // from the rig, left then right; false and nothing connected without both eyes.
    bool ConnectProperties();

    // The film offset the eye should have, in inches; nothing is written. 0 without the eye.
    double ReevaluateLeftCameraFilmOffsetX() const;
    double ReevaluateRightCameraFilmOffsetX() const;
    // The eye's placement relative to the rig.
    ZozAMatrix GetLeftCameraLocalMatrix() const;
    ZozAMatrix GetRightCameraLocalMatrix() const;
    // The rig's node at time 0 times the local placement; identity without a node.
    ZozAMatrix GetLeftCameraGlobalMatrix() const;
    ZozAMatrix GetRightCameraGlobalMatrix() const;

    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;
    EType GetAttributeType() const override { return eCameraStereo; }

    ZozPropertyT<EStereoType> Stereo;
    ZozPropertyT<double> InteraxialSeparation;
    ZozPropertyT<double> ZeroParallax;
    ZozPropertyT<double> ToeInAdjust;
    ZozPropertyT<double> FilmOffsetRightCam;
    ZozPropertyT<double> FilmOffsetLeftCam;
    ZozPropertyT<ZozObject*> RightCamera;
    ZozPropertyT<ZozObject*> LeftCamera;
    ZozPropertyT<ZozString> PrecompFileName;
    ZozPropertyT<ZozString> RelativePrecompFileName;

protected:
    ZozCameraStereo(ZozManager& manager, const char* name);
    ~ZozCameraStereo() override;

private:
    // sign -1 for the left eye, +1 for the right.
    double EyeFilmOffsetX(const ZozCamera* eye, double eyeOffset, double sign) const;
    ZozAMatrix EyeLocalMatrix(double sign) const;
    ZozAMatrix EyeGlobalMatrix(const ZozAMatrix& local) const;
};

} // namespace zudavi
