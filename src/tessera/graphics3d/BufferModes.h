#pragma once

namespace tessera::graphics3d {

// Usage codes of vertex and index buffer creation: the first three make an OpenGL buffer object with that
// usage hint, the fourth keeps the data in client memory.
constexpr int USAGE_STATIC = 1;
constexpr int USAGE_DYNAMIC = 2;
constexpr int USAGE_STREAM = 3;
constexpr int USAGE_CLIENT_MEMORY = 4;

// Lock modes. Replace maps write-only: the caller rewrites every byte.
constexpr int LOCK_READ = 1;
constexpr int LOCK_WRITE = 2;
constexpr int LOCK_READ_WRITE = 3;
constexpr int LOCK_REPLACE = 4;

} // namespace tessera::graphics3d
