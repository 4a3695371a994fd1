#pragma once
// The entries of the services tables that the animation layer provides: evaluators, stacks, layers, curve nodes
// and curves, for the property and manager code below it.

namespace zudavi {

struct ZozManagerServices;
struct ZozPropertyServices;

// The animation entries of the property table; the object and scene layers fill the rest.
void ZozFillPropertyAnimationServices(ZozPropertyServices& table);
// The curve-engine pools and the evaluator reset of the manager's table; the file layer fills the rest.
void ZozFillManagerAnimationServices(ZozManagerServices& table);

} // namespace zudavi
