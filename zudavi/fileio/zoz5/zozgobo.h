#pragma once
// The projection image of a light as ZOZ 5 files store it: a name, the image file and three drawing switches.
// The scene keeps no gobo of its own; the lights' properties hold what a gobo carries.

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozGobo
{
public:
    // The same image drawn the same way: the path compared exactly, the name left out.
    bool SharesImage(const ZozGobo& other) const;

    ZozString mName;
    ZozString mPath;
    bool mDrawGroundProjection = false;
    bool mDrawVolumetricLight = false;
    bool mDrawFrontFacingVolumetricLight = false;
};

} // namespace zudavi
