#pragma once
// The words of the layer-element records of ZOZ 7 files, in both directions: mapping modes, reference modes and
// texture blend modes. The readers compare exactly, with case; an unknown word gives the stated default.

#include "zudavi/geometry/zozlayerelement.h"

namespace zudavi {

// "NoMappingInformation" for a mode outside 1 to 5.
const char* GetMappingModeToken(ZozLayerElement::EMappingMode mode);
// eNone for any other text, null included.
ZozLayerElement::EMappingMode ConvertMappingModeToken(const char* token);
// "Direct" for a mode other than index and index to direct.
const char* GetReferenceModeToken(ZozLayerElement::EReferenceMode mode);
// eDirect for any other text, null included.
ZozLayerElement::EReferenceMode ConvertReferenceModeToken(const char* token);
// "Normal" for a mode outside 0 to 31; "Hardlight\t" and "Screen\t" end in a tab.
const char* GetBlendModeToken(int mode);
// 1 to 31 by their words; eNormal (5) for any other text, "Translucent" included.
ZozLayerElementTexture::EBlendMode ConvertBlendModeToken(const char* token);

} // namespace zudavi
