#pragma once
// The entries of the services tables that the scene graph provides: the scene an object is in, and the
// documents' information objects.

namespace zudavi {

struct ZozPropertyServices;
struct ZozXRefManagerServices;

// The scene entries of the property table: whether the owner is in a scene, its evaluator, its current stack.
void ZozFillPropertySceneServices(ZozPropertyServices& table);
void ZozFillXRefManagerServices(ZozXRefManagerServices& table);

} // namespace zudavi
