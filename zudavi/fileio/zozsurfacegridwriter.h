#pragma once
// The frame of NURBS, NURBS-surface and patch records that every generation writes alike, up to the points:
// how the points and knots follow (a run or an array) stays with each writer.

namespace zudavi {

class ZozIO;
class ZozPatch;

// The "Form" word of a NURBS or NURBS-surface type: 0 "Periodic", 1 "Closed", any other "Open".
const char* ZozGridFormWord(int type);

// The "PatchType" word of a patch type 0 to 4, or null outside them.
const char* ZozPatchTypeWord(int type);

// A record of two integers.
void ZozWriteIntPair(ZozIO& io, const char* name, int first, int second);

// "SurfaceDisplay", the orders under orderWord, "Dimensions", "Step" and "Form" of a NURBS object or surface.
// Defined for ZozNurbs and ZozNurbsSurface.
template <typename Grid> void ZozWriteSurfaceGridFrame(ZozIO& io, const Grid& grid, const char* orderWord);

// "SurfaceDisplay", "PatchType" (no word for a type outside the table), "Dimensions", "Step", "Closed",
// "UCapped" and "VCapped" of a patch.
void ZozWritePatchGridFrame(ZozIO& io, const ZozPatch& patch);

} // namespace zudavi
