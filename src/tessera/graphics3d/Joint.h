#pragma once

namespace tessera::graphics3d {

// A joint of a model's skeleton. Models of this system have none, so it carries nothing yet.
struct Joint {};

} // namespace tessera::graphics3d
