#pragma once
// The words a texture record of the fifth generation stores for its enumerations, indexed by value; the reader
// and the writer of that record share them.

namespace zudavi {

inline constexpr const char* kZoz5TextureAlphaSources[] = {"None", "RGB_Intensity", "Alpha_Black"};
inline constexpr const char* kZoz5TextureMappingTypes[] = {"None", "Planar", "Spherical", "Cylindrical",
                                                           "Box",  "Face",   "UV",        "Environment"};
inline constexpr const char* kZoz5TexturePlanarNormals[] = {"X", "Y", "Z"};
// "Reflexion" so spelled in files.
inline constexpr const char* kZoz5TextureUses[] = {
    "Standard", "ShadowMap", "LightMap", "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};

} // namespace zudavi
