#pragma once

#include <tessera/gui3d/FontCache.h>
#include <tessera/object/Object.h>
#include <tessera/object/Pointer.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::graphics3d {
class Context;
class FrameBuffer;
class MatrixStack;
class ModeStack;
} // namespace tessera::graphics3d

namespace tessera::gui3d {

// What the interface root hands its child views for drawing: the render context (retained), its matrix
// stack, mode stack and frame buffer, the frame buffer's size when the root was built, and the fonts
// prepared for this context.
class Context : public Object {
    TESSERA_CLASS(Object, "Context")

public:
    // A context over the stacks of renderContext (retained).
    explicit Context(graphics3d::Context* renderContext);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() override;

    // The render context.
    graphics3d::Context* getRenderContext() const { return renderContext.get(); }
    // The render context's matrix stack.
    graphics3d::MatrixStack* getMatrixStack() const { return matrixStack; }
    // The render context's mode stack.
    graphics3d::ModeStack* getModeStack() const { return modeStack; }
    // The render context's frame buffer.
    graphics3d::FrameBuffer* getFrameBuffer() const { return frameBuffer; }
    // The surface width in pixels.
    std::int32_t getWidth() const { return width; }
    // The surface height in pixels.
    std::int32_t getHeight() const { return height; }
    // The fonts views draw with.
    FontCache& getFontCache() { return fontCache; }

private:
    Pointer<graphics3d::Context> renderContext;
    graphics3d::MatrixStack* matrixStack;
    graphics3d::ModeStack* modeStack;
    graphics3d::FrameBuffer* frameBuffer;
    std::int32_t width;
    std::int32_t height;
    FontCache fontCache;
};

} // namespace tessera::gui3d
