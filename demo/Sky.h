#pragma once

#include <tessera/graphics3d/SkyModel.h>

namespace tessera::demo {

constexpr const char* SKY_FILE = "data/uffizi_cross.dds";

// The sky box of half-size 1000 with the cube map of skyFile on texture unit 0, drawn through a
// CubeTextureShader (count 1, owned by the caller). Throws what opening and reading the file throw, and
// TextureException for a DDS file that is not a cube map of six power-of-two faces. Runs on the thread whose
// OpenGL context is current.
graphics3d::SkyModel* createSky(const char* skyFile = SKY_FILE);

} // namespace tessera::demo
