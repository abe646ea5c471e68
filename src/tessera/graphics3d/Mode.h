#pragma once

#include <tessera/graphics3d/Resource.h>
#include <tessera/math/Vector4.h>

#include <cstdint>

namespace tessera::graphics3d {

// Fixed-function raster state: depth, stencil, blending, alpha test and colour writes. A function of −1
// switches its test off. A new mode tests depth with GL_LEQUAL but does not write depth.
// In a core-profile context a mode works as in any other, except that the alpha test is the fixed
// pipeline's: a mode with one (alphaFunc not OFF) throws UnsupportedFeatureException when it is applied or
// set, before anything changes (discard in the program instead).
class Mode : public Resource {
    TESSERA_CLASS(Resource, "Mode")

public:
    // A test function that switches its test off.
    static constexpr std::int32_t OFF = -1;

    Mode() = default;
    // Takes the mode out of the calling thread's mode stack.
    ~Mode() override;

    // Sends every field to GL, in a fixed order; comparing with the previous mode is the mode stack's job.
    virtual void apply();
    // Undoes the mode when another replaces it; does nothing.
    virtual void unapply() {}
    // Whether applying needs the fixed pipeline: an alpha test.
    bool needsFixedPipeline() const { return alphaFunc != OFF; }

    // glDepthRange near.
    float depthNear = 0.0f;
    // glDepthRange far.
    float depthFar = 1.0f;
    std::int32_t depthFunc = 0x203; // GL_LEQUAL
    // Whether depth is written: false in a new mode.
    bool depthWrite = false;
    std::uint32_t stencilFail = 0x1E00; // GL_KEEP
    // glStencilOp when the depth test fails.
    std::uint32_t stencilDepthFail = 0x1E00;
    // glStencilOp when both tests pass.
    std::uint32_t stencilPass = 0x1E00;
    // The stencil test function, OFF for no test.
    std::int32_t stencilFunc = OFF;
    // The stencil reference value.
    std::int32_t stencilRef = 0;
    // The stencil comparison mask.
    std::uint32_t stencilMask = 0xFFFFFFFF;
    // glStencilMask.
    std::uint32_t stencilWriteMask = 0;
    std::uint32_t blendSrc = 1;           // GL_ONE
    std::uint32_t blendDst = 0;           // GL_ZERO
    std::uint32_t blendEquation = 0x8006; // GL_FUNC_ADD
    // glBlendColor.
    Vector4<float> blendColour{0.0f, 0.0f, 0.0f, 0.0f};
    // glColorMask: red, green, blue, alpha.
    bool colourMask[4] = {true, true, true, true};
    // The alpha test function, OFF for no test.
    std::int32_t alphaFunc = OFF;
    // The alpha reference value.
    float alphaRef = 0.0f;
};

} // namespace tessera::graphics3d
