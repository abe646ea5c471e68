#include <tessera/graphics3d/Context.h>
#include <tessera/gui3d/Context.h>

namespace tessera::gui3d {

Context::Context(graphics3d::Context* renderContext)
    : renderContext(renderContext), matrixStack(&renderContext->matrixStack), modeStack(&renderContext->modeStack),
      frameBuffer(&renderContext->frameBuffer), width(renderContext->frameBuffer.width),
      height(renderContext->frameBuffer.height)
{
}

// The members go in reverse order: the font cache first, the render context's reference last.
Context::~Context() = default;

} // namespace tessera::gui3d
