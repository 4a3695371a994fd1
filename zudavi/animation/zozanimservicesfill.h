#pragma once
// The entries of the services tables that the animation layer provides: evaluators, stacks, layers, curve nodes
// and curves, for the property, manager, scene, node and character code below it.

namespace zudavi {

struct ZozCharacterServices;
struct ZozManagerServices;
struct ZozNodeServices;
struct ZozPropertyServices;
struct ZozSceneServices;

// The animation entries of the property table; the object and scene layers fill the rest.
void ZozFillPropertyAnimationServices(ZozPropertyServices& table);
// The curve-engine pools and the evaluator reset of the manager's table; the file layer fills the rest.
void ZozFillManagerAnimationServices(ZozManagerServices& table);
// The stack reset of the scene table; the deformation and NURBS conversion seams wait for the scene utilities.
void ZozFillSceneAnimationServices(ZozSceneServices& table);
void ZozFillNodeServices(ZozNodeServices& table);
void ZozFillCharacterServices(ZozCharacterServices& table);

} // namespace zudavi
