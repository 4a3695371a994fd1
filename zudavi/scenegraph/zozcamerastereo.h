#pragma once
// A stereo camera: a pair of cameras for the two eyes.

#include "zudavi/scenegraph/zozcamera.h"

namespace zudavi {

class ZozCameraStereo : public ZozCamera
{
    ZOZOBJECT_DECLARE(ZozCameraStereo, ZozCamera)

public:
    EType GetAttributeType() const override { return eCameraStereo; }

protected:
    ZozCameraStereo(ZozManager& manager, const char* name);
    ~ZozCameraStereo() override;
};

} // namespace zudavi
