#pragma once
// The entries of the services tables that the file layer provides: the plug-in registry the manager owns, the
// curves' record stream, and the settings the curve filters read.

namespace zudavi {

struct ZozAnimCurveFilterServices;
struct ZozCurveServices;
struct ZozManagerServices;

// The plug-in registry entries of the manager's table; the animation layer fills the curve pools and the
// evaluator reset.
void ZozFillManagerIOServices(ZozManagerServices& table);
void ZozFillCurveServices(ZozCurveServices& table);
void ZozFillAnimCurveFilterServices(ZozAnimCurveFilterServices& table);

} // namespace zudavi
