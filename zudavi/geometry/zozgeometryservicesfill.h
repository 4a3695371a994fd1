#pragma once
// The entries of the services tables that the geometry layer provides to the scene graph below it.

namespace zudavi {

struct ZozPoseServices;

// The skins and clusters that bind-pose validation compares.
void ZozFillPoseServices(ZozPoseServices& table);

} // namespace zudavi
