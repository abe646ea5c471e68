#pragma once

#include <tessera/container/Array.h>
#include <tessera/graphics3d/Bounds.h>
#include <tessera/graphics3d/Joint.h>
#include <tessera/graphics3d/ParameterFormat.h>
#include <tessera/graphics3d/Resource.h>

#include <cstdint>

namespace tessera::graphics3d {

class ParameterBuffer;

// A drawable object of a scene that publishes the parameters it reads at draw time as a ParameterFormat;
// the caller fills a ParameterBuffer made from that format and passes it to draw. Models also keep a
// bounding box in model coordinates.
class Model : public Resource {
    TESSERA_CLASS(Resource, "Model")

public:
    Model() = default;

    // Draws the model with the values of a parameter buffer of its format.
    virtual void draw(ParameterBuffer* parameters) = 0;
    // Poses a joint of the model; models without joints ignore it.
    virtual void setJoint(unsigned /*joint*/, unsigned /*parent*/, const float* /*placement*/) {}
    // Whether the model moves by itself between frames.
    virtual bool isAnimated() const { return false; }

    // parameters becomes a copy of format without its removed components.
    void setParameterFormat(const ParameterFormat& format);
    // Removes every joint.
    void clearJoints() { joints.clear(); }
    // Sets the bounds.
    void setBounds(const Bounds& newBounds) { bounds = newBounds; }

    // The layout of the parameters draw takes.
    const ParameterFormat* getParameterFormat() const { return &parameters; }
    // The box around the model.
    const Bounds& getBounds() const { return bounds; }
    // The joints.
    const Array<Joint>& getJoints() const { return joints; }

protected:
    // The "position" parameter, the model-view matrix, row-major at the start of the block.
    static const float* positionOf(const ParameterBuffer* parameters);

    // One word nothing reads.
    std::uint32_t reserved = 0;
    // The layout of the draw parameters.
    ParameterFormat parameters;
    // The joints.
    Array<Joint> joints;
    // The box around the model.
    Bounds bounds;
};

} // namespace tessera::graphics3d
