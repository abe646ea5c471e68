#pragma once

#include <tessera/graphics3d/Model.h>

namespace tessera::graphics3d {

// A model whose geometry changes from frame to frame: update() recomputes it before it is drawn.
class DynamicModel : public Model {
    TESSERA_CLASS(Model, "DynamicModel")

public:
    DynamicModel() = default;

    // Brings the model's geometry up to date before it is drawn.
    virtual void update() = 0;
};

} // namespace tessera::graphics3d
