#pragma once
// The entries of the services tables that the object layer provides: what properties, pages and queries ask of
// the objects that own them.

namespace zudavi {

struct ZozPropertyPageServices;
struct ZozPropertyServices;
struct ZozQueryServices;

// The owner entries of the property table; the animation layer fills the rest (ZozFillPropertyAnimationServices).
void ZozFillPropertyOwnerServices(ZozPropertyServices& table);
void ZozFillPropertyPageServices(ZozPropertyPageServices& table);
void ZozFillQueryServices(ZozQueryServices& table);

} // namespace zudavi
